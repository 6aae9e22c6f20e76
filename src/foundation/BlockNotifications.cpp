/*
 * Forwards each call to the receiver's NotificationBlockRegistry. Adding and listing pass true, so
 * a missing registry is made. Removing and counting only look it up, and do nothing or answer 0
 * when the receiver has none.
 */
#include "foundation/BlockNotifications.h"

#include "foundation/NotificationBlockRegistry.h"

namespace block_notifications {

Token addNotificationBlock(QObject* receiver, Block block, const QString& name, pt::NotificationCenter& center)
{
    return NotificationBlockRegistry::of(receiver, true)->add(std::move(block), name, center);
}

Token addNotificationBlock(QObject* receiver, Block block, const QString& name)
{
    // Same as above, with the default centre.
    return addNotificationBlock(receiver, std::move(block), name, pt::NotificationCenter::defaultCenter());
}

void removeNotificationBlock(QObject* receiver, const Token& token)
{
    if (auto* registry = NotificationBlockRegistry::of(receiver, false))
        registry->remove(token);
}

int notificationBlockCount(QObject* receiver, const QString& name)
{
    auto* registry = NotificationBlockRegistry::of(receiver, false);
    return registry ? registry->count(name) : 0;
}

QHash<QString, std::vector<Token>> notificationBlocks(QObject* receiver)
{
    return NotificationBlockRegistry::of(receiver, true)->blocks();
}

} // namespace block_notifications

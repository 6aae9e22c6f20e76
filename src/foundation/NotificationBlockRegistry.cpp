/*
 * Keeps, per receiver object, the notification blocks registered by name, as a child QObject that
 * a dynamic property on the receiver points back to. The first block under a name registers one
 * observer with the centre; later blocks under that name only join its list. Each delivery runs a
 * snapshot of that list. A mutex guards the table, since deliveries may arrive on other threads.
 */
#include "foundation/NotificationBlockRegistry.h"

#include <QVariant>

namespace block_notifications {

namespace {
const char* const RegistryProperty = "_pt_notificationBlocks";
}

NotificationBlockRegistry* NotificationBlockRegistry::of(QObject* receiver, bool create)
{
    // With the property unset or holding another type, qobject_cast yields null; with create false
    // that null is returned.
    auto* registry = qobject_cast<NotificationBlockRegistry*>(receiver->property(RegistryProperty).value<QObject*>());
    if (!registry && create) {
        registry = new NotificationBlockRegistry(receiver);
        receiver->setProperty(RegistryProperty, QVariant::fromValue<QObject*>(registry));
    }
    return registry;
}

NotificationBlockRegistry::NotificationBlockRegistry(QObject* receiver) : QObject(receiver) {}

NotificationBlockRegistry::~NotificationBlockRegistry()
{
    // Leave the centres before the blocks go: this waits for a delivery running on another thread.
    registrations_.clear();
}

Token NotificationBlockRegistry::add(Block block, const QString& name, pt::NotificationCenter& center)
{
    auto token = std::make_shared<NotifcationBlockContainer>(NotifcationBlockContainer{std::move(block), name});
    std::lock_guard lock(mutex_);
    auto it = blocks_.find(name);
    // Removing a name's last block keeps its key and its centre registration, so a later add under
    // that name does not register a second observer.
    if (it == blocks_.end()) {
        it = blocks_.insert(name, {});
        // The observer captures this; its token lives in registrations_, which the destructor
        // clears first.
        registrations_.push_back(center.addObserver(name, parent(), [this](const pt::Notification& notification) {
            handleBlockNotificationCall(notification);
        }));
    }
    it->push_back(token);
    return token;
}

void NotificationBlockRegistry::remove(const Token& token)
{
    if (!token)
        return;
    std::lock_guard lock(mutex_);
    auto it = blocks_.find(token->name);
    if (it != blocks_.end())
        std::erase(*it, token);
}

int NotificationBlockRegistry::count(const QString& name) const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(blocks_.value(name).size());
}

QHash<QString, std::vector<Token>> NotificationBlockRegistry::blocks() const
{
    std::lock_guard lock(mutex_);
    return blocks_;
}

void NotificationBlockRegistry::handleBlockNotificationCall(const pt::Notification& notification)
{
    // The blocks registered when delivery begins; a block may add or remove blocks.
    std::vector<Token> snapshot;
    {
        std::lock_guard lock(mutex_);
        // value() copies the vector, and empty for an unknown name; the copied tokens share
        // ownership, so a block removed mid-delivery still runs this time.
        snapshot = blocks_.value(notification.name);
    }
    for (const Token& token : snapshot)
        token->block(notification);
}

} // namespace block_notifications

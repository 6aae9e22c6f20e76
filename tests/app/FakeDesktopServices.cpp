/*
 * Each fake opens a session-bus connection under the name it is given, exports its slots at the
 * service's object path and claims the service name; the destructor undoes these before
 * disconnecting. The notification server keeps Notify calls and the count of capability requests
 * in public fields that the test reads. Its click and close send the server's signals over the
 * same connection, so they come from the owner of the name.
 */
#include "FakeDesktopServices.h"

#include <QDBusMessage>

FakeNotificationServer::FakeNotificationServer(const QString& connectionName, QStringList capabilities, bool silent)
    : connectionName_(connectionName)
    , capabilities_(std::move(capabilities))
    , silent_(silent)
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots);
    bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

FakeNotificationServer::~FakeNotificationServer()
{
    QDBusConnection bus(connectionName_);
    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(connectionName_);
}

QStringList FakeNotificationServer::GetCapabilities()
{
    ++capabilityRequests;
    if (silent_)
        setDelayedReply(true);
    return capabilities_;
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int timeout)
{
    calls.append({appName, replacesId, appIcon, summary, body, actions, hints, timeout});
    // Ids are 1, 2, 3 in order of arrival. replacesId is recorded but has no effect, so a
    // replacing Notify still gets a new id.
    return uint(calls.size());
}

void FakeNotificationServer::click(uint id, const QString& action, const QString& activationToken)
{
    // The token is sent first, so it has arrived when ActionInvoked does.
    if (!activationToken.isEmpty())
        sendSignal(QStringLiteral("ActivationToken"), id, activationToken);
    sendSignal(QStringLiteral("ActionInvoked"), id, action);
}

void FakeNotificationServer::close(uint id)
{
    // Reason 2: dismissed by the user.
    sendSignal(QStringLiteral("NotificationClosed"), id, uint(2));
}

void FakeNotificationServer::sendSignal(const QString& name, uint id, const QVariant& argument)
{
    QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                      QStringLiteral("org.freedesktop.Notifications"), name);
    // Every signal carries the id and then one argument: a string for ActionInvoked and
    // ActivationToken, the uint reason for NotificationClosed. A plain QVariant is sent as the
    // type it holds.
    message << id << argument;
    QDBusConnection(connectionName_).send(message);
}

FakeFileManager::FakeFileManager(const QString& connectionName)
    : connectionName_(connectionName)
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_);
    bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this, QDBusConnection::ExportAllSlots);
    bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
}

FakeFileManager::~FakeFileManager()
{
    QDBusConnection bus(connectionName_);
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(connectionName_);
}

void FakeFileManager::ShowItems(const QStringList& uris, const QString&)
{
    // Each call adds its URI list as one entry; the startup id is ignored.
    shown.append(uris);
}

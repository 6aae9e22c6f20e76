/*
 * Posts notifications over D-Bus to the freedesktop notification service. postNotification()
 * checks the settings and the bus, then either sends at once or queues the notification while a
 * single GetCapabilities call is out, and the capabilities that call returns shape every later
 * Notify call. Each Notify reply maps the server's id to our identifier and to the notification's
 * action. The three server signals then use that mapping: ActionInvoked reports activated() and
 * runs the action, ActivationToken keeps a token for the id, and NotificationClosed forgets both.
 * A failure at any step hands the notification back through undelivered().
 */
#include "app/PTNotificationCenter.h"

#include "platform/runtime/Defaults.h"
#include "platform/runtime/Logging.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
// Both the capabilities call and Notify give up after five seconds, and a timed-out call comes
// back as an error reply, so its notifications are handed back through undelivered().
constexpr int CallTimeoutMs = 5000;

// The "image-data" hint: (iiibiiay) of non-premultiplied RGBA rows.
struct ImageData {
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    // The defaults describe four 8-bit samples with alpha, which is what the RGBA8888 conversion
    // in imageData() produces.
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

// The fields go out in the order of the (iiibiiay) signature, inside one structure.
QDBusArgument& operator<<(QDBusArgument& argument, const ImageData& image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample
             << image.channels << image.data;
    argument.endStructure();
    return argument;
}

// The reading counterpart that qDBusRegisterMetaType requires alongside the writing one.
const QDBusArgument& operator>>(const QDBusArgument& argument, ImageData& image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample >>
        image.channels >> image.data;
    argument.endStructure();
    return argument;
}

} // namespace

// Declared at global scope so that QVariant::fromValue can carry the struct into the hints map.
Q_DECLARE_METATYPE(ImageData)

namespace {

// For example, a 3×2 image gives a row stride of 12 and 24 bytes of data, however the QImage pads
// its scan lines.
ImageData imageData(const QImage& source)
{
    const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    ImageData image;
    image.width = rgba.width();
    image.height = rgba.height();
    // Rows packed without padding, whatever the width: the stride says so exactly.
    image.rowStride = rgba.width() * 4;
    image.data.reserve(qsizetype(image.rowStride) * image.height);
    for (int y = 0; y < rgba.height(); ++y)
        image.data.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), image.rowStride);
    return image;
}

} // namespace

PTNotificationCenter& PTNotificationCenter::sharedCenter()
{
    // Built on the first call, on the session bus; the application counts as active only in the
    // Qt::ApplicationActive state.
    static PTNotificationCenter center(QDBusConnection::sessionBus(), [] {
        return QGuiApplication::applicationState() == Qt::ApplicationActive;
    });
    return center;
}

PTNotificationCenter::PTNotificationCenter(QDBusConnection bus, std::function<bool()> isActive, QObject* parent)
    : QObject(parent)
    , bus_(std::move(bus))
    , isActive_(std::move(isActive))
{
    // Registered before any Notify call, so that the image hint marshals as the (iiibiiay)
    // structure.
    qDBusRegisterMetaType<ImageData>();
    // The server signals to every client; only the ids it gave us are ours.
    bus_.connect(Service, Path, Service, QStringLiteral("ActionInvoked"), this, SLOT(actionInvoked(uint,QString)));
    bus_.connect(Service, Path, Service, QStringLiteral("ActivationToken"), this,
                 SLOT(activationTokenArrived(uint,QString)));
    bus_.connect(Service, Path, Service, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint,uint)));
}

bool PTNotificationCenter::enabled() const
{
    return pt::Defaults::standard().boolForKey(EnabledKey);
}

bool PTNotificationCenter::shouldAlwaysShow() const
{
    return pt::Defaults::standard().boolForKey(AlwaysShowKey);
}

bool PTNotificationCenter::shouldPresentNotification() const
{
    // For example, with Pictern active and always-show off, this is false and nothing is posted.
    return !isActive_() || shouldAlwaysShow();
}

bool PTNotificationCenter::postNotification(const PTNotification& notification)
{
    // The settings are checked first: a notification they refuse is neither sent nor handed back
    // through undelivered().
    if (!enabled() || !shouldPresentNotification())
        return false;
    if (!bus_.isConnected()) {
        // Emitted synchronously, before the false is returned.
        emit undelivered(notification);
        return false;
    }
    // Once a server has answered, its capabilities are kept for the life of the center and never
    // asked for again.
    if (capabilities_) {
        send(notification);
        return true;
    }
    // Notifications posted while the question is out queue in order behind the first, so only one
    // GetCapabilities call is ever in flight.
    waiting_.append(notification);
    if (askingCapabilities_)
        return true;
    askingCapabilities_ = true;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        const QDBusPendingReply<QStringList> reply = *watcher;
        // deleteLater() because this runs inside the watcher's own finished signal.
        watcher->deleteLater();
        askingCapabilities_ = false;
        if (reply.isError()) {
            // Nobody serves notifications (or too slowly): these go back to the window, and the next one asks again.
            qCInfo(lcApp).noquote() << "No notification server:" << reply.error().message();
            // The queue is emptied before the signals go out, so a receiver that posts again
            // starts a fresh question instead of joining the lost batch.
            for (const PTNotification& notification : std::exchange(waiting_, {}))
                emit undelivered(notification);
            return;
        }
        // The capabilities are stored before the queue is flushed, so posts from now on go
        // straight to send().
        capabilities_ = reply.value();
        const QList<PTNotification> waiting = std::exchange(waiting_, {});
        for (const PTNotification& notification : waiting)
            send(notification);
    });
    return true;
}

QVariantList PTNotificationCenter::notifyArguments(const PTNotification& notification, const QStringList& capabilities)
{
    // For example, subtitle "A" and message "B" give "A\nB"; when either one is empty, the other
    // is the body on its own.
    QString body = notification.subtitle.isEmpty()
                       ? notification.message
                       : (notification.message.isEmpty() ? notification.subtitle
                                                         : notification.subtitle + QLatin1Char('\n') + notification.message);
    // Servers with markup would read names such as "a <b> & c" as tags.
    if (capabilities.contains(QLatin1String("body-markup")))
        body = body.toHtmlEscaped();
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), DesktopEntry);
    if (!notification.image.isNull())
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(imageData(notification.image)));
    // Servers that offer actions invoke the default one when the notification itself is clicked.
    QStringList actions;
    if (capabilities.contains(QLatin1String("actions")))
        actions << DefaultAction << QStringLiteral("Show");
    // In Notify's order: application name, replaces id 0 (always a new notification), icon (the
    // desktop entry), summary, body, actions, hints, and an expiry of -1 (the server's default).
    return {QStringLiteral("Pictern"), uint(0), DesktopEntry, notification.title, body, actions, hints, int(-1)};
}

void PTNotificationCenter::send(const PTNotification& notification)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    // capabilities_ always holds a value here, because send() runs only after a server has
    // answered.
    call.setArguments(notifyArguments(notification, *capabilities_));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, CallTimeoutMs), this);
    // The notification is captured by value, so the reply handler can record it or hand it back
    // after the caller's copy is gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, notification] {
        const QDBusPendingReply<uint> reply = *watcher;
        watcher->deleteLater();
        if (reply.isError()) {
            qCInfo(lcApp).noquote() << "A notification was not shown:" << reply.error().message();
            emit undelivered(notification);
        } else {
            shown_.insert(reply.value(), notification.identifier);
            // Only notifications with an action get an entry here; for the others, actionInvoked()
            // finds no function and only emits activated().
            if (notification.action)
                actions_.insert(notification.identifier, notification.action);
            emit delivered(notification.identifier, reply.value());
        }
    });
}

void PTNotificationCenter::actionInvoked(uint serverId, const QString& action)
{
    const auto shown = shown_.constFind(serverId);
    // The server's other action keys and the ids of other clients' notifications are ignored.
    if (shown == shown_.cend() || action != DefaultAction)
        return;
    const QString identifier = *shown;
    const std::function<void()> shows = actions_.value(identifier);
    // The window comes forward first, so that what the action shows is in front.
    emit activated(identifier, activationTokens_.take(serverId));
    if (shows)
        shows();
}

void PTNotificationCenter::activationTokenArrived(uint serverId, const QString& token)
{
    // Servers send the token just before the action it belongs to.
    if (shown_.contains(serverId))
        activationTokens_.insert(serverId, token);
}

void PTNotificationCenter::notificationClosed(uint serverId, uint)
{
    // Closing forgets the id, its action and any unused token, so these tables hold only
    // notifications still on screen, and a late ActionInvoked for a closed one is ignored.
    actions_.remove(shown_.take(serverId));
    activationTokens_.remove(serverId);
}

/*
 * Keeps one instance per session over D-Bus. registerPrimary() exports the adaptor's interface at
 * ObjectPath, then claims ServiceName, and withdraws the export if the name is taken; the
 * destructor releases both only when both were taken. A later launch calls forward(), which turns
 * its arguments into absolute URIs and blocks on an Open or Activate call. In the primary, those
 * calls reach handleOpen() and handleActivate(), which adopt the activation token and emit the
 * signals.
 */
#include "app/PTSingleInstance.h"

#include "app/PTApplicationAdaptor.h"
#include "platform/runtime/Logging.h"

#include <QDBusMessage>

namespace {

constexpr int ForwardTimeoutMs = 10000;

} // namespace

PTSingleInstance::PTSingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , bus_(std::move(bus))
{
    // The adaptor is a child of this object, so ExportAdaptors exports it with the object and it
    // is deleted with it.
    new PTApplicationAdaptor(this);
}

PTSingleInstance::~PTSingleInstance()
{
    if (registered_) {
        bus_.unregisterService(ServiceName);
        bus_.unregisterObject(ObjectPath);
    }
}

bool PTSingleInstance::registerPrimary()
{
    if (!bus_.isConnected())
        return false;
    // The object is registered before the name, so a launch that finds the name taken also finds
    // the interface behind it.
    if (!bus_.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    // Never queued: a second launch must learn at once that it is one.
    if (!bus_.registerService(ServiceName)) {
        // Withdraws the export so that a failed claim leaves nothing on the bus.
        bus_.unregisterObject(ObjectPath);
        return false;
    }
    registered_ = true;
    return true;
}

QStringList PTSingleInstance::absoluteURIs(const QStringList& arguments, const QString& workingDirectory)
{
    QStringList uris;
    for (const QString& argument : arguments) {
        const QUrl url = QUrl::fromUserInput(argument, workingDirectory, QUrl::AssumeLocalFile);
        if (!url.isValid() || url.scheme().isEmpty()) {
            qCWarning(lcApp) << "Not passing on an argument that is no URL:" << argument;
            continue;
        }
        // Fully encoded so that the string crosses the bus intact and parses again in StrictMode
        // in handleOpen().
        uris.append(url.toString(QUrl::FullyEncoded));
    }
    return uris;
}

bool PTSingleInstance::forward(QDBusConnection bus, const QStringList& arguments, const QString& workingDirectory,
                               const QString& activationToken)
{
    QVariantMap platformData;
    if (!activationToken.isEmpty()) {
        // The same token goes under both keys, for receivers that read either one.
        platformData.insert(ActivationTokenKey, activationToken);
        platformData.insert(StartupIdKey, activationToken);
    }
    const QStringList uris = absoluteURIs(arguments, workingDirectory);
    // For example, with no parsable arguments the call is Activate(platformData); otherwise it is
    // Open(uris, platformData).
    QDBusMessage call = uris.isEmpty()
                            ? QDBusMessage::createMethodCall(ServiceName, ObjectPath, Interface, QStringLiteral("Activate"))
                            : QDBusMessage::createMethodCall(ServiceName, ObjectPath, Interface, QStringLiteral("Open"));
    if (uris.isEmpty())
        call << platformData;
    else
        call << uris << platformData;
    // The launch ends right after, so it may wait for the answer.
    const QDBusMessage reply = bus.call(call, QDBus::Block, ForwardTimeoutMs);
    // A timeout also comes back as an error message, so a primary that hangs makes forward()
    // return false after ten seconds.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcApp).noquote() << "The running Pictern did not answer:" << reply.errorMessage();
        return false;
    }
    return true;
}

QString PTSingleInstance::launchActivationToken()
{
    const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
    // The Wayland token is preferred, and DESKTOP_STARTUP_ID is the fallback.
    return token.isEmpty() ? qEnvironmentVariable("DESKTOP_STARTUP_ID") : token;
}

void PTSingleInstance::useActivationToken(const QString& token)
{
    // Qt's platform plugins read the token from the environment when a window asks for activation.
    if (!token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
}

void PTSingleInstance::handleActivate(const QVariantMap& platformData)
{
    useActivationToken(platformData.value(ActivationTokenKey).toString());
    emit activateRequested();
}

void PTSingleInstance::handleOpen(const QStringList& uris, const QVariantMap& platformData)
{
    QList<QUrl> urls;
    for (const QString& uri : uris)
        urls.append(QUrl(uri, QUrl::StrictMode));
    // Runs first, so the token is in place and activateRequested() has gone out before
    // openRequested().
    handleActivate(platformData);
    emit openRequested(urls);
}

#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QVariantMap>

// The settings interface of a desktop portal, on a connection of its own: it answers the appearance settings
// it was given and announces changes to them. A portal that is slow to start is played by holding the answers
// until the test lets them go.
class FakeDesktopPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Keys of the group "org.freedesktop.appearance" and their values.
    explicit FakeDesktopPortal(QVariantMap appearance) : appearance_(std::move(appearance))
    {
        connection_.registerObject(Path, this, QDBusConnection::ExportAllSlots);
        registered = connection_.registerService(Service);
    }
    ~FakeDesktopPortal() override
    {
        connection_.unregisterService(Service);
        connection_.unregisterObject(Path);
        QDBusConnection::disconnectFromBus(connection_.name());
    }
    void signalSetting(const QString& key, const QVariant& value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(Path, QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << Group << key << QVariant::fromValue(QDBusVariant(value));
        connection_.send(signal);
    }
    // Reads from now on wait for releaseAnswers().
    void holdAnswers() { holding_ = true; }
    // Answers the reads held so far, and the later ones at once.
    void releaseAnswers()
    {
        holding_ = false;
        for (const QDBusMessage& read : std::exchange(held_, {}))
            connection_.send(read.createReply(QVariant::fromValue(answer(read.arguments().value(0).toString(),
                                                                         read.arguments().value(1).toString()))));
    }
    qsizetype heldReads() const { return held_.size(); }

    bool registered = false;

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        if (holding_) {
            setDelayedReply(true);
            held_ << message();
            return {};
        }
        return answer(group, key);
    }

private:
    // The portal wraps the value in a second variant; a setting it does not have answers an empty string.
    QDBusVariant answer(const QString& group, const QString& key) const
    {
        const QVariant value = group == Group ? appearance_.value(key, QString()) : QString();
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }

    inline static const QString Service = QStringLiteral("org.freedesktop.portal.Desktop");
    inline static const QString Path = QStringLiteral("/org/freedesktop/portal/desktop");
    inline static const QString Group = QStringLiteral("org.freedesktop.appearance");

    QVariantMap appearance_;
    bool holding_ = false;
    QList<QDBusMessage> held_;
    QDBusConnection connection_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
};

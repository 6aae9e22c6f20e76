#include "FakeDesktopServices.h"
#include "TestSupport.h"

#include "app/PTNotificationCenter.h"
#include "platform/runtime/Defaults.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Asks the notification service for its capabilities over the centers' connection and waits for the answer and
// for what was handed to the main queue before it: the bus and the server take calls in the order sent, so
// whatever a center sent before has been answered and handled by then.
bool roundTripBehindTheCenter()
{
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    const QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                                             service, QStringLiteral("GetCapabilities"));
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call));
    return pt::test::runMainQueueUntil([&watcher] { return watcher.isFinished(); }) && pt::test::drainMainQueue();
}

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { setSettings(true, true); }
    static void setSettings(bool enabled, bool always)
    {
        pt::Defaults::standard().set(PTNotificationCenter::EnabledKey, enabled);
        pt::Defaults::standard().set(PTNotificationCenter::AlwaysShowKey, always);
    }
    static PTNotification notice(const QString& message = QStringLiteral("12 icons added"))
    {
        PTNotification notification;
        notification.title = QStringLiteral("Import finished");
        notification.message = message;
        return notification;
    }
};

TEST_F(NotificationCenterTest, SettingsAndActivityGateDelivery)
{
    FakeNotificationServer server(QStringLiteral("server"), {QStringLiteral("body")});
    struct Case {
        bool enabled;
        bool always;
        bool active;
        bool delivered;
    };
    const Case cases[] = {
        {false, true, false, false},
        {true, false, false, true},
        {true, false, true, false}, // no banner while Pictern is in front
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        setSettings(c.enabled, c.always);
        PTNotificationCenter center(QDBusConnection::sessionBus(), [&c] { return c.active; });
        EXPECT_EQ(center.shouldPresentNotification(), !c.active || c.always);
        server.calls.clear();
        center.postNotification(notice());
        // A delivery is waited for (the bus is slow on a busy machine); a withheld one would have asked the server
        // first, before the question sent after it.
        const int asked = server.capabilityRequests;
        if (c.delivered)
            pt::test::runMainQueueUntil([&server] { return !server.calls.isEmpty(); });
        else
            ASSERT_TRUE(roundTripBehindTheCenter());
        EXPECT_EQ(server.calls.size(), c.delivered ? 1 : 0)
            << "enabled " << c.enabled << " always " << c.always << " active " << c.active;
        EXPECT_EQ(server.capabilityRequests, asked + 1)
            << "enabled " << c.enabled << " always " << c.always << " active " << c.active;
    }
}

TEST_F(NotificationCenterTest, NotifyCarriesExactArgumentsAndAnOddWidthImage)
{
    FakeNotificationServer server(QStringLiteral("server"), {QStringLiteral("body"), QStringLiteral("body-markup")});
    PTNotificationCenter center(QDBusConnection::sessionBus(), [] { return false; });
    PTNotification notification = notice(QStringLiteral("Set <Arrows> & more"));
    notification.subtitle = QStringLiteral("Arrows");
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(2, 1, QColor(200, 100, 50, 128));
    notification.image = image;
    QString delivered;
    QObject::connect(&center, &PTNotificationCenter::delivered, [&](const QString& identifier, uint) { delivered = identifier; });
    ASSERT_TRUE(center.postNotification(notification));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !delivered.isEmpty(); }));
    EXPECT_EQ(delivered, notification.identifier);

    ASSERT_EQ(server.calls.size(), 1);
    const FakeNotificationServer::Call& call = server.calls.first();
    EXPECT_EQ(call.appName, QStringLiteral("Pictern"));
    EXPECT_EQ(call.replacesId, 0U);
    EXPECT_EQ(call.appIcon, QStringLiteral("com.pictern.Pictern"));
    EXPECT_EQ(call.summary, QStringLiteral("Import finished"));
    EXPECT_EQ(call.body, QStringLiteral("Arrows\nSet &lt;Arrows&gt; &amp; more")) << "the server reads markup";
    EXPECT_TRUE(call.actions.isEmpty());
    EXPECT_EQ(call.timeout, -1);
    EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("com.pictern.Pictern"));

    const QDBusArgument argument = call.hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray data;
    argument.beginStructure();
    argument >> width >> height >> stride >> alpha >> bits >> channels >> data;
    argument.endStructure();
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(stride, 12) << "rows are packed, whatever the width";
    EXPECT_TRUE(alpha);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(channels, 4);
    ASSERT_EQ(data.size(), 24);
    EXPECT_EQ(QByteArray(data.constData(), 4), QByteArray("\x0a\x14\x1e\xff", 4));
    EXPECT_EQ(QByteArray(data.constData() + 20, 4), QByteArray("\xc8\x64\x32\x80", 4)) << "not premultiplied";

    // Without markup the text goes as it is; a second notification is one of its own.
    FakeNotificationServer::Call first = call;
    server.calls.clear();
    PTNotification second = notice(QStringLiteral("a <b>"));
    EXPECT_NE(second.identifier, notification.identifier);
    EXPECT_EQ(PTNotificationCenter::notifyArguments(second, {QStringLiteral("body")}).at(4).toString(),
              QStringLiteral("a <b>"));
}

// With no notification server on the bus the notifications come back, in order, for the window to show; those the
// settings withhold do not, and a server that takes them sends none back.
TEST_F(NotificationCenterTest, WhatNoServerShowsComesBack)
{
    QStringList back;
    // Posts two notifications and waits for the outcome, when there is one to wait for; then for a question sent
    // behind the center's, by which anything else the center would wrongly do has shown.
    const auto post = [&back](const QString& message, const std::function<bool()>& outcome) {
        PTNotificationCenter center(QDBusConnection::sessionBus(), [] { return false; });
        QObject::connect(&center, &PTNotificationCenter::undelivered,
                         [&back](const PTNotification& notification) { back << notification.message; });
        center.postNotification(notice(message));
        center.postNotification(notice(message + QStringLiteral(" again")));
        if (outcome) {
            EXPECT_TRUE(pt::test::runMainQueueUntil(outcome)) << message.toStdString();
        }
        EXPECT_TRUE(roundTripBehindTheCenter()) << message.toStdString();
    };
    post(QStringLiteral("no server"), [&back] { return back.size() >= 2; });
    EXPECT_EQ(back, (QStringList{QStringLiteral("no server"), QStringLiteral("no server again")}));

    back.clear();
    setSettings(false, true);
    post(QStringLiteral("switched off"), {});
    EXPECT_TRUE(back.isEmpty()) << "the user turned notifications off";

    setSettings(true, true);
    FakeNotificationServer server(QStringLiteral("server"), {QStringLiteral("body")});
    post(QStringLiteral("served"), [&server] { return server.calls.size() >= 2; });
    EXPECT_EQ(server.calls.size(), 2);
    EXPECT_TRUE(back.isEmpty());
}

// A click on a notification of ours is reported with the token the server sent for it; clicks on other
// applications' notifications, other actions, and clicks after the server closed ours are not.
TEST_F(NotificationCenterTest, AClickOnANotificationOfOursIsReported)
{
    FakeNotificationServer server(QStringLiteral("server"), {QStringLiteral("body"), QStringLiteral("actions")});
    PTNotificationCenter center(QDBusConnection::sessionBus(), [] { return false; });
    QStringList activations;
    QObject::connect(&center, &PTNotificationCenter::activated, [&](const QString& identifier, const QString& token) {
        activations << identifier + QStringLiteral(" ") + token;
    });
    uint serverId = 0;
    QObject::connect(&center, &PTNotificationCenter::delivered, [&](const QString&, uint id) { serverId = id; });
    PTNotification notification = notice();
    // What the notice names is shown once the window is forward.
    notification.action = [&] { activations << QStringLiteral("action"); };
    ASSERT_TRUE(center.postNotification(notification));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return serverId != 0; }));
    ASSERT_EQ(server.calls.size(), 1);
    EXPECT_EQ(server.calls.first().actions, (QStringList{QStringLiteral("default"), QStringLiteral("Show")}))
        << "a server that offers actions is given the one a click invokes";

    server.click(serverId + 1, QStringLiteral("default"), QStringLiteral("theirs"));
    server.click(serverId, QStringLiteral("reply"));
    server.click(serverId, QStringLiteral("default"), QStringLiteral("token-1"));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return activations.size() >= 2; }));
    // Once the server closed it, an id is no longer ours: servers hand ids out again.
    server.close(serverId);
    server.click(serverId, QStringLiteral("default"));
    // The server's answer to a later notification comes behind those signals.
    const uint closed = serverId;
    notification.action = {};
    ASSERT_TRUE(center.postNotification(notification));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return serverId != closed; }));
    ASSERT_TRUE(pt::test::drainMainQueue());
    EXPECT_EQ(activations, (QStringList{notification.identifier + QStringLiteral(" token-1"), QStringLiteral("action")}));
}

TEST_F(NotificationCenterTest, AServerThatNeverAnswersHoldsNobody)
{
    FakeNotificationServer server(QStringLiteral("server"), {QStringLiteral("body")}, true);
    PTNotificationCenter center(QDBusConnection::sessionBus(), [] { return false; });
    int back = 0;
    QObject::connect(&center, &PTNotificationCenter::undelivered, [&back](const PTNotification&) { ++back; });
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(center.postNotification(notice()));
    // A post that waited for the silent server would return only once the question had failed, having handed its
    // notification back by then; posts that do not wait leave the question open.
    EXPECT_EQ(back, 0) << "a post waited for the server's answer";
    // The event loop keeps running while the question is open.
    bool ran = false;
    QTimer::singleShot(20, [&] { ran = true; });
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return ran && server.capabilityRequests > 0; }));
    EXPECT_EQ(server.capabilityRequests, 1) << "one open question, not one per notification";
    EXPECT_TRUE(server.calls.isEmpty());
}

} // namespace

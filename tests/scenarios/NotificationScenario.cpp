#include "ScenarioTest.h"

#include "FakeDesktopServices.h"

#include "app/PTWindow.h"
#include "transfer/import/PTImporter2.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

namespace {

// A desktop with a notification server that offers actions.
class NotificationScenario : public ScenarioTest {
protected:
    FakeNotificationServer server{QStringLiteral("notification-server"),
                                  {QStringLiteral("body"), QStringLiteral("actions")}};
};

// The user has turned to another application when an import ends; a click on its notification brings Pictern's
// window forward with the keys.
TEST_F(NotificationScenario, AClickOnANotificationBringsPicternForward)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    ASSERT_TRUE(waitFor([this] { return !server.calls.isEmpty(); })) << "the import posted no notification";
    const FakeNotificationServer::Call& notice = server.calls.last();
    EXPECT_EQ(notice.summary, PTImporter2::NoticeTitle);
    EXPECT_TRUE(notice.actions.contains(QStringLiteral("default"))) << "nothing for a click to invoke";

    QWindow elsewhere;
    elsewhere.resize(100, 100);
    elsewhere.show();
    elsewhere.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));

    server.click(uint(server.calls.size()), QStringLiteral("default"));
    EXPECT_TRUE(waitFor([this] { return QApplication::activeWindow() == window(); }))
        << "the click brought forward "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->accessibleName().toStdString() : "nothing");
}

} // namespace

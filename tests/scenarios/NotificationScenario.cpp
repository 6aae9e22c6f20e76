#include "ScenarioTest.h"

#include "FakeDesktopServices.h"

#include "app/PTWindow.h"
#include "transfer/import/PTImporter2.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

// A desktop with a notification server that offers actions.
class NotificationScenario : public ScenarioTest {
protected:
    FakeNotificationServer server{QStringLiteral("notification-server"),
                                  {QStringLiteral("body"), QStringLiteral("actions")}};

    // The server's id for the last notification it was given, once one with that title came.
    uint lastNotification(const QString& title)
    {
        EXPECT_TRUE(waitFor([&] { return !server.calls.isEmpty() && server.calls.last().summary == title; }))
            << "no notification " << title.toStdString();
        return uint(server.calls.size());
    }
    QStringList selectedSets() const
    {
        QStringList titles;
        for (const QModelIndex& row : sourceListView()->selectionModel()->selectedRows())
            titles << row.data().toString();
        return titles;
    }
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere, pt::test::HangMs));

    server.click(uint(server.calls.size()), QStringLiteral("default"));
    EXPECT_TRUE(waitFor([this] { return QApplication::activeWindow() == window(); }))
        << "the click brought forward "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->accessibleName().toStdString() : "nothing");
}

// A click on the notice of an import shows the set the icons went into, even when the user has chosen another since.
TEST_F(NotificationScenario, AClickOnTheImportNoticeChoosesItsSet)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    const uint shapesNotice = lastNotification(PTImporter2::NoticeTitle);
    importFolder(QStringLiteral("glyphs"), QStringLiteral("Glyphs"));
    lastNotification(PTImporter2::NoticeTitle);
    ASSERT_TRUE(waitFor([this] { return selectedSets() == QStringList{QStringLiteral("Glyphs")}; }))
        << selectedSets().join(QStringLiteral(", ")).toStdString();

    server.click(shapesNotice, QStringLiteral("default"));
    EXPECT_TRUE(waitFor([this] { return selectedSets() == QStringList{QStringLiteral("Shapes")}; }))
        << selectedSets().join(QStringLiteral(", ")).toStdString();
    const auto shown = [this] {
        QStringList names = gridItemNames();
        names.sort();
        return names.join(QLatin1Char(' '));
    };
    EXPECT_TRUE(waitFor([&] { return shown() == QStringLiteral("Circle Square Triangle"); })) << shown().toStdString();
}

// A click on the notice that an import brought nothing because its types are switched off opens those switches.
TEST_F(NotificationScenario, AClickOnTheSwitchedOffNoticeOpensTheImportPreferences)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Web Fonts"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath(QStringLiteral("badge.webp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
    file.close();
    dropOnGrid({folder});
    confirmAddIconsSheet(QStringLiteral("Switched Off"));
    const uint notice = lastNotification(PTImporter2::NothingTitle);
    EXPECT_TRUE(server.calls.last().body.contains(QStringLiteral("switched off"))) << server.calls.last().body.toStdString();

    server.click(notice, QStringLiteral("default"));
    expectPreferencesOpenAt(QStringLiteral("io"));
}

} // namespace

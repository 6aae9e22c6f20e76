#include "ScenarioTest.h"

#include "BellWatch.h"
#include "LoopbackHTTPServer.h"

#include "app/PTAppDelegate.h"
#include "app/PTWindow.h"
#include "platform/ui/SheetHost.h"
#include "transfer/PTDownloadController.h"
#include "transfer/import/PTFileOpenHandler.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

namespace {

// Keys and quits that come while the main window is busy under a sheet: each is taken or refused with a word, never
// dropped unsaid.
class BusyWindowScenario : public ScenarioTest {
protected:
    // The sheet on top of the main window's sheets, which has the keys; null without one.
    QWidget* topSheet() const
    {
        QWidget* top = nullptr;
        for (QWidget* sheet = pt::SheetHost::attachedSheet(window()); sheet; sheet = pt::SheetHost::attachedSheet(sheet))
            top = sheet;
        return top;
    }

    // Every add-icons sheet there is, shown or waiting for its turn.
    static int addIconsSheetsAskedFor()
    {
        int sheets = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            sheets += window->accessibleName() == QLatin1String("Import Icons") ? 1 : 0;
        return sheets;
    }

    // Starts a download from a server that announces a file and never sends it, so that its sheet stays up.
    void startStalledDownload(LoopbackHTTPServer& server)
    {
        openItems({QUrl(QStringLiteral("pictern://download?url=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(server.url(QStringLiteral("/held.svg")).toString())))});
        PTDownloadController& downloads = PTDownloadController::sharedController();
        ASSERT_TRUE(waitFor([&] { return !server.requests().isEmpty() && downloads.sheet() && topSheet(); }))
            << "no download sheet";
        ASSERT_TRUE(waitFor([this] { return QApplication::activeWindow() == topSheet(); }))
            << "the download's sheet has not the keys";
    }

    // A quit ended: its final save done, no sheet left on the window and the download stopped.
    void expectQuitEnded(int quitsBefore)
    {
        EXPECT_TRUE(waitFor([quitsBefore] { return quitsEnded() > quitsBefore; }))
            << "Pictern did not quit; state " << int(PTAppDelegate::shared()->quitState());
        EXPECT_TRUE(waitFor([this] { return !PTDownloadController::sharedController().isBusy() && !topSheet(); }))
            << "the quit left a sheet up";
    }

    // Clicks File in the main window's menu bar, as the window system delivers the click (Qt alone drops it while a
    // sheet is up), and Quit in the menu that opens.
    void clickMenuBarAndQuit()
    {
        auto* bar = window()->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        QAction* file = nullptr;
        for (QAction* item : bar->actions())
            file = item->menu() && item->menu()->accessibleName() == QLatin1String("File") ? item : file;
        ASSERT_NE(file, nullptr) << "no File menu";
        const QPoint at = bar->mapTo(window(), bar->actionGeometry(file).center());
        QWindow* handle = window()->windowHandle();
        QWindowSystemInterface::handleMouseEvent(handle, at, window()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                                                 QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent(handle, at, window()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                                                 QEvent::MouseButtonRelease);
        QMenu* menu = file->menu();
        ASSERT_TRUE(waitFor([menu] { return menu->isVisible(); })) << "a click on the menu bar opens nothing";
        QAction* quit = itemShownAs(menu, QStringLiteral("Quit"));
        ASSERT_NE(quit, nullptr);
        ASSERT_TRUE(quit->isEnabled()) << "Quit is disabled under the sheet";
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(quit).center());
    }

    static QByteArray stalledResponse() { return "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n"; }
};

// Ctrl+N on the add-icons sheet cannot open another: the bell says so, and no sheet comes of it then or once the
// sheet has gone.
TEST_F(BusyWindowScenario, NewSetOnAnAddIconsSheetRingsTheBell)
{
    openFromOutside({pt::test::fixturePath(QStringLiteral("shapes/circle.svg"))});
    QWidget* sheet = addIconsSheet();
    ASSERT_NE(sheet, nullptr) << "no add-icons sheet";
    pt::test::BellWatch bell;
    press(QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(bell.rungFor, QList<QPointer<QWidget>>{sheet}) << "Ctrl+N was dropped unsaid";
    EXPECT_EQ(addIconsSheetsAskedFor(), 1);
    press(QKeySequence(Qt::Key_Escape));
    ASSERT_TRUE(waitFor([] { return addIconsSheetsAskedFor() == 0; })) << "Escape left the sheet up";
    QCoreApplication::processEvents();
    EXPECT_EQ(addIconsSheetsAskedFor(), 0) << "New Set came up after the sheet";
}

// Delete on the set whose icons are being imported, while the import's sheet is up: the bell refuses it, the import
// ends whole, and no delete comes of it later.
TEST_F(BusyWindowScenario, DeleteDuringAnImportRingsTheBell)
{
    QTemporaryDir source;
    const QString star = pt::test::fixturePath(QStringLiteral("kinds/star.svg"));
    constexpr int count = 600;
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(QFile::copy(star, QDir(source.path()).filePath(QStringLiteral("star-%1.svg").arg(i))));
    dropOnGrid({source.path()});
    confirmAddIconsSheet(QStringLiteral("Arriving"));
    ASSERT_TRUE(waitFor([this] {
        return topSheet() && topSheet()->accessibleName() != QLatin1String("Import Icons") &&
               QApplication::activeWindow() == topSheet();
    })) << "no progress sheet for the import";
    pt::test::BellWatch bell;
    QWidget* progress = topSheet();
    press(QKeySequence::Delete);
    EXPECT_EQ(bell.rungFor, QList<QPointer<QWidget>>{progress}) << "Delete was dropped unsaid";
    ASSERT_TRUE(waitFor([this] { return !topSheet() && QGuiApplication::modalWindow() == nullptr; }))
        << "the import's sheets stay";
    EXPECT_EQ(setOnDisk(QStringLiteral("Arriving")).size(), count);
    EXPECT_FALSE(modals.contains(QStringLiteral("Are you sure?"))) << "the delete asked after the import";
}

// The three ways to quit with a download's sheet up, held by a server that never sends: each ends Pictern after
// the final save, and the download stops as its Cancel stops it.
TEST_F(BusyWindowScenario, QuitEndsPicternWithADownloadSheetUp)
{
    LoopbackHTTPServer server([](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        socket->write(stalledResponse());
        socket->flush();
    });
    const struct {
        const char* way;
        std::function<void()> quit;
    } ways[] = {
        {"Ctrl+Q", [this] { press(QKeySequence(Qt::CTRL | Qt::Key_Q)); }},
        {"File > Quit", [this] { clickMenuBarAndQuit(); }},
        // As the desktop asks it when the window's close button is clicked.
        {"the close button", [this] { QWindowSystemInterface::handleCloseEvent(window()->windowHandle()); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        startStalledDownload(server);
        const int before = quitsEnded();
        way.quit();
        expectQuitEnded(before);
    }
}

// Files opened one after another behind a sheet, each waiting for a sheet of its own: a quit ends Pictern without
// the user answering any of them.
TEST_F(BusyWindowScenario, QuitDoesNotWaitForSheetsQueuedBehindOne)
{
    LoopbackHTTPServer server([](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        socket->write(stalledResponse());
        socket->flush();
    });
    startStalledDownload(server);
    PTFileOpenHandler& opens = PTFileOpenHandler::sharedController();
    const QStringList files = {QStringLiteral("shapes/circle.svg"), QStringLiteral("shapes/square.svg"),
                               QStringLiteral("arrows/left.svg")};
    for (qsizetype i = 0; i < files.size(); ++i) {
        openFromOutside({pt::test::fixturePath(files[i])});
        // Apart, so that each is an open of its own: the first waits for the download's sheet, the others for it.
        ASSERT_TRUE(waitFor([&] { return opens.pendingCount() == i + 1; })) << "the open never reached the window";
    }
    ASSERT_EQ(addIconsSheetsAskedFor(), 1);
    const int before = quitsEnded();
    press(QKeySequence(Qt::CTRL | Qt::Key_Q));
    expectQuitEnded(before);
    EXPECT_TRUE(waitFor([&] { return addIconsSheetsAskedFor() == 0 && opens.pendingCount() == 0; }))
        << "a sheet waits to be answered";
    QCoreApplication::processEvents();
    EXPECT_EQ(addIconsSheetsAskedFor(), 0) << "a queued open brought up its sheet after the quit";
}

} // namespace

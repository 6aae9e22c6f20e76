#include "ScenarioTest.h"

#include "BundleFixture.h"
#include "DownloadTestSupport.h"
#include "LoopbackHTTPServer.h"

#include "transfer/PTDownloadController.h"
#include "transfer/network/PTHTTPSocketReply.h"
#include "transfer/PTURLDownloader.h"
#include "ui/controls/PTAutoHeightTextField.h"
#include "ui/controls/PTToolbarSegmentedControl.h"
#include "ui/sheets/PTProgressSheetWindow.h"
#include "ui/sheets/PTSheetViewTitleBackgroundView.h"
#include "ui/sheets/PTSheetViewTitleBarController.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

using pt::test::downloadRequest;

class DownloadScenario : public ScenarioTest {
protected:
    // Downloads the address, opens what came once the sheet says it is complete, and names the new set its icons go
    // into.
    void openIntoNewSet(const QUrl& address, const QString& set)
    {
        PTDownloadController& controller = PTDownloadController::sharedController();
        openItems({downloadRequest(address)});
        ASSERT_TRUE(waitFor([&] { return controller.sheet() && controller.openControl()->isEnabled(); }));
        ASSERT_EQ(controller.sheet()->title(), PTDownloadController::CompleteTitle)
            << controller.sheet()->subTitle().toStdString();
        QTest::mouseClick(controller.openControl(), Qt::LeftButton);
        confirmAddIconsSheet(set);
    }
};

// Downloads a web page hands over that go wrong: the sheet tells what happened at once, in words of ours, with no
// full bar, and its OK closes it. An archive made to swell is refused before it fills the disk, and nothing of it
// stays in the downloads folder.
TEST_F(DownloadScenario, FailedDownloadsSayWhatHappened)
{
    const QByteArray bomb = pt::test::zipOfZeros("zeros.svg", qint64(64) << 20);
    LoopbackHTTPServer server([&bomb](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        if (request.path == "/bomb.zip") {
            socket->write(LoopbackHTTPServer::response(200, bomb));
            socket->disconnectFromHost();
            return;
        }
        if (request.path == "/huge.zip") {
            // Declared, never sent.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n");
            socket->flush();
            return;
        }
        if (request.path == "/elsewhere.svg") {
            socket->write(LoopbackHTTPServer::response(302, {}, {"Location: file:///etc/hostname"}));
            socket->disconnectFromHost();
            return;
        }
        if (request.path == "/longer.svg") {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\n<svg/>  trailing");
            socket->disconnectFromHost();
            return;
        }
        const QByteArray response = LoopbackHTTPServer::response(200, QByteArray(24000, ' '));
        socket->write(response.left(response.size() - 16000));
        socket->disconnectFromHost();
    });
    PTDownloadController& controller = PTDownloadController::sharedController();
    struct Case {
        const char* path;
        QString reason;
        // The byte count told when the download failed, when it matters.
        QString counted = {};
    };
    const Case cases[] = {
        {"/huge.zip", PTURLDownloader::TooLargeMessage},
        {"/cut.svg", QString()}, // the words for a connection closed too early
        {"/longer.svg", PTHTTPSocketReply::LongerThanAnnouncedMessage, PTDownloadController::byteLabel(16, 8)},
        {"/elsewhere.svg", PTURLDownloader::RedirectedOffTheWebMessage},
        {"/bomb.zip", QStringLiteral("The archive's file \"zeros.svg\" unpacks to more than 32 MB, far more than an "
                                     "icon or an icon font needs, so the archive was not unpacked.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        openItems({downloadRequest(server.url(QString::fromLatin1(c.path)))});
        // Long before the download's time-out of a minute.
        ASSERT_TRUE(waitFor([&] { return controller.sheet() && controller.sheet()->title() == PTDownloadController::ErrorTitle; }));
        PTProgressSheetWindow* sheet = controller.sheet();
        // The details come with the title or right behind it.
        EXPECT_TRUE(waitFor([&] {
            return (c.reason.isEmpty() || sheet->subTitle() == c.reason) && sheet->progressIndicator()->isHidden() &&
                   (c.counted.isEmpty() || sheet->message() == c.counted);
        }));
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(sheet->subTitle(), c.reason);
        }
        EXPECT_TRUE(sheet->progressIndicator()->isHidden());
        if (!c.counted.isEmpty()) {
            EXPECT_EQ(sheet->message(), c.counted);
        }
        EXPECT_FALSE(sheet->message().startsWith(QStringLiteral("24")));
        EXPECT_EQ(controller.openControl()->label(0), QStringLiteral("OK"));
        QTest::mouseClick(controller.openControl(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !controller.isBusy(); }));
        EXPECT_TRUE(pt::test::downloadFolders().isEmpty()) << pt::test::downloadFolders().join(u' ').toStdString();
    }
}

// A download whose server announces its length and then sends nothing shows an empty bar under the byte count, not
// a full one, until the user cancels it.
TEST_F(DownloadScenario, AStalledDownloadShowsAnEmptyBar)
{
    LoopbackHTTPServer server([](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 13800\r\n\r\n");
        socket->flush();
    });
    PTDownloadController& controller = PTDownloadController::sharedController();
    openItems({downloadRequest(server.url(QStringLiteral("/stalled.svg")))});
    ASSERT_TRUE(waitFor([&] {
        return controller.sheet() && controller.sheet()->subTitle() == QStringLiteral("stalled.svg")
            && controller.sheet()->message() == PTDownloadController::byteLabel(0, 13800);
    })) << "the sheet does not tell what was announced";
    const QProgressBar* bar = controller.sheet()->progressIndicator();
    EXPECT_TRUE(waitFor([bar] { return bar->maximum() > 0 && bar->value() * 1000 < bar->maximum(); }))
        << "the bar shows " << bar->value() << " of " << bar->maximum();
    QTest::mouseClick(controller.cancelControl(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !controller.isBusy(); }));
}

// Escape on a download's sheet is its Cancel, and every later link downloads; a link that comes while a download's
// sheet is up waits for it, and goes out once the sheet has closed; Return presses the sheet's OK.
TEST_F(DownloadScenario, DownloadSheetsAnswerTheKeysAndLaterLinksWaitTheirTurn)
{
    QStringList asked;
    LoopbackHTTPServer server([&asked](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        asked << QString::fromLatin1(request.path);
        socket->write(LoopbackHTTPServer::response(404, "missing"));
        socket->disconnectFromHost();
    });
    PTDownloadController& controller = PTDownloadController::sharedController();
    const auto failureShown = [&controller] {
        return controller.sheet() && controller.sheet()->title() == PTDownloadController::ErrorTitle &&
               controller.sheet()->window()->isActiveWindow();
    };
    const auto link = [&server](const char* path) { return downloadRequest(server.url(QString::fromLatin1(path))); };

    openItems({link("/first.svg")});
    ASSERT_TRUE(waitFor(failureShown)) << "no sheet for the first link";
    press(QKeySequence(Qt::Key_Escape));
    ASSERT_TRUE(waitFor([&] { return !controller.isBusy(); })) << "Escape left the download's sheet up";

    openItems({link("/second.svg")});
    ASSERT_TRUE(waitFor(failureShown)) << "the link after Escape did nothing; the server saw " << asked.join(u' ').toStdString();
    openItems({link("/third.svg")});
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("/first.svg"), QStringLiteral("/second.svg")}));
    press(QKeySequence(Qt::Key_Return));
    ASSERT_TRUE(waitFor([&] { return asked.size() == 3; }))
        << "the link that came while a sheet was up was dropped; the server saw " << asked.join(u' ').toStdString();
    EXPECT_EQ(asked.last(), QStringLiteral("/third.svg"));
    ASSERT_TRUE(waitFor(failureShown)) << "no sheet for the link that waited";
    press(QKeySequence(Qt::Key_Return));
    EXPECT_TRUE(waitFor([&] { return !controller.isBusy(); })) << "Return does not press OK";
}

// What the download's sheet shows each time it shows or paints its title or message: "title / message".
class DownloadSheetTexts : public QObject {
public:
    DownloadSheetTexts() { qApp->installEventFilter(this); }
    ~DownloadSheetTexts() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const PTProgressSheetWindow* sheet = PTDownloadController::sharedController().sheet();
        if (!sheet || (event->type() != QEvent::Show && event->type() != QEvent::Paint))
            return false;
        const QLabel* title = sheet->titleBarController()->titleField();
        const QLabel* message = sheet->messageTextField();
        if ((event->type() == QEvent::Show && watched == sheet->window()) ||
            (event->type() == QEvent::Paint && (watched == title || watched == message)))
            shown << title->text() + QStringLiteral(" / ") + message->text();
        return false;
    }
};

// A new download's sheet tells of the new download from the moment it shows, however the last one's sheet closed
// and whether the new link came while that sheet still told of its end: as long as the server holds back its
// answer, the sheet says it is downloading, never that the last download is complete.
TEST_F(DownloadScenario, ANewDownloadsSheetNeverShowsTheLastOnesEnd)
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><path d=\"M0 0h8v8z\"/></svg>";
    QPointer<QTcpSocket> held;
    LoopbackHTTPServer server([&svg, &held](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        if (request.path.startsWith("/held")) {
            held = socket;
            return;
        }
        socket->write(LoopbackHTTPServer::response(200, svg, {"Content-Type: image/svg+xml"}));
        socket->disconnectFromHost();
    });
    PTDownloadController& controller = PTDownloadController::sharedController();
    const auto complete = [&controller] {
        return controller.sheet() && controller.openControl()->isEnabled() &&
               controller.sheet()->title() == PTDownloadController::CompleteTitle;
    };
    const struct {
        const char* name;
        bool linkWhileComplete;
        bool closeWithOpen;
    } cases[] = {
        {"after Open", false, true},
        {"link while complete, then Cancel", true, false},
        {"link while complete, then Open", true, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        openItems({downloadRequest(server.url(QStringLiteral("/done-%1.svg").arg(round)))});
        ASSERT_TRUE(waitFor(complete)) << "the first download did not complete";
        DownloadSheetTexts texts;
        const QUrl next = downloadRequest(server.url(QStringLiteral("/held-%1.svg").arg(round)));
        if (c.linkWhileComplete)
            openItems({next});
        if (c.closeWithOpen) {
            QTest::mouseClick(controller.openControl(), Qt::LeftButton);
            // The opened icon's import asks for its set, or waits under the new download's sheet.
            if (!c.linkWhileComplete)
                confirmAddIconsSheet(QStringLiteral("Opened %1").arg(round));
        } else {
            QTest::mouseClick(controller.cancelControl(), Qt::LeftButton);
        }
        if (!c.linkWhileComplete) {
            ASSERT_TRUE(waitFor([&] { return !controller.isBusy() && !QGuiApplication::modalWindow(); }));
            openItems({next});
        }
        ASSERT_TRUE(waitFor([&] { return held && controller.sheet() && controller.sheet()->window()->isVisible(); }))
            << "no sheet for the held download";
        ASSERT_TRUE(waitFor([&] { return !texts.shown.isEmpty(); })) << "the sheet never painted";
        // A few more turns with the server still silent, as a slow server leaves them.
        ASSERT_TRUE(pt::test::drainMainQueue(5));
        for (const QString& shown : texts.shown)
            EXPECT_TRUE(shown.startsWith(PTDownloadController::DownloadingTitle + QStringLiteral(" / ")))
                << shown.toStdString();

        held->write(LoopbackHTTPServer::response(200, svg, {"Content-Type: image/svg+xml"}));
        held->disconnectFromHost();
        ASSERT_TRUE(waitFor(complete)) << "the held download did not complete";
        QTest::mouseClick(controller.cancelControl(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !controller.isBusy(); }));
        if (c.closeWithOpen && c.linkWhileComplete)
            confirmAddIconsSheet(QStringLiteral("Opened %1").arg(round));
        ASSERT_TRUE(waitFor([] { return !QGuiApplication::modalWindow(); })) << "a sheet stays";
    }
}

// A link to a zip of icons whose address names no type, or names the script that serves it, as many download links
// do: the type the server names makes it a zip, whose icons come into a new set once the user opens it; the download
// leaves nothing behind in the downloads folder once the import has ended.
TEST_F(DownloadScenario, ALinkWithoutAnExtensionDownloadsByItsTypeAndLeavesNothingBehind)
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><path d=\"M0 0h8v8z\"/></svg>";
    const QByteArray zip = pt::test::zipOf({{QStringLiteral("arrow.svg"), svg}, {QStringLiteral("badge.svg"), svg}});
    LoopbackHTTPServer server([&zip](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        socket->write(LoopbackHTTPServer::response(200, zip, {"Content-Type: application/zip"}));
        socket->disconnectFromHost();
    });
    PTDownloadController& controller = PTDownloadController::sharedController();
    const struct {
        const char* path;
        const char* set;
    } cases[] = {{"/packs/get?id=7", "Downloaded"}, {"/packs/download.php?id=7", "Served By A Script"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_NO_FATAL_FAILURE(openIntoNewSet(server.url(QString::fromLatin1(c.path)), QString::fromLatin1(c.set)));
        EXPECT_TRUE(setHoldsOnDisk(QString::fromLatin1(c.set), {QStringLiteral("Arrow"), QStringLiteral("Badge")}));
        EXPECT_TRUE(waitFor([] { return pt::test::downloadFolders().isEmpty(); }))
            << "left: " << pt::test::downloadFolders().join(u' ').toStdString();
        ASSERT_TRUE(waitFor([&] { return !controller.isBusy(); }));
    }
}

// An icon whose server names the wrong type (an SVG sent as a PNG, a PNG as an SVG), from a link that names none:
// the bytes tell what it is, so it comes in once the user opens it, and no File Issues calls it no image.
TEST_F(DownloadScenario, AnIconSentUnderTheWrongTypeComesIn)
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><path d=\"M0 0h8v8z\"/></svg>";
    const QByteArray png = pt::test::pngBytes();
    ASSERT_FALSE(png.isEmpty());
    LoopbackHTTPServer server([&](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        const bool vector = request.path.startsWith("/drawn");
        socket->write(LoopbackHTTPServer::response(200, vector ? svg : png,
                                                   {vector ? "Content-Type: image/png" : "Content-Type: image/svg+xml"}));
        socket->disconnectFromHost();
    });
    const struct {
        const char* path;
        const char* set;
        const char* icon;
    } cases[] = {{"/drawn?id=1", "Drawn", "Drawn"}, {"/painted?id=2", "Painted", "Painted"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_NO_FATAL_FAILURE(openIntoNewSet(server.url(QString::fromLatin1(c.path)), QString::fromLatin1(c.set)));
        EXPECT_TRUE(setHoldsOnDisk(QString::fromLatin1(c.set), {QString::fromLatin1(c.icon)}));
        EXPECT_TRUE(waitFor([] { return pt::test::downloadFolders().isEmpty(); }))
            << "left: " << pt::test::downloadFolders().join(u' ').toStdString();
        ASSERT_TRUE(waitFor([] { return !QGuiApplication::modalWindow(); }));
    }
    EXPECT_FALSE(modals.contains(QStringLiteral("File Issues"))) << modals.join(QStringLiteral(", ")).toStdString();
}

// A bundle zipped and served from an address that names the bundle, as the links of a shared bundle read: the body
// is a zip whatever the address ends in, so it is unpacked and its set comes in once the user opens it.
TEST_F(DownloadScenario, AZippedBundleFromAnAddressEndingInItsExtensionComesIn)
{
    const QString bundle = pt::test::writeIconBundle(QDir::home().filePath(QStringLiteral("shared")),
                                                     QStringLiteral("small"), QStringLiteral("Small"), 2);
    ASSERT_FALSE(bundle.isEmpty());
    const QByteArray zip = pt::test::zippedBundle(bundle);
    ASSERT_FALSE(zip.isEmpty());
    LoopbackHTTPServer server([&zip](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        socket->write(LoopbackHTTPServer::response(200, zip, {"Content-Type: application/zip"}));
        socket->disconnectFromHost();
    });
    PTDownloadController& controller = PTDownloadController::sharedController();
    openItems({downloadRequest(server.url(QStringLiteral("/bundle.pictern")))});
    ASSERT_TRUE(waitFor([&] { return controller.sheet() && controller.openControl()->isEnabled(); }));
    ASSERT_EQ(controller.sheet()->title(), PTDownloadController::CompleteTitle)
        << controller.sheet()->subTitle().toStdString();
    QTest::mouseClick(controller.openControl(), Qt::LeftButton);
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Small"), {QStringLiteral("Icon 0"), QStringLiteral("Icon 1")}));
    EXPECT_TRUE(waitFor([this] { return sourceListTitles().contains(QStringLiteral("Small")); }))
        << sourceListTitles().join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(waitFor([] { return pt::test::downloadFolders().isEmpty(); }))
        << "left: " << pt::test::downloadFolders().join(u' ').toStdString();
}

// A zip of icons that also holds a symbolic link (to a private file): the link is not unpacked, and once the icons
// have come in File Issues lists it, with the reason.
TEST_F(DownloadScenario, AnArchivesLinkIsListedAsNotImported)
{
    QTemporaryDir made;
    for (const char* name : {"arrow.svg", "badge.svg"})
        ASSERT_TRUE(QFile::copy(pt::test::fixturePath(QStringLiteral("shapes/circle.svg")), made.filePath(QLatin1String(name))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), made.filePath(QStringLiteral("secret.svg"))));
    QProcess zip;
    zip.setWorkingDirectory(made.path());
    zip.start(QStringLiteral("zip"), {"-q", "-y", "pack.zip", "arrow.svg", "badge.svg", "secret.svg"});
    ASSERT_TRUE(zip.waitForFinished() && zip.exitCode() == 0) << "zip (scripts/install-deps installs it) failed";
    QFile packed(made.filePath(QStringLiteral("pack.zip")));
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
    const QByteArray bytes = packed.readAll();
    LoopbackHTTPServer server([&bytes](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        socket->write(LoopbackHTTPServer::response(200, bytes, {"Content-Type: application/zip"}));
        socket->disconnectFromHost();
    });
    PTDownloadController& controller = PTDownloadController::sharedController();
    openItems({downloadRequest(server.url(QStringLiteral("/pack.zip")))});
    ASSERT_TRUE(waitFor([&] { return controller.sheet() && controller.openControl()->isEnabled(); }));
    ASSERT_EQ(controller.sheet()->title(), PTDownloadController::CompleteTitle)
        << controller.sheet()->subTitle().toStdString();
    QStringList listed;
    answerFileIssues(listed);
    QTest::mouseClick(controller.openControl(), Qt::LeftButton);
    confirmAddIconsSheet(QStringLiteral("Linked"));
    ASSERT_TRUE(waitFor([this] { return modals.contains(QStringLiteral("File Issues")); }))
        << "modal windows: " << modals.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(listed, QStringList{QStringLiteral("secret.svg — ") + PTDownloadController::LinkLeftOutReason});
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Linked"), {QStringLiteral("Arrow"), QStringLiteral("Badge")}));
    EXPECT_TRUE(waitFor([] { return pt::test::downloadFolders().isEmpty(); }))
        << "left: " << pt::test::downloadFolders().join(u' ').toStdString();
}

} // namespace

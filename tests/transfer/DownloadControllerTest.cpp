#include "transfer/PTDownloadController.h"
#include "transfer/PTFileOpenURLDownloadHandlerOperation.h"

#include "DownloadTestSupport.h"
#include "FakeLibraryShell.h"
#include "LoopbackHTTPServer.h"
#include "TestSupport.h"

#include "library/ImportTyping.h"
#include "library/PTLibraryController.h"
#include "platform/runtime/NotificationCenter.h"
#include "transfer/import/PTFileOpenHandler.h"
#include "transfer/import/PTFileOpenSink.h"
#include "ui/controls/PTToolbarSegmentedControl.h"
#include "ui/sheets/PTProgressSheetWindow.h"
#include "ui/theme/PTThemeController.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTcpSocket>
#include <QWidget>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <utility>

namespace {

const QByteArray kSVG = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><path d=\"M0 0h8v8z\"/></svg>";

// Stands for the import's icon operation: takes the files the import takes and records what it was given. While
// `holding` is set it ends only when the test calls what `held` keeps, as an import still at work.
QList<QUrl>& opened()
{
    static QList<QUrl> urls;
    return urls;
}
bool holding = false;
PTFileOpenHandlerOperation::Done held;

class RecordingOperation : public PTFileOpenHandlerOperation {
public:
    static bool handlesURL(const QUrl& url)
    {
        return url.isLocalFile() && PTImportFileTypeForExtension(QFileInfo(url.fileName()).suffix()) != PTImportFileType::Other;
    }

protected:
    void executeWithDone(const Done& done) override
    {
        opened() << urls();
        if (holding)
            held = done;
        else
            done();
    }
};

struct DownloadControllerTest : ::testing::Test {
    std::shared_ptr<pt::test::FakeLibraryShell> shell = std::make_shared<pt::test::FakeLibraryShell>();
    PTDownloadController& controller = PTDownloadController::sharedController();
    LoopbackHTTPServer server{[](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        if (request.path == "/slow.svg") {
            const QByteArray response = LoopbackHTTPServer::response(200, QByteArray(100000, ' '));
            socket->write(response.left(response.size() / 2));
            return;
        }
        socket->write(request.path.endsWith(".svg") ? LoopbackHTTPServer::response(200, kSVG)
                                                    : LoopbackHTTPServer::response(200, "plain text"));
        socket->disconnectFromHost();
    }};

    static void SetUpTestSuite()
    {
        PTFileOpenHandler& handler = PTFileOpenHandler::sharedController();
        handler.registerOperationClass<RecordingOperation>(QStringLiteral("RecordingOperation"),
                                                           PTFileOpenHandler::IconRank);
        PTDownloadController::registerAll(handler);
        handler.applicationDidFinishLaunching();
    }
    void SetUp() override
    {
        PTLibraryShell::install(shell);
        opened().clear();
        holding = false;
    }
    void TearDown() override
    {
        if (controller.isBusy())
            controller.cancelCurrentDownload();
        PTLibraryShell::install(nullptr);
    }
    bool waitUntilOver()
    {
        return pt::test::runMainQueueUntil([&] { return controller.openControl()->isEnabled(); });
    }
};

} // namespace

TEST_F(DownloadControllerTest, ADownloadedIconOpensOnTheUsersWord)
{
    controller.queueURL(server.url(QStringLiteral("/star.svg")), {}, nullptr);
    ASSERT_TRUE(controller.isBusy());
    EXPECT_EQ(controller.sheet()->title(), PTDownloadController::DownloadingTitle);
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(controller.sheet()->title(), PTDownloadController::CompleteTitle);
    EXPECT_EQ(controller.sheet()->subTitle(), QStringLiteral("star.svg"));
    EXPECT_TRUE(opened().isEmpty()) << "nothing opens before the user says so";
    const QUrl file = controller.downloadedFile();

    // The finished sheet: its two controls side by side at the bottom right, Open enabled, once the new subtitle
    // has been laid out.
    pt::test::runMainQueueFor(50);
    QWidget* window = controller.sheet()->window();
    const QImage image = window->grab().toImage();
    EXPECT_TRUE(pt::test::writeScreenshot(image, QStringLiteral("download-sheet")));
    const QRect open(controller.openControl()->mapTo(window, QPoint()), controller.openControl()->size());
    const QRect cancel(controller.cancelControl()->mapTo(window, QPoint()), controller.cancelControl()->size());
    EXPECT_GE(open.width(), 60);
    EXPECT_GE(open.left(), cancel.right());
    EXPECT_GT(open.right(), window->width() * 3 / 4);

    controller.openControl()->performClick();
    EXPECT_FALSE(controller.isBusy());
    ASSERT_TRUE(pt::test::runMainQueueUntil([] { return !opened().isEmpty(); }));
    EXPECT_EQ(opened(), QList<QUrl>{file});
}

// A connection that closes mid-body shows the failure and how far the download got, not a full bar.
TEST_F(DownloadControllerTest, AFailedDownloadShowsNoFullBar)
{
    LoopbackHTTPServer cut([](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        const QByteArray response = LoopbackHTTPServer::response(200, QByteArray(24000, ' '));
        socket->write(response.left(response.size() - 16000));
        socket->disconnectFromHost();
    });
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English));
    controller.queueURL(cut.url(QStringLiteral("/cut.svg")), {}, nullptr);
    ASSERT_TRUE(waitUntilOver());
    ASSERT_TRUE(pt::test::drainMainQueue());
    QLocale::setDefault(previous);
    EXPECT_EQ(controller.sheet()->title(), PTDownloadController::ErrorTitle);
    EXPECT_TRUE(controller.sheet()->progressIndicator()->isHidden()) << "no bar after a failure";
    const QString message = controller.sheet()->message();
    EXPECT_TRUE(message.endsWith(QStringLiteral(" of 24.0 kB")) && !message.startsWith(QStringLiteral("24.0 kB")))
        << message.toStdString();
    EXPECT_TRUE(pt::test::writeScreenshot(controller.sheet()->window()->grab().toImage(),
                                          QStringLiteral("download-failed")));
}

// A download the server stalls shows in its bar how much came, of what was announced: an empty bar while nothing
// came, never a busy bar, which is drawn across its whole width.
TEST_F(DownloadControllerTest, AStalledDownloadsBarShowsWhatCame)
{
    bool asked = false;
    LoopbackHTTPServer stalling([&asked](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        asked = true;
        if (request.path == "/announced.svg") {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 13800\r\n\r\n");
        } else if (request.path == "/half.svg") {
            const QByteArray response = LoopbackHTTPServer::response(200, QByteArray(13800, ' '));
            socket->write(response.left(response.size() - 6900));
        }
        // Anything else is never answered.
        socket->flush();
    });
    struct Case {
        const char* path;
        bool answered;
        int percent;
    };
    for (const Case& c : {Case{"/silent.svg", false, 0}, Case{"/announced.svg", true, 0}, Case{"/half.svg", true, 50}}) {
        SCOPED_TRACE(c.path);
        asked = false;
        controller.queueURL(stalling.url(QString::fromLatin1(c.path)), {}, nullptr);
        ASSERT_NE(controller.sheet(), nullptr);
        const QProgressBar* bar = controller.sheet()->progressIndicator();
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return asked; }));
        // What the server sent is shown once it came; the silent server's bar shows nothing came at all.
        const QString name = QString::fromLatin1(c.path).mid(1);
        EXPECT_TRUE(pt::test::runMainQueueUntil([&] {
            return bar->maximum() > 0 && bar->value() * 100 == c.percent * bar->maximum()
                && (!c.answered || controller.sheet()->subTitle() == name);
        })) << "the bar shows " << bar->value() << " of " << bar->maximum();
        EXPECT_FALSE(controller.openControl()->isEnabled()) << "the download ended";
        controller.cancelCurrentDownload();
    }
}

// A name cut to fit keeps its extension, so the file it names still opens.
TEST_F(DownloadControllerTest, ALongSuggestedNameKeepsItsType)
{
    const QByteArray name = QByteArray(250, 'n') + ".svg";
    LoopbackHTTPServer named([&name](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        socket->write(LoopbackHTTPServer::response(200, kSVG, {"Content-Disposition: attachment; filename=" + name}));
        socket->disconnectFromHost();
    });
    controller.queueURL(named.url(QStringLiteral("/get")), {}, nullptr);
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(controller.sheet()->title(), PTDownloadController::CompleteTitle);
    EXPECT_TRUE(controller.downloadedFile().fileName().endsWith(QStringLiteral(".svg")));
}

TEST_F(DownloadControllerTest, AFileNothingOpensEndsInAnErrorThatOnlyCloses)
{
    controller.queueURL(server.url(QStringLiteral("/notes.txt")), {}, nullptr);
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(controller.sheet()->title(), PTDownloadController::ErrorTitle);
    EXPECT_EQ(controller.sheet()->subTitle(), PTDownloadController::UnsupportedFileType);
    EXPECT_EQ(controller.openControl()->label(0), QStringLiteral("OK"));
    controller.openControl()->performClick();
    EXPECT_FALSE(controller.isBusy());
    ASSERT_TRUE(pt::test::settleWorkers());
    EXPECT_TRUE(opened().isEmpty());
}

// What a download is taken as, by its address, its Content-Disposition name and its Content-Type: an extension in
// the address or in the name that Pictern opens decides, and without one (no extension, a script's, a version's,
// any other) the type the server names does (a zip, an SVG or an image type the import takes). Whatever the server
// names, the file stays in its download's folder, under the image type its bytes tell when they tell one. A refused
// download's folder goes at once, a finished one's when it is cancelled.
TEST_F(DownloadControllerTest, AnAddressWithoutAnExtensionPicternOpensIsTakenByTheTypeTheServerNames)
{
    const QString refused;
    const QByteArray svg = kSVG;
    const QByteArray png = pt::test::pngBytes();
    const QByteArray zip = pt::test::zipOf({{QStringLiteral("star.svg"), kSVG}});
    const QByteArray page = "<!DOCTYPE html>\n<html><head><title>Icons</title></head><body><p>Sign in</p></body></html>\n";
    const QByteArray document = "Minutes of the meeting\n\nPresent: all.\n";
    const struct {
        QByteArray path;
        QByteArray disposition;
        QByteArray type;
        // The file opened, relative to the download's folder; empty for a refused download.
        QString taken;
        // What the server sends: the bytes decide an image's type and unpack a zip, whatever the address and the
        // type say; a page or a document is no icon.
        QByteArray body;
    } cases[] = {
        {"/1/download", {}, "application/zip", "download/star.svg", zip},
        {"/2/get", "attachment; filename=\"icons.\"", "application/x-zip-compressed", "icons/star.svg", zip},
        {"/3/download", {}, "image/svg+xml; charset=utf-8", "download.svg", svg},
        {"/4/download", {}, "IMAGE/PNG", "download.png", png},
        {"/5/get", "attachment; filename=\"star\"", "image/svg+xml", "star.svg", svg},
        {"/6/get", "attachment; filename=\"../../.evil\"", "image/svg+xml", "evil.svg", svg},
        {"/7/star.svg", {}, "text/plain", "star.svg", svg},
        {"/8/download", {}, "text/html", refused, page},
        {"/9/download", {}, {}, refused, page},
        {"/10/download", {}, "application/vnd.openxmlformats-officedocument.wordprocessingml.document", refused,
         document},
        {"/11/notes.txt", {}, "image/svg+xml", "notes.txt.svg", svg},
        {"/12/get", "attachment; filename=notes.txt", "image/svg+xml", "notes.txt.svg", svg},
        {"/13/get.php?id=7", {}, "application/zip", "get.php/star.svg", zip},
        {"/14/pack/v1.2", {}, "application/zip", "v1.2/star.svg", zip},
        {"/15/icons.zip.download", {}, "application/zip", "icons.zip.download/star.svg", zip},
        {"/16/download.php", "attachment; filename=\"star.v2\"", "image/svg+xml", "star.v2.svg", svg},
        {"/17/get.php", {}, "text/html", refused, page},
        {"/18/pack/v1.2", {}, {}, refused, document},
        {"/19/star.png.svg", {}, "application/zip", "star.png.svg", svg},
        {"/20/icons.pictern", {}, "application/zip", "icons/star.svg", zip},
        {"/21/icons.pictern", {}, {}, "icons/star.svg", zip},
        {"/22/star.svg", {}, "image/svg+xml", "star/star.svg", zip},
        // An icon under a type, or a name, that says otherwise is taken for what its bytes are.
        {"/23/download", {}, "IMAGE/PNG", "download.svg", svg},
        {"/24/get.php", {}, "text/html", "get.php.svg", svg},
        {"/25/star.svg", {}, "image/svg+xml", "star.png", png},
        {"/26/v1.2", {}, {}, "v1.2.png", png},
    };
    LoopbackHTTPServer typed([&](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        for (const auto& c : cases) {
            if (c.path != request.path)
                continue;
            QList<QByteArray> headers;
            if (!c.disposition.isEmpty())
                headers << "Content-Disposition: " + c.disposition;
            if (!c.type.isEmpty())
                headers << "Content-Type: " + c.type;
            socket->write(LoopbackHTTPServer::response(200, c.body, headers));
        }
        socket->disconnectFromHost();
    });
    const QDir downloads(PTURLDownloader::downloadsFolder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.constData());
        controller.queueURL(typed.url(QString::fromLatin1(c.path)), {}, nullptr);
        ASSERT_TRUE(waitUntilOver());
        if (c.taken.isEmpty()) {
            EXPECT_EQ(controller.sheet()->subTitle(), PTDownloadController::UnsupportedFileType);
            EXPECT_TRUE(pt::test::runMainQueueUntil([] { return pt::test::downloadFolders().isEmpty(); }))
                << "a refused download stays: " << pt::test::downloadFolders().join(u' ').toStdString();
        } else {
            EXPECT_EQ(controller.sheet()->title(), PTDownloadController::CompleteTitle)
                << controller.sheet()->subTitle().toStdString();
            const QString file = downloads.relativeFilePath(controller.downloadedFile().toLocalFile());
            EXPECT_EQ(file.section(u'/', 1), c.taken);
            EXPECT_EQ(pt::test::downloadFolders(), QStringList{file.section(u'/', 0, 0)});
        }
        controller.cancelControl()->performClick();
        EXPECT_TRUE(pt::test::runMainQueueUntil([] { return pt::test::downloadFolders().isEmpty(); }))
            << "a cancelled download stays: " << pt::test::downloadFolders().join(u' ').toStdString();
    }
    EXPECT_TRUE(opened().isEmpty());
}

// An opened download's folder stays while what opened it is at work (an import reads the files), and goes once it
// has ended.
TEST_F(DownloadControllerTest, ADownloadsFolderGoesOnceWhatOpenedItHasEnded)
{
    holding = true;
    controller.queueURL(server.url(QStringLiteral("/star.svg")), {}, nullptr);
    ASSERT_TRUE(waitUntilOver());
    const QString file = controller.downloadedFile().toLocalFile();
    controller.openControl()->performClick();
    ASSERT_TRUE(pt::test::runMainQueueUntil([] { return held != nullptr; }));
    ASSERT_TRUE(pt::test::settleWorkers()); // a removal handed to a worker has run
    EXPECT_TRUE(QFileInfo::exists(file)) << "the download went while it was being opened";
    std::exchange(held, nullptr)();
    EXPECT_TRUE(pt::test::runMainQueueUntil([] { return pt::test::downloadFolders().isEmpty(); }))
        << "the download stays: " << pt::test::downloadFolders().join(u' ').toStdString();
}

// An archive whose entry leads outside the download folder is refused in a sentence that starts with a capital and
// wraps inside the sheet, in both themes, rather than running off its edge.
TEST_F(DownloadControllerTest, AnUnsafeArchiveIsRefusedInAWrappedSentence)
{
    const QString escaping = QStringLiteral("../../../../leaving/the/downloads/folder/for/somewhere/else/entirely/icon.svg");
    const QByteArray slip = pt::test::zipOf({{QStringLiteral("fine.svg"), kSVG}, {escaping, kSVG}});
    LoopbackHTTPServer archives([&slip](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        socket->write(LoopbackHTTPServer::response(200, slip));
        socket->disconnectFromHost();
    });
    controller.queueURL(archives.url(QStringLiteral("/icons.zip")), {}, nullptr);
    ASSERT_TRUE(waitUntilOver());
    EXPECT_EQ(controller.sheet()->title(), PTDownloadController::ErrorTitle);
    const QString reason = controller.sheet()->subTitle();
    EXPECT_TRUE(reason.startsWith(QStringLiteral("Refused an entry outside the destination"))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(escaping));

    QWidget* window = controller.sheet()->window();
    const QLabel* subtitle = nullptr;
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->accessibleName() == QStringLiteral("Subtitle"))
            subtitle = label;
    ASSERT_NE(subtitle, nullptr);
    const int before = PTThemeController::defaultController().appearance();
    for (int appearance : {PTAppearanceAqua, PTAppearanceDark}) {
        PTThemeController::defaultController().setAppearance(appearance);
        pt::test::runMainQueueFor(50);
        const QImage image = window->grab().toImage();
        const QString theme = appearance == PTAppearanceDark ? QStringLiteral("dark") : QStringLiteral("light");
        EXPECT_TRUE(pt::test::writeScreenshot(image, QStringLiteral("download-refused-archive-") + theme));

        // Every line of the reason lies inside the sheet, with the band's margin to spare on the right.
        const QRect shown(subtitle->mapTo(window, QPoint()), subtitle->size());
        const int line = subtitle->fontMetrics().lineSpacing();
        EXPECT_GE(shown.height(), 2 * line) << "wrapped onto more than one line";
        EXPECT_LE(shown.right(), window->width() - 15);
        // Ink (text pixels far from the band's colour beside the text) on the first and on a later line, and
        // none in the margin right of the text.
        const qreal ratio = image.devicePixelRatio();
        const QColor band = image.pixelColor(QPoint(int((shown.left() - 8) * ratio), int(shown.center().y() * ratio)));
        const auto inkIn = [&](const QRect& area) {
            int ink = 0;
            for (int y = int(area.top() * ratio); y <= int(area.bottom() * ratio); ++y)
                for (int x = int(area.left() * ratio); x <= int(area.right() * ratio); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    ink += std::abs(pixel.lightness() - band.lightness()) > 60 ? 1 : 0;
                }
            return ink;
        };
        EXPECT_GT(inkIn(QRect(shown.left(), shown.top(), shown.width(), line)), 20) << theme.toStdString();
        EXPECT_GT(inkIn(QRect(shown.left(), shown.bottom() - line + 1, shown.width(), line)), 20) << theme.toStdString();
        EXPECT_EQ(inkIn(QRect(shown.right() + 1, shown.top(), window->width() - shown.right() - 2, shown.height())), 0)
            << theme.toStdString();
    }
    PTThemeController::defaultController().setAppearance(before);
}

// A second request while one is under way waits for its sheet to close, then goes out; a refused one starts nothing.
TEST_F(DownloadControllerTest, ASecondRequestWhileBusyWaitsAndARefusedOneStartsNothing)
{
    controller.queueURL(server.url(QStringLiteral("/slow.svg")), {}, nullptr);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return server.connections() == 1; }));
    controller.queueURL(server.url(QStringLiteral("/other.svg")), {}, nullptr);
    pt::test::runMainQueueFor(100);
    EXPECT_EQ(server.requests().size(), 1);
    controller.cancelControl()->performClick();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return server.requests().size() == 2; }))
        << "the waiting request never went out";
    EXPECT_TRUE(controller.isBusy());
    controller.cancelControl()->performClick();
    EXPECT_FALSE(controller.isBusy());
    ASSERT_TRUE(pt::test::drainMainQueue());

    controller.queueURL(QUrl(QStringLiteral("file:///etc/passwd")), {}, nullptr);
    EXPECT_FALSE(controller.isBusy());
    ASSERT_EQ(shell->notices.size(), 1);
    EXPECT_TRUE(shell->notices.first().startsWith(PTDownloadController::RefusedTitle));
}

// A quit cancels the download under way as its Cancel does, and the one waiting never goes out.
TEST_F(DownloadControllerTest, AQuitCancelsTheDownloadAndThoseWaiting)
{
    controller.queueURL(server.url(QStringLiteral("/slow.svg")), {}, nullptr);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return server.connections() == 1; }));
    controller.queueURL(server.url(QStringLiteral("/other.svg")), {}, nullptr);
    pt::NotificationCenter::defaultCenter().post(PTLibraryController::WillTerminateNotification);
    EXPECT_FALSE(controller.isBusy());
    pt::test::runMainQueueFor(100);
    EXPECT_FALSE(controller.isBusy());
    EXPECT_EQ(server.connections(), 1);
}

// Cancel while a large archive unpacks: the unzip stops soon after, and once it has, nothing of the download is
// left.
TEST_F(DownloadControllerTest, CancelWhileUnzippingStopsTheUnzipAndLeavesNothing)
{
    constexpr int kEntries = 20000;
    const QByteArray zip = pt::test::zipWithManyEntries(kEntries);
    LoopbackHTTPServer zipServer([&](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        socket->write(LoopbackHTTPServer::response(200, zip));
        socket->disconnectFromHost();
    });
    QDir(PTURLDownloader::downloadsFolder()).removeRecursively();
    controller.queueURL(zipServer.url(QStringLiteral("/many.zip")), {}, nullptr);
    QString unpacking;
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !(unpacking = pt::test::unpackingFolder()).isEmpty(); }));
    pt::test::CreationCounter created(unpacking);
    ASSERT_TRUE(created.isWatching());
    controller.cancelControl()->performClick();
    EXPECT_FALSE(controller.isBusy());
    ASSERT_TRUE(pt::test::runMainQueueUntil([] { return pt::test::downloadFolders().isEmpty(); }));
    EXPECT_LT(created.count(), kEntries / 4) << "the unzip went on after the cancel";
}

// pictern://download requests as they arrive from outside: the header fields reach the server; malformed ones
// reach nothing.
TEST_F(DownloadControllerTest, DownloadRequestsOfTheURLScheme)
{
    const auto request = [&](const QString& query) {
        return QUrl(QStringLiteral("pictern://download?") + query);
    };
    const QString address = QString::fromLatin1(QUrl::toPercentEncoding(server.url(QStringLiteral("/a.svg")).toString()));
    EXPECT_FALSE(PTFileOpenURLDownloadHandlerOperation::handlesURL(request(QStringLiteral("url[0]=") + address)));
    EXPECT_TRUE(PTFileOpenURLDownloadHandlerOperation::handlesURL(request(QStringLiteral("url=") + address)));

    PTFileOpenHandler::sharedController().queueItems(
        {request(QStringLiteral("url=%1&headers=plain").arg(address))});
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !shell->notices.isEmpty(); }));
    EXPECT_FALSE(controller.isBusy());

    PTFileOpenHandler::sharedController().queueItems(
        {request(QStringLiteral("url=%1&headers[X-Token]=secret").arg(address))});
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return controller.isBusy(); }));
    ASSERT_TRUE(waitUntilOver());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().headers.value("x-token"), QByteArray("secret"));
}

// Requests from other programs that would take the application down or freeze it: nested past any use, or
// carrying more header fields than a download may. Each arrives as opened items do and is refused as not valid.
TEST_F(DownloadControllerTest, HostileRequestsFromOutsideAreRefusedAsNotValid)
{
    const QString address = QString::fromLatin1(QUrl::toPercentEncoding(server.url(QStringLiteral("/a.svg")).toString()));
    QString deep = QStringLiteral("pictern://download?url=%1&headers").arg(address);
    for (int i = 0; i < 60000; ++i)
        deep += QStringLiteral("[]");
    QString crowded = QStringLiteral("pictern://download?url=%1").arg(address);
    for (int i = 0; i < 10000; ++i)
        crowded += QStringLiteral("&headers[]=v");
    PTOpenedItemsSink::install(std::make_shared<PTFileOpenSink>());
    for (const QString& request : {deep + QStringLiteral("=v"), crowded}) {
        shell->notices.clear();
        PTOpenedItemsSink::deliver({QUrl(request)});
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !shell->notices.isEmpty(); }));
        EXPECT_EQ(shell->notices, QStringList{PTDownloadController::RefusedTitle + QStringLiteral(" | ") +
                                              PTFileOpenURLDownloadHandlerOperation::InvalidRequestMessage});
        EXPECT_FALSE(controller.isBusy());
    }
    PTOpenedItemsSink::install(nullptr);
    EXPECT_TRUE(server.requests().isEmpty());
}

// A request nothing opens is named in its notice by its start and end, however long it is.
TEST_F(DownloadControllerTest, AnUnopenedRequestIsNamedShortened)
{
    const QString request = QStringLiteral("pictern://unknown/") + QString(1024 * 1024, QLatin1Char('x')) + QStringLiteral("/end");
    PTFileOpenHandler::sharedController().queueItems({QUrl(request)});
    ASSERT_EQ(shell->notices.size(), 1);
    const QString notice = shell->notices.first();
    EXPECT_LT(notice.size(), 200);
    EXPECT_TRUE(notice.contains(QStringLiteral("pictern://unknown/xxx")) && notice.contains(QStringLiteral("xxx/end")))
        << notice.left(300).toStdString();
}

TEST(DownloadByteLabel, CountsInDecimalUnits)
{
    // In the user's language; English here.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English));
    EXPECT_EQ(PTDownloadController::byteLabel(1500, 3000000), QStringLiteral("1.5 kB of 3.0 MB"));
    EXPECT_EQ(PTDownloadController::byteLabel(5, -1), QStringLiteral("5 bytes of Unknown"));
    QLocale::setDefault(previous);
}

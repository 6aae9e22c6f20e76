#include "transfer/PTURLDownloader.h"

#include "DownloadTestSupport.h"
#include "LoopbackHTTPServer.h"
#include "TestSupport.h"

#include "foundation/AsyncCopy.h"
#include "foundation/SSZipArchive.h"
#include "transfer/network/PTHTTPSocketReply.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <utime.h>

using pt::test::downloadFolders;
using pt::test::zipOf;

namespace {

const QByteArray kSVG = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><path d=\"M0 0h8v8z\"/></svg>";

// What a download reported, in order.
struct DownloadReport {
    QString initialName;
    QList<float> progress;
    bool willDecompress = false;
    QList<float> decompressProgress;
    std::optional<QUrl> ready;
    std::optional<pt::Error> completed;
    int completions = 0;
    // The errors the error handler was told, and how many of them came before the completion.
    QList<pt::Error> errors;
    qsizetype errorsBeforeCompletion = 0;
    // The bytes counted as received when the download ended.
    qint64 received = -1;
};

void watch(PTURLDownloader& downloader, DownloadReport& run)
{
    downloader.setInitialResponseHandler([&run](PTURLDownloader*, const QString& name) { run.initialName = name; });
    downloader.setProgressHandler([&run](PTURLDownloader*, float p) { run.progress.append(p); });
    downloader.setWillDecompressHandler([&run](PTURLDownloader*) { run.willDecompress = true; });
    downloader.setDecompressProgressHandler([&run](PTURLDownloader*, float p) { run.decompressProgress.append(p); });
    downloader.setFileReadyHandler([&run](PTURLDownloader*, const QUrl& url) {
        run.ready = url;
        return pt::Error();
    });
    downloader.setErrorHandler([&run](PTURLDownloader*, const pt::Error& error) { run.errors.append(error); });
    downloader.setCompleteHandler([&run](PTURLDownloader* downloader, const pt::Error& error) {
        run.completed = error;
        run.errorsBeforeCompletion = run.errors.size();
        run.received = downloader->receivedLength();
        ++run.completions;
    });
}

struct URLDownloaderTest : ::testing::Test {
    void SetUp() override { QDir(PTURLDownloader::downloadsFolder()).removeRecursively(); }

    DownloadReport download(LoopbackHTTPServer& server, const QString& path, const PTURLDownloader::Headers& headers = {},
                 qint64 maximumBytes = 0)
    {
        DownloadReport run;
        PTURLDownloader downloader(server.url(path));
        downloader.setHeaders(headers);
        if (maximumBytes > 0)
            downloader.setMaximumBytes(maximumBytes);
        watch(downloader, run);
        downloader.begin();
        EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return run.completions > 0; })) << path.toStdString();
        return run;
    }
};

} // namespace

// Each answer of the server against what the download makes of it: where the file lands, what is reported, and
// that a failure leaves no folder behind.
TEST_F(URLDownloaderTest, ServerAnswersTable)
{
    const QByteArray bundleZip = zipOf({{"Set.pictern/META", "meta"},
                                        {"Set.pictern/icons/a.svg", kSVG},
                                        {"__MACOSX/Set.pictern/._META", "junk"}});
    const QByteArray iconsZip = zipOf({{"a.svg", kSVG}, {"b.svg", kSVG}});
    LoopbackHTTPServer server([&](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        const QByteArray path = request.path;
        if (path == "/named")
            socket->write(LoopbackHTTPServer::response(
                200, kSVG, {"Content-Disposition: attachment; filename=\"star icon.svg\""}));
        else if (path == "/chunked/arrow.svg")
            socket->write(LoopbackHTTPServer::chunkedResponse(kSVG, 16));
        else if (path == "/moved")
            socket->write(LoopbackHTTPServer::response(302, {}, {"Location: /named"}));
        else if (path == "/bundle.zip")
            socket->write(LoopbackHTTPServer::response(200, bundleZip));
        else if (path == "/icons.zip")
            socket->write(LoopbackHTTPServer::response(200, iconsZip));
        else if (path == "/climb")
            socket->write(LoopbackHTTPServer::response(
                200, kSVG, {"Content-Disposition: attachment; filename=\"../../x.svg\""}));
        else if (path == "/checked")
            socket->write(request.headers.value("x-token") == "secret"
                              ? LoopbackHTTPServer::response(200, kSVG)
                              : LoopbackHTTPServer::response(404, "no token"));
        else
            socket->write(LoopbackHTTPServer::response(404, "<html>gone</html>"));
        socket->disconnectFromHost();
    });

    struct Case {
        const char* path;
        PTURLDownloader::Headers headers;
        QString readyName; // empty: the download fails
        qint64 errorCode;
    };
    const Case cases[] = {
        {"/named", {}, QStringLiteral("star icon.svg"), 0},
        {"/chunked/arrow.svg", {}, QStringLiteral("arrow.svg"), 0},
        {"/moved", {}, QStringLiteral("star icon.svg"), 0},
        {"/bundle.zip", {}, QStringLiteral("bundle/Set.pictern"), 0},
        {"/icons.zip", {}, QStringLiteral("icons"), 0},
        {"/climb", {}, QStringLiteral("x.svg"), 0},
        // Named by its bytes: no type came with it.
        {"/checked", {{QStringLiteral("X-Token"), QStringLiteral("secret")}}, QStringLiteral("checked.svg"), 0},
        {"/missing.svg", {}, {}, PTURLDownloader::HTTPStatusError},
    };
    for (const Case& c : cases) {
        const DownloadReport run = download(server, QString::fromLatin1(c.path), c.headers);
        ASSERT_TRUE(run.completed) << c.path;
        if (c.readyName.isEmpty()) {
            EXPECT_EQ(run.completed->code, c.errorCode) << c.path;
            EXPECT_FALSE(run.ready) << c.path;
            EXPECT_TRUE(downloadFolders().isEmpty()) << c.path;
            continue;
        }
        EXPECT_TRUE(run.completed->isNull()) << c.path << " " << run.completed->toString().toStdString();
        ASSERT_TRUE(run.ready) << c.path;
        const QString ready = run.ready->toLocalFile();
        EXPECT_TRUE(ready.endsWith(QLatin1Char('/') + c.readyName)) << c.path << " " << ready.toStdString();
        // Every download has a folder of its own right under the downloads folder.
        EXPECT_TRUE(ready.startsWith(PTURLDownloader::downloadsFolder() + QLatin1Char('/'))) << c.path;
        EXPECT_EQ(downloadFolders().size(), 1) << c.path;
        QDir(PTURLDownloader::downloadsFolder()).removeRecursively();
    }
}

// A server may name the wrong type, or give a name of the wrong type: once the bytes tell an image type, they
// decide the file's extension, so that the import takes the file for what it is. Bytes that tell nothing leave
// the server's word, and an archive keeps its name.
TEST_F(URLDownloaderTest, TheBytesDecideTheImageType)
{
    const QByteArray png = pt::test::pngBytes();
    ASSERT_FALSE(png.isEmpty());
    const QByteArray svgWithProlog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + kSVG;
    const struct {
        const char* path;
        QByteArray body;
        QByteArray type;
        const char* named;
    } cases[] = {
        {"/get", kSVG, "image/png", "get.svg"},
        {"/get", svgWithProlog, "image/png", "get.svg"},
        {"/pack/view.php", png, "image/svg+xml", "view.php.png"},
        {"/icon.png", kSVG, "image/png", "icon.svg"},
        {"/icon.svg", png, "", "icon.png"},
        {"/notes", "just some words", "image/png", "notes.png"},
        {"/star.svg", kSVG, "image/png", "star.svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (u' ' + QString::fromLatin1(c.type)).toStdString());
        LoopbackHTTPServer server([&c](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
            QList<QByteArray> fields;
            if (!c.type.isEmpty())
                fields << "Content-Type: " + c.type;
            socket->write(LoopbackHTTPServer::response(200, c.body, fields));
            socket->disconnectFromHost();
        });
        const DownloadReport run = download(server, QString::fromLatin1(c.path));
        ASSERT_TRUE(run.completed && run.completed->isNull()) << (run.completed ? run.completed->toString().toStdString() : "");
        ASSERT_TRUE(run.ready);
        EXPECT_EQ(run.ready->fileName(), QString::fromLatin1(c.named));
        QFile file(run.ready->toLocalFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.body);
        EXPECT_EQ(QDir(QFileInfo(file).path()).count(), 3u) << "the file under the server's name stayed";
        QDir(PTURLDownloader::downloadsFolder()).removeRecursively();
    }
}

// Names a server suggests with blanks of other scripts around dots: none may come out hidden, and a name that
// still ends in ".zip" is unpacked.
TEST_F(URLDownloaderTest, SuggestedNamesNeverComeOutHidden)
{
    const QByteArray iconsZip = zipOf({{"a.svg", kSVG}, {"b.svg", kSVG}});
    struct Case {
        QByteArray field;
        QString saved;
        QString ready;
    };
    const QList<Case> cases = {
        {"attachment; filename*=UTF-8''%C2%A0.zip", QStringLiteral("zip"), QStringLiteral("zip")},
        {"attachment; filename*=UTF-8''%E3%80%80.icons.zip", QStringLiteral("icons.zip"), QStringLiteral("icons")},
        {"attachment; filename*=UTF-8''%E2%80%A8%20.%C2%A0.icons.zip", QStringLiteral("icons.zip"),
         QStringLiteral("icons")},
        {"attachment; filename=\" .\u3000. icons.zip\"", QStringLiteral("icons.zip"), QStringLiteral("icons")},
    };
    LoopbackHTTPServer server([&](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        const Case& c = cases.at(request.path.mid(1).toInt());
        socket->write(LoopbackHTTPServer::response(200, iconsZip, {"Content-Disposition: " + c.field}));
        socket->disconnectFromHost();
    });
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases.at(i);
        const DownloadReport run = download(server, QStringLiteral("/%1").arg(i));
        EXPECT_EQ(run.initialName, c.saved) << c.field.constData();
        ASSERT_TRUE(run.ready) << c.field.constData();
        EXPECT_EQ(QFileInfo(run.ready->toLocalFile()).fileName(), c.ready) << c.field.constData();
        QDir(PTURLDownloader::downloadsFolder()).removeRecursively();
    }
}

// The body against the length the head announced: more than announced fails as loudly as less, and either way
// nothing is kept, so a file cut at the announced length never reaches an import; every byte that came is counted.
TEST_F(URLDownloaderTest, ABodyMustMatchItsAnnouncedLength)
{
    // Asked for /<announced>/<sent>.
    LoopbackHTTPServer server([&](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        const QList<QByteArray> lengths = request.path.mid(1).split('/');
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + lengths.value(0) + "\r\nConnection: close\r\n\r\n" +
                      QByteArray(lengths.value(1).toInt(), 'x'));
        socket->disconnectFromHost();
    });
    struct Case {
        int announced;
        int sent;
        bool completes;
    };
    // Less than announced fails as a connection closed too early. A length of nothing announced is a length too.
    const Case cases[] = {{3000, 3000, true}, {3000, 3400, false}, {3000, 3001, false}, {3000, 2000, false}, {0, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.announced) + " announced, " + std::to_string(c.sent) + " sent");
        const DownloadReport run = download(server, QStringLiteral("/%1/%2").arg(c.announced).arg(c.sent));
        ASSERT_TRUE(run.completed);
        if (c.completes) {
            EXPECT_TRUE(run.completed->isNull()) << run.completed->toString().toStdString();
            ASSERT_TRUE(run.ready);
            EXPECT_EQ(QFileInfo(run.ready->toLocalFile()).size(), c.sent);
            QDir(PTURLDownloader::downloadsFolder()).removeRecursively();
            continue;
        }
        EXPECT_EQ(run.completed->code, PTURLDownloader::NetworkError);
        EXPECT_EQ(run.completed->localizedDescription() == PTHTTPSocketReply::LongerThanAnnouncedMessage,
                  c.sent > c.announced);
        // The sheet's byte count tells how much came, past the announced length too.
        EXPECT_EQ(run.received, c.sent);
        EXPECT_FALSE(run.ready);
        EXPECT_TRUE(downloadFolders().isEmpty());
    }
}

TEST_F(URLDownloaderTest, ProgressWithAndWithoutALength)
{
    const QByteArray body(200000, 'x');
    LoopbackHTTPServer server([&](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        socket->write(request.path == "/sized.bin" ? LoopbackHTTPServer::response(200, body)
                                                   : LoopbackHTTPServer::chunkedResponse(body, 4096));
        socket->disconnectFromHost();
    });
    DownloadReport sized = download(server, QStringLiteral("/sized.bin"));
    ASSERT_FALSE(sized.progress.isEmpty());
    EXPECT_FLOAT_EQ(sized.progress.last(), 1.0f);
    EXPECT_TRUE(std::is_sorted(sized.progress.begin(), sized.progress.end()));

    DownloadReport unsized = download(server, QStringLiteral("/unsized.bin"));
    ASSERT_FALSE(unsized.progress.isEmpty());
    for (float p : unsized.progress)
        EXPECT_LT(p, 0);
    ASSERT_TRUE(unsized.ready);
    EXPECT_EQ(QFileInfo(unsized.ready->toLocalFile()).size(), body.size());
}

TEST_F(URLDownloaderTest, ArchivesReportTheirUnpackingAndUnsafeOnesFail)
{
    const QByteArray slip = zipOf({{"fine.svg", kSVG}, {"../escaped.svg", kSVG}});
    const QByteArray icons = zipOf({{"a.svg", kSVG}, {"b.svg", kSVG}, {"c.svg", kSVG}});
    LoopbackHTTPServer server([&](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        socket->write(LoopbackHTTPServer::response(200, request.path == "/slip.zip" ? slip : icons));
        socket->disconnectFromHost();
    });
    const DownloadReport ok = download(server, QStringLiteral("/three.zip"));
    EXPECT_TRUE(ok.willDecompress);
    ASSERT_FALSE(ok.decompressProgress.isEmpty());
    EXPECT_FLOAT_EQ(ok.decompressProgress.last(), 1.0f);
    ASSERT_TRUE(ok.ready);
    EXPECT_EQ(QDir(ok.ready->toLocalFile()).entryList(QDir::Files).size(), 3);
    QDir(PTURLDownloader::downloadsFolder()).removeRecursively();

    const DownloadReport bad = download(server, QStringLiteral("/slip.zip"));
    ASSERT_TRUE(bad.completed);
    EXPECT_EQ(bad.completed->domain, SSZipArchive::ErrorDomain);
    EXPECT_FALSE(bad.ready);
    EXPECT_TRUE(downloadFolders().isEmpty());
    EXPECT_FALSE(QFile::exists(PTURLDownloader::downloadsFolder() + QStringLiteral("/escaped.svg")));
}

TEST_F(URLDownloaderTest, BodiesOverTheCapFailWithOrWithoutALength)
{
    const QByteArray body(5000, 'x');
    constexpr int Piece = 250;
    LoopbackHTTPServer server([&](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        if (request.path == "/trickled.bin") {
            // No length, and each read well under the cap: only the running total tells it is too large.
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent = qsizetype(0), &body]() mutable {
                socket->write(body.mid(sent, Piece));
                socket->flush();
                sent += Piece;
                if (sent >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                }
            });
            timer->start(5);
            return;
        }
        socket->write(request.path == "/sized.bin" ? LoopbackHTTPServer::response(200, body)
                                                   : LoopbackHTTPServer::chunkedResponse(body, 1000));
        socket->disconnectFromHost();
    });
    for (const char* path : {"/sized.bin", "/unsized.bin", "/trickled.bin"}) {
        const DownloadReport run = download(server, QString::fromLatin1(path), {}, 3000);
        ASSERT_TRUE(run.completed) << path;
        EXPECT_EQ(run.completed->code, PTURLDownloader::TooLargeError) << path;
        EXPECT_FALSE(run.ready) << path;
        EXPECT_TRUE(downloadFolders().isEmpty()) << path;
        if (QByteArrayView(path) == "/trickled.bin") {
            EXPECT_GT(run.progress.size(), 1) << "the body arrived in one read";
        }
    }
}

// A server that declares a body over the cap and then sends nothing is refused as the headers arrive, not after
// the time-out; one that falls silent mid-body is told as a time-out, though nobody cancelled.
TEST_F(URLDownloaderTest, HeadersRefuseAtOnceAndSilenceTimesOut)
{
    LoopbackHTTPServer server([](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        if (request.path == "/huge.zip")
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n");
        else
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nfirst bytes");
        socket->flush();
    });
    struct Case {
        const char* path;
        double timeout;
        qint64 code;
        QString description;
    };
    const Case cases[] = {
        {"/huge.zip", 30, PTURLDownloader::TooLargeError, PTURLDownloader::TooLargeMessage},
        {"/stalled.svg", 0.5, PTURLDownloader::NetworkError, PTURLDownloader::TimedOutMessage.arg(QLocale().toString(0.5))},
    };
    for (const Case& c : cases) {
        DownloadReport run;
        PTURLDownloader downloader(server.url(QString::fromLatin1(c.path)));
        downloader.setTimeout(c.timeout);
        watch(downloader, run);
        downloader.begin();
        // Well inside the huge download's time-out.
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return run.completions > 0; })) << c.path;
        EXPECT_EQ(run.completed->code, c.code) << c.path;
        EXPECT_EQ(run.completed->localizedDescription(), c.description) << c.path;
        EXPECT_TRUE(downloadFolders().isEmpty()) << c.path;
    }
}

// A redirect off the web (to a file on the disk, to an FTP server) is not followed, and the failure says so in words
// of ours rather than the network library's.
TEST_F(URLDownloaderTest, ARedirectOffTheWebIsToldAsSuch)
{
    LoopbackHTTPServer server([](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        const QByteArray target = request.path == "/to-file" ? "file:///etc/hostname" : "ftp://127.0.0.1/a.svg";
        socket->write(LoopbackHTTPServer::response(302, {}, {"Location: " + target}));
        socket->disconnectFromHost();
    });
    for (const char* path : {"/to-file", "/to-ftp"}) {
        const DownloadReport run = download(server, QString::fromLatin1(path));
        ASSERT_TRUE(run.completed) << path;
        EXPECT_EQ(run.completed->code, PTURLDownloader::NetworkError) << path;
        EXPECT_EQ(run.completed->localizedDescription(), PTURLDownloader::RedirectedOffTheWebMessage) << path;
        EXPECT_FALSE(run.ready) << path;
        EXPECT_TRUE(downloadFolders().isEmpty()) << path;
    }
}

// Archives that fail to unpack say so in sentences of ours; the zip library's own texts stay in the log. Archives
// made to swell are refused before they fill the disk.
TEST_F(URLDownloaderTest, UnpackFailuresAreToldInSentences)
{
    QByteArray content;
    for (int i = 0; i < 20000; ++i)
        content.append(char('a' + i % 26 + (i % 7)));
    QByteArray damaged = zipOf({{QStringLiteral("icons/data.svg"), content}});
    damaged[100] = char(damaged.at(100) ^ 0x01);
    // A 64 MiB entry, far past what an icon needs, of 64 KB in the archive; and entries that together swell.
    const QByteArray bomb = pt::test::zipOfZeros("zeros.svg", qint64(64) << 20);
    QList<std::pair<QString, QByteArray>> swelling;
    for (int i = 0; i < 24; ++i)
        swelling.append({QStringLiteral("zeros-%1.svg").arg(i), QByteArray(2 << 20, '\0')});
    const QByteArray swollen = zipOf(swelling);
    LoopbackHTTPServer server([&](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        const QByteArray body = request.path == "/damaged.zip" ? damaged
            : request.path == "/bomb.zip"                     ? bomb
            : request.path == "/swollen.zip"                  ? swollen
                                                              : QByteArray("plain text");
        socket->write(LoopbackHTTPServer::response(200, body));
        socket->disconnectFromHost();
    });
    // The flipped byte fails the inflate or the CRC, whichever the data meets first.
    const std::pair<const char*, QString> cases[] = {
        {"/damaged.zip", QStringLiteral("The archive is damaged: \"data.svg\" ")},
        {"/text.zip", QStringLiteral("The archive could not be opened: it is damaged or not a zip archive.")},
        {"/bomb.zip", QStringLiteral("The archive's file \"zeros.svg\" unpacks to more than 32 MB, far more than an "
                                     "icon or an icon font needs, so the archive was not unpacked.")},
        {"/swollen.zip", QStringLiteral("The archive unpacks to more than 100 times its own size, far more than icons "
                                        "need, so it was not unpacked.")},
    };
    for (const auto& [path, sentence] : cases) {
        const DownloadReport run = download(server, QString::fromLatin1(path));
        ASSERT_TRUE(run.completed) << path;
        EXPECT_EQ(run.completed->domain, SSZipArchive::ErrorDomain) << path;
        EXPECT_TRUE(run.completed->localizedDescription().startsWith(sentence))
            << path << ": " << run.completed->localizedDescription().toStdString();
        EXPECT_TRUE(downloadFolders().isEmpty()) << path;
    }
}

// A download that cannot be saved is told to the error handler, then completes with the same error; a failure of
// the server's making reaches the completion alone.
TEST_F(URLDownloaderTest, AFileThatCannotBeSavedIsToldAsAnError)
{
    LoopbackHTTPServer server([](const LoopbackHTTPServer::Request& request, QTcpSocket* socket) {
        socket->write(LoopbackHTTPServer::response(request.path == "/missing.svg" ? 404 : 200, kSVG));
        socket->disconnectFromHost();
    });
    DownloadReport run = download(server, QStringLiteral("/missing.svg"));
    ASSERT_TRUE(run.completed);
    EXPECT_EQ(run.completed->code, PTURLDownloader::HTTPStatusError);
    EXPECT_TRUE(run.errors.isEmpty());

    // A file where the downloads folder belongs: no folder can be made for the download.
    QDir().mkpath(QFileInfo(PTURLDownloader::downloadsFolder()).absolutePath());
    QFile blocker(PTURLDownloader::downloadsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    run = download(server, QStringLiteral("/icon.svg"));
    QFile::remove(PTURLDownloader::downloadsFolder());
    ASSERT_TRUE(run.completed);
    EXPECT_EQ(run.completed->code, PTURLDownloader::FileError);
    ASSERT_EQ(run.errors.size(), 1);
    EXPECT_EQ(run.errors.first().code, PTURLDownloader::FileError);
    EXPECT_EQ(run.errorsBeforeCompletion, 1);
    EXPECT_EQ(run.completions, 1);
}

TEST_F(URLDownloaderTest, CancellingMidBodyEndsOnceAndLeavesNothing)
{
    LoopbackHTTPServer server([](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        // Half the promised body, then silence.
        const QByteArray response = LoopbackHTTPServer::response(200, QByteArray(100000, 'x'));
        socket->write(response.left(response.size() / 2));
    });
    DownloadReport run;
    PTURLDownloader downloader(server.url(QStringLiteral("/slow.bin")));
    watch(downloader, run);
    downloader.begin();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !run.progress.isEmpty(); }));
    downloader.cancel();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return run.completions > 0; }));
    ASSERT_TRUE(pt::test::settleWorkers());
    EXPECT_EQ(run.completions, 1);
    EXPECT_EQ(run.completed->code, PTURLDownloader::CancelledError);
    EXPECT_TRUE(downloadFolders().isEmpty());
}

// Requests that must never reach a server: each completes with a refusal and no connection is made.
TEST_F(URLDownloaderTest, RefusedRequestsReachNoServer)
{
    LoopbackHTTPServer server([](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        socket->write(LoopbackHTTPServer::response(200, kSVG));
        socket->disconnectFromHost();
    });
    const QString local = server.url(QStringLiteral("/a.svg")).toString();
    struct Case {
        QString url;
        PTURLDownloader::Headers headers;
    };
    const Case cases[] = {
        {QStringLiteral("file:///etc/passwd"), {}},
        {QStringLiteral("ftp://127.0.0.1/a.svg"), {}},
        {QStringLiteral("a.svg"), {}},
        {QStringLiteral("http:///a.svg"), {}},
        {QStringLiteral("[%1]").arg(local), {}},
        {local, {{QStringLiteral("X-Token"), QStringLiteral("a\r\nX-Evil: 1")}}},
        {local, {{QStringLiteral("Bad Name"), QStringLiteral("1")}}},
        {local, {{QStringLiteral("X-Nul"), QStringLiteral("a") + QChar(0)}}},
        {local, {{QString(1024 * 1024, QLatin1Char('x')) + QStringLiteral(" Bad"), QStringLiteral("1")}}},
    };
    for (const Case& c : cases) {
        DownloadReport run;
        PTURLDownloader downloader{QUrl(c.url)};
        downloader.setHeaders(c.headers);
        watch(downloader, run);
        downloader.begin();
        EXPECT_EQ(run.completions, 0) << "reported later, not from begin()";
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return run.completions > 0; })) << c.url.toStdString();
        EXPECT_EQ(run.completed->code, PTURLDownloader::RefusedRequestError) << c.url.toStdString();
        // The refusal quotes what it refuses, shortened: a huge header name stays out of the message.
        EXPECT_LT(run.completed->localizedDescription().size(), 200) << c.url.toStdString();
    }
    EXPECT_EQ(server.connections(), 0);
}

TEST(URLDownloaderNames, ServerNamesStayInTheirFolder)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("icons.zip"), QStringLiteral("icons.zip")},
        {QStringLiteral("../../x.svg"), QStringLiteral("x.svg")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("etcpasswd")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {QStringLiteral("a\nb\tc.svg"), QStringLiteral("abc.svg")},
        {QStringLiteral(".."), QStringLiteral("download")},
        {QString(), QStringLiteral("download")},
        {QString(300, QChar(0x00E9)), QString(100, QChar(0x00E9))},
        // Long names lose the end of their stem, not their type.
        {QString(300, QChar(0x00E9)) + QStringLiteral(".svg"), QString(98, QChar(0x00E9)) + QStringLiteral(".svg")},
        {QString(250, QLatin1Char('a')) + QStringLiteral(".tar.zip"), QString(196, QLatin1Char('a')) + QStringLiteral(".zip")},
        {QString(195, QLatin1Char('a')) + QStringLiteral(". ") + QString(100, QLatin1Char('b')) + QStringLiteral(".svg"),
         QString(195, QLatin1Char('a')) + QStringLiteral(".svg")},
        {QStringLiteral("a.") + QString(300, QLatin1Char('b')), QStringLiteral("a.") + QString(198, QLatin1Char('b'))},
    };
    for (const auto& [given, safe] : cases)
        EXPECT_EQ(PTURLDownloader::safeFileName(given), safe) << given.toStdString();

    const std::pair<QByteArray, QString> fields[] = {
        {"attachment; filename=\"a b.svg\"", QStringLiteral("a b.svg")},
        {"attachment; filename=plain.svg", QStringLiteral("plain.svg")},
        {"attachment; filename=\"fallback.svg\"; filename*=UTF-8''%C3%A9toile.svg", QStringLiteral("\u00e9toile.svg")},
        {"inline", QString()},
    };
    for (const auto& [field, name] : fields)
        EXPECT_EQ(PTURLDownloader::fileNameFromContentDisposition(field), name) << field.constData();
}

TEST_F(URLDownloaderTest, OldDownloadFoldersGoAndOthersStay)
{
    const QDir downloads(PTURLDownloader::downloadsFolder());
    const QString old = PTURLDownloader::temporaryFilePath();
    const QString fresh = PTURLDownloader::temporaryFilePath();
    const QString foreign = downloads.filePath(QStringLiteral("keep-me"));
    for (const QString& folder : {old, fresh, foreign})
        ASSERT_TRUE(QDir().mkpath(folder));
    QFile(old + QStringLiteral("/a.svg")).open(QIODevice::WriteOnly);
    const QDateTime fourDaysAgo = QDateTime::currentDateTime().addDays(-4);
    for (const QString& folder : {old, foreign}) {
        struct utimbuf times = {fourDaysAgo.toSecsSinceEpoch(), fourDaysAgo.toSecsSinceEpoch()};
        ASSERT_EQ(utime(QFile::encodeName(folder).constData(), &times), 0);
    }
    PTURLDownloader::removeDownloadsOlderThan(QDateTime::currentDateTime().addDays(-3));
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(fresh));
    EXPECT_TRUE(QFileInfo::exists(foreign));
}

// A download killed while it unpacks leaves its folder behind; the clean-up at the next launch removes it, whatever
// its age, but never the folder of a download that a running process has under way.
TEST_F(URLDownloaderTest, WhatAKilledDownloadLeftGoesAtTheNextLaunch)
{
    const QByteArray many = pt::test::zipWithManyEntries(20000);
    LoopbackHTTPServer server([&](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        socket->write(LoopbackHTTPServer::response(200, many));
        socket->disconnectFromHost();
    });
    const QString live = QStringLiteral(".download.partial-%1-%2")
                             .arg(asyncCopy::ownerTag(), QUuid::createUuid().toString(QUuid::Id128));
    ASSERT_TRUE(QDir(PTURLDownloader::downloadsFolder()).mkpath(live));

    QProcess child;
    child.start(QStringLiteral(PICTERN_DOWNLOAD_CHILD),
                {server.url(QStringLiteral("/many.zip")).toString(), QCoreApplication::organizationName(),
                 QCoreApplication::applicationName()});
    ASSERT_TRUE(child.waitForStarted());
    // The server answers from this test's main queue while the child downloads; the child kills itself once the
    // first entries are unpacked.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return child.state() == QProcess::NotRunning; }));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().constData();
    EXPECT_FALSE(child.readAllStandardOutput().contains("done"));
    ASSERT_EQ(downloadFolders().size(), 2) << downloadFolders().join(u' ').toStdString();

    PTURLDownloader::removeDownloadsOlderThan(QDateTime::currentDateTime().addDays(-3));
    EXPECT_EQ(downloadFolders(), QStringList{live});
    QDir(QDir(PTURLDownloader::downloadsFolder()).filePath(live)).removeRecursively();
}

/*
 * Tests how the file-open handler turns opened files and URLs into operations and when it runs
 * them. The routing test registers every real operation class and compares the kinds of operation
 * each list of URLs becomes. The queueing tests register a recording operation that parks its
 * completion until the test calls it. This shows that nothing runs before launch has finished,
 * that one operation runs at a time in sort order, and that a quit drops what waits. Two last
 * tests follow a zipped library from a loopback download into the data folder, and check what the
 * clean-up of the download cache at launch removes.
 */
#include "ImportTestSupport.h"

#include "LoopbackHTTPServer.h"
#include "TestSupport.h"
#include "foundation/SSZipArchive.h"
#include "library/PTLibraryController.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/NotificationCenter.h"
#include "transfer/PTDownloadController.h"
#include "transfer/PTURLDownloader.h"
#include "transfer/import/PTFileOpenHandler.h"
#include "transfer/import/PTFileOpenIconHandlerOperation.h"
#include "transfer/import/PTFileOpenLibraryHandlerOperation.h"
#include "transfer/import/PTFileOpenTernHandlerOperation.h"
#include "transfer/import/PTFileOpenURLPreferencesHandlerOperation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <optional>
#include <utime.h>

using namespace pt::test;

namespace {

// "<kind>:<file names or URLs>" for each operation, in order.
QStringList describe(const std::vector<std::unique_ptr<PTFileOpenHandlerOperation>>& operations)
{
    QStringList lines;
    for (const auto& operation : operations) {
        // The first cast that succeeds names the kind, and a class none of them matches reads
        // "other".
        QString kind = dynamic_cast<PTFileOpenTernHandlerOperation*>(operation.get())             ? "bundle"
                       : dynamic_cast<PTFileOpenURLPreferencesHandlerOperation*>(operation.get()) ? "preferences"
                       : dynamic_cast<PTFileOpenIconHandlerOperation*>(operation.get())          ? "icons"
                       : dynamic_cast<PTFileOpenLibraryHandlerOperation*>(operation.get())       ? "library"
                                                                                                  : "other";
        QStringList urls;
        for (const QUrl& url : operation->urls())
            urls << (url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.toString());
        lines << kind + ":" + urls.join(',');
    }
    return lines;
}

// An operation that records when it starts and finishes when the test says so.
class RecordingOperation : public PTFileOpenHandlerOperation {
public:
    // These are static so that operations the handler makes itself can reach them; they outlive
    // each test, so every test using them clears both first.
    static inline QStringList log;
    static inline std::vector<Done> pending;
    // Only the "test" scheme is claimed, so the recording operation never competes for the files
    // and pictern URLs of other tests.
    static bool handlesURL(const QUrl& url) { return url.scheme() == "test"; }
    quint64 sort() const override { return urls().first().host() == "last" ? 500 : 1; }
    // The operation counts as full once it holds any URL, which the queue tests rely on to get one
    // operation for each test URL.
    bool isMaxCapacity() const override { return !urls().isEmpty(); }

protected:
    // The operation logs the first URL's host and parks done instead of calling it, so it stays
    // running until the test calls the stored done.
    void executeWithDone(const Done& done) override
    {
        log << urls().first().host();
        pending.push_back(done);
    }
};

} // namespace

class FileOpenHandler : public ImportTest {
protected:
    // A path containing "://" is taken as a URL as written, and any other path becomes a local
    // file below the sources folder, so one case list can mix both.
    QList<QUrl> files(const QStringList& relatives)
    {
        QList<QUrl> urls;
        for (const QString& relative : relatives)
            urls << (relative.contains("://") ? QUrl(relative) : QUrl::fromLocalFile(sourcePath(relative)));
        return urls;
    }
    // Each test gets a fresh handler: the routing test registers every class into it, and the
    // queue tests register only RecordingOperation.
    PTFileOpenHandler handler;
};

TEST_F(FileOpenHandler, Routing)
{
    PTFileOpenHandler::registerAll(handler);
    source("a.svg");
    source("b.svg");
    source("notes.txt", "text");
    source("set.pictern/META", "meta");
    source("empty.pictern/readme.txt", "no meta");
    source("One.ptlibrary/META", "x");
    source("Two.ptlibrary/META", "x");
    source("plain/c.svg");
    struct Case {
        const char* label;
        QStringList urls;
        QStringList operations;
    };
    // Each case gives the expected descriptions already sorted; an empty list means nothing takes
    // the URLs, so handlesURLs must then be false as well.
    const std::vector<Case> cases{
        {"icons with a bundle", {"a.svg", "set.pictern", "b.svg"}, {"bundle:set.pictern", "icons:a.svg,b.svg"}},
        {"two libraries", {"One.ptlibrary", "Two.ptlibrary"}, {"library:One.ptlibrary,Two.ptlibrary"}},
        {"a library after the sheet", {"One.ptlibrary", "a.svg", "plain"}, {"icons:a.svg,plain", "library:One.ptlibrary"}},
        {"bundle folder without META", {"empty.pictern"}, {}},
        {"a text file", {"notes.txt"}, {}},
        {"capital host", {"pictern://PREFERENCES?section=io"}, {"preferences:pictern://preferences?section=io"}},
        {"capital scheme", {"PICTERN://preferences?section=general"}, {"preferences:pictern://preferences?section=general"}},
        {"blank value", {"pictern://preferences?section=%20"}, {}},
        {"no query", {"pictern://preferences"}, {}},
        {"unknown host", {"pictern://nothing?section=io"}, {}},
        {"two requests",
         {"pictern://preferences?section=io", "pictern://preferences?section=licenses"},
         {"preferences:pictern://preferences?section=io", "preferences:pictern://preferences?section=licenses"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The order among operations of equal sort is not significant; a library switch comes last.
        QStringList operations = describe(handler.operationsForFileURLs(files(c.urls)));
        // Because a library switch must come after everything else, a library operation may lead
        // only when it is the sole operation, as in "two libraries".
        if (!operations.isEmpty() && operations.first().startsWith("library")) {
            EXPECT_EQ(operations.size(), 1);
        }
        // Sorting comes after that check, so that cases compare regardless of the order among
        // operations of equal sort.
        operations.sort();
        EXPECT_EQ(operations, c.operations);
        EXPECT_EQ(handler.handlesURLs(files(c.urls)), !c.operations.isEmpty());
    }
    EXPECT_FALSE(handler.handlesURLs({}));
    // What nothing takes is named once.
    EXPECT_FALSE(handler.queueItems(files({"notes.txt", "pictern://nothing?x=1"})));
    // Both URLs that nothing takes appear in a single notice joined by ", ", and nothing is queued
    // for them.
    EXPECT_EQ(shell->notices, QStringList{"Cannot Open | Pictern cannot open notes.txt, pictern://nothing?x=1."});
    EXPECT_EQ(handler.pendingCount(), 0);

    // A second handler checks the order of registration, which operationClasses reports by class
    // name.
    PTFileOpenHandler shared;
    PTFileOpenHandler::registerAll(shared);
    QStringList names;
    for (const auto& operationClass : shared.operationClasses())
        names << operationClass.name;
    EXPECT_EQ(names, (QStringList{"PTFileOpenTernHandlerOperation", "PTFileOpenURLPreferencesHandlerOperation",
                                  "PTFileOpenPresetHandlerOperation", "PTFileOpenIconHandlerOperation",
                                  "PTFileOpenLibraryHandlerOperation"}));
}

TEST_F(FileOpenHandler, OneAtATimeFromShortlyAfterLaunch)
{
    RecordingOperation::log.clear();
    RecordingOperation::pending.clear();
    handler.registerOperationClass<RecordingOperation>("RecordingOperation", PTFileOpenHandler::IconRank);
    ASSERT_TRUE(handler.queueItems({QUrl("test://last"), QUrl("test://sheet")}));
    // Past the delay an operation would run at after the launch.
    ASSERT_TRUE(pt::test::runMainQueuePast(int(2000 * PTFileOpenHandler::LaunchDelaySeconds)));
    EXPECT_TRUE(RecordingOperation::log.isEmpty()) << "nothing runs before launch has finished";
    QElapsedTimer timer;
    timer.start();
    handler.applicationDidFinishLaunching();
    ASSERT_TRUE(runMainQueueUntil([] { return !RecordingOperation::log.isEmpty(); }));
    // The first start comes at least 90 ms after launch finishes, so the delay counts from the
    // launch rather than from the queueing.
    EXPECT_GE(timer.elapsed(), 90);
    // The sheet holds back the library switch until it is done.
    ASSERT_TRUE(pt::test::drainMainQueue());
    // Only "sheet", with sort 1, has run: "last", with sort 500, waits for the parked done.
    EXPECT_EQ(RecordingOperation::log, QStringList{"sheet"});
    // Finishing the running operation lets the next one start.
    RecordingOperation::pending.front()();
    RecordingOperation::pending.front()(); // a second call changes nothing
    ASSERT_TRUE(runMainQueueUntil([] { return RecordingOperation::log.size() == 2; }));
    EXPECT_EQ(RecordingOperation::log, (QStringList{"sheet", "last"}));
    // back() is the done of "last"; once it is called, nothing is pending.
    RecordingOperation::pending.back()();
    ASSERT_TRUE(runMainQueueUntil([this] { return handler.pendingCount() == 0; }));
}

// A quit drops what waits its turn: the operation running ends as it would, and none starts after it.
TEST_F(FileOpenHandler, AQuitDropsWhatWaits)
{
    RecordingOperation::log.clear();
    RecordingOperation::pending.clear();
    handler.registerOperationClass<RecordingOperation>("RecordingOperation", PTFileOpenHandler::IconRank);
    // Launch is finished before queueing, so the first operation starts without the launch delay
    // holding it.
    handler.applicationDidFinishLaunching();
    ASSERT_TRUE(handler.queueItems({QUrl("test://sheet"), QUrl("test://next")}));
    ASSERT_TRUE(handler.queueItems({QUrl("test://later")}));
    ASSERT_TRUE(runMainQueueUntil([] { return !RecordingOperation::log.isEmpty(); }));
    // The quit arrives while "sheet" is still running, because its done is parked.
    pt::NotificationCenter::defaultCenter().post(PTLibraryController::WillTerminateNotification);
    RecordingOperation::pending.front()();
    ASSERT_TRUE(runMainQueueUntil([this] { return handler.pendingCount() == 0; }));
    ASSERT_TRUE(pt::test::drainMainQueue());
    // "next" and "later" were dropped and never logged, yet pendingCount still fell to zero.
    EXPECT_EQ(RecordingOperation::log, QStringList{"sheet"});
}

TEST(FileOpenHandlerOperation, DoneOnceEvenWhenDestroyedEarly)
{
    int calls = 0;
    {
        RecordingOperation operation;
        operation.addURL(QUrl("test://x"));
        // done is only parked, so calls stays 0 until the operation is destroyed at the closing
        // brace, which calls it exactly once.
        operation.execute([&] { ++calls; });
        EXPECT_EQ(calls, 0);
    }
    EXPECT_EQ(calls, 1);
}

// A library that arrives zipped: Open moves it out of the download cache, whose clean-up would take it along,
// into the user's data folder, and switches to it there.
TEST_F(FileOpenHandler, ADownloadedLibraryLeavesTheDownloadCacheBeforeTheSwitch)
{
    makeSet(QStringLiteral("Shared"));
    saveAndWait();
    // The library's metadata is written out first, so that the zip holds a library that can be
    // opened.
    ASSERT_TRUE(PTLibraryController::currentLibrary()->synchronizeMeta());
    const QString zipPath = sourcePath(QStringLiteral("shared.zip"));
    ASSERT_TRUE(SSZipArchive::createZipFileAtPath(zipPath, libraryPath(), true));
    QFile zip(zipPath);
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    const QByteArray zipped = zip.readAll();
    // The loopback server answers every request with the whole zip and then closes the connection.
    LoopbackHTTPServer server([&](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        socket->write(LoopbackHTTPServer::response(200, zipped));
        socket->disconnectFromHost();
    });
    PTURLDownloader downloader(server.url(QStringLiteral("/shared.zip")));
    std::optional<QUrl> ready;
    bool completed = false;
    downloader.setFileReadyHandler([&](PTURLDownloader*, const QUrl& file) {
        ready = file;
        // An empty error accepts the unpacked file, and the downloader goes on to completion.
        return pt::Error();
    });
    downloader.setCompleteHandler([&](PTURLDownloader*, const pt::Error&) { completed = true; });
    downloader.begin();
    ASSERT_TRUE(runMainQueueUntil([&] { return completed; }));
    ASSERT_TRUE(ready);
    const QString downloaded = ready->toLocalFile();
    ASSERT_EQ(QFileInfo(downloaded).fileName(), QStringLiteral("Test.ptlibrary"));

    // A library of that name already in the data folder stays as it is.
    const QDir base(PTLibraryController::defaultBaseDirectory());
    const QString existing = base.filePath(QStringLiteral("Test.ptlibrary/META"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(existing).path()));
    // An empty META file takes the name Test.ptlibrary in the data folder; the opened library must
    // therefore arrive as "Test 2.ptlibrary" and leave this file at size 0.
    QFile(existing).open(QIODevice::WriteOnly);

    PTFileOpenHandler::registerAll(handler);
    handler.applicationDidFinishLaunching();
    // The library the next launch opens (stored for good once it has opened).
    const QString before = PTLibraryController::location();
    ASSERT_TRUE(handler.queueItems({*ready}));
    // The switch shows as the stored location changing, and the test waits for that rather than
    // for the operation.
    ASSERT_TRUE(runMainQueueUntil([&] { return PTLibraryController::location() != before; }));
    const QString stored = PTLibraryController::location();
    EXPECT_EQ(stored, base.filePath(QStringLiteral("Test 2.ptlibrary")));
    EXPECT_TRUE(QFileInfo(stored + QStringLiteral("/") + PTLibraryController::StoreFileName).isFile());
    EXPECT_EQ(QFileInfo(existing).size(), 0);
    // The unpacked library was moved, not copied: nothing of it is left in the download cache.
    EXPECT_FALSE(QFileInfo::exists(downloaded));
    // The switch is abandoned and both libraries are removed, so later tests start from the
    // fixture's own library.
    PTLibraryController::abandonSwitch();
    QDir(stored).removeRecursively();
    QDir(QFileInfo(existing).path()).removeRecursively();
}

// What earlier runs left in the download cache (a download never opened, one whose import a quit cut short) goes
// at the next launch, on a worker, however recent; but the current library, however it came to lie there, stays, and
// so do the folders of this run's downloads.
TEST_F(FileOpenHandler, TheDownloadCleanUpAtLaunchTakesWhatEarlierRunsLeftButTheLibrary)
{
    const QString holding = PTURLDownloader::temporaryFilePath();
    // The current library lies inside one cache folder, and the other cache folder holds only a
    // stray icon.
    const QString package = holding + QStringLiteral("/shared/Shared.ptlibrary");
    const QString other = PTURLDownloader::temporaryFilePath();
    ASSERT_TRUE(QDir().mkpath(package));
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/icons")));
    QFile(package + QStringLiteral("/META")).open(QIODevice::WriteOnly);
    QFile(other + QStringLiteral("/icons/star.svg")).open(QIODevice::WriteOnly);
    // Last changed a minute before this launch.
    const qint64 before = QDateTime::currentDateTime().addSecs(-60).toSecsSinceEpoch();
    for (const QString& folder : {holding, other, other + QStringLiteral("/icons")}) {
        // The access and modification times of each folder are set a minute back, making them
        // older than this launch.
        struct utimbuf times = {before, before};
        ASSERT_EQ(utime(QFile::encodeName(folder).constData(), &times), 0);
    }
    // Storing the package as the library path makes it the current library that the clean-up must
    // spare.
    pt::Defaults::standard().set(PTLibraryController::PathKey, package);
    PTDownloadController::registerAll(handler);
    // This folder is made after registration, so it stands for a download of this run, which the
    // clean-up must leave.
    const QString current = PTURLDownloader::temporaryFilePath();
    ASSERT_TRUE(QDir().mkpath(current));
    // Registering the download controller starts the clean-up, and the test waits until the other
    // folder is gone.
    EXPECT_TRUE(runMainQueueUntil([&] { return !QFileInfo::exists(other); }));
    EXPECT_TRUE(QFileInfo(package + QStringLiteral("/META")).isFile());
    EXPECT_TRUE(QFileInfo::exists(current));
    QDir(holding).removeRecursively();
    QDir(current).removeRecursively();
}

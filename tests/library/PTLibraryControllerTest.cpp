/*
 * Tests the library controller on real folders in a temporary profile: where the first launch puts
 * the default package, which stray entries of the base folder it moves in, and which it leaves
 * out. Further tests cover the META file's round trip, its reading by plistutil and its survival
 * of a full disk. Others cover computed locations and names, numeric version comparison, and
 * delivery of file system events to registered handlers. The last ones check creation of the data
 * folder under XDG_DATA_HOME, and the modal progress panel running its block off the main thread.
 * The fixture adds nothing to UpkeepTest, whose home and shell members the tests use.
 */
#include "library/PTLibraryController.h"

#include "library/store/PTStoreStack.h"
#include "library/upkeep/PTFSEventHandlerController.h"
#include "platform/plist/PropertyList.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"

#include "TestSupport.h"
#include "UpkeepTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using pt::test::FakeProgressPanel;
using pt::test::writeFile;

// A clean profile: the data folder under a temporary XDG_DATA_HOME and no stored library path.
class LibraryPackageTest : public pt::test::UpkeepTest {};

} // namespace

TEST_F(LibraryPackageTest, FirstLaunchCreatesTheDefaultPackageAndMovesStrayEntriesIn)
{
    const QString base = home.filePath("Pictern");
    EXPECT_EQ(PTLibraryController::defaultBaseDirectory(), base);
    // The base folder gets a library nested in Backups, a database, a hidden file and a second
    // library package; the first three belong in the new package, while the other library stays
    // where it is.
    writeFile(base + "/Backups/old.ptlibrary/META");
    writeFile(base + "/SearchIndex.db");
    writeFile(base + "/.hidden");
    writeFile(base + "/Other.ptlibrary/META");

    EXPECT_EQ(PTLibraryController::currentLibrary(), nullptr);
    // Both outputs start true, so the checks below prove that the call set them false for a
    // package that is not there and never was.
    bool exists = true, didExist = true;
    const QString location = PTLibraryController::locationByCheckingExistance(true, &exists, &didExist);
    EXPECT_EQ(location, base + "/Pictern.ptlibrary");
    EXPECT_FALSE(exists);
    EXPECT_FALSE(didExist);

    // The strays are checked only after checkItegrity has run on the new package.
    auto library = PTLibraryController::initWithCreatingLibraryAtPath(location);
    library->checkItegrity();
    PTLibraryController::setCurrentLibrary(std::move(library));

    // Making the library current stores its path in the defaults under PathKey.
    EXPECT_EQ(pt::Defaults::standard().stringForKey(PTLibraryController::PathKey), location);
    for (const char* moved : {"Backups/old.ptlibrary/META", "SearchIndex.db", ".hidden"}) {
        EXPECT_TRUE(QFileInfo::exists(location + "/" + moved)) << moved;
        EXPECT_FALSE(QFileInfo::exists(base + "/" + moved)) << moved;
    }
    EXPECT_TRUE(QFileInfo::exists(base + "/Other.ptlibrary/META")) << "other libraries stay";
    EXPECT_TRUE(QFileInfo::exists(location + "/META"));
    EXPECT_EQ(PTLibraryController::location(), location);
}

// A copy of a library into the base folder (an opened backup) made by a process since killed, or still running,
// is never the new library's: it would stay inside the package for good and swell every backup.
TEST_F(LibraryPackageTest, FirstLaunchLeavesCopiesOfOtherProcessesOutOfThePackage)
{
    const QString base = PTLibraryController::defaultBaseDirectory();
    const QString host = QSysInfo::machineHostName();
    const QString hex(32, u'a');
    // Hidden copy and store folders named after a process and a host: the first three carry a
    // process id other than this one, the last this process's own, and none of them may be moved
    // in.
    const QStringList copies{
        QStringLiteral(".Pictern.ptlibrary.copy-999999999@%1-%2").arg(host, hex),
        QStringLiteral(".Pictern.ptlibrary.copy-999999999@%1-%2.old").arg(host, hex),
        QStringLiteral(".Pictern.ptlibrary.store-999999999@%1-%2").arg(host, hex),
        QStringLiteral(".Pictern.ptlibrary.copy-%1@%2-%3").arg(QCoreApplication::applicationPid()).arg(host, hex),
    };
    for (const QString& copy : copies)
        writeFile(base + "/" + copy + "/Sets/set/icon.svg");
    // A plain stray file next to them must still be moved, which shows the move itself ran.
    writeFile(base + "/stray.txt");
    const QString location = base + "/Pictern.ptlibrary";
    auto library = PTLibraryController::initWithCreatingLibraryAtPath(location);
    library->checkItegrity();
    EXPECT_TRUE(QFileInfo::exists(location + "/stray.txt"));
    for (const QString& copy : copies) {
        EXPECT_FALSE(QFileInfo::exists(location + "/" + copy)) << copy.toStdString();
        EXPECT_TRUE(QFileInfo::exists(base + "/" + copy + "/Sets/set/icon.svg")) << copy.toStdString();
    }
}

TEST_F(LibraryPackageTest, IntegrityMoveNeverOverwritesWhatThePackageHolds)
{
    const QString base = PTLibraryController::defaultBaseDirectory();
    const QString location = base + "/Pictern.ptlibrary";
    // The same name inside and outside the package, with different contents.
    writeFile(location + "/notes.txt", "inside");
    writeFile(base + "/notes.txt", "outside");
    auto library = PTLibraryController::initWithCreatingLibraryAtPath(location);
    library->checkItegrity();
    // Both files keep their own contents, and the outer one stays in the base folder.
    QFile inside(location + "/notes.txt"), outside(base + "/notes.txt");
    ASSERT_TRUE(inside.open(QIODevice::ReadOnly));
    ASSERT_TRUE(outside.open(QIODevice::ReadOnly));
    EXPECT_EQ(inside.readAll(), "inside");
    EXPECT_EQ(outside.readAll(), "outside");
}

TEST_F(LibraryPackageTest, MetaRoundTripAndReadByAnotherTool)
{
    const QString location = home.filePath("Lib.ptlibrary");
    auto created = PTLibraryController::initWithCreatingLibraryAtPath(location);
    // A new library starts at version 0.3 with no backup date.
    EXPECT_DOUBLE_EQ(created->versionNumber(), 0.3);
    EXPECT_FALSE(created->lastBackupDate().isValid());
    EXPECT_FALSE(QFileInfo::exists(created->metaLocation())) << "nothing is written before a synchronisation";
    const QDateTime built = created->buildDate();
    // The version set here reaches the reopened object only through the package on disk.
    created->setVersionNumber(0.5);

    // Set before reopening, to show that reading META keeps the stored build version and that only
    // synchronizeMeta stamps the running application's version.
    QCoreApplication::setApplicationVersion("2.5");
    auto reopened = PTLibraryController::initWithLibraryPath(location);
    ASSERT_NE(reopened, nullptr);
    EXPECT_DOUBLE_EQ(reopened->versionNumber(), 0.5);
    EXPECT_EQ(reopened->buildVersion(), "2.4.1");
    // Compared in whole seconds, so a sub-second difference in the stored date does not count.
    EXPECT_EQ(reopened->buildDate().toSecsSinceEpoch(), built.toSecsSinceEpoch());
    reopened->synchronizeMeta();
    EXPECT_EQ(reopened->buildVersion(), "2.5");

    // Another reader: to binary and back to XML through plistutil.
    const QString binary = home.filePath("META.bin");
    // plistutil converts META to a binary property list and back to XML on standard output, so the
    // file must be a property list that another tool parses.
    ASSERT_EQ(QProcess::execute("plistutil", {"-i", reopened->metaLocation(), "-o", binary, "-f", "bin"}), 0);
    QProcess plistutil;
    plistutil.start("plistutil", {"-i", binary, "-f", "xml"});
    ASSERT_TRUE(plistutil.waitForFinished(pt::test::HangMs));
    const QByteArray xml = plistutil.readAllStandardOutput();
    for (const char* key : {"<key>version</key>", "<key>builddate</key>", "<key>buildversion</key>", "<string>2.5</string>"})
        EXPECT_TRUE(xml.contains(key)) << key;

    // A package that does not exist opens as nullptr rather than being created.
    EXPECT_EQ(PTLibraryController::initWithLibraryPath(home.filePath("missing.ptlibrary")), nullptr);
}

// A full disk while META is written (at quit, after a backup took the last of it) keeps the last whole META, so
// the next launch still reads the library's backup date, and leaves no temporary file in the package. As root
// only: a small file system is mounted in a mount namespace of the child's own.
TEST_F(LibraryPackageTest, AFullDiskKeepsTheLastWholeMeta)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const QString disk = home.filePath("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    // runInBoundedChild gets qint64(256) << 20, that is 268435456, and 30; the lambda's return
    // value comes back as result, while the mount and the filled disk stay in the child.
    const int result = pt::test::runInBoundedChild(qint64(256) << 20, 30, [&disk] {
        // A new mount namespace, with / made recursively private, keeps the tmpfs mount from
        // reaching the parent; a 256k tmpfs over disk then fills quickly, and any step failing
        // returns 10.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=256k") != 0)
            return 10;
        const QString location = disk + "/Lib.ptlibrary";
        auto library = PTLibraryController::initWithCreatingLibraryAtPath(location);
        const QDateTime backedUp(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
        // Set while the disk still has room, so META on disk holds the date before the disk fills.
        library->setLastBackupDate(backedUp);
        // Unbuffered, so each write reaches the file system and a short write shows the disk is
        // full.
        QFile filler(disk + "/filler");
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return 11;
        const QByteArray block(4096, 'x');
        // Writes 4096-byte blocks until one is not written whole.
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        // On the full disk, synchronizeMeta must report failure.
        if (library->synchronizeMeta())
            return 1;
        const auto reopened = PTLibraryController::initWithLibraryPath(location);
        if (!reopened || reopened->lastBackupDate() != backedUp)
            return 2;
        // Nothing but META may be left in the package.
        if (QDir(location).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) != QStringList{"META"})
            return 3;
        return 0;
    });
    EXPECT_EQ(result, 0) << "1: the write on the full disk counted as done; 2: the backup date was lost; "
                            "3: a temporary file stayed; 10: no small file system";
}

TEST_F(LibraryPackageTest, UnreadableMetaStartsFresh)
{
    const QString location = home.filePath("Broken.ptlibrary");
    // A META cut off in the middle, which no property list reader can parse.
    writeFile(location + "/META", "<plist><dict><key>version");
    auto library = PTLibraryController::initWithLibraryPath(location);
    ASSERT_NE(library, nullptr);
    // The library opens anyway at a new library's default version, and a synchronisation then
    // writes a META that parses.
    EXPECT_DOUBLE_EQ(library->versionNumber(), 0.3);
    EXPECT_TRUE(library->synchronizeMeta());
    EXPECT_TRUE(pt::PropertyList::fromFile(library->metaLocation()).ok());
}

TEST_F(LibraryPackageTest, LocationsAndNames)
{
    // A .ptlibrary extension in any case is kept, another extension is replaced, and none gets one
    // added; only the last dotted suffix counts, so my.lib.v2 becomes my.lib.ptlibrary.
    const std::vector<std::pair<QString, QString>> computed{
        {"/a/Lib.ptlibrary", "/a/Lib.ptlibrary"},
        {"/a/Lib.PTLIBRARY", "/a/Lib.PTLIBRARY"},
        {"/a/Lib.zip", "/a/Lib.ptlibrary"},
        {"/a/Lib", "/a/Lib.ptlibrary"},
        {"/a/my.lib.v2", "/a/my.lib.ptlibrary"},
    };
    for (const auto& [in, out] : computed)
        EXPECT_EQ(PTLibraryController::computeLocation(in), out) << in.toStdString();

    auto library = PTLibraryController::initWithCreatingLibraryAtPath(home.filePath("My Icons.ptlibrary"));
    // The store file sits inside the package and does not exist until a store is made.
    EXPECT_EQ(library->persistantStoreCoordinatorPath(), home.filePath("My Icons.ptlibrary/Rorev.db"));
    EXPECT_FALSE(library->persistantStoreCoordinatorExists());
    // With true the folder is created; an empty path with false gives back the package path.
    const QString sets = library->locationByAppendingPath("Sets/ABC", true);
    EXPECT_TRUE(QFileInfo(sets).isDir());
    EXPECT_EQ(library->locationByAppendingPath({}, false), library->path());
    // The backup name is the library name, then -backup-, then the date as dateStringFromDate
    // writes it with the month first, then the time with dashes.
    EXPECT_TRUE(library->nameWithTimestamp().contains(QRegularExpression(
        R"(^My Icons-backup-\d\d-\d\d-\d{4}@\d\d-\d\d-\d\d\.ptlibrary$)")));
    EXPECT_TRUE(PTLibraryController::dateStringFromDate(QDateTime(QDate(2026, 3, 7), QTime(1, 2))) == "03-07-2026");
    EXPECT_EQ(pt::Defaults::standard().integerForKey(PTLibraryController::BackupFrequencyKey), 3);
    // Revealing goes through the installed shell, which records the path.
    library->openInFinder();
    EXPECT_EQ(shell->revealed, QStringList{library->path()});
}

TEST_F(LibraryPackageTest, VersionComparisonIsNumeric)
{
    auto library = PTLibraryController::initWithCreatingLibraryAtPath(home.filePath("V.ptlibrary"));
    ASSERT_EQ(library->buildVersion(), "2.4.1");
    // Versions compare part by part as numbers: 2.4.10 is newer since 10 > 1, 2.10 since 10 > 4,
    // 2.4 is older since it lacks a part, and 02.4.1 equals 2.4.1. A positive result means the
    // given string is newer than the build version.
    const std::vector<std::pair<QString, int>> cases{
        {"2.4.1", 0}, {"2.4.10", 1}, {"2.10", 1}, {"2.4", -1}, {"2.3.9", -1}, {"10.0", 1}, {"02.4.1", 0},
    };
    for (const auto& [version, expected] : cases)
        EXPECT_EQ(library->compareVersionWithString(version), expected) << version.toStdString();
}

TEST_F(LibraryPackageTest, FileSystemEventsHandedToTheLibraryReachTheChangeHandlers)
{
    // Only icon files pass validation, so notes.txt is filtered out of the delivered changes.
    PTImportValidation::install(std::make_shared<pt::test::IconFilesOnly>());
    auto library = PTLibraryController::initWithCreatingLibraryAtPath(home.filePath("W.ptlibrary"));
    const QString icon = library->locationByAppendingPath("Sets/SET-1/arrow.svg", false);
    const QString notes = library->locationByAppendingPath("Sets/SET-1/notes.txt", false);
    writeFile(icon);
    writeFile(notes);
    PTFSEventHandlerController& handlers = PTFSEventHandlerController::sharedController();
    std::vector<QList<QUrl>> changed;
    const QString id = handlers.registerEventHandler([&](const QList<QUrl>& urls) { changed.push_back(urls); }, 1);

    const quint32 modified = PTFSEvent::ItemModified | PTFSEvent::ItemIsFile;
    // Both paths are reported as modified files in one batch.
    library->handleFSEvent({{icon, notes}, {modified, modified}});
    // Delivery is asynchronous, so the main queue is pumped until the handler has run.
    const bool delivered = pt::test::runMainQueueUntil([&] { return !changed.empty(); });
    // Cleanup comes before the assertions, because a failed ASSERT returns early and would leave
    // the handler, the observation and the validation in place for later tests.
    handlers.removeEventHandlerWithID(id);
    handlers.endObservation();
    PTImportValidation::install(nullptr);

    ASSERT_TRUE(delivered);
    // Exactly one delivery, holding only the icon's URL.
    EXPECT_EQ(changed, (std::vector<QList<QUrl>>{{QUrl::fromLocalFile(icon)}}));
}

TEST_F(LibraryPackageTest, ApplicationFilesDirectoryIsMadeUnderTheDataHome)
{
    // The data home itself need not exist yet.
    const QString dataHome = home.filePath("profile/share");
    // This data home does not exist yet, so applicationFilesDirectory must create it along with
    // its parents.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    const auto folder = PTStoreStack::applicationFilesDirectory();
    ASSERT_TRUE(folder.ok()) << folder.error().toString().toStdString();
    EXPECT_EQ(*folder, dataHome + "/Pictern");
    EXPECT_TRUE(QFileInfo(*folder).isDir());
    writeFile(*folder + "/notes.txt", "kept");

    // The library's base folder is that folder, not one of its own.
    EXPECT_EQ(PTLibraryController::defaultBaseDirectory(), *folder);
    EXPECT_EQ(PTLibraryController::location(), *folder + "/Pictern.ptlibrary");
    // A second call finds the folder already there and succeeds without clearing it.
    ASSERT_TRUE(PTStoreStack::applicationFilesDirectory().ok());
    EXPECT_TRUE(QFileInfo::exists(*folder + "/notes.txt"));
}

TEST_F(LibraryPackageTest, AFileWhereTheApplicationFilesDirectoryBelongsIsAClearError)
{
    // A file in the folder's own place, and one in the place of the data home above it.
    const std::vector<std::pair<QString, QString>> cases{{"one/share", "one/share/Pictern"}, {"two/share", "two/share"}};
    // In the first case a file takes the data folder's own place; in the second, the data home's
    // place.
    for (const auto& [relativeDataHome, blocker] : cases) {
        SCOPED_TRACE(blocker.toStdString());
        const QString dataHome = home.filePath(relativeDataHome);
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
        writeFile(home.filePath(blocker), "not a folder");

        const auto folder = PTStoreStack::applicationFilesDirectory();
        ASSERT_FALSE(folder.ok());
        const pt::Error& error = folder.error();
        // In both cases the error names the data folder, not the file that blocks it.
        EXPECT_EQ(error.userInfo.value(pt::Error::FilePathKey).toString(), dataHome + "/Pictern");
        EXPECT_EQ(error.localizedDescription(), "Pictern could not create its data folder.");
        EXPECT_TRUE(error.localizedFailureReason().contains(dataHome + "/Pictern")) << error.localizedFailureReason().toStdString();
        EXPECT_TRUE(error.localizedFailureReason().contains("A file stands where")) << error.localizedFailureReason().toStdString();
        EXPECT_TRUE(QFileInfo(home.filePath(blocker)).isFile()) << "the file in the way is left alone";

        // The default location still names the folder, so nothing is made anywhere else.
        EXPECT_EQ(PTLibraryController::location(), dataHome + "/Pictern/Pictern.ptlibrary");
    }
}

TEST_F(LibraryPackageTest, ProgressPanelRunsTheBlockOnAWorkerWhileTheMainQueueRuns)
{
    auto library = PTLibraryController::initWithCreatingLibraryAtPath(home.filePath("Panel.ptlibrary"));
    // Setting the title makes the panel through the shell, once, and hidden.
    library->setProgressTitle("Rebuilding");
    ASSERT_EQ(shell->progressPanels.size(), 1);
    FakeProgressPanel* panel = shell->progressPanels.front();
    EXPECT_FALSE(panel->shown) << "made hidden";

    std::thread::id blockThread;
    bool shownDuringBlock = false;
    bool mainQueueRan = false;
    // The block runs on another thread while this thread keeps serving the main queue; the call
    // returns only after the block has ended.
    library->runModalProgressPanelWithBlock([&] {
        blockThread = std::this_thread::get_id();
        shownDuringBlock = panel->shown;
        library->setProgressDescription("Item 1 of 2");
        // A task on the main queue runs while the block waits for it: the window is not frozen.
        auto ran = std::make_shared<std::atomic<bool>>(false);
        // The flag is shared through a shared_ptr, so the queued task still has it if it runs
        // after the block's frame is gone.
        pt::DispatchQueue::main().async([ran] { *ran = true; });
        // Polls every millisecond until the task has run or pt::test::HangMs has passed.
        QDeadlineTimer deadline(pt::test::HangMs);
        while (!*ran && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mainQueueRan = *ran;
        // The block may take the panel away before it ends; the run still waits for it.
        library->hideModalProgressPanel();
        library->setProgressDescription("Item 2 of 2");
    });
    // The block ran off the calling thread with the panel shown, the panel is hidden again
    // afterwards, and titles and descriptions were each recorded in order.
    EXPECT_NE(blockThread, std::this_thread::get_id());
    EXPECT_TRUE(shownDuringBlock);
    EXPECT_TRUE(mainQueueRan);
    EXPECT_FALSE(panel->shown);
    EXPECT_EQ(panel->recorded(panel->titles), QStringList{"Rebuilding"});
    EXPECT_EQ(panel->recorded(panel->descriptions), (QStringList{"Item 1 of 2", "Item 2 of 2"}));

    // A second run reuses the panel.
    bool shownAgain = false;
    // The same panel is shown a second time instead of a new one being made, so shows reaches 2.
    library->runModalProgressPanelWithBlock([&] { shownAgain = panel->shown; });
    EXPECT_TRUE(shownAgain);
    EXPECT_EQ(panel->shows, 2);
    EXPECT_EQ(shell->progressPanels.size(), 1);
    EXPECT_FALSE(panel->shown);
}

TEST_F(LibraryPackageTest, WithoutAShellTheBlockStillRunsOffTheMainThread)
{
    // With no shell there is no panel, yet the block still runs, and on a worker thread.
    PTLibraryShell::install(nullptr);
    auto library = PTLibraryController::initWithCreatingLibraryAtPath(home.filePath("Bare.ptlibrary"));
    library->setProgressTitle("Rebuilding");
    std::thread::id blockThread;
    library->runModalProgressPanelWithBlock([&] { blockThread = std::this_thread::get_id(); });
    // A default thread id would mean the block never ran.
    EXPECT_NE(blockThread, std::thread::id());
    EXPECT_NE(blockThread, std::this_thread::get_id());
}

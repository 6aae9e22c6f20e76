/*
 * Tests the library backup controller, mostly through the fixture's shell, which records panels,
 * sheets, reveals and quit holds. Backups are made by the blocking call, by the library's
 * mode-driven entry, or by a modal sheet. They run while another thread keeps saving, or aim at a
 * destination that cannot be made or overlaps the library, or are cancelled. Each test checks what
 * lands on disk: the .backup marker, a sample set file, the copied store's integrity and rows, and
 * what the backup folder holds when a quit hold is released. The progress text's rounding is
 * checked separately, on the static helper alone.
 */
#include "library/upkeep/PTLibraryBackupController.h"
#include "library/entities/PTModel.h"
#include "platform/plist/PropertyList.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/store/ObjectContext.h"

#include "StoreTestSupport.h"
#include "TestSupport.h"
#include "UpkeepTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <atomic>
#include <optional>
#include <thread>

using pt::store::ObjectContext;
using pt::store::StoreCoordinator;

namespace {

// Fixture for the backup tests; it adds only the marker check to the shared upkeep fixture, whose
// home folder, shell and current library the tests use.
class LibraryBackup : public pt::test::UpkeepTest {
protected:
    // A copy counts as marked when a .backup file stands at its top level; one test reads that
    // file as a property list holding the backup's date.
    static bool hasMarker(const QString& copy) { return QFileInfo::exists(QDir(copy).filePath(".backup")); }
};

} // namespace

TEST_F(LibraryBackup, CopyMadeWhileAWriterKeepsSavingIsWholeAndOpens)
{
    PTLibraryController* library = makeCurrentLibrary();
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    // The writer opens its own coordinator and confined context on the library's store, so its
    // saves reach the file from another thread while the backup copies it.
    std::thread writer([&] {
        auto coordinator = StoreCoordinator::open(library->persistantStoreCoordinatorPath(), PTModel::current());
        ASSERT_TRUE(coordinator.ok());
        ObjectContext context(ObjectContext::Kind::Confinement, *coordinator);
        while (!stop) {
            // Each pass adds 50 items, each with 2000 characters of text, so every save writes a
            // sizable batch and the store keeps changing during the copy.
            for (int i = 0; i < 50; ++i)
                pt::test::makeObject(context, "PTItem", QStringLiteral("written %1").arg(i))
                    ->setValue("informativeText", QString(2000, u'x'));
            ASSERT_TRUE(context.save().ok());
            ++saves;
        }
    });
    // The copy starts only once five saves have landed, so at least 250 new items are in the store
    // before it begins.
    while (saves < 5)
        QThread::msleep(5);
    PTLibraryBackupController backup(library);
    const QString destination = QDir(home.path()).filePath("copy.ptlibrary");
    const bool done = backup.backupBlockingThreadWithDestination(destination);
    // The writer is stopped only after the blocking backup returns, so saves go on for the whole
    // copy.
    stop = true;
    writer.join();

    ASSERT_TRUE(done);
    EXPECT_TRUE(hasMarker(destination));
    EXPECT_TRUE(QFileInfo::exists(QDir(destination).filePath("Sets/SET-1/item-0.svg")));
    const QString store = QDir(destination).filePath("Rorev.db");
    // The copied store must stand alone, with no write-ahead log file beside it.
    EXPECT_FALSE(QFileInfo::exists(store + "-wal"));
    EXPECT_EQ(pt::test::queryStore(store, "PRAGMA integrity_check"), "ok");
    // At least the 3 items the library starts with plus 5 saves of 50 each, 253 rows; more when
    // further saves landed before the copy took the store.
    EXPECT_GE(pt::test::queryStore(store, "SELECT count(*) FROM PTItem").toInt(), 3 + 5 * 50);
    auto opened = StoreCoordinator::open(store, PTModel::current());
    EXPECT_TRUE(opened.ok());
}

TEST_F(LibraryBackup, FailingCopyAnswersNoAndLeavesNoMarkerNorBackupDate)
{
    PTLibraryController* library = makeCurrentLibrary();
    // The backup folder would have to be made inside a file.
    pt::test::writeFile(home.filePath("a-file"));
    // The default backup location is read from this key; pointing it under a plain file makes
    // creating the backup folder fail.
    pt::Defaults::standard().set(PTLibraryBackupController::BackupPathKey, home.filePath("a-file/Backups"));

    EXPECT_FALSE(library->backupLibraryWithMode(PTLibraryBackupController::DefaultLocation,
                                                PTLibraryBackupController::NoSheet, true));
    EXPECT_FALSE(library->lastBackupDate().isValid());
    EXPECT_TRUE(shell->revealed.isEmpty());
    // With a sheet and the last argument false, the copy still fails and still records no date.
    EXPECT_FALSE(library->backupLibraryWithMode(PTLibraryBackupController::DefaultLocation,
                                                PTLibraryBackupController::SelfClosingSheet, false));
    EXPECT_FALSE(library->lastBackupDate().isValid());
}

TEST_F(LibraryBackup, RefusesADestinationThatHoldsOrIsInsideTheLibrary)
{
    PTLibraryController* library = makeCurrentLibrary();
    pt::test::writeFile(home.filePath("Pictern/notes.txt"), "the user's own");
    const auto listing = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList homeBefore = listing(home.path());
    const QStringList baseBefore = listing(baseFolder());
    const QStringList libraryBefore = listing(library->path());
    // The base folder, home, the library itself and a path inside it must each be refused, and the
    // listings of all three folders, hidden entries included, must match those taken before, so
    // nothing is left behind.
    for (const QString& destination : {baseFolder(), home.path(), library->path(),
                                       QDir(library->path()).filePath("Backups/copy.ptlibrary")}) {
        PTLibraryBackupController backup(library);
        EXPECT_FALSE(backup.backupBlockingThreadWithDestination(destination)) << destination.toStdString();
        EXPECT_EQ(listing(home.path()), homeBefore);
        EXPECT_EQ(listing(baseFolder()), baseBefore);
        EXPECT_EQ(listing(library->path()), libraryBefore) << "nothing is made before the refusal";
    }
    // After all four refusals the library's set file and its 3 items are still there.
    EXPECT_TRUE(QFileInfo::exists(library->locationByAppendingPath("Sets/SET-1/item-0.svg", false)));
    EXPECT_EQ(pt::test::queryStore(library->persistantStoreCoordinatorPath(), "SELECT count(*) FROM PTItem"), "3");
}

TEST_F(LibraryBackup, SheetBackupToAChosenNameGetsTheLibraryExtension)
{
    PTLibraryController* library = makeCurrentLibrary();
    // The panel answers a name without an extension; the copy is expected at that name plus
    // .ptlibrary.
    shell->panelAnswer = home.filePath("My Backup");

    ASSERT_TRUE(library->backupLibraryWithMode(PTLibraryBackupController::ChosenInPanel,
                                               PTLibraryBackupController::SelfClosingSheet, true));
    const QString copy = home.filePath("My Backup.ptlibrary");
    EXPECT_TRUE(hasMarker(copy));
    const auto marker = pt::PropertyList::fromFile(QDir(copy).filePath(".backup"));
    ASSERT_TRUE(marker.ok());
    EXPECT_TRUE(marker->toMap().value("date").toDateTime().isValid());
    EXPECT_TRUE(library->lastBackupDate().isValid());
    EXPECT_EQ(shell->revealed, QStringList{copy});
    EXPECT_EQ(shell->panels, QStringList{"Backup Library"});
    ASSERT_EQ(shell->sheets.size(), 1);
    EXPECT_EQ(shell->sheets[0]->titles, QStringList{"Backing up Library"});
    // The self-closing sheet runs from Calculating... to Backup Complete and ends hidden, with
    // code 1.
    EXPECT_EQ(shell->sheets[0]->messages.first(), "Calculating...");
    EXPECT_EQ(shell->sheets[0]->messages.last(), "Backup Complete");
    EXPECT_EQ(shell->sheets[0]->code, 1);
    EXPECT_TRUE(shell->sheets[0]->hidden);
}

TEST_F(LibraryBackup, CancelledBackupSaysUserAbortedAndIsNoBackup)
{
    PTLibraryController* library = makeCurrentLibrary();
    // The shell cancels the sheets it shows, so the modal backup is cancelled as it starts.
    shell->cancelSheets = true;
    PTLibraryBackupController backup(library);
    EXPECT_FALSE(backup.backupByPresentingModalForMode(PTLibraryBackupController::DefaultLocation,
                                                       PTLibraryBackupController::ButtonSheet));
    ASSERT_EQ(shell->sheets.size(), 1);
    EXPECT_EQ(shell->sheets[0]->messages.last(), "User Aborted");
    EXPECT_EQ(shell->sheets[0]->interactiveMode, 0);
    // Whatever the cancelled copy left to its workers has ended.
    ASSERT_TRUE(pt::test::settleWorkers());
    // Checked only after the workers settle, since a copy still running could write the marker
    // later.
    EXPECT_FALSE(hasMarker(backup.destinationPath));
}

TEST(LibraryBackupProgress, MessageRoundsHalvesUp)
{
    const struct {
        qint64 done, total;
        const char* expected;
    } cases[] = {
        {3, 7, "43% - Backing up File 3 of 7"},
        {0, 0, "0% - Backing up File 0 of 0"},
        {1, 8, "13% - Backing up File 1 of 8"},
        {7, 7, "100% - Backing up File 7 of 7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PTLibraryBackupController::progressMessage(c.done, c.total), c.expected);
}

// A quit asked while a sheet's backup runs (the session ending) waits for it: the hold goes once the backup is whole
// and marked with nothing of its copy left beside it, before the user's Close, or once a cancelled copy is gone, also
// when the cancel came only after the copy was in place.
TEST_F(LibraryBackup, ASheetBackupHoldsTheQuitUntilItHasEnded)
{
    PTLibraryController* library = makeCurrentLibrary();
    enum class Cancel { No, AtOnce, OnceInPlace };
    const struct {
        const char* way;
        int mode;
        Cancel cancel;
    } ways[] = {
        {"closing itself", PTLibraryBackupController::SelfClosingSheet, Cancel::No},
        {"closed by the user", PTLibraryBackupController::ButtonSheet, Cancel::No},
        {"cancelled", PTLibraryBackupController::ButtonSheet, Cancel::AtOnce},
        {"cancelled once in place", PTLibraryBackupController::ButtonSheet, Cancel::OnceInPlace},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const bool cancelled = way.cancel != Cancel::No;
        const QDir folder(PTLibraryBackupController::defaultBackupLocation());
        // The default backup folder is emptied first, so the listing taken at release holds only
        // this run's copy.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        // Only the AtOnce case cancels through the shell; the OnceInPlace case cancels by hand
        // below.
        shell->cancelSheets = way.cancel == Cancel::AtOnce;
        // Holds taken before this run, so exactly one new hold can be checked afterwards.
        const int taken = shell->holdsTaken;
        PTLibraryBackupController backup(library);
        if (way.cancel == Cancel::OnceInPlace) {
            // The first turn of the sheet's run holds the main queue, and with it the copy's report of its end, until
            // the copy is in place.
            pt::DispatchQueue::main().async([&] {
                // Bounded by the hang limit, so a copy that never lands still lets the cancel run
                // and the test go on.
                const QDeadlineTimer hang(pt::test::HangMs);
                while (!QFileInfo::exists(backup.destinationPath) && !hang.hasExpired())
                    QThread::msleep(1);
                // Cancels through the last sheet's own handler, after the copy stands at its
                // destination.
                shell->sheets.last()->cancelHandler();
            });
        }
        std::optional<QStringList> leftAtRelease;
        bool markedAtRelease = false;
        // Called as a hold is released; it records the backup folder's entries and whether the
        // copy is marked at that moment.
        shell->onRelease = [&] {
            leftAtRelease = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            markedAtRelease = hasMarker(backup.destinationPath);
        };
        EXPECT_EQ(backup.backupByPresentingModalForMode(PTLibraryBackupController::DefaultLocation, way.mode),
                  !cancelled);
        // The main queue is run until every hold is released, which lets the copy report its end.
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return shell->holds == 0; }));
        shell->onRelease = nullptr;
        // Each way, cancelled or not, takes exactly one hold.
        EXPECT_EQ(shell->holdsTaken, taken + 1);
        ASSERT_TRUE(leftAtRelease) << "the quit was not held";
        EXPECT_EQ(markedAtRelease, !cancelled);
        // A finished backup leaves only its own package in the folder; a cancelled one leaves the
        // folder empty, even when cancelled after the copy was in place.
        EXPECT_EQ(*leftAtRelease, cancelled ? QStringList() : QStringList{QFileInfo(backup.destinationPath).fileName()});
    }
}

#include "library/upkeep/PTLibraryBackupController.h"
#include "library/controllers/PTTagController.h"
#include "library/entities/PTModel.h"
#include "library/store/PTStoreFunctions.h"
#include "library/store/PTStoreStack.h"
#include "library/upkeep/PTLibrarySettling.h"
#include "library/upkeep/PTQuitHold.h"
#include "library/upkeep/PTQuitRequest.h"
#include "platform/plist/PropertyList.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/store/ObjectContext.h"

#include "StoreTestSupport.h"
#include "TestSupport.h"
#include "UpkeepTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/xattr.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <optional>

using pt::store::ManagedObject;
using pt::store::ObjectContext;

namespace {

class LibraryUpkeep : public pt::test::UpkeepTest {
protected:
    // A new, empty library to switch to, and the place the move's panel answers, with the package the move makes.
    void prepareSwitchAndMove()
    {
        ASSERT_TRUE(QDir().mkpath(other));
        ASSERT_TRUE(QDir().mkpath(home.filePath("Elsewhere")));
        shell->panelAnswer = home.filePath("Elsewhere/Moved");
    }
    // A backup copy of the current library, made without a sheet; empty when it failed.
    QString backUpWithoutSheet()
    {
        if (!PTLibraryController::currentLibrary()->backupLibraryWithMode(PTLibraryBackupController::DefaultLocation,
                                                                           PTLibraryBackupController::NoSheet, false))
            return {};
        return QDir(PTLibraryBackupController::defaultBackupLocation()).filePath(backups().first());
    }
    // Waits, without a turn of the main queue, until the work of every modal run has been handed its end by the
    // worker that runs it; false when that hangs.
    bool sheetsHaveTheirWork() const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(pt::test::HangMs);
        while (std::ranges::any_of(shell->sheets, [](const auto* sheet) { return sheet->workPending.load(); })) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    const QString other = home.filePath("Other.ptlibrary");
    const QString moved = home.filePath("Elsewhere/Moved.ptlibrary");
};

// The store stack over the current library's store, as the shell installs it.
class LibraryHost : public PTStoreStackHost {
public:
    QString storePath() const override { return PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath(); }
    void presentError(const pt::Error&) override {}
    void saveFailed(const pt::Error&) override {}
};

struct StackScope {
    StackScope() { PTStoreStack::setHost(std::make_shared<LibraryHost>()); }
    ~StackScope() { PTStoreStack::setHost(nullptr); }
};

bool saveAndWait()
{
    bool done = false;
    PTSaveManagedObjectContextWithCompletion([&](const pt::Error&) { done = true; });
    return pt::test::runMainQueueUntil([&] { return done; });
}

} // namespace

TEST(LibraryBackupFrequency, WholeDaysWeeksAndMonths)
{
    const auto at = [](const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); };
    const struct {
        qint64 frequency;
        const char* last;
        const char* now;
        bool wanted;
    } cases[] = {
        {PTLibraryController::Never, nullptr, "2026-03-05T12:00:00", false},
        {PTLibraryController::Never, "2026-01-01T12:00:00", "2026-03-05T12:00:00", false},
        {PTLibraryController::EveryQuit, "2026-03-05T12:00:00", "2026-03-05T12:00:01", true},
        {PTLibraryController::Daily, nullptr, "2026-03-05T12:00:00", true},
        {PTLibraryController::Daily, "2026-03-05T08:00:00", "2026-03-05T20:00:00", false},
        {PTLibraryController::Daily, "2026-03-05T12:00:00", "2026-04-05T12:00:00", true},
        {PTLibraryController::Weekly, "2026-03-02T12:00:00", "2026-03-08T12:00:00", false},
        {PTLibraryController::Weekly, "2026-03-08T12:00:00", "2026-03-09T12:00:00", true},
        {PTLibraryController::Weekly, "2025-03-05T12:00:00", "2026-03-04T12:00:00", true},
        {PTLibraryController::Monthly, "2026-01-31T12:00:00", "2026-02-01T12:00:00", true},
        {PTLibraryController::Monthly, "2026-02-01T12:00:00", "2026-02-28T12:00:00", false},
        {PTLibraryController::Monthly, "2025-02-10T12:00:00", "2026-02-10T12:00:00", true},
        {7, nullptr, "2026-02-10T12:00:00", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PTLibraryController::wantsBackupFromFrequency(c.frequency, c.last ? at(c.last) : QDateTime(), at(c.now)),
                  c.wanted)
            << c.frequency << " " << (c.last ? c.last : "none") << " " << c.now;
}

TEST_F(LibraryUpkeep, SwitchingRefusesALibraryOfANewerVersion)
{
    PTLibraryController* current = makeCurrentLibrary();
    const QString other = QDir(home.path()).filePath("Other.ptlibrary");
    auto library = PTLibraryController::initWithCreatingLibraryAtPath(other);
    QCoreApplication::setApplicationVersion("2.10");
    library->synchronizeMeta();
    ASSERT_TRUE(pt::store::StoreCoordinator::open(library->persistantStoreCoordinatorPath(), PTModel::current()).ok());
    library.reset();

    QCoreApplication::setApplicationVersion("2.9");
    EXPECT_FALSE(current->switchLibraryToLibraryAtURL(other));
    EXPECT_EQ(shell->alerts, QStringList{"Unable to Switch Library | Sorry, the Library you are trying to switch to was "
                                         "built using a newer version of Pictern (2.10). Please upgrade your version of "
                                         "Pictern (2.9)."});
    EXPECT_EQ(pt::Defaults::standard().stringForKey(PTLibraryController::PathKey), current->path());

    QCoreApplication::setApplicationVersion("2.10");
    EXPECT_TRUE(current->switchLibraryToLibraryAtURL(other));
    // The next launch opens it; only once it has opened is it the stored library.
    EXPECT_EQ(PTLibraryController::location(), other);
    EXPECT_EQ(pt::Defaults::standard().stringForKey(PTLibraryController::PathKey), current->path());
    PTLibraryController::settleSwitch();
    EXPECT_EQ(pt::Defaults::standard().stringForKey(PTLibraryController::PathKey), other);
    ASSERT_EQ(shell->sheets.size(), 1);
    EXPECT_EQ(shell->sheets[0]->titles, QStringList{"Switching Library..."});
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return shell->restarts == 1; }));
    EXPECT_TRUE(shell->forced);
}

TEST_F(LibraryUpkeep, SwitchingRefusesFoldersThatAreNotLibraries)
{
    PTLibraryController* current = makeCurrentLibrary();
    const struct {
        const char* name;
        QByteArray meta; // empty: no META
        bool store;
        bool accepted;
    } cases[] = {
        {"Documents.ptlibrary", {}, false, false},
        {"NoMeta.ptlibrary", {}, true, false},
        {"BrokenMeta.ptlibrary", "<plist><dict><key>version", true, false},
        {"NoStore.ptlibrary", "valid", false, false},
        {"Whole.ptlibrary", "valid", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = home.filePath(QString::fromLatin1(c.name));
        pt::test::writeFile(folder + "/notes.txt", "mine");
        if (c.meta == "valid")
            PTLibraryController::initWithCreatingLibraryAtPath(folder)->synchronizeMeta();
        else if (!c.meta.isEmpty())
            pt::test::writeFile(folder + "/META", c.meta);
        if (c.store) {
            ASSERT_TRUE(pt::store::StoreCoordinator::open(folder + "/Rorev.db", PTModel::current()).ok());
        }
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        shell->alerts.clear();

        EXPECT_EQ(current->switchLibraryToLibraryAtURL(folder), c.accepted);
        EXPECT_EQ(PTLibraryController::location(), c.accepted ? folder : current->path());
        if (!c.accepted) {
            ASSERT_EQ(shell->alerts.size(), 1);
            EXPECT_TRUE(shell->alerts[0].startsWith("Unable to Switch Library | ")) << shell->alerts[0].toStdString();
            // Nothing is written into a folder that was refused.
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        }
        PTLibraryController::abandonSwitch();
        EXPECT_EQ(PTLibraryController::location(), current->path());
    }

    // A missing folder, and a new, empty package that the switch will fill.
    shell->alerts.clear();
    EXPECT_FALSE(current->switchLibraryToLibraryAtURL(home.filePath("Missing.ptlibrary")));
    EXPECT_EQ(shell->alerts.size(), 1);
    const QString fresh = home.filePath("New.ptlibrary");
    ASSERT_TRUE(QDir().mkpath(fresh));
    EXPECT_TRUE(current->switchLibraryToLibraryAtURL(fresh));
    EXPECT_EQ(PTLibraryController::location(), fresh);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return shell->restarts == 2; }));
}

TEST_F(LibraryUpkeep, SwitchPanelHidesTheCurrentPackage)
{
    PTLibraryController* current = makeCurrentLibrary();
    EXPECT_FALSE(current->switchLibrary());
    EXPECT_EQ(shell->lastRequest.title, "Switch Library");
    EXPECT_EQ(shell->lastRequest.allowedExtensions, QStringList{"ptlibrary"});
    ASSERT_TRUE(shell->lastRequest.shouldShowFilename);
    EXPECT_FALSE(shell->lastRequest.shouldShowFilename(current->path()));
    EXPECT_FALSE(shell->lastRequest.shouldShowFilename(current->path() + "/"));
    EXPECT_TRUE(shell->lastRequest.shouldShowFilename(home.filePath("Other.ptlibrary")));
}

TEST_F(LibraryUpkeep, OpeningABackupCopyImportsItAsANewLibrary)
{
    makeCurrentLibrary();
    const QString copy = backUpWithoutSheet();
    ASSERT_FALSE(copy.isEmpty());
    const auto marker = pt::PropertyList::fromFile(QDir(copy).filePath(".backup"));
    ASSERT_TRUE(marker.ok());
    const QString date = PTLibraryController::dateStringFromDate(marker->toMap().value("date").toDateTime().toLocalTime());

    auto opened = PTLibraryController::initWithLibraryPath(copy, true);
    ASSERT_NE(opened, nullptr);
    const QString imported = QDir(baseFolder()).filePath(QStringLiteral("pictern@%1.ptlibrary").arg(date));
    EXPECT_EQ(opened->path(), imported);
    EXPECT_EQ(pt::Defaults::standard().stringForKey(PTLibraryController::PathKey), imported);
    EXPECT_FALSE(QFileInfo::exists(QDir(imported).filePath(".backup")));
    EXPECT_TRUE(QFileInfo::exists(QDir(imported).filePath("Sets/SET-1/item-0.svg")));
    EXPECT_EQ(pt::test::queryStore(QDir(imported).filePath("Rorev.db"), "SELECT count(*) FROM PTItem"), "3");
    EXPECT_TRUE(QFileInfo::exists(QDir(copy).filePath(".backup")));
    ASSERT_EQ(shell->sheets.size(), 1);
    EXPECT_EQ(shell->sheets[0]->titles, QStringList{"Importing from Backup"});
    EXPECT_EQ(shell->sheets[0]->messages.last(), "Import Complete");

    // Named a backup but not marked: copied too, under today's date and a free name.
    const QString named = home.filePath("old-backup.ptlibrary");
    ASSERT_TRUE(QDir().rename(imported, named));
    auto second = PTLibraryController::initWithLibraryPath(named, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(QFileInfo(second->path()).fileName(),
              QStringLiteral("pictern@%1.ptlibrary").arg(PTLibraryController::dateStringFromDate()));
    EXPECT_TRUE(QFileInfo::exists(named));
    // An ordinary library opens in place.
    EXPECT_EQ(PTLibraryController::initWithLibraryPath(second->path(), true)->path(), second->path());
}

TEST_F(LibraryUpkeep, BackupAtQuitFollowsTheFinalSaveAndHoldsTheQuit)
{
    PTLibraryController* library = makeCurrentLibrary();
    StackScope stack;
    pt::Defaults::standard().set(PTLibraryController::BackupFrequencyKey, PTLibraryController::EveryQuit);
    ObjectContext* main = PTMainManagedObjectContext();
    ASSERT_NE(main, nullptr);
    pt::test::makeObject(*main, "PTItem", "unsaved at quit");

    pt::NotificationCenter::defaultCenter().post(PTLibraryController::WillTerminateNotification);
    EXPECT_EQ(shell->holds, 1);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return shell->holds == 0; }));
    const int holdsTaken = shell->holdsTaken;
    ASSERT_EQ(backups().size(), 1);
    const QString copy = QDir(PTLibraryBackupController::defaultBackupLocation()).filePath(backups().first());
    EXPECT_EQ(pt::test::queryStore(QDir(copy).filePath("Rorev.db"), "SELECT count(*) FROM PTItem WHERE name = 'unsaved at quit'"), "1");
    EXPECT_TRUE(library->lastBackupDate().isValid());
    EXPECT_TRUE(pt::Defaults::standard().objectForKey(PTLibraryController::BackupFrequencyLastCheckKey).toDateTime().isValid());

    // Never: no backup, no hold, but the check is still recorded.
    pt::Defaults::standard().set(PTLibraryController::BackupFrequencyKey, PTLibraryController::Never);
    pt::Defaults::standard().remove(PTLibraryController::BackupFrequencyLastCheckKey);
    pt::NotificationCenter::defaultCenter().post(PTLibraryController::WillTerminateNotification);
    EXPECT_EQ(shell->holdsTaken, holdsTaken);
    EXPECT_EQ(backups().size(), 1);
    EXPECT_TRUE(pt::Defaults::standard().objectForKey(PTLibraryController::BackupFrequencyLastCheckKey).toDateTime().isValid());
}

// An import (or a removal) under way holds the quit: a backup asked meanwhile, at the quit or with Back Up Now, is
// made once it has ended, and holds what it left in the main context. Back Up Now says so while it waits.
TEST_F(LibraryUpkeep, BackupWaitsForTheWorkUnderWayAndHoldsWhatItLeft)
{
    PTLibraryController* library = makeCurrentLibrary();
    StackScope stack;
    ObjectContext* main = PTMainManagedObjectContext();
    ASSERT_NE(main, nullptr);
    const struct {
        const char* way;
        std::function<void()> backUp;
        QString firstMessage;
    } ways[] = {
        {"at quit",
         [] {
             pt::Defaults::standard().set(PTLibraryController::BackupFrequencyKey, PTLibraryController::EveryQuit);
             pt::NotificationCenter::defaultCenter().post(PTLibraryController::WillTerminateNotification);
         },
         QStringLiteral("Calculating...")},
        {"Back Up Now",
         [library] {
             library->backupLibraryWithMode(PTLibraryBackupController::DefaultLocation,
                                            PTLibraryBackupController::SelfClosingSheet, false);
         },
         PTLibraryBackupController::WaitingForWork},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // Backups made within one second share their name.
        ASSERT_TRUE(QDir(PTLibraryBackupController::defaultBackupLocation()).removeRecursively());
        shell->sheets.clear();
        auto work = std::make_unique<PTQuitHold>();
        const QString made = QStringLiteral("made %1").arg(way.way);
        // The work ends on the main queue, once the backup has been asked for, leaving its result unsaved.
        pt::DispatchQueue::main().async([&] {
            pt::test::makeObject(*main, "PTItem", made);
            work.reset();
        });
        way.backUp();
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return shell->holds == 0 && !backups().isEmpty(); }));
        ASSERT_EQ(backups().size(), 1);
        const QString copy = QDir(PTLibraryBackupController::defaultBackupLocation()).filePath(backups().first());
        EXPECT_EQ(pt::test::queryStore(QDir(copy).filePath("Rorev.db"),
                                       QStringLiteral("SELECT count(*) FROM PTItem WHERE name = '%1'").arg(made)),
                  "1");
        ASSERT_EQ(shell->sheets.size(), 1);
        EXPECT_EQ(shell->sheets[0]->messages.first(), way.firstMessage);
    }
}

TEST_F(LibraryUpkeep, MovingGivesTheLibraryExtensionAndNeverReplaces)
{
    PTLibraryController* library = makeCurrentLibrary();
    const QString original = library->path();
    pt::test::writeFile(home.filePath("Taken.ptlibrary/META"));
    pt::Error error;
    EXPECT_TRUE(library->moveToLocation(home.filePath("Taken.ptlibrary"), &error).isEmpty());
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_TRUE(QFileInfo::exists(QDir(original).filePath("Rorev.db")));

    const QString moved = library->moveToLocation(home.filePath("Moved.txt"), &error);
    EXPECT_EQ(moved, home.filePath("Moved.ptlibrary"));
    EXPECT_TRUE(QFileInfo::exists(QDir(moved).filePath("Sets/SET-1/item-0.svg")));
    EXPECT_FALSE(QFileInfo::exists(original));
}

TEST_F(LibraryUpkeep, MoveLibraryClosesTheStoreMovesAndRestartsOnTheMovedLibrary)
{
    makeCurrentLibrary();
    StackScope stack;
    ObjectContext* main = PTMainManagedObjectContext();
    ASSERT_NE(main, nullptr);
    pt::test::makeObject(*main, "PTItem", "made before the move");
    shell->panelAnswer = home.filePath("Elsewhere/Moved");
    QDir().mkpath(home.filePath("Elsewhere"));

    PTLibraryController::currentLibrary()->moveLibrary();
    const QString moved = home.filePath("Elsewhere/Moved.ptlibrary");
    // Stored on disk as soon as the package stands there, before the pause: a kill in it opens the moved library.
    ASSERT_TRUE(pt::test::runMainQueueUntil(
        [&] { return pt::Defaults::standard().stringForKey(PTLibraryController::PathKey) == moved; }));
    EXPECT_EQ(shell->sheets[0]->titles, QStringList{"Moving Library..."});
    EXPECT_EQ(shell->restarts, 0);
    pt::Defaults::useStorageFile(pt::Defaults::standard().storagePath());
    EXPECT_EQ(pt::Defaults::standard().stringForKey(PTLibraryController::PathKey), moved);
    EXPECT_EQ(pt::Defaults::standard().stringForKey(PTLibraryController::MovePathKey), QString());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return shell->restarts == 1; }));
    EXPECT_EQ(pt::Defaults::standard().stringForKey(PTLibraryController::PathKey), moved);
    const QString store = QDir(moved).filePath("Rorev.db");
    EXPECT_FALSE(QFileInfo::exists(store + "-wal"));
    EXPECT_EQ(pt::test::queryStore(store, "SELECT count(*) FROM PTItem WHERE name = 'made before the move'"), "1");
    ASSERT_EQ(shell->sheets.size(), 1);
    EXPECT_EQ(shell->sheets[0]->titles, (QStringList{"Moving Library...", "Move Complete!"}));
    EXPECT_EQ(shell->sheets[0]->code, -1000);
    // The library lives in the moved package now: META written until the restart (the quit's) is written there.
    PTLibraryController* library = PTLibraryController::currentLibrary();
    EXPECT_EQ(library->path(), moved);
    const QDateTime backedUp = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    library->setLastBackupDate(backedUp);
    const auto meta = pt::PropertyList::fromFile(QDir(moved).filePath("META"));
    ASSERT_TRUE(meta.ok());
    EXPECT_EQ(meta->toMap().value(PTLibraryController::MetaBackupDateKey).toDateTime(), backedUp);
}

// The launch after a move that a kill cut short, between the rename of the package and the record of where it went,
// opens the package where it stands; a move that never happened, or was refused, leaves the stored library.
TEST_F(LibraryUpkeep, AMoveCutShortIsSettledByTheNextLaunch)
{
    const QString before = home.filePath("Before.ptlibrary");
    const QString after = home.filePath("Elsewhere/After.ptlibrary");
    const QString defaultLibrary = QDir(baseFolder()).filePath(PTLibraryController::defaultName());
    const struct {
        const char* what;
        bool stored;
        bool beforeStands;
        bool afterStands;
        QString opened;
    } cases[] = {
        {"killed after the rename", true, false, true, after},
        {"killed before the rename", true, true, false, before},
        {"refused: the place was taken", true, true, true, before},
        {"nothing in either place", true, false, false, before},
        {"the library in the default place moved", false, false, true, after},
        {"the library in the default place stayed", false, true, true, defaultLibrary},
    };
    pt::Defaults& defaults = pt::Defaults::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& path : {before, after, defaultLibrary})
            QDir(path).removeRecursively();
        if (c.beforeStands) {
            ASSERT_TRUE(QDir().mkpath(c.stored ? before : defaultLibrary));
        }
        if (c.afterStands) {
            ASSERT_TRUE(QDir().mkpath(after));
        }
        if (c.stored)
            defaults.set(PTLibraryController::PathKey, before);
        else
            defaults.remove(PTLibraryController::PathKey);
        defaults.set(PTLibraryController::MovePathKey, after);

        PTLibraryController::settleMove();
        EXPECT_EQ(PTLibraryController::location(), c.opened);
        EXPECT_EQ(defaults.stringForKey(PTLibraryController::MovePathKey), QString());
    }
}

// Switching, moving and re-indexing the library wait for the work under way on it (an import, a removal), saying so
// on their sheet, and start once it has ended; a wait the user cancels, as it begins or while it waits, starts
// nothing, then or later.
TEST_F(LibraryUpkeep, SwitchMoveAndReindexWaitForTheWorkUnderWay)
{
    makeCurrentLibrary();
    StackScope stack;
    ObjectContext* main = PTMainManagedObjectContext();
    ASSERT_NE(main, nullptr);
    prepareSwitchAndMove();
    const struct {
        const char* way;
        QString waiting;
        std::function<void()> start;
        std::function<bool()> started;
    } ways[] = {
        // The move last: it closes the store the others use.
        {"re-index", PTLibraryController::ReindexWaitsMessage,
         [main] { PTLibraryController::currentLibrary()->reindexWithRestart(false, main); },
         [this] { return shell->sheets.back()->titles.contains("Indexing Complete"); }},
        {"switch", PTLibraryController::SwitchWaitsMessage,
         [this] { PTLibraryController::currentLibrary()->switchLibraryToLibraryAtURL(other); },
         [this] { return pt::Defaults::standard().stringForKey(PTLibraryController::SwitchPathKey) == other; }},
        {"move", PTLibraryController::MoveWaitsMessage, [] { PTLibraryController::currentLibrary()->moveLibrary(); },
         [this] { return QFileInfo::exists(moved); }},
    };
    enum class Cancel { No, AtOnce, WhileWaiting };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        for (const Cancel cancel : {Cancel::AtOnce, Cancel::WhileWaiting, Cancel::No}) {
            SCOPED_TRACE(int(cancel));
            shell->cancelSheets = cancel == Cancel::AtOnce;
            shell->cancelSheetsAfterFirstStep = cancel == Cancel::WhileWaiting;
            auto work = std::make_unique<PTQuitHold>();
            bool startedBeforeTheWorkEnded = false;
            pt::DispatchQueue::main().after(0.3, [&] {
                startedBeforeTheWorkEnded = way.started();
                work.reset();
            });
            way.start();
            ASSERT_FALSE(shell->sheets.isEmpty());
            EXPECT_EQ(shell->sheets.back()->messages.value(0), way.waiting);
            if (cancel != Cancel::No) {
                ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !work; }));
                // What waits for the library to settle runs in turn: the cancelled run's wait has ended before this.
                bool settled = false;
                PTLibrarySettling::afterSettling([&settled] { settled = true; });
                ASSERT_TRUE(pt::test::runMainQueueUntil([&settled] { return settled; }));
                EXPECT_FALSE(way.started()) << "a cancelled wait started";
                EXPECT_EQ(shell->sheets.back()->messages, QStringList{way.waiting}) << "a cancelled wait started";
                EXPECT_EQ(shell->sheets.back()->code, 0);
                continue;
            }
            EXPECT_TRUE(pt::test::runMainQueueUntil(way.started));
            EXPECT_FALSE(startedBeforeTheWorkEnded);
        }
    }
    shell->cancelSheets = false;
    shell->cancelSheetsAfterFirstStep = false;
    // The switch's restart and the move's timed steps end here, with the library they act on.
    EXPECT_TRUE(pt::test::runMainQueueUntil([this] { return shell->restarts == 2; }));
}

// The sheets of a switch, a move and a re-index let the quit key through, as every other sheet does. A quit asked
// while their work runs waits for it: as the last hold goes, the next launch opens the library that work leaves,
// and the main context holds what it changed, for the quit's final save.
TEST_F(LibraryUpkeep, SwitchMoveAndReindexLetTheQuitKeyThroughAndHoldTheQuitWhileTheyWork)
{
    PTLibraryController* library = makeCurrentLibrary();
    const QString original = library->path();
    StackScope stack;
    ObjectContext* main = PTMainManagedObjectContext();
    ASSERT_NE(main, nullptr);
    pt::store::FetchRequest request;
    request.entityName = "PTItem";
    const auto items = main->fetch(request);
    ASSERT_TRUE(items.ok());
    ASSERT_FALSE(items->isEmpty());
    const auto reindexed = [&items] {
        return std::all_of(items->cbegin(), items->cend(), [](const ManagedObject* item) {
            return item->value("nameNormalized").toString() == item->value("name").toString();
        });
    };
    ASSERT_FALSE(reindexed());
    prepareSwitchAndMove();
    const struct {
        const char* way;
        std::function<void()> start;
        std::function<bool()> done;
        // What the next launch opens once the work is done; whether the quit waits for it.
        QString opened;
        bool holds;
    } ways[] = {
        // The move last: it closes the store the others use.
        {"re-index", [main] { PTLibraryController::currentLibrary()->reindexWithRestart(false, main); }, reindexed,
         original, true},
        {"switch", [this] { PTLibraryController::currentLibrary()->switchLibraryToLibraryAtURL(other); },
         [this] { return pt::Defaults::standard().stringForKey(PTLibraryController::SwitchPathKey) == other; }, other,
         false},
        {"move", [] { PTLibraryController::currentLibrary()->moveLibrary(); },
         [this] { return QFileInfo::exists(moved); }, moved, true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const int taken = shell->holdsTaken;
        std::optional<bool> doneAtRelease;
        QString openedAtRelease;
        shell->onRelease = [&] {
            if (shell->holds > 0)
                return;
            doneAtRelease = way.done();
            openedAtRelease = PTLibraryController::location();
        };
        way.start();
        ASSERT_FALSE(shell->sheets.isEmpty());
        EXPECT_TRUE(shell->sheets.back()->letsQuitKeyThrough);
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return way.done() && shell->holds == 0; }));
        shell->onRelease = nullptr;
        if (!way.holds) {
            EXPECT_EQ(shell->holdsTaken, taken);
            EXPECT_EQ(PTLibraryController::location(), way.opened);
            continue;
        }
        EXPECT_GT(shell->holdsTaken, taken) << "the quit does not wait for the work";
        EXPECT_EQ(doneAtRelease, true) << "the quit went on before the work had ended";
        EXPECT_EQ(openedAtRelease, way.opened);
    }
    // The switch's restart and the move's timed steps end here, with the library they act on.
    EXPECT_TRUE(pt::test::runMainQueueUntil([this] { return shell->restarts == 2; }));
}

// What a re-index, a move, a switch and the import of a backup copy leave on their sheet for the user to read
// lingers for a pause; a quit asked once their work has ended cuts it short: the sheet's last steps (its end, the
// restart asked) run at once, and neither the quit nor the end of the process waits out the pause.
TEST_F(LibraryUpkeep, AQuitEndsThePausesTheSheetsLingerFor)
{
    makeCurrentLibrary();
    const QString copy = backUpWithoutSheet();
    ASSERT_FALSE(copy.isEmpty());
    StackScope stack;
    ObjectContext* main = PTMainManagedObjectContext();
    ASSERT_NE(main, nullptr);
    prepareSwitchAndMove();
    const auto lastSheetEnded = [this] { return shell->sheets.back()->completed.load(); };
    const struct {
        const char* way;
        std::function<void()> start;
        // Whether the work holds the quit: the quit is asked as its last hold goes, else once the call is back.
        bool holds;
        std::function<bool()> ended;
    } ways[] = {
        {"re-index", [main] { PTLibraryController::currentLibrary()->reindexWithRestart(false, main); }, true,
         lastSheetEnded},
        {"backup import", [&copy] { PTLibraryController::initWithLibraryPath(copy, true); }, true, lastSheetEnded},
        {"switch", [this] { PTLibraryController::currentLibrary()->switchLibraryToLibraryAtURL(other); }, false,
         [this] { return shell->restarts == 1; }},
        // The move last: it closes the store the others use.
        {"move", [] { PTLibraryController::currentLibrary()->moveLibrary(); }, true,
         [this] { return shell->restarts == 2 && shell->sheets.back()->titles.contains("Move Complete!"); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        std::optional<bool> endedOnceTheQueueDrained;
        // Asked on the turn after: the pause has begun by then. The sheet's work has been handed its end before
        // the check, without a turn of the main queue, on however busy a machine.
        const auto askQuit = [&] {
            pt::DispatchQueue::main().async([&] {
                ASSERT_TRUE(sheetsHaveTheirWork());
                PTQuitRequest::setPending(true);
                pt::test::drainMainQueue(5);
                endedOnceTheQueueDrained = way.ended();
            });
        };
        shell->onRelease = [&] {
            if (shell->holds == 0 && !endedOnceTheQueueDrained)
                askQuit();
        };
        way.start();
        if (!way.holds)
            askQuit();
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return endedOnceTheQueueDrained.has_value(); }));
        shell->onRelease = nullptr;
        EXPECT_EQ(endedOnceTheQueueDrained, true) << "the quit waits out the sheet's pause";
        PTQuitRequest::setPending(false);
    }
}

// A quit asked while a re-index or a move works waits for it, and their sheet says so.
TEST_F(LibraryUpkeep, TheSheetOfWorkAQuitWaitsForSaysSo)
{
    makeCurrentLibrary();
    StackScope stack;
    ObjectContext* main = PTMainManagedObjectContext();
    ASSERT_NE(main, nullptr);
    prepareSwitchAndMove();
    const struct {
        const char* way;
        std::function<void()> start;
        QString said;
    } ways[] = {
        {"re-index", [main] { PTLibraryController::currentLibrary()->reindexWithRestart(false, main); },
         PTLibraryController::ReindexHoldsQuitMessage},
        // The move last: it closes the store the re-index uses.
        {"move", [] { PTLibraryController::currentLibrary()->moveLibrary(); }, PTLibraryController::MoveHoldsQuitMessage},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        // Asked as the work takes its hold, before it can end.
        shell->onHold = [] { PTQuitRequest::setPending(true); };
        way.start();
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return shell->holds == 0 && shell->sheets.back()->completed; }));
        shell->onHold = nullptr;
        EXPECT_TRUE(shell->sheets.back()->messages.contains(way.said)) << shell->sheets.back()->messages.join(" | ").toStdString();
        PTQuitRequest::setPending(false);
    }
    // A quit asked once the work has ended waits for nothing, and the sheets say nothing more.
    const qsizetype said = shell->sheets.back()->messages.size();
    PTQuitRequest::setPending(true);
    ASSERT_TRUE(pt::test::drainMainQueue());
    EXPECT_EQ(shell->sheets.back()->messages.size(), said);
}

TEST_F(LibraryUpkeep, ReindexingFillsSearchColumnsAndTagsOffTheMainThread)
{
    PTLibraryController* library = makeCurrentLibrary(5000);
    const QString file = library->locationByAppendingPath("Sets/SET-1/item-0.svg", false);
    const QByteArray fileTags = "Blue,item";
    ASSERT_EQ(setxattr(QFile::encodeName(file).constData(), PTTagController::FileTagsAttribute, fileTags.constData(),
                       size_t(fileTags.size()), 0),
              0);
    StackScope stack;
    ObjectContext* main = PTMainManagedObjectContext();
    ASSERT_NE(main, nullptr);
    pt::store::FetchRequest request;
    request.entityName = "PTItem";
    auto before = main->fetch(request);
    ASSERT_TRUE(before.ok());
    ASSERT_EQ(before->size(), 5000);
    for (ManagedObject* item : *before)
        if (item->value("name") == "item 0")
            item->setValue("newFileName", QStringLiteral("item-0.svg"));
    ASSERT_TRUE(saveAndWait());

    library->reindexWithRestart(false, main);
    ASSERT_EQ(shell->sheets.size(), 1);
    EXPECT_EQ(shell->sheets[0]->code, 1);
    EXPECT_EQ(shell->sheets[0]->titles, (QStringList{"Indexing Library", "Indexing Complete"}));
    EXPECT_EQ(shell->sheets[0]->subTitles, (QStringList{"Checking Library Itegrity...", "Fixing Library..."}));
    EXPECT_EQ(shell->restarts, 0);
    for (ManagedObject* item : *before) {
        const QString name = item->value("name").toString();
        ASSERT_EQ(item->value("nameNormalized").toString(), name) << name.toStdString();
        const QStringList expected = name == "item 0" ? QStringList{"Blue", "item"} : QStringList{"item"};
        QStringList tags = item->value("tagsString").toString().split(u',');
        tags.sort();
        ASSERT_EQ(tags, expected) << name.toStdString();
        ASSERT_EQ(item->value("tagsStringNormalized").toString(), item->value("tagsString").toString().toLower());
    }
}


// The stack and its save path, with a fake host standing in for the application shell.
#include "StoreTestSupport.h"

#include "IdlePriority.h"
#include "OneProcessor.h"
#include "ScratchMount.h"
#include "TestSupport.h"
#include "library/controllers/PTIconRemover2.h"
#include "library/store/ContextAdditions.h"
#include "library/store/PTCDAdditions.h"
#include "library/store/PTStoreFunctions.h"
#include "library/store/PTStoreStack.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/store/StoreError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace pt::store;
using pt::test::makeObject;
using pt::test::queryStore;

namespace {

class FakeHost : public PTStoreStackHost {
public:
    explicit FakeHost(QString path) : path_(std::move(path)) {}
    QString storePath() const override { return path_; }
    void presentError(const pt::Error& error) override { presented.append(error); }
    void saveFailed(const pt::Error& error) override { saveErrors.append(error); }

    QVector<pt::Error> presented;
    QVector<pt::Error> saveErrors;

private:
    QString path_;
};

class SavePathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = std::make_shared<FakeHost>(dir.filePath("Rorev.db"));
        PTStoreStack::setHost(host);
    }
    void TearDown() override
    {
        PTStoreStack::setHost(nullptr);
    }
    // Runs the save path and waits for its completion; answers the error it was given.
    pt::Error saveAndWait()
    {
        bool done = false;
        pt::Error result;
        EXPECT_TRUE(PTSaveManagedObjectContextWithCompletion([&](const pt::Error& error) {
            EXPECT_TRUE(QThread::currentThread() == qApp->thread());
            result = error;
            done = true;
        }));
        EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
        return result;
    }
    QString path() const { return dir.filePath("Rorev.db"); }
    // A store file of the current model with one item of that name, closed again.
    void writeStoreHolding(const QString& itemName)
    {
        auto store = StoreCoordinator::open(path(), PTModel::current());
        ASSERT_TRUE(store);
        ObjectContext context(ObjectContext::Kind::Confinement, *store);
        makeObject(context, "PTItem", itemName);
        ASSERT_TRUE(context.save());
    }

    QTemporaryDir dir;
    std::shared_ptr<FakeHost> host;
};

} // namespace

TEST_F(SavePathTest, BuildsTheStackLazilyAndSavesThroughBothContexts)
{
    EXPECT_FALSE(PTHasManagedObjectContext());
    EXPECT_EQ(PTPrivateManagedObjectContext(), nullptr);
    ObjectContext* main = PTMainManagedObjectContext();
    ASSERT_TRUE(main);
    EXPECT_TRUE(PTHasManagedObjectContext());
    EXPECT_EQ(main, PTMainManagedObjectContext());
    EXPECT_EQ(main->parent(), PTPrivateManagedObjectContext());
    EXPECT_EQ(main->coordinator()->journalMode(), "wal");

    ManagedObject* set = makeObject(*main, "PTCollection", "Set");
    ManagedObject* item = makeObject(*main, "PTItem", "Item");
    item->setToOne("collection", set);
    bool done = false;
    EXPECT_TRUE(PTSaveManagedObjectContextWithCompletion([&](const pt::Error& error) {
        EXPECT_TRUE(error.isNull());
        done = true;
    }));
    // Nothing happens inside the call.
    EXPECT_TRUE(item->objectID().isTemporary());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
    EXPECT_FALSE(item->objectID().isTemporary());
    EXPECT_FALSE(set->objectID().isTemporary());
    EXPECT_FALSE(main->hasChanges());
    EXPECT_FALSE(PTPrivateManagedObjectContext()->hasChanges());
    EXPECT_EQ(queryStore(path(), "SELECT count(*) FROM PTItem WHERE collection IS NOT NULL"), "1");

    // Saved URIs resolve in any context.
    auto other = std::make_shared<ObjectContext>(ObjectContext::Kind::Confinement, main->sharedCoordinator());
    const QString uri = PTCDAdditions::persistentURLString(item);
    ManagedObject* resolved = other->existingObjectWithID(*other->coordinator()->objectIDForUri(uri));
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->toOne("collection")->value("name").toString(), "Set");

    // A path without inserted objects still saves both contexts.
    item->setValue("name", "Renamed");
    EXPECT_TRUE(saveAndWait().isNull());
    EXPECT_EQ(queryStore(path(), "SELECT name FROM PTItem"), "Renamed");
    EXPECT_TRUE(host->presented.isEmpty());
    EXPECT_TRUE(host->saveErrors.isEmpty());
}

// The next library may open while the last one's save is still under way; the old main context, and every icon
// loaded in it, belong to the main thread and must be let go of there, not by the thread that wrote the store.
TEST_F(SavePathTest, ALibraryClosedDuringItsSaveIsLetGoOfOnTheMainThread)
{
    if (!pt::test::IdlePriority::canBeUndone())
        GTEST_SKIP() << "a thread put at idle priority is put back only with the right to raise priorities";
    struct Witness : FakeHost {
        using FakeHost::FakeHost;
        ~Witness() override { *endedOn = QThread::currentThread(); }
        std::shared_ptr<std::atomic<QThread*>> endedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    };
    auto witness = std::make_shared<Witness>(path());
    const auto endedOn = witness->endedOn;
    PTStoreStack::setHost(std::move(witness));
    makeObject(*PTMainManagedObjectContext(), "PTItem", "Item");
    // The writer's thread, on the main thread's processor and at idle priority, writes the save once it is queued:
    // the main thread, woken by the answer, runs at once, while the writer still holds the step it has just ended.
    const pt::test::OneProcessor oneProcessor;
    const auto queued = std::make_shared<std::atomic<bool>>(false);
    auto idle = std::make_shared<std::optional<pt::test::IdlePriority>>();
    PTPrivateManagedObjectContext()->perform([queued, idle] {
        idle->emplace();
        queued->wait(false);
    });
    bool done = false;
    const bool started = PTSaveManagedObjectContextWithCompletion([&](const pt::Error& error) {
        EXPECT_TRUE(error.isNull());
        done = true;
    });
    // Behind the save's first step, which queues its writing.
    pt::DispatchQueue::main().async([queued] {
        *queued = true;
        queued->notify_one();
    });
    PTStoreStack::setHost(host);
    ASSERT_TRUE(started);
    // Waits as the application's event loop does, to be woken by the answer; the tick only ends a hang.
    QTimer tick;
    tick.start(100);
    const QDeadlineTimer bound(pt::test::HangMs);
    while (!(done && endedOn->load()) && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    idle->reset();
    ASSERT_TRUE(done && endedOn->load());
    EXPECT_EQ(endedOn->load(), qApp->thread());
    EXPECT_EQ(queryStore(path(), "SELECT count(*) FROM PTItem"), "1");
}

TEST_F(SavePathTest, SavePathsCompleteInTheOrderStarted)
{
    ObjectContext* main = PTMainManagedObjectContext();
    QStringList order;
    makeObject(*main, "PTGroup", "one");
    PTSaveManagedObjectContextWithCompletion([&](const pt::Error&) { order << "first"; });
    makeObject(*main, "PTGroup", "two");
    PTSaveManagedObjectContextWithCompletion([&](const pt::Error&) { order << "second"; });
    EXPECT_TRUE(PTSaveManagedObjectContext());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (QStringList{"first", "second"}));
    ASSERT_TRUE(pt::test::drainMainQueue());
    EXPECT_EQ(queryStore(path(), "SELECT count(*) FROM PTGroup"), "2");
}

TEST_F(SavePathTest, PersistentUrlStringsOfUnsavedObjectsResolveAfterTheSave)
{
    ObjectContext* main = PTMainManagedObjectContext();
    ManagedObject* licence = makeObject(*main, "PTLicence", "MIT");
    const QString uri = PTCDAdditions::persistentURLString(licence);
    EXPECT_FALSE(licence->objectID().isTemporary());
    EXPECT_EQ(PTCDAdditions::persistentURLString(licence), uri);
    EXPECT_TRUE(uri.startsWith("x-ptstore://" + main->coordinator()->storeUuid() + "/PTLicence/p"));
    EXPECT_TRUE(saveAndWait().isNull());
    EXPECT_TRUE(main->coordinator()->exists(*main->coordinator()->objectIDForUri(uri)));
}

TEST_F(SavePathTest, ValidatedUrisKeepOnlyDistinctObjectsOfThisStore)
{
    ObjectContext* main = PTMainManagedObjectContext();
    EXPECT_TRUE(contextAdditions::validatedObjectURIsWithStrings(*main, {}).isEmpty());
    ManagedObject* kept = makeObject(*main, "PTGroup", "kept");
    ManagedObject* gone = makeObject(*main, "PTGroup", "gone");
    EXPECT_TRUE(saveAndWait().isNull());
    const QString keptUri = PTCDAdditions::persistentURLString(kept);
    const QString goneUri = PTCDAdditions::persistentURLString(gone);
    main->deleteObject(gone);
    EXPECT_TRUE(saveAndWait().isNull());

    pt::test::TestStore otherStore;
    auto other = otherStore.worker();
    ManagedObject* foreign = makeObject(*other, "PTGroup", "foreign");
    ASSERT_TRUE(other->save());

    const QStringList uris{"garbage", keptUri, goneUri, foreign->objectID().uriString(), keptUri,
                           keptUri.left(keptUri.lastIndexOf('p')) + "p9999"};
    EXPECT_EQ(contextAdditions::validatedObjectURIsWithStrings(*main, uris), QStringList{keptUri});
    EXPECT_EQ(contextAdditions::validatedObjectsWithURIStrings(*main, uris), QVector<ManagedObject*>{kept});
}

TEST_F(SavePathTest, AFailedMainSaveStillRunsTheCompletionWithItsError)
{
    ObjectContext* main = PTMainManagedObjectContext();
    queryStore(path(), "DELETE FROM pt_primarykey WHERE entity = 'PTItem'");
    ManagedObject* item = makeObject(*main, "PTItem", "waiting");
    const pt::Error error = saveAndWait();
    EXPECT_FALSE(error.isNull());
    ASSERT_FALSE(host->saveErrors.isEmpty());
    EXPECT_TRUE(item->isInserted());
    EXPECT_EQ(queryStore(path(), "SELECT count(*) FROM PTItem"), "0");

    queryStore(path(), "INSERT INTO pt_primarykey(entity, max) VALUES('PTItem', 100)");
    EXPECT_TRUE(saveAndWait().isNull());
    EXPECT_EQ(queryStore(path(), "SELECT name FROM PTItem"), "waiting");
}

TEST_F(SavePathTest, AFailedPrivateSaveKeepsItsChangesForTheNextSave)
{
    ObjectContext* main = PTMainManagedObjectContext();
    ManagedObject* licence = makeObject(*main, "PTLicence", "MIT");
    EXPECT_TRUE(saveAndWait().isNull());

    queryStore(path(), "CREATE TRIGGER refuse BEFORE UPDATE ON PTLicence BEGIN SELECT RAISE(ABORT, 'refused'); END");
    licence->setValue("name", "Apache");
    EXPECT_FALSE(saveAndWait().isNull());
    EXPECT_EQ(host->saveErrors.size(), 1);
    EXPECT_TRUE(PTPrivateManagedObjectContext()->hasChanges());
    EXPECT_EQ(queryStore(path(), "SELECT name FROM PTLicence"), "MIT");
    // The main context sees its change through the parent meanwhile.
    auto fetched = pt::test::fetchNames(*main, "PTLicence", "TRUEPREDICATE");
    EXPECT_EQ(fetched, QStringList{"Apache"});

    queryStore(path(), "DROP TRIGGER refuse");
    EXPECT_TRUE(saveAndWait().isNull());
    EXPECT_EQ(queryStore(path(), "SELECT name FROM PTLicence"), "Apache");
}

// The private context writes the store file on its own queue, which may take long (a large removal, a store another
// process holds). A main save meanwhile hands its changes over without waiting for that write; a write that fails
// keeps what it took, with what came since, for the next.
TEST_F(SavePathTest, TheMainContextSavesWhileTheStoreFileIsWritten)
{
    ObjectContext* main = PTMainManagedObjectContext();
    ManagedObject* first = makeObject(*main, "PTLicence", "MIT");
    ManagedObject* second = makeObject(*main, "PTLicence", "GPL");
    EXPECT_TRUE(saveAndWait().isNull());
    queryStore(path(), "CREATE TRIGGER refuse BEFORE UPDATE ON PTLicence BEGIN SELECT RAISE(ABORT, 'refused'); END");

    // The private context's queue is held, as by a long write of the store file, until the test has seen the main
    // save end; should that save wait for the queue, the hold ends only once it is taken for a hang.
    struct Hold {
        std::mutex mutex;
        std::condition_variable released;
        bool held = true;
        void release()
        {
            std::lock_guard lock(mutex);
            held = false;
            released.notify_all();
        }
    };
    const auto hold = std::make_shared<Hold>();
    PTPrivateManagedObjectContext()->perform([hold] {
        std::unique_lock lock(hold->mutex);
        if (!hold->released.wait_for(lock, std::chrono::milliseconds(pt::test::HangMs), [&] { return !hold->held; }))
            hold->held = false;
    });

    int ended = 0;
    QVector<pt::Error> errors;
    const auto save = [&] {
        PTSaveManagedObjectContextWithCompletion([&](const pt::Error& error) {
            errors.append(error);
            ++ended;
        });
        EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return !main->hasChanges(); }));
    };
    first->setValue("name", "Apache");
    save();
    second->setValue("name", "BSD");
    save();
    {
        std::lock_guard lock(hold->mutex);
        EXPECT_TRUE(hold->held) << "the main save waited for the write";
    }
    hold->release();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return ended == 2; }));
    EXPECT_FALSE(errors.at(0).isNull());
    EXPECT_EQ(queryStore(path(), "SELECT group_concat(name) FROM (SELECT name FROM PTLicence ORDER BY name)"), "GPL,MIT");

    queryStore(path(), "DROP TRIGGER refuse");
    EXPECT_TRUE(saveAndWait().isNull());
    EXPECT_EQ(queryStore(path(), "SELECT group_concat(name) FROM (SELECT name FROM PTLicence ORDER BY name)"),
              "Apache,BSD");
}

TEST_F(SavePathTest, AStoreOfAnotherModelOpensInDeleteModeAndIsReported)
{
    {
        auto old = StoreCoordinator::open(path(), PTModel::version6());
        ASSERT_TRUE(old);
        EXPECT_EQ((*old)->journalMode(), "wal");
    }
    EXPECT_TRUE(PTStoreStack::shared()->migrationIsNeeded());
    EXPECT_EQ(PTMainManagedObjectContext(), nullptr);
    EXPECT_FALSE(PTHasManagedObjectContext());
    ASSERT_EQ(host->presented.size(), 2);
    EXPECT_EQ(host->presented[0].code, StoreIncompatible);
    EXPECT_EQ(host->presented[1].domain, "YOUR_ERROR_DOMAIN");
    EXPECT_EQ(host->presented[1].code, 9999);
    EXPECT_EQ(host->presented[1].localizedDescription(), "Failed to initialize the store");
    EXPECT_EQ(host->presented[1].localizedFailureReason(), "There was an error building up the data file.");
    EXPECT_EQ(queryStore(path(), "PRAGMA journal_mode"), "delete");
    // The save path without a stack still ends.
    EXPECT_FALSE(saveAndWait().isNull());
}

TEST_F(SavePathTest, AStoreOnAReadOnlyMediumOpensForReadingAndTheUserIsTold)
{
    writeStoreHolding("kept");
    ASSERT_EQ(chmod(QFile::encodeName(path()).constData(), 0444), 0);
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    // A child without the rights to write there stands in for the read-only medium (root writes anything).
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        ObjectContext* main = PTMainManagedObjectContext();
        if (!main)
            _exit(1);
        if (host->presented.size() != 1 || host->presented[0].code != StoreReadOnly)
            _exit(2);
        if (pt::test::fetchNames(*main, "PTItem", "TRUEPREDICATE") != QStringList{"kept"})
            _exit(3);
        makeObject(*main, "PTItem", "refused");
        if (saveAndWait().isNull())
            _exit(4);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(queryStore(path(), "SELECT group_concat(name) FROM PTItem"), "kept");
}

// A library on a read-only mount, where even root cannot write: it opens for reading, the user is told where it is
// and what to do, and each change asked for afterwards is refused before it is made, with the same words.
TEST_F(SavePathTest, AStoreOnAReadOnlyMountRefusesChangesAndSaysWhere)
{
    writeStoreHolding("kept");
    const pt::test::ScratchMount mount = pt::test::ScratchMount::readOnly(dir.path());
    if (!mount.ok())
        GTEST_SKIP() << mount.error().toStdString();
    EXPECT_TRUE(PTLibraryAcceptsChanges()) << "nothing is open yet";
    ObjectContext* main = PTMainManagedObjectContext();
    ASSERT_TRUE(main);
    EXPECT_EQ(pt::test::fetchNames(*main, "PTItem", "TRUEPREDICATE"), QStringList{"kept"});
    ASSERT_EQ(host->presented.size(), 1);
    const pt::Error told = host->presented.first();
    EXPECT_EQ(told.code, StoreReadOnly);
    EXPECT_EQ(told.localizedDescription(), "The Library is read-only");
    EXPECT_TRUE(told.localizedFailureReason().contains(dir.path())) << told.localizedFailureReason().toStdString();

    EXPECT_FALSE(PTLibraryAcceptsChanges());
    ASSERT_TRUE(pt::test::runMainQueueUntil([this] { return host->presented.size() == 2; }));
    EXPECT_EQ(host->presented.last().code, StoreReadOnly);
    EXPECT_EQ(host->presented.last().localizedFailureReason(), told.localizedFailureReason());
}

// In a read-only library the main context is where every change is refused, whichever controller made it: an
// insert, an edit of a value or a relationship and a delete change nothing a view or a fetch sees, the user is told
// once for them all, and the save that follows fails rather than call them stored. A removal started there removes
// nothing and says it did not.
TEST_F(SavePathTest, TheMainContextOfAReadOnlyLibraryRefusesEveryChangeAndTellsOnce)
{
    {
        auto store = StoreCoordinator::open(path(), PTModel::current());
        ASSERT_TRUE(store);
        ObjectContext context(ObjectContext::Kind::Confinement, *store);
        makeObject(context, "PTItem", "kept")->setToOne("collection", makeObject(context, "PTCollection", "Set"));
        makeObject(context, "PTCollection", "Other");
        ASSERT_TRUE(context.save());
    }
    const pt::test::ScratchMount mount = pt::test::ScratchMount::readOnly(dir.path());
    if (!mount.ok())
        GTEST_SKIP() << mount.error().toStdString();
    ObjectContext* main = PTMainManagedObjectContext();
    ASSERT_TRUE(main);
    EXPECT_FALSE(main->acceptsChanges());
    ASSERT_EQ(host->presented.size(), 1);
    const QStringList items = pt::test::fetchNames(*main, "PTItem", "TRUEPREDICATE");
    const QStringList sets = pt::test::fetchNames(*main, "PTCollection", "TRUEPREDICATE");
    ManagedObject* item = main->fetch({"PTItem"})->first();
    ManagedObject* set = item->toOne("collection");
    ManagedObject* other = nullptr;
    const auto collections = main->fetch({"PTCollection"});
    ASSERT_TRUE(collections);
    for (ManagedObject* candidate : *collections)
        other = candidate != set ? candidate : other;
    const QVector<ManagedObject*> members = set->toMany("items");

    ManagedObject* inserted = makeObject(*main, "PTCollection", "Inserted");
    ASSERT_NE(inserted, nullptr);
    EXPECT_TRUE(inserted->isDeleted());
    EXPECT_EQ(inserted->value("name"), QVariant());
    item->setValue("name", "renamed");
    item->setPrimitiveValue("name", "renamed");
    item->setToOne("collection", other);
    other->addTo("items", item);
    main->deleteObject(set);
    EXPECT_EQ(item->value("name").toString(), "kept");
    EXPECT_EQ(item->toOne("collection"), set);
    EXPECT_EQ(set->toMany("items"), members);
    EXPECT_TRUE(other->toMany("items").isEmpty());
    EXPECT_FALSE(set->isDeleted());
    EXPECT_FALSE(main->hasChanges());
    EXPECT_EQ(pt::test::fetchNames(*main, "PTItem", "TRUEPREDICATE"), items);
    EXPECT_EQ(pt::test::fetchNames(*main, "PTCollection", "TRUEPREDICATE"), sets);

    // The alert comes on a later turn; any second one for the same turn would come right behind it.
    ASSERT_TRUE(pt::test::runMainQueueUntil([this] { return host->presented.size() >= 2; }));
    ASSERT_TRUE(pt::test::drainMainQueue());
    ASSERT_EQ(host->presented.size(), 2) << "one alert for all the changes refused in one turn";
    EXPECT_EQ(host->presented.last().code, StoreReadOnly);
    EXPECT_EQ(saveAndWait().code, StoreReadOnly);
    EXPECT_TRUE(saveAndWait().isNull()) << "nothing was refused since";

    bool done = false;
    std::shared_ptr<PTIconRemover2> remover = PTIconRemover2::create({set, item});
    remover->setCompletionHandler([&] { done = true; });
    remover->process();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
    EXPECT_FALSE(remover->removed());
    EXPECT_FALSE(item->isDeleted());
    EXPECT_EQ(host->presented.size(), 3);
    EXPECT_EQ(pt::test::fetchNames(*main, "PTItem", "TRUEPREDICATE"), items);
}

// A library on a disk with no room left: the open fails as a full disk, naming the file, and never calls the store
// something it is not.
TEST_F(SavePathTest, AStoreOnAFullDiskIsToldAsAFullDisk)
{
    const pt::test::ScratchMount disk = pt::test::ScratchMount::smallDisk(dir.path(), 512 * 1024);
    if (!disk.ok())
        GTEST_SKIP() << disk.error().toStdString();
    writeStoreHolding("kept");
    disk.fillUp();
    EXPECT_EQ(PTMainManagedObjectContext(), nullptr);
    ASSERT_EQ(host->presented.size(), 2);
    const pt::Error told = host->presented.first();
    EXPECT_EQ(told.code, StoreDiskFull) << told.toString().toStdString();
    EXPECT_EQ(told.userInfo.value(pt::Error::FilePathKey).toString(), path());
    EXPECT_TRUE(told.localizedDescription().contains("full")) << told.localizedDescription().toStdString();
    EXPECT_FALSE(told.localizedDescription().contains("not a store")) << told.localizedDescription().toStdString();
}

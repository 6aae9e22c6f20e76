// A worker saves while the main context has unsaved edits of the same rows, or edits waiting in the writer; the
// merge and the two policies.
#include "StoreTestSupport.h"

#include "OneProcessor.h"
#include "TestSupport.h"
#include "platform/runtime/DispatchQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace pt::store;
using pt::test::fetchNames;
using pt::test::makeObject;
using pt::test::queryStore;
using pt::test::TestStore;

namespace {

// Every test starts from one stored "Set" collection holding 1000 items tagged "seed", with main a
// main-queue child of writer, a private-queue context on the store's coordinator.
class MergeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seeding context is dropped when SetUp ends; only the set's ID is kept, so every
        // later context loads the rows from the store.
        auto seed = store.worker();
        auto* set = makeObject(*seed, "PTCollection", "Set");
        for (int i = 0; i < 1000; ++i) {
            auto* item = makeObject(*seed, "PTItem", QStringLiteral("item %1").arg(i));
            item->setValue("tagsString", "seed");
            item->setToOne("collection", set);
        }
        ASSERT_TRUE(seed->save());
        setID = set->objectID();
        // The writer is made after the seed save, so both contexts start from the seeded rows
        // already on disk.
        writer = std::make_shared<ObjectContext>(ObjectContext::Kind::PrivateQueue, store.coordinator());
        // Main's parent is the writer, so main->save() only pushes its changes into the writer;
        // nothing reaches the store until the writer saves too.
        main = std::make_shared<ObjectContext>(ObjectContext::Kind::MainQueue, writer);
    }

    // Saves main into the writer and the writer into the store.
    void saveThrough()
    {
        ASSERT_TRUE(main->save());
        bool ok = false;
        // The writer's save runs on the writer's own queue, and its result is carried out through
        // ok and checked once the block is done.
        writer->performAndWait([&] { ok = writer->save().ok(); });
        ASSERT_TRUE(ok);
    }

    // Renames an item to "main" and saves that into the writer, where it waits for the writer's save.
    ManagedObject* renameWaitingInWriter()
    {
        ManagedObject* item = itemsOf(*main).front();
        item->setValue("name", "main");
        // EXPECT rather than ASSERT, since gtest's ASSERT can only be used in a function that
        // returns void.
        EXPECT_TRUE(main->save());
        return item;
    }

    // objectWithID hands back the set as registered in the given context, and toMany gives its
    // items as that context sees them, pending changes included.
    QVector<ManagedObject*> itemsOf(ObjectContext& context)
    {
        return context.objectWithID(setID)->toMany("items");
    }

    TestStore store;
    ObjectID setID;
    std::shared_ptr<ObjectContext> writer;
    std::shared_ptr<ObjectContext> main;
};

} // namespace

TEST_F(MergeTest, AWorkerSaveMergesIntoMainWhoseOwnEditsWin)
{
    // These pointers are kept so the checks after the merge read the same objects main already
    // held.
    const QVector<ManagedObject*> mainItems = itemsOf(*main);
    ASSERT_EQ(mainItems.size(), 1000);
    // Unsaved names on items 0-9 are the edits that must survive the merge.
    for (int i = 0; i < 10; ++i)
        mainItems[i]->setValue("name", QStringLiteral("main %1").arg(i));
    QStringList heard;
    // Main never edits item 20, so the merge should change its tags and notify this observer
    // exactly once.
    auto token = main->observe(mainItems[20], "tagsString", [&](ManagedObject*, const QString& key) { heard << key; });

    // Set inside the block main->perform queues and read by the wait below, so it is atomic.
    std::atomic<bool> merged = false;
    pt::DispatchQueue::global().async([&] {
        auto worker = std::make_shared<ObjectContext>(ObjectContext::Kind::Confinement, store.coordinator());
        auto observer = worker->onDidSave([&](const DidSave& didSave) {
            // The DidSave is copied into a shared pointer because the block runs later on main's
            // queue, after this callback and its reference have gone.
            auto copy = std::make_shared<DidSave>(didSave);
            // The merge is queued onto main's queue and runs while runMainQueueUntil below pumps
            // that queue.
            main->perform([&, copy] {
                main->mergeChanges(*copy);
                merged = true;
            });
        });
        ManagedObject* set = worker->objectWithID(setID);
        for (ManagedObject* item : set->toMany("items")) {
            item->setValue("tagsString", "worker");
            // This is a string comparison: "item 0" and "item 1" sort below "item 10", but "item
            // 2" does not, since '2' > '1'. Only those two rows get the worker's name, and main
            // has renamed both.
            if (item->value("name").toString() < "item 10")
                item->setValue("name", "worker");
        }
        // The 1000 new rows should reach main's set through the merge, bringing it to 2000.
        for (int i = 0; i < 1000; ++i)
            makeObject(*worker, "PTItem", QStringLiteral("new %1").arg(i))->setToOne("collection", set);
        EXPECT_TRUE(worker->save());
    });
    // Pumps the main queue until the queued merge has run.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return merged.load(); }));

    // Main sees every row, the worker's values where it has no edits, and its own edits.
    EXPECT_EQ(itemsOf(*main).size(), 2000);
    // A count fetch against the store with main's pending state applied must agree with the
    // in-memory relationship.
    FetchRequest request;
    request.entityName = "PTItem";
    request.predicate = *Predicate::parse("collection=%@", {main->objectWithID(setID)});
    EXPECT_EQ(*main->count(request), 2000);
    EXPECT_EQ(mainItems[20]->value("tagsString").toString(), "worker");
    EXPECT_EQ(heard, QStringList{"tagsString"});
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(mainItems[i]->value("name").toString(), QStringLiteral("main %1").arg(i));
    // Item 0 keeps main's name yet takes the worker's tags, so the merge is decided column by
    // column.
    EXPECT_EQ(mainItems[0]->value("tagsString").toString(), "worker");

    // Once main is saved through, main's names overwrite the worker's two names. Exactly 1000 rows
    // carry the worker's tags: the seeded rows, because the new rows never set tagsString.
    saveThrough();
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTItem WHERE name LIKE 'main %'"), "10");
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTItem WHERE name = 'worker'"), "0");
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTItem WHERE tagsString = 'worker'"), "1000");
}

TEST_F(MergeTest, StoreTrumpDropsOnlyTheConflictingColumn)
{
    // This worker is made and loaded before main saves, so its items still hold the seeded names
    // when main's names reach the store.
    auto worker = store.worker(MergePolicy::StoreTrumpByProperty);
    const QVector<ManagedObject*> workerItems = itemsOf(*worker);
    const QVector<ManagedObject*> mainItems = itemsOf(*main);
    for (int i = 0; i < 10; ++i)
        mainItems[i]->setValue("name", QStringLiteral("main %1").arg(i));
    // The store now holds "main 0" to "main 9" on rows 0-9.
    saveThrough();

    // The worker changes both columns on 20 rows. Rows 0-9 clash with main's stored names; rows
    // 10-19 do not.
    for (int i = 0; i < 20; ++i) {
        workerItems[i]->setValue("name", "worker");
        workerItems[i]->setValue("tagsString", "worker");
    }
    // Under StoreTrumpByProperty the save succeeds despite the clash. Only the clashing name
    // column of rows 0-9 keeps the stored value.
    ASSERT_TRUE(worker->save());
    // Rows 0-9 conflict on the name: the store keeps main's; the tags and the unconflicted rows are written.
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTItem WHERE name LIKE 'main %'"), "10");
    // Rows 10-19 take the worker's name, and all 20 rows take its tags.
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTItem WHERE name = 'worker'"), "10");
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTItem WHERE tagsString = 'worker'"), "20");
    // The worker's own object is updated to the value the store kept, and nothing is left pending.
    EXPECT_EQ(workerItems[0]->value("name").toString(), "main 0");
    EXPECT_FALSE(worker->hasChanges());

    // The same edits under object-trump overwrite.
    auto objectTrump = store.worker(MergePolicy::ObjectTrumpByProperty);
    // Loaded before main's second save, so these objects hold stale names.
    const QVector<ManagedObject*> otherItems = itemsOf(*objectTrump);
    for (int i = 0; i < 10; ++i)
        mainItems[i]->setValue("name", QStringLiteral("again %1").arg(i));
    saveThrough();
    otherItems[0]->setValue("name", "object wins");
    // Under ObjectTrumpByProperty the stale object's value replaces "again 0" in the store.
    ASSERT_TRUE(objectTrump->save());
    EXPECT_EQ(queryStore(store.path(), "SELECT name FROM PTItem WHERE pk = " + QString::number(otherItems[0]->objectID().primaryKey())),
              "object wins");
}

TEST_F(MergeTest, WorkersAndTheSavePathRunTogetherWithoutLosingAnything)
{
    constexpr int Rounds = 20;
    // Both counters are bumped on other queues and read by the wait below, so they are atomic.
    std::atomic<int> merged = 0;
    std::atomic<int> written = 0;
    // This is main's own object. It is edited on the test thread each round while the workers
    // save.
    ManagedObject* set = main->objectWithID(setID);
    for (int round = 0; round < Rounds; ++round) {
        // round is captured by value because the loop moves on before the block runs.
        pt::DispatchQueue::global().async([&, round] {
            auto worker = std::make_shared<ObjectContext>(ObjectContext::Kind::Confinement, store.coordinator());
            auto observer = worker->onDidSave([&](const DidSave& didSave) {
                auto copy = std::make_shared<DidSave>(didSave);
                main->perform([&, copy] {
                    main->mergeChanges(*copy);
                    ++merged;
                });
            });
            ManagedObject* workerSet = worker->objectWithID(setID);
            for (int i = 0; i < 50; ++i)
                makeObject(*worker, "PTItem", QStringLiteral("w%1-%2").arg(round).arg(i))->setToOne("collection", workerSet);
            EXPECT_TRUE(worker->save());
        });
        // Meanwhile the main context edits and saves through the writer.
        makeObject(*main, "PTGroup", QStringLiteral("g%1").arg(round));
        // Each round overwrites sort, so the last round's value, Rounds - 1 (19), must be what the
        // store ends with.
        set->setValue("sort", round);
        ASSERT_TRUE(main->save());
        // The writer's save is queued and not waited for, so it can overlap the workers' saves and
        // main's next push.
        writer->perform([&] {
            EXPECT_TRUE(writer->save());
            ++written;
        });
    }
    // Waits until every worker save has been merged into main and every writer save has finished.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return merged == Rounds && written == Rounds; }));
    // 1000 seeded rows plus 20 rounds of 50 gives 2000, both in main's relationship and on disk.
    EXPECT_EQ(set->toMany("items").size(), 1000 + Rounds * 50);
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTItem"), QString::number(1000 + Rounds * 50));
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTGroup"), QString::number(Rounds));
    EXPECT_EQ(queryStore(store.path(), "SELECT sort FROM PTCollection"), QString::number(Rounds - 1));
    // The store must still pass SQLite's integrity check after the concurrent writes.
    EXPECT_EQ(queryStore(store.path(), "PRAGMA integrity_check"), "ok");
}

namespace {

// Runs work and returns the last DidSave the context reported while it ran. The observer token
// lives only for this call, so saves outside work are not captured. Without a save, a default
// DidSave comes back.
DidSave savedBy(ObjectContext& context, const std::function<void()>& work)
{
    DidSave saved;
    auto token = context.onDidSave([&](const DidSave& didSave) { saved = didSave; });
    work();
    return saved;
}

} // namespace

TEST_F(MergeTest, WhileMainsSaveWaitsInTheWriterItsReadsKeepAWorkersOtherColumns)
{
    // The item's new name sits in the writer and is not yet stored. The store still holds its
    // seeded tags and name.
    ManagedObject* item = renameWaitingInWriter();
    const ObjectID itemID = item->objectID();

    // The worker reads the store, so it sees the old name and changes only the tags.
    auto worker = store.worker();
    const DidSave saved = savedBy(*worker, [&] {
        worker->objectWithID(itemID)->setValue("tagsString", "worker");
        ASSERT_TRUE(worker->save());
    });
    main->mergeChanges(saved);

    // Fetches and a fault fired again see the stored column under main's pending one.
    EXPECT_EQ(fetchNames(*main, "PTItem", "tagsString == %@", {QString("worker")}), QStringList{"main"});
    // No row matches both the old tag and the pending name, because the merged tags have replaced
    // "seed".
    EXPECT_TRUE(fetchNames(*main, "PTItem", "tagsString == %@ AND name == %@", {QString("seed"), QString("main")}).isEmpty());
    // Refreshing without merging drops main's in-memory state. Firing the fault again must take
    // the worker's tags from the store and the pending name from the writer.
    main->refresh(item, false);
    EXPECT_EQ(item->value("tagsString").toString(), "worker");
    EXPECT_EQ(item->value("name").toString(), "main");

    // The writer's save writes only the name, so the stored row ends up with both edits: "main
    // worker".
    saveThrough();
    EXPECT_EQ(queryStore(store.path(), "SELECT name || ' ' || tagsString FROM PTItem WHERE pk = "
                                           + QString::number(itemID.primaryKey())),
              "main worker");
}

TEST_F(MergeTest, ARowAWorkerDeletedStaysDeletedWhileMainsSaveWaitsInTheWriter)
{
    const ObjectID itemID = renameWaitingInWriter()->objectID();

    auto worker = store.worker();
    const DidSave deleted = savedBy(*worker, [&] {
        // The worker deletes the very row whose rename waits in the writer.
        worker->deleteObject(worker->objectWithID(itemID));
        ASSERT_TRUE(worker->save());
    });
    main->mergeChanges(deleted);

    // The pending rename must not bring the deleted row back into main's fetches or counts: 1000 -
    // 1 = 999.
    EXPECT_TRUE(fetchNames(*main, "PTItem", "name == %@", {QString("main")}).isEmpty());
    FetchRequest inSet;
    inSet.entityName = "PTItem";
    inSet.predicate = *Predicate::parse("collection=%@", {setID});
    EXPECT_EQ(*main->count(inSet), 999);
    EXPECT_EQ(main->existingObjectWithID(itemID), nullptr);

    // The writer's save finds the row gone and tells of it as deleted.
    DidSave written;
    // savedBy runs on the writer's queue, so it captures the DidSave of the writer's own save.
    writer->performAndWait([&] { written = savedBy(*writer, [&] { EXPECT_TRUE(writer->save()); }); });
    // The writer finds its updated row gone from the store and reports it only as deleted, not as
    // updated.
    EXPECT_EQ(written.deleted, QVector<ObjectID>{itemID});
    EXPECT_FALSE(written.updated.contains(itemID));
    main->mergeChanges(written);
    const ManagedObject* registered = main->registeredObject(itemID);
    // After merging that report, main may have dropped the object or still hold it marked deleted;
    // either is accepted.
    EXPECT_TRUE(!registered || registered->isDeleted());
    EXPECT_EQ(itemsOf(*main).size(), 999);
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTItem"), "999");
}

TEST_F(MergeTest, AMergeMovesObjectsBetweenLoadedToManyRelationships)
{
    // These are three ways the reading context can hold the data when the merge arrives: both
    // sets' items loaded, only the target set loaded, or the moved item turned back into a fault.
    enum class Held { BothSets, TargetSetOnly, MovedItemAsFault };
    for (const Held held : {Held::BothSets, Held::TargetSetOnly, Held::MovedItemAsFault}) {
        // Failures are labelled with the case's index, 0 to 2.
        SCOPED_TRACE(int(held));
        // Each case seeds its own From and To sets, so the cases share no rows.
        auto seed = store.worker();
        ManagedObject* seedFrom = makeObject(*seed, "PTCollection", "From");
        ManagedObject* seedTo = makeObject(*seed, "PTCollection", "To");
        for (int i = 0; i < 3; ++i)
            makeObject(*seed, "PTItem", QString::number(i))->setToOne("collection", seedFrom);
        ASSERT_TRUE(seed->save());

        auto context = store.worker();
        ManagedObject* from = context->objectWithID(seedFrom->objectID());
        ManagedObject* to = context->objectWithID(seedTo->objectID());
        ASSERT_TRUE(to->toMany("items").isEmpty());
        if (held != Held::TargetSetOnly) {
            ASSERT_EQ(from->toMany("items").size(), 3);
        }
        // The item the worker will move first is refreshed back into a fault while From's list
        // still holds it.
        if (held == Held::MovedItemAsFault)
            context->refresh(from->toMany("items").front(), false);

        auto worker = store.worker();
        const DidSave moved = savedBy(*worker, [&] {
            // The first two of From's three items, "0" and "1", move to To.
            for (ManagedObject* item : worker->objectWithID(seedFrom->objectID())->toMany("items").mid(0, 2))
                item->setToOne("collection", worker->objectWithID(seedTo->objectID()));
            ASSERT_TRUE(worker->save());
        });
        context->mergeChanges(moved);

        // Both loaded lists must follow the merge: To gains "0" and "1", From keeps "2", and each
        // moved item's inverse points at To.
        EXPECT_EQ(to->toMany("items").size(), 2);
        EXPECT_EQ(pt::test::namesOf(to->toMany("items")), (QStringList{"0", "1"}));
        EXPECT_EQ(pt::test::namesOf(from->toMany("items")), QStringList{"2"});
        for (ManagedObject* item : to->toMany("items"))
            EXPECT_EQ(item->toOne("collection"), to);
    }
}

TEST_F(MergeTest, AMergeOfAnotherStoresSaveIsIgnored)
{
    // A second, separate store whose first collection gets the same primary key as the fixture's
    // set.
    TestStore other;
    auto seed = other.worker();
    ManagedObject* otherSet = makeObject(*seed, "PTCollection", "Other");
    ASSERT_TRUE(seed->save());
    // The same key in both stores: only the store tells the two sets apart.
    ASSERT_EQ(otherSet->objectID().primaryKey(), setID.primaryKey());
    ASSERT_EQ(itemsOf(*main).size(), 1000);

    auto worker = other.worker();
    const DidSave foreign = savedBy(*worker, [&] {
        ManagedObject* set = worker->objectWithID(otherSet->objectID());
        set->setValue("name", "Renamed");
        makeObject(*worker, "PTItem", "foreign")->setToOne("collection", set);
        ASSERT_TRUE(worker->save());
    });
    // The DidSave names a set with the same key as main's set, but from another store, so merging
    // it must change nothing.
    main->mergeChanges(foreign);

    EXPECT_EQ(itemsOf(*main).size(), 1000);
    EXPECT_EQ(main->objectWithID(setID)->value("name").toString(), "Set");
    // Nothing from the other store may even show up as a pending change.
    EXPECT_FALSE(main->hasChanges());
}

// A fetch reads the store while the writer writes what main pushed, neither waiting for the other. A write that
// ends between a fetch's read and its look at what is pushed must not bring the rows it deleted back to a context
// that did not delete them, as objects of rows that are gone.
TEST_F(MergeTest, AFetchWhileTheWriterWritesNeverBringsBackTheRowsItDeleted)
{
    FetchRequest inSet;
    inSet.entityName = "PTItem";
    inSet.predicate = *Predicate::parse("collection=%@", {setID});
    // IDs of every row deleted so far, kept across rounds.
    QSet<ObjectID> deleted;
    int fetches = 0;
    QStringList back;
    // A second child of the writer that never deletes anything itself, so deleted rows may only
    // disappear from its fetches through the store or the writer.
    ObjectContext reader(ObjectContext::Kind::MainQueue, writer);
    // Every thread on one processor, as on a busy machine: the writer, woken as a read lets the store go, tends to
    // run before the reader goes on.
    const pt::test::OneProcessor oneProcessor;
    // At most 60 rounds of 10 deletions (600 of the 1000 rows), stopping at the first round in
    // which a deleted row comes back.
    for (int round = 0; round < 60 && back.isEmpty(); ++round) {
        auto before = main->fetch(inSet);
        ASSERT_TRUE(before);
        // A few at a time, so that each write takes a while.
        for (ManagedObject* item : before->mid(0, 10)) {
            deleted.insert(item->objectID());
            main->deleteObject(item);
        }
        // Main's deletions wait in the writer until the queued save below writes them.
        ASSERT_TRUE(main->save());
        std::atomic<bool> written = false;
        writer->perform([&] {
            EXPECT_TRUE(writer->save());
            written = true;
        });
        // last is read before each fetch, so the loop always ends with one fetch that began after
        // the write had finished. For example, if the write ends during fetch 5, fetch 6 reads
        // last as true and is the final one.
        for (bool last = false; !last;) {
            last = written;
            auto during = reader.fetch(inSet);
            ASSERT_TRUE(during);
            ++fetches;
            for (ManagedObject* item : std::as_const(*during))
                if (deleted.contains(item->objectID()))
                    back << QStringLiteral("round %1: p%2").arg(round).arg(item->objectID().primaryKey());
        }
    }
    // The number of fetches is printed so that a pass can be judged by how many reads overlapped a
    // write.
    EXPECT_EQ(back, QStringList()) << "in " << fetches << " fetches";
    // Every deletion must have reached the store.
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTItem"), QString::number(1000 - deleted.size()));
}

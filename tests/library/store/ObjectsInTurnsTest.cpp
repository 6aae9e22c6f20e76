// The main context's objects of IDs read off the main thread, made over turns of the main queue: in order, later
// than the call when there are many, without the ones a save or merge deleted since the watch began.
#include "LibraryTestSupport.h"
#include "TestSupport.h"

#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/store/ContextAdditions.h"
#include "library/store/PTObjectsInTurns.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using pt::store::ManagedObject;
using pt::store::ObjectContext;
using pt::store::ObjectID;

namespace {

class ObjectsInTurnsTest : public pt::test::LibraryTest {
protected:
    // Runs the work in a worker context whose save the main context merges, as imports and removals do, and waits
    // for that merge.
    void onAWorker(const std::function<void(ObjectContext&)>& work)
    {
        bool merged = false;
        const pt::store::ObservationToken token = context().onDidMerge([&merged](const auto&) { merged = true; });
        std::thread worker([&] { ASSERT_TRUE(contextAdditions::runInWorkerContext(context().sharedCoordinator(), work)); });
        worker.join();
        ASSERT_TRUE(pt::test::runMainQueueUntil([&merged] { return merged; }));
    }
    // Items stored by a worker, which the main context has no objects of yet: the IDs a worker's read answers.
    QVector<ObjectID> storedItems(int count)
    {
        const ObjectID set = makeSet(QStringLiteral("Stored"))->objectID();
        saveAndWait();
        QVector<ObjectID> ids;
        onAWorker([&](ObjectContext& worker) {
            QVector<ManagedObject*> made;
            for (int n = 0; n < count; ++n) {
                PTItem* item = PTItem::insert(worker);
                item->setName(QStringLiteral("i%1").arg(n));
                item->setCollection(PTCollection::from(worker.objectWithID(set)));
                made << item;
            }
            contextAdditions::obtainPermanentIDsForInsertedObjects(worker);
            for (ManagedObject* item : made)
                ids << item->objectID();
        });
        return ids;
    }
};

// Many IDs: nothing within the call, then every object in the IDs' order, the one deleted by a merge since the
// watch began (between a worker's read and the making of its objects) left out rather than made a fault of a row
// that is gone.
TEST_F(ObjectsInTurnsTest, ManyComeLaterInOrderWithoutThoseDeletedMeanwhile)
{
    const QVector<ObjectID> ids = storedItems(int(2 * PTObjectsInTurns::ObjectsPerSlice + 1));
    ASSERT_EQ(context().registeredObject(ids[5]), nullptr);
    PTObjectsInTurns made;
    onAWorker([&](ObjectContext& worker) { worker.deleteObject(worker.objectWithID(ids[5])); });

    std::optional<QVector<ManagedObject*>> handed;
    made.make(ids, [&handed](QVector<ManagedObject*>& objects) { handed = objects; });
    EXPECT_FALSE(handed) << "handed over in the call";
    EXPECT_TRUE(made.isMaking());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&handed] { return handed.has_value(); }));
    EXPECT_FALSE(made.isMaking());
    ASSERT_EQ(handed->size(), ids.size());
    EXPECT_EQ(handed->at(5), nullptr);
    for (qsizetype n = 0; n < ids.size(); ++n) {
        if (n == 5)
            continue;
        ASSERT_NE(handed->at(n), nullptr) << n;
        EXPECT_EQ(handed->at(n)->objectID(), ids[n]);
        EXPECT_FALSE(handed->at(n)->isDeleted());
    }
}

// The main context's own save of a deletion, while the objects are made over turns, leaves the deleted one out too:
// the main context hears its own saves, not a merge.
TEST_F(ObjectsInTurnsTest, ADeletionTheMainContextSavesMeanwhileIsLeftOut)
{
    const QVector<ObjectID> ids = storedItems(int(2 * PTObjectsInTurns::ObjectsPerSlice + 1));
    PTObjectsInTurns made;
    std::optional<QVector<ManagedObject*>> handed;
    made.make(ids, [&handed](QVector<ManagedObject*>& objects) { handed = objects; });
    ASSERT_TRUE(made.isMaking());
    const qsizetype last = ids.size() - 1;
    context().deleteObject(context().objectWithID(ids[last]));
    saveAndWait();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&handed] { return handed.has_value(); }));
    ASSERT_EQ(handed->size(), ids.size());
    EXPECT_TRUE(handed->at(last) == nullptr || handed->at(last)->isDeleted())
        << "a deleted row was made a fault that never loads";
    ASSERT_NE(handed->at(last - 1), nullptr);
    EXPECT_FALSE(handed->at(last - 1)->isDeleted());
}

// Few IDs are handed over within the call; a newer list drops an older one's hand-over, and so does dropping the
// maker.
TEST_F(ObjectsInTurnsTest, FewInTheCallNewerOrDroppedMakersHandNothingOver)
{
    const QVector<ObjectID> ids = storedItems(int(PTObjectsInTurns::ObjectsPerSlice + 1));
    int older = 0;
    QVector<ManagedObject*> few;
    {
        PTObjectsInTurns made;
        made.make(ids, [&older](QVector<ManagedObject*>&) { ++older; });
        made.make(ids.mid(0, 3), [&few](QVector<ManagedObject*>& objects) { few = objects; });
        ASSERT_EQ(few.size(), 3);
        EXPECT_EQ(few[2]->objectID(), ids[2]);
        made.make(ids, [&older](QVector<ManagedObject*>&) { ++older; });
    }
    pt::test::runMainQueueFor(200);
    EXPECT_EQ(older, 0);
}

} // namespace

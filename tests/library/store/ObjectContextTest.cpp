// Contexts: identity, faults, relationships with their inverses, nullify on delete, change tracking,
// observation, refresh and reset.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace pt::store;
using pt::test::fetchNames;
using pt::test::makeObject;
using pt::test::queryStore;
using pt::test::TestStore;

namespace {

// Fetches the entity's objects by name and returns the first one. Returns nullptr if the fetch
// fails or finds nothing.
ManagedObject* first(ObjectContext& context, const QString& entity, const QString& name)
{
    FetchRequest request;
    request.entityName = entity;
    request.predicate = *Predicate::parse("name=%@", {name});
    auto result = context.fetch(request);
    return result && !result->isEmpty() ? result->front() : nullptr;
}

} // namespace

TEST(ObjectContextTest, ObjectsAreUniquedFaultedAndLoadedOnAccess)
{
    TestStore store;
    auto seed = store.worker();
    auto* set = makeObject(*seed, "PTCollection", "Set");
    for (int i = 0; i < 3; ++i)
        makeObject(*seed, "PTItem", QString::number(i))->setToOne("collection", set);
    ASSERT_TRUE(seed->save());
    const ObjectID setID = set->objectID();

    auto context = store.worker();
    // objectWithID hands back a fault without reading the row.
    ManagedObject* fault = context->objectWithID(setID);
    EXPECT_TRUE(fault->isFault());
    // Reading a value fires the fault and loads the object.
    EXPECT_EQ(fault->value("name").toString(), "Set");
    EXPECT_FALSE(fault->isFault());
    const auto members = fault->toMany("items");
    ASSERT_EQ(members.size(), 3);
    for (ManagedObject* item : members)
        EXPECT_EQ(item->toOne("collection"), fault);
    // A fetch returns that same registered object rather than a new one.
    EXPECT_EQ(first(*context, "PTCollection", "Set"), fault);
}

// A long list reads a few values of each object without loading any; unsaved changes, the context's own or
// pushed into its parent, still show, as in fetch().
TEST(ObjectContextTest, FetchedValuesLeaveObjectsFaultsAndFollowUnsavedChanges)
{
    TestStore store;
    auto seed = store.worker();
    auto* set = makeObject(*seed, "PTCollection", "Set");
    auto* other = makeObject(*seed, "PTCollection", "Other");
    for (const char* name : {"b", "a", "c"})
        makeObject(*seed, "PTItem", name)->setToOne("collection", set);
    makeObject(*seed, "PTItem", "elsewhere")->setToOne("collection", other);
    ASSERT_TRUE(seed->save());

    // Contexts as the application stacks them: the one read is the child of another.
    auto parent = store.worker();
    // A child of another context, so its reads have to combine the store with the parent's pending
    // changes.
    auto context = std::make_shared<ObjectContext>(ObjectContext::Kind::Confinement, parent);
    // Only Set's items match; the "elsewhere" item in Other must never appear.
    FetchRequest request{"PTItem", Predicate::in("collection", {set->objectID()}), {}, {}, true, true};
    // Text comes as strings, or as UTF-8 bytes for a caller that only compares it: the same either way.
    const auto read = [&](ObjectContext& reader) {
        QStringList seen;
        auto values = reader.fetchValues(request, {"name"}, {"collection"});
        auto bytes = reader.fetchValues(request, {"name"}, {"collection"}, ObjectContext::Text::Utf8);
        EXPECT_TRUE(values && bytes);
        if (!values || !bytes)
            return seen;
        EXPECT_EQ(values->objects, bytes->objects);
        for (qsizetype i = 0; i < values->objects.size(); ++i) {
            EXPECT_EQ(values->objects[i]->value("name"), values->attribute(i, 0));
            EXPECT_EQ(values->target(i, 0), reader.objectWithID(set->objectID()));
            // In Utf8 mode the text comes back as a QByteArray holding the string's UTF-8 bytes.
            EXPECT_EQ(bytes->attribute(i, 0).typeId(), QMetaType::QByteArray);
            EXPECT_EQ(bytes->attribute(i, 0).toByteArray(), values->attribute(i, 0).toString().toUtf8());
            seen << values->attribute(i, 0).toString();
        }
        seen.sort();
        return seen;
    };
    // This first read comes before read() so the objects can be checked while they are still
    // faults, before anything has fired them.
    auto values = context->fetchValues(request, {"name"}, {"collection"});
    ASSERT_TRUE(values);
    ASSERT_EQ(values->objects.size(), 3);
    for (ManagedObject* object : std::as_const(values->objects))
        EXPECT_TRUE(object->isFault());
    EXPECT_EQ(read(*context), (QStringList{"a", "b", "c"}));

    // A non-ASCII name, so the UTF-8 bytes differ from a Latin-1 reading.
    first(*context, "PTItem", "a")->setValue("name", QString("renamed \u00e9"));
    context->deleteObject(first(*context, "PTItem", "b"));
    makeObject(*context, "PTItem", "new")->setToOne("collection", context->objectWithID(set->objectID()));
    // The rename, the deletion and the insert are all unsaved, yet fetchValues shows them.
    EXPECT_EQ(read(*context), (QStringList{"c", "new", "renamed \u00e9"}));
    // Saving a child pushes its changes into the parent. A sibling under the same parent must then
    // see them.
    ASSERT_TRUE(context->save());
    ObjectContext sibling(ObjectContext::Kind::Confinement, parent);
    EXPECT_EQ(read(sibling), (QStringList{"c", "new", "renamed \u00e9"}));

    // An unknown attribute, or an attribute named where a relationship is expected, makes
    // fetchValues fail.
    EXPECT_FALSE(context->fetchValues(request, {"nothing"}, {}));
    EXPECT_FALSE(context->fetchValues(request, {}, {"name"}));
}

// A list of several batches is read on a worker while its objects are made: the objects come in the store's
// order, each with its own values, and an object already registered is the one handed out. A store that fails
// while reading is an error, not a wait.
TEST(ObjectContextTest, LongFetchedValuesKeepTheStoreOrderAndFailCleanly)
{
    TestStore store;
    auto seed = store.worker();
    auto* set = makeObject(*seed, "PTCollection", "Set");
    // Two full key batches plus 5 rows, so the read spans three batches.
    constexpr int Count = 2 * int(StoreCoordinator::KeyBatchSize) + 5;
    for (int i = 0; i < Count; ++i)
        makeObject(*seed, "PTItem", QString::number(i))->setToOne("collection", set);
    ASSERT_TRUE(seed->save());

    auto context = store.worker();
    FetchRequest request{"PTItem", Predicate::in("collection", {set->objectID()}), {}, {}, true, true};
    auto ids = context->fetchIDs(request);
    ASSERT_TRUE(ids);
    ASSERT_EQ(ids->size(), Count);
    // The first object of the second batch is registered beforehand, and fetchValues must hand out
    // that same object.
    ManagedObject* known = context->objectWithID(ids->at(StoreCoordinator::KeyBatchSize));
    auto values = context->fetchValues(request, {"name"}, {"collection"}, ObjectContext::Text::Utf8);
    ASSERT_TRUE(values);
    ASSERT_EQ(values->objects.size(), Count);
    ASSERT_EQ(values->attributes.size(), Count);
    for (qsizetype i = 0; i < Count; ++i) {
        // fetchValues keeps the store's order, as fetchIDs reports it.
        ASSERT_EQ(values->objects[i]->objectID(), ids->at(i)) << i;
        ASSERT_EQ(values->target(i, 0), context->objectWithID(set->objectID()));
    }
    EXPECT_EQ(values->objects[StoreCoordinator::KeyBatchSize], known);
    // Both edges of the first batch boundary and the first and last rows are checked.
    for (qsizetype i : {qsizetype(0), StoreCoordinator::KeyBatchSize - 1, StoreCoordinator::KeyBatchSize,
                        qsizetype(Count - 1)})
        EXPECT_EQ(values->attribute(i, 0).toByteArray(), values->objects[i]->value("name").toString().toUtf8()) << i;

    // After the coordinator is closed, a new context's fetchValues must return a failure rather
    // than block.
    ASSERT_TRUE(store.coordinator()->close());
    EXPECT_FALSE(store.worker()->fetchValues(request, {"name"}, {"collection"}));
}

TEST(ObjectContextTest, RelationshipsKeepTheirInversesInMemory)
{
    TestStore store;
    auto context = store.worker();
    auto* a = makeObject(*context, "PTCollection", "A");
    auto* b = makeObject(*context, "PTCollection", "B");
    auto* item = makeObject(*context, "PTItem", "item");
    // Adding to the to-many side sets the item's to-one inverse.
    a->addTo("items", item);
    EXPECT_EQ(item->toOne("collection"), a);
    EXPECT_EQ(a->toMany("items"), QVector<ManagedObject*>{item});
    // Moving the item to b removes it from a's list.
    item->setToOne("collection", b);
    EXPECT_TRUE(a->toMany("items").isEmpty());
    EXPECT_EQ(b->toMany("items"), QVector<ManagedObject*>{item});
    // Removing from b's list clears the item's to-one.
    b->removeFrom("items", item);
    EXPECT_EQ(item->toOne("collection"), nullptr);
    EXPECT_TRUE(b->toMany("items").isEmpty());
}

// A to-many list keeps its members in the order they joined, each once, as members leave from its start,
// middle and end and come back; a list read before a change keeps what it held.
TEST(ObjectContextTest, ToManyListsKeepTheirOrderAsMembersComeAndGo)
{
    TestStore store;
    auto context = store.worker();
    auto* set = makeObject(*context, "PTCollection", "Set");
    auto* other = makeObject(*context, "PTCollection", "Other");
    QVector<ManagedObject*> items;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        items << makeObject(*context, "PTItem", name);
        items.back()->setToOne("collection", set);
    }
    const QVector<ManagedObject*> before = set->toMany("items");
    ManagedObject *a = items[0], *b = items[1], *c = items[2], *d = items[3], *e = items[4], *f = items[5];
    // c leaves from the middle, a from the start and f from the end, leaving b, d, e.
    c->setToOne("collection", other);
    a->setToOne("collection", nullptr);
    f->setToOne("collection", nullptr);
    EXPECT_EQ(set->toMany("items"), (QVector<ManagedObject*>{b, d, e}));
    // d is already a member, so adding it again must not list it twice.
    set->addTo("items", d);
    // c and a rejoin at the end and e leaves, giving b, d, c, a.
    c->setToOne("collection", set);
    e->setToOne("collection", nullptr);
    a->setToOne("collection", set);
    EXPECT_EQ(set->toMany("items"), (QVector<ManagedObject*>{b, d, c, a}));
    EXPECT_EQ(other->toMany("items"), QVector<ManagedObject*>{});
    EXPECT_EQ(before, items);
    // Emptied from the front, the list never shows a member that left.
    for (ManagedObject* item : {b, d, c}) {
        item->setToOne("collection", nullptr);
        EXPECT_FALSE(set->toMany("items").contains(item));
    }
    EXPECT_EQ(set->toMany("items"), QVector<ManagedObject*>{a});
}

TEST(ObjectContextTest, DeletingASetGroupOrLicenceLeavesNoDanglingRelationship)
{
    TestStore store;
    {
        // The seeding context is released at the end of this block.
        auto seed = store.worker();
        auto* licence = makeObject(*seed, "PTLicence", "MIT");
        auto* parent = makeObject(*seed, "PTGroup", "Parent");
        auto* child = makeObject(*seed, "PTGroup", "Child");
        child->setToOne("group", parent);
        auto* set = makeObject(*seed, "PTCollection", "Set");
        set->setToOne("group", parent);
        set->setToOne("licence", licence);
        for (int i = 0; i < 4; ++i) {
            auto* item = makeObject(*seed, "PTItem", QString::number(i));
            item->setToOne("collection", set);
            item->setToOne("licence", licence);
        }
        ASSERT_TRUE(seed->save());
    }
    // One context holds some items loaded; the deleting context has never loaded them.
    auto observer = store.worker();
    // This context has item "0" and its collection loaded, so the merge below has in-memory links
    // to clear.
    ManagedObject* loadedItem = first(*observer, "PTItem", "0");
    ASSERT_TRUE(loadedItem->toOne("collection"));

    auto context = store.worker();
    context->deleteObject(first(*context, "PTCollection", "Set"));
    context->deleteObject(first(*context, "PTGroup", "Parent"));
    context->deleteObject(first(*context, "PTLicence", "MIT"));
    // In memory, at once.
    ManagedObject* item = first(*context, "PTItem", "1");
    // Deleting a collection, group or licence nullifies the links to it at once, in a context that
    // had not loaded the items before.
    EXPECT_EQ(item->toOne("collection"), nullptr);
    EXPECT_EQ(item->toOne("licence"), nullptr);
    EXPECT_EQ(first(*context, "PTGroup", "Child")->toOne("group"), nullptr);
    // All four items must read as unlinked, both through relationships and through a fetch.
    EXPECT_EQ(fetchNames(*context, "PTItem", "collection=nil").size(), 4);

    DidSave saved;
    auto token = context->onDidSave([&](const DidSave& didSave) { saved = didSave; });
    ASSERT_TRUE(context->save());
    // On disk.
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTItem WHERE collection IS NOT NULL OR licence IS NOT NULL"), "0");
    // The group's link is stored in a column named parent.
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTGroup WHERE parent IS NOT NULL"), "0");
    EXPECT_EQ(queryStore(store.path(), "PRAGMA foreign_key_check"), "");
    // 3 deleted rows (set, parent group, licence) and 5 updated rows: the four items plus the
    // child group.
    EXPECT_EQ(saved.deleted.size(), 3);
    EXPECT_EQ(saved.updated.size(), 5);

    // In another context, through the merge.
    observer->mergeChanges(saved);
    EXPECT_EQ(loadedItem->toOne("collection"), nullptr);
    EXPECT_EQ(loadedItem->toOne("licence"), nullptr);
}

TEST(ObjectContextTest, ChangesAreTrackedAndObservedPerKey)
{
    TestStore store;
    auto seed = store.worker();
    // The url is seeded so the later setValue below writes the same value back.
    makeObject(*seed, "PTLicence", "MIT")->setValue("url", "https://example.org");
    ASSERT_TRUE(seed->save());

    auto context = store.worker();
    ManagedObject* licence = first(*context, "PTLicence", "MIT");
    QStringList heard;
    auto token = context->observe(licence, "name", [&](ManagedObject*, const QString& key) { heard << key; });
    EXPECT_TRUE(licence->changedValues().isEmpty());
    licence->setValue("name", "Apache");
    // Writing the stored url again is not a change: only name appears in changedValues.
    licence->setValue("url", "https://example.org");
    EXPECT_EQ(licence->changedValues(), (QVariantMap{{"name", "Apache"}}));
    EXPECT_TRUE(licence->isUpdated());
    EXPECT_TRUE(context->hasChanges());
    EXPECT_EQ(heard, QStringList{"name"});

    // Setting the old value back leaves nothing to save.
    licence->setValue("name", "MIT");
    // With name set back to its stored value, neither the object nor the context reports anything
    // to save.
    EXPECT_FALSE(licence->isUpdated());
    EXPECT_FALSE(context->hasChanges());

    licence->setValue("name", "BSD");
    // Refreshing without merging discards the unsaved "BSD" and turns the object back into a fault
    // that reloads "MIT".
    context->refresh(licence, false);
    EXPECT_TRUE(licence->isFault());
    EXPECT_EQ(licence->value("name").toString(), "MIT");
    token.reset();
    licence->setValue("name", "GPL");
    // The count stays at three after the token is reset, so the change to "GPL" is not heard.
    EXPECT_EQ(heard.size(), 3);
}

// A fault that was never loaded holds nothing beyond its identity until it is first loaded, changed or observed:
// an observer taken then hears every later change, and a change rolled back reads as stored again.
TEST(ObjectContextTest, AnObjectObservedAsANeverLoadedFaultIsHeardThroughLoadsMergesAndRefreshes)
{
    TestStore store;
    auto seed = store.worker();
    ManagedObject* seedSet = makeObject(*seed, "PTCollection", "Set");
    ManagedObject* seedOther = makeObject(*seed, "PTCollection", "Other");
    ManagedObject* seedItem = makeObject(*seed, "PTItem", "a");
    seedItem->setToOne("collection", seedSet);
    ASSERT_TRUE(seed->save());

    auto context = store.worker();
    // A fault that has never been loaded, observed before anything reads it.
    ManagedObject* item = context->objectWithID(seedItem->objectID());
    ManagedObject* other = context->objectWithID(seedOther->objectID());
    ASSERT_TRUE(item->isFault());
    QStringList heard;
    const auto hear = [&](ManagedObject*, const QString& key) { heard << key; };
    auto name = context->observe(item, "name", hear);
    auto collection = context->observe(item, "collection", hear);

    // A change to a never-loaded fault still reaches its observer and is tracked against the
    // stored value.
    item->setValue("name", "b");
    EXPECT_EQ(heard, QStringList{"name"});
    EXPECT_EQ(item->changedValues(), (QVariantMap{{"name", "b"}}));

    // Another context moves it; the merge keeps the unsaved name over the stored one.
    DidSave moved;
    auto worker = store.worker();
    auto saved = worker->onDidSave([&](const DidSave& didSave) { moved = didSave; });
    worker->objectWithID(seedItem->objectID())->setToOne("collection", worker->objectWithID(seedOther->objectID()));
    ASSERT_TRUE(worker->save());
    // The merge notifies the collection observer and moves the item, but keeps the unsaved name
    // "b" over the stored "a".
    context->mergeChanges(moved);
    EXPECT_EQ(heard, (QStringList{"name", "collection"}));
    EXPECT_EQ(item->value("name").toString(), "b");
    EXPECT_EQ(item->toOne("collection"), other);

    // Refreshing drops the unsaved name. The reloaded fault reads the stored "a" and the merged
    // collection, with nothing left to save.
    context->refresh(item, false);
    EXPECT_TRUE(item->isFault());
    EXPECT_EQ(item->value("name").toString(), "a");
    EXPECT_EQ(item->toOne("collection"), other);
    EXPECT_FALSE(item->isUpdated());
    EXPECT_FALSE(context->hasChanges());
    // The observers survive the refresh and still hear later changes.
    item->setValue("name", "c");
    EXPECT_EQ(heard, (QStringList{"name", "collection", "name"}));
}

TEST(ObjectContextTest, TemporaryIdsBecomePermanentAndStillFindTheirObject)
{
    TestStore store;
    auto context = store.worker();
    ManagedObject* set = makeObject(*context, "PTCollection", "New");
    const ObjectID temporary = set->objectID();
    EXPECT_TRUE(temporary.isTemporary());
    // Temporary IDs have a URI of the entity followed by a segment starting with "t".
    EXPECT_TRUE(temporary.uriString().startsWith("x-ptstore:///PTCollection/t"));
    EXPECT_EQ(context->existingObjectWithID(temporary), set);
    ASSERT_TRUE(context->obtainPermanentIDs({set}));
    EXPECT_FALSE(set->objectID().isTemporary());
    // The old temporary ID still resolves to the same object after it becomes permanent.
    EXPECT_EQ(context->objectWithID(temporary), set);
    EXPECT_EQ(context->objectWithID(set->objectID()), set);
    // The row does not exist before the save.
    EXPECT_FALSE(store.coordinator()->exists(set->objectID()));
    ASSERT_TRUE(context->save());
    EXPECT_TRUE(store.coordinator()->exists(set->objectID()));
}

TEST(ObjectContextTest, AFailedSaveKeepsEveryChange)
{
    TestStore store;
    auto context = store.worker();
    makeObject(*context, "PTItem", "first");
    ASSERT_TRUE(context->save());

    // Another connection holds the write lock, so the save fails after its busy timeout.
    StoreCoordinator::Options options;
    // A short busy timeout, so the blocked save fails quickly instead of waiting.
    options.busyTimeoutMs = 50;
    // A second coordinator on the same file, so the save goes through its own connection.
    auto impatient = StoreCoordinator::open(store.path(), PTModel::current(), options);
    ASSERT_TRUE(impatient);
    auto worker = std::make_shared<ObjectContext>(ObjectContext::Kind::Confinement, *impatient);
    ManagedObject* item = first(*worker, "PTItem", "first");
    item->setValue("name", "renamed");
    ManagedObject* added = makeObject(*worker, "PTItem", "second");
    // The new object gets a permanent ID before the failed save, and it must stay inserted
    // afterwards.
    ASSERT_TRUE(worker->obtainPermanentIDs({added}));

    sqlite3* blocker = nullptr;
    sqlite3_open(store.path().toUtf8().constData(), &blocker);
    // BEGIN IMMEDIATE takes SQLite's write lock on this separate connection and keeps it until the
    // rollback below.
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(worker->save());
    EXPECT_TRUE(worker->hasChanges());
    EXPECT_TRUE(added->isInserted());
    sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);

    // Once the lock is released, the same context saves its kept changes unaltered.
    ASSERT_TRUE(worker->save());
    EXPECT_EQ(fetchNames(*store.worker(), "PTItem", "TRUEPREDICATE"), (QStringList{"renamed", "second"}));
}

TEST(ObjectContextTest, SortedFetchesOrderStoredAndPendingObjectsTogether)
{
    TestStore store;
    auto seed = store.worker();
    for (const char* name : {"beta", "Delta", "alpha"})
        makeObject(*seed, "PTGroup", name);
    ASSERT_TRUE(seed->save());
    auto context = store.worker();
    makeObject(*context, "PTGroup", "charlie");
    FetchRequest request;
    request.entityName = "PTGroup";
    // Case-insensitive ascending order puts the stored and the pending groups together: alpha,
    // beta, charlie, Delta.
    request.sort = {{"name", true, SortDescriptor::Comparison::CaseInsensitive}};
    const auto names = [&] {
        const auto groups = context->fetch(request);
        QStringList ordered;
        for (ManagedObject* group : *groups)
            ordered << group->value("name").toString();
        return ordered;
    };
    EXPECT_EQ(names(), (QStringList{"alpha", "beta", "charlie", "Delta"}));
    // Descending order with the default comparison and pending objects left out. Lowercase letters
    // sort above uppercase in byte order ('b' 98 > 'a' 97 > 'D' 68), so beta, alpha, Delta.
    request.sort = {{"name", false, SortDescriptor::Comparison::Default}};
    request.includesPendingChanges = false;
    EXPECT_EQ(names(), (QStringList{"beta", "alpha", "Delta"}));
}

TEST(ObjectContextTest, AKeyToARowDeletedMeanwhileIsSavedAsNil)
{
    TestStore store;
    auto seed = store.worker();
    ManagedObject* doomed = makeObject(*seed, "PTCollection", "Doomed");
    ASSERT_TRUE(seed->save());

    auto importer = store.worker();
    ManagedObject* set = importer->objectWithID(doomed->objectID());
    ManagedObject* item = makeObject(*importer, "PTItem", "late");
    // The item links to a collection that another context deletes before this one saves.
    item->setToOne("collection", set);

    auto remover = store.worker();
    remover->deleteObject(remover->objectWithID(doomed->objectID()));
    ASSERT_TRUE(remover->save());

    // The save succeeds (a dangling key would fail every later save) and the item reads as unlinked.
    ASSERT_TRUE(importer->save());
    // After the save, the item reads as unlinked in memory and stores NULL, with no broken foreign
    // key.
    EXPECT_EQ(item->toOne("collection"), nullptr);
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTItem WHERE collection IS NULL"), "1");
    EXPECT_EQ(queryStore(store.path(), "PRAGMA foreign_key_check"), "");
}

// The importers' record of links: recorded by object ID in one context, possibly from many threads, applied in
// another with both sides set; links that would damage the tree are dropped.
#include "StoreTestSupport.h"

#include "library/bundle/PTImporter2Relations.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/entities/PTLicence.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace pt::store;
using pt::test::makeObject;
using pt::test::TestStore;

namespace {

// Objects made and stored in a context of their own, then looked at in another, as an importer's batches do.
class PTImporter2RelationsTest : public ::testing::Test {
protected:
    ObjectID make(const QString& entity, const QString& name)
    {
        ManagedObject* object = makeObject(*seed, entity, name);
        EXPECT_TRUE(seed->obtainPermanentIDs({object}));
        return object->objectID();
    }
    void store() { ASSERT_TRUE(seed->save()); }
    template <class T>
    T* in(ObjectContext& context, const ObjectID& id)
    {
        return dynamic_cast<T*>(context.existingObjectWithID(id));
    }

    TestStore db;
    std::shared_ptr<ObjectContext> seed = db.worker();
};

TEST_F(PTImporter2RelationsTest, EveryTypeSetsBothSidesAndIsStored)
{
    const ObjectID parent = make(PTGroup::EntityName, "Parent");
    const ObjectID group = make(PTGroup::EntityName, "Group");
    const ObjectID set = make(PTCollection::EntityName, "Set");
    const ObjectID item = make(PTItem::EntityName, "Item");
    const ObjectID licence = make(PTLicence::EntityName, "MIT");
    store();

    PTImporter2Relations relations;
    relations.addRelationshipBetween(set, group, PTImporter2Relations::SetToGroup);
    relations.addRelationshipBetween(group, parent, PTImporter2Relations::GroupToParentGroup);
    relations.addRelationshipBetween(item, set, PTImporter2Relations::ItemToSet);
    relations.addRelationshipBetween(item, licence, PTImporter2Relations::ItemToLicence);
    relations.addRelationshipBetween(set, licence, PTImporter2Relations::SetToLicence);
    auto context = db.worker();
    relations.propagateRelationshipsIntoContext(*context);

    EXPECT_EQ(in<PTCollection>(*context, set)->group(), in<PTGroup>(*context, group));
    EXPECT_EQ(in<PTGroup>(*context, group)->sets(), QVector<PTCollection*>{in<PTCollection>(*context, set)});
    EXPECT_EQ(in<PTGroup>(*context, group)->group(), in<PTGroup>(*context, parent));
    EXPECT_EQ(in<PTGroup>(*context, parent)->groups(), QVector<PTGroup*>{in<PTGroup>(*context, group)});
    EXPECT_EQ(in<PTItem>(*context, item)->collection(), in<PTCollection>(*context, set));
    EXPECT_EQ(in<PTCollection>(*context, set)->items(), QVector<PTItem*>{in<PTItem>(*context, item)});
    EXPECT_EQ(in<PTItem>(*context, item)->licence(), in<PTLicence>(*context, licence));
    EXPECT_EQ(in<PTCollection>(*context, set)->licence(), in<PTLicence>(*context, licence));
    EXPECT_EQ(in<PTLicence>(*context, licence)->items(), QVector<PTItem*>{in<PTItem>(*context, item)});
    EXPECT_EQ(in<PTLicence>(*context, licence)->collections(), QVector<PTCollection*>{in<PTCollection>(*context, set)});
    ASSERT_TRUE(context->save());

    auto reread = db.worker();
    EXPECT_EQ(in<PTItem>(*reread, item)->collection()->name(), "Set");
    EXPECT_EQ(in<PTGroup>(*reread, group)->group()->name(), "Parent");
}

// A bundle is outside input: its links may name a group below itself, objects of the wrong kind, objects that are
// gone, or kinds of link there are none of. None of them changes anything; the sound links beside them still apply.
TEST_F(PTImporter2RelationsTest, LinksThatWouldDamageTheTreeChangeNothing)
{
    const ObjectID top = make(PTGroup::EntityName, "Top");
    const ObjectID middle = make(PTGroup::EntityName, "Middle");
    const ObjectID set = make(PTCollection::EntityName, "Set");
    const ObjectID item = make(PTItem::EntityName, "Item");
    const ObjectID gone = make(PTCollection::EntityName, "Gone");
    store();
    seed->deleteObject(seed->existingObjectWithID(gone));
    store();

    PTImporter2Relations relations;
    relations.addRelationshipBetween(middle, top, PTImporter2Relations::GroupToParentGroup);
    relations.addRelationshipBetween(top, middle, PTImporter2Relations::GroupToParentGroup); // a loop
    relations.addRelationshipBetween(top, top, PTImporter2Relations::GroupToParentGroup);    // itself
    relations.addRelationshipBetween(item, top, PTImporter2Relations::ItemToSet);            // not a set
    relations.addRelationshipBetween(set, item, PTImporter2Relations::SetToGroup);           // not a group
    relations.addRelationshipBetween(item, gone, PTImporter2Relations::ItemToSet);           // gone
    relations.addRelationshipBetween(item, set, PTImporter2Relations::Type(7));              // no such link
    relations.addRelationshipBetween(item, ObjectID(), PTImporter2Relations::ItemToSet);     // half a pair
    auto context = db.worker();
    relations.propagateRelationshipsIntoContext(*context);

    EXPECT_EQ(in<PTGroup>(*context, middle)->group(), in<PTGroup>(*context, top));
    EXPECT_EQ(in<PTGroup>(*context, top)->group(), nullptr);
    EXPECT_EQ(in<PTItem>(*context, item)->collection(), nullptr);
    EXPECT_EQ(in<PTCollection>(*context, set)->group(), nullptr);
    EXPECT_TRUE(in<PTCollection>(*context, set)->items().isEmpty());
    EXPECT_TRUE(context->save());
}

// Loops of any length are broken where the link recorded last closes them, as linking one by one would break them,
// whether they run through links of the bundle alone or through a parent stored already; what hangs below a loop
// stays where its links put it.
TEST_F(PTImporter2RelationsTest, LoopsAreBrokenAtTheLinkRecordedLast)
{
    struct Case {
        const char* name;
        // Links of group to parent, in the order recorded.
        std::vector<std::pair<char, char>> links;
        // The parent of each of the groups a..e afterwards ('-' for the top level); e is stored in a.
        const char* parents;
    };
    const Case cases[] = {
        {"a long loop", {{'a', 'b'}, {'b', 'c'}, {'c', 'd'}, {'d', 'a'}}, "bcd-a"},
        {"closed by a link in the middle of the loop", {{'c', 'd'}, {'d', 'a'}, {'a', 'b'}, {'b', 'c'}}, "b-daa"},
        {"through a stored parent", {{'a', 'e'}}, "----a"},
        {"two loops", {{'a', 'b'}, {'b', 'a'}, {'c', 'd'}, {'d', 'c'}}, "b-d-a"},
        {"a chain below a loop", {{'e', 'a'}, {'a', 'b'}, {'b', 'a'}}, "b---a"},
        {"the later of two links of a group", {{'a', 'b'}, {'b', 'c'}, {'a', 'c'}}, "cc--a"},
        {"itself", {{'a', 'a'}, {'b', 'a'}}, "-a--a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<char, ObjectID> ids;
        for (char name = 'a'; name <= 'e'; ++name)
            ids[name] = make(PTGroup::EntityName, QString(QChar(name)));
        in<PTGroup>(*seed, ids['e'])->setGroup(in<PTGroup>(*seed, ids['a']));
        store();

        PTImporter2Relations relations;
        for (const auto& [group, parent] : c.links)
            relations.addRelationshipBetween(ids[group], ids[parent], PTImporter2Relations::GroupToParentGroup);
        auto context = db.worker();
        relations.propagateRelationshipsIntoContext(*context);
        std::string parents;
        for (char name = 'a'; name <= 'e'; ++name) {
            PTGroup* parent = in<PTGroup>(*context, ids[name])->group();
            parents += parent ? parent->name().toStdString() : "-";
        }
        EXPECT_EQ(parents, c.parents);
        EXPECT_TRUE(context->save());
    }
}

// Workers record side by side; every pair they record is applied.
TEST_F(PTImporter2RelationsTest, RecordsFromManyThreadsAreAllApplied)
{
    constexpr int Threads = 8;
    constexpr int ItemsPerThread = 200;
    const ObjectID set = make(PTCollection::EntityName, "Set");
    std::vector<QVector<ObjectID>> items(Threads);
    for (int t = 0; t < Threads; ++t)
        for (int i = 0; i < ItemsPerThread; ++i)
            items[size_t(t)].append(make(PTItem::EntityName, QStringLiteral("%1-%2").arg(t).arg(i)));
    store();

    PTImporter2Relations relations;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([&relations, &items, &set, t] {
            for (const ObjectID& item : items[size_t(t)])
                relations.addRelationshipBetween(item, set, PTImporter2Relations::ItemToSet);
        });
    for (std::thread& worker : workers)
        worker.join();
    auto context = db.worker();
    relations.propagateRelationshipsIntoContext(*context);
    EXPECT_EQ(in<PTCollection>(*context, set)->items().size(), Threads * ItemsPerThread);
}

} // namespace

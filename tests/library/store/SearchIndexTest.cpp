// Searches of the store's search columns through its trigram index: the same answers as comparing every row,
// kept in step by saves, and built for a store that was made without it.
#include "StoreTestSupport.h"

#include "platform/store/SearchStatistics.h"
#include "platform/store/SqliteDatabase.h"
#include "platform/store/TextFold.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pt::store;
using pt::test::fetchNames;
using pt::test::makeObject;
using pt::test::queryStore;

namespace {

const QString SearchTemplate = QStringLiteral(
    "nameNormalized CONTAINS[cd] %@ OR tagsStringNormalized CONTAINS[cd] %@ OR informativeTextNormalized CONTAINS[cd] %@");

class SearchIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto seed = store.worker();
        item(*seed, "home", "Home", "house,building", "");
        item(*seed, "cafe", "Café Crème", "drink", "A cup of coffee");
        item(*seed, "percent", "50% off", "sale", "");
        item(*seed, "quote", "say \"hi\"", "", "");
        item(*seed, "under", "snake_case", "", "");
        item(*seed, "wide", "ＡＢＣ wide", "", "");
        item(*seed, "note", "plain", "", "Homework note");
        item(*seed, "scattered", "abcx", "bcab", "");
        ASSERT_TRUE(seed->save());
    }

    static void item(ObjectContext& context, const char* name, const QString& title, const QString& tags,
                     const QString& text)
    {
        ManagedObject* object = makeObject(context, "PTItem", name);
        object->setValue("nameNormalized", foldWidthCaseAndDiacritics(title));
        object->setValue("tagsStringNormalized", foldWidthCaseAndDiacritics(tags));
        object->setValue("informativeTextNormalized", foldWidthCaseAndDiacritics(text));
    }

    QStringList search(const QString& term)
    {
        auto context = store.worker();
        return fetchNames(*context, "PTItem", SearchTemplate, {term, term, term});
    }

    pt::test::TestStore store;
};

TEST_F(SearchIndexTest, FindsExactlyTheRowsHoldingTheText)
{
    const struct {
        QString term;
        QStringList names;
    } cases[] = {
        {"hom", {"home", "note"}},          // served by the index, in the name and in the description
        {"HOMEWORK", {"note"}},
        {"creme", {"cafe"}},                // accents folded on both sides
        {"café", {"cafe"}},
        {"abc", {"scattered", "wide"}},     // width folded
        {"ho", {"home", "note"}},           // too short for trigrams: compared row by row
        {"e", {"cafe", "home", "note", "percent", "under", "wide"}},
        {"50%", {"percent"}},               // pattern characters are plain text
        {"0% o", {"percent"}},
        {"e_c", {"under"}},
        {"\"hi\"", {"quote"}},
        {"house,b", {"home"}},
        {"cup of", {"cafe"}},
        {"homes", {}},
        {"abca", {}},                       // every trigram of it, but never in a row
        {"bcab", {"scattered"}},
        {"", {"cafe", "home", "note", "percent", "quote", "scattered", "under", "wide"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search(c.term), c.names) << c.term.toStdString();
}

TEST_F(SearchIndexTest, TermsCombinedWithOtherConditions)
{
    auto context = store.worker();
    EXPECT_EQ(fetchNames(*context, "PTItem", "(" + SearchTemplate + ") AND (" + SearchTemplate + ")",
                         {QString("hom"), QString("hom"), QString("hom"), QString("work"), QString("work"), QString("work")}),
              QStringList{"note"});
    EXPECT_EQ(fetchNames(*context, "PTItem", "collection!=nil AND nameNormalized CONTAINS[cd] %@", {QString("home")}),
              QStringList{});
}

// Past a hundred rows searches go by counted trigrams: only the rarest trigram of each text is looked up, the
// comparison does the rest, and the texts are compared rarest first whatever order they came in.
TEST_F(SearchIndexTest, SearchesOfALargerStoreFindWhatComparingEveryRowFinds)
{
    const auto addItems = [&](int first, int count) {
        auto context = store.worker();
        for (int n = first; n < first + count; ++n)
            item(*context, qPrintable(QStringLiteral("i%1").arg(n)), QStringLiteral("Studio%1 Outline").arg(n % 60),
                 n % 2 ? QStringLiteral("line") : QStringLiteral("line,box"),
                 // Trigrams of the words searched for, without the words; later rows have a word of their own.
                 n % 7 ? QStringLiteral("drawn for the o17 pack") : QStringLiteral("arrow left ou tl zebra").left(n < 600 ? 16 : 22));
        ASSERT_TRUE(context->save());
    };
    const auto everyRow = [&](const QStringList& terms) {
        auto context = store.worker();
        const auto objects = context->fetch({"PTItem", Predicate()});
        QStringList names;
        for (ManagedObject* object : *objects) {
            const QString text = object->value("nameNormalized").toString() + u'\n'
                + object->value("tagsStringNormalized").toString() + u'\n'
                + object->value("informativeTextNormalized").toString();
            if (std::all_of(terms.begin(), terms.end(), [&](const QString& term) { return text.contains(term); }))
                names << object->value("name").toString();
        }
        names.sort();
        return names;
    };
    const auto searchAll = [&](const QStringList& terms) {
        QStringList parts;
        QVector<PredicateArgument> arguments;
        for (const QString& term : terms) {
            parts << "(" + SearchTemplate + ")";
            arguments << term << term << term;
        }
        auto context = store.worker();
        return fetchNames(*context, "PTItem", "collection=nil AND " + parts.join(" AND "), arguments);
    };
    const QList<QStringList> searches{
        {"studio17"}, {"o17"}, {"studio1"}, {"outline"}, {"box", "line"}, {"line", "box"}, {"studio17", "box"},
        {"box", "studio17", "outline"}, {"arrow", "outline"}, {"tl"}, {"tl", "studio5"}, {"studio99"},
        {"zebra"}, {"zebra", "studio17"},
    };
    addItems(0, 600);
    for (const QStringList& terms : searches)
        EXPECT_EQ(searchAll(terms), everyRow(terms)) << terms.join(' ').toStdString();
    // A text under an OR is looked up on its own.
    QStringList studioOrHouse = everyRow({"studio17 "}) << "home";
    studioOrHouse.sort();
    auto context = store.worker();
    EXPECT_EQ(fetchNames(*context, "PTItem", "nameNormalized CONTAINS[cd] %@ OR tagsStringNormalized CONTAINS[cd] %@",
                         {QString("studio17 "), QString("house")}),
              studioOrHouse);

    // Rows the counts never saw, then so many that they are counted again.
    for (const int count : {150, 1200}) {
        addItems(int(everyRow({}).size()), count);
        for (const QStringList& terms : searches)
            EXPECT_EQ(searchAll(terms), everyRow(terms)) << terms.join(' ').toStdString();
    }
}

// Of an AND of texts, the statement compares the rarest first, whatever order the search gave them in: the rows
// it rules out then skip the other comparisons. The answers are the same either way; only the order shows it.
TEST_F(SearchIndexTest, AnAndComparesTheRarestTextFirst)
{
    {
        auto context = store.worker();
        for (int n = 0; n < 600; ++n)
            item(*context, qPrintable(QStringLiteral("i%1").arg(n)), QStringLiteral("Studio%1 Outline").arg(n % 60),
                 "", "");
        ASSERT_TRUE(context->save());
    }
    const EntityDescription* entity = store.coordinator()->model().entity("PTItem");
    ASSERT_NE(entity, nullptr);
    auto db = SqliteDatabase::open(store.path(), true);
    ASSERT_TRUE(db) << db.error().localizedDescription().toStdString();
    auto statistics = SearchStatistics::sample(**db, *entity);
    ASSERT_TRUE(statistics);
    const QString common = QStringLiteral("outline"), rare = QStringLiteral("studio17");
    for (const QStringList& order : {QStringList{common, rare}, QStringList{rare, common}}) {
        SCOPED_TRACE(order.join(' ').toStdString());
        auto predicate = Predicate::parse("nameNormalized CONTAINS[cd] %@ AND nameNormalized CONTAINS[cd] %@",
                                          {order[0], order[1]});
        ASSERT_TRUE(predicate);
        QString sql;
        QVector<QVariant> bindings;
        ASSERT_TRUE(predicate->toSql(*entity, sql, bindings, &*statistics));
        const auto comparedAt = [&](const QString& text) {
            for (int i = 1; i < bindings.size(); ++i) // the first is the index's look-up
                if (bindings[i].toString().contains(text))
                    return i;
            return -1;
        };
        ASSERT_GT(comparedAt(common), 0);
        EXPECT_LT(comparedAt(rare), comparedAt(common)) << sql.toStdString();
    }
}

// FTS5 compares the index with the table's rows: a row indexed twice or never fails it.
void expectIndexMatchesRows(const QString& path)
{
    queryStore(path, "INSERT INTO PTItem_search(PTItem_search) VALUES('integrity-check')");
}

TEST_F(SearchIndexTest, SavesKeepTheIndexInStep)
{
    auto context = store.worker();
    // A batch of new items, one of them changed again and another deleted before the save.
    QVector<ManagedObject*> added;
    for (int n = 0; n < 5; ++n)
        added << makeObject(*context, "PTItem", QStringLiteral("added%1").arg(n));
    for (ManagedObject* object : added)
        object->setValue("nameNormalized", QString("rooftop ") + object->value("name").toString());
    ASSERT_TRUE(context->save());
    added[1]->setValue("tagsStringNormalized", QString("chimney"));
    context->deleteObject(added[2]);
    ASSERT_TRUE(context->save());
    EXPECT_EQ(search("rooftop").size(), 4);
    EXPECT_EQ(search("chimney"), QStringList{"added1"});
    expectIndexMatchesRows(store.path());

    ManagedObject* home = context->fetch({"PTItem", *Predicate::parse("name=%@", {QString("home")})})->front();
    home->setValue("nameNormalized", QString("garage"));
    ASSERT_TRUE(context->save());
    EXPECT_EQ(search("home"), QStringList{"note"});
    EXPECT_EQ(search("garage"), QStringList{"home"});
    EXPECT_EQ(search("house"), QStringList{"home"});

    home->setValue("width", 24); // not a search column
    ASSERT_TRUE(context->save());
    EXPECT_EQ(search("garage"), QStringList{"home"});

    context->deleteObject(home);
    ASSERT_TRUE(context->save());
    EXPECT_EQ(search("garage"), QStringList{});
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTItem_search WHERE PTItem_search MATCH '\"gar\" AND \"age\"'"), "0");
    expectIndexMatchesRows(store.path());
}

// Rows leave a batch per statement: a save deleting more than a batch, the last one short, with a row another
// context deleted first, takes every row and its terms out and nothing else.
TEST_F(SearchIndexTest, ALargeDeletionLeavesTheIndexInStep)
{
    auto seed = store.worker();
    QVector<ManagedObject*> made;
    for (int n = 0; n < 1201; ++n) {
        made << makeObject(*seed, "PTItem", QStringLiteral("bulk%1").arg(n));
        made.back()->setValue("nameNormalized", QStringLiteral("skylight %1").arg(n));
    }
    ASSERT_TRUE(seed->save());
    QVector<ObjectID> bulk;
    for (ManagedObject* object : made)
        bulk << object->objectID();

    auto remover = store.worker();
    auto other = store.worker();
    other->deleteObject(other->objectWithID(bulk[600]));
    ASSERT_TRUE(other->save());
    for (const ObjectID& id : bulk)
        remover->deleteObject(remover->objectWithID(id));
    ASSERT_TRUE(remover->save());

    EXPECT_EQ(search("skylight"), QStringList{});
    EXPECT_EQ(search("house"), QStringList{"home"});
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTItem"), "8");
    expectIndexMatchesRows(store.path());
}

TEST_F(SearchIndexTest, AStoreMadeWithoutTheIndexGetsItWhenOpened)
{
    store.close();
    for (const char* statement : {"DROP TRIGGER PTItem_search_delete", "DROP TRIGGER PTItem_search_update",
                                  "DROP TABLE PTItem_search"})
        queryStore(store.path(), statement);
    ASSERT_EQ(queryStore(store.path(), "SELECT count(*) FROM sqlite_master WHERE name LIKE 'PTItem_search%'"), "0");

    store.reopen();
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM sqlite_master WHERE name LIKE 'PTItem_search%' AND type='trigger'"), "2");
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM PTItem_search WHERE PTItem_search MATCH '\"ewo\"'"), "1");
    EXPECT_EQ(search("homew"), QStringList{"note"});
}

TEST_F(SearchIndexTest, AnIndexKeptByAnInsertTriggerIsTakenOverByTheStoreWrites)
{
    store.close();
    queryStore(store.path(), "CREATE TRIGGER PTItem_search_insert AFTER INSERT ON PTItem BEGIN INSERT INTO "
                             "PTItem_search(rowid, nameNormalized, tagsStringNormalized, informativeTextNormalized) "
                             "VALUES(new.pk, new.nameNormalized, new.tagsStringNormalized, new.informativeTextNormalized); END");
    store.reopen();
    EXPECT_EQ(queryStore(store.path(), "SELECT count(*) FROM sqlite_master WHERE name = 'PTItem_search_insert'"), "0");

    auto context = store.worker();
    item(*context, "attic", "Attic", "", "");
    ASSERT_TRUE(context->save());
    EXPECT_EQ(search("attic"), QStringList{"attic"});
    expectIndexMatchesRows(store.path());
}

} // namespace

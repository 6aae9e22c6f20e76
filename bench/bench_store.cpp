// The object store against the bare sqlite3 C API running the same SQL: the ratio of each pair is the store's
// overhead (aim: within 1.5x). Run with --benchmark_filter=Store to see the pairs side by side.
#include "library/entities/PTModel.h"
#include "platform/store/ObjectContext.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace pt::store;

namespace {

// ItemCount over SetSize gives the 10 sets, and ItemCount over BatchSize gives the 100 saves of
// the insert benchmarks.
constexpr int ItemCount = 100000;
constexpr int SetSize = 10000;
constexpr int BatchSize = 1000;

// Item i is named from words[i % 10] and words[(i / 10) % 10], so each of the 100 word pairs comes
// back every 100 items and every search term has many matches.
const QStringList words{"arrow", "left", "home", "user", "mail", "star", "heart", "cloud", "file", "folder"};

// One item's text values, computed ahead so that neither insert benchmark times string building.
struct ItemValues {
    QString name;
    QString normalized;
    QString tags;
};

// Built once, on the first call, and kept for the process. For i = 123 the name is "user home
// 123", stored upper-cased as the name and as it stands as the normalized name, with tags
// "tag23,common" because 123 % 50 is 23.
const QVector<ItemValues>& itemValues()
{
    static const QVector<ItemValues> values = [] {
        QVector<ItemValues> list;
        list.reserve(ItemCount);
        for (int i = 0; i < ItemCount; ++i) {
            // The first arg fills %1 and %2 with the two words, and the chained arg(i) fills the
            // %3 left over.
            const QString name = QStringLiteral("%1 %2 %3").arg(words[i % 10], words[(i / 10) % 10]).arg(i);
            list.append({name.toUpper(), name, QStringLiteral("tag%1,common").arg(i % 50)});
        }
        return list;
    }();
    return values;
}

// The order is the bind order of the bare insert: pk is position 1, opt is the literal 1, name is
// 2, and so on up to licence at 18. In a SELECT of these columns, licence is column index 18.
const QString itemColumns = QStringLiteral(
    "pk, opt, name, nameNormalized, tagsString, tagsStringNormalized, informativeText, informativeTextNormalized, "
    "newFileName, originalFileName, unicode, type, width, height, date, location, info, collection, licence");

// SQLITE_TRANSIENT makes sqlite take its own copy, which is needed because the UTF-8 bytes are a
// local that ends when this returns.
void bindText(sqlite3_stmt* statement, int position, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Opens an existing file only, without SQLITE_OPEN_CREATE, and sets WAL, NORMAL sync and foreign
// keys for the bare side.
sqlite3* openBare(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", nullptr, nullptr,
                 nullptr);
    return db;
}

// Reads every column of the current row, as an application would.
int readRow(sqlite3_stmt* statement)
{
    // Text is decoded into QString so the bare side pays for conversion as the store would. The
    // sum of lengths and numbers is returned so that callers can hand it to DoNotOptimize.
    int size = 0;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        switch (sqlite3_column_type(statement, i)) {
        case SQLITE_TEXT:
            size += int(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                          sqlite3_column_bytes(statement, i)).size());
            break;
        case SQLITE_FLOAT:
            size += int(sqlite3_column_double(statement, i));
            break;
        default:
            size += int(sqlite3_column_int64(statement, i));
        }
    }
    return size;
}

// Two saves of setup come first: one licence and ten sets. After that come 100 batches of 1,000
// items, each saved on its own. Any failed item save aborts the run.
void insertThroughContext(const std::shared_ptr<StoreCoordinator>& coordinator)
{
    ObjectContext context(ObjectContext::Kind::Confinement, coordinator);
    ManagedObject* licence = context.insert("PTLicence");
    licence->setValue("name", "MIT");
    QVector<ObjectID> sets;
    for (int s = 0; s < ItemCount / SetSize; ++s) {
        ManagedObject* set = context.insert("PTCollection");
        set->setValue("name", QStringLiteral("Set %1").arg(s));
        set->setToOne("licence", licence);
        // The ID is made permanent before it is kept, so that the later lookups by ID find the
        // saved set.
        context.obtainPermanentIDs({set});
        sets.append(set->objectID());
    }
    context.save();
    const ObjectID licenceID = licence->objectID();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto& values = itemValues();
    for (int batch = 0; batch < ItemCount / BatchSize; ++batch) {
        // The reset before each batch keeps the context at one batch of objects. The set and
        // licence are looked up again by ID, so each batch works on objects of this context. For
        // batch 23, 23 * 1000 / 10000 is 2, so that batch goes to the third set.
        context.reset();
        ManagedObject* set = context.objectWithID(sets[batch * BatchSize / SetSize]);
        ManagedObject* itemLicence = context.objectWithID(licenceID);
        for (int i = batch * BatchSize; i < (batch + 1) * BatchSize; ++i) {
            // Keys and values as the typed setters pass them: constant strings, 64-bit integers.
            ManagedObject* item = context.insert(QStringLiteral("PTItem"));
            item->setValue(QStringLiteral("name"), values[i].name);
            item->setValue(QStringLiteral("nameNormalized"), values[i].normalized);
            item->setValue(QStringLiteral("tagsString"), values[i].tags);
            item->setValue(QStringLiteral("tagsStringNormalized"), values[i].tags);
            item->setValue(QStringLiteral("type"), qint64(0));
            item->setValue(QStringLiteral("width"), qint64(24));
            item->setValue(QStringLiteral("height"), qint64(24));
            item->setValue(QStringLiteral("date"), now);
            item->setToOne(QStringLiteral("collection"), set);
            item->setToOne(QStringLiteral("licence"), itemLicence);
        }
        if (!context.save())
            std::abort();
    }
}

// A store of 100,000 items in ten sets of 10,000, with licences, made once for the reading benchmarks.
struct SharedStore {
    // Fills a fresh store as the insert benchmark does, adds 20 groups and keeps the ID of "Set 3"
    // for the fetch benchmarks. Built on the first call to sharedStore, outside any timed loop.
    SharedStore()
    {
        path = dir.filePath("Rorev.db");
        coordinator = *StoreCoordinator::open(path, PTModel::current());
        insertThroughContext(coordinator);
        ObjectContext context(ObjectContext::Kind::Confinement, coordinator);
        for (int g = 0; g < 20; ++g)
            context.insert("PTGroup")->setValue("name", QStringLiteral("Group %1").arg(g));
        context.save();
        FetchRequest request;
        request.entityName = "PTCollection";
        request.predicate = *Predicate::parse("name=%@", {QStringLiteral("Set 3")});
        // front() relies on the fetch finding the set that insertThroughContext named "Set 3".
        setID = context.fetch(request)->front()->objectID();
    }
    // Declared before path and coordinator so the folder exists before the store is opened in it.
    // It is removed with the static at exit.
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<StoreCoordinator> coordinator;
    ObjectID setID;
};

SharedStore& sharedStore()
{
    static SharedStore store;
    return store;
}

} // namespace

static void BM_Store_Insert100kInBatches(benchmark::State& state)
{
    // Builds the values before the timed loop, so the first iteration does not pay for them.
    itemValues();
    for (auto _ : state) {
        QTemporaryDir dir;
        // A new empty store each iteration, so each run inserts 100,000 items into an empty file.
        auto coordinator = *StoreCoordinator::open(dir.filePath("Rorev.db"), PTModel::current());
        insertThroughContext(coordinator);
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}
BENCHMARK(BM_Store_Insert100kInBatches)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_Sqlite_Insert100kInBatches(benchmark::State& state)
{
    const auto& values = itemValues();
    for (auto _ : state) {
        QTemporaryDir dir;
        // The same schema, made by the store, then filled through a bare connection.
        { auto made = StoreCoordinator::open(dir.filePath("Rorev.db"), PTModel::current()); }
        sqlite3* db = openBare(dir.filePath("Rorev.db"));
        // One licence with pk 1 and ten sets with pks 1 to 10, which the item rows below refer to.
        sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO PTLicence(pk, opt, name) VALUES(1, 1, 'MIT');"
                         "INSERT INTO PTCollection(pk, opt, name, licence) SELECT value, 1, 'Set', 1 FROM "
                         "generate_series(1, 10); COMMIT", nullptr, nullptr, nullptr);
        sqlite3_stmt* reserve = nullptr;
        // The store's key counter for PTItem is raised by one batch inside its own transaction.
        // The RETURNING value is stepped but not read, because the bare side binds its keys
        // directly.
        sqlite3_prepare_v2(db, "UPDATE pt_primarykey SET max = max + ? WHERE entity = ? RETURNING max", -1, &reserve, nullptr);
        sqlite3_stmt* insert = nullptr;
        const QByteArray sql = QStringLiteral("INSERT INTO PTItem(%1) VALUES(?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                   .arg(itemColumns).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
        const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        for (int batch = 0; batch < ItemCount / BatchSize; ++batch) {
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_bind_int64(reserve, 1, BatchSize);
            sqlite3_bind_text(reserve, 2, "PTItem", -1, SQLITE_STATIC);
            sqlite3_step(reserve);
            sqlite3_reset(reserve);
            sqlite3_exec(db, "COMMIT; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (int i = batch * BatchSize; i < (batch + 1) * BatchSize; ++i) {
                // Keys run from 1 to 100,000 in item order.
                sqlite3_bind_int64(insert, 1, i + 1);
                bindText(insert, 2, values[i].name);
                bindText(insert, 3, values[i].normalized);
                bindText(insert, 4, values[i].tags);
                bindText(insert, 5, values[i].tags);
                for (int column = 6; column <= 10; ++column)
                    sqlite3_bind_null(insert, column);
                sqlite3_bind_int64(insert, 11, 0);
                sqlite3_bind_int64(insert, 12, 24);
                sqlite3_bind_int64(insert, 13, 24);
                sqlite3_bind_double(insert, 14, now);
                sqlite3_bind_null(insert, 15);
                sqlite3_bind_null(insert, 16);
                // Item 23,456 goes to set 1 + 2 = 3, so each run of 10,000 items shares one set,
                // as in the store's insert.
                sqlite3_bind_int64(insert, 17, 1 + i / SetSize);
                sqlite3_bind_int64(insert, 18, 1);
                if (sqlite3_step(insert) != SQLITE_DONE)
                    std::abort();
                sqlite3_reset(insert);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(insert);
        sqlite3_finalize(reserve);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}
BENCHMARK(BM_Sqlite_Insert100kInBatches)->Unit(benchmark::kMillisecond)->Iterations(3);

// A fetch of the 10,000 items of "Set 3" with their licence prefetched. Any other count aborts.
// Reading the first item's licence name touches the prefetched object.
static void BM_Store_FetchSetWithLicences(benchmark::State& state)
{
    SharedStore& store = sharedStore();
    for (auto _ : state) {
        ObjectContext context(ObjectContext::Kind::Confinement, store.coordinator);
        FetchRequest request;
        request.entityName = "PTItem";
        request.predicate = *Predicate::parse("collection=%@", {store.setID});
        request.prefetch = QStringList{"licence"};
        auto items = context.fetch(request);
        if (!items || items->size() != SetSize)
            std::abort();
        benchmark::DoNotOptimize(items->front()->toOne("licence")->value("name"));
    }
    state.SetItemsProcessed(state.iterations() * SetSize);
}
BENCHMARK(BM_Store_FetchSetWithLicences)->Unit(benchmark::kMillisecond);

// Does the prefetch by hand with two queries. The set's rows are read while the distinct licence
// keys are gathered from column 18, and then those licences are read by a JSON array of keys.
static void BM_Sqlite_FetchSetWithLicences(benchmark::State& state)
{
    SharedStore& store = sharedStore();
    sqlite3* db = openBare(store.path);
    sqlite3_stmt* items = nullptr;
    sqlite3_prepare_v2(db, QStringLiteral("SELECT %1 FROM PTItem WHERE collection = ?").arg(itemColumns).toUtf8().constData(),
                       -1, &items, nullptr);
    sqlite3_stmt* licences = nullptr;
    sqlite3_prepare_v2(db, "SELECT pk, opt, name, url, text FROM PTLicence WHERE pk IN (SELECT value FROM json_each(?))",
                       -1, &licences, nullptr);
    for (auto _ : state) {
        int total = 0;
        QSet<qint64> licenceKeys;
        sqlite3_bind_int64(items, 1, store.setID.primaryKey());
        while (sqlite3_step(items) == SQLITE_ROW) {
            total += readRow(items);
            licenceKeys.insert(sqlite3_column_int64(items, 18));
        }
        sqlite3_reset(items);
        // For the keys {1} this builds "[1," and then replaces the final comma, giving "[1]".
        QByteArray json("[");
        for (qint64 key : licenceKeys)
            json += QByteArray::number(key) + ',';
        json.back() = ']';
        sqlite3_bind_text(licences, 1, json.constData(), int(json.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(licences) == SQLITE_ROW)
            total += readRow(licences);
        sqlite3_reset(licences);
        benchmark::DoNotOptimize(total);
    }
    sqlite3_finalize(items);
    sqlite3_finalize(licences);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * SetSize);
}
BENCHMARK(BM_Sqlite_FetchSetWithLicences)->Unit(benchmark::kMillisecond);

// $term is replaced by each search term, and every term must match at least one of the three
// normalized fields.
static const QString searchTemplate = QStringLiteral(
    "nameNormalized CONTAINS[cd] $term OR             tagsStringNormalized CONTAINS[cd] $term OR             "
    "informativeTextNormalized CONTAINS[cd] $term");
// The benchmark argument says how many of these are used: Arg(2) searches "arrow" and "left".
static const QStringList searchTerms{"arrow", "left", "12"};

static void BM_Store_Search(benchmark::State& state)
{
    SharedStore& store = sharedStore();
    const Predicate term = *Predicate::parse(searchTemplate);
    for (auto _ : state) {
        ObjectContext context(ObjectContext::Kind::Confinement, store.coordinator);
        // The leading collection test is ANDed ahead of every term predicate.
        QVector<Predicate> terms{*Predicate::parse("collection!=nil")};
        for (int i = 0; i < state.range(0); ++i)
            terms.append(term.substitute({{"term", searchTerms[i]}}));
        FetchRequest request;
        request.entityName = "PTItem";
        request.predicate = Predicate::andPredicate(terms);
        auto ids = context.fetchIDs(request);
        benchmark::DoNotOptimize(ids->size());
    }
    // Counts every row as processed, because the search looks at all 100,000 items whatever it
    // finds.
    state.SetItemsProcessed(state.iterations() * ItemCount);
}
BENCHMARK(BM_Store_Search)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

static void BM_Sqlite_Search(benchmark::State& state)
{
    SharedStore& store = sharedStore();
    sqlite3* db = openBare(store.path);
    // The same shape in SQL: the collection test, then one parenthesized OR of three instr calls
    // per term.
    QString sql = QStringLiteral("SELECT pk FROM PTItem WHERE (collection IS NOT NULL");
    for (int i = 0; i < state.range(0); ++i)
        sql += QStringLiteral(" AND (instr(nameNormalized, ?) > 0 OR instr(tagsStringNormalized, ?) > 0 OR "
                              "instr(informativeTextNormalized, ?) > 0)");
    sql += u')';
    sqlite3_stmt* search = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &search, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i)
            for (int k = 0; k < 3; ++k)
                bindText(search, 1 + i * 3 + k, searchTerms[i]);
        QVector<qint64> keys;
        while (sqlite3_step(search) == SQLITE_ROW)
            keys.append(sqlite3_column_int64(search, 0));
        sqlite3_reset(search);
        benchmark::DoNotOptimize(keys.size());
    }
    sqlite3_finalize(search);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * ItemCount);
}
BENCHMARK(BM_Sqlite_Search)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Each iteration opens a new coordinator on the shared file and loads every set and group as whole
// objects, 10 sets and 20 groups in all.
static void BM_Store_OpenAndFetchSetsAndGroups(benchmark::State& state)
{
    SharedStore& store = sharedStore();
    for (auto _ : state) {
        auto coordinator = *StoreCoordinator::open(store.path, PTModel::current());
        ObjectContext context(ObjectContext::Kind::Confinement, coordinator);
        int count = 0;
        for (const char* entity : {"PTCollection", "PTGroup"}) {
            FetchRequest request;
            request.entityName = entity;
            request.returnsObjectsAsFaults = false;
            count += int(context.fetch(request)->size());
        }
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_Store_OpenAndFetchSetsAndGroups)->Unit(benchmark::kMicrosecond);

static void BM_Sqlite_OpenAndFetchSetsAndGroups(benchmark::State& state)
{
    SharedStore& store = sharedStore();
    for (auto _ : state) {
        sqlite3* db = openBare(store.path);
        // The metadata query is run and its rows dropped, as opening work on the bare side.
        sqlite3_exec(db, "SELECT key, value FROM pt_metadata", nullptr, nullptr, nullptr);
        int total = 0;
        // Both column lists are written out, so the bare side reads the same columns the store
        // loads for each entity.
        for (const char* sql : {"SELECT pk, opt, name, normalizedSearch, identifier, fileName, date, informativeText, "
                                "sort, type, version, author, license, grp, licence FROM PTCollection",
                                "SELECT pk, opt, name, informativeText, sort, parent FROM PTGroup"}) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
            while (sqlite3_step(statement) == SQLITE_ROW)
                total += readRow(statement);
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_Sqlite_OpenAndFetchSetsAndGroups)->Unit(benchmark::kMicrosecond);

// Building one set of 1,000, 10,000 and 50,000 items in memory, as an import into one set does: each new item
// joins the set's loaded list of items. The time per item stays flat as the set grows.
static void BM_Store_AddToOneSet(benchmark::State& state)
{
    // The set size comes from the benchmark argument: 1,000, 10,000 or 50,000.
    const int count = int(state.range(0));
    QTemporaryDir dir;
    // One empty store for all iterations. Each context below is dropped without a save, so nothing
    // reaches the file.
    auto coordinator = *StoreCoordinator::open(dir.filePath("Rorev.db"), PTModel::current());
    for (auto _ : state) {
        ObjectContext context(ObjectContext::Kind::Confinement, coordinator);
        ManagedObject* set = context.insert("PTCollection");
        for (int i = 0; i < count; ++i)
            context.insert(QStringLiteral("PTItem"))->setToOne(QStringLiteral("collection"), set);
        // Every item's to-one link must show up in the set's to-many list. SkipWithError reports a
        // shortfall instead of a time.
        if (set->toMany(QStringLiteral("items")).size() != count)
            state.SkipWithError("the set lost items");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Store_AddToOneSet)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(1000)->Arg(10000)->Arg(50000);

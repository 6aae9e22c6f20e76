// Searching 100,000 and 300,000 items of real icon names, tags and descriptions the way the search field does (the
// search template per term, AND "collection != nil", narrowing by the previous results), through the store with its
// trigram index, next to a plain LIKE '%term%' query on the same table through the sqlite3 C API and to grep over
// the same rows as text. Arguments: the item count, then the term set (1-based, see benchSearchTerms). Run with
// --benchmark_filter=Search.
#include "BenchSearchStore.h"

#include "library/entities/PTModel.h"

#include <QProcess>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

#include <sys/resource.h>

using namespace pt::store;

namespace {

void BM_Search_Store(benchmark::State& state)
{
    const BenchSearchStore& store = BenchSearchStore::shared(int(state.range(0))); // made before the timing starts
    const QStringList& terms = benchSearchTerms()[state.range(1) - 1];
    qint64 found = 0;
    for (auto _ : state)
        found = benchStoreSearch(store, terms).size();
    state.counters["found"] = double(found);
}
BENCHMARK(BM_Search_Store)->Apply(benchSearchSizesAndTerms)->Unit(benchmark::kMillisecond);

// "arrow" already found; "arrow left" searches within its results.
void BM_Search_StoreNarrowing(benchmark::State& state)
{
    const BenchSearchStore& store = BenchSearchStore::shared(int(state.range(0)));
    const QVector<ObjectID> previous = benchStoreSearch(store, {QStringLiteral("arrow")});
    qint64 found = 0;
    for (auto _ : state)
        found = benchStoreSearch(store, {QStringLiteral("arrow"), QStringLiteral("left")}, previous).size();
    state.counters["found"] = double(found);
    state.counters["narrowedFrom"] = double(previous.size());
}
BENCHMARK(BM_Search_StoreNarrowing)->Arg(BenchSearchStore::Sizes[0])->Arg(BenchSearchStore::Sizes[1])
    ->Unit(benchmark::kMillisecond);

// Two characters are too few for trigrams: every row is compared.
void BM_Search_StoreShortTerm(benchmark::State& state)
{
    const BenchSearchStore& store = BenchSearchStore::shared(int(state.range(0)));
    qint64 found = 0;
    for (auto _ : state)
        found = benchStoreSearch(store, {QStringLiteral("ar")}).size();
    state.counters["found"] = double(found);
}
BENCHMARK(BM_Search_StoreShortTerm)->Arg(BenchSearchStore::Sizes[0])->Arg(BenchSearchStore::Sizes[1])
    ->Unit(benchmark::kMillisecond);

void BM_Search_SqliteLike(benchmark::State& state)
{
    const BenchSearchStore& store = BenchSearchStore::shared(int(state.range(0)));
    const QStringList& terms = benchSearchTerms()[state.range(1) - 1];
    sqlite3* db = nullptr;
    sqlite3_open_v2(store.path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QString sql = QStringLiteral("SELECT pk FROM PTItem WHERE collection IS NOT NULL");
    for (int i = 1; i <= terms.size(); ++i)
        sql += QStringLiteral(" AND (nameNormalized LIKE ?%1 OR tagsStringNormalized LIKE ?%1 OR "
                              "informativeTextNormalized LIKE ?%1)").arg(i);
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &query, nullptr);
    qint64 found = 0;
    for (auto _ : state) {
        for (int i = 0; i < terms.size(); ++i) {
            const QByteArray pattern = ('%' + terms[i] + '%').toUtf8();
            sqlite3_bind_text(query, i + 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        }
        found = 0;
        while (sqlite3_step(query) == SQLITE_ROW)
            found += sqlite3_column_int64(query, 0) > 0;
        sqlite3_reset(query);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    state.counters["found"] = double(found);
}
BENCHMARK(BM_Search_SqliteLike)->Apply(benchSearchSizesAndTerms)->Unit(benchmark::kMillisecond);

// grep -F over the rows as text, one grep per term in a pipe as a shell user narrows, the last one counting. The
// time includes starting the processes, as a search started from a shell would.
qint64 grepCount(const QString& textPath, const QStringList& terms)
{
    std::vector<std::unique_ptr<QProcess>> pipe;
    for (qsizetype i = 0; i < terms.size(); ++i) {
        pipe.push_back(std::make_unique<QProcess>());
        if (i > 0)
            pipe[pipe.size() - 2]->setStandardOutputProcess(pipe.back().get());
    }
    for (qsizetype i = 0; i < terms.size(); ++i) {
        QStringList arguments{QStringLiteral("-F"), QStringLiteral("-e"), terms[i]};
        if (i == terms.size() - 1)
            arguments.prepend(QStringLiteral("-c"));
        if (i == 0)
            arguments << textPath;
        pipe[size_t(i)]->start(QStringLiteral("grep"), arguments);
    }
    for (const auto& process : pipe)
        process->waitForFinished();
    return pipe.back()->readAllStandardOutput().trimmed().toLongLong();
}

// The CPU time of ended child processes so far, in milliseconds.
double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6 + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec)) / 1e3;
}

// Timed by the clock; grep's own CPU time, which a busy machine stretches less, is the counter grep_cpu_ms (compare
// with the CPU column of BM_Search_Store).
void BM_Search_Grep(benchmark::State& state)
{
    const BenchSearchStore& store = BenchSearchStore::shared(int(state.range(0)));
    const QStringList& terms = benchSearchTerms()[state.range(1) - 1];
    qint64 found = 0;
    const double cpuBefore = childrenCpuMs();
    for (auto _ : state)
        found = grepCount(store.textPath, terms);
    state.counters["found"] = double(found);
    state.counters["grep_cpu_ms"] = (childrenCpuMs() - cpuBefore) / double(state.iterations());
}
BENCHMARK(BM_Search_Grep)->Apply(benchSearchSizesAndTerms)->Unit(benchmark::kMillisecond)->UseRealTime();

// The one-time cost when a library made before the index opens: the index built over 100,000 items. Last, as
// it drops and rebuilds the index of the shared store.
void BM_Search_BuildIndexOnOpen(benchmark::State& state)
{
    const QString path = BenchSearchStore::shared(BenchSearchStore::Sizes[0]).path;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "DROP TRIGGER PTItem_search_delete; DROP TRIGGER PTItem_search_update; "
                         "DROP TABLE PTItem_search", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        state.ResumeTiming();
        benchmark::DoNotOptimize(StoreCoordinator::open(path, PTModel::current()).ok());
    }
}
BENCHMARK(BM_Search_BuildIndexOnOpen)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

// A search through the search controller over 100,000 and 300,000 items, from the end of the typing pause to the
// found items handed to the grid controller: the fetch on the search queue, the IDs back on the main queue, the
// items of the main context. The term sets of pictern_bench's BM_Search_Store (same arguments: item count, term
// set), and a narrowing step; BM_SearchController_AgainstStore sets the store's share beside it in one process,
// and pictern_bench's BM_Search_SqliteLike and BM_Search_Grep time the plain scans of the same rows. Beside the
// time, the main thread's busiest turn in CPU milliseconds ("main_turn_cpu_ms").
#include "BenchSearchStore.h"
#include "BenchStoreHost.h"
#include "BenchWait.h"
#include "MainThreadStalls.h"

#include "browser/controller/PTSearchController.h"
#include "browser/controller/PTSearchGridController.h"
#include "browser/views/PTToolbarSearchField.h"
#include "library/store/PTStoreStack.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

namespace {

class BenchGrid : public PTSearchGridController {
public:
    void setSearchController(PTSearchController*) override {}
    void setDataFromItemsArray(const QVector<PTItem*>& items) override
    {
        shown = items.size();
        done = true;
    }
    qsizetype shown = 0;
    bool done = false;
};

// The store stack over the benchmark store, with a search field and controller.
struct SearchSetup {
    explicit SearchSetup(int itemCount)
    {
        PTStoreStack::setHost(std::make_shared<BenchStoreHost>(BenchSearchStore::shared(itemCount).path));
        controller = std::make_unique<PTSearchController>(&field, &grid);
    }
    void search(const QString& text)
    {
        grid.done = false;
        controller->performSearchWithTermString(text);
        waitUntilDone(grid.done);
    }

    PTToolbarSearchField field;
    BenchGrid grid;
    std::unique_ptr<PTSearchController> controller;
};

// One store stack at a time: a benchmark of another size replaces it.
SearchSetup& setup(int itemCount)
{
    static std::unique_ptr<SearchSetup> shared;
    static int sharedCount = 0;
    if (sharedCount != itemCount) {
        shared.reset();
        PTStoreStack::setHost(nullptr);
        shared = std::make_unique<SearchSetup>(itemCount);
        sharedCount = itemCount;
    }
    return *shared;
}

void BM_SearchController_PauseToItems(benchmark::State& state)
{
    SearchSetup& search = setup(int(state.range(0)));
    const QString text = benchSearchTerms()[state.range(1) - 1].join(u' ');
    double busiestTurn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        search.controller->cancelSearchByResigningFirstResponse(false);
        MainThreadStalls stalls;
        state.ResumeTiming();
        search.search(text);
        stalls.mark();
        busiestTurn = std::max(busiestTurn, stalls.longestCpuMs());
    }
    state.counters["found"] = double(search.grid.shown);
    state.counters["main_turn_cpu_ms"] = busiestTurn;
}
// The CPU column counts every thread: the search queue's worker as well as the main thread.
BENCHMARK(BM_SearchController_PauseToItems)->Apply(benchSearchSizesAndTerms)->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The controller and the store's share alternately in one process, on the same caches: each iteration runs the
// worker's fetch on the main thread, then the whole search through the controller, and times both by the process's
// CPU clock. The counter ratio is the controller's time over the store's.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void BM_SearchController_AgainstStore(benchmark::State& state)
{
    SearchSetup& search = setup(int(state.range(0)));
    const QStringList& terms = benchSearchTerms()[state.range(1) - 1];
    const QString text = terms.join(u' ');
    const BenchSearchStore& store = BenchSearchStore::shared(int(state.range(0)));
    double storeMs = 0, controllerMs = 0;
    for (auto _ : state) {
        search.controller->cancelSearchByResigningFirstResponse(false);
        double start = processCpuMs();
        benchmark::DoNotOptimize(benchStoreSearch(store, terms).size());
        storeMs += processCpuMs() - start;
        start = processCpuMs();
        search.search(text);
        controllerMs += processCpuMs() - start;
    }
    const double n = double(state.iterations());
    state.counters["store_ms"] = storeMs / n;
    state.counters["controller_ms"] = controllerMs / n;
    state.counters["ratio"] = controllerMs / storeMs;
    state.counters["found"] = double(search.grid.shown);
}
BENCHMARK(BM_SearchController_AgainstStore)->Apply(benchSearchSizesAndTerms)->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// "arrow" found, then "arrow left" within its results.
void BM_SearchController_Narrowing(benchmark::State& state)
{
    SearchSetup& search = setup(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        search.controller->cancelSearchByResigningFirstResponse(false);
        search.search(QStringLiteral("arrow"));
        state.ResumeTiming();
        search.search(QStringLiteral("arrow left"));
    }
    state.counters["found"] = double(search.grid.shown);
}
BENCHMARK(BM_SearchController_Narrowing)->Arg(BenchSearchStore::Sizes[0])->Arg(BenchSearchStore::Sizes[1])
    ->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace

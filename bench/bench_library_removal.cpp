// Removing 1,000, 10,000 and 50,000 items (1 KB files) from a library on disk, as a whole set and as a selection of the
// set's items: the total time until the removal has been saved and its files are gone, and the longest stretch the main
// thread was busy without returning to its event loop (counter "longest_stall_ms"; the interface stays fluid below
// about 50 ms). Each run also times `rm -r` of a folder of the same files (counter "rm_r_ms") and states the removal's
// time as a multiple of it ("x_rm_r"), so both figures share the machine's load; both start with their files written
// back to the disk (writeBack), as a library's files are. The time per item stays flat as the set grows.
// RemovalTidyAfterKill times the next launch's tidying of what a killed removal left (within 2x `rm -r` of the same
// files). Run with --benchmark_filter=Removal.
#include "BenchWait.h"
#include "DiskWriteBack.h"
#include "library/entities/PTCollection.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/controllers/PTIconRemover.h"
#include "library/controllers/PTIconRemover2.h"
#include "library/entities/PTItem.h"
#include "library/PTLibraryController.h"
#include "library/store/PTStoreFunctions.h"
#include "library/store/PTStoreStack.h"
#include "library/upkeep/PTInterruptedRemovals.h"
#include "library/upkeep/PTRemovalJournal.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

const QByteArray FileContent(1024, 'x');

QTemporaryDir& workFolder()
{
    static QTemporaryDir dir;
    return dir;
}

class Host : public PTStoreStackHost {
public:
    QString storePath() const override { return PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath(); }
    void presentError(const pt::Error& error) override { qFatal("%s", qPrintable(error.toString())); }
    void saveFailed(const pt::Error& error) override { qFatal("%s", qPrintable(error.toString())); }
};

// Runs once in every turn of the main queue (also in turns the removal itself takes) and keeps the longest time
// between two turns.
class StallMeter {
public:
    StallMeter() : state_(std::make_shared<State>())
    {
        state_->clock.start();
        post(state_);
    }
    ~StallMeter() { state_->running = false; }
    double longestMs() const { return state_->longest / 1e6; }

private:
    struct State {
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        bool running = true;
    };
    static void post(const std::shared_ptr<State>& state)
    {
        pt::DispatchQueue::main().async([state] {
            if (!state->running)
                return;
            const qint64 now = state->clock.nsecsElapsed();
            state->longest = std::max(state->longest, now - state->last);
            state->last = now;
            post(state);
        });
    }
    std::shared_ptr<State> state_;
};

void saveAndWait()
{
    bool done = false;
    PTSaveManagedObjectContextWithCompletion([&](const pt::Error&) { done = true; });
    waitUntilDone(done);
}

// The current library, made once, with its store stack.
void openLibrary()
{
    static const bool opened = [] {
        pt::Defaults::useStorageFile(workFolder().filePath("settings.ini"));
        PTLibraryController::setCurrentLibrary(
            PTLibraryController::initWithCreatingLibraryAtPath(workFolder().filePath("Bench.ptlibrary")));
        PTStoreStack::setHost(std::make_shared<Host>());
        return true;
    }();
    Q_UNUSED(opened);
}

// A saved set of `count` items whose files exist.
PTCollection* makeFullSet(int count)
{
    openLibrary();
    pt::store::ObjectContext& context = *PTMainManagedObjectContext();
    PTCollection* set = PTCollection::insert(context);
    set->setName("Bench");
    const QString folder = set->formattedDirectory();
    for (int i = 0; i < count; ++i) {
        PTItem* item = PTItem::insert(context);
        const QString fileName = QStringLiteral("icon-%1.svg").arg(i);
        item->setName(fileName);
        item->setNewFileName(fileName);
        item->setCollection(set);
        QFile file(folder + QLatin1Char('/') + fileName);
        file.open(QIODevice::WriteOnly);
        file.write(FileContent);
    }
    saveAndWait();
    writeBack(folder);
    // The lists of sets and groups as the window's sets list holds them, made anew with the new set.
    PTCollectionController::sharedController().purge();
    PTGroupController::sharedController().purge();
    PTGroupController::sharedController().objectsForGroup(nullptr);
    return set;
}

// A folder of `count` files like the set's, removed with `rm -r`; answers the milliseconds it took.
double removeFolderWithRmR(int count)
{
    const QString folder = workFolder().filePath("rm-folder");
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/icon-%2.svg").arg(folder).arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(FileContent);
    }
    writeBack(folder);
    QElapsedTimer clock;
    clock.start();
    if (QProcess::execute("rm", {"-r", folder}) != 0)
        qFatal("rm failed");
    return double(clock.nsecsElapsed()) / 1e6;
}

using Start = std::function<void(PTCollection*, bool&)>;

// The removal itself, from its start until its files are gone: callgrind counts it alone with
// --toggle-collect='*removeAndWait*'.
[[gnu::noinline]] void removeAndWait(PTCollection* set, const Start& start)
{
    bool done = false;
    start(set, done);
    waitUntilDone(done);
}

// What a removal leaves of the set's folder: nothing, or the folder without files (the set stays).
enum class Leaves { Nothing, EmptyFolder };

// A set's removal, timed from its start on the main thread until its save has ended, then `rm -r` of as many files.
void removeSet(benchmark::State& state, Leaves leaves, const Start& start)
{
    const int count = int(state.range(0));
    double longestStall = 0;
    double removalMs = 0;
    double rmMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PTCollection* set = makeFullSet(count);
        const QString folder = set->formattedDirectory();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        {
            StallMeter meter;
            removeAndWait(set, start);
            longestStall = std::max(longestStall, meter.longestMs());
        }
        removalMs += double(clock.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        const bool folderLeft = leaves == Leaves::Nothing ? QFileInfo::exists(folder)
                                                          : !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot);
        if (folderLeft || PTMainManagedObjectContext()->hasChanges())
            state.SkipWithError("the removal left something behind");
        rmMs += removeFolderWithRmR(count);
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["rm_r_ms"] = rmMs / double(state.iterations());
    state.counters["x_rm_r"] = removalMs / rmMs;
    state.SetItemsProcessed(state.iterations() * count);
}

// PTIconRemover2 on the objects, as the grid and the sets list start it.
void removeWithSelectionRemover(const PTIconRemover2::Objects& objects, bool& done)
{
    std::shared_ptr<PTIconRemover2> remover = PTIconRemover2::create(objects);
    remover->setCompletionHandler([&done] { done = true; });
    remover->process();
}

// The set controller's way: batches of 100 on workers, objects deleted on the main queue.
void RemovalSetInBatches(benchmark::State& state)
{
    removeSet(state, Leaves::Nothing, [](PTCollection* set, bool& done) {
        PTIconRemover::create()->removeCollection(set, {}, [&done] { done = true; });
    });
}
BENCHMARK(RemovalSetInBatches)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Arg(1000)->Arg(10000)->Arg(50000);

// The set chosen in the sets list: its items, its folder and the set go.
void RemovalSetAsSelection(benchmark::State& state)
{
    removeSet(state, Leaves::Nothing, [](PTCollection* set, bool& done) { removeWithSelectionRemover({set}, done); });
}
BENCHMARK(RemovalSetAsSelection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Arg(1000)->Arg(10000)->Arg(50000);

// Every item of the set chosen in the grid: the items and their files go, the (then empty) set stays.
void RemovalItemsAsSelection(benchmark::State& state)
{
    removeSet(state, Leaves::EmptyFolder, [](PTCollection* set, bool& done) {
        const QVector<PTItem*> items = set->items();
        removeWithSelectionRemover(PTIconRemover2::Objects(items.begin(), items.end()), done);
    });
}
BENCHMARK(RemovalItemsAsSelection)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Arg(1000)->Arg(10000)->Arg(50000);

// A removal of a set's items killed once the store no longer named `removed` of them, before their files went:
// the next launch's tidying, from its start until those files are gone (the files of the items the store still
// names stay), and `rm -r` of as many files beside it ("x_rm_r" is the tidying as a multiple of it).
void tidyAfterKill(benchmark::State& state, int count, int removed)
{
    double tidyMs = 0;
    double rmMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        PTCollection* set = makeFullSet(count);
        const QString folder = set->formattedDirectory();
        QStringList files;
        QVector<PTItem*> items = set->items();
        for (PTItem* item : items)
            files << item->fileURL().toLocalFile();
        for (int i = 0; i < removed; ++i)
            PTMainManagedObjectContext()->deleteObject(items[i]);
        // Journaled first, as the removal journals all it means to remove before its first save.
        PTRemovalJournal().record(files);
        saveAndWait();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        bool done = false;
        PTInterruptedRemovals::tidy([&done] { done = true; });
        waitUntilDone(done);
        tidyMs += double(clock.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        if (QDir(folder).entryList(QDir::Files).size() != count - removed)
            state.SkipWithError("the tidying left files no item names, or removed named ones");
        rmMs += removeFolderWithRmR(removed);
        state.ResumeTiming();
    }
    state.counters["rm_r_ms"] = rmMs / double(state.iterations());
    state.counters["x_rm_r"] = tidyMs / rmMs;
    state.SetItemsProcessed(state.iterations() * removed);
}

// Every item's removal was stored.
void RemovalTidyAfterKill(benchmark::State& state)
{
    tidyAfterKill(state, int(state.range(0)), int(state.range(0)));
}
BENCHMARK(RemovalTidyAfterKill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Arg(10000)->Arg(80000);

// Killed halfway: the store still names half the set's items.
void RemovalTidyAfterKillHalfway(benchmark::State& state)
{
    tidyAfterKill(state, int(state.range(0)), int(state.range(0)) / 2);
}
BENCHMARK(RemovalTidyAfterKillHalfway)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Arg(10000)->Arg(80000);

} // namespace

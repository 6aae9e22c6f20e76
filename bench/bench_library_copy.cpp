// Copy To Set of 5,000 icons (1 KB files) into an empty set and into sets already holding 20,000 and 50,000: the
// time from the start on the main thread until the copies are in the main context. A batch's cost does not grow
// with the target: the three rows stay close. Run with --benchmark_filter=CopyToSet.
#include "BenchStoreHost.h"
#include "BenchWait.h"
#include "library/PTLibraryController.h"
#include "library/controllers/PTCollectionController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"
#include "library/store/PTStoreStack.h"
#include "platform/runtime/Defaults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QTemporaryDir& workFolder()
{
    static QTemporaryDir dir;
    return dir;
}

void openLibrary()
{
    static const bool opened = [] {
        pt::Defaults::useStorageFile(workFolder().filePath("settings.ini"));
        const QString path = workFolder().filePath("Copy.ptlibrary");
        PTLibraryController::setCurrentLibrary(PTLibraryController::initWithCreatingLibraryAtPath(path));
        PTStoreStack::setHost(
            std::make_shared<BenchStoreHost>(PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath()));
        return true;
    }();
    Q_UNUSED(opened);
}

void saveAndWait()
{
    bool done = false;
    PTSaveManagedObjectContextWithCompletion([&](const pt::Error&) { done = true; });
    waitUntilDone(done);
}

// A saved set of `count` items whose files exist.
PTCollection* makeSet(const QString& name, int count)
{
    openLibrary();
    pt::store::ObjectContext& context = *PTMainManagedObjectContext();
    PTCollection* set = PTCollection::insert(context);
    set->setName(name);
    const QString folder = set->formattedDirectory();
    const QByteArray content(1024, 'x');
    for (int i = 0; i < count; ++i) {
        PTItem* item = PTItem::insert(context);
        const QString fileName = QStringLiteral("%1-%2.svg").arg(name).arg(i);
        item->setName(fileName);
        item->setNewFileName(fileName);
        item->setCollection(set);
        QFile file(QDir(folder).filePath(fileName));
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }
    saveAndWait();
    return set;
}

void CopyToSet(benchmark::State& state)
{
    const int copied = int(state.range(0));
    const int held = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        PTCollection* source = makeSet(QStringLiteral("source"), copied);
        PTCollection* target = makeSet(QStringLiteral("target"), held);
        state.ResumeTiming();
        bool done = false;
        qsizetype made = 0;
        PTCollectionController::sharedController().cloneItems(source->items(), target,
                                                               [&](const QVector<PTItem*>& copies) {
            made = copies.size();
            done = true;
        });
        waitUntilDone(done);
        if (made != copied)
            state.SkipWithError("not every icon was copied");
    }
    state.SetItemsProcessed(state.iterations() * copied);
}
BENCHMARK(CopyToSet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)
    ->Args({5000, 0})->Args({5000, 20000})->Args({5000, 50000});

} // namespace

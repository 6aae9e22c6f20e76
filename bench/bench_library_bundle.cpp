// Exchange bundles at full size: writing and reading 10,000 icons (100 sets of 100 papirus SVGs) in items per
// second, next to `cp -r` of the same files in the same run. Naming: a bundle of 5,000 icons of one set that all
// name one file, read, and 3,000 sets each holding one "24px.svg", written, in about the time of as many icons of
// different names. Run with --benchmark_filter=Bundle.
#include "BenchLibraryItem.h"
#include "BenchStoreHost.h"
#include "BenchWait.h"
#include "PapirusFiles.h"
#include "library/ImportNaming.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/PTLibraryController.h"
#include "library/store/PTStoreFunctions.h"
#include "library/store/PTStoreStack.h"
#include "library/bundle/PTTernExporter.h"
#include "library/bundle/PTTernImporter.h"

#include "foundation/DataAdditions.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int SetCount = 100;
constexpr int ItemsPerSet = 100;
constexpr int ItemCount = SetCount * ItemsPerSet;
constexpr int SameNameCount = 5000;
constexpr int SameNameSetCount = 3000;

QTemporaryDir& workFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// A current library holding one group of SetCount sets of ItemsPerSet papirus icons, made once.
pt::store::ObjectID& exportedGroup()
{
    static pt::store::ObjectID id = [] {
        PTLibraryController::setCurrentLibrary(
            PTLibraryController::initWithCreatingLibraryAtPath(workFolder().filePath("Bench.ptlibrary")));
        PTStoreStack::setHost(std::make_shared<BenchStoreHost>(PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath()));
        pt::store::ObjectContext& context = *PTMainManagedObjectContext();
        PTGroup* group = PTGroup::insert(context);
        group->setName(QStringLiteral("Bench"));
        for (int s = 0; s < SetCount; ++s) {
            PTCollection* set = PTCollection::insert(context);
            set->setName(QStringLiteral("Set %1").arg(s));
            PTSetNewObjectDefaults(set);
            set->setGroup(group);
            for (int i = 0; i < ItemsPerSet; ++i)
                makeBenchItem(set, s * ItemsPerSet + i);
        }
        bool done = false;
        PTSaveManagedObjectContextWithCompletion([&done](const pt::Error&) { done = true; });
        waitUntilDone(done);
        return group->objectID();
    }();
    return id;
}

QString exportBundle(const pt::store::ObjectID& id, const QString& name)
{
    const QString path = workFolder().filePath(name);
    auto exporter = PTTernExporter::create(PTMainManagedObjectContext()->existingObjectWithID(id), path);
    bool done = false;
    exporter->setCompletionHandler([&done] { done = true; });
    exporter->begin();
    waitUntilDone(done);
    return path;
}

// A group of SameNameSetCount sets each holding one icon whose file is "24px.svg", as a repository of a folder an
// icon gives, made once in the current library after the other group.
pt::store::ObjectID sameNameGroup()
{
    exportedGroup();
    pt::store::ObjectContext& context = *PTMainManagedObjectContext();
    PTGroup* group = PTGroup::insert(context);
    group->setName(QStringLiteral("Same"));
    for (int s = 0; s < SameNameSetCount; ++s) {
        PTCollection* set = PTCollection::insert(context);
        set->setName(QStringLiteral("Folder %1").arg(s));
        PTSetNewObjectDefaults(set);
        set->setGroup(group);
        PTItem* item = makeBenchItem(set, s);
        QDir(set->formattedDirectory()).rename(item->newFileName(), QStringLiteral("24px.svg"));
        item->setNewFileName(QStringLiteral("24px.svg"));
    }
    bool done = false;
    PTSaveManagedObjectContextWithCompletion([&done](const pt::Error&) { done = true; });
    waitUntilDone(done);
    return group->objectID();
}

// The yardstick: copying the same files with cp -r (first, while the library holds only those).
void BundleCopyWithCpR(benchmark::State& state)
{
    exportedGroup();
    copyWithCpR(state, PTLibraryController::currentLibrary()->path() + QStringLiteral("/Sets"),
                workFolder().filePath("cp-copy"), ItemCount);
}
BENCHMARK(BundleCopyWithCpR)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BundleExport(benchmark::State& state)
{
    exportedGroup();
    for (auto _ : state) {
        const QString path = exportBundle(exportedGroup(), "Out.pictern");
        state.PauseTiming();
        QDir(path).removeRecursively();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ItemCount);
}
BENCHMARK(BundleExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Imports the bundle as often as the state asks, purging what each import made.
void importBundle(benchmark::State& state, const QString& bundle, int items)
{
    for (auto _ : state) {
        auto importer = PTTernImporter::create(bundle);
        bool done = false;
        importer->setCompletionHandler([&done](const QVector<pt::store::ObjectID>&) { done = true; });
        importer->begin();
        waitUntilDone(done);
        state.PauseTiming();
        PTTernImporter::purge();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BundleImport(benchmark::State& state)
{
    exportedGroup();
    static const QString bundle = exportBundle(exportedGroup(), "In.pictern");
    importBundle(state, bundle, ItemCount);
}
BENCHMARK(BundleImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A bundle of one set whose SameNameCount items all name one file of its icons, written once.
QString sameNameBundle()
{
    const QString path = workFolder().filePath("Same.pictern");
    QDir().mkpath(QDir(path).filePath("icons"));
    QJsonObject items;
    for (int i = 0; i < SameNameCount; ++i) {
        const QString identifier = QString::number(i);
        items.insert(identifier, QJsonObject{{"identifier", identifier}, {"name", "ok"}, {"file", "ok.svg"}, {"parent", "S"}});
    }
    const QJsonObject meta{{"sets", QJsonObject{{"S", QJsonObject{{"identifier", "S"}, {"name", "Same"}}}}}, {"items", items}};
    QFile icon(QDir(path).filePath("icons/ok.svg"));
    QFile file(QDir(path).filePath("META"));
    if (!icon.open(QIODevice::WriteOnly) || icon.write(papirusFiles().front()) < 0 || !file.open(QIODevice::WriteOnly)
        || file.write(dataAdditions::gzippedData(QJsonDocument(meta).toJson()).valueOr({})) <= 0)
        qFatal("the bundle could not be written");
    return path;
}

void BundleImportSameNames(benchmark::State& state)
{
    exportedGroup();
    static const QString bundle = sameNameBundle();
    importBundle(state, bundle, SameNameCount);
}
BENCHMARK(BundleImportSameNames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BundleExportSameNames(benchmark::State& state)
{
    static const pt::store::ObjectID group = sameNameGroup();
    for (auto _ : state) {
        const QString path = exportBundle(group, "Same-out.pictern");
        state.PauseTiming();
        QDir(path).removeRecursively();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * SameNameSetCount);
}
BENCHMARK(BundleExportSameNames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

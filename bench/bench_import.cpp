// Importing icon files into a fresh library: 10,000 papirus SVGs in one folder, the same in 100 folders made into
// sets (options 0x6), and 5,000 SVGs with 5,000 PNGs drawn from them; items per second next to `cp -r` of the same
// files in the same run, and the main thread's longest stall while an import runs (counter max_stall_ms) beside the
// most CPU time it spent in one stall (max_stall_cpu_ms): a stall far longer than that is the main thread kept from
// running (a busy machine, a fault waiting for the disk), not work it does. Each import also runs right after a
// `cp -r` of its sources, untimed: on a shared disk whose speed drifts, the ratio of those pairs (counter cp_ratio)
// is steadier than the ratio of the separate figures; beside them the processor time of the import, all its
// threads, and of that `cp -r` (import_cpu_s, cp_cpu_s, cpu_ratio), and the kernel's part of each (import_sys_s,
// cp_sys_s). Naming: 8,000 files of one name from as many folders into one set, and an ICO of 4,000 different
// pictures of one size expanded into its parts. Sprite sheets: 3,000 symbols
// written inside the sheet's definitions beside one written at the top of the sheet, expanded into one icon each,
// and split into their documents alone; the two sheets cost about the same. Sheets shaped to cost a symbol what the
// whole sheet holds, split alone: 2,000 symbols under 50,000 compound selectors that all share the class every
// symbol carries (1.6 MB), and 2,000 symbols each using the innermost of 240 definitions nested in one another,
// each referring to the one around it (140 KB).
// The installed papirus theme whole (about 41,000 files), with a warm page cache and with the cache dropped before
// the import and before its `cp -r` (root only), states both times in seconds (import_s, cp_s) beside their ratio.
// A second import of 60,000 small SVGs into a library that already holds as many in another set, beside the first.
// The names made for each file of the papirus theme, alone.
// Run with --benchmark_filter=Import.
#include "BenchStoreHost.h"
#include "BenchWait.h"
#include "MainThreadStalls.h"
#include "PapirusFiles.h"
#include "foundation/StringAdditions.h"
#include "library/ImportNaming.h"
#include "library/PTLibraryController.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/store/PTStoreFunctions.h"
#include "library/store/PTStoreStack.h"
#include "svg/PTSVG.h"
#include "transfer/import/PTImportSymbolSheet.h"
#include "transfer/import/PTImporter2.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int FileCount = 10000;
constexpr int FolderCount = 100;
constexpr int RenderedSide = 64;
constexpr int SameNameCount = 8000;
constexpr int IconPictureCount = 4000;
constexpr int SpriteSymbolCount = 3000;
constexpr int ShapedSymbolCount = 2000;
constexpr int SharedClassRuleCount = 50000;
constexpr int NestedDefinitionDepth = 240;
const QString PapirusTheme = QStringLiteral("/usr/share/icons/Papirus");

QTemporaryDir& workFolder()
{
    static QTemporaryDir dir;
    return dir;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

const QByteArray& papirus(int index)
{
    const std::vector<QByteArray>& files = papirusFiles();
    return files[size_t(index) % files.size()];
}

// SameNameCount folders holding one "icon.svg" each, and one ICO of IconPictureCount 16-pixel pictures of
// different colours, written once.
void writeNamingSources()
{
    const QDir root(workFolder().path());
    for (int i = 0; i < SameNameCount; ++i) {
        const QString folder = QStringLiteral("same/%1").arg(i);
        root.mkpath(folder);
        writeFile(root.filePath(folder + QStringLiteral("/icon.svg")), papirus(i));
    }
    root.mkpath("pictures");
    root.mkpath("ico");
    QStringList arguments{"-c", "-o", root.filePath("ico/tool.ico")};
    for (int i = 0; i < IconPictureCount; ++i) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(QColor::fromRgb(QRgb(0xff000000u | quint32(i * 4099))));
        arguments << root.filePath(QStringLiteral("pictures/%1.png").arg(i));
        image.save(arguments.last());
    }
    if (QProcess::execute("icotool", arguments) != 0)
        qFatal("icotool (icoutils) could not make the ICO");
}

// The sources, written once: "flat", "folders" (FolderCount folders), "mixed" (SVGs and PNGs drawn from them),
// "same" and "ico".
QString sources(const QString& shape)
{
    static const bool written = [] {
        const QDir root(workFolder().path());
        root.mkpath("flat");
        for (int i = 0; i < FileCount; ++i)
            writeFile(root.filePath(QStringLiteral("flat/icon-%1.svg").arg(i)), papirus(i));
        for (int f = 0; f < FolderCount; ++f) {
            const QString folder = QStringLiteral("folders/folder-%1").arg(f);
            root.mkpath(folder);
            for (int i = 0; i < FileCount / FolderCount; ++i) {
                const int index = f * (FileCount / FolderCount) + i;
                writeFile(root.filePath(QStringLiteral("%1/icon-%2.svg").arg(folder).arg(index)), papirus(index));
            }
        }
        root.mkpath("mixed");
        for (int i = 0; i < FileCount / 2; ++i) {
            writeFile(root.filePath(QStringLiteral("mixed/icon-%1.svg").arg(i)), papirus(i));
            const PTSVG::Result svg = PTSVG::svgWithString(QString::fromUtf8(papirus(i)));
            QImage image = svg ? (*svg)->imageWithSize(QSize(RenderedSide, RenderedSide)) : QImage();
            if (image.isNull()) {
                image = QImage(RenderedSide, RenderedSide, QImage::Format_ARGB32);
                image.fill(Qt::gray);
            }
            image.save(root.filePath(QStringLiteral("mixed/icon-%1.png").arg(i)));
        }
        writeNamingSources();
        return true;
    }();
    Q_UNUSED(written);
    return workFolder().filePath(shape);
}

// A fresh library of its own for each import.
void openFreshLibrary(int number)
{
    PTCollectionController::sharedController().purge();
    PTGroupController::sharedController().purge();
    PTStoreStack::setHost(nullptr);
    PTLibraryController::setCurrentLibrary(PTLibraryController::initWithCreatingLibraryAtPath(
        workFolder().filePath(QStringLiteral("Bench-%1.ptlibrary").arg(number))));
    PTStoreStack::setHost(
        std::make_shared<BenchStoreHost>(PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath()));
}

// A folder holding one sprite sheet of SpriteSymbolCount symbols sharing a gradient and a style rule, the symbols
// inside the sheet's definitions or at its top; written once.
QString spriteSheet(bool insideDefinitions)
{
    const QString folder = workFolder().filePath(insideDefinitions ? "sprite-defs" : "sprite-top");
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    QByteArray symbols;
    for (int i = 0; i < SpriteSymbolCount; ++i)
        symbols += QStringLiteral(R"(<symbol id="icon-%1" viewBox="0 0 24 24"><path class="tinted" d="M%2 2h20v20H%2z"/>)"
                                  R"(<circle cx="12" cy="12" r="%3"/></symbol>)")
                       .arg(i).arg(i % 4).arg(1 + i % 9).toUtf8();
    const QByteArray shared = R"(<style>.tinted{fill:url(#tint)}</style><defs><linearGradient id="tint">)"
                              R"(<stop offset="0" stop-color="#2060c0"/><stop offset="1" stop-color="#60a0f0"/>)"
                              R"(</linearGradient>)";
    writeFile(QDir(folder).filePath("sprite.svg"),
              R"(<svg xmlns="http://www.w3.org/2000/svg" style="display: none">)" + shared
                  + (insideDefinitions ? symbols + "</defs>" : "</defs>" + symbols) + "</svg>");
    return folder;
}

// A sprite sheet of ShapedSymbolCount symbols shaped to cost each symbol what the whole sheet holds: compound
// selectors sharing the one class every symbol carries, or nested definitions each referring to the one around it
// that every symbol uses; written once.
QString shapedSpriteSheet(bool nested)
{
    const QString path = workFolder().filePath(nested ? "sprite-nested.svg" : "sprite-compounds.svg");
    if (QFile::exists(path))
        return path;
    QByteArray shared;
    QString content;
    if (nested) {
        shared = R"(<defs><g id="n0">)";
        for (int level = 1; level < NestedDefinitionDepth; ++level)
            shared += QStringLiteral(R"svg(<g id="n%1" fill="url(#n%2)"><rect width="1" height="1"/><circle r="1"/>)svg")
                          .arg(level).arg(level - 1).toUtf8();
        shared += QByteArray("</g>").repeated(NestedDefinitionDepth) + "</defs>";
        content = QStringLiteral(R"(<use href="#n%1"/>)").arg(NestedDefinitionDepth - 1);
    } else {
        shared = "<style>";
        for (int i = 0; i < SharedClassRuleCount; ++i)
            shared += QStringLiteral(".shared.k%1{fill:#%2}").arg(i).arg(i % 4096, 6, 16, QLatin1Char('0')).toUtf8();
        shared += "</style>";
        content = QStringLiteral(R"(<path class="shared" d="M2 2h20v20H2z"/>)");
    }
    QByteArray symbols;
    for (int i = 0; i < ShapedSymbolCount; ++i)
        symbols += (QStringLiteral(R"(<symbol id="icon-%1" viewBox="0 0 24 24">)").arg(i) + content + "</symbol>").toUtf8();
    writeFile(path, R"(<svg xmlns="http://www.w3.org/2000/svg" style="display: none">)" + shared + symbols + "</svg>");
    return path;
}

// The processor time, user and system, of this process's threads (RUSAGE_SELF) or of its children waited for
// (RUSAGE_CHILDREN).
qint64 timeNs(const timeval& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + qint64(time.tv_usec) * 1000;
}

qint64 cpuNs(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return timeNs(usage.ru_utime) + timeNs(usage.ru_stime);
}

// The part of cpuNs spent in the kernel.
qint64 systemNs(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return timeNs(usage.ru_stime);
}

// Drops the page cache so that the next reads come from the disk; false without the rights to (root only).
bool dropCaches()
{
    ::sync();
    QFile control(QStringLiteral("/proc/sys/vm/drop_caches"));
    return control.open(QIODevice::WriteOnly) && control.write("3\n") == 2 && control.flush();
}

void importShape(benchmark::State& state, const QString& folder, PTImportOptions options, bool groupTarget,
                 bool cold = false)
{
    static int libraries = 0;
    qint64 items = 0;
    double longestStall = 0;
    double longestStallCpu = 0;
    qint64 importNs = 0;
    qint64 copyNs = 0;
    qint64 importCpuNs = 0;
    qint64 copyCpuNs = 0;
    qint64 importSystemNs = 0;
    qint64 copySystemNs = 0;
    if (cold && !dropCaches()) {
        state.SkipWithError("the page cache cannot be dropped (needs root)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (cold)
            dropCaches();
        QElapsedTimer copyClock;
        copyClock.start();
        const qint64 copyCpu = cpuNs(RUSAGE_CHILDREN);
        const qint64 copySystem = systemNs(RUSAGE_CHILDREN);
        const QString copy = workFolder().filePath("cp-paired");
        if (QProcess::execute("cp", {"-r", folder, copy}) != 0)
            state.SkipWithError("cp failed");
        copyNs += copyClock.nsecsElapsed();
        copyCpuNs += cpuNs(RUSAGE_CHILDREN) - copyCpu;
        copySystemNs += systemNs(RUSAGE_CHILDREN) - copySystem;
        openFreshLibrary(++libraries);
        pt::store::ObjectContext& context = *PTMainManagedObjectContext();
        pt::store::ManagedObject* target = nullptr;
        if (groupTarget) {
            PTGroup* group = PTGroup::insert(context);
            group->setName(QStringLiteral("Target"));
            target = group;
        } else {
            PTCollection* set = PTCollection::insert(context);
            set->setName(QStringLiteral("Target"));
            PTSetNewObjectDefaults(set);
            target = set;
        }
        if (cold)
            dropCaches();
        state.ResumeTiming();

        MainThreadStalls stalls;
        const qint64 importCpu = cpuNs(RUSAGE_SELF);
        const qint64 importSystem = systemNs(RUSAGE_SELF);
        bool done = false;
        auto importer = PTImporter2::create(target, {folder}, options);
        importer->setCompletionHandler([&](const PTImporter2::Result& result) {
            // The finish runs in the same turn of the main queue as this completion.
            stalls.mark();
            items = result.items.size();
            done = true;
        });
        importer->begin();
        waitUntilDone(done);
        importNs += stalls.elapsedNs();
        importCpuNs += cpuNs(RUSAGE_SELF) - importCpu;
        importSystemNs += systemNs(RUSAGE_SELF) - importSystem;
        longestStall = std::max(longestStall, stalls.longestMs());
        longestStallCpu = std::max(longestStallCpu, stalls.longestCpuMs());
        state.PauseTiming();
        // The save that ends the import keeps the library's main context, every icon loaded in it, alive until it
        // has run on the main queue: waited for here, or the next import's turns may tear this context down.
        bool saved = false;
        PTSaveManagedObjectContextWithCompletion([&saved](const pt::Error&) { saved = true; });
        waitUntilDone(saved);
        // Removed only now: the file system passes over the inodes of files it just deleted when it makes new
        // ones, which would slow the import and not the copy.
        QDir(copy).removeRecursively();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["items"] = double(items);
    state.counters["max_stall_ms"] = longestStall;
    state.counters["max_stall_cpu_ms"] = longestStallCpu;
    state.counters["cp_ratio"] = copyNs > 0 ? double(importNs) / double(copyNs) : 0.0;
    const double iterations = double(std::max<qint64>(state.iterations(), 1));
    state.counters["import_s"] = double(importNs) / 1e9 / iterations;
    state.counters["cp_s"] = double(copyNs) / 1e9 / iterations;
    state.counters["import_cpu_s"] = double(importCpuNs) / 1e9 / iterations;
    state.counters["cp_cpu_s"] = double(copyCpuNs) / 1e9 / iterations;
    state.counters["import_sys_s"] = double(importSystemNs) / 1e9 / iterations;
    state.counters["cp_sys_s"] = double(copySystemNs) / 1e9 / iterations;
    state.counters["cpu_ratio"] = copyCpuNs > 0 ? double(importCpuNs) / double(copyCpuNs) : 0.0;
}

void ImportFlatCopyWithCpR(benchmark::State& state)
{
    copyWithCpR(state, sources("flat"), workFolder().filePath("cp-flat"), FileCount);
}
BENCHMARK(ImportFlatCopyWithCpR)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ImportFlat(benchmark::State& state)
{
    importShape(state, sources("flat"), PTDefaultImportOptions(), false);
}
BENCHMARK(ImportFlat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ImportFoldersCopyWithCpR(benchmark::State& state)
{
    copyWithCpR(state, sources("folders"), workFolder().filePath("cp-folders"), FileCount);
}
BENCHMARK(ImportFoldersCopyWithCpR)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ImportFoldersAsSets(benchmark::State& state)
{
    importShape(state, sources("folders"), PTDefaultImportOptions() | PTImportOption::FoldersBecomeGroupsAndSets, true);
}
BENCHMARK(ImportFoldersAsSets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ImportMixedCopyWithCpR(benchmark::State& state)
{
    copyWithCpR(state, sources("mixed"), workFolder().filePath("cp-mixed"), FileCount);
}
BENCHMARK(ImportMixedCopyWithCpR)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void ImportMixed(benchmark::State& state)
{
    importShape(state, sources("mixed"), PTDefaultImportOptions(), false);
}
BENCHMARK(ImportMixed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The whole installed theme as a user imports it, folders made into groups and sets and links inside the theme
// followed, with the page cache warm or dropped before both the import and its `cp -r`.
void ImportPapirusTheme(benchmark::State& state)
{
    const bool cold = state.range(0) != 0;
    state.SetLabel(cold ? "cold cache" : "warm cache");
    if (!QFileInfo(PapirusTheme).isDir()) {
        state.SkipWithError("papirus-icon-theme is not installed");
        return;
    }
    importShape(state, PapirusTheme,
                PTDefaultImportOptions() | PTImportOption::DescendIntoFolders | PTImportOption::FoldersBecomeGroupsAndSets,
                true, cold);
}
BENCHMARK(ImportPapirusTheme)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The names an import makes for each file of the papirus theme: the item's tidy name from the file's, and the safe
// name its copy tries first (counter ns_per_file).
void ImportNamingPapirus(benchmark::State& state)
{
    static const QStringList names = [] {
        QStringList found;
        QDirIterator files(PapirusTheme, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            found << files.nextFileInfo().completeBaseName();
        return found;
    }();
    if (names.isEmpty()) {
        state.SkipWithError("papirus-icon-theme is not installed");
        return;
    }
    for (auto _ : state)
        for (const QString& name : names)
            benchmark::DoNotOptimize(PTSafeFirstFileName(stringAdditions::normalizedString(PTPrettifyName(name) + ".svg")));
    state.counters["ns_per_file"] = benchmark::Counter(double(state.iterations()) * double(names.size()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["files"] = double(names.size());
}
BENCHMARK(ImportNamingPapirus)->Unit(benchmark::kMillisecond);

void ImportSameNames(benchmark::State& state)
{
    importShape(state, sources("same"), PTDefaultImportOptions(), false);
}
BENCHMARK(ImportSameNames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void ImportExpandedICO(benchmark::State& state)
{
    importShape(state, sources("ico"), PTDefaultImportOptions() | PTImportOption::ExpandICO, false);
}
BENCHMARK(ImportExpandedICO)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void ImportSpriteSheet(benchmark::State& state)
{
    const bool insideDefinitions = state.range(0) != 0;
    state.SetLabel(insideDefinitions ? "symbols inside defs" : "symbols at the top");
    importShape(state, spriteSheet(insideDefinitions), PTDefaultImportOptions() | PTImportOption::ExpandSpriteSheets,
                false);
}
BENCHMARK(ImportSpriteSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The sheet's documents alone, without the store and the disk that dominate the import.
void splitSheet(benchmark::State& state, const QString& path)
{
    qsizetype symbols = 0;
    for (auto _ : state)
        symbols = PTImportSymbolSheet::symbols(path).symbols.size();
    state.SetItemsProcessed(state.iterations() * symbols);
    state.counters["symbols"] = double(symbols);
    state.counters["sheet_kb"] = double(QFileInfo(path).size()) / 1024;
}

void ImportSpriteSheetSplit(benchmark::State& state)
{
    const bool insideDefinitions = state.range(0) != 0;
    state.SetLabel(insideDefinitions ? "symbols inside defs" : "symbols at the top");
    splitSheet(state, QDir(spriteSheet(insideDefinitions)).filePath("sprite.svg"));
}
BENCHMARK(ImportSpriteSheetSplit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Sheets shaped to cost each symbol the whole sheet, split alone: near-linear, so about what a plain sheet of
// their size costs.
void ImportSpriteSheetShapedSplit(benchmark::State& state)
{
    const bool nested = state.range(0) != 0;
    state.SetLabel(nested ? "nested definitions referring outwards" : "compound selectors sharing a class");
    splitSheet(state, shapedSpriteSheet(nested));
}
BENCHMARK(ImportSpriteSheetShapedSplit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A second import into a library that already holds as many icons in another set: FilledLibraryCount small
// generated SVGs into set "First", then as many more into set "Second"; items per second of the second import
// (the first, untimed, fills the library), beside those of the first (counter first_items_per_s). An import whose
// per-file cost grows with the library shows as a second import far slower than the first.
constexpr int FilledLibraryCount = 60000;

QString generatedSources(const QString& name)
{
    const QString folder = workFolder().filePath(name);
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    for (int i = 0; i < FilledLibraryCount; ++i)
        writeFile(QDir(folder).filePath(QStringLiteral("%1-%2.svg").arg(name).arg(i)),
                  QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                                 R"(<rect x="%1" y="2" width="10" height="%2"/></svg>)")
                      .arg(i % 12).arg(1 + i % 20).toUtf8());
    return folder;
}

qint64 importIntoNewSet(const QString& name, const QString& folder)
{
    pt::store::ObjectContext& context = *PTMainManagedObjectContext();
    PTCollection* set = PTCollection::insert(context);
    set->setName(name);
    PTSetNewObjectDefaults(set);
    qint64 items = 0;
    bool done = false;
    auto importer = PTImporter2::create(set, {folder}, PTDefaultImportOptions());
    importer->setCompletionHandler([&](const PTImporter2::Result& result) {
        items = result.items.size();
        done = true;
    });
    importer->begin();
    waitUntilDone(done);
    bool saved = false;
    PTSaveManagedObjectContextWithCompletion([&saved](const pt::Error&) { saved = true; });
    waitUntilDone(saved);
    return items;
}

void ImportIntoFilledLibrary(benchmark::State& state)
{
    static int libraries = 1000;
    const QString first = generatedSources(QStringLiteral("first"));
    const QString second = generatedSources(QStringLiteral("second"));
    qint64 items = 0;
    qint64 firstItems = 0;
    qint64 firstNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        openFreshLibrary(++libraries);
        QElapsedTimer clock;
        clock.start();
        firstItems += importIntoNewSet(QStringLiteral("First"), first);
        firstNs += clock.nsecsElapsed();
        state.ResumeTiming();
        items += importIntoNewSet(QStringLiteral("Second"), second);
    }
    state.SetItemsProcessed(items);
    state.counters["first_items_per_s"] = firstNs > 0 ? double(firstItems) * 1e9 / double(firstNs) : 0.0;
}
BENCHMARK(ImportIntoFilledLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

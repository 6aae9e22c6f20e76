// A drag of a whole theme out of the grid: 50,000 small generated SVG icons of one set, from the receiver's first ask
// for the file list (made as the drag starts, as a file manager asks as the pointer enters it) to the list built,
// with the icons' own files and with a red copy of each that the Dragging preferences ask for; and Ctrl+C of 100,000
// of them, from a paste's ask for the file list (the first thing that reads the icons) to the list built. Reports the
// time to the list (list_s) and the main thread's longest stall while it is built (max_stall_ms) beside the most CPU
// time it spent in one stall (max_stall_cpu_ms): a stall far longer than that is the main thread kept from running by
// a busy machine, not work it does. The exports go to a runtime folder of the benchmark's own.
// Run with --benchmark_filter='DragList|CopyList'.
#include "BenchLibraryItem.h"
#include "DemoLibrary.h"
#include "MainThreadStalls.h"

#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "transfer/PTIconTransfer.h"
#include "transfer/pasteboard/PTPasteboardItemProvider.h"
#include "transfer/pasteboard/PTPasteboardMimeData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int DraggedCount = 50000;
constexpr int CopiedCount = 100000;

// Small icons of a few shapes, as a theme's symbolic ones.
std::vector<QByteArray> generatedIcons()
{
    std::vector<QByteArray> icons;
    for (int n = 0; n < 16; ++n)
        icons.push_back(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                                       "<rect x=\"%1\" y=\"2\" width=\"%2\" height=\"12\" fill=\"#333\"/>"
                                       "<circle cx=\"8\" cy=\"8\" r=\"%3\" fill=\"#2a7\"/></svg>")
                            .arg(n % 4)
                            .arg(4 + n % 8)
                            .arg(1 + n % 6)
                            .toUtf8());
    return icons;
}

// The library and its icons, made and saved once.
const QVector<PTItem*>& themeItems()
{
    static auto* library = new DemoLibrary;
    static const QVector<PTItem*> items = [] {
        PTCollection* set = library->addSet(QStringLiteral("Theme"));
        const std::vector<QByteArray> icons = generatedIcons();
        QVector<PTItem*> made;
        made.reserve(CopiedCount);
        for (int n = 0; n < CopiedCount; ++n) {
            PTItem* item = makeBenchItem(set, n, icons);
            item->setType(PTItem::SVG);
            made.append(item);
        }
        library->save();
        return made;
    }();
    return items;
}

void fileList(benchmark::State& state, const PTBrowserTransfer::Rendering& rendering, PTBrowserTransfer::Use use)
{
    static QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const bool drag = use == PTBrowserTransfer::Use::Drag;
    const QVector<PTItem*> items = themeItems().mid(0, drag ? DraggedCount : CopiedCount);
    PTIconTransfer transfer;
    double longestStall = 0, longestStallCpu = 0, listSeconds = 0;
    qsizetype files = 0;
    for (auto _ : state) {
        MainThreadStalls stalls;
        QElapsedTimer clock;
        clock.start();
        const std::unique_ptr<QMimeData> data(
            transfer.mimeDataForItems(items, {rendering}, use));
        auto* promise = dynamic_cast<PTPasteboardMimeData*>(data.get());
        if (!promise->isReadyFor(PTPasteboardItemProvider::FileURLType)) {
            while (!promise->isListed() && promise->missingFiles() == 0)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        stalls.mark();
        listSeconds += double(clock.nsecsElapsed()) / 1e9;
        longestStall = std::max(longestStall, stalls.longestMs());
        longestStallCpu = std::max(longestStallCpu, stalls.longestCpuMs());
        files = data->urls().size();
        if (promise->missingFiles() > 0)
            state.SkipWithError("files went missing");
        state.PauseTiming();
        QDir(QDir(runtime.path()).filePath(PTPasteboardItemProvider::FolderName)).removeRecursively();
        state.ResumeTiming();
    }
    state.counters["files"] = double(files);
    state.counters["list_s"] = listSeconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["max_stall_ms"] = longestStall;
    state.counters["max_stall_cpu_ms"] = longestStallCpu;
}

void BM_DragList_OwnFiles(benchmark::State& state)
{
    fileList(state, {}, PTBrowserTransfer::Use::Drag);
}

void BM_DragList_RedCopies(benchmark::State& state)
{
    PTBrowserTransfer::Rendering red;
    red.color = Qt::red;
    fileList(state, red, PTBrowserTransfer::Use::Drag);
}

void BM_CopyList_OwnFiles(benchmark::State& state)
{
    fileList(state, {}, PTBrowserTransfer::Use::Clipboard);
}

} // namespace

BENCHMARK(BM_DragList_OwnFiles)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DragList_RedCopies)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CopyList_OwnFiles)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

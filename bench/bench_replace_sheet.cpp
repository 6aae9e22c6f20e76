// Replace… on a whole theme: the "Replace Icons" sheet opened on 3,004 and on 93,909 papirus symbolic icons (repeated
// to make up the count) of one set, from the sheet asked for to the sheet shown and painted (open_s), the main thread's CPU
// time meanwhile (open_cpu_s), the memory the process took above what it held before (peak_growth_MB, from the
// peak resident size, reset before each opening), and Escape from the key to the sheet gone (escape_ms).
// Run with --benchmark_filter=ReplaceSheet.
#include "BenchLibraryItem.h"
#include "DemoLibrary.h"
#include "PapirusFiles.h"

#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "transfer/replace/PTReplaceIconsSheetController.h"
#include "ui/views/PTSheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr int Icons = 93909;

const QVector<PTItem*>& themeItems()
{
    static auto* library = new DemoLibrary;
    static const QVector<PTItem*> items = [] {
        PTCollection* set = library->addSet(QStringLiteral("Theme"));
        QVector<PTItem*> made;
        made.reserve(Icons);
        for (int n = 0; n < Icons; ++n) {
            PTItem* item = makeBenchItem(set, n, papirusSymbolicFiles());
            item->setType(PTItem::SVG);
            made.append(item);
        }
        library->save();
        return made;
    }();
    return items;
}

// A line of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
double statusKilobytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// The peak resident size starts again from what is resident now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs what the main queue holds until nothing more is posted.
void drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BM_ReplaceSheet(benchmark::State& state)
{
    const QVector<PTItem*> items = themeItems().mid(0, state.range(0));
    drain();
    double openSeconds = 0, openCpu = 0, escapeMs = 0, growth = 0;
    for (auto _ : state) {
        const double before = statusKilobytes("VmRSS");
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        const double cpu = threadCpuSeconds();
        PTReplaceIconsSheetController sheet(items);
        sheet.window()->show();
        drain();
        sheet.window()->repaint();
        openSeconds += double(clock.nsecsElapsed()) / 1e9;
        openCpu += threadCpuSeconds() - cpu;
        growth = std::max(growth, (statusKilobytes("VmHWM") - before) / 1024.0);

        clock.restart();
        QTest::keyClick(sheet.window(), Qt::Key_Escape);
        while (sheet.window()->isVisible())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        escapeMs += double(clock.nsecsElapsed()) / 1e6;
    }
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["icons"] = double(items.size());
    state.counters["open_s"] = openSeconds / runs;
    state.counters["open_cpu_s"] = openCpu / runs;
    state.counters["escape_ms"] = escapeMs / runs;
    state.counters["peak_growth_MB"] = growth;
}

} // namespace

BENCHMARK(BM_ReplaceSheet)->Arg(3004)->Arg(Icons)->Iterations(3)->Unit(benchmark::kMillisecond);

// Parsing every icon of papirus-icon-theme, next to a bare QXmlStreamReader pass over the same bytes (the floor
// any XML-based parser stands on). Files are read into memory first, so neither side pays for the disk.
#include "PapirusFiles.h"
#include "svg/dom/PTSVGXmlReader.h"
#include "svg/parse/PTSVGParser.h"

#include "platform/runtime/FreedMemory.h"

#include <QFile>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

static void BM_SvgParsePapirus(benchmark::State& state)
{
    const auto& files = papirusFiles();
    if (files.empty()) {
        state.SkipWithError("papirus-icon-theme is not installed");
        return;
    }
    int failures = 0;
    for (auto _ : state) {
        for (const auto& data : files) {
            const auto result = PTSVGParser::groupForSVGData(data);
            failures += result.ok() ? 0 : 1;
            benchmark::DoNotOptimize(result.ok());
        }
    }
    state.counters["failures"] = failures;
    reportThroughput(state, files);
}
BENCHMARK(BM_SvgParsePapirus)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_XmlStreamReaderFloorPapirus(benchmark::State& state)
{
    const auto& files = papirusFiles();
    if (files.empty()) {
        state.SkipWithError("papirus-icon-theme is not installed");
        return;
    }
    for (auto _ : state) {
        for (const auto& data : files) {
            QXmlStreamReader reader(data);
            reader.setNamespaceProcessing(false);
            qint64 tokens = 0;
            while (!reader.atEnd()) {
                reader.readNext();
                ++tokens;
            }
            benchmark::DoNotOptimize(tokens);
        }
    }
    reportThroughput(state, files);
}
BENCHMARK(BM_XmlStreamReaderFloorPapirus)->Unit(benchmark::kMillisecond)->Iterations(3);

// Start tags of `perElement` attributes each, as many as fill `bytes`.
static QByteArray elementsOfAttributes(qsizetype perElement, qsizetype bytes)
{
    QByteArray tag = "<rect";
    for (qsizetype i = 0; i < perElement; ++i)
        tag += " a" + QByteArray::number(i) + "=''";
    tag += "/>";
    return "<svg>" + tag.repeated(std::max<qsizetype>(1, bytes / tag.size())) + "</svg>";
}

// The reader's work on an element grows with the square of its attributes: a file of the largest size an import
// takes, made of elements of as many attributes as one may have, is the worst that is still read.
static void BM_SvgReadElementsAtTheAttributeBound(benchmark::State& state)
{
    const QByteArray document = elementsOfAttributes(PTSVGXmlReader::MaximumAttributeCount, 64 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(PTSVGXmlReader::isReadable(document));
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(BM_SvgReadElementsAtTheAttributeBound)->Unit(benchmark::kMillisecond)->Iterations(1);

// One element of 80,000 attributes, refused.
static void BM_SvgRefuseElementOfManyAttributes(benchmark::State& state)
{
    const QByteArray document = elementsOfAttributes(80'000, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(PTSVGXmlReader::isReadable(document));
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(BM_SvgRefuseElementOfManyAttributes)->Unit(benchmark::kMillisecond)->Iterations(1);

// About 60 MB of paths: 600,000 elements, below the parser's node bound.
static QByteArray largeDocumentOfPaths()
{
    const QByteArray path = "<path d=\"M10 10L20 20L30 10L40 40L50 10L60 60L70 10L80 80Z\" fill=\"#336699\" "
                            "stroke=\"#000\"/>\n";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">\n" + path.repeated(600'000) + "</svg>\n";
}

static qint64 residentMegabytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

// What the process keeps resident once a large document's parse is over and its tree let go of ("rss_after_mb",
// next to "rss_before_mb" as it began): without giving the freed memory back, the C library's arenas keep most of
// the parse's peak; with it, the process returns near where it began. Both rows begin from a trimmed heap.
static void largeParseResidentMemory(benchmark::State& state, bool released)
{
    const QByteArray document = largeDocumentOfPaths();
    qint64 before = 0;
    qint64 after = 0;
    for (auto _ : state) {
        pt::FreedMemory::release();
        pt::FreedMemory::settle();
        before = residentMegabytes();
        if (released) {
            benchmark::DoNotOptimize(PTSVGParser::groupForSVGData(document).ok());
            pt::FreedMemory::settle();
        } else {
            // The same parse, by the steps groupForSVGData takes, without giving anything back.
            QString message;
            const auto dom = PTSVGXmlReader::parse(document, &message);
            benchmark::DoNotOptimize(dom && PTSVGParser::groupForElement(*dom->firstElementChild(), {}).ok());
        }
        after = residentMegabytes();
    }
    state.counters["rss_before_mb"] = double(before);
    state.counters["rss_after_mb"] = double(after);
    state.SetBytesProcessed(state.iterations() * document.size());
}

static void BM_SvgLargeParseResidentAfterwardsKept(benchmark::State& state)
{
    largeParseResidentMemory(state, false);
}
BENCHMARK(BM_SvgLargeParseResidentAfterwardsKept)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_SvgLargeParseResidentAfterwardsReleased(benchmark::State& state)
{
    largeParseResidentMemory(state, true);
}
BENCHMARK(BM_SvgLargeParseResidentAfterwardsReleased)->Unit(benchmark::kMillisecond)->Iterations(1);

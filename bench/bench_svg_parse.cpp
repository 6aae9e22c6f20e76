// Parsing every icon of papirus-icon-theme, next to a bare QXmlStreamReader pass over the same bytes (the floor
// any XML-based parser stands on). Files are read into memory first, so neither side pays for the disk.
#include "PapirusFiles.h"
#include "svg/dom/PTSVGXmlReader.h"
#include "svg/parse/PTSVGParser.h"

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

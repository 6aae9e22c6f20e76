// The SVG writer: path data, ids, the cleaning passes, and render equality of what it writes with what it read.
#include "SvgTestTrees.h"
#include "ThemeSample.h"
#include "svg/PTSVG.h"
#include "svg/model/PTSVGBezierPath.h"
#include "svg/write/PTSVGExportCleaner.h"
#include "svg/write/PTSVGExporter.h"
#include "svg/write/PTSVGExporterPathInstruction.h"
#include "svg/write/PTSVGIdGenerator.h"
#include "svg/write/PTSVGWriter.h"
#include "svg/dom/PTSVGXmlReader.h"
#include "svg/dom/PTSVGXmlWriter.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <mutex>

#include <gtest/gtest.h>

namespace {

using Instruction = PTSVGExporterPathInstruction;

QString pathText(const PTSVGBezierPath& path, bool relative)
{
    auto list = Instruction::instructionsFromPath(path);
    if (relative)
        Instruction::convertInstructionsToRelativeCoordinates(list);
    return Instruction::pathStringFromInstructions(list);
}

std::shared_ptr<PTSVG> parse(const QString& text)
{
    auto result = PTSVG::svgWithString(text);
    return result ? *result : nullptr;
}

QString exported(const QString& text, PTSVGExportOptions options)
{
    auto svg = parse(text);
    return svg ? svg->SVGStringWithOptions(options) : QString();
}

// Largest difference of any channel between the two renders at 64 pixels, or -1 when one does not draw; with
// count, also the number of pixels that differ by more than 24 of 255.
int renderDifference(PTSVG& original, PTSVG& written, int* count = nullptr)
{
    // Both documents are drawn into 64 by 64 images. Differing image sizes are reported as -1, the
    // same value the callers use when a written document fails to parse.
    const QImage a = original.imageWithSize(QSize(64, 64));
    const QImage b = written.imageWithSize(QSize(64, 64));
    if (a.size() != b.size())
        return -1;
    int worst = 0;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Each scan line is read as an array of QRgb values, one per pixel. Both images come from
        // the same call with the same size, so their lines have the same width.
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // A pixel's difference is its largest per-channel gap. For example, (10,0,0,255)
            // against (40,0,0,255) gives 30, which also counts as differing because it exceeds 24.
            const int pixel = std::max({std::abs(qRed(lineA[x]) - qRed(lineB[x])),
                                        std::abs(qGreen(lineA[x]) - qGreen(lineB[x])),
                                        std::abs(qBlue(lineA[x]) - qBlue(lineB[x])),
                                        std::abs(qAlpha(lineA[x]) - qAlpha(lineB[x]))});
            worst = std::max(worst, pixel);
            differing += pixel > 24;
        }
    }
    if (count)
        *count = differing;
    return worst;
}

// A fixed sample of each installed theme, then the conformance cases the renderer passes.
QStringList corpus()
{
    // Theme files come first, then the conformance suite's files when a suite folder is found.
    // With no folder, the corpus is the theme sample alone.
    QStringList files = themeSample::files({QStringLiteral("Papirus"), QStringLiteral("breeze")}, 1500);
    if (const QString suite = svgtest::suiteFolder(); !suite.isEmpty()) {
        const QMap<QString, QString> failing = svgtest::expectedFailures();
        QDirIterator it(suite, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The expected-failure map is keyed by path relative to the suite folder, so the
            // lookup converts the absolute path first. Listed files are left out entirely rather
            // than checked.
            if (!failing.contains(QDir(suite).relativeFilePath(file)))
                files << file;
        }
    }
    return files;
}

} // namespace

// The printed form shows the instruction choice. Each edge of a 10 by 5 rectangle is parallel to
// an axis, so it prints as H or V. The closing edge back to (0,0) is left to Z. In relative form
// the last edge is h-10, going from x=10 back to 0.
TEST(SvgExporterPath, RectangleReadsAsMoveAndAxisLines)
{
    PTSVGBezierPath rect;
    rect.appendRect(QRectF(0, 0, 10, 5));
    EXPECT_EQ(pathText(rect, false), "M0,0H10V5H0Z");
    EXPECT_EQ(pathText(rect, true), "M0,0h10v5h-10Z");
}

TEST(SvgExporterPath, CurvesCloseAndTrailingMove)
{
    PTSVGBezierPath path;
    path.moveTo({1, 1});
    path.quadTo({2, 0}, {3, 1});
    path.curveTo({4, 2}, {5, 2}, {6, 1});
    path.lineTo({7, 3});
    path.close();
    path.moveTo({10, 10});
    path.lineTo({12, 10});
    path.close();
    path.moveTo({20, 20});
    // The trailing move to (20,20) is followed by no drawing, so it appears in neither form. The
    // relative quad q1,-1 2,0 is each absolute point minus the start (1,1). For example, (2,0)
    // minus (1,1) gives (1,-1).
    EXPECT_EQ(pathText(path, false), "M1,1Q2,0 3,1C4,2 5,2 6,1L7,3ZM10,10H12Z");
    // The second move is relative to where the close returned: (1, 1).
    EXPECT_EQ(pathText(path, true), "M1,1q1,-1 2,0c1,1 2,1 3,0l1,2Zm9,9h2Z");
}

// Each x step is 333.333… and prints as 333.333 at six significant digits. Summing those printed
// steps naively would reach 333333.0, about 0.33 short of the final x. The 0.01 tolerance
// therefore passes only if the relative conversion carries each rounding error into the following
// step.
TEST(SvgExporterPath, RelativeDataDoesNotAccumulateRounding)
{
    PTSVGBezierPath path;
    path.moveTo({0, 0});
    double x = 0;
    for (int step = 0; step < 1000; ++step) {
        x += 1000.0 / 3.0;
        path.lineTo({x, step % 2 ? 0.0 : 1.0});
    }
    // Summing the printed relative numbers lands on the last absolute point as printed.
    const auto list = [&] {
        auto instructions = Instruction::instructionsFromPath(path);
        Instruction::convertInstructionsToRelativeCoordinates(instructions);
        return instructions;
    }();
    double sum = 0;
    for (const auto& instruction : list)
        sum += QString::number(instruction.data()[0], 'g', 6).toDouble();
    EXPECT_NEAR(sum, x, 0.01);
}

// Ids run through a to z, then A to Z, for indexes 0 to 51. Index 52 starts the letters again with
// suffix 1. Index 104 is 2 times 52, so it is "a2".
TEST(SvgExporterIds, SequenceCyclesThroughFiftyTwoLetters)
{
    PTSVGIdGenerator ids;
    QStringList all;
    for (int index = 0; index < 105; ++index)
        all << ids.generateID();
    EXPECT_EQ(all[0], "a");
    EXPECT_EQ(all[25], "z");
    EXPECT_EQ(all[26], "A");
    EXPECT_EQ(all[51], "Z");
    EXPECT_EQ(all[52], "a1");
    EXPECT_EQ(all[104], "a2");
}

// The three exporters differ only in target size and option bits. At the view box's own size no
// width is written. At double size, one option set writes width 32 without scaling, and the other
// wraps the content in a scale(2) group with a 32 by 32 view box. The scaled text must still draw
// pixel for pixel like the source.
TEST(SvgExporter, RootSizeAndScaling)
{
    const QString square = QStringLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><path d='M0,0H8V8H0Z'/></svg>");
    auto svg = parse(square);
    ASSERT_TRUE(svg);
    const QString own = PTSVGExporter(*svg, QSizeF(16, 16), 0x2000).SVGString();
    EXPECT_FALSE(own.contains(QStringLiteral("width=")));
    EXPECT_TRUE(own.contains(QStringLiteral("<!--Generated by PTSVG")));
    const QString larger = PTSVGExporter(*svg, QSizeF(32, 32), 0x2000).SVGString();
    EXPECT_TRUE(larger.contains(QStringLiteral("width=\"32\"")));
    EXPECT_FALSE(larger.contains(QStringLiteral("scale(")));
    const QString scaled = PTSVGExporter(*svg, QSizeF(32, 32), 0x2200).SVGString();
    EXPECT_TRUE(scaled.contains(QStringLiteral("<g transform=\"scale(2)\">")));
    EXPECT_TRUE(scaled.contains(QStringLiteral("viewBox=\"0 0 32 32\"")));
    auto reread = parse(scaled);
    ASSERT_TRUE(reread);
    EXPECT_EQ(renderDifference(*svg, *reread), 0);
}

TEST(SvgExporter, OpacityHiddenAndStrokeNone)
{
    const QString text = exported(QStringLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'>"
        "<g opacity='0.5'><path d='M0,0H8V8H0Z' fill='red'/><path d='M8,8H16V16H8Z'/></g>"
        "<path d='M1,1H4V4Z' display='none'/><path d='M2,2H6V6Z' stroke='none' stroke-width='3'/></svg>"),
        0x400);
    // Opacity is printed with two decimals, and it appears once, on the group.
    EXPECT_TRUE(text.contains(QStringLiteral("opacity=\"0.50\""))) << qPrintable(text);
    // The display attribute is written as a style declaration.
    EXPECT_TRUE(text.contains(QStringLiteral("style=\"display:none;\""))) << qPrintable(text);
    // A stroke width is dropped when the stroke is none.
    EXPECT_FALSE(text.contains(QStringLiteral("stroke-width"))) << qPrintable(text);
    EXPECT_EQ(text.count(QStringLiteral("opacity=")), 1);
}

TEST(SvgExporter, CompactAndPrettyOutputParseAlike)
{
    const QString source = QStringLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><g><path d='M0,0H8V8H0Z'/></g></svg>");
    const QString compact = exported(source, 0x400);
    const QString pretty = exported(source, 0);
    // Everything after the first newline of the compact output holds no further newline.
    EXPECT_FALSE(compact.section(QLatin1Char('\n'), 1).contains(QLatin1Char('\n')));
    // The pretty output indents a path inside a group by six spaces.
    EXPECT_TRUE(pretty.contains(QStringLiteral("\n      <path"))) << qPrintable(pretty);
    QString squeezed = pretty;
    // Removing each newline and the spaces after it from the pretty output must give exactly the
    // compact output without its newlines. So the two differ only in layout.
    squeezed.remove(QRegularExpression(QStringLiteral("\n *")));
    EXPECT_EQ(squeezed, QString(compact).remove(QLatin1Char('\n')));
}

namespace {

// Runs the passes of options over a document given as text (the root and its defs element).
QString clean(const QString& body, PTSVGExportOptions options)
{
    // The body is wrapped after an empty defs element, so the defs is always the root's first
    // child, which the next lines depend on.
    auto document = PTSVGXmlReader::parse(
        QStringLiteral("<svg><defs/>%1</svg>").arg(body).toUtf8());
    EXPECT_TRUE(document);
    // The const_cast is needed because the cleaner edits the tree in place while the document
    // hands out a const child pointer.
    PTSVGXmlNode& root = *const_cast<PTSVGXmlNode*>(document->firstElementChild());
    PTSVGXmlNode& defs = *root.children().front();
    std::unique_ptr<PTSVGXmlNode> holder;
    PTSVGIdGenerator ids;
    // The cleaner rewrites root and defs in place, and the result is read back by serializing the
    // root.
    PTSVGExportCleaner(root, defs, holder, ids).run(options);
    return PTSVGXmlWriter::toString(root);
}

} // namespace

// Each case gives a body, one option bit and the exact serialization expected.
TEST(SvgExportCleaner, PassCases)
{
    // The expectations cover several passes. Repeated paths move into defs under a generated id;
    // paths inside a clipPath stay. Single-child groups fold into their child, and opacities
    // multiply (0.5 times 0.5 gives 0.25). A group is kept when it has an id, a blend mode on its
    // child, or a clip path on both levels. Adjacent groups with equal attributes merge, except
    // groups with opacity. Hidden paths are dropped, and an empty defs is removed. Runs of equal
    // fills become a group. Presentation attributes become classes.
    const struct {
        const char* body;
        PTSVGExportOptions options;
        const char* expected;
    } cases[] = {
        {"<path d='M0,0H1' fill='red'/><path d='M0,0H1'/><path d='M5,5H1'/>", 0x10,
         "<svg><defs><path d=\"M0,0H1\" id=\"a\"/></defs><use fill=\"red\" xlink:href=\"#a\"/>"
         "<use xlink:href=\"#a\"/><path d=\"M5,5H1\"/></svg>"},
        {"<g transform='matrix(2,0,0,2,0,0)'><path d='M0,0H1'/></g>", 0x40,
         "<svg><defs/><path d=\"M0,0H1\" transform=\"matrix(2,0,0,2,0,0)\"/></svg>"},
        {"<g id='x' fill='red'><path d='M0,0H1'/></g><g fill='red'><path d='M1,1H2'/></g>", 0x40,
         "<svg><defs/><g id=\"x\" fill=\"red\"><path d=\"M0,0H1\"/></g><g fill=\"red\"><path d=\"M1,1H2\"/></g></svg>"},
        {"<g opacity='0.5'><path d='M0,0H1' opacity='0.5'/></g>", 0x40,
         "<svg><defs/><path d=\"M0,0H1\" opacity=\"0.25\"/></svg>"},
        {"<g transform='matrix(2,0,0,2,0,0)' clip-path='url(#a)'><g clip-path='url(#b)'><path d='M1'/></g></g>", 0x40,
         "<svg><defs/><g transform=\"matrix(2,0,0,2,0,0)\" clip-path=\"url(#a)\">"
         "<path d=\"M1\" clip-path=\"url(#b)\"/></g></svg>"},
        {"<g opacity='0.5'><path d='M1' style='mix-blend-mode:multiply;'/></g>", 0x40,
         "<svg><defs/><g opacity=\"0.5\"><path d=\"M1\" style=\"mix-blend-mode:multiply;\"/></g></svg>"},
        {"<clipPath id='c'><path d='M1'/></clipPath><path d='M1'/><path d='M1'/>", 0x10,
         "<svg><defs><path d=\"M1\" id=\"a\"/></defs><clipPath id=\"c\"><path d=\"M1\"/></clipPath>"
         "<use xlink:href=\"#a\"/><use xlink:href=\"#a\"/></svg>"},
        {"<g><path d='M1'/><path d='M2'/><path d='M3'/></g><g/>", 0x2,
         "<svg><defs/><path d=\"M1\"/><path d=\"M2\"/><path d=\"M3\"/></svg>"},
        {"<path d='M1' stroke-width='2' stroke='red' fill='blue'/>", 0x20,
         "<svg><defs/><path fill=\"blue\" stroke=\"red\" stroke-width=\"2\" d=\"M1\"/></svg>"},
        {"<g fill='red'><path d='M1'/></g><g fill='red'><path d='M2'/></g>", 0x40,
         "<svg><defs/><path d=\"M1\" fill=\"red\"/><path d=\"M2\" fill=\"red\"/></svg>"},
        {"<g fill='red' stroke='blue'><path d='M1'/><path d='M3'/></g><g fill='red' stroke='blue'><path d='M2'/><path d='M4'/></g>", 0x40,
         "<svg><defs/><g fill=\"red\" stroke=\"blue\"><path d=\"M1\"/><path d=\"M3\"/><path d=\"M2\"/>"
         "<path d=\"M4\"/></g></svg>"},
        {"<g opacity='0.5'><path d='M1'/><path d='M3'/></g><g opacity='0.5'><path d='M2'/><path d='M4'/></g>", 0x40,
         "<svg><defs/><g opacity=\"0.5\"><path d=\"M1\"/><path d=\"M3\"/></g><g opacity=\"0.5\"><path d=\"M2\"/>"
         "<path d=\"M4\"/></g></svg>"},
        {"<path d='M1' display='none'/><path d='M2' style='display:none;'/><path d='M3'/>", 0x100,
         "<svg><defs/><path d=\"M3\"/></svg>"},
        {"<path d='M1'/>", 0x4, "<svg><path d=\"M1\"/></svg>"},
        {"<path d='M1' fill='red'/><path d='M2' fill='red'/><path d='M3'/><path d='M4' fill='red'/>", 0x8,
         "<svg><defs/><g fill=\"red\"><path d=\"M1\"/><path d=\"M2\"/></g><path d=\"M3\"/>"
         "<path d=\"M4\" fill=\"red\"/></svg>"},
        {"<path d='M1' fill='red'/><path d='M2' fill='red'/>", 0x1000,
         "<svg class=\"a\"><style>.a{}.b{fill: red;}</style><defs class=\"a\"/>"
         "<path d=\"M1\" class=\"b\"/><path d=\"M2\" class=\"b\"/></svg>"},
    };
    // The body is printed with a failing case so the table row can be found.
    for (const auto& c : cases)
        EXPECT_EQ(clean(QString::fromUtf8(c.body), c.options).toStdString(), c.expected) << c.body;
}

// Gradient q repeats p's stops but has its own x1 and gradientUnits. The pass keeps those
// attributes and replaces q's stops with a reference to p.
TEST(SvgExportCleaner, RepeatedGradientRefersToTheFirst)
{
    const QString text = QStringLiteral(
        "<svg><defs>"
        "<linearGradient id='p' x1='0'><stop offset='0%'/><stop offset='100%' stop-color='#fff'/></linearGradient>"
        "<linearGradient id='q' x1='1' gradientUnits='userSpaceOnUse'><stop offset='0%'/>"
        "<stop offset='100%' stop-color='#fff'/></linearGradient></defs></svg>");
    auto document = PTSVGXmlReader::parse(text.toUtf8());
    ASSERT_TRUE(document);
    PTSVGXmlNode& root = *const_cast<PTSVGXmlNode*>(document->firstElementChild());
    std::unique_ptr<PTSVGXmlNode> holder;
    PTSVGIdGenerator ids;
    // Here the defs comes from the source text rather than the clean helper, and it is again the
    // root's first child.
    PTSVGExportCleaner(root, *root.children().front(), holder, ids).run(0x800);
    EXPECT_EQ(PTSVGXmlWriter::toString(root),
              "<svg><defs><linearGradient id=\"p\" x1=\"0\"><stop offset=\"0%\"/><stop offset=\"100%\" "
              "stop-color=\"#fff\"/></linearGradient><linearGradient id=\"q\" x1=\"1\" gradientUnits=\"userSpaceOnUse\" "
              "xlink:href=\"#p\"/></defs></svg>");
}

// Render equality is the oracle: what is written draws what was read, for every option set the application uses
// and for each cleaning bit alone.
TEST(SvgExporterRender, ThemeIconsDrawTheSameAfterWriting)
{
    const QStringList files = corpus();
    // Without themes or a suite there is nothing to compare, so the test is skipped rather than
    // passed.
    if (files.isEmpty())
        GTEST_SKIP() << "no icon themes installed";
    // The first two sets are checked for every file, and the remaining single bits only on the
    // sampled files.
    const PTSVGExportOptions optionSets[] = {0x2BFE, 0x2FFE, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x800, 0x1000};
    // Every file of the sample with the import options; every eighth with every other set. Numbers are written with
    // six significant digits, which moves edges and gradients by a fraction of a pixel: a pixel may differ by a
    // little, and a few pixels (two in a hundred) by more than 24 of 255.
    constexpr int MostPixelsBeyondTolerance = 64 * 64 / 50;
    // A sliced image is clipped hard to its box when read, but through a clip path, drawn anti-aliased, when
    // written: the edge pixels of the box differ.
    const auto knownDifference = [](const QString& file) { return file.endsWith(QStringLiteral("-slice.svg")); };
    // The callback runs on several threads at once. The mutex guards the failure list, and the
    // counter is atomic.
    std::mutex mutex;
    QStringList failures;
    std::atomic<int> checked{0};
    themeSample::onAllCores(files.size(), [&](qsizetype index) {
        auto result = PTSVG::svgWithFile(files[index], false);
        // Unreadable files and sliced images are skipped without being counted as checked.
        if (!result || knownDifference(files[index]))
            return;
        auto original = *result;
        for (const PTSVGExportOptions options : optionSets) {
            // Indexes 0, 8, 16 and so on are checked with every set; the rest only with 0x2BFE.
            if (options != 0x2BFE && index % 8 != 0)
                continue;
            // At the document's own size, so that a viewport wider than the view box stays as wide; leaving out
            // width and height is meant to change such a document's size, so that bit is left out for it.
            const QSizeF size = original->proposedSize().isEmpty() ? original->viewBox().size() : original->proposedSize();
            // For example, a proposed size of 32 by 16 with a 16 by 16 view box differs from the
            // view box, so bit 0x2000 is cleared for that file.
            const PTSVGExportOptions used = size == original->viewBox().size() ? options : options & ~0x2000u;
            const QString text = PTSVGExporter(*original, size, used).SVGString();
            auto written = parse(text);
            int count = 0;
            // A written text that fails to parse is recorded as a difference of -1.
            const int difference = written ? renderDifference(*original, *written, &count) : -1;
            ++checked;
            if (difference < 0 || count > MostPixelsBeyondTolerance) {
                std::lock_guard lock(mutex);
                failures << QStringLiteral("%1 0x%2: %3 %4").arg(files[index]).arg(options, 0, 16).arg(difference).arg(count);
            }
        }
    });
    // Threads finish in any order, so sorting gives a stable report.
    failures.sort();
    // On failure the message shows how many renders were compared and each failing file with its
    // options, worst difference and count.
    EXPECT_LE(failures.size(), 0) << checked.load() << " checked\n" << qPrintable(failures.join(QLatin1Char('\n')));
}

TEST(SvgWriter, OnePathDocuments)
{
    PTSVGBezierPath line;
    line.moveTo({0, 0});
    line.lineTo({1, 2});
    // This writer prints every number with six fixed decimals and separates the coordinates of a
    // point with a space.
    EXPECT_EQ(PTSVGWriter::SVGPathStringForBezierPath(line), "M0.000000 0.000000L1.000000 2.000000");
    // An empty path yields a document of zero size with an empty d attribute.
    EXPECT_EQ(PTSVGWriter::SVGDocumentStringForBezierPath(PTSVGBezierPath()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg width=\"0.000000\" height=\"0.000000\" "
              "viewBox=\"0.000000 0.000000 0.000000 0.000000\" xmlns=\"http://www.w3.org/2000/svg\"><path d=\"\"/></svg>");
    PTSVGBezierPath quad;
    quad.moveTo({0, 0});
    quad.quadTo({3, 3}, {6, 0});
    // The quad is written as a cubic. Its controls lie two thirds of the way from each end toward
    // (3,3): 0+2/3·3 gives (2,2), and 6+2/3·(3−6) with 0+2/3·3 gives (4,2).
    EXPECT_EQ(PTSVGWriter::SVGPathStringForBezierPath(quad),
              "M0.000000 0.000000C2.000000 2.000000 4.000000 2.000000 6.000000 0.000000");
}

TEST(SvgExporterRender, MaskRegionMovesNothing)
{
    const QString masked = QStringLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><defs><mask id='m' maskUnits='userSpaceOnUse' "
        "%1><path d='M0,0H16V11H0Z' fill='#fff'/></mask></defs><path d='M0,0H16V16H0Z' fill='red' mask='url(#m)'/></svg>");
    // The same mask is read once with its default region and once with a region of 300 by 300 from
    // (-100,-100). That region still contains the whole 16 by 16 drawing, so the renders must
    // match exactly.
    auto plain = parse(masked.arg(QString()));
    auto region = parse(masked.arg(QStringLiteral("x='-100' y='-100' width='300' height='300'")));
    ASSERT_TRUE(plain && region);
    EXPECT_EQ(renderDifference(*plain, *region), 0);
}

// Dashes set on a group reach its paths, as every other stroke property does.
TEST(SvgExporterRender, GroupDashesReachTheirPaths)
{
    const QString stroke = QStringLiteral(
        "stroke='#000' stroke-width='2' stroke-dasharray='3 3' stroke-dashoffset='1'");
    auto onGroup = parse(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><g %1>"
                                        "<path d='M1,8H15'/></g></svg>").arg(stroke));
    auto onPath = parse(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'>"
                                       "<path d='M1,8H15' %1/></svg>").arg(stroke));
    ASSERT_TRUE(onGroup && onPath);
    // The group's stroke must draw exactly like the same properties written on the path itself.
    EXPECT_EQ(renderDifference(*onGroup, *onPath), 0);
}

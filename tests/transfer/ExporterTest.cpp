/*
 * Runs the exporter end to end on real files made in a temporary folder (PNG, SVG, PDF, ICO, ICNS)
 * and checks what it wrote by decoding it, by reading its bytes, and through command line tools
 * such as icotool, png2icns, icns2png and pdfinfo. Each test builds output options with `output`
 * and `setOf`, then runs one or more `PTExporter`s into `out()` through `exportItems` or
 * `runExport`. Checks are made on the file list that `relativeFiles` returns and on the result's
 * paths and failure counts. Memory use is read from Linux's `/proc` files, and the full-disk case
 * is skipped when no scratch mount can be made.
 */
#include "ExportTestFiles.h"
#include "ScratchMount.h"
#include "TestSupport.h"
#include "foundation/WebP.h"
#include "library/entities/PTItem.h"
#include "svg/PTSVG.h"
#include "transfer/export/PTExportBuiltInPresets.h"
#include "transfer/export/PTExportFileWriter.h"
#include "transfer/export/PTExporterSerialQueue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using pt::test::runExport;
using pt::test::runTool;

// Fills in only the format, size text, prefix and suffix. Every other field of the option keeps
// its default, so an option made here is enabled, has no fill or replacement colours, and uses
// whatever else `PTExportOutputOption` sets up.
PTExportOutputOption output(qint64 format, const QString& size, const QString& prefix = {},
                            const QString& suffix = {})
{
    PTExportOutputOption option;
    option.format = format;
    option.sizeFormat = size;
    option.prefix = prefix;
    option.suffix = suffix;
    return option;
}

// Adds the options in the order given, so a set's options come out in the same order as the list.
PTExportOutputOptionSet setOf(const QList<PTExportOutputOption>& options)
{
    PTExportOutputOptionSet set;
    for (const auto& option : options)
        set.addOutputOption(option);
    return set;
}

// Lists hidden files as well, so a leftover temporary such as `.export-…` shows up. It recurses
// into prefix folders and gives paths relative to the folder, sorted, so that lists compare equal
// whatever order the directory yields.
QStringList relativeFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Converting to ARGB32 lets `pixel()` be compared with `qRgb` and `qAlpha` whatever format the
// file decoded to. A file that cannot be read gives a null image, whose empty size fails any size
// check.
QImage decoded(const QString& path)
{
    QImageReader reader(path);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// The peak resident memory of this process in kilobytes since the last reset.
long peakKilobytes()
{
    // Reads the `VmHWM` line, for example `VmHWM:    12345 kB`. Dropping the six-character key,
    // trimming and taking the first word gives 12345. The answer is -1 when the file cannot be
    // opened or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool resetPeak()
{
    // On Linux, writing "5" to `clear_refs` resets the peak resident size to what is resident now.
    // The answer is true only when the file opened and the one byte was written.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Each test gets a fresh temporary folder; exports go to its `out` sub-folder, which the exporter
// or the test creates.
class ExporterTest : public ::testing::Test {
protected:
    QString out() const { return dir.filePath(QStringLiteral("out")); }
    // Asynchronous by default, matching the exporter's usual mode. The paths the exporter reports
    // afterwards must equal those its result handed to the caller.
    PTExporter::Result exportItems(const QList<PTExporter::Item>& items, const QList<PTExportOutputOption>& options,
                                   bool asynchronous = true)
    {
        PTExporter exporter(items, setOf(options), out());
        exporter.asynchronous = asynchronous;
        const PTExporter::Result result = runExport(exporter);
        EXPECT_EQ(exporter.paths(), result.paths) << "the exporter reads back what it handed on";
        return result;
    }
    QTemporaryDir dir;
};

TEST_F(ExporterTest, NamesAreMadeFromPrefixNameAndSuffix)
{
    // Each row gives prefix, name, suffix, keep-case and the expected relative path. Keeping case
    // off lowercases the name, and a name's dotted extension is dropped. A slash in the suffix
    // vanishes, while one in the prefix makes a folder. Empty, "." and ".." folder steps are
    // dropped, and a name that starts with a dot becomes "untitled".
    const struct {
        const char* prefix;
        const char* name;
        const char* suffix;
        bool keep;
        const char* expected;
    } cases[] = {
        {"16x16-", "Home", "-mdpi", true, "16x16-Home-mdpi.png"},
        {"16x16-", "Home", "-mdpi", false, "16x16-home-mdpi.png"},
        {"", "arrow.left", "", true, "arrow.png"},
        {"", "Home", "/-hdpi", true, "Home-hdpi.png"},
        {"png/", "Home", "", true, "png/Home.png"},
        {"/a//./b/", "Home", "", true, "a/b/Home.png"},
        {"../../", "Home", "", true, "Home.png"},
        {"..", "x/../../Home", "", true, "x....png"},
        {"", ".hidden", "", true, "untitled.png"},
    };
    // The text streamed after the check names the failing row, since one loop runs every case.
    for (const auto& c : cases)
        EXPECT_EQ(PTExportFileWriter::relativePath(c.prefix, c.name, c.suffix, "png", c.keep),
                  QString::fromUtf8(c.expected))
            << c.prefix << "|" << c.name;
}

// Puts a file at `home.png` before writing, and makes `png` a symbolic link to a folder outside
// `out`.
TEST_F(ExporterTest, CollisionsGetNumbersAndLinksAreNotFollowed)
{
    QDir().mkpath(out());
    QFile::copy(pt::test::writePNG(dir.filePath("a.png"), {4, 4}, Qt::red), QDir(out()).filePath("home.png"));
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), QDir(out()).filePath(QStringLiteral("png"))));
    PTExportFileWriter writer(out());
    // Answers the written path, or an empty string when the write failed, so a failure shows as a
    // mismatch against the expected path.
    const auto write = [&writer](const QString& path) { return writer.write(path, "x", {}).valueOr({}); };
    EXPECT_EQ(write("home.png"), QDir(out()).filePath("home.1.png"));
    EXPECT_EQ(write("home.png"), QDir(out()).filePath("home.2.png"));
    EXPECT_EQ(write("home@1.5x.png"), QDir(out()).filePath("home@1.5x.png"));
    EXPECT_EQ(write("home@1.5x.png"), QDir(out()).filePath("home@1.5x.1.png"));
    // Writing through the linked folder must fail and leave the outside folder empty.
    EXPECT_FALSE(writer.write("png/home.png", "x", {}).ok());
    EXPECT_TRUE(QDir(outside.path()).isEmpty());
    EXPECT_EQ(relativeFiles(out()),
              (QStringList{"home.1.png", "home.2.png", "home.png", "home@1.5x.1.png", "home@1.5x.png"}));
}

// Every source kind through every format at 32x32. The suffix is the format's number, and the
// checks below read the numbers as 0 png, 1 jpg, 2 gif, 3 tiff, 4 webp, 5 pdf, 6 svg, 7 original,
// 8 ico and 9 eps.
TEST_F(ExporterTest, EveryFormatFromEverySource)
{
    const QString png = pt::test::writePNG(dir.filePath("wide.png"), {100, 50}, Qt::blue);
    const QString svg = pt::test::writeSVG(dir.filePath("square.svg"), {16, 16}, Qt::black);
    const QString pdf = pt::test::writeTwoPagePDF(dir.filePath("pages.pdf"));
    const QString small = pt::test::writePNG(dir.filePath("16.png"), {16, 16}, Qt::red);
    const QString large = pt::test::writePNG(dir.filePath("48.png"), {48, 48}, Qt::green);
    const QString ico = dir.filePath("icon.ico");
    // An ICO of a 16 red and a 48 green picture, and below an ICNS of 16 and 128, so multi-image
    // sources are covered too.
    runTool("icotool", {"-c", "-o", ico, small, large});
    const QString icnsLarge = pt::test::writePNG(dir.filePath("128.png"), {128, 128}, Qt::green);
    const QString icns = dir.filePath("icon.icns");
    runTool("png2icns", {icns, small, icnsLarge});
    const QList<PTExporter::Item> items = {{png, "wide", {}, PTItem::PNG},
                                           {svg, "square", {}, PTItem::SVG},
                                           {pdf, "pages", {}, PTItem::PDF},
                                           {ico, "ico", {}, PTItem::ICO},
                                           {icns, "icns", {}, PTItem::ICNS}};
    QList<PTExportOutputOption> options;
    for (qint64 format = PTExportFormatPNG; format <= PTExportFormatEPS; ++format)
        options << output(format, "32x32", {}, "-" + QString::number(format));
    const PTExporter::Result result = exportItems(items, options);
    EXPECT_EQ(result.failures, 0);
    // One file per item and option: 5 items × 10 formats = 50 paths.
    EXPECT_EQ(result.paths.size(), items.size() * options.size());

    for (const PTExporter::Item& item : items) {
        const QString base = QDir(out()).filePath(item.name + "-");
        for (const char* raster : {"0.png", "1.jpg", "2.gif", "3.tiff", "8.ico"}) {
            const QImage image = decoded(base + raster);
            EXPECT_EQ(image.size(), QSize(32, 32)) << item.name.toStdString() << raster;
        }
        QFile webp(base + "4.webp");
        ASSERT_TRUE(webp.open(QIODevice::ReadOnly));
        EXPECT_EQ(WebP::imageWithWebPData(webp.readAll()).size(), QSize(32, 32));
        const QByteArray info = runTool("pdfinfo", {base + "5.pdf"});
        EXPECT_TRUE(QString::fromUtf8(info).contains(QRegularExpression("Pages: +1\n"))) << info.constData();
        EXPECT_TRUE(QString::fromUtf8(info).contains(QRegularExpression("Page size: +32 x 32 pts"))) << info.constData();
        EXPECT_TRUE(PTSVG::svgWithFile(base + "6.svg", false).ok()) << item.name.toStdString();
        QFile eps(base + "9.eps");
        ASSERT_TRUE(eps.open(QIODevice::ReadOnly));
        EXPECT_TRUE(eps.readAll().contains("%%BoundingBox: 0 0 32 32")) << item.name.toStdString();
        EXPECT_TRUE(runTool("icotool", {"-l", base + "8.ico"}).contains("--width=32 --height=32"));
        // The original format copies the source byte for byte under its own extension.
        QFile original(base + "7." + QFileInfo(item.path).suffix());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly)) << item.name.toStdString();
        QFile source(item.path);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        EXPECT_EQ(original.readAll(), source.readAll());
    }
    // A PDF is measured and drawn from its first page: red, twice as wide as high.
    const QImage page = decoded(QDir(out()).filePath("pages-0.png"));
    EXPECT_EQ(page.pixel(16, 16), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(page.pixel(16, 4)), 0);
    // JPG shows transparency as white.
    const QImage jpg = decoded(QDir(out()).filePath("wide-1.jpg"));
    EXPECT_GT(qRed(jpg.pixel(16, 2)), 240);
    EXPECT_GT(qGreen(jpg.pixel(16, 2)), 240);
}

// An EPS is of the output's whole frame, whatever the source and however little of it is inked, and a frame wider
// than tall keeps its sides.
TEST_F(ExporterTest, AnEPSIsBoundedByItsWholeFrame)
{
    // The same ink as the margined PDF and the SVG below: a black 20x20 square at (40,40) on a
    // clear 100x100 ground.
    QImage square(100, 100, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 60; ++x)
            square.setPixel(x, y, qRgb(0, 0, 0));
    ASSERT_TRUE(square.save(dir.filePath("square.png")));
    pt::test::writeFile(dir.filePath("square.svg"),
                        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>"
                        "<rect x='40' y='40' width='20' height='20'/></svg>");
    const QList<PTExporter::Item> items = {
        {pt::test::writeMarginedPDF(dir.filePath("square.pdf")), "pdf", {}, PTItem::PDF},
        {dir.filePath("square.png"), "png", {}, PTItem::PNG},
        {dir.filePath("square.svg"), "svg", {}, PTItem::SVG}};
    const struct {
        const char* size;
        const char* box;
    } frames[]{{"100x100", "0 0 100 100"}, {"120x60", "0 0 120 60"}};
    QList<PTExportOutputOption> options;
    for (const auto& frame : frames)
        options << output(PTExportFormatEPS, frame.size, {}, QStringLiteral("-") + frame.size);
    const PTExporter::Result result = exportItems(items, options);
    EXPECT_EQ(result.failures, 0);
    for (const PTExporter::Item& item : items) {
        for (const auto& frame : frames) {
            SCOPED_TRACE(item.name.toStdString() + " at " + frame.size);
            QFile eps(QDir(out()).filePath(item.name + "-" + frame.size + ".eps"));
            ASSERT_TRUE(eps.open(QIODevice::ReadOnly));
            const QByteArray data = eps.readAll();
            EXPECT_TRUE(data.contains("\n%%BoundingBox: " + QByteArray(frame.box) + "\n")) << data.left(400).constData();
            // A box around the ink alone would start at 40 40, so its absence shows the frame, not
            // the ink, set the bounds.
            EXPECT_FALSE(data.contains("BoundingBox: 40 40")) << data.left(400).constData();
        }
    }
}

// Red at 16 and green at 128: the colour of the output shows which image was read.
TEST_F(ExporterTest, MultiImageSourcesUseTheSmallestCoveringImage)
{
    const QString small = pt::test::writePNG(dir.filePath("16.png"), {16, 16}, Qt::red);
    const QString large = pt::test::writePNG(dir.filePath("128.png"), {128, 128}, QColor(10, 200, 30));
    const QString icns = dir.filePath("icon.icns");
    runTool("png2icns", {icns, small, large});
    const PTExporter::Result result = exportItems({{icns, "icns", {}, PTItem::ICNS}},
                                                  {output(PTExportFormatPNG, "16s", {}, "-16"),
                                                   output(PTExportFormatPNG, "32s", {}, "-32"),
                                                   output(PTExportFormatPNG, "1x", {}, "-own")});
    EXPECT_EQ(result.failures, 0);
    // 16 is covered by the 16 image, but 32 is not, so the 32 output comes from the 128 image and
    // is green.
    EXPECT_EQ(decoded(QDir(out()).filePath("icns-16.png")).pixel(8, 8), qRgb(255, 0, 0));
    EXPECT_EQ(decoded(QDir(out()).filePath("icns-32.png")).pixel(8, 8), qRgb(10, 200, 30));
    // The file's own size is its largest image, as icns2png extracts it.
    const QString extracted = dir.filePath("extracted");
    QDir().mkpath(extracted);
    runTool("icns2png", {"-x", "-o", extracted, icns});
    const QStringList pngs = QDir(extracted).entryList({"*128x128*.png"});
    ASSERT_EQ(pngs.size(), 1);
    // "1x" is expected to match the 128 image, as icns2png extracted it, pixel for pixel.
    EXPECT_EQ(decoded(QDir(out()).filePath("icns-own.png")), decoded(QDir(extracted).filePath(pngs.first())));
}

TEST_F(ExporterTest, PixelsAreFittedCentredAndTinted)
{
    const QString png = pt::test::writePNG(dir.filePath("wide.png"), {100, 50}, Qt::blue);
    const QString svg = pt::test::writeSVG(dir.filePath("square.svg"), {16, 16}, Qt::black);
    PTExportOutputOption fitted = output(PTExportFormatPNG, "32x32", {}, "-fit");
    PTExportOutputOption tinted = output(PTExportFormatPNG, "32x32", {}, "-tint");
    // A half-transparent red fill. The centre is then red at about alpha 128 with no blue left,
    // while the margin at row 2 stays clear.
    tinted.fillColor = QColor(255, 0, 0, 128);
    PTExportOutputOption replaced = output(PTExportFormatPNG, "16s", {}, "-replaced");
    replaced.fillColor = Qt::red;
    // Black maps to green, and the check expects green at the centre, not the red fill, for the
    // black SVG.
    replaced.replacementColors = QHash<QRgb, QColor>{{qRgb(0, 0, 0), QColor(Qt::green)}};
    const PTExportOutputOption odd = output(PTExportFormatPNG, "32x21", {}, "-odd");
    const PTExporter::Result result = exportItems(
        {{png, "wide", {}, PTItem::PNG}, {svg, "square", {}, PTItem::SVG}}, {fitted, tinted, replaced, odd});
    EXPECT_EQ(result.failures, 0);

    const QImage fit = decoded(QDir(out()).filePath("wide-fit.png"));
    // 100x50 into 32x32 gives 32x16. (32 − 16) / 2 = 8, so rows 8 to 23 are opaque and the rest
    // are clear.
    for (int y = 0; y < 32; ++y)
        EXPECT_EQ(qAlpha(fit.pixel(16, y)), y >= 8 && y <= 23 ? 255 : 0) << y;
    const QImage tint = decoded(QDir(out()).filePath("wide-tint.png"));
    EXPECT_EQ(tint.pixelColor(16, 16).red(), 255);
    EXPECT_EQ(tint.pixelColor(16, 16).blue(), 0);
    EXPECT_NEAR(tint.pixelColor(16, 16).alpha(), 128, 1);
    EXPECT_EQ(qAlpha(tint.pixel(16, 2)), 0);
    EXPECT_EQ(decoded(QDir(out()).filePath("square-replaced.png")).pixel(8, 8), qRgb(0, 255, 0));
    // 100x50 into 32x21 is 32x16: five rows left over, three of them above.
    const QImage oddImage = decoded(QDir(out()).filePath("wide-odd.png"));
    // The picture spans rows 3–18, leaving rows 0–2 and 19–20 clear.
    EXPECT_EQ(qAlpha(oddImage.pixel(16, 2)), 0);
    EXPECT_EQ(qAlpha(oddImage.pixel(16, 3)), 255);
    EXPECT_EQ(qAlpha(oddImage.pixel(16, 18)), 255);
    EXPECT_EQ(qAlpha(oddImage.pixel(16, 19)), 0);
}

// Half the canvas less half the picture, halves rounded down, from the left and from the bottom: which side an
// odd leftover pixel goes to depends on both sides' parity. The picture's red top-left quarter stays top left.
TEST_F(ExporterTest, APictureIsCentredByHalvesRoundedDown)
{
    // Traced: 40x60 into 33 gives 22x33, and ⌊33/2⌋ − ⌊22/2⌋ = 5 columns on the left, 6 on the
    // right. 60x40 gives 5 rows below, so 6 above at y=6. 64x42 into 32 gives 32x21 with 16 − 10 =
    // 6 rows below and 5 above. 42x64 gives 6 columns on the left.
    const struct {
        QSize source;
        const char* size;
        QRect placed;
    } cases[] = {
        {{40, 60}, "33x33", {5, 0, 22, 33}},  // odd canvas, even picture: the extra column on the right
        {{60, 40}, "33x33", {0, 6, 33, 22}},  // and the extra row above
        {{64, 42}, "32x32", {0, 5, 32, 21}},  // even canvas, odd picture: the extra row below
        {{42, 64}, "32x32", {6, 0, 21, 32}},  // and the extra column on the left
    };
    for (const auto& c : cases) {
        const QString name = QStringLiteral("%1x%2").arg(c.source.width()).arg(c.source.height());
        SCOPED_TRACE(name.toStdString() + " at " + c.size);
        QImage source(c.source, QImage::Format_ARGB32);
        source.fill(Qt::blue);
        for (int y = 0; y < c.source.height() / 2; ++y)
            for (int x = 0; x < c.source.width() / 2; ++x)
                source.setPixel(x, y, qRgb(255, 0, 0));
        ASSERT_TRUE(source.save(dir.filePath(name + ".png")));
        const PTExporter::Result result = exportItems({{dir.filePath(name + ".png"), name, {}, PTItem::PNG}},
                                                      {output(PTExportFormatPNG, c.size)});
        ASSERT_EQ(result.failures, 0);
        const QImage image = decoded(QDir(out()).filePath(name + ".png"));
        // The union of all fully opaque pixels is the rectangle the picture was drawn into.
        QRect opaque;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255)
                    opaque |= QRect(x, y, 1, 1);
        EXPECT_EQ(opaque, c.placed);
        // One pixel in from the corners, away from any blending at the edges, the top-left
        // quarter's red and the rest's blue must still be found.
        EXPECT_EQ(image.pixel(c.placed.topLeft() + QPoint(1, 1)), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(c.placed.bottomRight() - QPoint(1, 1)), qRgb(0, 0, 255));
    }
}

TEST_F(ExporterTest, FailuresAreCountedAndNothingIsWritten)
{
    const QString png = pt::test::writePNG(dir.filePath("home.png"), {16, 16}, Qt::blue);
    PTExportOutputOption disabled = output(PTExportFormatPNG, "16s", {}, "-off");
    disabled.enabled = false;
    const PTExporter::Result result = exportItems({{png, "home", {}, PTItem::PNG},
                                                   {dir.filePath("missing.png"), "missing", {}, PTItem::PNG}},
                                                  {disabled, output(PTExportFormatPNG, "100000s"),
                                                   output(PTExportFormatPNG, "0x16"),
                                                   output(PTExportFormatPNG, "2x")});
    EXPECT_EQ(result.paths, QStringList{QDir(out()).filePath("home@2x.png")});
    EXPECT_EQ(result.failures, 5);
    EXPECT_FALSE(result.failureReason.isEmpty());
    EXPECT_FALSE(result.outOfSpace);
    EXPECT_EQ(relativeFiles(out()), QStringList{"home@2x.png"});
}

// A disk that fills up stops the export with the system's reason, counts every output left as not written, and
// leaves only whole files behind.
TEST_F(ExporterTest, AFullDiskStopsTheExportAndSaysWhy)
{
    // A 64 kB file system mounted at `out`. When it cannot be made, the case is skipped with the
    // mount's own error.
    const pt::test::ScratchMount disk = pt::test::ScratchMount::smallDisk(out(), 64 * 1024);
    if (!disk.ok())
        GTEST_SKIP() << disk.error().toStdString();
    // The system's text for ENOSPC, which the result's reason must equal word for word.
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    const QList<PTExportOutputOption> copies{output(PTExportFormatOriginal, "1x")};
    // In order: the first copy does not fit, and the small ones that would fit after it are not tried.
    const QString big = dir.filePath("big.svg");
    // 100 kB of spaces cannot fit on 64 kB. Since an original copy writes the source's bytes, they
    // need not be a real SVG.
    pt::test::writeFile(big, QByteArray(100 * 1024, ' '));
    const QString small = pt::test::writeSVG(dir.filePath("small.svg"), {16, 16}, Qt::red);
    QList<PTExporter::Item> items{{big, "big", {}, PTItem::SVG}};
    for (int i = 0; i < 4; ++i)
        items.append({small, QStringLiteral("small %1").arg(i), {}, PTItem::SVG});
    // Serial, so the big item is first. Its failure stops the run, and the four small ones are
    // counted without being tried: 5 failures and no paths.
    PTExporter::Result result = exportItems(items, copies, false);
    EXPECT_TRUE(result.outOfSpace);
    EXPECT_EQ(result.failureReason, noSpace);
    EXPECT_EQ(result.failures, 5);
    EXPECT_TRUE(result.paths.isEmpty());
    // The big file's partial bytes must not be left behind.
    EXPECT_TRUE(relativeFiles(out()).isEmpty()) << relativeFiles(out()).join(", ").toStdString();

    // In parallel: what was written before the disk filled is whole, and the rest is counted.
    const QString medium = dir.filePath("medium.svg");
    pt::test::writeFile(medium, QByteArray(12 * 1024, ' '));
    items.clear();
    // 40 × 12 kB = 480 kB against 64 kB, so at most five fit (64 / 12 ≈ 5.3). Over 30 failures is
    // a loose bound that allows for file system overhead.
    for (int i = 0; i < 40; ++i)
        items.append({medium, QStringLiteral("medium %1").arg(i), {}, PTItem::SVG});
    result = exportItems(items, copies);
    EXPECT_TRUE(result.outOfSpace);
    EXPECT_EQ(result.failureReason, noSpace);
    EXPECT_GT(result.failures, 30);
    EXPECT_EQ(result.paths.size() + result.failures, 40);
    // Every file on disk is one the result names, and each holds the full 12 kB.
    EXPECT_EQ(relativeFiles(out()).size(), result.paths.size()) << "half-written files were left";
    for (const QString& path : result.paths)
        EXPECT_EQ(QFileInfo(path).size(), 12 * 1024) << path.toStdString();
}

TEST_F(ExporterTest, ParallelAndSerialExportsWriteTheSameFiles)
{
    // Needs this icon from the Papirus theme to be installed at this path.
    const QString svg = QStringLiteral("/usr/share/icons/Papirus/48x48/apps/0ad.svg");
    QList<PTExporter::Item> items;
    for (int i = 0; i < 200; ++i)
        items.append({svg, QStringLiteral("icon %1").arg(i), {}, PTItem::SVG});
    QList<PTExportOutputOption> options;
    for (const auto& preset : PTExportBuiltInPresets::all())
        if (preset.name == QLatin1String("Android"))
            for (const auto& subset : preset.subsets())
                options << subset.outputOptions();
    const auto digest = [](const QString& folder) {
        QStringList lines;
        for (const QString& file : relativeFiles(folder)) {
            QFile f(QDir(folder).filePath(file));
            f.open(QIODevice::ReadOnly);
            lines << file + " " + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        }
        return lines;
    };
    PTExporter parallel(items, setOf(options), dir.filePath("parallel"));
    const PTExporter::Result first = runExport(parallel);
    PTExporter serial(items, setOf(options), dir.filePath("serial"));
    serial.asynchronous = false;
    const PTExporter::Result second = runExport(serial);
    // The Android preset's subsets are expected to give 15 outputs per item: 200 × 15 = 3000 files
    // each way.
    EXPECT_EQ(first.paths.size(), 200 * 15);
    EXPECT_EQ(second.paths.size(), 200 * 15);
    // Same relative names and the same SHA-1 of each file's bytes, so the parallel run names and
    // renders exactly as the serial one.
    EXPECT_EQ(digest(dir.filePath("parallel")), digest(dir.filePath("serial")));
}

// Exports running at once name and write every file on the exporters' one serial queue: a task on that queue
// never finds a file half-written, and however the items' names collide in one folder (in case, in an extension
// that is dropped, with a file already there, in a sub-folder of a prefix), every file gets a name of its own and
// holds one item's bytes whole.
TEST_F(ExporterTest, ExportsAtOnceWriteOneFileAtATimeUnderNamesOfTheirOwn)
{
    constexpr int Exports = 4;
    const struct {
        const char* name;
        const char* stem;
    } items[] = {
        {"Home", "home"}, {"home", "home"}, {"HOME", "home"},
        {"arrow.left", "arrow"}, {"arrow", "arrow"}, {"Arrow.right", "arrow"},
    };
    const QStringList prefixes{QString(), QStringLiteral("png/")};
    QList<PTExporter::Item> sources;
    QSet<QByteArray> contents;
    for (const auto& item : items) {
        // A megabyte each, so that a write lasts long enough for the check on the queue to meet it.
        const QByteArray bytes = QByteArray(item.name).repeated((1 << 20) / int(qstrlen(item.name)));
        // Sources are named 0.png to 5.png, so their own names never collide; only the item names
        // do.
        const QString path = dir.filePath(QString::number(sources.size()) + QStringLiteral(".png"));
        pt::test::writeFile(path, bytes);
        contents.insert(bytes);
        sources.append({path, QString::fromUtf8(item.name), {}, PTItem::PNG});
    }
    QList<PTExportOutputOption> options;
    for (const QString& prefix : prefixes)
        options << output(PTExportFormatOriginal, QStringLiteral("16"), prefix);
    QDir().mkpath(out());
    // A file already in place, whose bytes belong to no item. It keeps `home.png`, and the
    // exports' home files start at `.1`.
    pt::test::writeFile(QDir(out()).filePath("home.png"), "there before");

    std::vector<std::unique_ptr<PTExporter>> exporters;
    QList<PTExporter::Result> results;
    for (int i = 0; i < Exports; ++i) {
        exporters.push_back(std::make_unique<PTExporter>(sources, setOf(options), out()));
        // Names are lowercased, and their extensions are dropped, so Home, home and HOME all
        // become "home", and the three arrow names become "arrow".
        exporters.back()->useOriginalNames = false;
        exporters.back()->completionHandler = [&results](const PTExporter::Result& result) { results << result; };
    }
    // All four exporters are started before any waiting, so their work overlaps on the queue.
    for (const auto& exporter : exporters)
        exporter->begin();
    int halfWritten = 0;
    // Runs a scan as a task on the exporters' serial queue. Any `.export-` temporary seen there
    // means a write was still unfinished while another task ran.
    const auto checkOnTheQueue = [&] {
        PTExporterSerialQueue().sync([&] {
            QDirIterator files(out(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext())
                halfWritten += files.next().contains(QStringLiteral("/.export-")) ? 1 : 0;
        });
    };
    // Pumps the main queue, where completion handlers run, until all four results have arrived,
    // checking the queue on each round.
    ASSERT_TRUE(pt::test::runMainQueueUntil(
        [&] {
            checkOnTheQueue();
            return results.size() == Exports;
        }));
    EXPECT_EQ(halfWritten, 0) << "a file was being written while the queue ran something else";

    QStringList expected{QStringLiteral("home.png")};
    QStringList written;
    for (const PTExporter::Result& result : std::as_const(results)) {
        EXPECT_EQ(result.failures, 0);
        for (const QString& path : result.paths)
            written << QDir(out()).relativeFilePath(path);
    }
    for (const QString& prefix : prefixes) {
        for (const char* stem : {"home", "arrow"}) {
            // Of each stem, half the items times the exports, after the file there before.
            const int there = prefix.isEmpty() && qstrcmp(stem, "home") == 0 ? 1 : 0;
            for (int n = there; n < there + Exports * 3; ++n)
                expected << prefix + QString::fromUtf8(stem) + (n ? QStringLiteral(".%1").arg(n) : QString()) + ".png";
        }
    }
    expected.sort();
    written.sort();
    // 4 exports × 6 items × 2 prefixes = 48 written files.
    EXPECT_EQ(written.size(), Exports * 6 * 2);
    EXPECT_EQ(QSet<QString>(written.begin(), written.end()).size(), written.size()) << "two files took one name";
    EXPECT_EQ(relativeFiles(out()), expected);
    for (const QString& file : std::as_const(written)) {
        QFile copy(QDir(out()).filePath(file));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_TRUE(contents.contains(copy.readAll())) << file.toStdString();
    }
}

TEST_F(ExporterTest, AHugePictureInsideAnIconIsReadOnlyAtTheOutputSize)
{
    // The directory says 256 pixels; the PNG inside is 12,000 square, 550 MB once decoded whole.
    const QString ico = dir.filePath("hidden.ico");
    // Decoded whole at 4 bytes a pixel, 12000 × 12000 is 576,000,000 bytes, far above the 100 MB
    // limit checked below.
    pt::test::writeFile(ico, pt::test::icoOfPNGs({pt::test::oneColourPNG({16, 16}, Qt::blue),
                                                  pt::test::oneColourPNG({12000, 12000}, Qt::red)}));
    // Only what this export adds to the peak counts: the counter starts again from what is resident now.
    ASSERT_TRUE(resetPeak());
    // Fails outright where `clear_refs` cannot be written, rather than measuring from an old peak.
    const long before = peakKilobytes();
    PTExporter exporter({{ico, "hidden", {}, PTItem::ICO}}, setOf({output(PTExportFormatPNG, "128s")}), out());
    exporter.asynchronous = false;
    const PTExporter::Result result = runExport(exporter);
    const long growth = peakKilobytes() - before;
    EXPECT_EQ(result.failures, 0);
    // The limit is given in kilobytes: 100 × 1024 kB, or 100 MB.
    EXPECT_LT(growth, 100 * 1024) << "kB";
    // The smallest picture that covers the output is the large one.
    const QImage image = decoded(QDir(out()).filePath("hidden.png"));
    EXPECT_EQ(image.size(), QSize(128, 128));
    // A red centre shows the 12000 picture was read, scaled down to 128, and not the blue 16 one.
    EXPECT_EQ(image.pixel(64, 64), qRgb(255, 0, 0));
}

TEST_F(ExporterTest, LongNamesAreCutToFitWithPrefixSuffixAndCounter)
{
    const QString png = pt::test::writePNG(dir.filePath("home.png"), {16, 16}, Qt::blue);
    const QString smile = QString::fromUtf8("\xf0\x9f\x99\x82"); // four bytes, two UTF-16 units
    const struct {
        const char* label;
        QString name;
        QString prefix;
        QString suffix;
        bool keepNames;
        int copies;
    } cases[] = {
        {"long ASCII name", QString(300, u'a'), {}, {}, true, 1},
        {"two-byte characters", QString(200, QChar(0xe9)), {}, {}, true, 1},
        {"four-byte characters with prefix and suffix", smile.repeated(100), "ic_", "@2x", true, 1},
        {"made safe, in a prefix folder", QString(300, u'B'), "png/24-", "-mdpi", false, 1},
        {"collisions need counters", QString(260, u'c'), "x-", "-y", true, 3},
        {"collisions of multi-byte names", QString(120, QChar(0x4e2d)), {}, "@3x", true, 3},
    };
    int folder = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString target = dir.filePath(QString::number(++folder));
        QList<PTExporter::Item> items;
        for (int i = 0; i < c.copies; ++i)
            items.append({png, c.name, {}, PTItem::PNG});
        PTExporter exporter(items, setOf({output(PTExportFormatPNG, "16s", c.prefix, c.suffix)}), target);
        exporter.asynchronous = false;
        exporter.useOriginalNames = c.keepNames;
        const PTExporter::Result result = runExport(exporter);
        EXPECT_EQ(result.failures, 0);
        ASSERT_EQ(result.paths.size(), c.copies);
        EXPECT_EQ(QSet<QString>(result.paths.begin(), result.paths.end()).size(), c.copies);
        const QString name = c.keepNames ? c.name : c.name.toLower();
        // For "png/24-" the folder part is "png" and the leaf is "24-". For "ic_" the folder part
        // is empty and the whole prefix is the leaf.
        const QString folderPrefix = c.prefix.section(u'/', 0, -2);
        const QString leafPrefix = c.prefix.section(u'/', -1);
        // The leaf prefix, then what remains of the name, then the suffix, an optional `.N`
        // counter and `.png`.
        const QRegularExpression shape("^" + QRegularExpression::escape(leafPrefix) + "(.+)"
                                       + QRegularExpression::escape(c.suffix) + "(\\.[0-9]+)?\\.png$");
        for (const QString& path : result.paths) {
            const QFileInfo file(path);
            EXPECT_EQ(file.absolutePath(), folderPrefix.isEmpty() ? target : target + "/" + folderPrefix);
            const QByteArray bytes = file.fileName().toUtf8();
            // Between 201 and 255 bytes: cut to fit, but not much shorter than needed.
            EXPECT_LE(bytes.size(), 255);
            EXPECT_GT(bytes.size(), 200);
            // No character was split: the name survives a round trip through UTF-8.
            EXPECT_EQ(QString::fromUtf8(bytes), file.fileName());
            const QRegularExpressionMatch match = shape.match(file.fileName());
            ASSERT_TRUE(match.hasMatch()) << bytes.constData();
            // What remains must be the start of the name, so the cut is made only from its end,
            // and prefix, suffix and counter are kept whole.
            EXPECT_TRUE(name.startsWith(match.captured(1))) << bytes.constData();
            EXPECT_EQ(decoded(path).size(), QSize(16, 16));
        }
    }
}

} // namespace

/*
 * Builds fixture files and byte blobs for export tests, and runs export steps under gtest checks.
 * Qt writes the PNG and SVG files and cairo writes the PDFs, while oneColourPNG assembles a PNG by
 * hand from zlib-compressed rows and CRC-signed chunks, which icoOfPNGs can then wrap in an ICO
 * directory. runTool and runExport drive an external program or a PTExporter to completion, and
 * report failures as non-fatal expectations, so the test carries on with whatever output came
 * back.
 */
#include "ExportTestFiles.h"

#include "TestSupport.h"

#include <QFile>
#include <QProcess>

#include <QtEndian>

#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <zlib.h>

namespace pt::test {

QString writePNG(const QString& path, QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

QString writeSVG(const QString& path, QSize size, const QColor& colour)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\">"
                              "<rect width=\"%1\" height=\"%2\" fill=\"%3\"/></svg>")
                   .arg(size.width())
                   .arg(size.height())
                   .arg(colour.name())
                   .toUtf8());
    return path;
}

QString writeTwoPagePDF(const QString& path)
{
    // The first page is 40×20 points and red; the size change below applies only to the following
    // page, giving a second page that is 100×100 and green.
    cairo_surface_t* surface = cairo_pdf_surface_create(QFile::encodeName(path).constData(), 40, 20);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_pdf_surface_set_size(surface, 100, 100);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return path;
}

QString writeMarginedPDF(const QString& path)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(QFile::encodeName(path).constData(), 100, 100);
    cairo_t* cr = cairo_create(surface);
    // A 20-point square centred on a 100-point page leaves a 40-point blank margin on every side,
    // filled with cairo's default black source.
    cairo_rectangle(cr, 40, 40, 20, 20);
    cairo_fill(cr);
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return path;
}

namespace {

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray littleEndian16(quint16 value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type) + data;
    // PNG chunk layout: the length counts only the data, while the CRC covers type plus data, so
    // IEND is a zero length, "IEND", then the CRC of those four letters.
    return bigEndian(quint32(data.size())) + typed
           + bigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
}

} // namespace

QByteArray oneColourPNG(QSize size, const QColor& colour)
{
    // 8-bit RGBA rows under the "Sub" filter: the first pixel, then zeros, which run-length coding packs tight.
    QByteArray row(1 + 4 * size.width(), '\0');
    row[0] = 1;
    row[1] = char(colour.red());
    row[2] = char(colour.green());
    row[3] = char(colour.blue());
    row[4] = char(colour.alpha());
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE), Z_OK);
    QByteArray compressed;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (int y = 0; y < size.height(); ++y) {
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = uInt(row.size());
        // Only the last row finishes the stream; earlier rows may stay buffered inside zlib.
        const int flush = y + 1 == size.height() ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            // The loop keeps draining into the 64 KiB buffer while deflate fills it completely or
            // input remains, so no compressed bytes are left behind.
            deflate(&stream, flush);
            compressed.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0 || stream.avail_in > 0);
    }
    deflateEnd(&stream);
    const QByteArray header = bigEndian(quint32(size.width())) + bigEndian(quint32(size.height()))
                              + QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", compressed)
           + chunk("IEND", {});
}

QByteArray icoOfPNGs(const QList<QByteArray>& pngs)
{
    // ICONDIR header: reserved 0, type 1 for icons, then the image count.
    QByteArray directory = littleEndian16(0) + littleEndian16(1) + littleEndian16(quint16(pngs.size()));
    QByteArray pictures;
    // The images start after the 6-byte header and one 16-byte entry per image; with two PNGs, the
    // first sits at offset 38.
    quint32 offset = quint32(6 + 16 * pngs.size());
    for (const QByteArray& png : pngs) {
        // IHDR width and height sit at bytes 16 and 20, after the 8-byte signature and the chunk's
        // length and type.
        const quint32 width = qFromBigEndian<quint32>(png.constData() + 16);
        const quint32 height = qFromBigEndian<quint32>(png.constData() + 20);
        // ICO stores sizes of 256 or more as 0.
        directory += char(width >= 256 ? 0 : width);
        directory += char(height >= 256 ? 0 : height);
        // Zero colour count and reserved byte, one plane, 32 bits per pixel.
        directory += QByteArray(2, '\0') + littleEndian16(1) + littleEndian16(32);
        directory += littleEndian32(quint32(png.size())) + littleEndian32(offset);
        offset += quint32(png.size());
        pictures += png;
    }
    return directory + pictures;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT failures return only from writeFile, so the calling test keeps running unless it
    // checks for fatal failures.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Failures name the program, and a non-zero exit also prints its standard error.
    EXPECT_TRUE(process.waitForFinished(pt::test::HangMs)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

PTExporter::Result runExport(PTExporter& exporter)
{
    PTExporter::Result result;
    bool done = false;
    // The handler writes into this frame's locals, so result is read only after runMainQueueUntil
    // has spun the main queue until the handler set done.
    exporter.completionHandler = [&](const PTExporter::Result& r) {
        result = r;
        done = true;
    };
    exporter.begin();
    EXPECT_TRUE(runMainQueueUntil([&] { return done; }));
    return result;
}

} // namespace pt::test

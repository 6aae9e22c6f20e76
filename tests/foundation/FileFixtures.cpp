/*
 * Builds inputs for the file tests and inspects their results. craftZip writes ZIP archives
 * through minizip with caller-chosen raw names, host and mode; craftZip64 assembles a zip64
 * archive by hand, appending each entry's local header and data to one buffer and its central
 * record to another, then joining them with a zip64 end record, its locator and a classic end
 * record. put writes the little-endian fields, and rawDeflated gives headerless deflate data for
 * deflated entries. run launches a tool in a folder and returns its output, writeFile creates a
 * file with its folders, and treeOf lists a folder for comparison.
 */
#include "FileFixtures.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <QtEndian>

#include <minizip/zip.h>
#include <zlib.h>

#include <gtest/gtest.h>

namespace fixtures {

void craftZip(const QString& path, const std::vector<Entry>& entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const Entry& entry : entries) {
        zip_fileinfo info{};
        // A fixed timestamp keeps the archive's bytes independent of the clock.
        info.tmz_date = {0, 0, 12, 1, 0, 2020};
        info.external_fa = uLong(entry.mode) << 16;
        // The negative window bits give raw deflate data as ZIP stores it; the version-made-by
        // argument carries the entry's host in its high byte, which tells readers how to read the
        // external attributes set above.
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                          uLong(entry.host << 8 | 30), 0, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, entry.data.constData(), unsigned(entry.data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

namespace {

template <typename T>
void put(QByteArray& out, T value)
{
    // ZIP fields are little-endian whatever the host's byte order.
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// Deflates without a zlib header or trailer, as a ZIP entry's data is stored; EXPECT rather than
// ASSERT because gtest's ASSERT macros only work in functions returning void.
QByteArray rawDeflated(const QByteArray& data)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound sizes the buffer so a single deflate call with Z_FINISH can end the stream; the
    // buffer is then cut to total_out.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

void craftZip64(const QString& path, const std::vector<Entry>& entries, bool deflated)
{
    // A 32-bit field holding this value tells readers that the real value is in the zip64 extra
    // field.
    constexpr quint32 Wide = 0xffffffff;
    QByteArray archive;
    QByteArray central;
    for (const Entry& entry : entries) {
        const QByteArray data = deflated ? rawDeflated(entry.data) : entry.data;
        // The CRC is over the uncompressed content, since readers check it after inflating.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()), uInt(entry.data.size())));
        // The local header's position, written into the central record's zip64 field.
        const quint64 offset = quint64(archive.size());
        // The zip64 extra body: uncompressed size then compressed size, 8 bytes each, 16 bytes in
        // all.
        QByteArray sizes;
        put<quint64>(sizes, quint64(entry.data.size()));
        put<quint64>(sizes, quint64(data.size()));
        // Fields shared by the local and central headers, with both 32-bit sizes set to Wide. The
        // extra length is the 4-byte id and length plus the body: 4 + 16 = 20 in the local header,
        // 28 in the central one, which also holds the 8-byte offset.
        const auto header = [&](QByteArray& out, bool inCentral) {
            put<quint16>(out, 45);                         // version needed: zip64
            put<quint16>(out, 0);                          // flags
            put<quint16>(out, deflated ? Z_DEFLATED : 0);  // method
            put<quint16>(out, 0x6000);                     // 12:00
            put<quint16>(out, quint16((40 << 9) | (1 << 5) | 1)); // 2020-01-01
            put<quint32>(out, crc);
            put<quint32>(out, Wide);
            put<quint32>(out, Wide);
            put<quint16>(out, quint16(entry.name.size()));
            put<quint16>(out, quint16(4 + sizes.size() + (inCentral ? 8 : 0)));
        };
        put<quint32>(archive, 0x04034b50);
        header(archive, false);
        archive += entry.name;
        // Extra field id 1 followed by its body's length, 16.
        put<quint16>(archive, 1);
        put<quint16>(archive, quint16(sizes.size()));
        archive += sizes;
        archive += data;

        put<quint32>(central, 0x02014b50);
        // Version made by, with the host in the high byte: host 3 gives 3 << 8 | 45 = 0x032d.
        put<quint16>(central, quint16(entry.host << 8 | 45));
        header(central, true);
        put<quint16>(central, 0);    // comment
        put<quint16>(central, 0);    // disk
        put<quint16>(central, 0);    // internal attributes
        put<quint32>(central, entry.mode << 16);
        put<quint32>(central, Wide); // the offset is in the zip64 field
        central += entry.name;
        put<quint16>(central, 1);
        // The central body is the 16 bytes of sizes plus the 8-byte offset: 24.
        put<quint16>(central, quint16(sizes.size() + 8));
        central += sizes;
        put<quint64>(central, offset);
    }
    // The central directory begins where the last entry's data ends, and the zip64 end record
    // where the directory ends.
    const quint64 centralOffset = quint64(archive.size());
    archive += central;
    const quint64 endOffset = quint64(archive.size());
    put<quint32>(archive, 0x06064b50);
    // The record's size after this field: 2 + 2 + 4 + 4 + 8 + 8 + 8 + 8 = 44.
    put<quint64>(archive, 44);
    put<quint16>(archive, 45);
    put<quint16>(archive, 45);
    put<quint32>(archive, 0);
    put<quint32>(archive, 0);
    put<quint64>(archive, quint64(entries.size()));
    put<quint64>(archive, quint64(entries.size()));
    put<quint64>(archive, quint64(central.size()));
    put<quint64>(archive, centralOffset);
    // The locator: disk 0, the zip64 end record's offset, and 1 disk in all.
    put<quint32>(archive, 0x07064b50);
    put<quint32>(archive, 0);
    put<quint64>(archive, endOffset);
    put<quint32>(archive, 1);
    // The classic end record keeps 16-bit counts and a 32-bit directory size; its offset is Wide,
    // sending readers to the zip64 record through the locator.
    put<quint32>(archive, 0x06054b50);
    put<quint16>(archive, 0);
    put<quint16>(archive, 0);
    put<quint16>(archive, quint16(entries.size()));
    put<quint16>(archive, quint16(entries.size()));
    put<quint32>(archive, quint32(central.size()));
    put<quint32>(archive, Wide);
    put<quint16>(archive, 0);
    writeFile(path, archive);
}

// command.first() is the program and the rest are its arguments; standard output is returned even
// when the checks fail, and standard error is shown in the failure message.
QByteArray run(const QString& folder, const QStringList& command)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(command.first(), command.mid(1));
    EXPECT_TRUE(process.waitForFinished(pt::test::HangMs));
    EXPECT_EQ(process.exitCode(), 0) << command.join(' ').toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

void writeFile(const QString& path, const QByteArray& data)
{
    // Creates any missing parent folders first; opening WriteOnly replaces an existing file's
    // content.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// QDirIterator follows no symlinks without FollowSymlinks, and Hidden and System bring in dot
// files and links whose targets are missing; sorting makes the result comparable with a literal
// list.
QStringList treeOf(const QString& folder)
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths.append(QDir(folder).relativeFilePath(it.next()));
    paths.sort();
    return paths;
}

} // namespace fixtures

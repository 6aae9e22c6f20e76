/*
 * Reads one entry's central directory header straight from the archive file. Wherever a 32-bit
 * field holds all ones, the sizes and the local header offset are taken from the zip64 extra field
 * instead. It then reads the local header to find where the data starts. A signature or length
 * mismatch, an archive on more than one disk, or data reaching past the file's end gives nothing.
 */
#include "foundation/Zip64Record.h"

#include <QFile>

namespace {

constexpr quint32 CentralSignature = 0x02014b50;
constexpr quint32 LocalSignature = 0x04034b50;
constexpr int CentralHeaderSize = 46;
constexpr int LocalHeaderSize = 30;
constexpr quint16 Zip64FieldId = 0x0001;
// All ones in a 32-bit or 16-bit field means the real value is in the zip64 field.
constexpr quint32 Wide32 = 0xffffffff;
constexpr quint16 Wide16 = 0xffff;

// Reads a little-endian value of size bytes at the offset: bytes 0x34 then 0x12 give 0x1234. The
// caller keeps at + size within the array.
quint64 little(const QByteArray& bytes, qsizetype at, int size)
{
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

// The body of the zip64 field in the extra data; nothing when there is none or a field runs past the end.
std::optional<QByteArray> zip64Field(const QByteArray& extra)
{
    // Extra data is a sequence of blocks, each a 2-byte id and a 2-byte body length followed by
    // the body. Fewer than four bytes left ends the scan.
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const quint16 id = quint16(little(extra, at, 2));
        const qsizetype size = qsizetype(little(extra, at + 2, 2));
        if (at + 4 + size > extra.size())
            return std::nullopt;
        if (id == Zip64FieldId)
            return extra.mid(at + 4, size);
        at += 4 + size;
    }
    return std::nullopt;
}

} // namespace

bool Zip64Record::hasZip64Field(const QByteArray& extra)
{
    return zip64Field(extra).has_value();
}

std::optional<Zip64Record> Zip64Record::read(const QString& archivePath, quint64 centralHeaderOffset)
{
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly) || !archive.seek(qint64(centralHeaderOffset)))
        return std::nullopt;
    const QByteArray central = archive.read(CentralHeaderSize);
    if (central.size() != CentralHeaderSize || little(central, 0, 4) != CentralSignature)
        return std::nullopt;
    const int nameLength = int(little(central, 28, 2));
    const int extraLength = int(little(central, 30, 2));
    // The extra field follows the name, so the name is skipped first.
    if (!archive.skip(nameLength))
        return std::nullopt;
    const std::optional<QByteArray> wide = zip64Field(archive.read(extraLength));

    Zip64Record record;
    record.method = quint16(little(central, 10, 2));
    record.compressedSize = little(central, 20, 4);
    record.uncompressedSize = little(central, 24, 4);
    quint64 localOffset = little(central, 42, 4);
    // Only the fields whose 32-bit place is all ones are in the zip64 field, in this order.
    qsizetype at = 0;
    const auto widen = [&](quint64* value, quint64 narrowMaximum, int size) {
        if (*value != narrowMaximum)
            return true;
        if (!wide || at + size > wide->size())
            return false;
        *value = little(*wide, at, size);
        at += size;
        return true;
    };
    quint64 disk = little(central, 34, 2);
    // widen takes 8, 8, 8 and 4 bytes in this fixed order, moving on only for fields marked all
    // ones. Any disk other than 0 is refused.
    if (!widen(&record.uncompressedSize, Wide32, 8) || !widen(&record.compressedSize, Wide32, 8)
        || !widen(&localOffset, Wide32, 8) || !widen(&disk, Wide16, 4) || disk != 0) {
        return std::nullopt;
    }

    if (!archive.seek(qint64(localOffset)))
        return std::nullopt;
    const QByteArray local = archive.read(LocalHeaderSize);
    if (local.size() != LocalHeaderSize || little(local, 0, 4) != LocalSignature)
        return std::nullopt;
    // The local header's own name and extra lengths, not the central ones, decide where the data
    // starts.
    record.dataOffset = localOffset + LocalHeaderSize + little(local, 26, 2) + little(local, 28, 2);
    if (record.dataOffset + record.compressedSize > quint64(archive.size()))
        return std::nullopt; // the data would run past the archive's end
    return record;
}

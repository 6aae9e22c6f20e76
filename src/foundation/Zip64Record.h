#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// An entry's sizes and the place of its data, read from the archive's own headers. The system's minizip takes
// neither sizes nor offsets from the zip64 extra field on a 64-bit machine (it compares the 32-bit fields with an
// unsigned long of all ones), so it misreads every entry that keeps them there; such an entry is read through
// this instead.
struct Zip64Record {
    quint16 method = 0;
    quint64 compressedSize = 0;
    quint64 uncompressedSize = 0;
    quint64 dataOffset = 0; // past the entry's local header

    // Whether an entry's extra field (from the central directory) holds zip64 sizes or offsets.
    static bool hasZip64Field(const QByteArray& extra);
    // The record of the entry whose central directory header starts at the offset, with the local header it
    // names; nothing when either cannot be read or disagrees with the format.
    static std::optional<Zip64Record> read(const QString& archivePath, quint64 centralHeaderOffset);
};

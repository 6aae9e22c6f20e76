#pragma once

#include "foundation/SSZipEntryInfo.h"
#include "foundation/Zip64Record.h"
#include "foundation/ZipCrypto.h"

#include <QByteArray>
#include <QFile>

#include <optional>
#include <vector>

// Reads the content of an archive's current entry. Plain entries go through minizip; entries under the
// traditional zip encryption (which the system's minizip is built without) are read raw, decrypted and
// inflated here, with the CRC checked at the end either way. Entries that keep sizes or offsets in zip64 fields
// (which the system's minizip misreads) are read straight from the archive file at the place their record gives.
class ZipEntryReader {
public:
    enum class OpenResult { Opened, Failed, BadPassword };

    // The record, from currentEntry(), for an entry with zip64 fields.
    ZipEntryReader(void* zip, const QString& archivePath, const SSZipEntryInfo& info,
                   std::optional<Zip64Record> record, QByteArray password);
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader&) = delete;
    ZipEntryReader& operator=(const ZipEntryReader&) = delete;

    OpenResult open();
    // Bytes read into the buffer, 0 at the end, negative on an error (Z_DATA_ERROR for a wrong password).
    int read(char* buffer, int size);
    // Closes the entry; false when the content, read to its end, fails its CRC (an entry not read to the end
    // is not checked).
    bool close();

    // The current entry's information and raw name, its sizes taken from its zip64 fields when it has them (and
    // then its record too).
    static bool currentEntry(void* zip, const QString& archivePath, SSZipEntryInfo* info, QByteArray* name,
                             std::optional<Zip64Record>* record);

private:
    OpenResult openRecorded();
    int readRaw(char* buffer, int size);
    int readOwn(char* buffer, int size);
    bool startInflating();
    OpenResult started();

    void* zip_;
    QString archivePath_;
    SSZipEntryInfo info_;
    QByteArray password_;
    std::optional<Zip64Record> record_;
    QFile file_;
    quint64 rawLeft_ = 0;
    bool minizipOpened_ = false;
    bool badPassword_ = false;
    bool opened_ = false;
    bool encrypted_ = false;
    bool deflated_ = false;
    bool inputDone_ = false;
    bool streamEnded_ = false;
    bool finished_ = false;
    void* inflater_ = nullptr;
    std::vector<char> input_;
    std::optional<ZipCrypto> crypto_;
    quint32 crc_ = 0;
    quint64 produced_ = 0;
};

/*
 * Reads one entry's uncompressed bytes along one of two paths. A plain entry with no Zip64Record
 * is left to minizip, which inflates and checks it itself. Otherwise the stored bytes are taken
 * raw, from minizip in raw mode or from the archive file at the recorded offset. They are then
 * decrypted when the entry is encrypted, inflated with zlib when it is deflated, and checked
 * against the CRC and size on close. The order of calls is currentEntry, construction, open, reads
 * until 0 or a negative code, and close.
 */
#include "foundation/ZipEntryReader.h"

#include <minizip/unzip.h>
#include <zlib.h>

namespace {

constexpr int InputChunk = 64 * 1024;
constexpr quint16 Stored = 0;

} // namespace

ZipEntryReader::ZipEntryReader(void* zip, const QString& archivePath, const SSZipEntryInfo& info,
                               std::optional<Zip64Record> record, QByteArray password)
    : zip_(zip), archivePath_(archivePath), info_(info), password_(std::move(password)), record_(std::move(record))
{
}

ZipEntryReader::~ZipEntryReader()
{
    if (opened_)
        close();
}

bool ZipEntryReader::currentEntry(void* zip, const QString& archivePath, SSZipEntryInfo* info, QByteArray* name,
                                  std::optional<Zip64Record>* record)
{
    unz_file_info64 raw{};
    // The first call only learns the lengths of the name and the extra field. The second, made
    // only when either is non-empty, fills buffers of those sizes.
    if (unzGetCurrentFileInfo64(zip, &raw, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    name->resize(raw.size_filename);
    QByteArray extra(qsizetype(raw.size_file_extra), Qt::Uninitialized);
    if ((raw.size_filename > 0 || raw.size_file_extra > 0)
        && unzGetCurrentFileInfo64(zip, &raw, name->data(), raw.size_filename, extra.data(), raw.size_file_extra,
                                   nullptr, 0) != UNZ_OK) {
        return false;
    }
    *info = SSZipEntryInfo{quint16(raw.version), quint16(raw.flag),        quint32(raw.dosDate),
                           quint32(raw.crc),     raw.compressed_size,      raw.uncompressed_size,
                           quint32(raw.size_filename), quint32(raw.external_fa)};
    record->reset();
    // Without a zip64 field, minizip's sizes stand and no record is made.
    if (!Zip64Record::hasZip64Field(extra))
        return true;
    *record = Zip64Record::read(archivePath, unzGetOffset64(zip));
    if (!*record)
        return false;
    info->compressedSize = (*record)->compressedSize;
    info->uncompressedSize = (*record)->uncompressedSize;
    return true;
}

ZipEntryReader::OpenResult ZipEntryReader::open()
{
    encrypted_ = info_.isEncrypted();
    if (record_)
        return openRecorded();
    if (!encrypted_) {
        opened_ = minizipOpened_ = unzOpenCurrentFile(zip_) == UNZ_OK;
        return opened_ ? OpenResult::Opened : OpenResult::Failed;
    }
    // An encrypted entry with no password answers BadPassword without reading anything.
    if (password_.isEmpty())
        return OpenResult::BadPassword;
    int method = 0;
    int level = 0;
    // With raw set, minizip hands over the stored bytes undecoded and only reports the method.
    if (unzOpenCurrentFile2(zip_, &method, &level, 1) != UNZ_OK)
        return OpenResult::Failed;
    // Marked open before the method check, so that close releases minizip's entry even for an
    // unsupported method.
    opened_ = minizipOpened_ = true;
    if (method != Stored && method != Z_DEFLATED)
        return OpenResult::Failed;
    deflated_ = method == Z_DEFLATED;
    return started();
}

ZipEntryReader::OpenResult ZipEntryReader::openRecorded()
{
    if (encrypted_ && password_.isEmpty())
        return OpenResult::BadPassword;
    if (record_->method != Stored && record_->method != Z_DEFLATED)
        return OpenResult::Failed;
    file_.setFileName(archivePath_);
    if (!file_.open(QIODevice::ReadOnly) || !file_.seek(qint64(record_->dataOffset)))
        return OpenResult::Failed;
    opened_ = true;
    // Reads stop after the compressed size; the encryption header, when there is one, comes out of
    // the same count.
    rawLeft_ = record_->compressedSize;
    deflated_ = record_->method == Z_DEFLATED;
    return started();
}

ZipEntryReader::OpenResult ZipEntryReader::started()
{
    if (startInflating())
        return OpenResult::Opened;
    // A header that did not check out gives BadPassword; any other failure, including a short
    // header read, gives Failed.
    return badPassword_ ? OpenResult::BadPassword : OpenResult::Failed;
}

// Past the raw open: checks the password against the encryption header, then sets up the inflater.
bool ZipEntryReader::startInflating()
{
    if (encrypted_) {
        crypto_.emplace(password_);
        char header[ZipCrypto::HeaderSize];
        if (readRaw(header, ZipCrypto::HeaderSize) != ZipCrypto::HeaderSize)
            return false;
        crypto_->decrypt(header, ZipCrypto::HeaderSize);
        const quint8 check = quint8(header[ZipCrypto::HeaderSize - 1]);
        // The last header byte repeats the CRC's high byte, or the time's when the sizes follow the data.
        const quint8 expected = info_.hasDataDescriptor() ? quint8(info_.dosDate >> 8) : quint8(info_.crc >> 24);
        if (check != expected) {
            badPassword_ = true;
            return false;
        }
    }
    if (deflated_) {
        auto* stream = new z_stream{};
        // Negative window bits make zlib read raw deflate data, with no zlib header or trailer.
        if (inflateInit2(stream, -MAX_WBITS) != Z_OK) {
            delete stream;
            return false;
        }
        inflater_ = stream;
    }
    input_.reserve(InputChunk);
    return true;
}

int ZipEntryReader::read(char* buffer, int size)
{
    if (!encrypted_ && !record_)
        return unzReadCurrentFile(zip_, buffer, unsigned(size));
    const int produced = readOwn(buffer, size);
    // The first zero return marks the end; only after it does close compare the CRC and size.
    finished_ = finished_ || produced == 0;
    if (produced > 0) {
        crc_ = quint32(crc32(crc_, reinterpret_cast<const Bytef*>(buffer), uInt(produced)));
        produced_ += quint64(produced);
    }
    return produced;
}

// The entry's stored bytes, still compressed and encrypted: from minizip, or from the file up to the recorded size.
int ZipEntryReader::readRaw(char* buffer, int size)
{
    if (!record_)
        return unzReadCurrentFile(zip_, buffer, unsigned(size));
    const qint64 wanted = qint64(std::min<quint64>(quint64(size), rawLeft_));
    const qint64 got = wanted > 0 ? file_.read(buffer, wanted) : 0;
    if (got < 0)
        return UNZ_ERRNO;
    rawLeft_ -= quint64(got);
    return int(got);
}

int ZipEntryReader::readOwn(char* buffer, int size)
{
    auto fill = [&]() -> int {
        input_.resize(InputChunk);
        const int got = readRaw(input_.data(), InputChunk);
        if (got < 0)
            return got;
        input_.resize(size_t(got));
        if (crypto_)
            crypto_->decrypt(input_.data(), got);
        inputDone_ = got == 0;
        return got;
    };
    if (!deflated_) {
        const int got = readRaw(buffer, size);
        if (got > 0 && crypto_)
            crypto_->decrypt(buffer, got);
        return got;
    }
    auto* stream = static_cast<z_stream*>(inflater_);
    stream->next_out = reinterpret_cast<Bytef*>(buffer);
    stream->avail_out = uInt(size);
    // Loops until some output exists or the stream ends, so a call returns what has been inflated
    // so far rather than filling the buffer.
    while (stream->avail_out == uInt(size) && !streamEnded_) {
        if (stream->avail_in == 0) {
            if (inputDone_)
                return Z_DATA_ERROR; // the data ended before the stream did
            const int got = fill();
            if (got < 0)
                return got;
            stream->next_in = reinterpret_cast<Bytef*>(input_.data());
            stream->avail_in = uInt(input_.size());
            // An empty read leaves inputDone_ set, so the next pass reports data that ended too
            // early.
            if (got == 0)
                continue;
        }
        const int status = inflate(stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END)
            streamEnded_ = true;
        else if (status != Z_OK)
            return status < 0 ? status : Z_DATA_ERROR;
    }
    return size - int(stream->avail_out);
}

bool ZipEntryReader::close()
{
    // A second close does nothing and answers true.
    if (!opened_)
        return true;
    opened_ = false;
    if (inflater_) {
        inflateEnd(static_cast<z_stream*>(inflater_));
        delete static_cast<z_stream*>(inflater_);
        inflater_ = nullptr;
    }
    file_.close();
    // Only an entry that minizip opened is closed through minizip; the recorded path holds only
    // file_.
    const int closed = minizipOpened_ ? unzCloseCurrentFile(zip_) : UNZ_OK;
    minizipOpened_ = false;
    // Minizip checked a plain entry's CRC itself and reports a mismatch through this code.
    if (!encrypted_ && !record_)
        return closed != UNZ_CRCERROR;
    // An entry that was not read to its end is not checked. Otherwise the CRC and count of the
    // bytes handed out must match the entry, whose sizes come from the record when there is one.
    return !finished_ || (crc_ == info_.crc && produced_ == info_.uncompressedSize);
}

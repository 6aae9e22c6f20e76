/*
 * Unpacks a zip archive below a destination folder, and then unpacks any written `.zip` entry in
 * turn. `run` computes the expansion limit and calls `unzip` at depth 0. `unzip` first checks
 * every name and declared size with `checkNames`, and only then opens the destination. For each
 * entry it opens a `ZipEntryReader`, lets `placeEntry` make the folder or call `writeFileEntry`,
 * and checks the CRC with `close`. A written `.zip` goes to `unzipNested`, which calls `unzip`
 * again into a hidden sibling folder and merges the result with `joinArchiveFolder`. The byte and
 * entry counters, the expansion limit and the cancel flag are members, so nested archives share
 * one budget.
 */
#include "foundation/ZipExtractor.h"

#include "foundation/ContainedFolder.h"
#include "foundation/QuotedInput.h"
#include "foundation/SSZipArchiveDelegate.h"
#include "foundation/SystemError.h"
#include "foundation/ZipEntryName.h"
#include "foundation/ZipEntryReader.h"
#include "platform/runtime/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <minizip/unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Output is read and checked one chunk at a time: a chunk that would push an entry or the total
// past a cap is dropped before it is written.
constexpr int ChunkSize = 64 * 1024;

// Errors are raised in the archive's own domain, and the entry path is attached only when one is
// given.
pt::Error zipError(int code, const QString& text, const QString& entry = {})
{
    pt::Error error = pt::Error::withDescription(SSZipArchive::ErrorDomain, code, text);
    if (!entry.isEmpty())
        error.userInfo.insert(pt::Error::FilePathKey, entry);
    return error;
}

// A failed open or write: no space is the operating system's error 28, a link in the way is a refusal, the
// rest is a failed write.
pt::Error writeError(int errorNumber, const QString& path)
{
    if (errorNumber == ENOSPC) {
        return systemError(SSZipArchive::POSIXErrorDomain, ENOSPC, path);
    }
    // ELOOP comes from `O_NOFOLLOW` meeting a link in `writeFileEntry`, or from `moveEntries`
    // finding a link in the target folder.
    if (errorNumber == ELOOP)
        return zipError(SSZipArchive::ErrorUnsafeEntry, QStringLiteral("Refused to write through a symbolic link"),
                        path);
    return zipError(SSZipArchive::ErrorFailedWriteFile,
                    QStringLiteral("failed to write file: %1").arg(QString::fromLocal8Bit(std::strerror(errorNumber))),
                    path);
}

enum class Join { Joined, Refused, Broken };

// Owns the minizip handle, so every early return from `unzip` closes the archive; the handle is
// null when `unzOpen64` fails, and then nothing is closed.
struct Archive {
    explicit Archive(const QString& path) : handle(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Archive()
    {
        if (handle)
            unzClose(handle);
    }
    unzFile handle;
};

// minizip cannot open an archive whose end record is its first byte, which is what an empty archive is; it
// is still an archive, only without a first entry.
bool isEmptyArchive(const QString& path)
{
    QFile file(path);
    // 22 bytes is the size of an end record with no comment; the first four bytes are compared
    // with that record's signature.
    return file.open(QIODevice::ReadOnly) && file.size() >= 22 && file.read(4) == QByteArray("PK\x05\x06", 4);
}

// A single `write` may take only part of the data, so it is repeated until everything is written;
// an interruption (EINTR) is retried, and any other failure, or a zero return, gives false.
bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// False for a DOS value that gives no valid date (for example month 0), so callers leave that time
// unchanged.
bool dosTime(quint32 dosDate, timespec* time)
{
    const QDateTime date = ZipExtractor::dateWithMSDOSFormat(dosDate);
    if (!date.isValid())
        return false;
    time->tv_sec = date.toSecsSinceEpoch();
    time->tv_nsec = 0;
    return true;
}

// Moves every entry of the folder `from` into the folder `to`, joining folders both hold; a file already there is
// replaced when overwriting and kept otherwise. With `check` nothing moves: it answers whether everything
// could, counting the entry named `absent` as not there. False with errno set at an entry that cannot join: a
// file and a folder of one name, or a symbolic link in the way (ELOOP).
bool moveEntries(int from, int to, bool overwrite, bool check, const QByteArray& absent = {})
{
    // Listed first: entries leave the folder while it is walked.
    std::vector<QByteArray> names;
    // `fdopendir` takes ownership of the descriptor it is given, so it gets a duplicate and
    // `closedir` leaves `from` open for the `fstatat` and `renameat` calls below; if the duplicate
    // fails, `fdopendir` fails and the function returns false.
    DIR* dir = ::fdopendir(::fcntl(from, F_DUPFD_CLOEXEC, 0));
    if (!dir)
        return false;
    ::rewinddir(dir);
    // `rewinddir` above is needed because the duplicate shares its read position with `from`; the
    // check pass leaves that position at the end, so the second pass in `joinArchiveFolder` would
    // otherwise list nothing.
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const QByteArray& name : names) {
        struct stat mine;
        struct stat there;
        // Links are not followed: a link in `from` is moved as itself.
        if (::fstatat(from, name.constData(), &mine, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        // The `absent` name counts as free because the nested archive of that name is unlinked
        // before the real move; any other `fstatat` failure except ENOENT stops the move.
        if (name == absent || ::fstatat(to, name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
            if (name != absent && errno != ENOENT)
                return false;
            if (!check && ::renameat(from, name.constData(), to, name.constData()) != 0)
                return false;
        } else if (S_ISLNK(there.st_mode)) {
            // The code never joins through a link in the target; ELOOP makes `writeError` report a
            // refusal.
            errno = ELOOP;
            return false;
        } else if (S_ISDIR(mine.st_mode) != S_ISDIR(there.st_mode)) {
            // A file cannot join a folder of the same name, in either direction.
            errno = S_ISDIR(there.st_mode) ? EISDIR : ENOTDIR;
            return false;
        } else if (S_ISDIR(mine.st_mode)) {
            // `O_NOFOLLOW` makes `openat` fail on a symbolic link instead of entering its target.
            const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
            const int innerFrom = ::openat(from, name.constData(), flags);
            const int innerTo = ::openat(to, name.constData(), flags);
            // `absent` is not passed on, because only the top level holds the archive's own name.
            const bool moved = innerFrom >= 0 && innerTo >= 0 && moveEntries(innerFrom, innerTo, overwrite, check);
            // `close` may change errno, so the cause of a failed move is saved and put back.
            const int saved = errno;
            for (const int fd : {innerFrom, innerTo})
                if (fd >= 0)
                    ::close(fd);
            errno = saved;
            if (!moved)
                return false;
        } else if (overwrite && !check && ::renameat(from, name.constData(), to, name.constData()) != 0) {
            return false;
        }
    }
    return true;
}

// Moves what a nested archive unpacked into the fresh folder to the archive's own folder, in the archive's
// place: Refused (errno set) leaves the archive and moves nothing, Broken (errno set) when the archive is gone
// but not all of it moved.
Join joinArchiveFolder(const QString& fresh, const QFileInfo& archive, bool overwrite)
{
    const int from = ::open(QFile::encodeName(fresh).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int to = ::open(QFile::encodeName(archive.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Join joined = Join::Refused;
    // The check pass runs first, with the archive's own name counted as free. The archive is
    // unlinked only if everything could move; otherwise, or if opening or unlinking fails, the
    // result is Refused. For example, if `icons.zip` holds an entry `icons.zip`, that entry takes
    // the archive's place.
    if (from >= 0 && to >= 0 && moveEntries(from, to, overwrite, true, QFile::encodeName(archive.fileName()))
        && ::unlink(QFile::encodeName(archive.filePath()).constData()) == 0) {
        // Broken only when the archive is already gone and the real pass fails part-way.
        joined = moveEntries(from, to, overwrite, false) ? Join::Joined : Join::Broken;
    }
    // errno is kept across the closes, so the caller's `writeError` reports what actually failed.
    const int saved = errno;
    for (const int fd : {from, to})
        if (fd >= 0)
            ::close(fd);
    errno = saved;
    return joined;
}

} // namespace

ZipExtractor::ZipExtractor(const SSZipArchive::UnzipOptions& options, SSZipArchive::ProgressHandler progress)
    : options_(options), progress_(std::move(progress))
{
}

QDateTime ZipExtractor::dateWithMSDOSFormat(quint32 value)
{
    // The date sits in the high 16 bits: the year as an offset from 1980 in bits 25–31, the month
    // in bits 21–24 and the day in bits 16–20. A month or day of 0 gives an invalid date.
    const QDate date(int(value >> 25) + 1980, int((value >> 21) & 15), int((value >> 16) & 31));
    // The time sits in the low 16 bits: hours in bits 11–15 and minutes in bits 5–10. Seconds are
    // stored halved, so a stored 5 means 10 seconds.
    const QTime time(int((value >> 11) & 31), int((value >> 5) & 63), int(value & 31) * 2);
    return QDateTime(date, time, Qt::LocalTime);
}

bool ZipExtractor::run(const QString& path, const QString& destination, pt::Error* error)
{
    // Only the cancel and reached flags are reset per run.
    cancelled_ = false;
    reachedEntries_ = false;
    // The size is kept at least 1, so an empty or unreadable file still gives a nonzero limit. The
    // test against `maxTotalBytes / maxExpansionRatio` keeps `archiveSize * ratio` from
    // overflowing, and the limit never drops below `maxEntryBytes`. Example: 1 000 bytes at ratio
    // 100 gives 100 000, raised to `maxEntryBytes` if that is larger.
    const qint64 archiveSize = std::max<qint64>(1, QFileInfo(path).size());
    // Counted from the outermost archive: what nested ones unpack swells it too.
    if (options_.maxExpansionRatio > 0)
        expansionLimit_ = std::max(options_.maxEntryBytes,
                                   archiveSize > options_.maxTotalBytes / options_.maxExpansionRatio
                                       ? options_.maxTotalBytes
                                       : archiveSize * options_.maxExpansionRatio);
    return unzip(path, destination, 0, error);
}

pt::Error ZipExtractor::overCap(qint64 entryBytes, qint64 totalBytes, const QString& entry) const
{
    // The caps are checked in this order: entry cap (only when positive), total cap, then
    // expansion limit. The first cap exceeded names the error.
    if (options_.maxEntryBytes > 0 && entryBytes > options_.maxEntryBytes)
        return zipError(SSZipArchive::ErrorEntryTooLarge,
                        QStringLiteral("an entry unpacks to more than %1 bytes").arg(options_.maxEntryBytes), entry);
    if (totalBytes > options_.maxTotalBytes)
        return zipError(SSZipArchive::ErrorArchiveTooLarge, QStringLiteral("the archive is too large to unpack"), entry);
    if (options_.maxExpansionRatio > 0 && totalBytes > expansionLimit_)
        return zipError(SSZipArchive::ErrorExpansionTooLarge,
                        QStringLiteral("the archive unpacks to more than %1 times its size").arg(options_.maxExpansionRatio),
                        entry);
    return {};
}

bool ZipExtractor::checkNames(void* zip, const QString& path, pt::Error* error)
{
    // Declared sizes are added on top of what earlier or outer archives have already written, so a
    // nested archive is judged against the budget that is left.
    qint64 declared = 0;
    SSZipEntryInfo info;
    QByteArray raw;
    std::optional<Zip64Record> record;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        if (!ZipEntryReader::currentEntry(zip, path, &info, &raw, &record)) {
            *error = zipError(SSZipArchive::ErrorFileInfoNotLoadable, QStringLiteral("failed to retrieve info for file"));
            return false;
        }
        const ZipEntryName name(raw);
        if (name.isUnsafe()) {
            *error = zipError(SSZipArchive::ErrorUnsafeEntry,
                              QStringLiteral("Refused an entry outside the destination: %1")
                                  .arg(quotedInput::shortened(name.name())),
                              name.name());
            return false;
        }
        // Counted entry by entry: the archive's own total may lie.
        ++entriesSeen_;
        // Each declared size is clamped to one byte over the total cap. Any clamped size still
        // exceeds that cap, and the sum of clamped sizes cannot overflow: a declared size near
        // 2^63 becomes `maxTotalBytes + 1`.
        const qint64 entryBytes = qint64(std::min<quint64>(info.uncompressedSize, quint64(options_.maxTotalBytes) + 1));
        declared += entryBytes;
        // Nothing is inflated for an archive whose headers already say it is too large.
        *error = overCap(entryBytes, bytesWritten_ + declared, name.name());
        // `entriesSeen_` is shared across nested archives and counted before this test, so entry
        // number `maxEntries + 1` is the first to fail.
        if (error->isNull() && entriesSeen_ > options_.maxEntries)
            *error = zipError(SSZipArchive::ErrorArchiveTooLarge, QStringLiteral("the archive is too large to unpack"));
        if (!error->isNull())
            return false;
    }
    return true;
}

bool ZipExtractor::unzip(const QString& path, const QString& destination, int depth, pt::Error* error)
{
    pt::Error failure;
    // The caller's error is written only when a pointer is given; on success it is cleared.
    auto finish = [&](bool success) {
        if (error)
            *error = success ? pt::Error() : failure;
        return success;
    };
    Archive archive(path);
    unzFile zip = archive.handle;
    unz_global_info64 global{};
    if (!zip || unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        // An empty archive is reported as a failure to open its first file, not the archive, and
        // `reachedEntries_` stays false.
        failure = isEmptyArchive(path)
            ? zipError(SSZipArchive::ErrorFailedOpenFileInZip, QStringLiteral("failed to open first file in zip file"))
            : zipError(SSZipArchive::ErrorFailedOpenZipFile, QStringLiteral("failed to open zip file"));
        return finish(false);
    }
    const quint64 archiveSize = quint64(std::max<qint64>(0, QFileInfo(path).size()));
    const SSZipArchiveInfo archiveInfo{global.number_entry};
    // The central directory's count is used only for progress and delegate calls; the limits use
    // the counts in `checkNames`.
    const qint64 total = qint64(global.number_entry);
    // Fails for an archive with no entries, so `reachedEntries_` becomes true only for an outer
    // archive that has at least one entry.
    if (unzGoToFirstFile(zip) != UNZ_OK) {
        failure = zipError(SSZipArchive::ErrorFailedOpenFileInZip,
                           QStringLiteral("failed to open first file in zip file"));
        return finish(false);
    }
    if (depth == 0)
        reachedEntries_ = true;
    // Names are checked before anything is written, so a hostile archive leaves no trace.
    if (!checkNames(zip, path, &failure) || unzGoToFirstFile(zip) != UNZ_OK)
        return finish(false);
    // The destination is opened only after `checkNames`, so an archive refused there leaves
    // nothing behind.
    ContainedFolder folder;
    if (!folder.open(destination)) {
        failure = writeError(errno, destination);
        return finish(false);
    }

    // Archive-level and per-file delegate calls go only to the outermost archive; `progress_` is
    // likewise limited to depth 0.
    SSZipArchiveDelegate* delegate = depth == 0 ? options_.delegate : nullptr;
    if (delegate) {
        delegate->zipArchiveWillUnzipArchiveAtPath(path, archiveInfo);
        delegate->zipArchiveProgressEvent(0, archiveSize);
    }
    bool success = true;
    qint64 counter = 0;
    quint64 position = 0;
    std::vector<Remembered> folders;
    for (;;) {
        SSZipEntryInfo info;
        QByteArray raw;
        std::optional<Zip64Record> record;
        if (!ZipEntryReader::currentEntry(zip, path, &info, &raw, &record)) {
            failure = zipError(SSZipArchive::ErrorFileInfoNotLoadable, QStringLiteral("failed to retrieve info for file"));
            success = false;
            break;
        }
        ZipEntryReader reader(zip, path, info, std::move(record), options_.password);
        // A wrong password also ends up here, as a failed open.
        if (reader.open() != ZipEntryReader::OpenResult::Opened) {
            failure = zipError(SSZipArchive::ErrorFailedOpenFileInZip, QStringLiteral("failed to open file in zip file"));
            success = false;
            break;
        }
        // Progress is the running sum of compressed sizes, so it trails the archive size by the
        // header bytes; the closing event reports the full size.
        position += info.compressedSize;
        // Asked inside nested archives too, so that a large one never holds up a stop.
        if (options_.delegate && !options_.delegate->zipArchiveShouldUnzipFileAtIndex(counter, total, path, info)) {
            success = false;
            cancelled_ = true;
            break;
        }
        if (delegate) {
            delegate->zipArchiveWillUnzipFileAtIndex(counter, total, path, info);
            delegate->zipArchiveProgressEvent(position, archiveSize);
        }

        const ZipEntryName entry(raw);
        // An entry with no components stands for the destination itself.
        const QString fullPath =
            entry.components().isEmpty() ? folder.path() : folder.path() + u'/' + entry.relativePath();
        const Step step = placeEntry(reader, folder, entry, fullPath, info, &folders, &failure);
        // The reader is closed before the step is acted on, so the CRC verdict is known. Folder,
        // link and skipped entries are never read, so `close` does not check them.
        const bool intact = reader.close();
        if (step == Step::Stop) {
            success = false;
            break;
        }
        // A skipped entry advances neither `counter` nor the progress or delegate calls.
        if (step == Step::Skipped) {
            if (unzGoToNextFile(zip) != UNZ_OK)
                break;
            continue;
        }
        if (!intact) {
            // Only a `Written` file has content on disk to remove; `Next` steps wrote none.
            if (step == Step::Written)
                QFile::remove(fullPath); // damaged content must not pass for an icon
            failure = zipError(SSZipArchive::ErrorFileInfoNotLoadable, QStringLiteral("crc check failed for file"),
                               entry.name());
            success = false;
            break;
        }
        // Only an archive that arrived whole is opened in turn.
        if (step == Step::Written && fullPath.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
            unzipNested(fullPath, depth, &failure);
            // `cancelled_` is shared, so a stop asked for inside a nested archive also ends this
            // loop.
            if (!failure.isNull() || cancelled_) {
                success = false;
                break;
            }
        }
        // The next entry is sought first, so even the last entry gets its completion and progress
        // calls before the loop ends.
        const int next = unzGoToNextFile(zip);
        if (delegate)
            delegate->zipArchiveDidUnzipFileAtIndex(counter, total, path, info, fullPath);
        ++counter;
        if (progress_ && depth == 0)
            progress_(entry.name(), info, counter, total);
        // The end of the list, or any other failure to move on, ends the loop with `success` as it
        // stands.
        if (next != UNZ_OK)
            break;
    }

    // Folder times are set only after all entries are written, because writing into a folder
    // changes its modification time. `UTIME_OMIT` leaves the access time alone.
    if (success && options_.preserveAttributes) {
        for (const Remembered& remembered : folders) {
            timespec times[2] = {{0, UTIME_OMIT}, {}};
            if (!dosTime(remembered.dosDate, &times[1]))
                continue;
            if (::utimensat(AT_FDCWD, QFile::encodeName(remembered.path).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
                qCWarning(lcFoundation) << "[SSZipArchive] Set attributes failed for directory:" << remembered.path;
        }
    }
    if (delegate) {
        if (success)
            delegate->zipArchiveDidUnzipArchiveAtPath(path, archiveInfo, destination);
        // The final full-size progress event is also sent after a failure, but not after a cancel.
        if (!cancelled_)
            delegate->zipArchiveProgressEvent(archiveSize, archiveSize);
    }
    return finish(success);
}

ZipExtractor::Step ZipExtractor::placeEntry(ZipEntryReader& reader, ContainedFolder& folder, const ZipEntryName& entry,
                                            const QString& fullPath, const SSZipEntryInfo& info,
                                            std::vector<Remembered>* folders, pt::Error* error)
{
    const QStringList& parts = entry.components();
    // A symbolic link entry produces nothing and the walk goes on.
    if (info.isSymbolicLink()) {
        // A link could point anywhere; icon sets need the files, not the links.
        qCWarning(lcFoundation) << "[SSZipArchive] Refused symbolic link entry" << entry.name();
        if (options_.delegate)
            options_.delegate->zipArchiveRefusedSymbolicLink(fullPath);
        return Step::Next;
    }
    if (parts.isEmpty())
        return Step::Next; // the destination itself
    // A folder entry opens all of its components; a file entry opens all but its last, which is
    // the file's own name. A negative result reports the cause in errno.
    const int folderFd = folder.openFolder(entry.isFolder() ? parts : parts.mid(0, parts.size() - 1));
    if (folderFd < 0) {
        *error = writeError(errno, fullPath);
        return Step::Stop;
    }
    if (entry.isFolder()) {
        // Folder dates are only remembered here; `unzip` applies them once all entries are
        // written.
        if (options_.preserveAttributes)
            folders->push_back({fullPath, info.dosDate});
        return Step::Next;
    }
    struct stat existing;
    // With overwrite off, any existing name is kept and the entry skipped: a file, a folder, or a
    // link, even a dangling one, since the link is not followed.
    if (!options_.overwrite
        && ::fstatat(folderFd, QFile::encodeName(parts.last()).constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        return Step::Skipped;
    }
    return writeFileEntry(reader, folderFd, parts.last(), fullPath, info, error);
}

ZipExtractor::Step ZipExtractor::writeFileEntry(ZipEntryReader& reader, int folderFd, const QString& leaf, const QString& fullPath,
                                                const SSZipEntryInfo& info, pt::Error* error)
{
    // The first chunk is read before the file is created, so an entry that fails at once (a wrong
    // password, for example) leaves no empty file.
    std::vector<char> buffer(ChunkSize);
    int read = reader.read(buffer.data(), ChunkSize);
    if (read < 0) {
        *error = zipError(SSZipArchive::ErrorFileContentNotReadable, QStringLiteral("failed to read contents of file entry"),
                          fullPath);
        return Step::Stop;
    }
    const QByteArray name = QFile::encodeName(leaf);
    // `O_NOFOLLOW` turns a link at the leaf into ELOOP, which is reported as a refusal. `O_TRUNC`
    // replaces an existing file's content when overwriting. The mode is subject to the umask.
    const int fd = ::openat(folderFd, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = writeError(errno, fullPath);
        return Step::Stop;
    }
    auto abandon = [&](const pt::Error& reason) {
        ::close(fd);
        ::unlinkat(folderFd, name.constData(), 0); // a partial file would pass for a broken icon
        *error = reason;
        return Step::Stop;
    };
    qint64 entryBytes = 0;
    while (read > 0) {
        // Bytes are counted before the cap check. Example: with an entry cap of 100 000, the
        // second 65 536-byte chunk brings the entry to 131 072, and the file is deleted after
        // holding only the first chunk.
        bytesWritten_ += read;
        entryBytes += read;
        if (pt::Error over = overCap(entryBytes, bytesWritten_, fullPath); !over.isNull())
            return abandon(over);
        if (!writeAll(fd, buffer.data(), read))
            return abandon(writeError(errno, fullPath));
        read = reader.read(buffer.data(), ChunkSize);
    }
    if (read < 0)
        return abandon(zipError(SSZipArchive::ErrorFileContentNotReadable,
                                QStringLiteral("failed to read contents of file entry"), fullPath));
    if (options_.preserveAttributes) {
        // The Unix mode is kept in the high 16 bits, and only its permission bits are applied:
        // `0x81A40000` gives `0100644`, then 0644. A zero mode is left alone.
        const quint32 mode = info.externalAttributes >> 16;
        if (mode != 0 && ::fchmod(fd, mode & 0777) != 0)
            qCWarning(lcFoundation) << "[SSZipArchive] Failed to set attributes - whilst setting permissions";
        // Only the modification time is set; a `dosDate` of 0 is skipped.
        timespec times[2] = {{0, UTIME_OMIT}, {}};
        if (info.dosDate != 0 && dosTime(info.dosDate, &times[1]) && ::futimens(fd, times) != 0)
            qCWarning(lcFoundation) << "[SSZipArchive] Failed to set attributes - whilst setting modification date";
    }
    // A failed close may be the first report of a failed write, so the file is removed then too.
    if (::close(fd) != 0) {
        ::unlinkat(folderFd, name.constData(), 0);
        *error = writeError(errno, fullPath);
        return Step::Stop;
    }
    return Step::Written;
}

void ZipExtractor::unzipNested(const QString& fullPath, int depth, pt::Error* error)
{
    // Depth counts from 0 at the outer archive; a `.zip` past the limit stays on disk as an
    // ordinary written file.
    if (depth + 1 > options_.maxNestingDepth) {
        qCInfo(lcFoundation) << "[SSZipArchive] Nested archive left packed, too deep:" << fullPath;
        return;
    }
    qCInfo(lcFoundation).noquote() << "Unzipping nested .zip file: " << QFileInfo(fullPath).fileName();
    // Unpacked into a fresh folder first: the archive may hold an entry under its own name, which must neither
    // be written over the archive while it is read nor be deleted in its place.
    const QFileInfo archive(fullPath);
    // The folder is created next to the archive, as `.<name>.<32 hex digits>`, so it stays hidden
    // and lies on the same file system, which `renameat` needs when the entries are moved.
    const QString fresh = archive.dir().filePath(
        QStringLiteral(".%1.%2").arg(archive.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    pt::Error nested;
    if (!unzip(fullPath, fresh, depth + 1, &nested)) {
        QDir(fresh).removeRecursively();
        // Only cap errors stop the outer unzip. Any other failure leaves the nested archive packed
        // and is only logged, and not even that after a cancel.
        const bool overCap = nested.code == SSZipArchive::ErrorArchiveTooLarge
            || nested.code == SSZipArchive::ErrorEntryTooLarge || nested.code == SSZipArchive::ErrorExpansionTooLarge;
        if (nested.domain == SSZipArchive::ErrorDomain && overCap)
            *error = nested; // the caps hold for the nested archives too: the outer unzip cannot go on either
        else if (!cancelled_)
            qCWarning(lcFoundation) << "[SSZipArchive] Nested archive left packed:" << fullPath << nested.toString();
        return;
    }
    const Join joined = joinArchiveFolder(fresh, archive, options_.overwrite);
    if (joined == Join::Broken) {
        *error = writeError(errno, fullPath); // what did not move stays in the fresh folder
        return;
    }
    // When refused, the archive stays packed and what it unpacked is deleted below.
    if (joined == Join::Refused)
        qCWarning(lcFoundation) << "[SSZipArchive] Nested archive left packed:" << fullPath
                                << writeError(errno, fullPath).toString();
    QDir(fresh).removeRecursively();
}

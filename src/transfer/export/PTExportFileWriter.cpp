/*
 * Builds relative output paths within the file-name byte limit and writes each output into the
 * export's target folder. write runs writeOnQueue on PTExporterSerialQueue. That opens the
 * subfolders through ContainedFolder and asks PTFileNamer for a name free in that folder. It then
 * writes a hidden temporary file, tags it and renames it into place without replacing anything.
 * Failures are logged and returned as POSIX-domain errors carrying the full path.
 */
#include "transfer/export/PTExportFileWriter.h"

#include "library/ImportNaming.h"
#include "library/controllers/PTTagController.h"
#include "platform/runtime/Logging.h"
#include "transfer/export/PTExporterSerialQueue.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Kept free when a name has to be cut, so that a counter (".1" to ".9999") finds room without cutting it again.
constexpr qsizetype CounterRoom = 5;

QString withoutSeparators(QString text)
{
    // Drops '/' and NUL, the two characters a POSIX file name cannot hold. Nothing replaces them,
    // so "a/b" becomes "ab".
    return text.remove(QLatin1Char('/')).remove(QChar(0));
}

bool exists(int folder, const QString& name)
{
    struct stat status;
    // AT_SYMLINK_NOFOLLOW makes even a dangling link count as an existing name, so the namer never
    // picks a name a link occupies.
    return ::fstatat(folder, QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

qsizetype utf8Size(const QString& text)
{
    // Sizes are counted in UTF-8 bytes because the file-name limit is in bytes; "é" counts as 2.
    return text.toUtf8().size();
}

bool writeAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.constData() + done, size_t(data.size() - done));
        // A write interrupted by a signal is retried. Zero bytes written, or any other error, ends
        // the loop with failure.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

PTExportFileWriter::PTExportFileWriter(const QString& directory)
{
    // If the target cannot be opened, open_ stays false and every write fails at its folder step.
    open_ = folder_.open(directory);
}

QString PTExportFileWriter::relativePath(QString prefix, QString name, QString suffix, const QString& extension,
                                         bool useOriginalNames)
{
    name = withoutSeparators(name);
    if (!useOriginalNames)
        name = PTSafeFileName(name);
    // Only the last extension goes: "icon.tar.svg" becomes "icon.tar", and ".svg" becomes empty.
    if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0)
        name.truncate(dot);
    QStringList folders = prefix.remove(QChar(0)).split(QLatin1Char('/'));
    // The text after the prefix's last '/' is joined to the file name. For example, "png/icon-"
    // gives folder "png" and leaf prefix "icon-".
    const QString leafPrefix = folders.takeLast();
    folders.removeIf([](const QString& part) { return part.isEmpty() || part == u"." || part == u".."; });
    for (QString& folder : folders)
        folder = PTCutToUtf8Size(folder, PTMaxFileNameBytes);
    suffix = withoutSeparators(suffix);
    // Bytes left for the leaf: the limit minus the dot and the extension. For "png", that is the
    // limit minus 4.
    const qsizetype room = PTMaxFileNameBytes - 1 - utf8Size(extension);
    if (utf8Size(leafPrefix + name + suffix) > room)
        name = PTCutToUtf8Size(name, room - CounterRoom - utf8Size(leafPrefix + suffix));
    QString leaf = leafPrefix + name + suffix;
    // Leading dots are removed so no output becomes a hidden file.
    while (leaf.startsWith(QLatin1Char('.')))
        leaf.remove(0, 1);
    if (leaf.isEmpty())
        leaf = QStringLiteral("untitled");
    // Only a prefix and suffix too long by themselves lose their ends.
    folders.append(PTCutToUtf8Size(leaf, room) + QLatin1Char('.') + extension);
    return folders.join(QLatin1Char('/'));
}

pt::Result<QString> PTExportFileWriter::write(const QString& relativePath, const QByteArray& data,
                                              const QStringList& tags)
{
    pt::Result<QString> written = QString();
    // The lambda writes into the local by reference, so this relies on sync running it before
    // returning.
    PTExporterSerialQueue().sync([&] { written = writeOnQueue(relativePath, data, tags); });
    return written;
}

pt::Result<QString> PTExportFileWriter::writeOnQueue(const QString& relativePath, const QByteArray& data,
                                                     const QStringList& tags)
{
    QStringList parts = relativePath.split(QLatin1Char('/'));
    const QString fileName = parts.takeLast();
    const auto failed = [&](const char* step) {
        // errno is saved before logging, which could change it.
        const int code = errno;
        const QString path = QDir(folder_.path()).filePath(relativePath);
        qCWarning(lcTransfer).noquote() << "export: could not" << step << path << "-" << std::strerror(code);
        pt::Error error = pt::Error::withDescription(QStringLiteral("NSPOSIXErrorDomain"), code,
                                                     QString::fromLocal8Bit(std::strerror(code)));
        error.userInfo.insert(pt::Error::FilePathKey, path);
        return pt::Result<QString>(error);
    };
    // Subfolders are opened through ContainedFolder relative to the target. A target that never
    // opened gives -1.
    const int folder = open_ ? folder_.openFolder(parts) : -1;
    if (folder < 0)
        return failed("open the folder of");
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // The check is dot > 0, not >= 0, so a name like ".svg" has no extension and is its own stem.
    const QString stem = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot + 1) : QString();
    // The namer's existence test looks at the opened folder itself, so files already on disk count
    // as taken.
    const QString unique = namer_.nextFreeName(parts.join(QLatin1Char('/')), stem, extension,
                                               [folder](const QString& name) { return exists(folder, name); });

    const QByteArray temporary =
        QFile::encodeName(QStringLiteral(".export-") + QUuid::createUuid().toString(QUuid::Id128));
    const int fd = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return failed("create");
    bool ok = writeAll(fd, data);
    if (ok && !tags.isEmpty()) {
        const QByteArray value = tags.join(QLatin1Char(',')).toUtf8();
        // Tags are a courtesy: a file system without extended attributes still gets the file.
        ::fsetxattr(fd, PTTagController::FileTagsAttribute, value.constData(), size_t(value.size()), 0);
    }
    // close always runs, and its failure counts as a failed write too.
    ok = ::close(fd) == 0 && ok;
    // RENAME_NOREPLACE fails with EEXIST if the name was taken after nextFreeName checked, instead
    // of overwriting that file.
    ok = ok
         && ::renameat2(folder, temporary.constData(), folder, QFile::encodeName(unique).constData(), RENAME_NOREPLACE)
                == 0;
    if (!ok) {
        // Removing the temporary file can change errno, so the failing step's code is saved and
        // restored for the report.
        const int error = errno;
        ::unlinkat(folder, temporary.constData(), 0);
        errno = error;
        return failed("write");
    }
    // The returned absolute path carries the name the namer picked, which may differ from the one
    // requested.
    return QDir(folder_.path()).filePath(parts.isEmpty() ? unique : parts.join(QLatin1Char('/')) + u'/' + unique);
}

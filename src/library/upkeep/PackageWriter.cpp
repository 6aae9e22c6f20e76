/*
 * Writes and renames entries inside a package. The remover cleans each path into parts and opens
 * the folder named by all but the last part without following links, and the work is done on the
 * last part relative to that descriptor. Failures come back through pt::wholeFile::failure with an
 * errno and the path concerned.
 */
#include "library/upkeep/PackageWriter.h"

#include "platform/runtime/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

PackageWriter::PackageWriter(const QString& packagePath) : folders_(packagePath) {}

pt::Result<void> PackageWriter::write(const QString& path, const QByteArray& data)
{
    const QByteArrayList parts = folders_.partsOf(path);
    if (parts.isEmpty())
        return pt::wholeFile::failure(EINVAL, path);
    // Cleared so that a nonzero errno after folderOf comes from its failure; otherwise ENOTDIR is
    // reported.
    errno = 0;
    // The folder holding the entry: for "a/b/META" the parts are a, b and META, and the first two
    // are opened.
    const int folder = folders_.folderOf(parts, parts.size() - 1);
    if (folder < 0)
        return pt::wholeFile::failure(errno != 0 ? errno : ENOTDIR, path);
    return pt::wholeFile::replaceIn(folder, parts.last(), data, path);
}

pt::Result<void> PackageWriter::rename(const QString& from, const QString& to)
{
    const QByteArrayList fromParts = folders_.partsOf(from);
    const QByteArrayList toParts = folders_.partsOf(to);
    if (fromParts.isEmpty() || toParts.isEmpty())
        return pt::wholeFile::failure(EINVAL, fromParts.isEmpty() ? from : to);
    errno = 0;
    // The remover keeps one folder open at a time: the first stays open through a descriptor of its own.
    const int fromOpen = folders_.folderOf(fromParts, fromParts.size() - 1);
    const int fromFolder = fromOpen >= 0 ? ::fcntl(fromOpen, F_DUPFD_CLOEXEC, 0) : -1;
    if (fromFolder < 0)
        return pt::wholeFile::failure(errno != 0 ? errno : ENOTDIR, from);
    const int toFolder = folders_.folderOf(toParts, toParts.size() - 1);
    // A target folder that cannot be opened still reaches the close below, so the duplicate is
    // closed on this path too.
    int error = toFolder < 0 ? (errno != 0 ? errno : ENOTDIR) : 0;
    if (toFolder >= 0
        && ::renameat2(fromFolder, fromParts.last().constData(), toFolder, toParts.last().constData(),
                       RENAME_NOREPLACE) != 0) {
        error = errno;
        // A file system that cannot refuse to replace: the name is looked at first.
        struct stat status;
        if (error == EINVAL || error == ENOSYS)
            error = ::fstatat(toFolder, toParts.last().constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST
                    : ::renameat(fromFolder, fromParts.last().constData(), toFolder, toParts.last().constData()) == 0
                        ? 0
                        : errno;
    }
    ::close(fromFolder);
    // EEXIST names the target that is in the way; any other error names the source.
    if (error != 0)
        return pt::wholeFile::failure(error, error == EEXIST ? to : from);
    return {};
}

pt::Result<void> PackageWriter::writePropertyList(const QString& path, const QVariant& value,
                                                  pt::PropertyList::Format format)
{
    // A value with no property-list form fails before any file is touched.
    const auto data = pt::PropertyList::toData(value, format);
    if (!data)
        return data.error();
    return write(path, *data);
}

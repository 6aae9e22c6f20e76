#include "platform/runtime/WholeFile.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pt::wholeFile {

namespace {

Error failure(int errorNumber, const QString& path)
{
    return Error(QStringLiteral("NSPOSIXErrorDomain"), errorNumber,
                 {{Error::LocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(errorNumber))},
                  {Error::FilePathKey, path}});
}

// 0, or the errno value of the write that failed; a write that makes no progress counts as an I/O error.
int writeAll(int descriptor, const QByteArray& data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t written = ::write(descriptor, data.constData() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        done += written;
    }
    return 0;
}

// As many links as the kernel follows in one path before it gives up.
constexpr int MaximumLinks = 40;

// The folder part of a name, "." for a bare name.
QByteArray folderOf(const QByteArray& name)
{
    const qsizetype slash = name.lastIndexOf('/');
    return slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
}

// Follows name's chain of links to the name that is not a link; old holds what is there, unless exists is false
// (nothing there yet, as behind a dangling link, or a link that is to be replaced). 0, or the errno value.
int resolve(QByteArray& name, struct stat& old, bool& exists, Links policy)
{
    for (int links = 0;; ++links) {
        if (::lstat(name.constData(), &old) != 0) {
            exists = false;
            return errno == ENOENT ? 0 : errno;
        }
        exists = true;
        if (!S_ISLNK(old.st_mode))
            return 0;
        if (policy == Links::Replace) {
            exists = false;
            return 0;
        }
        if (links == MaximumLinks)
            return ELOOP;
        char text[PATH_MAX];
        const ssize_t length = ::readlink(name.constData(), text, sizeof text);
        if (length < 0)
            return errno;
        if (size_t(length) == sizeof text)
            return ENAMETOOLONG;
        const QByteArray target(text, length);
        // A relative link is read from the folder the link is in.
        name = target.startsWith('/') ? target : folderOf(name) + '/' + target;
    }
}

} // namespace

Result<void> replace(const QString& path, const QByteArray& data, Links links)
{
    QByteArray target = QFile::encodeName(path);
    struct stat old {};
    bool exists = false;
    if (const int unresolved = resolve(target, old, exists, links))
        return failure(unresolved, path);
    const QByteArray folder = folderOf(target);
    const QByteArray stagingName = folder + "/." + target.mid(target.lastIndexOf('/') + 1) + '.'
                                   + QUuid::createUuid().toByteArray(QUuid::Id128);
    // Readable by no one else until it has the old file's permissions; a new file is made as any other.
    const int descriptor =
        ::open(stagingName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (descriptor < 0)
        return failure(errno, QFile::decodeName(stagingName));
    int failed = writeAll(descriptor, data);
    if (!failed && exists) {
        // The group's bits go only with the old group: given to another group they would open the file to more
        // people. Where the bits cannot be set at all the file stays private.
        const bool sameGroup = ::fchown(descriptor, uid_t(-1), old.st_gid) == 0;
        ::fchmod(descriptor, old.st_mode & (sameGroup ? 0777 : 0707));
    }
    // A write the disk has not taken yet can still fail here; only a synced file replaces the old one.
    if (!failed && ::fsync(descriptor) != 0)
        failed = errno;
    if (::close(descriptor) != 0 && !failed)
        failed = errno;
    if (!failed && ::rename(stagingName.constData(), target.constData()) != 0)
        failed = errno;
    if (failed) {
        ::unlink(stagingName.constData());
        return failure(failed, path);
    }
    // The new name lasts once the folder is synced too; the file under it is whole either way.
    const int folderDescriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
    return {};
}

} // namespace pt::wholeFile

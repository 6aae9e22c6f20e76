#include "platform/runtime/WholeFile.h"

#include "platform/runtime/FileContentCopy.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pt::wholeFile {

Error failure(int errorNumber, const QString& path)
{
    return Error(QStringLiteral("NSPOSIXErrorDomain"), errorNumber,
                 {{Error::LocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(errorNumber))},
                  {Error::FilePathKey, path}});
}

namespace {

// As many links as the kernel follows in one path before it gives up.
constexpr int MaximumLinks = 40;

// The folder part of a name, "." for a bare name.
QByteArray folderOf(const QByteArray& name)
{
    const qsizetype slash = name.lastIndexOf('/');
    return slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : name.left(slash);
}

// Follows name's chain of links to the name that is not a link. 0, or the errno value.
int resolve(QByteArray& name)
{
    for (int links = 0;; ++links) {
        struct stat status;
        if (::lstat(name.constData(), &status) != 0)
            return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(status.st_mode))
            return 0;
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

Result<void> replace(const QString& path, const QByteArray& data)
{
    QByteArray target = QFile::encodeName(path);
    if (const int unresolved = resolve(target))
        return failure(unresolved, path);
    const int folder = ::open(folderOf(target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return failure(errno, path);
    Result<void> replaced = replaceIn(folder, target.mid(target.lastIndexOf('/') + 1), data, path);
    ::close(folder);
    return replaced;
}

Result<void> replaceIn(int folder, const QByteArray& name, const QByteArray& data, const QString& path)
{
    // Only a regular file passes its permissions on; a link in its place is replaced as if nothing were there.
    struct stat old {};
    bool exists = false;
    if (::fstatat(folder, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0)
        exists = S_ISREG(old.st_mode);
    else if (errno != ENOENT)
        return failure(errno, path);
    const QByteArray stagingName = '.' + name + '.' + QUuid::createUuid().toByteArray(QUuid::Id128);
    // Readable by no one else until it has the old file's permissions; a new file is made as any other.
    const int descriptor = ::openat(folder, stagingName.constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, exists ? 0600 : 0666);
    if (descriptor < 0)
        return failure(errno, path);
    int failed = fileContentCopy::write(descriptor, data);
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
    if (!failed && ::renameat(folder, stagingName.constData(), folder, name.constData()) != 0)
        failed = errno;
    if (failed) {
        ::unlinkat(folder, stagingName.constData(), 0);
        return failure(failed, path);
    }
    // The new name lasts once the folder is synced too; the file under it is whole either way.
    ::fsync(folder);
    return {};
}

} // namespace pt::wholeFile

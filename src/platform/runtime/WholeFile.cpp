#include "platform/runtime/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

} // namespace

Result<void> replace(const QString& path, const QByteArray& data)
{
    const QFileInfo target(path);
    const QString staging = QDir(target.path()).filePath(
        QStringLiteral(".%1.%2").arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    const QByteArray stagingName = QFile::encodeName(staging);
    const int descriptor = ::open(stagingName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return failure(errno, staging);
    int failed = writeAll(descriptor, data);
    // A write the disk has not taken yet can still fail here; only a synced file replaces the old one.
    if (!failed && ::fsync(descriptor) != 0)
        failed = errno;
    if (::close(descriptor) != 0 && !failed)
        failed = errno;
    if (!failed && ::rename(stagingName.constData(), QFile::encodeName(path).constData()) != 0)
        failed = errno;
    if (failed) {
        ::unlink(stagingName.constData());
        return failure(failed, path);
    }
    // The new name lasts once the folder is synced too; the file under it is whole either way.
    const int folder = ::open(QFile::encodeName(target.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

} // namespace pt::wholeFile

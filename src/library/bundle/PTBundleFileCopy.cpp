#include "library/bundle/PTBundleFileCopy.h"

#include "library/ImportNaming.h"
#include "platform/runtime/FileContentCopy.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each failed attempt means another copy took the name, so this bounds only a folder filling up without end.
constexpr int MaxNameAttempts = 1000;

// Creates the file exclusively in the folder (open as `folder`) under the first free safe name; the descriptor, or
// -1 with errno set when none could be created. Without a lock, another copy may create the chosen name first: the
// exclusive open then fails and the search runs again. The first try opens the plain name without looking it up:
// most names are free, and a lookup of a missing name waits for the folder while other copies create files in it.
int reserveName(const PTBundleFileCopy::Copy& copy, int folderFd, const QString& folder, QString& chosen,
                PTFileNamer* namer, const PTBundleFileCopy::Creating& creating)
{
    const QString& name = copy.name;
    const bool givenFirst = !copy.firstName.isEmpty();
    chosen = givenFirst ? copy.firstName : PTSafeFirstFileName(name);
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        if (creating && !(givenFirst && attempt == 0))
            creating(QDir(folder).filePath(chosen));
        // An exclusive open also refuses a link, even a dangling one, under the name.
        const int output =
            ::openat(folderFd, QFile::encodeName(chosen).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (output >= 0 || errno != EEXIST)
            return output;
        chosen = namer ? PTSafeUniqueFileName(name, folder, *namer) : PTSafeUniqueFileName(name, folder);
    }
    errno = EEXIST;
    return -1;
}

QString failed(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return QString();
}

QString failed(QString* error, int errorNumber)
{
    return failed(error, QString::fromLocal8Bit(std::strerror(errorNumber)));
}

} // namespace

int PTBundleFileCopy::openRegularFile(const QString& source, qint64* size, QString* error)
{
    const int input = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat status {};
    if (input < 0 || ::fstat(input, &status) != 0) {
        failed(error, errno);
    } else if (!S_ISREG(status.st_mode)) {
        failed(error, QStringLiteral("not a regular file"));
    } else {
        *size = qint64(status.st_size);
        return input;
    }
    if (input >= 0)
        ::close(input);
    return -1;
}

QString PTBundleFileCopy::copyIntoFolder(const QString& source, const QString& name, const QString& folder,
                                         QString* error, PTFileNamer* namer, const Creating& creating)
{
    qint64 size = 0;
    const int input = openRegularFile(source, &size, error);
    if (input < 0)
        return QString();
    QVector<Copy> copies{{input, size, name}};
    copyIntoFolder(copies, folder, namer, creating);
    ::close(input);
    if (copies.first().fileName.isEmpty())
        failed(error, copies.first().error);
    return copies.first().fileName;
}

void PTBundleFileCopy::copyIntoFolder(QVector<Copy>& copies, const QString& folder, PTFileNamer* namer,
                                      const Creating& creating, const pt::DispatchQueue& naming)
{
    QVector<int> outputs(copies.size(), -1);
    // errno belongs to the thread that ran the reservations.
    QVector<int> reserveErrors(copies.size(), 0);
    // The files are made relative to the folder: a name is looked up in it alone, not along its whole path.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        reserveErrors.fill(errno);
    const auto reserve = [&] {
        for (qsizetype i = 0; folderFd >= 0 && i < copies.size(); ++i) {
            outputs[i] = reserveName(copies[i], folderFd, folder, copies[i].fileName, namer, creating);
            reserveErrors[i] = errno;
        }
    };
    if (naming.isNull())
        reserve();
    else
        naming.sync(reserve);
    for (qsizetype i = 0; i < copies.size(); ++i) {
        Copy& copy = copies[i];
        if (outputs[i] < 0) {
            copy.fileName = failed(&copy.error, reserveErrors[i]);
            continue;
        }
        int why = copy.data.isNull() ? pt::fileContentCopy::copy(copy.source, outputs[i], copy.size)
                                     : pt::fileContentCopy::write(outputs[i], copy.data);
        // A write the file system has not taken yet can still fail at the close.
        if (::close(outputs[i]) != 0 && !why)
            why = errno;
        if (why) {
            ::unlinkat(folderFd, QFile::encodeName(copy.fileName).constData(), 0);
            copy.fileName = failed(&copy.error, why);
        }
    }
    if (folderFd >= 0)
        ::close(folderFd);
}

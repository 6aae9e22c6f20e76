/*
 * Does the tidying inside one set folder under the sets folder, each call going through the
 * remover so no link below the package is followed. A name that is empty, holds a slash, or is "."
 * or ".." leaves the path empty, and every call then fails.
 */
#include "library/upkeep/PackageSetFolder.h"

#include "library/PTLibraryController.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

PackageSetFolder::PackageSetFolder(const QString& libraryPath, const QString& name) : remover_(libraryPath)
{
    if (!name.isEmpty() && !name.contains(u'/') && name != u'.' && name != QLatin1String(".."))
        path_ = PTLibraryController::SetsFolderName + u'/' + name;
}

bool PackageSetFolder::isOpen()
{
    return !path_.isEmpty() && remover_.folder(path_) >= 0;
}

std::optional<QDateTime> PackageSetFolder::changeTime(const QString& fileName)
{
    const int folder = path_.isEmpty() ? -1 : remover_.folder(path_);
    struct stat status;
    if (folder < 0 || ::fstatat(folder, QFile::encodeName(fileName).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    // The change time in milliseconds, from seconds and nanoseconds: 5 s and 250000000 ns give
    // 5250.
    return QDateTime::fromMSecsSinceEpoch(qint64(status.st_ctim.tv_sec) * 1000 + status.st_ctim.tv_nsec / 1000000);
}

bool PackageSetFolder::remove(const QString& fileName)
{
    // A name with a slash is refused, so only an entry right inside the folder goes.
    return !path_.isEmpty() && !fileName.contains(u'/') && remover_.removeFile(path_ + u'/' + fileName);
}

bool PackageSetFolder::removeIfEmpty()
{
    return !path_.isEmpty() && remover_.removeIfEmpty(path_);
}

bool PackageSetFolder::removeWithContents()
{
    // A link where the folder should be stays: it is not the folder the journal meant.
    return isOpen() && remover_.remove(path_);
}

/*
 * Opens the folder only to reach its file system, syncs that whole file system, and ends the
 * process when either step fails.
 */
#include "DiskWriteBack.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

void writeBack(const QString& folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 || ::syncfs(descriptor) != 0)
        qFatal("could not write %s back to the disk", qPrintable(folder));
    ::close(descriptor);
}

#pragma once

#include <QHash>
#include <QString>

#include <mutex>

// The canonical paths of the files and folders one import meets, each folder resolved once: a file that is no
// link is its folder's canonical path and its name, and a link costs a reading of each link on its way. Folders
// are remembered for the length of the import. Safe from any thread.
class PTImportCanonicalPaths {
public:
    // The path with every link resolved, as QFileInfo::canonicalFilePath gives it; empty when it leads nowhere
    // (a dangling link, a loop). A path whose last part is known to be no link (its lstat said so) is not read.
    QString canonicalFilePath(const QString& path, bool mayBeLink = true);

private:
    QString canonicalFolder(const QString& folder);

    std::mutex mutex_;
    QHash<QString, QString> folders_;
};

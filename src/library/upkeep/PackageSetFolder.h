#pragma once

#include "library/upkeep/PackageRemover.h"

#include <QDateTime>
#include <QString>

#include <optional>

// A set folder of a library package, opened without following links, and what the tidying of an interrupted
// import or removal does in it, through the package's remover: a package from elsewhere may hold a set folder (or
// a sets folder) that is a link to the user's documents, and no removal may lead there. A folder that is a link
// is not opened at all.
class PackageSetFolder {
public:
    PackageSetFolder(const QString& libraryPath, const QString& name);

    bool isOpen();
    // When the entry of that name in the folder last changed, the entry itself and not what a link names;
    // nothing when there is no such entry.
    std::optional<QDateTime> changeTime(const QString& fileName);
    bool remove(const QString& fileName);
    // Removes the folder itself when it is empty.
    bool removeIfEmpty();
    // Removes the folder with everything in it (a link inside it as a link, never what it names); a link in the
    // folder's place is no folder and stays.
    bool removeWithContents();

private:
    PackageRemover remover_;
    // Relative to the package; empty for a name that is no set folder's.
    QString path_;
};

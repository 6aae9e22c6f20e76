#pragma once

#include "transfer/import/PTImporter2.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Files that never reached a folder handed to an import: the symbolic links an unpacked archive held, which the
// unzip did not make. What made the folder notes them; the import of a path inside it takes them, so that they are
// listed with the files it could not take and counted in its notice. Main thread.
class PTImportLeftOut {
public:
    static void note(const QString& folder, const QVector<PTImporter2::Rejected>& files);
    // The files noted for the folders that are one of the paths or hold one; they are no longer noted.
    static QVector<PTImporter2::Rejected> take(const QStringList& paths);
};

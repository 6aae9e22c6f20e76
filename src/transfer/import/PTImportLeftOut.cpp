/*
 * Keeps, in one static map, the rejected files noted per folder; notes for the same folder add up.
 * take() removes and returns every folder that equals or contains any given path.
 */
#include "transfer/import/PTImportLeftOut.h"

#include <QHash>

#include <algorithm>

namespace {

QHash<QString, QVector<PTImporter2::Rejected>>& noted()
{
    static QHash<QString, QVector<PTImporter2::Rejected>> files;
    return files;
}

bool holds(const QString& folder, const QString& path)
{
    // The slash keeps "/a/b" from claiming "/a/bc".
    return path == folder || path.startsWith(folder + u'/');
}

} // namespace

void PTImportLeftOut::note(const QString& folder, const QVector<PTImporter2::Rejected>& files)
{
    // An empty folder or an empty list notes nothing.
    if (!folder.isEmpty() && !files.isEmpty())
        noted()[folder] += files;
}

QVector<PTImporter2::Rejected> PTImportLeftOut::take(const QStringList& paths)
{
    QVector<PTImporter2::Rejected> taken;
    for (auto it = noted().begin(); it != noted().end();) {
        if (std::any_of(paths.begin(), paths.end(), [&](const QString& path) { return holds(it.key(), path); })) {
            taken += *it;
            // erase returns the next element, so the loop continues without skipping one.
            it = noted().erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

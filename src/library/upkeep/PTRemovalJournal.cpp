#include "library/upkeep/PTRemovalJournal.h"

#include "library/PTLibraryController.h"

#include <QDir>

namespace {

const QByteArray PathRecord = QByteArrayLiteral("remove ");

QString currentLibraryPath()
{
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    return library ? library->path() : QString();
}

} // namespace

PTRemovalJournal::PTRemovalJournal() : file_(FolderName, Extension), library_(currentLibraryPath()) {}

bool PTRemovalJournal::record(const QString& path)
{
    if (library_.isEmpty() || PTJournalFile::depthInSets(QDir::cleanPath(path), library_) == 0)
        return false;
    file_.append(PathRecord + file_.encodedPath(path) + '\n');
    return true;
}

void PTRemovalJournal::finish()
{
    file_.remove();
}

QStringList PTRemovalJournal::journalsIn(const QString& libraryPath)
{
    return PTJournalFile::journalsIn(libraryPath, FolderName, Extension);
}

std::optional<PTRemovalJournal::Entries> PTRemovalJournal::read(const QString& journal, const QString& libraryPath)
{
    const std::optional<QList<QByteArray>> lines = PTJournalFile::readLines(journal, MaximumSize);
    if (!lines)
        return std::nullopt;
    Entries entries;
    for (const QByteArray& line : *lines) {
        if (!line.startsWith(PathRecord))
            continue;
        const QString path = PTJournalFile::decodedPath(line.mid(PathRecord.size()), libraryPath);
        const int depth = PTJournalFile::depthInSets(path, libraryPath);
        if (depth == 1)
            entries.folders << path;
        else if (depth == 2)
            entries.files << path;
    }
    return entries;
}

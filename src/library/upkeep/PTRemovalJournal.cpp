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

PTRemovalJournal::PTRemovalJournal()
    : file_(FolderName, Extension), library_(currentLibraryPath()),
      setsFolder_(library_.isEmpty() ? QString() : PTJournalFile::setsFolder(library_))
{
}

bool PTRemovalJournal::record(const QString& path)
{
    return record(QStringList{path}) == 1;
}

qsizetype PTRemovalJournal::record(const QStringList& paths)
{
    if (library_.isEmpty())
        return 0;
    QByteArray records;
    qsizetype count = 0;
    for (const QString& path : paths) {
        // The paths a removal makes are clean; only another is cleaned first.
        const bool clean = PTJournalFile::depthBelow(path, setsFolder_) > 0;
        const QString cleaned = clean ? QString() : QDir::cleanPath(path);
        if (!clean && PTJournalFile::depthBelow(cleaned, setsFolder_) == 0)
            continue;
        records += PathRecord;
        records += file_.encodedPath(clean ? path : cleaned);
        records += '\n';
        ++count;
    }
    if (count > 0)
        file_.append(records);
    return count;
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

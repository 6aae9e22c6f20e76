/*
 * Writes and reads removal journals as text lines, each made of a kind prefix and an encoded path
 * or a URI. Path records are kept only for paths under the current library's sets folder at the
 * asked depth, and each call appends its lines in one write. read turns a journal back into
 * Entries, decoding paths against the given library and sorting them by their depth in the sets
 * folder. Lines of any other kind are skipped.
 */
#include "library/upkeep/PTRemovalJournal.h"

#include "library/PTLibraryController.h"

#include <QDir>

namespace {

// Each prefix ends in a space, and read strips exactly the prefix's length before the rest of the
// line.
const QByteArray PathRecord = QByteArrayLiteral("remove ");
const QByteArray WholeSetRecord = QByteArrayLiteral("set ");
const QByteArray WholeGroupRecord = QByteArrayLiteral("group ");
const QByteArray WholeItemRecord = QByteArrayLiteral("item ");

QString currentLibraryPath()
{
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    return library ? library->path() : QString();
}

} // namespace

// With no current library, library_ and setsFolder_ are empty, so pathRecords records nothing.
PTRemovalJournal::PTRemovalJournal()
    : file_(FolderName, Extension), library_(currentLibraryPath()),
      setsFolder_(library_.isEmpty() ? QString() : PTJournalFile::setsFolder(library_))
{
}

bool PTRemovalJournal::record(const QString& path)
{
    // True only when that one path was recorded.
    return record(QStringList{path}) == 1;
}

qsizetype PTRemovalJournal::record(const QStringList& paths)
{
    QByteArray records;
    const qsizetype count = pathRecords(PathRecord, paths, 0, records);
    if (count > 0)
        file_.append(records);
    return count;
}

const QByteArrayList& PTRemovalJournal::wholeRecordKinds()
{
    static const QByteArrayList kinds{WholeItemRecord, WholeSetRecord, WholeGroupRecord};
    return kinds;
}

void PTRemovalJournal::recordWhole(const QStringList& itemUris, const QStringList& setFolders,
                                   const QStringList& groupUris)
{
    QByteArray records;
    // Item and group URIs are written as UTF-8 as they come; only set folders are checked, and
    // they must lie at depth 1.
    for (const QString& uri : itemUris)
        records += WholeItemRecord + uri.toUtf8() + '\n';
    pathRecords(WholeSetRecord, setFolders, 1, records);
    for (const QString& uri : groupUris)
        records += WholeGroupRecord + uri.toUtf8() + '\n';
    if (!records.isEmpty())
        file_.append(records);
}

qsizetype PTRemovalJournal::pathRecords(const QByteArray& kind, const QStringList& paths, int depth,
                                        QByteArray& records) const
{
    if (library_.isEmpty())
        return 0;
    qsizetype count = 0;
    for (const QString& path : paths) {
        // The paths a removal makes are clean; only another is cleaned first.
        int found = PTJournalFile::depthBelow(path, setsFolder_);
        const QString cleaned = found > 0 ? QString() : QDir::cleanPath(path);
        if (found == 0)
            found = PTJournalFile::depthBelow(cleaned, setsFolder_);
        // With depth 0 (record) any depth below the sets folder is kept. With depth 1
        // (recordWhole) a file inside a set, at depth 2, is skipped.
        if (found == 0 || (depth != 0 && found != depth))
            continue;
        records += kind;
        // The cleaned form is written only when cleaning was needed to find the path.
        records += file_.encodedPath(cleaned.isEmpty() ? path : cleaned);
        records += '\n';
        ++count;
    }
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
    // A file that readLines refuses, for its kind or for a size over MaximumSize, gives no entries
    // at all.
    if (!lines)
        return std::nullopt;
    Entries entries;
    for (const QByteArray& line : *lines) {
        if (line.startsWith(WholeGroupRecord)) {
            entries.wholeGroups << QString::fromUtf8(line.mid(WholeGroupRecord.size()));
            continue;
        }
        if (line.startsWith(WholeItemRecord)) {
            entries.wholeItems << QString::fromUtf8(line.mid(WholeItemRecord.size()));
            continue;
        }
        const bool whole = line.startsWith(WholeSetRecord);
        if (!whole && !line.startsWith(PathRecord))
            continue;
        const QByteArray& kind = whole ? WholeSetRecord : PathRecord;
        const QString path = PTJournalFile::decodedPath(line.mid(kind.size()), libraryPath);
        // A "set " line counts only at depth 1, as a whole set. A "remove " line counts at depth 1
        // as a folder or at depth 2 as a file. Anything else, such as a "set " line naming a file,
        // is dropped.
        const int depth = PTJournalFile::depthInSets(path, libraryPath);
        if (depth == 1)
            (whole ? entries.wholeSets : entries.folders) << path;
        else if (depth == 2 && !whole)
            entries.files << path;
    }
    return entries;
}

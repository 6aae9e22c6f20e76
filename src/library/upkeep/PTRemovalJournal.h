#pragma once

#include "library/upkeep/PTJournalFile.h"

#include <QString>
#include <QStringList>

#include <optional>

// What one change that removes library files (a removal of items, sets and groups, a move of items) is about to
// remove, in a file of the library package: each file or set folder is recorded before the store stops naming it,
// and the journal goes once the files are gone. A change killed between its save and the end of its removals
// leaves files no item names; the next launch removes them from the journal (PTInterruptedRemovals). A removal
// of items, sets and groups the user confirmed names them before its first save: one killed half way is finished at
// the next launch. Records may come from any thread.
class PTRemovalJournal {
public:
    static inline const QString FolderName = QStringLiteral("Removal Journals");
    static inline const QString Extension = QStringLiteral("journal");
    // Far beyond what the largest removal records (a line of some hundred bytes for each file).
    static constexpr qint64 MaximumSize = qint64(256) << 20;

    struct Entries {
        // Files right inside a set folder (absolute paths).
        QStringList files;
        // Set folders (absolute paths).
        QStringList folders;
        // The folders (absolute paths) of the sets, and the URIs of the groups, that a confirmed removal takes
        // with all they hold, and the URIs of the items it takes.
        QStringList wholeSets;
        QStringList wholeGroups;
        QStringList wholeItems;
    };
    // The records a confirmed removal names what it takes by: a launch that cannot finish it strikes them out
    // (PTJournalFile::strike), so that what it said stays is never taken later.
    static const QByteArrayList& wholeRecordKinds();

    PTRemovalJournal();
    // A file right inside a set folder, or a set folder, that goes once the store no longer names it. Anything
    // else is not recorded and left to the caller.
    bool record(const QString& path);
    // Records the paths as record does, in one write; answers how many were recorded.
    qsizetype record(const QStringList& paths);
    // The items, the sets (by their folders, as record takes them) and the groups a removal takes whole, in one
    // write.
    void recordWhole(const QStringList& itemUris, const QStringList& setFolders, const QStringList& groupUris);
    // Everything recorded is gone (or stays for a reason of its own): the journal goes.
    void finish();

    static QStringList journalsIn(const QString& libraryPath);
    // What the journal records, or nothing when it is no regular file of at most MaximumSize. Paths that would lie
    // anywhere but in the sets folder, a set folder or right inside one are left out.
    static std::optional<Entries> read(const QString& journal, const QString& libraryPath);

private:
    // The records of the paths that lie in the sets folder at the depth (1 for a set folder, 2 for a file right
    // inside one, 0 for either), and how many there are.
    qsizetype pathRecords(const QByteArray& kind, const QStringList& paths, int depth, QByteArray& records) const;

    PTJournalFile file_;
    QString library_;
    QString setsFolder_;
};

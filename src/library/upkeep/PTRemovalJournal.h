#pragma once

#include "library/upkeep/PTJournalFile.h"

#include <QString>
#include <QStringList>

#include <optional>

// What one change that removes library files (a removal of items, sets and groups, a move of items) is about to
// remove, in a file of the library package: each file or set folder is recorded before the store stops naming it,
// and the journal goes once the files are gone. A change killed between its save and the end of its removals
// leaves files no item names; the next launch removes them from the journal (PTInterruptedRemovals). Records
// may come from any thread.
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
    };

    PTRemovalJournal();
    // A file right inside a set folder, or a set folder, that goes once the store no longer names it. Anything
    // else is not recorded and left to the caller.
    bool record(const QString& path);
    // Records the paths as record does, in one write; answers how many were recorded.
    qsizetype record(const QStringList& paths);
    // Everything recorded is gone (or stays for a reason of its own): the journal goes.
    void finish();

    static QStringList journalsIn(const QString& libraryPath);
    // What the journal records, or nothing when it is no regular file of at most MaximumSize. Paths that would lie
    // anywhere but in the sets folder, a set folder or right inside one are left out.
    static std::optional<Entries> read(const QString& journal, const QString& libraryPath);

private:
    PTJournalFile file_;
    QString library_;
    QString setsFolder_;
};

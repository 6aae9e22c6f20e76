#pragma once

#include "library/upkeep/PTJournalFile.h"
#include "platform/store/ObjectID.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// What one running import made, in a file of the library package, so that an import that never ended (the
// process was killed, or quit in the middle) can be tidied at the next launch: when it began, the sets and groups
// it made, each recorded before it is stored, and the files it copied into set folders, each recorded before it
// is created. A name recorded may have been found taken by another file: only a file made after the import began
// can be the import's. A Copy To Set keeps the same journal, marked as a copy so that the next launch names it so;
// journals without the mark (all those of earlier versions) are imports. A launch that told the user of the
// interruption but could not store its tidy marks the journal told, so that the launch that finishes the tidy does
// not tell it again; earlier versions pass over the mark. Every record, or batch of records, is one write of whole
// lines, so a kill cuts at most the last line, which is then ignored. The file goes when the import ends. Records
// may come from any thread.
class PTImportJournal {
public:
    static inline const QString FolderName = QStringLiteral("Import Journals");
    static inline const QString Extension = QStringLiteral("journal");
    // Far beyond what the largest import records (a line of some hundred bytes for each file).
    static constexpr qint64 MaximumSize = qint64(256) << 20;

    // What wrote the journal.
    enum class Kind { Import, Copy };

    struct Entries {
        Kind kind = Kind::Import;
        // A launch has told the user of the interruption already.
        bool told = false;
        // A little before the import began, allowing for the file system's coarse clock.
        QDateTime began;
        // URIs of the sets and groups, in the order they were made.
        QStringList containers;
        // URIs of the sets made for the import alone (a replacement's), which go with all they hold.
        QStringList temporaries;
        // The files about to be copied (absolute paths of files right inside a set folder of the package).
        QStringList files;
    };

    // A new journal in the current library's package. Without a library, or when the file cannot be made,
    // nothing is recorded (said in the log) and the import goes on.
    explicit PTImportJournal(Kind kind = Kind::Import);
    void recordContainer(const pt::store::ObjectID& id);
    // A set made for the import alone, recorded before it is stored: an interrupted import's launch removes it with
    // its items and files, whatever it holds.
    void recordTemporaryContainer(const pt::store::ObjectID& id);
    // A file about to be created in a set folder of the library.
    void recordFile(const QString& path);
    // Files about to be created, in one write: a batch of copies costs the journal one write, not one each.
    void recordFiles(const QStringList& paths);
    // The import ended: the journal goes.
    void finish();
    // How a record of a set made for the import alone begins: a launch that kept such a set strikes it out
    // (PTJournalFile::strike).
    static const QByteArray& temporaryRecordKind();
    // Marks the journal told, in place where it was written so (by this version; a full disk takes that too),
    // else by a line added at its end. False when the journal could not be changed (a read-only library).
    static bool markTold(const QString& journal, const QString& libraryPath);

    // Whatever stands under a journal's name in the package, left by imports that did not end (or by those
    // running now); not all of it need be a journal.
    static QStringList journalsIn(const QString& libraryPath);
    // What the journal records, or nothing when it is no regular file of at most MaximumSize (a link, a pipe or a
    // device in a package from elsewhere is never followed, waited on or read without end). Files that would lie
    // anywhere but right inside a set folder are left out.
    static std::optional<Entries> read(const QString& journal, const QString& libraryPath);

private:
    PTJournalFile file_;
};

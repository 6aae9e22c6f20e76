#pragma once

#include "library/ImportTyping.h"
#include "library/PTFileNamer.h"
#include "library/bundle/PTBundleFileCopy.h"
#include "library/upkeep/PTQuitHold.h"
#include "platform/runtime/OperationQueue.h"
#include "platform/store/ObjectContext.h"
#include "transfer/import/PTImportCanonicalPaths.h"
#include "transfer/import/PTImportCheckedFiles.h"
#include "transfer/import/PTImportFolderListing.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class PTCollection;
class PTGroup;
class PTImportJournal;
class PTImporter2Relations;
class PTItem;
class PTLibraryShell;

// Copies icon files into the library: walks the paths (into folders with 0x4, folders becoming groups and sets
// with 0x2), types each file, refuses files that are not what they claim, expands fonts, sprite sheets and
// multi-image files into one item per part, makes one item per file with a tidy name and copies the file into
// its set's folder under a safe, unique name. Files are only ever created inside set folders, expansions only
// inside a private temporary folder that goes with the import. The work runs on ten workers, each batch in a
// context of its own that stores its items with their set, and each set or group made from a folder with its
// parent group: an import cut short leaves a tidy part of itself in place. Until it ends, a journal in the library
// records what it made, for the launch after an interruption to tidy. Made and begun on the main thread; keeps
// itself alive until its completion ran.
class PTImporter2 : public std::enable_shared_from_this<PTImporter2> {
public:
    static constexpr int MaxConcurrentOperationCount = 10;
    // Files of a folder beyond this count go into batches of their own, so a flat folder uses every worker. A batch
    // is stored in one write: fewer, larger writes rewrite fewer pages of the store and of its search index.
    static constexpr int FilesPerBatch = 400;
    // Checked files whose names are chosen in one turn of the importers' naming queue: a turn per file would make
    // the workers queue for it file by file. Each holds two descriptors, or its bytes and one, until they are copied.
    static constexpr qsizetype CopiesPerNamingTurn = 32;
    // The bytes of checked files a batch holds for their copies at most: large files are named and written sooner.
    static constexpr qint64 BytesHeldPerNamingTurn = qint64(8) << 20;
    // Bitmaps with more pixels than this are refused before decoding.
    static constexpr qint64 MaxPixels = qint64(64) << 20;
    // New items checked for their set and saved together at the end, off the main thread: the main context
    // merges each save in one turn of its queue, so the saves stay small.
    static constexpr qsizetype ItemsPerSave = 500;
    // New objects are loaded into the main context for the result this many in one fetch, as many fetches in
    // one turn of its queue as fit in this many milliseconds: a slow disk or a busy machine stretches each fetch,
    // so a count per turn could hold the window for long.
    static constexpr qsizetype ObjectsPerFetch = 100;
    static constexpr int ResultMillisecondsPerTurn = 8;
    static inline const QString NoticeTitle = QStringLiteral("Icons Imported");
    static inline const QString NoticeMessage = QStringLiteral("%1 icons have successfully been imported.");
    // Added to it when files were left out, so that the notice never reads as the whole import.
    static inline const QString SkippedMessage = QStringLiteral("%1 files could not be imported.");
    static inline const QString SkippedOneMessage = QStringLiteral("1 file could not be imported.");
    // Told in place of the success notice when a full disk stopped the import after some icons: the reason the
    // import's file issues give, then this (%1: the icons imported).
    static inline const QString StoppedTitle = QStringLiteral("Import Stopped");
    static inline const QString StoppedMessage = QStringLiteral("%1 icons were imported before that.");
    static inline const QString StoppedOneMessage = QStringLiteral("1 icon was imported before that.");
    // Told in place of the success notice when the import made no icon.
    static inline const QString NothingTitle = QStringLiteral("Nothing Imported");
    static inline const QString NothingMessage = QStringLiteral("None of the files could be imported.");
    // Told instead when the set (or group) the icons were meant for was removed before they came in.
    static inline const QString TargetRemovedMessage =
        QStringLiteral("The %1 the icons were meant for was removed, so none were imported.");
    static inline const QString SwitchedOffMessage =
        QStringLiteral("Importing %1 files is switched off in Preferences > Import/Export > Import File Types.");
    // The preferences pane a click on that notice opens.
    static inline const QString SwitchedOffPane = QStringLiteral("io");

    struct Rejected {
        QString path;
        QString reason;
    };
    struct Result {
        QVector<PTItem*> items;
        QVector<PTCollection*> sets;
        QVector<PTGroup*> groups;
        QVector<Rejected> rejected;
        // The types of the files passed over because the options switch them off ("WebP", "OTF"), in the
        // preferences' order.
        QStringList switchedOffTypes;
        // The journal of an import into a temporary target, still open (see setTargetIsTemporary); else null.
        std::shared_ptr<PTImportJournal> journal;
    };
    using Completion = std::function<void(const Result& result)>;

    // The target is a set or a group of the main context.
    static std::shared_ptr<PTImporter2> create(pt::store::ManagedObject* target, const QStringList& paths,
                                               PTImportOptions options);
    const Completion& completionHandler() const { return completion_; }
    void setCompletionHandler(Completion completion) { completion_ = std::move(completion); }
    // Told on the main queue, after each batch saved, how many items were made so far.
    void setProgressHandler(std::function<void(qint64 imported)> handler) { progress_ = std::move(handler); }
    // The import's set or group could not be stored: nothing is made, and every file the import would take is
    // listed as not imported, for the store's reason. Call before begin(), with no target.
    void refuse(const pt::Error& error);
    // The target is a set made for this import alone (a replacement's), to go once the caller has taken what it
    // needs: the journal names it, so that the launch after an interruption removes it with all it holds, and it
    // stays open past the completion, handed over in the result, for the caller to record what it moves out of the
    // set and to finish once that is stored. Call before begin().
    void setTargetIsTemporary() { temporaryTarget_ = true; }
    void begin();
    ~PTImporter2();

    // The item made from the source file (main context), after the completion; items made by an expansion are
    // found under their temporary files' paths.
    PTItem* importedItemForPathURL(const QString& path) const;
    PTImportOptions options() const { return options_; }
    const QStringList& initialPaths() const { return initialPaths_; }
    // Items made so far; the ones of a batch whose save failed are taken back off.
    qint64 numberOfItemsImported() const { return imported_; }
    void incrementCount() { ++imported_; }

    // The type of file an item of the type (PTItem::Type) holds; Other for a type no item has.
    static PTImportFileType fileTypeForItemType(qint64 itemType);
    // Why the file is no icon of its type; nothing when it is one.
    static std::optional<QString> invalidReason(const QString& path, PTImportFileType type);
    static bool isFileValid(const QString& path, PTImportFileType type) { return !invalidReason(path, type); }
    // The same for the file open as `file`, of `size` bytes; the file's offset stays where it was. When the check
    // read the file whole (an SVG document) and took it, `read` (when given) gets its bytes.
    static std::optional<QString> invalidReason(int file, qint64 size, const QString& path, PTImportFileType type,
                                                QByteArray* read = nullptr);

private:
    struct Batch {
        // Names in the folder at parentPath, or whole paths when there is none.
        QStringList entries;
        QString parentPath;
        pt::store::ObjectID parentGroup;
        pt::store::ObjectID parentSet;
        bool forceUseSet = false;
        // Entries the folder's listing found to be regular files or links, by entry: not looked up again.
        QHash<QString, PTImportFolderListing::Entry> listed;
    };
    // An entry of a batch as one look at it found it (links followed once).
    struct Entry {
        QString path;
        bool link = false;
        // What it is or leads to: nothing (a dangling link, or gone), a folder, a regular file or another thing.
        bool exists = false;
        bool folder = false;
        bool regular = false;
        // For a file the batch copies as it is: its item's name, the name its copy asks for, and the file name that
        // copy tries first.
        QString name;
        QString copyName;
        QString firstFileName;
        // For a link to a regular file beside it (PTImportFolderListing::Entry::linkedFile): that file, inside the
        // chosen folders as the link is.
        QString linkedFile;
    };
    struct Made {
        PTItem* item;
        QString source;
        QString copied;
    };
    // A checked file with its new item, waiting for its name; a part an expansion wrote (temporary) brings its
    // character and tags, given to the item once its file is made.
    struct Waiting {
        QString path;
        bool temporary = false;
        QString unicode;
        QString tags;
        PTItem* item = nullptr;
        // Made already (Entry::name, Entry::copyName, Entry::firstFileName), or empty.
        QString name;
        QString copyName;
        QString firstFileName;
        // The tags the file carries, read while it was open (with PTImportOption::UseFileTags).
        QStringList fileTags;
        // Where a link's file is read from, without following a link, when the listing found it beside the link.
        QString linkedFile;
    };
    // What a batch copies into its set's folder: the files waiting for a turn of the naming queue (their copies
    // beside them, sources open), and the items whose files were made.
    struct BatchCopies {
        QString folder;
        // The folder the batch lists, open (-1 when it lists none), and its path: its files are opened through it.
        int sourceFolder = -1;
        QString sourceFolderPath;
        QVector<Waiting> waiting;
        QVector<PTBundleFileCopy::Copy> copies;
        // The bytes of the copies' sources read by their checks.
        qint64 heldBytes = 0;
        QVector<Made> made;
    };

    PTImporter2() = default;
    void queueItems(Batch batch);
    void runBatch(const Batch& batch);
    // The entry as the folder's listing typed it, when it did, else as the system tells now.
    static Entry entryAtPath(const QString& path, const PTImportFolderListing::Entry* listed);
    // Names each of the entries that the batch copies into the folder as they are, and journals in one write the
    // name each copy tries first.
    void journalCopies(QVector<Entry>& entries, const QString& folder);
    // The item's name for a file of that name without its extension.
    QString itemName(const QString& fileBaseName) const;
    // The name the copy of the source for an item of that name asks for.
    static QString copyName(const QString& name, const QString& source);
    // Queues the contents of the folder listed: sub-folders and the first files together, further files in
    // batches of their own, each by its name in the folder.
    void queueFolder(const QString& folder, const PTImportFolderListing& listing, const pt::store::ObjectID& group,
                     const pt::store::ObjectID& set);
    // A new group or set for the folder; its link to the parent group (when there is one) goes into `relations`.
    pt::store::ManagedObject* insertContainer(pt::store::ObjectContext& context, const QString& entity,
                                              const QString& folder, PTGroup* parent, qint64 sort,
                                              PTImporter2Relations& relations);
    // Stores the batch's items with their set; when that fails, takes their copies away and rejects them.
    void storeItems(pt::store::ObjectContext& context, PTCollection* set, const QVector<Made>& made);
    // The entry as runBatch looked at it, so that it is not asked for again.
    void importItemAtPath(const Entry& file, pt::store::ObjectContext& context, BatchCopies& batch);
    // Checks the file and makes its item, which waits in the batch for its copy: the item goes again when the copy
    // fails. A source found to be no link is opened only as long as it is still none.
    void queueCopy(Waiting file, const PTImportPathInfo& info, bool followLink, pt::store::ObjectContext& context,
                   BatchCopies& batch);
    // Names the waiting files in one turn of the naming queue and copies them.
    void copyWaiting(pt::store::ObjectContext& context, BatchCopies& batch);
    // Lists the file as not imported; a part an expansion wrote is listed by the file it came from.
    void reject(const QString& path, const QString& reason);
    // A save of the import failed: on a full disk, every file the store can no longer take is rejected as such.
    void noteStoreFailure(const pt::Error& error);
    // Why a batch's set is not in the store: taken away meanwhile, or never stored (the disk full, the import
    // refused).
    QString vanishedSetReason();
    // Notes a file passed over because the options switch its type off.
    void passOver(PTImportFileType type);
    // Whether the folder was not met before (by its canonical path).
    bool firstVisit(const QString& folder);
    // Whether the file or folder, links resolved, lies within a folder the import was given. An entry that is no
    // link (`mayBeLink` false) is not read.
    bool insideChosenFolders(const QString& path, bool mayBeLink);
    // The folder's entries; the names that do not decode and would be taken are rejected on the way.
    PTImportFolderListing listFolder(const QString& folder);
    void finished();
    // On a worker: takes away the items whose set went away and the new sets and groups left empty, in contexts
    // of their own, then loads the result on the main thread.
    void settle();
    void dropItemsWithoutSet(pt::store::ObjectContext& context);
    void removeEmptyContainers(pt::store::ObjectContext& context);
    // Loads the kept objects from `first` on into the main context, a turn of its queue at a time, then ends the
    // import and lets go of the importer on a worker.
    static void loadResultFrom(std::shared_ptr<PTImporter2> self, qsizetype first);
    // Loads the objects of the IDs and adds them to the result; an item whose set the main context removed is
    // dropped.
    void takeResult(pt::store::ObjectContext& context, const QVector<pt::store::ObjectID>& ids);
    void complete();
    // How many icons came in, or why none did.
    void postNotice(PTLibraryShell& shell) const;
    // " N files could not be imported." when the import left files out, else nothing.
    QString skippedText() const;
    void dropItem(const pt::store::ObjectID& id);

    PTImportOptions options_ = 0;
    pt::store::ObjectID target_;
    QStringList initialPaths_;
    // The canonical paths of the folders among the initial paths: links are followed only within them.
    QStringList chosenFolders_;
    // The initial paths themselves: a link the user chose is followed wherever it leads.
    QSet<QString> chosenPaths_;
    PTImportCanonicalPaths canonical_;
    PTImportCheckedFiles checked_;
    Completion completion_;
    std::function<void(qint64)> progress_;
    std::unique_ptr<pt::OperationQueue> queue_;
    std::shared_ptr<pt::store::StoreCoordinator> coordinator_;
    std::unique_ptr<QTemporaryDir> expansions_;
    std::atomic<qint64> expansionCount_ = 0;
    std::unique_ptr<PTImportJournal> journal_;
    bool temporaryTarget_ = false;
    // From the beginning to the completion: a quit waits for the import.
    std::optional<PTQuitHold> hold_;
    std::atomic<qint64> imported_ = 0;
    // Names the copies: files of one name into one set cost a lookup each, not one per file before them.
    PTFileNamer namer_;

    std::mutex mutex_;
    QVector<pt::store::ObjectID> createdIDs_;
    QHash<pt::store::ObjectID, QString> pathMap_;
    // Where each new item's file was copied to, to take it away when the item cannot stay.
    QHash<pt::store::ObjectID, QString> copiedMap_;
    QVector<Rejected> rejected_;
    // The full-disk sentence once a save of the import found no room, or the reason every file is refused; empty
    // until then.
    QString storeRefusal_;
    bool refused_ = false;
    // Whether a file was turned away for want of room on the disk.
    bool diskFull_ = false;
    // Whether the target was removed before or while the files came in.
    bool targetGone_ = false;
    // The temporary file of each part an expansion wrote: the file it came from, and the part ("glyph “arrow”").
    struct ExpandedPart {
        QString source;
        QString label;
    };
    QHash<QString, ExpandedPart> expandedParts_;
    // The accepting bits of the types passed over.
    PTImportOptions switchedOff_ = 0;
    QSet<QString> visitedFolders_;
    QHash<QString, pt::store::ObjectID> permPathMap_;
    // The sets items were stored into.
    QSet<pt::store::ObjectID> storedSets_;
    // Filled while settling and loading the result (one thread at a time).
    QSet<pt::store::ObjectID> filled_;
    QSet<pt::store::ObjectID> removed_;
    QVector<pt::store::ObjectID> kept_;
    Result result_;
};

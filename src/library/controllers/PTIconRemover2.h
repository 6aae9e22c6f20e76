#pragma once

#include "library/controllers/PTStoredFileMove.h"
#include "library/upkeep/PTQuitHold.h"
#include "platform/store/ObjectID.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

namespace pt::store {
class ManagedObject;
}
class PTCollection;
class PTItem;

// Removes a selection of items, sets and groups mixed, with their files: first the items, then the sets (with
// their items and folders), then the groups (with everything still inside). Works on the main context on the
// main thread in slices of at most SliceMs, each saved, and lets the event loop run after each, so the interface
// keeps answering; observers hear a slice's changes together. Items may come as faults: their rows are read a fetch
// at a time as the slices reach them, never all at the start; a set's items are counted and listed by their keys
// alone, so that the first turn of the event loop (the sheet, a quit typed meanwhile) never waits for the rows of a
// set of tens of thousands. Whatever runs in those turns (a save path, a merge) sees a whole graph: every object is
// unlinked and deleted in one step, a set only once it holds no items, a group only once it holds nothing. The
// Miscellaneous set is never removed. The items, sets and groups that go are journaled before the first save, so that
// a removal cut short is finished at the next launch. Each slice and each stage is saved, and the files of what a save stored go
// once it has ended, on a worker (PTStoredFileMove: journaled first, so that a kill at any point leaves every stored
// item its file, and files of removed items for the next launch to remove); once the last save has ended and all
// files are dealt with, a notice is posted (a success only when every file went: one that stayed is said, with
// where) and the completion handler runs. The progress handler hears the share of
// the work done as it rises: each object taken out and each of their files removed from the disk is a step; 1 once
// all is stored and gone. Where the main context refuses changes (a read-only library) nothing is removed; a
// removal that was not stored posts no notice.
class PTIconRemover2 : public std::enable_shared_from_this<PTIconRemover2> {
public:
    using Handler = std::function<void()>;
    using ProgressHandler = std::function<void(double fraction)>;
    using Objects = QVector<pt::store::ManagedObject*>;

    // The longest the removal works before it lets the event loop run, with the save of what it removed.
    static constexpr int SliceMs = 20;
    // Items whose rows are read together.
    static constexpr qsizetype ItemsPerFetch = 256;

    // Asks (unless the user chose not to be asked), then removes the objects under a progress sheet:
    // `beforeRemoval` runs first, `completion` when all is saved and the sheet has gone. Answers whether the
    // removal started.
    static bool defaultRemovalForItems(const Objects& objects, Handler beforeRemoval, Handler completion);
    static bool defaultRemovalForItems(const Objects& objects, Handler completion)
    {
        return defaultRemovalForItems(objects, {}, std::move(completion));
    }

    // A remover of the objects (of the main context); it keeps itself alive until its completion has run.
    static std::shared_ptr<PTIconRemover2> create(const Objects& objects);

    Handler completionHandler() const { return completionHandler_; }
    void setCompletionHandler(Handler handler) { completionHandler_ = std::move(handler); }
    // How long a slice runs before the event loop does; 0 ends a slice after each object.
    void setSliceMs(int ms) { sliceMs_ = ms; }
    // The slice of the removers made from now on (SliceMs unless set); tests shorten it to watch a removal run.
    static void setDefaultSliceMs(int ms) { defaultSliceMs_ = ms; }
    ProgressHandler progressHandler() const { return progressHandler_; }
    void setProgressHandler(ProgressHandler handler) { progressHandler_ = std::move(handler); }

    // Removes everything (Main thread); returns when all objects are deleted, before the last save has ended.
    void process();
    // Whether the removal was stored; known when the completion handler runs.
    bool removed() const { return stored_; }
    // Whether files of the removed objects stayed on the disk; known when the completion handler runs.
    bool keptFiles() const { return files_.keptFiles(); }

private:
    explicit PTIconRemover2(const Objects& objects);

    // How many objects the removal takes: the chosen items, each set with the items it holds, each group with
    // every group below it; `files` is set to how many files and folders go with them.
    static qsizetype countObjects(const QVector<pt::store::ObjectID>& items, const QVector<pt::store::ObjectID>& sets,
                                  const QVector<pt::store::ObjectID>& groups, qsizetype& files);
    // Journals the items, sets and groups that go, so that a removal cut short is finished at the next launch.
    void recordWholeRemoval(const QVector<pt::store::ObjectID>& items, const QVector<pt::store::ObjectID>& sets,
                            const QVector<pt::store::ObjectID>& groups);
    void processItems(const QVector<pt::store::ObjectID>& ids);
    void processCollections(const QVector<pt::store::ObjectID>& ids);
    void processGroups(const QVector<pt::store::ObjectID>& ids);
    void removeItem(PTItem* item);
    // The set's folder, found once for a run of its items within a slice.
    QString folderOf(PTCollection* set);
    void removeCollection(const pt::store::ObjectID& id);
    void removeGroup(const pt::store::ObjectID& id, QSet<pt::store::ObjectID>& visited);
    // After each object: once the slice has run its time, ends it.
    void objectRemoved();
    // Journals and saves the slice's deletions, reports the share removed, then lets the event loop run.
    void endSlice();
    // Journals the files of the objects removed so far; before anything may save.
    void recordFiles();
    // Tells the share done so far, when it rose.
    void reportProgress();
    void reportProgress(double fraction);
    void saveContextAndProcessChanges();
    void complete();
    void runComplete();

    QVector<pt::store::ObjectID> objects_;
    PTStoredFileMove files_;
    // From the start to the completion: a quit waits for the removal.
    std::optional<PTQuitHold> hold_;
    Handler completionHandler_;
    ProgressHandler progressHandler_;
    static inline int defaultSliceMs_ = SliceMs;
    int sliceMs_ = defaultSliceMs_;
    QElapsedTimer slice_;
    qsizetype sliceObjects_ = 0;
    // What ending the last slice (its journal, its save, the event loop's turn) took per object it removed.
    std::optional<qint64> afterSliceNsPerObject_;
    QStringList sliceFiles_;
    PTCollection* folderSet_ = nullptr;
    QString folder_;
    qsizetype total_ = 0;
    qsizetype removed_ = 0;
    // The files and folders the objects take with them: as counted at the start, as journaled so far, as gone.
    qsizetype expectedFiles_ = 0;
    qsizetype recordedFiles_ = 0;
    qsizetype filesRemoved_ = 0;
    double progress_ = 0;
    bool stored_ = false;
};

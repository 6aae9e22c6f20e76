#pragma once

#include "library/store/PTObjectsInTurns.h"
#include "library/upkeep/PTQuitHold.h"
#include "platform/store/ObjectID.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class PTCollection;
class PTFileNamer;
class PTImportJournal;
class PTItem;

namespace pt::store {
class StoreCoordinator;
}

// Copies items with their files into a set off the main thread, so that a copy of tens of thousands of icons never
// holds the window. A worker copies the files a batch at a time, each created under a name the import journal
// records first, and stores the batch's copies with the set once their files are there: a kill at any point leaves
// every stored copy its file, and the files of a batch not stored yet to the next launch, which removes those no
// item names (PTInterruptedImports). The copies come into the main context a slice per turn of its queue. Made and
// started on the main thread; keeps itself alive, and a quit waits, until its completion ran.
class PTItemCopier : public std::enable_shared_from_this<PTItemCopier> {
public:
    // The copies stored in one save: the main context merges each save in one turn of its queue.
    static constexpr qsizetype ItemsPerSave = 500;
    // Files copied at once; each holds two descriptors until its bytes are written.
    static constexpr qsizetype FilesAtOnce = 64;
    // Told (main queue) how many items were copied so far, after each stored batch.
    using Progress = std::function<void(qsizetype copied)>;
    // Told (main queue) the copies in the items' order; an item whose file could not be copied, or was missing,
    // has none.
    using Completion = std::function<void(const QVector<PTItem*>& copies)>;

    static std::shared_ptr<PTItemCopier> create();

    // The items that are not in the target yet: those a copy makes copies of.
    static QVector<PTItem*> itemsToCopy(const QVector<PTItem*>& items, const PTCollection* target);
    // Saves the main context, then copies the items not in the target yet on a worker. Answers at once.
    void copy(const QVector<PTItem*>& items, PTCollection* target, Progress progress, Completion completion);

private:
    PTItemCopier() = default;
    // On the worker: copies and stores the items batch by batch, then hands the copies to the main thread.
    void run();
    // Copies the batch's files and stores their copies with the target, adding their IDs to `copies`. False
    // when the target is gone or the batch could not be stored: nothing more is copied then.
    bool copyBatch(const QVector<pt::store::ObjectID>& batch, PTFileNamer& namer,
                   QVector<pt::store::ObjectID>& copies);
    void finish(QVector<pt::store::ObjectID> copies);

    QVector<pt::store::ObjectID> items_;
    pt::store::ObjectID target_;
    QString folder_;
    QString libraryPath_;
    std::shared_ptr<pt::store::StoreCoordinator> coordinator_;
    std::shared_ptr<PTImportJournal> journal_;
    Progress progress_;
    Completion completion_;
    PTObjectsInTurns result_;
    // From the start to the completion: a quit waits for the copy.
    std::optional<PTQuitHold> hold_;
};

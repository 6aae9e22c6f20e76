/*
 * Deletes items on the main context and hands their files to a PTStoredFileMove, which removes
 * them after the save. For a whole set, the item IDs are split into batches that are deleted in
 * successive turns of the main queue, and the set itself is deleted last. Each queued callback
 * captures a shared pointer to the remover, which keeps it alive. hold_ lasts from the start of a
 * removal to finish, so a quit waits for it.
 */
#include "library/controllers/PTIconRemover.h"

#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/entities/PTLicence.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/DispatchQueue.h"

std::shared_ptr<PTIconRemover> PTIconRemover::create()
{
    // Uses new rather than make_shared because the constructor is private.
    return std::shared_ptr<PTIconRemover>(new PTIconRemover());
}

void PTIconRemover::deleteItems(const QVector<pt::store::ObjectID>& ids)
{
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    if (!context)
        return;
    for (const pt::store::ObjectID& id : ids) {
        // Each ID is looked up again when its batch runs; an item that is already gone is skipped.
        PTItem* item = PTItem::from(context->existingObjectWithID(id));
        if (!item)
            continue;
        files_.removeOnceStored(item->fileURL().toLocalFile());
        item->setLicence(nullptr);
        item->setCollection(nullptr);
        context->deleteObject(item);
    }
}

void PTIconRemover::removeCollection(PTCollection* set, Handler beforeFinalDelete, Handler complete)
{
    // From the last item on: each leaves the end of the set's list, which stays cheap to shorten.
    auto batches = std::make_shared<Batches>();
    const QVector<PTItem*> items = set->items();
    // Example: 250 items give batches of indices 249..150, 149..50 and 49..0, so the last items go
    // first.
    for (qsizetype i = items.size(); i > 0; i -= BatchSize) {
        QVector<pt::store::ObjectID>& batch = batches->emplace_back();
        for (qsizetype j = i - 1; j >= std::max(qsizetype(0), i - BatchSize); --j)
            batch.append(items[j]->objectID());
    }
    const pt::store::ObjectID setID = set->objectID();
    hold_.emplace();
    auto self = shared_from_this();
    removeBatches(batches, 0, [self, setID, beforeFinalDelete, complete] {
        if (beforeFinalDelete)
            beforeFinalDelete();
        pt::store::ObjectContext* context = PTMainManagedObjectContext();
        // The set is looked up again by ID because it may be gone once the batches have run.
        if (PTCollection* set = context ? PTCollection::from(context->existingObjectWithID(setID)) : nullptr) {
            // Items that joined the set (a merge) while the batches ran.
            QVector<pt::store::ObjectID> joined;
            for (PTItem* item : set->items())
                joined.append(item->objectID());
            self->deleteItems(joined);
            self->files_.removeOnceStored(set->formattedDirectory());
            set->setLicence(nullptr);
            set->setGroup(nullptr);
            context->deleteObject(set);
        }
        // The save's result is ignored; finish runs either way.
        self->files_.save([self, complete](bool) { self->finish(complete); });
    });
}

// Each batch is deleted in a turn of the main queue of its own, which queues the next one, so that a large set
// never holds the main thread for long.
void PTIconRemover::removeBatches(std::shared_ptr<const Batches> batches, qsizetype index, Handler finished)
{
    auto self = shared_from_this();
    pt::DispatchQueue::main().async([self, batches, index, finished] {
        // A set without items has no batches, so the first turn goes straight to `finished`.
        if (index < batches->size())
            self->deleteItems(batches->at(index));
        if (index + 1 < batches->size())
            self->removeBatches(batches, index + 1, finished);
        else
            finished();
    });
}

void PTIconRemover::removeIconsWithObjectIDs(const QVector<pt::store::ObjectID>& ids, Handler complete)
{
    hold_.emplace();
    deleteItems(ids);
    auto self = shared_from_this();
    files_.save([self, complete](bool) { self->finish(complete); });
}

void PTIconRemover::finish(const Handler& complete)
{
    if (complete)
        complete();
    // The hold is released only after `complete` has run.
    hold_.reset();
}

/*
 * Copies items and their files into a set while the main thread stays free. `copy` runs on the
 * main thread. It keeps only items not already in the target and gives any temporary objects
 * permanent IDs. It then records IDs, folder, library path and store coordinator, and saves the
 * main context. After a successful save, `run` works on the global queue, passing each run of
 * ItemsPerSave IDs to `copyBatch`, which copies files into the folder under journal-recorded names
 * and clones the items in a worker context. Progress counts and the final copy IDs go back to the
 * main queue, where `finish` turns them into live items and ends the quit hold.
 */
#include "library/controllers/PTItemCopier.h"

#include "library/PTFileNamer.h"
#include "library/PTLibraryController.h"
#include "library/bundle/PTBundleFileCopy.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/store/ContextAdditions.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTImportJournal.h"
#include "library/upkeep/PackageRemover.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Logging.h"

#include <QDir>

#include <unistd.h>

using pt::store::ManagedObject;
using pt::store::ObjectContext;
using pt::store::ObjectID;

std::shared_ptr<PTItemCopier> PTItemCopier::create()
{
    return std::shared_ptr<PTItemCopier>(new PTItemCopier());
}

// Compared by pointer: an item already in the target is left out, so copying a set's own items
// into it makes nothing.
QVector<PTItem*> PTItemCopier::itemsToCopy(const QVector<PTItem*>& items, const PTCollection* target)
{
    QVector<PTItem*> copied;
    for (PTItem* item : items)
        if (item->collection() != target)
            copied.append(item);
    return copied;
}

void PTItemCopier::copy(const QVector<PTItem*>& items, PTCollection* target, Progress progress, Completion completion)
{
    progress_ = std::move(progress);
    completion_ = std::move(completion);
    // Held until the callback in `finish` resets it, even when nothing is copied.
    hold_.emplace();
    const QVector<PTItem*> copied = itemsToCopy(items, target);
    ObjectContext* context = target->context();
    // The worker finds the items and the set only under permanent IDs, and reads them as the store holds them: the
    // save below stores them first.
    QVector<ManagedObject*> temporary;
    for (ManagedObject* object : copied)
        if (object->objectID().isTemporary())
            temporary.append(object);
    if (target->objectID().isTemporary())
        temporary.append(target);
    // A failure here is only logged; the copy goes on with whatever IDs the objects then have.
    if (!temporary.isEmpty())
        if (auto obtained = context->obtainPermanentIDs(temporary); !obtained)
            qCWarning(lcLibrary).noquote() << obtained.error().toString();
    items_.reserve(copied.size());
    for (PTItem* item : copied)
        items_.append(item->objectID());
    target_ = target->objectID();
    folder_ = target->formattedDirectory();
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    libraryPath_ = library ? library->path() : QString();
    coordinator_ = context->sharedCoordinator();
    // Without a journal the save's callback finishes at once with no copies, so `run` never
    // reaches a null `journal_`.
    if (!items_.isEmpty() && !folder_.isEmpty())
        journal_ = std::make_shared<PTImportJournal>(PTImportJournal::Kind::Copy);
    auto self = shared_from_this();
    // The lambda's `self` keeps the copier alive across the save and the hop to the worker.
    PTSaveManagedObjectContextWithCompletion([self](const pt::Error& error) {
        if (!error.isNull() || !self->journal_) {
            // Nothing was copied: the journal has nothing for the next launch.
            if (self->journal_)
                self->journal_->finish();
            self->finish({});
            return;
        }
        pt::DispatchQueue::global().async([self] { self->run(); });
    });
}

void PTItemCopier::run()
{
    PTFileNamer namer;
    QVector<ObjectID> copies;
    copies.reserve(items_.size());
    // For example, 1,200 items make batches of 500, 500 and 200; a batch that answers false stops
    // the loop, but the copies stored before it are still handed over.
    for (qsizetype first = 0; first < items_.size(); first += ItemsPerSave) {
        if (!copyBatch(items_.mid(first, ItemsPerSave), namer, copies))
            break;
        if (progress_)
            pt::DispatchQueue::main().async([self = shared_from_this(), copied = copies.size()] {
                self->progress_(copied);
            });
    }
    // Every file made is stored with its copy now, or was taken back.
    journal_->finish();
    // The merges of the saves were queued on the main thread first: the copies are there when this runs.
    pt::DispatchQueue::main().async([self = shared_from_this(), copies = std::move(copies)] { self->finish(copies); });
}

bool PTItemCopier::copyBatch(const QVector<ObjectID>& batch, PTFileNamer& namer, QVector<ObjectID>& copies)
{
    QStringList made;
    QVector<ObjectID> stored;
    qsizetype failed = 0;
    bool targetThere = true;
    // The worker's results come back through the flags and lists captured by reference; `saved`
    // alone says whether the batch was stored.
    const pt::Result<void> saved = contextAdditions::runInWorkerContext(coordinator_, [&](ObjectContext& context) {
        PTCollection* target = PTCollection::from(context.existingObjectWithID(target_));
        if (!target) {
            targetThere = false;
            return;
        }
        // One read for the whole batch rather than one per item.
        contextAdditions::loadObjectsWithIDs(context, batch);
        QVector<ManagedObject*> madeCopies;
        for (qsizetype first = 0; first < batch.size(); first += FilesAtOnce) {
            QVector<PTItem*> sources;
            QVector<PTBundleFileCopy::Copy> files;
            for (const ObjectID& id : batch.mid(first, FilesAtOnce)) {
                // Deleted since the copy began: nothing to copy.
                PTItem* item = PTItem::from(context.existingObjectWithID(id));
                if (!item)
                    continue;
                PTBundleFileCopy::Copy file;
                // A negative descriptor means the file could not be opened: the item is counted as
                // failed and gets no copy.
                file.source = PTBundleFileCopy::openRegularFile(item->fileURL().toLocalFile(), &file.size, &file.error);
                file.name = item->newFileName();
                if (file.source < 0) {
                    ++failed;
                    continue;
                }
                sources.append(item);
                files.append(file);
            }
            // Groups of FilesAtOnce bound the open descriptors; the same namer serves every batch
            // of the run.
            PTBundleFileCopy::copyIntoFolder(files, folder_, &namer,
                                             [this](const QString& path) { journal_->recordFile(path); });
            // `files` and `sources` were appended together, so index i names the same item in
            // both; every opened source is closed here, copied or not.
            for (qsizetype i = 0; i < files.size(); ++i) {
                ::close(files[i].source);
                // An empty file name means this file's copy did not land in the folder.
                if (files[i].fileName.isEmpty()) {
                    ++failed;
                    continue;
                }
                made << QDir(folder_).filePath(files[i].fileName);
                PTItem* copy = PTItem::from(contextAdditions::clone(context, sources[i], nullptr));
                copy->setLicence(sources[i]->licence());
                copy->setCollection(target);
                copy->setNewFileName(files[i].fileName);
                madeCopies.append(copy);
            }
        }
        // Permanent IDs are taken before the IDs are collected, so the main context can find the
        // copies by them.
        if (auto obtained = context.obtainPermanentIDs(madeCopies); !obtained)
            qCWarning(lcLibrary).noquote() << obtained.error().toString();
        for (ManagedObject* copy : madeCopies)
            stored.append(copy->objectID());
    });
    if (failed > 0)
        qCWarning(lcLibrary) << "no copy of" << failed << "items: their files could not be copied";
    // A missing target ends the whole run, not just this batch.
    if (!targetThere)
        return false;
    if (!saved) {
        // Nothing names them: they go now rather than at the next launch.
        PackageRemover package(libraryPath_);
        for (const QString& file : std::as_const(made))
            package.removeFile(file);
        return false;
    }
    // Only a stored batch adds its copies.
    copies += stored;
    return true;
}

void PTItemCopier::finish(QVector<ObjectID> copies)
{
    auto self = shared_from_this();
    // Copies deleted by the time they reach the main context are left out; the completion runs
    // before the hold is released.
    result_.make(std::move(copies), [self](QVector<ManagedObject*>& objects) {
        QVector<PTItem*> items;
        items.reserve(objects.size());
        for (ManagedObject* object : objects)
            if (PTItem* item = PTItem::from(object); item && !item->isDeleted())
                items.append(item);
        if (self->completion_)
            self->completion_(items);
        self->hold_.reset();
    });
}

/*
 * Keeps the library's sets and moves their items and files, all against the main store context. It
 * holds three caches: the ordinary-set list (fetched lazily), the Miscellaneous set and
 * per-identifier item counts. Each change to data first checks PTLibraryAcceptsChanges. File moves
 * queue the old files in a PTStoredFileMove that is saved afterwards. Deletions first get a
 * confirmation holding a quit hold, then run a PTIconRemover under the progress sheet in sheet_,
 * which is ended on the main queue a second after the removal finishes. Changes go out as
 * notifications with the controller as sender, and file-system events reach the registered change
 * handlers.
 */
#include "library/controllers/PTCollectionController.h"

#include "foundation/DispatchHelpers.h"
#include "foundation/StringAdditions.h"
#include "library/store/ContextAdditions.h"
#include "library/entities/EntityValues.h"
#include "library/ImportNaming.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/controllers/PTConfirmation.h"
#include "library/controllers/PTGroupController.h"
#include "library/controllers/PTIconRemover.h"
#include "library/controllers/PTItemCopier.h"
#include "library/entities/PTItem.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PTLibraryShell.h"
#include "library/upkeep/PTQuitHold.h"
#include "library/controllers/PTMenuBuilder.h"
#include "library/upkeep/PTProgressSheet.h"
#include "library/controllers/PTReplacementImport.h"
#include "library/controllers/PTStoredFileMove.h"
#include "library/upkeep/PTFSEvent.h"
#include "library/upkeep/PTImportValidation.h"
#include "library/upkeep/PackageRemover.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/Logging.h"
#include "platform/runtime/NotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using pt::store::ManagedObject;
using pt::store::Predicate;

PTCollectionController& PTCollectionController::sharedController()
{
    // A function-local static, built on the first call; the constructor therefore runs once per
    // process.
    static PTCollectionController controller;
    return controller;
}

PTCollectionController::PTCollectionController()
{
    // The legacy folder move runs here only when a main context already exists at that first call.
    if (PTHasManagedObjectContext())
        checkLegacyFolders();
}

const pt::store::EntityDescription* PTCollectionController::entity() const
{
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    // Null when there is no main context, so callers must handle a missing entity description.
    return context ? context->coordinator()->model().entity(PTCollection::EntityName) : nullptr;
}

QVector<PTCollection*> PTCollectionController::collections()
{
    // The cache is an optional so that an empty fetched list counts as loaded; a missing context
    // or failed fetch returns empty without caching, and the next call fetches again.
    if (!collections_) {
        pt::store::ObjectContext* context = PTMainManagedObjectContext();
        if (!context)
            return {};
        // Sets with no type or type 0 only, which leaves out the Miscellaneous set kept in misc_.
        const auto predicate = Predicate::parse(QStringLiteral("type=NULL OR type=0"));
        const auto fetched = context->fetch({PTCollection::EntityName, *predicate});
        if (!fetched) {
            qCWarning(lcLibrary).noquote() << fetched.error().toString();
            return {};
        }
        QVector<PTCollection*> list;
        for (ManagedObject* object : *fetched)
            list.append(PTCollection::from(object));
        collections_ = list;
    }
    return *collections_;
}

PTCollection* PTCollectionController::miscCollection()
{
    // The cached pointer is returned without checking that the object still lives; purge() is what
    // clears it.
    if (misc_)
        return misc_;
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    if (!context)
        return nullptr;
    const auto predicate = Predicate::parse(QStringLiteral("type=%@"), {PTCollection::MiscellaneousType});
    const auto fetched = context->fetch({PTCollection::EntityName, *predicate});
    // When several sets carry the Miscellaneous type, the first one fetched is used.
    if (fetched && !fetched->isEmpty()) {
        misc_ = PTCollection::from(fetched->first());
        return misc_;
    }
    // A failed fetch is logged and then handled like finding none, so a writable context gets a
    // new set.
    if (!fetched)
        qCWarning(lcLibrary).noquote() << fetched.error().toString();
    // A read-only library shows none rather than one it cannot keep.
    if (!context->acceptsChanges())
        return nullptr;
    // Inserted but not saved here; it reaches the store with the next save of the main context.
    misc_ = PTCollection::insert(*context);
    misc_->setType(PTCollection::MiscellaneousType);
    misc_->setName(PTCollection::MiscellaneousName);
    misc_->setSort(-100);
    misc_->setIdentifier(entityValues::newIdentifier());
    return misc_;
}

QVector<PTCollection*> PTCollectionController::collectionsSortedByGroup()
{
    QVector<PTCollection*> sets;
    if (PTCollection* misc = miscCollection())
        sets.append(misc);
    PTGroupController& groups = PTGroupController::sharedController();
    // Held in a std::function so the lambda can call itself for nested groups; a child that is not
    // a set is treated as a group and walked in place, giving depth-first order with a null group
    // as the top level.
    const std::function<void(PTGroup*)> walk = [&](PTGroup* group) {
        for (ManagedObject* child : groups.objectsForGroup(group)) {
            if (auto* set = PTCollection::from(child))
                sets.append(set);
            else
                walk(PTGroup::from(child));
        }
    };
    walk(nullptr);
    return sets;
}

QVector<PTCollection*> PTCollectionController::sortCollections(const QVector<PTCollection*>& sets)
{
    // Zero or one set needs no ordering and is returned unchanged, without touching the temp sort
    // values.
    if (sets.size() < 2)
        return sets;
    const QVector<PTCollection*> order = collectionsSortedByGroup();
    QHash<PTCollection*, qint64> positions;
    // Every set in source-list order gets its index written into tempSort2 as a side effect, and
    // the same index is kept in the hash for the sort below.
    for (qint64 i = 0; i < order.size(); ++i) {
        order[i]->setTempSort2(i);
        positions.insert(order[i], i);
    }
    QVector<PTCollection*> sorted = sets;
    for (PTCollection* set : sorted)
        set->setTempSort(positions.value(set, order.size()));
    // Stable, so sets with the same tempSort keep their input order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](PTCollection* a, PTCollection* b) { return a->tempSort() < b->tempSort(); });
    return sorted;
}

std::optional<QVector<PTCollection*>>
PTCollectionController::collectionsSortedByDescriptor(const pt::store::SortDescriptor& descriptor)
{
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    const pt::store::EntityDescription* sets = entity();
    // Refuses when the list was never fetched, since only the cached sets are sorted.
    if (!collections_ || !context || !sets)
        return std::nullopt;
    // A negative index means the key names no attribute of the entity.
    if (sets->attributeIndex(descriptor.key) < 0) {
        qCWarning(lcLibrary) << "sets cannot be sorted by" << descriptor.key;
        return std::nullopt;
    }
    // The store orders them as its fetches do; only the cached sets are asked for.
    pt::store::FetchRequest request;
    request.entityName = PTCollection::EntityName;
    request.predicate = *Predicate::parse(QStringLiteral("SELF IN %@"), {*collections_});
    request.sort = {descriptor};
    const auto fetched = context->fetch(request);
    if (!fetched) {
        qCWarning(lcLibrary).noquote() << fetched.error().toString();
        return std::nullopt;
    }
    QVector<PTCollection*> sorted;
    for (ManagedObject* object : *fetched)
        sorted.append(PTCollection::from(object));
    return sorted;
}

PTCollection* PTCollectionController::createCollectionWithName(const QString& name, pt::store::ObjectContext* context)
{
    pt::store::ObjectContext* main = PTMainManagedObjectContext();
    // Only the main context is checked for write access; a caller-supplied other context is used
    // as given.
    if (!context)
        context = main;
    if (!context || (context == main && !PTLibraryAcceptsChanges()))
        return nullptr;
    // Loaded first, so that the new set is appended once rather than also fetched.
    if (context == main)
        collections();
    PTCollection* set = PTCollection::insert(*context);
    set->setName(stringAdditions::trim(name));
    PTSetNewObjectDefaults(set);
    // Last at the top level: new groups are numbered past the end, so the count alone may not be last.
    set->setSort(PTGroupController::sharedController().sortPastEnd(nullptr));
    if (context == main) {
        // The contains check keeps the set from being listed twice if collections() had just
        // fetched it.
        if (collections_ && !collections_->contains(set))
            collections_->append(set);
        PTGroupController::sharedController().purgeGroup(nullptr);
    }
    return set;
}

QVector<PTCollection*> PTCollectionController::mergeCollections(const QVector<PTCollection*>& sets)
{
    // In a read-only library every set is answered as kept.
    if (!PTLibraryAcceptsChanges())
        return sets;
    QVector<PTCollection*> kept;
    PTStoredFileMove folders;
    if (!sets.isEmpty()) {
        // The first set is the merge target; sets that are not removeable are skipped and are not
        // reported as kept.
        PTCollection* target = sets.first();
        for (PTCollection* set : sets) {
            if (set == target || !set->removeable())
                continue;
            // Each moveItems call saves its own file move, so items already moved stay in the
            // target even when this set is kept.
            if (!moveItems(set->items(), target).isEmpty()) {
                qCWarning(lcLibrary) << "set" << set->name() << "kept: some of its files could not be moved";
                kept.append(set);
                continue;
            }
            // Observers hear of the removal while the set still exists, before it leaves the
            // cache, its group and the context.
            broadcastRemovalOfCollection(set);
            removeCollection(set);
            PTGroupController::sharedController().removeCollection(set);
            // The folder is only queued here; it is removed after the single save below.
            folders.removeOnceStored(set->formattedDirectory());
            set->setLicence(nullptr);
            set->context()->deleteObject(set);
        }
    }
    if (!folders.isEmpty())
        folders.save();
    // Observers are told even when nothing was merged.
    notifyObserversOfDidChange();
    return kept;
}

void PTCollectionController::cloneItems(const QVector<PTItem*>& items, PTCollection* target,
                                        CloneCompletion completion)
{
    if (!PTLibraryAcceptsChanges()) {
        // A read-only library answers at once with no copies.
        if (completion)
            completion({});
        return;
    }
    const qsizetype total = PTItemCopier::itemsToCopy(items, target).size();
    std::shared_ptr<PTProgressSheet> sheet =
        total > 0 ? PTLibraryShell::presentSheet(QCoreApplication::translate("PTCollectionController", "Copying Icons..."))
                  : nullptr;
    if (sheet)
        sheet->setProgress(0, total);
    // The callbacks hold the sheet by shared pointer, which keeps it alive until the copy
    // finishes.
    PTItemCopier::create()->copy(
        items, target,
        [sheet, total](qsizetype copied) {
            if (sheet)
                sheet->setProgress(copied, total);
        },
        [sheet, completion = std::move(completion)](const QVector<PTItem*>& copies) {
            if (sheet)
                sheet->endSession();
            if (completion)
                completion(copies);
        });
}

QVector<PTItem*> PTCollectionController::moveItems(const QVector<PTItem*>& items, PTCollection* target,
                                                   const Handler& beforeOriginalDelete)
{
    // In a read-only library every item is returned as failed.
    if (!PTLibraryAcceptsChanges())
        return items;
    QVector<PTItem*> failed;
    PTStoredFileMove oldFiles;
    // Names handed out in this batch are reserved, so two items with the same file name get
    // distinct names in the target folder; a name is released again when its placement fails.
    QSet<QString> handedOut;
    const QString folder = target->formattedDirectory();
    for (PTItem* item : items) {
        // Items already in the target are neither moved nor reported as failed.
        if (item->collection() == target)
            continue;
        const QString oldFile = item->fileURL().toLocalFile();
        const QString name = PTSafeUniqueFileName(item->newFileName(), folder, &handedOut);
        if (!PTStoredFileMove::placeInto(oldFile, folder, name, PTStoredFileMove::Placement::Link)) {
            handedOut.remove(name);
            qCWarning(lcLibrary) << "item" << item->name() << "not moved: its file could not be copied";
            failed.append(item);
            continue;
        }
        item->setCollection(target);
        item->setNewFileName(name);
        // The old file is only queued; it is deleted when the save below succeeds.
        oldFiles.removeOnceStored(oldFile);
    }
    // The handler runs before the save starts, while the old files still exist.
    if (beforeOriginalDelete)
        beforeOriginalDelete();
    // Saved even when no file was queued.
    oldFiles.save();
    return failed;
}

bool PTCollectionController::deleteCollection(PTCollection* set)
{
    // Sets that are not removeable and read-only libraries are refused without asking.
    if (!set->removeable() || !PTLibraryAcceptsChanges())
        return false;
    // A quit asked once the delete is confirmed, before the removal starts (and takes a hold of its own), waits for
    // it: the confirmed delete is done.
    std::shared_ptr<PTQuitHold> hold = PTConfirmation::confirmHolding(
        QCoreApplication::translate("PTCollectionController", "Are you sure?"),
        QCoreApplication::translate("PTCollectionController", "Are you sure you want to delete this set?"),
        DeleteSuppressionKey);
    // A null hold means the user declined, so nothing changes.
    if (!hold)
        return false;
    // The set leaves the cache now, before the delayed removal, so lists rebuilt meanwhile do not
    // show it.
    removeCollection(set);
    sheet_ = PTLibraryShell::presentSheet(QCoreApplication::translate("PTCollectionController", "Removing Set..."));
    // The ID is kept rather than the pointer, because the object is looked up again after the
    // delay and may be gone by then.
    const pt::store::ObjectID id = set->objectID();
    PTDispatchAfter(
        [this, id, hold = std::move(hold)] {
            pt::store::ObjectContext* context = PTMainManagedObjectContext();
            PTCollection* set = context ? PTCollection::from(context->existingObjectWithID(id)) : nullptr;
            if (!set)
                return;
            removeWithFiles(set, [this] {
                if (sheet_)
                    sheet_->setTitle(QCoreApplication::translate("PTCollectionController", "Set Removed"));
                // The "Set Removed" title stays up for a second before the sheet ends.
                PTDispatchAfter(
                    [this] {
                        if (sheet_)
                            sheet_->endSession();
                        sheet_.reset();
                    },
                    pt::DispatchQueue::main(), 1.0);
            });
        },
        pt::DispatchQueue::main(), 0.5);
    return true;
}

void PTCollectionController::discardCollection(PTCollection* set)
{
    // No confirmation, write check or sheet; the cache entry is dropped first, as in
    // deleteCollection.
    removeCollection(set);
    removeWithFiles(set, {});
}

void PTCollectionController::removeWithFiles(PTCollection* set, const Handler& completion)
{
    // Order: unlink from the group, post will-delete, post did-change, then remove the set's data.
    PTGroupController::sharedController().removeCollection(set);
    broadcastRemovalOfCollection(set);
    notifyObserversOfDidChange();
    std::shared_ptr<PTIconRemover> remover = PTIconRemover::create();
    // The remover captures itself, which keeps it alive until its completion runs.
    remover->removeCollection(set, {}, [remover, completion] {
        PTGroupController::sharedController().purgeRemovalOfCollections();
        if (completion)
            completion();
    });
}

bool PTCollectionController::deleteItemsAlerted(const QVector<PTItem*>& items, const Handler& beforeDelete,
                                                const Handler& completion)
{
    // One item reads "this item"; any other count, zero included, reads "these items".
    const QString what = items.size() == 1 ? QStringLiteral("this item") : QStringLiteral("these items");
    if (!PTLibraryAcceptsChanges())
        return false;
    // Held until the remover holds: a quit typed right behind the answer waits for the removal.
    const std::shared_ptr<PTQuitHold> hold = PTConfirmation::confirmHolding(
        QCoreApplication::translate("PTCollectionController", "Are you sure?"),
        QCoreApplication::translate("PTCollectionController", "Are you sure you want to delete %1?").arg(what),
        DeleteSuppressionKey);
    if (!hold)
        return false;
    // Runs after the user confirmed and before any removal starts.
    if (beforeDelete)
        beforeDelete();
    // Object IDs are handed to the remover instead of the item pointers.
    QVector<pt::store::ObjectID> ids;
    for (PTItem* item : items)
        ids.append(item->objectID());
    sheet_ = PTLibraryShell::presentSheet(QCoreApplication::translate("PTCollectionController", "Removing Icons..."));
    std::shared_ptr<PTIconRemover> remover = PTIconRemover::create();
    remover->removeIconsWithObjectIDs(ids, [this, remover, completion] {
        if (sheet_)
            sheet_->setTitle(QCoreApplication::translate("PTCollectionController", "Icons Removed"));
        // The completion runs a second after the removal, just before the sheet ends.
        PTDispatchAfter(
            [this, completion] {
                if (completion)
                    completion();
                if (sheet_)
                    sheet_->endSession();
                sheet_.reset();
            },
            pt::DispatchQueue::main(), 1.0);
    });
    return true;
}

void PTCollectionController::addIconsFromMenuItem(ManagedObject* object)
{
    PTCollection* set = PTCollection::from(object);
    // Does nothing when no shell is installed or the object is not a set.
    if (const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed(); shell && set)
        shell->presentAddIconsSheet(set);
}

void PTCollectionController::removeCollectionFromSender(ManagedObject* object)
{
    if (PTCollection* set = PTCollection::from(object))
        deleteCollection(set);
}

void PTCollectionController::menuForCollection(PTCollection* set, PTMenuBuilder& menu)
{
    menu.addItem(QCoreApplication::translate("PTCollectionController", "Add Icons..."), AddIconsAction, set);
    menu.addSeparator();
    // An empty action makes the entry carry no action of its own.
    menu.addItem(QCoreApplication::translate("PTCollectionController", "Edit"), QString(), set);
    menu.addItem(QCoreApplication::translate("PTCollectionController", "Delete"), RemoveCollectionAction, set);
}

bool PTCollectionController::requiresConfirmationOfRemoval()
{
    // Asks unless the suppression default is stored as true.
    return !pt::Defaults::standard().boolForKey(DeleteSuppressionKey);
}

void PTCollectionController::removeCollection(PTCollection* set)
{
    if (collections_)
        collections_->removeAll(set);
    // Counts are keyed by identifier, matching itemsCountForCollection.
    itemCounts_.remove(set->identifier());
}

void PTCollectionController::broadcastRemovalOfCollection(PTCollection* set)
{
    // The set is wrapped as a ManagedObject pointer, the type observers read from the user info.
    post(WillDeleteCollectionNotification, {{CollectionKey, QVariant::fromValue<ManagedObject*>(set)}});
}

void PTCollectionController::notifyObserversOfDidChange()
{
    post(CollectionsDidChangeNotification);
}

void PTCollectionController::notifyObserversAboutUpdatesWithItems(const QVector<PTItem*>& items)
{
    QVariantList list;
    for (PTItem* item : items)
        list.append(QVariant::fromValue<ManagedObject*>(item));
    post(CollectionsDidUpdateNotification, {{ItemsKey, list}});
}

void PTCollectionController::post(const QString& name, const QVariantMap& userInfo)
{
    pt::NotificationCenter::defaultCenter().post(name, this, userInfo);
}

void PTCollectionController::purge()
{
    // The item counts are left as they are.
    collections_.reset();
    misc_ = nullptr;
}

void PTCollectionController::purgeAndNotify(const Handler& block)
{
    purge();
    PTGroupController::sharedController().purge();
    // Observers hear of the change twice: once before the block, once after it.
    notifyObserversOfDidChange();
    if (block)
        block();
    notifyObserversOfDidChange();
}

void PTCollectionController::adopt(const QVector<PTCollection*>& sets)
{
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    // Loads the list first; if it cannot be fetched, nothing is adopted.
    collections();
    if (!collections_)
        return;
    // The list holds ordinary sets of the main context only: the Miscellaneous set has its own place.
    for (PTCollection* set : sets) {
        if (set->context() == context && set->type() != PTCollection::MiscellaneousType && !set->isDeleted()
            && !collections_->contains(set))
            collections_->append(set);
    }
}

void PTCollectionController::batchItemsFromCollectionsArray(const QVector<PTCollection*>& sets)
{
    if (pt::store::ObjectContext* context = PTMainManagedObjectContext())
        contextAdditions::unfaultRelationships(*context, {QStringLiteral("items")}, {sets.begin(), sets.end()},
                                               PTCollection::EntityName);
}

void PTCollectionController::batchCollectionsFromItemArray(const QVector<PTItem*>& items)
{
    if (pt::store::ObjectContext* context = PTMainManagedObjectContext())
        contextAdditions::unfaultRelationships(*context, {}, {items.begin(), items.end()}, PTItem::EntityName);
}

qint64 PTCollectionController::itemsCountForCollection(PTCollection* set, const std::optional<Predicate>& predicate)
{
    const QString key = set->identifier();
    // Zero is never cached, so a set with no items is counted again on every call.
    if (const qint64 cached = itemCounts_.value(key); cached != 0)
        return cached;
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    if (!context)
        return 0;
    const auto own = Predicate::parse(QStringLiteral("collection=%@"), {set});
    // With a predicate, only items that match both it and the set are counted.
    const Predicate condition = predicate ? Predicate::andPredicate({*own, *predicate}) : *own;
    const auto counted = context->count({PTItem::EntityName, condition});
    if (!counted) {
        qCWarning(lcLibrary).noquote() << counted.error().toString();
        return 0;
    }
    itemCounts_.insert(key, *counted);
    return *counted;
}

void PTCollectionController::cleanupFileSystemForObject(PTItem* item)
{
    PTLibraryController* library = PTLibraryController::currentLibrary();
    // Without a current library nothing is removed, because removals are rooted at the library
    // path.
    if (!library)
        return;
    PackageRemover package(library->path());
    const QString original = item->originalFileURL().toLocalFile();
    // An empty original path skips the original file and its parent folder.
    if (!original.isEmpty()) {
        package.removeFile(original);
        package.removeIfEmpty(QFileInfo(original).path());
    }
    // The older location is a stored path; only a file inside the library is ever removed.
    package.removeFile(item->location());
}

void PTCollectionController::checkLegacyFolders()
{
    PTLibraryController* library = PTLibraryController::currentLibrary();
    if (!library)
        return;
    for (PTCollection* set : collections()) {
        const QString legacyName = stringAdditions::normalizedString(set->name());
        // Names that cannot serve as a plain file name have no legacy folder to look for.
        if (!entityValues::isPlainFileName(legacyName))
            continue;
        const QString legacy = library->locationByAppendingPath(
            QStringLiteral("%1/%2").arg(PTLibraryController::SetsFolderName, legacyName), false);
        // A link in its place (a package from elsewhere) would move the user's own files into the set.
        if (QFileInfo(legacy).isSymLink() || !QFileInfo(legacy).isDir() || legacy == set->formattedDirectory())
            continue;
        const QString folder = set->formattedDirectory();
        const QDir old(legacy);
        // Hidden and system entries are moved too, so the old folder can end up empty and be
        // removed.
        for (const QString& entry : old.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            QFile::rename(old.filePath(entry), QStringLiteral("%1/%2").arg(folder, entry));
        // Entries that could not be moved (a name taken) stay, and so does their folder.
        PackageRemover(library->path()).removeIfEmpty(legacy);
    }
}

void PTCollectionController::replaceItem(PTItem* item, const QString& path, std::function<void(bool replaced)> completion)
{
    if (!PTLibraryAcceptsChanges()) {
        if (completion)
            completion(false);
        return;
    }
    // The import is kept by the completion lambda, which keeps it alive until the import finishes.
    const std::shared_ptr<PTReplacementImport> import = PTReplacementImport::installed();
    if (!import || !item->collection()) {
        qCWarning(lcLibrary) << "the file of" << item->name() << "cannot be replaced: no import into its set";
        if (completion)
            completion(false);
        return;
    }
    // The item is looked up again by ID in the completion, because it may be gone by then.
    const pt::store::ObjectID id = item->objectID();
    import->importPaths({path}, item->collection(), PTImportValidation::AllOptions,
                        [import, id, completion](const PTReplacementImport::Result& result) {
        pt::store::ObjectContext* context = PTMainManagedObjectContext();
        PTItem* item = context ? PTItem::from(context->existingObjectWithID(id)) : nullptr;
        // The first imported item, or null when the import produced none.
        PTItem* imported = result.items.value(0);
        bool replaced = false;
        PTStoredFileMove move;
        // Unreadable files are shown to the user and the item stays as it was.
        if (!result.unreadable.isEmpty()) {
            import->presentCorruptImages(result.unreadable);
        } else if (item && imported) {
            const QString oldFile = item->fileURL().toLocalFile();
            const QString newFile = imported->fileURL().toLocalFile();
            // The import put the new file into the item's set folder under a name of its own: the item names it
            // from now on, and the old file goes only once the store does. A refused save gives the item its old
            // file back, untouched.
            replaced = QFileInfo(newFile).isFile();
            if (!replaced) {
                qCWarning(lcLibrary) << "the file of" << item->name() << "was not replaced: the import left no file";
            } else {
                // The item's file values are captured before the setters below change them, so a
                // restore puts back the state from before the replacement.
                PTStoredFileMove::Restore restore = [import, values = PTStoredFileMove::fileValues(item)](PTItem* item) {
                    values(item);
                    import->purgeImagesOfItem(item);
                };
                item->setNewFileName(QFileInfo(newFile).fileName());
                item->setType(imported->type());
                item->setDate(imported->date());
                item->setUnicode(imported->unicode());
                item->setWidth(imported->width());
                item->setHeight(imported->height());
                import->purgeImagesOfItem(item);
                move.replaceOnceStored(item, oldFile, std::move(restore));
            }
        }
        // The imported item is never kept: its file is removed unless it became the item's file,
        // and it is detached and deleted.
        if (imported) {
            // Its file is either the item's now or of no use.
            if (!replaced && PTLibraryController::currentLibrary())
                PackageRemover(PTLibraryController::currentLibrary()->path())
                    .removeFile(imported->fileURL().toLocalFile());
            imported->setCollection(nullptr);
            imported->setLicence(nullptr);
            imported->context()->deleteObject(imported);
        }
        // Saved on every path; the completion gets true only when the file was replaced and the
        // save stored it.
        move.save([completion, replaced](bool stored) {
            if (completion)
                completion(replaced && stored);
        });
    });
}

void PTCollectionController::addChangeHandler(ChangeHandler handler)
{
    // Handlers are only ever added; none is removed.
    changeHandlers_.append(std::move(handler));
}

void PTCollectionController::processPTFSEvent(const PTFSEvent& event, PTCollection* set)
{
    // The masked flags must equal ItemModified exactly, so a path also created or removed is
    // skipped. Example: Created|Modified masks to a value other than Modified and is left out.
    constexpr quint32 relevant = PTFSEvent::ItemCreated | PTFSEvent::ItemRemoved | PTFSEvent::ItemModified;
    QStringList names;
    // Bounded by both the event count and the flags array.
    for (int i = 0; i < event.count() && i < event.flags.size(); ++i) {
        if ((event.flags[i] & relevant) == PTFSEvent::ItemModified)
            names.append(QFileInfo(event.paths[i]).fileName());
    }
    // Every handler is called, even when no name qualified.
    for (const ChangeHandler& handler : std::as_const(changeHandlers_))
        handler(set, names);
}

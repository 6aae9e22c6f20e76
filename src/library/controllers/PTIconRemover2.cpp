#include "library/controllers/PTIconRemover2.h"

#include "foundation/DispatchHelpers.h"
#include "library/entities/PTCollection.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTConfirmation.h"
#include "library/entities/PTGroup.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTItem.h"
#include "library/store/ContextAdditions.h"
#include "library/upkeep/PTLibraryShell.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/Logging.h"

#include <QCoreApplication>

#include <algorithm>

using pt::store::ObjectID;
using pt::store::Predicate;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("PTIconRemover2", text);
}

pt::store::ManagedObject* resolve(const ObjectID& id)
{
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    return context ? context->existingObjectWithID(id) : nullptr;
}

// The items the predicate matches, counted by the store: none of them is read.
qsizetype countItems(const Predicate& predicate)
{
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    if (!context)
        return 0;
    pt::store::FetchRequest request;
    request.entityName = PTItem::EntityName;
    request.predicate = predicate;
    return qsizetype(context->count(request).valueOr(0));
}

// The IDs of the set's items, none of their rows read: those come a fetch at a time as the slices reach them.
QVector<ObjectID> itemsOf(const ObjectID& set)
{
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    if (!context)
        return {};
    pt::store::FetchRequest request;
    request.entityName = PTItem::EntityName;
    request.predicate = Predicate::in(QStringLiteral("collection"), {set});
    pt::Result<QVector<ObjectID>> ids = context->fetchIDs(request);
    if (!ids) {
        qCWarning(lcLibrary).noquote() << "the items of a set to remove cannot be read:" << ids.error().toString();
        return {};
    }
    return *ids;
}

// The sheet's bar counts in steps of a thousandth.
constexpr qint64 ProgressSteps = 1000;

// One turn of the event loop, without waiting for events.
void pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

template <class T>
QVector<ObjectID> idsOf(const QVector<T*>& objects)
{
    QVector<ObjectID> ids;
    ids.reserve(objects.size());
    for (T* object : objects)
        ids.append(object->objectID());
    return ids;
}

// Keeps each ID once, in the order first met; linear in the size of the selection.
class Once {
public:
    void append(QVector<ObjectID>& ids, const ObjectID& id)
    {
        if (!seen_.contains(id)) {
            seen_.insert(id);
            ids.append(id);
        }
    }

private:
    QSet<ObjectID> seen_;
};

} // namespace

bool PTIconRemover2::defaultRemovalForItems(const Objects& objects, Handler beforeRemoval, Handler completion)
{
    // A read-only library is said before anything is asked.
    if (!PTLibraryAcceptsChanges())
        return false;
    // Held from the moment the user confirms until the remover holds: a quit typed right behind the answer waits.
    const std::shared_ptr<PTQuitHold> hold = PTConfirmation::confirmHolding(
        tr("Are you sure?"), tr("Are you sure you wish to remove the selected items?"),
        PTCollectionController::DeleteSuppressionKey);
    if (!hold)
        return false;
    std::shared_ptr<PTProgressSheet> sheet = PTLibraryShell::presentSheet(tr("Removing Selected Items..."));
    if (beforeRemoval)
        beforeRemoval();
    std::shared_ptr<PTIconRemover2> remover = create(objects);
    remover->setProgressHandler([sheet](double fraction) {
        if (sheet)
            // Rounded down: the bar is full only once everything has gone, not with the last few files still there.
            sheet->setProgress(qint64(fraction * ProgressSteps), ProgressSteps);
    });
    remover->setCompletionHandler([sheet, completion, weak = std::weak_ptr<PTIconRemover2>(remover)] {
        if (const auto remover = weak.lock(); sheet && remover && remover->removed())
            sheet->setTitle(remover->keptFiles() ? tr("Items Removed") : tr("Items Removed Successfully"));
        PTDispatchAfter(
            [sheet, completion] {
                if (sheet)
                    sheet->endSession();
                if (completion)
                    completion();
            },
            pt::DispatchQueue::main(), 1.0);
    });
    remover->process();
    return true;
}

std::shared_ptr<PTIconRemover2> PTIconRemover2::create(const Objects& objects)
{
    return std::shared_ptr<PTIconRemover2>(new PTIconRemover2(objects));
}

// Only IDs are kept: the event loop runs between the steps, and an object may be gone when its turn comes.
PTIconRemover2::PTIconRemover2(const Objects& objects) : objects_(idsOf(objects)) {}

void PTIconRemover2::process()
{
    hold_.emplace();
    // Where the main context refuses changes (a read-only library) nothing is removed, and none of the steps below
    // would end: what is to go stays.
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    if (!context || !context->takesChange()) {
        complete();
        return;
    }
    // The bar follows the files as they go, the last of them long after the objects are out of the window.
    files_.setRemovalProgressHandler([weak = weak_from_this()](qsizetype removed) {
        if (const auto self = weak.lock()) {
            self->filesRemoved_ = removed;
            self->reportProgress();
        }
    });
    // Sorting a large selection is the first slice's work too.
    slice_.start();
    QVector<ObjectID> items, sets, groups;
    Once once;
    for (const ObjectID& id : objects_) {
        // An item is known by its ID alone: the rows of thousands of items are read as the slices reach them.
        pt::store::ManagedObject* object = context->objectWithID(id);
        if (PTItem::from(object)) {
            if (!object->isDeleted())
                once.append(items, id);
            continue;
        }
        object = resolve(id);
        if (PTCollection* set = PTCollection::from(object)) {
            if (set->removeable())
                once.append(sets, id);
        } else if (PTGroup* group = PTGroup::from(object)) {
            once.append(groups, id);
            for (PTCollection* inner : PTGroupController::sharedController().collectionsForGroup(group)) {
                if (inner->removeable())
                    once.append(sets, inner->objectID());
            }
        }
    }
    total_ = countObjects(items, sets, groups, expectedFiles_);
    recordWholeRemoval(items, sets, groups);
    if (!items.isEmpty())
        processItems(items);
    if (!sets.isEmpty())
        processCollections(sets);
    if (!groups.isEmpty())
        processGroups(groups);
    complete();
}

qsizetype PTIconRemover2::countObjects(const QVector<ObjectID>& items, const QVector<ObjectID>& sets,
                                       const QVector<ObjectID>& groups, qsizetype& files)
{
    qsizetype count = items.size() + sets.size();
    if (!sets.isEmpty()) {
        const Predicate inSets = Predicate::in(QStringLiteral("collection"), sets);
        count += countItems(inSets);
        // A chosen item goes before its set does, so the set no longer holds it then.
        if (!items.isEmpty())
            count -= countItems(Predicate::andPredicate({inSets, Predicate::in(QStringLiteral("SELF"), items)}));
    }
    // An item's file and a set's folder each; a group has none.
    files = count;
    QSet<ObjectID> seen;
    QVector<PTGroup*> pending;
    for (const ObjectID& id : groups) {
        if (PTGroup* group = PTGroup::from(resolve(id)))
            pending.append(group);
    }
    while (!pending.isEmpty()) {
        PTGroup* group = pending.takeLast();
        if (seen.contains(group->objectID()))
            continue;
        seen.insert(group->objectID());
        ++count;
        pending.append(group->groups());
    }
    return count;
}

void PTIconRemover2::recordWholeRemoval(const QVector<ObjectID>& items, const QVector<ObjectID>& sets,
                                        const QVector<ObjectID>& groups)
{
    // By their IDs alone: no row of the thousands of items is read for it.
    QStringList itemUris;
    itemUris.reserve(items.size());
    for (const ObjectID& id : items)
        if (!id.isTemporary())
            itemUris << id.uriString();
    QStringList folders;
    for (const ObjectID& id : sets)
        if (PTCollection* set = PTCollection::from(resolve(id)))
            folders << set->formattedDirectory();
    QStringList uris;
    for (const ObjectID& id : groups)
        // A group never stored has nothing to finish at the next launch.
        if (!id.isTemporary())
            uris << id.uriString();
    files_.recordWholeRemoval(itemUris, folders, uris);
}

void PTIconRemover2::processItems(const QVector<ObjectID>& ids)
{
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // One read for a fetch's worth of items rather than one for each.
        if (pt::store::ObjectContext* context = PTMainManagedObjectContext(); context && i % ItemsPerFetch == 0)
            contextAdditions::loadObjectsWithIDs(*context, ids.mid(i, ItemsPerFetch));
        if (PTItem* item = PTItem::from(resolve(ids[i]))) {
            removeItem(item);
            objectRemoved();
        }
    }
    saveContextAndProcessChanges();
}

void PTIconRemover2::removeItem(PTItem* item)
{
    // An item without a usable file name has no file path, so this never reaches the set's folder.
    if (PTCollection* set = item->collection())
        if (const QString path = item->filePathIn(folderOf(set)); !path.isEmpty())
            sliceFiles_.append(path);
    item->setLicence(nullptr);
    item->setCollection(nullptr);
    PTMainManagedObjectContext()->deleteObject(item);
}

QString PTIconRemover2::folderOf(PTCollection* set)
{
    if (set != folderSet_) {
        folderSet_ = set;
        folder_ = set->formattedDirectory();
    }
    return folder_;
}

void PTIconRemover2::processCollections(const QVector<ObjectID>& ids)
{
    for (const ObjectID& id : ids)
        removeCollection(id);
    saveContextAndProcessChanges();
}

void PTIconRemover2::removeCollection(const ObjectID& id)
{
    PTCollection* set = PTCollection::from(resolve(id));
    if (!set || !set->removeable())
        return;
    // Items that joined the set while its items were being removed (a merge in one of the turns) go too.
    for (QVector<ObjectID> ids = itemsOf(id); !ids.isEmpty(); ids = itemsOf(id)) {
        // From the last item on: each leaves the end of the set's list, which stays cheap to shorten.
        std::reverse(ids.begin(), ids.end());
        processItems(ids);
    }
    set = PTCollection::from(resolve(id));
    if (!set)
        return;
    PTGroup* parent = set->group();
    set->setLicence(nullptr);
    set->setGroup(nullptr);
    PTCollectionController::sharedController().removeCollection(set);
    sliceFiles_.append(set->formattedDirectory());
    PTMainManagedObjectContext()->deleteObject(set);
    PTGroupController::sharedController().purgeGroup(parent);
    objectRemoved();
}

void PTIconRemover2::processGroups(const QVector<ObjectID>& ids)
{
    QSet<ObjectID> visited;
    for (const ObjectID& id : ids)
        removeGroup(id, visited);
    saveContextAndProcessChanges();
}

// Depth first, one child at a time and looked up afresh after each, so that a group goes only when empty.
void PTIconRemover2::removeGroup(const ObjectID& id, QSet<ObjectID>& visited)
{
    if (visited.contains(id))
        return;
    visited.insert(id);
    for (;;) {
        PTGroup* group = PTGroup::from(resolve(id));
        if (!group)
            return;
        ObjectID next;
        bool nextIsGroup = false;
        for (PTGroup* child : group->groups()) {
            if (!visited.contains(child->objectID())) {
                next = child->objectID();
                nextIsGroup = true;
                break;
            }
        }
        if (!nextIsGroup) {
            for (PTCollection* set : group->sets()) {
                if (set->removeable()) {
                    next = set->objectID();
                    break;
                }
            }
        }
        if (next.isNull())
            break;
        if (nextIsGroup)
            removeGroup(next, visited);
        else
            removeCollection(next);
    }
    PTGroup* group = PTGroup::from(resolve(id));
    if (!group)
        return;
    // Left are only what may not go (the Miscellaneous set) or a group above this one in a looped tree: both
    // move to the top level rather than hang on to a deleted group.
    for (PTCollection* set : group->sets())
        set->setGroup(nullptr);
    for (PTGroup* child : group->groups())
        child->setGroup(nullptr);
    PTGroupController::sharedController().removeGroup(group);
    PTMainManagedObjectContext()->deleteObject(group);
    objectRemoved();
}

void PTIconRemover2::objectRemoved()
{
    ++removed_;
    ++sliceObjects_;
    // Until a slice has ended, ending one is taken to cost as much as its removals. Half the slice is always the
    // removals' own: a turn that ran long for another reason (a slow disk under the journal) must not shrink the
    // slices to a few objects each, every one paying for a journal write and a save.
    const qint64 budget = qint64(sliceMs_) * 1000000;
    const qint64 work = slice_.nsecsElapsed();
    const qint64 after = afterSliceNsPerObject_ ? sliceObjects_ * *afterSliceNsPerObject_ : work;
    if (work + std::min(after, budget / 2) >= budget)
        endSlice();
}

void PTIconRemover2::endSlice()
{
    const qint64 work = slice_.nsecsElapsed();
    recordFiles();
    // Each slice's deletions are saved on their own: a save of them all at once would hold the interface for
    // as long as it takes, and their files can go while the next slices run.
    files_.saveSoFar();
    reportProgress();
    pump();
    // The journal and the save take longer the more the slice removed: the next slice leaves them their time.
    afterSliceNsPerObject_ = (slice_.nsecsElapsed() - work) / std::max<qsizetype>(sliceObjects_, 1);
    sliceObjects_ = 0;
    slice_.restart();
}

void PTIconRemover2::recordFiles()
{
    recordedFiles_ += sliceFiles_.size();
    files_.removeOnceStored(sliceFiles_);
    sliceFiles_.clear();
    // The event loop may run next: a set found now may be gone by the next slice.
    folderSet_ = nullptr;
}

void PTIconRemover2::reportProgress()
{
    // Each object taken out of the library and each file removed from the disk is a step. Objects that joined
    // meanwhile (a merge into a set being removed) and items without a file would put the count off: the share
    // stays below 1 until the end says all is done.
    const qsizetype steps = std::max(total_, removed_) + std::max(expectedFiles_, recordedFiles_);
    const double share = steps > 0 ? double(removed_ + filesRemoved_) / double(steps) : 0.0;
    reportProgress(std::min(share, 1.0));
}

void PTIconRemover2::reportProgress(double fraction)
{
    if (fraction <= progress_)
        return;
    progress_ = fraction;
    if (progressHandler_)
        progressHandler_(fraction);
}

void PTIconRemover2::saveContextAndProcessChanges()
{
    recordFiles();
    if (pt::store::ObjectContext* context = PTMainManagedObjectContext())
        context->processPendingChanges();
    files_.saveSoFar();
    pump();
}

void PTIconRemover2::complete()
{
    auto self = shared_from_this();
    files_.save([self](bool stored) {
        self->stored_ = stored;
        PTDispatchAfter([self] { self->runComplete(); }, pt::DispatchQueue::main(), 0.0);
    });
}

void PTIconRemover2::runComplete()
{
    if (stored_)
        reportProgress(1.0);
    // Files that stayed on the disk were said in a notice of their own.
    if (const std::shared_ptr<PTLibraryShell> shell = PTLibraryShell::installed(); shell && stored_ && !keptFiles())
        shell->postNotice(tr("Items Removed"), tr("Your items were successfully removed."));
    if (completionHandler_)
        completionHandler_();
    hold_.reset();
}

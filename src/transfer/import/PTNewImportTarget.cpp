/*
 * Creates an import's new group, set or both in a worker context, then hands the main context's
 * copies to a completion on the main queue. make reads the main context's coordinator and the next
 * top-level sort value on the calling thread. It saves on a high-priority global queue and posts
 * the outcome back. taken then looks the saved IDs up in the main context, but only while that
 * context still sits over the coordinator the save used.
 */
#include "transfer/import/PTNewImportTarget.h"

#include "foundation/StringAdditions.h"
#include "library/ImportNaming.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/store/ContextAdditions.h"
#include "library/store/PTStoreFunctions.h"
#include "library/store/PTStoreStack.h"
#include "platform/runtime/DispatchQueue.h"

using pt::store::ObjectContext;
using pt::store::ObjectID;
using pt::store::StoreCoordinator;

namespace {

// The stored group and set in the main context, once their save has been merged into it; none when that context
// is no longer over the same store.
PTNewImportTarget::Made taken(const StoreCoordinator* coordinator, const ObjectID& group, const ObjectID& set)
{
    ObjectContext* main = PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr;
    if (!main || main->coordinator() != coordinator)
        return {};
    // A null ID means that object was not asked for, so it maps to null without a lookup.
    return {group.isNull() ? nullptr : PTGroup::from(main->existingObjectWithID(group)),
            set.isNull() ? nullptr : PTCollection::from(main->existingObjectWithID(set))};
}

} // namespace

void PTNewImportTarget::make(const QString& name, bool group, bool set, Completion completion)
{
    ObjectContext* main = PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr;
    if (!main) {
        // Even without a library, the completion runs later on the main queue and never inside
        // make itself.
        pt::DispatchQueue::main().async([completion] { completion(PTStoreStack::initializeError()); });
        return;
    }
    const std::shared_ptr<StoreCoordinator> coordinator = main->sharedCoordinator();
    // The sort value is read here, on the calling thread, before the work moves to the worker
    // queue.
    const qint64 sort = PTGroupController::sharedController().sortPastEnd(nullptr);
    pt::DispatchQueue::global(pt::QueuePriority::High).async([=] {
        ObjectID groupID;
        ObjectID setID;
        const pt::Result<void> saved = contextAdditions::runInWorkerContext(coordinator, [&](ObjectContext& context) {
            QVector<pt::store::ManagedObject*> made;
            PTGroup* madeGroup = nullptr;
            if (group) {
                madeGroup = PTGroup::insert(context);
                madeGroup->setName(name);
                madeGroup->setSort(sort);
                made.append(madeGroup);
            }
            if (set) {
                PTCollection* madeSet = PTCollection::insert(context);
                madeSet->setName(stringAdditions::trim(name));
                PTSetNewObjectDefaults(madeSet);
                // A set inside a new group is its group's first child and sorts at 0; a lone set
                // takes the top-level sort value.
                madeSet->setSort(madeGroup ? 0 : sort);
                if (madeGroup)
                    madeSet->setGroup(madeGroup);
                made.append(madeSet);
            }
            // A failure here fails the save as well.
            (void)context.obtainPermanentIDs(made);
            groupID = madeGroup ? madeGroup->objectID() : ObjectID();
            // The set, when made, was appended last, so made.last() is the set even when the group
            // comes first.
            setID = set ? made.last()->objectID() : ObjectID();
        });
        // The merge of the save into the main context was queued before this.
        pt::DispatchQueue::main().async([completion, saved, coordinator, groupID, setID] {
            // Only a successful save reaches taken; otherwise the completion gets the store's
            // error and no objects.
            if (saved)
                completion(taken(coordinator.get(), groupID, setID));
            else
                completion(saved.error());
        });
    });
}

/*
 * Collects the IDs deleted by main-context saves and merges into a set shared with the observers,
 * then makes objects in slices. make runs the first slice at once; when IDs remain, it keeps one
 * Pending and schedules makeOnNextTurn, whose task makes slices until the turn's deadline and
 * reschedules itself until all are made. Only pending_ owns the Pending, so resetting it cancels
 * any scheduled task.
 */
#include "library/store/PTObjectsInTurns.h"

#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/DispatchQueue.h"

#include <QDeadlineTimer>

PTObjectsInTurns::PTObjectsInTurns()
    : context_(PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr)
    , deleted_(std::make_shared<QSet<pt::store::ObjectID>>())
{
    // Without a main context no observer is registered, and make hands over an empty list.
    if (!context_)
        return;
    // The lambda holds its own share of the set, so observers firing after this is gone still
    // write to a live set.
    const auto noteDeleted = [deleted = deleted_](const pt::store::DidSave& saved) {
        for (const pt::store::ObjectID& id : saved.deleted)
            deleted->insert(id);
    };
    saves_ = context_->onDidSave(noteDeleted);
    merges_ = context_->onDidMerge(noteDeleted);
}

bool PTObjectsInTurns::contextStays() const
{
    return context_ && context_ == (PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr);
}

void PTObjectsInTurns::make(QVector<pt::store::ObjectID> ids, HandOver handOver)
{
    // Releasing the old Pending leaves its scheduled task a weak pointer that no longer locks.
    pending_.reset();
    if (!contextStays()) {
        QVector<pt::store::ManagedObject*> none;
        handOver(none);
        return;
    }
    auto pending = std::make_shared<Pending>(Pending{std::move(ids), {}, std::move(handOver)});
    pending->objects.reserve(pending->ids.size());
    if (makeSlice(*pending)) {
        pending->handOver(pending->objects);
        return;
    }
    pending_ = std::move(pending);
    makeOnNextTurn();
}

bool PTObjectsInTurns::makeSlice(Pending& pending)
{
    // With 5000 IDs and 2048 made, end is 4096; the next slice stops at 5000.
    const qsizetype end = std::min(pending.objects.size() + ObjectsPerSlice, pending.ids.size());
    for (qsizetype row = pending.objects.size(); row < end; ++row) {
        const pt::store::ObjectID& id = pending.ids[row];
        // A deleted ID still takes its slot, as null, so objects keeps the IDs' order.
        pending.objects.append(deleted_->contains(id) ? nullptr : context_->objectWithID(id));
    }
    return pending.objects.size() == pending.ids.size();
}

void PTObjectsInTurns::makeOnNextTurn()
{
    pt::DispatchQueue::main().async([this, weak = std::weak_ptr<Pending>(pending_)] {
        // Gone with this, or dropped for a newer list.
        const std::shared_ptr<Pending> pending = weak.lock();
        if (!pending || pending != pending_)
            return;
        // A main context that changed partway through hands over an empty list.
        if (!contextStays()) {
            pending_.reset();
            pending->objects.clear();
            pending->handOver(pending->objects);
            return;
        }
        if (pending->objects.size() < pending->ids.size()) {
            const QDeadlineTimer turn(MillisecondsPerTurn);
            // makeSlice is tested first, so each turn makes at least one slice even when the
            // deadline has passed.
            while (!makeSlice(*pending) && !turn.hasExpired()) {
            }
            // The hand-over takes a turn of its own: whoever takes the objects has work to do with them.
            makeOnNextTurn();
            return;
        }
        pending_.reset();
        pending->handOver(pending->objects);
    });
}

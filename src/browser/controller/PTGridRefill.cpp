/*
 * Reads the items of a list of sets for the grid and hands them over both listed and sorted, by
 * one of three paths. Few items are fetched, arranged and handed over within start. Many items
 * that the store holds as the main context shows them are read and ordered on the worker, while
 * their objects are made over turns of the main queue. Many items with unsaved changes are fetched
 * here and only ordered on the worker. pending_ names the refill under way, and every later turn
 * checks its weak pointer through current(), so a start or a cancel drops whatever an older refill
 * still had running. Blocks given to whenSettled wait in waiting_ and run after the hand-over, or
 * at the end of the turn after a cancel.
 */
#include "browser/controller/PTGridRefill.h"

#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/store/PTObjectsInTurns.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Logging.h"

#include <QHash>

PTGridRefill::PTGridRefill() : queue_(QStringLiteral("PTGridRefill"))
{
    // Only the newest refill counts: one at a time, and those superseded before they start never do.
    queue_.setMaxConcurrentOperationCount(1);
}

void PTGridRefill::start(const QVector<PTCollection*>& sets, const PTGridViewDataProvider::SortOrder& order,
                         HandOver handOver)
{
    // Resets pending_ and drops queued operations, so any result an older refill still sends back
    // fails current() and is thrown away.
    cancel();
    // The context starts null and the objects empty: readsOnAWorker notes the context, and fetch
    // or the made objects fill the objects.
    auto pending = std::make_shared<Pending>(Pending{sets, {}, nullptr, std::move(handOver), {}});
    // readsOnAWorker notes the main context in pending even when it answers false, and fetch below
    // reads through that context.
    if (readsOnAWorker(*pending)) {
        readOnAWorker(pending, order);
        return;
    }
    gridOrder::Rows rows = fetch(*pending);
    // For example, 120 rows are arranged and handed over within this call; pending_ is never set,
    // so isPending stays false all the way through.
    if (rows.ids.size() < OrderedOnAWorkerFrom) {
        handOverFetched(pending, list(sets, gridOrder::arrange(std::move(rows), order.keyOfName, order.ascending)));
        return;
    }
    // pending_ is set only on this path, so that current() accepts what the worker sends back; the
    // objects stay in pending on the main thread, and only the plain rows move into the operation.
    pending_ = pending;
    queue_.addOperation([this, sets, rows = std::move(rows), keyOfName = order.keyOfName, ascending = order.ascending,
                         weak = std::weak_ptr<Pending>(pending)]() mutable {
        Listing listing = list(sets, gridOrder::arrange(std::move(rows), keyOfName, ascending));
        pt::DispatchQueue::main().async([this, weak, listing = std::move(listing)]() mutable {
            // A null here means the refill was cancelled or replaced meanwhile, and the listing is
            // dropped.
            if (const std::shared_ptr<Pending> pending = current(weak))
                handOverFetched(pending, std::move(listing));
        });
    });
}

// Turns the arranged rows into positions in one flat list. For example, with listed {{2,0},{1}}
// the rows become {2,0,1} and positions[2]=0, positions[0]=1, positions[1]=2, so a sorted[0] of
// {0,2} becomes the section {1,0}.
PTGridRefill::Listing PTGridRefill::list(const QVector<PTCollection*>& sets, gridOrder::Arranged arranged)
{
    Listing listing;
    // The total over all sets, so that rows and known are each allocated once.
    qsizetype count = 0;
    for (const std::vector<qsizetype>& rows : arranged.listed)
        count += qsizetype(rows.size());
    listing.rows.reserve(count);
    listing.known.reserve(count);
    // Rows whose set index is negative never appear in listed and keep -1 here.
    QVector<qsizetype> positions(arranged.names.size(), -1);
    for (qsizetype set = 0; set < sets.size(); ++set) {
        // arranged.listed has one entry per set because both callers set setCount to sets.size().
        for (qsizetype row : arranged.listed[size_t(set)]) {
            positions[row] = listing.rows.size();
            listing.rows.append(row);
            // Each row appears in exactly one set's list, so its name can be moved out.
            listing.known.append({sets[set], std::move(arranged.names[row])});
        }
    }
    listing.sections.resize(size_t(sets.size()));
    for (size_t set = 0; set < listing.sections.size(); ++set) {
        listing.sections[set].reserve(arranged.sorted[set].size());
        for (qsizetype row : arranged.sorted[set])
            listing.sections[set].push_back(positions[row]);
    }
    return listing;
}

std::shared_ptr<PTGridRefill::Pending> PTGridRefill::current(const std::weak_ptr<Pending>& weak) const
{
    // Gone with its refill, or dropped for a newer one.
    std::shared_ptr<Pending> pending = weak.lock();
    // Locking alone could still succeed while some holder keeps the refill alive; comparing with
    // pending_ also rejects a refill that is no longer the one under way.
    return pending && pending == pending_ ? pending : nullptr;
}

namespace {

// One request for the items whose collection is any of the sets, by object ID. readsOnAWorker
// counts it, fetch runs it, and readOnAWorker passes only its predicate to the worker.
pt::store::FetchRequest itemsOf(const QVector<PTCollection*>& sets)
{
    QVector<pt::store::ObjectID> ids;
    for (PTCollection* set : sets)
        ids.append(set->objectID());
    return {PTItem::EntityName, pt::store::Predicate::in(QStringLiteral("collection"), ids)};
}

} // namespace

// Only the store's rows can be read off the main thread: unsaved changes to items keep the fetch here.
bool PTGridRefill::readsOnAWorker(Pending& pending)
{
    pending.context = PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr;
    // With no context, no sets, or a context whose items differ from the store rows, the fetch has
    // to run here.
    if (!pending.context || pending.sets.isEmpty() || !pending.context->showsStoreRowsOf(PTItem::EntityName))
        return false;
    const pt::Result<qint64> count = pending.context->count(itemsOf(pending.sets));
    // A failed count answers false, so the items are fetched on the main thread instead.
    return count && *count >= OrderedOnAWorkerFrom;
}

// The worker reads the names and sets, and orders them; the objects are made in the order read, over turns of the
// main queue while the worker orders the rows. The objects of items deleted meanwhile are left out.
void PTGridRefill::readOnAWorker(const std::shared_ptr<Pending>& pending, const PTGridViewDataProvider::SortOrder& order)
{
    // pending_ is set before the operation is queued, so both of its results pass current().
    pending->made = std::make_unique<PTObjectsInTurns>();
    pending_ = pending;
    // The map is keyed by primary key because the worker reads store rows, and those name their
    // set by its key.
    QHash<qint64, qsizetype> setIndexes;
    // A set not saved yet has no items in the store.
    for (qsizetype index = 0; index < pending->sets.size(); ++index)
        if (const pt::store::ObjectID id = pending->sets[index]->objectID(); !id.isTemporary())
            setIndexes.insert(id.primaryKey(), index);
    const pt::store::EntityDescription* entity = pending->context->coordinator()->model().entity(PTItem::EntityName);
    // The worker receives only the shared coordinator, the predicate and copies of plain values;
    // it touches neither the context nor any object.
    queue_.addOperation([this, coordinator = pending->context->sharedCoordinator(), entity,
                         predicate = itemsOf(pending->sets).predicate, setIndexes, sets = pending->sets,
                         keyOfName = order.keyOfName, ascending = order.ascending,
                         weak = std::weak_ptr<Pending>(pending)] {
        gridOrder::Rows rows;
        rows.setCount = sets.size();
        // One name and one collection target per row, so read->keys, read->targets and rows.names
        // all line up by row.
        auto read = coordinator->fetchColumns(*entity, predicate, {entity->attributeIndex(QStringLiteral("name"))},
                                              {entity->relationshipIndex(QStringLiteral("collection"))}, true);
        if (read) {
            rows.names = std::move(read->attributes);
            rows.ids.reserve(read->keys.size());
            rows.sets.reserve(read->keys.size());
            for (qsizetype row = 0; row < read->keys.size(); ++row) {
                rows.ids.append(coordinator->idFor(entity, read->keys[row]));
                // A row whose target is not among the keys gets -1, and arrange leaves it out.
                rows.sets.append(setIndexes.value(read->targets[row], -1));
            }
        } else {
            // The rows stay empty, and both hand-offs below still go ahead with them.
            qCWarning(lcBrowser) << "cannot read the items of the sets:" << read.error().toString();
        }
        // The IDs are copied before arrange moves the rows, so the main queue starts making
        // objects while this worker is still ordering.
        pt::DispatchQueue::main().async([this, weak, ids = rows.ids] {
            const std::shared_ptr<Pending> pending = current(weak);
            if (!pending)
                return;
            // The made objects come back at the rows' indexes, with null for items deleted
            // meanwhile.
            pending->made->make(ids, [this, weak](QVector<pt::store::ManagedObject*>& objects) {
                if (const std::shared_ptr<Pending> pending = current(weak)) {
                    pending->objects = std::move(objects);
                    pending->objectsMade = true;
                    handOverWhenMadeAndListed(pending);
                }
            });
        });
        Listing listing = list(sets, gridOrder::arrange(std::move(rows), keyOfName, ascending));
        // Whichever of the two results arrives second is the one that triggers the hand-over.
        pt::DispatchQueue::main().async([this, weak, listing = std::move(listing)]() mutable {
            if (const std::shared_ptr<Pending> pending = current(weak)) {
                pending->listing = std::move(listing);
                handOverWhenMadeAndListed(pending);
            }
        });
    });
}

void PTGridRefill::handOverWhenMadeAndListed(const std::shared_ptr<Pending>& pending)
{
    // The exchange empties listing, so a second call can never hand the same refill over twice.
    if (pending->objectsMade && pending->listing)
        handOverFetched(pending, *std::exchange(pending->listing, std::nullopt));
}

void PTGridRefill::cancel()
{
    // Operations not yet started are dropped; one that is already running has its results rejected
    // by current(), since pending_ is reset on the next line.
    queue_.cancelAllOperations();
    pending_.reset();
    // Run now, what waited would meet the grid as it was before the refill; a refill started in its place takes it.
    if (waiting_.empty())
        return;
    // alive_ lets the turn notice that this object has been destroyed in the meantime.
    pt::DispatchQueue::main().async([this, alive = std::weak_ptr<bool>(alive_)] {
        // If a refill was started in this turn, the blocks stay in waiting_ and handOver runs them
        // after it.
        if (alive.expired() || pending_)
            return;
        for (const std::function<void()>& block : std::exchange(waiting_, {}))
            block();
    });
}

QVector<PTCollection*> PTGridRefill::pendingSets() const
{
    return pending_ ? pending_->sets : QVector<PTCollection*>();
}

void PTGridRefill::whenSettled(std::function<void()> block)
{
    // The block also runs at once after a cancel, because pending_ is already null by then.
    if (pending_)
        waiting_.push_back(std::move(block));
    else
        block();
}

// One query for the items of every set with what grouping and sorting need.
gridOrder::Rows PTGridRefill::fetch(Pending& pending)
{
    gridOrder::Rows rows;
    rows.setCount = pending.sets.size();
    // Empty rows that still carry setCount, so that arrange and list get one entry per set.
    if (!pending.context || pending.sets.isEmpty())
        return rows;
    // indexes.size() is read before each insert, giving 0, 1, 2 and so on; a set given twice ends
    // up mapped to its last index.
    QHash<const pt::store::ManagedObject*, qsizetype> indexes;
    for (PTCollection* set : std::as_const(pending.sets))
        indexes.insert(set, indexes.size());
    // Names come back as UTF-8 bytes, the form gridOrder::Rows expects.
    auto fetched = pending.context->fetchValues(itemsOf(pending.sets), {QStringLiteral("name")},
                                                {QStringLiteral("collection")}, pt::store::ObjectContext::Text::Utf8);
    if (!fetched) {
        qCWarning(lcBrowser) << "cannot read the items of the sets:" << fetched.error().toString();
        return rows;
    }
    // The objects are kept at the rows' indexes; handOverFetched later puts them in the listing's
    // order.
    pending.objects = std::move(fetched->objects);
    rows.names = std::move(fetched->attributes);
    rows.ids.reserve(pending.objects.size());
    rows.sets.reserve(pending.objects.size());
    // Items come in runs of one set: a run looks its set up once.
    const pt::store::ManagedObject* runSet = nullptr;
    qsizetype runIndex = -1;
    for (qsizetype row = 0; row < pending.objects.size(); ++row) {
        rows.ids.append(pending.objects[row]->objectID());
        if (const pt::store::ManagedObject* set = fetched->target(row, 0); set != runSet) {
            runSet = set;
            runIndex = indexes.value(set, -1);
        }
        rows.sets.append(runIndex);
    }
    return rows;
}

// For rows {2,0,1}, objects become objects[2], objects[0], objects[1]. Rows left out of every set
// are dropped here, which is what makes the positions in listing.sections index these objects.
void PTGridRefill::handOverFetched(const std::shared_ptr<Pending>& pending, Listing listing)
{
    QVector<pt::store::ManagedObject*> listed;
    listed.reserve(listing.rows.size());
    for (qsizetype row : std::as_const(listing.rows))
        listed.append(pending->objects[row]);
    pending->objects = std::move(listed);
    handOver(pending, std::move(listing));
}

// Copies of pointers only: what was worked out of the rows came whole from where they were arranged.
void PTGridRefill::handOver(const std::shared_ptr<Pending>& pending, Listing listing)
{
    // Reset before the callback, so that within the hand-over isPending is false and whenSettled
    // runs its block at once.
    pending_.reset();
    // What waited for this refill runs after its hand-over, whatever that starts.
    const std::vector<std::function<void()>> waiting = std::exchange(waiting_, {});
    // A context that went took its objects with it.
    if (pending->context == (PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr)) {
        const QVector<pt::store::ManagedObject*>& objects = pending->objects;
        Result result;
        result.sets = pending->sets;
        result.sections.resize(pending->sets.size());
        for (qsizetype set = 0; set < pending->sets.size(); ++set) {
            QVector<PTItem*>& section = result.sections[set];
            section.reserve(qsizetype(listing.sections[size_t(set)].size()));
            // Positions whose objects are null (items deleted before they were made) are skipped.
            for (qsizetype position : listing.sections[size_t(set)])
                if (pt::store::ManagedObject* object = objects[position])
                    section.append(static_cast<PTItem*>(object));
        }
        // Items deleted before their objects were made leave the list with what was read of them.
        QVector<const PTItem*> knownItems;
        knownItems.reserve(objects.size());
        result.items.reserve(objects.size());
        // Compacts known in place to match items. For example, objects {a, null, b} move known[2]
        // to known[1] and resize to 2.
        qsizetype kept = 0;
        for (qsizetype position = 0; position < objects.size(); ++position) {
            auto* item = static_cast<PTItem*>(objects[position]);
            if (!item)
                continue;
            result.items.append(item);
            knownItems.append(item);
            if (kept != position)
                listing.known[kept] = std::move(listing.known[position]);
            ++kept;
        }
        listing.known.resize(kept);
        result.known = PTKnownItems(std::move(knownItems), std::move(listing.known));
        pending->handOver(result);
    }
    // These run whether or not the result was handed over; they were taken before the callback, so
    // a refill started inside it cannot claim them.
    for (const std::function<void()>& block : waiting)
        block();
}

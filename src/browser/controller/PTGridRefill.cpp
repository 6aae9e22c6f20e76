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
    cancel();
    auto pending = std::make_shared<Pending>(Pending{sets, {}, nullptr, std::move(handOver), {}});
    if (readsOnAWorker(*pending)) {
        readOnAWorker(pending, order);
        return;
    }
    gridOrder::Rows rows = fetch(*pending);
    if (rows.ids.size() < OrderedOnAWorkerFrom) {
        this->handOver(pending, gridOrder::arrange(std::move(rows), order.keyOfName, order.ascending));
        return;
    }
    pending_ = pending;
    queue_.addOperation([this, rows = std::move(rows), keyOfName = order.keyOfName, ascending = order.ascending,
                         weak = std::weak_ptr<Pending>(pending)]() mutable {
        gridOrder::Arranged arranged = gridOrder::arrange(std::move(rows), keyOfName, ascending);
        pt::DispatchQueue::main().async([this, weak, arranged = std::move(arranged)]() mutable {
            if (const std::shared_ptr<Pending> pending = current(weak))
                this->handOver(pending, std::move(arranged));
        });
    });
}

std::shared_ptr<PTGridRefill::Pending> PTGridRefill::current(const std::weak_ptr<Pending>& weak) const
{
    // Gone with its refill, or dropped for a newer one.
    std::shared_ptr<Pending> pending = weak.lock();
    return pending && pending == pending_ ? pending : nullptr;
}

namespace {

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
    if (!pending.context || pending.sets.isEmpty() || !pending.context->showsStoreRowsOf(PTItem::EntityName))
        return false;
    const pt::Result<qint64> count = pending.context->count(itemsOf(pending.sets));
    return count && *count >= OrderedOnAWorkerFrom;
}

// The worker reads the names and sets, and orders them; the objects are made over later turns of the main queue,
// once the worker is done. The objects of items deleted meanwhile are left out.
void PTGridRefill::readOnAWorker(const std::shared_ptr<Pending>& pending, const PTGridViewDataProvider::SortOrder& order)
{
    pending->made = std::make_unique<PTObjectsInTurns>();
    pending_ = pending;
    QHash<qint64, qsizetype> setIndexes;
    // A set not saved yet has no items in the store.
    for (qsizetype index = 0; index < pending->sets.size(); ++index)
        if (const pt::store::ObjectID id = pending->sets[index]->objectID(); !id.isTemporary())
            setIndexes.insert(id.primaryKey(), index);
    const pt::store::EntityDescription* entity = pending->context->coordinator()->model().entity(PTItem::EntityName);
    queue_.addOperation([this, coordinator = pending->context->sharedCoordinator(), entity,
                         predicate = itemsOf(pending->sets).predicate, setIndexes, setCount = pending->sets.size(),
                         keyOfName = order.keyOfName, ascending = order.ascending,
                         weak = std::weak_ptr<Pending>(pending)] {
        gridOrder::Rows rows;
        rows.setCount = setCount;
        auto read = coordinator->fetchColumns(*entity, predicate, {entity->attributeIndex(QStringLiteral("name"))},
                                              {entity->relationshipIndex(QStringLiteral("collection"))}, true);
        if (read) {
            rows.names = std::move(read->attributes);
            rows.ids.reserve(read->keys.size());
            rows.sets.reserve(read->keys.size());
            for (qsizetype row = 0; row < read->keys.size(); ++row) {
                rows.ids.append(coordinator->idFor(entity, read->keys[row]));
                rows.sets.append(setIndexes.value(read->targets[row], -1));
            }
        } else {
            qCWarning(lcBrowser) << "cannot read the items of the sets:" << read.error().toString();
        }
        QVector<pt::store::ObjectID> ids = rows.ids;
        gridOrder::Arranged arranged = gridOrder::arrange(std::move(rows), keyOfName, ascending);
        pt::DispatchQueue::main().async([this, weak, ids = std::move(ids), arranged = std::move(arranged)]() mutable {
            const std::shared_ptr<Pending> pending = current(weak);
            if (!pending)
                return;
            pending->made->make(std::move(ids), [this, weak, arranged = std::move(arranged)](
                                                    QVector<pt::store::ManagedObject*>& objects) mutable {
                if (const std::shared_ptr<Pending> pending = current(weak)) {
                    pending->objects = std::move(objects);
                    this->handOver(pending, std::move(arranged));
                }
            });
        });
    });
}

void PTGridRefill::cancel()
{
    queue_.cancelAllOperations();
    pending_.reset();
    // Run now, what waited would meet the grid as it was before the refill; a refill started in its place takes it.
    if (waiting_.empty())
        return;
    pt::DispatchQueue::main().async([this, alive = std::weak_ptr<bool>(alive_)] {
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
    if (!pending.context || pending.sets.isEmpty())
        return rows;
    QHash<const pt::store::ManagedObject*, qsizetype> indexes;
    for (PTCollection* set : std::as_const(pending.sets))
        indexes.insert(set, indexes.size());
    auto fetched = pending.context->fetchValues(itemsOf(pending.sets), {QStringLiteral("name")},
                                                {QStringLiteral("collection")}, pt::store::ObjectContext::Text::Utf8);
    if (!fetched) {
        qCWarning(lcBrowser) << "cannot read the items of the sets:" << fetched.error().toString();
        return rows;
    }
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

void PTGridRefill::handOver(const std::shared_ptr<Pending>& pending, gridOrder::Arranged arranged)
{
    pending_.reset();
    // What waited for this refill runs after its hand-over, whatever that starts.
    const std::vector<std::function<void()>> waiting = std::exchange(waiting_, {});
    // A context that went took its objects with it.
    if (pending->context == (PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr)) {
        Result result;
        result.sets = pending->sets;
        const auto itemAt = [&pending](qsizetype row) { return static_cast<PTItem*>(pending->objects[row]); };
        result.items.reserve(pending->objects.size());
        result.known.reserve(pending->objects.size());
        result.sections.resize(pending->sets.size());
        for (qsizetype set = 0; set < pending->sets.size(); ++set) {
            for (qsizetype row : arranged.listed[size_t(set)]) {
                PTItem* item = itemAt(row);
                if (!item)
                    continue;
                result.items.append(item);
                result.known.append(item, {pending->sets[set], std::move(arranged.names[row])});
            }
            QVector<PTItem*>& section = result.sections[set];
            section.reserve(qsizetype(arranged.sorted[size_t(set)].size()));
            for (qsizetype row : arranged.sorted[size_t(set)])
                if (PTItem* item = itemAt(row))
                    section.append(item);
        }
        pending->handOver(result);
    }
    for (const std::function<void()>& block : waiting)
        block();
}

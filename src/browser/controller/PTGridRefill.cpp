#include "browser/controller/PTGridRefill.h"

#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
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
    auto pending = std::make_shared<Pending>(Pending{sets, {}, nullptr, std::move(handOver)});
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
            // Gone with its refill, or dropped for a newer one.
            const std::shared_ptr<Pending> pending = weak.lock();
            if (pending && pending == pending_)
                this->handOver(pending, std::move(arranged));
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
    pending.context = PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr;
    if (!pending.context || pending.sets.isEmpty())
        return rows;
    QVector<pt::store::ObjectID> ids;
    QHash<const pt::store::ManagedObject*, qsizetype> indexes;
    for (PTCollection* set : std::as_const(pending.sets)) {
        ids.append(set->objectID());
        indexes.insert(set, indexes.size());
    }
    pt::store::FetchRequest request;
    request.entityName = PTItem::EntityName;
    request.predicate = pt::store::Predicate::in(QStringLiteral("collection"), ids);
    auto fetched = pending.context->fetchValues(request, {QStringLiteral("name")}, {QStringLiteral("collection")},
                                                pt::store::ObjectContext::Text::Utf8);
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
                result.items.append(item);
                result.known.append(item, {pending->sets[set], std::move(arranged.names[row])});
            }
            QVector<PTItem*>& section = result.sections[set];
            section.reserve(qsizetype(arranged.sorted[size_t(set)].size()));
            for (qsizetype row : arranged.sorted[size_t(set)])
                section.append(itemAt(row));
        }
        pending->handOver(result);
    }
    for (const std::function<void()>& block : waiting)
        block();
}

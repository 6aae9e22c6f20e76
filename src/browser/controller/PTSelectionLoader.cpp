#include "browser/controller/PTSelectionLoader.h"

#include "library/entities/PTItem.h"
#include "library/store/ContextAdditions.h"
#include "platform/runtime/DispatchQueue.h"

#include <QDeadlineTimer>

void PTSelectionLoader::load(const QVector<PTItem*>& items, HandOver handOver)
{
    if (items.size() <= ItemsPerFetch) {
        cancel();
        loadBatch(items);
        handOver(items);
        return;
    }
    pending_ = std::make_shared<Pending>(Pending{items, 0, std::move(handOver)});
    loadOnNextTurn();
}

void PTSelectionLoader::loadBatch(const QVector<PTItem*>& batch)
{
    QVector<pt::store::ManagedObject*> faults;
    for (PTItem* item : batch)
        if (item->isFault())
            faults.append(item);
    if (!faults.isEmpty())
        contextAdditions::unfault(*faults.first()->context(), faults, PTItem::EntityName);
}

void PTSelectionLoader::loadOnNextTurn()
{
    pt::DispatchQueue::main().async([this, weak = std::weak_ptr<Pending>(pending_)] {
        // Gone with the loader, or dropped for a newer selection.
        const std::shared_ptr<Pending> pending = weak.lock();
        if (!pending || pending != pending_)
            return;
        if (pending->next < pending->items.size()) {
            const QDeadlineTimer turn(MillisecondsPerTurn);
            do {
                loadBatch(pending->items.mid(pending->next, ItemsPerFetch));
                pending->next += ItemsPerFetch;
            } while (pending->next < pending->items.size() && !turn.hasExpired());
            // The hand-over takes a turn of its own: whoever takes the items reads them too.
            loadOnNextTurn();
            return;
        }
        pending_.reset();
        // An icon deleted meanwhile (a Delete typed right after Select All) is no longer selected.
        pending->items.removeIf([](const PTItem* item) { return item->isDeleted(); });
        pending->handOver(pending->items);
    });
}

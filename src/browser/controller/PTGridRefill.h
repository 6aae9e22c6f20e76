#pragma once

#include "browser/controller/GridOrder.h"
#include "browser/controller/PTGridViewDataProvider.h"
#include "platform/runtime/OperationQueue.h"

#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class PTCollection;
class PTItem;

namespace pt::store {
class ManagedObject;
class ObjectContext;
} // namespace pt::store

// Reads the items of sets for the grid and puts them in order: one fetch of their names and sets on the main thread
// (what the main context shows, its unsaved changes too), the items left faults; then the listing and the sort of
// every section, in this turn when the items are few, else on a worker while the grid goes on showing what it
// showed, and answering. The result is handed over whole, in one turn: no click meets a section half built. A newer
// refill, or a cancel, drops what an older one had left to do.
class PTGridRefill {
public:
    // From this many items on, the ordering goes to a worker; fewer sort in a few milliseconds.
    static constexpr qsizetype OrderedOnAWorkerFrom = 5000;

    struct Result {
        // The sets asked for, and at each one's index its items in the grid's order (as listed when the order
        // has no key of a name alone).
        QVector<PTCollection*> sets;
        QVector<QVector<PTItem*>> sections;
        // Every item, set after set, each set's in the order of their paths, and what was read of them.
        QVector<PTItem*> items;
        PTKnownItems known;
    };
    using HandOver = std::function<void(Result& result)>;

    PTGridRefill();
    PTGridRefill(const PTGridRefill&) = delete;
    PTGridRefill& operator=(const PTGridRefill&) = delete;

    // Drops the refill under way and starts this one; hands its result over within this call when the items are
    // few or none could be read, else on a later turn of the main queue.
    void start(const QVector<PTCollection*>& sets, const PTGridViewDataProvider::SortOrder& order, HandOver handOver);
    // Drops the refill under way. What waited for it goes on to the refill started in its place within this turn
    // (the same sets handed over again, or others), and runs at the end of the turn when none is.
    void cancel();
    bool isPending() const { return pending_ != nullptr; }
    // The sets of the refill under way; none when none is.
    QVector<PTCollection*> pendingSets() const;
    // Runs the block once no refill is under way: after the hand-over of the one under way (or of the one that
    // replaced it), at once when there is none.
    void whenSettled(std::function<void()> block);

private:
    struct Pending {
        QVector<PTCollection*> sets;
        QVector<pt::store::ManagedObject*> objects;
        pt::store::ObjectContext* context = nullptr;
        HandOver handOver;
    };
    // The rows of the sets' items; the objects go to the pending refill at the rows' indexes.
    static gridOrder::Rows fetch(Pending& pending);
    void handOver(const std::shared_ptr<Pending>& pending, gridOrder::Arranged arranged);

    std::shared_ptr<Pending> pending_;
    std::vector<std::function<void()>> waiting_;
    // Outlived by the turns that run what waited for a refill cancelled.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    pt::OperationQueue queue_;
};

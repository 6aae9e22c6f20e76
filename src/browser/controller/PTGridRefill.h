#pragma once

#include "browser/controller/GridOrder.h"
#include "browser/controller/PTGridViewDataProvider.h"
#include "library/store/PTObjectsInTurns.h"
#include "platform/runtime/OperationQueue.h"

#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PTCollection;
class PTItem;

namespace pt::store {
class ManagedObject;
class ObjectContext;
} // namespace pt::store

// Reads the items of sets for the grid and puts them in order: one fetch of their names and sets, the items left
// faults; then the listing and the sort of every section. Few items are read and ordered in this turn. Many are
// ordered on a worker while the grid goes on showing what it showed, and answering: when the store holds them as
// the main context shows them, the worker reads them too and their objects are made a slice per turn while it
// orders them (leaving out those deleted meanwhile), else they are read here (with the main context's unsaved
// changes). The result is handed over whole, in one turn: no click meets a section half built. A newer refill, or a
// cancel, drops what an older one had left to do.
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
    // The arranged rows as the grid takes them over, worked out where they were arranged (a worker for many): the
    // rows listed set after set, what was read of each at its position in that list, and each set's rows in the
    // grid's order as positions in it. The sets are only carried, never read.
    struct Listing {
        QVector<qsizetype> rows;
        QVector<PTKnownItems::Known> known;
        std::vector<std::vector<qsizetype>> sections;
    };
    struct Pending {
        QVector<PTCollection*> sets;
        // At the rows' indexes, or in the listing's order once handed over; null for an item deleted before its
        // object was made.
        QVector<pt::store::ManagedObject*> objects;
        pt::store::ObjectContext* context = nullptr;
        HandOver handOver;
        std::unique_ptr<PTObjectsInTurns> made;
        // Read on a worker: whether every object is made, and the listing once the worker has ordered the rows.
        bool objectsMade = false;
        std::optional<Listing> listing;
    };
    static Listing list(const QVector<PTCollection*>& sets, gridOrder::Arranged arranged);
    // Notes the main context in the refill; true when many items of the sets are stored as it shows them.
    static bool readsOnAWorker(Pending& pending);
    void readOnAWorker(const std::shared_ptr<Pending>& pending, const PTGridViewDataProvider::SortOrder& order);
    // Hands the refill read on a worker over once its objects are made and its rows ordered, whichever ends last.
    void handOverWhenMadeAndListed(const std::shared_ptr<Pending>& pending);
    // The rows of the sets' items; the objects go to the pending refill at the rows' indexes.
    static gridOrder::Rows fetch(Pending& pending);
    // The refill, when it is still the one under way.
    std::shared_ptr<Pending> current(const std::weak_ptr<Pending>& weak) const;
    // Puts the objects, at the rows' indexes, in the listing's order.
    void handOverFetched(const std::shared_ptr<Pending>& pending, Listing listing);
    // The pending refill's objects are in the listing's order.
    void handOver(const std::shared_ptr<Pending>& pending, Listing listing);

    std::shared_ptr<Pending> pending_;
    std::vector<std::function<void()>> waiting_;
    // Outlived by the turns that run what waited for a refill cancelled.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    pt::OperationQueue queue_;
};

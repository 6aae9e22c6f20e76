#pragma once

#include <QVector>

#include <functional>
#include <memory>

class PTItem;

// Loads the items of a grid selection before it is handed over, so that whoever reads them (the inspector) does
// not fetch their rows one at a time. Up to one fetch's worth of items load and are handed over at once; a larger
// selection (Select All of tens of thousands of icons) loads on later turns of the main queue, as many fetches a
// turn as fit in a few milliseconds, so the window keeps answering, and is handed over whole, in its order, once
// loaded, less the items deleted meanwhile. A newer selection, or a cancel, drops what an older one had left to do.
class PTSelectionLoader {
public:
    // Items loaded in one fetch.
    static constexpr qsizetype ItemsPerFetch = 256;
    // A turn of the main queue fetches until this much time has passed (at least one fetch).
    static constexpr int MillisecondsPerTurn = 8;
    using HandOver = std::function<void(const QVector<PTItem*>& items)>;

    // Hands the items over once loaded, within this call when one fetch loads them all.
    void load(const QVector<PTItem*>& items, HandOver handOver);
    void cancel() { pending_.reset(); }
    bool isLoading() const { return pending_ != nullptr; }

private:
    struct Pending {
        QVector<PTItem*> items;
        qsizetype next = 0;
        HandOver handOver;
    };
    // Loads those of the items that are faults, in one fetch.
    static void loadBatch(const QVector<PTItem*>& batch);
    void loadOnNextTurn();

    std::shared_ptr<Pending> pending_;
};

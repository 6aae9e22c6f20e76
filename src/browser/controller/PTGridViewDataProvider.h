#pragma once

#include "browser/controller/PTKnownItems.h"
#include "browser/grid/GridIndexPath.h"
#include "platform/store/ObjectID.h"

#include <QHash>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

class PTCollection;
class PTItem;

// Turns the flat, filtered items of a refill into the grid's sections: one per set, in source-list order. A
// section is sorted only when the grid first reads one of its items, so a library of many sets sorts what is
// seen. The sort is stable: items the order calls equal keep the order of their object IDs.
class PTGridViewDataProvider {
public:
    // Items sort by a byte key made once per item and sort, ascending or descending. An order by name also
    // gives the key of a name alone (in UTF-8), so that items still faults sort without being loaded.
    struct SortOrder {
        std::function<QByteArray(const PTItem& item)> key;
        bool ascending = true;
        std::function<QByteArray(QByteArray utf8Name)> keyOfName = {};
    };
    // What a refill read of an item it left a fault: its set and name. Loaded items answer for themselves.
    using Known = PTKnownItems::Known;
    using KnownItems = PTKnownItems;
    // Faults are loaded this many at a time, from the first one the grid asks for.
    static constexpr qsizetype UnfaultBatch = 256;

    PTGridViewDataProvider();
    virtual ~PTGridViewDataProvider() = default;
    PTGridViewDataProvider(const PTGridViewDataProvider&) = delete;
    PTGridViewDataProvider& operator=(const PTGridViewDataProvider&) = delete;

    // By name, case ignored in ASCII, comparing the UTF-8 forms (the order of cStringComparison).
    static SortOrder defaultSortOrder();

    // Rebuilds the sections; items without a set are left out.
    virtual void setItems(const QVector<PTItem*>& items, KnownItems known);
    void setItems(const QVector<PTItem*>& items) { setItems(items, {}); }
    // Takes sections sorted already in the order in force, at the index of each one's set; a set without items gets
    // none. `known` as setItems takes it.
    void setSortedSections(const QVector<PTCollection*>& sets, QVector<QVector<PTItem*>> sections, KnownItems known);
    virtual qint64 numberOfSections() const;
    virtual qint64 numberOfItemsInSection(qint64 section) const;
    // Sorts the section first when it was not yet; null past the end.
    virtual PTItem* itemForIndexPath(const GridIndexPath& path);
    // Sorts the section first, so the answer is where the grid shows the item; invalid for an item not shown.
    virtual GridIndexPath indexPathForItem(PTItem* item);
    QVector<GridIndexPath> indexPathsForItems(const QVector<PTItem*>& items);
    // Paths without an item add nothing.
    QVector<PTItem*> itemsForIndexPaths(const QVector<GridIndexPath>& paths);
    // The same items, faults left faults: a selection of thousands is found without reading a row.
    virtual QVector<PTItem*> unloadedItemsForIndexPaths(const QVector<GridIndexPath>& paths);
    pt::store::ObjectID representedObjectForIndexPath(const GridIndexPath& path);
    virtual QString tooltipForIndexPath(const GridIndexPath& path);
    // The names along the section set's path, outermost group first; a missing name reads "Untitled".
    virtual QStringList pathComponentsForSection(qint64 section) const;
    virtual QVector<PTCollection*> collections() const { return collections_; }
    virtual PTCollection* collectionForSection(qint64 section, bool sortIfRequired = false);

    // The sections take the order the sets have now (a set moved in the source list).
    void sortCollectionsAgain();
    // The sorted sections holding the items are sorted again, as their keys changed (a rename); true when an
    // item moved.
    virtual bool sortItemsAgain(const QVector<PTItem*>& items);

    const SortOrder& sortOrder() const { return sortOrder_; }
    const SortOrder& sortDescriptors() const { return sortOrder_; }
    // Every section is sorted again on its next read.
    virtual void setSortOrder(SortOrder order);
    virtual void purge();

protected:
    // Sorts the items stably by the order, ties by object ID. `names`, when given, holds each item's name at its
    // index, for the items that are faults.
    void sortItems(QVector<PTItem*>& items, const QVector<QByteArray>& names = {}) const;
    // Loads the item, and the faults after it in the list, in one fetch.
    static void unfaultFrom(const QVector<PTItem*>& items, qsizetype index);

private:
    // What the refill read of an item that is still a fault, trying first the position it had in the refill;
    // null for others.
    const Known* knownOf(const PTItem* item, qsizetype position = -1) const;
    PTCollection* setOf(const PTItem* item) const;
    // The items of the path's section, sorted, when the path names one of them; null otherwise.
    const QVector<PTItem*>* sectionHolding(const GridIndexPath& path);

    KnownItems known_;
    QHash<pt::store::ObjectID, QVector<PTItem*>> collectionTree_;
    // The names of a section's items in its order, until its first sort, when the refill read every one.
    QHash<pt::store::ObjectID, QVector<QByteArray>> names_;
    QVector<PTCollection*> collections_;
    SortOrder sortOrder_;
    std::vector<bool> sortedSections_;
};

/*
 * Holds the grid's sections: one per set, each a list of items, with the sets ordered by the
 * collection controller. setItems groups a flat list of items by set, and setSortedSections takes
 * sections that are already sorted. Items in a section are sorted lazily, the first time the
 * section is read through collectionForSection. Items may still be faults: the sort can take their
 * keys from names the refill read (names_ and known_), and reading an item unfaults it together
 * with a batch of the faults after it.
 */
#include "browser/controller/PTGridViewDataProvider.h"

#include "browser/controller/GridOrder.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/store/ContextAdditions.h"

#include <QSet>

#include <algorithm>

PTGridViewDataProvider::PTGridViewDataProvider() : sortOrder_(defaultSortOrder()) {}

PTGridViewDataProvider::SortOrder PTGridViewDataProvider::defaultSortOrder()
{
    // Lowercases only the ASCII capitals of the UTF-8 bytes, so "Arrow" becomes "arrow" and any
    // multi-byte character stays as it is.
    const auto keyOfName = [](QByteArray key) {
        for (char& c : key) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return key;
    };
    // Sorts ascending. The same lowercasing serves both keys: a loaded item's own name, and a name
    // read for a fault.
    return {[keyOfName](const PTItem& item) { return keyOfName(item.name().toUtf8()); }, true, keyOfName};
}

// An item still a fault takes its key from its name in `names` (at its index) or in what the refill read of it.
void PTGridViewDataProvider::sortItems(QVector<PTItem*>& items, const QVector<QByteArray>& names) const
{
    // Names are used only when there is one per item. A section that received no names (take
    // returns an empty vector) falls back to known_ or to the item itself.
    const bool named = names.size() == items.size() && sortOrder_.keyOfName;
    const std::vector<qsizetype> order = gridOrder::byKey(
        items.size(),
        [&](qsizetype i) {
            const PTItem* item = items[i];
            if (named && item->isFault())
                return sortOrder_.keyOfName(names[i]);
            // knownOf returns null for any loaded item, so only faults take their key from what
            // the refill read.
            const Known* known = sortOrder_.keyOfName ? knownOf(item) : nullptr;
            return known ? sortOrder_.keyOfName(known->name) : sortOrder_.key(*item);
        },
        sortOrder_.ascending, [&items](qsizetype a, qsizetype b) { return items[a]->compare(*items[b]); });
    // Permutes through a copy, because writing in place would overwrite entries that later steps
    // of the permutation still have to read.
    const QVector<PTItem*> unsorted = items;
    for (size_t i = 0; i < order.size(); ++i)
        items[static_cast<qsizetype>(i)] = unsorted[order[i]];
}

void PTGridViewDataProvider::unfaultFrom(const QVector<PTItem*>& items, qsizetype index)
{
    PTItem* item = items[index];
    if (!item->isFault())
        return;
    // Collects up to UnfaultBatch faults from index onward, skipping loaded items, and loads them
    // in one call. The neighbours the grid asks for next are then already loaded.
    QVector<pt::store::ManagedObject*> faults;
    for (qsizetype i = index; i < items.size() && faults.size() < UnfaultBatch; ++i)
        if (items[i]->isFault())
            faults.append(items[i]);
    contextAdditions::unfault(*item->context(), faults, PTItem::EntityName);
}

const PTGridViewDataProvider::Known* PTGridViewDataProvider::knownOf(const PTItem* item, qsizetype position) const
{
    // Only a fault is looked up in known_; a loaded item answers for itself.
    return item->isFault() ? known_.find(item, position) : nullptr;
}

PTCollection* PTGridViewDataProvider::setOf(const PTItem* item) const
{
    const Known* known = knownOf(item);
    return known ? known->set : item->collection();
}

// Items come mostly in runs of one set: a run finds its section once. A section whose items were all read as
// faults keeps their names for its first sort.
void PTGridViewDataProvider::setItems(const QVector<PTItem*>& items, KnownItems known)
{
    // Starts from nothing. A set that recurs after another set's run appends to the section it
    // already has, and sections keep the order of each set's first appearance until the collection
    // controller sorts them.
    purge();
    known_ = std::move(known);
    QVector<PTCollection*> sets;
    QSet<PTCollection*> unnamed;
    PTCollection* runSet = nullptr;
    QVector<PTItem*>* members = nullptr;
    QVector<QByteArray>* memberNames = nullptr;
    for (qsizetype i = 0; i < items.size(); ++i) {
        PTItem* item = items[i];
        const Known* read = knownOf(item, i);
        PTCollection* set = read ? read->set : item->collection();
        // Items without a set are dropped from the grid.
        if (!set)
            continue;
        if (set != runSet) {
            runSet = set;
            auto found = collectionTree_.find(set->objectID());
            if (found == collectionTree_.end()) {
                sets.append(set);
                found = collectionTree_.insert(set->objectID(), {});
            }
            // Both stay valid until the next insert, which only a new run makes.
            members = &*found;
            // operator[] creates the set's name list on first use. Entries stay aligned with
            // members, with an empty name for each unread item.
            memberNames = &names_[set->objectID()];
        }
        members->append(item);
        memberNames->append(read ? read->name : QByteArray());
        if (!read)
            unnamed.insert(set);
    }
    // A section with even one unread item keeps no names, so its first sort takes its keys from
    // known_ or from the items, never from an empty placeholder.
    for (PTCollection* set : std::as_const(unnamed))
        names_.remove(set->objectID());
    collections_ = PTCollectionController::sharedController().sortCollections(sets);
    // Every section starts unsorted and is sorted on its first read.
    sortedSections_.assign(static_cast<size_t>(collections_.size()), false);
}

void PTGridViewDataProvider::setSortedSections(const QVector<PTCollection*>& sets, QVector<QVector<PTItem*>> sections,
                                               KnownItems known)
{
    purge();
    known_ = std::move(known);
    QVector<PTCollection*> shown;
    for (qsizetype i = 0; i < sets.size(); ++i) {
        // Expects one section per set, by index. Empty sections get no header.
        if (sections[i].isEmpty())
            continue;
        shown.append(sets[i]);
        collectionTree_.insert(sets[i]->objectID(), std::move(sections[i]));
    }
    collections_ = PTCollectionController::sharedController().sortCollections(shown);
    // The sections arrive sorted, so no read sorts them again.
    sortedSections_.assign(static_cast<size_t>(collections_.size()), true);
}

qint64 PTGridViewDataProvider::numberOfSections() const
{
    return collections_.size();
}

qint64 PTGridViewDataProvider::numberOfItemsInSection(qint64 section) const
{
    if (section < 0 || section >= collections_.size())
        return 0;
    // value() answers an empty list for an unknown set, so this lookup never inserts anything.
    return collectionTree_.value(collections_[section]->objectID()).size();
}

PTCollection* PTGridViewDataProvider::collectionForSection(qint64 section, bool sortIfRequired)
{
    if (section < 0 || section >= collections_.size())
        return nullptr;
    PTCollection* set = collections_[section];
    if (sortIfRequired && !sortedSections_[static_cast<size_t>(section)]) {
        // take() removes the names, so they serve only this first sort.
        sortItems(collectionTree_[set->objectID()], names_.take(set->objectID()));
        sortedSections_[static_cast<size_t>(section)] = true;
    }
    return set;
}

const QVector<PTItem*>* PTGridViewDataProvider::sectionHolding(const GridIndexPath& path)
{
    PTCollection* set = collectionForSection(path.section, true);
    if (!set)
        return nullptr;
    const QVector<PTItem*>& items = collectionTree_[set->objectID()];
    // Sorts before checking the bounds, so the index refers to the sorted order.
    return path.index >= 0 && path.index < items.size() ? &items : nullptr;
}

PTItem* PTGridViewDataProvider::itemForIndexPath(const GridIndexPath& path)
{
    const QVector<PTItem*>* items = sectionHolding(path);
    if (!items)
        return nullptr;
    // Unfaults before returning, so the item read is loaded.
    unfaultFrom(*items, path.index);
    return (*items)[path.index];
}

GridIndexPath PTGridViewDataProvider::indexPathForItem(PTItem* item)
{
    // Returns an invalid path for a null item, or for an item whose set has no section.
    PTCollection* set = item ? setOf(item) : nullptr;
    if (!set)
        return {};
    const qint64 section = collections_.indexOf(set);
    if (section < 0)
        return {};
    // Sorts the section first so that the index found matches what the grid shows.
    collectionForSection(section, true);
    const qint64 index = collectionTree_[set->objectID()].indexOf(item);
    return index < 0 ? GridIndexPath() : GridIndexPath{section, index};
}

QVector<GridIndexPath> PTGridViewDataProvider::indexPathsForItems(const QVector<PTItem*>& items)
{
    QVector<GridIndexPath> paths;
    paths.reserve(items.size());
    // One path per item, in the same order; items not shown get an invalid path.
    for (PTItem* item : items)
        paths.append(indexPathForItem(item));
    return paths;
}

QVector<PTItem*> PTGridViewDataProvider::itemsForIndexPaths(const QVector<GridIndexPath>& paths)
{
    QVector<PTItem*> items;
    items.reserve(paths.size());
    for (const GridIndexPath& path : paths) {
        // Paths that hold no item are skipped, so the result can be shorter than the paths.
        if (PTItem* item = itemForIndexPath(path))
            items.append(item);
    }
    return items;
}

QVector<PTItem*> PTGridViewDataProvider::unloadedItemsForIndexPaths(const QVector<GridIndexPath>& paths)
{
    QVector<PTItem*> items;
    items.reserve(paths.size());
    for (const GridIndexPath& path : paths) {
        if (const QVector<PTItem*>* members = sectionHolding(path))
            items.append((*members)[path.index]);
    }
    return items;
}

pt::store::ObjectID PTGridViewDataProvider::representedObjectForIndexPath(const GridIndexPath& path)
{
    PTItem* item = itemForIndexPath(path);
    return item ? item->objectID() : pt::store::ObjectID();
}

QString PTGridViewDataProvider::tooltipForIndexPath(const GridIndexPath& path)
{
    PTItem* item = itemForIndexPath(path);
    return item ? item->name() : QString();
}

QStringList PTGridViewDataProvider::pathComponentsForSection(qint64 section) const
{
    if (section < 0 || section >= collections_.size())
        return {};
    QStringList names;
    for (pt::store::ManagedObject* object : collections_[section]->path()) {
        const QString name = PTGroupController::nameOf(object);
        // A group or set without a name shows as "Untitled".
        names.append(name.isEmpty() ? QStringLiteral("Untitled") : name);
    }
    return names;
}

void PTGridViewDataProvider::sortCollectionsAgain()
{
    const QVector<PTCollection*> sorted = PTCollectionController::sharedController().sortCollections(collections_);
    std::vector<bool> sortedSections;
    sortedSections.reserve(sortedSections_.size());
    for (PTCollection* set : sorted)
        sortedSections.push_back(sortedSections_[static_cast<size_t>(collections_.indexOf(set))]);
    collections_ = sorted;
    sortedSections_ = std::move(sortedSections);
}

bool PTGridViewDataProvider::sortItemsAgain(const QVector<PTItem*>& items)
{
    bool moved = false;
    QSet<qint64> done;
    for (PTItem* item : items) {
        const qint64 section = collections_.indexOf(setOf(item));
        // A section not sorted yet sorts when it is first read.
        if (section < 0 || done.contains(section) || !sortedSections_[static_cast<size_t>(section)])
            continue;
        done.insert(section);
        QVector<PTItem*>& members = collectionTree_[collections_[section]->objectID()];
        const QVector<PTItem*> before = members;
        sortItems(members);
        // Compares the order before and after, so the caller learns whether any item actually
        // moved.
        moved = moved || members != before;
    }
    return moved;
}

void PTGridViewDataProvider::setSortOrder(SortOrder order)
{
    sortOrder_ = std::move(order);
    // Marks every section unsorted, so each one is sorted with the new order on its next read.
    std::fill(sortedSections_.begin(), sortedSections_.end(), false);
}

void PTGridViewDataProvider::purge()
{
    // Clears known_ as well, so no fault keeps a name from an earlier fill.
    sortedSections_.clear();
    collections_.clear();
    collectionTree_.clear();
    names_.clear();
    known_.clear();
}

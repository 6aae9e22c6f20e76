/*
 * Keeps search results as one flat list and sorts all of it again whenever the items, the order or
 * an item's key changes, so nothing waits for a first read as set sections do. Every index path
 * maps straight to a position in that list, whatever its section. Tooltips climb from an item's
 * set up through its groups, and the section header calls the term source each time it is asked.
 */
#include "browser/controller/PTGridViewSearchDataProvider.h"

#include "foundation/StringAdditions.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"

#include <QSet>

const QString PTGridViewSearchDataProvider::LocationSeparator = QStringLiteral("  \u27E9  ");

PTGridViewSearchDataProvider::PTGridViewSearchDataProvider(TermSource searchTerm) : searchTerm_(std::move(searchTerm))
{
}

// Results come loaded: nothing known is needed.
void PTGridViewSearchDataProvider::setItems(const QVector<PTItem*>& items, KnownItems /*known*/)
{
    itemArray_ = items;
    resort();
}

void PTGridViewSearchDataProvider::resort()
{
    // No names are passed, so each item's sort key is made from the item itself.
    sortItems(itemArray_);
}

bool PTGridViewSearchDataProvider::sortItemsAgain(const QVector<PTItem*>& items)
{
    // An empty list means no key changed, so nothing is sorted and nothing moved.
    if (items.isEmpty())
        return false;
    // The whole list is sorted again, whichever items were named; comparing it with a copy taken
    // first shows whether any item changed place.
    const QVector<PTItem*> before = itemArray_;
    resort();
    return itemArray_ != before;
}

void PTGridViewSearchDataProvider::setSortOrder(SortOrder order)
{
    PTGridViewDataProvider::setSortOrder(std::move(order));
    resort();
}

qint64 PTGridViewSearchDataProvider::numberOfItemsInSection(qint64 /*section*/) const
{
    return itemArray_.size();
}

PTItem* PTGridViewSearchDataProvider::itemForIndexPath(const GridIndexPath& path)
{
    // The section is ignored, since there is only one; an index that is negative or past the end
    // gives null.
    return path.index >= 0 && path.index < itemArray_.size() ? itemArray_[path.index] : nullptr;
}

GridIndexPath PTGridViewSearchDataProvider::indexPathForItem(PTItem* item)
{
    const qint64 index = itemArray_.indexOf(item);
    // An item not among the results gives index -1, and with it the invalid default path.
    return index < 0 ? GridIndexPath() : GridIndexPath{0, index};
}

QString PTGridViewSearchDataProvider::tooltipForIndexPath(const GridIndexPath& path)
{
    PTItem* item = itemForIndexPath(path);
    if (!item)
        return {};
    QStringList names;
    if (PTCollection* set = item->collection()) {
        names.prepend(set->name());
        // A damaged store may hold a loop of parents.
        QSet<PTGroup*> seen;
        for (PTGroup* group = set->group(); group && !seen.contains(group); group = group->group()) {
            seen.insert(group);
            names.prepend(group->name());
        }
    }
    names.append(item->name());
    return names.join(LocationSeparator);
}

QStringList PTGridViewSearchDataProvider::pathComponentsForSection(qint64 /*section*/) const
{
    // A missing term source gives an empty term. After normalising, each character after a space
    // is upper-cased and every other one lower-cased, so red apple becomes Red Apple.
    QString term = stringAdditions::normalizedString(searchTerm_ ? searchTerm_() : QString());
    bool wordStart = true;
    for (QChar& c : term) {
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = c.isSpace();
    }
    return {QStringLiteral("Search"), term};
}

void PTGridViewSearchDataProvider::purge()
{
    PTGridViewDataProvider::purge();
    // The results go too, so the single section reports no items until setItems runs again.
    itemArray_.clear();
}

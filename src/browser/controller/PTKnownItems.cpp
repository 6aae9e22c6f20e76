/*
 * Holds a refill's items and what was read of each as two lists at matching positions. A look-up
 * tries the caller's position first and otherwise uses a hash index, built on the first look-up
 * that needs it; clear empties the index with the lists.
 */
#include "browser/controller/PTKnownItems.h"

PTKnownItems::PTKnownItems(QVector<const PTItem*> items, QVector<Known> known)
    : items_(std::move(items))
    , known_(std::move(known))
{
    Q_ASSERT(items_.size() == known_.size());
}

void PTKnownItems::clear()
{
    items_.clear();
    known_.clear();
    index_.clear();
}

const PTKnownItems::Known* PTKnownItems::find(const PTItem* item) const
{
    if (items_.isEmpty())
        return nullptr;
    // Built once, on the first look-up by item; when an item is listed twice, the later position
    // wins.
    if (index_.isEmpty()) {
        index_.reserve(items_.size());
        for (qsizetype i = 0; i < items_.size(); ++i)
            index_.insert(items_[i], i);
    }
    const auto found = index_.constFind(item);
    // The pointer is into known_ and stays valid only while the lists are left unchanged.
    return found == index_.cend() ? nullptr : &known_[*found];
}

const PTKnownItems::Known* PTKnownItems::find(const PTItem* item, qsizetype position) const
{
    if (position >= 0 && position < items_.size() && items_[position] == item)
        return &known_[position];
    return find(item);
}

#pragma once

#include <QByteArray>
#include <QHash>
#include <QVector>

class PTCollection;
class PTItem;

// What a refill read of the items it left faults: each one's set and name (UTF-8), listed in the refill's order. A reader
// that goes through the refill's list finds each item at its position, without a look-up; other questions go
// through an index of the items, built at the first of them.
class PTKnownItems {
public:
    struct Known {
        PTCollection* set = nullptr;
        QByteArray name;
    };

    PTKnownItems() = default;
    // The items and what was read of each, at the same positions: a refill's lists taken whole.
    PTKnownItems(QVector<const PTItem*> items, QVector<Known> known);

    bool isEmpty() const { return items_.isEmpty(); }
    void clear();
    // What was read of the item; null when nothing was.
    const Known* find(const PTItem* item) const;
    // The same, trying first the item's position in the refill's list.
    const Known* find(const PTItem* item, qsizetype position) const;

private:
    QVector<const PTItem*> items_;
    QVector<Known> known_;
    mutable QHash<const PTItem*, qsizetype> index_;
};

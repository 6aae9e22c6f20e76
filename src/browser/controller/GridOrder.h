#pragma once

#include "platform/store/ObjectID.h"

#include <QByteArray>
#include <QVariant>
#include <QVector>

#include <functional>
#include <vector>

// The orders of the grid's items, worked out on plain values (object IDs and names), so that a large refill can be
// ordered on a worker as well as on the main thread.
namespace gridOrder {

// Reorders the rows as PTItem::compare orders their objects: by the URI paths of their IDs.
void byUriPath(std::vector<qsizetype>& rows, const std::function<const pt::store::ObjectID&(qsizetype row)>& idOf);

// The indexes 0..count-1 in the order of their keys' bytes, ascending or descending; indexes whose keys are equal
// in the order `tie` gives them (negative when the first goes first). Each key is made once.
std::vector<qsizetype> byKey(qsizetype count, const std::function<QByteArray(qsizetype index)>& keyOf, bool ascending,
                             const std::function<int(qsizetype a, qsizetype b)>& tie);

// The items of a refill as rows of one fetch: each one's object ID, name (UTF-8 bytes) and set, the index of its
// set among `setCount` sets (negative for none of them: the row is left out).
struct Rows {
    QVector<pt::store::ObjectID> ids;
    QVector<QVariant> names;
    QVector<qsizetype> sets;
    qsizetype setCount = 0;
};

// The rows of each set (at the set's index): `listed` in the order of their paths, as the grid caches its items;
// `sorted` in the grid's order, by the keys of their names, ties by path (without a key of a name, as listed). The
// names by row, as bytes.
struct Arranged {
    std::vector<std::vector<qsizetype>> listed;
    std::vector<std::vector<qsizetype>> sorted;
    QVector<QByteArray> names;
};

Arranged arrange(Rows rows, const std::function<QByteArray(QByteArray utf8Name)>& keyOfName, bool ascending);

} // namespace gridOrder

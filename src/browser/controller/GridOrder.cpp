#include "browser/controller/GridOrder.h"

#include <algorithm>
#include <array>

namespace gridOrder {

// By a key made once per row: a permanent key's decimal digits compare as its path's do when left-aligned, the
// shorter first where they are equal ("p1" < "p10" < "p9"). Rows come from the store in the order of their keys,
// and keys of one length are then already in the order of their paths: merging the runs of each length keeps the
// sort linear. Unsaved items compare pairwise.
void byUriPath(std::vector<qsizetype>& rows, const std::function<const pt::store::ObjectID&(qsizetype row)>& idOf)
{
    if (rows.empty())
        return;
    struct Keyed {
        quint64 digits;
        int length;
        qsizetype row;
    };
    constexpr int MaxDigits = 19;
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    std::array<size_t, MaxDigits + 1> ofLength{};
    bool inKeyOrder = true;
    qint64 previous = 0;
    const pt::store::EntityDescription* entity = idOf(rows.front()).entity();
    for (qsizetype row : rows) {
        const pt::store::ObjectID& id = idOf(row);
        if (id.entity() != entity || id.isTemporary() || id.primaryKey() <= 0) {
            std::sort(rows.begin(), rows.end(),
                      [&idOf](qsizetype a, qsizetype b) { return idOf(a).compareUriPath(idOf(b)) < 0; });
            return;
        }
        inKeyOrder = inKeyOrder && previous < id.primaryKey();
        previous = id.primaryKey();
        quint64 digits = quint64(id.primaryKey());
        int length = 1;
        for (quint64 rest = digits; rest >= 10; rest /= 10)
            ++length;
        for (int n = length; n < MaxDigits; ++n)
            digits *= 10;
        keyed.push_back({digits, length, row});
        ++ofLength[size_t(length)];
    }
    const auto before = [](const Keyed& a, const Keyed& b) {
        return a.digits != b.digits ? a.digits < b.digits : a.length < b.length;
    };
    if (!inKeyOrder) {
        std::sort(keyed.begin(), keyed.end(), before);
    } else {
        // Runs by length, each in key order, then merged run after run.
        std::array<size_t, MaxDigits + 1> next{};
        for (int length = 1; length <= MaxDigits; ++length)
            next[size_t(length)] = next[size_t(length - 1)] + ofLength[size_t(length - 1)];
        std::vector<Keyed> runs(keyed.size());
        for (const Keyed& k : keyed)
            runs[next[size_t(k.length)]++] = k;
        size_t merged = 0;
        for (int length = 1; length <= MaxDigits; ++length) {
            const size_t end = merged + ofLength[size_t(length)];
            std::inplace_merge(runs.begin(), runs.begin() + qsizetype(merged), runs.begin() + qsizetype(end), before);
            merged = end;
        }
        keyed = std::move(runs);
    }
    for (size_t i = 0; i < keyed.size(); ++i)
        rows[i] = keyed[i].row;
}

// Keys are compared by their first sixteen bytes before the rest: a large section sorts without converting names
// at every comparison, and most comparisons read no key from the heap, also among names that share a long
// beginning ("icon-arrow-..."). Only keys longer than sixteen bytes are kept: two keys whose padded beginnings are
// equal, one of them no longer than that, differ by length alone, the shorter being the other's beginning.
std::vector<qsizetype> byKey(qsizetype count, const std::function<QByteArray(qsizetype index)>& keyOf, bool ascending,
                             const std::function<int(qsizetype a, qsizetype b)>& tie)
{
    constexpr qsizetype PrefixBytes = 16;
    struct Entry {
        quint64 head;
        quint64 tail;
        qsizetype index;
        qsizetype length;
    };
    std::vector<QByteArray> longKeys(static_cast<size_t>(count));
    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        QByteArray key = keyOf(i);
        // Big-endian and padded with zero bytes, the prefixes order as the keys' bytes do.
        const auto prefix = [&key](qsizetype from) {
            quint64 bytes = 0;
            for (qsizetype b = from; b < from + 8; ++b)
                bytes = bytes << 8 | (b < key.size() ? quint8(key[b]) : 0);
            return bytes;
        };
        entries.push_back({prefix(0), prefix(8), i, key.size()});
        if (key.size() > PrefixBytes)
            longKeys[size_t(i)] = std::move(key);
    }
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.head != b.head)
            return ascending ? a.head < b.head : a.head > b.head;
        if (a.tail != b.tail)
            return ascending ? a.tail < b.tail : a.tail > b.tail;
        int order = 0;
        if (a.length > PrefixBytes && b.length > PrefixBytes)
            order = longKeys[size_t(a.index)].compare(longKeys[size_t(b.index)]);
        else if (a.length != b.length)
            order = a.length < b.length ? -1 : 1;
        if (order != 0)
            return ascending ? order < 0 : order > 0;
        return tie(a.index, b.index) < 0;
    });
    std::vector<qsizetype> indexes;
    indexes.reserve(entries.size());
    for (const Entry& entry : entries)
        indexes.push_back(entry.index);
    return indexes;
}

Arranged arrange(Rows rows, const std::function<QByteArray(QByteArray utf8Name)>& keyOfName, bool ascending)
{
    Arranged arranged;
    arranged.listed.resize(size_t(rows.setCount));
    arranged.sorted.resize(size_t(rows.setCount));
    for (qsizetype row = 0; row < rows.sets.size(); ++row)
        if (rows.sets[row] >= 0)
            arranged.listed[size_t(rows.sets[row])].push_back(row);
    arranged.names.reserve(rows.names.size());
    for (const QVariant& name : std::as_const(rows.names))
        arranged.names.append(name.toByteArray());
    rows.names.clear();
    // Read only: the IDs may be shared with the thread that makes their objects, and a write would copy them all.
    const auto idOf = [&rows](qsizetype row) -> const pt::store::ObjectID& { return rows.ids.at(row); };
    for (size_t set = 0; set < arranged.listed.size(); ++set) {
        std::vector<qsizetype>& listed = arranged.listed[set];
        byUriPath(listed, idOf);
        if (!keyOfName) {
            arranged.sorted[set] = listed;
            continue;
        }
        const std::vector<qsizetype> order = byKey(
            qsizetype(listed.size()), [&](qsizetype i) { return keyOfName(arranged.names[listed[size_t(i)]]); },
            ascending, [&](qsizetype a, qsizetype b) { return idOf(listed[size_t(a)]).compareUriPath(idOf(listed[size_t(b)])); });
        std::vector<qsizetype>& sorted = arranged.sorted[set];
        sorted.reserve(order.size());
        for (qsizetype i : order)
            sorted.push_back(listed[size_t(i)]);
    }
    return arranged;
}

} // namespace gridOrder

#pragma once

#include <QVarLengthArray>
#include <QtGlobal>

namespace pt::store {

// The stored key each changed to-one relationship had before its first change, by relationship. An object has a
// few relationships, so the entries live inline and are found by a short scan: changing a relationship of many
// objects (a removal of thousands of items) allocates nothing per object.
class OriginalKeys {
public:
    struct Entry {
        int relationship;
        qint64 key;
    };

    bool contains(int relationship) const { return indexOf(relationship) >= 0; }
    bool isEmpty() const { return entries_.isEmpty(); }
    void clear() { entries_.clear(); }
    // Records the key unless the relationship has one already.
    void insert(int relationship, qint64 key)
    {
        if (!contains(relationship))
            entries_.append({relationship, key});
    }
    // Replaces the key of a relationship that has one.
    void replace(int relationship, qint64 key)
    {
        if (const qsizetype i = indexOf(relationship); i >= 0)
            entries_[i].key = key;
    }
    void remove(int relationship)
    {
        if (const qsizetype i = indexOf(relationship); i >= 0)
            entries_.remove(i);
    }
    const Entry* begin() const { return entries_.cbegin(); }
    const Entry* end() const { return entries_.cend(); }

private:
    qsizetype indexOf(int relationship) const
    {
        for (qsizetype i = 0; i < entries_.size(); ++i)
            if (entries_[i].relationship == relationship)
                return i;
        return -1;
    }

    QVarLengthArray<Entry, 4> entries_;
};

} // namespace pt::store

#pragma once

#include <QHash>
#include <QVector>

namespace pt::store {

class ManagedObject;

// The loaded members of one to-many relationship, in order, each once. A hash of positions beside the list
// answers whether an object is a member, and a leaving member leaves a hole closed at the next read, so that
// building or emptying a set of n items takes n steps rather than n^2.
class MemberList {
public:
    MemberList() = default;
    explicit MemberList(const QVector<ManagedObject*>& members);

    // Adds the member at the end unless it is listed already; answers whether it was added.
    bool append(ManagedObject* member);
    // Answers whether the member was listed.
    bool remove(ManagedObject* member);
    bool contains(ManagedObject* member) const { return positions_.contains(member); }
    // The members in order; shared with the list until it next changes.
    QVector<ManagedObject*> members() const;

private:
    void compact() const;

    // Null where a member left, until the next compaction.
    mutable QVector<ManagedObject*> slots_;
    mutable QHash<ManagedObject*, qsizetype> positions_;
    mutable qsizetype holes_ = 0;
};

} // namespace pt::store

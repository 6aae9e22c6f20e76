/*
 * Keeps one to-many list in insertion order, with a hash from each member to its slot. A removal
 * leaves a null hole, except at the end. compact closes the holes when they pass half the slots,
 * or when members() is read, and renumbers the hash as it goes.
 */
#include "platform/store/MemberList.h"

namespace pt::store {

MemberList::MemberList(const QVector<ManagedObject*>& members)
{
    slots_.reserve(members.size());
    positions_.reserve(members.size());
    for (ManagedObject* member : members)
        append(member);
}

bool MemberList::append(ManagedObject* member)
{
    if (positions_.contains(member))
        return false;
    positions_.insert(member, slots_.size());
    slots_.append(member);
    return true;
}

bool MemberList::remove(ManagedObject* member)
{
    const auto found = positions_.constFind(member);
    if (found == positions_.cend())
        return false;
    const qsizetype position = *found;
    positions_.erase(found);
    // Removing the last slot leaves no hole. Example: [a, null, b] minus b trims to [a], and
    // holes_ goes back down.
    if (position == slots_.size() - 1) {
        slots_.removeLast();
        // Holes left before it now end the list.
        while (!slots_.isEmpty() && !slots_.constLast()) {
            slots_.removeLast();
            --holes_;
        }
        return true;
    }
    slots_[position] = nullptr;
    ++holes_;
    // Holes never outnumber members for long, whether or not the list is read.
    if (holes_ > slots_.size() / 2)
        compact();
    return true;
}

QVector<ManagedObject*> MemberList::members() const
{
    if (holes_ > 0)
        compact();
    return slots_;
}

// Shifts members down over the holes, in order, and rewrites each position. Example: [a, null, c]
// becomes [a, c], with c at 1.
void MemberList::compact() const
{
    qsizetype kept = 0;
    for (qsizetype i = 0; i < slots_.size(); ++i) {
        if (ManagedObject* member = slots_.at(i)) {
            positions_[member] = kept;
            slots_[kept++] = member;
        }
    }
    slots_.resize(kept);
    holes_ = 0;
}

} // namespace pt::store

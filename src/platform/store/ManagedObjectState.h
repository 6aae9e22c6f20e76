#pragma once

#include "platform/store/ManagedObject.h"
#include "platform/store/MemberList.h"
#include "platform/store/OriginalKeys.h"

#include <QHash>
#include <QVarLengthArray>

#include <optional>
#include <vector>

namespace pt::store {

// What an object holds beyond its identity. Made when the object is first loaded, inserted, changed or observed;
// a fault's never is, so a long fetch of faults costs little more than their IDs. Once made it stays, empty of
// values again while the object is a fault: a refreshed fault is still listed under the targets it had.
struct ManagedObject::State {
    explicit State(const EntityDescription& entity) { targets.resize(entity.relationships().size(), nullptr); }

    qint64 opt = 0;
    QVector<QVariant> values; // empty until the object is first loaded
    QVarLengthArray<ManagedObject*, 4> targets; // by relationship, inline as there are few
    // By relationship; empty until the first to-many is loaded, as most objects never load one.
    std::vector<std::optional<MemberList>> members;
    QHash<int, QVariant> originalValues;
    OriginalKeys originalKeys;
    std::vector<std::shared_ptr<KeyObserver>> observers;
};

} // namespace pt::store

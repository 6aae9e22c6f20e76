#pragma once

#include "platform/store/ChangeSet.h"

#include <QVector>

#include <array>
#include <memory>
#include <optional>

namespace pt::store {

// The changes that children saved into a context and that its own save has not yet written, as its children see
// them. A root's write takes what was pushed until then and writes it without holding up its children: they push
// on meanwhile, and see what is being written over the store's rows until the store holds it. Not thread-safe: the
// context guards it.
class PushedChanges {
public:
    // A child's saved changes.
    void add(ChangeSet&& changes);
    // Everything pushed until now, for one write; it stays in view until endWrite.
    std::shared_ptr<const ChangeSet> beginWrite();
    // The write ended: its changes are in the store, or (not written) they stay pushed under those that came since.
    void endWrite(bool written);

    bool isEmpty() const { return pending_.isEmpty() && (!writing_ || writing_->isEmpty()); }
    bool touches(const EntityDescription* entity) const;
    bool contains(const ObjectID& id) const { return pending_.find(id) || (writing_ && writing_->find(id)); }
    // Whether the changes alone tell the object's row, stored or not: it was inserted or deleted.
    bool decides(const ObjectID& id) const;
    // Puts the object's changes over its row as stored (none when there is none); none when it was deleted.
    void applyTo(const ObjectID& id, std::optional<StoreRow>& row) const;
    // The objects of the entity with changes, each once.
    QVector<ObjectID> objectsOf(const EntityDescription* entity) const;

private:
    // Oldest first; the first is null while no write runs.
    std::array<const ChangeSet*, 2> layers() const { return {writing_.get(), &pending_}; }

    ChangeSet pending_;
    std::shared_ptr<const ChangeSet> writing_;
};

} // namespace pt::store

#include "platform/store/PushedChanges.h"

#include <QSet>

namespace pt::store {

std::shared_ptr<const ChangeSet> PushedChanges::beginWrite()
{
    Q_ASSERT(!writing_);
    writing_ = std::make_shared<const ChangeSet>(std::move(pending_));
    pending_.clear();
    return writing_;
}

void PushedChanges::add(ChangeSet&& changes)
{
    // Nothing left to fold into (a write took what was there): the set is taken as it is.
    if (pending_.isEmpty()) {
        pending_ = std::move(changes);
        return;
    }
    pending_.reserve(pending_.entries().size() + changes.entries().size());
    for (const ChangeEntry& entry : changes.entries())
        pending_.add(entry);
}

void PushedChanges::endWrite(bool written)
{
    if (!written && writing_) {
        // Folded as if pushed in that order: a delete pushed meanwhile cancels an insert the write did not store.
        ChangeSet kept = *writing_;
        for (const ChangeEntry& entry : pending_.entries())
            kept.add(entry);
        pending_ = std::move(kept);
    }
    writing_.reset();
}

bool PushedChanges::touches(const EntityDescription* entity) const
{
    return pending_.touches(entity) || (writing_ && writing_->touches(entity));
}

bool PushedChanges::decides(const ObjectID& id) const
{
    for (const ChangeSet* layer : layers())
        if (const ChangeEntry* entry = layer ? layer->find(id) : nullptr; entry && entry->kind != ChangeEntry::Kind::Update)
            return true;
    return false;
}

void PushedChanges::applyTo(const ObjectID& id, std::optional<StoreRow>& row) const
{
    for (const ChangeSet* layer : layers()) {
        const ChangeEntry* entry = layer ? layer->find(id) : nullptr;
        if (!entry)
            continue;
        if (entry->kind == ChangeEntry::Kind::Delete)
            row.reset();
        else if (entry->kind == ChangeEntry::Kind::Insert)
            row = entry->values;
        // An update shows over the row as stored now; a row deleted meanwhile stays deleted.
        else if (row)
            entry->applyTo(*row);
    }
}

QVector<ObjectID> PushedChanges::objectsOf(const EntityDescription* entity) const
{
    QVector<ObjectID> ids;
    QSet<ObjectID> seen;
    for (const ChangeSet* layer : layers()) {
        if (!layer || !layer->touches(entity))
            continue;
        for (const ChangeEntry& entry : layer->entries())
            if (entry.id.entity() == entity && !seen.contains(entry.id)) {
                seen.insert(entry.id);
                ids.append(entry.id);
            }
    }
    return ids;
}

} // namespace pt::store

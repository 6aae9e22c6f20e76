/*
 * Implements the object side of the store: state made on first need, faults fired through the
 * owning context, and edits that keep the inverse to-many lists consistent. Readers call fulfil
 * first, so a fault gets its row from the context before it answers. Attribute and to-one writes
 * go through setAttribute or setTarget. These ask the context whether changes are accepted, record
 * the original value or key, mark the object changed and tell key observers. changedValues,
 * currentRow and committedRow turn that recorded state into what the context saves. The context
 * drives load, makeFault and clearChanges.
 */
#include "platform/store/ManagedObject.h"

#include "platform/runtime/Logging.h"
#include "platform/store/ManagedObjectState.h"
#include "platform/store/ObjectContext.h"

#include <QDateTime>

#include <algorithm>

namespace pt::store {

ManagedObject::ManagedObject() = default;
ManagedObject::~ManagedObject() = default;

// Targets start null, one per relationship of the entity; once made the block is never dropped, so
// later calls return the same one.
ManagedObject::State& ManagedObject::state()
{
    if (!state_)
        state_ = std::make_unique<State>(entity());
    return *state_;
}

ManagedObject* ManagedObject::target(int relationship) const
{
    return state_ ? state_->targets[relationship] : nullptr;
}

// A missing key stops debug builds at the assertion; with assertions compiled out, the negative
// index goes back to the caller unchanged.
int ManagedObject::attributeOrDie(const QString& key) const
{
    const int index = entity().attributeIndex(key);
    Q_ASSERT_X(index >= 0, "ManagedObject", qPrintable(entity().name() + QStringLiteral(" has no attribute ") + key));
    return index;
}

int ManagedObject::relationshipOrDie(const QString& key) const
{
    const int index = entity().relationshipIndex(key);
    Q_ASSERT_X(index >= 0, "ManagedObject", qPrintable(entity().name() + QStringLiteral(" has no relationship ") + key));
    return index;
}

// Only a fault costs anything: the context reads and loads its row, or marks it deleted. The
// const_cast lets const readers such as value() fire it.
bool ManagedObject::fulfil() const
{
    if (fault_)
        return context_->fireFault(const_cast<ManagedObject*>(this));
    return true;
}

// Inserted and deleted objects are reported through their own lists, and an object without state
// was never changed, so all three answer false.
bool ManagedObject::isUpdated() const
{
    if (inserted_ || deleted_ || !state_)
        return false;
    // An attribute counts only while its value differs from the recorded original, so setting it
    // back to the original undoes the update.
    for (auto it = state_->originalValues.cbegin(); it != state_->originalValues.cend(); ++it)
        if (state_->values[it.key()] != it.value())
            return true;
    // A to-one counts as changed when the current target's key differs from the original (0 for
    // none), or when the target still has a temporary ID whose key is not known yet. Example:
    // original 7, now a target with permanent key 7: unchanged.
    for (const OriginalKeys::Entry& original : state_->originalKeys) {
        const ManagedObject* target = state_->targets[original.relationship];
        if ((target ? target->id_.primaryKey() : 0) != original.key || (target && target->id_.isTemporary()))
            return true;
    }
    return false;
}

// The result of fulfil is ignored: a vanished row leaves empty values, so an invalid QVariant
// comes back, as it does for an index past the values.
QVariant ManagedObject::attributeValue(int attribute) const
{
    fulfil();
    return state_ ? state_->values.value(attribute) : QVariant();
}

// Serves predicates through ValueSource; a null ObjectID stands for no target.
ObjectID ManagedObject::targetID(int relationship) const
{
    fulfil();
    const ManagedObject* target = state_ ? state_->targets.value(relationship) : nullptr;
    return target ? target->id_ : ObjectID();
}

QVariant ManagedObject::value(const QString& key) const
{
    return attributeValue(attributeOrDie(key));
}

QVariant ManagedObject::primitiveValue(const QString& key) const
{
    return value(key);
}

// The index is resolved before the fault fires, so a bad key asserts without a store read. The
// fault fires before setAttribute so that the recorded original is the stored value and not an
// empty one.
void ManagedObject::setValue(const QString& key, const QVariant& value)
{
    const int index = attributeOrDie(key);
    fulfil();
    setAttribute(index, value, true);
}

void ManagedObject::setPrimitiveValue(const QString& key, const QVariant& value)
{
    const int index = attributeOrDie(key);
    fulfil();
    setAttribute(index, value, false);
}

void ManagedObject::willChangeValue(const QString&)
{
    // Observers are told after the change; nothing is kept from before it.
}

// Lets a caller that changed primitive values announce the change by key, reaching the observers
// that setPrimitiveValue skipped.
void ManagedObject::didChangeValue(const QString& key)
{
    notify(key);
}

// Brings an incoming value to the one type its attribute stores, so that the equality checks in
// setAttribute and isUpdated compare like with like. Invalid and null both become an invalid
// QVariant. Example: for an Int64 attribute, the string "42" becomes qlonglong 42. A Date is
// always converted to UTC, even when its type already matches.
QVariant ManagedObject::normalized(int attribute, QVariant value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    // Indexed by the attribute type's enum value: the meta-type in which each type's values are
    // kept.
    static const int stored[] = {QMetaType::QString, QMetaType::LongLong, QMetaType::Double, QMetaType::QDateTime,
                                 QMetaType::Bool};
    const AttributeType type = entity().attributes()[attribute].type;
    if (value.typeId() == stored[int(type)] && type != AttributeType::Date)
        return value;
    switch (type) {
    case AttributeType::String:
        return value.toString();
    case AttributeType::Int64:
        return qlonglong(value.toLongLong());
    case AttributeType::Double:
        return value.toDouble();
    case AttributeType::Date:
        return value.toDateTime().toUTC();
    case AttributeType::Bool:
        return value.toBool();
    }
    // Reached only for a type outside the switch; the value is dropped.
    return {};
}

void ManagedObject::setAttribute(int attribute, QVariant value, bool notifyObservers)
{
    State& state = this->state();
    value = normalized(attribute, std::move(value));
    // Setting what is there is no change, even where changes are refused.
    if (state.values[attribute] == value && state.values[attribute].isValid() == value.isValid())
        return;
    // A refused change leaves the value as it was; takesChange has already flagged the refusal, so
    // the next save fails.
    if (!context_->takesChange())
        return;
    // Only the first change after a load or save records the original, so later edits still
    // compare with the stored value. An inserted object has no stored value to keep.
    if (!inserted_ && !state.originalValues.contains(attribute))
        state.originalValues.insert(attribute, state.values[attribute]);
    state.values[attribute] = std::move(value);
    // The context lists the object as updated unless it is inserted or deleted.
    context_->markChanged(this);
    if (notifyObservers)
        notify(entity().attributes()[attribute].name);
}

// Valid only for relationships with a column; to-many sides go through toMany.
ManagedObject* ManagedObject::toOne(const QString& key) const
{
    const int index = relationshipOrDie(key);
    Q_ASSERT(entity().relationships()[index].hasColumn());
    fulfil();
    return target(index);
}

void ManagedObject::setToOne(const QString& key, ManagedObject* target)
{
    const int index = relationshipOrDie(key);
    Q_ASSERT(entity().relationships()[index].hasColumn());
    Q_ASSERT(!target || (target->context_ == context_ && &target->entity() == entity().target(index)));
    fulfil();
    // Refusal is asked only when the target really changes, so setting the same target again is
    // not counted as refused.
    if (this->target(index) != target && !context_->takesChange())
        return;
    setTarget(index, target, true);
}

// Passes the old key to originalKeys, using 0 for no target or for a target with a temporary ID,
// as neither has a stored key. It then moves this object from the old target's loaded inverse list
// to the new one's, so no reload is needed. Lists not yet loaded are left alone and are built when
// first used.
void ManagedObject::setTarget(int relationship, ManagedObject* target, bool notifyObservers)
{
    ManagedObject* old = this->target(relationship);
    if (old == target)
        return;
    State& state = this->state();
    if (!inserted_)
        state.originalKeys.insert(relationship, old && !old->id_.isTemporary() ? old->id_.primaryKey() : 0);
    state.targets[relationship] = target;
    const int inverse = entity().inverseIndex(relationship);
    const QString& inverseKey = entity().target(relationship)->relationships()[inverse].name;
    if (MemberList* members = old ? old->loadedMembers(inverse) : nullptr) {
        members->remove(this);
        if (notifyObservers)
            old->notify(inverseKey);
    }
    // append answers false for an object already listed, so the new target's observers hear only
    // of a real join.
    if (MemberList* members = target ? target->loadedMembers(inverse) : nullptr; members && members->append(this)) {
        if (notifyObservers)
            target->notify(inverseKey);
    }
    context_->markChanged(this);
    if (notifyObservers)
        notify(entity().relationships()[relationship].name);
}

// The members are loaded through the context on first use. If that load fails, the list stays
// unloaded, an empty vector comes back, and the next call tries again.
QVector<ManagedObject*> ManagedObject::toMany(const QString& key) const
{
    const int index = relationshipOrDie(key);
    Q_ASSERT(entity().relationships()[index].toMany);
    auto* self = const_cast<ManagedObject*>(this);
    if (!self->loadedMembers(index))
        context_->loadMembers(self, index);
    const MemberList* members = self->loadedMembers(index);
    return members ? members->members() : QVector<ManagedObject*>();
}

// Only the member's inverse to-one is edited; setTarget then appends the member to this object's
// loaded list.
void ManagedObject::addTo(const QString& key, ManagedObject* member)
{
    const int index = relationshipOrDie(key);
    member->setToOne(entity().target(index)->relationships()[entity().inverseIndex(index)].name, this);
}

// The inverse is cleared only while it still points here, so removing a member that has moved to
// another owner does nothing.
void ManagedObject::removeFrom(const QString& key, ManagedObject* member)
{
    const int index = relationshipOrDie(key);
    const QString inverse = entity().target(index)->relationships()[entity().inverseIndex(index)].name;
    if (member->toOne(inverse) == this)
        member->setToOne(inverse, nullptr);
}

QVariantMap ManagedObject::changedValues() const
{
    QVariantMap changed;
    if (!state_)
        return changed;
    const State& state = *state_;
    // For an inserted object everything is new: every set attribute and every non-null target is
    // reported.
    if (inserted_) {
        for (int i = 0; i < state.values.size(); ++i)
            if (state.values[i].isValid())
                changed.insert(entity().attributes()[i].name, state.values[i]);
        for (int i = 0; i < state.targets.size(); ++i)
            if (state.targets[i])
                changed.insert(entity().relationships()[i].name, QVariant::fromValue(state.targets[i]));
        return changed;
    }
    // Otherwise only entries whose current value or target key differs from the recorded original.
    // Unlike in isUpdated, a target's temporary ID is not a change in itself.
    for (auto it = state.originalValues.cbegin(); it != state.originalValues.cend(); ++it)
        if (state.values[it.key()] != it.value())
            changed.insert(entity().attributes()[it.key()].name, state.values[it.key()]);
    for (const OriginalKeys::Entry& original : state.originalKeys) {
        ManagedObject* target = state.targets[original.relationship];
        if ((target ? target->id_.primaryKey() : 0) != original.key)
            changed.insert(entity().relationships()[original.relationship].name, QVariant::fromValue(target));
    }
    return changed;
}

// Replaces values and targets wholesale from the row and clears the fault flag. Recorded originals
// and loaded member lists are left as they were.
void ManagedObject::load(const StoreRow& row)
{
    State& state = this->state();
    state.opt = row.opt;
    // Shares the row's values until the first edit; a resize to the same size would copy them at once.
    state.values = row.values;
    // A row with more or fewer values than the entity has attributes is fitted to it; missing
    // values become invalid.
    if (state.values.size() != entity().attributes().size())
        state.values.resize(entity().attributes().size());
    for (int i = 0; i < entity().relationships().size(); ++i) {
        // Key 0 means no target. Other keys resolve through the context, which registers a fault
        // for a stored target it does not know yet.
        state.targets[i] = targetWithKey(i, row.keys.value(i));
    }
    fault_ = false;
}

// Drops values, recorded changes and loaded member lists, but keeps targets and observers. The
// object thus stays in its owners' lists, and its observers stay on through a refresh.
void ManagedObject::makeFault()
{
    fault_ = true;
    if (!state_)
        return;
    clearChanges();
    state_->values.fill(QVariant());
    state_->members.clear();
}

void ManagedObject::clearChanges()
{
    if (!state_)
        return;
    state_->originalValues.clear();
    state_->originalKeys.clear();
}

// members is empty until setMembers sizes it, and each slot stays empty until its relationship is
// loaded; both cases read as not loaded.
MemberList* ManagedObject::loadedMembers(int relationship)
{
    const auto index = size_t(relationship);
    if (!state_ || index >= state_->members.size() || !state_->members[index])
        return nullptr;
    return &*state_->members[index];
}

// Sized to all relationships on first use, so later calls index the vector directly.
void ManagedObject::setMembers(int relationship, MemberList members)
{
    State& state = this->state();
    if (state.members.empty())
        state.members.resize(size_t(entity().relationships().size()));
    state.members[size_t(relationship)] = std::move(members);
}

// Key 0 means no target; objectWithID answers null for an ID not stored in this context's store.
ManagedObject* ManagedObject::targetWithKey(int relationship, qint64 key) const
{
    return key ? context_->objectWithID(context_->coordinator()->idFor(entity().target(relationship), key)) : nullptr;
}

// A missing target gives key 0. save obtains permanent IDs for inserted objects before building
// rows, so inserted targets have stored keys by then.
StoreRow ManagedObject::currentRow() const
{
    StoreRow row;
    if (!state_)
        return row;
    row.opt = state_->opt;
    row.values = state_->values;
    row.keys.resize(state_->targets.size(), 0);
    for (int i = 0; i < state_->targets.size(); ++i)
        if (state_->targets[i])
            row.keys[i] = state_->targets[i]->id_.primaryKey();
    return row;
}

// Starts from the current row and puts back every recorded original, giving the row as it was
// read. Example: a value changed from 3 to 5 appears here as 3.
StoreRow ManagedObject::committedRow() const
{
    StoreRow row = currentRow();
    if (!state_)
        return row;
    for (auto it = state_->originalValues.cbegin(); it != state_->originalValues.cend(); ++it)
        row.values[it.key()] = it.value();
    for (const OriginalKeys::Entry& original : state_->originalKeys)
        row.keys[original.relationship] = original.key;
    return row;
}

// Inactive observers are pruned first. The loop runs over a copy, so a callback that adds
// observers cannot invalidate it. Each observer is checked again, in case an earlier callback
// deactivated it.
void ManagedObject::notify(const QString& key)
{
    if (!state_ || state_->observers.empty())
        return;
    auto& observers = state_->observers;
    std::erase_if(observers, [](const auto& observer) { return !observer->active; });
    const auto current = observers;
    for (const auto& observer : current)
        if (observer->active && observer->key == key)
            observer->callback(this, key);
}

} // namespace pt::store

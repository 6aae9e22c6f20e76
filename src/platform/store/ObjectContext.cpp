/*
 * Implements a context: it owns the objects registered by ID and tracks the inserted, updated and
 * deleted ones, turning them into change sets on save. A root context reads from and writes to the
 * store coordinator. A child reads through its parent's view, and saves by pushing its changes
 * into that parent. The parent's view lays what children pushed, guarded by pushedMutex_, over its
 * own reads. Fetches, counts and value reads use the rows read directly when no unsaved changes
 * touch the entity, and evaluate objects or overlaid rows otherwise. mergeChanges applies another
 * context's DidSave to loaded objects and their member lists, and save and merge observers are
 * told.
 */
#include "platform/store/ObjectContext.h"

#include "platform/runtime/Logging.h"
#include "platform/store/KeyBatches.h"
#include "platform/store/ManagedObjectState.h"
#include "platform/store/StoreError.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace pt::store {

// A save or merge observer; inactive ones are pruned at the next notification.
struct ObjectContext::SaveObserver : ObservationToken::Record {
    DidSaveCallback callback;
};

// A row that a child pushed, seen through the predicate interface.
class ObjectContext::RowSource : public ValueSource {
public:
    // Holds references only, so it must not outlive the row, ID and coordinator it is given;
    // withPushedChanges uses each one for a single evaluation.
    RowSource(const EntityDescription& entity, const StoreRow& row, const ObjectID& self, const StoreCoordinator& store)
        : entity_(entity), row_(row), self_(self), store_(store)
    {
    }
    ObjectID selfID() const override { return self_; }
    QVariant attributeValue(int attribute) const override { return row_.values.value(attribute); }
    // Key 0 means no target and gives a null ID.
    ObjectID targetID(int relationship) const override
    {
        const qint64 key = row_.keys.value(relationship);
        return key ? store_.idFor(entity_.target(relationship), key) : ObjectID();
    }

private:
    const EntityDescription& entity_;
    const StoreRow& row_;
    const ObjectID& self_;
    const StoreCoordinator& store_;
};

namespace {

// The name, on the target entity, of the inverse relationship, e.g. the to-one through which a
// to-many's members point back.
QString inverseName(const EntityDescription& entity, int relationship)
{
    return entity.target(relationship)->relationships()[entity.inverseIndex(relationship)].name;
}

// Stored objects come first, by ascending primary key, then objects with temporary IDs in their
// given order, which stable_sort keeps.
void sortByKey(QVector<ManagedObject*>& objects)
{
    std::stable_sort(objects.begin(), objects.end(), [](const ManagedObject* a, const ManagedObject* b) {
        const bool ta = a->objectID().isTemporary();
        const bool tb = b->objectID().isTemporary();
        // When exactly one side is temporary, a goes first only if b is the temporary one.
        if (ta != tb)
            return tb;
        return a->objectID().primaryKey() < b->objectID().primaryKey();
    });
}

// Three-way comparison for sorting. Invalid values sort before all others; strings compare with
// the requested case sensitivity; other types use QVariant::compare, where an unordered pair
// counts as equal. Example: invalid against 5 gives -1.
int compareValues(const QVariant& a, const QVariant& b, SortDescriptor::Comparison comparison)
{
    const bool nullA = !a.isValid();
    const bool nullB = !b.isValid();
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    if (a.typeId() == QMetaType::QString)
        return QString::compare(a.toString(), b.toString(),
                                comparison == SortDescriptor::Comparison::CaseInsensitive ? Qt::CaseInsensitive
                                                                                          : Qt::CaseSensitive);
    const auto order = QVariant::compare(a, b);
    return order == QPartialOrdering::Less ? -1 : (order == QPartialOrdering::Greater ? 1 : 0);
}

} // namespace

// Only a private-queue context owns a serial queue; a main-queue context uses the main queue, and
// a confinement context runs on its caller.
ObjectContext::ObjectContext(Kind kind, std::shared_ptr<StoreCoordinator> coordinator)
    : kind_(kind)
    , coordinator_(std::move(coordinator))
{
    if (kind_ == Kind::PrivateQueue)
        queue_ = DispatchQueue::serial(QStringLiteral("pt.store.context"));
}

// A child shares its parent's coordinator, but its reads and saves go through the parent.
ObjectContext::ObjectContext(Kind kind, std::shared_ptr<ObjectContext> parent)
    : ObjectContext(kind, parent->coordinator_)
{
    parent_ = std::move(parent);
}

ObjectContext::~ObjectContext() = default;

// Confinement runs the work at once on the calling thread; the queued kinds return before it runs.
void ObjectContext::perform(std::function<void()> work)
{
    switch (kind_) {
    case Kind::MainQueue:
        DispatchQueue::main().async(std::move(work));
        return;
    case Kind::PrivateQueue:
        queue_.async(std::move(work));
        return;
    case Kind::Confinement:
        work();
        return;
    }
}

// Blocks until the work has run on the context's queue; confinement runs it inline.
void ObjectContext::performAndWait(const std::function<void()>& work)
{
    switch (kind_) {
    case Kind::MainQueue:
        DispatchQueue::main().sync(work);
        return;
    case Kind::PrivateQueue:
        queue_.sync(work);
        return;
    case Kind::Confinement:
        work();
        return;
    }
}

// Only a main-queue context is checked, and only while an application object exists.
void ObjectContext::checkThread() const
{
    Q_ASSERT_X(kind_ != Kind::MainQueue || !QCoreApplication::instance()
                   || QThread::currentThread() == QCoreApplication::instance()->thread(),
               "ObjectContext", "a main-queue context used off the main thread");
}

// Every edit asks here. A refusal sets refusedChange_, which makes the next save fail with
// StoreReadOnly, and calls the refusal handler if one is set.
bool ObjectContext::takesChange()
{
    if (acceptsChanges())
        return true;
    refusedChange_ = true;
    if (refusalHandler_)
        refusalHandler_();
    return false;
}

const EntityDescription* ObjectContext::entityNamed(const QString& name) const
{
    checkThread();
    return coordinator_->model().entity(name);
}

// The entity makes the instance, which is then bound to this context and ID; it is not registered
// yet.
std::unique_ptr<ManagedObject> ObjectContext::makeObject(const ObjectID& id)
{
    std::unique_ptr<ManagedObject> object = id.entity()->instantiate();
    object->context_ = this;
    object->id_ = id;
    return object;
}

// objects_ takes ownership; the caller gets a pointer that the context keeps owning.
ManagedObject* ObjectContext::registerObject(const ObjectID& id)
{
    std::unique_ptr<ManagedObject> object = makeObject(id);
    ManagedObject* raw = object.get();
    objects_.add(id, std::move(object));
    return raw;
}

ManagedObject* ObjectContext::storedObject(const ObjectID& id)
{
    Q_ASSERT(!id.isTemporary());
    // One look-up: a long fetch registers most of its objects here.
    return objects_.findOrAdd(id, [&] { return makeObject(id); });
}

ManagedObject* ObjectContext::insert(const QString& entityName)
{
    const EntityDescription* entity = entityNamed(entityName);
    Q_ASSERT_X(entity, "ObjectContext::insert", qPrintable(entityName));
    if (!entity)
        return nullptr;
    if (!takesChange()) {
        // Callers fill in what they insert; here that goes nowhere.
        std::unique_ptr<ManagedObject> refused = makeObject(ObjectID::temporary(entity));
        // Kept alive in tombstones_, so the caller's pointer stays valid. Marked deleted, it is in
        // no change list, and takesChange refuses each later set on it again.
        refused->state().values.resize(entity->attributes().size());
        refused->fault_ = false;
        refused->deleted_ = true;
        tombstones_.push_back(std::move(refused));
        return tombstones_.back().get();
    }
    // The object holds a temporary ID until save obtains a permanent one, and its values start
    // invalid. Every to-many is marked loaded and empty, so toMany never queries the store for it.
    ManagedObject* object = registerObject(ObjectID::temporary(entity));
    object->state().values.resize(entity->attributes().size());
    object->fault_ = false;
    object->inserted_ = true;
    // A new object has no members anywhere yet.
    for (int i = 0; i < entity->relationships().size(); ++i)
        if (entity->relationships()[i].toMany)
            object->setMembers(i, MemberList());
    inserted_.push_back(object);
    return object;
}

// A temporary ID of an object saved since maps to its permanent ID, so callers holding the old ID
// still find it.
ManagedObject* ObjectContext::registeredObject(const ObjectID& id) const
{
    const ObjectID key = id.isTemporary() ? permanentIDs_.value(id, id) : id;
    return objects_.find(key);
}

// Answers a registered object, or registers an unread fault for a stored ID of this store and
// model. An unsaved or foreign ID gives null.
ManagedObject* ObjectContext::objectWithID(const ObjectID& id)
{
    if (id.isNull())
        return nullptr;
    if (ManagedObject* object = registeredObject(id))
        return object;
    if (!isStored(id))
        return nullptr;
    return registerObject(id);
}

// Requires a non-null, permanent ID from this coordinator's store and model.
bool ObjectContext::isStored(const ObjectID& id) const
{
    return !id.isNull() && !id.isTemporary() && id.storeUuid() == coordinator_->storeUuid()
        && id.entity()->model() == &coordinator_->model();
}

// Reads the row now; answers null when the object is deleted here or its row no longer exists.
ManagedObject* ObjectContext::existingObjectWithID(const ObjectID& id)
{
    ManagedObject* object = objectWithID(id);
    if (!object || object->deleted_)
        return nullptr;
    if (!object->fulfil())
        return nullptr;
    return object;
}

bool ObjectContext::fireFault(ManagedObject* object)
{
    auto row = readRow(object->id_);
    // readRow answers a Result holding an optional: an error means the read failed, and an empty
    // optional means the row is gone.
    if (row && *row) {
        object->load(**row);
        return true;
    }
    if (!row)
        qCWarning(lcStore) << "cannot read" << object->id_.uriString() << row.error().toString();
    else
        qCWarning(lcStore) << object->id_.uriString() << "no longer exists";
    // A row that is gone reads as an empty, deleted object rather than failing again at every access.
    object->state().values.resize(object->entity().attributes().size());
    object->fault_ = false;
    // Only a row known to be gone marks the object deleted; after a read error it stays live, with
    // empty values.
    if (row)
        object->deleted_ = true;
    return false;
}

// Fetches, with values, the target objects whose inverse to-one points at the owner, and stores
// them in key order. A failed fetch is logged and leaves the list unloaded, so toMany tries again.
void ObjectContext::loadMembers(ManagedObject* owner, int relationship)
{
    const EntityDescription& entity = owner->entity();
    FetchRequest request;
    request.predicate = Predicate::compare(inverseName(entity, relationship), true, owner->id_);
    auto members = fetchObjects(*entity.target(relationship), request, true);
    if (!members) {
        qCWarning(lcStore) << "cannot load" << entity.relationships()[relationship].name << "of"
                           << owner->id_.uriString() << members.error().toString();
        return;
    }
    sortByKey(*members);
    owner->setMembers(relationship, MemberList(*members));
}

// Inserted and deleted objects are saved from their own lists, so only other objects go into
// updated_.
void ObjectContext::markChanged(ManagedObject* object)
{
    if (!object->inserted_ && !object->deleted_)
        updated_.insert(object);
}

void ObjectContext::dropFromLists(ManagedObject* object)
{
    std::erase(inserted_, object);
    std::erase(deleted_, object);
    updated_.remove(object);
}

// Moves ownership into tombstones_. Pointers held elsewhere stay valid, while the ID no longer
// resolves through objects_.
void ObjectContext::entomb(ManagedObject* object)
{
    object->deleted_ = true;
    if (auto taken = objects_.take(object->id_))
        tombstones_.push_back(std::move(taken));
}

// First detaches the object from every relationship, so loaded inverse lists drop it: members that
// point here are cleared, and its own to-ones are set to null. An inserted object then just leaves
// the lists, while a stored one moves from updated_ to deleted_.
void ObjectContext::deleteObject(ManagedObject* object)
{
    checkThread();
    if (!object || object->deleted_ || !takesChange())
        return;
    Q_ASSERT(object->context_ == this);
    // Fired first, so its targets are known before they are cleared.
    object->fulfil();
    const EntityDescription& entity = object->entity();
    for (int i = 0; i < entity.relationships().size(); ++i) {
        const auto& relationship = entity.relationships()[i];
        if (relationship.toMany) {
            const QString inverse = inverseName(entity, i);
            // toMany returns a copy, so each setToOne may remove the member from this object's
            // list while the loop runs.
            for (ManagedObject* member : object->toMany(relationship.name))
                if (member->toOne(inverse) == object)
                    member->setToOne(inverse, nullptr);
        } else if (relationship.hasColumn()) {
            object->setTarget(i, nullptr, true);
        }
    }
    if (object->inserted_) {
        dropFromLists(object);
        object->deleted_ = true;
        return;
    }
    updated_.remove(object);
    object->deleted_ = true;
    deleted_.push_back(object);
}

bool ObjectContext::ownChangesTouch(const EntityDescription& entity) const
{
    const auto same = [&](const ManagedObject* object) { return &object->entity() == &entity; };
    return std::any_of(inserted_.begin(), inserted_.end(), same) || std::any_of(deleted_.begin(), deleted_.end(), same)
        || std::any_of(updated_.begin(), updated_.end(), same);
}

// Reads matching keys or rows through the parent or the store and maps them to registered objects.
// With pending, this context's unsaved edits override the stored match. Deleted objects are
// dropped, and an updated object stays only while its current values still match. Updated or
// inserted objects that now match are appended after the stored results.
pt::Result<QVector<ManagedObject*>> ObjectContext::fetchObjects(const EntityDescription& entity,
                                                                const FetchRequest& request, bool loadValues)
{
    const Predicate& predicate = request.predicate;
    const bool pending = request.includesPendingChanges && ownChangesTouch(entity);
    QVector<ManagedObject*> result;
    const auto take = [&](qint64 key, const StoreRow* row) {
        ManagedObject* object = storedObject(coordinator_->idFor(&entity, key));
        if (object->deleted_ || (pending && updated_.contains(object) && !predicate.evaluate(entity, *object)))
            return;
        // Only a fault takes the row; a loaded object keeps its values and any edits.
        if (row && object->fault_)
            object->load(*row);
        result.append(object);
    };
    if (loadValues) {
        auto rows = readRows(entity, predicate);
        if (!rows)
            return rows.error();
        result.reserve(rows->size());
        // Grows the table once for the whole result, rather than rehashing as objects are
        // registered.
        objects_.reserve(objects_.size() + rows->size());
        for (const auto& [key, row] : std::as_const(*rows))
            take(key, &row);
    } else {
        auto keys = readKeys(entity, predicate);
        if (!keys)
            return keys.error();
        result.reserve(keys->size());
        for (qint64 key : std::as_const(*keys))
            take(key, nullptr);
    }
    if (pending) {
        const QSet<ManagedObject*> found(result.begin(), result.end());
        for (ManagedObject* object : std::as_const(updated_))
            if (&object->entity() == &entity && !found.contains(object) && predicate.evaluate(entity, *object))
                result.append(object);
        for (ManagedObject* object : inserted_)
            if (&object->entity() == &entity && predicate.evaluate(entity, *object))
                result.append(object);
    }
    return result;
}

pt::Result<QVector<ManagedObject*>> ObjectContext::fetch(const FetchRequest& request)
{
    const EntityDescription* entity = entityNamed(request.entityName);
    if (!entity)
        return storeError(StoreBadPredicate, QStringLiteral("no entity %1").arg(request.entityName));
    // Sorting reads the values anyway; one query beats firing every fault on its own.
    const bool loadValues = !request.returnsObjectsAsFaults || !request.prefetch.isEmpty() || !request.sort.isEmpty();
    auto objects = fetchObjects(*entity, request, loadValues);
    if (!objects)
        return objects;
    for (const QString& keyPath : request.prefetch)
        if (auto r = prefetch(*objects, keyPath); !r)
            return r.error();
    if (!request.sort.isEmpty()) {
        QVector<int> keys;
        for (const SortDescriptor& sort : request.sort)
            keys.append(entity->attributeIndex(sort.key));
        // Compares by each descriptor in turn until one differs; stable_sort keeps the fetch order
        // among ties. Example: sorted by name then age, two equal names fall through to age.
        std::stable_sort(objects->begin(), objects->end(), [&](const ManagedObject* a, const ManagedObject* b) {
            for (int i = 0; i < request.sort.size(); ++i) {
                const int order = compareValues(a->attributeValue(keys[i]), b->attributeValue(keys[i]),
                                                request.sort[i].comparison);
                if (order != 0)
                    return request.sort[i].ascending ? order < 0 : order > 0;
            }
            return false;
        });
    }
    return objects;
}

// Walks the key path one relationship at a time; each level holds the objects the previous one
// reached, and the entity is taken from the level's first object.
pt::Result<void> ObjectContext::prefetch(const QVector<ManagedObject*>& objects, const QString& keyPath)
{
    QVector<ManagedObject*> level = objects;
    for (const QString& key : keyPath.split(u'.')) {
        if (level.isEmpty())
            return {};
        const EntityDescription& entity = level.front()->entity();
        const int relationship = entity.relationshipIndex(key);
        if (relationship < 0)
            return storeError(StoreBadPredicate, QStringLiteral("%1 has no relationship %2").arg(entity.name(), key));
        const EntityDescription& target = *entity.target(relationship);
        QVector<ManagedObject*> next;
        // A to-many is filled for the whole level with one IN fetch on the inverse, its members
        // grouped by their inverse target. Lists already loaded are kept as they are.
        if (entity.relationships()[relationship].toMany) {
            QVector<ObjectID> owners;
            for (ManagedObject* owner : level)
                owners.append(owner->id_);
            FetchRequest request;
            request.predicate = Predicate::in(inverseName(entity, relationship), owners);
            auto members = fetchObjects(target, request, true);
            if (!members)
                return members.error();
            const int inverse = entity.inverseIndex(relationship);
            QHash<ManagedObject*, QVector<ManagedObject*>> byOwner;
            for (ManagedObject* member : std::as_const(*members))
                byOwner[member->target(inverse)].append(member);
            for (ManagedObject* owner : level) {
                if (owner->loadedMembers(relationship))
                    continue;
                QVector<ManagedObject*> list = byOwner.value(owner);
                sortByKey(list);
                owner->setMembers(relationship, MemberList(list));
            }
            next = std::move(*members);
        } else {
            // A to-one gathers the level's distinct targets and loads all their faults with one
            // SELF IN read.
            QSet<ManagedObject*> seen;
            QVector<ObjectID> faults;
            for (ManagedObject* object : level) {
                object->fulfil();
                ManagedObject* targetObject = object->target(relationship);
                if (!targetObject || seen.contains(targetObject))
                    continue;
                seen.insert(targetObject);
                next.append(targetObject);
                if (targetObject->fault_)
                    faults.append(targetObject->id_);
            }
            if (!faults.isEmpty()) {
                // Rows whose objects are not registered, or are loaded already, are skipped.
                auto rows = readRows(target, Predicate::in(QStringLiteral("SELF"), faults));
                if (!rows)
                    return rows.error();
                for (const auto& [primaryKey, row] : std::as_const(*rows))
                    if (ManagedObject* object = registeredObject(coordinator_->idFor(&target, primaryKey)); object && object->fault_)
                        object->load(row);
            }
        }
        level = std::move(next);
    }
    return {};
}

// Without pending edits, keys come straight from the store or the parent's view, and no objects
// are registered.
pt::Result<QVector<ObjectID>> ObjectContext::fetchIDs(const FetchRequest& request)
{
    const EntityDescription* entity = entityNamed(request.entityName);
    if (!entity)
        return storeError(StoreBadPredicate, QStringLiteral("no entity %1").arg(request.entityName));
    const bool pending = request.includesPendingChanges && ownChangesTouch(*entity);
    if (pending) {
        auto objects = fetchObjects(*entity, request, false);
        if (!objects)
            return objects.error();
        QVector<ObjectID> ids;
        ids.reserve(objects->size());
        for (const ManagedObject* object : std::as_const(*objects))
            ids.append(object->id_);
        return ids;
    }
    auto keys = readKeys(*entity, request.predicate);
    if (!keys)
        return keys.error();
    QVector<ObjectID> ids;
    ids.reserve(keys->size());
    for (qint64 key : std::as_const(*keys))
        ids.append(coordinator_->idFor(entity, key));
    return ids;
}

// The coordinator counts directly only when neither this context's edits nor the changes pushed
// into its parent touch the entity; otherwise the IDs are fetched and counted.
pt::Result<qint64> ObjectContext::count(const FetchRequest& request)
{
    const EntityDescription* entity = entityNamed(request.entityName);
    if (!entity)
        return storeError(StoreBadPredicate, QStringLiteral("no entity %1").arg(request.entityName));
    if (!(request.includesPendingChanges && ownChangesTouch(*entity)) && !readTouches(*entity))
        return coordinator_->count(*entity, request.predicate);
    auto ids = fetchIDs(request);
    if (!ids)
        return ids.error();
    return qint64(ids->size());
}

bool ObjectContext::showsStoreRowsOf(const QString& entityName) const
{
    const EntityDescription* entity = entityNamed(entityName);
    return entity && !ownChangesTouch(*entity) && !viewTouches(*entity);
}

// Reads through the parent (or the store).

pt::Result<std::optional<StoreRow>> ObjectContext::readRow(const ObjectID& id)
{
    // A child sees its parent's view, with what other children pushed there, rather than the row
    // in the store.
    if (parent_)
        return parent_->viewRow(id);
    return coordinator_->readRow(*id.entity(), id.primaryKey());
}

pt::Result<QVector<std::pair<qint64, StoreRow>>> ObjectContext::readRows(const EntityDescription& entity,
                                                                        const Predicate& predicate)
{
    if (parent_)
        return parent_->viewRows(entity, predicate);
    return coordinator_->fetchRows(entity, predicate);
}

pt::Result<QVector<qint64>> ObjectContext::readKeys(const EntityDescription& entity, const Predicate& predicate)
{
    if (parent_)
        return parent_->viewKeys(entity, predicate);
    return coordinator_->fetchKeys(entity, predicate);
}

// Returns the requested attributes and to-one targets of every matching object, flattened object
// by object: attributeCount values and toOneCount targets each. A bad key fails before any read.
pt::Result<ObjectContext::Values> ObjectContext::fetchValues(const FetchRequest& request, const QStringList& attributes,
                                                             const QStringList& toOne, Text text)
{
    const EntityDescription* entity = entityNamed(request.entityName);
    if (!entity)
        return storeError(StoreBadPredicate, QStringLiteral("no entity %1").arg(request.entityName));
    QVector<int> attributeIndexes, relationshipIndexes;
    for (const QString& key : attributes) {
        const int index = entity->attributeIndex(key);
        if (index < 0)
            return storeError(StoreBadPredicate, QStringLiteral("no attribute %1 in %2").arg(key, entity->name()));
        attributeIndexes.append(index);
    }
    for (const QString& key : toOne) {
        const int index = entity->relationshipIndex(key);
        if (index < 0 || !entity->relationships()[index].hasColumn())
            return storeError(StoreBadPredicate, QStringLiteral("no to-one %1 in %2").arg(key, entity->name()));
        relationshipIndexes.append(index);
    }
    Values result;
    result.attributeCount = attributeIndexes.size();
    result.toOneCount = relationshipIndexes.size();
    // Unsaved changes, here, pushed by children or pending in a parent, are not in the store's rows.
    if (viewTouches(*entity) || (request.includesPendingChanges && ownChangesTouch(*entity))) {
        auto objects = fetchObjects(*entity, request, true);
        if (!objects)
            return objects.error();
        result.objects = std::move(*objects);
        const bool utf8 = text == Text::Utf8;
        for (ManagedObject* object : std::as_const(result.objects)) {
            for (int index : std::as_const(attributeIndexes)) {
                const QVariant value = object->attributeValue(index);
                const bool string = entity->attributes()[index].type == AttributeType::String && value.isValid();
                result.attributes.append(utf8 && string ? QVariant(value.toString().toUtf8()) : value);
            }
            for (const QString& key : toOne)
                result.targets.append(object->toOne(key));
        }
        return result;
    }
    // The rows are read on a worker while their objects are made here, a batch behind the reading: the two take
    // about as long on a long list, and no longer add up. The worker touches nothing of this frame once it has
    // finished the batches, and this frame waits for that.
    KeyBatches batches;
    std::optional<pt::Result<StoreCoordinator::ColumnRows>> rows;
    // rows is assigned before finish(), so it holds the result once take() answers that no batches
    // remain.
    DispatchQueue::global().async([&, coordinator = coordinator_] {
        rows = coordinator->fetchColumns(*entity, request.predicate, attributeIndexes, relationshipIndexes,
                                         text == Text::Utf8,
                                         [&batches](const qint64* keys, qsizetype count) { batches.push(keys, count); });
        batches.finish();
    });
    while (const std::optional<std::vector<qint64>> keys = batches.take()) {
        // The list's length shows only at its end: the table grows four times over where it must grow, sparing
        // most of the rehashing that doubling would do on a long list.
        const qsizetype needed = objects_.size() + qsizetype(keys->size());
        if (needed > objects_.capacity())
            objects_.reserve(4 * needed);
        for (qint64 key : *keys)
            result.objects.append(storedObject(coordinator_->idFor(entity, key)));
    }
    // A read error is reported only after all batches are taken, so the worker is done with this
    // frame.
    pt::Result<StoreCoordinator::ColumnRows> read = std::move(*rows);
    if (!read)
        return read.error();
    result.attributes = std::move(read->attributes);
    result.targets.reserve(read->targets.size());
    // Long lists name few targets (the sets of many items): each is looked up once.
    QHash<std::pair<int, qint64>, ManagedObject*> targets;
    for (qsizetype i = 0; i < read->targets.size(); ++i) {
        const qint64 key = read->targets[i];
        // targets holds toOneCount entries per object, so entry i belongs to relationship index i
        // modulo that count. Example: with two to-ones, entries 0, 2 and 4 are the first one's.
        const int relationship = relationshipIndexes[i % relationshipIndexes.size()];
        ManagedObject* target = nullptr;
        if (key) {
            auto found = targets.find({relationship, key});
            if (found == targets.end())
                found = targets.insert({relationship, key},
                                       objectWithID(coordinator_->idFor(entity->target(relationship), key)));
            target = *found;
        }
        result.targets.append(target);
    }
    return result;
}

bool ObjectContext::readTouches(const EntityDescription& entity) const
{
    return parent_ && parent_->viewTouches(entity);
}

// What this context shows its children: changes pushed into it or, up the chain, into its
// ancestors.
bool ObjectContext::viewTouches(const EntityDescription& entity) const
{
    {
        std::lock_guard lock(pushedMutex_);
        if (pushed_.touches(&entity))
            return true;
    }
    return readTouches(entity);
}

// Holds the lock throughout, so a push or write cannot change the overlay during the read. When
// the pushed changes alone decide the row, it is not read at all.
pt::Result<std::optional<StoreRow>> ObjectContext::viewRow(const ObjectID& id)
{
    std::lock_guard lock(pushedMutex_);
    std::optional<StoreRow> row;
    if (!pushed_.decides(id)) {
        auto read = readRow(id);
        if (!read)
            return read;
        row = std::move(*read);
    }
    pushed_.applyTo(id, row);
    return row;
}

// The rows are read without the lock, so that children push on meanwhile. A write that ends between the read and
// the overlay takes its changes from the pushed ones after the read missed them in the store: the rows it deleted
// would show again. The rows are read again then; a third try holds the lock through the read.
pt::Result<QVector<std::pair<qint64, StoreRow>>> ObjectContext::viewRows(const EntityDescription& entity,
                                                                        const Predicate& predicate)
{
    constexpr int TriesWithoutTheLock = 2;
    for (int tried = 0;; ++tried) {
        std::unique_lock lock(pushedMutex_);
        // writesEnded_ counts successful writes; a change across the read means a write ended
        // meanwhile.
        const quint64 ended = writesEnded_;
        const bool holding = tried == TriesWithoutTheLock;
        if (!holding)
            lock.unlock();
        auto rows = readRows(entity, predicate);
        if (!rows)
            return rows;
        if (!holding)
            lock.lock();
        if (writesEnded_ == ended)
            return withPushedChanges(entity, predicate, std::move(*rows));
    }
}

// Lays pushed changes over rows read below. Rows no push touched pass as read. Pushed ones are
// changed, dropped if deleted, and checked against the predicate again. Pushed objects missing
// from the read are then added if they match. Called with pushedMutex_ held.
pt::Result<QVector<std::pair<qint64, StoreRow>>> ObjectContext::withPushedChanges(
    const EntityDescription& entity, const Predicate& predicate, QVector<std::pair<qint64, StoreRow>>&& rows)
{
    if (!pushed_.touches(&entity))
        return std::move(rows);
    QVector<std::pair<qint64, StoreRow>> result;
    QSet<qint64> seen;
    const auto keep = [&](qint64 key, StoreRow&& row, const ObjectID& id) {
        if (predicate.evaluate(entity, RowSource(entity, row, id, *coordinator_)))
            result.append({key, std::move(row)});
    };
    const auto keepChanged = [&](qint64 key, std::optional<StoreRow>&& row, const ObjectID& id) {
        pushed_.applyTo(id, row);
        if (row)
            keep(key, std::move(*row), id);
    };
    for (auto& [key, row] : rows) {
        const ObjectID id = coordinator_->idFor(&entity, key);
        if (!pushed_.contains(id)) {
            result.append({key, std::move(row)});
            continue;
        }
        seen.insert(key);
        keepChanged(key, std::move(row), id);
    }
    // Pushed objects whose stored rows did not match: inserts as they are, updates over their rows where those
    // still exist.
    QVector<ObjectID> updated;
    for (const ObjectID& id : pushed_.objectsOf(&entity)) {
        if (seen.contains(id.primaryKey()))
            continue;
        if (pushed_.decides(id))
            keepChanged(id.primaryKey(), std::nullopt, id);
        else
            updated.append(id);
    }
    if (updated.isEmpty())
        return result;
    auto stored = readRows(entity, Predicate::in(QStringLiteral("SELF"), updated));
    if (!stored)
        return stored;
    for (auto& [key, row] : *stored)
        keepChanged(key, std::move(row), coordinator_->idFor(&entity, key));
    return result;
}

// Without pushes for the entity the keys are read below directly; otherwise whole rows are needed
// to lay the changes over them and evaluate the predicate.
pt::Result<QVector<qint64>> ObjectContext::viewKeys(const EntityDescription& entity, const Predicate& predicate)
{
    {
        std::lock_guard lock(pushedMutex_);
        if (!pushed_.touches(&entity))
            return readKeys(entity, predicate);
    }
    auto rows = viewRows(entity, predicate);
    if (!rows)
        return rows.error();
    QVector<qint64> keys;
    keys.reserve(rows->size());
    for (const auto& entry : std::as_const(*rows))
        keys.append(entry.first);
    return keys;
}

// The ancestors' pushes are applied first and this context's last, so the nearest push wins.
void ObjectContext::overlayPushed(const ObjectID& id, StoreRow& row) const
{
    if (parent_)
        parent_->overlayPushed(id, row);
    std::lock_guard lock(pushedMutex_);
    if (!pushed_.contains(id))
        return;
    std::optional<StoreRow> changed(row);
    pushed_.applyTo(id, changed);
    // A delete leaves the row as it is.
    if (changed)
        row = std::move(*changed);
}

// IDs and saving.

pt::Result<void> ObjectContext::obtainPermanentIDs(const QVector<ManagedObject*>& objects)
{
    // By entity, in the order given; a model has few entities, so a scan finds the group.
    std::vector<std::pair<const EntityDescription*, std::vector<ManagedObject*>>> byEntity;
    for (ManagedObject* object : objects) {
        if (!object || object->context_ != this || !object->id_.isTemporary())
            continue;
        auto group = std::find_if(byEntity.begin(), byEntity.end(),
                                  [&](const auto& entry) { return entry.first == &object->entity(); });
        if (group == byEntity.end())
            group = byEntity.insert(byEntity.end(), {&object->entity(), {}});
        group->second.push_back(object);
    }
    for (const auto& [entity, group] : byEntity) {
        // One reservation per entity gives consecutive keys. Example: three objects with first key
        // 100 get 100, 101 and 102.
        auto first = coordinator_->reservePrimaryKeys(*entity, int(group.size()));
        if (!first)
            return first.error();
        qint64 key = *first;
        objects_.reserve(objects_.size() + qsizetype(group.size()));
        permanentIDs_.reserve(permanentIDs_.size() + qsizetype(group.size()));
        for (ManagedObject* object : group) {
            // An object listed twice has its key already; the key reserved for the repeat is left unused.
            const ObjectID permanent = coordinator_->idFor(entity, key++);
            if (!object->id_.isTemporary())
                continue;
            const ObjectID temporary = object->id_;
            objects_.rekey(temporary, permanent);
            object->id_ = permanent;
            // Lets registeredObject still resolve the temporary ID later.
            permanentIDs_.insert(temporary, permanent);
        }
    }
    return {};
}

// Inserts carry the whole current row, with every bit marked changed. Updates carry the current
// and committed rows, with one bit set for each attribute or relationship that differs from its
// original. Deletes carry the ID alone. Objects in updated_ whose edits were undone are skipped.
ChangeSet ObjectContext::ownChanges() const
{
    ChangeSet changes;
    changes.reserve(inserted_.size() + size_t(updated_.size()) + deleted_.size());
    for (ManagedObject* object : inserted_) {
        ChangeEntry entry;
        entry.id = object->id_;
        entry.kind = ChangeEntry::Kind::Insert;
        entry.values = object->currentRow();
        entry.changedAttributes = entry.changedRelationships = ~quint64(0);
        changes.add(std::move(entry));
    }
    for (ManagedObject* object : updated_) {
        if (!object->isUpdated())
            continue;
        ChangeEntry entry;
        entry.id = object->id_;
        entry.kind = ChangeEntry::Kind::Update;
        entry.values = object->currentRow();
        entry.original = object->committedRow();
        for (int i = 0; i < entry.values.values.size(); ++i)
            if (object->state_->originalValues.contains(i) && entry.values.values[i] != entry.original.values[i])
                entry.changedAttributes |= quint64(1) << i;
        for (int i = 0; i < entry.values.keys.size(); ++i)
            if (object->state_->originalKeys.contains(i) && entry.values.keys[i] != entry.original.keys[i])
                entry.changedRelationships |= quint64(1) << i;
        changes.add(std::move(entry));
    }
    for (ManagedObject* object : deleted_) {
        ChangeEntry entry;
        entry.id = object->id_;
        entry.kind = ChangeEntry::Kind::Delete;
        changes.add(std::move(entry));
    }
    return changes;
}

pt::Result<void> ObjectContext::save()
{
    checkThread();
    // A refused change fails one save and clears the flag, so the next save goes ahead.
    if (std::exchange(refusedChange_, false))
        return storeError(StoreReadOnly, QStringLiteral("Changes were refused: the store is read-only"));
    // Permanent IDs come first, so that rows name stored keys.
    if (!inserted_.empty())
        if (auto r = obtainPermanentIDs(QVector<ManagedObject*>(inserted_.begin(), inserted_.end())); !r)
            return r;
    return parent_ ? saveToParent() : saveToStore();
}

// Writes this context's changes together with everything its children pushed, its own entries
// added after the pushed ones.
pt::Result<void> ObjectContext::saveToStore()
{
    ChangeSet own = ownChanges();
    std::shared_ptr<const ChangeSet> pushed;
    {
        std::lock_guard lock(pushedMutex_);
        pushed = pushed_.beginWrite();
    }
    // Children push on while this writes (a long write would hold up their saves): what they pushed until now
    // shows to them over the store until the store holds it.
    ChangeSet combined = own.isEmpty() ? ChangeSet() : *pushed;
    for (const ChangeEntry& entry : own.entries())
        combined.add(entry);
    // Without changes of its own, the pushed set is written as it is, without a copy.
    const ChangeSet& all = own.isEmpty() ? *pushed : combined;
    auto written = all.isEmpty() ? pt::Result<StoreCoordinator::WriteResult>(StoreCoordinator::WriteResult())
                                 : coordinator_->write(all, mergePolicy_);
    {
        std::lock_guard lock(pushedMutex_);
        // endWrite is told whether the write succeeded; only success advances writesEnded_, which
        // viewRows checks.
        pushed_.endWrite(bool(written));
        if (written)
            ++writesEnded_;
    }
    if (!written)
        return written.error();
    if (all.isEmpty()) {
        afterSave(nullptr);
        return {};
    }
    afterSave(&*written);
    notify(saveObservers_, didSaveOf(all, written->rows));
    return {};
}

// The DidSave is built before own is handed over, since own is moved into the parent; deletes
// carry no row.
pt::Result<void> ObjectContext::saveToParent()
{
    ChangeSet own = ownChanges();
    if (own.isEmpty()) {
        afterSave(nullptr);
        return {};
    }
    QHash<ObjectID, StoreRow> rows;
    for (const ChangeEntry& entry : own.entries())
        if (entry.kind != ChangeEntry::Kind::Delete)
            rows.insert(entry.id, entry.values);
    const DidSave saved = didSaveOf(own, std::move(rows));
    // Handed over, not copied: a large save (a removal of many objects) would pay for every entry twice.
    parent_->acceptChildChanges(std::move(own));
    afterSave(nullptr);
    notify(saveObservers_, saved);
    return {};
}

void ObjectContext::acceptChildChanges(ChangeSet&& changes)
{
    std::lock_guard lock(pushedMutex_);
    pushed_.add(std::move(changes));
}

// Empties the lists and settles their objects. Inserts stop counting as inserted, and after a
// store write they take their adjusted row or start at opt 1. Updates whose rows vanished are
// entombed; the others take their written row or just drop their originals. Deletes are entombed.
// After a save to the parent, written is null and only originals are dropped.
void ObjectContext::afterSave(const StoreCoordinator::WriteResult* written)
{
    const auto inserted = std::exchange(inserted_, {});
    const auto updated = std::exchange(updated_, {});
    const auto deleted = std::exchange(deleted_, {});
    for (ManagedObject* object : inserted) {
        object->inserted_ = false;
        if (!written)
            continue;
        if (written->adjusted.contains(object->id_))
            applyRow(object, written->rows.value(object->id_), false);
        else
            object->state().opt = 1;
    }
    for (ManagedObject* object : updated) {
        if (written && written->vanished.contains(object->id_)) {
            entomb(object);
            continue;
        }
        if (written && written->rows.contains(object->id_))
            applyRow(object, written->rows.value(object->id_), false);
        else
            object->clearChanges();
    }
    // applyRow may list objects again through setTarget's markChanged; clearing here leaves none
    // listed after the save.
    updated_.clear();
    for (ManagedObject* object : deleted)
        entomb(object);
}

// Brings an object to a stored row. With keepChanges, edited attributes and relationships keep
// their current values, and only their originals move to the stored ones, so each edit now
// compares with the new row. Everything else takes the stored value and notifies its key.
void ObjectContext::applyRow(ManagedObject* object, const StoreRow& row, bool keepChanges)
{
    const EntityDescription& entity = object->entity();
    ManagedObject::State& state = object->state();
    state.opt = row.opt;
    for (int i = 0; i < entity.attributes().size(); ++i) {
        const QVariant& stored = row.values.at(i);
        if (keepChanges && state.originalValues.contains(i)) {
            state.originalValues[i] = stored;
            continue;
        }
        if (state.values[i] != stored || state.values[i].isValid() != stored.isValid()) {
            state.values[i] = stored;
            object->notify(entity.attributes()[i].name);
        }
    }
    for (int i = 0; i < entity.relationships().size(); ++i) {
        if (!entity.relationships()[i].hasColumn())
            continue;
        const qint64 key = row.keys.value(i);
        if (keepChanges && state.originalKeys.contains(i)) {
            state.originalKeys.replace(i, key);
            continue;
        }
        const ManagedObject* current = state.targets[i];
        // Nothing to do when the current target holds the stored key with a permanent ID, or when
        // both are empty.
        if (current ? current->id_.primaryKey() == key && !current->id_.isTemporary() : key == 0)
            continue;
        ManagedObject* target = object->targetWithKey(i, key);
        if (state.targets[i] != target) {
            object->setTarget(i, target, true);
            state.originalKeys.remove(i);
        }
    }
    if (!keepChanges)
        object->clearChanges();
    // An object left with no originals no longer counts as updated.
    if (state.originalValues.isEmpty() && state.originalKeys.isEmpty())
        updated_.remove(object);
}

// Lists inserts and deletes by ID and names the changed keys of each update from its bit masks.
// Example: changedAttributes 0b101 names attributes 0 and 2.
DidSave ObjectContext::didSaveOf(const ChangeSet& changes, QHash<ObjectID, StoreRow> rows) const
{
    DidSave didSave;
    didSave.context = this;
    didSave.rows = std::move(rows);
    for (const ChangeEntry& entry : changes.entries()) {
        const EntityDescription& entity = *entry.id.entity();
        switch (entry.kind) {
        case ChangeEntry::Kind::Insert:
            didSave.inserted.append(entry.id);
            break;
        case ChangeEntry::Kind::Delete:
            didSave.deleted.append(entry.id);
            break;
        case ChangeEntry::Kind::Update: {
            // Its row was deleted by another writer before this save reached it.
            if (!didSave.rows.contains(entry.id)) {
                didSave.deleted.append(entry.id);
                break;
            }
            QSet<QString> keys;
            for (int i = 0; i < entity.attributes().size(); ++i)
                if (entry.changedAttributes & (quint64(1) << i))
                    keys.insert(entity.attributes()[i].name);
            for (int i = 0; i < entity.relationships().size(); ++i)
                if (entry.changedRelationships & (quint64(1) << i))
                    keys.insert(entity.relationships()[i].name);
            didSave.updated.insert(entry.id, keys);
            break;
        }
        }
    }
    return didSave;
}

// Prunes and copies under the mutex, then calls outside it, so callbacks can add observers, which
// takes the same mutex.
void ObjectContext::notify(std::vector<std::shared_ptr<SaveObserver>>& list, const DidSave& didSave)
{
    std::vector<std::shared_ptr<SaveObserver>> observers;
    {
        std::lock_guard lock(observersMutex_);
        std::erase_if(list, [](const auto& observer) { return !observer->active; });
        observers = list;
    }
    for (const auto& observer : observers)
        if (observer->active)
            observer->callback(didSave);
}

// With mergeChanges, the stored row is read again and applied beneath the edits. Otherwise the
// edits are discarded and the object becomes a fault that reloads on its next access. Inserted,
// deleted and fault objects are left alone.
void ObjectContext::refresh(ManagedObject* object, bool mergeChanges)
{
    if (!object || object->inserted_ || object->deleted_ || object->fault_)
        return;
    if (mergeChanges) {
        auto row = readRow(object->id_);
        if (row && *row)
            applyRow(object, **row, true);
        return;
    }
    // Undo relationship edits first, so that the loaded inverses stay right.
    const auto originalKeys = object->state_->originalKeys;
    // Walks a copy, since setTarget records into originalKeys while it runs.
    for (const OriginalKeys::Entry& original : originalKeys)
        object->setTarget(original.relationship, object->targetWithKey(original.relationship, original.key), true);
    updated_.remove(object);
    object->makeFault();
}

// Drops every object, so pointers handed out before no longer point at live objects; pushed
// changes and observers are kept.
void ObjectContext::reset()
{
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    permanentIDs_.clear();
    tombstones_.clear();
    objects_.clear();
}

// A context's own saves are ignored. Objects deleted elsewhere leave the loaded inverse lists and
// targets and are entombed. Updated and inserted rows go through mergeRow, and merge observers are
// told last.
void ObjectContext::mergeChanges(const DidSave& changes)
{
    checkThread();
    if (changes.context == this)
        return;
    for (const ObjectID& id : changes.deleted) {
        ManagedObject* object = registeredObject(id);
        if (!object || object->deleted_)
            continue;
        const EntityDescription& entity = object->entity();
        for (int i = 0; i < entity.relationships().size(); ++i) {
            const int inverse = entity.inverseIndex(i);
            const QString& inverseKey = entity.target(i)->relationships()[inverse].name;
            if (entity.relationships()[i].toMany) {
                const MemberList* members = object->loadedMembers(i);
                for (ManagedObject* member : members ? members->members() : QVector<ManagedObject*>())
                    if (member->target(inverse) == object) {
                        // Set directly rather than through setTarget, so the member is not marked
                        // changed; its original key becomes 0, so an edit there compares with no
                        // target.
                        member->state_->targets[inverse] = nullptr;
                        member->state_->originalKeys.replace(inverse, 0);
                        member->notify(inverseKey);
                    }
            } else if (ManagedObject* target = object->target(i); target && target->loadedMembers(inverse)) {
                target->loadedMembers(inverse)->remove(object);
                target->notify(inverseKey);
            }
        }
        dropFromLists(object);
        entomb(object);
    }
    for (auto it = changes.updated.cbegin(); it != changes.updated.cend(); ++it)
        mergeRow(it.key(), changes);
    for (const ObjectID& id : changes.inserted)
        mergeRow(id, changes);
    notify(mergeObservers_, changes);
}

// Ignores rows the save did not carry, IDs of other stores, and objects deleted here.
void ObjectContext::mergeRow(const ObjectID& id, const DidSave& changes)
{
    const auto saved = changes.rows.constFind(id);
    if (saved == changes.rows.cend() || !isStored(id))
        return;
    ManagedObject* object = registeredObject(id);
    if (object && object->deleted_)
        return;
    StoreRow row = *saved;
    // Changes pushed into this context sit above the saved row, so the row is brought to what this
    // context shows.
    overlayPushed(id, row);
    if (object && !object->fault_) {
        applyRow(object, row, true);
        // Loaded here before its save was merged (a fetch by ID): the owners' loaded lists may not hold it yet.
        const EntityDescription& entity = object->entity();
        for (int i = 0; i < entity.relationships().size(); ++i) {
            ManagedObject* owner = object->target(i);
            if (!entity.relationships()[i].hasColumn() || object->state_->originalKeys.contains(i) || !owner)
                continue;
            MemberList* members = owner->loadedMembers(entity.inverseIndex(i));
            if (members && members->append(object))
                owner->notify(inverseName(entity, i));
        }
        return;
    }
    // Not loaded here: only the loaded to-many relationships that it leaves or joins change. A fault may still
    // be listed under the targets it was loaded with.
    const EntityDescription& entity = *id.entity();
    const auto ownerOf = [&](int relationship) {
        const qint64 key = row.keys.value(relationship);
        return key ? registeredObject(coordinator_->idFor(entity.target(relationship), key)) : nullptr;
    };
    // A fault listed under an old owner leaves that owner's list when the saved row names another.
    for (int i = 0; object && i < entity.relationships().size(); ++i) {
        ManagedObject* old = object->target(i);
        const int inverse = entity.inverseIndex(i);
        if (old && old != ownerOf(i) && old->loadedMembers(inverse) && old->loadedMembers(inverse)->remove(object))
            old->notify(inverseName(entity, i));
    }
    // Joins the loaded lists of its new owners, registering and loading the object only when some
    // owner has that list loaded.
    for (int i = 0; i < entity.relationships().size(); ++i) {
        ManagedObject* owner = ownerOf(i);
        const int inverse = entity.inverseIndex(i);
        MemberList* members = owner ? owner->loadedMembers(inverse) : nullptr;
        if (!members)
            continue;
        if (!object)
            object = registerObject(id);
        if (object->fault_)
            object->load(row);
        if (members->append(object))
            owner->notify(inverseName(entity, i));
    }
}

QVector<ManagedObject*> ObjectContext::insertedObjects() const
{
    return QVector<ManagedObject*>(inserted_.begin(), inserted_.end());
}

// Only objects whose edits still differ from their originals; undone edits are left out.
QVector<ManagedObject*> ObjectContext::updatedObjects() const
{
    QVector<ManagedObject*> result;
    for (ManagedObject* object : updated_)
        if (object->isUpdated())
            result.append(object);
    return result;
}

QVector<ManagedObject*> ObjectContext::deletedObjects() const
{
    return QVector<ManagedObject*>(deleted_.begin(), deleted_.end());
}

QVector<ManagedObject*> ObjectContext::registeredObjects() const
{
    return objects_.objects();
}

// Also counts changes children pushed that are not written yet.
bool ObjectContext::hasChanges() const
{
    if (!inserted_.empty() || !deleted_.empty() || !updatedObjects().isEmpty())
        return true;
    std::lock_guard lock(pushedMutex_);
    return !pushed_.isEmpty();
}

ObservationToken ObjectContext::addObserver(std::vector<std::shared_ptr<SaveObserver>>& list, DidSaveCallback callback)
{
    auto observer = std::make_shared<SaveObserver>();
    observer->callback = std::move(callback);
    std::lock_guard lock(observersMutex_);
    list.push_back(observer);
    return ObservationToken(observer);
}

ObservationToken ObjectContext::onDidSave(DidSaveCallback callback)
{
    return addObserver(saveObservers_, std::move(callback));
}

ObservationToken ObjectContext::onDidMerge(DidSaveCallback callback)
{
    return addObserver(mergeObservers_, std::move(callback));
}

// Makes the object's state if needed; the observer lives in the object, and notify calls it for
// its key.
ObservationToken ObjectContext::observe(ManagedObject* object, const QString& key, ManagedObject::Observer callback)
{
    auto observer = std::make_shared<ManagedObject::KeyObserver>();
    observer->key = key;
    observer->callback = std::move(callback);
    object->state().observers.push_back(observer);
    return ObservationToken(observer);
}

} // namespace pt::store

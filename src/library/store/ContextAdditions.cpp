/*
 * Extra operations on an ObjectContext. fetchLoaded is the one batch load behind unfault,
 * unfaultRelationships and loadObjectsWithIDs: a fetch by object IDs whose results are discarded
 * and matter only as values loaded into the context's objects. runInWorkerContext pairs a worker
 * context with main-queue merges of its saves and ends by resetting it, while the URI helpers
 * resolve strings through the coordinator and check them against the context.
 */
#include "library/store/ContextAdditions.h"

#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Logging.h"

#include <QHash>
#include <QSet>

using pt::store::FetchRequest;
using pt::store::ManagedObject;
using pt::store::ObjectContext;
using pt::store::Predicate;

namespace contextAdditions {

namespace {

void fetchLoaded(ObjectContext& context, const QVector<ManagedObject*>& objects, const QString& entityName,
                 const QStringList& keyPaths)
{
    // Returning before building a request means no fetch with an empty ID list is ever sent.
    if (objects.isEmpty())
        return;
    FetchRequest request;
    request.entityName = entityName;
    request.predicate = Predicate::in(QStringLiteral("SELF"), [&] {
        QVector<pt::store::ObjectID> ids;
        for (const ManagedObject* object : objects)
            ids.append(object->objectID());
        return ids;
    }());
    // Rows come back as full objects, filling the objects the context already holds; a failed
    // fetch is only logged.
    request.returnsObjectsAsFaults = false;
    request.prefetch = keyPaths;
    if (auto result = context.fetch(request); !result)
        qCWarning(lcLibrary).noquote() << result.error().toString();
}

} // namespace

void resetAndBreakCycles(ObjectContext& context)
{
    // Refreshing comes first, while the context still lists its objects; after reset,
    // registeredObjects would name none of them.
    for (ManagedObject* object : context.registeredObjects())
        context.refresh(object, false);
    context.reset();
}

pt::Result<void> runInWorkerContext(const std::shared_ptr<pt::store::StoreCoordinator>& coordinator,
                                    const std::function<void(ObjectContext&)>& work)
{
    pt::Result<void> saved;
    ObjectContext context(ObjectContext::Kind::Confinement, coordinator);
    context.setMergePolicy(pt::store::MergePolicy::StoreTrumpByProperty);
    {
        // The merge is posted to the main queue, where the main context is used; the changes are
        // copied into the posted task, and the main context is checked again when it runs, as it
        // may be gone by then.
        const pt::store::ObservationToken token = context.onDidSave([](const pt::store::DidSave& changes) {
            pt::DispatchQueue::main().async([changes] {
                if (PTHasManagedObjectContext())
                    PTMainManagedObjectContext()->mergeChanges(changes);
            });
        });
        // Work, save and processPendingChanges all run while the token lives, so the save's
        // changes reach the observer; the block closes before the reset.
        work(context);
        saved = context.save();
        if (!saved)
            qCWarning(lcLibrary).noquote() << "worker context not saved:" << saved.error().toString();
        context.processPendingChanges();
    }
    resetAndBreakCycles(context);
    return saved;
}

void obtainPermanentIDsForInsertedObjects(ObjectContext& context)
{
    if (auto r = context.obtainPermanentIDs(context.insertedObjects()); !r)
        qCWarning(lcLibrary).noquote() << r.error().toString();
}

ManagedObject* clone(ObjectContext& context, ManagedObject* source, ObjectContext* into)
{
    ObjectContext& target = into ? *into : context;
    ManagedObject* copy = target.insert(source->entity().name());
    for (const QString& key : source->entity().attributeKeys())
        copy->setValue(key, source->value(key));
    return copy;
}

QStringList validatedObjectURIsWithStrings(ObjectContext& context, const QStringList& uris)
{
    QStringList valid;
    QSet<QString> seen;
    // Repeats are skipped before lookup, so ["a","b","a"] costs two lookups and gives a then b
    // when both exist.
    for (const QString& uri : uris) {
        if (seen.contains(uri))
            continue;
        seen.insert(uri);
        const auto id = context.coordinator()->objectIDForUri(uri);
        if (id && context.existingObjectWithID(*id))
            valid.append(uri);
    }
    return valid;
}

QVector<ManagedObject*> validatedObjectsWithURIStrings(ObjectContext& context, const QStringList& uris)
{
    QVector<ManagedObject*> objects;
    for (const QString& uri : validatedObjectURIsWithStrings(context, uris)) {
        // Every string here already gave an ID and an existing object, so the optional is read
        // without a check; two distinct strings can still name one object, which the contains scan
        // keeps only once.
        ManagedObject* object = context.existingObjectWithID(*context.coordinator()->objectIDForUri(uri));
        if (!objects.contains(object))
            objects.append(object);
    }
    return objects;
}

void unfaultRelationships(ObjectContext& context, const QStringList& keyPaths, const QVector<ManagedObject*>& objects,
                          const QString& entityName)
{
    fetchLoaded(context, objects, entityName, keyPaths);
}

void unfault(ObjectContext& context, const QVector<ManagedObject*>& objects, const QString& entityName)
{
    QVector<ManagedObject*> faults;
    for (ManagedObject* object : objects)
        if (object->isFault())
            faults.append(object);
    fetchLoaded(context, faults, entityName, {});
}

void loadObjectsWithIDs(ObjectContext& context, const QVector<pt::store::ObjectID>& ids)
{
    QHash<QString, QVector<ManagedObject*>> faults;
    for (const pt::store::ObjectID& id : ids)
        if (ManagedObject* object = context.objectWithID(id); object && object->isFault())
            faults[object->entity().name()].append(object);
    for (auto it = faults.cbegin(); it != faults.cend(); ++it)
        fetchLoaded(context, it.value(), it.key(), {});
}

} // namespace contextAdditions

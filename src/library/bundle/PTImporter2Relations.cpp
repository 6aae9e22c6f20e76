#include "library/bundle/PTImporter2Relations.h"

#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/entities/PTLicence.h"
#include "library/store/ContextAdditions.h"

using pt::store::ManagedObject;
using pt::store::ObjectContext;
using pt::store::ObjectID;

namespace {

// Links one pair; a pair whose objects are not of the kinds its type joins changes nothing.
void link(PTImporter2Relations::Type type, ManagedObject* object, ManagedObject* target)
{
    switch (type) {
    case PTImporter2Relations::SetToGroup:
        if (PTCollection* set = PTCollection::from(object); set && PTGroup::from(target))
            set->setGroup(PTGroup::from(target));
        break;
    case PTImporter2Relations::GroupToParentGroup: {
        PTGroup* group = PTGroup::from(object);
        PTGroup* parent = PTGroup::from(target);
        if (group && parent && !parent->selfAndAncestors().contains(group))
            group->setGroup(parent);
        break;
    }
    case PTImporter2Relations::ItemToSet:
        if (PTItem* item = PTItem::from(object); item && PTCollection::from(target))
            item->setCollection(PTCollection::from(target));
        break;
    case PTImporter2Relations::ItemToLicence:
        if (PTItem* item = PTItem::from(object); item && PTLicence::from(target))
            item->setLicence(PTLicence::from(target));
        break;
    case PTImporter2Relations::SetToLicence:
        if (PTCollection* set = PTCollection::from(object); set && PTLicence::from(target))
            set->setLicence(PTLicence::from(target));
        break;
    }
}

bool isKnownType(int type)
{
    return type >= PTImporter2Relations::SetToGroup && type <= PTImporter2Relations::SetToLicence;
}

} // namespace

void PTImporter2Relations::addRelationshipBetween(const ObjectID& object, const ObjectID& target, Type type)
{
    if (object.isNull() || target.isNull())
        return;
    std::lock_guard lock(mutex_);
    relationships_[type].append({object, target});
}

void PTImporter2Relations::propagateRelationshipsIntoContext(ObjectContext& context) const
{
    std::lock_guard lock(mutex_);
    // The objects not in the context yet come in one fetch per entity, not one per pair.
    QVector<ObjectID> ids;
    for (const QVector<Pair>& pairs : relationships_)
        for (const auto& [object, target] : pairs)
            ids << object << target;
    contextAdditions::loadObjectsWithIDs(context, ids);
    for (auto it = relationships_.cbegin(); it != relationships_.cend(); ++it) {
        if (!isKnownType(it.key()))
            continue;
        for (const auto& [objectID, targetID] : it.value()) {
            ManagedObject* object = context.existingObjectWithID(objectID);
            ManagedObject* target = context.existingObjectWithID(targetID);
            if (object && target && !object->isDeleted() && !target->isDeleted())
                link(Type(it.key()), object, target);
        }
    }
}

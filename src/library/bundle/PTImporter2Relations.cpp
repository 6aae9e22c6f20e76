#include "library/bundle/PTImporter2Relations.h"

#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/entities/PTLicence.h"
#include "library/store/ContextAdditions.h"

#include <QHash>

using pt::store::ManagedObject;
using pt::store::ObjectContext;
using pt::store::ObjectID;

namespace {

using GroupLinks = QVector<std::pair<PTGroup*, PTGroup*>>;

// Links one pair; a pair whose objects are not of the kinds its type joins changes nothing. Groups are only
// gathered, for linkGroups().
void link(PTImporter2Relations::Type type, ManagedObject* object, ManagedObject* target, GroupLinks& groupLinks)
{
    switch (type) {
    case PTImporter2Relations::SetToGroup:
        if (PTCollection* set = PTCollection::from(object); set && PTGroup::from(target))
            set->setGroup(PTGroup::from(target));
        break;
    case PTImporter2Relations::GroupToParentGroup:
        if (PTGroup* group = PTGroup::from(object), *parent = PTGroup::from(target); group && parent)
            groupLinks.emplaceBack(group, parent);
        break;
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

// Puts each group in its parent. The loops are found in one walk over all the groups, however deep they nest: a
// walk up the parents at every link would cost the depth each time. A link that would put a group inside itself or
// below itself is dropped: of the links that close a loop, the one recorded last, as linking one by one would drop
// it; its group stays at the top level. Of two links of one group, the later holds.
void linkGroups(const GroupLinks& links)
{
    struct Planned {
        PTGroup* parent;
        qsizetype link;
    };
    QHash<PTGroup*, Planned> planned;
    planned.reserve(links.size());
    for (qsizetype i = 0; i < links.size(); ++i)
        planned.insert(links[i].first, {links[i].second, i});
    const auto parentOf = [&planned](PTGroup* group) {
        const auto found = planned.constFind(group);
        return found != planned.cend() ? found->parent : group->group();
    };

    // The groups on the walk under way, and those whose way up is known to end at the top level (or at a loop
    // stored already).
    enum class Walk { Under, Done };
    QHash<PTGroup*, Walk> walked;
    QVector<PTGroup*> path;
    for (const auto& pair : links) {
        path.clear();
        PTGroup* group = pair.first;
        for (; group && !walked.contains(group); group = parentOf(group)) {
            walked.insert(group, Walk::Under);
            path.append(group);
        }
        if (group && walked.value(group) == Walk::Under) {
            // The walk came back to a group of its own: the path from there on is a loop.
            Planned* latest = nullptr;
            for (qsizetype i = path.indexOf(group); i < path.size(); ++i) {
                const auto found = planned.find(path[i]);
                if (found != planned.end() && (!latest || found->link > latest->link))
                    latest = &*found;
            }
            // Without a link of ours in it, the loop was stored already; walks up the tree stop at it.
            if (latest)
                latest->parent = nullptr;
        }
        for (PTGroup* done : std::as_const(path))
            walked.insert(done, Walk::Done);
    }
    for (qsizetype i = 0; i < links.size(); ++i) {
        if (const Planned last = planned.value(links[i].first); last.link == i)
            links[i].first->setGroup(last.parent);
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
    GroupLinks groupLinks;
    for (auto it = relationships_.cbegin(); it != relationships_.cend(); ++it) {
        if (!isKnownType(it.key()))
            continue;
        for (const auto& [objectID, targetID] : it.value()) {
            ManagedObject* object = context.existingObjectWithID(objectID);
            ManagedObject* target = context.existingObjectWithID(targetID);
            if (object && target && !object->isDeleted() && !target->isDeleted())
                link(Type(it.key()), object, target, groupLinks);
        }
    }
    linkGroups(groupLinks);
}

/*
 * Keeps a cached list of child groups and sets for each parent group, with null standing for the
 * top level, sorted by sort number. Each edit links objects, writes their positions as sort
 * numbers with renumber, then forces a reload of every list it touched so that the cache matches
 * the store. Creating and moving end with a save; grouping and ungrouping end with purgeAndNotify.
 * groups_ caches the fetched groups and supplies the top-level groups. removals_ hides sets being
 * removed until purgeRemovalOfCollections, and purge drops both caches.
 */
#include "library/controllers/PTGroupController.h"

#include "library/entities/PTCollection.h"
#include "library/controllers/PTCollectionController.h"
#include "library/entities/PTGroup.h"
#include "library/controllers/PTMenuBuilder.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/Logging.h"
#include "platform/store/ObjectContext.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

using pt::store::ManagedObject;

namespace {

void sortBySort(PTGroupController::Children& children)
{
    // Stable, so children with equal sort numbers keep their load order, which puts groups before
    // sets as loadChildren appends them.
    std::stable_sort(children.begin(), children.end(), [](ManagedObject* a, ManagedObject* b) {
        return PTGroupController::sortOf(a) < PTGroupController::sortOf(b);
    });
}

} // namespace

PTGroupController& PTGroupController::sharedController()
{
    static PTGroupController controller;
    return controller;
}

// These helpers try PTGroup, then PTCollection. Any other object gets null, 0 or an empty string,
// and the setters do nothing for it.
PTGroup* PTGroupController::parentOf(ManagedObject* object)
{
    if (auto* group = PTGroup::from(object))
        return group->group();
    if (auto* set = PTCollection::from(object))
        return set->group();
    return nullptr;
}

qint64 PTGroupController::sortOf(ManagedObject* object)
{
    if (auto* group = PTGroup::from(object))
        return group->sort();
    if (auto* set = PTCollection::from(object))
        return set->sort();
    return 0;
}

void PTGroupController::setSortOf(ManagedObject* object, qint64 sort)
{
    if (auto* group = PTGroup::from(object))
        group->setSort(sort);
    else if (auto* set = PTCollection::from(object))
        set->setSort(sort);
}

QString PTGroupController::nameOf(ManagedObject* object)
{
    if (auto* group = PTGroup::from(object))
        return group->name();
    if (auto* set = PTCollection::from(object))
        return set->name();
    return {};
}

void PTGroupController::link(ManagedObject* object, PTGroup* parent)
{
    if (auto* group = PTGroup::from(object))
        group->setGroup(parent);
    else if (auto* set = PTCollection::from(object))
        set->setGroup(parent);
}

void PTGroupController::renumber(const Children& children)
{
    // Writes positions as sort numbers: for a list b, a, c the sorts become 0, 1, 2 whatever they
    // were before. The list itself is not re-sorted.
    for (int i = 0; i < children.size(); ++i)
        setSortOf(children[i], i);
}

PTGroupController::Children PTGroupController::loadChildren(PTGroup* group)
{
    Children children;
    // Inside a group the children come from its relationships. At the top level, groups come from
    // groups_ and sets from the collection controller, keeping those with no parent. Sets in
    // removals_ are skipped in both cases.
    if (group) {
        for (PTGroup* child : group->groups())
            children.append(child);
        for (PTCollection* set : group->sets()) {
            if (!removals_.contains(set))
                children.append(set);
        }
    } else {
        for (PTGroup* child : groups()) {
            if (!child->group() && !child->isDeleted())
                children.append(child);
        }
        for (PTCollection* set : PTCollectionController::sharedController().collections()) {
            if (!set->group() && !removals_.contains(set))
                children.append(set);
        }
    }
    sortBySort(children);
    return children;
}

PTGroupController::Children PTGroupController::objectsForGroup(PTGroup* group, bool forceReload)
{
    if (!forceReload) {
        const auto cached = tree_.constFind(group);
        if (cached != tree_.constEnd())
            return *cached;
    }
    Children children = loadChildren(group);
    tree_.insert(group, children);
    return children;
}

QVector<PTGroup*> PTGroupController::groups()
{
    // A missing context or a failed fetch caches nothing, so the next call fetches again.
    if (!groups_) {
        pt::store::ObjectContext* context = PTMainManagedObjectContext();
        if (!context)
            return {};
        const auto fetched = context->fetch({PTGroup::EntityName});
        if (!fetched) {
            qCWarning(lcLibrary).noquote() << fetched.error().toString();
            return {};
        }
        QVector<PTGroup*> list;
        for (ManagedObject* object : *fetched)
            list.append(PTGroup::from(object));
        groups_ = list;
    }
    return *groups_;
}

PTGroup* PTGroupController::createGroupWithName(const QString& name, PTGroup* parent, qint64 index)
{
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    if (!context || !PTLibraryAcceptsChanges())
        return nullptr;
    // Fills groups_ first, so that the new group is appended to a loaded list.
    groups();
    PTGroup* group = PTGroup::insert(*context);
    group->setName(name.isNull() ? QCoreApplication::translate("PTGroupController", "Untitled Group") : name);
    // The largest sort makes the new group load last among its siblings. Example: with children a,
    // b, c, the reload gives a, b, c, g (size 4), and g's sort then becomes 5, past the others at
    // 0..2.
    group->setSort(std::numeric_limits<qint32>::max());
    if (groups_)
        groups_->append(group);
    group->setGroup(parent);
    const Children reloaded = revalidateGroupSorting(parent);
    group->setSort(reloaded.size() + 1);
    Children children = objectsForGroup(parent, true);
    // Only an index before the last slot moves the group. With a, b, c, g and index 1, the list
    // becomes a, g, b, c and is renumbered 0..3. Index -1 or 3 leaves g last at sort 5.
    if (index >= 0 && index < children.size() - 1) {
        children.removeAll(group);
        children.insert(index, group);
        renumber(children);
        objectsForGroup(parent, true);
    }
    PTSaveManagedObjectContext();
    return group;
}

bool PTGroupController::moveObject(ManagedObject* object, PTGroup* target, qint64 index)
{
    if (!PTLibraryAcceptsChanges())
        return false;
    if (auto* set = PTCollection::from(object); set && !set->moveable())
        return false;
    if (target && target->selfAndAncestors().contains(PTGroup::from(object))) {
        qCWarning(lcLibrary) << "a group cannot move into itself or a group below it";
        return false;
    }
    // Negative indices and the maximum value both mean first.
    if (index < 0 || index == std::numeric_limits<qint64>::max())
        index = 0;
    PTGroup* oldParent = parentOf(object);
    // The object is unlinked before the target's list is read. A freshly loaded list then lacks it
    // and it is inserted; a cached list may still hold it, and then it is moved.
    link(object, nullptr);

    Children children = objectsForGroup(target);
    link(object, target);
    qint64 insertion = std::min<qint64>(index, children.size());
    const qint64 current = children.indexOf(object);
    if (current >= 0) {
        // Removing the object shifts the later positions down by one. Example: in a, x, b, c with
        // x at 1, index 3 gives insertion 2, and move(1, 2) yields a, b, x, c. Index 4 gives 3,
        // and x ends last.
        if (insertion > current)
            --insertion;
        children.move(current, insertion);
    } else {
        children.insert(insertion, object);
    }
    renumber(children);

    objectsForGroup(oldParent, true);
    if (oldParent != target)
        objectsForGroup(target, true);
    PTSaveManagedObjectContext();
    return true;
}

PTGroup* PTGroupController::groupItems(const Children& objects)
{
    ManagedObject* proposed = nullptr;
    PTGroup* place = topLevelGroup(objects, &proposed);
    // An empty selection proposes nothing.
    if (!proposed)
        return nullptr;
    if (place)
        revalidateGroupSorting(place);
    Children siblings = objectsForGroup(place);
    // The position is the shallowest object's index in its parent's list, or 0 when the list lacks
    // it.
    const qint64 position = std::max<qint64>(0, siblings.indexOf(proposed));

    // The group is made at the top level first, which already saves, and is put into place by
    // setGroup below. In a library that refuses changes, this ends with null.
    PTGroup* group = createGroupWithName(QString(), nullptr);
    if (!group)
        return nullptr;
    siblings.insert(position, group);
    group->setGroup(place);
    // Sets that are not moveable stay in the parent's list; every other object leaves it for the
    // new group.
    for (ManagedObject* object : objects) {
        if (auto* set = PTCollection::from(object); set && !set->moveable())
            continue;
        link(object, group);
        siblings.removeAll(object);
    }
    renumber(siblings);

    // A failure to get a permanent ID is only logged; the group is still returned.
    if (auto obtained = group->context()->obtainPermanentIDs({group}); !obtained)
        qCWarning(lcLibrary).noquote() << obtained.error().toString();
    objectsForGroup(group, true);
    objectsForGroup(place, true);
    PTCollectionController::sharedController().purgeAndNotify({});
    return group;
}

PTGroupController::Children PTGroupController::ungroupItems(const QVector<PTGroup*>& groups)
{
    if (!PTLibraryAcceptsChanges())
        return {};
    Children children;
    for (PTGroup* group : groups)
        children += ungroup(group, false);
    PTCollectionController::sharedController().purgeAndNotify({});
    return children;
}

PTGroupController::Children PTGroupController::ungroup(PTGroup* group, bool purge)
{
    PTGroup* parent = group->group();
    const Children children = objectsForGroup(group);
    // Renumbering the parent first makes each sibling's sort equal its position, which the
    // arithmetic below relies on.
    const Children siblings = revalidateGroupSorting(parent);
    const qint64 position = siblings.indexOf(group);
    // Example: siblings s0, g, s2, s3 with g at 1, and g holding c0, c1, c2. s2 and s3 get sorts 4
    // and 5 and the children get 1, 2, 3, so the children fill g's place in order.
    for (qint64 j = position + 1; j < siblings.size(); ++j)
        setSortOf(siblings[j], children.size() + j - 1);
    for (qint64 m = 0; m < children.size(); ++m) {
        link(children[m], parent);
        setSortOf(children[m], position + m);
    }
    // The group leaves the cache and the group list before it is deleted. The parent is then
    // renumbered once more so that its sorts run 0..n-1.
    removeGroup(group);
    group->context()->deleteObject(group);
    revalidateGroupSorting(parent);
    if (purge)
        PTCollectionController::sharedController().purgeAndNotify({});
    return children;
}

void PTGroupController::sortGroupByName(PTGroup* group)
{
    Children children = objectsForGroup(group);
    std::stable_sort(children.begin(), children.end(), [](ManagedObject* a, ManagedObject* b) {
        return QString::compare(nameOf(a), nameOf(b), Qt::CaseInsensitive) < 0;
    });
    renumber(children);
    objectsForGroup(group, true);
}

qint64 PTGroupController::sortPastEnd(PTGroup* group)
{
    const Children children = objectsForGroup(group);
    // Starts at the count, so an empty group answers 0; with sorts 0, 1, 7 it answers 8.
    qint64 sort = children.size();
    for (ManagedObject* child : children)
        sort = std::max(sort, sortOf(child) + 1);
    return sort;
}

PTGroupController::Children PTGroupController::revalidateGroupSorting(PTGroup* group)
{
    // The first call may renumber a stale cached list; the forced second call reloads the list in
    // its new order.
    renumber(objectsForGroup(group));
    return objectsForGroup(group, true);
}

void PTGroupController::purgeGroup(PTGroup* group)
{
    objectsForGroup(group, true);
    revalidateGroupSorting(group);
}

void PTGroupController::purge()
{
    tree_.clear();
    groups_.reset();
}

void PTGroupController::removeGroup(PTGroup* group)
{
    PTGroup* parent = group->group();
    group->setGroup(nullptr);
    if (groups_)
        groups_->removeAll(group);
    tree_.remove(group);
    objectsForGroup(parent, true);
}

void PTGroupController::removeGroupFromMenuItem(ManagedObject* object)
{
    if (PTGroup* group = PTGroup::from(object))
        removeGroup(group);
}

void PTGroupController::removeReferenceToGroup(PTGroup* group)
{
    if (groups_)
        groups_->removeAll(group);
}

void PTGroupController::adopt(const QVector<PTGroup*>& groups)
{
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    this->groups();
    // Without a context, or after a failed fetch, there is no list to add to, and nothing is
    // reloaded.
    if (!groups_)
        return;
    for (PTGroup* group : groups) {
        if (group->context() != context || group->isDeleted())
            continue;
        if (!groups_->contains(group))
            groups_->append(group);
        objectsForGroup(group->group(), true);
        objectsForGroup(group, true);
    }
}

void PTGroupController::removeCollection(PTCollection* set)
{
    PTGroup* group = set->group();
    set->setGroup(nullptr);
    // A set is listed once however often it is removed. Its former group, or the top level, is
    // then reloaded and renumbered without it.
    if (!removals_.contains(set))
        removals_.append(set);
    purgeGroup(group);
}

void PTGroupController::purgeRemovalOfCollections()
{
    removals_.clear();
}

QVector<PTCollection*> PTGroupController::collectionsForGroup(PTGroup* group)
{
    // Reads the relationships directly rather than the cache, so removals_ does not filter these
    // sets; child groups are expanded in place.
    Children children;
    for (PTGroup* child : group->groups())
        children.append(child);
    for (PTCollection* set : group->sets())
        children.append(set);
    sortBySort(children);
    QVector<PTCollection*> sets;
    for (ManagedObject* child : children) {
        if (auto* set = PTCollection::from(child))
            sets.append(set);
        else
            sets += collectionsForGroup(PTGroup::from(child));
    }
    return sets;
}

bool PTGroupController::isChildOfGroup(ManagedObject* object, PTGroup* group, bool recursive)
{
    if (!group)
        return false;
    // Uses only cached lists, loading them as needed; with recursion it descends through the child
    // groups.
    const Children children = objectsForGroup(group);
    if (children.contains(object))
        return true;
    if (!recursive)
        return false;
    return std::any_of(children.begin(), children.end(), [&](ManagedObject* child) {
        PTGroup* inner = PTGroup::from(child);
        return inner && isChildOfGroup(object, inner, true);
    });
}

bool PTGroupController::isInception(const Children& objects)
{
    // Checks every selected group against every other selected object, each pair through a
    // recursive isChildOfGroup.
    for (ManagedObject* candidate : objects) {
        PTGroup* group = PTGroup::from(candidate);
        if (!group)
            continue;
        for (ManagedObject* object : objects) {
            if (object != group && isChildOfGroup(object, group, true))
                return true;
        }
    }
    return false;
}

PTGroup* PTGroupController::topLevelGroup(const Children& objects, ManagedObject** proposed)
{
    ManagedObject* best = nullptr;
    int bestDepth = std::numeric_limits<int>::max();
    for (ManagedObject* object : objects) {
        const int depth = depthForItem(object);
        // The strict comparison keeps the first object on a tie. An empty selection leaves best
        // null, and the answer is null.
        if (depth < bestDepth) {
            best = object;
            bestDepth = depth;
        }
    }
    if (proposed)
        *proposed = best;
    return best ? parentOf(best) : nullptr;
}

int PTGroupController::depthForItem(ManagedObject* object) const
{
    PTGroup* parent = parentOf(object);
    // A top-level object has depth 0; an object inside a top-level group has depth 1.
    return parent ? int(parent->selfAndAncestors().size()) : 0;
}

bool PTGroupController::hasParentGroup(ManagedObject* object, PTGroup* group)
{
    if (!group)
        return false;
    if (object == group)
        return true;
    // Follows the parent links in the store rather than the cached lists.
    PTGroup* parent = parentOf(object);
    return parent && parent->selfAndAncestors().contains(group);
}

PTGroup* PTGroupController::groupWithURL(const QString& uri)
{
    return PTGroup::from(PTMainContextObjectWithURIString(uri));
}

void PTGroupController::menuForGroup(PTGroup* group, const QString& action, PTMenuBuilder& menu)
{
    for (ManagedObject* child : objectsForGroup(group)) {
        auto* inner = PTGroup::from(child);
        if (!inner) {
            menu.addItem(nameOf(child), action, child);
            continue;
        }
        // The group is looked up again when its entries are asked for: the tree may have changed since.
        menu.addSubmenuItem(inner->name(), action, inner,
                            [this, action, id = inner->objectID(), context = inner->context()](PTMenuBuilder& submenu) {
                                if (auto* found = PTGroup::from(context->existingObjectWithID(id)))
                                    menuForGroup(found, action, submenu);
                            });
    }
}

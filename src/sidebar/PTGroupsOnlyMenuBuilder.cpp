/*
 * Filters a group tree's menu down to its groups as it is built. Each call is checked and either
 * passed to the wrapped builder or dropped. A group with subgroups becomes a submenu, and its
 * contents are later built through a fresh filter of their own.
 */
#include "sidebar/PTGroupsOnlyMenuBuilder.h"

#include "library/controllers/PTGroupController.h"
#include "library/entities/PTGroup.h"
#include "platform/store/ObjectContext.h"

#include <algorithm>

void PTGroupsOnlyMenuBuilder::addItem(const QString& title, const QString& action, pt::store::ManagedObject* object)
{
    if (PTGroup::from(object))
        target_.addItem(title, action, object);
}

void PTGroupsOnlyMenuBuilder::addSubmenuItem(const QString& title, const QString& action,
                                             pt::store::ManagedObject* object, Contents contents)
{
    auto* group = PTGroup::from(object);
    if (!group)
        return;
    const auto children = PTGroupController::sharedController().objectsForGroup(group);
    // A group with no group among its children gets a plain item, so no submenu holding only
    // itself is made.
    const bool hasSubgroups = std::any_of(children.begin(), children.end(),
                                          [](pt::store::ManagedObject* child) { return PTGroup::from(child); });
    if (!hasSubgroups) {
        target_.addItem(title, action, object);
        return;
    }
    // The closure keeps the group's ID and context, not the pointer, and looks the object up again
    // when the target fills the submenu; if the object is gone by then, the submenu has only its
    // subgroups, with no leading item or separator.
    target_.addSubmenuItem(title, action, object,
                           [title, action, id = group->objectID(), context = group->context(),
                            contents = std::move(contents)](PTMenuBuilder& submenu) {
                               if (pt::store::ManagedObject* found = context->existingObjectWithID(id)) {
                                   submenu.addItem(title, action, found);
                                   submenu.addSeparator();
                               }
                               // Each submenu level is wrapped again, so its non-group entries are
                               // dropped too.
                               PTGroupsOnlyMenuBuilder groups(submenu);
                               contents(groups);
                           });
}

/*
 * Builds the source list's context menus as QMenus that the caller owns. contextualMenuForItems
 * chooses a menu by the number of objects and by their kinds (sets, groups or both). Each entry
 * copies the objects it was made for and runs its command on them when triggered. Whether an entry
 * is enabled is judged once, when the menu is built. Moving and deleting are done here; grouping,
 * ungrouping, merging, renaming and exporting go back to the source list controller, which checks
 * them again.
 */
#include "sidebar/PTObjectSelectionController.h"

#include "browser/PTBrowserShell.h"
#include "browser/controller/PTGridViewController.h"
#include "browser/controller/PTQMenuBuilder.h"
#include "library/bundle/PTTernExporter.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/controllers/PTIconRemover2.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/Defaults.h"
#include "platform/store/ObjectContext.h"
#include "sidebar/PTGroupsOnlyMenuBuilder.h"
#include "sidebar/PTSourceListCommands.h"
#include "sidebar/PTSourceListController.h"
#include "transfer/import/PTAddIconsPresenter.h"

#include <QCoreApplication>
#include <QMenu>

using pt::store::ManagedObject;
using Command = PTSourceListCommands::Command;

namespace {

// Translates under the class name as its context, since this class is not a QObject and has no tr
// of its own.
QString tr(const char* text)
{
    return QCoreApplication::translate("PTObjectSelectionController", text);
}

// The action string given to the group tree's menu; the move itself is done by the builder's
// callback, which ignores it.
const QString MoveToAction = QStringLiteral("moveTo");

} // namespace

PTObjectSelectionController::PTObjectSelectionController(PTSourceListController& sourceList)
    : sourceList_(sourceList)
{
}

int PTObjectSelectionController::selectionMaskForItems(const Objects& objects)
{
    // Objects that are neither sets nor groups add no bit: [set, picture] gives HasSets, and
    // [picture] gives 0.
    int mask = 0;
    for (ManagedObject* object : objects) {
        if (PTCollection::from(object))
            mask |= HasSets;
        else if (PTGroup::from(object))
            mask |= HasGroups;
        // Once both bits are set, no further object can change the mask, so the loop stops early.
        if (mask == (HasSets | HasGroups))
            break;
    }
    return mask;
}

QString PTObjectSelectionController::deleteTitle()
{
    return pt::Defaults::standard().boolForKey(PTCollectionController::DeleteSuppressionKey) ? tr("Delete")
                                                                                            : tr("Delete...");
}

QMenu* PTObjectSelectionController::contextualMenuForItems(const Objects& objects)
{
    // The empty and single-object cases are settled before the mask, so one object of another kind
    // reaches contextualMenuForItem rather than the switch.
    if (objects.isEmpty())
        return contextualMenuForList();
    if (objects.size() == 1)
        return contextualMenuForItem(objects.first());
    // Example: two sets and a group give 1 | 2 = 3, the mixed menu; several objects of other kinds
    // give 0 and no menu.
    switch (selectionMaskForItems(objects)) {
    case HasSets | HasGroups:
        return contextualMenuForCollectionsAndGroups(objects);
    case HasSets:
        return contextualMenuForCollections(objects);
    case HasGroups:
        return contextualMenuForGroups(objects);
    default:
        return nullptr;
    }
}

QMenu* PTObjectSelectionController::contextualMenuForItem(ManagedObject* object)
{
    if (auto* group = PTGroup::from(object))
        return contextualMenuForGroup(group);
    return PTCollection::from(object) ? contextualMenuForCollection(object) : nullptr;
}

void PTObjectSelectionController::addCommand(QMenu* menu, const QString& title, int command, const Objects& objects)
{
    QAction* action = menu->addAction(title);
    // The enabled state is fixed now, from the objects as they are when the menu is built; the
    // source list's own methods check again when the entry is triggered.
    action->setEnabled(PTSourceListCommands::isEnabled(Command(command), objects));
    PTSourceListController* list = &sourceList_;
    // The lambda copies the objects and calls the source list controller through a raw pointer
    // when triggered, so it relies on that controller still existing.
    QObject::connect(action, &QAction::triggered, [list, command, objects] {
        switch (Command(command)) {
        case Command::Group:
            list->groupSelection(objects);
            break;
        case Command::Ungroup:
            list->ungroupSelection(objects);
            break;
        case Command::Merge:
            list->mergeSelection(objects);
            break;
        case Command::Rename:
            // Rename acts only on the first object.
            list->renameObject(objects.first());
            break;
        case Command::Export:
            list->exportObject(objects);
            break;
        case Command::Delete:
            // Delete goes through deleteObjects, so it asks first and reselects the row above, as
            // the Delete command from the action router does.
            list->objectSelectionController().deleteObjects(objects);
            break;
        }
    });
}

QMenu* PTObjectSelectionController::contextualMenuForList()
{
    auto* menu = new QMenu;
    addSortByName(menu, {nullptr});
    return menu;
}

QMenu* PTObjectSelectionController::contextualMenuForGroup(PTGroup* group)
{
    auto* menu = new QMenu;
    const Objects objects{group};
    addCommand(menu, tr("Rename"), int(Command::Rename), objects);
    addCommand(menu, tr("Ungroup Selection"), int(Command::Ungroup), objects);
    menu->addSeparator();
    addCommand(menu, QStringLiteral("Export Pictern..."), int(Command::Export), objects);
    menu->addSeparator();
    addSortByName(menu, {group});
    menu->addSeparator();
    addMoveTo(menu, objects);
    menu->addSeparator();
    addDelete(menu, objects);
    return menu;
}

QMenu* PTObjectSelectionController::contextualMenuForCollection(ManagedObject* object)
{
    auto* set = PTCollection::from(object);
    auto* menu = new QMenu;
    const Objects objects{object};
    QAction* add = menu->addAction(tr("Add Icons..."));
    // The entry is enabled only when a presenter is installed at build time; the trigger looks the
    // presenter up again and does nothing if none is installed by then.
    add->setEnabled(PTAddIconsPresenter::installed() != nullptr);
    QObject::connect(add, &QAction::triggered, [set] {
        if (const auto presenter = PTAddIconsPresenter::installed())
            presenter->presentNewCollection(set);
    });
    menu->addSeparator();
    addShowInFileManager(menu, objects);
    menu->addSeparator();
    addCommand(menu, tr("Rename"), int(Command::Rename), objects);
    menu->addSeparator();
    addCommand(menu, QStringLiteral("Export Pictern..."), int(Command::Export), objects);
    // Move To and Delete appear only when the set allows them.
    if (set->moveable()) {
        menu->addSeparator();
        addMoveTo(menu, objects);
    }
    if (set->removeable()) {
        menu->addSeparator();
        addDelete(menu, objects);
    }
    return menu;
}

QMenu* PTObjectSelectionController::contextualMenuForCollections(const Objects& sets)
{
    auto* menu = new QMenu;
    addShowInFileManager(menu, sets);
    menu->addSeparator();
    addMoveTo(menu, sets);
    menu->addSeparator();
    addCommand(menu, tr("Group Selection"), int(Command::Group), sets);
    menu->addSeparator();
    addCommand(menu, QStringLiteral("Merge Selection"), int(Command::Merge), sets);
    menu->addSeparator();
    addDelete(menu, sets);
    return menu;
}

QMenu* PTObjectSelectionController::contextualMenuForGroups(const Objects& groups)
{
    auto* menu = new QMenu;
    addMoveTo(menu, groups);
    menu->addSeparator();
    addCommand(menu, tr("Group Selection"), int(Command::Group), groups);
    addCommand(menu, tr("Ungroup Selection"), int(Command::Ungroup), groups);
    menu->addSeparator();
    QVector<PTGroup*> sorted;
    // Objects that are not groups become null entries in the list given to the sort.
    for (ManagedObject* object : groups)
        sorted << PTGroup::from(object);
    addSortByName(menu, sorted);
    menu->addSeparator();
    addDelete(menu, groups);
    return menu;
}

QMenu* PTObjectSelectionController::contextualMenuForCollectionsAndGroups(const Objects& objects)
{
    auto* menu = new QMenu;
    // A mixed selection gets only moving, grouping and deleting.
    addMoveTo(menu, objects);
    menu->addSeparator();
    addCommand(menu, tr("Group Selection"), int(Command::Group), objects);
    menu->addSeparator();
    addDelete(menu, objects);
    return menu;
}

void PTObjectSelectionController::addSortByName(QMenu* menu, const QVector<PTGroup*>& groups)
{
    PTSourceListController* list = &sourceList_;
    // When triggered, sorts each listed group, saves the store, then reloads the list with its
    // scroll position kept.
    QObject::connect(menu->addAction(QStringLiteral("Sort by Name")), &QAction::triggered, [list, groups] {
        for (PTGroup* group : groups)
            PTGroupController::sharedController().sortGroupByName(group);
        PTSaveManagedObjectContext();
        list->cancelScrollForReloadWithBlock([list] { list->reloadData(); });
    });
}

void PTObjectSelectionController::addShowInFileManager(QMenu* menu, const Objects& sets)
{
    QObject::connect(menu->addAction(tr("Show in File Manager")), &QAction::triggered,
                     [sets] { showCollectionsInFinder(sets); });
}

void PTObjectSelectionController::showCollectionsInFinder(const Objects& sets)
{
    QList<QUrl> urls;
    // Objects that are not sets are skipped; nothing is shown when none are sets or no browser
    // shell is installed.
    for (ManagedObject* object : sets) {
        if (auto* set = PTCollection::from(object))
            urls << QUrl::fromLocalFile(set->formattedDirectory());
    }
    if (const auto shell = PTBrowserShell::installed(); shell && !urls.isEmpty())
        shell->showFileURLsInFinder(urls);
}

void PTObjectSelectionController::addMoveTo(QMenu* menu, const Objects& objects)
{
    // "All" moves the objects to the top level (a null target); below a separator comes the group
    // tree, built from the top through the groups-only filter.
    QMenu* moveTo = menu->addMenu(tr("Move To"));
    QObject::connect(moveTo->addAction(tr("All")), &QAction::triggered,
                     [this, objects] { moveObjects(objects, nullptr); });
    moveTo->addSeparator();
    // The builder's callback turns the chosen object into a group; it captures this, so the menu's
    // entries call back into this controller.
    PTQMenuBuilder builder(moveTo, [this, objects](const QString&, ManagedObject* target) {
        moveObjects(objects, PTGroup::from(target));
    });
    PTGroupsOnlyMenuBuilder groups(builder);
    // The groups-only filter feeds the QMenu builder, so only group rows reach the Move To
    // submenu.
    PTGroupController::sharedController().menuForGroup(nullptr, MoveToAction, groups);
}

void PTObjectSelectionController::moveObjects(const Objects& objects, PTGroup* target)
{
    PTGroupController& groups = PTGroupController::sharedController();
    bool moved = false;
    for (ManagedObject* object : objects) {
        // Skips an object that is the target itself or already under it; with a null target, it
        // skips one that already has no parent.
        if (object == target || (target && groups.isChildOfGroup(object, target, true)) ||
            (!target && !PTGroupController::parentOf(object)))
            continue;
        // A group never goes into itself or below itself.
        if (auto* group = PTGroup::from(object); group && PTGroupController::hasParentGroup(target, group))
            continue;
        // The move is evaluated before the flag, so every object is tried even after an earlier
        // one has moved.
        moved = groups.moveObject(object, target, -1) || moved;
    }
    // The store is saved only when something moved, but the list reloads either way.
    if (moved)
        PTSaveManagedObjectContext();
    sourceList_.reloadData();
}

void PTObjectSelectionController::deleteObjects(const Objects& objects)
{
    // The row to select afterwards is found before removal and kept only as an ID, since the
    // object it names is looked up again when the second callback runs.
    ManagedObject* proposed = sourceList_.proposedPreviousItemAfterRemovalOfItems(objects);
    const pt::store::ObjectID proposedID = proposed ? proposed->objectID() : pt::store::ObjectID();
    PTSourceListController* list = &sourceList_;
    // The first callback clears the grid's selection and its sidebar; the second selects the
    // proposed object if it still exists, then purges.
    PTIconRemover2::defaultRemovalForItems(
        objects,
        [] {
            if (PTGridViewController* grid = PTGridViewController::sharedController()) {
                grid->deselectAll();
                grid->completelyClearSideBar();
            }
        },
        [list, proposedID] {
            pt::store::ObjectContext* context = PTMainManagedObjectContext();
            // A null ID (no row was proposed) or a missing main context selects nothing.
            ManagedObject* next = context && !proposedID.isNull() ? context->existingObjectWithID(proposedID) : nullptr;
            if (next)
                list->selectItems({next}, false);
            PTCollectionController::sharedController().purgeAndNotify({});
        });
}

void PTObjectSelectionController::addDelete(QMenu* menu, const Objects& objects)
{
    // The title follows the suppression setting as it is when the menu is built.
    addCommand(menu, deleteTitle(), int(Command::Delete), objects);
}

/*
 * Builds the grid's context menu for the items it is opened on, keeping their object IDs rather
 * than pointers. Each command looks the items up again in the main context when it is triggered,
 * so items deleted since are left out and the menu can outlive them. The menu belongs to this
 * object and is replaced on every build. Its Move To and Copy To submenus offer a new set, the
 * misc set and the group tree, with the items' own sets disabled and each group's submenu filled
 * the first time it opens.
 */
#include "browser/controller/PTGridViewContextMenu.h"

#include "browser/PTBrowserTransfer.h"
#include "browser/controller/PTGridViewController.h"
#include "browser/controller/PTGridViewDataProvider.h"
#include "foundation/MenuAdditions.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"

#include <QMenu>

namespace {

// Separators are entries with a null title.
constexpr PTGridViewContextMenu::ExportFormat ExportFormats[] = {
    {"PNG", 0}, {"TIFF", 3}, {"WEBP", 4}, {"GIF", 2}, {"ICO", 8}, {nullptr, 0}, {"SVG", 6},
    {"PDF", 5}, {nullptr, 0}, {"JPG", 1}, {nullptr, 0}, {"ORIG", 7},
};

} // namespace

PTGridViewContextMenu::PTGridViewContextMenu(PTGridViewController& controller) : controller_(controller) {}

PTGridViewContextMenu::~PTGridViewContextMenu() = default;

// Looked up again on every call: with no main context the list is empty, and items that are
// missing or deleted are skipped.
QVector<PTItem*> PTGridViewContextMenu::items() const
{
    QVector<PTItem*> found;
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    if (!context)
        return found;
    for (const pt::store::ObjectID& id : ids_) {
        PTItem* item = PTItem::from(context->existingObjectWithID(id));
        if (item && !item->isDeleted())
            found.append(item);
    }
    return found;
}

void PTGridViewContextMenu::clear()
{
    // Commands of a menu already built then act on no items.
    ids_.clear();
}

QMenu* PTGridViewContextMenu::menuForItems(const QVector<PTItem*>& items)
{
    // The IDs are refilled, and the items' own sets are collected so they are disabled as targets.
    ids_.clear();
    QSet<PTCollection*> sets;
    for (PTItem* item : items) {
        ids_.append(item->objectID());
        if (item->collection())
            sets.insert(item->collection());
    }
    // This destroys the previous menu; the pointer returned is valid until the next build or until
    // this object goes.
    menu_ = std::make_unique<QMenu>();
    QMenu* menu = menu_.get();
    menu->setAccessibleName(QObject::tr("Icon commands"));
    PTGridViewController& controller = controller_;
    // Each command gets items() at the moment it is triggered, not the items passed to this call.
    const auto act = [this, menu](const QString& title, auto command) {
        QAction* action = menu->addAction(title);
        QObject::connect(action, &QAction::triggered, [this, command] { command(this->items()); });
        return action;
    };
    const auto transfer = PTBrowserTransfer::installed();
    // The transfer entries get the same live lookup.
    const PTBrowserTransfer::ItemsSource source = [this] { return this->items(); };

    // Show in Set is offered only while a search is on.
    if (controller.isSearching())
        act(QObject::tr("Show in Set"), [&controller](const auto& items) { controller.showItemsInSet(items); });
    act(QObject::tr("Show in File Manager"),
        [&controller](const auto& items) { controller.showItemsInFileManager(items); });
    menu->addSeparator();
    act(QObject::tr("Copy"), [&controller](const auto& items) { controller.copyItems(items); });
    if (transfer) {
        auto copyAs = std::make_unique<QMenu>(QObject::tr("Copy As"));
        // The submenu is added only when the transfer added entries; otherwise the unique_ptr
        // deletes it. Passing the window flags to setParent keeps it a popup.
        if (transfer->addCopyFormatEntries(copyAs.get(), source)) {
            copyAs->setParent(menu, copyAs->windowFlags());
            menu->addMenu(copyAs.release());
        }
    }
    menu->addSeparator();
    addSetMenu(menu, QObject::tr("Move To Set"), true, sets);
    addSetMenu(menu, QObject::tr("Copy To Set"), false, sets);
    menu->addSeparator();
    act(QObject::tr("Replace..."), [&controller](const auto& items) {
        controller.replaceItems(items);
    });
    menu->addSeparator();
    act(QObject::tr("Export..."), [&controller](const auto& items) { controller.exportItems(items); });
    QMenu* exportAs = menu->addMenu(QObject::tr("Export As"));
    // Each format number is stored as the action's data and passed unchanged to exportItems.
    for (const ExportFormat& format : ExportFormats) {
        if (!format.title) {
            exportAs->addSeparator();
            continue;
        }
        QAction* action = exportAs->addAction(QString::fromLatin1(format.title));
        action->setData(format.format);
        QObject::connect(action, &QAction::triggered, [this, &controller, format = format.format] {
            controller.exportItems(this->items(), format);
        });
    }
    if (transfer)
        transfer->addPresetEntries(menu->addMenu(QObject::tr("Export with Preset")), source);
    menu->addSeparator();
    act(QObject::tr("Delete"), [&controller](const auto& items) { controller.deleteItems(items); });
    return menu;
}

// A new set first, then the misc set, then the top level of the group tree (a null group).
void PTGridViewContextMenu::addSetMenu(QMenu* menu, const QString& title, bool move,
                                       const QSet<PTCollection*>& disabled)
{
    QMenu* submenu = menu->addMenu(title);
    QAction* create = submenu->addAction(QObject::tr("Create New Set..."));
    QObject::connect(create, &QAction::triggered, [this, move] {
        if (move)
            controller_.moveItemsToNewCollection(items());
        else
            controller_.copyItemsToNewCollection(items());
    });
    submenu->addSeparator();
    // A null misc set adds nothing, since addSetEntry ignores it.
    addSetEntry(submenu, PTCollectionController::sharedController().miscCollection(), move, disabled);
    submenu->addSeparator();
    fillGroup(submenu, nullptr, move, disabled);
}

// Sets become entries and groups become submenus; an empty group is shown as a disabled entry, and
// any other child is skipped.
void PTGridViewContextMenu::fillGroup(QMenu* menu, PTGroup* group, bool move, const QSet<PTCollection*>& disabled)
{
    for (pt::store::ManagedObject* child : PTGroupController::sharedController().objectsForGroup(group)) {
        if (PTCollection* set = PTCollection::from(child)) {
            addSetEntry(menu, set, move, disabled);
            continue;
        }
        PTGroup* inner = PTGroup::from(child);
        if (!inner)
            continue;
        if (PTGroupController::sharedController().objectsForGroup(inner).isEmpty()) {
            menu->addAction(menuAdditions::itemTitle(inner->name()))->setEnabled(false);
            continue;
        }
        // A group's submenu is filled as it opens: a tree thousands of groups deep costs only what is shown.
        menuAdditions::fillWhenFirstShown(
            menu->addMenu(menuAdditions::itemTitle(inner->name())),
            [this, move, disabled, id = inner->objectID()](QMenu* submenu) {
                // The group is looked up again by ID when the submenu opens; if it has gone, the
                // submenu stays empty.
                pt::store::ObjectContext* context = PTMainManagedObjectContext();
                if (PTGroup* group = context ? PTGroup::from(context->existingObjectWithID(id)) : nullptr)
                    fillGroup(submenu, group, move, disabled);
            });
    }
}

void PTGridViewContextMenu::addSetEntry(QMenu* menu, PTCollection* set, bool move, const QSet<PTCollection*>& disabled)
{
    // A null set adds nothing.
    if (!set)
        return;
    QAction* action = menu->addAction(menuAdditions::itemTitle(set->name()));
    action->setData(QVariant::fromValue(set->objectID()));
    // One of the items' own sets is shown but cannot be picked.
    if (disabled.contains(set)) {
        action->setEnabled(false);
        return;
    }
    QObject::connect(action, &QAction::triggered, [this, move, id = set->objectID()] {
        pt::store::ObjectContext* context = PTMainManagedObjectContext();
        // The target set is looked up when the entry is triggered, and nothing happens if it has
        // been deleted since.
        PTCollection* target = context ? PTCollection::from(context->existingObjectWithID(id)) : nullptr;
        if (!target)
            return;
        if (move)
            controller_.moveItemsToCollection(items(), target);
        else
            controller_.copyItemsToCollection(items(), target);
    });
}

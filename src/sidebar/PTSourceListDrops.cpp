/*
 * Decides whether a drag may land on the source list and carries the drop out, for three kinds of
 * payload tested in a fixed order: icons from the grid, rows dragged within the list, then file
 * URLs. canDrop and drop use the same helpers, and drop runs canDrop again first, so a drop only
 * happens where validation passed. Icon drops go to the collection controller to move or clone
 * into a set. Row drops go through moveRows to the group controller. File drops open the add-icons
 * sheet. Positions follow Qt: row -1 means onto the parent item itself.
 */
#include "sidebar/PTSourceListDrops.h"

#include "browser/PTBrowserTransfer.h"
#include "browser/controller/PTGridViewController.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/store/PTCDAdditions.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTImportValidation.h"
#include "platform/plist/PropertyList.h"
#include "sidebar/PTSourceListController.h"
#include "sidebar/PTSourceListModel.h"

#include <QMimeData>
#include <QSet>
#include <QTimer>
#include <QUrl>

using pt::store::ManagedObject;

// Holds references only, so the controller and model must outlive this object.
PTSourceListDrops::PTSourceListDrops(PTSourceListController& list, PTSourceListModel& model)
    : list_(list)
    , model_(model)
{
}

QMimeData* PTSourceListDrops::mimeData(const QModelIndexList& indexes) const
{
    QVariantList uris;
    for (const QModelIndex& index : indexes) {
        const PTSourceListItem* item = model_.itemForIndex(index);
        // Rows that are not objects (All, header, spacers) and the Miscellaneous set add nothing,
        // so they cannot be dragged.
        if (item && item->isObject() && !item->isMiscellaneous())
            uris << PTCDAdditions::persistentURLString(item->underlyingObject());
    }
    const auto plist = pt::PropertyList::toData(uris);
    // Null when nothing draggable was selected or serialising failed, so Qt starts no drag.
    if (uris.isEmpty() || !plist)
        return nullptr;
    auto* data = new QMimeData;
    data->setData(ListItemType, *plist);
    return data;
}

PTCollection* PTSourceListDrops::targetSet(int row, const QModelIndex& parent) const
{
    // Only a drop onto a row (row -1) can name a set; a drop between rows gives null whatever the
    // parent.
    return row < 0 ? PTCollection::from(model_.itemForIndex(parent) ? model_.itemForIndex(parent)->underlyingObject()
                                                                     : nullptr)
                   : nullptr;
}

bool PTSourceListDrops::rowTarget(int row, const QModelIndex& parent, PTGroup** target) const
{
    const PTSourceListItem* item = model_.itemForIndex(parent);
    if (!item) {
        // Between the header and the bottom spacer.
        *target = nullptr;
        // Example with Miscellaneous present: spacer, All, Misc, header, three objects and the
        // bottom spacer make topLevelCount 8, so rows 4 to 7 are accepted. Row 4 is before the
        // first object, row 7 is after the last, and rows 0 to 3 or 8 are refused.
        return row >= PTSourceListModel::FixedTopRows && row <= model_.topLevelCount() - 1;
    }
    *target = PTGroup::from(item->underlyingObject());
    return *target != nullptr;
}

QVector<PTItem*> PTSourceListDrops::icons(const QMimeData* data, PTCollection* target, qsizetype most) const
{
    QVector<PTItem*> items;
    QSet<PTItem*> seen;
    for (const QString& uri : PTBrowserTransfer::itemURIs(data->data(PTBrowserTransfer::ItemType))) {
        // Tested before resolving the next URI, so a limit of 1 stops the loop right after the
        // first usable icon.
        if (items.size() == most)
            break;
        auto* item = PTItem::from(PTMainContextObjectWithURIString(uri));
        // Skipped are URIs that resolve to no item, icons already in the target set, and repeats.
        if (item && item->collection() != target && !seen.contains(item)) {
            seen.insert(item);
            items << item;
        }
    }
    return items;
}

QStringList PTSourceListDrops::files(const QMimeData* data) const
{
    QStringList paths;
    for (const QUrl& url : PTImportValidation::urlsFromPasteboard(data))
        paths << url.toLocalFile();
    return paths;
}

QVector<ManagedObject*> PTSourceListDrops::draggedObjects(const QMimeData* data) const
{
    QVector<ManagedObject*> objects;
    const auto plist = pt::PropertyList::fromData(data->data(ListItemType));
    if (!plist)
        return objects;
    // Keeps only groups and sets, each once and in payload order; undecodable data gives an empty
    // list.
    for (const QVariant& uri : plist->toList()) {
        ManagedObject* object = PTMainContextObjectWithURIString(uri.toString());
        if ((PTGroup::from(object) || PTCollection::from(object)) && !objects.contains(object))
            objects << object;
    }
    return objects;
}

bool PTSourceListDrops::canDrop(const QMimeData* data, Qt::DropAction action, int row, const QModelIndex& parent) const
{
    if (!data || action == Qt::IgnoreAction)
        return false;
    // Icons first: asking a grid drag for its URLs would make it export its files.
    if (data->hasFormat(PTBrowserTransfer::ItemType)) {
        PTCollection* target = targetSet(row, parent);
        // A set row must be under the cursor and at least one dragged icon must not already be in
        // it.
        return target && !icons(data, target, 1).isEmpty();
    }
    if (data->hasFormat(ListItemType)) {
        PTGroup* target = nullptr;
        return rowTarget(row, parent, &target) && !draggedObjects(data).isEmpty();
    }
    // Anything else is treated as files: it needs a set row and at least one path.
    return targetSet(row, parent) && !files(data).isEmpty();
}

bool PTSourceListDrops::drop(const QMimeData* data, Qt::DropAction action, int row, const QModelIndex& parent)
{
    if (!canDrop(data, action, row, parent))
        return false;
    if (data->hasFormat(PTBrowserTransfer::ItemType)) {
        PTCollection* target = targetSet(row, parent);
        // Collected again here without a limit, so every usable icon is moved or copied.
        const QVector<PTItem*> items = icons(data, target);
        PTSourceListController* list = &list_;
        // The grid shows the change without jumping.
        const auto refresh = [list] {
            if (PTGridViewController* grid = PTGridViewController::sharedController())
                grid->disableScrollBlock([list] { list->reloadSelectedItem(); });
        };
        // CopyAction comes from the view, which picks it when Alt is held.
        if (action == Qt::CopyAction) {
            // The copies come in from a worker: the grid shows them once they are all there.
            PTCollectionController::sharedController().cloneItems(items, target,
                                                                   [refresh](const QVector<PTItem*>&) { refresh(); });
        } else {
            PTCollectionController::sharedController().moveItems(items, target, refresh);
        }
        return true;
    }
    if (data->hasFormat(ListItemType)) {
        PTGroup* target = nullptr;
        // The boolean is not needed again: canDrop already accepted this position.
        rowTarget(row, parent, &target);
        // Top-level rows count the fixed rows, so they are shifted to a position among the groups
        // and sets. Example: row 4 becomes 0 and row 7 becomes 3. Inside a group, row is already
        // the child position, and -1 (onto the group) passes through.
        moveRows(draggedObjects(data), target, parent.isValid() ? row : row - PTSourceListModel::FixedTopRows);
        return true;
    }
    QList<QUrl> urls;
    for (const QString& path : files(data))
        urls << QUrl::fromLocalFile(path);
    // The sheet is shown only when a transfer is installed.
    if (const auto transfer = PTBrowserTransfer::installed())
        transfer->presentAddIconsSheet(urls, targetSet(row, parent));
    return true;
}

void PTSourceListDrops::moveRows(const QVector<ManagedObject*>& objects, PTGroup* target, int row)
{
    PTGroupController& groups = PTGroupController::sharedController();
    // Rows dropped together keep their order: each goes right after the one before. Indices count the rows as
    // they stand before the move, the moved one included.
    qint64 index = row < 0 ? 0 : row;
    for (ManagedObject* object : objects) {
        // A group for which hasParentGroup(target, group) holds stays where it is.
        if (auto* group = PTGroup::from(object); group && PTGroupController::hasParentGroup(target, group))
            continue;
        if (groups.moveObject(object, target, index))
            index = groups.objectsForGroup(target).indexOf(object) + 1;
    }
    // Opens the target group so the moved rows can be seen.
    if (target)
        list_.expandObject(target);
    // The model is being asked from inside its own drop: rebuild once that has returned.
    QTimer::singleShot(0, &list_, [list = &list_] {
        list->cancelScrollForReloadWithBlock([list] { list->reloadData(); });
    });
}

/*
 * Turns the library into a tree of PTSourceListItem rows for a QTreeView. rebuild makes the fixed
 * top rows and the top-level groups and sets; a group's children are made by loadChildren the
 * first time index or rowCount reach that group. Each item owns its children through unique_ptr
 * and keeps its own row number and parent, which createIndex and parent() rely on since an index's
 * internal pointer is the item. items_ maps identifiers to built rows for lookup. Renames go
 * through renameObject; drag and drop calls go to the installed DropHandler, and any of its
 * functions left empty makes that call refuse.
 */
#include "sidebar/PTSourceListModel.h"

#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/store/PTCDAdditions.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTLibraryShell.h"
#include "platform/runtime/DispatchQueue.h"
#include "browser/PTBrowserTransfer.h"
#include "sidebar/NameRefusal.h"
#include "sidebar/PTSourceListDrops.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QSize>

using pt::store::ManagedObject;
using Kind = PTSourceListItem::Kind;

namespace {

// The attribute watched on each row's object; a change repaints that row.
const QString NameKey = QStringLiteral("name");

} // namespace

PTSourceListModel::PTSourceListModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

PTSourceListModel::~PTSourceListModel() = default;

PTSourceListItem* PTSourceListModel::addRow(std::vector<std::unique_ptr<PTSourceListItem>>& rows, Kind kind,
                                            ManagedObject* object, PTSourceListItem* parent, int height)
{
    QString identifier;
    // All and the header get fixed identifiers, objects their persistent URL, and spacers none.
    if (kind == Kind::All)
        identifier = PTSourceListItem::AllIdentifier;
    else if (kind == Kind::Header)
        identifier = PTSourceListItem::GroupIdentifier;
    else if (object)
        identifier = PTCDAdditions::persistentURLString(object);
    // The row number is the list's size before the push, so it equals the item's position in rows.
    auto item = std::make_unique<PTSourceListItem>(kind, identifier, object, parent, static_cast<int>(rows.size()),
                                                   height);
    PTSourceListItem* row = item.get();
    rows.push_back(std::move(item));
    // Spacers stay out of items_. For a repeated identifier, QHash::insert replaces the entry, so
    // the row added last is found.
    if (!identifier.isEmpty())
        items_.insert(identifier, row);
    if (object && object->context()) {
        // The observation is stored on the row it repaints, so it lives as long as that row. The
        // callback refreshes the display, edit and accessible text roles together.
        row->setNameObservation(object->context()->observe(object, NameKey, [this, row](ManagedObject*, const QString&) {
            const QModelIndex index = indexForItem(row);
            emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::AccessibleTextRole});
        }));
    }
    return row;
}

void PTSourceListModel::rebuild()
{
    // Clearing top_ destroys every item and, with it, every child and observation. This happens
    // inside the reset, and items_ is cleared with it so no stale pointers stay.
    beginResetModel();
    top_.clear();
    items_.clear();
    addRow(top_, Kind::Spacer, nullptr, nullptr, SpacerTopHeight);
    addRow(top_, Kind::All, nullptr, nullptr, RowHeight);
    // The Miscellaneous row exists only when the controller returns that set.
    if (PTCollection* misc = PTCollectionController::sharedController().miscCollection())
        addRow(top_, Kind::Object, misc, nullptr, RowHeight);
    addRow(top_, Kind::Header, nullptr, nullptr, HeaderHeight);
    // With Miscellaneous present, the order is spacer 0, All 1, Misc 2, header 3, and the first
    // group or set at 4, which is the FixedTopRows count.
    for (ManagedObject* object : PTGroupController::sharedController().objectsForGroup(nullptr))
        addRow(top_, Kind::Object, object, nullptr, RowHeight);
    addRow(top_, Kind::Spacer, nullptr, nullptr, SpacerBottomHeight);
    endResetModel();
}

void PTSourceListModel::loadChildren(PTSourceListItem* item) const
{
    // Built once per item; later changes to a group's contents show only after the next rebuild.
    if (item->childrenLoaded())
        return;
    item->setChildrenLoaded();
    // index and rowCount are const, yet building rows must fill items_ and start observations
    // through addRow.
    auto* self = const_cast<PTSourceListModel*>(this);
    const auto children = PTGroupController::sharedController().objectsForGroup(PTGroup::from(item->underlyingObject()));
    item->children().reserve(children.size());
    for (ManagedObject* child : children)
        self->addRow(item->children(), Kind::Object, child, item, RowHeight);
}

PTSourceListItem* PTSourceListModel::itemForIndex(const QModelIndex& index) const
{
    // The internal pointer is the item itself, set by createIndex in index and indexForItem.
    return index.isValid() ? static_cast<PTSourceListItem*>(index.internalPointer()) : nullptr;
}

QModelIndex PTSourceListModel::indexForItem(const PTSourceListItem* item) const
{
    // Uses the row number stored on the item, so items must stay in the position they were built
    // at.
    return item ? createIndex(item->row(), 0, const_cast<PTSourceListItem*>(item)) : QModelIndex();
}

PTSourceListItem* PTSourceListModel::itemForIdentifier(const QString& identifier) const
{
    // Children of groups never opened are not built yet, so they are not found; QHash::value then
    // gives null.
    return items_.value(identifier);
}

bool PTSourceListModel::renameObject(PTSourceListItem* item, const QString& typed)
{
    if (!item || !item->isObject())
        return false;
    const QString name = typed.trimmed();
    // A blank name, an unchanged name or a library that does not accept changes returns false here
    // without an alert.
    if (name.isEmpty() || name == item->title() || !PTLibraryAcceptsChanges())
        return false;
    // An empty result from nameRefusal means the name is allowed.
    if (const QString refusal = nameRefusal(name); !refusal.isEmpty()) {
        // Said once the name field has closed: the view commits a name with the field held, and an alert's wait
        // here would run whatever else comes meanwhile (a sheet, an import that reloads the list and its field).
        pt::DispatchQueue::main().async([refusal] {
            if (const auto shell = PTLibraryShell::installed())
                shell->presentAlert(QCoreApplication::translate("PTSourceListController", "The name was not changed."),
                                    refusal);
        });
        return false;
    }
    ManagedObject* object = item->underlyingObject();
    // A set also goes through the collection controller's commitRenameOfCollection; a group only
    // takes the name.
    if (auto* set = PTCollection::from(object)) {
        set->setName(name);
        PTCollectionController::sharedController().commitRenameOfCollection(set);
    } else if (auto* group = PTGroup::from(object)) {
        group->setName(name);
    }
    // Saved before the signal, so listeners see the stored name.
    PTSaveManagedObjectContext();
    emit objectRenamed();
    return true;
}

QModelIndex PTSourceListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < topLevelCount() ? createIndex(row, 0, top_[row].get()) : QModelIndex();
    PTSourceListItem* item = itemForIndex(parent);
    loadChildren(item);
    return row < static_cast<int>(item->children().size()) ? createIndex(row, 0, item->children()[row].get())
                                                          : QModelIndex();
}

QModelIndex PTSourceListModel::parent(const QModelIndex& child) const
{
    const PTSourceListItem* item = itemForIndex(child);
    // Top-level items have a null parent, which gives the invalid root index.
    return item ? indexForItem(item->parent()) : QModelIndex();
}

int PTSourceListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return topLevelCount();
    PTSourceListItem* item = itemForIndex(parent);
    // Rows that are not groups report 0 without building anything.
    if (!item->isGroupObject())
        return 0;
    loadChildren(item);
    return static_cast<int>(item->children().size());
}

int PTSourceListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool PTSourceListModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return true;
    // Every group shows its disclosure arrow; its children are built only when it opens.
    return itemForIndex(parent)->isGroupObject();
}

QVariant PTSourceListModel::data(const QModelIndex& index, int role) const
{
    const PTSourceListItem* item = itemForIndex(index);
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return item->title();
    case Qt::SizeHintRole:
        // Width -1 leaves the width to the view; only the height comes from the item.
        return QSize(-1, item->height());
    case ItemRole:
        // Gives the item pointer raw, as void*, for views that need the item itself.
        return QVariant::fromValue(static_cast<void*>(const_cast<PTSourceListItem*>(item)));
    default:
        return {};
    }
}

bool PTSourceListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only EditRole edits rename; other roles are refused.
    return role == Qt::EditRole && renameObject(itemForIndex(index), value.toString());
}

Qt::ItemFlags PTSourceListModel::flags(const QModelIndex& index) const
{
    const PTSourceListItem* item = itemForIndex(index);
    // An invalid index is the root, so drops between top-level rows are taken.
    if (!item) // The top level takes drops between rows.
        return Qt::ItemIsDropEnabled;
    // The header and spacers are not enabled, so the keyboard passes over them and never empties the selection.
    if (!item->isSelectable())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (item->isObject()) {
        flags |= Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
        // Miscellaneous can be renamed and can take drops but is never dragged, matching the drop
        // handler's mimeData.
        if (!item->isMiscellaneous())
            flags |= Qt::ItemIsDragEnabled;
        if (item->isGroupObject())
            flags &= ~Qt::ItemNeverHasChildren;
    }
    return flags;
}

QStringList PTSourceListModel::mimeTypes() const
{
    // text/uri-list lets files from outside reach the file branch of the drop handler.
    return {PTSourceListDrops::ListItemType, PTBrowserTransfer::ItemType, QStringLiteral("text/uri-list")};
}

QMimeData* PTSourceListModel::mimeData(const QModelIndexList& indexes) const
{
    // Each of these forwards to the handler, answering null or false when its function is unset.
    return drops_.mimeData ? drops_.mimeData(indexes) : nullptr;
}

bool PTSourceListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                        const QModelIndex& parent) const
{
    return drops_.canDrop && drops_.canDrop(data, action, row, parent);
}

bool PTSourceListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                     const QModelIndex& parent)
{
    return drops_.drop && drops_.drop(data, action, row, parent);
}

Qt::DropActions PTSourceListModel::supportedDropActions() const
{
    // Drops may copy or move; drags out of the list only move.
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions PTSourceListModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

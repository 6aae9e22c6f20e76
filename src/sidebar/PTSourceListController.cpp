/*
 * Drives the sidebar tree of the All row, sets and groups. It owns the model, delegate and view,
 * has PTObjectSelectionController build its menus and PTSourceListDrops handle drags, and hands
 * the selected sets to the grid. The selection is kept as a list of identifiers, saved to the
 * defaults and used to reselect rows after each reload; open groups are kept as identifiers too
 * and reopened on each rebuild. A selection change starts a single-shot timer, and only when it
 * fires does propagateSelection update the grid and run the completion blocks waiting for it.
 */
#include "sidebar/PTSourceListController.h"

#include "browser/controller/PTGridViewController.h"
#include "browser/grid/PTGridView.h"
#include "library/bundle/PTTernExporter.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/store/ContextAdditions.h"
#include "library/store/PTCDAdditions.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/ui/ActionRouter.h"
#include "sidebar/PTObjectSelectionController.h"
#include "sidebar/PTSourceListCommands.h"
#include "sidebar/PTSourceListDelegate.h"
#include "sidebar/PTSourceListDrops.h"
#include "sidebar/PTSourceListModel.h"
#include "sidebar/PTSourceListView.h"
#include "transfer/import/PTAddIconsPresenter.h"
#include "ui/theme/PTStyles.h"

#include <QCoreApplication>
#include <QHash>
#include <QScrollBar>

#include <algorithm>

using pt::store::ManagedObject;

namespace {

// The most recently constructed controller; only that same controller's destructor clears it.
PTSourceListController* shared = nullptr;

// Notification names posted on search cancel; both reload the selected item, and the first also
// gives the list focus.
const QString SearchCancelWithResigning = QStringLiteral("PT_SEARCH_CONTROLLER_DID_CANCEL_WITH_RESIGNING");
const QString SearchCancelWithoutResigning = QStringLiteral("PT_SEARCH_CONTROLLER_DID_CANCEL_WITHOUT_RESIGNING");

QStringList stringsOf(const QVariantList& values)
{
    QStringList strings;
    for (const QVariant& value : values) {
        // Entries that are not strings are dropped, so a stored array holding other values gives
        // fewer identifiers instead of failing.
        if (value.typeId() == QMetaType::QString)
            strings << value.toString();
    }
    return strings;
}

// The position of a row in the tree, for ordering rows as they appear.
QVector<int> pathOf(QModelIndex index)
{
    // Example: row 2 inside top-level row 1 gives [1, 2]. Compared element by element, [1] < [1,
    // 2] < [2], which is the order the rows are drawn in.
    QVector<int> path;
    // Walks up through the parents and prepends each row, so the path reads from the top level
    // down.
    for (; index.isValid(); index = index.parent())
        path.prepend(index.row());
    return path;
}

} // namespace

PTSourceListController::PTSourceListController(QObject* parent)
    : QObject(parent)
    , model_(new PTSourceListModel(this))
    , delegate_(new PTSourceListDelegate(this))
    , view_(new PTSourceListView)
    , menus_(std::make_unique<PTObjectSelectionController>(*this))
    , drops_(std::make_unique<PTSourceListDrops>(*this, *model_))
{
    // Registers this controller as the shared one before anything else can ask for it.
    shared = this;
    pt::Defaults& defaults = pt::Defaults::standard();
    if (pt::store::ObjectContext* context = PTMainManagedObjectContext()) {
        // Remembered open groups are checked against the store before use; without a main context,
        // none are restored.
        const QStringList expanded =
            contextAdditions::validatedObjectURIsWithStrings(*context, stringsOf(defaults.arrayForKey(ExpandedURIsKey)));
        expanded_ = QSet<QString>(expanded.begin(), expanded.end());
    }
    selectedIdentifiers_ = stringsOf(defaults.arrayForKey(SelectedIdentifiersKey));
    // A stored value under the older single-identifier key is added once and then removed, so it
    // is not added again on the next start.
    if (defaults.objectForKey(LegacyIdentifierKey).typeId() == QMetaType::QString) {
        selectedIdentifiers_ << defaults.stringForKey(LegacyIdentifierKey);
        defaults.remove(LegacyIdentifierKey);
    }
    // When nothing was remembered, the All row is selected.
    if (selectedIdentifiers_.isEmpty())
        selectedIdentifiers_ << PTSourceListItem::AllIdentifier;

    // The grid controller is looked up on every call, so handing over sets does nothing while no
    // grid exists.
    grid_ = [](const QVector<PTCollection*>& sets, const Objects& topLevel, bool force) {
        if (PTGridViewController* grid = PTGridViewController::sharedController())
            grid->setCollections(sets, topLevel, force);
    };
    PTSourceListDrops* drops = drops_.get();
    // The model's drag, drop-check and drop hooks all forward to drops_ through a raw pointer.
    model_->setDropHandler({[drops](const QModelIndexList& rows) { return drops->mimeData(rows); },
                            [drops](const QMimeData* data, Qt::DropAction action, int row, const QModelIndex& parent) {
                                return drops->canDrop(data, action, row, parent);
                            },
                            [drops](const QMimeData* data, Qt::DropAction action, int row, const QModelIndex& parent) {
                                return drops->drop(data, action, row, parent);
                            }});
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    view_->setMenuProvider([this](PTSourceListItem* item, bool allowDefault) { return menuForItem(item, allowDefault); });
    updateAppearance();
    timer_.setSingleShot(true);
    // Each selection change restarts the timer, so a quick run of changes is handed to the grid
    // once.
    connect(&timer_, &QTimer::timeout, this, [this] { propagateSelection(false); });
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PTSourceListController::selectionDidChange);
    connect(model_, &PTSourceListModel::objectRenamed, this, &PTSourceListController::objectRenamed);
    connect(view_, &QTreeView::expanded, this, [this](const QModelIndex& index) { rememberExpansion(index, true); });
    connect(view_, &QTreeView::collapsed, this, [this](const QModelIndex& index) { rememberExpansion(index, false); });

    pt::NotificationCenter& centre = pt::NotificationCenter::defaultCenter();
    PTCollectionController* sets = &PTCollectionController::sharedController();
    // A change to the collections forces the next hand-over to the grid and reloads with the
    // scroll position kept.
    observers_.push_back(centre.addObserver(PTCollectionController::CollectionsDidChangeNotification, sets,
                                            [this](const pt::Notification&) {
                                                force_ = true;
                                                cancelScrollForReloadWithBlock([this] { reloadData(); });
                                            }));
    observers_.push_back(centre.addObserver(PTCollectionController::WillDeleteCollectionNotification, sets,
                                            [this](const pt::Notification& note) {
                                                auto* object = note.userInfo.value(PTCollectionController::CollectionKey)
                                                                   .value<ManagedObject*>();
                                                collectionWillBeDeleted(PTCollection::from(object));
                                            }));
    observers_.push_back(centre.addObserver(PTCollectionController::CollectionsDidUpdateNotification, sets,
                                            [this](const pt::Notification&) { view_->viewport()->update(); }));
    observers_.push_back(centre.addObserver(SearchCancelWithResigning, nullptr, [this](const pt::Notification&) {
        view_->setFocus();
        reloadSelectedItem();
    }));
    observers_.push_back(centre.addObserver(SearchCancelWithoutResigning, nullptr,
                                            [this](const pt::Notification&) { reloadSelectedItem(); }));
    // Open groups are written once, when the application quits.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &PTSourceListController::archiveData);
    // The first reload selects the remembered rows; the selection signal is already connected, so
    // this starts the propagation timer.
    reloadData();
}

PTSourceListController::~PTSourceListController()
{
    // An older controller's destructor leaves a newer shared one in place.
    if (shared == this)
        shared = nullptr;
    if (window_)
        pt::ActionRouter::shared().removeWindowHandler(window_, this);
    // The view was made without a parent, so it is deleted here; if it was destroyed already, the
    // pointer is null and deleting it does nothing.
    delete view_.data();
}

PTSourceListController* PTSourceListController::sharedController()
{
    return shared;
}

void PTSourceListController::updateAppearance()
{
    // Titles and icons are drawn from the theme on each paint: nothing the grid shows changes.
    QPalette colours = view_->palette();
    colours.setColor(QPalette::Base, PTStyles::sidebarBackgroundColor());
    colours.setColor(QPalette::Window, PTStyles::sidebarBackgroundColor());
    view_->setPalette(colours);
    redisplay();
}

void PTSourceListController::redisplay()
{
    delegate_->redisplay();
    view_->viewport()->update();
}

PTSourceListItem* PTSourceListController::itemForIdentifier(const QString& identifier) const
{
    return model_->itemForIdentifier(identifier);
}

void PTSourceListController::reloadData()
{
    reloadDataWithoutChangingSelection(false);
    // When no remembered identifier matches a row, the selection falls back to All.
    if (!selectIdentifiedRows()) {
        selectedIdentifiers_ = {PTSourceListItem::AllIdentifier};
        selectIdentifiedRows();
    }
}

void PTSourceListController::reloadDataWithoutChangingSelection(bool ignore)
{
    QVector<QVector<int>> places;
    // Rows are remembered by their position, because model indexes do not survive the model's
    // reset; the positions are walked again after the rebuild.
    for (const QModelIndex& index : selectedRowsInOrder())
        places << pathOf(index);
    // A selection change still waiting for its propagation is the user's, not a reload's: it must reach the grid.
    const bool userChangePending = timer_.isActive() && !ignoreSelection_;
    bool reselected = false;
    cancelScrollForReloadWithBlock([&] {
        // A reset drops the selection without telling anyone: only selecting again is a change.
        model_->rebuild();
        expandRemembered(QModelIndex());
        QModelIndexList rows;
        for (const QVector<int>& place : std::as_const(places)) {
            QModelIndex index;
            for (int row : place)
                index = row < model_->rowCount(index) ? model_->index(row, 0, index) : QModelIndex();
            if (index.isValid())
                rows << index;
        }
        reselected = selectRows(rows);
    });
    // The reload's own reselection is ignored only when the caller asks for it, something was
    // reselected, and no user change was waiting; propagateSelection then skips that one
    // hand-over.
    ignoreSelection_ = ignore && reselected && !userChangePending;
}

void PTSourceListController::expandRemembered(const QModelIndex& parent)
{
    const int rows = model_->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model_->index(row, 0, parent);
        const PTSourceListItem* item = model_->itemForIndex(index);
        // Recurses only into remembered groups, so a remembered inner group under a closed outer
        // group stays closed.
        if (item->isGroupObject() && expanded_.contains(item->identifier())) {
            view_->expand(index);
            expandRemembered(index);
        }
    }
}

bool PTSourceListController::selectIdentifiedRows()
{
    QModelIndexList rows;
    for (const QString& identifier : std::as_const(selectedIdentifiers_)) {
        if (PTSourceListItem* item = model_->itemForIdentifier(identifier)) {
            // Once the All row is found, it replaces everything else as the whole selection.
            if (item->kind() == PTSourceListItem::Kind::All) {
                rows = {model_->indexForItem(item)};
                break;
            }
            rows << model_->indexForItem(item);
        }
    }
    // Returns false when no identifier matched a row, so nothing is selected.
    return selectRows(rows);
}

bool PTSourceListController::selectRows(const QModelIndexList& rows)
{
    if (rows.isEmpty())
        return false;
    QItemSelection selection;
    for (const QModelIndex& row : std::as_const(rows))
        selection.select(row, row);
    QItemSelectionModel* selectionModel = view_->selectionModel();
    // The current index is set with NoUpdate so that it changes nothing, then the selection is
    // replaced in a single call.
    selectionModel->setCurrentIndex(rows.first(), QItemSelectionModel::NoUpdate);
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

void PTSourceListController::rememberExpansion(const QModelIndex& index, bool expanded)
{
    const PTSourceListItem* item = model_->itemForIndex(index);
    // Rows without an identifier are not remembered.
    if (!item || item->identifier().isEmpty())
        return;
    if (expanded)
        expanded_.insert(item->identifier());
    else
        expanded_.remove(item->identifier());
}

void PTSourceListController::answerCommandsOfWindow(QWidget* window)
{
    // The window is kept so the destructor can take the handler off it.
    window_ = window;
    if (window)
        pt::ActionRouter::shared().pushWindowHandler(window, this);
}

void PTSourceListController::expandObject(PTGroup* group)
{
    // Only notes the group as open; the view opens it at the next reload, in expandRemembered.
    expanded_.insert(PTCDAdditions::persistentURLString(group));
}

void PTSourceListController::archiveData()
{
    // With a context, identifiers of objects no longer in the store are dropped; the rest are
    // sorted, so the stored array does not depend on the set's order.
    QStringList uris(expanded_.begin(), expanded_.end());
    if (pt::store::ObjectContext* context = PTHasManagedObjectContext() ? PTMainManagedObjectContext() : nullptr)
        uris = contextAdditions::validatedObjectURIsWithStrings(*context, uris);
    uris.sort();
    pt::Defaults::standard().set(ExpandedURIsKey, uris);
}

void PTSourceListController::selectionDidChange()
{
    // The delay depends on whether the view is handling a key or a click.
    timer_.start(view_->handlingKey() ? KeyDelayMs : ClickDelayMs);
}

QModelIndexList PTSourceListController::selectedRowsInOrder() const
{
    // selectedRows need not come in the order the rows are drawn; sorting by path puts them top to
    // bottom.
    QModelIndexList rows = view_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return pathOf(a) < pathOf(b); });
    return rows;
}

void PTSourceListController::propagateSelection(bool forced)
{
    // A pending force is used up even when this hand-over ends up ignored.
    const bool force = force_ || forced;
    force_ = false;
    timer_.stop();
    // Only the selection a reload made is ignored; a propagation asked for by name always reaches the grid.
    const bool ignore = std::exchange(ignoreSelection_, false) && !forced;
    if (ignore) {
        // An ignored hand-over still runs the waiting blocks, but leaves the identifiers, the grid
        // and the defaults unchanged.
        runSelectionBlocks();
        return;
    }
    selectedIdentifiers_.clear();
    QVector<PTCollection*> sets;
    Objects topLevel;
    bool all = false;
    // Keeps the first appearance of each set, so a set selected on its own and also reached
    // through a selected group is listed once.
    const auto addSet = [&sets](PTCollection* set) {
        if (!sets.contains(set))
            sets << set;
    };
    for (const QModelIndex& index : selectedRowsInOrder()) {
        const PTSourceListItem* item = model_->itemForIndex(index);
        if (!item->identifier().isEmpty())
            selectedIdentifiers_ << item->identifier();
        // Example: a group holding sets A and B, plus set A selected alone, gives sets [A, B] and
        // topLevel [group, A]; with All also selected, sets become every set ordered by group,
        // while topLevel stays [group, A].
        if (item->kind() == PTSourceListItem::Kind::All) {
            all = true;
        } else if (auto* group = PTGroup::from(item->underlyingObject())) {
            for (PTCollection* set : PTGroupController::sharedController().collectionsForGroup(group))
                addSet(set);
            topLevel << group;
        } else if (auto* set = PTCollection::from(item->underlyingObject())) {
            addSet(set);
            topLevel << set;
        }
    }
    if (all)
        sets = PTCollectionController::sharedController().collectionsSortedByGroup();
    if (grid_)
        grid_(sets, topLevel, force);
    pt::Defaults::standard().set(SelectedIdentifiersKey, selectedIdentifiers_);
    runSelectionBlocks();
}

void PTSourceListController::runSelectionBlocks()
{
    if (selectionBlocks_.empty())
        return;
    // The blocks are moved out before they are posted, so blocks added while they run wait for the
    // next propagation.
    auto blocks = std::move(selectionBlocks_);
    selectionBlocks_.clear();
    // The blocks run on a later turn of the main queue, after the grid has already received its
    // sets.
    pt::DispatchQueue::main().async([blocks = std::move(blocks)] {
        for (const auto& block : blocks)
            block();
    });
}

void PTSourceListController::reloadSelectedItem()
{
    const bool pendingForce = force_;
    // The pending force and blocks are set aside and then restored, so this forced hand-over
    // neither uses up the force nor runs the blocks waiting for the next selection.
    const auto pendingBlocks = std::move(selectionBlocks_);
    selectionBlocks_.clear();
    propagateSelection(true);
    // Only the hand-over runs now; what waits for the next selection keeps waiting.
    force_ = pendingForce;
    selectionBlocks_ = pendingBlocks;
}

void PTSourceListController::forceSelectionPropagationWithBlock(const std::function<void()>& block)
{
    // Stopping the timer first keeps a delayed propagation from running again after this one; the
    // block runs before the hand-over, so the changes it makes are included.
    timer_.stop();
    if (block)
        block();
    propagateSelection(true);
}

void PTSourceListController::selectItems(const Objects& objects, bool extend, std::function<void()> completion)
{
    if (!extend)
        selectedIdentifiers_.clear();
    for (ManagedObject* object : objects) {
        // A newly inserted object gets a permanent ID before its identifier is taken.
        if (object->objectID().isTemporary() && object->context())
            contextAdditions::obtainPermanentIDsForInsertedObjects(*object->context());
        const QString uri = PTCDAdditions::persistentURLString(object);
        // Empty and duplicate identifiers are skipped.
        if (!uri.isEmpty() && !selectedIdentifiers_.contains(uri))
            selectedIdentifiers_ << uri;
        // Opening an outer group builds the rows of the inner ones, so the path opens from the outside in.
        QVector<PTGroup*> ancestors;
        // Example: an object in C, inside B, inside A gives ancestors [A, B, C].
        for (PTGroup* group = PTGroupController::parentOf(object); group; group = group->group())
            ancestors.prepend(group);
        for (PTGroup* group : std::as_const(ancestors)) {
            if (PTSourceListItem* row = model_->itemForIdentifier(PTCDAdditions::persistentURLString(group))) {
                const QModelIndex index = model_->indexForItem(row);
                view_->expand(index);
                // A view not laid out yet only notes the expansion; the inner rows are needed now.
                model_->rowCount(index);
            }
        }
    }
    // The completion waits in selectionBlocks_ until the next propagation runs.
    if (completion)
        selectionBlocks_.push_back(std::move(completion));
    cancelScrollForReloadWithBlock([this] { selectIdentifiedRows(); });
    // Saved now, so the identifiers persist even if the hand-over is later skipped.
    pt::Defaults::standard().set(SelectedIdentifiersKey, selectedIdentifiers_);
}

void PTSourceListController::cancelScrollForReloadWithBlock(const std::function<void()>& block)
{
    // Both scroll positions are put back after the block, undoing any scrolling a reload or a
    // selection caused.
    const int vertical = view_->verticalScrollBar()->value();
    const int horizontal = view_->horizontalScrollBar()->value();
    block();
    view_->verticalScrollBar()->setValue(vertical);
    view_->horizontalScrollBar()->setValue(horizontal);
}

ManagedObject* PTSourceListController::currentSelectedManagedObject() const
{
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    const QModelIndex current = view_->currentIndex();
    // The current row is preferred if it is selected, otherwise the first selected row; with none
    // selected, the result is null.
    const QModelIndex row = rows.contains(current) ? current : (rows.isEmpty() ? QModelIndex() : rows.first());
    const PTSourceListItem* item = model_->itemForIndex(row);
    return item ? item->underlyingObject() : nullptr;
}

PTCollection* PTSourceListController::currentCollection() const
{
    return PTCollection::from(currentSelectedManagedObject());
}

PTSourceListController::Objects PTSourceListController::currentSelectedManagedObjects() const
{
    Objects objects;
    for (const QModelIndex& index : selectedRowsInOrder()) {
        // Rows with no underlying object are left out.
        if (ManagedObject* object = model_->itemForIndex(index)->underlyingObject())
            objects << object;
    }
    return objects;
}

void PTSourceListController::setSelectedCollection(ManagedObject* object)
{
    // An object with no row is ignored rather than stored as an identifier.
    if (object && indexForObject(object).isValid())
        selectItems({object}, false);
}

bool PTSourceListController::shouldRefreshCollection(PTCollection* set) const
{
    // True when All is selected or the set is the current one.
    if (selectedIdentifiers_.contains(PTSourceListItem::AllIdentifier) || currentCollection() == set)
        return true;
    for (ManagedObject* object : currentSelectedManagedObjects()) {
        // Also true when a selected group is one of the set's parents, as hasParentGroup judges
        // it.
        if (auto* group = PTGroup::from(object); group && PTGroupController::hasParentGroup(set, group))
            return true;
    }
    return false;
}

QModelIndex PTSourceListController::indexForObject(ManagedObject* object) const
{
    if (!object)
        return {};
    const PTSourceListItem* item = model_->itemForIdentifier(PTCDAdditions::persistentURLString(object));
    return model_->indexForItem(item);
}

ManagedObject* PTSourceListController::proposedPreviousItemAfterRemovalOfItems(const Objects& objects) const
{
    const QModelIndex index = objects.isEmpty() ? QModelIndex() : indexForObject(objects.first());
    // The first three top-level rows never yield a proposal; otherwise, the row drawn above the
    // first object is proposed.
    if (!index.isValid() || (!index.parent().isValid() && index.row() < 3))
        return nullptr;
    const PTSourceListItem* above = model_->itemForIndex(view_->indexAbove(index));
    return above ? above->underlyingObject() : nullptr;
}

void PTSourceListController::collectionWillBeDeleted(PTCollection* set)
{
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    const QModelIndex index = indexForObject(set);
    // Acts only when the set is the sole selected row; any other selection is left for the reload
    // to handle.
    if (!index.isValid() || rows.size() != 1 || rows.first() != index)
        return;
    QModelIndex above = view_->indexAbove(index);
    // Walks upward past rows that cannot be selected; if there are none above, nothing changes.
    while (above.isValid() && !model_->itemForIndex(above)->isSelectable())
        above = view_->indexAbove(above);
    if (!above.isValid())
        return;
    // ClearAndSelect makes the row above both the current row and the only selected one, which
    // sets off the usual delayed propagation.
    view_->selectionModel()->setCurrentIndex(above, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QMenu* PTSourceListController::menuForItem(PTSourceListItem* item, bool allowDefault)
{
    ManagedObject* object = item ? item->underlyingObject() : nullptr;
    // Clicking empty space, or a row with no object, gives the list's menu only when a default
    // menu is allowed.
    if (!object)
        return allowDefault ? menus_->contextualMenuForItems({}) : nullptr;
    const Objects selected = currentSelectedManagedObjects();
    // Right-clicking a selected row acts on the whole selection; clicking a row outside it acts on
    // that row alone.
    return menus_->contextualMenuForItems(selected.contains(object) ? selected : Objects{object});
}

PTSourceListController::Objects PTSourceListController::commandObjects(const Objects& objects) const
{
    // Commands from the action router pass no objects, so they act on the current selection.
    return objects.isEmpty() ? currentSelectedManagedObjects() : objects;
}

void PTSourceListController::groupSelection(const Objects& objects)
{
    // An open editor is finished before the rows are rebuilt under it.
    view_->endEditing();
    const Objects chosen = commandObjects(objects);
    if (!PTSourceListCommands::isEnabled(PTSourceListCommands::Command::Group, chosen))
        return;
    PTGroup* group = PTGroupController::sharedController().groupItems(chosen);
    if (!group)
        return;
    // Saves, reloads, selects the new group, and starts editing its name a turn later.
    PTSaveManagedObjectContext();
    cancelScrollForReloadWithBlock([this] { reloadData(); });
    selectItems({group}, false);
    beginEditSoon(group);
}

void PTSourceListController::ungroupSelection(const Objects& objects)
{
    view_->endEditing();
    const Objects chosen = commandObjects(objects);
    if (!PTSourceListCommands::isEnabled(PTSourceListCommands::Command::Ungroup, chosen))
        return;
    QVector<PTGroup*> groups;
    for (ManagedObject* object : chosen)
        groups << PTGroup::from(object);
    // The freed children are selected; if there are none, the selection made by reloadData stands.
    const Objects children = PTGroupController::sharedController().ungroupItems(groups);
    PTSaveManagedObjectContext();
    cancelScrollForReloadWithBlock([this] { reloadData(); });
    if (!children.isEmpty())
        selectItems(children, false);
}

void PTSourceListController::mergeSelection(const Objects& objects)
{
    view_->endEditing();
    const Objects chosen = commandObjects(objects);
    if (!PTSourceListCommands::isEnabled(PTSourceListCommands::Command::Merge, chosen))
        return;
    QVector<PTCollection*> sets;
    for (ManagedObject* object : chosen)
        sets << PTCollection::from(object);
    PTCollectionController::sharedController().mergeCollections(sets);
    cancelScrollForReloadWithBlock([this] { reloadData(); });
    // The first chosen set is selected and its name editor opened straight away.
    selectItems({sets.first()}, false);
    beginEditForManagedObject(sets.first());
}

void PTSourceListController::renameObject(ManagedObject* object)
{
    if (!object)
        return;
    selectItems({object}, false);
    beginEditSoon(object);
}

void PTSourceListController::beginEditSoon(ManagedObject* object)
{
    // A turn later, once the selection change of the same command has been applied.
    QTimer::singleShot(0, this, [this, id = object->objectID()] {
        // The object is looked up again by its ID; if it is gone, the index is invalid and nothing
        // is edited.
        if (pt::store::ObjectContext* context = PTMainManagedObjectContext())
            beginEditForManagedObject(context->existingObjectWithID(id));
    });
}

void PTSourceListController::exportObject(const Objects& objects)
{
    const Objects chosen = commandObjects(objects);
    // Only the first chosen object is exported.
    if (PTSourceListCommands::isEnabled(PTSourceListCommands::Command::Export, chosen))
        PTTernExporter::exportManagedObject(chosen.first());
}

void PTSourceListController::addSet()
{
    // Does nothing when no presenter is installed; the current set may be null.
    if (const auto presenter = PTAddIconsPresenter::installed())
        presenter->presentNewCollection(currentCollection());
}

void PTSourceListController::insertGroupIntoGroup(PTGroup* parent)
{
    view_->endEditing();
    PTGroup* group = PTGroupController::sharedController().createGroupWithName(QString(), parent);
    if (!group)
        return;
    // The new group becomes the only remembered selection, and each enclosing group is marked
    // open, so the reload shows and selects it before its name editor opens.
    selectedIdentifiers_ = {PTCDAdditions::persistentURLString(group)};
    for (PTGroup* outer = parent; outer; outer = outer->group())
        expanded_.insert(PTCDAdditions::persistentURLString(outer));
    cancelScrollForReloadWithBlock([this] { reloadData(); });
    beginEditForManagedObject(group);
}

void PTSourceListController::beginEditForManagedObject(ManagedObject* object)
{
    const QModelIndex index = indexForObject(object);
    if (!index.isValid())
        return;
    view_->scrollTo(index);
    view_->edit(index);
}

void PTSourceListController::objectRenamed()
{
    if (PTGridViewController* grid = PTGridViewController::sharedController())
        grid->redisplay();
}

namespace {

const QHash<QString, PTSourceListCommands::Command>& selectionCommands()
{
    using C = PTSourceListCommands::Command;
    // A static table built on first use, mapping the router's command names to the source list's
    // commands.
    static const QHash<QString, C> commands{{PTSourceListController::GroupCommand, C::Group},
                                            {PTSourceListController::UngroupCommand, C::Ungroup},
                                            {PTSourceListController::MergeCommand, C::Merge},
                                            {PTSourceListController::RenameCommand, C::Rename},
                                            {PTSourceListController::ExportCommand, C::Export},
                                            {PTSourceListController::DeleteCommand, C::Delete}};
    return commands;
}

} // namespace

bool PTSourceListController::respondsTo(const QString& command) const
{
    return command == NewGroupCommand || selectionCommands().contains(command);
}

bool PTSourceListController::validate(const QString& command, pt::CommandState&)
{
    // Delete is claimed only while the list has focus; otherwise it is left for other handlers.
    if (command == DeleteCommand && !(view_ && view_->hasFocus()))
        return false;
    return command == NewGroupCommand ||
           PTSourceListCommands::isEnabled(selectionCommands().value(command), currentSelectedManagedObjects());
}

void PTSourceListController::perform(const QString& command)
{
    using C = PTSourceListCommands::Command;
    if (command == NewGroupCommand) {
        insertGroupIntoGroup(nullptr);
        return;
    }
    // Each branch passes no objects, so each command acts on the current selection.
    switch (selectionCommands().value(command)) {
    case C::Group:
        groupSelection();
        break;
    case C::Ungroup:
        ungroupSelection();
        break;
    case C::Merge:
        mergeSelection();
        break;
    case C::Rename:
        if (const Objects objects = currentSelectedManagedObjects(); !objects.isEmpty())
            renameObject(objects.first());
        break;
    case C::Export:
        exportObject();
        break;
    case C::Delete:
        // Asks first, as the context menu's Delete does.
        menus_->deleteObjects(currentSelectedManagedObjects());
        break;
    }
}

/*
 * Feeds a PTGridView as its data source and delegate. It fills a grouped or search data provider
 * from collection sets, from a search or from a cached item list, filters the items by the shell's
 * selected type and licence, and switches a stacked layout between the grid and an empty-state
 * page. itemArray_ and knownItems_ keep the last full item list, which refreshData and reloadData
 * filter again without reloading the sets. refill_ loads large sets on a worker and hands them
 * back through showRefill. Selection, drag, clipboard, delete, rename, double-click and command
 * requests from the grid are turned into calls on the sidebar, the transfer shell, the remover and
 * the collection controller. Notifications and preference changes arrive through observers that
 * are guarded against a destroyed controller, and reloads and colour redraws are merged by
 * single-shot timers.
 */
#include "browser/controller/PTGridViewController.h"

#include "browser/PTBrowserShell.h"
#include "browser/PTBrowserSidebar.h"
#include "browser/PTBrowserTransfer.h"
#include "browser/cache/PTImageCache.h"
#include "browser/controller/ItemFilter.h"
#include "browser/controller/PTClipboardCopy.h"
#include "browser/controller/PTGridViewContextMenu.h"
#include "browser/controller/PTGridViewDataProvider.h"
#include "browser/controller/PTGridViewOptionsController.h"
#include "browser/controller/PTGridViewSearchDataProvider.h"
#include "browser/controller/PTQMenuBuilder.h"
#include "browser/controller/PTSearchController.h"
#include "browser/grid/PTGridView.h"
#include "browser/grid/PTGridViewImageCell.h"
#include "browser/grid/PTGridViewSectionPathCell.h"
#include "browser/quicklook/PTQuickLook.h"
#include "browser/views/PTEmptyGridView.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/controllers/PTIconRemover2.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/store/ContextAdditions.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTFSEventHandlerController.h"
#include "library/upkeep/PTLibraryShell.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Logging.h"
#include "ui/PTPreferenceKeys.h"
#include "ui/controls/PTSheetViewPopupButton.h"
#include "ui/theme/PTChevron.h"
#include "ui/theme/PTThemeController.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStackedLayout>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

// Notification names, preference keys and command identifiers shared with other classes; the
// command strings are matched one by one in respondsTo, validate and perform.
const QString PTGridViewController::DidClearItemsDataNotification = QStringLiteral("PTGridViewControllerDidClearItemsData");
const QString PTGridViewController::ReloadNotification = QStringLiteral("PTGridViewControllerReload");
const QString PTGridViewController::ToolbarFilterDidChangeNotification = QStringLiteral("PT_TOOLBAR_FILTER_DID_CHANGE");
const QString PTGridViewController::SizeSliderDidStartNotification = QStringLiteral("PTToolbarSizeSliderDidStart");
const QString PTGridViewController::SizeSliderDidEndNotification = QStringLiteral("PTToolbarSizeSliderDidEnd");
const QString PTGridViewController::ToolbarColorDidChangeNotification = QStringLiteral("PTToolbarColorDidChange");
const QString PTGridViewController::HoverLabelsKey = QStringLiteral("PTGridViewOptionsControllerEnableHoverLabels");
const QString PTGridViewController::GroupSearchKey = QStringLiteral("PTGridViewOptionsControllerGroupSearchItems");
const QString PTGridViewController::TypePrefsKey = QStringLiteral("PTGridViewControllerTypePrefsKey");
const QString PTGridViewController::ExportCommand = QStringLiteral("export:");
const QString PTGridViewController::ReplaceCommand = QStringLiteral("replace:");
const QString PTGridViewController::ToggleDarkModeCommand = QStringLiteral("toggleDarkMode:");
const QString PTGridViewController::ToggleHoverLabelsCommand = QStringLiteral("toggleHoverLabels:");

namespace {

// Shorthand for the standard preferences store: every preference read or written in this file goes
// through it, and observeDefaults listens to its changed signal.
pt::Defaults& defaults()
{
    return pt::Defaults::standard();
}

// Builds a vector of base-class pointers from the items, relying on each PTItem pointer converting
// implicitly to a ManagedObject pointer; the order is kept.
QVector<pt::store::ManagedObject*> asObjects(const QVector<PTItem*>& items)
{
    return {items.begin(), items.end()};
}

// Collects the drag and clipboard rendering options from three preferences. A colour is added only
// when colour dragging is on and a shell is installed. A size is added only when size dragging is
// on and the stored grid size is non-zero, so a stored 64 gives 64×64 and an unset (zero) size
// leaves the rendering's own default.
PTBrowserTransfer::Rendering draggingRendering()
{
    PTBrowserTransfer::Rendering rendering;
    rendering.internalRenderer = defaults().boolForKey(PTPreferenceKeys::DraggingUseInternalRenderer);
    if (defaults().boolForKey(PTPreferenceKeys::DraggingUseColor)) {
        if (const auto shell = PTBrowserShell::installed())
            rendering.color = shell->iconColor();
    }
    const double size = defaults().doubleForKey(PTGridViewOptionsController::GridViewSizeKey);
    if (defaults().boolForKey(PTPreferenceKeys::DraggingUseSize) && size != 0)
        rendering.size = QSizeF(size, size);
    return rendering;
}

// Posts nothing when no library shell is installed or no copies were made; exactly one copy gets
// the singular wording, and two or more get the plural.
void postCopyNotice(qsizetype clones)
{
    const auto shell = PTLibraryShell::installed();
    if (!shell || clones == 0)
        return;
    if (clones == 1)
        shell->postNotice(QObject::tr("Icon Copied"), QObject::tr("Your icon was successfully copied."));
    else
        shell->postNotice(QObject::tr("Icons Copied"), QObject::tr("Your icons were successfully copied."));
}

// Up to three item pictures stacked with a small offset: one picture for the whole drag.
QPixmap stackedDragPixmap(PTGridView& grid, const QVector<GridIndexPath>& paths)
{
    // Walks the paths in order and stops after three usable pictures; null pictures are skipped,
    // so more than three paths may be visited. The canvas grows to the largest width and height
    // seen.
    constexpr int Shown = 3;
    constexpr qreal Offset = 6;
    QVector<QPixmap> pictures;
    QSizeF size;
    for (const GridIndexPath& path : paths) {
        if (pictures.size() == Shown)
            break;
        QPixmap picture = grid.imageOfDragItemAtIndexPath(path);
        if (picture.isNull())
            continue;
        size = size.expandedTo(picture.deviceIndependentSize());
        pictures.append(picture);
    }
    // When no path yields a picture, a null pixmap comes back and the drag goes ahead without an
    // image.
    if (pictures.isEmpty())
        return {};
    // The first picture's pixel ratio sets the whole canvas. For example, three 64-point pictures
    // give 64 + 2×6 = 76 points a side, which is 152×152 device pixels at ratio 2.
    const qreal ratio = pictures.first().devicePixelRatio();
    const qreal extra = Offset * static_cast<qreal>(pictures.size() - 1);
    QPixmap stacked((QSizeF(size.width() + extra, size.height() + extra) * ratio).toSize());
    stacked.setDevicePixelRatio(ratio);
    stacked.fill(Qt::transparent);
    QPainter painter(&stacked);
    // Pictures are drawn from last to first at i×6 points, so the first picture lands at the
    // origin on top, and the others show down and to the right behind it.
    for (qsizetype i = pictures.size() - 1; i >= 0; --i)
        painter.drawPixmap(QPointF(Offset * static_cast<qreal>(i), Offset * static_cast<qreal>(i)), pictures[i]);
    return stacked;
}

} // namespace

// Comes from a build-time macro. respondsTo, validate and perform each check it for emptiness, so
// a build without it offers no browse command.
QString PTGridViewController::freebiesAddress()
{
    return QStringLiteral(PICTERN_FREEBIES_URL);
}

// Returns the pointer set by makeSharedController; the constructor does not set it, and the
// destructor clears it only while it still names this controller.
PTGridViewController* PTGridViewController::sharedController()
{
    return shared_;
}

void PTGridViewController::makeSharedController()
{
    shared_ = this;
}

// The container has no parent, and its stacked layout starts with the grid as its only page; an
// empty-state page is added on demand. appearanceObserver_ drops the explicit dark-grid
// preference, so gridViewAppearance falls back to the theme.
PTGridViewController::PTGridViewController(QObject* parent)
    : QObject(parent),
      container_(new QWidget),
      appearanceObserver_([this](int) {
          // The grid follows the theme again.
          defaults().remove(PTGridViewOptionsController::DarkModeEnabledKey);
          resetDarkMode();
      })
{
    container_->setAccessibleName(tr("Icons"));
    stack_ = new QStackedLayout(container_);
    grid_ = new PTGridView(container_);
    grid_->setAccessibleName(tr("Icon grid"));
    grid_->setItemMargin(10);
    grid_->setSectionHeaderHeight(35);
    grid_->setMargin(0, 1);
    stack_->addWidget(grid_);
    // Before any size is applied: the cell adds its margins to the stored size only when it can be asked.
    grid_->setDataSource(this);
    // The context menu keeps a reference to this controller; because it is held in a unique_ptr,
    // it cannot outlive the controller.
    contextMenu_ = std::make_unique<PTGridViewContextMenu>(*this);
    // A window that goes takes the grid whose selection was loading.
    connect(container_, &QObject::destroyed, this, [this] {
        selectionLoader_.cancel();
        commandLoader_.cancel();
    });

    // reloadData only restarts this single-shot timer, so a burst of reload requests inside
    // ReloadDelayMs leads to a single actuallyReloadData.
    reloadTimer_.setSingleShot(true);
    reloadTimer_.setInterval(ReloadDelayMs);
    connect(&reloadTimer_, &QTimer::timeout, this, &PTGridViewController::actuallyReloadData);
    // Colour changes are merged the same way: toolbarColorDidChange restarts the timer, and only
    // the last change triggers a full visual reload of the grid.
    colorTimer_.setSingleShot(true);
    colorTimer_.setInterval(ColorRedisplayDelayMs);
    connect(&colorTimer_, &QTimer::timeout, grid_, &PTGridView::visuallyReloadAllItems);

    observeNotifications();
    observeDefaults();
    setUpTypeSelect();
    resetItemSize();
    // The handler ID is kept so the destructor can unregister it; the QPointer guard drops events
    // that arrive once the controller is gone.
    fileHandlerID_ = PTFSEventHandlerController::sharedController().registerEventHandler(
        [guard = QPointer(this)](const QList<QUrl>& urls) {
            if (guard)
                guard->processChangedItemURLs(urls);
        },
        PTFSEventHandlerController::ChangedFilesMask);
    // The menu actions are wired only if a shell is installed at construction time. The hover
    // action is made checkable so that resetShowHoverLabels can show the stored state on it.
    if (const auto shell = PTBrowserShell::installed()) {
        if (QAction* dark = shell->darkModeMenuItem())
            connect(dark, &QAction::triggered, this, &PTGridViewController::toggleDarkMode);
        if (QAction* hover = shell->gridViewHoverLabelsMenuItem()) {
            hover->setCheckable(true);
            connect(hover, &QAction::triggered, this, &PTGridViewController::toggleHoverLabels);
        }
    }
    // resetDarkMode sets the dark-grid menu title to match the grid. resetShowHoverLabels writes
    // true when the hover preference has never been set.
    resetDarkMode();
    resetShowHoverLabels();
    // Cached copy of the group-search preference; observeDefaults keeps it current, and
    // dataProvider reads it to choose a provider.
    shouldGroupSearch_ = defaults().boolForKey(GroupSearchKey);
}

// Gives up the preview's delegate role only when this controller holds it, so another controller's
// claim is left alone.
PTGridViewController::~PTGridViewController()
{
    PTFSEventHandlerController::sharedController().removeEventHandlerWithID(fileHandlerID_);
    if (PTQuickLook::sharedController().delegate() == this)
        PTQuickLook::sharedController().setDelegate(nullptr);
    if (shared_ == this)
        shared_ = nullptr;
    // A window that took the container may have deleted it, and the grid with it, already.
    if (container_) {
        // The grid is deleted along with the container, so it is detached from this controller
        // first and holds no data-source pointer back to it while it is torn down.
        grid_->setDataSource(nullptr);
        delete container_;
    }
}

// Builds the type popup from itemFilter::TypeEntries. Each entry with a title becomes an action
// indented four spaces per level and carries its tag as data, so indent 2 gives eight leading
// spaces. Each entry without a title becomes a separator.
void PTGridViewController::setUpTypeSelect()
{
    typeSelect_ = std::make_unique<PTSheetViewPopupButton>();
    auto* menu = new QMenu(typeSelect_.get());
    for (const itemFilter::TypeEntry& entry : itemFilter::TypeEntries) {
        if (entry.title)
            menu->addAction(QString(entry.indent * 4, QLatin1Char(' ')) + QString::fromLatin1(entry.title))->setData(entry.tag);
        else
            menu->addSeparator();
    }
    typeSelect_->setPopupMenu(menu);
    // A missing, zero or unknown tag shows all types.
    const qint64 stored = defaults().integerForKey(TypePrefsKey);
    QAction* chosen = nullptr;
    QAction* all = nullptr;
    // If several actions share the stored tag, the last one wins. A stored tag that matches none
    // falls back to the action tagged AllTypes.
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const qint64 tag = action->data().toLongLong();
        if (tag == stored)
            chosen = action;
        if (tag == itemFilter::AllTypes)
            all = action;
    }
    typeSelect_->selectItem(chosen ? chosen : all);
}

void PTGridViewController::observeNotifications()
{
    auto& center = pt::NotificationCenter::defaultCenter();
    // Each observer token is kept in observers_ for the controller's lifetime. The object argument
    // limits an observation to posts from that sender, while nullptr accepts any sender, and each
    // action runs only while the QPointer guard still holds.
    const auto on = [&](const QString& name, const void* object, std::function<void(const pt::Notification&)> action) {
        observers_.push_back(center.addObserver(name, object, [guard = QPointer(this), action](const pt::Notification& n) {
            if (guard)
                action(n);
        }));
    };
    // A filter change filters the cached item list again and scrolls to the top, without reloading
    // the sets.
    on(ToolbarFilterDidChangeNotification, nullptr, [this](const auto&) { refreshData(); });
    // Live resizing lasts from the size slider's start notification to its end notification.
    on(SizeSliderDidStartNotification, nullptr, [this](const auto&) { grid_->setLiveGridResize(true); });
    on(SizeSliderDidEndNotification, nullptr, [this](const auto&) { grid_->setLiveGridResize(false); });
    // Only the selected cells are redrawn; the data is not reloaded.
    on(ReloadNotification, nullptr, [this](const auto&) { grid_->visuallyReloadSelectedItems(); });
    on(ToolbarColorDidChangeNotification, nullptr, [this](const auto&) { toolbarColorDidChange(); });
    on(PTBrowserTransfer::ItemsWereReplacedNotification, nullptr,
       [this](const pt::Notification& n) { purgeAndReloadReplacedItems(n); });
    // Only posts from the shared collection controller are heard here, and the same holds for the
    // update notification below.
    on(PTCollectionController::WillDeleteCollectionNotification, &PTCollectionController::sharedController(),
       [this](const pt::Notification& n) { prepForCollectionDeletion(n); });
    // The inspector's renames come this way.
    on(PTCollectionController::CollectionsDidUpdateNotification, &PTCollectionController::sharedController(),
       [this](const pt::Notification& n) { collectionsDidUpdate(n); });
}

void PTGridViewController::observeDefaults()
{
    connect(&defaults(), &pt::Defaults::changed, this, [this](const QString& key) {
        // A new grid size takes effect at once through resetItemSize, with no data reload.
        if (key == PTGridViewOptionsController::GridViewSizeKey) {
            resetItemSize();
        } else if (key == PTGridViewOptionsController::DarkModeEnabledKey
                   || key == PTPreferenceKeys::DarkModeAutoColorIcons) {
            resetDarkMode();
        } else if (key == PTGridViewOptionsController::ShowLabelsKey || key == PTGridViewOptionsController::ShowGridKey || key == HoverLabelsKey) {
            resetItemSize();
            resetShowHoverLabels();
        } else if (key == GroupSearchKey) {
            // The flag decides which provider dataProvider returns during a search, so a running
            // search is reloaded to switch providers; when no search is running, the flag is only
            // stored.
            shouldGroupSearch_ = defaults().boolForKey(GroupSearchKey);
            if (isSearching())
                reloadData();
        }
    });
}

// Any earlier search controller's clear observation is dropped first; a null controller leaves no
// observation.
void PTGridViewController::setSearchController(PTSearchController* controller)
{
    searchController_ = controller;
    searchObserver_.reset();
    if (!controller)
        return;
    // Only clears posted by this controller are heard. The reload goes through the coalescing
    // timer, so a clear followed by other reload requests still gives a single refill.
    searchObserver_ = pt::NotificationCenter::defaultCenter().addObserver(
        PTSearchController::DidClearNotification, controller, [guard = QPointer(this)](const pt::Notification&) {
            if (guard)
                guard->reloadData();
        });
}

bool PTGridViewController::isSearching() const
{
    return searchController_ && searchController_->isSearching();
}

// Step by step: a selection change ends a running search when the user asked for that (the search's end makes the
// source list hand its selection on again); the inspector always hears of the sets; a refill still under way for
// other sets is dropped; the same sets again with none marked for a refresh refill nothing (their headers and
// sections only follow moves and renames in the source list); otherwise every item of the sets, in the sets'
// order, refills the grid, at once when they are few, else once a worker has sorted them.
void PTGridViewController::setCollections(const QVector<PTCollection*>& sets, const Objects& topLevelObjects,
                                          bool force)
{
    // The preference is read once here and steers both search branches below.
    const QString& clearKey = PTPreferenceKeys::ClearSearchOnSelectionChange;
    // True when unset.
    const bool clear = !defaults().objectForKey(clearKey).isValid() || defaults().boolForKey(clearKey);
    if (clear && isSearching()) {
        searchController_->cancelSearchByResigningFirstResponse(true, this);
        return;
    }
    // Stored before the sidebar hand-off so that disableScrollAndReload can replay this selection
    // later.
    topLevelSelection_ = topLevelObjects;
    if (const auto sidebar = PTBrowserSidebar::installed())
        sidebar->setInspectedCollections(sets, topLevelObjects);
    // With clearing off, the search stays and is run again; the grid keeps showing search results
    // instead of the sets.
    if (!clear && isSearching()) {
        searchController_->reperformSearch();
        return;
    }
    // Cancelled before the comparison, so a refill started for an earlier selection cannot land
    // after this one.
    refill_.cancel();
    if (!force && !sets.isEmpty()) {
        const QVector<PTCollection*> current = dataProvider().collections();
        // Compared as unordered sets, so {A, B} matches {B, A}; an empty selection never takes
        // this shortcut and always refills.
        if (QSet<PTCollection*>(current.begin(), current.end()) == QSet<PTCollection*>(sets.begin(), sets.end())) {
            bool refresh = false;
            // Every set's refresh flag is cleared, even after one is found set: the || skips only
            // the query, not the reset on the next line.
            for (PTCollection* set : sets) {
                refresh = refresh || set->requiresVisualRefresh();
                set->setRequiresVisualRefresh(false);
            }
            // When sorting the shown sets leaves their order unchanged, only the header paths can
            // differ, so redisplay is enough; otherwise the sections are re-sorted.
            if (!refresh) {
                // A set moved in the source list shows its new path in its header, its section in the sets'
                // new order.
                if (PTCollectionController::sharedController().sortCollections(current) == current) {
                    redisplay();
                    return;
                }
                // The selection is taken as items before the re-sort, because the re-sort changes
                // their index paths; reloadSelecting maps the items back to their new paths.
                const QVector<PTItem*> selected = itemsForIndexPaths(grid_->selectionIndexPaths());
                dataProvider().sortCollectionsAgain();
                reloadSelecting(selected);
                return;
            }
        }
    }
    // scrollToTop is captured now, so a refill started inside disableScrollBlock keeps the scroll
    // position even if its result arrives after ignoreScroll_ has been reset.
    refill_.start(sets, dataProvider().sortOrder(), [this, scrollToTop = !ignoreScroll_](PTGridRefill::Result& result) {
        showRefill(result, scrollToTop);
    });
}

// A search begun meanwhile shows its own results; the source list hands the sets on again as it ends. A filter
// that reads the items sorts them again once it has; else the refill's sections are the provider's.
void PTGridViewController::showRefill(PTGridRefill::Result& result, bool scrollToTop)
{
    // Dropped while a search runs; nothing is cleared or shown.
    if (isSearching())
        return;
    // Posted before any data is replaced.
    pt::NotificationCenter::defaultCenter().post(DidClearItemsDataNotification, this);
    const auto shell = PTBrowserShell::installed();
    // When the filter reads item contents, or the sort order has no name key, the refill's
    // ready-made sections cannot be used, so fill unfaults, filters and regroups the items,
    // replacing the cache.
    if ((shell && itemFilter::readsItems(shell->selectedType(), shell->selectedLicence()))
        || !dataProvider().sortOrder().keyOfName) {
        fill(result.items, std::move(result.known), scrollToTop, true);
        return;
    }
    prepareForSets();
    // Cached so that refreshData and reloadData can filter this list again later without another
    // refill.
    itemArray_ = result.items;
    knownItems_ = result.known;
    bool empty = true;
    // Deleted items are removed from each section; the view counts as empty only when every
    // section ends up empty.
    for (QVector<PTItem*>& section : result.sections) {
        section.removeIf([](const PTItem* item) { return item->isDeleted(); });
        empty = empty && section.isEmpty();
    }
    dataProvider().setSortedSections(result.sets, std::move(result.sections), std::move(result.known));
    showFilled(empty, scrollToTop);
}

// The one-argument form scrolls to the top and replaces the cached list.
void PTGridViewController::setDataFromItemsArray(const QVector<PTItem*>& items)
{
    setDataFromItemsArray(items, true, true);
}

// Callers that pass false, such as refreshData and actuallyReloadData, hand in itemArray_ itself;
// passing true supplies empty known data, which makes fill unfault the items.
void PTGridViewController::setDataFromItemsArray(const QVector<PTItem*>& items, bool scrollToTop,
                                                 bool replaceCachedItems)
{
    // What the last refill knew of the cached items still holds for those that are faults.
    fill(items, replaceCachedItems ? PTGridViewDataProvider::KnownItems() : knownItems_, scrollToTop,
         replaceCachedItems);
}

void PTGridViewController::fill(const QVector<PTItem*>& items, PTGridViewDataProvider::KnownItems known,
                                bool scrollToTop, bool replaceCachedItems)
{
    // Clears the inspector and purges thumbnails before any data changes.
    prepareForSets();
    if (replaceCachedItems) {
        // The sets' items under way would replace these.
        refill_.cancel();
        itemArray_ = items;
        knownItems_ = known;
    }
    // Without a shell, every type is shown and no licence is applied.
    const auto shell = PTBrowserShell::installed();
    const qint64 type = shell ? shell->selectedType() : itemFilter::AllTypes;
    PTLicence* licence = shell ? shell->selectedLicence() : nullptr;
    const bool filtering = itemFilter::readsItems(type, licence);
    // Without a filter the items stay faults: the provider groups and sorts them by what is known of them.
    if (pt::store::ObjectContext* context = PTMainManagedObjectContext(); context && (filtering || known.isEmpty())) {
        contextAdditions::unfault(*context, asObjects(items), PTItem::EntityName);
        known.clear();
        // A licence filter also needs each item's licence and its collection's licence, so those
        // relationships are loaded as well.
        if (licence) {
            contextAdditions::unfaultRelationships(*context, {QStringLiteral("licence"), QStringLiteral("collection.licence")},
                                                   asObjects(itemArray_), PTItem::EntityName);
        }
    }
    QVector<PTItem*> kept;
    kept.reserve(items.size());
    // Deleted items and items the current type and licence exclude are dropped; the rest keep
    // their order.
    for (PTItem* item : items) {
        if (!item->isDeleted() && itemFilter::itemIsViewableInCurrentFilter(*item, type, licence))
            kept.append(item);
    }
    dataProvider().setItems(kept, std::move(known));
    // An empty result shows the empty-state page, but the grid still reloads so it holds no stale
    // cells.
    showFilled(kept.isEmpty(), scrollToTop);
}

// The page is switched first and the grid reloaded after, so the grid reloads whichever page is in
// front.
void PTGridViewController::showFilled(bool empty, bool scrollToTop)
{
    if (empty)
        showEmptyView();
    else
        restoreGridView();
    grid_->reloadData(scrollToTop);
}

void PTGridViewController::prepareForSets()
{
    clearSidebar();
    purgeThumbnails();
}

// A purge silences the requests under way, and a cell that stays through a refill asks for nothing by itself:
// the shown cells still waiting for their thumbnails ask again.
void PTGridViewController::purgeThumbnails()
{
    PTImageCache::sharedCache().purge();
    for (PTGridViewCell* cell : grid_->visibleCells()) {
        // Only image cells that have an item but no picture yet ask again; cells that already show
        // a picture keep it.
        if (auto* image = dynamic_cast<PTGridViewImageCell*>(cell); image && image->item() && image->image().isNull())
            image->willDisplayCell(false);
    }
}

// The search provider is used only during a search that is not grouped. Any other call discards
// it, so the next ungrouped search starts fresh, while the grouped provider is created once and
// kept.
PTGridViewDataProvider& PTGridViewController::dataProvider()
{
    if (isSearching() && !shouldGroupSearch_) {
        if (!searchDataProvider_) {
            // The term is read from the search controller each time it is asked for, and is empty
            // once that controller has been cleared.
            searchDataProvider_ = std::make_unique<PTGridViewSearchDataProvider>(
                [this] { return searchController_ ? searchController_->term() : QString(); });
        }
        return *searchDataProvider_;
    }
    searchDataProvider_.reset();
    if (!dataProvider_)
        dataProvider_ = std::make_unique<PTGridViewDataProvider>();
    return *dataProvider_;
}

// The const_cast is needed because dataProvider may create or discard a provider even when only
// asked for data.
QVector<PTCollection*> PTGridViewController::collections() const
{
    return const_cast<PTGridViewController*>(this)->dataProvider().collections();
}

QVector<PTItem*> PTGridViewController::itemsForIndexPaths(const QVector<GridIndexPath>& paths)
{
    return dataProvider().itemsForIndexPaths(paths);
}

PTItem* PTGridViewController::itemForIndexPath(const GridIndexPath& path)
{
    return dataProvider().itemForIndexPath(path);
}

void PTGridViewController::showEmptyView()
{
    const auto shell = PTBrowserShell::installed();
    const qint64 type = shell ? shell->selectedType() : itemFilter::AllTypes;
    // While a search runs, the search kind always wins. Without a search, the collection kind is
    // used for all types and the filter kind for any narrower type.
    const PTEmptyGridView::Kind kind = isSearching()               ? PTEmptyGridView::Kind::Search
                                       : type == itemFilter::AllTypes ? PTEmptyGridView::Kind::Collection
                                                                      : PTEmptyGridView::Kind::Filter;
    // An empty view of the right kind is reused. One of another kind is deleted and replaced by a
    // new page in the stack.
    if (emptyView_ && emptyView_->kind() == kind) {
        stack_->setCurrentWidget(emptyView_);
        return;
    }
    delete emptyView_;
    emptyView_ = new PTEmptyGridView(kind, this, container_);
    stack_->addWidget(emptyView_);
    stack_->setCurrentWidget(emptyView_);
}

// Returns whether an empty view was showing. When none was, the grid is already the current page
// and nothing changes.
bool PTGridViewController::restoreGridView()
{
    if (!emptyView_)
        return false;
    stack_->setCurrentWidget(grid_);
    // Deletion waits for the event loop, so the view is not destroyed under a call still running
    // inside it.
    emptyView_->deleteLater();
    emptyView_ = nullptr;
    return true;
}

// Filters the cached list again and scrolls to the top. The preview is hidden first, because its
// item may be filtered away.
void PTGridViewController::refreshData()
{
    hideQuickLook();
    setDataFromItemsArray(itemArray_, true, false);
}

void PTGridViewController::hideQuickLook()
{
    PTQuickLook& quickLook = PTQuickLook::sharedController();
    if (quickLook.isVisible())
        quickLook.hide();
}

// Does nothing without a selection; otherwise it makes this controller the preview's delegate
// before showing it.
void PTGridViewController::handleSpaceBarEvent(PTGridView& grid, QKeyEvent* /*event*/)
{
    if (grid.selectionIndexPaths().isEmpty())
        return;
    PTQuickLook& quickLook = PTQuickLook::sharedController();
    quickLook.setDelegate(this);
    quickLook.show();
}

// Uses the first path in the selection order, and returns null when nothing is selected.
PTItem* PTGridViewController::itemForQuickLook(PTQuickLook& /*quickLook*/)
{
    const QVector<GridIndexPath> selected = grid_->selectionIndexPaths();
    return selected.isEmpty() ? nullptr : itemForIndexPath(selected.first());
}

bool PTGridViewController::quickLookHandleEvent(PTQuickLook& quickLook, QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Arrow keys are sent to the grid as a copied event, so the selection moves while the
        // preview stays open; the selection change then reloads the preview.
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat());
        QApplication::sendEvent(grid_, &copy);
        return true;
    }
    // Space closes the preview unless the key is auto-repeating, and is consumed either way. Any
    // other key is left to the preview.
    case Qt::Key_Space:
        if (!event->isAutoRepeat())
            quickLook.hide();
        return true;
    default:
        return false;
    }
}

void PTGridViewController::reloadData()
{
    reloadTimer_.start();
}

// Filters the cached list again on a later turn of the main queue, keeping the scroll position and
// the cached known data.
void PTGridViewController::actuallyReloadData()
{
    disableScrollBlock([this] { setDataFromItemsArray(itemArray_, false, false); });
}

void PTGridViewController::disableScrollBlock(std::function<void()> block)
{
    // The guard drops the block if the controller is gone by the time the queue runs it.
    pt::DispatchQueue::main().async([guard = QPointer(this), block = std::move(block)] {
        if (!guard)
            return;
        // ignoreScroll_ is true only while the block runs. setCollections reads it synchronously
        // when it starts a refill, which is how a nested refill learns not to scroll.
        guard->ignoreScroll_ = true;
        block();
        guard->ignoreScroll_ = false;
    });
}

void PTGridViewController::disableScrollAndReload()
{
    disableScrollBlock([this] {
        // setCollections assigns topLevelSelection_ from its argument, so a copy is passed in.
        // force makes the same sets refill instead of taking the same-sets shortcut.
        const Objects topLevel = topLevelSelection_;
        // The sets on their way to the grid are those it shows next.
        setCollections(refill_.isPending() ? refill_.pendingSets() : collections(), topLevel, true);
    });
}

void PTGridViewController::resort(bool scrollToTop)
{
    // One repaint once the grid is whole again, none of the states between.
    container_->setUpdatesEnabled(false);
    // Emptied before the reload, so the grid asks again for everything it shows.
    sets_.clear();
    grid_->reloadData(scrollToTop);
    container_->setUpdatesEnabled(true);
}

void PTGridViewController::deselectAll()
{
    grid_->deselectAll();
}

// Unlike clearSidebar, this also clears the inspected collections, not only the inspected items.
void PTGridViewController::completelyClearSideBar()
{
    if (const auto sidebar = PTBrowserSidebar::installed())
        sidebar->setInspectedCollections({}, {});
    clearSidebar();
}

void PTGridViewController::clearSidebar()
{
    // A selection still loading is not handed over after the clearing.
    selectionLoader_.cancel();
    // The inspector is handed an empty item list.
    if (const auto sidebar = PTBrowserSidebar::installed())
        sidebar->setInspectedItems({}, true);
}

void PTGridViewController::reloadSidebar()
{
    if (const auto sidebar = PTBrowserSidebar::installed())
        sidebar->reloadInspector();
}

void PTGridViewController::processChangedItemURLs(const QList<QUrl>& urls)
{
    // Changed files are matched by file name alone and only against visible cells. For example, a
    // change to any file named icon.png reloads every visible item whose newFileName is icon.png,
    // whatever its folder.
    QSet<QString> names;
    for (const QUrl& url : urls)
        names.insert(url.fileName());
    QVector<GridIndexPath> changed;
    for (const GridIndexPath& path : grid_->visibleIndexPaths()) {
        PTItem* item = itemForIndexPath(path);
        if (item && !item->isDeleted() && names.contains(item->newFileName())) {
            // Only the changed items' cached pictures are dropped, so their cells fetch fresh ones
            // when they reload.
            PTImageCache::sharedCache().purgeImageForObjectID(item->objectID());
            changed.append(path);
        }
    }
    grid_->reloadItemsAtIndexPaths(changed);
}

void PTGridViewController::purgeAndReloadReplacedItems(const pt::Notification& notification)
{
    // The replaced items this grid shows; the selection when the poster named none.
    const QVariant listed = notification.userInfo.value(PTBrowserTransfer::ReplacedItemsKey);
    // Used as is when the notification names no items.
    QVector<GridIndexPath> paths = grid_->selectionIndexPaths();
    if (listed.isValid()) {
        QVector<PTItem*> items;
        // Entries that do not resolve to items are skipped. When none of the listed items is
        // shown, no cell reloads, but thumbnails are still purged and the inspector reloaded.
        for (const QVariant& object : listed.toList()) {
            if (PTItem* item = PTItem::from(object.value<pt::store::ManagedObject*>()))
                items << item;
        }
        paths = dataProvider().indexPathsForItems(items);
    }
    purgeAndReloadPaths(paths);
}

void PTGridViewController::purgeAndReloadSelectedPaths()
{
    purgeAndReloadPaths(grid_->selectionIndexPaths());
}

// The whole image cache is purged, not only the pictures of these paths; visible cells still
// waiting for a picture ask again.
void PTGridViewController::purgeAndReloadPaths(const QVector<GridIndexPath>& paths)
{
    purgeThumbnails();
    grid_->reloadItemsAtIndexPaths(paths);
    reloadSidebar();
}

std::shared_ptr<PTBrowserSidebar> PTGridViewController::sidebarController()
{
    return PTBrowserSidebar::installed();
}

void PTGridViewController::prepForCollectionDeletion(const pt::Notification& notification)
{
    auto* set = PTCollection::from(notification.userInfo.value(PTCollectionController::CollectionKey)
                                       .value<pt::store::ManagedObject*>());
    // Clears the selection only when the doomed set is among those shown, so the inspector lets go
    // of its items before the set is deleted.
    if (set && collections().contains(set))
        grid_->deselectAll();
}

void PTGridViewController::resetItemSize()
{
    double size = defaults().doubleForKey(PTGridViewOptionsController::GridViewSizeKey);
    // Zero means the size was never stored. DefaultGridSize is written back as the default and
    // used at once, so an unset store gives a DefaultGridSize square.
    if (size == 0) {
        size = DefaultGridSize;
        PTGridViewOptionsController::setDefaultSize(static_cast<float>(size));
    }
    // The options width is recalculated before the grid takes the new size.
    if (const auto shell = PTBrowserShell::installed())
        shell->recalculateGridViewOptionsWidth();
    grid_->setItemSize(QSizeF(size, size));
}

qint64 PTGridViewController::gridViewAppearance() const
{
    // An unset preference follows the theme's appearance; a stored value forces Dark or Aqua.
    if (!defaults().objectForKey(PTGridViewOptionsController::DarkModeEnabledKey).isValid())
        return PTThemeController::defaultController().appearance();
    return defaults().boolForKey(PTGridViewOptionsController::DarkModeEnabledKey) ? PTAppearanceDark : PTAppearanceAqua;
}

void PTGridViewController::toggleDarkMode()
{
    // Stores the opposite of the appearance now shown. With the preference unset and a dark theme,
    // this stores false and gives Aqua. The stored value then overrides the theme until
    // appearanceObserver_ removes it.
    defaults().set(PTGridViewOptionsController::DarkModeEnabledKey, gridViewAppearance() != PTAppearanceDark);
    resetDarkMode();
}

void PTGridViewController::resetDarkMode()
{
    // The menu title is chosen from the grid's drawing state after the update, so it matches what
    // the grid actually draws.
    grid_->updateAppearance();
    if (const auto shell = PTBrowserShell::installed()) {
        if (QAction* dark = shell->darkModeMenuItem())
            dark->setText(grid_->drawingState().appearance == PTAppearanceDark ? tr("Disable Dark Grid")
                                                                                : tr("Enable Dark Grid"));
    }
}

void PTGridViewController::resetShowHoverLabels()
{
    // An unset preference is written as true, so hover labels are on by default and the menu check
    // agrees with them.
    if (!defaults().objectForKey(HoverLabelsKey).isValid())
        defaults().set(HoverLabelsKey, true);
    if (const auto shell = PTBrowserShell::installed()) {
        if (QAction* hover = shell->gridViewHoverLabelsMenuItem())
            hover->setChecked(defaults().boolForKey(HoverLabelsKey));
    }
}

void PTGridViewController::toggleHoverLabels()
{
    defaults().set(HoverLabelsKey, !defaults().boolForKey(HoverLabelsKey));
    resetShowHoverLabels();
}

void PTGridViewController::toolbarColorDidChange()
{
    // Any colour change still waiting is cancelled, so only the latest colour leads to a redraw.
    colorTimer_.stop();
    const auto shell = PTBrowserShell::installed();
    const QColor color = shell ? shell->iconColor() : QColor();
    // cellMeta_ is read both by metaForIndexPath and by cellForItemAtIndexPath. Without a valid
    // colour the map is empty, and cells are given an invalid QColor.
    cellMeta_ = color.isValid() ? QVariantMap{{QStringLiteral("color"), color}} : QVariantMap();
    colorTimer_.start();
}

// Flags telling the grid which optional data-source and delegate calls this controller answers.
quint32 PTGridViewController::capabilities() const
{
    return RedrawState | ScreenChanged | ProposedItemSize | CustomMeta | ValidateDrop | AcceptDrop | WantsDrag |
           DoubleClick | ValidatesMenuItem | WantsRename | WantsDelete | WantsCopy;
}

qint64 PTGridViewController::numberOfSections(PTGridView& /*grid*/)
{
    return dataProvider().numberOfSections();
}

qint64 PTGridViewController::numberOfItemsInSection(PTGridView& /*grid*/, qint64 section)
{
    return dataProvider().numberOfItemsInSection(section);
}

// Returns the provider's represented object ID for the path, unlike the PTItem overload used
// inside this controller.
pt::store::ObjectID PTGridViewController::itemForIndexPath(PTGridView& /*grid*/, const GridIndexPath& path)
{
    return dataProvider().representedObjectForIndexPath(path);
}

std::unique_ptr<PTGridViewCell> PTGridViewController::cellForItemAtIndexPath(PTGridView& grid,
                                                                             const GridIndexPath& path)
{
    // The cast relies on every cell queued under the image cell's identifier being an image cell.
    std::unique_ptr<PTGridViewCell> cell = grid.dequeueReusableCellWithIdentifier(PTGridViewImageCell::ReuseIdentifier);
    if (!cell)
        cell = std::make_unique<PTGridViewImageCell>();
    auto* imageCell = static_cast<PTGridViewImageCell*>(cell.get());
    imageCell->setItem(dataProvider().itemForIndexPath(path));
    // Each cell takes its colour from cellMeta_ as it is made, and the colour timer redraws the
    // cells already shown.
    imageCell->setColor(cellMeta_.value(QStringLiteral("color")).value<QColor>());
    return cell;
}

void PTGridViewController::redisplay()
{
    PTGridViewDataProvider& provider = dataProvider();
    // Sections without a header cell are skipped. A header is updated only when its path differs
    // from the provider's, so unchanged headers are left as they are.
    for (qint64 section = 0; section < provider.numberOfSections(); ++section) {
        auto* header = dynamic_cast<PTGridViewSectionPathCell*>(grid_->headerCellForSection(section));
        if (!header)
            continue;
        const QStringList path = provider.pathComponentsForSection(section);
        if (header->pathComponents() != path)
            header->setPathComponents(path);
    }
    // One repaint of the viewport covers all the header changes above.
    grid_->viewport()->update();
}

void PTGridViewController::collectionsDidUpdate(const pt::Notification& notification)
{
    // Headers are brought up to date first, even when the notification names no items.
    redisplay();
    QVector<PTItem*> items;
    // Deleted items and entries that do not resolve to items are ignored; with nothing left, only
    // the headers are redrawn.
    for (const QVariant& object : notification.userInfo.value(PTCollectionController::ItemsKey).toList()) {
        if (PTItem* item = PTItem::from(object.value<pt::store::ManagedObject*>()); item && !item->isDeleted())
            items << item;
    }
    if (items.isEmpty())
        return;
    grid_->reloadItemsAtIndexPaths(dataProvider().indexPathsForItems(items));
    // A renamed item moves to its place in the order; one still selected stays in view.
    const QVector<PTItem*> selected = itemsForIndexPaths(grid_->selectionIndexPaths());
    // When re-sorting leaves the order unchanged, the cell reloads above are enough.
    if (!dataProvider().sortItemsAgain(items))
        return;
    reloadSelecting(selected);
    // Scrolls to the first updated item, in the updated items' order, that is still selected after
    // the reload.
    for (const GridIndexPath& path : dataProvider().indexPathsForItems(items)) {
        if (grid_->indexPathIsSelected(path)) {
            grid_->scrollIndexToVisible(grid_->geometry().indexForIndexPath(path));
            break;
        }
    }
}

void PTGridViewController::reloadSelecting(const QVector<PTItem*>& selected)
{
    // Reloads without scrolling, then selects the given items at their new index paths. Items that
    // are no longer shown get no selection.
    grid_->reloadData(false);
    grid_->selectIndexPaths(dataProvider().indexPathsForItems(selected));
}

std::unique_ptr<PTGridViewCell> PTGridViewController::cellForSection(PTGridView& grid, qint64 section)
{
    // One identifier for all section headers, so they are reused among themselves and never mixed
    // with image cells.
    static const QString identifier = QStringLiteral("sectionItem");
    std::unique_ptr<PTGridViewCell> cell = grid.dequeueReusableCellWithIdentifier(identifier);
    if (!cell)
        cell = std::make_unique<PTGridViewSectionPathCell>(identifier);
    auto* header = static_cast<PTGridViewSectionPathCell*>(cell.get());
    header->setPathComponents(dataProvider().pathComponentsForSection(section));
    // A reused header may still carry the previous section's handler, so it is cleared first.
    header->setClickHandler({});
    // Only grouped sections get a menu; the headers of ungrouped search results are left without a
    // click handler.
    if (!searchDataProvider_ || &dataProvider() != searchDataProvider_.get()) {
        // The section is fixed when the header is made. The guard returns no menu once the
        // controller is gone.
        header->setClickHandler([guard = QPointer(this), section](qint64 index, QAction** selected) -> QMenu* {
            return guard ? guard->groupMenuForSection(section, index, selected) : nullptr;
        });
    }
    return cell;
}

QMenu* PTGridViewController::groupMenuForSection(qint64 section, qint64 index, QAction** selectedItem)
{
    // No set for the section, or a path index outside the set's path, gives no menu.
    PTCollection* set = dataProvider().collectionForSection(section);
    if (!set)
        return nullptr;
    const QVector<pt::store::ManagedObject*> path = set->path();
    if (index < 0 || index >= path.size())
        return nullptr;
    pt::store::ManagedObject* clicked = path[index];
    // The menu is owned by headerMenu_; the next call replaces it, which destroys the previous
    // menu.
    headerMenu_ = std::make_unique<QMenu>();
    // Choosing an entry selects its object in the sidebar.
    PTQMenuBuilder builder(headerMenu_.get(), [](const QString&, pt::store::ManagedObject* object) {
        if (const auto sidebar = PTBrowserSidebar::installed())
            sidebar->selectItems({object}, false);
    });
    // The menu lists the contents of the clicked component's parent group.
    PTGroupController::sharedController().menuForGroup(PTGroupController::parentOf(clicked),
                                                       QStringLiteral("selectItemFromMenuItem"), builder);
    // Every entry that names the clicked object is checked, and the last one is reported to the
    // caller.
    for (QAction* action : headerMenu_->actions()) {
        if (action->data().value<pt::store::ObjectID>() == clicked->objectID()) {
            action->setCheckable(true);
            action->setChecked(true);
            if (selectedItem)
                *selectedItem = action;
        }
    }
    return headerMenu_.get();
}

QString PTGridViewController::tooltipForItemAtIndexPath(PTGridView& /*grid*/, const GridIndexPath& path)
{
    // The provider's tooltip text is made legible for the tooltip font.
    return PTChevron::legible(dataProvider().tooltipForIndexPath(path), QToolTip::font());
}

QSizeF PTGridViewController::itemSizeWithProposedSize(PTGridView& /*grid*/, const QSizeF& proposed,
                                                      const PTGridViewDrawingState& state)
{
    return PTGridViewImageCell::sizeFromProposedSize(proposed, state);
}

// The proposed state is ignored; every field is rebuilt from the stored preferences, and the
// file-type flag follows the hover-labels preference.
PTGridViewDrawingState PTGridViewController::wantsDrawingState(PTGridView& /*grid*/,
                                                               const PTGridViewDrawingState& /*proposed*/)
{
    PTGridViewDrawingState state;
    state.appearance = gridViewAppearance();
    state.showLabels = defaults().boolForKey(PTGridViewOptionsController::ShowLabelsKey);
    state.showGrid = defaults().boolForKey(PTGridViewOptionsController::ShowGridKey);
    state.showFileType = defaults().boolForKey(HoverLabelsKey);
    return state;
}

QVariantMap PTGridViewController::metaForIndexPath(PTGridView& /*grid*/, const GridIndexPath& /*path*/)
{
    // Every cell gets the same metadata, whatever its path.
    return cellMeta_;
}

qreal PTGridViewController::clampMagnificationByZoomingIn(PTGridView& /*grid*/, bool zoomingIn)
{
    // Zoom gestures become one size step through the options controller, with the modifiers held
    // at that moment. 0.0 is returned in both directions.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    if (zoomingIn)
        PTGridViewOptionsController::increaseSizeStatically(modifiers);
    else
        PTGridViewOptionsController::decreaseSizeStatically(modifiers);
    return 0.0;
}

void PTGridViewController::didChangeToScreen(PTGridView& /*grid*/, qreal /*devicePixelRatio*/)
{
    // The whole image cache is emptied whatever the new pixel ratio, so the pictures are made
    // again for the new screen.
    PTImageCache::sharedCache().purge();
}

void PTGridViewController::didSelectItemsAtIndexPaths(PTGridView& /*grid*/, const QVector<GridIndexPath>& paths)
{
    // A command still loading the selection before was for icons no longer chosen.
    commandLoader_.cancel();
    // The inspector reads every item it is handed: a selection of thousands is loaded on later turns first.
    selectionLoader_.load(dataProvider().unloadedItemsForIndexPaths(paths), [](const QVector<PTItem*>& items) {
        // The inspector receives the items only once the loader has finished; clearSidebar and a
        // later selection cancel a load that is still running.
        if (const auto sidebar = PTBrowserSidebar::installed())
            sidebar->setInspectedItems(items, false);
    });
    PTQuickLook& quickLook = PTQuickLook::sharedController();
    // The preview reacts only when it is showing for this controller: an empty selection closes
    // it, and any other selection reloads it.
    if (quickLook.isVisible() && quickLook.delegate() == this) {
        if (paths.isEmpty())
            quickLook.hide();
        else
            quickLook.reloadData();
    }
}

QMenu* PTGridViewController::menuForItemsAtIndexPaths(PTGridView& /*grid*/, const QVector<GridIndexPath>& paths,
                                                      const GridIndexPath& contextItem)
{
    // Right-clicking an unselected item gives an empty selection with a valid context item; the
    // menu is then built for that item alone.
    if (paths.isEmpty() && !contextItem.isValid())
        return nullptr;
    return contextMenu_->menuForItems(itemsForIndexPaths(paths.isEmpty() ? QVector{contextItem} : paths));
}

bool PTGridViewController::validateCommand(const PTGridView& grid, const QString& command)
{
    // Only export and replace are checked here, and both need a selection.
    return (command == ExportCommand || command == ReplaceCommand) && !grid.selectionIndexPaths().isEmpty();
}

void PTGridViewController::performCommand(PTGridView& /*grid*/, const QString& command)
{
    perform(command);
}

void PTGridViewController::wantsCopyToPasteboardForIndexPaths(PTGridView& /*grid*/, const QVector<GridIndexPath>& paths)
{
    // The clipboard reads the icons when a paste asks for them.
    copyItems(dataProvider().unloadedItemsForIndexPaths(paths));
}

void PTGridViewController::copyItems(const QVector<PTItem*>& items)
{
    const auto transfer = PTBrowserTransfer::installed();
    // An empty list still clears the clipboard.
    QMimeData* data = nullptr;
    // No items, or no transfer shell, leaves the data null; the clipboard is given that null.
    if (!items.isEmpty() && transfer)
        data = transfer->mimeDataForItems(items, {draggingRendering()}, PTBrowserTransfer::Use::Clipboard);
    PTClipboardCopy::put(data);
}

void PTGridViewController::wantsDeleteForIndexPaths(PTGridView& /*grid*/, const QVector<GridIndexPath>& paths)
{
    // The question comes first; the remover reads the icons as it takes them out.
    deleteItems(dataProvider().unloadedItemsForIndexPaths(paths));
}

QVector<PTItem*> PTGridViewController::itemsWithout(const QVector<PTItem*>& removed) const
{
    // Keeps the cached order and drops every occurrence of each removed item.
    const QSet<PTItem*> gone(removed.begin(), removed.end());
    QVector<PTItem*> kept;
    for (PTItem* item : itemArray_) {
        if (!gone.contains(item))
            kept.append(item);
    }
    return kept;
}

void PTGridViewController::deleteItems(const QVector<PTItem*>& items)
{
    // An empty request asks nothing.
    if (items.isEmpty())
        return;
    PTIconRemover2::defaultRemovalForItems(
        asObjects(items),
        [guard = QPointer(this), items] {
            if (!guard)
                return;
            // When removal has finished, the inspector is cleared and the preview hidden, then the
            // grid is refilled from the cached list minus the removed items. It keeps its scroll
            // position, and the cache is replaced, so fill unfaults the rest.
            guard->clearSidebar();
            guard->hideQuickLook();
            guard->setDataFromItemsArray(guard->itemsWithout(items), false, true);
        },
        {});
}

void PTGridViewController::wantsRenameForIndexPaths(PTGridView& /*grid*/, const QVector<GridIndexPath>& paths)
{
    const auto sidebar = PTBrowserSidebar::installed();
    // Renaming is done in the inspector's name field, and only when the paths map to at least one
    // item.
    if (sidebar && !itemsForIndexPaths(paths).isEmpty())
        sidebar->beginEditingItemName();
}

bool PTGridViewController::wantsDragForIndexPaths(PTGridView& grid, const QVector<GridIndexPath>& paths,
                                                  QMouseEvent* event, const QPointF& /*point*/)
{
    const auto transfer = PTBrowserTransfer::installed();
    // The drag starts at once, its data a promise: the icons are read when the drop asks for them.
    const QVector<PTItem*> items = dataProvider().unloadedItemsForIndexPaths(paths);
    // With no transfer shell or no items, no drag starts, but the request is still reported as
    // handled.
    if (!transfer || items.isEmpty())
        return true;
    auto* drag = new QDrag(&grid);
    // The mime data uses the same rendering options as clipboard copies.
    drag->setMimeData(transfer->mimeDataForItems(items, {draggingRendering()}, PTBrowserTransfer::Use::Drag));
    const QPixmap picture = stackedDragPixmap(grid, paths);
    drag->setPixmap(picture);
    // The hot spot is the picture's centre in points. For example, a 152×152-pixel picture at
    // ratio 2 gives 152 / 4 = 38 on each axis.
    drag->setHotSpot(QPoint(picture.width(), picture.height()) / (2 * picture.devicePixelRatio()));
    // While set, validateDrop refuses drops, so the grid cannot accept its own drag.
    isDragging_ = true;
    transfer->beginDrag(event->globalPosition(), &grid);
    // Files leave the application as copies only.
    // A drop on one of our own windows names its widget as the target; the drag may be gone once a receiver
    // elsewhere has finished the drop.
    const QPointer<QDrag> dragged(drag);
    // exec blocks in a nested event loop until the drop ends, and offers copying only.
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    grid.endDrag();
    // The transfer learns the final action and whether the drop landed on a widget of this
    // application.
    transfer->endDrag(action, dragged && dragged->target());
    isDragging_ = false;
    // The context menu's state is cleared once the drag is over.
    contextMenu_->clear();
    return true;
}

QList<QUrl> PTGridViewController::droppedFileURLs(const QDropEvent& drop)
{
    QList<QUrl> urls;
    // Only local file URLs count; missing mime data or a lack of URLs gives an empty list.
    if (!drop.mimeData() || !drop.mimeData()->hasUrls())
        return urls;
    for (const QUrl& url : drop.mimeData()->urls()) {
        if (url.isLocalFile())
            urls << url;
    }
    return urls;
}

Qt::DropAction PTGridViewController::validateDrop(PTGridView& /*grid*/, const QDropEvent& drop,
                                                  const GridIndexPath& /*path*/)
{
    const auto transfer = PTBrowserTransfer::installed();
    // Refuses while this grid's own drag runs, without a transfer shell, when the drop offers no
    // action, and when the source is marked drag-out only.
    if (isDragging_ || !transfer || drop.possibleActions() == Qt::IgnoreAction ||
        PTBrowserTransfer::isDragOutOnly(drop.source()))
        return Qt::IgnoreAction;
    const QList<QUrl> urls = droppedFileURLs(drop);
    // Any accepted drop is a copy, and only when the transfer shell handles the local files.
    return !urls.isEmpty() && transfer->handlesURLs(urls) ? Qt::CopyAction : Qt::IgnoreAction;
}

bool PTGridViewController::acceptDrop(PTGridView& grid, const QDropEvent& drop, const GridIndexPath& path)
{
    // The file-open handler decides the target set, whatever the item under the drop.
    if (validateDrop(grid, drop, path) == Qt::IgnoreAction)
        return false;
    // The transfer shell is non-null here, because validateDrop refuses every drop when it is
    // missing.
    PTBrowserTransfer::installed()->queueItems(droppedFileURLs(drop));
    return true;
}

void PTGridViewController::didDoubleClick(PTGridView& /*grid*/, QMouseEvent* /*event*/, const GridIndexPath& /*item*/)
{
    // Opens the whole selection, not just the double-clicked item.
    const QVector<PTItem*> items = itemsForIndexPaths(grid_->selectionIndexPaths());
    const auto sidebar = PTBrowserSidebar::installed();
    QList<QUrl> firstOfEachType;
    QList<QUrl> all;
    QSet<qint64> types;
    // The application is chosen from the first file of each type. For example, three PNG items and
    // one SVG item ask about two URLs, then all four files open.
    for (PTItem* item : items) {
        all << item->fileURL();
        if (!types.contains(item->type())) {
            types.insert(item->type());
            firstOfEachType << item->fileURL();
        }
    }
    // Without a sidebar, a selection or a suitable application, the user hears a beep; a non-empty
    // name implies a sidebar.
    const QString application = sidebar && !items.isEmpty() ? sidebar->applicationForFiles(firstOfEachType) : QString();
    if (application.isEmpty()) {
        QApplication::beep();
        return;
    }
    sidebar->openFilesInApplication(all, application);
}

void PTGridViewController::showItemsInSet(const QVector<PTItem*>& items)
{
    const auto sidebar = PTBrowserSidebar::installed();
    if (!sidebar || items.isEmpty())
        return;
    QVector<PTCollection*> sets;
    // Each item's collection is taken once, in the order first met; items without a collection add
    // none.
    for (PTItem* item : items) {
        if (item->collection() && !sets.contains(item->collection()))
            sets.append(item->collection());
    }
    // Cancelling a search also triggers a reload request, which the timer stop below discards.
    if (searchController_)
        searchController_->cancel();
    // The search's end asks for a reload of what showed before it, which would come after the selection below and
    // clear it; the sets about to be selected refill the grid anyway.
    reloadTimer_.stop();
    const Objects objects(sets.begin(), sets.end());
    // The shared pointer to the sidebar is captured, so it stays alive until the callbacks have
    // run.
    sidebar->forceSelectionPropagation([this, sidebar, objects, items, guard = QPointer(this)] {
        sidebar->selectItems(objects, false, [this, guard, items] {
            if (!guard)
                return;
            // A large set reaches the grid a few turns after the selection.
            refill_.whenSettled([this, guard, items] {
                // Each nested callback checks the guard again, since any of them may run after the
                // controller is gone.
                if (!guard)
                    return;
                const QVector<GridIndexPath> paths = dataProvider().indexPathsForItems(items);
                // Stops when none of the items is in the refilled grid.
                if (paths.isEmpty() || !paths.first().isValid())
                    return;
                // Scrolls to the first item's cell, then selects all the items and moves keyboard
                // focus to the grid.
                grid_->scrollIndexToVisible(grid_->geometry().indexForIndexPath(paths.first()));
                grid_->selectIndexPaths(paths);
                grid_->setFocus();
            });
        });
    });
}

void PTGridViewController::showItemsInFileManager(const QVector<PTItem*>& items)
{
    // Nothing is shown in the file manager when there are no items or no shell.
    QList<QUrl> urls;
    for (PTItem* item : items)
        urls << item->fileURL();
    if (const auto shell = PTBrowserShell::installed(); shell && !urls.isEmpty())
        shell->showFileURLsInFinder(urls);
}

void PTGridViewController::moveItemsToCollection(const QVector<PTItem*>& items, PTCollection* set)
{
    // When the move ends, the last selection is replayed with force, so the moved items leave the
    // grid without losing the scroll position.
    PTCollectionController::sharedController().moveItems(items, set, [guard = QPointer(this)] {
        if (guard)
            guard->disableScrollAndReload();
    });
}

void PTGridViewController::copyItemsToCollection(const QVector<PTItem*>& items, PTCollection* set)
{
    // The notice counts the copies the controller reports, not the items requested.
    PTCollectionController::sharedController().cloneItems(
        items, set, [](const QVector<PTItem*>& copies) { postCopyNotice(copies.size()); });
}

namespace {

PTCollection* createCollectionForModifying()
{
    // A null result leaves the callers doing nothing.
    PTCollectionController& sets = PTCollectionController::sharedController();
    PTCollection* set = sets.createCollectionWithName(QObject::tr("Untitled"), nullptr);
    if (set) {
        // Permanent IDs are obtained right away, so the object ID used for the sidebar selection
        // does not change afterwards.
        set->computedIdentifier();
        contextAdditions::obtainPermanentIDsForInsertedObjects(*set->context());
        sets.purgeAndNotify({});
    }
    return set;
}

void selectAndRename(PTCollection* set)
{
    if (const auto sidebar = PTBrowserSidebar::installed()) {
        sidebar->selectItems({set}, false);
        sidebar->beginEditForManagedObject(set);
    }
}

} // namespace

void PTGridViewController::moveItemsToNewCollection(const QVector<PTItem*>& items)
{
    PTCollection* set = createCollectionForModifying();
    if (!set)
        return;
    // The new set is selected and renamed only once the move has finished.
    PTCollectionController::sharedController().moveItems(items, set, [set] { selectAndRename(set); });
}

void PTGridViewController::copyItemsToNewCollection(const QVector<PTItem*>& items)
{
    PTCollection* set = createCollectionForModifying();
    if (!set)
        return;
    // Unlike a move, the new set is selected and put into rename straight away, without waiting
    // for the copies.
    PTCollectionController::sharedController().cloneItems(items, set);
    selectAndRename(set);
}

// Does nothing without a transfer shell or without items.
void PTGridViewController::replaceItems(const QVector<PTItem*>& items)
{
    // The replacement announces itself (ItemsWereReplacedNotification), which redraws the replaced cells.
    if (const auto transfer = PTBrowserTransfer::installed(); transfer && !items.isEmpty())
        transfer->presentReplaceSheet(items, [](const QVector<PTItem*>&) {});
}

void PTGridViewController::exportItems(const QVector<PTItem*>& items, int exportFormat)
{
    if (const auto transfer = PTBrowserTransfer::installed(); transfer && !items.isEmpty())
        transfer->presentExportSheet(items, exportFormat);
}

bool PTGridViewController::respondsTo(const QString& command) const
{
    static const QStringList commands{ExportCommand,
                                      ReplaceCommand,
                                      PTEmptyGridView::ClearFiltersCommand,
                                      PTEmptyGridView::AddIconsCommand,
                                      PTEmptyGridView::BrowseFreebiesCommand,
                                      ToggleDarkModeCommand,
                                      ToggleHoverLabelsCommand};
    // Without an address of free icons the build has nowhere to browse to.
    if (command == PTEmptyGridView::BrowseFreebiesCommand && freebiesAddress().isEmpty())
        return false;
    // Answers for a fixed list of commands.
    return commands.contains(command);
}

bool PTGridViewController::validate(const QString& command, pt::CommandState& state)
{
    // Only export, replace and browse set the state here; for any other command, the state's
    // current value is returned unchanged.
    if (command == ExportCommand || command == ReplaceCommand)
        state.enabled = !grid_->selectionIndexPaths().isEmpty();
    else if (command == PTEmptyGridView::BrowseFreebiesCommand)
        state.enabled = !freebiesAddress().isEmpty();
    return state.enabled;
}

void PTGridViewController::perform(const QString& command)
{
    // Export loads the selected items on later turns first, and cancels any export still loading.
    // Replace below reads the selection at once.
    if (command == ExportCommand) {
        // The sheet takes what it needs of every icon: a selection of thousands is loaded on later turns first.
        commandLoader_.load(dataProvider().unloadedItemsForIndexPaths(grid_->selectionIndexPaths()),
                            [this](const QVector<PTItem*>& items) { exportItems(items); });
    } else if (command == ReplaceCommand) {
        replaceItems(itemsForIndexPaths(grid_->selectionIndexPaths()));
    } else if (command == PTEmptyGridView::ClearFiltersCommand) {
        // Clearing the type filter is left to the shell.
        if (const auto shell = PTBrowserShell::installed())
            shell->clearSelectedType();
    } else if (command == PTEmptyGridView::AddIconsCommand) {
        // New icons go into the sidebar's current collection, or into none when there is no
        // sidebar.
        const auto transfer = PTBrowserTransfer::installed();
        const auto sidebar = PTBrowserSidebar::installed();
        if (transfer)
            transfer->presentAddIconsSheet({}, sidebar ? sidebar->currentCollection() : nullptr);
    } else if (command == PTEmptyGridView::BrowseFreebiesCommand) {
        // Checked again here, so a command sent without validation opens nothing when the address
        // is empty.
        if (!freebiesAddress().isEmpty())
            QDesktopServices::openUrl(QUrl(freebiesAddress()));
    } else if (command == ToggleDarkModeCommand) {
        toggleDarkMode();
    } else if (command == ToggleHoverLabelsCommand) {
        toggleHoverLabels();
    }
}

/*
 * A scrolling grid widget that draws its cells itself in one paint pass and keeps cells only for
 * the items near the view. GridGeometry answers every position; reloadData asks the data source
 * for counts, then layoutInRect takes the items of the view rect, finds each item's cell by object
 * id in idCells_ or asks the data source for one, and lists it by index path in cacheCells_, while
 * cells leaving the range go into per-identifier pools. cells_ and the pools own the cells;
 * cacheCells_, idCells_, sectionCells_ and paintOrder_ only point at them. Selection reports,
 * hover checks, autoscroll, resize bursts and responder redraws are clock_ callbacks, each tracked
 * by one handle that is cancelled when rescheduled and in the destructor. Optional data source
 * calls check the capability bitmask read in setDataSource.
 */
#include "browser/grid/PTGridView.h"

#include "browser/grid/GridBackdrop.h"
#include "browser/grid/GridMarqueeCell.h"
#include "browser/grid/PTGridViewAccessible.h"
#include "browser/grid/PTGridViewCell.h"
#include "foundation/Rounding.h"
#include "platform/ui/SheetHost.h"
#include "browser/grid/PTGridViewDataSource.h"
#include "ui/theme/PTStyles.h"
#include "ui/theme/PTThemeController.h"
#include "ui/views/PTStackLayout.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QWindow>
#include <QDropEvent>
#include <QMenu>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_set>
#include <utility>

namespace {

// Where pooled cells wait, far outside any grid.
constexpr qreal kParkedPosition = -10000000;
// Changes of the selection closer together than this make one report.
constexpr double kSelectionReportDelay = 0.005;
// Used instead of the shorter delay while a marquee exists, so dragging a marquee over many items
// reports its selection at most about every 70 ms.
constexpr double kMarqueeSelectionReportDelay = 0.07;
// A marquee fades out over this long after the mouse is released.
constexpr double kMarqueeFade = 0.3;
// Tooltips come back this long after the last layout pass.
constexpr double kScrollQuietTime = 0.1;
// A resize burst ends this long after its last resize.
constexpr double kResizeBurstEnd = 0.15;
// The hover cell is looked for again this long after tooltips come back.
constexpr double kHoverCheckDelay = 0.2;
// Autoscroll steps this often, by the distance of the pointer into the band along the edge or past it.
constexpr double kAutoscrollInterval = 0.03;
// Example: in a viewport 400 high the lower band starts at 384, so a pointer at y 390 scrolls 6
// pixels a step and one at y 4 scrolls 12 pixels up.
constexpr qreal kAutoscrollBand = 16;

QRectF integral(const QRectF& rect)
{
    return QRectF(PTStackLayout::integral(rect));
}

} // namespace

// Commands are matched by these strings in respondsTo, validate and perform.
const QString PTGridView::CopyCommand = QStringLiteral("copy:");
const QString PTGridView::DeleteCommand = QStringLiteral("delete:");
const QString PTGridView::RenameCommand = QStringLiteral("rename:");
const QString PTGridView::SelectAllCommand = QStringLiteral("selectAll:");

// The animator is given a repaint of the viewport, since cells are drawn only in paintEvent.
PTGridView::PTGridView(QWidget* parent, GridClock& clock)
    : PTScrollView(parent)
    , clock_(clock)
    , animator_(clock, [this] { viewport()->update(); })
{
    // The grid scrolls only vertically; its width is always the viewport's.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    PTGridViewAccessible::installFactory();
    // paintEvent fills the whole exposed rect with the background before drawing cells, so Qt need
    // not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->setAcceptDrops(true);
    // Tracking delivers moves with no button held, which mouseMoveEvent turns into hover.
    viewport()->setMouseTracking(true);
    // Dragging the scroll bar's thumb marks live scrolling for the cells until it is released.
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { setLiveScrolling(true); });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { setLiveScrolling(false); });
}

PTGridView::~PTGridView()
{
    // Each pending callback captures this, so all of them are cancelled before the widget goes.
    clock_.cancel(resizeEnd_);
    clock_.cancel(selectionReport_);
    clock_.cancel(scrollQuiet_);
    clock_.cancel(hoverCheck_);
    clock_.cancel(autoscroll_);
    clock_.cancel(responderRedraw_);
}

void PTGridView::setDataSource(PTGridViewDataSource* dataSource)
{
    dataSource_ = dataSource;
    // The capability bitmask is read once per data source; a null data source leaves no
    // capability.
    respondsTo_ = dataSource ? dataSource->capabilities() : 0;
    reloadData();
}

PTGridViewDrawingState PTGridView::drawingState()
{
    PTGridViewDrawingState proposed;
    proposed.appearance = PTThemeController::defaultController().appearance();
    // The data source may adjust the proposed state, such as its appearance.
    if (dataSource_ && (respondsTo_ & PTGridViewDataSource::RedrawState))
        return dataSource_->wantsDrawingState(*this, proposed);
    return proposed;
}

void PTGridView::setItemSize(const QSizeF& size)
{
    // Already inside a live resize the size is applied as it stands; otherwise the change is
    // bracketed so cells and the data source see a live resize begin and end.
    if (liveGridResize_) {
        metrics_.itemSize = size;
        updateItemSize();
        return;
    }
    setLiveGridResize(true);
    metrics_.itemSize = size;
    updateItemSize();
    setLiveGridResize(false);
}

void PTGridView::updateItemSize()
{
    // Rounds a size by making it integral as a rect at the origin.
    const auto outwards = [](const QSizeF& size) { return integral(QRectF(QPointF(0, 0), size)).size(); };
    QSizeF proposed = outwards(metrics_.itemSize);
    if (dataSource_ && (respondsTo_ & PTGridViewDataSource::ProposedItemSize))
        proposed = dataSource_->itemSizeWithProposedSize(*this, proposed, drawingState());
    // Whatever the data source proposes is rounded again before use.
    metrics_.itemSize = outwards(proposed);
    // Another size moves every item: what the user was looking at stays where it was, not the pixel offset.
    const std::optional<ViewAnchor> anchor = viewAnchor();
    // The anchor above was taken from the old frames; it must be read before they change.
    updateFrames(false);
    checkResize();
    if (anchor)
        restoreViewAnchor(*anchor);
    layout();
}

QRectF PTGridView::unobscuredRect() const
{
    const qreal header = metrics_.displaySectionHeaders ? metrics_.sectionHeaderHeight : 0;
    // The visible rect without the top margin and the sticky header band, and without the bottom
    // margin.
    return visibleRect().adjusted(0, marginForEdge(1) + header, 0, -marginForEdge(0));
}

std::optional<PTGridView::ViewAnchor> PTGridView::viewAnchor() const
{
    const QRectF view = unobscuredRect();
    const GridRange range = geometry_.rangeOfItemsInRect(view);
    if (range.length <= 0)
        return std::nullopt;
    const auto shown = [&](qint64 index) {
        return index >= range.location && index < range.end()
               && GridGeometry::intersects(geometry_.rectForItemAtIndex(index), view);
    };
    qint64 held = kGridNotFound;
    // The cursor comes first, then the anchor, each only when selected and actually showing.
    for (const qint64 index : {selection_.cursor, selection_.anchor})
        if (held == kGridNotFound && selection_.contains(index) && shown(index))
            held = index;
    // Then the first selected item showing in the range.
    for (qint64 index = range.location; held == kGridNotFound && index < range.end(); ++index)
        if (selection_.contains(index) && shown(index))
            held = index;
    // Else the first item whose top is in view: the top row, unless it is cut off.
    for (qint64 index = range.location; held == kGridNotFound && index < range.end(); ++index)
        if (geometry_.rectForItemAtIndex(index).top() >= view.top() && shown(index))
            held = index;
    // With nothing better, the first item of the range.
    if (held == kGridNotFound)
        held = range.location;
    // The offset is how far the item's top sits below the view's top in the old layout.
    return ViewAnchor{held, geometry_.rectForItemAtIndex(held).top() - visibleRect().top()};
}

void PTGridView::restoreViewAnchor(const ViewAnchor& anchor)
{
    const QRectF frame = geometry_.rectForItemAtIndex(anchor.gridIndex);
    if (frame.isNull())
        return;
    // The item keeps its distance from the top of the view, moved up as far as it must to show whole.
    const QRectF view = unobscuredRect();
    // Clamps the kept offset so the item lies between the header band and the bottom. Example: a
    // visible rect from 0 to 400, a header of 30 and an item 50 high give lowest 350 and highest
    // 30, so an offset of 380 becomes 350.
    const qreal lowest = view.bottom() - visibleRect().top() - frame.height();
    const qreal highest = view.top() - visibleRect().top();
    const qreal offset = std::max(std::min(anchor.offset, lowest), highest);
    // The scroll bar clamps the value to its range.
    verticalScrollBar()->setValue(static_cast<int>(std::lround(frame.top() - offset)));
}

void PTGridView::setLiveGridResize(bool live)
{
    // Entering a live resize drops the hover cell; leaving it schedules a new hover check.
    liveGridResize_ = live;
    if (live)
        killHoverCell();
    else
        checkMouseHover();
    if (dataSource_ && (respondsTo_ & PTGridViewDataSource::LiveResize))
        dataSource_->liveResizeDidChange(*this, live);
    for (PTGridViewCell* cell : std::as_const(cacheCells_)) {
        if (live)
            cell->didEnterLiveGridResize();
        else
            cell->didExitLiveGridResize();
    }
}

QRectF PTGridView::visibleRect() const
{
    // Content coordinates: the top is the scroll value, and the size is the viewport's.
    return QRectF(0, verticalScrollBar()->value(), viewport()->width(), viewport()->height());
}

void PTGridView::scrollToTop()
{
    verticalScrollBar()->setValue(0);
}

void PTGridView::updateFrames(bool resetSections)
{
    const QRectF visible = visibleRect();
    GridGeometry::Placement placement;
    // Only the width decides the columns; the height carries over from the last proposed frame.
    placement.frame = QRectF(0, 0, visible.width(), geometry_.proposedFrameRect().height());
    placement.visibleRect = visible;
    placement.topMargin = marginForEdge(1);
    placement.bottomMargin = marginForEdge(0);
    geometry_.updateFrames(metrics_, placement);
    const auto sections = static_cast<size_t>(geometry_.numberOfSections());
    // With no items, no object keeps its cell.
    if (geometry_.numberOfItems() == 0)
        idCells_.clear();
    // shownSections_ restarts at every frame update, while sectionsOnScreen_ survives a resize, so
    // sections already on screen are not announced again.
    shownSections_.assign(sections, false);
    if (resetSections || sectionsOnScreen_.size() != sections)
        sectionsOnScreen_.assign(sections, false);
}

void PTGridView::setMaxYAccessoryView(QWidget* view)
{
    if (view == accessoryView_)
        return;
    // Setting the same view returns early above; any other view replaces and deletes the old one.
    delete accessoryView_.data();
    accessoryView_ = view;
    if (view) {
        // The view lives in the viewport and is placed by hand in placeAccessoryView, below the
        // document.
        view->setParent(viewport());
        view->show();
    }
    checkResize();
    layout();
}

qreal PTGridView::accessoryHeight() const
{
    // A negative size hint counts as no height.
    return accessoryView_ ? std::max(0, accessoryView_->sizeHint().height()) : 0;
}

void PTGridView::placeAccessoryView()
{
    if (!accessoryView_)
        return;
    // The document's bottom in viewport coordinates: document height less the scroll offset.
    const qreal top = geometry_.documentSize(viewport()->size()).height() - visibleRect().y();
    accessoryView_->setGeometry(QRectF(0, top, viewport()->width(), accessoryHeight()).toAlignedRect());
}

void PTGridView::checkResize()
{
    // Changing the range can move the scroll value, which calls scrollContentsBy and layout; the
    // flag holds that layout back until the frames are consistent.
    ignoreFrameCheck([this] {
        const QSizeF size = geometry_.documentSize(viewport()->size());
        QScrollBar* bar = verticalScrollBar();
        bar->setPageStep(viewport()->height());
        bar->setSingleStep(static_cast<int>(metrics_.itemSize.height() + metrics_.itemMargin));
        // Example: a document 1000 high with an accessory of 40 and a viewport of 400 gives a
        // range of 0 to 640.
        bar->setRange(0, std::max(0, static_cast<int>(std::ceil(size.height() + accessoryHeight()))
                                         - viewport()->height()));
    });
    placeAccessoryView();
}

void PTGridView::ignoreFrameCheck(const std::function<void()>& block)
{
    // Nested calls restore the outer value, so only the outermost call ends the suppression.
    const bool outer = std::exchange(ignoreFrameCheck_, true);
    block();
    ignoreFrameCheck_ = outer;
}

QRectF PTGridView::frameOfItemAtIndexPath(const GridIndexPath& path) const
{
    const qint64 gridIndex = geometry_.indexForIndexPath(path);
    return gridIndex == kGridNotFound ? QRectF() : geometry_.rectForItemAtIndex(gridIndex);
}

QRectF PTGridView::frameOfItemAtPathOnScreen(const GridIndexPath& path) const
{
    // Only cells laid out now answer; an item off screen gives the null rect.
    const PTGridViewCell* cell = cellForIndexPath(path);
    return cell ? cell->frame() : QRectF();
}

QRectF PTGridView::boundsOfItemAtPathOnScreen(const GridIndexPath& path) const
{
    const PTGridViewCell* cell = cellForIndexPath(path);
    return cell ? QRectF(QPointF(), cell->frame().size()) : QRectF();
}

PTGridViewCell* PTGridView::adopt(std::unique_ptr<PTGridViewCell> cell)
{
    PTGridViewCell* raw = cell.get();
    if (!raw)
        return nullptr;
    // A null cell gives null; a new cell is appended to the paint order, so it draws above earlier
    // cells of the same z position.
    if (cells_.emplace(raw, std::move(cell)).second)
        paintOrder_.push_back(raw);
    return raw;
}

void PTGridView::removeCell(PTGridViewCell* cell)
{
    // Drops its animations and takes it out of the grid; ownership does not change here.
    animator_.removeAll(cell);
    cell->removeFromGrid();
}

void PTGridView::destroyCell(PTGridViewCell* cell)
{
    // Pointers held elsewhere are cleared before erasing from cells_ frees the cell.
    if (cell == hoverCell_)
        killHoverCell();
    if (cell == mouseDownCell_)
        mouseDownCell_ = nullptr;
    removeCell(cell);
    cell->clear();
    std::erase(paintOrder_, cell);
    cells_.erase(cell);
}

void PTGridView::enqueueCell(PTGridViewCell* cell)
{
    if (cell == hoverCell_)
        killHoverCell();
    const auto owned = cells_.find(cell);
    // A cell not owned here, such as one already pooled, is left alone.
    if (owned == cells_.end())
        return;
    // Ownership moves from cells_ to the pool, and the cell stops being painted.
    std::unique_ptr<PTGridViewCell> taken = std::move(owned->second);
    cells_.erase(owned);
    std::erase(paintOrder_, cell);
    enqueueReusableCell(std::move(taken));
}

void PTGridView::enqueueReusableCell(std::unique_ptr<PTGridViewCell> cell)
{
    if (!cell)
        return;
    // Without an identifier the cell is removed from the grid and freed when taken goes out of
    // scope.
    if (cell->reuseIdentifier().isEmpty()) {
        qWarning("A grid cell without a reuse identifier cannot be pooled; it is dropped");
        removeCell(cell.get());
        return;
    }
    cell->didEnqueue();
    // Parked far outside the grid, keeping its size for when it is reused.
    cell->setFrame(QRectF(QPointF(kParkedPosition, kParkedPosition), cell->frame().size()));
    cell->setEnqueued(true);
    // The flag makes layoutItems and layoutHeaders treat the cell as freshly shown when it comes
    // back.
    cell->setWasEnqueued(true);
    reusableCells_[cell->reuseIdentifier()].push_back(std::move(cell));
}

std::unique_ptr<PTGridViewCell> PTGridView::dequeueReusableCellWithIdentifier(const QString& identifier)
{
    const auto pool = reusableCells_.find(identifier);
    if (pool == reusableCells_.end() || pool->second.empty())
        return nullptr;
    // First in, first out: the longest-pooled cell is reused first.
    std::unique_ptr<PTGridViewCell> cell = std::move(pool->second.front());
    pool->second.erase(pool->second.begin());
    cell->setEnqueued(false);
    cell->prepareForReuse();
    // Animations left from before it was pooled are dropped.
    animator_.removeAll(cell.get());
    return cell;
}

std::unique_ptr<PTGridViewCell> PTGridView::removeCellFromDequeue(PTGridViewCell* cell)
{
    std::vector<std::unique_ptr<PTGridViewCell>> taken = removeCellsFromDequeue({cell});
    return taken.empty() ? nullptr : std::move(taken.front());
}

std::vector<std::unique_ptr<PTGridViewCell>> PTGridView::removeCellsFromDequeue(const QVector<PTGridViewCell*>& cells)
{
    // Grouping by identifier lets each pool be scanned once.
    std::unordered_map<QString, std::unordered_set<PTGridViewCell*>> asked;
    for (PTGridViewCell* cell : cells)
        asked[cell->reuseIdentifier()].insert(cell);
    std::unordered_map<PTGridViewCell*, std::unique_ptr<PTGridViewCell>> taken;
    for (const auto& [identifier, wanted] : asked) {
        const auto pool = reusableCells_.find(identifier);
        if (pool == reusableCells_.end())
            continue;
        for (auto& pooled : pool->second) {
            if (wanted.contains(pooled.get())) {
                pooled->setEnqueued(false);
                PTGridViewCell* cell = pooled.get();
                // The slot left null by the move is erased from the pool at 965.
                taken.emplace(cell, std::move(pooled));
            }
        }
        std::erase(pool->second, nullptr);
    }
    std::vector<std::unique_ptr<PTGridViewCell>> handed;
    // Handed back in the order asked; cells that were not pooled are skipped, and a cell asked for
    // twice comes back once.
    for (PTGridViewCell* cell : cells)
        if (const auto found = taken.find(cell); found != taken.end() && found->second)
            handed.push_back(std::move(found->second));
    return handed;
}

void PTGridView::animateIn(const std::function<void()>& block)
{
    // Cells that the block's layouts attach scale in as they appear.
    shouldAnimateLoadIn_ = true;
    block();
    shouldAnimateLoadIn_ = false;
}

qsizetype PTGridView::pooledCellCount(const QString& identifier) const
{
    const auto pool = reusableCells_.find(identifier);
    return pool == reusableCells_.end() ? 0 : static_cast<qsizetype>(pool->second.size());
}

QVector<PTGridViewCell*> PTGridView::visibleCells() const
{
    // In the hash's order, not in grid order.
    return QVector<PTGridViewCell*>(cacheCells_.cbegin(), cacheCells_.cend());
}

QVector<GridIndexPath> PTGridView::visibleIndexPaths() const
{
    QVector<GridIndexPath> paths;
    for (const PTGridViewCell* cell : cacheCells_)
        paths.push_back({cell->section(), cell->index()});
    return paths;
}

PTGridViewCell* PTGridView::cellForIndexPath(const GridIndexPath& path) const
{
    return cacheCells_.value(path);
}

PTGridViewCell* PTGridView::headerCellForSection(qint64 section) const
{
    return sectionCells_.value(section);
}

void PTGridView::reloadData(bool scrollToTop)
{
    // The pointers and the selection refer to the old data, so they are cleared before anything is
    // counted.
    mouseDownCell_ = nullptr;
    killHoverCell();
    cancelSelection();
    std::vector<qint64> counts;
    // A negative section count is taken as 0.
    const qint64 sections = dataSource_ ? std::max<qint64>(dataSource_->numberOfSections(*this), 0) : 0;
    for (qint64 section = 0; section < sections; ++section)
        counts.push_back(dataSource_->numberOfItemsInSection(*this, section));
    geometry_.reload(counts);
    // The selection is resized to the new item count.
    selection_.reset(geometry_.numberOfItems());
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    }
    // An empty last range makes the next layout rebuild the items.
    lastCurrentRange_ = {};

    // Pooled cells and headers were made for the old data and are dropped.
    for (auto& [identifier, pool] : reusableCells_)
        for (auto& cell : pool)
            removeCell(cell.get());
    reusableCells_.clear();
    for (PTGridViewCell* header : std::as_const(sectionCells_))
        destroyCell(header);
    sectionCells_.clear();

    // Taken before updateFrames, while the cells still show the old layout.
    const QVector<PTGridViewCell*> oldCells = visibleCells();
    updateFrames(true);
    const QRectF visible = visibleRect();
    QRectF target = visible;
    if (scrollToTop)
        target.moveTop(0);
    // cacheCells_ is emptied, but the cells stay owned by cells_ and reachable through idCells_,
    // where layoutItems finds them again by object.
    cacheCells_.clear();

    // Leaving cells shrink away and go when the whole transition ends.
    auto leaving = std::make_shared<std::vector<PTGridViewCell*>>();
    // Leaving cells are destroyed once the whole transition has ended.
    animator_.begin(CellAnimator::animationTime(), [this, leaving] {
        for (PTGridViewCell* cell : *leaving)
            destroyCell(cell);
    });
    // The objects that will show in the target rect under the new counts.
    const std::vector<pt::store::ObjectID> ids = idsForItemsInRect(target);
    const std::unordered_set<pt::store::ObjectID> staying(ids.begin(), ids.end());
    // Staying cells start their glide where they showed on screen; without a scroll that is where they are.
    const qreal offset = visible.y() - target.y();
    for (PTGridViewCell* cell : oldCells) {
        if (staying.contains(cell->underlyingObject())) {
            resetFramePosition(cell, offset);
            continue;
        }
        // Leaving cells draw above the rest while they shrink away.
        cell->setZPosition(LeavingZPosition);
        resetFramePosition(cell, offset);
        animator_.applyScale(cell, true);
        leaving->push_back(cell);
        // No longer mapped to its object, so layoutItems makes a new cell instead of reusing the
        // leaving one.
        if (idCells_.value(cell->underlyingObject()) == cell)
            idCells_.remove(cell->underlyingObject());
    }
    animator_.commit();
    checkResize();
    // Scrolled inside ignoreFrameCheck so the layout waits for the call below.
    if (scrollToTop)
        ignoreFrameCheck([this] { this->scrollToTop(); });
    // With both flags set, layoutItems glides reused cells to their new frames and scales new ones
    // in.
    shouldAnimateLoadIn_ = true;
    reloadDataWasCalled_ = true;
    layout();
    reloadDataWasCalled_ = false;
    shouldAnimateLoadIn_ = false;
}

void PTGridView::clearCellCache()
{
    // Without the object map, no cell is found again by its object, so layoutItems asks the data
    // source for every item.
    idCells_.clear();
    reloadData();
}

void PTGridView::reloadItemsAtIndexPaths(const QVector<GridIndexPath>& paths)
{
    // Only cells on screen are marked; the forced layout below redisplays them.
    for (const GridIndexPath& path : paths)
        if (PTGridViewCell* cell = cacheCells_.value(path))
            cell->setWantsUpdate(true);
    layoutInRect(visibleRect(), true);
}

void PTGridView::visuallyReloadAllItems()
{
    for (PTGridViewCell* cell : std::as_const(cacheCells_))
        cell->setWantsUpdate(true);
    // Headers are made again by the data source in the layout below.
    for (PTGridViewCell* header : std::as_const(sectionCells_))
        destroyCell(header);
    sectionCells_.clear();
    layoutInRect(visibleRect(), true);
}

void PTGridView::visuallyReloadSelectedItems()
{
    for (const GridIndexPath& path : selectionIndexPaths())
        if (PTGridViewCell* cell = cacheCells_.value(path))
            cell->setWantsUpdate(true);
    layoutInRect(visibleRect(), true);
}

void PTGridView::updateAppearanceFromDrawingState(bool reloadCells)
{
    if (reloadCells)
        visuallyReloadAllItems();
    if (marquee_)
        marquee_->setDrawState(drawingState());
    viewport()->update();
}

void PTGridView::updateDevicePixelRatio(qreal ratio)
{
    // An unchanged ratio costs nothing, which matters because watchScreen calls this on every
    // paint.
    if (ratio == screenScale_)
        return;
    screenScale_ = ratio;
    if (dataSource_ && (respondsTo_ & PTGridViewDataSource::ScreenChanged))
        dataSource_->didChangeToScreen(*this, ratio);
    for (auto& [identifier, pool] : reusableCells_)
        for (auto& cell : pool)
            cell->prepareForScreenChange(ratio);
    for (PTGridViewCell* header : std::as_const(sectionCells_))
        header->prepareForScreenChange(ratio);
    for (PTGridViewCell* cell : std::as_const(cacheCells_))
        cell->prepareForScreenChange(ratio);
    viewport()->update();
}

void PTGridView::watchScreen()
{
    QWindow* window = this->window()->windowHandle();
    // Connects once per window, leaving the previous window's signal first.
    if (window && window != watchedWindow_) {
        if (watchedWindow_)
            disconnect(watchedWindow_, &QWindow::screenChanged, this, nullptr);
        watchedWindow_ = window;
        connect(window, &QWindow::screenChanged, this, [this] { updateDevicePixelRatio(devicePixelRatioF()); });
    }
    // Called each paint, so a ratio changed without a screen signal is still noticed.
    updateDevicePixelRatio(devicePixelRatioF());
}

void PTGridView::scheduleResponderRedraw()
{
    clock_.cancel(responderRedraw_);
    // A zero delay merges focus and activation changes that arrive together into one redraw.
    responderRedraw_ = clock_.callAfter(0, [this] {
        responderRedraw_ = 0;
        for (PTGridViewCell* cell : std::as_const(cacheCells_))
            if (cell->respondsToFirstResponderRedraw())
                cell->responderDidChange();
        viewport()->update();
    });
}

void PTGridView::focusInEvent(QFocusEvent* event)
{
    PTScrollView::focusInEvent(event);
    scheduleResponderRedraw();
}

void PTGridView::focusOutEvent(QFocusEvent* event)
{
    PTScrollView::focusOutEvent(event);
    scheduleResponderRedraw();
}

void PTGridView::changeEvent(QEvent* event)
{
    PTScrollView::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        scheduleResponderRedraw();
}

void PTGridView::relayout()
{
    layoutInRect(visibleRect(), true);
}

void PTGridView::resetFramePosition(PTGridViewCell* cell, qreal offset)
{
    // Moves the frame up by the offset and snaps it to whole pixels.
    cell->setFrame(integral(cell->frame().translated(0, -offset)));
}

std::vector<pt::store::ObjectID> PTGridView::idsForItemsInRect(const QRectF& rect)
{
    std::vector<pt::store::ObjectID> ids;
    const GridRange range = geometry_.rangeOfItemsInRect(rect);
    for (qint64 i = range.location; i < range.end(); ++i)
        ids.push_back(dataSource_->itemForIndexPath(*this, geometry_.indexPathForIndex(i)));
    return ids;
}

void PTGridView::layout()
{
    // Skipped while ignoreFrameCheck_ holds layouts back.
    if (!ignoreFrameCheck_)
        layoutInRect(visibleRect(), false);
}

void PTGridView::layoutInRect(const QRectF& rect, bool force)
{
    if (!dataSource_)
        return;
    // Each layout counts as scrolling, which hides tooltips and hover until it goes quiet.
    noteLayoutBurst();
    const qreal top = marginForEdge(1);
    currentRange_ = geometry_.rangeOfItemsInRect(rect);
    // Sections come from the visible rect moved down by the top margin, not from the rect passed
    // in.
    const GridRange sections = geometry_.rangeOfSectionsInRect(visibleRect().translated(0, top));
    const PTGridViewDrawingState state = drawingState();
    // Live during a native resize burst or a grid resize.
    const bool live = inNativeLiveResize_ || liveGridResize_;

    animator_.begin(CellAnimator::animationTime());
    const QHash<qint64, PTGridViewCell*> oldHeaders = sectionCells_;
    // Items are rebuilt only when the range changed, unless live or forced; headers are laid out
    // every time, since sticking depends on the scroll.
    if (live || force || currentRange_ != lastCurrentRange_) {
        lastCurrentRange_ = currentRange_;
        for (PTGridViewCell* cell : std::as_const(cacheCells_)) {
            // Cells still in range stay owned and are found again through idCells_.
            if (cell->gridIndex() >= currentRange_.location && cell->gridIndex() < currentRange_.end())
                continue;
            if (idCells_.value(cell->underlyingObject()) == cell)
                idCells_.remove(cell->underlyingObject());
            // The cell is unmapped first, so its object does not lead to a pooled cell.
            enqueueCell(cell);
        }
        cacheCells_.clear();
        const auto inView = [&](qint64 section) { return section >= sections.location && section < sections.end(); };
        // Headers out of view, or whose section has emptied, are pooled; the others are reused
        // through oldHeaders.
        for (auto header = oldHeaders.cbegin(); header != oldHeaders.cend(); ++header)
            if (!inView(header.key()) || geometry_.numberOfItemsInSection(header.key()) == 0)
                enqueueCell(header.value());
        // Every section that left is announced, empty ones (which have no header) included.
        for (qint64 section = sectionsInView_.location; section < sectionsInView_.end(); ++section) {
            // sectionsInView_ may predate a reload with fewer sections, so its indexes are checked
            // against the table size.
            if (inView(section) || section >= static_cast<qint64>(sectionsOnScreen_.size())
                || !sectionsOnScreen_[static_cast<size_t>(section)])
                continue;
            if (respondsTo_ & PTGridViewDataSource::WillHideSection)
                dataSource_->willHideSection(*this, section);
            sectionsOnScreen_[static_cast<size_t>(section)] = false;
        }
        sectionsInView_ = sections;
        sectionCells_.clear();
        for (qint64 section = sections.location; section < sections.end(); ++section) {
            // updateFrames sizes this table to the section count, which bounds the sections in
            // range.
            if (sectionsOnScreen_[static_cast<size_t>(section)])
                continue;
            // The flag passed along tells whether the section was shown before since the last
            // frame update.
            if (respondsTo_ & PTGridViewDataSource::WillShowSection)
                dataSource_->willShowSection(*this, section, shownSections_[static_cast<size_t>(section)]);
            sectionsOnScreen_[static_cast<size_t>(section)] = true;
            shownSections_[static_cast<size_t>(section)] = true;
        }
        layoutItems(state, live, force);
    }
    layoutHeaders(oldHeaders, sections, state, live);
    animator_.commit();
    viewport()->update();
}

void PTGridView::setIdentity(PTGridViewCell* cell, qint64 gridIndex, const GridIndexPath& path,
                             const PTGridViewDrawingState& state)
{
    cell->setController(this);
    cell->setGridIndex(gridIndex);
    cell->setIndex(path.index);
    cell->setSection(path.section);
    cell->setDrawState(state);
}

void PTGridView::layoutItems(const PTGridViewDrawingState& state, bool live, bool force)
{
    for (qint64 i = currentRange_.location; i < currentRange_.end(); ++i) {
        const GridIndexPath path = geometry_.indexPathForIndex(i);
        const pt::store::ObjectID item = dataSource_->itemForIndexPath(*this, path);
        // Lookup by object id, so an object keeps its cell across scrolls and reloads.
        PTGridViewCell* cell = idCells_.value(item);
        const bool reused = cell != nullptr;
        if (!cell) {
            // A new cell is owned through adopt; when the data source gives none, the item is
            // skipped.
            cell = adopt(dataSource_->cellForItemAtIndexPath(*this, path));
            if (!cell)
                continue;
            idCells_.insert(item, cell);
        }
        cell->setUnderlyingObject(item);
        setIdentity(cell, i, path, state);
        const QRectF frame = geometry_.rectForItemAtIndex(i);
        bool changed = false;
        cell->setLiveResize(live);
        // After a reload a reused cell glides to its new frame; in a live resize it jumps there;
        // otherwise its frame is set only below, when it is freshly shown.
        if (!live && reused && reloadDataWasCalled_) {
            animator_.applyPosition(cell, frame.topLeft());
            changed = true;
        } else {
            changed = live;
        }
        if (changed && cell->frame() != frame)
            cell->setFrame(frame);
        // Fresh means not attached, back from a pool, or forced.
        if (!cell->isAttached() || cell->wasEnqueued() || force) {
            cell->setZPosition(0);
            cell->setWasEnqueued(false);
            cell->setHighlighted(selection_.contains(i));
            if (!changed && cell->frame() != frame)
                cell->setFrame(frame);
            if (respondsTo_ & PTGridViewDataSource::CustomMeta)
                cell->setMeta(dataSource_->metaForIndexPath(*this, path));
            // A forced layout redisplays only the cells that asked for it.
            if (!force)
                cell->willDisplayCell(reused);
            else if (cell->wantsUpdate())
                cell->willDisplayCell(false);
            if (shouldAnimateLoadIn_)
                animator_.applyScale(cell, false);
            changed = true;
        }
        // During a grid resize every cell redraws.
        if (cell->wantsUpdate() || liveGridResize_) {
            cell->setWantsUpdate(false);
            changed = true;
        }
        cell->attach();
        if (changed)
            cell->setNeedsDisplay();
        // Listed by index path, which cellForIndexPath and visibleIndexPaths read.
        cacheCells_.insert(path, cell);
    }
}

void PTGridView::layoutHeaders(const QHash<qint64, PTGridViewCell*>& oldHeaders, const GridRange& sections,
                               const PTGridViewDrawingState& state, bool live)
{
    if (!metrics_.displaySectionHeaders)
        return;
    const qreal top = visibleRect().y() + marginForEdge(1);
    for (qint64 section = sections.location; section < sections.end(); ++section) {
        if (geometry_.numberOfItemsInSection(section) == 0)
            continue;
        PTGridViewCell* cell = oldHeaders.value(section);
        // A header pooled at 1226 is no longer in cells_, so a new one is asked for.
        if (!cell || !cells_.contains(cell))
            cell = adopt(dataSource_->cellForSection(*this, section));
        if (!cell)
            continue;
        sectionCells_.insert(section, cell);
        cell->setController(this);
        cell->setSection(section);
        cell->setItemCount(geometry_.numberOfItemsInSection(section));
        cell->setDrawState(state);
        cell->setLiveResize(live);

        QRectF header = geometry_.rectForSectionHeader(section);
        // The first header already sticks when the top edge reaches it, the others once it has passed.
        const bool sticky = top > header.y() || (section == 0 && top >= header.y());
        if (sticky)
            header.moveTop(top - 1);
        cell->setSticky(sticky);
        if (section != geometry_.numberOfSections() - 1 && section != sections.end() - 1) {
            // The next header pushes this one up; they overlap by one point.
            const QRectF next = integral(geometry_.rectForSectionHeader(section + 1));
            // Example: a header 30 high stuck at 99 with the next at 120 ends at 128, past 120, so
            // it moves up to 91.
            if (header.y() + header.height() - 1 > next.y())
                header.moveTop(next.y() - header.height() + 1);
        }
        header = integral(header);
        if (cell->frame() != header)
            cell->setFrame(header);
        // Headers that attach now rise above the items and display once.
        const bool attaching = cell->wasEnqueued() || !cell->isAttached();
        if (attaching) {
            cell->setZPosition(HeaderZPosition);
            cell->setWasEnqueued(false);
            cell->willDisplayCell(false);
        }
        cell->attach();
        if (live || attaching)
            cell->setNeedsDisplay();
    }
}

QPixmap PTGridView::imageOfDragItemAtIndexPath(const GridIndexPath& path, QRectF* frame)
{
    const qint64 gridIndex = geometry_.indexForIndexPath(path);
    // An invalid path or no data source gives a null pixmap.
    if (gridIndex == kGridNotFound || !dataSource_)
        return {};
    PTGridViewCell* cell = cacheCells_.value(path);
    std::unique_ptr<PTGridViewCell> fresh;
    // An item off screen gets a cell made for this image only, freed on return.
    if (!cell) {
        fresh = dataSource_->cellForItemAtIndexPath(*this, path);
        if (!fresh)
            return {};
        cell = fresh.get();
        cell->setFrame(geometry_.rectForItemAtIndex(gridIndex));
        setIdentity(cell, gridIndex, path, drawingState());
        cell->setWantsUpdate(true);
        cell->willDisplayCell(true);
        cell->setWantsUpdate(false);
    }
    if (frame)
        *frame = cell->frame();
    cell->setDragging(true);
    // Drawn as dragging and unhighlighted, and then restored.
    const bool highlighted = cell->highlighted();
    cell->setHighlighted(false);
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels at the widget's ratio.
    QPixmap image((metrics_.itemSize * ratio).toSize());
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        cell->drawCellInRect(painter, QRectF(QPointF(0, 0), cell->frame().size()));
    }
    cell->setDragging(false);
    cell->setHighlighted(highlighted);
    return image;
}

void PTGridView::paintEvent(QPaintEvent* event)
{
    // The screen is checked on every paint, so a move to another screen is caught.
    watchScreen();
    QPainter painter(viewport());
    painter.fillRect(event->rect(), PTStyles::gridBackgroundColorForAppearance(static_cast<int>(drawingState().appearance)));
    const QRectF visible = visibleRect();
    // The exposed area in content coordinates.
    const QRectF exposed = QRectF(event->rect()).translated(0, visible.y());
    std::vector<PTGridViewCell*> order;
    order.reserve(paintOrder_.size());
    for (PTGridViewCell* cell : paintOrder_)
        if (cell->isAttached())
            order.push_back(cell);
    if (marquee_ && marquee_->isAttached())
        order.push_back(marquee_.get());
    // The stable sort keeps adoption order among equal z positions; the marquee goes last, so it
    // draws last among them.
    std::stable_sort(order.begin(), order.end(),
                     [](const PTGridViewCell* a, const PTGridViewCell* b) { return a->zPosition() < b->zPosition(); });
    painter.translate(0, -visible.y());
    // Cells draw at the pixel ratio of what is painted on: the window's screen, or an image of any ratio.
    const qreal ratio = painter.device()->devicePixelRatioF();
    // Where each cell shows now, glides included; a cell that shows nothing answers the null rect.
    const auto presented = [this](PTGridViewCell* cell, qreal* scale, qreal* opacity) {
        QRectF frame = cell->frame();
        *scale = cell->scale();
        *opacity = cell->opacity();
        // Animating cells are drawn where the animation presents them, not at their model values.
        if (animator_.isAnimating(cell)) {
            if (const auto position = animator_.presentation(cell, CellAnimator::Position))
                frame.translate(*position - cell->position());
            *scale = animator_.presentation(cell, CellAnimator::Scale).value_or(QPointF(*scale, 0)).x();
            *opacity = animator_.presentation(cell, CellAnimator::Opacity).value_or(QPointF(*opacity, 0)).x();
        }
        // A cell at zero scale or opacity is skipped.
        return *scale <= 0 || *opacity <= 0 ? QRectF() : frame;
    };
    // A cell that wants a backdrop draws it, before its own drawing on screen, from the cells under it painted
    // small.
    std::function<QImage(size_t, const QRectF&)> backdropUnder;
    const auto paintCells = [&](QPainter& target, size_t end, const QRectF& area, bool backdrops) {
        for (size_t i = 0; i < end; ++i) {
            PTGridViewCell* cell = order[i];
            qreal scale = 1;
            qreal opacity = 1;
            const QRectF frame = presented(cell, &scale, &opacity);
            if (frame.isNull() || !frame.intersects(area))
                continue;
            cell->setDevicePixelRatio(ratio);
            target.save();
            target.setOpacity(opacity);
            // Scaling happens about the frame's centre.
            target.translate(frame.center());
            target.scale(scale, scale);
            target.translate(-frame.width() / 2, -frame.height() / 2);
            // The backdrop is taken from the cells before this one in paint order.
            if (backdrops && cell->wantsBackdrop())
                cell->drawBackdrop(target, QRectF(QPointF(0, 0), frame.size()), backdropUnder(i, frame));
            cell->render(target);
            target.restore();
        }
    };
    // Paints the cells under a frame, grown by the backdrop margin, into a small image at the
    // backdrop's reduced scale, without their own backdrops, so it does not recurse.
    backdropUnder = [&](size_t below, const QRectF& frame) {
        const qreal margin = GridBackdrop::Margin;
        const QRectF area = frame.adjusted(-margin, -margin, margin, margin);
        const qreal scale = ratio * GridBackdrop::Scale;
        // Rounded up so the image covers the whole grown area.
        QImage content(QSize(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale))),
                       QImage::Format_ARGB32_Premultiplied);
        content.fill(PTStyles::gridBackgroundColorForAppearance(static_cast<int>(drawingState().appearance)));
        // Sampled without smoothing: the blur that follows evens it out.
        QPainter small(&content);
        small.scale(scale, scale);
        small.translate(-area.topLeft());
        paintCells(small, below, area, false);
        return content;
    };
    paintCells(painter, order.size(), exposed, true);
}

bool PTGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto [text, rect] = toolTipAt(help->pos());
        // With no text the tooltip is hidden and the event ignored, but still reported as handled.
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport(), rect);
        }
        return true;
    }
    // Drag and drop events are consumed here.
    if (dropEvent(event))
        return true;
    if (event->type() == QEvent::Leave)
        killHoverCell();
    // The base class handles the resize first, then the burst flag and the new layout follow.
    if (event->type() == QEvent::Resize) {
        const bool handled = PTScrollView::viewportEvent(event);
        resizeBurst();
        resizeGrid();
        return handled;
    }
    return PTScrollView::viewportEvent(event);
}

void PTGridView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    viewport()->update();
    placeAccessoryView();
    // Each scroll step moves the accessory view and lays out.
    layout();
}

void PTGridView::resizeBurst()
{
    // The burst ends 150 ms after the last resize, with one non-live layout.
    inNativeLiveResize_ = true;
    clock_.cancel(resizeEnd_);
    resizeEnd_ = clock_.callAfter(kResizeBurstEnd, [this] {
        resizeEnd_ = 0;
        inNativeLiveResize_ = false;
        layout();
    });
}

void PTGridView::resizeGrid()
{
    // The resize is bracketed as a live grid resize for the cells and the data source.
    setLiveGridResize(true);
    updateFrames(false);
    checkResize();
    layout();
    setLiveGridResize(false);
}

void PTGridView::refreshHighlights()
{
    // Only cells on screen are updated; the others take their highlight when laid out.
    for (PTGridViewCell* cell : std::as_const(cacheCells_))
        cell->setHighlighted(selection_.contains(cell->gridIndex()));
    viewport()->update();
}

void PTGridView::selectIndexPaths(const QVector<GridIndexPath>& paths, bool extend)
{
    if (!extend)
        selection_.clear();
    for (const GridIndexPath& path : paths)
        selection_.select(geometry_.indexForIndexPath(path));
    refreshHighlights();
    observeChangesForSelection();
}

void PTGridView::deselectIndexPaths(const QVector<GridIndexPath>& paths)
{
    for (const GridIndexPath& path : paths)
        selection_.deselect(geometry_.indexForIndexPath(path));
    refreshHighlights();
    observeChangesForSelection();
}

void PTGridView::deselectAll()
{
    selection_.clear();
    // Clearing the cursor and anchor makes the next arrow key start afresh.
    selection_.anchor = kGridNotFound;
    selection_.cursor = kGridNotFound;
    refreshHighlights();
    observeChangesForSelection();
}

void PTGridView::selectAll()
{
    selection_.fill();
    // Marking all as the baseline lets a later modified marquee toggle against the whole
    // selection.
    std::fill(selection_.marqueBaseline.begin(), selection_.marqueBaseline.end(), true);
    refreshHighlights();
    observeChangesForSelection();
}

void PTGridView::selectIndexesFrom(const GridIndexPath& from, const GridIndexPath& to, bool keepCurrentSelection)
{
    const qint64 a = geometry_.indexForIndexPath(from);
    const qint64 b = geometry_.indexForIndexPath(to);
    if (!keepCurrentSelection)
        selection_.clear();
    if (a != kGridNotFound && b != kGridNotFound)
        for (qint64 i = std::min(a, b); i <= std::max(a, b); ++i)
            selection_.select(i);
    refreshHighlights();
    observeChangesForSelection();
}

bool PTGridView::indexPathIsSelected(const GridIndexPath& path) const
{
    return selection_.contains(geometry_.indexForIndexPath(path));
}

QVector<GridIndexPath> PTGridView::selectionIndexPaths() const
{
    QVector<GridIndexPath> paths;
    for (qint64 i : selection_.indexes())
        paths.push_back(geometry_.indexPathForIndex(i));
    return paths;
}

void PTGridView::observeChangesForSelection()
{
    clock_.cancel(selectionReport_);
    // Each change restarts the timer, so a quick series of changes makes one report.
    selectionReport_ = clock_.callAfter(marquee_ ? kMarqueeSelectionReportDelay : kSelectionReportDelay, [this] {
        selectionReport_ = 0;
        notifyDelegateAboutChanges();
    });
}

void PTGridView::notifyDelegateAboutChanges()
{
    if (dataSource_)
        dataSource_->didSelectItemsAtIndexPaths(*this, selectionIndexPaths());
}

void PTGridView::propagateSelectionChanges()
{
    // Reports now and cancels the pending report.
    clock_.cancel(selectionReport_);
    selectionReport_ = 0;
    notifyDelegateAboutChanges();
}

QVector<GridIndexPath> PTGridView::indexesFrom(const GridIndexPath& from, const GridIndexPath& to) const
{
    const qint64 a = geometry_.indexForIndexPath(from);
    const qint64 b = geometry_.indexForIndexPath(to);
    QVector<GridIndexPath> paths;
    if (a == kGridNotFound || b == kGridNotFound)
        return paths;
    for (qint64 i = std::min(a, b); i <= std::max(a, b); ++i)
        paths.append(geometry_.indexPathForIndex(i));
    return paths;
}

void PTGridView::cancelSelection()
{
    deselectAll();
    std::fill(selection_.marqueBaseline.begin(), selection_.marqueBaseline.end(), false);
}

void PTGridView::selectWithDirection(GridDirection direction, Qt::KeyboardModifiers modifiers, bool fromEvent)
{
    const qint64 items = geometry_.numberOfItems();
    // Arrow keys move from the cursor, else from the anchor.
    qint64 start = selection_.cursor != kGridNotFound ? selection_.cursor : selection_.anchor;
    if (start == kGridNotFound) {
        if (items == 0) {
            QApplication::beep();
            return;
        }
        if (selection_.count() == 0) {
            // With nothing selected, Up and Left select the last item, the other directions the
            // first.
            const qint64 first = direction == GridDirection::Up || direction == GridDirection::Left ? items - 1 : 0;
            scrollIndexToVisible(first);
            selectIndexPaths({geometry_.indexPathForIndex(first)});
            return;
        }
        // With a selection but no cursor or anchor, the highest selected item is the start.
        start = selection_.highest();
    }
    // kGridNotFound means the move would leave the grid.
    const qint64 target = GridSelection::target(geometry_, start, direction);
    if (target == kGridNotFound) {
        if (fromEvent)
            QApplication::beep();
        return;
    }
    const GridIndexPath path = geometry_.indexPathForIndex(target);
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool command = modifiers & Qt::ControlModifier;
    // The cursor moves with every modifier combination.
    selection_.cursor = target;
    scrollIndexToVisible(target);
    // A plain arrow selects only the target and moves the anchor there.
    if (!shift && !command) {
        deselectAll();
        selection_.anchor = target;
        selection_.cursor = target;
        selectIndexPaths({path});
    } else if (command && !shift) {
        // Control adds the target to the selection.
        selectIndexPaths({path}, true);
    } else if (shift && !command && selection_.anchor != kGridNotFound) {
        // Shift adds the range from the anchor to the target.
        selectIndexesFrom(geometry_.indexPathForIndex(selection_.anchor), path, true);
    } else {
        // Shift with Control, or Shift without an anchor, selects only the target; only the latter
        // moves the anchor.
        if (!command)
            selection_.anchor = target;
        selectIndexPaths({path});
    }
}

QRectF PTGridView::scrollFrameForIndex(qint64 gridIndex) const
{
    if (gridIndex < 0 || gridIndex >= geometry_.numberOfItems())
        return QRectF();
    QRectF frame = geometry_.rectForItemAtIndex(gridIndex);
    // The frame is grown to leave room above for the sticky header and margins, and below for the
    // bottom margin.
    const qreal above = metrics_.sectionHeaderHeight + metrics_.itemMargin + marginForEdge(1);
    const qreal below = marginForEdge(0) + metrics_.itemMargin;
    if (metrics_.displaySectionHeaders)
        frame.moveTop(frame.top() - above);
    frame.setHeight(frame.height() + above + below);
    return frame;
}

void PTGridView::pageUp()
{
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
}

void PTGridView::pageDown()
{
    verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
}

void PTGridView::scrollIndexToVisible(qint64 gridIndex)
{
    const QRectF frame = scrollFrameForIndex(gridIndex);
    if (frame.isNull())
        return;
    const QRectF visible = visibleRect();
    QScrollBar* bar = verticalScrollBar();
    // Scrolls only as far as needed. Example: a frame ending at 900 in a view from 0 to 400
    // scrolls to 500.
    if (frame.top() < visible.top())
        bar->setValue(static_cast<int>(std::floor(frame.top())));
    else if (frame.bottom() > visible.bottom())
        bar->setValue(static_cast<int>(std::ceil(frame.bottom() - visible.height())));
}

void PTGridView::scrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void PTGridView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        verticalScrollBar()->setValue(0);
        break;
    case Qt::Key_End:
        scrollToBottom();
        break;
    case Qt::Key_PageUp:
        pageUp();
        break;
    case Qt::Key_PageDown:
        pageDown();
        break;
    case Qt::Key_Left:
        selectWithDirection(GridDirection::Left, event->modifiers(), true);
        break;
    case Qt::Key_Right:
        selectWithDirection(GridDirection::Right, event->modifiers(), true);
        break;
    case Qt::Key_Down:
        selectWithDirection(GridDirection::Down, event->modifiers(), true);
        break;
    case Qt::Key_Up:
        selectWithDirection(GridDirection::Up, event->modifiers(), true);
        break;
    case Qt::Key_Escape:
        cancelSelection();
        break;
    case Qt::Key_Space:
        if (!event->isAutoRepeat() && dataSource_)
            dataSource_->handleSpaceBarEvent(*this, event);
        break;
    default:
        break; // taken, so that no parent acts on keys meant for the grid
    }
    // Every key is accepted.
    event->accept();
}

GridIndexPath PTGridView::indexPathForDropAt(const QPointF& viewportPoint) const
{
    // A drop falls on an item, else on a section header path, else nowhere.
    const QPointF point = viewportPoint + QPointF(0, visibleRect().y());
    const GridIndexPath path = geometry_.indexPathForPoint(point);
    if (path.isValid())
        return path;
    const qint64 section = geometry_.sectionForPoint(point);
    return section == kGridNotFound ? GridIndexPath{} : GridIndexPath::header(section);
}

bool PTGridView::dropEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (event->type() == QEvent::DragEnter && dataSource_ && (respondsTo_ & PTGridViewDataSource::DragEntered))
            dataSource_->dragEntered(*this, true);
        Qt::DropAction action = Qt::IgnoreAction;
        if (dataSource_ && (respondsTo_ & PTGridViewDataSource::ValidateDrop))
            action = dataSource_->validateDrop(*this, *drag, indexPathForDropAt(drag->position()));
        drag->setDropAction(action);
        autoscrollTo(drag->position(), false);
        // Entering is always taken, so that later moves may find a place to drop and the exit is heard.
        drag->setAccepted(action != Qt::IgnoreAction || event->type() == QEvent::DragEnter);
        return true;
    }
    case QEvent::DragLeave:
        stopAutoscroll();
        if (dataSource_ && (respondsTo_ & PTGridViewDataSource::DragEntered))
            dataSource_->dragEntered(*this, false);
        return true;
    case QEvent::Drop: {
        stopAutoscroll();
        auto* drop = static_cast<QDropEvent*>(event);
        const bool accepted = dataSource_ && (respondsTo_ & PTGridViewDataSource::AcceptDrop)
            && dataSource_->acceptDrop(*this, *drop, indexPathForDropAt(drop->position()));
        drop->setAccepted(accepted);
        if (!accepted)
            drop->setDropAction(Qt::IgnoreAction);
        return true;
    }
    default:
        return false;
    }
}

QMenu* PTGridView::menuAt(const QPoint& viewportPoint)
{
    // No menu while a sheet is attached to the window.
    if (pt::SheetHost::attachedSheet(window()))
        return nullptr;
    const QPointF point = QPointF(viewportPoint) + QPointF(0, visibleRect().y());
    if (PTGridViewCell* cell = cellAt(point)) {
        // A cell's own menu comes first; a header without one gives no menu.
        if (QMenu* menu = cell->menuForEvent(nullptr, point))
            return menu;
        if (sectionCells_.value(cell->section()) == cell)
            return nullptr;
    }
    if (!dataSource_)
        return nullptr;
    const QVector<GridIndexPath> selected = selectionIndexPaths();
    // With a selection the menu covers it; otherwise it covers the item under the point, which may
    // be an invalid path.
    if (!selected.isEmpty())
        return dataSource_->menuForItemsAtIndexPaths(*this, selected, selected.first());
    return dataSource_->menuForItemsAtIndexPaths(*this, {}, geometry_.indexPathForPoint(point));
}

void PTGridView::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = menuAt(event->pos()))
        menu->popup(event->globalPos());
    event->accept();
}

PTGridViewCell* PTGridView::cellAt(const QPointF& point) const
{
    // Headers are checked first, since a stuck header lies over the items.
    for (PTGridViewCell* header : sectionCells_)
        if (header->isAttached() && GridGeometry::contains(header->frame(), point))
            return header;
    return cacheCells_.value(geometry_.indexPathForPoint(point));
}

void PTGridView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const QPointF point = event->position() + QPointF(0, visibleRect().y());
    mouseDownPoint_ = point;
    mouseDownModifiers_ = event->modifiers();
    // Each press starts a new gesture.
    mouseEventsDisabled_ = false;
    dragging_ = false;
    clickCount_ = 1;
    if (event->button() != Qt::LeftButton)
        return;
    if (PTGridViewCell* cell = cellAt(point)) {
        // Kept so that this cell gets the release even when the pointer leaves it.
        mouseDownCell_ = cell;
        // A header covers the items scrolling under it: a click there never reaches them.
        if (!cell->mouseDown(event, point) || sectionCells_.value(cell->section()) == cell) {
            mouseEventsDisabled_ = true;
            return;
        }
    }
    clickSelect(point, event->modifiers());
}

void PTGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
    // Set after the press handling, which resets it to 1.
    clickCount_ = 2;
}

void PTGridView::clickSelect(const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    const GridIndexPath path = geometry_.indexPathForPoint(point);
    const qint64 index = geometry_.indexForIndexPath(path);
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool command = modifiers & Qt::ControlModifier;
    auto& baseline = selection_.marqueBaseline;
    // A plain click on empty space clears the selection; with a modifier it keeps it.
    if (index == kGridNotFound) {
        if (!shift && !command) {
            std::fill(baseline.begin(), baseline.end(), false);
            deselectAll();
        }
        return;
    }
    // Without multi-selection, modifiers act as a plain click: clicking an unselected item clears
    // the rest first.
    if (!((shift || command) && allowsMultiSelection_)) {
        if (!selection_.contains(index)) {
            std::fill(baseline.begin(), baseline.end(), false);
            deselectAll();
        }
        if (!shift && !command && selection_.contains(index))
            return; // a plain click on a selected item keeps the selection, to drag it
    }
    // Without Shift, the anchor moves to the clicked item; a plain click selects only that item.
    if (!shift) {
        selection_.anchor = index;
        if (!command) {
            baseline[static_cast<size_t>(index)] = true;
            selectIndexPaths({path});
            return;
        }
    } else if (!command) {
        // Shift selects from the anchor to the clicked item, or just the item when there is no
        // anchor.
        if (selection_.anchor != kGridNotFound) {
            selectIndexesFrom(geometry_.indexPathForIndex(selection_.anchor), path, true);
        } else {
            selection_.anchor = index;
            selectIndexPaths({path});
        }
        return;
    }
    // Control, or Control with Shift, toggles the item in both the selection and the baseline.
    if (selection_.contains(index)) {
        baseline[static_cast<size_t>(index)] = false;
        deselectIndexPaths({path});
    } else {
        baseline[static_cast<size_t>(index)] = true;
        selectIndexPaths({path}, true);
    }
}

void PTGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position() + QPointF(0, visibleRect().y());
    if (event->buttons() == Qt::NoButton) {
        // No hover while scrolling or resizing.
        if (!scrolling_ && !liveGridResize_)
            hoverAt(point, event);
        return;
    }
    if (mouseEventsDisabled_ || !(event->buttons() & Qt::LeftButton))
        return;
    if (!dragging_) {
        // A jitter of a pixel or two stays a click.
        if ((point - mouseDownPoint_).manhattanLength() < QApplication::startDragDistance())
            return;
        dragging_ = true;
        // dragging_ is set before returning, so this start check runs once per press.
        if (!dataSource_ || !(respondsTo_ & PTGridViewDataSource::WantsDrag))
            return;
        const qint64 index = geometry_.indexForIndexPath(geometry_.indexPathForPoint(mouseDownPoint_));
        // A press on a selected item drags the selection; anywhere else starts a marquee.
        if (index != kGridNotFound && selection_.contains(index)) {
            dataSource_->wantsDragForIndexPaths(*this, selectedIndexPathsByPrioritisingInViewPaths(), event, point);
            killHoverCell();
            return;
        }
        // A marquee still fading is removed at once.
        if (marquee_)
            removeCell(marquee_.get());
        marquee_ = std::make_unique<GridMarqueeCell>();
        marquee_->setController(this);
        marqueeFading_ = false;
    }
    if (marquee_ && !marqueeFading_) {
        updateMarquee(point);
        // The marquee autoscrolls as the pointer nears an edge.
        autoscrollTo(event->position(), true);
    }
}

void PTGridView::autoscrollTo(const QPointF& viewportPoint, bool marquee)
{
    autoscrollPoint_ = viewportPoint;
    autoscrollMarquee_ = marquee;
    // One timer at a time; later calls only update the point.
    if (autoscroll_)
        return;
    const auto step = [this] {
        const qreal y = autoscrollPoint_.y();
        const qreal bottom = viewport()->height() - kAutoscrollBand;
        const qreal delta = y < kAutoscrollBand ? y - kAutoscrollBand : (y > bottom ? y - bottom : 0);
        // Rounded away from zero, so any reach into a band moves at least a pixel.
        return static_cast<int>(delta < 0 ? std::floor(delta) : std::ceil(delta));
    };
    if (step() == 0)
        return;
    autoscroll_ = clock_.callAfter(kAutoscrollInterval, [this, step] {
        autoscroll_ = 0;
        const bool marqueeHeld = autoscrollMarquee_ && marquee_ && !marqueeFading_;
        // A marquee that has ended stops its autoscroll.
        if (autoscrollMarquee_ && !marqueeHeld)
            return;
        QScrollBar* bar = verticalScrollBar();
        const int before = bar->value();
        bar->setValue(before + step());
        // Stops at either end of the range.
        if (bar->value() == before)
            return;
        if (marqueeHeld)
            updateMarquee(autoscrollPoint_ + QPointF(0, visibleRect().y()));
        // Schedules the next step with the latest point.
        autoscrollTo(autoscrollPoint_, autoscrollMarquee_);
    });
}

void PTGridView::stopAutoscroll()
{
    clock_.cancel(autoscroll_);
    autoscroll_ = 0;
}

void PTGridView::hoverAt(const QPointF& point, QMouseEvent* event)
{
    clock_.cancel(hoverCheck_);
    hoverCheck_ = 0;
    hoverPoint_ = point;
    PTGridViewCell* cell = cellAt(point);
    if (cell && cell == hoverCell_) {
        cell->mouseMoved(event, point);
        return;
    }
    killHoverCell();
    hoverCell_ = cell;
    if (cell)
        cell->mouseEntered(event, point);
}

void PTGridView::endDrag()
{
    dragging_ = false;
    // A drag cancelled with Escape leaves the button held: what the pointer does until the next press starts
    // nothing, neither another drag nor a marquee.
    mouseEventsDisabled_ = true;
    // Hover resumes once the pointer rests.
    checkMouseHover();
}

void PTGridView::killHoverCell()
{
    // The exited cell gets the last hover point.
    if (PTGridViewCell* cell = std::exchange(hoverCell_, nullptr))
        cell->mouseExited(nullptr, hoverPoint_);
}

void PTGridView::checkMouseHover()
{
    clock_.cancel(hoverCheck_);
    hoverCheck_ = clock_.callAfter(kHoverCheckDelay, [this] {
        hoverCheck_ = 0;
        const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
        // Only with the pointer in the viewport and the left button up.
        if (viewport()->rect().contains(pointer) && !(QApplication::mouseButtons() & Qt::LeftButton))
            hoverAt(QPointF(pointer) + QPointF(0, visibleRect().y()), nullptr);
    });
}

void PTGridView::updateMarquee(const QPointF& point)
{
    const QPointF down = mouseDownPoint_;
    const QSizeF document = geometry_.documentSize(viewport()->size());
    qreal width = point.x() - down.x();
    qreal height = point.y() - down.y();
    // Clamps the marquee to the document, below the top margin and right of x 0.
    if (down.y() + height > document.height())
        height = document.height() - down.y();
    if (down.x() + width > document.width())
        width = document.width() - down.x();
    if (marginForEdge(1) > down.y() + height)
        height = marginForEdge(1) - down.y();
    if (down.x() + width < 0)
        width = -down.x();
    // Normalised for drags up or left, then rounded to whole pixels.
    const QRectF rect = QRectF(QRectF(down, QSizeF(width, height)).normalized()).toRect();
    marquee_->setDrawState(drawingState());
    marquee_->setFrame(PTRoundRect(rect));
    marquee_->attach();

    const std::vector<qint64> hits = geometry_.indexesOfItemsInRect(marquee_->frame());
    auto& baseline = selection_.marqueBaseline;
    // The selection is rebuilt from nothing on every move.
    selection_.clear();
    // A plain marquee selects exactly the items hit and makes them the baseline.
    if (!(mouseDownModifiers_ & (Qt::ShiftModifier | Qt::ControlModifier))) {
        tempMarqueSet_.reset();
        std::fill(baseline.begin(), baseline.end(), false);
        for (qint64 i : hits) {
            baseline[static_cast<size_t>(i)] = true;
            selection_.select(i);
        }
    } else {
        // The items hit toggle against the baseline.
        std::vector<bool> outcome = baseline;
        // With Shift or Control the items hit toggle against the baseline, and the outcome waits
        // in tempMarqueSet_ until endMarquee.
        for (qint64 i : hits)
            outcome[static_cast<size_t>(i)] = !outcome[static_cast<size_t>(i)];
        for (size_t i = 0; i < outcome.size(); ++i)
            if (outcome[i])
                selection_.select(static_cast<qint64>(i));
        tempMarqueSet_ = std::move(outcome);
    }
    // The anchor goes to the highest selected item.
    selection_.anchor = selection_.highest();
    refreshHighlights();
    observeChangesForSelection();
}

void PTGridView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF point = event->position() + QPointF(0, visibleRect().y());
    PTGridViewCell* cell = cellAt(point);
    // The pressed cell hears the release even when the pointer left it.
    if (mouseDownCell_ && mouseDownCell_ != cell)
        mouseDownCell_->mouseUp(event, point);
    mouseDownCell_ = nullptr;
    dragging_ = false;
    stopAutoscroll();
    // A cell that refuses the release stops the marquee from ending and the double click from
    // being reported.
    if (cell && !cell->mouseUp(event, point))
        return;
    endMarquee();
    mouseDownModifiers_ = {};
    if (clickCount_ == 2 && !mouseEventsDisabled_ && dataSource_ && (respondsTo_ & PTGridViewDataSource::DoubleClick))
        dataSource_->didDoubleClick(*this, event, geometry_.indexPathForPoint(point));
}

void PTGridView::endMarquee()
{
    if (tempMarqueSet_) {
        // The modified marquee's outcome becomes the baseline for the next marquee.
        selection_.marqueBaseline = std::move(*tempMarqueSet_);
        tempMarqueSet_.reset();
    }
    if (!marquee_ || marqueeFading_)
        return;
    marqueeFading_ = true;
    PTGridViewCell* fading = marquee_.get();
    animator_.begin(kMarqueeFade, [this, fading] {
        // Only the marquee that faded is cleared; a new marquee may have replaced it.
        if (marquee_.get() == fading) {
            animator_.removeAll(fading);
            marquee_.reset();
            marqueeFading_ = false;
            viewport()->update();
        }
    });
    CellAnimator::Animation fade;
    fade.property = CellAnimator::Opacity;
    fade.from = QPointF(1, 0);
    fade.to = QPointF(0, 0);
    // The final opacity stays, so the marquee is not drawn at full opacity before it is reset.
    fade.removedOnCompletion = false;
    animator_.add(fading, std::move(fade));
    animator_.commit();
}

QVector<GridIndexPath> PTGridView::selectedIndexPathsByPrioritisingInViewPaths() const
{
    QVector<GridIndexPath> paths;
    // Selected items in view come first in grid order, then the rest of the selection.
    std::vector<bool> taken(static_cast<size_t>(selection_.itemCount()), false);
    for (qint64 i = currentRange_.location; i < currentRange_.end(); ++i) {
        if (selection_.contains(i)) {
            paths.push_back(geometry_.indexPathForIndex(i));
            taken[static_cast<size_t>(i)] = true;
        }
    }
    // The remaining selected items keep the selection's order.
    for (qint64 i : selection_.indexes())
        if (!taken[static_cast<size_t>(i)])
            paths.push_back(geometry_.indexPathForIndex(i));
    return paths;
}

void PTGridView::noteLayoutBurst()
{
    // The first layout of a burst hides tooltips and hover.
    if (!scrolling_) {
        scrolling_ = true;
        QToolTip::hideText();
        killHoverCell();
    }
    clock_.cancel(scrollQuiet_);
    scrollQuiet_ = clock_.callAfter(kScrollQuietTime, [this] {
        scrollQuiet_ = 0;
        scrolling_ = false;
        checkMouseHover();
    });
}

std::pair<QString, QRect> PTGridView::toolTipAt(const QPoint& viewportPoint)
{
    // No tooltips while scrolling, resizing, or without a data source.
    if (scrolling_ || inNativeLiveResize_ || !dataSource_)
        return {};
    const qreal scroll = visibleRect().y();
    const QPointF point = QPointF(viewportPoint) + QPointF(0, scroll);
    const auto onScreen = [&](const QRectF& rect) { return rect.translated(0, -scroll).toAlignedRect(); };
    if (PTGridViewCell* cell = cellAt(point)) {
        const QPointF local = cell->localisePoint(point);
        // A cell's own tooltip areas are in cell-local coordinates.
        for (const QRectF& rect : cell->tooltipRects()) {
            if (!GridGeometry::contains(rect, local))
                continue;
            if (const QString text = cell->tooltipForPoint(local); !text.isEmpty())
                return {text, onScreen(cell->delocaliseRect(rect))};
        }
    }
    const GridIndexPath path = geometry_.indexPathForPoint(point);
    if (!path.isValid())
        return {};
    // Otherwise the data source's tooltip, shown over the item's frame.
    return {dataSource_->tooltipForItemAtIndexPath(*this, path), onScreen(geometry_.rectForItemAtIndex(geometry_.indexForIndexPath(path)))};
}

void PTGridView::setLiveScrolling(bool live)
{
    isLiveScrolling_ = live;
    for (PTGridViewCell* cell : std::as_const(cacheCells_)) {
        if (live)
            cell->didEnterLiveGridScroll();
        else
            cell->didExitLiveGridScroll();
    }
}

bool PTGridView::respondsTo(const QString& command) const
{
    // The four built-in commands always respond; the others go to the data source.
    if (command == CopyCommand || command == DeleteCommand || command == RenameCommand || command == SelectAllCommand)
        return true;
    return dataSource_ && (respondsTo_ & PTGridViewDataSource::ValidatesMenuItem)
        && dataSource_->validateCommand(*this, command);
}

bool PTGridView::validate(const QString& command, pt::CommandState& state)
{
    // Editing commands need a selection; Select All needs items.
    if (command == CopyCommand || command == DeleteCommand || command == RenameCommand)
        state.enabled = selection_.count() > 0;
    else if (command == SelectAllCommand)
        state.enabled = geometry_.numberOfItems() > 0;
    else
        state.enabled = dataSource_ && (respondsTo_ & PTGridViewDataSource::ValidatesMenuItem)
            && dataSource_->validateCommand(*this, command);
    return state.enabled;
}

void PTGridView::perform(const QString& command)
{
    if (command == SelectAllCommand) {
        selectAll();
        return;
    }
    const bool edit = command == CopyCommand || command == DeleteCommand || command == RenameCommand;
    // Editing commands need a selection, and every command needs a data source.
    if (!dataSource_ || (edit && selection_.count() == 0))
        return;
    const QVector<GridIndexPath> paths = edit ? selectionIndexPaths() : QVector<GridIndexPath>();
    if (command == CopyCommand && (respondsTo_ & PTGridViewDataSource::WantsCopy))
        dataSource_->wantsCopyToPasteboardForIndexPaths(*this, paths);
    else if (command == DeleteCommand && (respondsTo_ & PTGridViewDataSource::WantsDelete))
        dataSource_->wantsDeleteForIndexPaths(*this, paths);
    else if (command == RenameCommand && (respondsTo_ & PTGridViewDataSource::WantsRename))
        dataSource_->wantsRenameForIndexPaths(*this, paths);
    else if (!edit && (respondsTo_ & PTGridViewDataSource::ValidatesMenuItem) && dataSource_->validateCommand(*this, command))
        dataSource_->performCommand(*this, command);
}

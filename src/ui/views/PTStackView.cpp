/*
 * Keeps an ordered list of arranged views plus up to four gutter views and turns them into
 * geometry through PTStackLayout. Each change to the list goes through replaceViews(), which
 * releases views that left, watches new ones and calls computeVisibleViews(); that collects the
 * shown views, rebuilds separators from the spacer prototype and calls relayout(). runLayout()
 * measures and places views, separators and gutters, sets the stack's own height and may resize
 * the window or parent. The event filter and frameChanged() connections feed moves, resizes and
 * show or hide back into this path, and layingOut_ stops a pass from starting another.
 */
#include "ui/views/PTStackView.h"

#include "ui/views/PTStackViewSubview.h"
#include "ui/views/PTViewCopying.h"

#include "platform/runtime/Logging.h"

#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// A dynamic property on each view holding its custom gap; it lives on the view, so replaceViews()
// clears it when the view leaves.
const char* const CustomSpacingProperty = "ptStackCustomSpacing";
// Passes that re-measure nested stacks settle in two; the bound only guards against views that never settle.
constexpr int MaxMeasurePasses = 4;

// True only for a view hidden by hide() or setVisible(false); a child that was merely never shown
// lacks the explicit flag, so watch() may show it.
bool explicitlyHidden(const QWidget* view)
{
    return view->testAttribute(Qt::WA_WState_ExplicitShowHide) && view->testAttribute(Qt::WA_WState_Hidden);
}

} // namespace

PTStackView::PTStackView(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Stack"));
}

PTStackView::~PTStackView()
{
    // Children go after this destructor; they must not call back into a half-destroyed stack.
    for (const QPointer<QWidget>& view : views_)
        if (view)
            unwatch(view);
    // Gutter views are children watched the same way and are disconnected too.
    for (const QPointer<QWidget>& view : gutterViews_)
        if (view)
            unwatch(view);
}

void PTStackView::setViews(const std::vector<QWidget*>& views)
{
    replaceViews(views);
}

void PTStackView::addView(QWidget* view)
{
    // An arranged view keeps its place; adding it again does not move it to the end.
    if (isArranged(view))
        return;
    std::vector<QWidget*> list(views_.begin(), views_.end());
    list.push_back(view);
    replaceViews(std::move(list));
}

void PTStackView::addViews(const std::vector<QWidget*>& views)
{
    std::vector<QWidget*> list(views_.begin(), views_.end());
    for (QWidget* view : views)
        if (std::find(list.begin(), list.end(), view) == list.end())
            list.push_back(view);
    replaceViews(std::move(list));
}

void PTStackView::insertView(QWidget* view, int index)
{
    std::vector<QWidget*> list(views_.begin(), views_.end());
    std::erase(list, view);
    // Removing the view first makes this a move when it is arranged, and the index counts among
    // the others: views A B C with insertView(A, 2) gives B C, then the clamped index 2 puts A
    // last, B C A.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, view);
    replaceViews(std::move(list));
}

void PTStackView::moveView(QWidget* view, int index)
{
    // Unlike insertView(), a view not yet arranged is left out.
    if (isArranged(view))
        insertView(view, index);
}

void PTStackView::removeView(QWidget* view)
{
    removeViews({view});
}

void PTStackView::removeViews(const std::vector<QWidget*>& views)
{
    std::vector<QWidget*> list(views_.begin(), views_.end());
    for (QWidget* view : views)
        std::erase(list, view);
    // Removing views that are not arranged changes nothing and runs no layout.
    if (list.size() != views_.size())
        replaceViews(std::move(list));
}

bool PTStackView::isArranged(const QWidget* view) const
{
    return view && std::find(views_.begin(), views_.end(), view) != views_.end();
}

void PTStackView::replaceViews(std::vector<QWidget*> views)
{
    std::erase(views, nullptr);
    // Views that leave stop being watched, lose their custom gap, leave the visible list and are
    // unparented, so the caller owns them.
    for (const QPointer<QWidget>& old : views_) {
        if (!old || std::find(views.begin(), views.end(), old.data()) != views.end())
            continue;
        unwatch(old);
        old->setProperty(CustomSpacingProperty, QVariant());
        std::erase(visibleViews_, old.data());
        old->setParent(nullptr);
    }
    std::vector<QPointer<QWidget>> arranged;
    for (QWidget* view : views) {
        // Checked against the old views_, still in place until the assignment below, so an
        // arranged view is never connected twice.
        if (!isArranged(view))
            watch(view);
        arranged.emplace_back(view);
    }
    views_ = std::move(arranged);
    // When neither the visible views nor the separators change, for instance when only hidden
    // views came or went, no layout pass runs.
    computeVisibleViews();
}

void PTStackView::watch(QWidget* view)
{
    // setParent() hides a widget, so its explicit hidden state is read first and a view nobody hid
    // is shown again.
    if (view->parentWidget() != this) {
        const bool hidden = explicitlyHidden(view);
        view->setParent(this);
        if (!hidden)
            view->show();
    } else if (!explicitlyHidden(view) && view->isHidden()) {
        // Made after the stack was shown; shown with it unless someone hid it.
        view->show();
    }
    view->installEventFilter(this);
    // By the time this runs the QPointer entry is already null, so entries go by nullness or by
    // the captured address, which is only compared.
    connect(view, &QObject::destroyed, this, [this, view] {
        std::erase(visibleViews_, view);
        std::erase_if(views_, [view](const QPointer<QWidget>& v) { return !v || v.data() == view; });
        relayout();
    });
    // Looked up by name, so any widget class declaring frameChanged() is followed, not only
    // PTStackView; other views are followed through the event filter alone.
    const int frameSignal = view->metaObject()->indexOfSignal("frameChanged()");
    if (frameSignal >= 0)
        connect(view, view->metaObject()->method(frameSignal), this,
                metaObject()->method(metaObject()->indexOfSlot("arrangedFrameChanged()")));
}

void PTStackView::unwatch(QWidget* view)
{
    view->removeEventFilter(this);
    // Drops every connection from the view to this stack, the destroyed handler and frameChanged()
    // included.
    disconnect(view, nullptr, this, nullptr);
}

void PTStackView::setCustomSpacing(qreal spacing, QWidget* view)
{
    if (!view)
        return;
    view->setProperty(CustomSpacingProperty, spacing);
    relayout();
}

std::optional<qreal> PTStackView::spacingForView(const QWidget* view) const
{
    const QVariant value = view ? view->property(CustomSpacingProperty) : QVariant();
    if (!value.isValid())
        return std::nullopt;
    // Stored as the platform stored it: single precision.
    return static_cast<qreal>(value.toFloat());
}

void PTStackView::setSpacerView(QWidget* prototype)
{
    if (spacerView_ == prototype)
        return;
    delete spacerView_;
    // computeVisibleViews() calls copyView() through this cast without a check, so the prototype
    // must implement PTViewCopying.
    Q_ASSERT(!prototype || dynamic_cast<PTViewCopying*>(prototype));
    spacerView_ = prototype;
    if (prototype) {
        prototype->setParent(this);
        prototype->hide();
    }
    // Copies of the old prototype go; the next pass makes new ones.
    clearSeparators();
    // Emptying the visible list makes the comparison in computeVisibleViews() fail, forcing new
    // separators and a layout even when the same views show.
    visibleViews_.clear();
    computeVisibleViews();
}

void PTStackView::clearSeparators()
{
    qDeleteAll(separators_);
    separators_.clear();
}

void PTStackView::setContentInsets(const QMarginsF& insets)
{
    contentInsets_ = insets;
    relayout();
}

void PTStackView::setGutterInsets(const QMarginsF& insets)
{
    gutterInsets_ = insets;
    relayout();
}

void PTStackView::setAlignment(int alignment)
{
    if (alignment < PTStackLayout::Fill || alignment > PTStackLayout::Centre) {
        qCWarning(lcUi) << "stack view alignment" << alignment << "refused";
        return;
    }
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    relayout();
}

void PTStackView::setMinSize(const QSizeF& size)
{
    minSize_ = size;
    relayout();
}

void PTStackView::setGutterView(QWidget* view, PTStackLayout::Gutter edge, int mode)
{
    // The edge indexes the four-entry arrays directly.
    QWidget* previous = gutterViews_[edge];
    // A replaced gutter view is released like a view leaving the stack; setting the same view
    // again only updates the mode.
    if (previous && previous != view) {
        unwatch(previous);
        previous->setParent(nullptr);
    }
    gutterViews_[edge] = view;
    gutterModes_[edge] = std::clamp(mode, int(PTStackLayout::Fill), int(PTStackLayout::Centre));
    if (view && view != previous)
        watch(view);
    relayout();
}

QWidget* PTStackView::gutterView(PTStackLayout::Gutter edge, int* mode) const
{
    if (mode)
        *mode = gutterModes_[edge];
    return gutterViews_[edge];
}

bool PTStackView::isGutterView(const QWidget* view) const
{
    return view && std::find(gutterViews_.begin(), gutterViews_.end(), view) != gutterViews_.end();
}

QMarginsF PTStackView::computeContentEdgeInsets() const
{
    return contentInsets_ + computeGutterInsets();
}

QMarginsF PTStackView::computeGutterInsets() const
{
    PTStackLayout::Input input;
    addGutters(input);
    return PTStackLayout::gutterMargins(input);
}

void PTStackView::addGutters(PTStackLayout::Input& input) const
{
    input.gutterInsets = gutterInsets_;
    // Hidden gutter views take no room; isHidden() keeps them counted while the whole window is
    // not shown.
    for (int edge = 0; edge < 4; ++edge)
        if (gutterViews_[edge] && !gutterViews_[edge]->isHidden())
            input.gutters[edge] = PTStackLayout::GutterView{gutterViews_[edge]->size(), gutterModes_[edge]};
}

void PTStackView::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    update();
}

void PTStackView::computeVisibleViews()
{
    std::vector<QWidget*> collected;
    for (const QPointer<QWidget>& view : views_)
        if (view && !view->isHidden())
            collected.push_back(view);
    // Separators go only between visible views, n - 1 for n, none below two views or without a
    // prototype: three visible views with two separators already made need nothing new.
    const bool separatorsWanted = spacerView_ && collected.size() > 1;
    const bool separatorsStale = separatorsWanted ? separators_.size() != collected.size() - 1 : !separators_.empty();
    // The same views in the same order: nothing to do (a new order is laid out at once).
    if (collected == visibleViews_ && !separatorsStale)
        return;
    visibleViews_ = std::move(collected);

    // Existing separators are reused in order, only the shortfall is copied from the prototype as
    // shown children, and any surplus is deleted.
    std::vector<QWidget*> pool = std::move(separators_);
    separators_.clear();
    const std::size_t needed = separatorsWanted ? visibleViews_.size() - 1 : 0;
    auto next = pool.begin();
    for (std::size_t i = 0; i < needed; ++i) {
        QWidget* separator = nullptr;
        if (next != pool.end()) {
            separator = *next++;
        } else {
            separator = dynamic_cast<PTViewCopying*>(spacerView_.data())->copyView();
            separator->setParent(this);
            separator->show();
        }
        separators_.push_back(separator);
    }
    for (; next != pool.end(); ++next)
        delete *next;
    relayout();
}

void PTStackView::relayout()
{
    // Calls made during a pass, from the event filter, resize events or handlers, are dropped, so
    // a pass never nests.
    if (!layingOut_)
        runLayout();
}

void PTStackView::relayoutAndPropagateFrameChange()
{
    relayout();
    if (PTStackView* outer = enclosingStack())
        outer->computeLayout(false);
}

void PTStackView::computeLayout(bool native)
{
    // Each enclosing stack in turn lays out with the same flag, up to the outermost.
    relayout(native);
    if (PTStackView* outer = enclosingStack())
        outer->computeLayout(native);
}

void PTStackView::relayout(bool native)
{
    const bool resizesWindow = autoresizesWindow_;
    // A native pass switches window resizing off for its length only, so a window resized from
    // outside is not forced back to the stack's size.
    autoresizesWindow_ = resizesWindow && !native;
    relayout();
    autoresizesWindow_ = resizesWindow;
}

PTStackView* PTStackView::enclosingStack() const
{
    // Walks every ancestor, not only the parent, so a stack wrapped in plain widgets still finds
    // the stack around it.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget())
        if (auto* stack = qobject_cast<PTStackView*>(ancestor))
            return stack;
    return nullptr;
}

void PTStackView::runLayout()
{
    layingOut_ = true;
    ++passes_;
    // Compared at the end to decide whether frameChanged() is emitted; a pass that changes and
    // then restores the geometry emits nothing.
    const QRect before = geometry();

    PTStackLayout::Input input;
    input.width = width();
    input.spacing = spacing_;
    input.contentInsets = contentInsets_;
    input.alignment = static_cast<PTStackLayout::Alignment>(alignment_);
    input.minHeight = minSize_.height();
    addGutters(input);
    // Separators keep their current heights; the layout sets the rest of their geometry.
    for (QWidget* separator : separators_)
        input.separatorHeights.push_back(separator->height());

    PTStackLayout::Result result;
    // A nested stack given a new width re-lays itself out and may change height; measure again until the
    // heights hold.
    for (int measure = 0; measure < MaxMeasurePasses; ++measure) {
        input.items.clear();
        for (QWidget* view : visibleViews_)
            input.items.push_back({view->size(), spacingForView(view)});
        result = PTStackLayout::compute(input);
        bool settled = true;
        for (std::size_t i = 0; i < visibleViews_.size(); ++i) {
            QWidget* view = visibleViews_[i];
            setGeometryOf(view, result.items[i]);
            // Settled only when each view kept the height it was given; a nested stack that
            // re-laid itself in setGeometryOf() reports its new height for the next measure.
            settled = settled && view->height() == result.items[i].height();
        }
        if (settled)
            break;
    }
    // Alternation counts visible views only, so a hidden view does not break it: the second and
    // fourth shown views are alternate.
    for (std::size_t i = 0; i < visibleViews_.size(); ++i)
        if (auto* subview = dynamic_cast<PTStackViewSubview*>(visibleViews_[i]))
            subview->setSubviewIsAlternate(this, i % 2 == 1);
    for (std::size_t i = 0; i < separators_.size() && i < result.separators.size(); ++i) {
        setGeometryOf(separators_[i], result.separators[i]);
        // The handler gets each separator with the visible view above it and the gap's index.
        if (spacerViewHandler_)
            spacerViewHandler_(separators_[i], visibleViews_[i], static_cast<int>(i));
    }

    // The stack keeps its position and width and takes the layout's height rounded up, 120.2
    // giving 121.
    const QRect frame(pos(), QSize(width(), static_cast<int>(std::ceil(result.height))));
    if (frame != geometry()) {
        ++geometrySets_;
        setGeometry(frame);
    }
    for (int edge = 0; edge < 4; ++edge)
        if (result.gutters[edge])
            setGeometryOf(gutterViews_[edge], *result.gutters[edge]);

    if (autoresizesWindow_)
        resizeWindow();
    // The parent takes the stack's size and the stack moves to the parent's origin.
    if (autoresizesSuperview_ && parentWidget()) {
        parentWidget()->resize(size());
        move(0, 0);
    }
    if (didLayoutHandler_)
        didLayoutHandler_(geometry());
    // Cleared before frameChanged(), so enclosing stacks reacting to it can in turn lay this stack
    // out.
    layingOut_ = false;
    if (geometry() != before)
        Q_EMIT frameChanged();
}

void PTStackView::setGeometryOf(QWidget* view, const QRect& rect)
{
    // Unchanged geometry is neither set nor counted.
    if (view->geometry() == rect)
        return;
    ++geometrySets_;
    const int oldWidth = view->width();
    view->setGeometry(rect);
    // A hidden window gets no resize events; a nested stack must still follow its new width.
    if (!view->isVisible() && view->width() != oldWidth)
        if (auto* stack = qobject_cast<PTStackView*>(view))
            stack->relayout();
}

void PTStackView::resizeWindow()
{
    QWidget* window = this->window();
    // A top-level stack has no window around it to fit.
    if (window == this)
        return;
    const QPoint offset = mapTo(window, QPoint(0, 0));
    // The window reaches the stack's bottom-right corner from its own origin: a stack at (10, 40)
    // of 300×200 gives a 310×240 window.
    const QSize size(offset.x() + width(), offset.y() + height());
    // Qt keeps a window's top-left corner when it grows, so the top edge stays.
    if (window->minimumSize() != size || window->maximumSize() != size || window->size() != size)
        window->setFixedSize(size);
}

void PTStackView::arrangedFrameChanged()
{
    if (auto* view = qobject_cast<QWidget*>(sender()))
        arrangedViewMoved(view);
}

void PTStackView::arrangedViewMoved(QWidget* view)
{
    Q_UNUSED(view);
    // Moves and resizes during a pass are the pass's own.
    if (layingOut_)
        return;
    // While the window shows, any number of changes in the same turn of the event loop share one
    // queued pass; otherwise the layout runs at once.
    if (window()->isVisible())
        scheduleRelayout();
    else
        relayout();
}

void PTStackView::scheduleRelayout()
{
    // At most one call is queued; the flag is cleared before relayout(), so changes made during
    // that pass can queue another.
    if (relayoutScheduled_)
        return;
    relayoutScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            relayoutScheduled_ = false;
            relayout();
        },
        Qt::QueuedConnection);
}

bool PTStackView::eventFilter(QObject* watched, QEvent* event)
{
    // Events always pass on to the view; the filter only observes.
    if (layingOut_ || !watched->isWidgetType())
        return false;
    auto* view = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
        // Gutter views are not in the visible list, so their changes only re-run the layout, while
        // an arranged view's show or hide changes the visible list and its separators.
        if (isGutterView(view))
            relayout();
        else
            arrangedViewMoved(view);
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (isGutterView(view))
            relayout();
        else
            computeVisibleViews();
        break;
    default:
        break;
    }
    return false;
}

void PTStackView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    // An invalid colour paints nothing, leaving whatever lies behind.
    if (!backgroundColor_.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor_);
}

void PTStackView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (layingOut_)
        return;
    // Resized from outside (by its window or an enclosing layout): lay out for the new width; the window is not
    // resized back from here.
    relayout(true);
}

void PTStackView::mousePressEvent(QMouseEvent* event)
{
    // Unhandled presses and releases go on to QWidget's default handling.
    if (eventHandler_ && eventHandler_(event))
        return;
    QWidget::mousePressEvent(event);
}

void PTStackView::mouseReleaseEvent(QMouseEvent* event)
{
    if (eventHandler_ && eventHandler_(event))
        return;
    QWidget::mouseReleaseEvent(event);
}

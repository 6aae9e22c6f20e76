/*
 * Shows a row of segments, each with a label, optional sublabel, image and menu. Widths are worked
 * out from the styled labels and images and may resize the control itself. Mouse presses select or
 * click a segment, and open its menu either at once from a corner hot spot or after a hold delay.
 * Painting goes to a cell created on first use. A single-segment control also answers a key
 * equivalent heard through an event filter on its window.
 */
#include "ui/controls/PTToolbarSegmentedControl.h"

#include "ui/controls/PTEventMatchesKeyEquivalent.h"
#include "ui/controls/PTToolbarSegmentedControlCell.h"
#include "ui/theme/PTChevron.h"
#include "ui/theme/PTStyles.h"

#include "foundation/DifferentStuff.h"
#include "foundation/MenuAdditions.h"
#include "platform/runtime/Logging.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

// This sits between label and sublabel, both in the styled label and in the tooltip.
const QString PTToolbarSegmentedControl::DefaultLabelSeperator = QStringLiteral(" \u27E9 ");

namespace {

// The 15 x 18 corner of a segment where a press opens its menu at once.
constexpr qreal HotSpotWidth = 15;
constexpr qreal HotSpotHeight = 18;
// The height used whenever no positive custom height is set.
constexpr qreal DefaultHeight = 20;

} // namespace

PTToolbarSegmentedControl::PTToolbarSegmentedControl(QWidget* parent)
    : QWidget(parent), menuDelay_(new QTimer(this)), borderRadius_(PTStyles::defaultControlBorderRadius()),
      strokeColor_(PTStyles::defaultControlStrokeColor())
{
    // Tracking lets mouseMoveEvent follow the hover segment with no button held.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    menuDelay_->setSingleShot(true);
    // This fires only if a segment is still pressed when the hold delay ends. mouseReleaseEvent
    // stops the timer first, so a quick click never opens the menu.
    connect(menuDelay_, &QTimer::timeout, this, [this] {
        if (pressedSegment_ >= 0)
            showMenu(pressedSegment_);
    });
    resize(width(), int(DefaultHeight));
    recalculateWidth();
}

PTToolbarSegmentedControl::~PTToolbarSegmentedControl() = default;

// cell() calls this once, on first use, and keeps the result.
std::unique_ptr<PTToolbarSegmentedControlCell> PTToolbarSegmentedControl::makeCell() const
{
    return std::make_unique<PTToolbarSegmentedControlCell>();
}

PTToolbarSegmentedControlCell& PTToolbarSegmentedControl::cell()
{
    if (!cell_)
        cell_ = makeCell();
    return *cell_;
}

// Setters use this to drop an out-of-range index with a warning that names them.
bool PTToolbarSegmentedControl::isValidSegment(int segment, const char* setter) const
{
    if (segment >= 0 && segment < segmentCount())
        return true;
    qCWarning(lcUi) << setter << "ignored segment" << segment << "of" << segmentCount();
    return false;
}

// With exactly one segment, the control starts following its own frame: the current minimum width
// is saved, and resizes then reset the minimum from the width. Going back to two or more segments
// restores the saved minimum.
void PTToolbarSegmentedControl::setSegmentCount(int count)
{
    // A negative count is treated as zero.
    count = std::max(0, count);
    if (count == 1 && !frameListening_) {
        oldMinWidth_ = minWidth_;
        frameListening_ = true;
    } else if (count >= 2 && frameListening_) {
        frameListening_ = false;
        setMinWidth(oldMinWidth_);
        oldMinWidth_ = 0;
    }
    segments_.resize(size_t(count));
    // Styled labels of removed segments are dropped so attributedLabelForSegment cannot return
    // them.
    for (auto it = labels_.begin(); it != labels_.end();)
        it = it->first >= count ? labels_.erase(it) : std::next(it);
    // A selection past the new count becomes none.
    if (selectedSegment_ >= count)
        selectedSegment_ = -1;
    if (frameListening_)
        resetMinWidth();
    recalculateWidth();
}

void PTToolbarSegmentedControl::setSelectedSegment(int segment)
{
    // -1 selects none.
    if (segment != -1 && !isValidSegment(segment, "setSelectedSegment"))
        return;
    selectedSegment_ = segment;
    update();
}

QString PTToolbarSegmentedControl::label(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? segments_[size_t(segment)].label : QString();
}

void PTToolbarSegmentedControl::setLabel(const QString& label, int segment)
{
    if (!isValidSegment(segment, "setLabel"))
        return;
    segments_[size_t(segment)].label = label;
    updateLabelForSegment(segment);
    recalculateWidth();
    updateAccessibleName();
}

void PTToolbarSegmentedControl::setSublabel(const QString& sublabel, int segment)
{
    if (!isValidSegment(segment, "setSublabel"))
        return;
    segments_[size_t(segment)].sublabel = sublabel;
    recheckSublables();
    updateAccessibleName();
}

QString PTToolbarSegmentedControl::sublabel(int segment) const
{
    if (segment < 0 || segment >= segmentCount())
        return QString();
    const Segment& s = segments_[size_t(segment)];
    // An explicit sublabel wins. Otherwise the shown title of the first checked menu action is
    // used, but a checked first item gives nothing unless allowsFirstMenuItemAsSublabel_ is set.
    // For a menu of All and Images with Images checked, this gives Images.
    if (!s.sublabel.isEmpty())
        return s.sublabel;
    if (!s.menu)
        return QString();
    const QList<QAction*> actions = s.menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->isChecked())
            return i == 0 && !allowsFirstMenuItemAsSublabel_ ? QString()
                                                              : menuAdditions::shownTitle(actions[i]->text());
    }
    return QString();
}

QMenu* PTToolbarSegmentedControl::menu(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? segments_[size_t(segment)].menu.data() : nullptr;
}

void PTToolbarSegmentedControl::setMenu(QMenu* menu, int segment)
{
    if (!isValidSegment(segment, "setMenu"))
        return;
    if (menu)
        menu->setFont(PTStyles::systemFont(12));
    segments_[size_t(segment)].menu = menu;
    // The sublabel may come from this menu's checked item, so labels and widths are rebuilt.
    if (sublabeledFromMenus_)
        recheckSublables();
    updateAccessibleName();
}

QImage PTToolbarSegmentedControl::image(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? segments_[size_t(segment)].image : QImage();
}

void PTToolbarSegmentedControl::setImage(const QImage& image, int segment)
{
    if (!isValidSegment(segment, "setImage"))
        return;
    // The tint is applied once, here. appearanceDidChange does not retint stored images.
    segments_[size_t(segment)].image =
        autoColorsIcons_ && !image.isNull() ? differentStuff::tintWithColor(image, PTStyles::toolbarIconTemplateColor())
                                            : image;
    recalculateWidth();
}

qreal PTToolbarSegmentedControl::widthForSegment(int segment) const
{
    return segment >= 0 && segment < segmentCount() ? segments_[size_t(segment)].width : 0;
}

const PTStyledLabel* PTToolbarSegmentedControl::attributedLabelForSegment(int segment) const
{
    // The pointer stays valid until the entry is erased, for example by updateLabelForSegment or
    // setSegmentCount.
    const auto it = labels_.find(segment);
    return it == labels_.end() ? nullptr : &it->second;
}

QColor PTToolbarSegmentedControl::labelColor() const
{
    return confirmationStyle_ ? QColor(Qt::white) : PTStyles::defaultControlTextColor();
}

// Rebuilds one segment's styled label: the label in full colour, then, if there is a sublabel, a
// dimmed separator and the dimmed sublabel. It is built only when sublabeledFromMenus_ is on and
// the label is not empty. Otherwise the entry stays absent and drawSegment shows the plain label.
void PTToolbarSegmentedControl::updateLabelForSegment(int segment)
{
    hoverSegment_ = -1;
    labels_.erase(segment);
    if (!sublabeledFromMenus_ || label(segment).isEmpty())
        return;
    PTStyledLabel& styled = labels_[segment];
    const QColor color = labelColor();
    styled.append(label(segment), PTStyles::systemFont(12), color);
    QString sub = sublabel(segment);
    if (!sub.isEmpty()) {
        // The cut leaves room for three dots, so the result is exactly maxSublabelLength_
        // characters. With a maximum of 10, a 14-character sublabel keeps 7 characters plus the
        // dots.
        if (sub.size() > maxSublabelLength_)
            sub = sub.left(maxSublabelLength_ - 3) + QStringLiteral("...");
        QColor dimmed = color;
        // These alphas are absolute and ignore the label colour's own alpha: 0.55 for the
        // separator, then 0.7 for the sublabel.
        dimmed.setAlphaF(0.55f);
        const QFont separatorFont = PTStyles::systemFont(11);
        styled.append(PTChevron::legible(labelSeperator_, separatorFont), separatorFont, dimmed);
        dimmed.setAlphaF(0.7f);
        QFont font = PTStyles::systemFont(12);
        // The size is rounded and kept at least 1 pixel; for example, 10.6 gives 11.
        font.setPixelSize(std::max(1, int(std::lround(sublabelFontSize_))));
        styled.append(sub, font, dimmed);
    }
    update();
}

void PTToolbarSegmentedControl::recheckSublables()
{
    for (int i = 0; i < segmentCount(); ++i)
        updateLabelForSegment(i);
    // This recomputes widths without resizing the control, unlike recalculateWidth.
    recalculateWidthWithMinWidth(minWidth_);
}

// Each segment is as wide as its styled label plus padding on both sides, plus its image width and
// icon spacing, and no narrower than minWidth. Only a styled label adds label width here.
qreal PTToolbarSegmentedControl::recalculateWidthWithMinWidth(qreal minWidth)
{
    qreal total = 0;
    for (int i = 0; i < segmentCount(); ++i) {
        Segment& s = segments_[size_t(i)];
        const PTStyledLabel* styled = attributedLabelForSegment(i);
        qreal w = styled ? styled->width() : 0;
        if (styled && !styled->isEmpty())
            w += 2 * labelPadding_;
        if (!s.image.isNull())
            w += s.image.deviceIndependentSize().width() + iconSpacing_;
        w = std::max(minWidth, w);
        // A lone segment wider than the control is squeezed to the control's width less 2, unless
        // obeyMinWidthForSingleSegment_ is set.
        if (!obeyMinWidthForSingleSegment_ && segmentCount() == 1 && w > width())
            w = width() - 2;
        s.width = w;
        total += w;
    }
    update();
    // The total is the segment widths, plus one per segment, plus two, rounded. Two segments of 40
    // and 50 give round(2 + 90 + 2) = 94.
    width_ = std::round(segmentCount() + total + 2);
    // sizeHint reads width_, so layouts must be told it changed.
    updateGeometry();
    return width_;
}

qreal PTToolbarSegmentedControl::recalculateWidth()
{
    const qreal w = recalculateWidthWithMinWidth(minWidth_);
    if (autoCalculatesFrame_) {
        // The flag lets resizeEvent tell this resize apart from one made from outside.
        resizingItself_ = true;
        resize(int(w), height());
        resizingItself_ = false;
    }
    return w;
}

QSize PTToolbarSegmentedControl::sizeHint() const
{
    // A custom height of zero or less falls back to the default height.
    return QSize(int(width_), customHeight_ > 0 ? int(customHeight_) : int(DefaultHeight));
}

QRectF PTToolbarSegmentedControl::rectForSegment(int segment) const
{
    // x starts at 1, and each earlier segment adds its width plus a one-point gap. With widths 40
    // and 50, segment 1 starts at 2 + 40 = 42.
    qreal x = segment + 1;
    for (int i = 0; i < segment; ++i)
        x += segments_[size_t(i)].width;
    return QRectF(x, 0, widthForSegment(segment), height());
}

int PTToolbarSegmentedControl::indexOfSegmentAt(const QPointF& point) const
{
    // Points outside the widget hit no segment.
    if (!rect().contains(point.toPoint()))
        return -1;
    for (int i = 0; i < segmentCount(); ++i) {
        const QRectF r = rectForSegment(i);
        // The one-point gap before a segment belongs to it.
        if (point.x() >= r.x() - 1 && point.x() < r.right())
            return i;
    }
    return -1;
}

bool PTToolbarSegmentedControl::isInTitleBar() const
{
    // This is true when any ancestor is a QToolBar.
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const QToolBar*>(w))
            return true;
    }
    return false;
}

bool PTToolbarSegmentedControl::isKey() const
{
    return window()->isActiveWindow();
}

QString PTToolbarSegmentedControl::toolTipText() const
{
    // The tooltip and accessible name describe segment 0 only.
    const QString sub = sublabel(0);
    return sub.isEmpty() ? label(0) : label(0) + labelSeperator_ + sub;
}

void PTToolbarSegmentedControl::updateAccessibleName()
{
    const QString text = toolTipText();
    // Only the tooltip goes through PTChevron::legible; the accessible name keeps the raw text.
    setToolTip(PTChevron::legible(text, QToolTip::font()));
    setAccessibleName(text);
}

bool PTToolbarSegmentedControl::performKeyEquivalent(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // Only an enabled control with exactly one segment answers, and it does so by clicking segment
    // 0.
    if (segmentCount() != 1 || !isEnabled() ||
        !PTEventMatchesKeyEquivalent(key, modifiers, text, keyEquivalentModifierMask_, keyEquivalent_))
        return false;
    performClick(0);
    return true;
}

// Mouse and key clicks both end here. In SelectOne mode the segment becomes selected before action
// is emitted, and an out-of-range segment does nothing.
void PTToolbarSegmentedControl::performClick(int segment)
{
    if (segment < 0 || segment >= segmentCount())
        return;
    if (trackingMode() == SelectOne)
        setSelectedSegment(segment);
    emit action(segment);
}

void PTToolbarSegmentedControl::setMinWidth(qreal width)
{
    minWidth_ = width;
    recalculateWidth();
}

void PTToolbarSegmentedControl::setSublabelFontSize(qreal size)
{
    sublabelFontSize_ = size;
    recheckSublables();
}

void PTToolbarSegmentedControl::setMaxSublabelLength(int length)
{
    // The floor of 3 keeps the cut in updateLabelForSegment from taking a negative count.
    maxSublabelLength_ = std::max(3, length);
    recheckSublables();
}

void PTToolbarSegmentedControl::setLabelPadding(qreal padding)
{
    labelPadding_ = padding;
    recalculateWidth();
}

void PTToolbarSegmentedControl::setIconSpacing(qreal spacing)
{
    iconSpacing_ = spacing;
    recalculateWidth();
}

void PTToolbarSegmentedControl::setCustomHeight(qreal height)
{
    customHeight_ = height;
    // A height of zero or less restores the default 20; the cell chooses the custom bezel whenever
    // the custom height is not zero.
    resize(width(), height > 0 ? int(height) : int(DefaultHeight));
    recalculateWidth();
}

void PTToolbarSegmentedControl::setBorderRadius(qreal radius)
{
    borderRadius_ = radius;
    update();
}

void PTToolbarSegmentedControl::setStrokeColor(const QColor& color)
{
    strokeColor_ = color;
    update();
}

void PTToolbarSegmentedControl::setLabelSeperator(const QString& seperator)
{
    labelSeperator_ = seperator;
    recheckSublables();
    updateAccessibleName();
}

void PTToolbarSegmentedControl::setAutoCentersLabel(bool on)
{
    autoCentersLabel_ = on;
    update();
}

void PTToolbarSegmentedControl::setObeyMinWidthForSingleSegment(bool on)
{
    obeyMinWidthForSingleSegment_ = on;
    recalculateWidth();
}

void PTToolbarSegmentedControl::setAutoCalculatesFrame(bool on)
{
    autoCalculatesFrame_ = on;
    recalculateWidth();
}

void PTToolbarSegmentedControl::setSublabeledFromMenus(bool on)
{
    // Turning this off clears every styled label, so segments fall back to their plain labels.
    sublabeledFromMenus_ = on;
    if (on)
        recheckSublables();
    else
        labels_.clear();
}

void PTToolbarSegmentedControl::setConfirmationStyle(bool on)
{
    if (on == confirmationStyle_)
        return;
    confirmationStyle_ = on;
    // Label colours depend on this style, so labels are cleared and rebuilt through
    // setSublabeledFromMenus.
    strokeColor_ = on ? PTStyles::defaultControlGradientStrokeColor() : PTStyles::defaultControlStrokeColor();
    labels_.clear();
    setSublabeledFromMenus(sublabeledFromMenus_);
    update();
}

void PTToolbarSegmentedControl::appearanceDidChange()
{
    // Re-reads the stroke for the current style and rebuilds each label so its colours follow the
    // theme.
    strokeColor_ =
        confirmationStyle_ ? PTStyles::defaultControlGradientStrokeColor() : PTStyles::defaultControlStrokeColor();
    for (int i = 0; i < segmentCount(); ++i)
        updateLabelForSegment(i);
    update();
}

void PTToolbarSegmentedControl::resetMinWidth()
{
    // A width of 100 makes the minimum 96, so the lone segment is at least 96 and the total
    // becomes round(1 + 96 + 2) = 99.
    if (!obeyMinWidthForSingleSegment_)
        setMinWidth(width() - 4);
}

void PTToolbarSegmentedControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A frame the control gave itself must not feed back into the width it was worked out from.
    if (frameListening_ && !resizingItself_)
        resetMinWidth();
}

void PTToolbarSegmentedControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Labels are drawn dimmed while the window is not key; a sheet first painted before it became key would
    // otherwise keep looking disabled.
    if (event->type() == QEvent::ActivationChange)
        update();
    if (event->type() != QEvent::EnabledChange)
        return;
    // Disabling drops the confirmation style and remembers it, and re-enabling brings it back.
    // setConfirmationStyle itself never touches the flag.
    if (!isEnabled() && confirmationStyle_) {
        droppedConfirmationStyle_ = true;
        setConfirmationStyle(false);
    } else if (isEnabled() && droppedConfirmationStyle_) {
        droppedConfirmationStyle_ = false;
        setConfirmationStyle(true);
    }
}

bool PTToolbarSegmentedControl::event(QEvent* event)
{
    // Labels, icons and the hover arrow follow the window being key; the widget repaints nothing for that by
    // itself.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        // Key equivalents are heard at the window, after the focused widget has passed on the key.
        if (keyWindow_ != window()) {
            // The filter moves with the control when its window changes, so it is never installed
            // on two windows.
            if (keyWindow_)
                keyWindow_->removeEventFilter(this);
            keyWindow_ = window();
            keyWindow_->installEventFilter(this);
        }
    }
    return QWidget::event(event);
}

bool PTToolbarSegmentedControl::eventFilter(QObject* watched, QEvent* event)
{
    // Keys are heard only while the control is visible, and a matched key equivalent is consumed.
    if (watched == keyWindow_ && event->type() == QEvent::KeyPress && isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (performKeyEquivalent(key->key(), key->modifiers(), key->text()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PTToolbarSegmentedControl::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Disabled controls paint everything at the style's disabled alpha.
    painter.setOpacity(isEnabled() ? 1.0 : PTStyles::defaultDisabledAlpha());
    cell().draw(painter, QRectF(rect()), *this);
}

void PTToolbarSegmentedControl::showMenu(int segment)
{
    menuDelay_->stop();
    // Clearing the pressed segment means the release that follows performs no click.
    pressedSegment_ = -1;
    if (trackingMode() == Momentary)
        selectedSegment_ = -1;
    update();
    if (QMenu* m = menu(segment))
        m->popup(mapToGlobal(rectForSegment(segment).bottomLeft().toPoint()));
}

void PTToolbarSegmentedControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int segment = indexOfSegmentAt(event->position());
    // A press between or outside segments is swallowed, not passed on.
    if (segment < 0)
        return;
    if (menu(segment)) {
        const QRectF r = rectForSegment(segment);
        // The hot spot is the segment's bottom-right corner. For a 60-wide segment at x 1 in a
        // control 20 high, it spans x 46 to 61 and y 2 to 20.
        const QRectF hotSpot(r.right() - HotSpotWidth, r.bottom() - HotSpotHeight, HotSpotWidth, HotSpotHeight);
        if (hotSpot.contains(event->position())) {
            showMenu(segment);
            return;
        }
        // Otherwise the menu opens only after the style's tool-button popup delay, unless the
        // button is released first.
        menuDelay_->start(style()->styleHint(QStyle::SH_ToolButton_PopupDelay, nullptr, this));
    }
    pressedSegment_ = segment;
    if (trackingMode() == Momentary)
        selectedSegment_ = segment;
    update();
}

void PTToolbarSegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    menuDelay_->stop();
    const int pressed = pressedSegment_;
    pressedSegment_ = -1;
    if (trackingMode() == Momentary)
        selectedSegment_ = -1;
    update();
    // A click counts only when the left button is released over the same segment it pressed.
    if (pressed >= 0 && event->button() == Qt::LeftButton && indexOfSegmentAt(event->position()) == pressed)
        performClick(pressed);
}

void PTToolbarSegmentedControl::mouseMoveEvent(QMouseEvent* event)
{
    const int segment = indexOfSegmentAt(event->position());
    // A repaint is queued only when the hover segment changes.
    if (segment != hoverSegment_) {
        hoverSegment_ = segment;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void PTToolbarSegmentedControl::leaveEvent(QEvent* event)
{
    hoverSegment_ = -1;
    update();
    QWidget::leaveEvent(event);
}

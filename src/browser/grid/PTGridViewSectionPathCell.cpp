/*
 * Shows a section header as a path of bold names joined by separator glyphs, with the section's
 * item count at the right edge, drawn over the bar the section cell provides. Setting the
 * components rebuilds the text layers, measures each at its natural size and fixes an order for
 * narrowing them. Layout is lazy: every draw, hit test and accessor first calls ensureLayout,
 * which takes the grid's item count and lays out again when the frame size has changed. When a
 * click handler is set, hovering a name highlights its outset area and a click passes that name's
 * component index to the handler, whose menu pops up under the name.
 */
#include "browser/grid/PTGridViewSectionPathCell.h"

#include "browser/grid/PTGridView.h"
#include "foundation/ColorPrivate.h"
#include "ui/theme/PTChevron.h"
#include "ui/theme/PTStyles.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QString Separator = QStringLiteral("\u27E9");
const QString Untitled = QStringLiteral("Untitled");
// A name's highlight and click area reach this far past its text on either side, and above and below.
constexpr qreal HoverOutsetX = 4;
constexpr qreal HoverOutsetY = 2;
constexpr qreal HoverRadius = 3;
constexpr qreal MinimumWidth = 10;

} // namespace

PTGridViewSectionPathCell::PTGridViewSectionPathCell(QString reuseIdentifier)
    : PTGridViewSectionCell(std::move(reuseIdentifier))
    , separator_(Separator)
{
    // The count layer is measured once here so that its width already counts when the first layout
    // computes the room left for names.
    countLayer_ = layerForString(QStringLiteral("0"), PTStyles::systemFont(int(fontSize_)));
    measure(countLayer_);
    updateColors();
}

PTGridViewSectionPathCell::TextLayer PTGridViewSectionPathCell::layerForString(const QString& string,
                                                                               const QFont& font) const
{
    TextLayer layer;
    // An empty component is shown as Untitled. A component whose text equals the separator is
    // flagged as a separator too.
    layer.string = string.isEmpty() ? Untitled : string;
    layer.font = font;
    layer.separator = layer.string == separator_;
    return layer;
}

void PTGridViewSectionPathCell::setPathComponents(const QStringList& components)
{
    pathComponents_ = components;
    constructLayers();
}

void PTGridViewSectionPathCell::setClickHandler(ClickHandler handler)
{
    clickHandler_ = std::move(handler);
    if (!clickHandler_)
        setHoverRect(QRectF());
}

void PTGridViewSectionPathCell::constructLayers()
{
    QFont bold = PTStyles::systemFont(int(fontSize_));
    bold.setBold(true);
    textLayers_.clear();
    for (qsizetype i = 0; i < pathComponents_.size(); ++i) {
        // Layers alternate name, separator, name, so component k sits at layer 2k; mouseDown
        // relies on this when it passes index / 2.
        if (i > 0)
            textLayers_.push_back(layerForString(separator_, bold));
        textLayers_.push_back(layerForString(pathComponents_[i], bold));
    }
    sortedTextLayers_.resize(textLayers_.size());
    for (size_t i = 0; i < sortedTextLayers_.size(); ++i)
        sortedTextLayers_[i] = i;
    // Indices are ordered by string length, longest first; the stable sort keeps ties in
    // left-to-right order. Rotating the last layer to the end makes the final name the last to
    // shrink. For components "A" and "Long name", the layers are 0 "A", 1 separator and 2 "Long
    // name"; sorting gives 2, 0, 1 and the rotation gives 0, 1, 2.
    std::stable_sort(sortedTextLayers_.begin(), sortedTextLayers_.end(), [this](size_t a, size_t b) {
        return textLayers_[a].string.size() > textLayers_[b].string.size();
    });
    if (!textLayers_.empty()) {
        const auto last = std::find(sortedTextLayers_.begin(), sortedTextLayers_.end(), textLayers_.size() - 1);
        std::rotate(last, last + 1, sortedTextLayers_.end());
    }
    hoverRect_ = QRectF();
    recalculateTextFrames();
    updateColors();
    layoutSublayers();
}

void PTGridViewSectionPathCell::measure(TextLayer& layer) const
{
    const QFontMetricsF metrics(layer.font);
    // A separator is two points taller than a name. Widths are rounded up in single precision and
    // are never below MinimumWidth.
    const qreal height = metrics.lineSpacing() + (layer.separator ? 2 : 0);
    const QString shown = layer.separator ? PTChevron::legible(layer.string, layer.font) : layer.string;
    layer.naturalSize = QSizeF(std::max(MinimumWidth, qreal(std::ceil(float(metrics.horizontalAdvance(shown))))),
                               std::ceil(height));
    layer.frame.setSize(layer.naturalSize);
    // Setting shownWidth to -1 makes the next draw prepare the static text again.
    layer.shownWidth = -1;
}

void PTGridViewSectionPathCell::recalculateTextFrames()
{
    for (TextLayer& layer : textLayers_)
        measure(layer);
}

void PTGridViewSectionPathCell::drawStateDidUpdate()
{
    PTGridViewSectionCell::drawStateDidUpdate();
    updateColors();
}

void PTGridViewSectionPathCell::updateColors()
{
    QColor strong;
    QColor dim;
    // Appearance 1 selects the first palette and every other value selects the second. Only the
    // last name is drawn in the strong colour.
    if (drawState().appearance == 1) {
        hoverColor_ = colorPrivate::colorFromHEX(0xD2E6FA, 0.4F);
        strong = colorPrivate::colorFromHEX(0x556068, 1.0F);
        dim = colorPrivate::colorFromHEX(0x556068, 0.5F);
    } else {
        hoverColor_ = colorPrivate::colorFromHEX(0x000000, 0.9F);
        strong = colorPrivate::colorFromHEX(0xFFFFFF, 0.9F);
        dim = colorPrivate::colorFromHEX(0xFFFFFF, 0.5F);
    }
    for (TextLayer& layer : textLayers_)
        layer.color = dim;
    if (!textLayers_.empty())
        textLayers_.back().color = strong;
    countLayer_.color = dim;
    setNeedsDisplay();
}

void PTGridViewSectionPathCell::showCount(qint64 count)
{
    // When the count is unchanged, nothing is measured or laid out again.
    if (count == count_)
        return;
    count_ = count;
    countLayer_.string = QString::number(count);
    measure(countLayer_);
    layoutSublayers();
}

const std::vector<PTGridViewSectionPathCell::TextLayer>& PTGridViewSectionPathCell::textLayers()
{
    ensureLayout();
    return textLayers_;
}

const PTGridViewSectionPathCell::TextLayer& PTGridViewSectionPathCell::countLayer()
{
    ensureLayout();
    return countLayer_;
}

void PTGridViewSectionPathCell::ensureLayout()
{
    // Syncing the count first means a count whose width has changed is included in the layout's
    // limit.
    showCount(itemCount());
    if (frame().size() != laidOutSize_)
        layoutSublayers();
}

void PTGridViewSectionPathCell::layoutSublayers()
{
    laidOutSize_ = frame().size();
    const qreal width = laidOutSize_.width();
    const qreal middle = std::floor(laidOutSize_.height() / 2);
    qreal x = margin_;
    for (TextLayer& layer : textLayers_) {
        const QSizeF size = layer.naturalSize;
        // Every layer is centred on the floored half height; names sit one point lower than
        // separators.
        const qreal y = std::floor(middle - size.height() / 2 + (layer.separator ? 0 : 1));
        layer.frame = QRectF(QPointF(x, y), size);
        x += std::floor(size.width()) + spacing_;
    }
    qreal right = x - spacing_;
    // For example, a 200-wide frame with a 30-wide count and a margin of 8 leaves a limit of 154
    // for the right edge of the names. A zero width skips shrinking.
    const qreal limit = width - countLayer_.frame.width() - 2 * margin_;
    if (right > limit && width > 0)
        shrink(right, limit);
    // Layers are placed again from the left edge because shrinking narrowed their frames but did
    // not move them.
    x = margin_;
    for (TextLayer& layer : textLayers_) {
        layer.frame.moveLeft(x);
        x += std::floor(layer.frame.width()) + spacing_;
    }
    const QSizeF count = countLayer_.frame.size();
    countLayer_.frame.moveTopLeft(
        QPointF(width - count.width() - margin_, std::floor(middle - count.height() / 2 + 1)));
    setNeedsDisplay();
}

// Narrows the longest strings first, a point per round, until each is down to the next in line; then those
// together with the next, and so on, the last name last. A round that narrows nothing (all at the floor) ends
// it: what does not fit is clipped.
void PTGridViewSectionPathCell::shrink(qreal& right, qreal limit)
{
    std::vector<TextLayer*> working;
    for (size_t i = 0; i < sortedTextLayers_.size(); ++i) {
        working.push_back(&textLayers_[sortedTextLayers_[i]]);
        // The stage goal is the frame width of the next layer in the order, or 0 for the last,
        // which shrinks everything towards MinimumShrunkWidth.
        const qreal next = i + 1 < sortedTextLayers_.size() ? textLayers_[sortedTextLayers_[i + 1]].frame.width() : 0;
        while (working.back()->frame.width() > next) {
            bool shrunk = false;
            for (TextLayer* layer : working) {
                if (layer->frame.width() <= MinimumShrunkWidth)
                    continue;
                layer->frame.setWidth(layer->frame.width() - 1);
                right -= 1;
                shrunk = true;
                // The strict test stops at the first point that brings the right edge below the
                // limit, even partway through a round.
                if (right < limit)
                    return;
            }
            // This break leaves only the current stage; the outer loop still adds the next layer
            // in the order and tries again.
            if (!shrunk)
                break;
        }
    }
}

void PTGridViewSectionPathCell::drawCellInRect(QPainter& painter, const QRectF& rect)
{
    ensureLayout();
    PTGridViewSectionCell::drawCellInRect(painter, rect);
    painter.save();
    // The clip keeps names that were clipped, rather than elided, inside the cell's rect.
    painter.setClipRect(rect);
    if (!hoverRect_.isNull()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(hoverColor_);
        painter.drawRoundedRect(hoverRect_, HoverRadius, HoverRadius);
    }
    for (TextLayer& layer : textLayers_)
        draw(painter, layer, Qt::AlignHCenter);
    draw(painter, countLayer_, Qt::AlignRight);
    painter.restore();
}

void PTGridViewSectionPathCell::draw(QPainter& painter, TextLayer& layer, Qt::Alignment alignment)
{
    // The elided text is cached per width and is prepared again only when shrinking or layout
    // changes the frame width. Separators are never elided.
    if (layer.frame.width() != layer.shownWidth) {
        layer.shownWidth = layer.frame.width();
        const QString text = layer.separator
            ? PTChevron::legible(layer.string, layer.font)
            : QFontMetricsF(layer.font).elidedText(layer.string, Qt::ElideMiddle, layer.shownWidth);
        layer.shown.setText(text);
        layer.shown.setTextFormat(Qt::PlainText);
        layer.shown.prepare(QTransform(), layer.font);
    }
    const QSizeF size = layer.shown.size();
    // The count is aligned to the right edge of its frame; every other layer is centred in its
    // frame.
    const qreal x = alignment == Qt::AlignRight ? layer.frame.right() - size.width()
                                                : layer.frame.x() + (layer.frame.width() - size.width()) / 2;
    painter.setFont(layer.font);
    painter.setPen(layer.color);
    painter.drawStaticText(QPointF(x, layer.frame.y() + (layer.frame.height() - size.height()) / 2), layer.shown);
}

QRectF PTGridViewSectionPathCell::grown(const QRectF& frame)
{
    return frame.adjusted(-HoverOutsetX, -HoverOutsetY, HoverOutsetX, HoverOutsetY);
}

int PTGridViewSectionPathCell::layerAt(const QPointF& localPoint) const
{
    // The first layer whose grown frame contains the point wins, so where two outset areas overlap
    // the left one is chosen.
    for (size_t i = 0; i < textLayers_.size(); ++i)
        if (grown(textLayers_[i].frame).contains(localPoint))
            return int(i);
    return -1;
}

void PTGridViewSectionPathCell::setHoverRect(const QRectF& rect)
{
    if (rect == hoverRect_)
        return;
    hoverRect_ = rect;
    redisplay();
}

void PTGridViewSectionPathCell::mouseEntered(QMouseEvent* event, const QPointF& point)
{
    mouseMoved(event, point);
}

void PTGridViewSectionPathCell::mouseMoved(QMouseEvent* /*event*/, const QPointF& point)
{
    // With no handler, names do not highlight.
    if (!clickHandler_) {
        setHoverRect(QRectF());
        return;
    }
    ensureLayout();
    const int index = layerAt(localisePoint(point));
    const bool name = index >= 0 && !textLayers_[size_t(index)].separator;
    setHoverRect(name ? grown(textLayers_[size_t(index)].frame) : QRectF());
}

void PTGridViewSectionPathCell::mouseExited(QMouseEvent* /*event*/, const QPointF& /*point*/)
{
    setHoverRect(QRectF());
}

bool PTGridViewSectionPathCell::mouseDown(QMouseEvent* /*event*/, const QPointF& point)
{
    ensureLayout();
    const int index = layerAt(localisePoint(point));
    // Every branch returns false, so the header takes each press, including presses on separators
    // and empty space.
    if (index < 0 || textLayers_[size_t(index)].separator || !clickHandler_)
        return false;
    // Taken before the handler runs: it may give the header other names.
    const QRectF rect = grown(textLayers_[size_t(index)].frame);
    QAction* selected = nullptr;
    // The handler may set selected to an action, which the popup then opens at.
    if (QMenu* menu = clickHandler_(index / 2, &selected))
        presentMenu(menu, rect, selected);
    return false;
}

bool PTGridViewSectionPathCell::mouseUp(QMouseEvent* /*event*/, const QPointF& /*point*/)
{
    return false;
}

void PTGridViewSectionPathCell::presentMenu(QMenu* menu, const QRectF& rect, QAction* selectedItem)
{
    auto* grid = qobject_cast<PTGridView*>(controller());
    const QRectF inGrid = delocaliseRect(rect);
    // No menu is shown unless the controller is a PTGridView and the cell is shown, because
    // delocaliseRect returns a null rect for a cell the grid does not show.
    if (!grid || inGrid.isNull())
        return;
    PTStyles::setupMenu(menu);
    // Subtracting the visible rect's top turns the grid position into a viewport position before
    // it is mapped to the screen; the fixed (-17, 1) shifts the menu against the name's area.
    const QPointF onScreen = inGrid.topLeft() + QPointF(-17, 1) - QPointF(0, grid->visibleRect().y());
    menu->popup(grid->viewport()->mapToGlobal(onScreen.toPoint()), selectedItem);
}

QString PTGridViewSectionPathCell::tooltipForPoint(const QPointF& point)
{
    ensureLayout();
    // The point as given is tested against the plain frames, not the grown click areas; a
    // separator gives no tooltip.
    for (const TextLayer& layer : textLayers_)
        if (layer.frame.contains(point))
            return layer.separator ? QString() : layer.string;
    return {};
}

QVector<QRectF> PTGridViewSectionPathCell::tooltipRects()
{
    ensureLayout();
    QVector<QRectF> rects;
    rects.reserve(qsizetype(textLayers_.size()));
    // Separator frames are included, so their rects answer with an empty tooltip.
    for (const TextLayer& layer : textLayers_)
        rects.append(layer.frame);
    return rects;
}

/*
 * Paints a PTToolbarSegmentedControl. A control with a nonzero custom height that is not inside a
 * toolbar gets a custom bezel; any other gets the style's push-button panel. Then each segment
 * gets its selection fill, icon, label, hover menu arrow and separator. The custom bezel's body
 * and rim are cached as pixmaps and redrawn only when their inputs change. lookForSegment picks
 * each segment's colours from its selection, the window being key and the enabled state.
 * drawOverlayingTextures is an empty hook called after the bezel, before the segments.
 */
#include "ui/controls/PTToolbarSegmentedControlCell.h"

#include "ui/controls/PTControlDrawing.h"
#include "ui/controls/PTToolbarSegmentedControl.h"
#include "ui/theme/PTStyles.h"
#include "ui/theme/PTThemeController.h"

#include "foundation/DifferentStuff.h"
#include "foundation/MCAdditions.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

constexpr qreal IconSize = 12;

} // namespace

void PTToolbarSegmentedControlCell::draw(QPainter& painter, const QRectF& frame,
                                         const PTToolbarSegmentedControl& control)
{
    if (control.customHeight() != 0 && !control.isInTitleBar())
        drawCustomBezel(painter, frame, control);
    else
        drawPlatformBezel(painter, frame, control);
}

void PTToolbarSegmentedControlCell::drawOverlayingTextures(QPainter&, const QRectF&, const PTToolbarSegmentedControl&)
{
}

void PTToolbarSegmentedControlCell::drawCustomBezel(QPainter& painter, const QRectF& frame,
                                                    const PTToolbarSegmentedControl& control)
{
    const bool dark = PTThemeIsAppearance(PTAppearanceDark);
    const bool confirmation = control.confirmationStyle();
    const QRectF bezel(frame.x(), frame.y(), frame.width(), frame.height() - 1);
    const QPainterPath path = MCAdditions::bezierPathWithRoundRect(bezel, control.borderRadius());
    const QPainterPath inset = MCAdditions::bezierPathByInsettingPathBy(path, 1);

    // The shadowed body and the rim over the segments are the costly parts and change with few inputs: each is
    // drawn once into a cached pixmap.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // In confirmation style, selecting segment 0 switches the body to the highlighted gradient.
    const bool pressedAccent = confirmation && control.selectedSegment() == 0;
    const BodyKey key{frame.size(), ratio, dark, confirmation, pressedAccent, control.borderRadius(),
                      control.strokeColor()};
    if (!(key == bodyKey_) || body_.isNull()) {
        bodyKey_ = key;
        // Each layer is a pixmap in device pixels, translated so it is drawn in frame coordinates.
        // A 94 by 20 frame at ratio 2 gives a 188 by 40 pixmap.
        const auto layer = [&](auto draw) {
            QPixmap pixmap((frame.size() * ratio).toSize());
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            QPainter layerPainter(&pixmap);
            layerPainter.setRenderHint(QPainter::Antialiasing);
            layerPainter.translate(-frame.topLeft());
            draw(layerPainter);
            return pixmap;
        };
        body_ = layer([&](QPainter& p) { drawBody(p, bezel, path, inset, dark, confirmation, pressedAccent); });
        rim_ = layer([&](QPainter& p) { drawRim(p, bezel, path, inset, dark, confirmation, control.strokeColor()); });
    }
    // The body goes under the segments and the rim over them, so selection fills and labels stay
    // inside the rim.
    painter.drawPixmap(frame.topLeft(), body_);

    drawOverlayingTextures(painter, bezel, control);

    QColor separator = control.strokeColor();
    // The separator is 0.1 more transparent than the stroke, but never below alpha 0.1. A stroke
    // alpha of 0.3 gives 0.2, and 0.15 gives 0.1.
    separator.setAlphaF(std::max(0.1f, separator.alphaF() - 0.1f));
    for (int i = 0; i < control.segmentCount(); ++i) {
        // A lone segment spans the whole frame; others sit where the hit testing finds them.
        const QRectF segment =
            control.segmentCount() == 1 ? bezel : control.rectForSegment(i).adjusted(0, 0, 0, -1);
        // Only SelectOne mode outside confirmation style tints the selected segment, and the fill
        // is clipped to the rounded bezel.
        if (i == control.selectedSegment() && !confirmation &&
            control.trackingMode() == PTToolbarSegmentedControl::SelectOne) {
            painter.save();
            painter.setClipPath(path);
            // The selected label is white: on the light theme's white body a faint tint would not carry it.
            painter.fillRect(segment, dark ? QColor::fromRgbF(0, 0, 0, 0.06f) : PTStyles::toolbarIconTemplateColor());
            painter.restore();
        }
        // Labels and icons are laid out within the frame height less 5.
        drawSegment(painter, i, frame.height() - 5, control);
        if (i > 0)
            painter.fillRect(QRectF(segment.x() - 1, frame.y() + 1, 1, frame.height() - 3), separator);
    }

    painter.drawPixmap(frame.topLeft(), rim_);
}

void PTToolbarSegmentedControlCell::drawRim(QPainter& painter, const QRectF& bezel, const QPainterPath& path,
                                            const QPainterPath& inset, bool dark, bool confirmation,
                                            const QColor& stroke)
{
    // The dark theme draws an inner shadow inside the inset path in place of a stroked ring.
    if (dark) {
        MCAdditions::fillWithInnerShadow(painter, inset, PTStyles::darkModeControlShadow());
        return;
    }
    // With the odd-even rule, only the one-point ring between the outer path and its inset is
    // filled.
    QPainterPath ring = path;
    ring.addPath(inset);
    ring.setFillRule(Qt::OddEvenFill);
    QColor faded = stroke;
    // In confirmation style the gradient starts at alpha 0.1; otherwise both ends equal the stroke
    // and the ring is solid.
    faded.setAlphaF(confirmation ? 0.1f : faded.alphaF());
    painter.fillPath(ring, PTStyles::Gradient{faded, stroke}.over(bezel));
}

void PTToolbarSegmentedControlCell::drawBody(QPainter& painter, const QRectF& bezel, const QPainterPath& path,
                                             const QPainterPath& inset, bool dark, bool confirmation,
                                             bool pressedAccent)
{
    pt::Shadow shadow{QColor(0, 0, 0, 13), QPointF(0, -1), 1};
    if (dark)
        shadow = {QColor::fromRgbF(0, 0, 0, 0.4f), QPointF(0, 0), 1};
    else if (confirmation)
        shadow.color = QColor::fromRgbF(0x01 / 255.0f, 0x5D / 255.0f, 1, 0.19f);
    // The dark theme shadows and fills the inset path, leaving the outer point for the rim's inner
    // shadow. The light theme uses the full path.
    if (dark) {
        PTControlDrawing::drawDropShadow(painter, inset, shadow);
        PTControlDrawing::drawDropShadow(painter, inset, {QColor::fromRgbF(0, 0, 0, 0.2f), QPointF(0, -1), 1});
        painter.fillPath(inset, QColor(0x62, 0x62, 0x62));
    } else {
        PTControlDrawing::drawDropShadow(painter, path, shadow);
        painter.fillPath(path, Qt::white);
    }
    const QPainterPath& body = dark ? inset : path;
    // The confirmation gradient is laid over the white or grey fill.
    if (confirmation) {
        const PTStyles::Gradient gradient = pressedAccent
                                                ? PTStyles::defaultControlHighlightedGradient()
                                                : PTStyles::defaultControlGradient();
        painter.fillPath(body, gradient.over(bezel));
    }

}

void PTToolbarSegmentedControlCell::drawPlatformBezel(QPainter& painter, const QRectF& frame,
                                                      const PTToolbarSegmentedControl& control)
{
    QStyleOptionButton option;
    option.initFrom(&control);
    option.rect = frame.toRect();
    // The whole control is drawn raised first, and the selected segment is then redrawn sunken,
    // clipped to its own rect.
    option.state |= QStyle::State_Raised;
    control.style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, &control);
    drawOverlayingTextures(painter, frame, control);
    for (int i = 0; i < control.segmentCount(); ++i) {
        const QRectF segment = control.rectForSegment(i);
        if (i == control.selectedSegment()) {
            painter.save();
            painter.setClipRect(segment);
            option.state = (option.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
            control.style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, &control);
            // The selected label is white: in the light theme the style's pressed bezel is too pale to carry it.
            if (!PTThemeIsAppearance(PTAppearanceDark) &&
                control.trackingMode() == PTToolbarSegmentedControl::SelectOne)
                painter.fillRect(segment.adjusted(0, 1, 0, -1), PTStyles::toolbarIconTemplateColor());
            painter.restore();
        }
        drawSegment(painter, i, frame.height() - 5, control);
        if (i > 0)
            painter.fillRect(QRectF(segment.x() - 1, frame.y() + 3, 1, frame.height() - 6), control.strokeColor());
    }
}

PTToolbarSegmentedControlCell::SegmentLook
PTToolbarSegmentedControlCell::lookForSegment(const PTToolbarSegmentedControl& control, int segment) const
{
    // A selected segment in Momentary mode keeps the unselected look.
    const bool selectedLook = segment == control.selectedSegment() &&
                              control.trackingMode() != PTToolbarSegmentedControl::Momentary;
    const bool key = control.isKey();
    SegmentLook look;
    // A window in the back dims its labels and icons as a disabled control does.
    if (selectedLook)
        look.textColor = Qt::white;
    else if ((!key || !control.isEnabled()) && !control.confirmationStyle())
        look.textColor = QColor(0xB2, 0xB2, 0xB2);
    // Icons drop to half alpha in a back window or a disabled control.
    look.iconAlpha = key && control.isEnabled() ? 1.0 : 0.5;
    // The menu arrow shows only on the hovered segment in the key window, and only when that
    // segment has a menu.
    look.drawsArrow = segment == control.hoverSegment() && key && control.menu(segment);
    if (control.confirmationStyle() || selectedLook || PTThemeIsAppearance(PTAppearanceDark))
        look.arrowColor = QColor::fromRgbF(1, 1, 1, 0.85f);
    else
        look.arrowColor = QColor(0x73, 0x73, 0x73);
    return look;
}

// Draws one segment's icon, label and arrow within the segment's rect, using h as the height for
// vertical placement.
void PTToolbarSegmentedControlCell::drawSegment(QPainter& painter, int segment, qreal h,
                                                const PTToolbarSegmentedControl& control)
{
    const QRectF s = control.rectForSegment(segment);
    const SegmentLook look = lookForSegment(control, segment);
    // Without a styled label the segment shows its plain label.
    PTStyledLabel plain;
    const PTStyledLabel* styled = control.attributedLabelForSegment(segment);
    if (!styled) {
        plain.append(control.label(segment), PTStyles::systemFont(12), control.palette().color(QPalette::ButtonText));
        styled = &plain;
    }

    const QImage image = control.image(segment);
    const qreal padding = control.labelPadding();
    if (!image.isNull()) {
        // A segment with an icon and no label centres the icon when autoCentersLabel is on;
        // otherwise the icon sits at the label padding.
        const qreal x = control.autoCentersLabel() && styled->isEmpty() ? s.x() + s.width() / 2 - IconSize / 2
                                                                        : s.x() + padding;
        // The icon rect is snapped to whole pixels, which keeps a 12-pixel icon from blurring.
        const QRectF iconRect = QRectF(x, h / 2 - 4, IconSize, IconSize).toAlignedRect();
        differentStuff::drawProportionallyInRect(painter, image, iconRect, QSizeF(IconSize, IconSize),
                                                 look.iconAlpha);
    }

    if (!styled->isEmpty()) {
        QRectF text = s.adjusted(padding, 0, -padding, 0);
        const qreal centred = s.x() + s.width() / 2 - styled->width() / 2;
        const qreal iconRoom = control.iconSpacing() + IconSize;
        // The text moves right past the icon unless centring is on and the padded start plus the
        // icon room still falls left of the centred position. With a segment at x 1 that is 80
        // wide, padding 8, a label 30 wide and an icon room of 16, 9 + 16 = 25 is less than 26, so
        // the text is not moved.
        if (!image.isNull() && !(control.autoCentersLabel() && text.x() + iconRoom < centred))
            text.setLeft(text.left() + iconRoom);
        styled->draw(painter, text.x(), h / 2 + styled->height() / 2 - 2, text.width(), look.textColor,
                     control.labelElideMode());
    }

    if (look.drawsArrow) {
        painter.save();
        // The 14 by 8 triangle is scaled to 7 by 4 and placed 10 from the segment's right edge.
        painter.translate(s.x() + s.width() - 10, h - 4.5);
        painter.scale(0.5, 0.5);
        QPainterPath arrow;
        arrow.moveTo(0, 0);
        arrow.lineTo(7, 8);
        arrow.lineTo(14, 0);
        arrow.closeSubpath();
        painter.fillPath(arrow, look.arrowColor);
        painter.restore();
    }
}

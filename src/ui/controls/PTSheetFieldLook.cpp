/*
 * Holds the corner radii, label padding, stroke colour and mark state of a sheet text field, and
 * paints the field's body. The owning widget calls updateAppearance to push theme colours into its
 * palette, drawingRectForBounds to place the text, and draw before the text itself is painted.
 */
#include "ui/controls/PTSheetFieldLook.h"

#include "ui/theme/PTStyles.h"

#include "foundation/MCAdditions.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace {

// Scales the disabled text colour's alpha, and is also the painter opacity for a disabled field's
// focused fill and stroke.
constexpr qreal DisabledAlpha = 0.6;

} // namespace

PTSheetFieldLook::PTSheetFieldLook() : strokeColor(PTStyles::defaultControlFieldStrokeColor())
{
    setBorderRadius(PTStyles::defaultControlBorderRadius());
}

void PTSheetFieldLook::setBorderRadius(qreal radius)
{
    // borderRadius records the shared value; a later per-corner change leaves it as it was.
    borderRadius = topLeftBorderRadius = topRightBorderRadius = bottomLeftBorderRadius = bottomRightBorderRadius = radius;
}

void PTSheetFieldLook::updateAppearance(QPalette& palette)
{
    strokeColor = PTStyles::defaultControlFieldStrokeColor();
    QColor text = PTStyles::defaultControlTextColor();
    palette.setColor(QPalette::Active, QPalette::Text, text);
    palette.setColor(QPalette::Inactive, QPalette::Text, text);
    // For example, an opaque text colour becomes alpha 0.6 for disabled text.
    text.setAlphaF(text.alphaF() * DisabledAlpha);
    palette.setColor(QPalette::Disabled, QPalette::Text, text);
    // A transparent base keeps the line edit from covering the body that draw paints beneath it.
    palette.setColor(QPalette::Base, Qt::transparent);
}

QRectF PTSheetFieldLook::drawingRectForBounds(const QRectF& bounds) const
{
    // This is a fixed strip 17 high and 5 from the top, starting 2 left of the label padding. With
    // padding 7 and a width of 100, it runs from x 5 with a width of 93.
    return QRectF(labelPadding - 2, 5, bounds.width() - labelPadding, 17);
}

void PTSheetFieldLook::draw(QPainter& painter, const QRectF& frame, bool editing, bool enabled) const
{
    const QRectF body(frame.x(), frame.y(), frame.width(), frame.height() - 1);
    const QPainterPath path = MCAdditions::bezierPathWithRoundRect(
        body, topLeftBorderRadius, topRightBorderRadius, bottomLeftBorderRadius, bottomRightBorderRadius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, PTStyles::defaultControlFieldColor());
    // Opacity drops only after the base fill, so the body keeps its full colour and only the
    // focused fill and the stroke fade.
    if (!enabled)
        painter.setOpacity(DisabledAlpha);
    if (editing)
        painter.fillPath(path, PTStyles::defaultControlFocusedBackgroundColor());
    const QColor stroke = marked ? MarkColor : editing ? PTStyles::defaultControlFocusedStrokeColor() : strokeColor;
    // An invalid colour, such as a default QColor given as the stroke, draws no stroke at all.
    if (stroke.isValid()) {
        painter.setPen(QPen(stroke, marked ? 2 : 1));
        MCAdditions::strokeInside(painter, path);
    }
    painter.restore();
}

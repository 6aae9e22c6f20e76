#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QPalette;

// The look shared by the sheet's text fields: a filled rounded body whose four corners may differ, an inner
// stroke, and the text inset by the label padding. Colours come from the palette of the current theme.
class PTSheetFieldLook {
public:
    PTSheetFieldLook();

    // What setBorderRadius gave all four corners.
    qreal borderRadius = 0;
    qreal topLeftBorderRadius = 0;
    qreal topRightBorderRadius = 0;
    qreal bottomLeftBorderRadius = 0;
    qreal bottomRightBorderRadius = 0;
    qreal labelPadding = 7;
    QColor strokeColor;
    // The text cannot be used: the stroke is drawn in MarkColor, thicker, editing or not.
    bool marked = false;
    static inline const QColor MarkColor = QColor(0xE0, 0x3E, 0x3E);

    void setBorderRadius(qreal radius);
    // Takes the theme's stroke, and the theme's text colour into the palette (at 60 % when disabled).
    void updateAppearance(QPalette& palette);
    // Where the text goes within the bounds.
    QRectF drawingRectForBounds(const QRectF& bounds) const;
    // The body one point shorter than the frame; editing fills and strokes it in the focused colours, and a
    // disabled field draws its stroke at 60 %. A marked field's stroke shows the mark instead.
    void draw(QPainter& painter, const QRectF& frame, bool editing, bool enabled) const;
};

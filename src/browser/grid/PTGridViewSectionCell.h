#pragma once

#include "browser/grid/PTGridViewCell.h"

#include <QColor>

// The body of a section header: a translucent bar over a blurred, saturated copy of what scrolls beneath it, with
// a hairline at top and bottom. The bar is the cached drawing; the backdrop is drawn afresh under it at each
// paint. It takes every click, so a click on a header never reaches the grid's selection.
class PTGridViewSectionCell : public PTGridViewCell {
public:
    explicit PTGridViewSectionCell(QString reuseIdentifier);

    bool mouseDown(QMouseEvent* event, const QPointF& point) override;
    void drawStateDidUpdate() override;
    void drawCellInRect(QPainter& painter, const QRectF& rect) override;
    bool wantsBackdrop() const override { return true; }
    // The content blurred and saturated, stretched so its middle covers the rect.
    void drawBackdrop(QPainter& painter, const QRectF& rect, const QImage& content) override;

    // The bar's colours for the drawing state's appearance.
    // The number of items in the section, as the grid gives it.
    qint64 count() const { return itemCount(); }
    void setCount(qint64 count) { setItemCount(count); }
    QColor backgroundColor() const { return backgroundColor_; }
    QColor borderColor() const { return borderColor_; }
    qreal saturation() const { return saturation_; }

protected:
    // Redraws the cell and asks the grid for a paint of it.
    void redisplay();

private:
    void applyAppearance();

    QColor backgroundColor_;
    QColor borderColor_;
    qreal saturation_ = 0;
};

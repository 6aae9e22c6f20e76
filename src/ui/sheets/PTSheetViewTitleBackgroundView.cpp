/*
 * Paints the sheet's title band, either as a plain rectangle or as a path with rounded corners,
 * and adds an optional faint bottom line. The stack it inherits lays out the title fields.
 */
#include "ui/sheets/PTSheetViewTitleBackgroundView.h"

#include "ui/theme/PTStyles.h"
#include "ui/views/PTWindowMoveDrag.h"

#include "foundation/ColorPrivate.h"
#include "foundation/MCAdditions.h"

#include <QPainter>

PTSheetViewTitleBackgroundView::PTSheetViewTitleBackgroundView(QWidget* parent) : PTStackView(parent)
{
    setAccessibleName(QStringLiteral("Title bar"));
    // The drag helper is attached to the band so that dragging the band moves the window.
    new PTWindowMoveDrag(this);
}

void PTSheetViewTitleBackgroundView::setWantsSeperator(bool wants)
{
    wantsSeperator_ = wants;
    update();
}

void PTSheetViewTitleBackgroundView::setWantsRoundedCorners(bool wants)
{
    wantsRoundedCorners_ = wants;
    update();
}

void PTSheetViewTitleBackgroundView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = PTStyles::titleBarHeaderColor();
    if (wantsRoundedCorners_)
        painter.fillPath(MCAdditions::bezierPathWithRoundRect(QRectF(rect()), 5, 5, 0, 0), colour);
    else
        painter.fillRect(rect(), colour);
    // A one-pixel line along the bottom edge at 10% opacity.
    if (wantsSeperator_)
        painter.fillRect(QRect(0, height() - 1, width(), 1), PTColorFromHEX(0x888888, 0.1));
}

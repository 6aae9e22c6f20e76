/*
 * Paints only a fill of the whole widget in the sidebar colour, read from PTStyles at each paint,
 * so a repaint shows the current theme.
 */
#include "ui/views/PTPanelBackgroundView.h"

#include "ui/theme/PTStyles.h"

#include <QPainter>

PTPanelBackgroundView::PTPanelBackgroundView(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Panel background"));
}

void PTPanelBackgroundView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), PTStyles::sidebarBackgroundColor());
}

/*
 * Draws a row of equally wide tabs and tracks which one is selected. Every selection, whether from
 * a click or a call, goes through setSelectedIndex, which lets the delegate swap the index, clamps
 * a bad one to -1, repaints, and only on a real change tells the delegate and then emits
 * didSelectIndex.
 */
#include "ui/sheets/PTSheetTabView.h"

#include "ui/sheets/PTSheetTabViewDelegate.h"

#include "foundation/ColorPrivate.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

PTSheetTabView::PTSheetTabView(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Tabs"));
}

void PTSheetTabView::addTabWithTitle(const QString& title)
{
    titles_.append(title);
    update();
}

void PTSheetTabView::removeTabAtIndex(int index)
{
    if (index < 0 || index >= titles_.size())
        return;
    titles_.removeAt(index);
    update();
}

void PTSheetTabView::setSelectedIndex(int index)
{
    // The delegate may redirect the choice before it is checked. For example, with three tabs a
    // delegate answer of 5 ends up as -1, which selects no tab.
    if (delegate_)
        index = delegate_->willSelectIndex(this, index);
    if (index < 0 || index >= count())
        index = -1;
    const int previous = std::exchange(selectedIndex_, index);
    // The strip repaints even when the index is unchanged; the delegate and listeners are told
    // only when it changed.
    update();
    if (index == previous)
        return;
    if (delegate_)
        delegate_->didSelectIndex(this, index);
    Q_EMIT didSelectIndex(index);
}

QRect PTSheetTabView::rectOfTabAtIndex(int index) const
{
    if (titles_.isEmpty())
        return QRect();
    // With a 100-pixel strip and three tabs, each tab is ceil(33.3) = 34 wide, so tab 2 starts at
    // x 68. The index is not range-checked here.
    const int width = static_cast<int>(std::ceil(this->width() / double(titles_.size())));
    return QRect(index * width, 0, width, height());
}

void PTSheetTabView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    int hit = -1;
    // The first tab that contains the point wins; a point in no tab passes -1, which clears the
    // selection.
    for (int i = 0; i < count() && hit < 0; ++i)
        if (rectOfTabAtIndex(i).contains(at))
            hit = i;
    setSelectedIndex(hit);
}

void PTSheetTabView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    if (titles_.isEmpty())
        return;
    QPainter painter(this);
    QFont normal;
    normal.setPixelSize(13);
    QFont selected = normal;
    selected.setBold(true);
    const QColor text = PTColorFromHEX(0x465860, 1.0);
    const QColor line = PTColorFromHEX(0xD9DDE0, 1.0);
    for (int i = 0; i < count(); ++i) {
        const QRect r = rectOfTabAtIndex(i);
        const bool isSelected = i == selectedIndex_;
        // Only unselected tabs get the white fill and the bottom line, so the selected tab shows
        // the background behind the strip.
        if (!isSelected) {
            painter.fillRect(r, Qt::white);
            painter.fillRect(QRect(r.x(), height() - 1, r.width(), 1), line);
        }
        painter.setFont(isSelected ? selected : normal);
        painter.setPen(isSelected ? text : PTColorFromHEX(0x465860, 0.5));
        painter.drawText(r, Qt::AlignCenter, titles_[i]);
        // Each divider sits one pixel left of its tab, in the last column of the tab before it,
        // and is drawn after that tab's text.
        if (i > 0)
            painter.fillRect(QRect(r.x() - 1, 0, 1, height()), line);
    }
}

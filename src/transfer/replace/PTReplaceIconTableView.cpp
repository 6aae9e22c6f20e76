/*
 * Shows rows of one fixed height in a scroll area, with a widget only for the rows now in view.
 * Reloading, resizing and scrolling all end in layoutRows, which takes the visible range from the
 * scroll bar value and the viewport height, hands rows that left it back through release_ and asks
 * make_ for rows that entered it. shown_ maps each row index to its view.
 */
#include "transfer/replace/PTReplaceIconTableView.h"

#include <QScrollBar>

#include <algorithm>
#include <limits>

PTReplaceIconTableView::PTReplaceIconTableView(int rowHeight, MakeRow make, ReleaseRow release, QWidget* parent)
    : QAbstractScrollArea(parent), rowHeight_(rowHeight), make_(std::move(make)), release_(std::move(release))
{
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(rowHeight_ / 5);
}

void PTReplaceIconTableView::reloadData(qsizetype numberOfRows)
{
    // Every view goes back through release_ before rows_ changes, so the callback still sees the
    // old indices.
    while (!shown_.empty())
        releaseRow(shown_.begin());
    rows_ = numberOfRows;
    verticalScrollBar()->setValue(0);
    updateScrollRange();
    layoutRows();
}

std::pair<qsizetype, qsizetype> PTReplaceIconTableView::rowsInView() const
{
    const qint64 top = verticalScrollBar()->value();
    const qint64 bottom = top + std::max(viewport()->height(), 1) - 1;
    // With value 250, viewport 300 and row height 100, bottom is 549 and the rows are 2 to 5; with
    // no rows, last is -1 and falls below first.
    return {qsizetype(top / rowHeight_), std::min(qsizetype(bottom / rowHeight_), rows_ - 1)};
}

QWidget* PTReplaceIconTableView::viewForRow(qsizetype row) const
{
    const auto shown = shown_.find(row);
    return shown == shown_.end() ? nullptr : shown->second;
}

void PTReplaceIconTableView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutRows();
}

void PTReplaceIconTableView::scrollContentsBy(int, int)
{
    layoutRows();
}

void PTReplaceIconTableView::updateScrollRange()
{
    const qint64 height = qint64(rows_) * rowHeight_;
    // Clamped because the scroll bar takes an int; zero when every row fits in the viewport.
    const qint64 range = std::clamp<qint64>(height - viewport()->height(), 0, std::numeric_limits<int>::max());
    verticalScrollBar()->setRange(0, int(range));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void PTReplaceIconTableView::layoutRows()
{
    const auto [first, last] = rowsInView();
    for (auto row = shown_.begin(); row != shown_.end();) {
        if (row->first < first || row->first > last)
            releaseRow(row++);
        else
            ++row;
    }
    const qint64 top = verticalScrollBar()->value();
    for (qsizetype row = first; row <= last; ++row) {
        QWidget*& view = shown_[row];
        if (!view) {
            view = make_(row);
            view->setParent(viewport());
        }
        // Row 3 with a scroll value of 250 is placed at y 50.
        view->setGeometry(0, int(qint64(row) * rowHeight_ - top), viewport()->width(), rowHeight_);
        view->show();
    }
}

void PTReplaceIconTableView::releaseRow(std::map<qsizetype, QWidget*>::iterator row)
{
    const qsizetype index = row->first;
    row->second->hide();
    shown_.erase(row);
    release_(index);
}

#pragma once

#include <QAbstractScrollArea>

#include <functional>
#include <map>
#include <utility>

// The list of the replace sheet: rows of one height of which only those in view exist. A row's view is asked for
// as the row scrolls in and handed back as it scrolls out, so a list of any length costs what it shows.
class PTReplaceIconTableView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Makes the view of the row; the list places it in its viewport.
    using MakeRow = std::function<QWidget*(qsizetype row)>;
    // The row's view has left the view (hidden, not yet deleted); its maker lets go of it.
    using ReleaseRow = std::function<void(qsizetype row)>;

    PTReplaceIconTableView(int rowHeight, MakeRow make, ReleaseRow release, QWidget* parent = nullptr);

    int rowHeight() const { return rowHeight_; }
    qsizetype numberOfRows() const { return rows_; }
    // Lets go of every row made and shows the count anew from the top.
    void reloadData(qsizetype numberOfRows);
    // The rows with a view now, first and last; first > last when there are none.
    std::pair<qsizetype, qsizetype> rowsInView() const;
    // The view of a row in view; null for any other.
    QWidget* viewForRow(qsizetype row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollRange();
    // Makes the rows that came into view, lets go of those that left, and places the rest.
    void layoutRows();
    void releaseRow(std::map<qsizetype, QWidget*>::iterator row);

    int rowHeight_;
    qsizetype rows_ = 0;
    MakeRow make_;
    ReleaseRow release_;
    std::map<qsizetype, QWidget*> shown_;
};

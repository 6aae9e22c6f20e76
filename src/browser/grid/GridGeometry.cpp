/*
 * Lays out a sectioned grid as plain numbers and answers where its parts are, with no widget
 * involved. reload turns per-section counts into each section's size and first grid index and
 * clears the frame tables. updateFrames then derives the columns, the spacing, each section's
 * frame and first-row y, and running maxima of section bottoms, all from the metrics and the
 * placement width. Queries binary-search these per-section and per-column tables with firstWhere,
 * then finish with row and column arithmetic through cellFrame, so frame queries need an
 * updateFrames after each reload.
 */
#include "browser/grid/GridGeometry.h"

#include "foundation/Rounding.h"

#include <algorithm>
#include <cmath>

namespace {

// The first i in [lo, hi) for which a monotone predicate holds; hi when none does.
template <typename Predicate>
qint64 firstWhere(qint64 lo, qint64 hi, Predicate holds)
{
    // The predicate must be false up to some i and true from there on. Example: with lo 0, hi 5
    // and holds(i) meaning i >= 3, mid 2 fails so lo becomes 3, mid 4 holds so hi becomes 4, mid 3
    // holds so hi becomes 3, and 3 is returned.
    while (lo < hi) {
        // Halving the distance rather than the sum keeps lo + hi from overflowing on large
        // indexes.
        const qint64 mid = lo + (hi - lo) / 2;
        if (holds(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Each value raised to the largest before it, so that a search over a section's far edge stays monotone where
// rounding leaves an empty section a little above the end of the one before.
void keepRising(std::vector<qreal>& values)
{
    // Example: bottoms {10, 40, 39, 60} become {10, 40, 40, 60}, so a search for the first value
    // above 39.5 lands on the second section and not on the third.
    for (size_t i = 1; i < values.size(); ++i)
        values[i] = std::max(values[i], values[i - 1]);
}

} // namespace

void GridGeometry::reload(const std::vector<qint64>& counts)
{
    // The tables are rebuilt from scratch, so the number of counts passed in becomes the number of
    // sections.
    itemsInSection_.clear();
    sectionRanges_.clear();
    numberOfItems_ = 0;
    for (qint64 count : counts) {
        // Example: counts {3, -2, 4} give sizes {3, 0, 4}, ranges {0,3}, {3,0} and {3,4}, and 7
        // items in all; an empty section shares its start with the section after it.
        itemsInSection_.push_back(std::max<qint64>(count, 0));
        sectionRanges_.push_back({numberOfItems_, itemsInSection_.back()});
        numberOfItems_ += itemsInSection_.back();
    }
    // The frames of other counts answer nothing until the next frame update.
    clearFrames();
}

qint64 GridGeometry::numberOfItemsInSection(qint64 section) const
{
    // An out-of-range section answers 0 rather than failing.
    return validSection(section) ? itemsInSection_[static_cast<size_t>(section)] : 0;
}

qint64 GridGeometry::columnsForWidth(qreal width, const Metrics& metrics)
{
    const qreal margin = metrics.itemMargin;
    const qreal itemWidth = metrics.itemSize.width();
    // Written as a negated comparison so that a NaN width also falls back to one column.
    if (!(itemWidth >= 1))
        return 1;
    // Example: width 500, margin 15 and items 50 wide give (500 - 30) / 65 = 7.23, so 7 columns.
    // The division runs in float, so a result just under a whole number can lose a column.
    const float columns = std::floor(static_cast<float>((width - 2 * margin) / (margin + itemWidth)));
    // An infinite or NaN quotient, or fewer than one column, gives 1.
    return std::isfinite(columns) && columns >= 1 ? static_cast<qint64>(columns) : 1;
}

qint64 GridGeometry::numberOfRowsForItems(qint64 count) const
{
    // Before any frame update columns_ is 0; it is treated as one column so the division stays
    // defined.
    const qint64 columns = std::max<qint64>(columns_, 1);
    // Ceiling division with a floor of one row, so an empty section still takes a row. Example: 7
    // items in 3 columns give (7 + 2) / 3 = 3 rows.
    return std::max<qint64>(1, (count + columns - 1) / columns);
}

qint64 GridGeometry::rowsInSection(qint64 section) const
{
    // There is no bounds check, so the section must be valid.
    return numberOfRowsForItems(itemsInSection_[static_cast<size_t>(section)]);
}

void GridGeometry::clearFrames()
{
    sectionFrames_.clear();
    sectionFirstRow_.clear();
    columnLeft_.clear();
    sectionRowsOrigin_.clear();
    sectionBottomMax_.clear();
    sectionItemsBottom_.clear();
    columns_ = 0;
    numberOfRows_ = 0;
}

void GridGeometry::updateFrames(const Metrics& metrics, const Placement& placement)
{
    // The metrics are stored before the loop below because cellFrame reads metrics_ while the
    // sections are being placed.
    metrics_ = metrics;
    clearFrames();
    // With no items the frame tables stay empty and columns_ stays 0, so the index and point
    // queries answer nothing, and the proposed frame is simply what is visible.
    if (numberOfItems_ == 0) {
        proposedFrame_ = placement.visibleRect;
        return;
    }

    const qreal width = placement.frame.width();
    const qreal margin = metrics.itemMargin;
    const qreal w = metrics.itemSize.width();
    const qreal h = metrics.itemSize.height();
    columns_ = columnsForWidth(width, metrics);
    // A single column is centred; more columns start at the outer margin.
    firstX_ = columns_ == 1 ? width / 2 - w / 2 : margin;
    // The width left after the margins and the items is shared among the gaps between columns,
    // with at least one gap as divisor. Example: width 500, margin 15 and 7 items 50 wide give
    // (500 - 30 - 350) / 6 = 20, so a column step of 70.
    qreal spacing = (width - 2 * margin - static_cast<qreal>(columns_) * w) / static_cast<qreal>(std::max<qint64>(columns_ - 1, 1));
    for (qint64 section = 0; section < numberOfSections(); ++section)
        numberOfRows_ += rowsInSection(section);
    // numberOfRows_ counts one row for each empty section too, so a single row means one non-empty
    // section that fits within a row.
    if (numberOfRows_ == 1)
        spacing = margin; // one row is packed from the left
    columnStep_ = w + spacing;
    for (qint64 column = 0; column < columns_; ++column)
        columnLeft_.push_back(std::round(firstX_ + static_cast<qreal>(column) * columnStep_));
    // Rounded sizes pair with the rounded edges in the row and column searches.
    itemWidth_ = std::round(w);
    itemHeight_ = std::round(h);

    qreal y = placement.topMargin;
    qint64 globalRow = 0;
    qreal lastBottom = y;
    const qreal right = std::ceil(width);
    for (qint64 section = 0; section < numberOfSections(); ++section) {
        const qint64 count = itemsInSection_[static_cast<size_t>(section)];
        const qreal top = y;
        // Only a non-empty section gets header space, and only when headers are displayed.
        const qreal itemsTop = count > 0 && metrics.displaySectionHeaders ? y + metrics.sectionHeaderHeight : y;
        // The first row sits one margin below the header, or below the section's top when there is
        // no header.
        sectionRowsOrigin_.push_back(itemsTop + margin);
        sectionFirstRow_.push_back(globalRow);
        globalRow += rowsInSection(section);
        if (count > 0) {
            // The section ends at its last item's rounded frame, and the next section starts one
            // margin below it.
            lastBottom = cellFrame(section, count - 1).bottom();
            y = lastBottom + margin;
            // The frame spans the full width, from the floored top through the header and rows to
            // the ceiled bottom margin.
            sectionFrames_.emplace_back(0, std::floor(top), right, std::ceil(y) - std::floor(top));
            sectionItemsBottom_.push_back(lastBottom);
        } else {
            // An empty section is a zero-height frame at the current y and leaves y unchanged, so
            // it sits where the next section starts.
            sectionFrames_.emplace_back(0, std::floor(y), right, 0);
            sectionItemsBottom_.push_back(y);
        }
    }
    // The running maxima are taken only after every section is placed, since each one depends on
    // the values before it.
    keepRising(sectionItemsBottom_);
    for (const QRectF& frame : sectionFrames_)
        sectionBottomMax_.push_back(frame.bottom());
    keepRising(sectionBottomMax_);

    proposedFrame_ = placement.frame;
    // The height runs to the last non-empty section's bottom, plus one margin and the bottom
    // margin.
    proposedFrame_.setHeight(lastBottom + margin + placement.bottomMargin);
}

QSizeF GridGeometry::documentSize(const QSizeF& viewport) const
{
    // The document is never shorter than the viewport; the viewport height passes through float on
    // the way.
    return {viewport.width(), std::max<qreal>(proposedFrame_.height(), static_cast<float>(viewport.height()))};
}

qint64 GridGeometry::sectionOfIndex(qint64 gridIndex) const
{
    // The last section starting at or before the index; empty sections before it share its start.
    const qint64 sections = numberOfSections();
    // Searches for the first section starting after the index and steps back one. Example: with
    // ranges {0,3}, {3,0} and {3,4}, index 3 finds no location above 3, so the search gives 3 and
    // the answer is section 2, skipping the empty section 1.
    return firstWhere(0, sections, [&](qint64 s) { return sectionRanges_[static_cast<size_t>(s)].location > gridIndex; }) - 1;
}

QRectF GridGeometry::cellFrame(qint64 section, qint64 index) const
{
    const qreal h = metrics_.itemSize.height();
    // Row and column inside the section; columns_ must be nonzero, which a frame update with items
    // guarantees.
    const qint64 row = index / columns_;
    const qint64 column = index % columns_;
    return PTRoundRect(QRectF(firstX_ + static_cast<qreal>(column) * columnStep_,
                              sectionRowsOrigin_[static_cast<size_t>(section)] + static_cast<qreal>(row) * (h + metrics_.itemMargin),
                              metrics_.itemSize.width(), h));
}

QRectF GridGeometry::rectForItemAtIndex(qint64 gridIndex) const
{
    // columns_ is 0 between a reload and the next frame update, when cellFrame would divide by
    // zero.
    if (!validIndex(gridIndex) || columns_ == 0)
        return QRectF();
    const qint64 section = sectionOfIndex(gridIndex);
    return cellFrame(section, gridIndex - sectionRanges_[static_cast<size_t>(section)].location);
}

qint64 GridGeometry::sectionForItemAtIndex(qint64 gridIndex) const
{
    return validIndex(gridIndex) ? sectionOfIndex(gridIndex) : kGridNotFound;
}

qint64 GridGeometry::sectionIndexForItemAtIndex(qint64 gridIndex) const
{
    // The offset of the index from its section's first grid index is its index within the section.
    return validIndex(gridIndex) ? gridIndex - sectionRanges_[static_cast<size_t>(sectionOfIndex(gridIndex))].location
                                 : kGridNotFound;
}

qint64 GridGeometry::columnForItemAtIndex(qint64 gridIndex) const
{
    return validIndex(gridIndex) && columns_ > 0 ? sectionIndexForItemAtIndex(gridIndex) % columns_ : kGridNotFound;
}

qint64 GridGeometry::rowForItemAtIndex(qint64 gridIndex) const
{
    if (!validIndex(gridIndex) || columns_ == 0)
        return kGridNotFound;
    const qint64 section = sectionOfIndex(gridIndex);
    const qint64 index = gridIndex - sectionRanges_[static_cast<size_t>(section)].location;
    // The section's first global row plus the row within the section.
    return sectionFirstRow_[static_cast<size_t>(section)] + index / columns_;
}

qint64 GridGeometry::gridIndexAt(qint64 column, qint64 row) const
{
    if (column < 0 || column >= columns_ || row < 0 || row >= numberOfRows_)
        return kGridNotFound;
    // The last section whose first row is at or before the row. Because empty sections take a row
    // of their own, a row that belongs to one lands there.
    const qint64 section =
        firstWhere(0, numberOfSections(), [&](qint64 s) { return sectionFirstRow_[static_cast<size_t>(s)] > row; }) - 1;
    // An empty section's row gives an index of at least 0 against a length of 0, so it answers
    // kGridNotFound below.
    const qint64 index = (row - sectionFirstRow_[static_cast<size_t>(section)]) * columns_ + column;
    const GridRange items = sectionRanges_[static_cast<size_t>(section)];
    // Slots past the end of a short last row hold no item.
    return index < items.length ? items.location + index : kGridNotFound;
}

GridIndexPath GridGeometry::indexPathForIndex(qint64 gridIndex) const
{
    if (!validIndex(gridIndex))
        return {};
    const qint64 section = sectionOfIndex(gridIndex);
    return {section, gridIndex - sectionRanges_[static_cast<size_t>(section)].location};
}

qint64 GridGeometry::indexForIndexPath(const GridIndexPath& path) const
{
    // Both the section and the index within it are checked against the counts before the start is
    // added.
    if (!validSection(path.section) || path.index < 0 || path.index >= numberOfItemsInSection(path.section))
        return kGridNotFound;
    return sectionRanges_[static_cast<size_t>(path.section)].location + path.index;
}

QRectF GridGeometry::sectionFrame(qint64 section) const
{
    return section >= 0 && section < static_cast<qint64>(sectionFrames_.size()) ? sectionFrames_[static_cast<size_t>(section)]
                                                                                : QRectF();
}

QRectF GridGeometry::rectForSectionHeader(qint64 section) const
{
    const QRectF frame = sectionFrame(section);
    // The header is the top strip of the section frame, as tall as the metrics give, and as wide
    // as the section.
    return {frame.x(), frame.y(), frame.width(), metrics_.sectionHeaderHeight};
}

GridRange GridGeometry::rangeOfIndexesInSection(qint64 section) const
{
    return section >= 0 && section < static_cast<qint64>(sectionRanges_.size()) ? sectionRanges_[static_cast<size_t>(section)]
                                                                                : GridRange();
}

bool GridGeometry::intersects(const QRectF& a, const QRectF& b)
{
    // Strict comparisons: rectangles that only share an edge do not meet.
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

bool GridGeometry::contains(const QRectF& rect, const QPointF& point)
{
    // A point on the right or bottom edge lies outside, so two neighbouring cells never both hold
    // it.
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

qreal GridGeometry::rowTop(qint64 section, qint64 row) const
{
    const qreal h = metrics_.itemSize.height();
    // Rounded the same way as the item frames, so row tops agree with cellFrame.
    return std::round(sectionRowsOrigin_[static_cast<size_t>(section)] + static_cast<qreal>(row) * (h + metrics_.itemMargin));
}

std::pair<qint64, qint64> GridGeometry::columnsBetween(qreal left, qreal right) const
{
    // Finds the first column whose right edge passes left, then the first one from there whose
    // left edge reaches right. Example: lefts {15, 85, 155}, width 50, span [60, 160): 65 > 60
    // gives 0, and no left reaches 160, so columns 0 to 2.
    const qint64 first = firstWhere(0, columns_, [&](qint64 c) { return columnLeft_[static_cast<size_t>(c)] + itemWidth_ > left; });
    const qint64 end = firstWhere(first, columns_, [&](qint64 c) { return columnLeft_[static_cast<size_t>(c)] >= right; });
    return {first, end};
}

std::pair<qint64, qint64> GridGeometry::rowsBetween(qint64 section, qreal top, qreal bottom) const
{
    const qint64 rows = rowsInSection(section);
    // The same two searches as for the columns, over the section's row tops.
    const qint64 first = firstWhere(0, rows, [&](qint64 r) { return rowTop(section, r) + itemHeight_ > top; });
    const qint64 end = firstWhere(first, rows, [&](qint64 r) { return rowTop(section, r) >= bottom; });
    return {first, end};
}

GridRange GridGeometry::rangeOfSectionsInRect(const QRectF& rect) const
{
    const auto sections = static_cast<qint64>(sectionFrames_.size());
    // A rect wholly left of the grid, or ending at or before x 0, meets no section; every section
    // frame shares the same right edge.
    if (sections == 0 || !(rect.left() < sectionFrames_[0].right() && 0 < rect.right()))
        return {};
    const auto frame = [&](qint64 s) -> const QRectF& { return sectionFrames_[static_cast<size_t>(s)]; };
    // The running maximum keeps this search monotone even when an empty section sits a pixel above
    // the end of the one before it.
    const qint64 first = firstWhere(0, sections, [&](qint64 s) { return sectionBottomMax_[static_cast<size_t>(s)] > rect.top(); });
    // A rect below every section, or one that only reaches a section without crossing into it,
    // gives nothing.
    if (first == sections || !intersects(frame(first), rect))
        return {};
    // The last section starting above the rect's bottom; the loop below steps back over sections
    // at the boundary that the rect only touches.
    qint64 last = firstWhere(first, sections, [&](qint64 s) { return frame(s).top() >= rect.bottom(); }) - 1;
    while (last > first && !intersects(frame(last), rect))
        --last;
    return {first, last - first + 1};
}

GridRange GridGeometry::rangeOfItemsInRect(const QRectF& rect) const
{
    const GridRange sections = rangeOfSectionsInRect(rect);
    const auto [firstColumn, endColumn] = columnsBetween(rect.left(), rect.right());
    // No section or no column overlapping means no item can meet the rect.
    if (sections.length == 0 || firstColumn == endColumn)
        return {};
    qint64 first = kGridNotFound;
    // Scans rows in grid order for the first item in the first overlapping column, moving on to
    // the next section when the rows here end too soon.
    for (qint64 section = sections.location; section < sections.end() && first == kGridNotFound; ++section) {
        const GridRange items = sectionRanges_[static_cast<size_t>(section)];
        const auto [firstRow, endRow] = rowsBetween(section, rect.top(), rect.bottom());
        // Only a section's last row can be short; a row without an item in the first column goes on to the next.
        for (qint64 row = firstRow; row < endRow && items.length > 0; ++row) {
            // The slot exists only when it lies within the section's item count.
            if (row * columns_ + firstColumn < items.length) {
                first = items.location + row * columns_ + firstColumn;
                break;
            }
        }
    }
    if (first == kGridNotFound)
        return {};
    // The run cannot go past the last item of the last overlapping section.
    const qint64 end = sectionRanges_[static_cast<size_t>(sections.end() - 1)].end();
    qint64 last = first;
    // Extends item by item while the next frame still meets the rect. Example: 3 columns with the
    // rect covering only column 1 gives first 1, and item 2 misses, so the run is 1 long even if
    // later rows meet the rect.
    while (last + 1 < end && intersects(rectForItemAtIndex(last + 1), rect))
        ++last;
    return {first, last - first + 1};
}

std::vector<qint64> GridGeometry::indexesOfItemsInRect(const QRectF& rect) const
{
    std::vector<qint64> indexes;
    const GridRange sections = rangeOfSectionsInRect(rect);
    const auto [firstColumn, endColumn] = columnsBetween(rect.left(), rect.right());
    // A rect between or beyond the columns hits nothing.
    if (firstColumn == endColumn)
        return indexes;
    for (qint64 section = sections.location; section < sections.end(); ++section) {
        const GridRange items = sectionRanges_[static_cast<size_t>(section)];
        // Empty sections have no rows to scan.
        if (items.length == 0)
            continue;
        const auto [firstRow, endRow] = rowsBetween(section, rect.top(), rect.bottom());
        for (qint64 row = firstRow; row < endRow; ++row) {
            // Clips the last, short row. Example: 7 items in 3 columns give min(3, 7 - 6) = 1 item
            // in row 2.
            const qint64 inRow = std::min(columns_, items.length - row * columns_);
            for (qint64 column = firstColumn; column < std::min(endColumn, inRow); ++column)
                indexes.push_back(items.location + row * columns_ + column);
        }
    }
    return indexes;
}

GridIndexPath GridGeometry::indexPathForPoint(const QPointF& point) const
{
    const auto sections = static_cast<qint64>(sectionItemsBottom_.size());
    // The first section whose items reach below the point; the running maximum keeps this
    // monotone.
    const qint64 section = firstWhere(0, sections, [&](qint64 s) { return sectionItemsBottom_[static_cast<size_t>(s)] > point.y(); });
    // A point past every section's items, or one over an empty section, holds no item.
    if (section == sections || numberOfItemsInSection(section) == 0)
        return {};
    // The first row whose bottom is below the point and the first column whose right edge is past
    // it.
    const qint64 row = firstWhere(0, rowsInSection(section), [&](qint64 r) { return rowTop(section, r) + itemHeight_ > point.y(); });
    const qint64 column = firstWhere(0, columns_, [&](qint64 c) { return columnLeft_[static_cast<size_t>(c)] + itemWidth_ > point.x(); });
    const qint64 index = row * columns_ + column;
    // A point past the last row or column, or on a slot with no item, holds nothing.
    if (row == rowsInSection(section) || column == columns_ || index >= numberOfItemsInSection(section))
        return {};
    // The final containment test rejects points in the gaps between cells and in the header band
    // above the first row.
    return contains(cellFrame(section, index), point) ? GridIndexPath{section, index} : GridIndexPath();
}

qint64 GridGeometry::sectionForPoint(const QPointF& point) const
{
    const auto sections = static_cast<qint64>(sectionFrames_.size());
    // The section whose running bottom passes the point, accepted only when its own frame actually
    // holds the point.
    const qint64 section = firstWhere(0, sections, [&](qint64 s) { return sectionBottomMax_[static_cast<size_t>(s)] > point.y(); });
    return section < sections && contains(sectionFrames_[static_cast<size_t>(section)], point) ? section : kGridNotFound;
}

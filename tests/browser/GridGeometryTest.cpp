/*
 * Checks GridGeometry, which places items of several sections in a grid of equal columns. It is
 * tested against hand-worked numbers, edge shapes, bad input and a brute-force scan. The helpers
 * build Metrics and lay out a geometry in two steps: reload with the section counts, then
 * updateFrames with a width and top and bottom margins. The queries are asked only after both
 * steps. The random test compares each arithmetic answer with Scan, which walks every frame. These
 * answers cover index paths, rows, columns, point hits and ranges in rects. The last test lays out
 * forty million items in a child process with a memory bound.
 */
#include "TestSupport.h"
#include "browser/grid/GridGeometry.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Items are square, the header height defaults to 30, and headers are shown unless turned off.
GridGeometry::Metrics metrics(qreal item, qreal margin, qreal header = 30, bool headers = true)
{
    GridGeometry::Metrics m;
    m.itemSize = QSizeF(item, item);
    m.itemMargin = margin;
    m.sectionHeaderHeight = header;
    m.displaySectionHeaders = headers;
    return m;
}

// reload must come before updateFrames, because the frames are computed from the counts. The
// 300-point-tall rectangle is the height an empty grid still proposes, as the no-items case
// checks.
GridGeometry layout(const std::vector<qint64>& counts, const GridGeometry::Metrics& m, qreal width, qreal top = 0,
                    qreal bottom = 0)
{
    GridGeometry geometry;
    geometry.reload(counts);
    geometry.updateFrames(m, {QRectF(0, 0, width, 10), QRectF(0, 0, width, 300), top, bottom});
    return geometry;
}

// The worked example of the grid: 10 columns over 500 points, spread 13.33 apart, the first row below a 35-point
// header that starts under a 38-point top margin.
TEST(GridGeometryTest, WorkedExample)
{
    // Ten items of 36 between 10-point outer margins leave 120 points for 9 gaps, 13.33 each, so
    // the column pitch is 49.33. Positions are floored: item 24, in column 4, sits at 10 + 4 ×
    // 49.33 = 207.33, which becomes 207. The first row starts at 38 + 35 + 10 = 83, and each later
    // row is 46 lower.
    const GridGeometry g = layout({25, 3}, metrics(36, 10, 35), 500, 38, 7);
    EXPECT_EQ(g.numberOfColumns(), 10);
    EXPECT_EQ(g.rectForItemAtIndex(0), QRectF(10, 83, 36, 36));
    EXPECT_EQ(g.rectForItemAtIndex(1), QRectF(59, 83, 36, 36)); // 59.33
    EXPECT_EQ(g.rectForItemAtIndex(9), QRectF(454, 83, 36, 36)); // the last column ends a margin before the edge
    EXPECT_EQ(g.rectForItemAtIndex(10), QRectF(10, 129, 36, 36));
    EXPECT_EQ(g.rectForItemAtIndex(24), QRectF(207, 175, 36, 36));
    // Section 0: 38 + 35 + 10 + 3 rows of 36 with 10 between + 10 after.
    EXPECT_EQ(g.sectionFrame(0), QRectF(0, 38, 500, 211 - 38 + 10));
    // Section 1's header starts exactly where section 0's frame ends: 38 + 183 = 221.
    EXPECT_EQ(g.rectForSectionHeader(1), QRectF(0, 221, 500, 35));
    // The first item of section 1 sits below its header and a margin: 221 + 35 + 10 = 266.
    EXPECT_EQ(g.rectForItemAtIndex(25), QRectF(10, 266, 36, 36));
    EXPECT_EQ(g.numberOfRows(), 4);
    // The height is the last row's bottom (266 + 36 = 302), plus the item margin, plus the 7-point
    // bottom margin.
    EXPECT_EQ(g.proposedFrameRect().height(), 302 + 10 + 7);
    EXPECT_EQ(g.rangeOfIndexesInSection(1), (GridRange{25, 3}));
    EXPECT_EQ(g.indexPathForIndex(26), (GridIndexPath{1, 1}));
    EXPECT_EQ(g.indexForIndexPath({1, 2}), 27);
    EXPECT_EQ(g.sectionForItemAtIndex(26), 1);
    EXPECT_EQ(g.sectionIndexForItemAtIndex(26), 1);
    // Row numbers continue across sections: index 26 is in row 3, after section 0's rows 0 to 2.
    EXPECT_EQ(g.rowForItemAtIndex(26), 3);
    EXPECT_EQ(g.columnForItemAtIndex(26), 1);
}

TEST(GridGeometryTest, Shapes)
{
    {
        SCOPED_TRACE("narrower than one item: one centred column");
        // 60 points cannot fit 50 plus two 15-point margins, so the single column is centred at
        // (60 - 50) / 2 = 5. The rows start at 30 + 15 = 45, and each later row is 65 lower.
        const GridGeometry g = layout({3}, metrics(50, 15), 60);
        EXPECT_EQ(g.numberOfColumns(), 1);
        EXPECT_EQ(g.rectForItemAtIndex(0), QRectF(5, 45, 50, 50));
        EXPECT_EQ(g.rectForItemAtIndex(2).y(), 45 + 2 * 65);
    }
    {
        SCOPED_TRACE("one row in the whole grid: packed from the left");
        // A single row is packed at the item pitch of 65: 15, 80, 145.
        const GridGeometry g = layout({3}, metrics(50, 15), 500);
        EXPECT_EQ(g.rectForItemAtIndex(1).x(), 80);
        EXPECT_EQ(g.rectForItemAtIndex(2).x(), 145);
        // Two rows bring back spreading over seven columns. 470 inner points minus 350 of items
        // leaves 20 per gap, so item 1 sits at 15 + 70 = 85.
        const GridGeometry two = layout({2, 1}, metrics(50, 15), 500); // two rows: spread again
        EXPECT_EQ(two.rectForItemAtIndex(1).x(), 85);
    }
    {
        SCOPED_TRACE("an empty section: no height, no header, one row number");
        // Section 0 ends at 30 + 15 + 50 + 15 = 110. Section 1 has a zero-height frame there yet
        // still takes row 1, so index 2 falls in row 2. A point at y 110 belongs to section 2,
        // because the empty frame contains nothing.
        const GridGeometry g = layout({2, 0, 1}, metrics(50, 15), 500);
        EXPECT_EQ(g.sectionFrame(1), QRectF(0, 110, 500, 0));
        EXPECT_EQ(g.sectionFrame(2).y(), 110);
        EXPECT_EQ(g.rowForItemAtIndex(2), 2);
        EXPECT_EQ(g.rangeOfIndexesInSection(1), (GridRange{2, 0}));
        EXPECT_EQ(g.sectionForPoint(QPointF(10, 110)), 2);
    }
    {
        SCOPED_TRACE("a short last row leaves empty slots");
        // Four columns over 300 points put item 4 at column 0 of row 1. The three slots after it
        // hold no item, and a point in one of them hits nothing.
        const GridGeometry g = layout({5}, metrics(50, 15), 300); // 4 columns
        EXPECT_EQ(g.numberOfColumns(), 4);
        EXPECT_EQ(g.gridIndexAt(0, 1), 4);
        EXPECT_EQ(g.gridIndexAt(1, 1), kGridNotFound);
        EXPECT_EQ(g.indexPathForPoint(g.rectForItemAtIndex(1).translated(0, 65).center()), GridIndexPath());
    }
    {
        SCOPED_TRACE("no items");
        // With no items, the proposed frame is the full 300-point-tall rectangle, and every range
        // and hit test comes back empty.
        const GridGeometry g = layout({0, 0}, metrics(50, 15), 500);
        EXPECT_EQ(g.proposedFrameRect(), QRectF(0, 0, 500, 300));
        EXPECT_EQ(g.rangeOfSectionsInRect(QRectF(0, 0, 500, 500)), GridRange());
        EXPECT_EQ(g.rangeOfItemsInRect(QRectF(0, 0, 500, 500)), GridRange());
        EXPECT_FALSE(g.indexPathForPoint(QPointF(20, 20)).isValid());
        EXPECT_EQ(g.sectionForPoint(QPointF(20, 20)), kGridNotFound);
        EXPECT_EQ(g.rectForItemAtIndex(0), QRectF());
    }
}

TEST(GridGeometryTest, ColumnsFloorInSinglePrecision)
{
    // 9.9999999 in double is 10 in single precision.
    EXPECT_EQ(GridGeometry::columnsForWidth(9.9999999, metrics(1, 0)), 10);
    // (500 - 10) / (36 + 10) = 10.65, which floors to 10 columns.
    EXPECT_EQ(GridGeometry::columnsForWidth(500, metrics(36, 10)), 10);
    // A negative width, a zero-sized item or an item smaller than a point still gives one column.
    EXPECT_EQ(GridGeometry::columnsForWidth(-40, metrics(36, 10)), 1);
    EXPECT_EQ(GridGeometry::columnsForWidth(500, metrics(0, 0)), 1);
    EXPECT_EQ(GridGeometry::columnsForWidth(500, metrics(0.5, 0)), 1);
}

TEST(GridGeometryTest, BadInputIsContained)
{
    // The negative count is treated as an empty section, so only the 2 items of section 1 exist.
    const GridGeometry g = layout({-4, 2}, metrics(50, 15), 500);
    EXPECT_EQ(g.numberOfItemsInSection(0), 0);
    EXPECT_EQ(g.numberOfItems(), 2);
    // Each path is past the end, negative or a header path, and none of them maps to an item
    // index.
    for (const GridIndexPath path : {GridIndexPath{0, 0}, GridIndexPath{1, 2}, GridIndexPath{2, 0}, GridIndexPath{-1, 0},
                                     GridIndexPath{1, -1}, GridIndexPath::header(1)})
        EXPECT_EQ(g.indexForIndexPath(path), kGridNotFound);
    EXPECT_FALSE(g.indexPathForIndex(2).isValid());
    EXPECT_FALSE(g.indexPathForIndex(-1).isValid());
    EXPECT_FALSE(g.indexPathForIndex(kGridNotFound).isValid());
    EXPECT_EQ(g.rangeOfIndexesInSection(5), GridRange());
    EXPECT_EQ(g.gridIndexAt(-1, 0), kGridNotFound);
}

TEST(GridGeometryTest, DocumentIsNeverShorterThanTheViewport)
{
    const GridGeometry g = layout({3}, metrics(50, 15), 500, 0, 10);
    // The width comes from the viewport, and the height is the larger of the content height and
    // the viewport height.
    EXPECT_EQ(g.documentSize(QSizeF(480, 600)), QSizeF(480, 600));
    // The content height is 30 + 15 + 50 + 15 + 10 = 120, which beats the 20.25-point viewport.
    EXPECT_EQ(g.documentSize(QSizeF(480, 20.25)), QSizeF(480, 30 + 15 + 50 + 15 + 10));
}

// What the arithmetic must answer, found by walking every frame.
struct Scan {
    // Holds a reference, so a Scan must not outlive the geometry it walks.
    const GridGeometry& g;

    // A grid with no items reports no sections for any rect, even though zero-height frames exist.
    GridRange sections(const QRectF& rect) const
    {
        qint64 first = -1, last = -1;
        for (qint64 s = 0; g.numberOfItems() > 0 && s < g.numberOfSections(); ++s) {
            if (GridGeometry::intersects(g.sectionFrame(s), rect)) {
                first = first < 0 ? s : first;
                last = s;
            }
        }
        return first < 0 ? GridRange() : GridRange{first, last - first + 1};
    }
    // With run set, the scan stops at the first miss after a hit, which gives the first run of
    // consecutive hits that rangeOfItemsInRect reports. Without it, every hit is collected, as
    // indexesOfItemsInRect does.
    std::vector<qint64> items(const QRectF& rect, bool run) const
    {
        std::vector<qint64> hits;
        const GridRange range = sections(rect);
        for (qint64 s = range.location; s < range.end(); ++s) {
            const GridRange items = g.rangeOfIndexesInSection(s);
            for (qint64 i = items.location; i < items.end(); ++i) {
                if (GridGeometry::intersects(g.rectForItemAtIndex(i), rect))
                    hits.push_back(i);
                else if (run && !hits.empty())
                    return hits;
            }
        }
        return hits;
    }
    // Returns the first item whose frame contains the point, found by a linear scan.
    GridIndexPath item(const QPointF& point) const
    {
        for (qint64 i = 0; i < g.numberOfItems(); ++i)
            if (GridGeometry::contains(g.rectForItemAtIndex(i), point))
                return g.indexPathForIndex(i);
        return {};
    }
    qint64 section(const QPointF& point) const
    {
        for (qint64 s = 0; g.numberOfItems() > 0 && s < g.numberOfSections(); ++s)
            if (GridGeometry::contains(g.sectionFrame(s), point))
                return s;
        return kGridNotFound;
    }
};

TEST(GridGeometryTest, ArithmeticAnswersEqualAScan)
{
    // A fixed seed makes every round repeat exactly, so a failing round can be rerun.
    std::mt19937 random(20261210);
    // Chooses uniformly among the given values, converted to qreal.
    const auto pick = [&](auto... values) {
        const std::vector<qreal> choices{static_cast<qreal>(values)...};
        return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random)];
    };
    const auto uniform = [&](qreal lo, qreal hi) { return std::uniform_real_distribution<qreal>(lo, hi)(random); };
    for (int round = 0; round < 300; ++round) {
        std::vector<qint64> counts(std::uniform_int_distribution<int>(0, 7)(random));
        for (qint64& count : counts)
            count = pick(0, 1, 3, 7, 12, 30);
        const GridGeometry::Metrics m =
            metrics(pick(1, 13, 36, 50, 80), pick(0, 2.5, 10, 15, 15.3), pick(0, 22.5, 30), round % 3 != 0);
        const qreal width = pick(30, 131.7, 400, 500, 901);
        const GridGeometry g = layout(counts, m, width, pick(0, 12.7, 38), pick(0, 5));
        const Scan scan{g};
        SCOPED_TRACE(::testing::Message() << "round " << round);

        // Every item by its place in the sections, empty ones (a row each) included; a short last row leaves
        // slots without an item.
        const qint64 columns = g.numberOfColumns();
        // index counts items across all sections. firstRow is the row where the current section
        // starts.
        qint64 index = 0, firstRow = 0;
        for (qint64 s = 0; columns > 0 && s < static_cast<qint64>(counts.size()); ++s) {
            const qint64 count = counts[static_cast<size_t>(s)];
            for (qint64 i = 0; i < count; ++i, ++index) {
                // For example, with 4 columns, item 5 of a section that starts in row 3 falls in
                // row 4, column 1.
                const qint64 row = firstRow + i / columns, column = i % columns;
                ASSERT_EQ(g.indexPathForIndex(index), (GridIndexPath{s, i}));
                ASSERT_EQ(g.indexForIndexPath({s, i}), index);
                ASSERT_EQ(g.rowForItemAtIndex(index), row);
                ASSERT_EQ(g.columnForItemAtIndex(index), column);
                ASSERT_EQ(g.gridIndexAt(column, row), index);
            }
            firstRow += g.numberOfRowsForItems(count);
            // The slots after a short last row must stay empty. For example, 7 items over 4
            // columns leave column 3 of the section's last row without an item.
            for (qint64 column = count % columns; count > 0 && count % columns != 0 && column < columns; ++column)
                ASSERT_EQ(g.gridIndexAt(column, firstRow - 1), kGridNotFound);
            // An empty section still takes a row, and that row holds no item.
            if (count == 0) {
                ASSERT_EQ(g.gridIndexAt(0, firstRow - 1), kGridNotFound);
            }
        }

        // Points and rects at random and on the edges of frames, where half-open comparisons matter.
        const qreal height = g.proposedFrameRect().height() + 20;
        std::vector<qreal> xs{-5, 0, width, uniform(-10, width + 10)}, ys{-5, 0, height, uniform(-10, height)};
        for (int i = 0; i < 6 && g.numberOfItems() > 0; ++i) {
            const QRectF frame = g.rectForItemAtIndex(std::uniform_int_distribution<qint64>(0, g.numberOfItems() - 1)(random));
            // Frame edges, and points half a point inside them, test whether containment includes
            // or excludes each edge as the scan does.
            xs.insert(xs.end(), {frame.left(), frame.right(), frame.right() - 0.5, uniform(-10, width + 10)});
            ys.insert(ys.end(), {frame.top(), frame.bottom(), frame.top() - 0.5, uniform(-10, height)});
        }
        for (qreal x : xs) {
            for (qreal y : ys) {
                const QPointF point(x, y);
                ASSERT_EQ(g.indexPathForPoint(point), scan.item(point)) << x << "," << y;
                ASSERT_EQ(g.sectionForPoint(point), scan.section(point)) << x << "," << y;
            }
        }
        for (int i = 0; i < 40; ++i) {
            const qreal x1 = xs[random() % xs.size()], x2 = xs[random() % xs.size()];
            const qreal y1 = ys[random() % ys.size()], y2 = ys[random() % ys.size()];
            // normalized turns any pair of corners into a rect with a non-negative width and
            // height.
            const QRectF rect = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
            ASSERT_EQ(g.rangeOfSectionsInRect(rect), scan.sections(rect)) << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
            const std::vector<qint64> run = scan.items(rect, true);
            const GridRange expected = run.empty() ? GridRange() : GridRange{run.front(), static_cast<qint64>(run.size())};
            ASSERT_EQ(g.rangeOfItemsInRect(rect), expected);
            ASSERT_EQ(g.indexesOfItemsInRect(rect), scan.items(rect, false));
        }
    }
}

// A reload and a frame update hold nothing per item: forty million items fit in a few megabytes, where tables per
// item would take gigabytes, and the last item is found where the arithmetic puts it.
TEST(GridGeometryTest, ManyItemsTakeNoMemoryPerItem)
{
    // The layout runs in a child process under the bounds passed, and the lambda's return value
    // becomes the exit code that is checked below.
    const int exit = pt::test::runInBoundedChild(qint64(32) << 20, 60, [] {
        const GridGeometry g = layout({20'000'000, 0, 20'000'000}, metrics(50, 15), 1000);
        const qint64 last = g.numberOfItems() - 1;
        // The last item must be found the same way by its index, by the centre of its frame and by
        // its row and column.
        const bool found = g.indexPathForIndex(last) == GridIndexPath{2, 19'999'999}
            && g.indexPathForPoint(g.rectForItemAtIndex(last).center()) == GridIndexPath{2, 19'999'999}
            && g.gridIndexAt(g.columnForItemAtIndex(last), g.rowForItemAtIndex(last)) == last;
        return found ? 0 : 1;
    });
    EXPECT_EQ(exit, 0);
}

} // namespace

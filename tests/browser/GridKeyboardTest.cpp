/*
 * Drives keyboard selection on a grid holding three numbered sections of 25 items, so grid indexes
 * run 0 to 74, with 10 columns. The grid is a child of a KeyWitness window that counts any key the
 * grid lets through. SetUp advances the fake clock and then clears the source's reports so that
 * each test sees only its own; tests advance the clock again to flush the delayed selection
 * report.
 */
#include "FakeGridClock.h"
#include "GridTestSource.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts the keys that reach it past the grid.
class KeyWitness : public QWidget {
public:
    int keys = 0;

protected:
    // Counts every key the grid leaves to its parent window.
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// Sections of 25, 25 and 25 items, 10 columns, in a 500 × 300 window.
struct GridKeyboardTest : ::testing::Test {
    FakeGridClock clock;
    GridTestSource source;
    KeyWitness window;
    PTGridView* grid = nullptr;

    void SetUp() override
    {
        // Parented to the witness so that keys the grid ignores propagate to it.
        grid = new PTGridView(&window, clock);
        shapeTestGrid(*grid);
        window.resize(500, 300);
        window.show();
        source.sections = GridTestSource::numbered({25, 25, 25});
        grid->setDataSource(&source);
        clock.advance(1);
        source.reports.clear();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(grid, key, modifiers); }
    // Indexes are flat across sections: {2, 24} is 50 + 24 = 74.
    std::vector<qint64> selected() const { return grid->selection().indexes(); }
};

TEST_F(GridKeyboardTest, FirstArrowPicksAnEndAndScrollsToIt)
{
    // With nothing selected, Up picks the last item, 74, and scrolls to the bottom.
    key(Qt::Key_Up);
    EXPECT_EQ(selected(), (std::vector<qint64>{74}));
    EXPECT_EQ(grid->verticalScrollBar()->value(), grid->verticalScrollBar()->maximum());
    EXPECT_TRUE(grid->cellForIndexPath({2, 24})->highlighted());
    grid->deselectAll();
    // Right with nothing selected picks the first item and scrolls to the top.
    key(Qt::Key_Right);
    EXPECT_EQ(selected(), (std::vector<qint64>{0}));
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
}

TEST_F(GridKeyboardTest, ModifiersExtendAddAndReplace)
{
    key(Qt::Key_Right); // 0
    key(Qt::Key_Right); // 1, the anchor
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    // Shrinking back with Shift leaves {1, 2, 3}: ranges only add.
    key(Qt::Key_Left, Qt::ShiftModifier); // ranges only add
    EXPECT_EQ(selected(), (std::vector<qint64>{1, 2, 3}));
    // The cursor 2 moves one row, 10 items, to 12, which is added.
    key(Qt::Key_Down, Qt::ControlModifier); // the cursor (2) one row down, added
    EXPECT_EQ(selected(), (std::vector<qint64>{1, 2, 3, 12}));
    // Ctrl and Shift together move the cursor 12 to 13 and replace the selection with it.
    key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<qint64>{13}));
    // Up from 13 lands on 3 and replaces the selection.
    key(Qt::Key_Up);
    EXPECT_EQ(selected(), (std::vector<qint64>{3}));
    EXPECT_FALSE(grid->cellForIndexPath({0, 13})->highlighted());

    grid->selectAll();
    grid->deselectAll();
    grid->selectAll(); // no anchor: Shift makes the target the anchor and the only item
    key(Qt::Key_Left, Qt::ShiftModifier);
    // Left from the last item targets 73.
    EXPECT_EQ(selected(), (std::vector<qint64>{73}));
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (std::vector<qint64>{72, 73}));
}

TEST_F(GridKeyboardTest, ABurstOfChangesIsReportedOnce)
{
    for (qint64 i = 0; i < 10; ++i) {
        // Ten changes 0.4 ms apart keep postponing the report.
        grid->selectIndexPaths({{0, i}}, true);
        clock.advance(0.0004);
    }
    EXPECT_TRUE(source.reports.empty());
    // Once the burst is quiet, one report carries all ten.
    clock.advance(0.005);
    ASSERT_EQ(source.reports.size(), 1u);
    EXPECT_EQ(source.reports[0].size(), 10);
}

TEST_F(GridKeyboardTest, ARangeAcrossSectionsAndAReportAtOnce)
{
    const QVector<GridIndexPath> range = grid->indexesFrom({1, 1}, {0, 23});
    // The ends may come in either order; the range is returned in grid order.
    EXPECT_EQ(range, (QVector<GridIndexPath>{{0, 23}, {0, 24}, {1, 0}, {1, 1}}));
    // An end in a section that does not exist gives an empty range.
    EXPECT_TRUE(grid->indexesFrom({0, 1}, {3, 0}).isEmpty());

    grid->selectIndexPaths(range);
    grid->deselectIndexPath({0, 24});
    // Propagating reports at once, with the deselection already applied: 4 − 1 = 3.
    grid->propagateSelectionChanges();
    ASSERT_EQ(source.reports.size(), 1u);
    EXPECT_EQ(source.reports[0].size(), 3);
    clock.advance(1); // the pending report was dropped
    EXPECT_EQ(source.reports.size(), 1u);
}

TEST_F(GridKeyboardTest, EscapeSpaceAndOtherKeys)
{
    grid->selectAll();
    key(Qt::Key_Escape);
    EXPECT_EQ(grid->selection().count(), 0);
    EXPECT_TRUE(std::none_of(grid->selection().marqueBaseline.begin(), grid->selection().marqueBaseline.end(),
                             [](bool b) { return b; }));

    // A press and two auto-repeats count as one space.
    for (bool repeat : {false, true, true}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeat);
        QApplication::sendEvent(grid, &press);
    }
    EXPECT_EQ(source.spaces, 1);

    key(Qt::Key_A);
    key(Qt::Key_Return);
    // A and Return are taken by the grid, not passed to the window.
    EXPECT_EQ(window.keys, 0);
    grid->setFocus();
    key(Qt::Key_Up);
    key(Qt::Key_Right); // the last item: no target, nothing changes
    EXPECT_EQ(selected(), (std::vector<qint64>{74}));
}

TEST_F(GridKeyboardTest, AReloadStartsWithNothingSelected)
{
    grid->selectIndexPaths({{1, 3}});
    grid->reloadData();
    EXPECT_EQ(grid->selection().count(), 0);
    key(Qt::Key_Down);
    EXPECT_EQ(selected(), (std::vector<qint64>{0}));
    // {1, 2} is 25 + 2 = 27; the other two paths lie outside the data.
    grid->selectIndexPaths({{7, 0}, {1, 30}, {1, 2}}); // outside the data: ignored
    EXPECT_EQ(selected(), (std::vector<qint64>{27}));
}

} // namespace

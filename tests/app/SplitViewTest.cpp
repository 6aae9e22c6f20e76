/*
 * Drives a PTSplitViewController of three columns inside a real, shown window. The tests check its
 * first-run widths, the drag limits of each divider, that only the grid column grows with the
 * window, and how dragged widths and hidden side columns carry over to a later window. Each test
 * clears the autosave entry first, so the first window gets first-run widths; a second window
 * built in the same test reads what the first saved. The last test hides the same columns through
 * PTAppSideColumns, which maps side roles onto column indices.
 */
#include "AppTestLibrary.h"
#include "TestSupport.h"

#include "app/PTAppSideColumns.h"
#include "app/PTMenuItemsController.h"
#include "app/PTSplitViewController.h"
#include "platform/runtime/Defaults.h"

#include <QHBoxLayout>
#include <QSplitterHandle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The three columns in a window of a given width.
struct Columns {
    // Builds and shows the window with its three columns, then restores any stored widths.
    explicit Columns(int width)
    {
        auto* layout = new QHBoxLayout(&window);
        // With no margins the splitter spans the whole window width, so the widths the tests
        // expect add up to the window width minus the dividers.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(split.view());
        split.setColumns(new QWidget, new QWidget, new QWidget);
        window.resize(width, 500);
        window.show();
        // Lays the window out before restore, so the splitter already has its full width when
        // restore runs.
        layout->activate();
        split.restore();
    }
    QList<int> sizes() const { return split.view()->sizes(); }
    // Drags divider 1 or 2 by dx, as the user does.
    void drag(int divider, int dx)
    {
        QSplitterHandle* handle = split.view()->handle(divider);
        const QPoint middle = handle->rect().center();
        // The press, move and release are all in the handle's own coordinates, so the divider
        // moves by dx.
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        QTest::mouseMove(handle, middle + QPoint(dx, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(dx, 0));
    }

    QWidget window;
    PTSplitViewController split;
};

class SplitViewTest : public ::testing::Test {
protected:
    // Clears the stored widths so each test starts from first-run widths.
    void SetUp() override { pt::Defaults::standard().remove(PTSplitViewController::AutosaveKey); }
};

TEST_F(SplitViewTest, FirstRunWidthsLimitsAndResizing)
{
    Columns columns(1000);
    // At 1000 wide, the side columns are 222 each and the two 1-pixel dividers take 2, which
    // leaves 554 for the grid.
    EXPECT_EQ(columns.sizes(), (QList<int>{222, 1000 - 2 - 444, 222}));
    const PTSplitViewController& split = columns.split;
    EXPECT_EQ((QList<int>{split.constrainMinCoordinate(0), split.constrainMaxCoordinate(0)}), (QList<int>{150, 330}));
    EXPECT_EQ((QList<int>{split.constrainMinCoordinate(1), split.constrainMaxCoordinate(1)}),
              (QList<int>{1000 - 1 - 330, 1000 - 1 - 222}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(split.canCollapseSubview(i)) << i;
        EXPECT_EQ(split.shouldAdjustSizeOfSubview(i), i == PTSplitViewController::GridColumn) << i;
    }

    struct Case {
        int divider;
        int dx;
        QList<int> sides; // sets, inspector
    };
    // The drags build on one another. The sets column goes 222 - 200 = 22, clamped to 150, then
    // 150 + 400 = 550, clamped to 330. The inspector goes 222 + 300 = 522, clamped to 330, then
    // 330 - 300 = 30, clamped to 222.
    const Case cases[] = {
        {1, -200, {150, 222}}, // the sets column stops at 150
        {1, 400, {330, 222}},  // and at 330
        {2, -300, {330, 330}}, // the inspector stops at 330
        {2, 300, {330, 222}},  // and at 222
    };
    for (const Case& c : cases) {
        columns.drag(c.divider, c.dx);
        const QList<int> sizes = columns.sizes();
        EXPECT_EQ((QList<int>{sizes[0], sizes[2]}), c.sides) << "divider " << c.divider << " by " << c.dx;
        EXPECT_EQ(sizes[0] + sizes[1] + sizes[2], 998) << "no column collapses";
    }

    const QList<int> before = columns.sizes();
    columns.window.resize(1300, 500);
    QApplication::processEvents();
    const QList<int> after = columns.sizes();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[2], before[2]);
    // Of the three columns, only the grid answers true to shouldAdjustSizeOfSubview, so the whole
    // 300 goes to it.
    EXPECT_EQ(after[1], before[1] + 300) << "only the grid column takes the new width";
}

TEST_F(SplitViewTest, ANewWindowRestoresTheDraggedWidths)
{
    QList<int> dragged;
    {
        Columns columns(1000);
        columns.drag(1, 40);
        columns.drag(2, -50);
        dragged = columns.sizes();
        // The drags must actually change the widths; otherwise matching the first-run widths would
        // prove nothing.
        ASSERT_NE(dragged, (QList<int>{222, 556, 222}));
    }
    Columns again(1000);
    EXPECT_EQ(again.sizes(), dragged);
}

// A hidden side column gives its width and divider to the grid and comes back at its width; the other side
// column never moves. A new window hides it again, and the grid column itself cannot be hidden.
TEST_F(SplitViewTest, ASideColumnHidesAndComesBackAtItsWidthInANewWindowToo)
{
    struct Case {
        int column;
        int divider;
        int dx;
    };
    for (const Case c : {Case{PTSplitViewController::SetsColumn, 1, 40}, Case{PTSplitViewController::InspectorColumn, 2, -40}}) {
        SCOPED_TRACE(c.column);
        // Cleared for each case, so the second case does not start with the first case's column
        // still hidden.
        pt::Defaults::standard().remove(PTSplitViewController::AutosaveKey);
        // The side columns are at indices 0 and 2, so this gives the side column that is not
        // hidden.
        const int other = 2 - c.column;
        QList<int> shown;
        {
            Columns columns(1000);
            columns.drag(c.divider, c.dx);
            shown = columns.sizes();
            columns.split.setColumnHidden(PTSplitViewController::GridColumn, true);
            // Asking to hide the grid column leaves every width as it was.
            EXPECT_EQ(columns.sizes(), shown);
            columns.split.setColumnHidden(c.column, true);
            EXPECT_TRUE(columns.split.isColumnHidden(c.column));
            const QList<int> hidden = columns.sizes();
            EXPECT_EQ(hidden[c.column], 0);
            EXPECT_EQ(hidden[other], shown[other]);
            // The grid takes the hidden column's width plus the 1 pixel of its divider.
            EXPECT_EQ(hidden[1], shown[1] + shown[c.column] + 1);
        }
        Columns again(1000);
        EXPECT_TRUE(again.split.isColumnHidden(c.column));
        EXPECT_FALSE(again.split.isColumnHidden(other));
        EXPECT_EQ(again.sizes()[other], shown[other]);
        again.split.setColumnHidden(c.column, false);
        EXPECT_FALSE(again.split.isColumnHidden(c.column));
        EXPECT_EQ(again.sizes(), shown);
    }
}

// The inspector names the side columns by role; the shell maps them onto the window's columns and its View menu,
// and a window that is gone hides nothing and counts as hidden.
TEST_F(SplitViewTest, TheInspectorHidesTheColumnsItNamesThroughTheShell)
{
    PTMenuItemsController menus{QString(), QString()};
    // Kept on the heap so it can be destroyed partway through, leaving sides with a window that is
    // gone.
    auto columns = std::make_unique<Columns>(1000);
    PTAppSideColumns sides(&columns->split, &menus);
    EXPECT_EQ(sides.inspectorMenuItem(), menus.inspectorMenuItem());
    EXPECT_EQ(sides.collectionsMenuItem(), menus.collectionsMenuItem());
    using Pair = std::pair<PTSideColumns::Column, int>;
    for (const auto& [side, index] : {Pair{PTSideColumns::SetsColumn, PTSplitViewController::SetsColumn},
                                      Pair{PTSideColumns::InspectorColumn, PTSplitViewController::InspectorColumn}}) {
        SCOPED_TRACE(index);
        sides.setColumnHidden(side, true);
        EXPECT_TRUE(columns->split.isColumnHidden(index));
        EXPECT_TRUE(sides.isColumnHidden(side));
        EXPECT_FALSE(columns->split.isColumnHidden(PTSplitViewController::GridColumn));
        sides.setColumnHidden(side, false);
        EXPECT_FALSE(sides.isColumnHidden(side));
    }
    // Destroys the window's split view while sides still refers to it.
    columns.reset();
    sides.setColumnHidden(PTSideColumns::SetsColumn, false);
    EXPECT_TRUE(sides.isColumnHidden(PTSideColumns::SetsColumn));
}

} // namespace

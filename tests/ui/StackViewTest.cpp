/*
 * Tests the vertical stack view: rows sit one under another, separated by spacing and set in by
 * content insets. Copies of a separator prototype sit between visible rows, and the stack's height
 * follows its rows. Other tests cover hiding, reordering, resizing, removing and deleting rows,
 * gutter views, a minimum size, and stacks nested in a dialog that sizes itself from them. The
 * fixture stacks rows of 20, 30 and 40 with a spacing of 5 and insets of 10 above and below.
 */
#include "ui/views/PTStackView.h"
#include "ui/views/PTStackViewSeperatorView.h"

#include "TestSupport.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each row is unparented and 50 wide; the stack stretches it to its own width of 100 once
// arranged.
QWidget* row(int height)
{
    auto* view = new QWidget;
    view->resize(50, height);
    return view;
}

class StackViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stack.resize(100, 10);
        stack.setSpacing(5);
        stack.setContentInsets(QMarginsF(0, 10, 0, 10));
        stack.setSpacerView(new PTStackViewSeperatorView);
        stack.setViews({top, middle, bottom});
    }
    // The prototype itself is also a child of the stack, so one is subtracted to count only the
    // copies placed between rows.
    int separators() const { return static_cast<int>(stack.findChildren<PTStackViewSeperatorView*>().size()) - 1; }

    PTStackView stack;
    // These rows are built before SetUp and handed to the stack there; a test deletes one itself
    // only after removeView has detached it.
    QWidget* top = row(20);
    QWidget* middle = row(30);
    QWidget* bottom = row(40);
};

TEST_F(StackViewTest, HidingAViewClosesItsGapAndShowingItRestoresIt)
{
    // The bottom row starts at 10 + 20 + 5 + 30 + 5 = 70, and the height is 70 + 40 + 10 = 120.
    EXPECT_EQ(bottom->geometry(), QRect(0, 70, 100, 40));
    EXPECT_EQ(stack.height(), 120);
    EXPECT_EQ(separators(), 2);

    middle->hide();
    // With the middle row hidden, its height and one gap drop out: 10 + 20 + 5 = 35, and the
    // height is 35 + 40 + 10 = 85.
    EXPECT_EQ(bottom->y(), 35);
    EXPECT_EQ(stack.height(), 85);
    EXPECT_EQ(separators(), 1);

    middle->show();
    EXPECT_EQ(middle->y(), 35);
    EXPECT_EQ(bottom->y(), 70);
    EXPECT_EQ(separators(), 2);
}

TEST_F(StackViewTest, AnUnchangedStackSetsNoGeometry)
{
    // Layout passes still run on an unchanged stack, as the pass count shows, but they must not
    // set any geometry.
    const int sets = stack.geometrySetCount();
    stack.relayout();
    stack.relayoutAndPropagateFrameChange();
    EXPECT_EQ(stack.geometrySetCount(), sets);
    EXPECT_GT(stack.layoutPassCount(), 2);
}

TEST_F(StackViewTest, ANewOrderIsLaidOutAtOnce)
{
    stack.moveView(bottom, 0);
    // After the move the bottom row comes first at the top inset of 10, and the top row follows at
    // 10 + 40 + 5 = 55.
    EXPECT_EQ(bottom->y(), 10);
    EXPECT_EQ(top->y(), 55);
}

TEST_F(StackViewTest, ResizingAnArrangedViewMovesTheRowsBelow)
{
    stack.show();
    top->resize(50, 25);
    // The resize of an arranged view reaches the stack through the event loop, so the test waits
    // until the middle row sits at 10 + 25 + 5 = 40.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return middle->y() == 40; }));
    EXPECT_EQ(stack.height(), 125);
}

TEST_F(StackViewTest, SeparatorCopiesGoWithTheirPrototypeAndAStrayAlignmentIsRefused)
{
    stack.setSpacerView(nullptr);
    EXPECT_TRUE(stack.findChildren<PTStackViewSeperatorView*>().isEmpty());
    stack.setAlignment(PTStackLayout::Right);
    // 7 is not an alignment and is refused, so the Right set just before it stays; rows as wide as
    // the stack still start at x 0.
    stack.setAlignment(7);
    EXPECT_EQ(stack.alignment(), PTStackLayout::Right);
    EXPECT_EQ(top->geometry(), QRect(0, 10, 100, 20));
}

TEST_F(StackViewTest, ARemovedOrDeletedViewLeavesTheStack)
{
    // A custom spacing given to a view is dropped when that view is removed, so spacingForView
    // reads false afterwards.
    stack.setCustomSpacing(12, top);
    stack.removeView(top);
    EXPECT_EQ(top->parentWidget(), nullptr);
    EXPECT_FALSE(stack.spacingForView(top));
    EXPECT_EQ(middle->y(), 10);
    delete top;

    // Deleting an arranged view also takes it out of the stack, and the remaining row moves up to
    // the top inset.
    delete middle;
    EXPECT_EQ(stack.views().size(), 1u);
    EXPECT_EQ(bottom->y(), 10);
}

// A dialog sized by its stack, 200 wide, which holds a row of 30 above an inner stack.
class StackViewNestingTest : public ::testing::Test {
protected:
    void nest(const std::vector<QWidget*>& innerViews)
    {
        // The height of 10 is replaced by the layout; with autoresizesWindow on, the dialog takes
        // the stack's size.
        outer->resize(200, 10);
        outer->setAutoresizesWindow(true);
        inner = new PTStackView;
        inner->setViews(innerViews);
        outer->setViews({row(30), inner});
    }

    QDialog dialog;
    PTStackView* outer = new PTStackView(&dialog);
    PTStackView* inner = nullptr;
};

TEST_F(StackViewNestingTest, NestedStacksGrowTheirDialogAndKeepItsTop)
{
    auto* extra = row(40);
    extra->hide();
    nest({row(20), extra});
    // The hidden 40 row adds nothing; showing it later adds its height plus one, giving 51 + 40 +
    // 1 = 92.
    EXPECT_EQ(dialog.size(), QSize(200, 51));
    dialog.move(100, 100);
    dialog.show();
    const int top = dialog.geometry().top();

    extra->show();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return dialog.height() == 92; }));
    // The dialog grows downward, so its top edge stays where it was placed.
    EXPECT_EQ(dialog.geometry().top(), top);
    // Equal minimum and maximum sizes show that the dialog is held at a fixed size rather than
    // left resizable.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(inner->width(), 200);
    EXPECT_EQ(extra->width(), 200);
}

// A full pass asked of an inner stack reaches the outer one; only a pass that is not native resizes the window.
TEST_F(StackViewNestingTest, AFullPassReachesTheEnclosingStackAndOnlyANonNativeOneSizesTheWindow)
{
    nest({row(20)});
    ASSERT_EQ(dialog.size(), QSize(200, 51));

    // A native pass (true) leaves the forced 300 by 300 alone; a pass that is not native sizes the
    // window back to 200 by 51.
    dialog.setFixedSize(300, 300);
    inner->computeLayout(true);
    EXPECT_EQ(dialog.size(), QSize(300, 300));
    inner->computeLayout(false);
    EXPECT_EQ(dialog.size(), QSize(200, 51));
}

TEST(StackViewGutterTest, GutterInsetsCountVisibleGutterViewsOnly)
{
    PTStackView stack;
    stack.resize(100, 10);
    stack.setContentInsets(QMarginsF(1, 2, 3, 4));
    stack.setGutterInsets(QMarginsF(0, 5, 0, 0));
    auto* top = row(20);
    // The visible top gutter view is 20 tall; together with the gutter inset of 5, it gives a top
    // gutter inset of 25.
    stack.setGutterView(top, PTStackLayout::MinYGutter, 0);
    auto* left = row(10);
    // The hidden left gutter view adds nothing, so the left gutter inset stays 0.
    left->hide();
    stack.setGutterView(left, PTStackLayout::MinXGutter, 0);
    stack.setViews({row(10)});
    EXPECT_EQ(stack.computeGutterInsets(), QMarginsF(0, 25, 0, 0));
    // The content edge adds the content insets to the gutter insets: the top is 2 + 25 = 27, which
    // is where the first row lands.
    EXPECT_EQ(stack.computeContentEdgeInsets(), QMarginsF(1, 27, 3, 4));
    EXPECT_EQ(stack.viewForGutterEdge(PTStackLayout::MinYGutter), top);
    EXPECT_EQ(stack.views().front()->y(), 27);

    // The minimum size raises the height to 200 but leaves the width at 100.
    stack.setMinSize(QSizeF(500, 200));
    EXPECT_EQ(stack.height(), 200);
    EXPECT_EQ(stack.width(), 100); // the minimum width is not used
}

} // namespace

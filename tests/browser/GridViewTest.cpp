/*
 * Exercises the grid view through a shared fixture that loads a counting data source with given
 * section sizes and lets the test drive a fake clock and the cell animator by hand. The tests
 * cover reload animations, item sizing, scrolling with sticky headers, section announcements,
 * resize and layout bursts, tooltips, the accessible table, the cell pools, the device pixel
 * ratio, redraw counts and a bottom accessory view. Time moves only through clock.advance, so
 * timed behaviour such as the end of an animation or of a burst is checked at exact instants.
 */
#include "FakeGridClock.h"
#include "GridTestSource.h"

#include "ui/theme/PTAppearanceObserver.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// A 500 × 300 grid under a 38-point top margin: 36-point items, 10 apart, in 10 columns, headers 35 high.
using GridViewTest = GridFixture;

TEST_F(GridViewTest, AReloadKeepsTheCellsOfStayingItemsAndRemovesLeavingOnesAtTheEnd)
{
    load({6});
    ASSERT_EQ(grid->viewport()->width(), 500);
    EXPECT_EQ(grid->geometry().numberOfColumns(), 10);
    // With items 10 apart, the second column starts at 10 + 36 + 10 = 56, and the first row at 38
    // + 35 + 10 = 83, under the margin and the header.
    EXPECT_EQ(grid->frameOfItemAtIndexPath({0, 1}), QRectF(56, 83, 36, 36));
    EXPECT_EQ(grid->frameOfItemAtPathOnScreen({0, 1}), QRectF(56, 83, 36, 36));
    // Bounds are in the cell's own coordinates, so their origin is always 0, 0.
    EXPECT_EQ(grid->boundsOfItemAtPathOnScreen({0, 1}), QRectF(0, 0, 36, 36));
    // Place 6 of a six-item section and a section that does not exist both give null rects.
    for (const GridIndexPath& outside : {GridIndexPath{0, 6}, GridIndexPath{1, 0}}) {
        EXPECT_TRUE(grid->frameOfItemAtIndexPath(outside).isNull());
        EXPECT_TRUE(grid->frameOfItemAtPathOnScreen(outside).isNull());
    }
    std::vector<PTGridViewCell*> before;
    for (int i = 0; i < 6; ++i)
        before.push_back(cell(0, i));
    // Items are numbered from 1, so the section held items 1 to 6. The new list keeps 1, 2 and 3
    // at places 0, 2 and 3, brings in 7 and 8, and drops 4, 5 and 6, whose cells must outlive the
    // reload until their animation ends.
    source.sections = {{1, 7, 2, 3, 8}};
    grid->reloadData();
    // Taken right after the reload, while the three leaving cells still exist.
    const int destroyed = CountingItemCell::destroyed;
    EXPECT_EQ(cell(0, 0), before[0]);
    EXPECT_EQ(cell(0, 2), before[1]);
    EXPECT_EQ(cell(0, 3), before[2]);
    // Item 2 glides from the second place of the packed single row to the third; item 7 grows in.
    CellAnimator& animator = grid->animator();
    EXPECT_TRUE(animator.has(before[1], CellAnimator::Position));
    // The glide starts from the old frame at place 1 while the model frame is already the new one
    // at place 2.
    EXPECT_EQ(*animator.presentation(before[1], CellAnimator::Position), PTGridViewCell::positionForFrame(QRectF(56, 83, 36, 36)));
    EXPECT_EQ(before[1]->frame(), grid->geometry().rectForItemAtIndex(2));
    // The new cell for item 7 has no glide, only a scale starting at 0.
    EXPECT_FALSE(animator.has(cell(0, 1), CellAnimator::Position));
    EXPECT_EQ(animator.presentation(cell(0, 1), CellAnimator::Scale)->x(), 0);
    // Leaving cells are drawn above the others and shrink from a scale of 1.
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(before[static_cast<size_t>(i)]->zPosition(), PTGridView::LeavingZPosition);
        EXPECT_EQ(animator.presentation(before[static_cast<size_t>(i)], CellAnimator::Scale)->x(), 1);
    }

    // Nothing is destroyed at 0.5 s; by 0.52 s the three leaving cells are gone and the animator
    // has stopped, leaving the five cells of the new list.
    clock.advance(0.5);
    animator.tick();
    EXPECT_EQ(CountingItemCell::destroyed, destroyed);
    clock.advance(0.02);
    animator.tick();
    EXPECT_EQ(CountingItemCell::destroyed, destroyed + 3);
    EXPECT_FALSE(animator.running());
    EXPECT_EQ(grid->visibleCells().size(), 5);
}

TEST_F(GridViewTest, StayingCellsGlideFromWhereTheyShowedOnScreen)
{
    load({60, 40});
    scrollTo(200);
    PTGridViewCell* staying = cell(0, 50);
    const QPointF shown = staying->position();

    // Dropping the first item moves every other one place back, so the cell that showed place 50
    // now shows place 49.
    source.sections[0].erase(source.sections[0].begin()); // everything moves one place back
    grid->reloadData();
    ASSERT_EQ(cell(0, 49), staying);
    // The glide starts at the cell's old position in content coordinates.
    EXPECT_EQ(*grid->animator().presentation(staying, CellAnimator::Position), shown);

    settle();
    // The old position minus the 200 scrolled, because after scrolling to the top the same spot on
    // screen has that content position.
    const QPointF onScreen = staying->position() - QPointF(0, 200);
    grid->reloadData(true); // to the top: the glide starts at the old place on screen
    ASSERT_EQ(grid->verticalScrollBar()->value(), 0);
    ASSERT_EQ(cell(0, 49), staying);
    EXPECT_EQ(*grid->animator().presentation(staying, CellAnimator::Position), onScreen);
}

TEST_F(GridViewTest, ItemSizeIsMadeWholeOutwardsUnlessTheSourceAnswers)
{
    load({6});
    source.log.clear();
    grid->setItemSize(QSizeF(36.4, 36.4));
    // 36.4 is rounded up to 37, and the change is bracketed by a single live-on and live-off.
    EXPECT_EQ(grid->itemSize(), QSizeF(37, 37));
    EXPECT_EQ(source.log, (QStringList{"live on", "live off"}));

    source.log.clear();
    source.itemSizeAnswer = QSizeF(40.2, 40);
    // Setting the source again makes the grid see the size answer; the log is cleared once more so
    // only the resize's entries are compared.
    grid->setDataSource(&source);
    source.log.clear();
    grid->setItemSize(QSizeF(36.4, 36.4));
    // The source is offered the rounded 37 and its answer of 40.2 by 40 is again made whole
    // outwards, to 41 by 40, which the cells then take.
    EXPECT_EQ(grid->itemSize(), QSizeF(41, 40));
    EXPECT_EQ(source.log, (QStringList{"live on", "proposed 37", "live off"}));
    EXPECT_EQ(cell(0, 0)->frame().size(), QSizeF(41, 40));
}

// Far down a long grid, another item size keeps in view what was looked at: the selected item while it shows,
// else the first whole item at the top, each at its distance from the top of the view where it fits.
TEST_F(GridViewTest, ANewItemSizeKeepsTheLookedAtItemInView)
{
    // The view is scrolled so that row 500 of the first section, holding item 5000, has its top 77
    // points below the top of the view: 38 of margin, 35 of header and 4 more.
    struct Case {
        const char* name;
        qreal size;
        std::optional<qint64> selected; // an item of the first section
        qint64 expected;                // the grid index held in view; -1 for the first whole item at the top
        bool arrowFromSelected = false; // the cursor moves on from the selected item by a key, then the view
                                        // scrolls back down
    };
    const Case cases[] = {
        {"smaller", 16, std::nullopt, -1},
        {"larger", 128, std::nullopt, -1},
        {"smaller, selection in view", 16, 5023, 5023},
        {"larger, selection in view", 128, 5023, 5023},
        {"selection out of view", 16, 10, -1},
        {"cursor out of view", 16, 10, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load({6000, 4000});
        grid->setItemSize(QSizeF(36, 36));
        const GridGeometry& geometry = grid->geometry();
        // Row 500 of the first section sits right under the sticky header.
        const qreal rowTop = geometry.rectForItemAtIndex(5000).top();
        const int scrolled = static_cast<int>(rowTop) - 38 - 35 - 4;
        scrollTo(scrolled);
        if (c.selected)
            grid->selectIndexPaths({{0, *c.selected}});
        // A Right key moves the cursor from the selected item to the next and scrolls there, so
        // the view is scrolled back before the size changes.
        if (c.arrowFromSelected) {
            QTest::keyClick(grid.get(), Qt::Key_Right);
            ASSERT_TRUE(grid->cellForIndexPath({0, *c.selected + 1}) != nullptr) << "the key did not move there";
            scrollTo(scrolled);
        }
        // The distance of the held item from the top of the view is taken before the change, so it
        // can be compared after.
        const qint64 held = c.expected >= 0 ? c.expected : 5000;
        const qreal offset = geometry.rectForItemAtIndex(held).top() - grid->visibleRect().top();

        grid->setItemSize(QSizeF(c.size, c.size));
        const QRectF frame = geometry.rectForItemAtIndex(held);
        // The part of the view left below the top margin and the sticky header.
        const QRectF view = grid->visibleRect().adjusted(0, 38 + 35, 0, 0);
        EXPECT_TRUE(view.contains(frame)) << "item " << held << " at " << frame.top() << ", view from "
                                          << view.top() << " to " << view.bottom();
        // The distance is required to stay the same only when the item, placed at that distance,
        // still fits above the view's bottom.
        if (frame.height() <= view.bottom() - grid->visibleRect().top() - offset) {
            EXPECT_EQ(frame.top() - grid->visibleRect().top(), offset);
        }
        EXPECT_TRUE(grid->cellForIndexPath({0, held}) != nullptr) << "no cell shows the item";
        // Cleared so the next case starts with no selection.
        grid->deselectAll();
    }
}

TEST_F(GridViewTest, ScrollingInsideOneRangeTouchesNoItemCellButMovesTheStickyHeader)
{
    load({60, 40});
    const GridGeometry& geometry = grid->geometry();
    // Scrolling by 5 keeps the same range of items in view, so no item cell should be displayed or
    // drawn again.
    ASSERT_EQ(geometry.rangeOfItemsInRect(QRectF(0, 0, 500, 300)), geometry.rangeOfItemsInRect(QRectF(0, 5, 500, 300)));
    grid->viewport()->grab();
    const auto tally = [&] {
        int total = 0;
        for (PTGridViewCell* visible : grid->visibleCells()) {
            // Every item cell comes from the fixture's source as a CountingItemCell, which makes
            // the cast hold.
            auto* counting = static_cast<CountingItemCell*>(visible);
            total += counting->displays + counting->draws;
        }
        return total;
    };
    const int before = tally();
    EXPECT_EQ(headerFrame(0).y(), 37); // section 0 sticks already at its own y
    EXPECT_TRUE(grid->headerCellForSection(0)->sticky());

    scrollTo(5);
    grid->viewport()->grab();
    EXPECT_EQ(tally(), before);
    // The sticky header moves with the scroll, from 37 to 42.
    EXPECT_EQ(headerFrame(0).y(), 42);
    EXPECT_EQ(grid->visibleCells().size(), 50);
}

TEST_F(GridViewTest, StickyHeadersAndTheOnePointPush)
{
    load({25, 25, 25});
    // Section 1's header sits at 221.
    ASSERT_EQ(grid->geometry().rectForSectionHeader(1).y(), 221);
    // A sticky header sits one point above the top edge, at the scroll plus 37; header 0 would sit
    // at 207, but header 1 pushes it up until its bottom meets 222, one point into header 1,
    // giving 187.
    scrollTo(170); // the top edge at 208: header 0 is pushed up by header 1, one point of overlap
    EXPECT_EQ(headerFrame(0), QRectF(0, 187, 500, 35));
    EXPECT_EQ(headerFrame(1).y(), 221);
    EXPECT_FALSE(grid->headerCellForSection(1)->sticky());

    // At 183 the sticky place, 220, is still above header 1's own 221; at 184 it equals 221, so
    // the header turns sticky without moving, and at 200 it sits at 237.
    scrollTo(183); // the top edge exactly at header 1: not yet sticky
    EXPECT_FALSE(grid->headerCellForSection(1)->sticky());
    EXPECT_EQ(headerFrame(1).y(), 221);
    scrollTo(184);
    EXPECT_TRUE(grid->headerCellForSection(1)->sticky());
    EXPECT_EQ(headerFrame(1).y(), 221);
    scrollTo(200);
    EXPECT_EQ(headerFrame(1).y(), 237);
}

TEST_F(GridViewTest, SectionsAreAnnouncedOnceAsTheyComeAndGo)
{
    // The empty section 1 is announced like the others.
    load({25, 0, 25, 25});
    EXPECT_EQ(source.log, (QStringList{"show 0", "show 1", "show 2"}));
    source.log.clear();
    scrollTo(200);
    scrollTo(210);
    // Across both scrolls each section leaving or coming in is logged once.
    EXPECT_EQ(source.log, (QStringList{"hide 0", "hide 1", "show 3"}));
    source.log.clear();
    scrollTo(0);
    // Sections shown before are logged as shown again, and the cells they gave up wait in the
    // pools.
    EXPECT_EQ(source.log, (QStringList{"hide 3", "show 0 again", "show 1 again"}));
    EXPECT_GT(grid->pooledCellCount(QStringLiteral("header")) + grid->pooledCellCount(QStringLiteral("item")), 0);
}

TEST_F(GridViewTest, AResizeIsOneLiveResizeAndABurstEndsAfterItsLastResize)
{
    load({60});
    PTGridViewCell* first = cell(0, 0);
    source.log.clear();
    grid->resize(600, 300);
    // One resize is one live resize, and the visible cells stay and see it once each.
    EXPECT_EQ(source.log, (QStringList{"live on", "live off"}));
    EXPECT_EQ(cell(0, 0), first);
    EXPECT_EQ(static_cast<CountingItemCell*>(first)->liveEnters, 1);
    EXPECT_EQ(static_cast<CountingItemCell*>(first)->liveExits, 1);
    // With 46 points per column after a 10-point inset, 600 fits 12 columns (562) but not 13
    // (608), as 500 fits 10.
    EXPECT_EQ(grid->geometry().numberOfColumns(), 12);
    EXPECT_TRUE(grid->inNativeLiveResize());
    // The burst lasts until more than 0.1 s and at most 0.16 s after its last resize: still on 0.1
    // s after the second resize, off 0.16 s after it.
    clock.advance(0.1);
    grid->resize(620, 300);
    clock.advance(0.1);
    EXPECT_TRUE(grid->inNativeLiveResize());
    clock.advance(0.06);
    EXPECT_FALSE(grid->inNativeLiveResize());
}

TEST_F(GridViewTest, AGridGoneMidBurstLeavesNothingScheduled)
{
    load({60});
    // The resize and the selection leave work scheduled on the fake clock; destroying the grid
    // must take all of it away.
    grid->resize(600, 300);
    grid->selectIndexPaths({{0, 1}});
    ASSERT_GT(clock.pending(), 0u);
    grid.reset();
    EXPECT_EQ(clock.pending(), 0u);
}

TEST_F(GridViewTest, TooltipsComeBackAfterALayoutBurst)
{
    load({60, 40});
    const QRectF item = grid->geometry().rectForItemAtIndex(3);
    // Item 3 of section 0 is item 4, and the tip's rect is its frame.
    const auto tip = grid->toolTipAt(item.center().toPoint());
    EXPECT_EQ(tip.first, QStringLiteral("item 4"));
    EXPECT_EQ(tip.second, item.toRect());
    EXPECT_TRUE(grid->toolTipAt(QPoint(3, 100)).first.isEmpty()); // the margin

    // A scroll starts a layout burst that silences tooltips, and the second scroll 0.05 s later
    // starts it again.
    scrollTo(40);
    const QPoint point = item.translated(0, -40).center().toPoint();
    EXPECT_TRUE(grid->toolTipAt(point).first.isEmpty());
    clock.advance(0.05);
    scrollTo(46);
    clock.advance(0.09);
    EXPECT_TRUE(grid->toolTipAt(point).first.isEmpty()); // 0.1 s after the last pass only
    clock.advance(0.02);
    EXPECT_EQ(grid->toolTipAt(point).first, QStringLiteral("item 4"));

    QHelpEvent help(QEvent::ToolTip, point, grid->viewport()->mapToGlobal(point));
    QApplication::sendEvent(grid->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("item 4"));
    // Hidden so that the shown tip does not carry into other tests.
    QToolTip::hideText();
}

TEST_F(GridViewTest, AnAccessibleTableOfItems)
{
    load({25, 3});
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(grid.get());
    ASSERT_NE(accessible, nullptr);
    QAccessibleTableInterface* table = accessible->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Table);
    // Section 0 needs rows of 10, 10 and 5 and section 1 one row of 3, giving 4 rows and 28 cells;
    // row 2 has nothing past column 4.
    EXPECT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->columnCount(), 10);
    EXPECT_EQ(accessible->childCount(), 28);
    EXPECT_EQ(table->cellAt(2, 5), nullptr); // right of the short row

    QAccessibleInterface* cell = table->cellAt(3, 1); // the second item of section 1
    ASSERT_NE(cell, nullptr);
    // Row 3 column 1 is the second item of section 1, item 25 + 2 = 27, and child 25 + 1 = 26.
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("item 27"));
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_FALSE(cell->state().selected);
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 3);
    EXPECT_EQ(cell->tableCellInterface()->columnIndex(), 1);
    EXPECT_EQ(table->cellAt(3, 1), cell); // made once
    EXPECT_EQ(accessible->indexOfChild(cell), 26);

    grid->selectIndexPaths({{1, 1}, {0, 0}});
    EXPECT_TRUE(cell->state().selected);
    EXPECT_EQ(table->selectedCellCount(), 2);
    // Selected cells come in grid order, so the second one is item 27 although it was selected
    // first.
    EXPECT_EQ(table->selectedCells().value(1), cell);
}

TEST_F(GridViewTest, PoolAndDragImage)
{
    load({60, 40});
    scrollTo(288); // the end: items 40 to 99, 40 of them from the pool
    // Going to the end and back makes no new cells: the cells scrolled off are reused, and 10 stay
    // pooled.
    EXPECT_EQ(source.cellsMade, 60);
    scrollTo(0);
    EXPECT_EQ(source.cellsMade, 60);
    EXPECT_EQ(grid->pooledCellCount(QStringLiteral("item")), 10);

    std::unique_ptr<PTGridViewCell> taken = grid->dequeueReusableCellWithIdentifier(QStringLiteral("item"));
    ASSERT_TRUE(taken);
    EXPECT_FALSE(taken->isEnqueued());
    EXPECT_TRUE(taken->wasEnqueued());
    const qsizetype pooled = grid->pooledCellCount(QStringLiteral("item"));
    // A cell with an empty identifier goes to no pool.
    grid->enqueueReusableCell(std::make_unique<CountingItemCell>(QString()));
    EXPECT_EQ(grid->pooledCellCount(QString()), 0);
    const int reuses = static_cast<CountingItemCell*>(taken.get())->reuses;
    PTGridViewCell* raw = taken.get();
    grid->enqueueReusableCell(std::move(taken));
    EXPECT_TRUE(raw->isEnqueued());
    EXPECT_EQ(grid->pooledCellCount(QStringLiteral("item")), pooled + 1);
    // Pools are first in, first out, so the cell just added is reached only after the pooled count
    // taken before it, plus itself.
    for (qsizetype i = 0; i <= pooled; ++i)
        taken = grid->dequeueReusableCellWithIdentifier(QStringLiteral("item"));
    ASSERT_EQ(taken.get(), raw); // first in, first out
    EXPECT_EQ(static_cast<CountingItemCell*>(raw)->reuses, reuses + 1);
    grid->enqueueReusableCell(std::move(taken));
    const qsizetype withIt = grid->pooledCellCount(QStringLiteral("item"));
    // Takes this one cell out of its pool, wherever it sits.
    taken = grid->removeCellFromDequeue(raw);
    EXPECT_EQ(taken.get(), raw);
    EXPECT_FALSE(raw->isEnqueued());
    EXPECT_EQ(grid->pooledCellCount(QStringLiteral("item")), withIt - 1);
    EXPECT_EQ(grid->removeCellFromDequeue(raw), nullptr); // no longer pooled

    const qsizetype shown = grid->visibleCells().size();
    QRectF frame;
    // Item 30 of section 1 is grid index 60 + 30 = 90. Its image is made without it becoming a
    // visible cell, and a section that does not exist gives a null image.
    const QImage image = grid->imageOfDragItemAtIndexPath({1, 30}, &frame).toImage();
    EXPECT_EQ(frame, grid->geometry().rectForItemAtIndex(90));
    EXPECT_EQ(image.pixelColor(18, 18), QColor(Qt::darkGray));
    EXPECT_EQ(grid->visibleCells().size(), shown);
    EXPECT_EQ(grid->cellForIndexPath({1, 30}), nullptr);
    EXPECT_TRUE(grid->imageOfDragItemAtIndexPath({2, 0}).isNull());
}

// Cells taken out of the pools together: each pool loses just the cells asked for and keeps the others in their
// order; cells that are not pooled, or asked for twice, are handed over once or not at all.
TEST_F(GridViewTest, CellsLeaveThePoolsTogether)
{
    load({6});
    std::vector<PTGridViewCell*> a;
    std::vector<PTGridViewCell*> b;
    for (int i = 0; i < 4; ++i) {
        // Four cells of each identifier, put in alternately, so both pools hold their cells in a
        // known order.
        for (auto [identifier, cells] : {std::pair{QStringLiteral("a"), &a}, std::pair{QStringLiteral("b"), &b}}) {
            auto cell = std::make_unique<CountingItemCell>(identifier);
            cells->push_back(cell.get());
            grid->enqueueReusableCell(std::move(cell));
        }
    }
    CountingItemCell outside(QStringLiteral("a"));
    const std::vector<std::unique_ptr<PTGridViewCell>> taken =
        grid->removeCellsFromDequeue({b[2], a[0], &outside, a[2], b[2], b[0]});
    std::vector<PTGridViewCell*> handed;
    for (const auto& cell : taken) {
        EXPECT_FALSE(cell->isEnqueued());
        handed.push_back(cell.get());
    }
    EXPECT_EQ(handed, (std::vector<PTGridViewCell*>{b[2], a[0], a[2], b[0]}));
    // Keeps the drained cells alive to the end of the test.
    std::vector<std::unique_ptr<PTGridViewCell>> dequeued;
    const auto drain = [&](const QString& identifier) {
        std::vector<PTGridViewCell*> left;
        while (auto cell = grid->dequeueReusableCellWithIdentifier(identifier)) {
            left.push_back(cell.get());
            dequeued.push_back(std::move(cell));
        }
        return left;
    };
    EXPECT_EQ(drain(QStringLiteral("a")), (std::vector<PTGridViewCell*>{a[1], a[3]}));
    EXPECT_EQ(drain(QStringLiteral("b")), (std::vector<PTGridViewCell*>{b[1], b[3]}));
}

TEST_F(GridViewTest, APixelRatioChangeReachesTheSourceAndEveryCellOnce)
{
    // The capability lets the source hear of screen changes.
    source.caps |= PTGridViewDataSource::ScreenChanged;
    load({300});
    grid->enqueueReusableCell(std::make_unique<CountingItemCell>());
    source.log.clear();
    grid->updateDevicePixelRatio(2);
    // A second call with the same ratio reaches no one: the log holds one entry.
    grid->updateDevicePixelRatio(2);
    EXPECT_EQ(source.log, QStringList({"ratio 2"}));
    for (PTGridViewCell* cell : grid->visibleCells())
        EXPECT_EQ(cell->devicePixelRatio(), 2);
    EXPECT_EQ(grid->headerCellForSection(0)->devicePixelRatio(), 2);
    // The change reaches pooled cells as well as the visible ones and the header, and the cell is
    // put back afterwards.
    auto pooled = grid->dequeueReusableCellWithIdentifier(QStringLiteral("item"));
    EXPECT_EQ(pooled->devicePixelRatio(), 2);
    grid->enqueueReusableCell(std::move(pooled));
}

TEST_F(GridViewTest, HeadersCarryTheirItemCount)
{
    load({25, 7});
    // Each header holds the number of items in its own section.
    EXPECT_EQ(grid->headerCellForSection(0)->itemCount(), 25);
    EXPECT_EQ(grid->headerCellForSection(1)->itemCount(), 7);
}

TEST_F(GridViewTest, RedrawsOfTheSelectionTheThemeAndFocus)
{
    load({25});
    grid->selectIndexPaths({{0, 2}, {0, 5}});
    const auto displays = [this] {
        std::vector<int> counts;
        for (qint64 i = 0; i < 7; ++i)
            counts.push_back(cell(0, i)->displays);
        return counts;
    };
    const std::vector<int> before = displays();
    // Only the selected cells, 2 and 5, are displayed again.
    grid->visuallyReloadSelectedItems();
    std::vector<int> expected = before;
    ++expected[2];
    ++expected[5];
    EXPECT_EQ(displays(), expected);

    // A theme change displays every cell, while a drawing-state change redraws no cell, and
    // reloading one item displays just that one.
    PTThemeNotifyAppearanceObservers(0); // every cell
    for (int& count : expected)
        ++count;
    EXPECT_EQ(displays(), expected);
    grid->updateAppearanceFromDrawingState(false); // the background and the rubber band only
    EXPECT_EQ(displays(), expected);
    grid->reloadItemAtIndexPath({0, 4});
    ++expected[4];
    EXPECT_EQ(displays(), expected);

    // Focus redraws only the cells that ask for it, a turn later.
    cell(0, 3)->setRespondsToFirstResponderRedraw(true);
    // Only cell 3 asked for focus redraws, and it gets its redraw on the next turn of the clock,
    // not inside the event.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(grid.get(), &in);
    EXPECT_EQ(cell(0, 3)->responderChanges, 0);
    clock.advance(0.001);
    EXPECT_EQ(cell(0, 3)->responderChanges, 1);
    EXPECT_EQ(cell(0, 4)->responderChanges, 0);
}

TEST_F(GridViewTest, TheAccessoryViewSitsUnderTheLastSectionAndIsOwned)
{
    load({300});
    QScrollBar* bar = grid->verticalScrollBar();
    const int bottom = bar->maximum();
    auto* first = new QPushButton(QStringLiteral("More"));
    // The accessory view lengthens the scroll range by its size hint's height and, scrolled to the
    // bottom, spans the viewport's width along its bottom edge.
    grid->setMaxYAccessoryView(first);
    const int height = first->sizeHint().height();
    ASSERT_GT(height, 0);
    EXPECT_EQ(bar->maximum(), bottom + height);
    bar->setValue(bar->maximum());
    EXPECT_EQ(first->geometry(), QRect(0, grid->viewport()->height() - height, grid->viewport()->width(), height));

    QPointer<QPushButton> replaced = first;
    // Replacing the view deletes the old one, which the grid owns, and gives back the old scroll
    // range.
    grid->setMaxYAccessoryView(nullptr);
    EXPECT_TRUE(replaced.isNull());
    EXPECT_EQ(bar->maximum(), bottom);
}

} // namespace

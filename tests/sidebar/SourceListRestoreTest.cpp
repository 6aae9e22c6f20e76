/*
 * Checks how the source-list controller restores and stores its state through the standard
 * Defaults. This covers the remembered selection and its migration from a legacy key, and open
 * groups that survive a restart and drop deleted groups. It also covers the delay before selection
 * changes reach the grid handler, reloads that may keep their own selection from the grid, and
 * which object counts as current. Selection changes reach the grid later on the main queue, so the
 * tests record each grid call in gridCalls and run the main queue until an expected count or state
 * is reached.
 */
#include "SourceListTestSupport.h"
#include "TestSupport.h"

#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/store/PTCDAdditions.h"
#include "platform/runtime/Defaults.h"
#include "sidebar/PTSourceListItem.h"
#include "sidebar/PTSourceListModel.h"

#include <QScrollBar>
#include <QTest>

using Keys = PTSourceListController;

namespace {

// Reads the stored selection array back as strings, in stored order, for comparison with expected
// identifiers.
QStringList storedSelection()
{
    QStringList ids;
    for (const QVariant& value : pt::Defaults::standard().arrayForKey(Keys::SelectedIdentifiersKey))
        ids << value.toString();
    return ids;
}

} // namespace

TEST_F(SourceListTest, EmptyLibraryShowsFiveRowsWithAllSelected)
{
    // In an empty library, the fixed rows are flanked by two untitled rows.
    EXPECT_EQ(visibleTitles(), (QStringList{"", "All", "Miscellaneous", "Your Icon Sets", ""}));
    EXPECT_EQ(selectedTitles(), QStringList{"All"});
    ASSERT_TRUE(waitForGridCalls(1));
    // With All selected in an empty library, the grid's first call lists only Miscellaneous. The
    // stored selection is then All's identifier.
    EXPECT_EQ(gridCalls.front().sets, QStringList{"Miscellaneous"});
    EXPECT_EQ(storedSelection(), QStringList{PTSourceListItem::AllIdentifier});
}

// What is remembered → what is selected, and what is stored afterwards.
TEST_F(SourceListTest, RestoresTheRememberedSelection)
{
    PTCollection* a = makeSet("A");
    PTCollection* b = makeSet("B");
    saveAndWait();
    const QString uriA = PTCDAdditions::persistentURLString(a);
    const QString uriB = PTCDAdditions::persistentURLString(b);
    // Keeps A's URI up to its last 'p' and appends "p9999", so the identifier has A's form but
    // names an object the test never made.
    const QString stale = uriA.left(uriA.lastIndexOf('p')) + "p9999";
    struct Case {
        const char* name;
        QStringList stored;
        QString legacy;
        QStringList selected;
        QStringList storedAfter;
    } cases[] = {
        {"sets", {uriA, uriB}, {}, {"A", "B"}, {uriA, uriB}},
        {"stale", {stale}, {}, {"All"}, {PTSourceListItem::AllIdentifier}},
        {"all among others", {uriA, PTSourceListItem::AllIdentifier}, {}, {"All"}, {PTSourceListItem::AllIdentifier}},
        {"legacy key", {}, uriB, {"B"}, {uriB}},
        {"foreign store", {"x-ptstore://00000000-0000-0000-0000-000000000000/PTCollection/p1"}, {}, {"All"},
         {PTSourceListItem::AllIdentifier}},
    };
    // Each case builds a fresh controller after writing the defaults. The selection is read right
    // after construction, so it is restored by the constructor itself.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pt::Defaults& defaults = pt::Defaults::standard();
        defaults.set(Keys::SelectedIdentifiersKey, c.stored);
        if (!c.legacy.isEmpty())
            defaults.set(Keys::LegacyIdentifierKey, c.legacy);
        PTSourceListController controller;
        int calls = 0;
        // The handler is attached only after construction, yet exactly one call is awaited. The
        // restored selection therefore reaches the grid later, on the main queue.
        controller.setGridHandler([&calls](auto&&...) { ++calls; });
        QStringList titles;
        for (const QModelIndex& row : controller.view()->selectionModel()->selectedRows())
            titles << row.data().toString();
        // Sorted, because the selection model's row order need not match the expected order.
        titles.sort();
        EXPECT_EQ(titles, c.selected);
        ASSERT_TRUE(pt::test::runMainQueueUntil([&calls] { return calls == 1; }));
        // After propagation the stored list is rewritten. Stale and foreign entries fall back to
        // All, and All mixed with sets collapses to All alone. A legacy identifier is moved into
        // the new key, and the next line checks that the legacy key is removed.
        EXPECT_EQ(storedSelection(), c.storedAfter);
        EXPECT_FALSE(defaults.objectForKey(Keys::LegacyIdentifierKey).isValid());
    }
}

TEST_F(SourceListTest, RemembersOpenGroupsAndForgetsDeletedOnes)
{
    PTGroup* outer = makeGroup("Outer");
    PTGroup* inner = makeGroup("Inner", outer);
    PTGroup* gone = makeGroup("Gone");
    makeSetIn("Deep", inner);
    saveAndWait();
    const QString goneURI = PTCDAdditions::persistentURLString(gone);
    pt::Defaults::standard().set(Keys::ExpandedURIsKey, QStringList{PTCDAdditions::persistentURLString(outer),
                                                                     PTCDAdditions::persistentURLString(inner),
                                                                     goneURI});
    // Gone has no children, so it shows no nested rows even though its URI is stored as open.
    EXPECT_EQ(visibleTitles(), (QStringList{"", "All", "Miscellaneous", "Your Icon Sets", "Outer", "  Inner",
                                            "    Deep", "Gone", ""}));
    // The group leaves both the group controller and the store before archiveData writes the open
    // groups again. Only Outer and Inner remain.
    PTGroupController::sharedController().removeGroup(gone);
    context().deleteObject(gone);
    saveAndWait();
    list().archiveData();
    const QVariantList stored = pt::Defaults::standard().arrayForKey(Keys::ExpandedURIsKey);
    EXPECT_EQ(stored.size(), 2);
    EXPECT_FALSE(stored.contains(goneURI));
}

// Key repeat reaches the grid once it settles; a click sooner.
TEST_F(SourceListTest, KeyDrivenChangesReachTheGridOnce)
{
    // Zero-padded titles from "Set 00" to "Set 11". For example, i = 5 gives "Set 05".
    for (int i = 0; i < 12; ++i)
        makeSet(QStringLiteral("Set %1").arg(i, 2, 10, QLatin1Char('0')));
    saveAndWait();
    ASSERT_TRUE(waitForGridCalls(1));
    gridCalls.clear();
    view().setFocus();
    // Ten presses from All: one to Miscellaneous, then nine through Set 00 to Set 08, matching the
    // set checked below.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&view(), Qt::Key_Down);
    // Every key press restarts the selection timer at the key delay, so no grid call happens while
    // keys keep coming.
    EXPECT_TRUE(list().selectionTimer().isActive());
    EXPECT_EQ(list().selectionTimer().interval(), Keys::KeyDelayMs);
    EXPECT_TRUE(gridCalls.empty());
    ASSERT_TRUE(waitForGridCalls(1));
    // A second call would be due a key delay after the last key at most.
    ASSERT_TRUE(pt::test::runMainQueuePast(2 * Keys::KeyDelayMs));
    ASSERT_EQ(gridCalls.size(), 1u);
    EXPECT_EQ(gridCalls.front().interval, Keys::KeyDelayMs);
    EXPECT_EQ(gridCalls.front().sets, QStringList{"Set 08"});

    gridCalls.clear();
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, view().visualRect(topRow(1)).center());
    // A click switches the timer to the shorter click delay.
    EXPECT_EQ(list().selectionTimer().interval(), Keys::ClickDelayMs);
    ASSERT_TRUE(waitForGridCalls(1));
    EXPECT_EQ(gridCalls.front().sets.first(), "Miscellaneous");
}

TEST_F(SourceListTest, GroupsShowTheirSetsInRowOrder)
{
    PTGroup* group = makeGroup("G");
    makeSetIn("Z", group);
    PTGroup* inner = makeGroup("Inner", group);
    makeSetIn("Y", inner);
    makeSetIn("X", group);
    saveAndWait();
    ASSERT_TRUE(waitForGridCalls(1));
    list().selectItems({group}, false);
    ASSERT_TRUE(waitForGridCalls(2));
    // A group's sets follow row order, not title order: Z, then Inner's Y, then X.
    EXPECT_EQ(gridCalls.back().sets, (QStringList{"Z", "Y", "X"}));
    EXPECT_EQ(gridCalls.back().topLevel, 1);
}

TEST_F(SourceListTest, SelectingANestedSetOpensItsGroupsFromOutside)
{
    PTGroup* g1 = makeGroup("G1");
    PTGroup* g2 = makeGroup("G2", g1);
    PTGroup* g3 = makeGroup("G3", g2);
    PTCollection* deep = makeSetIn("Deep", g3);
    for (int i = 0; i < 40; ++i)
        makeSet(QStringLiteral("Filler %1").arg(i));
    saveAndWait();
    // A short view with forty filler sets keeps Deep far below the visible rows.
    view().resize(240, 200);
    ASSERT_TRUE(waitForGridCalls(1));
    view().verticalScrollBar()->setValue(0);
    QStringList opened;
    QObject::connect(&view(), &QTreeView::expanded, [&opened](const QModelIndex& index) { opened << index.data().toString(); });
    bool done = false;
    list().selectItems({deep}, false, [&done] { done = true; });
    // Expansion goes outermost first. The scroll position stays at 0, and the completion has not
    // run yet.
    EXPECT_EQ(opened, (QStringList{"G1", "G2", "G3"}));
    EXPECT_EQ(selectedTitles(), QStringList{"Deep"});
    EXPECT_EQ(view().verticalScrollBar()->value(), 0);
    EXPECT_FALSE(done);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&done] { return done; }));
    EXPECT_EQ(gridCalls.back().sets, QStringList{"Deep"});
}

TEST_F(SourceListTest, ACompletionInsideAForcedPropagationRunsWithoutAChange)
{
    ASSERT_TRUE(waitForGridCalls(1));
    bool done = false;
    // Inside the forced propagation the block selects nothing, and the grid still gets a second,
    // forced call right away. The completion is only awaited on the queue afterwards.
    list().forceSelectionPropagationWithBlock(
        [this, &done] { list().selectItems({}, true, [&done] { done = true; }); });
    ASSERT_EQ(gridCalls.size(), 2u);
    EXPECT_TRUE(gridCalls.back().force);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&done] { return done; }));
}

TEST_F(SourceListTest, DeletingTheSelectedSetSelectsTheRowAbove)
{
    makeSet("A");
    PTCollection* b = makeSet("B");
    saveAndWait();
    list().selectItems({b}, false);
    // The removal broadcast moves the selection to A before the call returns.
    PTCollectionController::sharedController().broadcastRemovalOfCollection(b);
    EXPECT_EQ(selectedTitles(), QStringList{"A"});
}

TEST_F(SourceListTest, OpenGroupsAndSelectionSurviveARestart)
{
    PTGroup* group = makeGroup("G");
    PTCollection* inside = makeSetIn("Inside", group);
    makeSet("Other");
    saveAndWait();
    {
        // A first controller in its own scope waits for its timer to settle, so the selection
        // counts, archives, then is destroyed. The fixture's list then shows Inside open and
        // selected.
        PTSourceListController first;
        first.setGridHandler([](auto&&...) {});
        first.selectItems({inside}, false);
        ASSERT_TRUE(pt::test::runMainQueueUntil([&first] { return !first.selectionTimer().isActive(); }));
        first.archiveData();
    }
    EXPECT_TRUE(visibleTitles().contains("  Inside"));
    EXPECT_EQ(selectedTitles(), QStringList{"Inside"});
}

TEST_F(SourceListTest, ALibraryChangeReloadsAndForcesTheGrid)
{
    PTCollection* set = makeSet("Set");
    saveAndWait();
    list().selectItems({set}, false);
    ASSERT_TRUE(waitForGridCalls(1));
    gridCalls.clear();
    // Added is created with a null second argument and saved before observers are told of the
    // change.
    PTCollection* added = PTCollectionController::sharedController().createCollectionWithName("Added", nullptr);
    saveAndWait();
    PTGroupController::sharedController().objectsForGroup(nullptr, true);
    PTCollectionController::sharedController().notifyObserversOfDidChange();
    ASSERT_TRUE(waitForGridCalls(1));
    // The reload forces a grid call that keeps the old selection of Set, and Added now has a row.
    EXPECT_TRUE(gridCalls.back().force);
    EXPECT_EQ(gridCalls.back().sets, QStringList{"Set"});
    EXPECT_TRUE(indexOf(added).isValid());
}

// A reload that keeps the selection selects the same places again, inside open groups too. Asked to ignore it, the
// grid is not told of that selection, the flag being gone after it; what the user selects next reaches the grid.
// Neither a selection the user made that is still on its way nor a forced propagation is swallowed.
TEST_F(SourceListTest, AReloadKeepingTheSelectionCanKeepItFromTheGrid)
{
    PTGroup* group = makeGroup("G");
    PTCollection* inside = makeSetIn("Inside", group);
    PTCollection* a = makeSet("A");
    PTCollection* b = makeSet("B");
    saveAndWait();
    ASSERT_TRUE(waitForGridCalls(1));
    // True once the selection timer is idle.
    const auto settled = [this] {
        return pt::test::runMainQueueUntil([this] { return !list().selectionTimer().isActive(); });
    };
    list().selectItems({inside, b}, false);
    ASSERT_TRUE(settled());
    const size_t calls = gridCalls.size();
    const QStringList selected = selectedTitles();
    ASSERT_EQ(selected.size(), 2);
    const QStringList shown = visibleTitles();

    // With true and nothing pending, the flag is set and the reload selects the same rows. Once
    // settled, no grid call was made and the flag is cleared.
    list().reloadDataWithoutChangingSelection(true);
    EXPECT_TRUE(list().ignoresSelection());
    EXPECT_EQ(visibleTitles(), shown);
    EXPECT_EQ(selectedTitles(), selected);
    ASSERT_TRUE(settled());
    EXPECT_EQ(gridCalls.size(), calls) << "the reload's own selection reached the grid";
    EXPECT_FALSE(list().ignoresSelection());
    list().selectItems({a}, false);
    ASSERT_TRUE(waitForGridCalls(int(calls) + 1));
    EXPECT_EQ(gridCalls.back().sets, QStringList{"A"});

    // Without the flag, the reload's selection of A reaches the grid again.
    list().reloadDataWithoutChangingSelection(false);
    EXPECT_FALSE(list().ignoresSelection());
    ASSERT_TRUE(waitForGridCalls(int(calls) + 2));
    EXPECT_EQ(gridCalls.back().sets, QStringList{"A"});

    // B's selection is still on its timer when the reload asks to ignore. The flag stays off, so B
    // still reaches the grid.
    list().selectItems({b}, false);
    list().reloadDataWithoutChangingSelection(true);
    EXPECT_FALSE(list().ignoresSelection()) << "a selection on its way would be lost";
    ASSERT_TRUE(waitForGridCalls(int(calls) + 3));
    EXPECT_EQ(gridCalls.back().sets, QStringList{"B"});

    list().reloadDataWithoutChangingSelection(true);
    ASSERT_TRUE(list().ignoresSelection());
    // reloadSelectedItem makes a forced grid call before returning and clears a pending ignore
    // flag.
    list().reloadSelectedItem();
    ASSERT_EQ(gridCalls.size(), calls + 4);
    EXPECT_TRUE(gridCalls.back().force);
    EXPECT_FALSE(list().ignoresSelection());
}

// The object of the current row: a group, a set, or none for the fixed rows; only a set is the current set.
TEST_F(SourceListTest, TheCurrentRowsObject)
{
    PTGroup* group = makeGroup("G");
    PTCollection* set = makeSet("S");
    saveAndWait();
    ASSERT_TRUE(waitForGridCalls(1));
    EXPECT_EQ(list().currentSelectedManagedObject(), nullptr) << "All";
    list().selectItems({group}, false);
    // A selected group is the current object but not the current collection.
    EXPECT_EQ(list().currentSelectedManagedObject(), group);
    EXPECT_EQ(list().currentCollection(), nullptr);
    list().selectItems({set, group}, false);
    // With a set and a group selected, the set is both the current object and the current
    // collection.
    EXPECT_EQ(list().currentSelectedManagedObject(), set);
    EXPECT_EQ(list().currentCollection(), set);
}

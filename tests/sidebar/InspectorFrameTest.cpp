/*
 * Tests the inspector frame, PTSideBarController, as it drives two spy panes: which sets and items
 * each pane is handed, when each pane saves, how grid reload requests are merged, how panes swap
 * in the scroll area, and how the View menu items hide and show the window's columns. Each SpyPane
 * writes every hook call into one shared log as a short string, so a test can compare both the
 * calls and their order. The fixture makes sets S1 to S3, puts item a in S2 and item b in S3, and
 * then clears the log so that setup calls are never asserted.
 */
#include "InspectorTestSupport.h"
#include "TestSupport.h"

#include "browser/controller/PTGridViewController.h"
#include "browser/grid/PTGridView.h"
#include "library/PTLibraryController.h"
#include "sidebar/inspector/PTSideBarController.h"
#include "sidebar/inspector/PTSideBarTabControl.h"
#include "sidebar/inspector/PTSideBarViewController.h"
#include "sidebar/inspector/PTSideColumns.h"

#include <QAction>
#include <QScrollArea>
#include <QSet>

namespace {

// The window's side columns and View menu items as the shell hands them to the inspector.
class FakeSideColumns : public PTSideColumns {
public:
    // A column counts as hidden only while it is in the set; because QSet ignores duplicates,
    // hiding a column twice has the same effect as hiding it once.
    bool isColumnHidden(Column column) const override { return hidden.contains(column); }
    void setColumnHidden(Column column, bool hide) override
    {
        if (hide)
            hidden.insert(column);
        else
            hidden.remove(column);
    }
    // The actions belong to the fake's unique_ptrs, so these raw pointers are valid only while the
    // fake lives; the test keeps it alive through a shared_ptr.
    QAction* inspectorMenuItem() const override { return inspector.get(); }
    QAction* collectionsMenuItem() const override { return sets.get(); }

    QSet<Column> hidden;
    std::unique_ptr<QAction> inspector = std::make_unique<QAction>();
    std::unique_ptr<QAction> sets = std::make_unique<QAction>();
};

// A pane that logs what the inspector tells it.
class SpyPane : public PTSideBarViewController {
public:
    // The log pointer is not owned, so the log must outlive the pane; the fixture's log member
    // does.
    SpyPane(const QString& name, int options, QStringList* log) : name_(name), options_(options), log_(log) {}
    bool answer = false;
    bool reload = false;
    // The places the pane held when its items arrived.
    QVector<GridIndexPath> placesWithItems;

    bool saveState(bool& gridNeedsReload) override
    {
        *log_ << name_ + " save";
        // The flag is ORed in, so a pane can raise a reload that an earlier pane asked for but can
        // never cancel it.
        gridNeedsReload = gridNeedsReload || reload;
        // The answer says whether a save should follow; the test later checks that a false answer
        // leaves the context's changes unsaved.
        return answer;
    }
    void willBecomeVisible() override { *log_ << name_ + " show"; }
    void willBecomeHidden() override { *log_ << name_ + " hide"; }

protected:
    void controllerDidLoad() override
    {
        setLabel(name_);
        // The mask decides which event makes this pane save: new sets for the set pane, and
        // replaced items for the icon pane.
        setSaveStateResponderOptions(options_);
        setView(new QWidget);
    }
    void didReceiveNewCollections() override
    {
        QStringList names;
        for (PTCollection* set : collections())
            names << set->name();
        *log_ << QStringLiteral("%1 sets [%2] top %3").arg(name_, names.join(','))
                     .arg(topLevelGroupsAndCollections().size());
    }
    void didReceiveNewItems(bool clear) override
    {
        // These are the places the pane holds at the moment the items arrive, which shows that
        // they were handed over before this hook ran.
        placesWithItems = indexPaths();
        *log_ << QStringLiteral("%1 items %2%3").arg(name_).arg(items().size()).arg(clear ? " clear" : "");
    }

private:
    QString name_;
    int options_;
    QStringList* log_;
};

class InspectorFrameTest : public InspectorTest {
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        sets = new SpyPane("sets", PTSideBarViewController::SavesBeforeNewCollections, &log);
        icons = new SpyPane("icons", PTSideBarViewController::SavesBeforeNewItems, &log);
        frame = std::make_unique<PTSideBarController>(QVector<PTSideBarViewController*>{sets, icons});
        s1 = makeSet("S1");
        s2 = makeSet("S2");
        s3 = makeSet("S3");
        a = makeItem(s2, "a", "a.svg");
        b = makeItem(s3, "b", "b.svg");
        log.clear();
    }
    void TearDown() override
    {
        frame.reset();
        InspectorTest::TearDown();
    }
    // The last set list the set pane was given.
    QString lastSets() const
    {
        // The log is searched from the newest entry back, so the most recent set list wins; if
        // there is none, an empty string is returned.
        for (auto it = log.crbegin(); it != log.crend(); ++it)
            if (it->startsWith("sets sets"))
                return *it;
        return {};
    }

    QStringList log;
    SpyPane* sets;
    SpyPane* icons;
    std::unique_ptr<PTSideBarController> frame;
    PTCollection *s1, *s2, *s3;
    PTItem *a, *b;
};

TEST_F(InspectorFrameTest, AnEmptiedItemSelectionGivesBackTheSourceListSelection)
{
    frame->setCollections({s1}, {s1});
    frame->setItems({a}, false);
    // While items are shown, the set pane gets the items' sets (a lives in S2) instead of the
    // source list's S1.
    EXPECT_EQ(lastSets(), "sets sets [S2] top 1") << "the items' sets while items are shown";
    frame->setItems({}, false);
    EXPECT_EQ(lastSets(), "sets sets [S1] top 1");

    // From one item selection straight to another, the source list's selection is still the one given back.
    frame->setItems({a}, false);
    // Moving straight from a to b must not replace the source list's selection that will be given
    // back.
    frame->setItems({b}, false);
    frame->setItems({}, false);
    EXPECT_EQ(lastSets(), "sets sets [S1] top 1");
}

TEST_F(InspectorFrameTest, ClearingRestoresNothingAndAnEmptySelectionTwiceDoesNothing)
{
    frame->setCollections({s1}, {s1});
    frame->setItems({a}, false);
    log.clear();
    frame->setItems({}, true);
    // With clear set, only the icon pane saves, because it held a; both panes get zero items, and
    // no set list is given back.
    EXPECT_EQ(log, QStringList({"icons save", "sets items 0 clear", "icons items 0 clear"}));

    log.clear();
    // Once cleared, an empty selection is already in place, so neither call reaches any pane.
    frame->setItems({}, false);
    frame->setItems({}, false);
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
}

// Items arrive with the places the grid has selected, every pane holding them before it hears of the items; an
// emptied selection, and a reload, hand over what is held then.
TEST_F(InspectorFrameTest, PanesGetTheGridsSelectedPlacesBeforeTheItems)
{
    // The frame takes its places from this grid's selection when items arrive.
    PTGridViewController grid;
    grid.makeSharedController();
    grid.containerView()->resize(500, 400);
    grid.containerView()->show();
    grid.setCollections({s2, s3}, {s2, s3}, false);
    const QVector<GridIndexPath> places{{0, 0}, {1, 0}};
    // The selection is made again on each pass until it reads back, since the view may need the
    // event loop to run before it accepts it.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] {
        grid.view()->selectIndexPaths(places);
        return grid.view()->selectionIndexPaths() == places;
    }));

    EXPECT_TRUE(frame->indexPaths().isEmpty());
    frame->setItems({a, b}, false);
    EXPECT_EQ(frame->indexPaths(), places);
    for (SpyPane* pane : {sets, icons}) {
        EXPECT_EQ(pane->indexPaths(), places);
        EXPECT_EQ(pane->placesWithItems, places);
    }
    grid.view()->selectIndexPaths({{1, 0}});
    // The grid's selection has changed to one place, but the reload must still pass on the two
    // places the frame already holds.
    frame->reloadData();
    EXPECT_EQ(icons->placesWithItems, places) << "a reload hands over the places held, not the grid's new ones";

    frame->setItems({}, false);
    EXPECT_TRUE(frame->indexPaths().isEmpty());
    for (SpyPane* pane : {sets, icons}) {
        EXPECT_TRUE(pane->indexPaths().isEmpty());
        EXPECT_TRUE(pane->placesWithItems.isEmpty());
    }
}

TEST_F(InspectorFrameTest, PanesSaveByTheirMaskAndOnlyAnsweringPanesRunTheSavePath)
{
    frame->setCollections({s1}, {s1});
    // Saving first means the rename below is the only unsaved change.
    saveAndWait();
    s1->setName("Renamed");
    pt::test::NotificationRecorder reloads({PTGridViewController::ReloadNotification});

    log.clear();
    frame->setCollections({s2}, {s2});
    EXPECT_EQ(log.filter("save"), QStringList{"sets save"}) << "new sets save the set pane only";
    ASSERT_TRUE(pt::test::drainMainQueue());
    EXPECT_TRUE(context().hasChanges()) << "no pane answered yes: nothing is saved";

    sets->answer = true;
    frame->setCollections({s3}, {s3});
    // The save runs later on the main queue, so the test waits for the context to become clean.
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return !context().hasChanges(); }));
    EXPECT_TRUE(reloads.posted.isEmpty()) << "a save without the reload flag leaves the grid";

    sets->reload = true;
    frame->setCollections({s1}, {s1});
    // Draining afterwards shows that a single save with the reload flag posts exactly one reload.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !reloads.posted.isEmpty(); }));
    ASSERT_TRUE(pt::test::drainMainQueue());
    EXPECT_EQ(reloads.posted.size(), 1);

    log.clear();
    // The first call replaces no held items, so only the move from a to b makes the icon pane
    // save.
    frame->setItems({a}, false);
    frame->setItems({b}, false);
    EXPECT_EQ(log.filter("icons save").size(), 1) << "only replacing held items saves the icon pane";
}

TEST_F(InspectorFrameTest, ReloadRequestsBeforeTheMainQueueRunsPostOnce)
{
    pt::test::NotificationRecorder reloads({PTGridViewController::ReloadNotification});
    // Three requests made before the queue runs merge into a single post.
    frame->requestGridViewUpdate();
    frame->requestGridViewUpdate();
    frame->requestGridViewUpdate();
    EXPECT_TRUE(reloads.posted.isEmpty()) << "posted after the current event";
    ASSERT_TRUE(pt::test::drainMainQueue());
    EXPECT_EQ(reloads.posted.size(), 1);
    // After a drain, a new request posts again, so the merging covers only one turn of the queue.
    frame->requestGridViewUpdate();
    ASSERT_TRUE(pt::test::drainMainQueue());
    EXPECT_EQ(reloads.posted.size(), 2);
}

TEST_F(InspectorFrameTest, QuittingSavesEveryPane)
{
    // Quitting makes every pane save, in pane order, whatever its mask.
    pt::NotificationCenter::defaultCenter().post(PTLibraryController::WillTerminateNotification);
    EXPECT_EQ(log, QStringList({"sets save", "icons save"}));
}

TEST_F(InspectorFrameTest, SelectingPanesSwapsTheScrolledViewWithoutDeletingIt)
{
    QWidget* setView = sets->view();
    EXPECT_EQ(frame->scrollArea()->widget(), setView);
    // The outgoing pane is told it will hide before the incoming pane is told it will show.
    frame->selectController(icons);
    EXPECT_EQ(log, QStringList({"sets hide", "icons show"}));
    EXPECT_EQ(frame->scrollArea()->widget(), icons->view());
    EXPECT_EQ(frame->tabControl()->selectedIndex(), 1);
    log.clear();
    // Selecting the pane that is already shown calls no hooks.
    frame->selectController(icons);
    EXPECT_TRUE(log.isEmpty()) << "the visible pane again: no hooks";
    frame->selectController(sets);
    // Swapping back returns the very first widget, so swapping panes took it out of the scroll
    // area without deleting it.
    EXPECT_EQ(frame->scrollArea()->widget(), setView) << "the first view is still alive";
}

// The inspector starts hidden in the window's columns: the first launch opens it, a later one leaves it hidden.
// The View menu's items then say what they will do and hide and show the columns.
TEST_F(InspectorFrameTest, TheColumnsFollowTheViewMenuAndTheFirstLaunchOpensTheInspector)
{
    // Each pass starts with a fresh column fake whose inspector column is hidden; only a first
    // launch opens it.
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first);
        const auto split = std::make_shared<FakeSideColumns>();
        split->setColumnHidden(PTSideColumns::InspectorColumn, true);
        frame->splitViewReady(split, first);
        QAction* inspector = split->inspectorMenuItem();
        QAction* sets = split->collectionsMenuItem();
        EXPECT_EQ(frame->isOpen(), first);
        EXPECT_EQ(split->isColumnHidden(PTSideColumns::InspectorColumn), !first);
        // Each menu text names what the action will do next, not the current state.
        EXPECT_EQ(inspector->text(), first ? "Hide Inspector" : "Show Inspector");
        EXPECT_EQ(inspector->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
        EXPECT_EQ(sets->text(), "Hide Sets");

        // Triggering toggles the frame's open state, the column and the text together.
        inspector->trigger();
        EXPECT_EQ(frame->isOpen(), !first);
        EXPECT_EQ(split->isColumnHidden(PTSideColumns::InspectorColumn), first);
        EXPECT_EQ(inspector->text(), first ? "Show Inspector" : "Hide Inspector");
        sets->trigger();
        EXPECT_FALSE(frame->isCollectionOpen());
        EXPECT_TRUE(split->isColumnHidden(PTSideColumns::SetsColumn));
        EXPECT_EQ(sets->text(), "Show Sets");
        sets->trigger();
        EXPECT_TRUE(frame->isCollectionOpen());
        EXPECT_EQ(sets->text(), "Hide Sets");
    }
}

TEST(InspectorTabControlTest, TabsShareTheStripEvenly)
{
    QStringList log;
    SpyPane one("one", 0, &log), two("two", 0, &log), three("three", 0, &log);
    one.load();
    two.load();
    three.load();
    PTSideBarTabControl tabs;
    tabs.setControllers({&one, &two, &three});
    ASSERT_EQ(tabs.controllers().size(), 3);
    EXPECT_EQ(tabs.controllers().at(2), &three);
    tabs.resize(100, 38);
    // Integer division gives each tab 100 / 3 = 33 points, so the tabs start at 0, 33 and 66.
    EXPECT_EQ(tabs.rectForControllerAtIndex(0), QRect(0, 0, 33, 38));
    EXPECT_EQ(tabs.rectForControllerAtIndex(1).x(), 33);
    EXPECT_EQ(tabs.rectForControllerAtIndex(2).x(), 66);
    // The third tab covers 66 to 98, so x = 99 lies past every tab and gives -1.
    EXPECT_EQ(tabs.indexAt(QPoint(99, 5)), -1) << "past the last tab";
    EXPECT_EQ(tabs.indexAt(QPoint(70, 5)), 2);
}

} // namespace

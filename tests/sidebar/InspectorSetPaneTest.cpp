/*
 * Checks what the set inspector pane shows and edits for each kind of sidebar selection. Each test
 * makes sets through the store helpers and hands them to a PTSideBarController with
 * `setCollections`. It then reads the first view controller, a PTSetSideBarController, through its
 * fields and controls. The fixture builds a fresh frame for each test and destroys it before the
 * base fixture tears down. Folder sizes are checked twice: once through a sizer the test injects
 * and completes by hand, and once through the real one.
 */
#include "InspectorTestSupport.h"
#include "StoreTestSupport.h"
#include "TestSupport.h"

#include "library/PTLibraryController.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTGroup.h"
#include "sidebar/inspector/PTLicenceSideBarSegmentController.h"
#include "sidebar/inspector/PTSetSideBarController.h"
#include "sidebar/inspector/PTSideBarController.h"
#include "sidebar/inspector/PTSideBarSegmentController.h"
#include "ui/controls/PTSheetTextField.h"
#include "ui/controls/PTSheetViewPopupButton.h"
#include "ui/controls/PTToolbarSegmentedControl.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace {

class InspectorSetPaneTest : public InspectorTest {
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        frame = std::make_unique<PTSideBarController>();
        // The pane is the frame's first view controller. `qobject_cast` yields null if that
        // controller is of another class, and every test below uses `pane` without a check.
        pane = qobject_cast<PTSetSideBarController*>(frame->viewControllers().at(0));
    }
    void TearDown() override
    {
        // The frame, and the pane it owns, goes before the base fixture's teardown runs.
        frame.reset();
        InspectorTest::TearDown();
    }
    // The second argument is what the selection was made from: `{}` for the All row, the group for
    // a group, the set itself for a single set.
    void show(const QVector<PTCollection*>& sets, const PTSideBarController::Objects& topLevel)
    {
        frame->setCollections(sets, topLevel);
    }
    // Triggers every licence menu action whose text equals `title`; a title with no match does
    // nothing.
    void pickLicence(const QString& title)
    {
        for (QAction* entry : pane->licenceSegmentController()->menu()->actions())
            if (entry->text() == title)
                entry->trigger();
    }

    std::unique_ptr<PTSideBarController> frame;
    // Not owned: it belongs to `frame` and dangles once `frame` is reset.
    PTSetSideBarController* pane = nullptr;
};

TEST_F(InspectorSetPaneTest, TheAllRowShowsEverySetWithNothingToEdit)
{
    // Before any `show` the pane shows its no-selection view.
    EXPECT_EQ(pane->view(), pane->noSelectionView());
    PTCollection* a = makeSet("A");
    PTCollection* b = makeSet("B");
    // No top-level objects means the All row: everything is shown, but the name, licence and
    // export controls stay disabled.
    show({a, b}, {});
    EXPECT_EQ(pane->view(), pane->mainStackView());
    EXPECT_EQ(pane->label(), "Icon Sets");
    EXPECT_FALSE(pane->nameControl()->isEnabled());
    EXPECT_EQ(pane->nameControl()->placeholderText(), "Multiple Names");
    EXPECT_FALSE(pane->licenceSegmentController()->licenceControl()->isEnabled());
    EXPECT_FALSE(pane->exportControl()->isEnabled());
}

TEST_F(InspectorSetPaneTest, AGroupOfThreeSetsIsEditedAsOne)
{
    PTLicence* l = makeLicence("L");
    PTGroup* group = PTGroupController::sharedController().createGroupWithName("Group", nullptr);
    QVector<PTCollection*> sets;
    for (const char* name : {"One", "Two", "Three"}) {
        sets << makeSet(name);
        PTGroupController::sharedController().moveObject(sets.last(), group, 1 << 20);
    }
    makeItem(sets[0], "Icon", "icon.svg");
    // Counts collection update notifications, so the test can tell a rename that changed something
    // from one that did not.
    pt::test::NotificationRecorder updates(QStringList{PTCollectionController::CollectionsDidUpdateNotification});
    show(sets, {group});
    EXPECT_EQ(pane->label(), "Icon Sets");
    EXPECT_EQ(pane->infoSegmentController()->title(), "Sets Info");
    EXPECT_EQ(pane->selectionField()->text(), "3 Sets");
    // Only the first of the three sets has an item, so the total across the group is the singular
    // "1 Icon".
    EXPECT_EQ(pane->iconsField()->text(), "1 Icon");
    EXPECT_EQ(pane->nameControl()->text(), "Group");
    EXPECT_TRUE(pane->exportControl()->isEnabled());

    // The name is compared after trimming: " Group " equals "Group", so nothing is saved and no
    // notification is posted.
    pane->nameControl()->setText(" Group ");
    pane->requestStateSave();
    EXPECT_TRUE(updates.posted.isEmpty()) << "the same name with spaces around it changes nothing";
    pane->nameControl()->setText("Renamed");
    // A real rename reaches the group and posts exactly one update.
    pane->requestStateSave();
    EXPECT_EQ(group->name(), "Renamed");
    EXPECT_EQ(updates.posted.size(), 1);

    // One licence choice is applied to every set in the group.
    pickLicence("L");
    for (PTCollection* set : sets)
        EXPECT_EQ(set->licence(), l) << set->name().toStdString();
}

TEST_F(InspectorSetPaneTest, OneSetShowsItsFactsAndFollowsOutsideRenames)
{
    PTCollection* set = makeSet("Single");
    show({set}, {set});
    EXPECT_EQ(pane->label(), "Icon Set");
    EXPECT_EQ(pane->iconsField()->text(), "0 Icons");
    // The selection count line is hidden when a single set is shown.
    EXPECT_FALSE(pane->selectionView()->isVisibleTo(pane->mainStackView()));
    EXPECT_EQ(pane->dateField()->text(), set->humanDate());
    set->setName("Renamed elsewhere");
    // The pane picks up a rename made on the set itself later on the main queue, so the check
    // polls.
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return pane->nameControl()->text() == "Renamed elsewhere"; }));

    PTCollection* misc = PTCollectionController::sharedController().miscCollection();
    show({misc}, {misc});
    // The miscellaneous collection cannot be given a licence.
    EXPECT_FALSE(pane->licenceSegmentController()->licenceControl()->isEnabled());
}

// A set's description confirmed with Return is in the store on disk moments later, without waiting for the
// selection to change.
TEST_F(InspectorSetPaneTest, AConfirmedDescriptionReachesTheStoreOnDisk)
{
    PTCollection* set = makeSet("Described");
    // Saved first, so the set is in the store with a primary key that the query below can use.
    saveAndWait();
    show({set}, {set});
    QTest::keyClicks(pane->informativeTextControl(), "Arrows");
    QTest::keyClick(pane->informativeTextControl(), Qt::Key_Return);
    // Reads the store file directly with SQL, polling because the write happens after the key
    // press returns.
    const QString store = PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath();
    const QString stored =
        QStringLiteral("SELECT informativeText FROM PTCollection WHERE pk = %1").arg(set->objectID().primaryKey());
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return pt::test::queryStore(store, stored) == "Arrows"; }))
        << "the store holds \"" << pt::test::queryStore(store, stored).toStdString() << "\"";
}

// A count of large folders takes a while: the pane runs one at a time, stops one whose sets are no longer shown
// and counts folders that changed meanwhile once the running count ended, never beside it.
TEST_F(InspectorSetPaneTest, OneFolderSizeCountAtATime)
{
    // One captured sizing request: the folders, the `wanted` predicate the pane keeps answering,
    // and the callback that delivers the byte total.
    struct Count {
        QStringList paths;
        folderSize::Wanted wanted;
        folderSize::CountCallback callback;
    };
    std::vector<Count> counts;
    // The fake sizer counts nothing; each request finishes only when the test calls its callback.
    pane->setFolderSizer([&](const QStringList& paths, folderSize::Wanted wanted, folderSize::CountCallback callback) {
        counts.push_back({paths, std::move(wanted), std::move(callback)});
    });
    PTCollection* a = makeSet("A");
    PTCollection* b = makeSet("B");
    PTCollection* c = makeSet("C");
    show({a}, {a});
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_TRUE(counts[0].wanted());

    show({b}, {b});
    show({c}, {c});
    // Both later selections arrive while A's count runs: A is no longer wanted, yet no second
    // count starts.
    EXPECT_FALSE(counts[0].wanted()) << "the count of a set no longer shown goes on";
    ASSERT_EQ(counts.size(), 1u) << "a second count beside the first";
    // Finishing A's count with 111 bytes leaves "Calculating" in place, because A is not shown.
    // The one waiting request then starts, and it is for C: B's request was replaced.
    counts[0].callback(111);
    EXPECT_EQ(pane->sizeField()->text(), "Calculating") << "the total of a set no longer shown";
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1].paths, QStringList{c->formattedDirectory()}) << "the later request replaces the one waiting";

    // Files come into the shown set while it is counted: counted again after.
    makeItem(c, "Icon", "icon.svg");
    // Four settle periods give the new file time to ask for a count, which must wait while C's
    // count runs.
    pt::test::runMainQueueFor(4 * PTSetSideBarController::FolderSettleMs);
    EXPECT_EQ(counts.size(), 2u) << "a count beside the running one";
    // 2000 bytes is shown formatted. The change seen meanwhile then starts a third count, which is
    // still wanted.
    counts[1].callback(2000);
    EXPECT_EQ(pane->sizeField()->text(), PTItem::fileSizeString(2000));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return counts.size() == 3; }));
    EXPECT_TRUE(counts[2].wanted());

    // Destroying the frame marks the running count unwanted.
    frame.reset();
    EXPECT_FALSE(counts[2].wanted()) << "the count of a pane that went goes on";
}

TEST_F(InspectorSetPaneTest, TheRealSizerSumsTheSetFolder)
{
    PTCollection* set = makeSet("Sized");
    PTItem* item = makeItem(set, "Icon", "icon.svg");
    show({set}, {set});
    // The real sizer works off the main thread, so the field is polled until it leaves
    // "Calculating".
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return pane->sizeField()->text() != "Calculating"; }));
    EXPECT_EQ(pane->sizeField()->text(), item->fileSizeString());

    // The files go while the set is shown, as when the tidying of a removal cut short takes them: the size follows.
    ASSERT_TRUE(QFile::remove(item->fileURL().toLocalFile()));
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return pane->sizeField()->text() == PTItem::fileSizeString(0); }))
        << "still " << pane->sizeField()->text().toStdString();
}

} // namespace

/*
 * Exercises PTSearchController wired to a real toolbar search field, a recording grid and a fake
 * source-list sidebar, over two sets and one item outside every set. Fetches hand their results
 * back through the main queue. Each check therefore types or calls in, then runs the main queue
 * until the grid grows or a cancel notice is posted. Before claiming that nothing more arrived, it
 * settles the workers. The cases cover term parsing and matching, narrowing within the last
 * results, scope taken from the selection, saving the inspector's edits before the fetch, and
 * cancelling.
 */
#include "FakeBrowserSeams.h"
#include "LibraryTestSupport.h"
#include "TestSupport.h"

#include "browser/controller/PTSearchController.h"
#include "browser/controller/PTSearchGridController.h"
#include "browser/views/PTToolbarSearchField.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/store/ContextAdditions.h"
#include "platform/runtime/Defaults.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using pt::test::NotificationRecorder;
using pt::test::runMainQueueUntil;

namespace {

// Keeps what the search controller shows.
class RecordingGrid : public PTSearchGridController {
public:
    // Records which controller attached itself; the first test checks it.
    void setSearchController(PTSearchController* controller) override { attached = controller; }
    // Each delivery adds one list of names, so the size of shown counts deliveries and its back is
    // the latest. Sorting makes the comparison independent of fetch order.
    void setDataFromItemsArray(const QVector<PTItem*>& items) override
    {
        QStringList names;
        for (PTItem* item : items)
            names << item->name();
        names.sort();
        shown << names;
    }
    PTSearchController* attached = nullptr;
    QList<QStringList> shown;
};

class SearchControllerTest : public pt::test::LibraryTest {
protected:
    // Home, Home Repair and Homeless all contain "ho", but Homeless belongs to no set. Hammer and
    // Home Repair sit in Tools, the only set in group Work, which the scope test relies on.
    // Everything is saved before the controller exists, since fetches read the store.
    void SetUp() override
    {
        LibraryTest::SetUp();
        PTCollection* tools = makeSet("Tools");
        places = makeSet("Places");
        group = PTGroupController::sharedController().createGroupWithName("Work", nullptr);
        tools->setGroup(group);
        item(tools, "Hammer", "tool,hard", "");
        item(tools, "Home Repair", "", "");
        item(places, "Home", "house", "");
        // Café is kept so a tag can be added to it later; its informative text is what COFFEE
        // matches.
        cafe = item(places, "Café", "drink", "A cup of coffee");
        // Full-width letters, which the plain term "wide" is expected to match.
        item(places, "ＷＩＤＥ Park", "", "");
        item(nullptr, "Homeless", "", "");
        saveAndWait();
        field = std::make_unique<PTToolbarSearchField>();
        controller = std::make_unique<PTSearchController>(field.get(), &grid);
        // The fake sidebar answers the source-list selection and the inspector's edit saving for
        // the controller.
        PTBrowserSidebar::install(sidebar);
    }

    void TearDown() override
    {
        // The sidebar goes first. The controller was handed a raw pointer to the field, so it is
        // destroyed before the field.
        PTBrowserSidebar::install(nullptr);
        controller.reset();
        field.reset();
        LibraryTest::TearDown();
    }

    PTItem* item(PTCollection* set, const QString& name, const QString& tags, const QString& text)
    {
        // An item of no set has no file.
        PTItem* made = set ? makeItem(set, name, name + ".svg") : PTItem::insert(context());
        made->setName(name);
        made->setTagsString(tags);
        made->setInformativeText(text);
        return made;
    }

    // Types the text and waits for the search it starts to come back (or to end).
    QStringList type(const QString& text)
    {
        // Only deliveries after this count, so a result left from an earlier search is not
        // mistaken for this one.
        const qsizetype before = grid.shown.size();
        // The listener exists before the text is set, so a notice posted while setting it is
        // heard.
        NotificationRecorder ended({PTSearchController::DidCancelWithoutResigningNotification});
        field->setText(text);
        EXPECT_TRUE(runMainQueueUntil([&] { return grid.shown.size() > before || !ended.posted.isEmpty(); }))
            << text.toStdString();
        // "(ended)" stands for a search that ended without a delivery, as for texts too short to
        // search.
        return grid.shown.size() > before ? grid.shown.back() : QStringList{"(ended)"};
    }

    // QSet order is unspecified; sorting gives a stable list to compare.
    static QStringList sorted(const QSet<QString>& terms)
    {
        QStringList list(terms.begin(), terms.end());
        list.sort();
        return list;
    }

    RecordingGrid grid;
    // Answers for the source list's selection and the inspector's edits.
    std::shared_ptr<FakeBrowserSidebar> sidebar = std::make_shared<FakeBrowserSidebar>();
    PTGroup* group = nullptr;
    PTCollection* places = nullptr;
    PTItem* cafe = nullptr;
    std::unique_ptr<PTToolbarSearchField> field;
    std::unique_ptr<PTSearchController> controller;
};

TEST_F(SearchControllerTest, TypedTextsGiveTermsAndResults)
{
    EXPECT_EQ(grid.attached, controller.get());
    // A text of one character or less after trimming starts no search and ends one in force.
    // Longer texts are lowercased and split on spaces, and every term must match a name, tag or
    // informative text. For example, "home  repair" gives two terms, and only Home Repair has
    // both. "cafe" finds Café and "wide" finds the full-width name.
    const struct {
        QString text;
        bool inForce;
        QStringList terms;
        QStringList found;
    } cases[] = {
        {"h", false, {}, {"(ended)"}},
        {"é", false, {}, {"(ended)"}},
        {"   ", false, {}, {"(ended)"}},
        {" h ", false, {}, {"(ended)"}},
        {"ho", true, {"ho"}, {"Home", "Home Repair"}}, // never an item outside every set
        {"HOME", true, {"home"}, {"Home", "Home Repair"}},
        {"home ", true, {"home"}, {"Home", "Home Repair"}},
        {"home  repair", true, {"home", "repair"}, {"Home Repair"}},
        {"cafe", true, {"cafe"}, {"Café"}},
        {"COFFEE", true, {"coffee"}, {"Café"}},
        {"wide", true, {"wide"}, {"ＷＩＤＥ Park"}},
        {"tool", true, {"tool"}, {"Hammer"}},
        {"zebra", true, {"zebra"}, {}},
    };
    for (const auto& c : cases) {
        // Ends the previous search first, so each case starts with none in force and nothing to
        // narrow within.
        controller->cancelSearchByResigningFirstResponse(true);
        EXPECT_EQ(type(c.text), c.found) << c.text.toStdString();
        EXPECT_EQ(controller->isSearching(), c.inForce) << c.text.toStdString();
        EXPECT_EQ(sorted(controller->currentTerms()), c.terms) << c.text.toStdString();
        // The badge shows the result count while a search is in force ("0" for zebra) and is empty
        // otherwise.
        EXPECT_EQ(field->badgeTitle(), c.inForce ? QString::number(c.found.size()) : QString()) << c.text.toStdString();
    }
}

TEST_F(SearchControllerTest, OnlyAddedTermsSearchWithinTheLastResults)
{
    EXPECT_EQ(type("home repair"), QStringList{"Home Repair"});
    // filteredObjectIDs holds the IDs of the last results; a search that only adds terms is
    // confined to them.
    EXPECT_EQ(controller->filteredObjectIDs().size(), 1);
    // Fewer terms: anew, not within the one result.
    EXPECT_EQ(type("home"), (QStringList{"Home", "Home Repair"}));
    EXPECT_EQ(controller->filteredObjectIDs().size(), 2);

    // Items saved since the last search are not shut out by it.
    item(places, "Home Office", "", "");
    // Saving clears those IDs, so the new item is not shut out by the narrower search that
    // follows. The test waits for that.
    saveAndWait();
    EXPECT_TRUE(runMainQueueUntil([&] { return controller->filteredObjectIDs().isEmpty(); }));
    EXPECT_EQ(type("home office"), QStringList{"Home Office"});

    // Nor by items an import saved from a worker context and the main context merged.
    EXPECT_EQ(type("home"), (QStringList{"Home", "Home Office", "Home Repair"}));
    const pt::store::ObjectID placesID = places->objectID();
    // The worker gets only the shared coordinator and the set's ID, never main-context objects,
    // and looks the set up in its own context.
    std::thread worker([coordinator = context().sharedCoordinator(), placesID] {
        contextAdditions::runInWorkerContext(coordinator, [placesID](pt::store::ObjectContext& work) {
            PTItem* imported = PTItem::insert(work);
            imported->setName(QStringLiteral("Home Cinema"));
            imported->setCollection(PTCollection::from(work.objectWithID(placesID)));
        });
    });
    // Joined before waiting, so the worker's save has happened; the merge into the main context
    // then empties the filtered IDs.
    worker.join();
    EXPECT_TRUE(runMainQueueUntil([&] { return controller->filteredObjectIDs().isEmpty(); }));
    EXPECT_EQ(type("home cinema"), QStringList{"Home Cinema"});
}

TEST_F(SearchControllerTest, ItemsDeletedBeforeTheirSaveAreNotShown)
{
    EXPECT_EQ(type("hammer"), QStringList{"Hammer"});
    // There is exactly one result, so the only filtered ID is Hammer's.
    PTItem* hammer = PTItem::from(context().objectWithID(*controller->filteredObjectIDs().begin()));
    ASSERT_NE(hammer, nullptr);
    // Deleted in the main context but not saved, so the store still has it; the results must leave
    // it out anyway.
    context().deleteObject(hammer);
    EXPECT_EQ(type("hamme"), QStringList{});
    EXPECT_EQ(field->badgeTitle(), "0");
}

TEST_F(SearchControllerTest, ScopeFollowsTheSourceListSelection)
{
    // A reference, so assigning to selected changes what the fake sidebar reports as the
    // source-list selection.
    PTBrowserSidebar::Objects& selected = sidebar->sourceSelection;
    EXPECT_EQ(controller->toggleMenuItem()->text(), "Find in Current Selection");
    EXPECT_EQ(controller->toggleMenuItem()->shortcut(), QKeySequence("Ctrl+Shift+F"));
    EXPECT_EQ(type("home"), (QStringList{"Home", "Home Repair"}));

    // Switching scope searches again at once, anew.
    selected = {group};
    const qsizetype before = grid.shown.size();
    // Flipping the scope searches at once, with no typing pause, and not within the previous
    // results.
    controller->toggleSender();
    ASSERT_TRUE(runMainQueueUntil([&] { return grid.shown.size() > before; }));
    // Only Tools is in Work, so Home, in Places, drops out.
    EXPECT_EQ(grid.shown.back(), QStringList{"Home Repair"}); // the sets inside the selected group
    EXPECT_EQ(controller->type(), PTSearchController::CurrentSelection);
    // The scope is persisted as 1 for CurrentSelection.
    EXPECT_EQ(pt::Defaults::standard().integerForKey(PTSearchController::SelectionTypeKey), 1);
    EXPECT_EQ(controller->toggleMenuItem()->text(), "Find in All Sets");

    // Back to all sets through the field's menu: not within the narrower results.
    const qsizetype again = grid.shown.size();
    QList<QAction*> scopes = field->searchMenuTemplate()->actions();
    // The first action of the field's menu switches the scope back to all sets.
    scopes.front()->trigger();
    ASSERT_TRUE(runMainQueueUntil([&] { return grid.shown.size() > again; }));
    EXPECT_EQ(grid.shown.back(), (QStringList{"Home", "Home Repair"}));

    // Current selection with nothing selected searches every set.
    selected.clear();
    const qsizetype third = grid.shown.size();
    controller->toggleSender();
    ASSERT_TRUE(runMainQueueUntil([&] { return grid.shown.size() > third; }));
    EXPECT_EQ(grid.shown.back(), (QStringList{"Home", "Home Repair"}));
}

// The fetch reads the store: what the inspector holds unsaved is saved first, and a tag given since the last
// search is found even by a search within its results.
TEST_F(SearchControllerTest, TheInspectorsEditsAreSavedBeforeTheFetch)
{
    EXPECT_EQ(type("home"), (QStringList{"Home", "Home Repair"}));
    std::function<void()> saved;
    // Holding the completion keeps the search waiting for the inspector's edits to be saved.
    sidebar->holdEditSaves = [&](std::function<void()> completion) { saved = std::move(completion); };
    const qsizetype before = grid.shown.size();
    field->setText("home cafe");
    ASSERT_TRUE(runMainQueueUntil([&] { return bool(saved); }));
    // A fetch started all the same has ended and handed its results on.
    ASSERT_TRUE(pt::test::settleWorkers());
    EXPECT_EQ(grid.shown.size(), before) << "searched before the edits were saved";

    cafe->setTagsString("home");
    saveAndWait();
    // Releasing the completion lets the fetch run. Café now has the tag home and cafe in its name,
    // so it alone matches both terms, though the last results (Home, Home Repair) did not include
    // it.
    saved();
    ASSERT_TRUE(runMainQueueUntil([&] { return grid.shown.size() > before; }));
    EXPECT_EQ(grid.shown.back(), QStringList{"Café"});

    // A search cancelled while the edits were saved brings nothing.
    saved = {};
    field->setText("drink");
    ASSERT_TRUE(runMainQueueUntil([&] { return bool(saved); }));
    // Cancelled while the edits are still being saved; releasing them afterwards must deliver
    // nothing.
    controller->cancelSearchByResigningFirstResponse(true);
    saved();
    ASSERT_TRUE(pt::test::settleWorkers());
    // before + 1 counts only the Café delivery.
    EXPECT_EQ(grid.shown.size(), before + 1);
}

TEST_F(SearchControllerTest, TheLastSearchWinsAndNothingArrivesAfterEscape)
{
    // Four searches started back to back; only the last one's results may reach the grid.
    for (const char* text : {"ho", "hom", "home", "home r"})
        controller->performSearchWithTermString(text);
    ASSERT_TRUE(runMainQueueUntil([&] { return !grid.shown.isEmpty(); }));
    ASSERT_TRUE(pt::test::settleWorkers()); // every fetch has ended and handed its results on
    EXPECT_EQ(grid.shown, QList<QStringList>{QStringList{"Home Repair"}});

    NotificationRecorder cancelled({PTSearchController::DidCancelWithResigningNotification});
    field->setText("tool");
    // Both the typed text, after its pause, and the direct call would start a search; Escape must
    // stop both.
    controller->performSearchWithTermString("tool");
    QTest::keyClick(field.get(), Qt::Key_Escape);
    // A search the typing pause would start has started by then, and ended once the workers are idle.
    ASSERT_TRUE(pt::test::runMainQueuePast(PTSearchController::TypingPauseMs + 150));
    ASSERT_TRUE(pt::test::settleWorkers());
    EXPECT_EQ(grid.shown.size(), 1);
    // Escape posts the cancel-with-resigning notice exactly once, empties the field and ends the
    // search.
    EXPECT_EQ(cancelled.posted.size(), 1);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(controller->isSearching());
}

TEST_F(SearchControllerTest, CancelClearsASearchInForceOnly)
{
    NotificationRecorder cleared({PTSearchController::DidClearNotification});
    // Nothing is in force, so no DidClear notice is posted.
    controller->cancel();
    EXPECT_TRUE(cleared.posted.isEmpty());
    type("home");
    ASSERT_TRUE(controller->isSearching());
    controller->cancel();
    EXPECT_EQ(cleared.posted.size(), 1);
    EXPECT_FALSE(controller->isSearching());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->badgeTitle().isEmpty());
    // Waits past the typing pause to show that emptying the field did not start a search.
    ASSERT_TRUE(pt::test::runMainQueuePast(PTSearchController::TypingPauseMs + 50));
    ASSERT_TRUE(pt::test::settleWorkers());
    EXPECT_EQ(grid.shown.size(), 1); // emptying the field started no search
}

} // namespace

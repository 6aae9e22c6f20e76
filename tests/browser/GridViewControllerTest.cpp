#include "FakeBrowserSeams.h"
#include "LibraryTestSupport.h"
#include "TestSupport.h"

#include "browser/cache/PTImageCache.h"
#include "browser/controller/PTGridViewContextMenu.h"
#include "browser/controller/PTGridViewController.h"
#include "browser/controller/PTGridRefill.h"
#include "browser/controller/PTGridViewDataProvider.h"
#include "browser/controller/PTGridViewOptionsController.h"
#include "browser/controller/ItemFilter.h"
#include "browser/controller/PTSearchController.h"
#include "browser/controller/PTSelectionLoader.h"
#include "browser/views/PTToolbarSearchField.h"
#include "browser/grid/PTGridView.h"
#include "browser/grid/PTGridViewImageCell.h"
#include "browser/grid/PTGridViewSectionPathCell.h"
#include "browser/quicklook/PTQuickLook.h"
#include "browser/views/PTEmptyGridView.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/controllers/PTIconRemover2.h"
#include "library/controllers/PTLicenceController.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTLicence.h"
#include "library/upkeep/PTLibraryShell.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"
#include "ui/controls/PTSheetViewPopupButton.h"
#include "ui/theme/PTAppearanceObserver.h"
#include "ui/theme/PTThemeController.h"

#include "FakeLibraryShell.h"
#include "ui/PTPreferenceKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

namespace {

// A source list that hands the sets it is made to select on to the grid, as the real one does.
struct PropagatingSidebar : FakeBrowserSidebar {
    PTGridViewController* grid = nullptr;
    void selectItems(const Objects& objects, bool extend, std::function<void()> completion) override
    {
        QVector<PTCollection*> sets;
        for (pt::store::ManagedObject* object : objects)
            sets << PTCollection::from(object);
        grid->setCollections(sets, objects, false);
        FakeBrowserSidebar::selectItems(objects, extend, std::move(completion));
    }
};

class GridViewControllerTest : public pt::test::LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        PTBrowserShell::install(shell);
        PTBrowserTransfer::install(transfer);
        PTBrowserSidebar::install(sidebar);
        a = makeSet(QStringLiteral("A"));
        b = makeSet(QStringLiteral("B"));
        a->setSort(0);
        b->setSort(1);
        a1 = makeItem(a, QStringLiteral("a1"), QStringLiteral("a1.svg"));
        a2 = makeItem(a, QStringLiteral("a2"), QStringLiteral("a2.svg"));
        b1 = makeItem(b, QStringLiteral("b1"), QStringLiteral("b1.svg"));
        saveAndWait();
        controller = std::make_unique<PTGridViewController>();
        controller->containerView()->resize(500, 400);
        clears = std::make_unique<pt::test::NotificationRecorder>(
            QStringList{PTGridViewController::DidClearItemsDataNotification});
    }
    void TearDown() override
    {
        search.reset();
        field.reset();
        header.reset();
        controller.reset();
        PTBrowserShell::install(nullptr);
        PTBrowserTransfer::install(nullptr);
        PTBrowserSidebar::install(nullptr);
        LibraryTest::TearDown();
    }
    // Types the text into a search field attached to the controller and waits until the search is in force
    // with its results shown.
    void startSearch(const QString& text, qint64 results)
    {
        if (!search) {
            field = std::make_unique<PTToolbarSearchField>();
            search = std::make_unique<PTSearchController>(field.get(), controller.get());
        }
        field->setText(text);
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] {
            return search->isSearching() && controller->cachedItems().size() == results &&
                   controller->dataProvider().numberOfSections() == 1 &&
                   controller->dataProvider().numberOfItemsInSection(0) == results;
        }));
    }
    // The thumbnail the item's shown cell draws, or null.
    QImage drawnImage(PTItem* item) const
    {
        for (PTGridViewCell* cell : controller->view()->visibleCells()) {
            if (auto* image = dynamic_cast<PTGridViewImageCell*>(cell); image && image->item() == item)
                return image->image().toImage();
        }
        return QImage();
    }
    QStringList shownNames()
    {
        QStringList names;
        PTGridViewDataProvider& provider = controller->dataProvider();
        for (qint64 s = 0; s < provider.numberOfSections(); ++s) {
            for (qint64 i = 0; i < provider.numberOfItemsInSection(s); ++i)
                names << provider.itemForIndexPath({s, i})->name();
        }
        return names;
    }
    // A saved set "Big" of `count` items, made in the reverse of their names' order (n0000, n0001, ...); the
    // names go into `names` in the grid's order.
    QVector<PTItem*> makeBigSet(int count, PTCollection*& big, QStringList& names)
    {
        big = makeSet(QStringLiteral("Big"));
        QVector<PTItem*> items;
        for (int i = 0; i < count; ++i) {
            PTItem* made = PTItem::insert(context());
            made->setName(QStringLiteral("n%1").arg(count - 1 - i, 4, 10, QLatin1Char('0')));
            made->setCollection(big);
            items << made;
            names.prepend(made->name());
        }
        saveAndWait();
        return items;
    }
    // Turns the items into faults.
    void unload(const QVector<PTItem*>& items)
    {
        for (PTItem* made : items)
            context().refresh(made, false);
    }
    static QStringList namesOf(const QVector<PTItem*>& items)
    {
        QStringList names;
        for (PTItem* item : items)
            names << item->name();
        return names;
    }
    static qsizetype loadedCount(const QVector<PTItem*>& items)
    {
        return std::count_if(items.begin(), items.end(), [](PTItem* made) { return !made->isFault(); });
    }
    static QAction* entry(QMenu* menu, const QString& path)
    {
        QMenu* current = menu;
        const QStringList parts = path.split(QLatin1Char('/'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QAction* found = nullptr;
            for (QAction* action : current->actions()) {
                if (action->text() == parts[i])
                    found = action;
            }
            if (!found)
                return nullptr;
            if (i + 1 == parts.size())
                return found;
            current = found->menu();
            if (!current)
                return nullptr;
            // As opening it does: a submenu may be filled as it opens.
            emit current->aboutToShow();
        }
        return nullptr;
    }

    // The path header over set A, shown alone; null when the header has no path.
    PTGridViewSectionPathCell* pathHeaderOfA()
    {
        PTGroupController::sharedController().purge();
        controller->setCollections({a}, {a}, false);
        header = controller->cellForSection(*controller->view(), 0);
        return dynamic_cast<PTGridViewSectionPathCell*>(header.get());
    }

    std::shared_ptr<FakeBrowserShell> shell = std::make_shared<FakeBrowserShell>();
    std::shared_ptr<FakeBrowserTransfer> transfer = std::make_shared<FakeBrowserTransfer>();
    std::shared_ptr<FakeBrowserSidebar> sidebar = std::make_shared<FakeBrowserSidebar>();
    std::unique_ptr<PTGridViewController> controller;
    std::unique_ptr<PTGridViewCell> header;
    std::unique_ptr<PTToolbarSearchField> field;
    std::unique_ptr<PTSearchController> search;
    std::unique_ptr<pt::test::NotificationRecorder> clears;
    PTCollection* a = nullptr;
    PTCollection* b = nullptr;
    PTItem* a1 = nullptr;
    PTItem* a2 = nullptr;
    PTItem* b1 = nullptr;
};

// The same sets again, none marked for a refresh: the inspector hears of them, nothing is refilled or posted.
TEST_F(GridViewControllerTest, SameSetsAgainRefillNothingButTellTheInspector)
{
    controller->setCollections({a, b}, {a, b}, false);
    EXPECT_EQ(shownNames(), (QStringList{"a1", "a2", "b1"}));
    ASSERT_EQ(clears->posted.size(), 1);
    controller->setCollections({b, a}, {b, a}, false);
    EXPECT_EQ(clears->posted.size(), 1);
    EXPECT_EQ(sidebar->setsCalls, 2);
    EXPECT_EQ(sidebar->inspectedSets, (QVector<PTCollection*>{b, a}));
    // One marked for a refresh refills once, and the mark is spent.
    b->setRequiresVisualRefresh(true);
    controller->setCollections({a, b}, {a, b}, false);
    EXPECT_EQ(clears->posted.size(), 2);
    EXPECT_FALSE(b->requiresVisualRefresh());
    controller->setCollections({a, b}, {a, b}, true);
    EXPECT_EQ(clears->posted.size(), 3);
}

// A set moved into a group while the same sets are shown: its header names the group and its section takes the
// set's new place, without a refill, the selection kept. A renamed item moves to its place in the name order.
TEST_F(GridViewControllerTest, MovedSetsAndRenamedItemsTakeTheirNewPlacesWithoutARefill)
{
    controller->containerView()->show();
    controller->setCollections({a, b}, {a, b}, false);
    PTGridView& grid = *controller->view();
    const auto selectedNames = [&] {
        QStringList names;
        for (PTItem* item : controller->itemsForIndexPaths(grid.selectionIndexPaths()))
            names << item->name();
        return names;
    };
    const auto headerPath = [&](qint64 section) {
        auto* header = dynamic_cast<PTGridViewSectionPathCell*>(grid.headerCellForSection(section));
        return header ? header->pathComponents() : QStringList{"no header"};
    };
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return headerPath(1) == QStringList{"B"}; }));
    grid.selectIndexPaths({{1, 0}});
    ASSERT_EQ(selectedNames(), QStringList{"b1"});

    PTGroupController& groups = PTGroupController::sharedController();
    PTGroup* group = groups.createGroupWithName(QStringLiteral("G"), nullptr);
    ASSERT_TRUE(groups.moveObject(group, nullptr, 0));
    ASSERT_TRUE(groups.moveObject(b, group, 0));
    controller->setCollections({a, b}, {a, b}, false);
    EXPECT_EQ(clears->posted.size(), 1) << "refilled";
    EXPECT_EQ(controller->collections(), (QVector<PTCollection*>{b, a}));
    EXPECT_EQ(shownNames(), (QStringList{"b1", "a1", "a2"}));
    EXPECT_EQ(selectedNames(), QStringList{"b1"});
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return headerPath(0) == QStringList{"G", "B"}; }))
        << headerPath(0).join(' ').toStdString();

    // Renamed in place, the header shows the new name at once.
    group->setName(QStringLiteral("H"));
    controller->setCollections({a, b}, {a, b}, false);
    EXPECT_EQ(headerPath(0), (QStringList{"H", "B"}));

    grid.selectIndexPaths({{1, 0}});
    ASSERT_EQ(selectedNames(), QStringList{"a1"});
    a1->setName(QStringLiteral("z1"));
    PTCollectionController::sharedController().notifyObserversAboutUpdatesWithItems({a1});
    EXPECT_EQ(shownNames(), (QStringList{"b1", "a2", "z1"}));
    EXPECT_EQ(selectedNames(), QStringList{"z1"});
    EXPECT_EQ(clears->posted.size(), 1) << "refilled";
    // The inspector is told of the same item, where it is now.
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return sidebar->inspectedItems == QVector<PTItem*>{a1}; }));
}

// A large set is grouped and sorted from one query of names; items load a batch at a time as the grid reads
// them, and a refill without a filter keeps the rest unloaded.
TEST_F(GridViewControllerTest, LargeSetLoadsOnlyTheItemsTheGridReads)
{
    constexpr int Count = 3 * int(PTGridViewDataProvider::UnfaultBatch);
    PTCollection* big = nullptr;
    QStringList expected;
    const QVector<PTItem*> items = makeBigSet(Count, big, expected);
    unload(items);
    const auto loaded = [&] { return loadedCount(items); };

    controller->setCollections({big}, {big}, false);
    EXPECT_EQ(controller->cachedItems().size(), Count);
    EXPECT_LE(loaded(), PTGridViewDataProvider::UnfaultBatch);
    PTGridViewDataProvider& provider = controller->dataProvider();
    ASSERT_EQ(provider.numberOfItemsInSection(0), Count);
    EXPECT_EQ(provider.itemForIndexPath({0, 0})->name(), QStringLiteral("n0000"));
    EXPECT_EQ(provider.indexPathForItem(items.front()), (GridIndexPath{0, Count - 1}));
    EXPECT_LE(loaded(), PTGridViewDataProvider::UnfaultBatch);

    pt::NotificationCenter::defaultCenter().post(PTGridViewController::ToolbarFilterDidChangeNotification);
    EXPECT_LE(loaded(), 2 * PTGridViewDataProvider::UnfaultBatch);
    EXPECT_EQ(shownNames(), expected);
    EXPECT_EQ(loaded(), Count);
}

// A refill of a large set is sorted on a worker: until it arrives the grid shows what it showed, whole, and
// answers; then, in one turn, every item once in the grid's order, still faults. A newer refill drops an older
// one, and a search's results drop one under way; Show in Set waits for the set to arrive, also when the set is
// handed over again meanwhile.
TEST_F(GridViewControllerTest, LargeRefillIsSortedOnAWorkerAndArrivesWhole)
{
    constexpr int Count = int(PTGridRefill::OrderedOnAWorkerFrom);
    PTCollection* big = nullptr;
    QStringList expected;
    const QVector<PTItem*> items = makeBigSet(Count, big, expected);
    unload(items);
    controller->setCollections({a}, {a}, false);
    ASSERT_EQ(clears->posted.size(), 1);

    controller->setCollections({big}, {big}, false);
    EXPECT_EQ(shownNames(), (QStringList{"a1", "a2"})) << "the grid took a model before it was sorted";
    EXPECT_EQ(clears->posted.size(), 1);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return clears->posted.size() == 2; }));
    EXPECT_EQ(controller->cachedItems().size(), Count);
    EXPECT_EQ(controller->collections(), QVector<PTCollection*>{big});
    EXPECT_EQ(loadedCount(items), 0);
    PTGridViewDataProvider& provider = controller->dataProvider();
    EXPECT_EQ(provider.indexPathForItem(items.front()), (GridIndexPath{0, Count - 1}));
    EXPECT_EQ(shownNames(), expected);

    // Set B alone, then A with the big set, before either arrives: only the last shows.
    controller->setCollections({b}, {b}, false);
    controller->setCollections({a, big}, {a, big}, false);
    EXPECT_EQ(shownNames(), QStringList{"b1"});
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return clears->posted.size() == 4; }));
    EXPECT_EQ(controller->collections(), (QVector<PTCollection*>{a, big}));
    EXPECT_EQ(shownNames(), (QStringList{"a1", "a2"} + expected));

    controller->setCollections({big}, {big}, false);
    controller->setDataFromItemsArray({b1});
    // The refill sorted on a worker has ended and handed its model on.
    ASSERT_TRUE(pt::test::settleWorkers());
    EXPECT_EQ(shownNames(), QStringList{"b1"}) << "the refill came after the search's results";

    // Show in Set, the source list handing the set on to the grid, which has its items a few turns later.
    auto propagating = std::make_shared<PropagatingSidebar>();
    propagating->grid = controller.get();
    PTBrowserSidebar::install(propagating);
    controller->setCollections({a}, {a}, false);
    controller->showItemsInSet({items[7]});
    EXPECT_TRUE(controller->view()->selectionIndexPaths().isEmpty());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !controller->view()->selectionIndexPaths().isEmpty(); }));
    EXPECT_EQ(controller->itemsForIndexPaths(controller->view()->selectionIndexPaths()), QVector<PTItem*>{items[7]});

    // The set handed over again while it is sorted (a reload): the selection waits for the refill in its place.
    controller->setCollections({a}, {a}, false);
    controller->showItemsInSet({items[9]});
    controller->setCollections({big}, {big}, true);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !controller->view()->selectionIndexPaths().isEmpty(); }));
    EXPECT_EQ(controller->itemsForIndexPaths(controller->view()->selectionIndexPaths()), QVector<PTItem*>{items[9]});
}

// A large refill whose items have unsaved changes reads them here, as the main context shows them, not from the
// store on a worker: an item inserted and not yet saved is in the grid, one deleted and not yet saved is not.
TEST_F(GridViewControllerTest, LargeRefillShowsUnsavedChanges)
{
    constexpr int Count = int(PTGridRefill::OrderedOnAWorkerFrom);
    PTCollection* big = nullptr;
    QStringList expected;
    const QVector<PTItem*> items = makeBigSet(Count, big, expected);
    PTItem* added = PTItem::insert(context());
    added->setName(QStringLiteral("zz unsaved"));
    added->setCollection(big);
    expected.removeOne(items[3]->name());
    expected << added->name();
    context().deleteObject(items[3]);

    controller->setCollections({big}, {big}, false);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return clears->posted.size() == 1; }));
    EXPECT_EQ(controller->cachedItems().size(), Count);
    EXPECT_TRUE(controller->cachedItems().contains(added));
    EXPECT_EQ(shownNames(), expected);
}

// Items still faults sort by the names the refill read as loaded ones sort by their own: case ignored in ASCII,
// UTF-8 order beyond it.
TEST_F(GridViewControllerTest, FaultsSortAsLoadedItemsDo)
{
    PTCollection* set = makeSet(QStringLiteral("Names"));
    QVector<PTItem*> items;
    for (const QString& name : {QStringLiteral("b"), QStringLiteral("\u00c9clair"), QStringLiteral("A"),
                                QStringLiteral("C2"), QStringLiteral("Z"), QStringLiteral("\u00e9t\u00e9")}) {
        PTItem* made = PTItem::insert(context());
        made->setName(name);
        made->setCollection(set);
        items << made;
    }
    saveAndWait();
    for (PTItem* made : items)
        context().refresh(made, false);
    controller->setCollections({set}, {set}, true);
    const QStringList expected{"A", "b", "C2", "Z", "\u00c9clair", "\u00e9t\u00e9"};
    EXPECT_EQ(shownNames(), expected);
    // Loaded now, the same items sort the same way.
    controller->setCollections({set}, {set}, true);
    EXPECT_EQ(shownNames(), expected);
}

// A set's items come in the order of their URI paths ("p10" before "p9"), saved or not.
TEST_F(GridViewControllerTest, ItemsComeInTheOrderOfTheirPaths)
{
    PTCollection* set = makeSet(QStringLiteral("Paths"));
    for (int i = 0; i < 120; ++i)
        PTItem::insert(context())->setCollection(set);
    saveAndWait();
    const auto byPath = [](QVector<PTItem*> items) {
        std::sort(items.begin(), items.end(), [](const PTItem* a, const PTItem* b) {
            return a->objectID().uriPath() < b->objectID().uriPath();
        });
        return items;
    };
    controller->setCollections({set}, {set}, true);
    const QVector<PTItem*> saved = controller->cachedItems();
    ASSERT_EQ(saved.size(), 120);
    EXPECT_EQ(saved, byPath(saved));
    // The keys pass a power of ten: their paths are not in the order of the numbers.
    EXPECT_FALSE(std::is_sorted(saved.begin(), saved.end(), [](const PTItem* a, const PTItem* b) {
        return a->objectID().primaryKey() < b->objectID().primaryKey();
    }));

    PTItem::insert(context())->setCollection(set);
    controller->setCollections({set}, {set}, true);
    EXPECT_EQ(controller->cachedItems(), byPath(controller->cachedItems()));
    EXPECT_TRUE(controller->cachedItems().back()->objectID().isTemporary());
}

// Which placeholder shows when nothing passes: searching, no type filter, a type filter, a licence with all
// types.
TEST_F(GridViewControllerTest, EmptyViewByState)
{
    PTLicence* licence = PTLicenceController::sharedController().createLicenceInContext(nullptr);
    const struct {
        bool searching;
        qint64 type;
        PTLicence* licence;
        QVector<PTCollection*> sets;
        std::optional<PTEmptyGridView::Kind> shown;
    } cases[] = {
        {false, 1, nullptr, {}, PTEmptyGridView::Kind::Collection},
        {false, 3, nullptr, {a}, PTEmptyGridView::Kind::Filter},
        {false, 1, licence, {a}, PTEmptyGridView::Kind::Collection},
        {false, 1, nullptr, {a}, std::nullopt},
        {true, 3, nullptr, {}, PTEmptyGridView::Kind::Search},
    };
    for (const auto& row : cases) {
        shell->type = row.type;
        shell->licence = row.licence;
        if (row.searching)
            startSearch(QStringLiteral("zzz"), 0);
        else
            controller->setCollections(row.sets, {}, true);
        PTEmptyGridView* empty = controller->emptyView();
        ASSERT_EQ(empty != nullptr, row.shown.has_value()) << row.type;
        if (empty) {
            EXPECT_EQ(empty->kind(), *row.shown);
        }
    }
}

TEST_F(GridViewControllerTest, SelectionChangeDuringASearchCancelsOrSearchesAgain)
{
    startSearch(QStringLiteral("a1"), 1);
    controller->setCollections({a}, {a}, false);
    EXPECT_FALSE(search->isSearching());
    EXPECT_EQ(sidebar->setsCalls, 0);
    pt::Defaults::standard().set(PTPreferenceKeys::ClearSearchOnSelectionChange, false);
    startSearch(QStringLiteral("b1"), 1);
    controller->setCollections({a}, {a}, false);
    EXPECT_TRUE(search->isSearching());
    EXPECT_EQ(sidebar->setsCalls, 1);
    EXPECT_TRUE(clears->posted.isEmpty());
}

TEST_F(GridViewControllerTest, GridSizeZeroBecomesSixtyOtherSizesStay)
{
    pt::Defaults::standard().set(PTGridViewOptionsController::GridViewSizeKey, 0.0);
    EXPECT_EQ(pt::Defaults::standard().doubleForKey(PTGridViewOptionsController::GridViewSizeKey), 60.0);
    // The cell adds its margins to the proposed size.
    const qreal sixty = controller->view()->itemSize().width();
    pt::Defaults::standard().set(PTGridViewOptionsController::GridViewSizeKey, 97.0);
    EXPECT_EQ(controller->view()->itemSize().width() - sixty, 37);
    EXPECT_TRUE(shell->calls.contains("refit"));
}

// A size stored by an earlier run is in force at the first layout, with the cell's margins around it, both with
// and without labels; nothing has to change the size first.
TEST_F(GridViewControllerTest, StoredSizeIsInForceAtTheFirstLayout)
{
    for (const bool labels : {true, false}) {
        SCOPED_TRACE(labels);
        controller.reset();
        pt::Defaults::standard().set(PTGridViewOptionsController::ShowLabelsKey, labels);
        pt::Defaults::standard().set(PTGridViewOptionsController::GridViewSizeKey, 64.0);
        controller = std::make_unique<PTGridViewController>();
        PTGridView& grid = *controller->view();
        const QSizeF cell = PTGridViewImageCell::sizeFromProposedSize(QSizeF(64, 64), grid.drawingState());
        EXPECT_EQ(grid.itemSize(), cell);
        controller->containerView()->resize(500, 400);
        controller->containerView()->show();
        controller->setCollections({a}, {a}, false);
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return grid.cellForIndexPath({0, 0}) != nullptr; }));
        EXPECT_EQ(grid.cellForIndexPath({0, 0})->frame().size(), cell);
    }
}

// The type pop-up shows the stored type from set-up on; a missing, zero or unknown one shows all types.
TEST_F(GridViewControllerTest, TypeSelectShowsTheStoredType)
{
    struct Case {
        const char* name;
        QVariant stored;
        qint64 shown;
    };
    const Case cases[] = {
        {"missing", QVariant(), itemFilter::AllTypes},
        {"zero", 0, itemFilter::AllTypes},
        {"a type", qint64(itemFilter::PNG), itemFilter::PNG},
        {"a group of types", qint64(itemFilter::Vector), itemFilter::Vector},
        {"unknown", std::numeric_limits<qint64>::max(), itemFilter::AllTypes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        if (c.stored.isValid())
            pt::Defaults::standard().set(PTGridViewController::TypePrefsKey, c.stored);
        else
            pt::Defaults::standard().remove(PTGridViewController::TypePrefsKey);
        controller = std::make_unique<PTGridViewController>();
        PTSheetViewPopupButton* select = controller->typeSelect();
        ASSERT_TRUE(select && select->selectedItem());
        EXPECT_EQ(select->selectedItem()->data().toLongLong(), c.shown);
        EXPECT_FALSE(select->accessibleName().isEmpty());
    }
    pt::Defaults::standard().remove(PTGridViewController::TypePrefsKey);
}

// A pinch in or out steps the stored grid size by one step, and the grid's own magnification stays 0.
TEST_F(GridViewControllerTest, ClampMagnificationStepsTheGridSize)
{
    pt::Defaults& defaults = pt::Defaults::standard();
    defaults.set(PTGridViewOptionsController::GridViewSizeKey, 100.0);
    PTGridView& grid = *controller->view();
    EXPECT_EQ(controller->clampMagnificationByZoomingIn(grid, true), 0.0);
    EXPECT_EQ(defaults.doubleForKey(PTGridViewOptionsController::GridViewSizeKey), 100.0 + PTGridViewOptionsController::LargeStep);
    EXPECT_EQ(controller->clampMagnificationByZoomingIn(grid, false), 0.0);
    EXPECT_EQ(controller->clampMagnificationByZoomingIn(grid, false), 0.0);
    EXPECT_EQ(defaults.doubleForKey(PTGridViewOptionsController::GridViewSizeKey), 100.0 - PTGridViewOptionsController::LargeStep);
    // The grid follows the stored size.
    EXPECT_EQ(grid.itemSize(), PTGridViewImageCell::sizeFromProposedSize(QSizeF(80, 80), grid.drawingState()));
}

// Without a choice the grid follows the theme; a toggle keeps its own choice until the theme changes.
TEST_F(GridViewControllerTest, DarkGridChoiceLastsUntilTheThemeChanges)
{
    const int theme = PTThemeController::defaultController().appearance();
    EXPECT_EQ(controller->gridViewAppearance(), theme);
    controller->toggleDarkMode();
    EXPECT_EQ(controller->gridViewAppearance(), 1 - theme);
    EXPECT_EQ(shell->darkItem.text(), theme == PTAppearanceDark ? QStringLiteral("Enable Dark Grid")
                                                                : QStringLiteral("Disable Dark Grid"));
    PTThemeNotifyAppearanceObservers(theme);
    EXPECT_FALSE(pt::Defaults::standard().objectForKey(PTGridViewOptionsController::DarkModeEnabledKey).isValid());
    EXPECT_EQ(controller->gridViewAppearance(), theme);
    // Hover labels start on and toggle.
    EXPECT_TRUE(shell->hoverItem.isChecked());
    controller->toggleHoverLabels();
    EXPECT_FALSE(shell->hoverItem.isChecked());
}

// Select All of thousands of icons reads no row in the selection call: the items load on later turns and reach
// the inspector whole, loaded and in the grid's order. Of two selections still loading only the newer reaches it,
// a clearing or a small selection drops one still loading, and an icon deleted meanwhile is left out.
TEST_F(GridViewControllerTest, LargeSelectionLoadsOnLaterTurnsAndOnlyTheNewestReachesTheInspector)
{
    constexpr int Count = 4 * int(PTSelectionLoader::ItemsPerFetch);
    PTCollection* big = nullptr;
    QStringList expected;
    const QVector<PTItem*> items = makeBigSet(Count, big, expected);
    struct Recording : FakeBrowserSidebar {
        QVector<QVector<PTItem*>> handed;
        void setInspectedItems(const QVector<PTItem*>& items, bool clearing) override
        {
            if (!clearing)
                handed << items;
        }
    };
    auto recording = std::make_shared<Recording>();
    PTBrowserSidebar::install(recording);
    controller->setCollections({big}, {big}, false);
    // The refilled grid reports its emptied selection first.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return recording->handed == QVector<QVector<PTItem*>>{{}}; }));
    recording->handed.clear();
    const auto loaded = [&] { return loadedCount(items); };
    QVector<GridIndexPath> all;
    for (qint64 i = 0; i < Count; ++i)
        all << GridIndexPath{0, i};
    PTGridView& grid = *controller->view();

    unload(items);
    controller->didSelectItemsAtIndexPaths(grid, all.mid(0, PTSelectionLoader::ItemsPerFetch + 1));
    controller->didSelectItemsAtIndexPaths(grid, all);
    EXPECT_EQ(loaded(), 0) << "the selection call read rows";
    EXPECT_TRUE(recording->handed.isEmpty());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return loaded() == Count && !recording->handed.isEmpty(); }));
    ASSERT_EQ(recording->handed.size(), 1) << "the older selection reached the inspector";
    EXPECT_EQ(namesOf(recording->handed.first()), expected);

    unload(items);
    controller->didSelectItemsAtIndexPaths(grid, all);
    controller->clearSidebar();
    // Each turn loads a fetch at least: the load would have ended within as many turns as fetches.
    ASSERT_TRUE(pt::test::drainMainQueue(Count / int(PTSelectionLoader::ItemsPerFetch) + 2));
    EXPECT_EQ(recording->handed.size(), 1);
    EXPECT_EQ(loaded(), 0);

    // Select All, then one icon at once: the icon is handed over within the call, and Select All, still loading,
    // never follows it. Each turn loads a fetch at least, so it would have ended within as many turns as fetches.
    controller->didSelectItemsAtIndexPaths(grid, all);
    controller->didSelectItemsAtIndexPaths(grid, {all.first()});
    ASSERT_EQ(recording->handed.size(), 2);
    EXPECT_EQ(recording->handed.last().size(), 1);
    constexpr int Fetches = Count / int(PTSelectionLoader::ItemsPerFetch);
    int turns = 0;
    std::function<void()> turn = [&] {
        if (++turns < Fetches)
            pt::DispatchQueue::main().async(turn);
    };
    pt::DispatchQueue::main().async(turn);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return turns == Fetches; }));
    EXPECT_EQ(recording->handed.size(), 2) << "Select All reached the inspector after the icon";

    // An icon deleted while the selection loads is not handed over.
    controller->didSelectItemsAtIndexPaths(grid, all);
    PTItem* deleted = recording->handed.first().first();
    context().deleteObject(deleted);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return recording->handed.size() == 3; }));
    EXPECT_EQ(recording->handed.last().size(), Count - 1);
    EXPECT_FALSE(recording->handed.last().contains(deleted));
}

// Delete of thousands of icons asks before it reads any of them; once confirmed, the remover takes out exactly
// the chosen ones (every other icon here), reading them as it goes, and the grid shows the rest in its order.
TEST_F(GridViewControllerTest, DeleteOfThousandsAsksBeforeReadingThemThenRemovesExactlyThem)
{
    constexpr int Count = 3 * int(PTIconRemover2::ItemsPerFetch);
    PTCollection* big = nullptr;
    QStringList names;
    const QVector<PTItem*> items = makeBigSet(Count, big, names);
    controller->setCollections({big}, {big}, false);
    QVector<GridIndexPath> chosen;
    QStringList kept;
    for (qint64 i = 0; i < Count; ++i) {
        if (i % 2 == 0)
            chosen << GridIndexPath{0, i};
        else
            kept << names[i];
    }
    struct Asking : pt::test::FakeConfirmation {
        std::function<void()> asking;
        Answer ask(const QString& title, const QString& text, const std::function<void()>& confirming) override
        {
            asking();
            return FakeConfirmation::ask(title, text, confirming);
        }
    };
    auto asking = std::make_shared<Asking>();
    asking->answer = {true, false};
    qsizetype loadedWhenAsked = -1;
    asking->asking = [&] { loadedWhenAsked = loadedCount(items); };
    PTConfirmation::install(asking);

    unload(items);
    controller->wantsDeleteForIndexPaths(*controller->view(), chosen);
    EXPECT_EQ(asking->asked.size(), 1);
    EXPECT_EQ(loadedWhenAsked, 0) << "icons were read before the question";
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !context().hasChanges(); }));
    QStringList left = namesOf(big->items());
    left.sort();
    EXPECT_EQ(left, kept);
    EXPECT_EQ(shownNames(), kept);
}

// Copy, a drag and Export of thousands of selected icons read none of them in their own turn. The clipboard and
// the drag are handed them all, unread, in the grid's order, to read when asked. Export loads them on later turns
// and opens its sheet with them all; a newer selection, or the window going, drops an export still loading.
TEST_F(GridViewControllerTest, CopyDragAndExportOfThousandsReadNoneInTheirTurn)
{
    constexpr int Count = 3 * int(PTSelectionLoader::ItemsPerFetch);
    PTCollection* big = nullptr;
    QStringList names;
    const QVector<PTItem*> items = makeBigSet(Count, big, names);
    struct Handing : FakeBrowserTransfer {
        const QVector<PTItem*>* watched = nullptr;
        qsizetype loadedWhenHanded = -1;
        QVector<PTItem*> handed;
        QMimeData* mimeDataForItems(const QVector<PTItem*>& items, const QVector<Rendering>& renderings,
                                    Use use) override
        {
            loadedWhenHanded = loadedCount(*watched);
            handed = items;
            return FakeBrowserTransfer::mimeDataForItems(items, renderings, use);
        }
    };
    auto handing = std::make_shared<Handing>();
    handing->watched = &items;
    PTBrowserTransfer::install(handing);
    controller->setCollections({big}, {big}, false);
    QVector<GridIndexPath> all;
    for (qint64 i = 0; i < Count; ++i)
        all << GridIndexPath{0, i};
    PTGridView& grid = *controller->view();
    grid.selectIndexPaths(all);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return sidebar->inspectedItems.size() == Count; }));

    unload(items);
    controller->wantsCopyToPasteboardForIndexPaths(grid, all);
    EXPECT_EQ(handing->loadedWhenHanded, 0) << "the copy read icons";
    EXPECT_EQ(namesOf(handing->handed), names);
    EXPECT_EQ(handing->uses, QVector{PTBrowserTransfer::Use::Clipboard});

    unload(items);
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    controller->wantsDragForIndexPaths(grid, all, &move, QPointF(20, 20));
    EXPECT_LE(handing->loadedWhenHanded, 0) << "the drag read icons before it started";
    EXPECT_EQ(namesOf(handing->handed), names);
    EXPECT_EQ(handing->calls, (QStringList{"begin", "end"}));

    unload(items);
    controller->perform(PTGridViewController::ExportCommand);
    EXPECT_EQ(loadedCount(items), 0) << "Export read icons in its turn";
    EXPECT_TRUE(handing->exported.isEmpty());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !handing->exported.isEmpty(); }));
    EXPECT_EQ(namesOf(handing->exported), names);
    EXPECT_EQ(loadedCount(items), Count);

    // A newer selection of almost all, reported before the export's first turn, drops the export: once the
    // inspector has that one, loaded on as many turns, the export would have had its icons too.
    handing->exported.clear();
    unload(items);
    controller->perform(PTGridViewController::ExportCommand);
    controller->didSelectItemsAtIndexPaths(grid, all.mid(1));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return sidebar->inspectedItems.size() == Count - 1; }));
    ASSERT_TRUE(pt::test::drainMainQueue());
    EXPECT_TRUE(handing->exported.isEmpty()) << "an export of the older selection opened";

    // So does the window going; a load of as many icons started after it ends later than the export's would.
    handing->exported.clear();
    unload(items);
    controller->perform(PTGridViewController::ExportCommand);
    delete controller->containerView();
    PTSelectionLoader later;
    bool loadedLater = false;
    later.load(items, [&](const QVector<PTItem*>&) { loadedLater = true; });
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return loadedLater; }));
    ASSERT_TRUE(pt::test::drainMainQueue());
    EXPECT_TRUE(handing->exported.isEmpty()) << "an export opened for a window that had gone";
}

// Reload requests within 0.07 s make one refill, which keeps the cached items.
TEST_F(GridViewControllerTest, ReloadsCoalesce)
{
    controller->setCollections({a}, {a}, false);
    int refills = 0;
    const auto counter = std::make_shared<FakeBrowserSidebar>();
    struct Counting : FakeBrowserSidebar {
        int* refills;
        void setInspectedItems(const QVector<PTItem*>& items, bool clearing) override
        {
            if (items.isEmpty() && clearing)
                ++*refills;
        }
    };
    auto counting = std::make_shared<Counting>();
    counting->refills = &refills;
    PTBrowserSidebar::install(counting);
    for (int i = 0; i < 5; ++i)
        controller->reloadData();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return refills > 0; }));
    ASSERT_TRUE(pt::test::runMainQueuePast(300));
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(shownNames(), (QStringList{"a1", "a2"}));
}

// A resort reads the grid's data again and paints once it is whole: at the top when asked, else where it was.
TEST_F(GridViewControllerTest, ResortReloadsAtTheTopWhenAsked)
{
    PTCollection* big = makeSet(QStringLiteral("Big"));
    for (int i = 0; i < 300; ++i) {
        PTItem* made = PTItem::insert(context());
        made->setName(QStringLiteral("n%1").arg(i));
        made->setCollection(big);
    }
    saveAndWait();
    controller->containerView()->show();
    controller->setCollections({big}, {big}, false);
    QScrollBar* bar = controller->view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    controller->view()->selectIndexPaths({{0, 1}});

    controller->resort(false);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(controller->view()->selectionIndexPaths().isEmpty()) << "the grid was not read again";
    EXPECT_TRUE(controller->containerView()->updatesEnabled());

    controller->resort();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(controller->containerView()->updatesEnabled());
    EXPECT_TRUE(controller->sets().isEmpty());
}

// Every refill starts from an empty thumbnail cache (as do replaced files); a cell that stays through a refill
// while its thumbnail was still being drawn gets it all the same.
TEST_F(GridViewControllerTest, EveryRefillPurgesTheThumbnailCacheAndShownCellsStillDraw)
{
    PTImageCache& cache = PTImageCache::sharedCache();
    cache.purge();
    controller->containerView()->show();
    controller->setCollections({a}, {a}, false);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !drawnImage(a1).isNull() && !drawnImage(a2).isNull(); }));
    ASSERT_GE(cache.count(), 2);
    controller->refreshData();
    EXPECT_EQ(cache.count(), 0);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return cache.count() == 0 && !drawnImage(a1).isNull(); }))
        << "a cell that had its thumbnail keeps it";

    // The thumbnail of b1 is asked for by the first refill and purged by the second; b1's cell stays.
    controller->setCollections({b}, {b}, false);
    controller->refreshData();
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return !drawnImage(b1).isNull(); }));
    EXPECT_GE(cache.count(), 1);

    pt::NotificationCenter::defaultCenter().post(PTBrowserTransfer::ItemsWereReplacedNotification);
    EXPECT_EQ(cache.count(), 0);
}

// The filter applies on refresh from the cached items, without asking the source list again.
TEST_F(GridViewControllerTest, FilterChangeRefiltersCachedItems)
{
    b1->setType(PTItem::PNG);
    controller->setCollections({a, b}, {a, b}, false);
    shell->type = 6; // PNG
    pt::NotificationCenter::defaultCenter().post(PTGridViewController::ToolbarFilterDidChangeNotification);
    EXPECT_EQ(shownNames(), QStringList{"b1"});
    EXPECT_EQ(controller->cachedItems().size(), 3);
}

TEST_F(GridViewControllerTest, ContextMenuByState)
{
    controller->setCollections({a, b}, {a, b}, false);
    PTGridView& grid = *controller->view();
    EXPECT_EQ(controller->menuForItemsAtIndexPaths(grid, {}, GridIndexPath()), nullptr);
    QMenu* menu = controller->menuForItemsAtIndexPaths(grid, {}, {0, 1});
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("---") : action->text());
    EXPECT_EQ(titles, (QStringList{"Show in File Manager", "---", "Copy", "Copy As", "---", "Move To Set",
                                   "Copy To Set", "---", "Replace...", "---", "Export...", "Export As",
                                   "Export with Preset", "---", "Delete"}));
    // The set holding the item is disabled; the others and "Miscellaneous" are offered.
    EXPECT_FALSE(entry(menu, "Move To Set/A")->isEnabled());
    EXPECT_TRUE(entry(menu, "Move To Set/B")->isEnabled());
    EXPECT_NE(entry(menu, "Copy To Set/Miscellaneous"), nullptr);
    // No selection: the command acts on the clicked item alone.
    entry(menu, "Export As/SVG")->trigger();
    EXPECT_EQ(transfer->exported, QVector<PTItem*>{a2});
    EXPECT_EQ(transfer->exportFormat, 6);
    // The file manager is reached through the shell, which warns first; with a selection it shows all of it.
    entry(menu, "Show in File Manager")->trigger();
    grid.selectIndexPaths({{0, 0}, {1, 0}});
    entry(controller->menuForItemsAtIndexPaths(grid, grid.selectionIndexPaths(), {0, 0}), "Show in File Manager")
        ->trigger();
    EXPECT_EQ(shell->revealed, (QList<QList<QUrl>>{{a2->fileURL()}, {a1->fileURL(), b1->fileURL()}}));

    startSearch(QStringLiteral("b1"), 1);
    EXPECT_EQ(controller->dataProvider().pathComponentsForSection(0), (QStringList{"Search", "B1"}));
    QMenu* searching = controller->menuForItemsAtIndexPaths(grid, {{0, 0}}, {0, 0});
    EXPECT_EQ(searching->actions().first()->text(), QStringLiteral("Show in Set"));
    // "Show in Set" ends the search and selects the item in its set.
    searching->actions().first()->trigger();
    EXPECT_FALSE(search->isSearching());
    EXPECT_EQ(sidebar->selected, PTBrowserSidebar::Objects{b});
}

// Show in Set during a search, whether or not a selection change ends the search: the icon's set shows with the
// icon selected and in the inspector, and so it stays once the search's end has been followed through.
TEST_F(GridViewControllerTest, ShowInSetLeavesTheIconSelectedAndInspected)
{
    auto propagating = std::make_shared<PropagatingSidebar>();
    propagating->grid = controller.get();
    PTBrowserSidebar::install(propagating);
    for (const bool clearOnChange : {true, false}) {
        SCOPED_TRACE(clearOnChange ? "a selection change ends the search" : "the search outlives a selection change");
        pt::Defaults::standard().set(PTPreferenceKeys::ClearSearchOnSelectionChange, clearOnChange);
        controller->setCollections({a}, {a}, false);
        startSearch(QStringLiteral("b1"), 1);
        PTGridView& grid = *controller->view();
        controller->menuForItemsAtIndexPaths(grid, {}, {0, 0})->actions().first()->trigger();
        ASSERT_TRUE(pt::test::runMainQueueUntil([&grid] { return !grid.selectionIndexPaths().isEmpty(); }));
        ASSERT_TRUE(pt::test::runMainQueuePast(PTGridViewController::ReloadDelayMs));
        EXPECT_FALSE(search->isSearching());
        EXPECT_EQ(controller->collections(), QVector<PTCollection*>{b});
        EXPECT_EQ(controller->itemsForIndexPaths(grid.selectionIndexPaths()), QVector<PTItem*>{b1});
        EXPECT_EQ(propagating->inspectedItems, QVector<PTItem*>{b1});
    }
}

TEST_F(GridViewControllerTest, EmptyGroupIsListedDisabledInSetMenus)
{
    PTGroup* group = PTGroupController::sharedController().createGroupWithName(QStringLiteral("Empty"), nullptr);
    ASSERT_NE(group, nullptr);
    saveAndWait();
    controller->setCollections({a}, {a}, false);
    QMenu* menu = controller->menuForItemsAtIndexPaths(*controller->view(), {{0, 0}}, {0, 0});
    QAction* empty = entry(menu, "Copy To Set/Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isEnabled());
    EXPECT_EQ(empty->menu(), nullptr);
}

// Twenty thousand nested groups: an icon's menu opens at a cost that does not grow with the depth (a group's
// submenu is filled as it opens), and opening the submenus shows the groups and sets at their places.
TEST_F(GridViewControllerTest, SetMenusOfADeepGroupTreeCostOnlyWhatIsShown)
{
    b->setGroup(makeNestedGroups(20000).at(1));
    saveAndWait();
    PTGroupController::sharedController().purge();
    controller->setCollections({a}, {a}, false);
    const int result = pt::test::runInBoundedChild(qint64(2) << 30, 10, [&] {
        QMenu* menu = controller->menuForItemsAtIndexPaths(*controller->view(), {{0, 0}}, {0, 0});
        for (const char* title : {"Move To Set", "Copy To Set"}) {
            QAction* inside = entry(menu, QStringLiteral("%1/Level 0/Level 1/B").arg(QLatin1String(title)));
            if (!inside || !inside->isEnabled() || !entry(menu, QStringLiteral("%1/Level 0/Level 1/Level 2").arg(QLatin1String(title))))
                return 1;
        }
        return 0;
    });
    EXPECT_EQ(result, 0);
}

// The menu keeps its items' IDs: after a refill that puts other icons at the stored positions, "Move To Set"
// still moves the icons the menu was opened on.
TEST_F(GridViewControllerTest, RefillBetweenMenuAndCommandMovesTheRightItems)
{
    controller->setCollections({a}, {a}, false);
    QMenu* menu = controller->menuForItemsAtIndexPaths(*controller->view(), {{0, 1}}, {0, 1});
    ASSERT_EQ(controller->itemForIndexPath({0, 1}), a2);
    controller->setCollections({b}, {b}, false);
    entry(menu, "Move To Set/B")->trigger();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return a2->collection() == b; }));
    EXPECT_EQ(a1->collection(), a);
    EXPECT_EQ(b1->collection(), b);
}

TEST_F(GridViewControllerTest, CopyPutsOneEntryPerItemOnTheClipboard)
{
    controller->setCollections({a, b}, {a, b}, false);
    controller->wantsCopyToPasteboardForIndexPaths(*controller->view(), {{0, 0}, {0, 1}, {1, 0}});
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QList<QByteArray> uris = data->data(PTBrowserTransfer::ItemType).trimmed().split('\n');
    EXPECT_EQ(uris.size(), 3);
    EXPECT_EQ(transfer->uses, QVector{PTBrowserTransfer::Use::Clipboard});
    EXPECT_EQ(data->urls().size(), 3);
    EXPECT_EQ(QString::fromUtf8(uris[2]), b1->objectID().uriString());
}

// Files from outside go to the file-open handler; the grid's own drag is refused as a drop.
TEST_F(GridViewControllerTest, DropsOfFilesQueuedOwnDragRefused)
{
    controller->setCollections({a}, {a}, false);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/x.svg"), QUrl("https://example.invalid/y.svg")});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    PTGridView& grid = *controller->view();
    EXPECT_EQ(controller->validateDrop(grid, drop, GridIndexPath()), Qt::CopyAction);
    EXPECT_TRUE(controller->acceptDrop(grid, drop, {0, 0}));
    EXPECT_EQ(transfer->queued, QList<QUrl>{QUrl::fromLocalFile("/tmp/x.svg")});
    transfer->handles = false;
    EXPECT_EQ(controller->validateDrop(grid, drop, GridIndexPath()), Qt::IgnoreAction);
}

// Delete asks first (through the installed confirmation) and refills without the deleted items.
TEST_F(GridViewControllerTest, DeleteAsksThenRefillsWithoutTheItems)
{
    auto library = std::make_shared<pt::test::FakeLibraryShell>();
    PTLibraryShell::install(library);
    controller->setCollections({a, b}, {a, b}, false);
    confirmation->answer = {false, false};
    controller->wantsDeleteForIndexPaths(*controller->view(), {{0, 0}});
    ASSERT_TRUE(pt::test::settleWorkers());
    EXPECT_EQ(confirmation->asked.size(), 1);
    EXPECT_EQ(shownNames(), (QStringList{"a1", "a2", "b1"}));
    confirmation->answer = {true, false};
    controller->wantsDeleteForIndexPaths(*controller->view(), {{0, 0}});
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return shownNames() == QStringList{"a2", "b1"}; }));
    EXPECT_EQ(controller->cachedItems().size(), 2);
    // The removal ends with its notice; a test after this one must not be handed it.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !library->notices.isEmpty(); }));
    PTLibraryShell::install(nullptr);
    EXPECT_TRUE(library->notices.constFirst().startsWith(QStringLiteral("Items Removed")));
}

TEST_F(GridViewControllerTest, CopyToSetPostsTheNoticeByCount)
{
    auto library = std::make_shared<pt::test::FakeLibraryShell>();
    PTLibraryShell::install(library);
    controller->setCollections({a}, {a}, false);
    controller->copyItemsToCollection({a1}, b);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return library->notices.size() == 1; }));
    controller->copyItemsToCollection({a1, a2}, PTCollectionController::sharedController().miscCollection());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return library->notices.size() == 2; }));
    PTLibraryShell::install(nullptr);
    EXPECT_TRUE(library->notices[0].startsWith(QStringLiteral("Icon Copied"))) << library->notices.join(u'|').toStdString();
    EXPECT_TRUE(library->notices[1].startsWith(QStringLiteral("Icons Copied"))) << library->notices.join(u'|').toStdString();
}

TEST_F(GridViewControllerTest, HeaderGroupMenuMarksTheClickedSet)
{
    PTGroup* group = PTGroupController::sharedController().createGroupWithName(QStringLiteral("G"), nullptr);
    a->setGroup(group);
    b->setGroup(group);
    saveAndWait();
    PTGridViewSectionPathCell* pathCell = pathHeaderOfA();
    ASSERT_NE(pathCell, nullptr);
    EXPECT_EQ(pathCell->pathComponents(), (QStringList{"G", "A"}));
    QAction* selected = nullptr;
    QMenu* menu = pathCell->clickHandler()(1, &selected);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->text(), QStringLiteral("A"));
    EXPECT_TRUE(selected->isChecked());
    entry(menu, "B")->trigger();
    EXPECT_EQ(sidebar->selected, PTBrowserSidebar::Objects{b});
}

// Beside twenty thousand nested groups, a header's group menu opens at a cost that does not grow with the depth (a
// group's submenu is filled as it opens), and opening the submenus shows the groups and sets at their places.
TEST_F(GridViewControllerTest, HeaderGroupMenuOfADeepGroupTreeCostsOnlyWhatIsShown)
{
    a->setGroup(makeNestedGroups(20000).at(1));
    saveAndWait();
    PTGridViewSectionPathCell* pathCell = pathHeaderOfA();
    ASSERT_NE(pathCell, nullptr);
    ASSERT_EQ(pathCell->pathComponents(), (QStringList{"Level 0", "Level 1", "A"}));
    const int result = pt::test::runInBoundedChild(qint64(2) << 30, 10, [&] {
        QAction* selected = nullptr;
        QMenu* menu = pathCell->clickHandler()(0, &selected);
        if (!menu || !selected || selected->text() != QLatin1String("Level 0"))
            return 1;
        QAction* inside = entry(menu, "Level 0/Level 1/A");
        if (!inside || !inside->isEnabled() || !entry(menu, "Level 0/Level 1/Level 2"))
            return 2;
        inside->trigger();
        return sidebar->selected == PTBrowserSidebar::Objects{a} ? 0 : 3;
    });
    EXPECT_EQ(result, 0);
}

} // namespace

namespace {

TEST_F(GridViewControllerTest, GroupingSearchResultsSwitchesProviderWithAReload)
{
    a1->setTagsString(QStringLiteral("shared"));
    b1->setTagsString(QStringLiteral("shared"));
    saveAndWait();
    controller->setCollections({a, b}, {a, b}, false);
    startSearch(QStringLiteral("shared"), 2);
    EXPECT_EQ(controller->dataProvider().pathComponentsForSection(0).first(), QStringLiteral("Search"));
    pt::Defaults::standard().set(PTGridViewController::GroupSearchKey, true);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return controller->dataProvider().numberOfSections() == 2; }));
    EXPECT_EQ(controller->dataProvider().pathComponentsForSection(1), QStringList{"B"});
    pt::Defaults::standard().set(PTGridViewController::GroupSearchKey, false);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return controller->dataProvider().numberOfSections() == 1; }));
}

// A file changed on disk drops that item's thumbnails only.
TEST_F(GridViewControllerTest, ChangedFileDropsItsItemsThumbnails)
{
    controller->containerView()->show();
    controller->setCollections({a}, {a}, false);
    PTImageCache& cache = PTImageCache::sharedCache();
    PTImageCacheOptions options;
    options.size = QSizeF(60, 60);
    int rendered = 0;
    for (PTItem* item : {a1, a2})
        cache.imageForItem(item, options, [&](const QImage&, PTImageCache::RequestID, bool) { ++rendered; });
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return rendered == 2 && !controller->view()->visibleIndexPaths().isEmpty(); }));
    controller->processChangedItemURLs({a1->fileURL(), QUrl::fromLocalFile(QStringLiteral("/elsewhere/other.svg"))});
    EXPECT_EQ(cache.cachedRendering(PTImageCache::cacheKeyForItem(*a1, options)), nullptr);
    EXPECT_NE(cache.cachedRendering(PTImageCache::cacheKeyForItem(*a2, options)), nullptr);
}

// A replacement names its items: their cells draw the new files, whether or not they are selected.
TEST_F(GridViewControllerTest, ReplacedItemsDrawTheirNewFiles)
{
    controller->containerView()->show();
    controller->setCollections({a}, {a}, false);
    const auto drawn = [&](PTItem* item) { return drawnImage(item); };
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !drawn(a1).isNull() && !drawn(a2).isNull(); }));
    const QImage before = drawn(a1);
    controller->view()->selectIndexPaths({{0, 1}});
    QFile file(a1->fileURL().toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
               "<rect width=\"8\" height=\"16\" fill=\"#ff0000\"/><rect x=\"8\" width=\"8\" height=\"16\" "
               "fill=\"#0000ff\"/></svg>");
    file.close();

    pt::NotificationCenter::defaultCenter().post(
        PTBrowserTransfer::ItemsWereReplacedNotification, nullptr,
        {{PTBrowserTransfer::ReplacedItemsKey, QVariantList{QVariant::fromValue<pt::store::ManagedObject*>(a1)}}});
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !drawn(a1).isNull() && drawn(a1) != before; }));
    const QImage after = drawn(a1);
    // Two colours, so the picture is drawn as it is, not tinted as one-colour icons are.
    EXPECT_EQ(after.pixelColor(after.width() / 4, after.height() / 2), QColor(Qt::red));
    EXPECT_EQ(after.pixelColor(after.width() * 3 / 4, after.height() / 2), QColor(Qt::blue));

    // A purge of the selected paths draws the selected item's file anew.
    controller->view()->selectIndexPaths(controller->dataProvider().indexPathsForItems({a1}));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
               "<rect width=\"8\" height=\"16\" fill=\"#00ff00\"/><rect x=\"8\" width=\"8\" height=\"16\" "
               "fill=\"#0000ff\"/></svg>");
    file.close();
    controller->purgeAndReloadSelectedPaths();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !drawn(a1).isNull() && drawn(a1) != after; }));
    const QImage purged = drawn(a1);
    EXPECT_EQ(purged.pixelColor(purged.width() / 4, purged.height() / 2), QColor(Qt::green));
}

} // namespace

namespace {

// Space previews the selection; arrows under the panel move the grid's selection and the panel follows; a held
// Space closes it once; an empty selection or a refresh closes it.
TEST_F(GridViewControllerTest, QuickLookFollowsTheSelection)
{
    controller->containerView()->show();
    controller->setCollections({a}, {a}, false);
    PTGridView& grid = *controller->view();
    PTQuickLook& quickLook = PTQuickLook::sharedController();
    controller->handleSpaceBarEvent(grid, nullptr);
    EXPECT_FALSE(quickLook.isVisible()); // nothing selected
    grid.selectIndexPaths({{0, 0}});
    controller->handleSpaceBarEvent(grid, nullptr);
    ASSERT_TRUE(quickLook.isVisible());
    EXPECT_EQ(controller->itemForQuickLook(quickLook), a1);

    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    EXPECT_TRUE(controller->quickLookHandleEvent(quickLook, &right));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return controller->itemForQuickLook(quickLook) == a2; }));
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    EXPECT_TRUE(controller->quickLookHandleEvent(quickLook, &repeat));
    EXPECT_TRUE(quickLook.isVisible());
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_FALSE(controller->quickLookHandleEvent(quickLook, &letter));

    controller->refreshData();
    EXPECT_FALSE(quickLook.isVisible());
    grid.selectIndexPaths({{0, 1}});
    controller->handleSpaceBarEvent(grid, nullptr);
    ASSERT_TRUE(quickLook.isVisible());
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_TRUE(controller->quickLookHandleEvent(quickLook, &space));
    EXPECT_FALSE(quickLook.isVisible());
}

} // namespace

namespace {

// A window that took the container and goes first leaves the controller nothing to touch.
TEST_F(GridViewControllerTest, WindowDeletedBeforeTheController)
{
    auto* window = new QWidget;
    controller->containerView()->setParent(window);
    controller->setCollections({a}, {a}, false);
    delete window;
    controller.reset();
}

} // namespace

/*
 * Checks the context menu that the selection controller builds for source-list items. Each menu is
 * flattened to text lines and compared with an expected listing, and chosen actions are triggered
 * to check their effects on parents, revealed folders and deletion. The helpers emit aboutToShow
 * on every submenu they meet, because the Move To submenus are filled as they open. menuFor wraps
 * the controller's raw menu in a unique_ptr. A menu made inside a full expression therefore lives
 * until that expression ends, which is long enough for trigger() or a comparison to run.
 */
#include "FakeBrowserSeams.h"
#include "SourceListTestSupport.h"
#include "TestSupport.h"

#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "platform/runtime/Defaults.h"
#include "platform/ui/SheetHost.h"
#include "sidebar/PTObjectSelectionController.h"
#include "sidebar/PTSourceListView.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Entries as "title" ("title (off)" when disabled), separators as "---", submenus indented.
QStringList entries(const QMenu* menu, const QString& indent = {})
{
    // Walks depth-first and emits each submenu's own line before its entries, two spaces deeper.
    // In the moveTo listing below, "  Outer" is the submenu and "    Outer" is the first entry
    // inside it.
    QStringList lines;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            lines << indent + "---";
            continue;
        }
        lines << indent + action->text() + (action->isEnabled() ? "" : " (off)");
        if (action->menu()) {
            // As opening it does: a submenu may be filled as it opens.
            emit action->menu()->aboutToShow();
            lines += entries(action->menu(), indent + "  ");
        }
    }
    return lines;
}

// Returns the first leaf whose text matches, searching submenus in place. An action that carries a
// submenu is never returned itself, so "Outer" finds the group's own entry at the head of the
// Outer submenu. The result is nullptr when nothing matches.
QAction* findAction(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            emit action->menu()->aboutToShow();
            if (QAction* inner = findAction(action->menu(), title))
                return inner;
        } else if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

class SourceListMenuTest : public SourceListTest {
protected:
    // The controller hands back a raw menu pointer. Owning it here means every test's menu is
    // deleted without explicit cleanup.
    std::unique_ptr<QMenu> menuFor(const PTSourceListController::Objects& objects)
    {
        return std::unique_ptr<QMenu>(list().objectSelectionController().contextualMenuForItems(objects));
    }

};

} // namespace

TEST_F(SourceListMenuTest, MenusByWhatIsSelected)
{
    // Outer holds Inner and A, and B sits at top level. This gives the Move To tree All, then
    // Outer with Inner beneath.
    PTGroup* outer = makeGroup("Outer");
    PTGroup* inner = makeGroup("Inner", outer);
    PTCollection* a = makeSetIn("A", outer);
    PTCollection* b = makeSet("B");
    saveAndWait();
    PTCollection* misc = PTCollectionController::sharedController().miscCollection();
    // The Move To block shared by every case that can move. Miscellaneous has no Move To or Delete
    // at all, and an empty selection gives only the list's Sort by Name.
    const QStringList moveTo{"Move To", "  All", "  ---", "  Outer", "    Outer", "    ---", "    Inner"};
    struct Case {
        const char* name;
        PTSourceListController::Objects objects;
        QStringList lines;
    } cases[] = {
        {"list", {}, {"Sort by Name"}},
        {"group", {inner}, QStringList{"Rename", "Ungroup Selection", "---", "Export Pictern...", "---", "Sort by Name", "---"} + moveTo + QStringList{"---", "Delete..."}},
        {"set", {b}, QStringList{"Add Icons... (off)", "---", "Show in File Manager", "---", "Rename", "---", "Export Pictern...", "---"} + moveTo + QStringList{"---", "Delete..."}},
        {"Miscellaneous", {misc}, {"Add Icons... (off)", "---", "Show in File Manager", "---", "Rename", "---", "Export Pictern..."}},
        {"sets", {a, b}, QStringList{"Show in File Manager", "---"} + moveTo + QStringList{"---", "Group Selection", "---", "Merge Selection", "---", "Delete..."}},
        {"groups", {outer, inner}, moveTo + QStringList{"---", "Group Selection (off)", "Ungroup Selection", "---", "Sort by Name", "---", "Delete..."}},
        {"mixed", {inner, b}, moveTo + QStringList{"---", "Group Selection", "---", "Delete..."}},
    };
    // SCOPED_TRACE tags each failure with the case name, so one loop can check all seven menus.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entries(menuFor(c.objects).get()), c.lines);
    }
    // A set and a group selected together give the mask 3.
    EXPECT_EQ(PTObjectSelectionController::selectionMaskForItems({a, inner}), 3);
    // Once the delete-suppression default is true, a set's last entry reads "Delete" without the
    // ellipsis.
    pt::Defaults::standard().set(PTCollectionController::DeleteSuppressionKey, true);
    EXPECT_EQ(entries(menuFor({b}).get()).last(), "Delete");
}

// The sets' folders go to the file manager through the shell, which warns first.
TEST_F(SourceListMenuTest, ShowInFileManagerHandsTheSetFoldersToTheShell)
{
    const auto shell = std::make_shared<FakeBrowserShell>();
    // The fake shell is installed before the menus are built and removed again before the
    // assertions, so it does not remain installed beyond this test.
    PTBrowserShell::install(shell);
    PTCollection* a = makeSet("A");
    PTCollection* b = makeSet("B");
    saveAndWait();
    findAction(menuFor({b}).get(), "Show in File Manager")->trigger();
    findAction(menuFor({a, b}).get(), "Show in File Manager")->trigger();
    PTBrowserShell::install(nullptr);
    const QUrl folderA = QUrl::fromLocalFile(a->formattedDirectory());
    const QUrl folderB = QUrl::fromLocalFile(b->formattedDirectory());
    // Each trigger yields one reveal call holding the selected sets' folders in selection order:
    // first {B}, then {A, B}.
    EXPECT_EQ(shell->revealed, (QList<QList<QUrl>>{{folderB}, {folderA, folderB}}));
}

TEST_F(SourceListMenuTest, MoveToSkipsWhatCannotMove)
{
    PTGroup* outer = makeGroup("Outer");
    PTGroup* inner = makeGroup("Inner", outer);
    PTCollection* a = makeSetIn("A", inner);
    PTCollection* b = makeSet("B");
    saveAndWait();
    // Outer cannot go into its own descendant Inner, so it stays at top level. A is already in
    // Inner, and only B actually moves.
    list().objectSelectionController().moveObjects({outer, a, b}, inner);
    EXPECT_EQ(PTGroupController::parentOf(outer), nullptr);
    EXPECT_EQ(PTGroupController::parentOf(a), inner);
    EXPECT_EQ(PTGroupController::parentOf(b), inner);
    // Already inside Outer, deeper down: it stays.
    findAction(menuFor({b}).get(), "Outer")->trigger();
    EXPECT_EQ(PTGroupController::parentOf(b), inner);
    // "All" is a leaf of Move To, and triggering it moves B back to top level.
    findAction(menuFor({b}).get(), "All")->trigger();
    EXPECT_EQ(PTGroupController::parentOf(b), nullptr);
    // The group's own entry at the head of its submenu.
    findAction(menuFor({b}).get(), "Outer")->trigger();
    EXPECT_EQ(PTGroupController::parentOf(b), outer);
}

// Beside twenty thousand nested groups, a set's menu opens at a cost that does not grow with the depth (Move To
// fills a group's submenu as it opens), and the opened submenus offer each group at the head of its own.
TEST_F(SourceListMenuTest, MoveToOfADeepGroupTreeCostsOnlyWhatIsShown)
{
    // A chain of twenty thousand groups, each inside the one before; the steps below expect them
    // to be titled "Level 0", "Level 1" and so on.
    const QVector<PTGroup*> groups = makeNestedGroups(20000);
    PTCollection* b = makeSet("B");
    saveAndWait();
    PTGroupController::sharedController().purge();
    // The body runs in a bounded child; the first argument works out to 2147483648. Each failed
    // check returns its own nonzero code, so the failing step can be read from the result.
    const int result = pt::test::runInBoundedChild(qint64(2) << 30, 10, [&] {
        std::unique_ptr<QMenu> menu = menuFor({b});
        QMenu* current = menu.get();
        for (const QString title : {"Move To", "Level 0", "Level 1", "Level 2"}) {
            QAction* found = nullptr;
            // Keeps the last action with the title. At each level, the match must be the submenu
            // action and not the group's head entry.
            for (QAction* action : current->actions())
                found = action->text() == title ? action : found;
            if (!found || !found->menu())
                return 1;
            current = found->menu();
            // Emitting aboutToShow after stepping in fills only this one level, so the cost
            // follows the depth opened, not the tree's depth.
            emit current->aboutToShow();
        }
        // The group itself, a separator, then its subgroup.
        const QList<QAction*> shown = current->actions();
        // Level 2's filled submenu holds exactly its head entry, a separator and the unfilled
        // Level 3 submenu.
        if (shown.size() != 3 || shown[0]->text() != QLatin1String("Level 2") ||
            shown[2]->text() != QLatin1String("Level 3"))
            return 2;
        shown[0]->trigger();
        return PTGroupController::parentOf(b) == groups[2] ? 0 : 3;
    });
    EXPECT_EQ(result, 0);
}

TEST_F(SourceListMenuTest, DeletingAsksAndSelectsTheRowAbove)
{
    PTCollection* a = makeSet("A");
    PTCollection* b = makeSet("B");
    saveAndWait();
    list().selectItems({b}, false);
    // The fake confirmation declines. The test expects exactly one question and expects B to
    // survive.
    confirmation->answer.confirmed = false;
    list().objectSelectionController().deleteObjects({b});
    EXPECT_EQ(confirmation->asked.size(), 1);
    EXPECT_FALSE(b->isDeleted());
    // For A, the proposal gives no previous item.
    EXPECT_EQ(list().proposedPreviousItemAfterRemovalOfItems({a}), nullptr);

    confirmation->answer.confirmed = true;
    list().objectSelectionController().deleteObjects({b});
    // After a confirmed delete the selection moves asynchronously, so the main queue runs until A
    // alone is selected.
    ASSERT_TRUE(pt::test::runMainQueueUntil([this] { return selectedTitles() == QStringList{"A"}; }));
    EXPECT_FALSE(visibleTitles().contains("B"));
}

TEST_F(SourceListMenuTest, DotsOpenTheRowMenuWithoutSelectingAndSheetsSilenceMenus)
{
    PTCollection* a = makeSet("A");
    PTCollection* b = makeSet("B");
    saveAndWait();
    list().selectItems({a}, false);
    const QRect row = view().visualRect(indexOf(b));
    // The dots' hit area is computed from the viewport width and the row height, then shifted to
    // B's row.
    const QRect dots = PTSourceListView::contextualMenuClickRect(view().viewport()->width(), row.height())
                           .translated(0, row.top());
    QStringList shown;
    QModelIndex menuRow;
    // The timer is set before the click so it fires while the popup is open. It records the
    // entries and the view's menu row, then closes the popup.
    QTimer::singleShot(50, [&shown, &menuRow, this] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = entries(menu);
            menuRow = view().menuRow();
            menu->close();
        }
    });
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, dots.center());
    // "Add Icons... (off)" leads a set's menu, so the popup belongs to B while the selection stays
    // on A.
    EXPECT_EQ(shown.value(0), "Add Icons... (off)");
    EXPECT_EQ(menuRow, indexOf(b));
    EXPECT_EQ(selectedTitles(), QStringList{"A"});
    // "All" shows no dots; a right click there gives the list's menu.
    EXPECT_FALSE(view().showsDots(topRow(1)));
    EXPECT_EQ(entries(std::unique_ptr<QMenu>(view().menuAt(view().visualRect(topRow(1)).center())).get()),
              QStringList{"Sort by Name"});

    QWidget sheet;
    // While a sheet is begun on the view, menuAt gives no menu. After SheetHost::end, a menu is
    // built again.
    pt::SheetHost::begin(&view(), &sheet);
    EXPECT_EQ(view().menuAt(row.center()), nullptr);
    pt::SheetHost::end(&sheet, 0);
    EXPECT_NE(std::unique_ptr<QMenu>(view().menuAt(row.center())), nullptr);
}

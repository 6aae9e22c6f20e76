/*
 * Checks editing in the source list. It covers what each modifier gesture may add to the selection
 * by kind of row, and clicks that must keep a selection. It also covers renaming through the model
 * and the inline editor, which commands are enabled for which selections, and what is selected and
 * being edited after grouping, merging or making a new group. The fixture treats any visible
 * QLineEdit in the viewport as the open rename field and clicks at the centre of a row's visual
 * rectangle.
 */
#include "SourceListTestSupport.h"
#include "TestSupport.h"

#include "library/controllers/PTGroupController.h"
#include "sidebar/PTSourceListCommands.h"
#include "sidebar/PTSourceListModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using Command = PTSourceListCommands::Command;

namespace {

class SourceListEditingTest : public SourceListTest {
protected:
    QLineEdit* editor()
    {
        // Hidden line edits in the viewport do not count as an open editor.
        for (QLineEdit* field : view().viewport()->findChildren<QLineEdit*>()) {
            if (field->isVisible())
                return field;
        }
        return nullptr;
    }
    bool isEditing() { return editor() != nullptr; }
    void click(const QModelIndex& index, Qt::KeyboardModifiers modifiers = {})
    {
        // Clicks the centre of the row's rectangle, so the row must be on screen.
        QTest::mouseClick(view().viewport(), Qt::LeftButton, modifiers, view().visualRect(index).center());
    }

};

} // namespace

// What a Ctrl-click, Shift+arrow, Shift-click or plain click may add, by the kind of row it reaches.
TEST_F(SourceListEditingTest, ExtendingRules)
{
    PTCollection* first = makeSet("First");
    PTGroup* group = makeGroup("Group");
    PTCollection* set = makeSet("Set");
    PTCollection* last = makeSet("Last");
    saveAndWait();
    view().setFocus();
    // Row 1 is All, row 2 Miscellaneous, row 3 the header. Fixed rows can only be reached by
    // Shift-click and plain click, the header by neither; sets and groups by all four gestures.
    const QModelIndex all = topRow(1), misc = topRow(2), header = topRow(3);
    struct Target {
        const char* name;
        QModelIndex index;
        bool byCtrlClick, byShiftArrow, byShiftClick, byClick;
    } targets[] = {
        {"All", all, false, false, true, true},
        {"Miscellaneous", misc, false, false, true, true},
        {"header", header, false, false, false, false},
        {"set", indexOf(set), true, true, true, true},
        {"group", indexOf(group), true, true, true, true},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        // Each gesture starts from a known selection, so its effect on the target alone is
        // measured.
        list().selectItems({last}, false);
        click(t.index, Qt::ControlModifier);
        EXPECT_EQ(view().selectionModel()->isSelected(t.index), t.byCtrlClick) << "Ctrl-click";

        // Shift+Up from the row below the target.
        QModelIndex below = view().indexBelow(t.index);
        // Starting on the row below makes Shift+Up reach exactly the target.
        view().selectionModel()->setCurrentIndex(below, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::keyClick(&view(), Qt::Key_Up, Qt::ShiftModifier);
        EXPECT_EQ(view().selectionModel()->isSelected(t.index), t.byShiftArrow) << "Shift+Up";

        list().selectItems({first}, false);
        click(t.index, Qt::ShiftModifier);
        EXPECT_EQ(view().selectionModel()->isSelected(t.index), t.byShiftClick) << "Shift-click";

        list().selectItems({first}, false);
        click(t.index);
        EXPECT_EQ(view().selectionModel()->isSelected(t.index), t.byClick) << "click";
        // No gesture may leave the list with nothing selected, not even a click on the header.
        EXPECT_FALSE(view().selectionModel()->selectedRows().isEmpty());
    }
}

TEST_F(SourceListEditingTest, ClicksOnEmptySpaceAndCtrlClicksKeepASelection)
{
    PTCollection* set = makeSet("Set");
    saveAndWait();
    list().selectItems({set}, false);
    // A click well below the rows, on empty space, keeps the selection.
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, QPoint(100, 880));
    EXPECT_EQ(selectedTitles(), QStringList{"Set"});
    // Ctrl-clicking the only selected row does not deselect it.
    click(indexOf(set), Qt::ControlModifier);
    EXPECT_EQ(selectedTitles(), QStringList{"Set"});
}

TEST_F(SourceListEditingTest, RenamesTrimmedAndRefusesUnsafeNames)
{
    PTCollection* set = makeSet("Icons");
    saveAndWait();
    PTSourceListModel* model = list().model();
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    const QModelIndex row = indexOf(set);
    struct Case {
        const char* name;
        QString typed;
        QString stored;
        bool alert;
    } cases[] = {
        {"trimmed", "  Arrows \n", "Arrows", false},
        {"unchanged", "Arrows", "Arrows", false},
        {"blank", "  \t", "Arrows", false},
        {"slash", "a/b", "Arrows", true},
        {"NUL", QString("a") + QChar(0) + "b", "Arrows", true},
        {"control", "a\x07" "b", "Arrows", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shell->alerts.clear();
        // Names are trimmed. A blank name keeps the old one, and a slash, NUL or control character
        // is refused with one alert.
        model->setData(row, c.typed);
        EXPECT_EQ(set->name(), c.stored);
        EXPECT_EQ(row.data().toString(), c.stored);
        // The refusal is said once the name field has closed, a turn later.
        pt::test::runMainQueueUntil([this] { return !shell->alerts.isEmpty(); }, c.alert ? pt::test::HangMs : 200);
        EXPECT_EQ(shell->alerts.size(), c.alert ? 1 : 0);
    }
    // Only the first case changes the stored name, so the model signals one change over all six.
    EXPECT_EQ(changed.size(), 1);
    // Saved at once.
    ASSERT_TRUE(pt::test::runMainQueueUntil([this] { return !context().hasChanges(); }));
}

TEST_F(SourceListEditingTest, EscapeKeepsTheTypedName)
{
    PTGroup* group = makeGroup("Old");
    saveAndWait();
    list().renameObject(group);
    ASSERT_TRUE(pt::test::runMainQueueUntil([this] { return isEditing(); }));
    QLineEdit* field = editor();
    EXPECT_EQ(field->text(), "Old");
    // The whole old name starts selected, so typing replaces it; Escape then keeps the typed text,
    // trimmed to "New".
    EXPECT_EQ(field->selectedText(), "Old");
    QTest::keyClicks(field, " New ");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(group->name(), "New");
    // "All" and the header cannot be renamed.
    EXPECT_FALSE(list().model()->flags(topRow(1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(list().model()->flags(topRow(3)) & Qt::ItemIsEditable);
    EXPECT_TRUE(list().model()->flags(topRow(2)) & Qt::ItemIsEditable);
}

TEST_F(SourceListEditingTest, CommandValidation)
{
    PTGroup* group = makeGroup("G");
    PTCollection* inside = makeSetIn("Inside", group);
    PTCollection* a = makeSet("A");
    PTCollection* b = makeSet("B");
    PTGroup* other = makeGroup("H");
    PTCollection* misc = makeSet("Misc");
    // The miscellaneous type makes this set one that cannot be removed.
    misc->setType(PTCollection::MiscellaneousType);
    using O = PTSourceListController::Objects;
    struct Case {
        const char* name;
        O objects;
        // From the table: rename and export need exactly one set or group, and merge needs two or
        // more sets. Group needs two or more objects, none of them inside another selected one.
        // Ungroup needs groups only, and delete is refused if any object cannot be removed.
        bool group, ungroup, rename, merge, exports, deletes;
    } cases[] = {
        {"none", {}, false, false, false, false, false, false},
        {"one set", {a}, false, false, true, false, true, true},
        {"two sets", {a, b}, true, false, false, true, false, true},
        {"set in selected group", {group, inside}, false, false, false, false, false, true},
        {"two groups", {group, other}, true, true, false, false, false, true},
        {"set and group", {a, other}, true, false, false, false, false, true},
        {"one group", {group}, false, true, true, false, true, true},
        {"a set that cannot be removed", {a, misc}, true, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PTSourceListCommands::isEnabled(Command::Group, c.objects), c.group);
        EXPECT_EQ(PTSourceListCommands::isEnabled(Command::Ungroup, c.objects), c.ungroup);
        EXPECT_EQ(PTSourceListCommands::isEnabled(Command::Rename, c.objects), c.rename);
        EXPECT_EQ(PTSourceListCommands::isEnabled(Command::Merge, c.objects), c.merge);
        EXPECT_EQ(PTSourceListCommands::isEnabled(Command::Export, c.objects), c.exports);
        EXPECT_EQ(PTSourceListCommands::isEnabled(Command::Delete, c.objects), c.deletes);
    }
}

TEST_F(SourceListEditingTest, GroupingAndMergingLeaveTheResultSelectedAndEditing)
{
    PTCollection* a = makeSet("A");
    PTCollection* b = makeSet("B");
    PTCollection* c = makeSet("C");
    makeItem(b, "b1", "b1.svg");
    makeItem(c, "c1", "c1.svg");
    saveAndWait();
    list().selectItems({a, b, c}, false);
    list().groupSelection();
    ASSERT_TRUE(pt::test::runMainQueueUntil([this] { return isEditing(); }));
    // The three sets are replaced by one new group, selected and open for renaming under its
    // default name.
    EXPECT_EQ(selectedTitles(), QStringList{"Untitled Group"});
    // Past the first four rows, only the new group and an untitled row remain.
    EXPECT_EQ(visibleTitles().mid(4), (QStringList{"Untitled Group", ""}));

    // The rename field is closed before the merge.
    view().endEditing();
    list().mergeSelection({a, b, c});
    EXPECT_TRUE(isEditing());
    EXPECT_EQ(selectedTitles(), QStringList{"A"});
    // Merging moves the items of B and C into A, which stays selected with its rename field open.
    EXPECT_EQ(a->items().size(), 2);
}

TEST_F(SourceListEditingTest, ANewGroupGoesLastSelectedAndEditing)
{
    makeSet("A");
    makeGroup("G");
    saveAndWait();
    pt::CommandState state;
    ASSERT_TRUE(list().respondsTo(PTSourceListController::NewGroupCommand));
    list().perform(PTSourceListController::NewGroupCommand);
    EXPECT_TRUE(isEditing());
    // The selection is the new group alone: nothing to merge, one thing to rename.
    EXPECT_FALSE(list().validate(PTSourceListController::MergeCommand, state));
    EXPECT_TRUE(list().validate(PTSourceListController::RenameCommand, state));
    EXPECT_EQ(selectedTitles(), QStringList{"Untitled Group"});
    const QStringList titles = visibleTitles();
    // The new group sits just before the last visible row, below the existing set and group.
    EXPECT_EQ(titles.at(titles.size() - 2), "Untitled Group");
}

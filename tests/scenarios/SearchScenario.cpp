#include "ScenarioTest.h"

#include "app/PTAppController.h"
#include "app/PTToolbarController.h"
#include "app/PTWindow.h"
#include "browser/controller/PTGridViewController.h"
#include "browser/grid/PTGridView.h"
#include "browser/views/PTToolbarSearchField.h"
#include "platform/runtime/Defaults.h"
#include "ui/PTPreferenceKeys.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextEdit>

namespace {

class SearchScenario : public ScenarioTest {
protected:
    // Types the text into the toolbar's search field as the user does, after a click into it.
    void search(const QString& text)
    {
        PTToolbarSearchField* field = app().toolbarController()->searchField();
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(waitFor([field] { return field->hasFocus(); }));
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // What the grid shows, sorted.
    QString shown() const
    {
        QStringList names = gridItemNames();
        names.sort();
        return names.join(QLatin1Char(' '));
    }
    bool gridShows(const QString& names) const
    {
        return waitFor([&] { return shown() == names; });
    }
    // The name the inspector shows for the icon it inspects, once the inspector has followed the grid's selection.
    static QString inspectedName()
    {
        QLineEdit* name = nullptr;
        waitFor([&name] { return (name = qobject_cast<QLineEdit*>(visibleWidget(QStringLiteral("Name")))) != nullptr; });
        return name ? name->text() : QStringLiteral("(No Selection)");
    }
};

// With the scope "Current Selection", a search covers the sets selected in the source list and no others.
TEST_F(SearchScenario, ASearchInTheCurrentSelectionCoversTheSelectedSetsOnly)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    importFolder(QStringLiteral("kinds"), QStringLiteral("Kinds"));
    clickSourceListRow(QStringLiteral("Shapes"));
    ASSERT_TRUE(gridShows(QStringLiteral("Circle Square Triangle"))) << shown().toStdString();

    choose(QStringLiteral("Edit"), QStringLiteral("Find in Current Selection"));
    search(QStringLiteral("ar"));
    EXPECT_TRUE(gridShows(QStringLiteral("Square"))) << "found " << shown().toStdString();

    // The other scope, chosen while the search is in force, searches every set again.
    choose(QStringLiteral("Edit"), QStringLiteral("Find in All Sets"));
    EXPECT_TRUE(gridShows(QStringLiteral("Square Star"))) << "found " << shown().toStdString();
}

// A tag just typed in the inspector is found by the next search, with no save in between.
TEST_F(SearchScenario, ATagTypedInTheInspectorIsFoundAtOnce)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    clickGridItem(QStringLiteral("Circle"));
    QTextEdit* tags = nullptr;
    ASSERT_TRUE(waitFor([&tags] {
        tags = qobject_cast<QTextEdit*>(visibleWidget(QStringLiteral("Tags")));
        return tags != nullptr;
    })) << "the inspector shows no tags";
    QTest::mouseClick(tags->viewport(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([tags] { return tags->hasFocus(); }));
    QTest::keyClicks(tags, QStringLiteral("roundish"));

    search(QStringLiteral("roundish"));
    EXPECT_TRUE(gridShows(QStringLiteral("Circle"))) << "found " << shown().toStdString();
}

// Show in Set on an icon found by a search opens its set with the icon selected and in the inspector, whether or not
// a change of the sets selected ends a search, and the icon stays selected once the grid has followed the search's
// end through.
TEST_F(SearchScenario, ShowInSetSelectsTheFoundIconInItsSet)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    importFolder(QStringLiteral("kinds"), QStringLiteral("Kinds"));
    for (const bool clearOnChange : {true, false}) {
        SCOPED_TRACE(clearOnChange ? "a selection change ends the search" : "the search outlives a selection change");
        pt::Defaults::standard().set(PTPreferenceKeys::ClearSearchOnSelectionChange, clearOnChange);
        clickSourceListRow(QStringLiteral("Kinds"));
        search(QStringLiteral("squ"));
        ASSERT_TRUE(gridShows(QStringLiteral("Square"))) << "found " << shown().toStdString();
        QMenu* menu = contextMenu(grid()->viewport(), gridItemPoint(QStringLiteral("Square")));
        ASSERT_NE(menu, nullptr) << "no menu for the found icon";
        QAction* show = itemShownAs(menu, QStringLiteral("Show in Set"));
        ASSERT_NE(show, nullptr) << "no Show in Set while searching";
        clickMenuItem(show);
        // The desktop gives the window back when a menu closes; offscreen leaves the menu the active window.
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
        ASSERT_TRUE(gridShows(QStringLiteral("Circle Square Triangle"))) << "shows " << shown().toStdString();
        ASSERT_TRUE(waitFor([this] { return !selectedItemNames().isEmpty(); })) << "nothing selected";
        // The search's end asks the grid for a reload a moment later.
        ASSERT_TRUE(pt::test::runMainQueuePast(PTGridViewController::ReloadDelayMs));
        EXPECT_EQ(selectedItemNames(), QStringList{"Square"});
        EXPECT_EQ(inspectedName(), QStringLiteral("Square"));
    }
}

} // namespace

#include "ScenarioTest.h"

#include "app/PTWindow.h"
#include "browser/grid/PTGridView.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Thousands of icons selected with Ctrl+A: the icons' menu opens on a right click of a selected icon and on the
// Menu key as it does for one icon, and every command in it stays within reach.
class LargeSelectionMenuScenario : public ScenarioTest {
protected:
    static constexpr int Icons = 3000;

    // A folder of that many small SVGs, imported as one set; the first icon clicked, then all selected.
    void selectAllOfManyIcons()
    {
        ASSERT_TRUE(folder_.isValid());
        const QString circle = pt::test::fixturePath(QStringLiteral("shapes/circle.svg"));
        for (int i = 0; i < Icons; ++i)
            ASSERT_TRUE(QFile::copy(circle, folder_.filePath(QStringLiteral("circle-%1.svg").arg(i))));
        importFolder(folder_.path(), QStringLiteral("Many"));
        const QStringList names = gridItemNames();
        clickGridItem(names.first());
        ASSERT_TRUE(waitFor([this, &names] { return selectedItemNames() == QStringList{names.first()}; }));
        press(QKeySequence::SelectAll);
        ASSERT_TRUE(waitFor([this] { return selectedItemNames().size() == Icons; }))
            << selectedItemNames().size() << " selected";
    }

    // The icons' menu once it shows on screen; null when none does.
    static QMenu* shownIconMenu()
    {
        QMenu* menu = nullptr;
        const bool shown = waitFor([&menu] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible() && menu->accessibleName() == QLatin1String("Icon commands");
        });
        return shown ? menu : nullptr;
    }

    // Presses and lets go of the right button over the point of the grid, as the window system delivers a click.
    void rightClickGrid(const QPoint& at) const
    {
        QWindow* handle = window()->windowHandle();
        const QPoint inWindow = grid()->viewport()->mapTo(window(), at);
        QTest::mousePress(handle, Qt::RightButton, {}, inWindow);
        QTest::mouseRelease(handle, Qt::RightButton, {}, inWindow);
    }

private:
    QTemporaryDir folder_;
};

TEST_F(LargeSelectionMenuScenario, ARightClickOnASelectedIconOpensTheMenuOfAllAndExportIsReached)
{
    selectAllOfManyIcons();
    rightClickGrid(gridItemPoint(gridItemNames().at(1)));
    QMenu* menu = shownIconMenu();
    ASSERT_NE(menu, nullptr) << "a right click with " << Icons << " icons selected opens no menu";
    // The press opened it; its release leaves it open, with the selection kept.
    ASSERT_TRUE(menu->isVisible()) << "the menu closed as the right button was let go";
    EXPECT_EQ(selectedItemNames().size(), Icons);
    QAction* exportItem = itemShownAs(menu, QStringLiteral("Export..."));
    ASSERT_NE(exportItem, nullptr) << "no Export... in the icons' menu";
    clickMenuItem(exportItem);
    QWidget* sheet = nullptr;
    ASSERT_TRUE(waitFor([&sheet] { return (sheet = visibleWidget(QStringLiteral("Export Icons"))) != nullptr; }))
        << "no export sheet";
    clickButton(sheet, QStringLiteral("Cancel"));
    EXPECT_TRUE(waitForSheetToGo(sheet));
}

TEST_F(LargeSelectionMenuScenario, TheMenuKeyOpensTheMenuOfAllWithItsSetMenus)
{
    selectAllOfManyIcons();
    press(QKeySequence(Qt::Key_Menu));
    QMenu* menu = shownIconMenu();
    ASSERT_NE(menu, nullptr) << "the Menu key with " << Icons << " icons selected opens no menu";
    for (const char* title : {"Copy As", "Move To Set", "Copy To Set", "Export As"}) {
        QAction* opener = itemShownAs(menu, QLatin1String(title));
        ASSERT_TRUE(opener && opener->menu() && opener->isEnabled()) << "no " << title;
    }
    // Pointing at Move To Set opens it: the icons' own set is offered, disabled, beside a new one.
    QMenu* moveTo = itemShownAs(menu, QStringLiteral("Move To Set"))->menu();
    QTest::mouseMove(menu, menu->actionGeometry(moveTo->menuAction()).center());
    ASSERT_TRUE(waitFor([moveTo] { return moveTo->isVisible(); })) << "Move To Set does not open";
    QAction* own = itemShownAs(moveTo, QStringLiteral("Many"));
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->isEnabled());
    EXPECT_NE(itemShownAs(moveTo, QStringLiteral("Create New Set...")), nullptr);
}

} // namespace

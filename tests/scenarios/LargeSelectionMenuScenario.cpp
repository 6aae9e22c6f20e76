#include "ScenarioTest.h"

#include "app/PTWindow.h"
#include "browser/grid/PTGridView.h"
#include "transfer/replace/PTReplaceIconTableViewRowView.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <ctime>

namespace {

double mainThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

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

// Replace… on all of them: the sheet shows at once with the rows that fit in it, scrolls by keys making no more,
// and Escape closes it with the selection kept.
TEST_F(LargeSelectionMenuScenario, ReplaceOnAllOpensTheSheetAtOnceAndItAnswersTheKeys)
{
    selectAllOfManyIcons();
    const QStringList names = gridItemNames();
    // A plain click on a selected icon keeps the selection whole.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, gridItemPoint(names.at(1)));
    ASSERT_TRUE(waitFor([this] { return selectedItemNames().size() == Icons; }));
    rightClickGrid(gridItemPoint(names.at(1)));
    QMenu* menu = shownIconMenu();
    ASSERT_NE(menu, nullptr);
    QAction* replace = itemShownAs(menu, QStringLiteral("Replace..."));
    ASSERT_NE(replace, nullptr) << "no Replace... in the icons' menu";
    const double cpu = mainThreadCpuSeconds();
    clickMenuItem(replace);
    QWidget* sheet = nullptr;
    ASSERT_TRUE(waitFor([&sheet] { return (sheet = visibleWidget(QStringLiteral("Replace Icons"))) != nullptr; }))
        << "no replace sheet";
    // Far above what the sheet needs, far below a row of widgets for each of the icons.
    EXPECT_LT(mainThreadCpuSeconds() - cpu, 2.0) << "the window was held while the sheet was made";
    const auto rowsMade = [sheet] {
        const QList<PTReplaceIconTableViewRowView*> rows = sheet->findChildren<PTReplaceIconTableViewRowView*>();
        return std::count_if(rows.begin(), rows.end(), [](const QWidget* row) { return row->isVisible(); });
    };
    EXPECT_LE(rowsMade(), 7) << "rows made for icons out of view";

    // The list scrolls by keys, its rows made as they come into view.
    auto* list = qobject_cast<QAbstractScrollArea*>(sheetWidget(sheet, QStringLiteral("Icons")));
    ASSERT_NE(list, nullptr);
    // The keys go to the list, as after a click on it.
    list->setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < 3; ++i)
        press(QKeySequence(Qt::Key_PageDown));
    ASSERT_TRUE(waitFor([list] { return list->verticalScrollBar()->value() >= 3 * list->viewport()->height(); }))
        << "Page Down did not scroll the list";
    EXPECT_LE(rowsMade(), 7);

    // The sheet goes with its controller, perhaps within the key's own turn.
    const QPointer<QWidget> shown(sheet);
    press(QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(waitFor([&shown] { return !shown || !shown->isVisible(); })) << "Escape left the sheet";
    EXPECT_EQ(selectedItemNames().size(), Icons);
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

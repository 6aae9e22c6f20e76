// A sheet keeps the keys while it is up: a click beside it, or a menu item chosen beneath it, never leaves the keys
// with the window it covers. The menus offer what the application handles itself and hold back what acts on the
// window, the same for each item and its key.
#include "ScenarioTest.h"

#include "BellWatch.h"

#include "app/PTMenuItemsController.h"
#include "app/PTWindow.h"
#include "app/preferences/PTPreferencesController.h"
#include "browser/grid/PTGridView.h"
#include "ui/theme/PTThemeController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

class SheetKeysScenario : public ScenarioTest {
protected:
    // Imports the shapes and opens a file from outside: answers the add-icons sheet that comes over the grid.
    QWidget* sheetOverTheGrid()
    {
        importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
        openFromOutside({pt::test::fixturePath(QStringLiteral("arrows/left.svg"))});
        return addIconsSheet();
    }

    // Whether each item of the menu bar's menu is enabled, read while the menu shows.
    static QMap<QString, bool> itemsShown(const QString& title)
    {
        QMap<QString, bool> shown;
        QMenuBar* bar = PTMenuItemsController::sharedController()->menuBar();
        for (QAction* action : bar->actions()) {
            QMenu* menu = action->menu();
            if (!menu || action->text().remove(QLatin1Char('&')) != title)
                continue;
            menu->popup(bar->mapToGlobal(bar->actionGeometry(action).bottomLeft()));
            EXPECT_TRUE(waitFor([menu] { return menu->isVisible(); })) << "the menu does not open";
            for (const QAction* item : menu->actions()) {
                if (!item->isSeparator())
                    shown.insert(item->text(), item->isEnabled());
            }
            menu->hide();
        }
        return shown;
    }

    // The window has the keys once the desktop has given them (offscreen nothing moves them by itself).
    bool hasTheKeys(const QWidget* window) const
    {
        return waitFor([window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
    }
};

// A click on the grid beside the add-icons sheet, which the desktop answers by making the main window active: the
// bell rings, the sheet keeps the keys and stays live, and Escape cancels it.
TEST_F(SheetKeysScenario, AClickBesideASheetLeavesItTheKeys)
{
    const QPointer<QWidget> sheet = sheetOverTheGrid();
    ASSERT_NE(sheet, nullptr) << "no add-icons sheet";
    pt::test::BellWatch bell;
    clickAsTheDesktopDoes(grid()->viewport(), gridItemPoint(QStringLiteral("Circle")));
    QWindowSystemInterface::handleWindowActivated(window()->windowHandle(), Qt::MouseFocusReason);
    EXPECT_TRUE(hasTheKeys(sheet)) << "the keys stay with the window under the sheet";
    EXPECT_EQ(bell.rungFor, QList<QPointer<QWidget>>{sheet}) << "the click was dropped unsaid";
    EXPECT_TRUE(sheet->isActiveWindow()) << "the sheet looks inactive";
    for (const QAbstractButton* button : sheet->findChildren<QAbstractButton*>()) {
        if (button->text() == QLatin1String("Cancel"))
            EXPECT_TRUE(button->isEnabled()) << "Cancel looks busy";
    }
    press(QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(waitForSheetToGo(sheet)) << "Escape left the sheet up";
}

// With the add-icons sheet up, the menus offer Quit, Preferences, About and the appearance, and hold back every
// item that acts on the window (Find in Current Selection among them); once the sheet has gone each item is as it
// was. On the sheet, the keys of the items held back ring the bell, those of the application's items run them, and
// the sheet still takes its own.
TEST_F(SheetKeysScenario, UnderASheetTheMenusOfferWhatTheApplicationHandles)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    const struct {
        const char* menu;
        const char* item;
        bool offeredUnderASheet;
    } items[] = {
        {"File", "Quit", true},
        {"File", "New Set…", false},
        {"Edit", "Preferences…", true},
        {"Edit", "Find", false},
        {"Edit", "Find in Current Selection", false},
        {"View", "Dark Appearance", true},
        {"View", "Show Labels", false},
        {"View", "Show Names on Hover", false},
        {"View", "Enable Dark Grid", false},
        {"View", "Increase Size", false},
        {"Help", "About Pictern", true},
    };
    QMap<QString, bool> before;
    for (const auto& item : items) {
        const QMap<QString, bool> shown = itemsShown(QString::fromUtf8(item.menu));
        ASSERT_TRUE(shown.contains(QString::fromUtf8(item.item))) << item.item;
        before.insert(QString::fromUtf8(item.item), shown.value(QString::fromUtf8(item.item)));
    }
    openFromOutside({pt::test::fixturePath(QStringLiteral("arrows/left.svg"))});
    const QPointer<QWidget> sheet = addIconsSheet();
    ASSERT_NE(sheet, nullptr) << "no add-icons sheet";
    for (const auto& item : items) {
        SCOPED_TRACE(item.item);
        EXPECT_EQ(itemsShown(QString::fromUtf8(item.menu)).value(QString::fromUtf8(item.item)), item.offeredUnderASheet);
    }
    // The desktop gives the keys back to the window whose menu bar was used; its sheet has them.
    window()->activateWindow();
    ASSERT_TRUE(hasTheKeys(sheet)) << "the keys stay with the window under the sheet";

    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), QKeySequence(Qt::CTRL | Qt::Key_F),
                                     QKeySequence(Qt::CTRL | Qt::Key_Equal)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        pt::test::BellWatch bell;
        press(keys);
        EXPECT_EQ(bell.rungFor, QList<QPointer<QWidget>>{sheet}) << "the key was dropped unsaid";
        EXPECT_TRUE(hasTheKeys(sheet));
    }
    const bool dark = PTThemeIsAppearance(PTAppearanceDark);
    press(QKeySequence(QStringLiteral("Ctrl+Shift+D")));
    EXPECT_NE(PTThemeIsAppearance(PTAppearanceDark), dark) << "the appearance key did nothing";
    press(QKeySequence(QStringLiteral("Ctrl+Shift+D")));

    choose(QStringLiteral("Help"), QStringLiteral("About Pictern"));
    QWidget* about = visibleWidget(QStringLiteral("About Pictern"));
    ASSERT_NE(about, nullptr) << "no About panel";
    QWidget* close = nullptr;
    for (QAbstractButton* button : about->findChildren<QAbstractButton*>())
        close = button->accessibleName() == QLatin1String("Close") ? button : close;
    ASSERT_NE(close, nullptr);
    clickAsTheDesktopDoes(close);
    EXPECT_TRUE(waitFor([about] { return !about->isVisible(); })) << "the About panel takes no click";

    sheet->activateWindow();
    ASSERT_TRUE(hasTheKeys(sheet));
    press(QKeySequence(QStringLiteral("Ctrl+,")));
    expectPreferencesOpenAt(QStringLiteral("general"));
    // The desktop gives the keys to the window beneath; its sheet has them.
    window()->activateWindow();
    EXPECT_TRUE(hasTheKeys(sheet));
    press(QKeySequence(Qt::Key_Escape));
    ASSERT_TRUE(waitForSheetToGo(sheet)) << "Escape left the sheet up";
    ASSERT_TRUE(waitFor([this] { return QGuiApplication::focusWindow() == window()->windowHandle(); }));
    for (const auto& item : items) {
        SCOPED_TRACE(item.item);
        EXPECT_EQ(itemsShown(QString::fromUtf8(item.menu)).value(QString::fromUtf8(item.item)),
                  before.value(QString::fromUtf8(item.item)));
    }
}

} // namespace

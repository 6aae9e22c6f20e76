/*
 * Tests the menu bar that PTMenuItemsController builds: toggles that write their defaults and
 * retitle or check their items, what stays enabled under a sheet or a modal progress sheet, the
 * grid size steps, where an added action lands, the help and support addresses, and the About
 * panel. The helper `item` finds an item by its title, and the fixture counts quit requests
 * through WillTerminateNotification. Tests call ActionRouter::shared().invalidate() before they
 * read enabled states or trigger items.
 */
#include "AppTestLibrary.h"
#include "BellWatch.h"
#include "AppTestWidgets.h"
#include "FakeDesktopServices.h"
#include "TestSupport.h"

#include "app/PTAboutPanel.h"
#include "app/PTAppDelegate.h"
#include "app/PTMenuItemsController.h"
#include "library/PTLibraryController.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/ActionRouter.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SheetHost.h"
#include "ui/sheets/PTProgressSheetWindow.h"
#include "ui/theme/PTThemeController.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Walks the top-level menus in bar order and returns the first item whose text matches exactly, so
// a title that appears twice yields the earlier one.
QAction* item(const PTMenuItemsController& menus, const QString& title)
{
    for (QAction* menu : menus.menuBar()->actions()) {
        // Assumes every top-level action carries a submenu.
        for (QAction* action : menu->menu()->actions()) {
            if (action->text() == title)
                return action;
        }
    }
    // Tests rely on the nullptr result to show that an item is absent, such as Help and Email
    // Support when their addresses are empty.
    return nullptr;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pt::Defaults& defaults = pt::Defaults::standard();
        // Removes the three toggle keys so each test starts with them unset; the first test
        // expects construction to write GroupSearchItemsKey as true.
        for (const QString& key : {PTMenuItemsController::ShowLabelsKey, PTMenuItemsController::ShowGridKey,
                                   PTMenuItemsController::GroupSearchItemsKey})
            defaults.remove(key);
        // The token is kept in quitting_ for the fixture's lifetime, and each will-terminate
        // notification adds one to quits.
        quitting_ = pt::NotificationCenter::defaultCenter().addObserver(
            PTLibraryController::WillTerminateNotification, nullptr, [this](const pt::Notification&) { ++quits; });
    }

    // A quit that saves nothing and never ends the process; `quits` counts the quits asked.
    static PTAppDelegate::QuitPath quitPath()
    {
        PTAppDelegate::QuitPath path;
        path.cleanUp = [] {};
        // The completion handler is dropped, so no save result is ever reported.
        path.save = [](std::function<void(const pt::Error&)>) {};
        path.exit = [](int) {};
        return path;
    }

    // Tests compare quits with a value read just before their keystrokes rather than with zero.
    int quits = 0;

private:
    pt::ObserverToken quitting_;
};

TEST_F(MenuTest, TogglesFlipTheirSettingAndShowIt)
{
    PTMenuItemsController menus(QStringLiteral("https://help.example.org/pictern"), QStringLiteral("help@example.org"));
    pt::Defaults& defaults = pt::Defaults::standard();
    EXPECT_TRUE(defaults.boolForKey(PTMenuItemsController::GroupSearchItemsKey)) << "written on a first run";
    pt::ActionRouter::shared().invalidate();
    // With grouping on, the item reads "Ungroup…"; triggering it writes false and retitles it
    // "Group Search Results".
    QAction* grouping = item(menus, QStringLiteral("Ungroup Search Results"));
    ASSERT_NE(grouping, nullptr);
    grouping->trigger();
    EXPECT_FALSE(defaults.boolForKey(PTMenuItemsController::GroupSearchItemsKey));
    EXPECT_EQ(grouping->text(), QStringLiteral("Group Search Results"));

    QAction* labels = item(menus, QStringLiteral("Show Labels"));
    ASSERT_NE(labels, nullptr);
    EXPECT_TRUE(labels->isChecked());
    labels->trigger();
    EXPECT_FALSE(defaults.boolForKey(PTMenuItemsController::ShowLabelsKey));
    EXPECT_FALSE(labels->isChecked());
    labels->trigger();
    EXPECT_TRUE(defaults.boolForKey(PTMenuItemsController::ShowLabelsKey));
    EXPECT_TRUE(labels->isChecked());

    PTThemeController& theme = PTThemeController::defaultController();
    // Records the starting appearance so that two triggers can be checked to come back to it.
    const int start = theme.appearance();
    QAction* appearance = item(menus, QStringLiteral("Dark Appearance"));
    ASSERT_NE(appearance, nullptr);
    appearance->trigger();
    EXPECT_NE(theme.appearance(), start);
    // The checkmark follows whether the appearance is now dark, not how many times the item was
    // triggered.
    EXPECT_EQ(appearance->isChecked(), theme.appearance() == PTAppearanceDark);
    appearance->trigger();
    EXPECT_EQ(theme.appearance(), start);
    // Puts the shared theme controller back to Aqua with the automatic preference.
    theme.setDefaultAppearance(PTAppearanceAqua, PTAppearancePreferenceAutomatic);

    // Nothing installs the add-icons sheet here: New Set is disabled.
    QAction* newSet = item(menus, QStringLiteral("New Set…"));
    ASSERT_NE(newSet, nullptr);
    EXPECT_FALSE(newSet->isEnabled());
}

// While a sheet has the keys, the menus offer only what the application handles itself: the quit key quits from
// the sheet, the keys of items acting on the window ring the bell there, keys the sheet's own widgets take stay
// theirs, and the items acting on the window wait until the sheet has gone.
TEST_F(MenuTest, UnderASheetTheMenusOfferOnlyTheApplicationsOwnItems)
{
    PTMenuItemsController menus{QString(), QString()};
    PTAppDelegate delegate(quitPath());
    // The delegate lives on the stack, so it is unset again at the end of the test.
    PTAppDelegate::setShared(&delegate);
    QWidget window;
    window.resize(400, 300);
    window.show();
    auto* sheet = new QWidget;
    auto* field = new QLineEdit(sheet);
    sheet->resize(200, 80);
    pt::SheetHost::begin(&window, sheet);
    // Keystrokes are sent to the sheet's window handle, so the sheet must be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet, pt::test::HangMs));
    // Focus on the field lets Ctrl+A and X go to the line edit instead of to the menus.
    field->setFocus();

    pt::ActionRouter::shared().invalidate();
    EXPECT_FALSE(item(menus, QStringLiteral("Show Labels"))->isEnabled());
    EXPECT_FALSE(item(menus, QStringLiteral("Find"))->isEnabled());
    for (const QString& offered : {QStringLiteral("Quit"), QStringLiteral("Preferences…"),
                                   QStringLiteral("Dark Appearance"), QStringLiteral("About Pictern")})
        EXPECT_TRUE(item(menus, offered)->isEnabled()) << offered.toStdString();
    struct Case {
        QKeySequence keys;
        int bells;
        int quits;
    };
    // Ctrl+N (New Set) and Ctrl+F (Find) act on the window, so each rings one bell; Ctrl+A and X
    // are taken by the field; Ctrl+Q adds one quit.
    const Case cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), 1, 0},
        {QKeySequence(Qt::CTRL | Qt::Key_F), 1, 0},
        {QKeySequence(Qt::CTRL | Qt::Key_A), 0, 0}, // the field's own
        {QKeySequence(Qt::Key_X), 0, 0},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.toString().toStdString());
        pt::test::BellWatch bell;
        const int before = quits;
        QTest::keySequence(sheet->windowHandle(), c.keys);
        EXPECT_EQ(bell.rungFor.size(), c.bells);
        EXPECT_EQ(quits - before, c.quits);
    }
    // Only the plain X keystroke reached the field as text.
    EXPECT_EQ(field->text(), QStringLiteral("x"));

    pt::SheetHost::end(sheet, 0);
    // The sheet has no parent, so it is deleted here once SheetHost has ended it with result 0.
    delete sheet;
    window.activateWindow();
    // The window must be active again before the invalidate so that Show Labels can be enabled
    // again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, pt::test::HangMs));
    pt::ActionRouter::shared().invalidate();
    EXPECT_TRUE(item(menus, QStringLiteral("Show Labels"))->isEnabled());
    PTAppDelegate::setShared(nullptr);
}

// A modal progress sheet keeps the keys from the menus, unless its work is one a quit waits for (a backup): then
// the quit key typed in it quits, as under a sheet on a window, and the work holds that quit.
TEST_F(MenuTest, TheQuitKeyQuitsFromAModalSheetThatLetsItThrough)
{
    PTMenuItemsController menus{QString(), QString()};
    // Each pass uses a fresh delegate and sheet; only the pass that lets the key through should
    // add a quit.
    for (const bool lets : {true, false}) {
        SCOPED_TRACE(lets ? "lets the quit key through" : "keeps the keys");
        PTAppDelegate delegate(quitPath());
        PTAppDelegate::setShared(&delegate);
        const int before = quits;
        PTProgressSheetWindow sheet(QStringLiteral("Backing up Library"));
        sheet.setFloatingMode(true);
        sheet.setLetsQuitKeyThrough(lets);
        // The hook receives the sheet's window once the modal run starts: it waits until that
        // window is active, types Ctrl+Q and stops the run with result 1.
        pt::ModalRunner::setHook([](QWidget* window) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(window, pt::test::HangMs));
            QTest::keySequence(window->windowHandle(), QKeySequence(Qt::CTRL | Qt::Key_Q));
            pt::ModalRunner::stop(1);
        });
        sheet.runModal([](const PTProgressSheet::Completion&) {});
        // Clearing the hook keeps later modal runs from being intercepted.
        pt::ModalRunner::setHook({});
        sheet.hide();
        EXPECT_EQ(quits - before, lets ? 1 : 0);
        PTAppDelegate::setShared(nullptr);
    }
}

TEST_F(MenuTest, SizeItemsStepTheGridSize)
{
    PTMenuItemsController menus{QString(), QString()};
    pt::ActionRouter::shared().invalidate();
    // Worked steps: from 250, Increase Size gives 256, and then Decrease Size gives 236.
    pt::Defaults::standard().set(QStringLiteral("gridViewSize"), 250.0);
    item(menus, QStringLiteral("Increase Size"))->trigger();
    EXPECT_EQ(pt::Defaults::standard().doubleForKey(QStringLiteral("gridViewSize")), 256);
    item(menus, QStringLiteral("Decrease Size"))->trigger();
    EXPECT_EQ(pt::Defaults::standard().doubleForKey(QStringLiteral("gridViewSize")), 236);
}

TEST_F(MenuTest, TheGridsItemsAndTheSearchScopeFindTheirPlaces)
{
    PTMenuItemsController menus{QString(), QString()};
    ASSERT_NE(menus.darkModeMenuItem(), nullptr);
    ASSERT_NE(menus.gridViewHoverLabelsMenuItem(), nullptr);
    QAction scope(QStringLiteral("Search in Selection"));
    menus.addActionAfterFind(&scope);
    // Takes the Edit menu to be the second top-level menu, at index 1.
    const QList<QAction*> edit = menus.menuBar()->actions().at(1)->menu()->actions();
    const auto find = std::find_if(edit.begin(), edit.end(), [](QAction* item) { return item->text() == "Find"; });
    ASSERT_NE(find, edit.end());
    ASSERT_NE(find + 1, edit.end());
    // The added action must come immediately after Find, not just somewhere later in the menu.
    EXPECT_EQ(*(find + 1), &scope);
}

TEST_F(MenuTest, HelpAndSupportOpenTheirAddressesOrAreHidden)
{
    UrlCatcher catcher;
    // Both schemes are routed to the catcher, so no browser or mail client opens.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    {
        PTMenuItemsController menus(QStringLiteral("https://help.example.org/pictern"), QStringLiteral("help@example.org"));
        pt::ActionRouter::shared().invalidate();
        item(menus, QStringLiteral("Pictern Help"))->trigger();
        // The menus go out of scope before the handlers are unset.
        item(menus, QStringLiteral("Email Support…"))->trigger();
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    // The support item builds a mailto address with subject=Support.
    EXPECT_EQ(catcher.urls, (QList<QUrl>{QUrl(QStringLiteral("https://help.example.org/pictern")),
                                         QUrl(QStringLiteral("mailto:help@example.org?subject=Support"))}));

    PTMenuItemsController bare{QString(), QString()};
    EXPECT_EQ(item(bare, QStringLiteral("Pictern Help")), nullptr);
    EXPECT_EQ(item(bare, QStringLiteral("Email Support…")), nullptr);
    EXPECT_NE(item(bare, QStringLiteral("About Pictern")), nullptr);
}

TEST_F(MenuTest, AboutShowsVersionBuildAndThisYear)
{
    // An empty distribution gives "(300)"; a non-empty one is placed before the build, as in
    // "(Debian 300)".
    EXPECT_EQ(PTAboutPanel::versionText(QStringLiteral("2.1"), QStringLiteral("300"), QString()),
              QStringLiteral("Version 2.1 (300)"));
    EXPECT_EQ(PTAboutPanel::versionText(QStringLiteral("2.1"), QStringLiteral("300"), QStringLiteral("Debian")),
              QStringLiteral("Version 2.1 (Debian 300)"));

    PTAboutPanel panel(QStringLiteral("2.1"), QStringLiteral("300"), QString());
    EXPECT_EQ(panel.buildField()->text(), QStringLiteral("Version 2.1 (300)"));
    EXPECT_TRUE(panel.copyrightField()->text().contains(QString::number(QDate::currentDate().year())));
    panel.show();
    const QString file = apptest::writeScreenshot(&panel, QStringLiteral("app-about"));
    ASSERT_FALSE(file.isEmpty());
    // The pixel sampled is at y = 24 + 30 = 54, with a colour tolerance of 12.
    const QImage image(file);
    // The icon sits in the top half, centred: its blue body fills the middle column of pixels there.
    EXPECT_TRUE(apptest::near(image.pixelColor(image.width() / 2, 24 + 30), QColor(0x2F, 0x6F, 0xDE), 12))
        << image.pixelColor(image.width() / 2, 54).name().toStdString();

    // Closing drops the panel; the menu builds a new one next time.
    PTMenuItemsController menus{QString(), QString()};
    // The panel is shown through the router's action name, and the menus controller keeps it.
    pt::ActionRouter::shared().perform(QStringLiteral("showAboutWindow:"));
    QPointer<PTAboutPanel> first = menus.aboutPanel();
    ASSERT_TRUE(first);
    // The panel's centre must lie within 2 pixels (Manhattan distance) of the centre of the
    // available screen area.
    EXPECT_LE((first->geometry().center() - first->screen()->availableGeometry().center()).manhattanLength(), 2)
        << "the frameless panel opens in the middle of its screen";
    first->close();
    // The QPointer becomes null only once the closed panel has been deleted, so the test runs the
    // main queue until then.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return first.isNull(); }));
    pt::ActionRouter::shared().perform(QStringLiteral("showAboutWindow:"));
    // After the old panel is gone, the same action builds a new one.
    EXPECT_TRUE(menus.aboutPanel());
}

} // namespace

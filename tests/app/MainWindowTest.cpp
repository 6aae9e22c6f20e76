/*
 * Tests the main window that the application controller builds at launch, driving its real widgets
 * and sampling screenshots in the light and dark appearances. Each fixture test gets a new
 * delegate and controller over a shared test library, seeded once with a three-item "Arrows" set,
 * and the delegate's exit only records its code. Expected colours are computed with the local
 * blend and lightBand helpers and compared through apptest::near. Many steps wait in
 * runMainQueueUntil because activation, appearance, popover and loading changes arrive through the
 * event queue. A last test checks that the SVG image view recolours when the theme changes.
 */
#include "AppTestLibrary.h"
#include "AppTestWidgets.h"
#include "TestSupport.h"

#include "app/PTAppController.h"
#include "app/PTAppDelegate.h"
#include "app/PTAddButton.h"
#include "app/PTAppearanceSVGImageView.h"
#include "app/PTGridColumn.h"
#include "app/PTNotice.h"
#include "app/PTNoticeController.h"
#include "app/PTPrefsButton.h"
#include "app/PTSplitViewController.h"
#include "app/PTToolbarButtonCell.h"
#include "app/PTToolbarController.h"
#include "app/PTToolbarSeperatorIndicatorView.h"
#include "app/PTUpdateController.h"
#include "app/PTWindow.h"
#include "app/PTWindowBottomBar.h"
#include "app/PTWindowTitleBar.h"
#include "browser/controller/PTGridViewController.h"
#include "browser/controller/PTGridViewOptionsController.h"
#include "browser/grid/PTGridView.h"
#include "browser/grid/PTGridViewImageCell.h"
#include "browser/views/PTToolbarFilterControl.h"
#include "platform/runtime/Defaults.h"
#include "platform/ui/ActionRouter.h"
#include "platform/ui/SheetHost.h"
#include "svg/PTSVG.h"
#include "ui/PTMainWindow.h"
#include "ui/controls/PTToolbarSegmentedControl.h"
#include "ui/theme/PTStyles.h"
#include "ui/theme/PTThemeController.h"
#include "ui/views/PTPopover.h"

#include <QWindow>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Mixes two colours channel by channel: alpha 0 gives under and 1 gives over. The result is always
// opaque, because fromRgbF is given no alpha and the inputs' own alphas are never read.
QColor blend(const QColor& under, const QColor& over, double alpha)
{
    return QColor::fromRgbF(float(under.redF() * (1 - alpha) + over.redF() * alpha),
                            float(under.greenF() * (1 - alpha) + over.greenF() * alpha),
                            float(under.blueF() * (1 - alpha) + over.blueF() * alpha));
}

// The light toolbar band at a row: white, 0xE9E9E9 at the band's alpha, then the sheen (white from 0.6 at the top
// edge to nothing at the bottom) at that alpha again.
QColor lightBand(int row, bool active)
{
    // An inactive window draws its band at 0.6, so both the grey layer and the sheen come out
    // fainter.
    const double alpha = active ? 1.0 : 0.6;
    // With alpha 1 the base is exactly 0xE9E9E9. With 0.6 it is 0.4 × 1.0 + 0.6 × 233/255 ≈ 0.948
    // in each channel, about 0xF2F2F2.
    const QColor base = blend(Qt::white, QColor(0xE9, 0xE9, 0xE9), alpha);
    // The sheen is sampled at the pixel's centre (row + 0.5). Its weight falls linearly from just
    // under 0.6 on row 0 to just above zero on the last row, and is then scaled by alpha once
    // more.
    return blend(base, Qt::white, 0.6 * (1 - (row + 0.5) / PTWindowTitleBar::Height) * alpha);
}

// The pixels of the rectangle that are within a few steps of the colour.
int countNear(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 6)
{
    // The bounds are inclusive, because QRect::bottom() and right() name the last pixel. Each
    // pixel within tolerance adds 1, and an empty rectangle gives 0.
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += apptest::near(image.pixelColor(x, y), colour, tolerance);
    }
    return count;
}

// Claims every command, so the router enables any control that asks about one, and a dispatch ends
// up in performed instead of in the application.
class RecordingHandler : public pt::CommandHandler {
public:
    // Command names in the order they arrived. Tests compare the whole list, so order and
    // duplicates both count.
    QStringList performed;
    bool respondsTo(const QString&) const override { return true; }
    void perform(const QString& command) override { performed << command; }
};

// The main window as launch builds it, over the test library, with a delegate whose exit is only recorded.
class MainWindowTest : public ::testing::Test {
protected:
    // Builds the delegate first and the controller second, because the controller takes the
    // delegate by reference.
    void SetUp() override
    {
        // The test library is shared by all tests, so the set is added once. A second "Arrows" set
        // would break the exactly-one findItems check.
        static bool seeded = false;
        if (!seeded) {
            AppTestLibrary::shared().addSet(QStringLiteral("Arrows"),
                                            {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("up")});
            seeded = true;
        }
        // Drops any column widths saved by an earlier test, so the split view starts at its
        // default widths.
        pt::Defaults::standard().remove(PTSplitViewController::AutosaveKey);
        PTAppDelegate::QuitPath path = PTAppDelegate::defaultQuitPath();
        // Records the exit code instead of ending the process, so a quit can be asserted on and
        // the test run goes on.
        path.exit = [this](int code) { exits << code; };
        // Reports success at once with an empty error, so the quit path never waits on a real
        // save.
        path.save = [](std::function<void(const pt::Error&)> completion) { completion({}); };
        delegate = std::make_unique<PTAppDelegate>(path);
        controller = std::make_unique<PTAppController>(*delegate);
        // Lets the window show and lay itself out before the test body runs.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Destroys the controller explicitly before the delegate it refers to is torn down.
        controller.reset();
        // Puts the shared theme back to automatic Aqua, so a test that switched to dark leaves
        // nothing behind for the next one.
        PTThemeController::defaultController().setDefaultAppearance(PTAppearanceAqua, PTAppearancePreferenceAutomatic);
    }

    // Declared before controller, so it is destroyed after it.
    std::unique_ptr<PTAppDelegate> delegate;
    std::unique_ptr<PTAppController> controller;
    // Every code the quit path passed to exit.
    QList<int> exits;
};

TEST_F(MainWindowTest, ThreeColumnsUnderTheToolbarInBothThemes)
{
    PTWindow* window = controller->window();
    EXPECT_EQ(PTMainWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(PTWindow::contentTopMargin(), 0);
    // The sets column is a plain list widget standing in for the side columns, which is why the
    // two controllers are expected to be null.
    auto* sets = qobject_cast<QListWidget*>(controller->sourceListColumn());
    ASSERT_NE(sets, nullptr);
    EXPECT_EQ(controller->sourceListController(), nullptr) << "placeholders stand in for the side columns";
    EXPECT_EQ(controller->sideBarController(), nullptr);
    const QList<QListWidgetItem*> arrows = sets->findItems(QStringLiteral("Arrows"), Qt::MatchExactly);
    ASSERT_EQ(arrows.size(), 1);
    // Choosing the set loads the grid asynchronously, so the test waits until all three items of
    // the seeded set are cached.
    sets->setCurrentItem(arrows.first());
    ASSERT_TRUE(pt::test::runMainQueueUntil([this] { return controller->gridViewController()->cachedItems().size() == 3; }))
        << "the chosen set is shown";
    ASSERT_TRUE(pt::test::runMainQueueUntil([this] { return controller->gridViewController()->view()->isVisible(); }));
    const QList<int> sizes = controller->splitViewController()->view()->sizes();
    ASSERT_EQ(sizes.size(), 3);
    // The side columns start at their widths (the split view's own test holds them exactly); in a window narrowed to
    // the 800-pixel test screen the sets column gives the grid some of its room.
    EXPECT_GE(sizes[0], PTSplitViewController::SetsMinWidth);
    // The sets column lies between its minimum and 222 pixels, because the narrow test screen
    // takes some of its width. The inspector keeps exactly 222.
    EXPECT_LE(sizes[0], 222);
    EXPECT_EQ(sizes[2], 222);

    // The same layout is checked in both appearances. Each switch is manual and needs an event
    // pass before the screenshot.
    for (int appearance : {PTAppearanceAqua, PTAppearanceDark}) {
        PTThemeController::defaultController().setDefaultAppearance(appearance, PTAppearancePreferenceManual);
        QApplication::processEvents();
        const QString name = appearance == PTAppearanceDark ? QStringLiteral("app-main-window-dark")
                                                            : QStringLiteral("app-main-window-light");
        const QString file = apptest::writeScreenshot(window, name);
        ASSERT_FALSE(file.isEmpty());
        const QImage image(file);
        const QWidget* split = controller->splitViewController()->view();
        // The vertical middle of the split view, in window coordinates, scaled to image pixels.
        const int y = split->mapTo(window, QPoint(0, split->height() / 2)).y() * int(image.devicePixelRatio());
        const int top = split->mapTo(window, QPoint(0, 0)).y();
        // The split view's top edge must sit exactly Height pixels below the title bar's top edge.
        EXPECT_EQ(top, window->titleBar()->mapTo(window, QPoint(0, 0)).y() + PTWindowTitleBar::Height)
            << "the columns start right under the toolbar band";
        // Sets and inspector in the sidebar colour, the grid between them in the grid colour.
        EXPECT_TRUE(apptest::near(image.pixelColor(150, y + 60), PTStyles::sidebarBackgroundColor()))
            << name.toStdString() << " sets " << image.pixelColor(150, y + 60).name().toStdString();
        // x = 150 falls in the sets column, width − 20 inside the 222-pixel inspector, and width −
        // 240 just left of it, in the grid.
        EXPECT_TRUE(apptest::near(image.pixelColor(image.width() - 20, y), PTStyles::sidebarBackgroundColor()))
            << name.toStdString() << " inspector " << image.pixelColor(image.width() - 20, y).name().toStdString();
        EXPECT_TRUE(apptest::near(image.pixelColor(image.width() - 240, y + 150), PTStyles::gridBackgroundColor()))
            << name.toStdString() << " grid " << image.pixelColor(image.width() - 240, y + 150).name().toStdString();
        // The toolbar band over them.
        const QColor band = image.pixelColor(image.width() / 2 - 200, window->titleBar()->y() + 3);
        // The window may or may not be drawn active when the screenshot is taken, so either band
        // colour passes. For light, that is the sheen at row 3, computed with and without the
        // inactive alpha.
        EXPECT_TRUE(apptest::near(band, appearance == PTAppearanceDark ? QColor(0x3A, 0x3A, 0x3A) : lightBand(3, true)) ||
                    apptest::near(band, appearance == PTAppearanceDark ? QColor(0x35, 0x35, 0x35) : lightBand(3, false)))
            << name.toStdString() << " band " << band.name().toStdString();
    }
}

// The band's own look around its items: the sheen and the lit top edge on the light band, the glyph buttons in the
// ink of the theme (blue while held down), the faint mark before the notices.
TEST_F(MainWindowTest, TheToolbarBandDrawsItsGlyphsAndMarkInBothThemes)
{
    PTWindow* window = controller->window();
    PTWindowTitleBar* bar = window->titleBar();
    PTToolbarController* toolbar = controller->toolbarController();
    PTAddButton* add = toolbar->addButton();
    PTPrefsButton* prefs = toolbar->prefsButton();
    // The separator view drawn before the notices control.
    PTToolbarSeperatorIndicatorView* mark = toolbar->noticesSeparator();
    // Both commands available, so that both buttons draw enabled.
    RecordingHandler recorder;
    // Gives both toolbar commands a handler, so that validation enables both buttons.
    pt::ActionRouter::shared().pushWindowHandler(window, &recorder);
    window->activateWindow();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return window->isActiveWindow(); }));
    // Revalidation is forced after activation, so the enabled state reflects the newly pushed
    // handler.
    pt::ActionRouter::shared().invalidate();
    ASSERT_TRUE(add->isEnabled() && prefs->isEnabled());
    for (QWidget* item : {static_cast<QWidget*>(add), static_cast<QWidget*>(prefs), static_cast<QWidget*>(mark)})
        ASSERT_TRUE(item->isVisible()) << item->accessibleName().toStdString();
    ASSERT_FALSE(add->icon().isNull());
    ASSERT_FALSE(prefs->icon().isNull());

    for (int appearance : {PTAppearanceAqua, PTAppearanceDark}) {
        const bool dark = appearance == PTAppearanceDark;
        PTThemeController::defaultController().setDefaultAppearance(appearance, PTAppearancePreferenceManual);
        QApplication::processEvents();
        const QString name = dark ? QStringLiteral("app-toolbar-band-dark") : QStringLiteral("app-toolbar-band-light");
        const QString file = apptest::writeScreenshot(bar, name);
        ASSERT_FALSE(file.isEmpty());
        // Dropping alpha makes sampled colours comparable to the opaque values blend returns.
        const QImage image = QImage(file).convertToFormat(QImage::Format_RGB32);
        // At a ratio of 1, widget geometry in bar coordinates indexes the image directly, with no
        // scaling.
        ASSERT_EQ(image.devicePixelRatio(), 1.0);
        SCOPED_TRACE(name.toStdString());

        // The expected band colours depend on whether the bar draws active, so the test reads that
        // state instead of assuming it.
        const bool active = bar->drawsActive();
        const QColor bandAt12 = image.pixelColor(8, 12);
        if (dark) {
            EXPECT_TRUE(apptest::near(bandAt12, active ? QColor(0x3A, 0x3A, 0x3A) : QColor(0x35, 0x35, 0x35)))
                << bandAt12.name().toStdString();
        } else {
            // Samples the sheen at several heights in column 8, left of every item, comparing each
            // with lightBand for that row.
            for (int row : {2, 12, 30, 48})
                EXPECT_TRUE(apptest::near(image.pixelColor(8, row), lightBand(row, active)))
                    << "sheen at row " << row << ": " << image.pixelColor(8, row).name().toStdString();
            // Row 0 is the band lightened a further 30% toward white.
            EXPECT_TRUE(apptest::near(image.pixelColor(8, 0), blend(lightBand(0, active), Qt::white, 0.3)))
                << "the lit top edge " << image.pixelColor(8, 0).name().toStdString();
            const int bottom = PTWindowTitleBar::Height - 1;
            // The last row blends a grey line over the band at 0.7 when active and 0.35 when not.
            EXPECT_TRUE(apptest::near(image.pixelColor(8, bottom), blend(lightBand(bottom, active),
                                                                         QColor(0xA3, 0xA1, 0xA3), active ? 0.7 : 0.35)))
                << "the bottom line " << image.pixelColor(8, bottom).name().toStdString();
        }

        // The plus: ink at its crossing, band in its corners. The gear: ink on its ring, band in its hole.
        const QColor ink = PTToolbarButtonCell::inkColor(false);
        const QPoint plus = add->geometry().center() + QPoint(1, 1);
        const QPoint gear = prefs->geometry().center() + QPoint(1, 1);
        EXPECT_TRUE(apptest::near(image.pixelColor(plus), ink)) << image.pixelColor(plus).name().toStdString();
        // Five pixels up and left of the plus's crossing lies outside its strokes. Even with the
        // looser tolerance of 40, that pixel must not look like ink.
        EXPECT_FALSE(apptest::near(image.pixelColor(plus + QPoint(-5, -5)), ink, 40));
        EXPECT_FALSE(apptest::near(image.pixelColor(gear), ink, 40)) << "the gear's hole";
        // The ring and teeth need more than 60 ink pixels and the plus more than 30, which rules
        // out a missing or blank icon.
        EXPECT_GT(countNear(image, prefs->geometry(), ink), 60) << "the gear's ring and teeth";
        EXPECT_GT(countNear(image, add->geometry(), ink), 30) << "the plus";

        // The mark: one point of black (white when dark) at 0.12 over the band, from row 5 of its view down.
        const QPoint markTop = mark->geometry().topLeft() + mark->markRect().topLeft().toPoint();
        // The pixel 3 to the right of the mark is taken as plain band, so the expected mark colour
        // is that pixel darkened (or lightened when dark) at 0.12.
        const QColor beside = image.pixelColor(markTop + QPoint(3, 8));
        const QColor onMark = image.pixelColor(markTop + QPoint(0, 8));
        EXPECT_TRUE(apptest::near(onMark, blend(beside, dark ? Qt::white : Qt::black, 0.12)))
            << onMark.name().toStdString() << " over " << beside.name().toStdString();
        // Three rows above the mark, its column must match the band beside it, so the mark does
        // not reach up there.
        EXPECT_TRUE(apptest::near(image.pixelColor(markTop + QPoint(0, -3)), image.pixelColor(markTop + QPoint(3, -3))))
            << "nothing above the mark";

        // Held down, the glyph takes the selection blue; let go outside, nothing happens.
        QTest::mousePress(prefs, Qt::LeftButton);
        // The bar is grabbed while the press is still down, since the blue holds only until
        // release.
        const QImage held = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Releasing at (−20, −20), outside the button, must not fire its command; the empty
        // performed list at the end checks this.
        QTest::mouseRelease(prefs, Qt::LeftButton, {}, QPoint(-20, -20));
        ASSERT_TRUE(pt::test::writeScreenshot(held, name + QStringLiteral("-prefs-held")));
        EXPECT_GT(countNear(held, prefs->geometry(), PTStyles::defaultBlue()), 60);
        // With a tolerance of 3, no pixel of the held gear may still be in normal ink.
        EXPECT_EQ(countNear(held, prefs->geometry(), ink, 3), 0);
    }
    pt::ActionRouter::shared().removeWindowHandler(window, &recorder);
    EXPECT_TRUE(recorder.performed.isEmpty()) << "a press let go outside sends nothing";
}

// The glyph buttons send their commands through the window's handlers.
TEST_F(MainWindowTest, TheGlyphButtonsSendNewSetAndPreferences)
{
    PTWindow* window = controller->window();
    RecordingHandler recorder;
    pt::ActionRouter::shared().pushWindowHandler(window, &recorder);
    window->activateWindow();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return window->isActiveWindow(); }));
    pt::ActionRouter::shared().invalidate();
    // Clicks go through the router to the recorder, and they are checked in the order they were
    // made.
    QTest::mouseClick(controller->toolbarController()->addButton(), Qt::LeftButton);
    QTest::mouseClick(controller->toolbarController()->prefsButton(), Qt::LeftButton);
    pt::ActionRouter::shared().removeWindowHandler(window, &recorder);
    EXPECT_EQ(recorder.performed, (QStringList{"presentNewCollection:", "presentPreferences:"}));
}

TEST_F(MainWindowTest, EveryControlHasAnAccessibleName)
{
    for (QWidget* widget : controller->window()->findChildren<QWidget*>()) {
        // Segmented toolbar controls count as controls even when they take no focus.
        const bool control = widget->focusPolicy() != Qt::NoFocus || qobject_cast<PTToolbarSegmentedControl*>(widget);
        // Scroll bars and the viewports of scroll areas are excluded, along with anything not
        // visible in the window.
        if (!control || !widget->isVisibleTo(controller->window()) || widget->inherits("QScrollBar") ||
            widget->parentWidget()->inherits("QAbstractScrollArea"))
            continue;
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
    }
    // Each top-level menu-bar action is expected to carry a submenu, and that submenu needs a name
    // of its own.
    for (QAction* menu : controller->window()->findChild<QMenuBar*>()->actions())
        EXPECT_FALSE(menu->menu()->accessibleName().isEmpty());
}

TEST_F(MainWindowTest, ClosingTheWindowQuitsAfterTheSave)
{
    // Closing runs the delegate's quit path: the save completes at once, then exit is called with
    // 0.
    controller->window()->close();
    ASSERT_TRUE(pt::test::runMainQueueUntil([this] { return !exits.isEmpty(); }));
    EXPECT_EQ(exits, QList<int>{0});
    // Because exit only records its code, nothing ends the process, so the window is still shown.
    EXPECT_TRUE(controller->window()->isVisible()) << "the window stays until the process ends";
}

TEST_F(MainWindowTest, TheGridKnowsTheWindowsFilterAndSizeSlider)
{
    const PTGridViewController* grid = PTGridViewController::sharedController();
    ASSERT_NE(grid, nullptr);
    // The shared grid controller must be wired to this window's filter control and size slider,
    // and not to copies of them.
    EXPECT_EQ(grid->filterBarView(), static_cast<QWidget*>(controller->toolbarController()->filterControl()));
    EXPECT_EQ(grid->gridSizeSlider(), controller->toolbarController()->gridViewSlider());
}

TEST_F(MainWindowTest, TheSizeMenuChecksTheStoredSize)
{
    // Written before the menu is built, so the checked entry reflects the stored size.
    pt::Defaults::standard().set(PTToolbarController::GridSizeKey, 64);
    QMenu* menu = controller->toolbarController()->sizeMenu();
    menu->popup(controller->toolbarController()->gridViewOptions()->mapToGlobal(QPoint(0, 30)));
    QApplication::processEvents();
    const QString file = apptest::writeScreenshot(menu, QStringLiteral("app-size-menu"));
    menu->hide();
    ASSERT_FALSE(file.isEmpty());
    const QImage image(file);
    // More than 162 pixels, that is nine rows of 18, which leaves room for the nine size entries
    // and the slider.
    EXPECT_GT(image.height(), 9 * 18) << "nine sizes and the slider";
    EXPECT_EQ(controller->toolbarController()->gridViewOptions()->label(0), QStringLiteral("64"));
}

// A relaunch with a stored size: the grid draws at that size from the start, cell margins included.
TEST_F(MainWindowTest, TheStoredSizeIsInForceAtLaunch)
{
    // The controller is destroyed before the size is stored, so the new controller reads it during
    // construction, as a relaunch would.
    controller.reset();
    pt::Defaults::standard().set(PTGridViewOptionsController::GridViewSizeKey, 64.0);
    controller = std::make_unique<PTAppController>(*delegate);
    QApplication::processEvents();
    PTGridView* grid = controller->gridViewController()->view();
    // The expected item size comes from the cell's own sizing of a 64 × 64 proposal in the grid's
    // current drawing state, which adds the cell margins.
    EXPECT_EQ(grid->itemSize(), PTGridViewImageCell::sizeFromProposedSize(QSizeF(64, 64), grid->drawingState()));
    EXPECT_EQ(controller->toolbarController()->gridViewOptions()->label(0), QStringLiteral("64"));
}

// The grid options shown in a popover, if any.
PTGridViewOptionsController* shownGridOptions()
{
    // Scans every top-level widget. A second visible grid-options popover fails the test, and the
    // last one found is returned; null means none is showing.
    PTGridViewOptionsController* shown = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* popover = qobject_cast<PTPopover*>(window);
        if (popover && popover->isVisible()) {
            if (auto* options = qobject_cast<PTGridViewOptionsController*>(popover->contentWidget())) {
                EXPECT_EQ(shown, nullptr) << "one popover at a time";
                shown = options;
            }
        }
    }
    return shown;
}

// A click on the size control opens the grid options under it; their slider resizes the grid and the control
// follows. A second click while they show opens nothing more.
TEST_F(MainWindowTest, AClickOnTheSizeControlOpensTheGridOptions)
{
    pt::Defaults::standard().set(PTGridViewOptionsController::GridViewSizeKey, 64);
    PTToolbarSegmentedControl* control = controller->toolbarController()->gridViewOptions();
    // A point 6 pixels in from the left edge, at mid height, in the body of the first segment.
    const QPoint body(6, control->height() / 2);
    QTest::mouseClick(control, Qt::LeftButton, {}, body);
    PTGridViewOptionsController* options = shownGridOptions();
    ASSERT_NE(options, nullptr);
    // In global coordinates, the popover must not start above the control's bottom edge.
    EXPECT_GE(options->window()->geometry().top(), control->mapToGlobal(QPoint(0, control->height())).y());
    QTest::mouseClick(control, Qt::LeftButton, {}, body);
    // A second click while the options show must leave the same controller as the only popover.
    EXPECT_EQ(shownGridOptions(), options);

    PTGridView* grid = controller->gridViewController()->view();
    const QSizeF before = grid->itemSize();
    EXPECT_EQ(options->slider()->value(), 64);
    // One page step takes the slider from 64 to 84. The stored default, the grid's item size (20
    // pixels larger in each direction) and the control's label must all follow.
    QTest::keyClick(options->slider(), Qt::Key_PageUp);
    EXPECT_EQ(pt::Defaults::standard().doubleForKey(PTGridViewOptionsController::GridViewSizeKey), 84);
    EXPECT_EQ(grid->itemSize() - before, QSizeF(20, 20));
    EXPECT_EQ(control->label(0), QStringLiteral("84"));
    options->window()->close();
    // Closing the popover's window leaves no grid-options popover shown.
    EXPECT_EQ(shownGridOptions(), nullptr);
}

// The notices button and popover follow a fake update source.
TEST_F(MainWindowTest, NoticesFollowTheUpdateSource)
{
    PTNoticeController& notices = PTNoticeController::sharedController();
    PTToolbarSegmentedControl* button = controller->toolbarController()->noticesControl();
    // The update controller is shared across tests, so an earlier one may already have found an
    // update. The empty state is checked, and a fake update fed in, only when none exists yet.
    if (!PTUpdateController::sharedController().updateAvailable()) {
        EXPECT_FALSE(notices.hasNotices());
        EXPECT_EQ(notices.noticesCount(), 0);
        EXPECT_FALSE(button->isVisibleTo(controller->window()));
        PTUpdateController::sharedController().didFindValidUpdate({QStringLiteral("2.2"), QStringLiteral("310")});
    }
    EXPECT_TRUE(notices.hasNotices());
    EXPECT_EQ(notices.noticesCount(), 1);
    EXPECT_TRUE(button->isVisibleTo(controller->window()));
    // The control's first label shows the count of notices.
    EXPECT_EQ(button->label(0), QStringLiteral("1"));
    // The design-application plug-in's notice comes first and stays hidden here.
    const PTNotice* update = notices.notices().last();
    EXPECT_EQ(update->message(), QStringLiteral("Pictern 2.2 (310) is now available to download, click here to upgrade."));

    controller->toolbarController()->showNotices();
    ASSERT_NE(notices.popover(), nullptr);
    QApplication::processEvents();
    const QString file = apptest::writeScreenshot(notices.popover(), QStringLiteral("app-notices-popover"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_GE(notices.popover()->width(), 290);
    // The notice's image sits at its top left, inside the panel's margin: the icon's blue body.
    const QImage popover(file);
    const QPoint origin = notices.popover()->contentWidget()->mapTo(notices.popover(), QPoint(0, 0));
    // Sampled 15 pixels inside the content's margin plus a small offset into the icon. Blue must
    // exceed red by more than 60 there.
    const QColor icon = popover.pixelColor(origin + QPoint(15 + 4, 15 + 26));
    EXPECT_GT(icon.blue(), icon.red() + 60) << icon.name().toStdString();

    // A second notice that comes and goes while the popover is open is listed and dropped with it.
    auto* other = new PTNotice;
    // Marked persistent, so only its display flag decides whether it is counted.
    other->setPersistant(true);
    other->setTitle(QStringLiteral("Other"));
    notices.addNotice(other);
    EXPECT_EQ(notices.noticesCount(), 2);
    // Clearing the display flag drops the notice from the count while the popover stays open, so
    // the count covers displayable notices only.
    other->setCanDisplay(false);
    EXPECT_EQ(notices.noticesCount(), 1);
    notices.popover()->close();
    // The popover pointer clears only after its close has been processed.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return notices.popover() == nullptr; }));
}

// The test's bus has no notification server: a notice posted for the desktop opens the notices popover on the
// window instead, legible in both themes, and a click on it clears it away.
TEST_F(MainWindowTest, ANoticeNoServerShowedOpensInTheWindowInBothThemes)
{
    PTNoticeController& notices = PTNoticeController::sharedController();
    // Notices from earlier tests may remain, so counts are taken relative to this value.
    const int before = notices.noticesCount();
    delegate->postNotice(QStringLiteral("Cannot Open"), QStringLiteral("Pictern cannot open passwd."));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return notices.popover() && notices.popover()->isVisible(); }))
        << "the popover opens by itself";
    EXPECT_EQ(notices.noticesCount(), before + 1);
    PTNotice* shown = notices.notices().last();
    EXPECT_EQ(shown->message(), QStringLiteral("Pictern cannot open passwd."));

    QLabel* title = nullptr;
    QLabel* message = nullptr;
    // Finds the popover's labels for this notice's title and message by matching their text.
    for (QLabel* label : notices.popover()->findChildren<QLabel*>()) {
        if (label->text() == shown->title())
            title = label;
        if (label->text() == shown->message())
            message = label;
    }
    ASSERT_NE(title, nullptr);
    ASSERT_NE(message, nullptr);
    // The current appearance is saved here and put back after the loop.
    const int theme = PTThemeController::defaultController().appearance();
    for (int appearance : {PTAppearanceAqua, PTAppearanceDark}) {
        PTThemeController::defaultController().setDefaultAppearance(appearance, PTAppearancePreferenceManual);
        QApplication::processEvents();
        const bool dark = appearance == PTAppearanceDark;
        const QString file = apptest::writeScreenshot(notices.popover(), dark ? QStringLiteral("app-notice-undelivered-dark")
                                                                              : QStringLiteral("app-notice-undelivered-light"));
        ASSERT_FALSE(file.isEmpty());
        const QImage image(file);
        // The title's and the message's text stand out from the popover around them: darker in the light theme,
        // lighter in the dark.
        for (const QLabel* label : {title, message}) {
            const QRect area(label->mapTo(notices.popover(), QPoint()), label->size());
            // The ground is the pixel 4 to the left of the label's top-left corner.
            const QColor ground = image.pixelColor(area.topLeft() - QPoint(4, 0));
            int ink = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    // A pixel counts as text when its lightness is more than 80 past the ground in
                    // the theme's direction: lighter when dark, darker when light. More than 40
                    // such pixels are required.
                    const int difference = image.pixelColor(x, y).lightness() - ground.lightness();
                    ink += (dark ? difference : -difference) > 80 ? 1 : 0;
                }
            EXPECT_GT(ink, 40) << (dark ? "dark " : "light ") << label->text().toStdString();
        }
    }
    PTThemeController::defaultController().setDefaultAppearance(theme, PTAppearancePreferenceManual);

    // Clicking the message clears the notice, and the count drops back to its starting value.
    QTest::mouseClick(message, Qt::LeftButton);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return notices.noticesCount() == before; }));
    EXPECT_FALSE(notices.notices().contains(shown));
}

// A notice no server showed before the main window was up (one posted under the launch's welcome window) opens in
// the window once it shows, as one posted later does.
TEST_F(MainWindowTest, ANoticePostedBeforeTheWindowOpensOnceItShows)
{
    // With the controller gone there is no main window, so the posted notice can only wait in the
    // list, with no popover.
    controller.reset();
    PTNoticeController& notices = PTNoticeController::sharedController();
    const int before = notices.noticesCount();
    delegate->postNotice(QStringLiteral("Removal Finished"), QStringLiteral("It has been finished now."));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return notices.noticesCount() == before + 1; }));
    PTNotice* early = notices.notices().last();
    EXPECT_EQ(notices.popover(), nullptr);

    // A new controller shows the window, and the waiting notice then opens a popover parented to
    // it.
    controller = std::make_unique<PTAppController>(*delegate);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return notices.popover() && notices.popover()->isVisible(); }))
        << "the popover opens once the window shows";
    EXPECT_EQ(notices.popover()->parentWidget(), controller->window());
    QStringList texts;
    for (const QLabel* label : notices.popover()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(early->message())) << texts.join(QStringLiteral(" | ")).toStdString();
    // Removing the early notice keeps the shared controller's count from carrying into later
    // tests.
    notices.removeNotice(early);
}

TEST_F(MainWindowTest, TheBottomBarDimsUnlessItsWindowOrItsSheetIsActive)
{
    PTWindow* window = controller->window();
    PTWindowBottomBar* bar = controller->gridColumn()->bottomBar();
    window->activateWindow();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return window->isActiveWindow(); }));
    // 0.7 is the bottom bar's line alpha while its window is active.
    EXPECT_DOUBLE_EQ(bar->lineAlpha(), 0.7);

    QWidget sheet;
    sheet.setAccessibleName(QStringLiteral("Sheet"));
    sheet.resize(200, 100);
    // The sheet is attached to the window, so activating the sheet must keep the window's bar and
    // title bar drawn active.
    pt::SheetHost::begin(window, &sheet);
    sheet.activateWindow();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return sheet.isActiveWindow(); }));
    EXPECT_DOUBLE_EQ(bar->lineAlpha(), 0.7) << "its own sheet keeps it active";
    EXPECT_TRUE(window->titleBar()->drawsActive());

    QWidget other;
    other.setAccessibleName(QStringLiteral("Other window"));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return other.isActiveWindow(); }));
    // Activating an unrelated window dims the line to 0.35 and draws the title bar inactive.
    EXPECT_DOUBLE_EQ(bar->lineAlpha(), 0.35);
    EXPECT_FALSE(window->titleBar()->drawsActive());
    pt::SheetHost::end(&sheet, 0);
}

// Coming back to the application brings the main window forward only when it is hidden or minimised; a visible
// one leaves another window of the application (preferences) in front and active.
TEST_F(MainWindowTest, ActivationBringsTheMainWindowBackOnlyWhenItIsNotShown)
{
    PTWindow* window = controller->window();
    QWidget preferences;
    preferences.setAccessibleName(QStringLiteral("Preferences"));
    preferences.resize(300, 200);
    // Each case names what happens to the main window after preferences becomes active, and which
    // window must end up active once the application is activated again.
    struct Case {
        const char* name;
        std::function<void()> leave;
        QWidget* active;
    } cases[] = {
        {"visible", [] {}, &preferences},
        {"hidden", [&] { window->hide(); }, window},
        {"minimised", [&] { window->showMinimized(); }, window},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same state: main window shown normally, preferences in front
        // and active.
        window->showNormal();
        preferences.show();
        preferences.activateWindow();
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return preferences.isActiveWindow(); }));
        c.leave();
        controller->makeActiveApplication();
        // Window activations arrive through the window system's queue.
        QApplication::processEvents();
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return c.active->isActiveWindow(); }));
        // In every case the main window ends visible and not minimised, whichever window is
        // active.
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
    }
}

// Another launch while a shown main window sits behind other programs: the window last active in the application
// comes forward, not the main window over it.
TEST_F(MainWindowTest, AnotherLaunchBringsForwardTheWindowLastActive)
{
    PTWindow* window = controller->window();
    QWidget preferences;
    preferences.resize(300, 200);
    window->showNormal();
    preferences.show();
    preferences.activateWindow();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return preferences.isActiveWindow(); }));
    // A bare QWindow is not a widget, so it stands for another program when the application looks
    // for its last active widget.
    QWindow otherProgram; // not one of the application's widgets
    otherProgram.resize(300, 200);
    otherProgram.show();
    otherProgram.requestActivate();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return QGuiApplication::focusWindow() == &otherProgram; }));
    controller->bringForward();
    QApplication::processEvents();
    // bringForward must reactivate preferences, the application's last active window, and not the
    // main window.
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return preferences.isActiveWindow(); }));
    EXPECT_FALSE(window->isActiveWindow());
}

} // namespace

namespace {

TEST(AppearanceSVGImageViewTest, RecoloursWithTheTheme)
{
    PTThemeController& theme = PTThemeController::defaultController();
    theme.setDefaultAppearance(PTAppearanceAqua, PTAppearancePreferenceManual);
    PTAppearanceSVGImageView plain, withDark;
    for (PTAppearanceSVGImageView* view : {&plain, &withDark}) {
        // A 4 × 4 filled square. valueOr yields null if the string fails to parse.
        view->setSVG(PTSVG::svgWithString(QStringLiteral(
                                              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><rect width='4' height='4'/></svg>"))
                         .valueOr(nullptr));
        view->setColorAppearanceAqua(QColor(0x11, 0x22, 0x33));
    }
    // Only withDark gets a colour for the dark appearance, so the two views show the two paths.
    withDark.setColorAppearanceDarkAqua(QColor(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(plain.svg()->fillColor(), QColor(0x11, 0x22, 0x33));

    theme.setDefaultAppearance(PTAppearanceDark, PTAppearancePreferenceManual);
    // The fill is read straight after the theme call, with no event pass, so recolouring must
    // happen as the appearance changes. Without a dark colour, the view falls back to 0xDDDDDD.
    EXPECT_EQ(plain.svg()->fillColor(), QColor(0xDD, 0xDD, 0xDD)) << "no dark colour: the dark text white";
    EXPECT_EQ(withDark.svg()->fillColor(), QColor(0xAA, 0xBB, 0xCC));
    theme.setDefaultAppearance(PTAppearanceAqua, PTAppearancePreferenceAutomatic);
    // Back in Aqua, the view returns to its Aqua colour even though it has a dark one set.
    EXPECT_EQ(withDark.svg()->fillColor(), QColor(0x11, 0x22, 0x33));
}

} // namespace

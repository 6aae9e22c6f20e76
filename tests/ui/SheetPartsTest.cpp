/*
 * Tests the widgets that make up sheets, panels and popovers: how a sheet or panel window is set
 * up, how a panel draws its own title bar, theme colours, popover placement and signals, title-bar
 * band layout, and tab-strip selection. Colour checks switch the theme through ThemeScope and then
 * read palettes or grab rendered pixels, so the colours expected depend on the theme in force at
 * each step. Popover placement is checked both through the static placement function with a fixed
 * screen rectangle and on the real screen after the content grows.
 */
#include "ui/views/PTAppearanceWindow.h"
#include "ui/views/PTPanel.h"
#include "ui/views/PTPanelBackgroundView.h"
#include "ui/controls/PTTitleLabel.h"
#include "ui/sheets/PTSheetTabView.h"
#include "ui/sheets/PTSheetTabViewDelegate.h"
#include "ui/sheets/PTSheetViewTitleBackgroundView.h"
#include "ui/sheets/PTSheetViewTitleBarController.h"
#include "ui/views/PTPanelSeparator.h"
#include "ui/views/PTPopover.h"
#include "ui/views/PTSheet.h"

#include "TestSupport.h"
#include "ThemeScope.h"

#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(SheetWindowTest, ASheetIsFramelessWhateverItIsAsked)
{
    // Asked for a title hint, the sheet still ends up frameless with a translucent background.
    PTSheet sheet(nullptr, Qt::Window | Qt::WindowTitleHint);
    EXPECT_TRUE(sheet.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(sheet.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(SheetWindowTest, APanelThatRefusesToCloseStaysOpen)
{
    PTPanel panel;
    panel.show();
    // While close is disabled, both close() and a click on the close button leave the panel up;
    // re-enabled, close() succeeds.
    panel.setDisableClose(true);
    EXPECT_FALSE(panel.close());
    panel.closeButton()->click();
    EXPECT_TRUE(panel.isVisible());
    panel.setDisableClose(false);
    EXPECT_TRUE(panel.close());
}

TEST(SheetWindowTest, ThemeWindowsTakeTheThemesBackground)
{
    ThemeScope theme(PTAppearanceAqua);
    PTAppearanceWindow window;
    PTPanelBackgroundView panel;
    panel.resize(8, 8);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0xEC, 0xEC, 0xEC));
    EXPECT_EQ(panel.grab().toImage().pixelColor(4, 4), QColor(0xF3, 0xF3, 0xF4));
    // Switching the theme while the window and view exist must change their colours in place.
    ThemeScope::set(PTAppearanceDark);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0x32, 0x32, 0x32));
    EXPECT_EQ(PTAppearanceWindow::effectiveAppearance().color(QPalette::Window), QColor(0x32, 0x32, 0x32));
    EXPECT_EQ(panel.grab().toImage().pixelColor(4, 4), QColor(0x32, 0x32, 0x32));
}

// The window manager draws no title bar for a panel: its own, over the content, shows the buttons unless the panel
// looks modal, and the title only when asked, in both themes.
TEST(SheetWindowTest, APanelDrawsItsOwnTitleBarOverItsContent)
{
    for (int appearance : {PTAppearanceAqua, PTAppearanceDark}) {
        ThemeScope theme(appearance);
        const QString suffix = appearance == PTAppearanceDark ? QStringLiteral("dark") : QStringLiteral("light");
        PTPanel panel;
        EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_FALSE(panel.windowFlags().testFlag(Qt::WindowTitleHint));
        panel.setWindowTitle(QStringLiteral("About Pictern"));
        // Content that reaches the top edge, added after the title bar.
        auto* content = new QWidget(&panel);
        content->setAutoFillBackground(true);
        QPalette palette = content->palette();
        palette.setColor(QPalette::Window, QColor(0x40, 0x80, 0x40));
        content->setPalette(palette);
        panel.resize(320, 160);
        content->resize(panel.size());
        panel.show();
        const QColor fill(0x40, 0x80, 0x40);
        // A band in the middle of the title bar, away from the buttons: with the title hidden it
        // must match the fill exactly.
        const QRect titleBand(70, 0, 180, PTPanel::TitleBarHeight);
        // Counts the pixels in the area, bounds included, whose colour is not the content fill.
        const auto differing = [&fill](const QImage& image, const QRect& area) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    count += image.pixelColor(x, y) != fill;
            }
            return count;
        };

        QImage image = panel.grab().toImage();
        ASSERT_TRUE(pt::test::writeScreenshot(image, QStringLiteral("panel-title-hidden-") + suffix));
        EXPECT_EQ(differing(image, titleBand), 0) << "the title is hidden until asked";
        const QRect close(panel.closeButton()->geometry());
        EXPECT_GT(differing(image, close), 4) << "the close button is drawn over the content";
        EXPECT_EQ(panel.closeButton()->accessibleName(), QStringLiteral("Close"));
        EXPECT_EQ(panel.minimizeButton()->accessibleName(), QStringLiteral("Minimize"));

        panel.setRendersTitle(true);
        image = panel.grab().toImage();
        ASSERT_TRUE(pt::test::writeScreenshot(image, QStringLiteral("panel-title-shown-") + suffix));
        EXPECT_GT(differing(image, titleBand), 20) << "the title is drawn in the title bar";
        // Twenty rows starting two pixels under the title bar must be pure fill, so the title does
        // not spill into the content.
        EXPECT_EQ(differing(image, QRect(0, PTPanel::TitleBarHeight + 2, 320, 20)), 0) << "and nowhere below it";

        panel.setLooksModal(true);
        panel.setRendersTitle(false);
        image = panel.grab().toImage();
        // With the title off and the panel looking modal, the whole title-bar strip is pure fill:
        // no buttons are drawn.
        EXPECT_EQ(differing(image, QRect(0, 0, 320, PTPanel::TitleBarHeight)), 0) << "a modal-looking panel has no buttons";
        panel.setLooksModal(false);
        EXPECT_TRUE(panel.closeButton()->isVisible());
        // Once modal looks are off again, the close button is back and a click on it closes the
        // panel.
        panel.closeButton()->click();
        EXPECT_FALSE(panel.isVisible());
    }
}

TEST(SheetWindowTest, SeparatorColoursAndCopies)
{
    ThemeScope theme(PTAppearanceAqua);
    PTPanelSeparator separator;
    separator.resize(120, 1);
    separator.setIsTitleBar(true);
    // The title-bar colour belongs to the dark theme only.
    EXPECT_EQ(separator.lineColor(), QColor::fromRgbF(0x88 / 255.0f, 0x88 / 255.0f, 0x88 / 255.0f, 0.2f));
    separator.setSoften(true);
    // The copy is a new widget owned here; it keeps the size and the title-bar and soften flags,
    // while isSheet stays false.
    std::unique_ptr<QWidget> copy(separator.copyView());
    auto* copied = static_cast<PTPanelSeparator*>(copy.get());
    EXPECT_EQ(copied->size(), QSize(120, 1));
    EXPECT_TRUE(copied->isTitleBar());
    EXPECT_TRUE(copied->soften());
    EXPECT_FALSE(copied->isSheet());

    ThemeScope::set(PTAppearanceDark);
    EXPECT_EQ(separator.lineColor(), QColor(0x22, 0x22, 0x22));
}

TEST(SheetWindowTest, APopoverSitsBesideItsAnchorInsideTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    const QRect anchor(100, 100, 40, 20);
    const QSize size(200, 100);
    // Bottom edge: the anchor's centre x is 120, so a 200-wide popover starts at 120 - 100 = 20,
    // under the anchor's bottom at 120. Right edge: x 140 is the anchor's right side, y 110 - 50 =
    // 60 centres it. Top edge: y 100 - 100 = 0.
    EXPECT_EQ(PTPopover::placement(anchor, size, Qt::BottomEdge, screen), QPoint(20, 120));
    EXPECT_EQ(PTPopover::placement(anchor, size, Qt::RightEdge, screen), QPoint(140, 60));
    EXPECT_EQ(PTPopover::placement(anchor, size, Qt::TopEdge, screen), QPoint(20, 0));
    // Centred under this anchor the popover would start at 870, but it is pushed back to 1000 -
    // 200 = 800 to stay on the screen.
    EXPECT_EQ(PTPopover::placement(QRect(950, 100, 40, 20), size, Qt::BottomEdge, screen), QPoint(800, 120));
}

TEST(SheetWindowTest, APopoverReportsShowingAndClosing)
{
    QWidget owner;
    owner.show();
    PTPopover popover;
    popover.setContentWidget(new PTTitleLabel(QStringLiteral("Grid size")));
    int shown = 0;
    int closed = 0;
    QObject::connect(&popover, &PTPopover::shown, [&] { ++shown; });
    QObject::connect(&popover, &PTPopover::closed, [&] { ++closed; });
    // One show followed by one close emits shown and closed exactly once each.
    popover.showRelativeTo(QRect(0, 0, 10, 10), &owner, Qt::BottomEdge);
    popover.close();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(closed, 1);
}

// Content that lays itself out once shown grows the popover: beside an anchor at the screen's edge, it stays wholly
// on the screen, still on the anchor's side.
TEST(SheetWindowTest, APopoverThatGrowsOnceShownStaysOnTheScreen)
{
    QWidget owner;
    owner.show();
    ASSERT_NE(owner.screen(), nullptr);
    const QRect screen = owner.screen()->availableGeometry();
    PTPopover popover;
    auto* content = new QWidget;
    content->setFixedSize(40, 30);
    popover.setContentWidget(content);
    // The anchor is placed 30 pixels in from the screen's right edge and 50 below its top, given
    // in the owner's coordinates.
    const QPoint nearRightEdge = owner.mapFromGlobal(QPoint(screen.right() - 30, screen.top() + 50));
    popover.showRelativeTo(QRect(nearRightEdge, QSize(20, 20)), &owner, Qt::BottomEdge);
    content->setFixedSize(260, 300);
    // The content grows after the popover is shown, so the popover must both resize and move back
    // onto the screen.
    popover.adjustSize();
    // The popover is 2 pixels larger than its content in each dimension: 260x300 becomes 262x302.
    EXPECT_EQ(popover.size(), QSize(262, 302));
    EXPECT_TRUE(screen.contains(popover.frameGeometry()))
        << popover.x() << "," << popover.y() << " " << popover.width() << "x" << popover.height();
    // The 20-high anchor ends at top + 70, so the popover stays directly under it after moving.
    EXPECT_EQ(popover.y(), screen.top() + 70) << "under the anchor";
}

TEST(TitleBarTest, AnEmptySubtitleHidesItsLine)
{
    PTSheetViewTitleBarController controller;
    controller.view()->resize(300, 10);
    controller.setTitle(QStringLiteral("Export"));
    controller.setSubTitle(QStringLiteral("12 icons"));
    const int withSubtitle = controller.view()->height();
    controller.setSubTitle(QString());
    EXPECT_TRUE(controller.subtitleField()->isHidden());
    // Without a subtitle the band is the title plus a 15-pixel margin above and below.
    EXPECT_EQ(controller.view()->height(), 15 + controller.titleField()->height() + 15);
    EXPECT_LT(controller.view()->height(), withSubtitle);
}

TEST(TitleBarTest, TheActionButtonKeepsItsPlaceAsTheBandResizes)
{
    PTSheetViewTitleBarController controller;
    controller.setTitle(QStringLiteral("Import"));
    // Turning the action button off when there is none is harmless and leaves no accessory.
    controller.setShowsActionButton(false); // nothing to remove
    EXPECT_EQ(controller.accessoryView(), nullptr);
    controller.setShowsActionButton(true);
    controller.view()->resize(300, controller.view()->height());
    // The button's place is applied at relayout, so each resize is followed by one before the
    // geometry is read.
    controller.view()->relayout();
    QWidget* button = controller.accessoryView();
    ASSERT_TRUE(button);
    // QRect::right() is x + width - 1, so the button's right side sits 20 pixels in from the
    // band's right edge; the y check centres an 18-high button.
    EXPECT_EQ(button->geometry().right(), 300 - 20 - 1);
    EXPECT_EQ(button->y(), (controller.view()->height() - 18) / 2);
    controller.view()->resize(500, controller.view()->height());
    controller.view()->relayout();
    EXPECT_EQ(button->geometry().right(), 500 - 20 - 1);

    // A click reaches the sheet through the controller, whatever kind of button the accessory is.
    int triggered = 0;
    QObject::connect(&controller, &PTSheetViewTitleBarController::actionTriggered, [&triggered] { ++triggered; });
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(triggered, 1);
}

TEST(TitleBarTest, ContentUnderAWindowTitleBarStartsBelowIt)
{
    // A 28-pixel title-bar overlap gives a 33-pixel inset; no overlap falls back to the band's 15.
    EXPECT_EQ(PTSheetViewTitleBarController::topInsetForTitleBarOverlap(28), 33);
    // Nothing covers the content (a floating sheet is a decorated window): the band keeps its own inset.
    EXPECT_EQ(PTSheetViewTitleBarController::topInsetForTitleBarOverlap(0), 15);
}

TEST(TabStripTest, EqualTabsAndClicks)
{
    PTSheetTabView tabs;
    tabs.resize(100, 30);
    for (const char* title : {"PNG", "SVG", "PDF"})
        tabs.addTabWithTitle(QString::fromLatin1(title));
    // Three tabs over 100 pixels are 34 wide each, so the second spans 34 to 67 and x 70 falls in
    // the third.
    EXPECT_EQ(tabs.rectOfTabAtIndex(1), QRect(34, 0, 34, 30));
    std::vector<int> selections;
    QObject::connect(&tabs, &PTSheetTabView::didSelectIndex, [&](int index) { selections.push_back(index); });

    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(70, 10));
    EXPECT_EQ(tabs.selectedIndex(), 2);
    // A click on the tab already selected emits nothing, and setting an index past the end clears
    // the selection to -1 and emits it.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(70, 10));
    tabs.setSelectedIndex(5); // past the end: no tab
    EXPECT_EQ(tabs.selectedIndex(), -1);
    EXPECT_EQ(selections, (std::vector<int>{2, -1}));
}

// A delegate that answers 0 keeps the strip on the first tab whatever is clicked, and hears of a selection only
// when the stored index changes; unset, clicks select freely again.
TEST(TabStripTest, ADelegateCanHoldTheSelection)
{
    struct HoldFirst : PTSheetTabViewDelegate {
        std::vector<int> told;
        int willSelectIndex(PTSheetTabView*, int) override { return 0; }
        void didSelectIndex(PTSheetTabView*, int index) override { told.push_back(index); }
    } delegate;
    PTSheetTabView tabs;
    tabs.resize(90, 30);
    tabs.addTabWithTitle(QStringLiteral("One"));
    tabs.addTabWithTitle(QStringLiteral("Two"));
    EXPECT_EQ(tabs.delegate(), nullptr);
    tabs.setDelegate(&delegate);
    EXPECT_EQ(tabs.delegate(), &delegate);
    int changes = 0;
    QObject::connect(&tabs, &PTSheetTabView::didSelectIndex, [&] { ++changes; });
    // Both clicks land on the second of two 45-wide tabs, but the delegate turns each into 0: only
    // the first changes the stored index, so one signal and one delegate call.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(80, 10));
    EXPECT_EQ(tabs.selectedIndex(), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(delegate.told, (std::vector<int>{0}));

    tabs.setDelegate(nullptr);
    // With no delegate the click selects the second tab, and the old delegate is not told.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, QPoint(80, 10));
    EXPECT_EQ(tabs.selectedIndex(), 1);
    EXPECT_EQ(delegate.told, (std::vector<int>{0}));
}

} // namespace

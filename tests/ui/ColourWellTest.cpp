/*
 * Tests colour controls and the pickers they open. The cases cover a picker control's label and
 * change handler, a well that opens one picker popover and releases it when the popover hides, and
 * the popover's look in the light and dark themes. They also cover replacement colours in mode 1
 * and the rectangles and drawing of plain and toolbar wells. A control's change handler gets the
 * new colour and the one it replaced, and several tests clear or count these reports around
 * presses in the picker's saturation and brightness square.
 */
#include "ui/colour/PTColourPickerControl.h"
#include "ui/colour/PTColourPickerController.h"
#include "ui/colour/PTColourWellControl.h"
#include "ui/colour/PTColourWellControlCell.h"
#include "ui/colour/PTSaturationAndBrightnessView.h"
#include "ui/colour/PTToolbarColorWellControl.h"
#include "ui/colour/PTToolbarColourWellControlCell.h"
#include "ui/controls/PTSheetViewPopupButton.h"
#include "ui/views/PTPopover.h"

#include "TestSupport.h"
#include "ThemeScope.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// One call of a change handler: the colour that was set and the colour it replaced.
struct Report {
    QColor color;
    QColor original;
};

TEST(ColourWellTest, LabelAndHandlerFollowTheColour)
{
    PTColourPickerControl control;
    control.setDrawsLabels(true);
    // No colour is labelled Default, and a colour is labelled by its hex name.
    EXPECT_EQ(control.label(0), "Default");
    std::vector<Report> reports;
    control.setColorDidChangeHandler([&](const QColor& c, const QColor& o) { reports.push_back({c, o}); });
    // Installing a handler while the control has no colour reports nothing.
    EXPECT_TRUE(reports.empty());
    control.setColorWithoutInformingHandlers(QColor(0xFF, 0x33, 0x4C));
    EXPECT_EQ(control.label(0), "#FF334C");
    EXPECT_TRUE(reports.empty());
    // Installing a handler while the control has a colour reports that colour at once, though
    // setColorWithoutInformingHandlers told no one.
    control.setColorDidChangeHandler([&](const QColor& c, const QColor& o) { reports.push_back({c, o}); });
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].color, QColor(0xFF, 0x33, 0x4C));
    // setColor informs handlers, including of no colour.
    control.setColor(QColor());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[1].color.isValid());
    EXPECT_EQ(control.label(0), "Default");
    EXPECT_FALSE(control.replacedColorsIfRequired().has_value());

    // Menu actions carrying a QColor in their data get a colour icon when the menu is about to
    // show, and actions without one are left bare.
    QMenu menu;
    QAction* coloured = menu.addAction(QStringLiteral("Red"));
    coloured->setData(QColor(Qt::red));
    QAction* plain = menu.addAction(QStringLiteral("Plain"));
    control.setMenuDelegate(&menu);
    emit menu.aboutToShow();
    EXPECT_FALSE(coloured->icon().isNull());
    EXPECT_TRUE(plain->icon().isNull());
}

TEST(ColourWellTest, AClickOpensOnePickerAtBlackForNoColour)
{
    PTColourWellControl well;
    well.resize(60, 24);
    well.show();
    QTest::mouseClick(&well, Qt::LeftButton, {}, QPoint(30, 12));
    // No colour opens the picker on black; a second click keeps the same picker, and hiding the
    // popover releases it.
    PTColourPickerController* picker = well.colorController();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->color(), QColor(Qt::black));
    ASSERT_TRUE(picker->popover());
    EXPECT_TRUE(picker->popover()->isVisible());
    QTest::mouseClick(&well, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_EQ(well.colorController(), picker);
    picker->popover()->hide();
    EXPECT_EQ(well.colorController(), nullptr);
}

// The picker as the user meets it: in its popover frame, opened from a well, in both themes. The square sits inside
// the frame's padding, white at its top left and black along its bottom, on the theme's popover background.
TEST(ColourWellTest, ThePickerPopoverInBothThemes)
{
    // Runs once for each appearance; the suffix names the screenshot and tags failures.
    for (const auto& [appearance, suffix] : {std::pair{int(PTAppearanceAqua), "light"},
                                             std::pair{int(PTAppearanceDark), "dark"}}) {
        ThemeScope theme(appearance);
        PTColourWellControl well;
        well.setColor(QColor(0x54, 0xA5, 0xF0));
        well.resize(60, 24);
        well.show();
        QTest::mouseClick(&well, Qt::LeftButton, {}, QPoint(30, 12));
        PTColourPickerController* picker = well.colorController();
        ASSERT_TRUE(picker && picker->popover());
        PTPopover* popover = picker->popover();
        const PTSaturationAndBrightnessView* square = picker->saturationAndBrightnessView();
        // The stack lays the picker out on the next turn of the event loop, and the popover must take its size.
        ASSERT_TRUE(pt::test::runMainQueueUntil(
            [&] { return square->width() > 100 && popover->width() > square->width(); }))
            << suffix;
        const QImage image = popover->grab().toImage();
        EXPECT_TRUE(pt::test::writeScreenshot(image, QStringLiteral("colour-popover-") + QLatin1String(suffix)));
        // Three pixels into the square from its top left, which must sit at least eight pixels
        // into the popover's padding.
        const QPoint topLeft = square->mapTo(popover, QPoint(3, 3));
        EXPECT_GE(topLeft.x(), 8) << suffix;
        EXPECT_GT(image.pixelColor(topLeft).lightness(), 230) << suffix;
        // Near the bottom middle of the square the colour is almost black.
        EXPECT_LT(image.pixelColor(square->mapTo(popover, QPoint(square->width() / 2, square->height() - 3)))
                      .lightness(),
                  20)
            << suffix;
        // Four pixels left of the square is the popover's own background: dark under the dark
        // appearance, light otherwise.
        const int background = image.pixelColor(square->mapTo(popover, QPoint(-4, square->height() / 2))).lightness();
        if (appearance == PTAppearanceDark)
            EXPECT_LT(background, 110) << suffix;
        else
            EXPECT_GT(background, 200) << suffix;
        // Hides the popover before the theme scope ends.
        popover->hide();
    }
}

TEST(ColourWellTest, ReplacementsRecordedByThePickerAreReusedAndDroppedInModeZero)
{
    const QColor red(255, 0, 0), blue(0, 0, 255);
    PTColourPickerControl control;
    // In mode 1 with red and blue as replacement colours, the control's colour is the one being
    // replaced.
    control.setColorWithoutInformingHandlers(red);
    control.setMode(1);
    control.setReplacementColors({red, blue});
    std::vector<Report> reports;
    control.setColorDidChangeHandler([&](const QColor& c, const QColor& o) { reports.push_back({c, o}); });
    // Installing the handler reported the current red at once, so the list is emptied before the
    // press.
    reports.clear();
    control.showColorPicker();
    PTSaturationAndBrightnessView* square = control.colorController()->saturationAndBrightnessView();
    // A press in the square picks a colour; the report's original is red, the replaced colour, and
    // the pair is recorded.
    QTest::mousePress(square, Qt::LeftButton, {}, QPoint(square->width() / 2, square->height() / 2));
    ASSERT_EQ(reports.size(), 1u);
    const QColor picked = reports[0].color;
    EXPECT_EQ(reports[0].original, red);
    EXPECT_EQ(control.color(), picked);
    ASSERT_EQ(control.replacedColors().size(), 1u);
    EXPECT_EQ(control.replacedColors()[0].first, red);
    control.colorController()->popover()->hide();

    // Setting red and the same replacement list again reuses the recorded pair: the control shows
    // the picked colour and informs the handler once more.
    control.setColorWithoutInformingHandlers(red);
    control.setReplacementColors({red, blue});
    EXPECT_EQ(control.color(), picked);
    EXPECT_EQ(reports.size(), 2u);

    // Mode 0 drops every recorded replacement.
    control.setMode(0);
    EXPECT_TRUE(control.replacedColors().empty());
}

// A control with no colour opens its picker on all of the icon's colours, though it shows black and black is one
// of them: the first colour picked recolours the whole icon instead of replacing its black alone.
TEST(ColourWellTest, NoColourStartsOnAllColoursWhereTheIconDrawsBlack)
{
    PTColourPickerControl control;
    control.setMode(1);
    // Black is in the list and is what the picker shows for no colour, yet the dropdown starts on
    // all colours.
    control.setReplacementColors({QColor(Qt::black), QColor(0xFA, 0x89, 0x00)});
    std::vector<Report> reports;
    control.setColorDidChangeHandler([&](const QColor& c, const QColor& o) { reports.push_back({c, o}); });
    control.showColorPicker();
    PTColourPickerController* picker = control.colorController();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->color(), QColor(Qt::black));
    EXPECT_EQ(picker->colorDropdownControl()->selectedItem()->text(), PTColourPickerController::kAllColorsTitle);
    PTSaturationAndBrightnessView* square = picker->saturationAndBrightnessView();
    QTest::mousePress(square, Qt::LeftButton, {}, QPoint(square->width() / 2, square->height() / 2));
    ASSERT_EQ(reports.size(), 1u);
    // An invalid original means every colour of the icon was recoloured, so no pair is recorded.
    EXPECT_FALSE(reports[0].original.isValid()) << "replaced " << reports[0].original.name().toStdString();
    EXPECT_TRUE(control.replacedColors().empty());
    picker->popover()->hide();
}

TEST(ColourWellTest, WellRectanglesWidenInAToolbar)
{
    const QRectF frame(0, 0, 40, 24);
    // Outside a toolbar the colour is inset by the given 3 on each side, so 40 × 24 becomes 34 ×
    // 18 at (3, 3); in a toolbar it is inset 2 on the left, top and right and 1 at the bottom,
    // giving 36 × 21.
    EXPECT_EQ(PTColourWellControlCell::colorRect(frame, false, 3), QRectF(3, 3, 34, 18));
    EXPECT_EQ(PTColourWellControlCell::colorRect(frame, true, 3), QRectF(2, 2, 36, 21));

    QToolBar toolbar;
    // The toolbar takes ownership of this well, so it is made with new.
    auto* inToolbar = new PTColourWellControl;
    toolbar.addWidget(inToolbar);
    PTColourWellControl alone;
    EXPECT_TRUE(inToolbar->isInToolbar());
    EXPECT_FALSE(alone.isInToolbar());

    alone.resize(40, 24);
    alone.setColor(QColor(0, 128, 255));
    const QImage image = alone.grab().toImage();
    // The middle of a plain well shows the colour unchanged.
    EXPECT_EQ(image.pixelColor(20, 12), QColor(0, 128, 255));
}

} // namespace

namespace {

TEST(ColourWellTest, ToolbarWellShowsARainbowUntilItHasAColour)
{
    // For a 30 × 24 well the swatch starts at (8, 6).
    const QPointF origin = PTToolbarColourWellControlCell::swatchOrigin(QSizeF(30, 24));
    EXPECT_EQ(origin, QPointF(8, 6));
    PTToolbarColorWellControl well;
    well.resize(30, 24);
    QImage image = well.grab().toImage();
    // With no colour, a pixel near the swatch's top and one at its left differ, and the top one is
    // saturated: a rainbow rather than a flat fill.
    const QColor top = image.pixelColor(16, 7), side = image.pixelColor(9, 14);
    EXPECT_NE(top, side);
    EXPECT_GT(top.saturation(), 60);
    well.setColor(QColor(0, 200, 0));
    image = well.grab().toImage();
    // Once a colour is set it fills the swatch, so both points show it.
    EXPECT_EQ(image.pixelColor(16, 14), QColor(0, 200, 0));
    EXPECT_EQ(image.pixelColor(11, 14), QColor(0, 200, 0));
}

} // namespace

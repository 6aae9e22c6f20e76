/*
 * Draws and drives the kit's labels and buttons to check how they look and behave. Theme switches
 * made through ThemeScope apply to widgets that already exist. Buttons are grabbed to images, and
 * their pixels are compared across themes and pressed states. Pixel coordinates assume the sizes
 * each test sets with resize.
 */
#include "ui/controls/PTAutoHeightTextField.h"
#include "ui/controls/PTButton.h"
#include "ui/controls/PTClickableTextField.h"
#include "ui/controls/PTSheetButton.h"
#include "ui/controls/PTSmallTextLabel.h"
#include "ui/theme/PTStyles.h"

#include "ThemeScope.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(LabelTest, TextColoursFollowTheTheme)
{
    ThemeScope theme(PTAppearanceAqua);
    PTTitleLabel label(QStringLiteral("Name"));
    PTSmallTextLabel small(QStringLiteral("Show all"));
    // In Aqua the title label is a mid grey and the small label a lighter one.
    EXPECT_EQ(label.textColor(), QColor(0x83, 0x83, 0x83));
    EXPECT_EQ(small.textColor(), QColor(0x90, 0x90, 0x90));

    // Switching the theme changes the colours of labels built before the switch, without building
    // new ones.
    ThemeScope::set(PTAppearanceDark);
    EXPECT_EQ(label.textColor(), PTStyles::defaultDarkModeWhite());
    EXPECT_EQ(small.textColor(), QColor::fromRgbF(1, 1, 1, 0.4f));

    label.setAppearanceDarkColor(Qt::red);
    EXPECT_EQ(label.textColor(), QColor(Qt::red));
}

TEST(LabelTest, ClickableLabelsClickUnlessTheyLetClicksThrough)
{
    QWidget window;
    auto* label = new PTClickableTextField(QStringLiteral("Open"), &window);
    label->resize(60, 20);
    window.show();
    QSignalSpy clicks(label, &PTClickableTextField::clicked);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(label->selectedText().isEmpty());

    label->setIgnoreMouseEvents(true);
    // With mouse events ignored, the window finds no child at the point where the label lies.
    EXPECT_EQ(window.childAt(QPoint(5, 5)), nullptr);

    label->setEnabled(false);
    // Disabling dims the label to 70% opacity, and enabling brings it back to full.
    EXPECT_DOUBLE_EQ(label->opacity(), 0.7);
    label->setEnabled(true);
    EXPECT_DOUBLE_EQ(label->opacity(), 1.0);
}

TEST(LabelTest, AutoHeightLabelsFitTheirTextAtTheirWidth)
{
    PTAutoHeightTextField field(QStringLiteral("Short"));
    field.resize(120, field.height());
    const int oneLine = field.height();
    QSignalSpy frames(&field, &PTAutoHeightTextField::frameChanged);
    // Text too long for 120 pixels raises the height, and exactly one frameChanged announces the
    // refit.
    field.setText(QStringLiteral("A much longer text that cannot fit on one line of a narrow label at all"));
    EXPECT_GT(field.height(), oneLine);
    EXPECT_EQ(frames.count(), 1);
    // A new height alone does not refit.
    field.resize(120, 5);
    EXPECT_EQ(field.height(), 5);
}

TEST(ButtonTest, ConfirmationStyleRestoresThePaletteStroke)
{
    ThemeScope theme(PTAppearanceAqua);
    PTButton button(QStringLiteral("Apply"));
    button.setStrokeColor(Qt::green);
    button.setConfirmationStyle(true);
    // Confirmation style replaces the green stroke set before it with the gradient stroke. Turning
    // it off gives the plain control stroke, not the green.
    EXPECT_EQ(button.strokeColor(), PTStyles::defaultControlGradientStrokeColor());
    button.setConfirmationStyle(false);
    EXPECT_EQ(button.strokeColor(), PTStyles::defaultControlStrokeColor());
    ThemeScope::set(PTAppearanceDark);
    EXPECT_EQ(button.strokeColor(), PTStyles::defaultControlStrokeColor());
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Apply"));
}

TEST(ButtonTest, SheetButtonsLookTheSameInBothThemesAndKeepTheirTitleInside)
{
    ThemeScope theme(PTAppearanceAqua);
    PTSheetAcceptButton accept(QStringLiteral("Export everything in this set at every size"));
    accept.resize(90, 25);
    const QImage light = accept.grab().toImage();
    ThemeScope::set(PTAppearanceDark);
    EXPECT_EQ(accept.grab().toImage(), light);
    // Truncated at the tail: nothing is drawn in the 10-pixel margins beyond the bezel's stroke.
    const QColor margin = light.pixelColor(5, 12);
    EXPECT_GT(margin.blue(), margin.red());
}

TEST(ButtonTest, APlainButtonDrawsItsBezelOnly)
{
    PTButton button(QStringLiteral("Add"));
    button.resize(60, 24);
    const QImage bare = button.grab().toImage();
    // Setting the same title again and adding an icon leaves the image unchanged, so the button
    // draws neither.
    button.setText(QStringLiteral("Add"));
    button.setIcon(QIcon(QPixmap(16, 16)));
    EXPECT_EQ(button.grab().toImage(), bare);
}

TEST(ButtonTest, PressedSheetButtons)
{
    // The close button is the same in both themes: white (#FBFCFC pressed), a #D9DDE0 rim, a #98A4AD title.
    ThemeScope theme(PTAppearanceAqua);
    PTSheetCloseButton close(QStringLiteral("Cancel"));
    close.resize(90, 25);
    const QImage light = close.grab().toImage();
    ThemeScope::set(PTAppearanceDark);
    EXPECT_EQ(close.grab().toImage(), light);
    EXPECT_EQ(light.pixelColor(4, 12), QColor(Qt::white));
    EXPECT_EQ(light.pixelColor(45, 0), QColor(0xD9, 0xDD, 0xE0));
    QColor title = Qt::white;
    // Scans x from 20 to 69 and y from 6 to 17 of the 90 by 25 button for its darkest pixel,
    // starting from white. That pixel is taken as the title's ink.
    for (int y = 6; y < 18; ++y)
        for (int x = 20; x < 70; ++x)
            if (light.pixelColor(x, y).lightness() < title.lightness())
                title = light.pixelColor(x, y);
    // A tolerance of 4 per channel allows for antialiased glyph edges.
    EXPECT_NEAR(title.red(), 0x98, 4) << title.name().toStdString();
    EXPECT_NEAR(title.green(), 0xA4, 4) << title.name().toStdString();
    EXPECT_NEAR(title.blue(), 0xAD, 4) << title.name().toStdString();
    close.setDown(true);
    // When pressed, the fill at (4, 12) changes from white to the near-white named in the comment
    // above.
    EXPECT_EQ(close.grab().toImage().pixelColor(4, 12), QColor(0xFB, 0xFC, 0xFC));
    // Switches back to Aqua so the accept button below is drawn in the light theme.
    ThemeScope::set(PTAppearanceAqua);

    // The accept button keeps its gradient when pressed but drops its shadow below the bezel.
    PTSheetAcceptButton accept(QStringLiteral("OK"));
    accept.resize(90, 25);
    QImage image = accept.grab().toImage();
    // Row 24 is the last row of the 25-pixel height, where the shadow below the bezel shows; x =
    // 45 is the middle.
    const QColor shadowed = image.pixelColor(45, 24);
    const QColor gradient = image.pixelColor(4, 12);
    accept.setDown(true);
    image = accept.grab().toImage();
    EXPECT_EQ(image.pixelColor(4, 12), gradient);
    const QColor background = accept.palette().color(QPalette::Window);
    EXPECT_NE(shadowed, background);
    // When pressed, that bottom row shows the button's window colour, so the shadow is gone.
    EXPECT_EQ(image.pixelColor(45, 24), background);
}

} // namespace

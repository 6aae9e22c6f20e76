/*
 * Tests of the toolbar segmented control, the key-equivalent matcher it uses and the styled label
 * it draws with. Each test builds controls directly, sets segments, labels, menus and sizes, then
 * checks widths, sublabel text, painted pixels, matched keys, mouse handling and the look chosen
 * per segment. Expected widths are rebuilt from the system font's advances, so they track the font
 * the control measures with. Order matters in places: several setters read state set before them,
 * and the looks test carries its state from one case to the next. ThemeScope pins light or dark
 * for the tests that paint or compare colours.
 */
#include "ui/controls/PTEventMatchesKeyEquivalent.h"
#include "ui/controls/PTStyledLabel.h"
#include "ui/controls/PTToolbarSegmentedControl.h"
#include "ui/controls/PTToolbarSegmentedControlCell.h"
#include "ui/theme/PTChevron.h"
#include "ui/theme/PTStyles.h"

#include "GalleryPages.h"
#include "ThemeScope.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Widths are measured in the system font at the given pixel size; labels use 12 and the separator
// 11, matching the sizes the tests expect the control to use.
qreal advance(const QString& text, int pixelSize)
{
    return QFontMetricsF(PTStyles::systemFont(pixelSize)).horizontalAdvance(text);
}

// A menu whose items are checked by index.
QMenu* menuWith(QWidget* owner, const QStringList& titles, std::initializer_list<int> checked)
{
    // Parented to owner, so the menu is deleted with it; each action is checkable so a check mark
    // can pick the sublabel.
    auto* menu = new QMenu(owner);
    for (const QString& title : titles) {
        QAction* action = menu->addAction(title);
        action->setCheckable(true);
    }
    // Every index in checked must be a valid position in titles, since actions() is indexed
    // without a bound check; marks are set only after all actions exist.
    for (int i : checked)
        menu->actions()[i]->setChecked(true);
    return menu;
}

TEST(SegmentedControlTest, SegmentWidthsFollowLabelsIconsAndMinimum)
{
    const QImage icon = GalleryPages::papirusActionIcon(QStringLiteral("view-grid"));
    ASSERT_FALSE(icon.isNull());
    // The separator as the sublabel's font draws it.
    const QString sep = PTChevron::legible(PTToolbarSegmentedControl::DefaultLabelSeperator, PTStyles::systemFont(11));
    // padding is the space on each side of the label, so it appears twice in the expected width;
    // minWidth is also what an empty segment takes.
    struct Case {
        const char* name;
        QString label;
        QString sublabel;
        bool withIcon;
        bool styled;
        qreal minWidth;
        qreal padding;
        qreal expected;
    };
    // For example, "label" expects the larger of 30 and the advance of "Grid" plus 20, two
    // paddings of 10; "label sublabel icon" adds two paddings of 7 (14) and the fixed 12 and 6 to
    // the three advances.
    const Case cases[] = {
        {"empty", {}, {}, false, true, 30, 10, 30},
        {"label", "Grid", {}, false, true, 30, 10, std::max(30.0, advance("Grid", 12) + 20)},
        {"label sublabel icon", "Grid", "px", true, true, 30, 7,
         advance("Grid", 12) + advance(sep, 11) + advance("px", 12) + 14 + 12 + 6},
        {"minimum wins", "a", {}, false, true, 80, 10, 80},
        {"unstyled counts the icon only", "Grid", {}, true, false, 10, 10, 18},
    };
    for (const Case& c : cases) {
        PTToolbarSegmentedControl control;
        control.setSegmentCount(2);
        control.setSublabeledFromMenus(c.styled);
        control.setMinWidth(c.minWidth);
        control.setLabelPadding(c.padding);
        control.setLabel(c.label, 0);
        control.setSublabel(c.sublabel, 0);
        if (c.withIcon)
            control.setImage(icon, 0);
        // The tolerance is tiny but not zero because the expected value is a sum of fractional
        // font advances.
        EXPECT_NEAR(control.widthForSegment(0), c.expected, 1e-9) << c.name;
        // The second segment has no label, icon or sublabel, so it falls back to the minimum.
        EXPECT_EQ(control.widthForSegment(1), c.minWidth) << c.name;
        // The control's width is a border of 2 on each side plus both segments, rounded; in the
        // "empty" case that is 2 + 30 + 30 + 2 = 64.
        EXPECT_EQ(control.recalculateWidth(), std::round(2 + c.expected + c.minWidth + 2)) << c.name;
    }
}

TEST(SegmentedControlTest, SublabelsComeFromTheFixedTextOrTheMenu)
{
    QWidget owner;
    struct Case {
        const char* name;
        QString fixed;
        std::initializer_list<int> checked;
        bool allowsFirst;
        int maxLength;
        QString expected; // the styled label's whole text
    };
    const QString sep = PTChevron::legible(PTToolbarSegmentedControl::DefaultLabelSeperator, PTStyles::systemFont(11));
    // Menu is Small, Medium, Large. With maximum 5, "Large" (5 characters) stays whole, while
    // "Medium" becomes "Me...", two characters and the ellipsis filling the 5; a maximum of 1 is
    // raised to 3 and leaves only "...".
    const Case cases[] = {
        {"fixed over menu", "px", {1}, false, 100, "Size" + sep + "px"},
        {"empty fixed falls back to the menu", "", {1}, false, 100, "Size" + sep + "Medium"},
        {"first item on gives none", "", {0, 2}, false, 100, "Size"},
        {"first item allowed", "", {0, 2}, true, 100, "Size" + sep + "Small"},
        {"nothing checked", "", {}, true, 100, "Size"},
        {"exactly the maximum is whole", "", {2}, false, 5, "Size" + sep + "Large"},
        {"one over is cut", "", {1}, false, 5, "Size" + sep + "Me..."},
        {"a maximum below 3 is 3", "", {1}, false, 1, "Size" + sep + "..."},
    };
    for (const Case& c : cases) {
        PTToolbarSegmentedControl control;
        control.setSegmentCount(1);
        control.setSublabeledFromMenus(true);
        control.setLabel(QStringLiteral("Size"), 0);
        // Without this flag a checked first item gives no sublabel, as the "first item on gives
        // none" case shows even with item 2 also checked.
        control.setAllowsFirstMenuItemAsSublabel(c.allowsFirst);
        control.setMaxSublabelLength(c.maxLength);
        control.setMenu(menuWith(&owner, {"Small", "Medium", "Large"}, c.checked), 0);
        // Set after the menu: a non-empty fixed sublabel wins, an empty one falls back to the
        // menu's checked item.
        control.setSublabel(c.fixed, 0);
        const PTStyledLabel* styled = control.attributedLabelForSegment(0);
        ASSERT_NE(styled, nullptr) << c.name;
        EXPECT_EQ(styled->string(), c.expected) << c.name;
    }

    // Sublabeling from menus is left off here, so no styled label is built even with a sublabel
    // set.
    PTToolbarSegmentedControl plain;
    plain.setSegmentCount(1);
    plain.setLabel(QStringLiteral("Size"), 0);
    plain.setSublabel(QStringLiteral("px"), 0);
    EXPECT_EQ(plain.attributedLabelForSegment(0), nullptr);
    // Read aloud, the name keeps the angle bracket; only what is drawn changes.
    EXPECT_EQ(plain.accessibleName(), "Size" + PTToolbarSegmentedControl::DefaultLabelSeperator + "px");
    // A segment out of range is ignored.
    plain.setLabel(QStringLiteral("Lost"), 3);
    // The out-of-range label was dropped, so reading index 3 gives an empty string.
    EXPECT_EQ(plain.label(3), QString());
}

TEST(SegmentedControlTest, ALoneSegmentFollowsTheFrame)
{
    const QString wide = QStringLiteral("A label far wider than the control's frame");
    struct Case {
        const char* name;
        bool obey;
        qreal expected;
    };
    // Following the frame, the lone segment takes the 120 frame less 2 whatever its label; obeying
    // the minimum it grows to fit the label.
    const Case cases[] = {
        {"follows the frame", false, 120 - 2},
        {"obeys the minimum", true, std::max(40.0, advance(wide, 12) + 20)},
    };
    for (const Case& c : cases) {
        PTToolbarSegmentedControl control;
        control.resize(120, 20);
        control.show();
        control.setSublabeledFromMenus(true);
        control.setMinWidth(40);
        control.setObeyMinWidthForSingleSegment(c.obey);
        control.setSegmentCount(1);
        control.setLabel(wide, 0);
        EXPECT_NEAR(control.widthForSegment(0), c.expected, 1e-9) << c.name;
    }

    PTToolbarSegmentedControl control;
    control.setMinWidth(44);
    control.resize(200, 20);
    control.show();
    control.setSegmentCount(1);
    // With one segment the minimum is taken from the 200 frame less 4, and the control becomes
    // momentary rather than a selection.
    EXPECT_EQ(control.minWidth(), 196);
    EXPECT_EQ(control.trackingMode(), PTToolbarSegmentedControl::Momentary);
    control.resize(150, 20);
    // Resizing the frame to 150 resizes the lone segment to 146.
    EXPECT_EQ(control.widthForSegment(0), 146);
    control.setSegmentCount(2);
    // Going back to two segments restores the minimum set before, and a minimum set while at two
    // segments survives a round trip through one.
    EXPECT_EQ(control.minWidth(), 44);
    EXPECT_EQ(control.trackingMode(), PTToolbarSegmentedControl::SelectOne);
    control.setMinWidth(50);
    control.setSegmentCount(1);
    control.setSegmentCount(2);
    EXPECT_EQ(control.minWidth(), 50);

    // A frame the control sets itself does not shrink the segment again and again.
    PTToolbarSegmentedControl sizing;
    sizing.resize(100, 20);
    sizing.show();
    sizing.setSegmentCount(1);
    sizing.setAutoCalculatesFrame(true);
    // Frame 100: minimum 96, one point per segment and two more.
    EXPECT_EQ(sizing.width(), 99);
    // A second recalculation must keep the width it set itself at 99.
    sizing.recalculateWidth();
    EXPECT_EQ(sizing.width(), 99);
}

TEST(SegmentedControlTest, HeightAndAccentStyle)
{
    PTToolbarSegmentedControl control;
    control.setCustomHeight(28);
    EXPECT_EQ(control.height(), 28);
    // A custom height of 0 returns to the default height of 20.
    control.setCustomHeight(0);
    EXPECT_EQ(control.height(), 20);

    ThemeScope theme(PTAppearanceAqua);
    control.setConfirmationStyle(true);
    EXPECT_EQ(control.strokeColor(), PTStyles::defaultControlGradientStrokeColor());
    control.setEnabled(false);
    // Disabling hides the confirmation style without forgetting it; enabling again brings it back,
    // while a control that never asked for it stays without.
    EXPECT_FALSE(control.confirmationStyle());
    control.setEnabled(true);
    EXPECT_TRUE(control.confirmationStyle());

    PTToolbarSegmentedControl plain;
    plain.setEnabled(false);
    plain.setEnabled(true);
    EXPECT_FALSE(plain.confirmationStyle());
}

// Segments of different widths: the selection tint and the separator sit on the segment itself.
TEST(SegmentedControlTest, TheOwnBezelTintsTheSelectedSegmentWhereItIs)
{
    ThemeScope theme(PTAppearanceAqua);
    PTToolbarSegmentedControl control;
    control.setSegmentCount(2);
    control.setCustomHeight(24);
    // The minimum of 100 is lowered to 30 only after the frame and selection are set, and the long
    // label then widens only the first segment.
    control.setMinWidth(100);
    control.setObeyMinWidthForSingleSegment(true);
    control.setAutoCalculatesFrame(true);
    control.setSelectedSegment(1);
    control.setMinWidth(30);
    control.setSublabeledFromMenus(true);
    control.setLabel(QStringLiteral("A label that makes the first segment wide"), 0);
    const QRectF first = control.rectForSegment(0);
    const QRectF second = control.rectForSegment(1);
    // The first segment must be over twice the second, so second.width() + 4 lands inside the
    // first segment and can catch a tint drawn by index times width.
    ASSERT_GT(first.width(), 2 * second.width());
    const QImage image = control.grab().toImage();
    // The light theme's selected segment is dark enough to carry its white label.
    EXPECT_EQ(image.pixelColor(int(second.x()) + 4, 3).red(), PTStyles::toolbarIconTemplateColor().red());
    // Where segment index x segment width would put the tint: still inside the first segment.
    EXPECT_EQ(image.pixelColor(int(second.width()) + 4, 3).red(), 255);
    // One pixel left of the second segment, at mid height of 24, is the separator between
    // segments, darker than the white bezel.
    const QColor separator = image.pixelColor(int(second.x()) - 1, 12);
    EXPECT_LT(separator.red(), 240);
}

TEST(SegmentedControlTest, KeyEquivalentsMatchKeysAndModifiers)
{
    const auto none = Qt::NoModifier;
    const auto shift = Qt::ShiftModifier;
    const auto ctrl = Qt::ControlModifier;
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        Qt::KeyboardModifiers mask;
        QString equivalent;
        bool matches;
    };
    // Printable keys ignore Shift on either side, while Return, Escape and F-keys compare it
    // unless the mask includes it; the first case matches "n" though its text is not "n", and an
    // empty equivalent matches nothing.
    const Case cases[] = {
        {"printable", Qt::Key_N, ctrl, "\x0e", ctrl, "n", true},
        {"printable ignores Shift", Qt::Key_Slash, ctrl | shift, "/", ctrl, "/", true},
        {"printable without Shift in the mask's Shift", Qt::Key_Slash, ctrl, "/", ctrl | shift, "/", true},
        {"missing Command", Qt::Key_N, none, "n", ctrl, "n", false},
        {"extra Option", Qt::Key_N, ctrl | Qt::AltModifier, "n", ctrl, "n", false},
        {"other key", Qt::Key_M, ctrl, "m", ctrl, "n", false},
        {"return", Qt::Key_Return, none, "\r", none, "\r", true},
        {"return compares Shift", Qt::Key_Return, shift, "\r", none, "\r", false},
        {"escape", Qt::Key_Escape, none, "\x1b", none, "\x1b", true},
        {"escape with Shift in the mask", Qt::Key_Escape, shift, "\x1b", shift, "\x1b", true},
        {"F-key compares Shift", Qt::Key_F5, shift, {}, none, "F5", false},
        {"F-key", Qt::Key_F5, none, {}, none, "F5", true},
        {"empty never matches", Qt::Key_N, none, "n", none, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PTEventMatchesKeyEquivalent(c.key, c.modifiers, c.text, c.mask, c.equivalent), c.matches) << c.name;

    // A key equivalent fires only while the control is enabled and has a single segment; of the
    // three calls only the first sends an action.
    PTToolbarSegmentedControl control;
    control.setSegmentCount(1);
    control.setKeyEquivalent(QStringLiteral("\r"));
    QSignalSpy actions(&control, &PTToolbarSegmentedControl::action);
    EXPECT_TRUE(control.performKeyEquivalent(Qt::Key_Return, none, QStringLiteral("\r")));
    control.setEnabled(false);
    EXPECT_FALSE(control.performKeyEquivalent(Qt::Key_Return, none, QStringLiteral("\r")));
    control.setEnabled(true);
    control.setSegmentCount(2);
    EXPECT_FALSE(control.performKeyEquivalent(Qt::Key_Return, none, QStringLiteral("\r")));
    EXPECT_EQ(actions.count(), 1);

    // Heard at the window when the focused widget passes the key on.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* focus = new QWidget;
    focus->setFocusPolicy(Qt::StrongFocus);
    auto* ok = new PTToolbarSegmentedControl;
    ok->setSegmentCount(1);
    ok->setKeyEquivalent(QStringLiteral("\x1b"));
    layout->addWidget(focus);
    layout->addWidget(ok);
    window.show();
    focus->setFocus();
    QSignalSpy okActions(ok, &PTToolbarSegmentedControl::action);
    // The focused widget does not use Escape, so the key reaches the control through its window
    // and sends one action.
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(okActions.count(), 1);
    // A hidden control is not there to be clicked.
    ok->hide();
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_EQ(okActions.count(), 1);
}

TEST(SegmentedControlTest, PressesClickOrOpenTheMenu)
{
    QWidget window;
    auto* control = new PTToolbarSegmentedControl(&window);
    control->setSegmentCount(2);
    control->setMinWidth(60);
    QMenu* menu = menuWith(&window, {"One", "Two"}, {});
    control->setMenu(menu, 1);
    control->resize(control->sizeHint());
    window.show();
    QSignalSpy actions(control, &PTToolbarSegmentedControl::action);

    const QRectF second = control->rectForSegment(1);
    // A click inside the second segment away from its corner selects it and sends an action
    // without showing the menu.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(int(second.x()) + 5, 5));
    EXPECT_EQ(actions.count(), 1);
    EXPECT_EQ(control->selectedSegment(), 1);
    EXPECT_FALSE(menu->isVisible());

    // The far corner opens the menu at once and sends nothing.
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(int(second.right()) - 3, 17));
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(int(second.right()) - 3, 17));
    EXPECT_EQ(actions.count(), 1);

    // A segment without a menu has no hot spot.
    const QRectF first = control->rectForSegment(0);
    // The same corner in the first segment, which has no menu, is an ordinary click and sends
    // action with index 0.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(int(first.right()) - 3, 17));
    EXPECT_EQ(actions.count(), 2);
    EXPECT_EQ(actions.last().at(0).toInt(), 0);

    // A press held past the style's delay opens the menu too, and its release sends nothing.
    const QPoint middle(int(second.x()) + 5, 5);
    QTest::mousePress(control, Qt::LeftButton, {}, middle);
    // The wait is bounded by pt::test::HangMs so a menu that never opens fails the test instead of
    // hanging it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, pt::test::HangMs));
    menu->close();
    QTest::mouseRelease(control, Qt::LeftButton, {}, middle);
    EXPECT_EQ(actions.count(), 2);
}

TEST(SegmentedControlTest, SegmentLooksFollowSelectionKeyAndHover)
{
    ThemeScope theme(PTAppearanceAqua);
    QWidget window;
    auto* control = new PTToolbarSegmentedControl(&window);
    control->setSegmentCount(2);
    control->setMinWidth(60);
    control->setMenu(menuWith(&window, {"One"}, {}), 1);
    control->setSelectedSegment(0);
    control->resize(control->sizeHint());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, pt::test::HangMs));
    // Hovering segment 1 before the cases is needed for the "hovered with a menu" arrow; hover
    // stays set for every case.
    QTest::mouseMove(control, control->rectForSegment(1).center().toPoint());
    ASSERT_EQ(control->hoverSegment(), 1);

    QWidget other;
    const QColor grey(0xB2, 0xB2, 0xB2);
    struct Case {
        const char* name;
        std::function<void()> state;
        int segment;
        QColor text;
        qreal iconAlpha;
        bool arrow;
    };
    // Cases run in order and each state adds to the last: after "not key" the other window stays
    // active for the rest. Only enabled is reset after each case. An expected text colour of
    // QColor() means the look leaves text colour invalid.
    const Case cases[] = {
        {"selected", [] {}, 0, Qt::white, 1, false},
        {"hovered with a menu", [] {}, 1, QColor(), 1, true},
        {"disabled", [&] { control->setEnabled(false); }, 1, grey, 0.5, true},
        {"disabled accent", [&] { control->setConfirmationStyle(true); control->setEnabled(false); }, 1, grey, 0.5,
         true},
        // A window in the back dims its labels and icons, and the hover arrow goes.
        {"not key", [&] {
             control->setConfirmationStyle(false);
             other.show();
             QApplication::setActiveWindow(&other);
         }, 1, grey, 0.5,
         false},
        {"selected, not key", [] {}, 0, Qt::white, 0.5, false},
        {"accent, not key", [&] { control->setConfirmationStyle(true); }, 1, QColor(), 0.5, false},
        {"disabled, not key", [&] { control->setEnabled(false); }, 1, grey, 0.5, false},
    };
    for (const Case& c : cases) {
        c.state();
        const auto look = control->cell().lookForSegment(*control, c.segment);
        EXPECT_EQ(look.textColor, c.text) << c.name;
        EXPECT_EQ(look.iconAlpha, c.iconAlpha) << c.name;
        // The hover arrow is expected only while the control is key, so every case expecting an
        // arrow also needs the window active.
        EXPECT_EQ(look.drawsArrow, c.arrow && control->isKey()) << c.name;
        control->setEnabled(true);
    }
}

TEST(SegmentedControlTest, IconsAreTintedAndToolbarsGetThePlatformBezel)
{
    ThemeScope theme(PTAppearanceAqua);
    const QImage icon = GalleryPages::papirusActionIcon(QStringLiteral("list-add"));
    PTToolbarSegmentedControl control;
    control.setSegmentCount(1);
    control.setImage(icon, 0);
    const QImage tinted = control.image(0);
    int opaque = 0;
    for (int y = 0; y < tinted.height(); ++y) {
        for (int x = 0; x < tinted.width(); ++x) {
            const QColor pixel = tinted.pixelColor(x, y);
            // Tinting keeps each pixel's alpha and recolours only; the check spans the whole
            // image, so the tinted image must have the icon's size.
            EXPECT_EQ(pixel.alpha(), icon.pixelColor(x, y).alpha());
            // Only mostly opaque pixels are compared with the tint, and only red and blue, each
            // within 2.
            if (pixel.alpha() > 0x80) {
                ++opaque;
                const QColor tint = PTStyles::toolbarIconTemplateColor();
                EXPECT_NEAR(pixel.red(), tint.red(), 2);
                EXPECT_NEAR(pixel.blue(), tint.blue(), 2);
            }
        }
    }
    // At least one opaque pixel must exist, or the tint checks above would pass on an empty icon.
    EXPECT_GT(opaque, 0);

    QToolBar toolbar;
    auto* inBar = new PTToolbarSegmentedControl;
    toolbar.addWidget(inBar);
    // A control added to a QToolBar counts as in the title bar; a free-standing one does not.
    EXPECT_TRUE(inBar->isInTitleBar());
    EXPECT_FALSE(control.isInTitleBar());
}

TEST(StyledLabelTest, LongLabelsAreCutInTheMiddleAcrossRuns)
{
    PTStyledLabel label;
    label.append(QStringLiteral("Export everything"), PTStyles::systemFont(12), Qt::black);
    label.append(QStringLiteral(" \u27E9 "), PTStyles::systemFont(11), Qt::gray);
    label.append(QStringLiteral("at every size"), PTStyles::systemFont(12), Qt::gray);
    // Fitting to its own width leaves the label unchanged, while half the width cuts it in the
    // middle, keeping the first run's start and the last run's end around "...".
    EXPECT_EQ(label.fittedTo(label.width()).string(), label.string());
    const PTStyledLabel cut = label.fittedTo(label.width() / 2);
    EXPECT_LE(cut.width(), label.width() / 2);
    EXPECT_TRUE(cut.string().startsWith(QStringLiteral("Export")));
    EXPECT_TRUE(cut.string().endsWith(QStringLiteral("size")));
    EXPECT_TRUE(cut.string().contains(QStringLiteral("...")));
    // The tail keeps its run's colour.
    EXPECT_EQ(cut.runs().back().color, QColor(Qt::gray));
    // A width of 2 leaves no room even for the ellipsis, so the fitted label is empty.
    EXPECT_TRUE(label.fittedTo(2).isEmpty());

    // A segment squeezed below nothing (a window narrower than its controls) draws nothing, and returns.
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (qreal width : {0.0, -2.0})
        label.draw(painter, 0, 15, width, Qt::black);
    // An empty label with a negative width must also return without drawing.
    PTStyledLabel().draw(painter, 0, 15, -2, Qt::black);
    painter.end();
    EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::white));
}

// Cut at the end, a line keeps its start whole and ends in "...".
TEST(StyledLabelTest, CutAtTheEndKeepsTheStart)
{
    PTStyledLabel label;
    label.append(QStringLiteral("Open in"), PTStyles::systemFont(12), Qt::black);
    label.append(QStringLiteral(" \u27E9 "), PTStyles::systemFont(11), Qt::gray);
    label.append(QStringLiteral("Image Viewer (colour depth=q16)"), PTStyles::systemFont(12), Qt::gray);
    // Eliding on the right keeps the first two runs and the start of the third whole, then ends in
    // "...".
    const PTStyledLabel cut = label.fittedTo(label.width() * 0.7, Qt::ElideRight);
    EXPECT_LE(cut.width(), label.width() * 0.7);
    EXPECT_TRUE(cut.string().startsWith(QStringLiteral("Open in \u27E9 Image"))) << cut.string().toStdString();
    EXPECT_TRUE(cut.string().endsWith(QStringLiteral("..."))) << cut.string().toStdString();
    EXPECT_EQ(label.fittedTo(label.width(), Qt::ElideRight).string(), label.string());
}

// A segment squeezed below nothing (a negative width) draws nothing, rather than cutting the label forever.
TEST(StyledLabelTest, NoRoomDrawsNothing)
{
    PTStyledLabel label;
    label.append(QStringLiteral("Add"), PTStyles::systemFont(12), Qt::black);
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Zero and negative widths, including a width far below zero, all leave the image white.
    for (qreal width : {0.0, -1.0, -30.0})
        label.draw(painter, 2, 15, width, Qt::black);
    painter.end();
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::white));
}

} // namespace

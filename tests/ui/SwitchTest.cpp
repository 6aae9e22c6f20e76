/*
 * Tests the switch control: a click or a keypress flips it, and a drag decides by the half of the
 * track where it ends. The tests also check the knob's rectangle at rest and while pressed, and
 * that accessibility actions work only while the switch is enabled. userToggled is counted for
 * user actions and for toggle(), but not for setChecked. The kit's switch subclass is also tested
 * for writing to a bound defaults key only on a change, and for taking its tint and stroke colours
 * from the current theme's palette.
 */
#include "ui/controls/ITSwitch.h"
#include "ui/controls/PTSwitchControl.h"
#include "ui/theme/PTStyles.h"

#include "platform/runtime/Defaults.h"

#include "ThemeScope.h"
#include "TestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A shown 40 x 22 switch.
struct SwitchFixture {
    // The switch is shown so that mouse and key events sent by QTest reach it.
    SwitchFixture()
    {
        control.resize(40, 22);
        control.show();
    }
    ITSwitch control;
    // The spy counts only userToggled, so programmatic setChecked calls leave it unchanged while
    // clicks, keys and toggle() add to it.
    QSignalSpy toggles{&control, &ITSwitch::userToggled};
};

TEST(SwitchTest, AClickFlipsAndSignalsOnce)
{
    SwitchFixture f;
    // x 5 lies in the left half of the 40 wide track; a click flips the switch wherever it lands.
    QTest::mouseClick(&f.control, Qt::LeftButton, {}, QPoint(5, 11));
    EXPECT_TRUE(f.control.isChecked());
    ASSERT_EQ(f.toggles.count(), 1);
    EXPECT_TRUE(f.toggles.first().at(0).toBool());
    f.control.setChecked(false);
    EXPECT_EQ(f.toggles.count(), 1);
    f.control.toggle();
    EXPECT_TRUE(f.control.isChecked());
    EXPECT_EQ(f.toggles.count(), 2);
}

TEST(SwitchTest, DragsDecideByTheHalfTheyEndIn)
{
    struct Case {
        const char* name;
        bool checked;
        int endX;
        bool expected;
        int userToggles;
    };
    // Every drag presses at x 5; the result depends only on which half of the 40 wide track the
    // pointer ends in, with 8 and 4 on the left and 30 and 35 on the right. A toggle is counted
    // only when the state actually changes.
    const Case cases[] = {
        {"off, ends left", false, 8, false, 0},
        {"off, ends right", false, 30, true, 1},
        {"on, ends right", true, 35, true, 0},
        {"on, ends left", true, 4, false, 1},
    };
    for (const Case& c : cases) {
        SwitchFixture f;
        f.control.setChecked(c.checked);
        QTest::mousePress(&f.control, Qt::LeftButton, {}, QPoint(5, 11));
        // The move is built by hand so that it carries the left button as held, which is what
        // marks it as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(c.endX, 11), f.control.mapToGlobal(QPointF(c.endX, 11)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&f.control, &move);
        EXPECT_TRUE(f.control.hasDragged()) << c.name;
        EXPECT_EQ(f.control.isDraggingTowardsOn(), c.expected) << c.name;
        QTest::mouseRelease(&f.control, Qt::LeftButton, {}, QPoint(c.endX, 11));
        EXPECT_EQ(f.control.isChecked(), c.expected) << c.name;
        EXPECT_EQ(f.toggles.count(), c.userToggles) << c.name;
        // Releasing the button clears both pieces of drag state, so the next press starts fresh.
        EXPECT_FALSE(f.control.hasDragged()) << c.name;
        EXPECT_FALSE(f.control.isDraggingTowardsOn()) << c.name;
    }
}

TEST(SwitchTest, KnobRectanglesOnA40By22Track)
{
    // The knob spans the 38 pixels left after a 1 pixel border on each side: 38 / 1.618 ≈ 23.49
    // wide at rest and 38 / 1.38 ≈ 27.54 wide while pressed. When on, the knob sits at x = 40 -
    // width - 1, for example 40 - 23.49 - 1 ≈ 15.51.
    const qreal rest = 38 / 1.6180340051651;
    const qreal pressed = 38 / 1.38;
    struct Case {
        bool checked;
        bool pressed;
        QRectF knob;
    };
    const Case cases[] = {
        {false, false, QRectF(1, 1, rest, 20)},
        {true, false, QRectF(40 - rest - 1, 1, rest, 20)},
        {false, true, QRectF(1, 1, pressed, 20)},
        {true, true, QRectF(40 - pressed - 1, 1, pressed, 20)},
    };
    for (const Case& c : cases) {
        SwitchFixture f;
        f.control.setChecked(c.checked);
        if (c.pressed)
            QTest::mousePress(&f.control, Qt::LeftButton, {}, QPoint(20, 11));
        const QRectF knob = f.control.rectForKnob();
        EXPECT_NEAR(knob.x(), c.knob.x(), 1e-9);
        EXPECT_NEAR(knob.width(), c.knob.width(), 1e-9);
        EXPECT_EQ(knob.height(), 20);
        EXPECT_EQ(knob.y(), 1);
    }
}

TEST(SwitchTest, KeysAndAccessibilityChangeAnEnabledSwitchOnly)
{
    SwitchFixture f;
    f.control.setFocus();
    QTest::keyClick(&f.control, Qt::Key_Space);
    EXPECT_TRUE(f.control.isChecked());
    // Right on a switch that is already on changes nothing and sends no signal; Left turns it off.
    // That is why the count is 2, not 3.
    QTest::keyClick(&f.control, Qt::Key_Right);
    QTest::keyClick(&f.control, Qt::Key_Left);
    EXPECT_FALSE(f.control.isChecked());
    EXPECT_EQ(f.toggles.count(), 2);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&f.control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    // The press is an animated click: it lands a moment later.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The accessible press lands later, so the test waits for it instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.control.isChecked(); }, pt::test::HangMs));
    EXPECT_EQ(f.toggles.count(), 3);

    // While disabled, the accessible press, the space key and the click must all be ignored,
    // leaving the switch on and the count at 3.
    f.control.setEnabled(false);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&f.control, &space);
    QTest::mouseClick(&f.control, Qt::LeftButton, {}, QPoint(5, 11));
    // An accepted press would land on a tenth of a second's timer.
    ASSERT_TRUE(pt::test::runMainQueuePast(300));
    EXPECT_TRUE(f.control.isChecked());
    EXPECT_EQ(f.toggles.count(), 3);
    // Code can still set the value of a disabled switch; only user input is blocked.
    f.control.setChecked(false);
    EXPECT_FALSE(f.control.isChecked());
}

TEST(SwitchTest, BindingWritesOnlyChanges)
{
    pt::Defaults& defaults = pt::Defaults::standard();
    // The key is stored as true before binding, so binding reads it into the control.
    defaults.set(QStringLiteral("ShowsGrid"), true);
    PTSwitchControl control;
    defaults.bindBool(&control, "checked", QStringLiteral("ShowsGrid"));
    EXPECT_TRUE(control.isChecked());
    QSignalSpy writes(&defaults, &pt::Defaults::changed);
    // Setting the value the control already holds must not write, so no changed signal is sent.
    control.setChecked(true);
    EXPECT_EQ(writes.count(), 0);
    control.resize(40, 22);
    control.show();
    // The click flips the switch to false, which writes the key exactly once.
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(5, 11));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("ShowsGrid")));
    EXPECT_EQ(writes.count(), 1);
    defaults.remove(QStringLiteral("ShowsGrid"));
}

TEST(SwitchTest, TheKitSwitchTakesThePaletteColours)
{
    // The theme scope sets the dark appearance for this test; after switching to Aqua, the kit
    // switch's stroke colour still matches the palette's current value. A plain ITSwitch has no
    // stroke colour at all.
    ThemeScope theme(PTAppearanceDark);
    PTSwitchControl control;
    EXPECT_EQ(control.tintColor(), PTStyles::defaultBlue());
    EXPECT_EQ(control.strokeColor(), PTStyles::defaultControlFieldStrokeColor());
    ThemeScope::set(PTAppearanceAqua);
    EXPECT_EQ(control.strokeColor(), PTStyles::defaultControlFieldStrokeColor());
    EXPECT_FALSE(ITSwitch().strokeColor().isValid());
}

} // namespace

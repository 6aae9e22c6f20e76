/*
 * Checks the grid options controller against a settings file private to each test: static size
 * stepping through the defaults, a view whose controls mirror and write those defaults, and a
 * popover that hosts the controls. SetUp points the shared Defaults at a file in a fresh temporary
 * directory before the controller registers its defaults, so no test sees values written by
 * another.
 */
#include "TestSupport.h"

#include "browser/controller/PTGridViewOptionsController.h"
#include "platform/runtime/Defaults.h"
#include "ui/controls/PTSwitchControl.h"
#include "ui/controls/PTToolbarSegmentedControl.h"
#include "ui/theme/PTStyles.h"

#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Options = PTGridViewOptionsController;

class GridViewOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pt::Defaults::useStorageFile(dir.filePath("settings.ini"));
        Options::registerDefaults();
    }
    pt::Defaults& defaults() { return pt::Defaults::standard(); }

    // Created with the fixture and, by QTemporaryDir's default, deleted with it, taking the
    // settings file along.
    QTemporaryDir dir;
};

// Plain steps are 20 and Shift makes them 5 whatever else is held, so 60 down with Shift and
// Control gives 55. Results stay within 16 to 256: 250 up gives 256 rather than 270, 20 down gives
// 16, and 300 down gives 256 rather than 280.
TEST_F(GridViewOptionsTest, ClassStepsAreTwentyOrFiveWithShiftWithinLimits)
{
    const struct {
        double from;
        bool increase;
        Qt::KeyboardModifiers modifiers;
        double to;
    } cases[] = {
        {60, true, Qt::NoModifier, 80},     {60, true, Qt::ShiftModifier, 65},
        {60, false, Qt::NoModifier, 40},    {60, false, Qt::ShiftModifier | Qt::ControlModifier, 55},
        {250, true, Qt::NoModifier, 256},   {20, false, Qt::NoModifier, 16},
        {256, true, Qt::ShiftModifier, 256}, {300, false, Qt::NoModifier, 256},
    };
    for (const auto& c : cases) {
        Options::setDefaultSize(float(c.from));
        if (c.increase)
            Options::increaseSizeStatically(c.modifiers);
        else
            Options::decreaseSizeStatically(c.modifiers);
        // The start and the direction in the message tell which row of the table failed.
        EXPECT_EQ(Options::currentValue(), float(c.to)) << c.from << (c.increase ? " up" : " down");
    }
}

TEST_F(GridViewOptionsTest, TheViewFollowsAndWritesTheDefaults)
{
    Options::setDefaultSize(100);
    Options options;
    // A new view reads the size already stored.
    EXPECT_EQ(options.slider()->value(), 100);
    options.increaseSize(); // the view's step is always 5
    EXPECT_EQ(Options::currentValue(), 105.f);
    // Writing the default while the view exists moves its slider, and the view's step of 5 from
    // 254 is held at 256.
    Options::setDefaultSize(254);
    EXPECT_EQ(options.slider()->value(), 254);
    options.increaseSize();
    EXPECT_EQ(Options::currentValue(), 256.f);
    // Moving the slider writes the size back to the defaults.
    options.slider()->setValue(40);
    EXPECT_EQ(Options::currentValue(), 40.f);

    EXPECT_TRUE(options.showGridControl()->isChecked());
    EXPECT_TRUE(options.showLabelsControl()->isChecked());
    // Both switches start on and follow later changes to their keys; a click on one writes the
    // opposite value.
    defaults().set(Options::ShowLabelsKey, false);
    EXPECT_FALSE(options.showLabelsControl()->isChecked());
    QTest::mouseClick(options.showGridControl(), Qt::LeftButton);
    EXPECT_FALSE(defaults().boolForKey(Options::ShowGridKey));

    EXPECT_EQ(options.gridModeControl()->selectedSegment(), 0);
    // Choosing the second segment stores dark mode as enabled, and the control shows the stored
    // choice.
    options.setGridModeFromSender(1);
    EXPECT_TRUE(defaults().boolForKey(Options::DarkModeEnabledKey));
    EXPECT_EQ(options.gridModeControl()->selectedSegment(), 1);
    defaults().remove(Options::DarkModeEnabledKey); // the theme changed: the grid follows it again
    EXPECT_EQ(options.gridModeControl()->selectedSegment(), 0);
}

// The options in a popover under an anchor, then closed: the delegate hears of it and the options stay.
TEST_F(GridViewOptionsTest, PopoverShowsTheOptionsOnceAndGivesThemBack)
{
    Options::setDefaultSize(128);
    QWidget window;
    window.resize(300, 60);
    auto* anchor = new QWidget(&window);
    anchor->setGeometry(120, 10, 60, 24);
    window.show();
    Options options;
    int closed = 0;
    // No delegate is set at first. Calling the one read back must reach this test's lambda, after
    // which the counter is reset so that only the close counts.
    EXPECT_FALSE(options.delegate());
    options.setDelegate([&] { ++closed; });
    ASSERT_TRUE(options.delegate());
    options.delegate()();
    ASSERT_EQ(closed, 1) << "the delegate read back is not the one set";
    closed = 0;
    options.showPopoverRelativeToView(anchor, Qt::BottomEdge);
    PTPopover* popover = options.popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    // Showing again while open reuses the same popover rather than making a second one.
    options.showPopoverRelativeToView(anchor, Qt::BottomEdge);
    EXPECT_EQ(options.popover(), popover);

    const QImage shot = popover->grab().toImage();
    ASSERT_TRUE(pt::test::writeScreenshot(shot, QStringLiteral("grid-options-popover")));
    const qreal ratio = shot.devicePixelRatio();
    // Points are scaled by the image's device pixel ratio, so at ratio 2 the point (x, 6) reads
    // the pixel in row 12.
    const auto at = [&](QPoint point) { return shot.pixelColor(int(point.x() * ratio), int(point.y() * ratio)); };
    // The panel colour between the rows, the slider and the switches laid out inside it.
    EXPECT_EQ(at(QPoint(popover->width() / 2, 6)), PTStyles::sidebarBackgroundColor());
    // Each control must lie wholly inside the popover and carry an accessible name.
    for (QWidget* control : {static_cast<QWidget*>(options.slider()), static_cast<QWidget*>(options.gridModeControl()),
                             static_cast<QWidget*>(options.showGridControl()),
                             static_cast<QWidget*>(options.showLabelsControl())}) {
        const QRect area(control->mapTo(popover, QPoint(0, 0)), control->size());
        EXPECT_TRUE(popover->rect().contains(area)) << control->accessibleName().toStdString();
        EXPECT_FALSE(control->accessibleName().isEmpty());
    }
    EXPECT_LT(options.slider()->mapTo(popover, QPoint(0, 0)).y(), options.showGridControl()->mapTo(popover, QPoint(0, 0)).y());

    // Closing calls the delegate once, drops the popover and takes the options out of it; after
    // queued work runs, the slider still shows the stored 128.
    popover->close();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(options.popover(), nullptr);
    EXPECT_EQ(options.parentWidget(), nullptr);
    ASSERT_TRUE(pt::test::drainMainQueue());
    EXPECT_EQ(options.slider()->value(), 128);
}

} // namespace

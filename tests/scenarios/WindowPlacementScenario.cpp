#include "ScenarioTest.h"

#include "app/PTWindow.h"

#include <QScreen>

namespace {

using WindowPlacementScenario = ScenarioTest;

// On a screen smaller than the main window is made for, the window opens wholly on it: nothing of it, its bottom
// least of all, out of reach.
TEST_F(WindowPlacementScenario, TheMainWindowOpensWhollyOnASmallScreen)
{
    ASSERT_NE(window()->screen(), nullptr);
    const QRect available = window()->screen()->availableGeometry();
    ASSERT_TRUE(available.width() < 1100 || available.height() < 700)
        << "the test screen is not smaller than the window: " << available.width() << "x" << available.height();
    // The desktop tells the frame once the window is exposed; the window settles a moment after.
    waitFor([&] { return available.contains(window()->frameGeometry()); }, 2000);
    const QRect frame = window()->frameGeometry();
    EXPECT_TRUE(available.contains(frame))
        << "the window at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " on a screen of " << available.width() << "x" << available.height();
}

} // namespace

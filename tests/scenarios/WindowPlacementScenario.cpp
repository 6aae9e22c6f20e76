#include "ScenarioTest.h"

#include "app/PTAppController.h"
#include "app/PTWindow.h"
#include "platform/runtime/Defaults.h"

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
    QRect frame;
    EXPECT_TRUE(waitFor([&] { return available.contains(frame = window()->frameGeometry()); }))
        << "the window at " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " on a screen of " << available.width() << "x" << available.height();
}

// The user resizes and moves the window, as its frame lets them: what is kept for the next launch gives a window
// that frame.
TEST_F(WindowPlacementScenario, TheFrameTheUserLeavesIsKept)
{
    ASSERT_TRUE(waitFor([&] { return window()->isVisible(); }));
    const QRect frame(QPoint(20, 40), QSize(760, 500));
    ASSERT_TRUE(window()->screen()->availableGeometry().contains(frame));
    window()->setGeometry(frame);
    ASSERT_TRUE(waitFor([&] { return window()->geometry() == frame; }))
        << window()->geometry().x() << "," << window()->geometry().y() << " " << window()->width() << "x"
        << window()->height() << ", at least " << window()->minimumSizeHint().width() << "x"
        << window()->minimumSizeHint().height() << " on " << window()->screen()->availableGeometry().width() << "x"
        << window()->screen()->availableGeometry().height();
    QWidget nextLaunch;
    ASSERT_TRUE(nextLaunch.restoreGeometry(
        pt::Defaults::standard().objectForKey(PTAppController::WindowFrameKey).toByteArray()))
        << "nothing kept";
    EXPECT_EQ(nextLaunch.geometry(), frame);
}

// A launch after one where the user left the window smaller and elsewhere opens it with that size, in that place.
class WindowFrameKeptScenario : public ScenarioTest {
protected:
    const QRect left{QPoint(20, 40), QSize(760, 500)};
    void beforeLaunch() override
    {
        QWidget lastLaunch;
        lastLaunch.setGeometry(left);
        pt::Defaults::standard().set(PTAppController::WindowFrameKey, lastLaunch.saveGeometry());
    }
};

TEST_F(WindowFrameKeptScenario, TheWindowOpensAsTheUserLeftIt)
{
    EXPECT_TRUE(waitFor([&] { return window()->geometry() == left; }));
    EXPECT_EQ(window()->geometry(), left);
}

} // namespace

// The title band of a sheet's window on a real X server with a window manager: the probe (a Qt client on the xcb
// platform) holds the window; the test moves the pointer and reads the window and the window manager through a
// connection of its own, as the desktop does.
#include "DesktopWindows.h"
#include "ProbeProcess.h"
#include "TestSupport.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::string text(const std::optional<QPoint>& point)
{
    return point ? std::to_string(point->x()) + ' ' + std::to_string(point->y()) : std::string("not shown");
}

} // namespace

// A click on the title band of the finished backup's window leaves the window where it is and the pointer and keys
// free: the button was let go before the window manager could take a move over, which would then wait for a release
// that never comes. So does a click whose pointer slips a pixel before the release. A drag from there moves the
// window.
TEST(SheetTitleBandOnADesktopTest, AClickLeavesTheWindowWhereItIsAndADragMovesIt)
{
    pt::test::XvfbDisplay server(QSize(1024, 768));
    ASSERT_FALSE(server.display().isEmpty()) << "no Xvfb came up (scripts/install-deps installs it)";
    ASSERT_TRUE(server.startWindowManager()) << "no window manager came up (scripts/install-deps installs openbox)";
    pt::test::ProbeProcess probe(QStringLiteral(PICTERN_TITLE_BAND_PROBE), server.display());
    ASSERT_EQ(probe.answer(), "ready");
    pt::test::DesktopWindows desktop(server.display());
    ASSERT_TRUE(desktop.connected());
    const std::string id = probe.answer("show");
    ASSERT_FALSE(id.empty());
    const auto window = xcb_window_t(std::stoul(id));
    ASSERT_TRUE(desktop.waitForWindowManager()) << "the window manager does not answer";
    const std::optional<QPoint> placed = desktop.placeOf(window);
    ASSERT_TRUE(placed) << "never shown";
    ASSERT_NE(*placed, QPoint()) << "at the screen's corner the band's coordinates are the screen's";

    ASSERT_EQ(probe.answer("click"), "clicked");
    ASSERT_TRUE(desktop.waitForWindowManager()) << "the window manager does not answer";
    EXPECT_FALSE(desktop.pointerIsTaken()) << "the click started a move";
    desktop.pointTo(*placed + QPoint(200, 150));
    ASSERT_TRUE(desktop.waitForWindowManager()) << "the window manager does not answer";
    EXPECT_EQ(text(desktop.placeOf(window)), text(placed)) << "the window follows the pointer after a click";

    ASSERT_EQ(probe.answer("jitter"), "jittered");
    ASSERT_TRUE(desktop.waitForWindowManager()) << "the window manager does not answer";
    EXPECT_FALSE(desktop.pointerIsTaken()) << "a click that slipped a pixel started a move";
    desktop.pointTo(*placed + QPoint(120, 90));
    ASSERT_TRUE(desktop.waitForWindowManager()) << "the window manager does not answer";
    EXPECT_EQ(text(desktop.placeOf(window)), text(placed)) << "the window follows the pointer after a slipped click";

    ASSERT_EQ(probe.answer("drag 30"), "dragged");
    ASSERT_TRUE(desktop.waitForWindowManager()) << "the window manager does not answer";
    desktop.pointTo(*placed + QPoint(40, 60));
    ASSERT_TRUE(desktop.waitForWindowManager()) << "the window manager does not answer";
    EXPECT_NE(text(desktop.placeOf(window)), text(placed)) << "the drag did not move the window";
}

// The window a drag hides, on a real X server with a window manager: the probe (a Qt client on the xcb platform)
// holds the window; the test reads and moves it through a connection of its own, as the desktop does.
#include "ProbeProcess.h"
#include "XvfbDisplay.h"

#include <QDeadlineTimer>
#include <QPoint>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

// The desktop's view of a window: where its client area is on the screen, and moving it as a user's drag of its
// title bar does (the window manager moves the frame; the program did not ask).
class Desktop {
public:
    explicit Desktop(const QString& display)
        : connection_(xcb_connect(display.toLatin1().constData(), nullptr), xcb_disconnect)
    {
        if (!xcb_connection_has_error(connection_.get()))
            root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
    }
    bool connected() const { return root_ != XCB_NONE; }

    // Where the window shows; nothing while it is not on the screen.
    std::optional<QPoint> placeOf(xcb_window_t window)
    {
        xcb_connection_t* c = connection_.get();
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), std::free);
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return std::nullopt;
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root_, 0, 0), nullptr), std::free);
        if (!at)
            return std::nullopt;
        return QPoint(at->dst_x, at->dst_y);
    }

    void move(xcb_window_t window, const QPoint& to)
    {
        const uint32_t values[] = {uint32_t(to.x()), uint32_t(to.y())};
        xcb_configure_window(connection_.get(), window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(connection_.get());
    }

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    xcb_window_t root_ = XCB_NONE;
};

bool eventually(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

std::string text(const QPoint& point)
{
    return std::to_string(point.x()) + ' ' + std::to_string(point.y());
}

} // namespace

// The user moved the window after the desktop placed it, then dragged icons out of it with "Hide Window While
// Dragging": it comes back where the drag found it, not where the desktop would place a new window.
TEST(DraggingOnADesktopTest, TheHiddenWindowComesBackWhereTheDragFoundIt)
{
    pt::test::XvfbDisplay server(QSize(1024, 768));
    ASSERT_FALSE(server.display().isEmpty()) << "no Xvfb came up (scripts/install-deps installs it)";
    ASSERT_TRUE(server.startWindowManager()) << "no window manager came up (scripts/install-deps installs openbox)";
    QTemporaryDir settings;
    pt::test::ProbeProcess probe(QStringLiteral(PICTERN_DRAG_HIDE_PROBE), server.display(),
                                 {settings.filePath(QStringLiteral("settings.ini"))});
    ASSERT_EQ(probe.answer(), "ready");
    Desktop desktop(server.display());
    ASSERT_TRUE(desktop.connected());
    const std::string id = probe.answer("show");
    ASSERT_FALSE(id.empty());
    const auto window = xcb_window_t(std::stoul(id));

    std::optional<QPoint> at;
    ASSERT_TRUE(eventually([&] { return (at = desktop.placeOf(window)).has_value(); })) << "never shown";
    const QPoint placed = *at;
    desktop.move(window, QPoint(placed.x() < 400 ? 600 : 100, placed.y() < 300 ? 450 : 100));
    ASSERT_TRUE(eventually([&] { return (at = desktop.placeOf(window)) && *at != placed; })) << "never moved";
    const QPoint moved = *at;
    ASSERT_TRUE(eventually([&] { return probe.answer("where") == text(moved); })) << "the toolkit never heard of it";

    ASSERT_EQ(probe.answer("drag"), "ended");
    ASSERT_TRUE(eventually([&] { return (at = desktop.placeOf(window)).has_value(); })) << "never shown again";
    EXPECT_EQ(text(*at), text(moved)) << "placed first at " << text(placed);
}

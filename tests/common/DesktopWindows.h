#pragma once

#include <QPoint>
#include <QString>

#include <xcb/xcb.h>

#include <memory>
#include <optional>

namespace pt::test {

// The desktop's view of an X server's windows, through a connection of its own: where a window shows, moving it as
// a user's drag of its title bar does, finding a shown window by its title and closing it as its close button does.
class DesktopWindows {
public:
    explicit DesktopWindows(const QString& display);
    bool connected() const { return root_ != XCB_NONE; }

    // Where the window shows; nothing while it is not on the screen.
    std::optional<QPoint> placeOf(xcb_window_t window);
    // The window manager moves the frame; the program did not ask.
    void move(xcb_window_t window, const QPoint& to);
    // A window on the screen with that title, a top-level one or one a window manager has framed; none otherwise.
    xcb_window_t shownWindow(const QString& title);
    // Asks the window's program to close it (WM_DELETE_WINDOW).
    void close(xcb_window_t window);

private:
    xcb_atom_t atom(const char* name);
    bool isViewable(xcb_window_t window);
    QString titleOf(xcb_window_t window);

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    xcb_window_t root_ = XCB_NONE;
};

} // namespace pt::test

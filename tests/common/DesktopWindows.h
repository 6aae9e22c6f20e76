#pragma once

#include <QPoint>
#include <QString>

#include <xcb/xcb.h>

#include <memory>
#include <optional>

namespace pt::test {

// The desktop's view of an X server's windows, through a connection of its own: where a window shows, moving it as
// a user's drag of its title bar does, finding a shown window by its title and closing it as its close button does,
// moving the pointer, and whether the window manager holds the pointer (as it does while it moves a window).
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
    // Moves the pointer there, as the user's hand does, with no button held.
    void pointTo(const QPoint& at);
    // Whether some program (the window manager, moving a window) has taken the pointer for itself.
    bool pointerIsTaken();
    // Waits until the window manager has handled everything the X server had for it before this call; false when
    // it did not answer before the wait was taken for a hang.
    bool waitForWindowManager();

private:
    xcb_atom_t atom(const char* name);
    bool isViewable(xcb_window_t window);
    QString titleOf(xcb_window_t window);

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    xcb_window_t root_ = XCB_NONE;
    // An unmapped window of this connection whose frame extents the window manager is asked for.
    xcb_window_t asker_ = XCB_NONE;
};

} // namespace pt::test

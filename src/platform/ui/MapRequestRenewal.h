#pragma once

#include <QObject>

#include <cstdint>

class QWindow;
struct xcb_connection_t;

namespace pt {

// On X11 a window is shown by a map request that the window manager carries out. A manager that takes over the
// screen while a window is being shown (one started beside Pictern at login) has been seen to keep that request in
// a queue of its own and act on it only once some other event reaches it: on an idle desktop the window never
// appears, and a launch that waits on it (the first launch's welcome window) waits for good. Nothing tells a client
// that its request is held, so a top-level window that is shown and still withdrawn (unmapped, and given no state by
// a window manager) asks to be mapped again, at growing intervals, until a manager takes it or it is hidden. A
// window the manager has taken, shown or iconified, is never asked for again.
class MapRequestRenewal : public QObject {
public:
    // Watches the application's top-level windows from now on; does nothing off X11. Once, on the main thread.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MapRequestRenewal(xcb_connection_t* connection, QObject* parent);
    void renewLater(QWindow* window, int milliseconds);
    void renew(QWindow* window, int milliseconds);
    bool isWithdrawn(const QWindow* window) const;

    xcb_connection_t* connection_;
    std::uint32_t wmState_;
};

} // namespace pt

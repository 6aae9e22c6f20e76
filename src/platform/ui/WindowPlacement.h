#pragma once

#include <QRect>

class QWidget;

namespace pt {

// Keeps top-level windows wholly on a screen. A window too large for a small screen, a frame the desktop placed
// too low, or a frame kept from a screen that has gone would otherwise open partly out of reach: the window is
// moved, and shrunk where it must be, into the available area of its screen (the one under its middle).
class WindowPlacement {
public:
    // The frame moved into the area, its size first bounded to the area's. An empty area leaves it as it is.
    static QRect constrained(const QRect& frame, const QRect& available);
    // Fits the window's frame (with the desktop's decorations once they are known) on its screen. A window the
    // desktop has yet to place keeps the place it will be given, and Wayland lets no client place its windows: there
    // only the size is fitted.
    static void fit(QWidget* window);
    // Fits and shows the window, and fits it again once it is first exposed: only then does the desktop tell how
    // large its frame is and where it put it.
    static void show(QWidget* window);
};

} // namespace pt

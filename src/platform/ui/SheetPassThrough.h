#pragma once

class QWidget;

namespace pt {

// What of a window gets through its sheets. Qt drops a desktop's close asked of a window that a modal one blocks,
// and every click on it, so the window's close button and its menu bar would do nothing, then or later. A window
// handed here hears that close all the same, as a close event it may refuse (the main window's close is a quit),
// and a click on its menu bar opens that menu, whose items say themselves whether they can run now; while a modal
// run is up (an alert awaiting its answer), both are still held back. Any window that a sheet or an alert blocks
// never keeps the keys, which it would drop: once the desktop makes it active, the window that blocks it has them,
// a key the desktop still gives it (typed ahead, or before the window manager moved the focus) goes to that window,
// and a click on it rings that window's bell. Main thread.
class SheetPassThrough {
public:
    static void letThrough(QWidget* window);
};

} // namespace pt

#pragma once

#include <QKeySequence>

class QAction;
class QWidget;

// The quit key on the application's other windows: the main menu's Quit answers it only in the main window, and the
// welcome window of a launch shows before there is one.
namespace PTQuitShortcut {

// Ctrl+Q on every platform theme; the standard key is empty in some (offscreen among them).
QKeySequence key();
// Adds the key to the window; it asks the application's delegate to quit, as the main menu's Quit does.
void addTo(QWidget* window);
// Adds the key to a modal window for its owner to quit once the window has been answered, rather than lose it: typed
// before the window came, the key reaches a window the modal one now blocks, and typed in it, no menu. The action is
// triggered in either case.
QAction* addKeptTo(QWidget* modal);

} // namespace PTQuitShortcut

#pragma once

#include <functional>

class QWidget;

namespace pt {

// Sheets: windows attached to another window, modal to it alone. A sheet sits under the top edge of its parent,
// centred, and follows it when the parent moves or resizes (on Wayland the compositor places it). A window has
// at most one sheet at a time: a sheet asked for on a window that shows one already waits its turn, and comes up
// when the window's sheets have all ended. While an alert awaits its answer (a modal run), every sheet asked for,
// or coming back, waits until it has been answered: shown after it, a sheet would block it. A sheet can carry a sheet of its own, which takes its place: the sheet
// beneath is hidden, keeping its state, until the one on it ends. When the window's last sheet ends, the keys go
// back to the widget of the window that had them.
class SheetHost {
public:
    using Completion = std::function<void(int code)>;

    // Attaches and shows the sheet on the parent: on the deepest sheet when the parent is a sheet, after the
    // window's sheets when it is a window that shows one. The completion runs once, with the code given to end(),
    // or with 0 (cancelled) when the window goes first.
    static void begin(QWidget* parent, QWidget* sheet, Completion completion = {});
    // Attaches and shows the sheet at once on the deepest sheet of the parent's window (once the alert up has been
    // answered, before the sheets waiting their turn): for the progress and the outcome of work going on now, which
    // the sheet up may be waiting for.
    static void beginOnTop(QWidget* parent, QWidget* sheet, Completion completion = {});
    // Hides and detaches the sheet (or takes it from its turn), then calls its completion. Sheets it carries stay,
    // on what it was attached to. False, doing nothing, when the sheet is neither attached nor waiting.
    static bool end(QWidget* sheet, int code);
    // The sheet attached to the window, or null.
    static QWidget* attachedSheet(const QWidget* window);
    // The window a sheet is attached to, or null.
    static QWidget* parentOfSheet(const QWidget* sheet);
    // Moves the sheet to its place under the parent's top edge.
    static void place(QWidget* parent, QWidget* sheet);
};

} // namespace pt

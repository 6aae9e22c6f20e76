#pragma once

#include <QByteArray>
#include <QString>

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <optional>

namespace pt::test {

// Another program on an X display, on a connection of its own: a window that asks for selections as a pasting
// program does (data sent in parts, INCR, taken part by part), and takes them.
class SelectionPeer {
public:
    explicit SelectionPeer(const QString& display);
    bool connected() const { return window_ != XCB_NONE; }
    xcb_atom_t clipboard() const { return clipboard_; }
    xcb_window_t window() const { return window_; }

    xcb_atom_t atom(const char* name);
    // The server's clock now, read as X clients read it: from the notice of a change to our own window.
    std::optional<uint32_t> serverTime();
    // Asks the selection's owner for the target, as of the time, and returns at once. An answer come and not yet
    // taken stays the one taken next, as a toolkit takes the first answer to come after its latest ask.
    void ask(xcb_atom_t selection, xcb_atom_t target, uint32_t time);
    // Whether the owner has answered the last ask by the time the server has handled everything sent so far.
    bool isAnswered();
    // Waits for the answer to the last ask and keeps it, not yet taken; whether it came.
    bool awaitAnswer();
    // Lets the answer come to the last ask go untaken, as a toolkit does with one that came after it gave the ask up.
    void letAnswerGo() { answer_.reset(); }
    // Takes the answer to the last ask: the data (every part of it), or nothing when it was refused or never came.
    // Given a number of parts, it gives the data sent in parts up after taking the INCR marker and that many parts,
    // and returns what it read.
    std::optional<QByteArray> answer(int parts = -1);
    // Asks and waits for the answer.
    std::optional<QByteArray> convert(xcb_atom_t selection, xcb_atom_t target, uint32_t time);
    void own(xcb_atom_t selection);
    xcb_window_t owner(xcb_atom_t selection);

private:
    using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

    // The next event of the type that the check accepts, the others dropped; null when none came before the wait
    // was taken for a hang, or, without waiting, when none has come.
    Event waitFor(uint8_t type, const std::function<bool(const xcb_generic_event_t*)>& accept = {}, bool wait = true);
    // The property's value, deleted as it is read (which asks for the next part of data sent in parts), and its type.
    std::optional<QByteArray> take(xcb_atom_t* type = nullptr);
    void sync();

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE;
    xcb_atom_t property_ = XCB_NONE;
    xcb_atom_t clock_ = XCB_NONE;
    // The answer to the last ask, once it has come.
    Event answer_{nullptr, std::free};
};

} // namespace pt::test

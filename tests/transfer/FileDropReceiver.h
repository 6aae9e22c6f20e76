#pragma once

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <memory>

namespace pt::test {

// A drop target on an X server, on a connection of its own, that takes files as a file manager does: as the
// pointer enters, it asks for the formats the drag holds (TARGETS, which the drag's data does not hold itself) and
// for the file list, from a window of its own, stamped with its own seconds clock, and takes the drop at the first
// position that comes once it has the list (it refuses those before); at the drop it asks for the list again and
// finishes the drop with it, or gives up the drop without asking, as a receiver that had second thoughts; refused the
// list at the drop, it reports the drop not done. A list sent in parts (INCR) is taken part by part. Its events are
// read by pump(), which the test calls while it waits.
class FileDropReceiver {
public:
    FileDropReceiver(const QString& display, const QRect& place);
    bool connected() const { return window_ != XCB_NONE; }

    // How it ends the next drops: finished with the files; finished with the files it read before the drop, asking
    // nothing at it; reported not done, having asked for nothing at the drop; never taken though it has the list;
    // gone (its window destroyed) at the drop, unfinished; or stopped at the drop (its process stopped, or too busy
    // to read its events), until resume().
    enum class Ending { Takes, KeepsTheList, GivesUpAtTheDrop, NeverTakes, GoesAtTheDrop, StopsAtTheDrop };
    Ending ending = Ending::Takes;
    // Whether it asks for the list again at each position while its ask waits, from the same window, on the same
    // property, as a toolkit that gave the ask up; any answer that comes is then read as the answer to the last.
    bool asksAgain = false;
    // How long after awaitDrop() it reads nothing, as a file manager on a busy machine.
    int silentForMs = 0;

    // Forgets the last drop, for the next one.
    void awaitDrop();
    // Reads the events that have come and answers them; nothing while stopped.
    void pump();
    // Goes on after a stop at the drop: asks for the list to finish the drop with.
    void resume();
    // Returns once the X server has handled every request sent so far.
    void sync();
    // Whether the file list asked for as the pointer entered has come, so that the drop is taken.
    bool takesTheDrop() const { return listed_; }
    // Whether the drop was finished (or the receiver went at it), and the files it got.
    bool dropped() const { return dropped_; }
    const QByteArrayList& files() const { return files_; }
    // Whether it finished the drop as done, with the files.
    bool performed() const { return performed_; }
    // Whether the list was refused at the drop, which it then reported not done.
    bool refusedAtTheDrop() const { return refusedAtTheDrop_; }
    // Whether the formats asked for were answered, whether the answer was a refusal (no property, where an empty
    // answer names one), and the names of those the answer gave (none when refused).
    bool formatsAnswered() const { return formatsAnswered_; }
    bool formatsRefused() const { return formatsRefused_; }
    const QByteArrayList& formats() const { return formats_; }

private:
    xcb_atom_t atom(const char* name);
    void ask();
    void askForList(xcb_timestamp_t stamp);
    void answerPosition();
    void read(const xcb_selection_notify_event_t& notify);
    // The next part of a list sent in parts, when the property changed is the list's.
    void readPart(const xcb_property_notify_event_t& change);
    // Takes the whole file list: the drop is taken from now on, and finished when it has come.
    void take(const QByteArray& list);
    void readFormats(const xcb_selection_notify_event_t& notify);
    void send(const char* type, uint32_t flags, xcb_atom_t action);

    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    xcb_window_t window_ = XCB_NONE;
    // Asks for the data: a window apart from the target, as the file manager's toolkit does.
    xcb_window_t asker_ = XCB_NONE;
    xcb_window_t source_ = XCB_NONE;
    QElapsedTimer awaited_;
    bool asked_ = false;
    bool listed_ = false;
    bool dropping_ = false;
    bool dropped_ = false;
    bool performed_ = false;
    bool stopped_ = false;
    bool refusedAtTheDrop_ = false;
    QByteArrayList files_;
    // The property a list sent in parts comes in, and the parts so far.
    xcb_atom_t incoming_ = XCB_ATOM_NONE;
    QByteArray parts_;
    bool formatsAsked_ = false;
    bool formatsAnswered_ = false;
    bool formatsRefused_ = false;
    QByteArrayList formats_;
};

} // namespace pt::test

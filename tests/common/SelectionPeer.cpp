/*
 * Acts as a second X client with its own connection and a hidden input-only window. It converts
 * selections into a property on that window and reads them back, following an INCR transfer
 * through property notices, or owns a selection itself. Every wait goes through waitFor, which
 * drains the event queue and drops events of other kinds, so ask, isAnswered, awaitAnswer and
 * answer share answer_ as the one place where an early SelectionNotify is kept until it is taken.
 */
#include "SelectionPeer.h"

#include "TestSupport.h"

#include <QDeadlineTimer>

#include <cstdlib>
#include <cstring>
#include <utility>

#include <poll.h>

namespace pt::test {

SelectionPeer::SelectionPeer(const QString& display)
    : connection_(xcb_connect(display.toLatin1().constData(), nullptr), xcb_disconnect)
{
    // On failure window_ stays XCB_NONE, which is what connected() reports.
    if (xcb_connection_has_error(connection_.get()))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data;
    window_ = xcb_generate_id(connection_.get());
    // Property notices on this window carry the server times for serverTime and signal the arrival
    // of each INCR part.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_.get(), XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    clipboard_ = atom("CLIPBOARD");
    property_ = atom("PEER_DATA");
    clock_ = atom("PEER_CLOCK");
}

xcb_atom_t SelectionPeer::atom(const char* name)
{
    // only_if_exists is 0, so the server creates a missing atom; XCB_NONE comes back only when no
    // reply came.
    const auto cookie = xcb_intern_atom(connection_.get(), 0, uint16_t(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection_.get(), cookie, nullptr), std::free);
    return reply ? reply->atom : XCB_NONE;
}

std::optional<uint32_t> SelectionPeer::serverTime()
{
    // Appending zero bytes leaves the property as it was, yet the server still sends a
    // PropertyNotify stamped with its current time.
    xcb_change_property(connection_.get(), XCB_PROP_MODE_APPEND, window_, clock_, XCB_ATOM_STRING, 8, 0, nullptr);
    // Notices of the data property's changes may still wait in the queue, with older times.
    const auto event = waitFor(XCB_PROPERTY_NOTIFY, [this](const xcb_generic_event_t* event) {
        return reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == clock_;
    });
    if (!event)
        return std::nullopt;
    return reinterpret_cast<const xcb_property_notify_event_t*>(event.get())->time;
}

void SelectionPeer::ask(xcb_atom_t selection, xcb_atom_t target, uint32_t time)
{
    // Flushed at once, because no reply is awaited that would send the request out.
    xcb_convert_selection(connection_.get(), window_, selection, target, property_, time);
    xcb_flush(connection_.get());
}

bool SelectionPeer::isAnswered()
{
    // The GetInputFocus round trip means the server has handled every request sent before it.
    sync();
    if (!answer_)
        answer_ = waitFor(XCB_SELECTION_NOTIFY, {}, false);
    return bool(answer_);
}

bool SelectionPeer::awaitAnswer()
{
    if (!answer_)
        answer_ = waitFor(XCB_SELECTION_NOTIFY);
    return bool(answer_);
}

std::optional<QByteArray> SelectionPeer::answer(int parts)
{
    // A kept answer is moved out of answer_, so the next ask starts with none; otherwise this
    // waits for a fresh one.
    const Event notify = answer_ ? std::exchange(answer_, Event(nullptr, std::free)) : waitFor(XCB_SELECTION_NOTIFY);
    // A property of XCB_NONE in the notice means the owner refused the conversion.
    if (!notify || reinterpret_cast<const xcb_selection_notify_event_t*>(notify.get())->property == XCB_NONE)
        return std::nullopt;
    xcb_atom_t type = XCB_NONE;
    std::optional<QByteArray> bytes = take(&type);
    // A plain answer is returned as read; only the INCR type starts a part-by-part transfer, and
    // its first value is dropped.
    if (!bytes || type != atom("INCR"))
        return bytes;
    // Reading deleted the property, which asked for the first part; an empty part is the last.
    QByteArray read;
    // The default of -1 counts down away from zero, so the loop runs until the empty part; with
    // parts set to 2, it takes two parts and returns their bytes without waiting for the end.
    for (; parts != 0; --parts) {
        const Event part = waitFor(XCB_PROPERTY_NOTIFY, [this](const xcb_generic_event_t* event) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            // Only new values count: the deletion done by take also raises a notice, with the
            // Deleted state.
            return change->atom == property_ && change->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!part)
            return std::nullopt;
        const std::optional<QByteArray> next = take();
        if (!next)
            return std::nullopt;
        if (next->isEmpty())
            return read;
        read += *next;
    }
    return read;
}

std::optional<QByteArray> SelectionPeer::convert(xcb_atom_t selection, xcb_atom_t target, uint32_t time)
{
    ask(selection, target, time);
    return answer();
}

std::optional<QByteArray> SelectionPeer::take(xcb_atom_t* type)
{
    // Delete is 1 and the length, counted in 32-bit units, is as large as the request allows, so
    // the whole value is read and removed in one request.
    const auto cookie =
        xcb_get_property(connection_.get(), 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection_.get(), cookie, nullptr), std::free);
    if (!reply)
        return std::nullopt;
    if (type)
        *type = reply->type;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

void SelectionPeer::own(xcb_atom_t selection)
{
    // XCB_CURRENT_TIME lets the server stamp the ownership with its own time.
    xcb_set_selection_owner(connection_.get(), window_, selection, XCB_CURRENT_TIME);
    xcb_flush(connection_.get());
}

xcb_window_t SelectionPeer::owner(xcb_atom_t selection)
{
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(connection_.get(), xcb_get_selection_owner(connection_.get(), selection),
                                      nullptr),
        std::free);
    return reply ? reply->owner : XCB_NONE;
}

void SelectionPeer::sync()
{
    // Any request that has a reply would serve; the reply is only awaited and then freed.
    std::free(xcb_get_input_focus_reply(connection_.get(), xcb_get_input_focus(connection_.get()), nullptr));
}

SelectionPeer::Event SelectionPeer::waitFor(uint8_t type, const std::function<bool(const xcb_generic_event_t*)>& accept,
                                            bool wait)
{
    xcb_flush(connection_.get());
    // A zero deadline has already expired, so when not waiting, the queue is read once and the
    // loop ends.
    const QDeadlineTimer deadline(wait ? HangMs : 0);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
            // Masking with 0x7f clears the bit set on events sent by another client, as a
            // selection owner sends its SelectionNotify, so those events match too.
            if ((event->response_type & 0x7f) == type && (!accept || accept(event)))
                return Event(event, std::free);
            // Events of other kinds, or ones the check rejects, are lost for good.
            std::free(event);
        }
        if (deadline.hasExpired())
            return Event(nullptr, std::free);
        // Sleeps until the connection has data or 100 ms pass, then reads the queue again.
        pollfd descriptor{xcb_get_file_descriptor(connection_.get()), POLLIN, 0};
        ::poll(&descriptor, 1, 100);
    }
}

} // namespace pt::test

/*
 * Drives an X display directly over XCB. It finds viewable windows by title, reads and sets their
 * position, asks them to close, moves the pointer, tells whether another client holds the pointer,
 * and waits until the window manager has answered a request. Every request goes through the one
 * connection made in the constructor. Where a request has an answer, its reply is taken at once
 * and freed by the owned wrapper. Requests without a reply are flushed so they reach the server
 * before the caller checks their effect.
 */
#include "DesktopWindows.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace pt::test {

namespace {

// XCB replies are allocated with malloc and must be released with free. The wrapper does that on
// every return path, and a null reply stays null.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, std::free);
}

} // namespace

// Connects to the named display. root_ is read from the first screen only when the connection has
// no error.
DesktopWindows::DesktopWindows(const QString& display)
    : connection_(xcb_connect(display.toLatin1().constData(), nullptr), xcb_disconnect)
{
    if (!xcb_connection_has_error(connection_.get()))
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
}

// Translates the window's origin into root coordinates, which gives its top-left on the screen. A
// window that is not viewable, or a failed reply, gives nullopt.
std::optional<QPoint> DesktopWindows::placeOf(xcb_window_t window)
{
    if (!isViewable(window))
        return std::nullopt;
    xcb_connection_t* c = connection_.get();
    const auto at = owned(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root_, 0, 0), nullptr));
    if (!at)
        return std::nullopt;
    return QPoint(at->dst_x, at->dst_y);
}

void DesktopWindows::move(xcb_window_t window, const QPoint& to)
{
    const uint32_t values[] = {uint32_t(to.x()), uint32_t(to.y())};
    // Sets only x and y, in the order of their mask bits, and flushes so the move is sent now.
    xcb_configure_window(connection_.get(), window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(connection_.get());
}

// Looks at each child of the root and at that child's own children, so a client window placed
// inside a frame is found too. The first viewable window titled exactly title wins; XCB_NONE means
// none.
xcb_window_t DesktopWindows::shownWindow(const QString& title)
{
    xcb_connection_t* c = connection_.get();
    const auto children = [c](xcb_window_t parent) {
        std::vector<xcb_window_t> windows;
        if (const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr))) {
            const xcb_window_t* first = xcb_query_tree_children(tree.get());
            windows.assign(first, first + xcb_query_tree_children_length(tree.get()));
        }
        return windows;
    };
    for (const xcb_window_t top : children(root_)) {
        std::vector<xcb_window_t> candidates = children(top);
        // The top-level window itself is checked after its children.
        candidates.push_back(top);
        for (const xcb_window_t window : candidates)
            if (titleOf(window) == title && isViewable(window))
                return window;
    }
    return XCB_NONE;
}

// Asks politely with WM_DELETE_WINDOW inside a WM_PROTOCOLS client message, so the application
// decides how to close. Format 32 is what lets data32 carry the atoms.
void DesktopWindows::close(xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_.get());
}

void DesktopWindows::pointTo(const QPoint& at)
{
    // Moves the pointer to an absolute position on the root; the coordinates are truncated to 16
    // bits.
    xcb_warp_pointer(connection_.get(), XCB_NONE, root_, 0, 0, 0, 0, int16_t(at.x()), int16_t(at.y()));
    xcb_flush(connection_.get());
}

// Tries an active grab on the root. Success means no other client holds the pointer, so it is
// released at once and false is returned; a refused grab or no reply counts as taken.
bool DesktopWindows::pointerIsTaken()
{
    xcb_connection_t* c = connection_.get();
    const auto grab = owned(xcb_grab_pointer_reply(
        c, xcb_grab_pointer(c, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                            XCB_CURRENT_TIME),
        nullptr));
    if (grab && grab->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_flush(c);
        return false;
    }
    return true;
}

bool DesktopWindows::waitForWindowManager()
{
    xcb_connection_t* c = connection_.get();
    const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
    // The helper window is created once and reused; it only needs property change events.
    if (asker_ == XCB_NONE) {
        asker_ = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, asker_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    // The window manager answers by setting the property: it has read its events up to the request by then.
    xcb_delete_property(c, asker_, extents);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = asker_;
    request.type = atom("_NET_REQUEST_FRAME_EXTENTS");
    // Sent to the root with the substructure masks so the window manager, which listens there,
    // receives it.
    xcb_send_event(c, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    // Polls without blocking, sleeping 5 ms between rounds, until HangMs elapses; false means no
    // answer in time. Events that do not match are consumed and dropped.
    QDeadlineTimer deadline(HangMs);
    while (!deadline.hasExpired()) {
        while (const auto event = owned(xcb_poll_for_event(c))) {
            // The mask clears the flag carried by events delivered through SendEvent.
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto& change = *reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (change.window == asker_ && change.atom == extents && change.state == XCB_PROPERTY_NEW_VALUE)
                return true;
        }
        QThread::msleep(5);
    }
    return false;
}

xcb_atom_t DesktopWindows::atom(const char* name)
{
    xcb_connection_t* c = connection_.get();
    // only_if_exists is 0, so the atom is created if needed; a failed reply gives XCB_NONE.
    const auto reply = owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_NONE);
}

bool DesktopWindows::isViewable(xcb_window_t window)
{
    xcb_connection_t* c = connection_.get();
    const auto attributes = owned(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    // Viewable means mapped with all ancestors mapped; no reply, as for a window already gone,
    // gives false.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

QString DesktopWindows::titleOf(xcb_window_t window)
{
    xcb_connection_t* c = connection_.get();
    // Reads up to 256 four-byte units of WM_NAME typed STRING and decodes them as Latin-1; a
    // failed reply gives an empty title.
    const auto name = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!name)
        return {};
    return QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(name.get())),
                               xcb_get_property_value_length(name.get()));
}

} // namespace pt::test

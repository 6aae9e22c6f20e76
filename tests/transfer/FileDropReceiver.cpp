#include "FileDropReceiver.h"

#include <QDateTime>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace pt::test {

namespace {

template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply)
{
    return {reply, std::free};
}

} // namespace

FileDropReceiver::FileDropReceiver(const QString& display, const QRect& place)
    : connection_(xcb_connect(display.toLatin1().constData(), nullptr), xcb_disconnect)
{
    xcb_connection_t* c = connection_.get();
    if (xcb_connection_has_error(c))
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Placed where asked whatever manages the windows, inside a frame as a window manager puts an application's
    // window: the window that takes drops is not the one at the top under the pointer.
    const uint32_t frameValues[] = {1};
    const xcb_window_t frame = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, screen->root, int16_t(place.x()), int16_t(place.y()),
                      uint16_t(place.width()), uint16_t(place.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, frameValues);
    const uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, frame, 0, 0, uint16_t(place.width()),
                      uint16_t(place.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_EVENT_MASK, values);
    const uint32_t version = 5;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("XdndAware"), XCB_ATOM_ATOM, 32, 1, &version);
    xcb_map_window(c, window);
    xcb_map_window(c, frame);
    asker_ = xcb_generate_id(c);
    // Hears its properties change: a list sent in parts comes a property at a time.
    const uint32_t changes = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, asker_, screen->root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, XCB_CW_EVENT_MASK, &changes);
    // Mapped once the server has it, so that a drag finds it.
    if (owned(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)))
        window_ = window;
}

xcb_atom_t FileDropReceiver::atom(const char* name)
{
    xcb_connection_t* c = connection_.get();
    const auto reply = owned(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void FileDropReceiver::pump()
{
    if (stopped_ || (awaited_.isValid() && !awaited_.hasExpired(silentForMs)))
        return;
    xcb_connection_t* c = connection_.get();
    while (const auto event = owned(xcb_poll_for_event(c))) {
        const int type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_NOTIFY) {
            read(*reinterpret_cast<const xcb_selection_notify_event_t*>(event.get()));
            continue;
        }
        if (type == XCB_PROPERTY_NOTIFY) {
            readPart(*reinterpret_cast<const xcb_property_notify_event_t*>(event.get()));
            continue;
        }
        if (type != XCB_CLIENT_MESSAGE)
            continue;
        const auto& message = *reinterpret_cast<const xcb_client_message_event_t*>(event.get());
        if (message.type == atom("XdndEnter")) {
            source_ = message.data.data32[0];
        } else if (message.type == atom("XdndPosition")) {
            if (!asked_)
                ask();
            else if (asksAgain && !listed_ && incoming_ == XCB_ATOM_NONE)
                askForList(xcb_timestamp_t(QDateTime::currentSecsSinceEpoch()));
            answerPosition();
        } else if (message.type == atom("XdndDrop") && ending == Ending::KeepsTheList) {
            dropping_ = true;
            take(std::exchange(files_, {}).join('\n'));
        } else if (message.type == atom("XdndDrop") && ending == Ending::GivesUpAtTheDrop) {
            send("XdndFinished", 0, XCB_ATOM_NONE);
            dropped_ = true;
        } else if (message.type == atom("XdndDrop") && ending == Ending::GoesAtTheDrop) {
            xcb_destroy_window(c, std::exchange(window_, XCB_NONE));
            dropped_ = true;
        } else if (message.type == atom("XdndDrop") && ending == Ending::StopsAtTheDrop) {
            dropping_ = stopped_ = dropped_ = true;
            return;
        } else if (message.type == atom("XdndDrop")) {
            dropping_ = true;
            ask();
        }
    }
    xcb_flush(c);
}

void FileDropReceiver::resume()
{
    stopped_ = false;
    if (dropping_)
        ask();
    pump();
}

void FileDropReceiver::sync()
{
    xcb_connection_t* c = connection_.get();
    owned(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void FileDropReceiver::awaitDrop()
{
    awaited_.start();
    asked_ = listed_ = dropping_ = dropped_ = performed_ = formatsAsked_ = formatsAnswered_ = formatsRefused_ = refusedAtTheDrop_ =
        false;
    incoming_ = XCB_ATOM_NONE;
    parts_.clear();
    files_.clear();
    formats_.clear();
}

void FileDropReceiver::ask()
{
    asked_ = true;
    // Not the stamp of the drag's messages: the file manager's toolkit was seen to use its own clock, in seconds.
    const auto stamp = xcb_timestamp_t(QDateTime::currentSecsSinceEpoch());
    formatsAsked_ = !dropping_;
    if (formatsAsked_)
        xcb_convert_selection(connection_.get(), asker_, atom("XdndSelection"), atom("TARGETS"), atom("PT_FORMATS"),
                              stamp);
    askForList(stamp);
}

void FileDropReceiver::askForList(xcb_timestamp_t stamp)
{
    xcb_convert_selection(connection_.get(), asker_, atom("XdndSelection"), atom("text/uri-list"), atom("PT_DROP"),
                          stamp);
}

void FileDropReceiver::answerPosition()
{
    // Takes the drop as a copy once it knows the files, wanting every position; until then it is refused with no
    // flag set, as the file manager's toolkit does (the drag's toolkit reads any flag as taking the drop).
    constexpr uint32_t Takes = 1, EveryPosition = 2;
    const bool takes = listed_ && ending != Ending::NeverTakes;
    send("XdndStatus", takes ? Takes | EveryPosition : 0, takes ? atom("XdndActionCopy") : xcb_atom_t(XCB_ATOM_NONE));
}

void FileDropReceiver::readFormats(const xcb_selection_notify_event_t& notify)
{
    formatsAsked_ = false;
    formatsAnswered_ = true;
    formatsRefused_ = notify.property == XCB_ATOM_NONE;
    if (formatsRefused_)
        return;
    xcb_connection_t* c = connection_.get();
    const auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 1, asker_, notify.property, XCB_ATOM_ATOM, 0, UINT32_MAX / 4), nullptr));
    if (!reply || reply->format != 32)
        return;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i) {
        const auto name = owned(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr));
        if (name)
            formats_ << QByteArray(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
    }
}

void FileDropReceiver::read(const xcb_selection_notify_event_t& notify)
{
    // Answers come in the order of the requests, the formats' first; a refusal names no format.
    if (formatsAsked_ && notify.target != atom("text/uri-list")) {
        readFormats(notify);
        return;
    }
    if (notify.property == XCB_ATOM_NONE && dropping_) {
        send("XdndFinished", 0, XCB_ATOM_NONE);
        dropping_ = false;
        refusedAtTheDrop_ = true;
        return;
    }
    if (notify.property == XCB_ATOM_NONE) {
        // Unanswered: asked again at the next position.
        asked_ = false;
        return;
    }
    xcb_connection_t* c = connection_.get();
    const auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 1, asker_, notify.property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr));
    if (!reply)
        return;
    const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    // Reading deleted the property, which asks for the first part.
    if (reply->type == atom("INCR")) {
        incoming_ = notify.property;
        parts_.clear();
        return;
    }
    take(bytes);
}

void FileDropReceiver::readPart(const xcb_property_notify_event_t& change)
{
    if (incoming_ == XCB_ATOM_NONE || change.window != asker_ || change.atom != incoming_ ||
        change.state != XCB_PROPERTY_NEW_VALUE)
        return;
    xcb_connection_t* c = connection_.get();
    // Read and deleted, which asks for the next part; an empty part is the last.
    const auto reply = owned(xcb_get_property_reply(
        c, xcb_get_property(c, 1, asker_, incoming_, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr));
    if (!reply)
        return;
    const int length = xcb_get_property_value_length(reply.get());
    if (length > 0) {
        parts_.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        return;
    }
    incoming_ = XCB_ATOM_NONE;
    take(std::exchange(parts_, {}));
}

void FileDropReceiver::take(const QByteArray& list)
{
    files_.clear();
    for (const QByteArray& line : list.split('\n')) {
        if (!line.trimmed().isEmpty())
            files_ << line.trimmed();
    }
    listed_ = true;
    if (!dropping_)
        return;
    constexpr uint32_t Performed = 1;
    send("XdndFinished", Performed, atom("XdndActionCopy"));
    dropped_ = performed_ = true;
}

void FileDropReceiver::send(const char* type, uint32_t flags, xcb_atom_t action)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = source_;
    message.type = atom(type);
    message.data.data32[0] = window_;
    message.data.data32[1] = flags;
    // A position's answer names the action in its fifth value; a finish, in its third.
    message.data.data32[std::strcmp(type, "XdndStatus") == 0 ? 4 : 2] = action;
    xcb_send_event(connection_.get(), 0, source_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
}

} // namespace pt::test

#include "platform/ui/XcbDragData.h"

#include "platform/runtime/Logging.h"
#include "platform/ui/XcbSelectionServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace pt {

namespace {

// The drag's data, served on the selection drops take their data from, and the drop's course as the receivers tell it.
class Server : public XcbSelectionServer {
public:
    explicit Server(xcb_connection_t* connection)
        : XcbSelectionServer(connection, "XdndSelection")
        , finishedType_(atomNamed("XdndFinished"))
        , status_(atomNamed("XdndStatus"))
        , aware_(atomNamed("XdndAware"))
    {
        quiet_.setSingleShot(true);
        QObject::connect(&quiet_, &QTimer::timeout, [this] { checkQuiet(); });
    }

    std::function<void(XcbDragData::Outcome)> undelivered;

    void replace(QMimeData* data, XcbDragData::ReadinessOf readiness)
    {
        const xcb_window_t droppedOn = std::exchange(droppedOn_, XCB_NONE);
        serve(data, std::move(readiness));
        watch(droppedOn);
        quiet_.stop();
        taken_ = asked_ = refusedAsk_ = finished_ = given_ = deliveredOnDrop_ = false;
        receiver_ = XCB_NONE;
        answeredAt_.invalidate();
        xcb_flush(connection());
    }

    bool isWanted() const
    {
        return asked_ && !taken_ && answeredAt_.isValid() && !answeredAt_.hasExpired(WantedForMs);
    }
    bool isTaken() const { return taken_; }
    bool isRefused() const { return refusedAsk_; }
    bool isUnanswered()
    {
        return (!answeredAt_.isValid() || answeredAt_.hasExpired(WantedForMs)) && receiverUnderPointer();
    }

    void dragEnded(bool dropped, bool droppedHere, XcbDragData::Hold hold, int quietMs)
    {
        if (!dropped) {
            // A receiver that never asked and would not have the drop is no receiver of the data; one whose hold
            // gave up had the user let go over it.
            if (hold == XcbDragData::Hold::GivenUp || (hold == XcbDragData::Hold::LetGo && asked_))
                tellUndelivered();
            return;
        }
        if (droppedHere)
            return;
        // Data that cannot be made is not had at the drop either; a receiver quick enough has finished already.
        if (refusedAsk_)
            tellUndelivered();
        if (refusedAsk_ || finished_)
            return;
        // The receiver's window is watched until it finishes the drop: gone first, it took nothing.
        droppedOn_ = receiver_;
        watch(droppedOn_);
        xcb_flush(connection());
        quietMs_ = quietMs;
        deliveredOnDrop_ = false;
        heardFrom_.start();
        quiet_.start(quietMs_);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE:
            noteStatus(*reinterpret_cast<const xcb_client_message_event_t*>(event));
            noteFinish(*reinterpret_cast<const xcb_client_message_event_t*>(event));
            return false;
        case XCB_DESTROY_NOTIFY:
            if (droppedOn_ != XCB_NONE && reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == droppedOn_) {
                qCDebug(lcPlatform) << "drag data: the window dropped on went before it finished the drop";
                droppedOn_ = XCB_NONE;
                quiet_.stop();
                tellUndelivered();
            }
            return false;
        default:
            return XcbSelectionServer::nativeEventFilter(type, message, result);
        }
    }

private:
    void asked() override
    {
        asked_ = true;
        heardFrom_.start();
    }
    void refused() override
    {
        refusedAsk_ = true;
        // Asked at the drop, the receiver is left without the data.
        if (droppedOn_ != XCB_NONE)
            tellUndelivered();
    }
    void delivered() override
    {
        given_ = true;
        deliveredOnDrop_ = deliveredOnDrop_ || droppedOn_ != XCB_NONE;
    }
    void tookPart() override { heardFrom_.start(); }
    // Data gone (a drop given up, or one whose receiver never finished it) leaves the receiver dropped on without it.
    void dataGone() override
    {
        if (droppedOn_ != XCB_NONE)
            tellUndelivered();
    }
    // The window dropped on is heard of until it finishes the drop: gone first, it took nothing.
    uint32_t eventsOf(xcb_window_t window) const override
    {
        return window == droppedOn_ ? XCB_EVENT_MASK_STRUCTURE_NOTIFY : XCB_EVENT_MASK_NO_EVENT;
    }

    // The receiver's answer to a position: its first flag says whether it takes the drop. Left to the toolkit as well.
    void noteStatus(const xcb_client_message_event_t& message)
    {
        constexpr uint32_t Takes = 1;
        if (message.type != status_ || message.format != 32)
            return;
        receiver_ = message.data.data32[0];
        taken_ = message.data.data32[1] & Takes;
        answeredAt_.start();
    }

    // The receiver's last word on the drop: its first flag says whether it took it, from the protocol's fifth version
    // on (earlier receivers leave it clear). Left to the toolkit as well.
    void noteFinish(const xcb_client_message_event_t& message)
    {
        constexpr uint32_t Performed = 1;
        if (!isServing() || message.type != finishedType_ || message.format != 32)
            return;
        finished_ = true;
        quiet_.stop();
        watch(std::exchange(droppedOn_, XCB_NONE));
        if (!(message.data.data32[1] & Performed) && versionOf(message.data.data32[0]) >= 5)
            tellUndelivered();
    }

    // The receiver dropped on has not asked for the data nor read any of it for a while, nor finished the drop, and
    // has not been given the data since the drop. Given it before the drop, it may take the drop with it whenever it
    // goes on (a file manager stopped at the drop did so, with what it read as the pointer rested): it is unanswered,
    // and still served. Otherwise it is given up on and refused the data from now on, so that it cannot take the
    // files after the user was told they were not delivered. One given the data since the drop may finish as late as
    // it likes.
    void checkQuiet()
    {
        if (droppedOn_ == XCB_NONE || deliveredOnDrop_)
            return;
        if (!heardFrom_.hasExpired(quietMs_)) {
            quiet_.start(int(quietMs_ - heardFrom_.elapsed()));
            return;
        }
        watch(std::exchange(droppedOn_, XCB_NONE));
        if (given_) {
            qCDebug(lcPlatform) << "drag data: the receiver dropped on said nothing for" << quietMs_
                                << "ms; it has the data";
            tellUndelivered(XcbDragData::Outcome::Unanswered);
            return;
        }
        qCDebug(lcPlatform) << "drag data: the receiver dropped on said nothing for" << quietMs_ << "ms; given up";
        withdraw();
        tellUndelivered();
    }

    // Said once for the data: the drop went without the receiver taking it.
    void tellUndelivered(XcbDragData::Outcome outcome = XcbDragData::Outcome::Undelivered)
    {
        if (!undelivered)
            return;
        // Not from inside the toolkit's reading of its events.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [told = std::exchange(undelivered, {}), outcome] { told(outcome); },
            Qt::QueuedConnection);
    }

    // Whether the pointer is over a window of another application that takes drops: the first window down from the
    // root, under the pointer, that says which protocol version it takes them by. Our drag image follows the pointer
    // and lies over the receiver (the toolkit marks it as taking drops): the window beneath it is looked into. Below
    // the top, windows are found by where they lie, as the server would find the pointer's window without the image.
    bool receiverUnderPointer()
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
        const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
            xcb_query_pointer_reply(connection(), xcb_query_pointer(connection(), root), nullptr), &std::free);
        if (!pointer)
            return false;
        xcb_window_t window = pointer->child;
        if (isDragImage(window))
            window = topLevelBelow(root, window, pointer->root_x, pointer->root_y);
        for (int depth = 0; window != XCB_NONE && depth < MostWindowDepth; ++depth) {
            if (versionOf(window) > 0)
                return !ourWindow(window);
            const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> inside(
                xcb_translate_coordinates_reply(
                    connection(), xcb_translate_coordinates(connection(), root, window, pointer->root_x, pointer->root_y),
                    nullptr),
                &std::free);
            window = inside ? inside->child : xcb_window_t(XCB_NONE);
        }
        return false;
    }

    static const QWindow* ourWindow(xcb_window_t window)
    {
        const QWindowList ours = QGuiApplication::allWindows();
        const auto found = std::find_if(ours.begin(), ours.end(),
                                        [window](const QWindow* w) { return w->handle() && w->winId() == window; });
        return found == ours.end() ? nullptr : *found;
    }

    // A window of ours the pointer goes through: the image a drag shows.
    static bool isDragImage(xcb_window_t window)
    {
        const QWindow* ours = window == XCB_NONE ? nullptr : ourWindow(window);
        return ours && ours->flags().testFlag(Qt::WindowTransparentForInput);
    }

    // The highest window shown below `above` among the root's children that holds the point, our drag images left out.
    xcb_window_t topLevelBelow(xcb_window_t root, xcb_window_t above, int16_t x, int16_t y)
    {
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(connection(), xcb_query_tree(connection(), root), nullptr), &std::free);
        if (!tree)
            return XCB_NONE;
        // Bottom to top: those below `above` are those before it.
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        const int at = int(std::find(children, children + count, above) - children);
        std::vector<std::pair<xcb_get_window_attributes_cookie_t, xcb_get_geometry_cookie_t>> asked;
        for (int i = at - 1; i >= 0; --i)
            asked.emplace_back(xcb_get_window_attributes(connection(), children[i]),
                               xcb_get_geometry(connection(), children[i]));
        xcb_window_t found = XCB_NONE;
        for (int i = at - 1, k = 0; i >= 0; --i, ++k) {
            const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(connection(), asked[k].first, nullptr), &std::free);
            const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
                xcb_get_geometry_reply(connection(), asked[k].second, nullptr), &std::free);
            if (found != XCB_NONE || !attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
                attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY || isDragImage(children[i]))
                continue;
            const int edge = 2 * geometry->border_width;
            if (x >= geometry->x && y >= geometry->y && x < geometry->x + geometry->width + edge &&
                y < geometry->y + geometry->height + edge)
                found = children[i];
        }
        return found;
    }

    // The protocol version the window takes drops by; 0 when it takes none.
    uint32_t versionOf(xcb_window_t window)
    {
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection(),
                                   xcb_get_property(connection(), 0, window, aware_, XCB_ATOM_ATOM, 0, 1), nullptr),
            &std::free);
        if (!reply || xcb_get_property_value_length(reply.get()) < int(sizeof(uint32_t)))
            return 0;
        return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    }

    // How long a receiver's refusal tells that it is under the pointer: a resting pointer's position is sent again
    // four times a second.
    static constexpr qint64 WantedForMs = 1000;
    // How deep windows are looked into for one that takes drops.
    static constexpr int MostWindowDepth = 16;

    xcb_atom_t finishedType_;
    xcb_atom_t status_;
    xcb_atom_t aware_;
    bool taken_ = false;
    // Whether a receiver asked for the data, was refused it, and finished a drop; the window that answered the last
    // position, and when; the window dropped on, until it finishes the drop.
    bool asked_ = false;
    bool refusedAsk_ = false;
    bool finished_ = false;
    // Whether a receiver has been given all of the data; whether the receiver dropped on has, since the drop.
    bool given_ = false;
    bool deliveredOnDrop_ = false;
    xcb_window_t receiver_ = XCB_NONE;
    QElapsedTimer answeredAt_;
    xcb_window_t droppedOn_ = XCB_NONE;
    // When a receiver last asked for the data or read a part of it; how long the receiver dropped on may say
    // nothing before its drop is given up, and the check of that.
    QElapsedTimer heardFrom_;
    int quietMs_ = 0;
    QTimer quiet_;
};

// The server of the application, made on first use; null off X11. Lives as long as the application, as the
// toolkit's own answer does.
Server* server()
{
    static Server* made = [] {
        xcb_connection_t* connection = XcbSelectionServer::applicationConnection();
        return connection ? new Server(connection) : nullptr;
    }();
    return made;
}

} // namespace

void XcbDragData::serve(QMimeData* data, std::function<void(Outcome)> undelivered, ReadinessOf readiness)
{
    if (Server* served = server()) {
        served->replace(data, std::move(readiness));
        served->undelivered = std::move(undelivered);
    }
}

void XcbDragData::ready()
{
    if (Server* served = server())
        served->answerHeld();
}

bool XcbDragData::isAwaited()
{
    const Server* served = server();
    return served && served->isAwaited();
}

bool XcbDragData::isWanted()
{
    const Server* served = server();
    return served && served->isWanted();
}

bool XcbDragData::isUnanswered()
{
    Server* served = server();
    return served && served->isUnanswered();
}

bool XcbDragData::isTaken()
{
    const Server* served = server();
    return served && served->isTaken();
}

bool XcbDragData::isRefused()
{
    const Server* served = server();
    return served && served->isRefused();
}

void XcbDragData::dragEnded(bool dropped, bool droppedHere, Hold hold, int quietMs)
{
    if (Server* served = server())
        served->dragEnded(dropped, droppedHere, hold, quietMs);
}

} // namespace pt

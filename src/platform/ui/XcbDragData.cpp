#include "platform/ui/XcbDragData.h"

#include "platform/runtime/Logging.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace pt {

namespace {

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, qstrlen(name), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString nameOf(xcb_connection_t* connection, xcb_atom_t atom)
{
    const std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr), &std::free);
    if (!reply)
        return {};
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

// A reply that goes in parts: what is left of it, for the requestor's property.
struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_atom_t type;
    QByteArray bytes;
    qsizetype sent = 0;
    bool ended = false;
};

class Server : public QAbstractNativeEventFilter {
public:
    explicit Server(xcb_connection_t* connection)
        : connection_(connection)
        , selection_(atomNamed(connection, "XdndSelection"))
        , finishedType_(atomNamed(connection, "XdndFinished"))
        , status_(atomNamed(connection, "XdndStatus"))
        , incremental_(atomNamed(connection, "INCR"))
    {
        quiet_.setSingleShot(true);
        QObject::connect(&quiet_, &QTimer::timeout, [this] { checkQuiet(); });
    }

    std::function<void()> undelivered;

    void replace(QMimeData* data, XcbDragData::ReadinessOf readiness)
    {
        for (const xcb_selection_request_event_t& request : std::exchange(held_, {}))
            notify(request, XCB_ATOM_NONE);
        std::vector<Transfer> transfers = std::exchange(transfers_, {});
        for (const Transfer& transfer : transfers)
            watch(transfer.requestor);
        const xcb_window_t droppedOn = std::exchange(droppedOn_, XCB_NONE);
        watch(droppedOn);
        quiet_.stop();
        data_ = data;
        readiness_ = std::move(readiness);
        taken_ = asked_ = refusedAsk_ = finished_ = withdrawn_ = deliveredOnDrop_ = false;
        receiver_ = XCB_NONE;
        answeredAt_.invalidate();
        xcb_flush(connection_);
        // Data gone (a drop given up, or one whose receiver never finished it) is asked for in vain: the receivers
        // still waiting are told at once.
        if (data)
            QObject::connect(data, &QObject::destroyed, QCoreApplication::instance(), [this] {
                if (data_)
                    return;
                answerHeld();
                if (droppedOn_ != XCB_NONE)
                    tellUndelivered();
            });
    }

    bool isAwaited() const { return !held_.empty() || !transfers_.empty(); }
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
        xcb_flush(connection_);
        quietMs_ = quietMs;
        deliveredOnDrop_ = false;
        heardFrom_.start();
        quiet_.start(quietMs_);
    }

    void answerHeld()
    {
        for (const xcb_selection_request_event_t& request : std::exchange(held_, {}))
            take(request);
        xcb_flush(connection_);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override
    {
        if (type != "xcb_generic_event_t" || selection_ == XCB_ATOM_NONE)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE:
            noteStatus(*reinterpret_cast<const xcb_client_message_event_t*>(event));
            noteFinish(*reinterpret_cast<const xcb_client_message_event_t*>(event));
            return false;
        case XCB_PROPERTY_NOTIFY:
            return sendNextPart(*reinterpret_cast<const xcb_property_notify_event_t*>(event));
        case XCB_DESTROY_NOTIFY:
            if (droppedOn_ != XCB_NONE && reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == droppedOn_) {
                qCDebug(lcPlatform) << "drag data: the window dropped on went before it finished the drop";
                droppedOn_ = XCB_NONE;
                quiet_.stop();
                tellUndelivered();
            }
            return false;
        case XCB_SELECTION_REQUEST: {
            const auto& request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
            if (request.selection != selection_ || !data_)
                return false;
            const QString format = nameOf(connection_, request.target);
            if (format.isEmpty() || !data_->hasFormat(format))
                return false;
            take(request);
            xcb_flush(connection_);
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Answers a request for one of the data's types now, once the type is ready, or with a refusal.
    void take(const xcb_selection_request_event_t& request)
    {
        if (!data_ || withdrawn_) {
            notify(request, XCB_ATOM_NONE);
            return;
        }
        asked_ = true;
        heardFrom_.start();
        const QString format = nameOf(connection_, request.target);
        switch (readiness_ ? readiness_(format) : XcbDragData::Readiness::Ready) {
        case XcbDragData::Readiness::Pending:
            qCDebug(lcPlatform) << "drag data: an ask for" << format << "waits until it is ready";
            held_.push_back(request);
            return;
        case XcbDragData::Readiness::Refused:
            qCDebug(lcPlatform) << "drag data: an ask for" << format << "is refused: the data cannot be made";
            refusedAsk_ = true;
            notify(request, XCB_ATOM_NONE);
            // Asked at the drop, the receiver is left without the data.
            if (droppedOn_ != XCB_NONE)
                tellUndelivered();
            return;
        case XcbDragData::Readiness::Ready:
            answer(request, data_->data(format));
            return;
        }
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
        if (!data_ || message.type != finishedType_ || message.format != 32)
            return;
        finished_ = true;
        quiet_.stop();
        watch(std::exchange(droppedOn_, XCB_NONE));
        if (!(message.data.data32[1] & Performed) && versionOf(message.data.data32[0]) >= 5)
            tellUndelivered();
    }

    // The receiver dropped on has not asked for the data nor read any of it for a while, nor finished the drop, and
    // has not been given the data since the drop: it is given up on and refused the data from now on, so that it
    // cannot take the files after the user was told they were not delivered. One that has the data may finish as
    // late as it likes.
    void checkQuiet()
    {
        if (droppedOn_ == XCB_NONE || deliveredOnDrop_)
            return;
        if (!heardFrom_.hasExpired(quietMs_)) {
            quiet_.start(int(quietMs_ - heardFrom_.elapsed()));
            return;
        }
        qCDebug(lcPlatform) << "drag data: the receiver dropped on said nothing for" << quietMs_ << "ms; given up";
        withdrawn_ = true;
        watch(std::exchange(droppedOn_, XCB_NONE));
        for (const xcb_selection_request_event_t& request : std::exchange(held_, {}))
            notify(request, XCB_ATOM_NONE);
        for (const Transfer& transfer : std::exchange(transfers_, {}))
            watch(transfer.requestor);
        xcb_flush(connection_);
        tellUndelivered();
    }

    // Said once for the data: the drop went without the receiver taking it.
    void tellUndelivered()
    {
        if (!undelivered)
            return;
        // Not from inside the toolkit's reading of its events.
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::exchange(undelivered, {}), Qt::QueuedConnection);
    }

    // Whether the pointer is over a window of another application that takes drops: the first window down from the
    // root, under the pointer, that says which protocol version it takes them by.
    bool receiverUnderPointer()
    {
        xcb_window_t window = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        for (int depth = 0; window != XCB_NONE && depth < MostWindowDepth; ++depth) {
            const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
                xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, window), nullptr), &std::free);
            window = pointer ? pointer->child : xcb_window_t(XCB_NONE);
            if (window != XCB_NONE && versionOf(window) > 0) {
                const QWindowList ours = QGuiApplication::allWindows();
                return std::none_of(ours.begin(), ours.end(),
                                    [window](const QWindow* w) { return w->handle() && w->winId() == window; });
            }
        }
        return false;
    }

    // The protocol version the window takes drops by; 0 when it takes none.
    uint32_t versionOf(xcb_window_t window)
    {
        const xcb_atom_t aware = atomNamed(connection_, "XdndAware");
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, aware, XCB_ATOM_ATOM, 0, 1), nullptr),
            &std::free);
        if (!reply || xcb_get_property_value_length(reply.get()) < int(sizeof(uint32_t)))
            return 0;
        return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    }

    // The most one request may carry of a property's bytes.
    qsizetype mostBytesPerRequest() const
    {
        constexpr qsizetype RequestHeaderBytes = 24;
        return qsizetype(xcb_get_maximum_request_length(connection_)) * 4 - RequestHeaderBytes;
    }

    // As the toolkit answers: the bytes as they are, typed by the type asked for; more than a part, in parts, each
    // written once the requestor has taken the last.
    void answer(const xcb_selection_request_event_t& request, const QByteArray& bytes)
    {
        // A requester of old asks for no property: the type's own name is used.
        const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        // Larger than a part, it goes in parts too: written whole, a list of 50,000 files held the window while the
        // server read it, once for each of a file manager's repeated asks.
        const bool whole = bytes.size() <= std::min(PartBytes, mostBytesPerRequest());
        qCDebug(lcPlatform) << "drag data:" << bytes.size() << "bytes answered" << (whole ? "whole" : "in parts");
        if (whole) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                bytes.size(), bytes.constData());
            notify(request, property);
            deliveredOnDrop_ = deliveredOnDrop_ || droppedOn_ != XCB_NONE;
            return;
        }
        // The requestor deletes the property to ask for each part: its changes are heard before it can.
        transfers_.push_back({request.requestor, property, request.target, bytes});
        watch(request.requestor);
        const auto size = uint32_t(bytes.size());
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, incremental_, 32, 1,
                            &size);
        notify(request, property);
    }

    // Writes the next part of a reply whose property the requestor has just deleted, and an empty one after the
    // last; whether the event was such a transfer's.
    bool sendNextPart(const xcb_property_notify_event_t& event)
    {
        const auto transfer = std::find_if(transfers_.begin(), transfers_.end(), [&event](const Transfer& t) {
            return t.requestor == event.window && t.property == event.atom;
        });
        if (transfer == transfers_.end())
            return false;
        if (event.state != XCB_PROPERTY_DELETE)
            return true;
        heardFrom_.start();
        if (transfer->ended) {
            const xcb_window_t requestor = transfer->requestor;
            transfers_.erase(transfer);
            deliveredOnDrop_ = deliveredOnDrop_ || droppedOn_ != XCB_NONE;
            watch(requestor);
            xcb_flush(connection_);
            return true;
        }
        const qsizetype part = std::min(PartBytes, mostBytesPerRequest());
        const qsizetype length = std::min(part, transfer->bytes.size() - transfer->sent);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, transfer->requestor, transfer->property,
                            transfer->type, 8, uint32_t(length), transfer->bytes.constData() + transfer->sent);
        transfer->sent += length;
        // The empty part that ends the transfer is the last the requestor deletes.
        transfer->ended = length == 0;
        xcb_flush(connection_);
        return true;
    }

    // Hears of another client's window what is still wanted of it: its property changes while a transfer goes to
    // it, its end while it has a drop to finish.
    void watch(xcb_window_t window)
    {
        if (window == XCB_NONE)
            return;
        uint32_t mask = XCB_EVENT_MASK_NO_EVENT;
        if (std::any_of(transfers_.begin(), transfers_.end(), [window](const Transfer& t) { return t.requestor == window; }))
            mask |= XCB_EVENT_MASK_PROPERTY_CHANGE;
        if (window == droppedOn_)
            mask |= XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    }

    void notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
    {
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
    }

    // Parts of a reply in several: small enough for any server, large enough to take few round trips.
    static constexpr qsizetype PartBytes = qsizetype(1) << 20;
    // How long a receiver's refusal tells that it is under the pointer: a resting pointer's position is sent again
    // four times a second.
    static constexpr qint64 WantedForMs = 1000;
    // How deep windows are looked into for one that takes drops.
    static constexpr int MostWindowDepth = 16;

    xcb_connection_t* connection_;
    xcb_atom_t selection_;
    xcb_atom_t finishedType_;
    xcb_atom_t status_;
    xcb_atom_t incremental_;
    bool taken_ = false;
    // Whether a receiver asked for the data, was refused it, and finished a drop; the window that answered the last
    // position, and when; the window dropped on, until it finishes the drop.
    bool asked_ = false;
    bool refusedAsk_ = false;
    bool finished_ = false;
    // Whether the data is refused to every ask: its drop was given up on; whether the receiver dropped on has been
    // given all of it since the drop.
    bool withdrawn_ = false;
    bool deliveredOnDrop_ = false;
    xcb_window_t receiver_ = XCB_NONE;
    QElapsedTimer answeredAt_;
    xcb_window_t droppedOn_ = XCB_NONE;
    // When a receiver last asked for the data or read a part of it; how long the receiver dropped on may say
    // nothing before its drop is given up, and the check of that.
    QElapsedTimer heardFrom_;
    int quietMs_ = 0;
    QTimer quiet_;
    QPointer<QMimeData> data_;
    XcbDragData::ReadinessOf readiness_;
    std::vector<xcb_selection_request_event_t> held_;
    std::vector<Transfer> transfers_;
};

// The server of the application, made on first use; null off X11.
Server* server()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    static Server* made = [] {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        auto* connection =
            native ? static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection")) : nullptr;
        if (!connection)
            return static_cast<Server*>(nullptr);
        // Lives as long as the application, as the toolkit's own answer does.
        auto* server = new Server(connection);
        QCoreApplication::instance()->installNativeEventFilter(server);
        return server;
    }();
    return made;
}

} // namespace

void XcbDragData::serve(QMimeData* data, std::function<void()> undelivered, ReadinessOf readiness)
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

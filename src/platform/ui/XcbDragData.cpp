#include "platform/ui/XcbDragData.h"

#include "platform/runtime/Logging.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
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
        , finished_(atomNamed(connection, "XdndFinished"))
        , status_(atomNamed(connection, "XdndStatus"))
        , incremental_(atomNamed(connection, "INCR"))
    {
    }

    std::function<void()> refused;

    void replace(QMimeData* data, XcbDragData::IsReady isReady)
    {
        for (const xcb_selection_request_event_t& request : std::exchange(held_, {}))
            notify(request, XCB_ATOM_NONE);
        for (const Transfer& transfer : transfers_)
            watch(transfer.requestor, false);
        transfers_.clear();
        data_ = data;
        isReady_ = std::move(isReady);
        taken_ = false;
        xcb_flush(connection_);
        // Data gone (a drop given up) is asked for in vain: the receivers still waiting are told at once.
        if (data)
            QObject::connect(data, &QObject::destroyed, QCoreApplication::instance(), [this] {
                if (!data_)
                    answerHeld();
            });
    }

    bool isAwaited() const { return !held_.empty(); }
    bool isTaken() const { return taken_; }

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
    // Answers a request for one of the data's types now, or once the type is ready.
    void take(const xcb_selection_request_event_t& request)
    {
        if (!data_) {
            notify(request, XCB_ATOM_NONE);
            return;
        }
        const QString format = nameOf(connection_, request.target);
        if (isReady_ && !isReady_(format)) {
            qCDebug(lcPlatform) << "drag data: an ask for" << format << "waits until it is ready";
            held_.push_back(request);
            return;
        }
        answer(request, data_->data(format));
    }

    // The receiver's answer to a position: its first flag says whether it takes the drop. Left to the toolkit as well.
    void noteStatus(const xcb_client_message_event_t& message)
    {
        constexpr uint32_t Takes = 1;
        if (message.type == status_ && message.format == 32)
            taken_ = message.data.data32[1] & Takes;
    }

    // The receiver's last word on the drop: its first flag says whether it took it, from the protocol's fifth version
    // on (earlier receivers leave it clear). Left to the toolkit as well.
    void noteFinish(const xcb_client_message_event_t& message)
    {
        constexpr uint32_t Performed = 1;
        if (!data_ || message.type != finished_ || message.format != 32 || (message.data.data32[1] & Performed) ||
            !refused || versionOf(message.data.data32[0]) < 5)
            return;
        const std::function<void()> call = std::exchange(refused, {});
        // Not from inside the toolkit's reading of its events.
        QMetaObject::invokeMethod(QCoreApplication::instance(), call, Qt::QueuedConnection);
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

    // As the toolkit answers: the bytes as they are, typed by the type asked for; more than one request can carry,
    // in parts, each written once the requestor has taken the last.
    void answer(const xcb_selection_request_event_t& request, const QByteArray& bytes)
    {
        // A requester of old asks for no property: the type's own name is used.
        const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        const bool whole = bytes.size() <= mostBytesPerRequest();
        qCDebug(lcPlatform) << "drag data:" << bytes.size() << "bytes answered" << (whole ? "whole" : "in parts");
        if (whole) {
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                bytes.size(), bytes.constData());
            notify(request, property);
            return;
        }
        // The requestor deletes the property to ask for each part: its changes are heard before it can.
        watch(request.requestor, true);
        const auto size = uint32_t(bytes.size());
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, incremental_, 32, 1,
                            &size);
        transfers_.push_back({request.requestor, property, request.target, bytes});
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
        if (transfer->ended) {
            const xcb_window_t requestor = transfer->requestor;
            transfers_.erase(transfer);
            watch(requestor, false);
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

    // Hears (or stops hearing) a requestor's property changes, unless another transfer still goes to it.
    void watch(xcb_window_t requestor, bool changes)
    {
        if (!changes && std::any_of(transfers_.begin(), transfers_.end(),
                                    [requestor](const Transfer& t) { return t.requestor == requestor; }))
            return;
        const uint32_t mask = changes ? XCB_EVENT_MASK_PROPERTY_CHANGE : XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(connection_, requestor, XCB_CW_EVENT_MASK, &mask);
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

    xcb_connection_t* connection_;
    xcb_atom_t selection_;
    xcb_atom_t finished_;
    xcb_atom_t status_;
    xcb_atom_t incremental_;
    bool taken_ = false;
    QPointer<QMimeData> data_;
    XcbDragData::IsReady isReady_;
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

void XcbDragData::serve(QMimeData* data, std::function<void()> refused, IsReady isReady)
{
    if (Server* served = server()) {
        served->replace(data, std::move(isReady));
        served->refused = std::move(refused);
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

bool XcbDragData::isTaken()
{
    const Server* served = server();
    return served && served->isTaken();
}

} // namespace pt

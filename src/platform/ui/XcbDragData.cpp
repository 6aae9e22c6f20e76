#include "platform/ui/XcbDragData.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <utility>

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

class Server : public QAbstractNativeEventFilter {
public:
    explicit Server(xcb_connection_t* connection)
        : connection_(connection)
        , selection_(atomNamed(connection, "XdndSelection"))
        , finished_(atomNamed(connection, "XdndFinished"))
    {
    }

    QPointer<QMimeData> data;
    std::function<void()> refused;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/) override
    {
        if (type != "xcb_generic_event_t" || !data || selection_ == XCB_ATOM_NONE)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            noteFinish(*reinterpret_cast<const xcb_client_message_event_t*>(event));
            return false;
        }
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        if (request->selection != selection_)
            return false;
        const QString format = nameOf(connection_, request->target);
        if (format.isEmpty() || !data->hasFormat(format))
            return false;
        return answer(*request, data->data(format));
    }

private:
    // The receiver's last word on the drop: its first flag says whether it took it, from the protocol's fifth version
    // on (earlier receivers leave it clear). Left to the toolkit as well.
    void noteFinish(const xcb_client_message_event_t& message)
    {
        constexpr uint32_t Performed = 1;
        if (message.type != finished_ || message.format != 32 || (message.data.data32[1] & Performed) || !refused ||
            versionOf(message.data.data32[0]) < 5)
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

    // As the toolkit answers: the bytes as they are, typed by the type asked for. More than one request can carry
    // is left to the toolkit, which sends it in parts (the server would end a connection that sent it whole).
    bool answer(const xcb_selection_request_event_t& request, const QByteArray& bytes)
    {
        constexpr qsizetype RequestHeaderBytes = 24;
        if (bytes.size() + RequestHeaderBytes > qsizetype(xcb_get_maximum_request_length(connection_)) * 4)
            return false;
        // A requester of old asks for no property: the type's own name is used.
        const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                            bytes.size(), bytes.constData());
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&notify));
        xcb_flush(connection_);
        return true;
    }

    xcb_connection_t* connection_;
    xcb_atom_t selection_;
    xcb_atom_t finished_;
};

} // namespace

void XcbDragData::serve(QMimeData* data, std::function<void()> refused)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    static Server* server = [] {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        auto* connection =
            native ? static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection")) : nullptr;
        if (!connection)
            return static_cast<Server*>(nullptr);
        // Lives as long as the application, as the toolkit's own answer does.
        auto* made = new Server(connection);
        QCoreApplication::instance()->installNativeEventFilter(made);
        return made;
    }();
    if (!server)
        return;
    server->data = data;
    server->refused = std::move(refused);
}

} // namespace pt

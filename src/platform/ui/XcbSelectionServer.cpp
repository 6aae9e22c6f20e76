#include "platform/ui/XcbSelectionServer.h"

#include "platform/runtime/Logging.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <qpa/qplatformnativeinterface.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace pt {

XcbSelectionServer::XcbSelectionServer(xcb_connection_t* connection, const char* selection)
    : connection_(connection), selection_(atomNamed(selection)), incremental_(atomNamed("INCR"))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

xcb_connection_t* XcbSelectionServer::applicationConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<xcb_connection_t*>(native->nativeResourceForIntegration("connection")) : nullptr;
}

xcb_atom_t XcbSelectionServer::atomNamed(const char* name) const
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, qstrlen(name), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString XcbSelectionServer::nameOf(xcb_atom_t atom) const
{
    const std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
        xcb_get_atom_name_reply(connection_, xcb_get_atom_name(connection_, atom), nullptr), &std::free);
    if (!reply)
        return {};
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

void XcbSelectionServer::serve(QMimeData* data, SelectionReadinessOf readiness)
{
    for (const xcb_selection_request_event_t& request : std::exchange(held_, {}))
        notify(request, XCB_ATOM_NONE);
    dropTransfers();
    data_ = data;
    readiness_ = std::move(readiness);
    withdrawn_ = false;
    xcb_flush(connection_);
    // Data gone (replaced by the toolkit, or let go by its owner) is asked for in vain: the requestors still waiting
    // are told at once.
    if (data)
        QObject::connect(data, &QObject::destroyed, QCoreApplication::instance(), [this] {
            if (data_)
                return;
            answerHeld();
            dataGone();
        });
}

void XcbSelectionServer::answerHeld()
{
    for (const xcb_selection_request_event_t& request : std::exchange(held_, {}))
        take(request);
    xcb_flush(connection_);
}

void XcbSelectionServer::withdraw()
{
    withdrawn_ = true;
    for (const xcb_selection_request_event_t& request : std::exchange(held_, {}))
        notify(request, XCB_ATOM_NONE);
    dropTransfers();
    xcb_flush(connection_);
}

void XcbSelectionServer::dropTransfers()
{
    for (const Transfer& transfer : std::exchange(transfers_, {}))
        watch(transfer.requestor);
}

bool XcbSelectionServer::nativeEventFilter(const QByteArray& type, void* message, qintptr* /*result*/)
{
    if (type != "xcb_generic_event_t" || selection_ == XCB_ATOM_NONE)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY:
        return sendNextPart(*reinterpret_cast<const xcb_property_notify_event_t*>(event));
    case XCB_SELECTION_REQUEST: {
        const auto& request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
        if (request.selection != selection_ || !data_)
            return false;
        const QString format = nameOf(request.target);
        if (format.isEmpty() || !data_->hasFormat(format))
            return false;
        if (isOnItsWay(request)) {
            qCDebug(lcPlatform) << "selection data: an ask again is answered by the answer on its way";
            return true;
        }
        replaceAsksOf(request);
        take(request);
        xcb_flush(connection_);
        return true;
    }
    default:
        return false;
    }
}

xcb_atom_t XcbSelectionServer::propertyOf(const xcb_selection_request_event_t& request)
{
    // A requester of old asks for no property: the type's own name is used.
    return request.property == XCB_ATOM_NONE ? request.target : request.property;
}

// A requestor asks again on a property only once it has given up what it asked there before: its toolkit takes any
// answer that comes to its window for the selection as the answer to its latest ask. Both answered, a second
// transfer's parts came over the first's, read as the first's, and the list was read cut short or empty; and a
// refusal of the ask given up would be read as the refusal of the new one. So the earlier ask is dropped unanswered,
// and so is a transfer it had begun to read and gave up (the parts it deleted before asking again are all written
// before the new answer): the property carries the new ask's answer alone, from its start.
void XcbSelectionServer::replaceAsksOf(const xcb_selection_request_event_t& request)
{
    const xcb_atom_t property = propertyOf(request);
    const auto sameProperty = [&](xcb_window_t requestor, xcb_atom_t asked) {
        return requestor == request.requestor && asked == property;
    };
    std::erase_if(held_, [&](const xcb_selection_request_event_t& held) {
        return sameProperty(held.requestor, propertyOf(held));
    });
    if (std::erase_if(transfers_, [&](const Transfer& t) { return sameProperty(t.requestor, t.property); }) > 0) {
        qCDebug(lcPlatform) << "selection data: a transfer is given up for the same requestor's new ask";
        watch(request.requestor);
    }
}

// An ask sent before our answer on its property was there to be seen (the INCR marker unread, and written after the
// ask's time): the requestor takes that answer as the one to its latest ask, and reads the transfer from its start.
// A second answer would rewrite the marker under its read and be read as a part of the transfer, and the deletions of
// both would write two parts where it reads one: the list came mixed, or cut short. An ask of a later time, the
// marker still unread, comes from a requestor that let that answer go (its toolkit had given the ask up): it is
// answered anew.
bool XcbSelectionServer::isOnItsWay(const xcb_selection_request_event_t& request) const
{
    const xcb_atom_t property = propertyOf(request);
    return std::any_of(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
        if (t.requestor != request.requestor || t.property != property || t.sent != 0)
            return false;
        // The server's clock wraps; an ask as of now is later than any answer.
        return t.answeredAt == XCB_CURRENT_TIME
            || (request.time != XCB_CURRENT_TIME && int32_t(request.time - t.answeredAt) <= 0);
    });
}

void XcbSelectionServer::take(const xcb_selection_request_event_t& request)
{
    if (!data_ || withdrawn_) {
        notify(request, XCB_ATOM_NONE);
        return;
    }
    asked();
    const QString format = nameOf(request.target);
    switch (readiness_ ? readiness_(format) : SelectionReadiness::Ready) {
    case SelectionReadiness::Pending:
        qCDebug(lcPlatform) << "selection data: an ask for" << format << "waits until it is ready";
        held_.push_back(request);
        return;
    case SelectionReadiness::Refused:
        qCDebug(lcPlatform) << "selection data: an ask for" << format << "is refused: the data cannot be made";
        notify(request, XCB_ATOM_NONE);
        refused();
        return;
    case SelectionReadiness::Ready:
        answer(request, data_->data(format));
        return;
    }
}

qsizetype XcbSelectionServer::mostBytesPerRequest() const
{
    constexpr qsizetype RequestHeaderBytes = 24;
    return qsizetype(xcb_get_maximum_request_length(connection_)) * 4 - RequestHeaderBytes;
}

// As the toolkit answers: the bytes as they are, typed by the type asked for; more than a part, in parts, each
// written once the requestor has taken the last.
void XcbSelectionServer::answer(const xcb_selection_request_event_t& request, const QByteArray& bytes)
{
    const xcb_atom_t property = propertyOf(request);
    // Larger than a part, it goes in parts too: written whole, a list of 50,000 files held the window while the
    // server read it, once for each of a file manager's repeated asks.
    const bool whole = bytes.size() <= std::min(PartBytes, mostBytesPerRequest());
    qCDebug(lcPlatform) << "selection data:" << bytes.size() << "bytes answered" << (whole ? "whole" : "in parts");
    if (whole) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                            bytes.size(), bytes.constData());
        notify(request, property);
        delivered();
        return;
    }
    // The requestor deletes the property to ask for each part: its changes are heard before it can.
    transfers_.push_back({request.requestor, property, request.target, bytes});
    watch(request.requestor);
    const auto size = uint32_t(bytes.size());
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, incremental_, 32, 1, &size);
    notify(request, property);
}

bool XcbSelectionServer::sendNextPart(const xcb_property_notify_event_t& event)
{
    const auto transfer = std::find_if(transfers_.begin(), transfers_.end(), [&event](const Transfer& t) {
        return t.requestor == event.window && t.property == event.atom;
    });
    if (transfer == transfers_.end())
        return false;
    if (event.state != XCB_PROPERTY_DELETE) {
        if (transfer->sent == 0 && transfer->answeredAt == XCB_CURRENT_TIME)
            transfer->answeredAt = event.time;
        return true;
    }
    tookPart();
    if (transfer->ended) {
        const xcb_window_t requestor = transfer->requestor;
        transfers_.erase(transfer);
        delivered();
        watch(requestor);
        xcb_flush(connection_);
        return true;
    }
    const qsizetype part = std::min(PartBytes, mostBytesPerRequest());
    const qsizetype length = std::min(part, transfer->bytes.size() - transfer->sent);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, transfer->requestor, transfer->property, transfer->type,
                        8, uint32_t(length), transfer->bytes.constData() + transfer->sent);
    transfer->sent += length;
    // The empty part that ends the transfer is the last the requestor deletes.
    transfer->ended = length == 0;
    xcb_flush(connection_);
    return true;
}

void XcbSelectionServer::watch(xcb_window_t window)
{
    if (window == XCB_NONE)
        return;
    uint32_t mask = eventsOf(window);
    if (std::any_of(transfers_.begin(), transfers_.end(), [window](const Transfer& t) { return t.requestor == window; }))
        mask |= XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
}

void XcbSelectionServer::notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
}

} // namespace pt

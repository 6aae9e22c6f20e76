#pragma once

#include "platform/ui/SelectionReadiness.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QPointer>

#include <xcb/xcb.h>

#include <vector>

class QMimeData;

namespace pt {

// Answers other applications' requests for one selection's data in our own way rather than the toolkit's, which
// makes the data on the spot inside its answer (holding the window for as long as that takes, while the requestor
// gives up) and sends large data whole. Here a request for one of the data's types whose data is still being made
// waits, and is answered once answerHeld() is called; one for data that cannot be made is refused; data larger than
// a part goes in parts (INCR). A requestor's new ask on a property replaces its earlier one there, waiting or
// being read in parts; one sent before our answer there could be seen is answered by it: one answer at a time goes
// to a property. Requests for other types, and for the selection when no data is served, are left to the toolkit.
// It filters the application's events from the moment it is made, for as long as the application lives.
class XcbSelectionServer : public QAbstractNativeEventFilter {
public:
    XcbSelectionServer(xcb_connection_t* connection, const char* selection);

    // The application's connection to the X server; null elsewhere than on X11.
    static xcb_connection_t* applicationConnection();

    // Serves this data (not owned) from now on, asking readiness whether a type's data can be had; the requests still
    // waiting for the data served before are refused, and its parts not yet sent are dropped.
    void serve(QMimeData* data, SelectionReadinessOf readiness);
    // Answers the requests that waited, or refuses them: the data has more types ready, refused, or gone.
    void answerHeld();
    // Refuses every request from now on, until other data is served: those waiting, and the parts not yet sent.
    void withdraw();
    // Whether a requestor waits for data still being made, or still being sent in parts.
    bool isAwaited() const { return !held_.empty() || !transfers_.empty(); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

protected:
    xcb_connection_t* connection() const { return connection_; }
    bool isServing() const { return !data_.isNull(); }
    // What a requestor did, for whoever serves the data to follow: asked for one of its types, was refused it, was
    // given it whole or its last part, or took a part.
    virtual void asked() {}
    virtual void refused() {}
    virtual void delivered() {}
    virtual void tookPart() {}
    // The served data went; the waiting requests have been refused.
    virtual void dataGone() {}
    // Events of another client's window to hear besides those of the parts sent to it.
    virtual uint32_t eventsOf(xcb_window_t /*window*/) const { return XCB_EVENT_MASK_NO_EVENT; }
    // Hears of the window what is wanted of it from now on: its property changes while parts go to it, and eventsOf.
    void watch(xcb_window_t window);
    xcb_atom_t atomNamed(const char* name) const;
    QString nameOf(xcb_atom_t atom) const;

private:
    // A reply that goes in parts: what is left of it, for the requestor's property.
    struct Transfer {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        QByteArray bytes;
        qsizetype sent = 0;
        bool ended = false;
        // When the INCR marker was written, by the server's clock; none until we hear of it.
        xcb_timestamp_t answeredAt = XCB_CURRENT_TIME;
    };

    static xcb_atom_t propertyOf(const xcb_selection_request_event_t& request);
    // Whether the request was sent before the requestor could take our answer on its property, which then serves it.
    bool isOnItsWay(const xcb_selection_request_event_t& request) const;
    // Forgets the requestor's earlier asks on the request's property: held, or being read in parts.
    void replaceAsksOf(const xcb_selection_request_event_t& request);
    // Answers a request for one of the data's types now, once the type is ready, or with a refusal.
    void take(const xcb_selection_request_event_t& request);
    void answer(const xcb_selection_request_event_t& request, const QByteArray& bytes);
    // Writes the next part of a reply whose property the requestor has just deleted, and an empty one after the
    // last, or notes when the INCR marker was written; whether the event was such a transfer's.
    bool sendNextPart(const xcb_property_notify_event_t& event);
    // Drops the parts not yet sent, no longer hearing of their requestors.
    void dropTransfers();
    void notify(const xcb_selection_request_event_t& request, xcb_atom_t property);
    qsizetype mostBytesPerRequest() const;

    // Parts of a reply in several: small enough for any server, large enough to take few round trips.
    static constexpr qsizetype PartBytes = qsizetype(1) << 20;

    xcb_connection_t* connection_;
    xcb_atom_t selection_;
    xcb_atom_t incremental_;
    QPointer<QMimeData> data_;
    SelectionReadinessOf readiness_;
    bool withdrawn_ = false;
    std::vector<xcb_selection_request_event_t> held_;
    std::vector<Transfer> transfers_;
};

} // namespace pt

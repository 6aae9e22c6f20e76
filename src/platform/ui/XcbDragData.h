#pragma once

#include "platform/ui/SelectionReadiness.h"

#include <functional>

class QMimeData;

namespace pt {

// The data of our last drag, answered to whoever asks the X server for it. The toolkit answers such a request only
// when it bears the timestamp the toolkit last sent the receiver, or none and comes from a window inside the one
// under the pointer, or comes after the drop from the window dropped on. A file manager has been seen to ask from
// a window of its own, stamped with its own seconds clock: whenever a second had turned since the pointer last
// moved, its request went unanswered and the drop was refused, and the stamp carried the toolkit's clock far ahead.
// Here every request for one of the data's types is answered with the data, whatever its stamp, for as long as the
// data lives (past the drop: receivers ask after it); other types are left to the toolkit.
// Data still being made is not made on the spot, which would hold the window for as long as it takes: the request
// waits, and is answered once ready() is called. Data that cannot be made is refused. Data larger than one request
// can carry goes in parts (INCR): the toolkit would send it whole, and the server ends a connection that sends more
// than one request can carry.
// A drop that ends without the receiver taking the data is told on, once: given up while a receiver waited for it,
// refused to the receiver dropped on, reported not done by it, left unfinished when its window goes, or given up
// when the receiver dropped on goes quiet before it has finished (stopped, or too busy to read its events) and has
// not been given the data. One that goes quiet with the data given may still take it: it is told on as unanswered.
class XcbDragData {
public:
    using Readiness = SelectionReadiness;
    // What is known of a drop that ended without the receiver taking the data: the receiver can no longer take it,
    // or it has the data and has not answered, and may still take it.
    enum class Outcome { Undelivered, Unanswered };
    // How a button let go over another application's window was held for its receiver: not at all; until the
    // receiver took the drop, would take none of it, or no longer waited; or until the hold gave up on it.
    enum class Hold { None, LetGo, GivenUp };
    using ReadinessOf = SelectionReadinessOf;

    // From now on answers requests for the drag's data with this data (not owned), and calls undelivered, once, on
    // the main queue, when its drop ends without the receiver taking it, with what is known of it. Requests for a type whose readiness is
    // pending wait for ready(); those refused are refused. Requests still waiting for the data served before are
    // refused. Elsewhere than on X11, nothing. Main thread.
    static void serve(QMimeData* data, std::function<void(Outcome)> undelivered = {}, ReadinessOf readiness = {});
    // The data served has more types ready (or refused): the requests that waited for them are answered.
    static void ready();
    // Whether a receiver waits for data still being made, or still being sent in parts.
    static bool isAwaited();
    // Whether a receiver asked for the data and, at its answer to the last position, a moment ago, refused the drop:
    // one that waits to read what it was given, or has just been refused it.
    static bool isWanted();
    // Whether another application's window that takes drops is under the pointer and has not answered a position
    // for a moment: a receiver on a busy machine may take seconds to ask for the data at all.
    static bool isUnanswered();
    // Whether the receiver under the drag took the drop at the last position it answered.
    static bool isTaken();
    // Whether a receiver asked for data that cannot be made, and was refused it.
    static bool isRefused();
    // The drag has ended, dropped or not, on one of our own windows or elsewhere. A drag not dropped though the
    // button was held for a receiver that asked for the data, or whose hold gave up, is undelivered. A drop
    // elsewhere waits for the receiver's last word while the receiver asks for the data or reads it at least once
    // every quietMs; past that the wait gives up: a receiver given the data is unanswered, else the data is refused
    // from then on and the drop is undelivered.
    static void dragEnded(bool dropped, bool droppedHere, Hold hold, int quietMs);
};

} // namespace pt

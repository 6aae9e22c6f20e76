#pragma once

#include <functional>

class QMimeData;
class QString;

namespace pt {

// The data of our last drag, answered to whoever asks the X server for it. The toolkit answers such a request only
// when it bears the timestamp the toolkit last sent the receiver, or none and comes from a window inside the one
// under the pointer, or comes after the drop from the window dropped on. A file manager has been seen to ask from
// a window of its own, stamped with its own seconds clock: whenever a second had turned since the pointer last
// moved, its request went unanswered and the drop was refused, and the stamp carried the toolkit's clock far ahead.
// Here every request for one of the data's types is answered with the data, whatever its stamp, for as long as the
// data lives (past the drop: receivers ask after it); other types are left to the toolkit. A receiver that ends the
// drop without taking it is told on.
// Data still being made is not made on the spot, which would hold the window for as long as it takes: the request
// waits, and is answered once ready() is called. Data larger than one request can carry goes in parts (INCR): the
// toolkit would send it whole, and the server ends a connection that sends more than one request can carry.
class XcbDragData {
public:
    // Whether the data of a type can be had at once.
    using IsReady = std::function<bool(const QString& type)>;

    // From now on answers requests for the drag's data with this data (not owned), and calls refused, once, when the
    // receiver of its drop reports the drop not done. Requests for a type that isReady denies wait for ready().
    // Requests still waiting for the data served before are refused. Elsewhere than on X11, nothing. Main thread.
    static void serve(QMimeData* data, std::function<void()> refused = {}, IsReady isReady = {});
    // The data served has more types ready: the requests that waited for them are answered. Main thread.
    static void ready();
    // Whether a receiver waits for data still being made.
    static bool isAwaited();
    // Whether the receiver under the drag took the drop at the last position it answered.
    static bool isTaken();
};

} // namespace pt

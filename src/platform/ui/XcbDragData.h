#pragma once

#include <functional>

class QMimeData;

namespace pt {

// The data of our last drag, answered to whoever asks the X server for it. The toolkit answers such a request only
// when it bears the timestamp the toolkit last sent the receiver, or none and comes from a window inside the one
// under the pointer, or comes after the drop from the window dropped on. A file manager has been seen to ask from
// a window of its own, stamped with its own seconds clock: whenever a second had turned since the pointer last
// moved, its request went unanswered and the drop was refused, and the stamp carried the toolkit's clock far ahead.
// Here every request for one of the data's types is answered with the data, whatever its stamp, for as long as the
// data lives (past the drop: receivers ask after it); other types are left to the toolkit. A receiver that ends the
// drop without taking it is told on.
class XcbDragData {
public:
    // From now on answers requests for the drag's data with this data (not owned), and calls refused, once, when the
    // receiver of its drop reports the drop not done. Elsewhere than on X11, nothing. Main thread.
    static void serve(QMimeData* data, std::function<void()> refused = {});
};

} // namespace pt

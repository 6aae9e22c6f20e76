#pragma once

#include "platform/ui/SelectionReadiness.h"

class QMimeData;

namespace pt {

// The data of our last copy, answered to whoever asks the X server for the clipboard's data in one of its types, as
// a drag's data is (see XcbDragData): the toolkit would make the data inside its answer, holding the window for as
// long as that takes while the paste gives up, and send large data its own way. A request for data still being made
// waits, and is answered once ready() is called; one for data that cannot be made is refused at once; large data
// goes in parts. Other types, and the clipboard's data once it is no longer ours, are left to the toolkit.
class XcbClipboardData {
public:
    // From now on answers requests for the clipboard's data in one of the data's types with this data (not owned;
    // the clipboard's own), as readiness says it can be had. Requests still waiting for the data served before are
    // refused. Elsewhere than on X11, nothing. Main thread.
    static void serve(QMimeData* data, SelectionReadinessOf readiness);
    // The data served has more types ready (or refused): the requests that waited for them are answered.
    static void ready();
    // Whether a paste waits for data still being made, or still being sent in parts.
    static bool isAwaited();
};

} // namespace pt

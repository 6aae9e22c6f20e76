#pragma once

class QMimeData;

namespace pt {

// The clipboard as our copies write it: a write that did not take is answered, not only logged by the toolkit.
class Clipboard {
public:
    // Puts the data on the clipboard (it takes ownership; null clears it) and answers whether the clipboard now
    // holds it. On X11 the toolkit's clock is set right first (see XcbServerTime), and the answer asks the server
    // who owns the selection: a write the server ignored answers false.
    static bool setMimeData(QMimeData* data);
};

} // namespace pt

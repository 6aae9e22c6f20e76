#pragma once

namespace pt {

// Qt's X11 connection keeps its own idea of the server's clock (its "app time"): it moves it forward to the
// timestamp of each event it reads and stamps the selections it takes (the clipboard, the drag's data) with it.
// Some of those timestamps are chosen by another client, not the server: a file manager asking for the data of a
// drop has been seen to send one from a clock of its own, far ahead of the server's. Qt takes it, never moves back,
// and from then on every selection it takes is stamped in the future, which the server ignores: copies stop
// reaching the clipboard until the program restarts. This class sets that clock back.
class XcbServerTime {
public:
    // On the X11 platform, when the app time runs ahead of the server's current time, sets it to the server's;
    // answers true when it had to. Elsewhere (and when the app time is sound) it does nothing and answers false.
    // Costs one round trip to the server. Main thread.
    static bool resync();
};

} // namespace pt

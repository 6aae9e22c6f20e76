#pragma once

// Whether a quit has been asked and goes on (it waits for the holds, or saves): what would wait for the user, such
// as a report sheet, is said otherwise then. The application's delegate keeps it. Main thread.
class PTQuitRequest {
public:
    static bool pending();
    static void setPending(bool pending);
};

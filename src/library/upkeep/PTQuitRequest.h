#pragma once

#include <functional>

// Whether a quit has been asked and goes on (it waits for the holds, or saves): what would wait for the user, such
// as a report sheet, is said otherwise then. The application's delegate keeps it. Main thread.
class PTQuitRequest {
public:
    static bool pending();
    static void setPending(bool pending);
    // Runs `then` on the main queue as soon as a quit is asked (on the next turn when one is pending already): the
    // sheet of work a quit waits for says so.
    static void whenAsked(std::function<void()> then);
    // Runs `then` on the main queue once the pause has passed, or as soon as a quit is asked, whichever comes first:
    // a step that only lingers for the user to read a sheet ("Indexing Complete", "Move Complete!") keeps neither
    // the quit nor the end of the process waiting.
    static void afterPause(double seconds, std::function<void()> then);
};

#pragma once

#include <functional>

// Ends, at launch, the removals that a killed process left half done, from their journals (PTRemovalJournal): a
// recorded file goes when no item of its folder's set names it, a recorded set folder when no set is stored under
// its name. What the store still names stays: a removal killed before its save leaves its items whole.
class PTInterruptedRemovals {
public:
    // Reads the current library's journals now, so that removals started later are not touched, and removes on
    // a worker; `done` runs on the main queue when all is over (at once when there is nothing to end). Main
    // thread, with the library's store open.
    static void tidy(std::function<void()> done = nullptr);
};

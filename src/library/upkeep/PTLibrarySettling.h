#pragma once

#include <functional>

// When the library is settled: the launch's tidying (PTJournalFile) has ended, no work holds the quit (PTQuitHold:
// an import, a removal, an export) and the main context is saved. What copies, moves, switches to another or
// re-indexes the whole library waits for that: it would otherwise meet files the store does not name yet or any
// more, or close the store under the work. Main thread, except isSettled().
class PTLibrarySettling {
public:
    // No tidying and no work under way now (the main context may still hold changes). Any thread.
    static bool isSettled();
    // Runs `then` on the main queue once the library has settled; work that began while the main context was
    // being saved is waited for as well.
    static void afterSettling(std::function<void()> then);
};

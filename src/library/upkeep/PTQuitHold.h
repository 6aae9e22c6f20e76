#pragma once

#include <functional>
#include <memory>

class PTLibraryShell;

// Keeps the application from quitting while it lives: work on the library that cannot stop half way without
// leaving a journal to tidy (an import, a removal) holds one while it runs, and a quit asked meanwhile goes on once
// the last hold has gone. Main thread.
class PTQuitHold {
public:
    PTQuitHold();
    ~PTQuitHold();
    PTQuitHold(const PTQuitHold&) = delete;
    PTQuitHold& operator=(const PTQuitHold&) = delete;

    // Whether work holds one now.
    static bool isHeld();
    // Runs `then` on the main queue once no hold is left: what must see the library as that work leaves it (a
    // backup) waits for it so.
    static void afterWork(std::function<void()> then);

private:
    std::shared_ptr<PTLibraryShell> shell_;
};

#pragma once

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

private:
    std::shared_ptr<PTLibraryShell> shell_;
};

#include "library/upkeep/PTQuitHold.h"

#include "library/upkeep/PTLibraryShell.h"
#include "platform/runtime/DispatchQueue.h"

#include <atomic>
#include <utility>
#include <vector>

namespace {

// Read from the workers too: a backup started there asks whether it has to wait.
std::atomic<int> held = 0;
std::vector<std::function<void()>> waiting;

// Runs what waits, unless work took a hold again before this ran: its release comes back here.
void runWaiting()
{
    if (held > 0)
        return;
    for (const std::function<void()>& then : std::exchange(waiting, {}))
        then();
}

} // namespace

PTQuitHold::PTQuitHold() : shell_(PTLibraryShell::installed())
{
    ++held;
    if (shell_)
        shell_->saveTerminationState();
}

PTQuitHold::~PTQuitHold()
{
    // Posted, never run from here: the work that lets go is still ending.
    if (--held == 0 && !waiting.empty())
        pt::DispatchQueue::main().async(runWaiting);
    if (shell_)
        shell_->restoreTerminationState();
}

bool PTQuitHold::isHeld()
{
    return held > 0;
}

void PTQuitHold::afterWork(std::function<void()> then)
{
    if (held > 0) {
        waiting.push_back(std::move(then));
        return;
    }
    pt::DispatchQueue::main().async(std::move(then));
}

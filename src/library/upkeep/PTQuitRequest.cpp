/*
 * Keeps the pending-quit flag and the steps waiting for a quit. setPending(true) posts every
 * waiting step to the main queue. afterPause also schedules the same step after its pause, and the
 * first of the two to fire runs it.
 */
#include "library/upkeep/PTQuitRequest.h"

#include "platform/runtime/DispatchQueue.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

bool quitPending = false;

// A step waiting for a quit (or its pause); whichever comes first runs it, the other finds it taken.
struct Waiting {
    std::function<void()> then;
};
std::vector<std::shared_ptr<Waiting>> waiting;

void run(const std::shared_ptr<Waiting>& step)
{
    // The step leaves the list, and its callback is swapped out for nullptr, so the second of the
    // quit and the timer finds nothing to run.
    std::erase(waiting, step);
    if (std::function<void()> then = std::exchange(step->then, nullptr))
        then();
}

std::shared_ptr<Waiting> wait(std::function<void()> then)
{
    auto step = std::make_shared<Waiting>(Waiting{std::move(then)});
    // A quit already pending posts the step at once instead of storing it.
    if (quitPending)
        pt::DispatchQueue::main().async([step] { run(step); });
    else
        waiting.push_back(step);
    return step;
}

} // namespace

bool PTQuitRequest::pending()
{
    return quitPending;
}

void PTQuitRequest::setPending(bool pending)
{
    quitPending = pending;
    if (!pending)
        return;
    // The list is not cleared here; each run removes its own step. Setting the flag false cancels
    // nothing.
    for (const std::shared_ptr<Waiting>& step : waiting)
        pt::DispatchQueue::main().async([step] { run(step); });
}

void PTQuitRequest::whenAsked(std::function<void()> then)
{
    wait(std::move(then));
}

void PTQuitRequest::afterPause(double seconds, std::function<void()> then)
{
    pt::DispatchQueue::main().after(seconds, [step = wait(std::move(then))] { run(step); });
}

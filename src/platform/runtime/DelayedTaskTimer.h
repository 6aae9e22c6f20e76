#pragma once

#include "platform/runtime/DispatchQueue.h"

#include <chrono>

namespace pt::detail {

// One thread that hands delayed tasks to their queues when their deadline passes. Equal deadlines keep the
// order in which they were scheduled.
class DelayedTaskTimer {
public:
    using Clock = std::chrono::steady_clock;

    static DelayedTaskTimer& instance();
    void schedule(Clock::time_point deadline, DispatchQueue queue, DispatchQueue::Task task);
    // For the end of the process: the tasks still waiting for their deadline are dropped on the calling thread, and
    // those scheduled later are kept, never run nor destroyed, since no queue may run them any more.
    void close();

private:
    DelayedTaskTimer();
    void run();

    struct State;
    State* state_;
};

} // namespace pt::detail

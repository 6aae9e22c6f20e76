/*
 * Lowers the calling thread to SCHED_IDLE on construction and restores the policy and parameters
 * saved beforehand on destruction, addressing the thread by its id so that any thread may restore
 * it.
 */
#include "IdlePriority.h"

#include <thread>

#include <unistd.h>

namespace pt::test {

IdlePriority::IdlePriority() : thread_(gettid()), policy_(sched_getscheduler(0)), param_{}
{
    sched_getparam(0, &param_);
    const sched_param none{};
    sched_setscheduler(0, SCHED_IDLE, &none);
}

IdlePriority::~IdlePriority()
{
    sched_setscheduler(thread_, policy_, &param_);
}

bool IdlePriority::canBeUndone()
{
    bool undone = false;
    // A throwaway thread tries both the drop and the raise back, so the caller's own priority is
    // left untouched.
    std::thread([&undone] {
        sched_param param{};
        const int policy = sched_getscheduler(0);
        sched_getparam(0, &param);
        const sched_param none{};
        undone = sched_setscheduler(0, SCHED_IDLE, &none) == 0 && sched_setscheduler(0, policy, &param) == 0;
    }).join();
    return undone;
}

} // namespace pt::test

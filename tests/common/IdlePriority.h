#pragma once

#include <sched.h>
#include <sys/types.h>

namespace pt::test {

// Puts the thread that makes it at idle priority, where any other thread woken on its processor runs before it,
// and puts it back as it was when the object goes, from whichever thread lets go of it.
class IdlePriority {
public:
    IdlePriority();
    ~IdlePriority();
    IdlePriority(const IdlePriority&) = delete;
    IdlePriority& operator=(const IdlePriority&) = delete;

    // Whether this process may put a thread back once it is at idle priority: only with the right to raise
    // priorities (root, or a large enough nice limit).
    static bool canBeUndone();

private:
    pid_t thread_;
    int policy_;
    sched_param param_;
};

} // namespace pt::test

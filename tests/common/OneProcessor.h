#pragma once

#include <QVector>

#include <sched.h>

#include <utility>

namespace pt::test {

// Puts every thread of the process on the processor this one runs on, until it goes: as on a busy machine, a
// thread woken by another tends to run before the one that woke it goes on.
class OneProcessor {
public:
    OneProcessor();
    ~OneProcessor();
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t one_;
    QVector<std::pair<pid_t, cpu_set_t>> before_;
};

} // namespace pt::test

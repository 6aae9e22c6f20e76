/*
 * Each 1 ms timer tick records the wall gap and this thread's CPU time since the previous tick,
 * keeping the largest of each.
 */
#include "MainThreadStalls.h"

#include <algorithm>
#include <ctime>

namespace {

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

MainThreadStalls::MainThreadStalls()
{
    clock_.start();
    lastCpu_ = threadCpuNs();
    ticker_.setInterval(1);
    QObject::connect(&ticker_, &QTimer::timeout, [this] { mark(); });
    ticker_.start();
}

void MainThreadStalls::mark()
{
    const qint64 now = clock_.nsecsElapsed();
    longestNs_ = std::max(longestNs_, now - lastTick_);
    lastTick_ = now;
    const qint64 cpu = threadCpuNs();
    // The two maxima are kept separately, so they can come from different gaps.
    longestCpuNs_ = std::max(longestCpuNs_, cpu - lastCpu_);
    lastCpu_ = cpu;
}

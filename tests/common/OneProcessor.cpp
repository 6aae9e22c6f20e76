/*
 * Pins every thread listed under /proc/self/task to the processor the constructing thread is on,
 * remembering each one's old affinity, and the destructor hands those masks back.
 */
#include "OneProcessor.h"

#include <QDir>

namespace pt::test {

OneProcessor::OneProcessor()
{
    CPU_ZERO(&one_);
    CPU_SET(sched_getcpu(), &one_);
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& name : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const pid_t task = name.toInt();
        cpu_set_t before;
        // Only threads whose mask was both read and changed are recorded, so the destructor
        // restores just those.
        if (sched_getaffinity(task, sizeof before, &before) == 0 && sched_setaffinity(task, sizeof one_, &one_) == 0)
            before_.append({task, before});
    }
}

OneProcessor::~OneProcessor()
{
    for (const auto& [task, before] : std::as_const(before_))
        sched_setaffinity(task, sizeof before, &before);
}

} // namespace pt::test

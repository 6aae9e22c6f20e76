#pragma once

#include <QStringList>

#include <typeinfo>

namespace pt::detail {

// Lists a task of a worker queue among the tasks running while it lives, so that an end of the process that has to
// stop waiting for the workers can say what it waited for.
class RunningTask {
public:
    // The queue's label lives as long as the task runs.
    RunningTask(const QString& queue, const std::type_info& task);
    ~RunningTask();
    RunningTask(const RunningTask&) = delete;
    RunningTask& operator=(const RunningTask&) = delete;

    // "<queue>: <task>" for each task running now, the task named by the function it runs.
    static QStringList all();

    struct Entry {
        const QString* queue;
        const std::type_info* task;
    };
};

} // namespace pt::detail

#include "platform/runtime/RunningTask.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace pt::detail {

namespace {

struct RunningTasks {
    std::mutex mutex;
    std::list<RunningTask::Entry> entries;
};

// Never destroyed: a task may still run while the process ends.
RunningTasks& runningTasks()
{
    static auto* tasks = new RunningTasks;
    return *tasks;
}

// The function a task runs as the compiler names it: a lambda is named after the function that wrote it.
QString taskName(const std::type_info& task)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(task.name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : task.name());
    std::free(demangled);
    return name;
}

} // namespace

RunningTask::RunningTask(const QString& queue, const std::type_info& task)
{
    RunningTasks& tasks = runningTasks();
    const std::lock_guard lock(tasks.mutex);
    place_ = tasks.entries.insert(tasks.entries.end(), Entry{queue, &task});
}

RunningTask::~RunningTask()
{
    RunningTasks& tasks = runningTasks();
    const std::lock_guard lock(tasks.mutex);
    tasks.entries.erase(place_);
}

QStringList RunningTask::all()
{
    std::vector<Entry> entries;
    {
        RunningTasks& tasks = runningTasks();
        const std::lock_guard lock(tasks.mutex);
        entries.assign(tasks.entries.begin(), tasks.entries.end());
    }
    QStringList named;
    for (const Entry& entry : entries)
        named << entry.queue + QStringLiteral(": ") + taskName(*entry.task);
    return named;
}

} // namespace pt::detail

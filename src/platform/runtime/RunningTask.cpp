#include "platform/runtime/RunningTask.h"

#include <cxxabi.h>

#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace pt::detail {

namespace {

// What one thread runs, innermost last (a task's inline sync nests another). Its own thread alone changes it, so
// its lock is taken by another thread only while the end of the process reads it.
struct Slot {
    std::mutex mutex;
    std::vector<RunningTask::Entry> running;
};

// The slots of the threads alive. Never destroyed: a task may still run while the process ends.
struct ThreadSlots {
    std::mutex mutex;
    std::list<std::shared_ptr<Slot>> all;
};

ThreadSlots& threadSlots()
{
    static auto* all = new ThreadSlots;
    return *all;
}

// This thread's slot, listed while the thread lives.
struct ThreadSlot {
    ThreadSlot()
    {
        const std::lock_guard lock(threadSlots().mutex);
        place = threadSlots().all.insert(threadSlots().all.end(), slot);
    }
    ~ThreadSlot()
    {
        const std::lock_guard lock(threadSlots().mutex);
        threadSlots().all.erase(place);
    }
    std::shared_ptr<Slot> slot = std::make_shared<Slot>();
    std::list<std::shared_ptr<Slot>>::iterator place;
};

thread_local ThreadSlot threadSlot;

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
    Slot& slot = *threadSlot.slot;
    const std::lock_guard lock(slot.mutex);
    slot.running.push_back(Entry{&queue, &task});
}

RunningTask::~RunningTask()
{
    Slot& slot = *threadSlot.slot;
    const std::lock_guard lock(slot.mutex);
    slot.running.pop_back();
}

QStringList RunningTask::all()
{
    std::vector<std::pair<QString, const std::type_info*>> running;
    {
        const std::lock_guard lock(threadSlots().mutex);
        for (const std::shared_ptr<Slot>& slot : threadSlots().all) {
            // The label is read while the task, which keeps its queue, cannot end.
            const std::lock_guard slotLock(slot->mutex);
            for (const Entry& entry : slot->running)
                running.emplace_back(*entry.queue, entry.task);
        }
    }
    QStringList named;
    for (const auto& [queue, task] : running)
        named << queue + QStringLiteral(": ") + taskName(*task);
    return named;
}

} // namespace pt::detail

#include "platform/runtime/DispatchQueue.h"

#include "platform/runtime/DelayedTaskTimer.h"
#include "platform/runtime/QueueImpl.h"
#include "platform/runtime/RunningTask.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <condition_variable>
#include <algorithm>
#include <array>
#include <deque>
#include <mutex>
#include <vector>

namespace pt {

namespace detail {
namespace {

// A one-shot latch for sync onto another thread.
class Latch {
public:
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

class TaskEvent : public QEvent {
public:
    // A task posted with async(), and one a thread waits for in sync(): the end of the process drops the first kind
    // and runs the second, so that the thread waiting goes on.
    static QEvent::Type eventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    static QEvent::Type waitedForType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    TaskEvent(DispatchQueue::Task task, QEvent::Type type) : QEvent(type), task(std::move(task)) {}
    DispatchQueue::Task task;
};

class MainQueue;

// Lives on the application's thread and runs posted tasks there. Posted events of one priority are delivered in
// posting order, which gives the main queue its FIFO order.
class MainQueueReceiver : public QObject {
public:
    explicit MainQueueReceiver(MainQueue* queue) : queue_(queue) {}
    bool event(QEvent* e) override;

private:
    MainQueue* queue_;
};

class MainQueue final : public QueueImpl {
public:
    MainQueue() : QueueImpl(QStringLiteral("com.pictern.main-queue")) {}

    void enqueue(DispatchQueue::Task task) override { post(std::move(task), TaskEvent::eventType()); }

    void runSync(const DispatchQueue::Task& task) override
    {
        if (isCurrent()) {
            task();
            return;
        }
        Latch latch;
        post(
            [&] {
                task();
                latch.open();
            },
            TaskEvent::waitedForType());
        latch.wait();
    }

    bool isCurrent() const override
    {
        auto* app = QCoreApplication::instance();
        return app && QThread::currentThread() == app->thread();
    }

    void runTask(const DispatchQueue::Task& task) const { runMarked(task); }

    // Qt deletes the events it removes here after it has let go of its lock.
    void discardPending() const
    {
        if (QObject* target = currentReceiver())
            QCoreApplication::removePostedEvents(target, TaskEvent::eventType());
    }

    // On the main thread.
    void runWaitedFor() const
    {
        if (QObject* target = currentReceiver())
            QCoreApplication::sendPostedEvents(target, TaskEvent::waitedForType());
    }

    // From now on tasks are kept, never run nor destroyed; those waiting are dropped.
    void close()
    {
        {
            std::lock_guard lock(receiverMutex_);
            closed_ = true;
        }
        if (QObject* target = currentReceiver())
            QCoreApplication::removePostedEvents(target);
    }

private:
    void post(DispatchQueue::Task task, QEvent::Type type)
    {
        std::lock_guard lock(receiverMutex_);
        if (closed_) {
            // Nothing runs it any more, and what it holds may be destroyed on the main thread alone.
            if (!late_)
                late_ = new std::vector<DispatchQueue::Task>;
            late_->push_back(std::move(task));
            return;
        }
        // Without an application object nothing runs the main queue: the task is dropped.
        if (QObject* target = receiver())
            QCoreApplication::postEvent(target, new TaskEvent(std::move(task), type));
    }

    QObject* currentReceiver() const
    {
        std::lock_guard lock(receiverMutex_);
        return receiver_;
    }

    // With the mutex held.
    QObject* receiver()
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        if (!receiver_) {
            receiver_ = new MainQueueReceiver(this);
            receiver_->moveToThread(app->thread());
        }
        return receiver_;
    }

    mutable std::mutex receiverMutex_;
    QObject* receiver_ = nullptr;
    bool closed_ = false;
    // What was posted after the close; never destroyed.
    std::vector<DispatchQueue::Task>* late_ = nullptr;
};

bool MainQueueReceiver::event(QEvent* e)
{
    if (e->type() != TaskEvent::eventType() && e->type() != TaskEvent::waitedForType())
        return QObject::event(e);
    queue_->runTask(static_cast<TaskEvent*>(e)->task);
    return true;
}

int poolPriority(QueuePriority priority)
{
    switch (priority) {
    case QueuePriority::High: return 3;
    case QueuePriority::Default: return 2;
    case QueuePriority::Low: return 1;
    case QueuePriority::Background: return 0;
    }
    return 2;
}

class GlobalQueue final : public QueueImpl {
public:
    GlobalQueue(QString label, QueuePriority priority) : QueueImpl(std::move(label)), priority_(priority) {}

    void enqueue(DispatchQueue::Task task) override
    {
        auto self = shared_from_this();
        startOnWorkerPool(
            [self, task = std::move(task)] {
                const RunningTask running(self->label(), task.target_type());
                static_cast<GlobalQueue*>(self.get())->runMarked(task);
            },
            poolPriority(priority_));
    }

    void runSync(const DispatchQueue::Task& task) override { runMarked(task); }

private:
    QueuePriority priority_;
};

// Tasks run one at a time, in order, on whichever thread drains the queue: a worker started for it, or a thread
// waiting in sync() while no thread drains it. The second keeps a sync from waiting on a drain that cannot get a
// worker: with every worker of the pool waiting in sync() on this queue, a drain queued behind other work would
// never start. A thread in sync() drains only up to its own task and then hands the rest on (to another waiter or
// a worker), so that work queued after its task never holds it.
class SerialQueue final : public QueueImpl {
public:
    using QueueImpl::QueueImpl;

    void enqueue(DispatchQueue::Task task) override
    {
        std::unique_lock lock(mutex_);
        tasks_.push_back({std::move(task), nullptr, nullptr});
        if (!draining_)
            scheduleWorkerDrain();
    }

    void runSync(const DispatchQueue::Task& task) override
    {
        if (isCurrent()) {
            runMarked(task);
            return;
        }
        bool ran = false;
        // Woken alone: once its task has run, or when the queue is handed to this thread to drain.
        std::condition_variable wake;
        std::unique_lock lock(mutex_);
        tasks_.push_back({[&task] { task(); }, &ran, &wake});
        while (!ran) {
            if (!draining_) {
                // The tasks before this one, then this one, run here.
                draining_ = true;
                runTasks(lock, &ran);
                draining_ = false;
                handOn();
                return;
            }
            wake.wait(lock);
        }
    }

private:
    struct Entry {
        DispatchQueue::Task task;
        // Set, under the lock, once the task has run: the flag of a thread waiting in sync(), and what wakes it.
        bool* ran;
        std::condition_variable* wake;
    };

    // Passes the tasks left after a drain in sync() to the first thread waiting in sync() for one of them, which
    // drains up to its own; a worker is asked for only when no thread waits. With the lock held.
    void handOn()
    {
        if (tasks_.empty())
            return;
        const auto waiter = std::find_if(tasks_.cbegin(), tasks_.cend(), [](const Entry& entry) { return entry.wake; });
        if (waiter != tasks_.cend())
            waiter->wake->notify_one();
        else
            scheduleWorkerDrain();
    }

    // Asks for a worker to drain the queue, unless one has been asked for and has not started yet. With the lock held.
    void scheduleWorkerDrain()
    {
        if (drainScheduled_)
            return;
        drainScheduled_ = true;
        auto self = std::static_pointer_cast<SerialQueue>(shared_from_this());
        startOnWorkerPool([self] { self->drainOnWorker(); }, poolPriority(QueuePriority::Default));
    }

    void drainOnWorker()
    {
        std::unique_lock lock(mutex_);
        drainScheduled_ = false;
        if (draining_)
            return;
        draining_ = true;
        runTasks(lock, nullptr);
        draining_ = false;
    }

    // Runs the queue's tasks in order, outside the lock, until it is empty or, given a flag, until the flag is set.
    void runTasks(std::unique_lock<std::mutex>& lock, const bool* until)
    {
        while (!tasks_.empty() && !(until && *until)) {
            DispatchQueue::Task task = std::move(tasks_.front().task);
            bool* ran = tasks_.front().ran;
            std::condition_variable* wake = tasks_.front().wake;
            tasks_.pop_front();
            lock.unlock();
            {
                const RunningTask running(label(), task.target_type());
                runMarked(task);
            }
            // What the task holds goes outside the lock.
            task = nullptr;
            lock.lock();
            if (ran) {
                *ran = true;
                wake->notify_one();
            }
        }
    }

    std::mutex mutex_;
    std::deque<Entry> tasks_;
    // A thread is running the tasks.
    bool draining_ = false;
    // A worker has been asked for to run them and has not started yet.
    bool drainScheduled_ = false;
};

const std::shared_ptr<QueueImpl>& mainQueue()
{
    // Never destroyed: workers may still post to it while the process's statics are torn down.
    static const auto* queue = new std::shared_ptr<QueueImpl>(std::make_shared<MainQueue>());
    return *queue;
}

} // namespace
} // namespace detail

DispatchQueue DispatchQueue::main()
{
    return DispatchQueue(detail::mainQueue());
}

void DispatchQueue::discardPendingMainTasks()
{
    static_cast<detail::MainQueue&>(*detail::mainQueue()).discardPending();
}

bool DispatchQueue::finishWorkerTasks(int boundMs)
{
    return detail::finishWorkerPool(boundMs);
}

void detail::runMainTasksWaitedFor()
{
    static_cast<MainQueue&>(*mainQueue()).runWaitedFor();
}

void detail::closeMainQueue()
{
    static_cast<MainQueue&>(*mainQueue()).close();
}

DispatchQueue DispatchQueue::global(QueuePriority priority)
{
    // Never destroyed, as the main queue.
    static const auto* queues = new std::array<std::shared_ptr<detail::QueueImpl>, 4>{
        std::make_shared<detail::GlobalQueue>(QStringLiteral("com.pictern.global.high"), QueuePriority::High),
        std::make_shared<detail::GlobalQueue>(QStringLiteral("com.pictern.global.default"), QueuePriority::Default),
        std::make_shared<detail::GlobalQueue>(QStringLiteral("com.pictern.global.low"), QueuePriority::Low),
        std::make_shared<detail::GlobalQueue>(QStringLiteral("com.pictern.global.background"),
                                              QueuePriority::Background),
    };
    return DispatchQueue((*queues)[static_cast<int>(priority)]);
}

DispatchQueue DispatchQueue::serial(const QString& label)
{
    return DispatchQueue(std::make_shared<detail::SerialQueue>(label));
}

void DispatchQueue::async(Task task) const
{
    Q_ASSERT(d_);
    d_->enqueue(std::move(task));
}

void DispatchQueue::sync(const Task& task) const
{
    Q_ASSERT(d_);
    d_->runSync(task);
}

void DispatchQueue::after(double seconds, Task task) const
{
    Q_ASSERT(d_);
    // Clamped to a century so that the product fits in 64 bits.
    const auto nanos = seconds > 0 ? static_cast<qint64>(std::min(seconds, 3.2e9) * 1e9) : 0;
    detail::DelayedTaskTimer::instance().schedule(
        detail::DelayedTaskTimer::Clock::now() + std::chrono::nanoseconds(nanos), *this, std::move(task));
}

bool DispatchQueue::isCurrent() const
{
    return d_ && d_->isCurrent();
}

QString DispatchQueue::label() const
{
    return d_ ? d_->label() : QString();
}

void dispatchAfter(double seconds, const DispatchQueue& queue, DispatchQueue::Task task)
{
    queue.after(seconds, std::move(task));
}

} // namespace pt

/*
 * Runs Operation objects on the shared worker pool in the order they were added, skipping those
 * not yet ready and starting no more than the concurrency limit allows. All bookkeeping lives in a
 * State that each started task also holds, so a running operation keeps it alive past the queue
 * object. Readiness and dependency listeners hold it only weakly. Each finish removes the
 * operation, wakes waiters, posts the empty callbacks to the main queue once nothing is left, and
 * schedules again.
 */
#include "platform/runtime/OperationQueue.h"

#include "platform/runtime/QueueImpl.h"
#include "platform/runtime/RunningTask.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <unordered_map>

namespace pt {

// Shared with the worker tasks through shared_from_this, so finished() can still run after the
// OperationQueue itself is gone.
struct OperationQueue::State : std::enable_shared_from_this<OperationQueue::State> {
    QString name;
    mutable std::mutex mutex;
    std::condition_variable emptyCondition;
    std::list<std::shared_ptr<Operation>> pending;
    std::list<std::shared_ptr<Operation>> executing;
    // Where each executing operation stands in `executing`: a finish must not search a list of thousands.
    std::unordered_map<const Operation*, std::list<std::shared_ptr<Operation>>::iterator> executingPlaces;
    // A negative value means no limit, as schedule() checks the limit only when it is zero or
    // more.
    int maxConcurrent = DefaultMaxConcurrentOperationCount;
    // The QThreadPool priority; setPriority() stores 3 minus the enum's integer value.
    int poolPriority = 2;
    bool suspended = false;
    std::vector<std::function<void()>> emptyCallbacks;

    int count() const { return static_cast<int>(pending.size() + executing.size()); }

    // Starts every ready operation the limit allows, in queue order.
    void schedule()
    {
        // Filled under the lock and started after it is released, so the pool is never called with
        // the mutex held.
        std::vector<std::shared_ptr<Operation>> toStart;
        {
            std::lock_guard lock(mutex);
            if (suspended)
                return;
            for (auto it = pending.begin(); it != pending.end();) {
                // Once the limit is reached nothing more starts: with a limit of 2 and two
                // executing, the whole pass stops here.
                if (maxConcurrent >= 0 && static_cast<int>(executing.size()) >= maxConcurrent)
                    break;
                // A pending operation that is not ready is passed over, and later ready ones may
                // start ahead of it; its ready listener runs schedule() again.
                if (!(*it)->isReady()) {
                    ++it;
                    continue;
                }
                toStart.push_back(*it);
                // The stored iterator lets finished() erase the operation without searching
                // `executing`.
                executingPlaces[it->get()] = executing.insert(executing.end(), *it);
                it = pending.erase(it);
            }
        }
        for (auto& operation : toStart) {
            auto self = shared_from_this();
            detail::startOnWorkerPool(
                [self, operation] {
                    {
                        // Scoped so the operation leaves the running-task listing before the
                        // queue's bookkeeping is updated.
                        const detail::RunningTask running(self->name, typeid(*operation));
                        operation->start();
                    }
                    self->finished(operation);
                },
                poolPriority);
        }
    }

    void finished(const std::shared_ptr<Operation>& operation)
    {
        std::vector<std::function<void()>> callbacks;
        {
            std::lock_guard lock(mutex);
            if (const auto place = executingPlaces.find(operation.get()); place != executingPlaces.end()) {
                executing.erase(place->second);
                executingPlaces.erase(place);
            }
            // Callbacks are taken under the lock but posted after it is released.
            if (count() == 0)
                callbacks.swap(emptyCallbacks);
        }
        emptyCondition.notify_all();
        for (auto& callback : callbacks)
            DispatchQueue::main().async(std::move(callback));
        // A freed slot, or a dependency that just finished, may let pending operations start now.
        schedule();
    }
};

OperationQueue::OperationQueue(const QString& name) : state_(std::make_shared<State>())
{
    state_->name = name;
}

OperationQueue::~OperationQueue()
{
    cancelAllOperations();
    // Unsuspended so pending operations can still be started and leave the queue; otherwise the
    // wait below could never end.
    setSuspended(false);
    waitUntilAllOperationsAreFinished();
}

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation)
{
    // Weak, so operations that keep this listener do not keep the state alive.
    std::weak_ptr<State> weak = state_;
    auto wake = [weak] {
        if (auto state = weak.lock())
            state->schedule();
    };
    operation->setReadyListener(wake);
    // A dependent operation becomes ready when a dependency finishes, so each finish re-runs
    // scheduling.
    for (const auto& dependency : operation->dependencies())
        dependency->addFinishListener(wake);
    {
        std::lock_guard lock(state_->mutex);
        state_->pending.push_back(operation);
    }
    state_->schedule();
}

std::shared_ptr<Operation> OperationQueue::addOperation(std::function<void()> block)
{
    auto operation = BlockOperation::create(std::move(block));
    addOperation(operation);
    return operation;
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->maxConcurrent = count;
    }
    state_->schedule();
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->maxConcurrent;
}

void OperationQueue::setPriority(QueuePriority priority)
{
    std::lock_guard lock(state_->mutex);
    state_->poolPriority = 3 - static_cast<int>(priority);
}

void OperationQueue::setSuspended(bool suspended)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->suspended = suspended;
    }
    if (!suspended)
        state_->schedule();
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(state_->mutex);
    return state_->suspended;
}

void OperationQueue::cancelAllOperations()
{
    std::list<std::shared_ptr<Operation>> snapshot;
    {
        std::lock_guard lock(state_->mutex);
        snapshot = state_->pending;
        snapshot.insert(snapshot.end(), state_->executing.begin(), state_->executing.end());
    }
    for (auto& operation : snapshot)
        operation->cancel();
}

int OperationQueue::operationCount() const
{
    std::lock_guard lock(state_->mutex);
    return state_->count();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(state_->mutex);
    // Counts pending operations as well as executing ones.
    state_->emptyCondition.wait(lock, [this] { return state_->count() == 0; });
}

void OperationQueue::notifyWhenEmpty(std::function<void()> callback)
{
    {
        std::lock_guard lock(state_->mutex);
        if (state_->count() != 0) {
            state_->emptyCallbacks.push_back(std::move(callback));
            return;
        }
    }
    // Already empty: the callback is posted at once instead of waiting for a finish.
    DispatchQueue::main().async(std::move(callback));
}

QString OperationQueue::name() const
{
    return state_->name;
}

} // namespace pt

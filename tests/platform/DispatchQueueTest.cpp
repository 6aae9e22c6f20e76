#include "platform/runtime/DispatchQueue.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>
#include <sys/resource.h>

using pt::DispatchQueue;
using pt::test::runMainQueueUntil;

TEST(DispatchQueue, MainQueueRunsInPostingOrderOnTheMainThread)
{
    std::vector<int> order;
    bool allOnMain = true;
    for (int i = 0; i < 100; ++i) {
        DispatchQueue::main().async([&, i] {
            order.push_back(i);
            allOnMain = allOnMain && DispatchQueue::main().isCurrent();
        });
    }
    EXPECT_TRUE(order.empty()) << "async must never run inline";
    ASSERT_TRUE(runMainQueueUntil([&] { return order.size() == 100; }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_TRUE(allOnMain);
}

TEST(DispatchQueue, PostsFromWorkersKeepEachWorkersOrderOnMain)
{
    std::vector<std::pair<int, int>> seen;
    std::atomic<int> posted{0};
    for (int worker = 0; worker < 4; ++worker) {
        DispatchQueue::global().async([&, worker] {
            for (int i = 0; i < 50; ++i)
                DispatchQueue::main().async([&, worker, i] { seen.emplace_back(worker, i); });
            posted.fetch_add(1);
        });
    }
    ASSERT_TRUE(runMainQueueUntil([&] { return seen.size() == 200; }));
    std::vector<int> last(4, -1);
    for (auto [worker, i] : seen) {
        EXPECT_EQ(i, last[worker] + 1);
        last[worker] = i;
    }
}

TEST(DispatchQueue, SerialQueueNeverOverlapsAndKeepsOrder)
{
    auto queue = DispatchQueue::serial(QStringLiteral("test.serial"));
    std::atomic<int> inside{0};
    std::atomic<int> peak{0};
    std::vector<int> order;
    std::mutex orderMutex;
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            const int now = inside.fetch_add(1) + 1;
            peak.store(std::max(peak.load(), now));
            if (i % 20 == 0)
                QThread::usleep(500);
            {
                std::lock_guard lock(orderMutex);
                order.push_back(i);
            }
            inside.fetch_sub(1);
        });
    }
    queue.sync([] {});
    EXPECT_EQ(peak.load(), 1);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
}

// Every worker of the pool waits in sync() on a serial queue whose drain was asked for while the pool was full, so
// that it waits behind other work for a worker that never comes free: one of the waiters runs the queue instead, and
// all of them go on. (Workers copying an import's files name them on one serial queue this way.)
TEST(DispatchQueue, SyncWaitersRunASerialQueueWhenNoWorkerIsLeftToDrainIt)
{
    auto queue = DispatchQueue::serial(QStringLiteral("test.starved"));
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic<int> started{0};
        std::atomic<int> done{0};
    };
    auto gate = std::make_shared<Gate>();
    // The worker pool's size, and more tasks than it has workers.
    const int poolSize = std::max(64, QThread::idealThreadCount() * 8);
    const int tasks = poolSize + 32;
    for (int i = 0; i < tasks; ++i) {
        DispatchQueue::global(pt::QueuePriority::High).async([gate, queue] {
            ++gate->started;
            {
                std::unique_lock lock(gate->mutex);
                gate->opened.wait(lock, [&] { return gate->open; });
            }
            queue.sync([] {});
            ++gate->done;
        });
    }
    while (gate->started.load() < poolSize)
        QThread::msleep(5);
    queue.async([] {});
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->opened.notify_all();
    QElapsedTimer waited;
    waited.start();
    while (gate->done.load() < tasks && waited.elapsed() < pt::test::HangMs)
        QThread::msleep(5);
    if (gate->done.load() < tasks) {
        // The workers are stuck for good; ending here keeps the test from hanging on them.
        std::fprintf(stderr, "only %d of %d tasks got past sync()\n", gate->done.load(), tasks);
        std::fflush(nullptr);
        std::_Exit(1);
    }
    EXPECT_EQ(gate->done.load(), tasks);
}

// A thread in sync() on an idle serial queue runs its own task and goes on: a task queued behind it, here one the
// test holds at a gate, runs on a worker instead of keeping the caller (an import's worker naming every other
// worker's files while its own batch waited). Queued from inside the task or from another thread while it runs.
TEST(DispatchQueue, SyncReturnsOnceItsOwnTaskHasRunAndLeavesLaterTasksToAWorker)
{
    for (const bool fromAnotherThread : {false, true}) {
        SCOPED_TRACE(fromAnotherThread ? "queued by another thread" : "queued by the task");
        auto queue = DispatchQueue::serial(QStringLiteral("test.sync-own-task"));
        struct Shared {
            std::mutex mutex;
            std::condition_variable changed;
            bool gateOpen = false;
            bool laterQueued = false;
            std::vector<int> order;
            std::atomic<int> inside{0};
            std::atomic<int> peak{0};
            std::atomic<bool> syncReturned{false};
            std::atomic<bool> laterOnCaller{false};
            std::thread::id caller;
        };
        auto shared = std::make_shared<Shared>();
        // Runs a task's body, noting its id once done and how many tasks ran at once.
        const auto run = [shared](int id, const std::function<void()>& body) {
            const int now = shared->inside.fetch_add(1) + 1;
            shared->peak.store(std::max(shared->peak.load(), now));
            body();
            {
                std::lock_guard lock(shared->mutex);
                shared->order.push_back(id);
            }
            shared->inside.fetch_sub(1);
        };
        const auto queueLater = [shared, queue, run] {
            queue.async([shared, run] {
                run(1, [&] {
                    shared->laterOnCaller = std::this_thread::get_id() == shared->caller;
                    std::unique_lock lock(shared->mutex);
                    shared->changed.wait(lock, [&] { return shared->gateOpen; });
                });
            });
            queue.async([run] { run(2, [] {}); });
            std::lock_guard lock(shared->mutex);
            shared->laterQueued = true;
            shared->changed.notify_all();
        };
        std::thread other;
        std::thread caller([&] {
            shared->caller = std::this_thread::get_id();
            queue.sync([&] {
                run(0, [&] {
                    if (fromAnotherThread) {
                        other = std::thread(queueLater);
                        std::unique_lock lock(shared->mutex);
                        shared->changed.wait(lock, [&] { return shared->laterQueued; });
                    } else {
                        queueLater();
                    }
                });
            });
            shared->syncReturned = true;
        });
        const bool returnedWhileHeld = runMainQueueUntil([&] { return shared->syncReturned.load(); });
        {
            std::lock_guard lock(shared->mutex);
            shared->gateOpen = true;
            shared->changed.notify_all();
        }
        caller.join();
        if (other.joinable())
            other.join();
        EXPECT_TRUE(returnedWhileHeld) << "sync() waited for a task queued after its own";
        ASSERT_TRUE(runMainQueueUntil([&] {
            std::lock_guard lock(shared->mutex);
            return shared->order.size() == 3;
        }));
        EXPECT_FALSE(shared->laterOnCaller.load());
        EXPECT_EQ(shared->order, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(shared->peak.load(), 1);
    }
}

namespace {

// Keeps every worker of the pool in a task of its own until it goes: work asked of a worker meanwhile waits.
class HeldWorkerPool {
public:
    HeldWorkerPool()
    {
        const int poolSize = std::max(64, QThread::idealThreadCount() * 8);
        for (int i = 0; i < poolSize; ++i) {
            DispatchQueue::global(pt::QueuePriority::High).async([gate = gate_] {
                ++gate->started;
                std::unique_lock lock(gate->mutex);
                gate->opened.wait(lock, [&] { return gate->open; });
            });
        }
        held_ = runMainQueueUntil([&] { return gate_->started.load() == poolSize; });
    }
    ~HeldWorkerPool()
    {
        std::lock_guard lock(gate_->mutex);
        gate_->open = true;
        gate_->opened.notify_all();
    }
    bool held() const { return held_; }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic<int> started{0};
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
    bool held_ = false;
};

// Whether the thread of this process sleeps in the kernel, as one waiting on a condition does.
bool asleep(pid_t thread)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state follows the command's name in parentheses, which may hold blanks.
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && line.mid(nameEnd + 2, 1) == "S";
}

} // namespace

// A thread waiting in sync() on a serial queue goes on only once its own task has run, whatever wakes it first.
// Here the thread running the tasks before it hands the queue on while no worker is free to take it: the waiter is
// woken, and runs its task itself.
TEST(DispatchQueue, SyncWaitsForItsOwnTaskWhateverWakesItFirst)
{
    auto queue = DispatchQueue::serial(QStringLiteral("test.woken-waiter"));
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool firstMayEnd = false;
        std::atomic<bool> firstRunning{false};
        std::atomic<pid_t> waiter{0};
        std::atomic<bool> ownRan{false};
        // 1 when sync() returned before the waiter's task had run, 2 after.
        std::atomic<int> returned{0};
        // Lives as long as the test: a sync() that returned too early still has it run.
        DispatchQueue::Task own;
    };
    auto shared = std::make_shared<Shared>();
    shared->own = [shared] { shared->ownRan = true; };
    auto held = std::make_unique<HeldWorkerPool>();
    ASSERT_TRUE(held->held());
    std::thread first([queue, shared] {
        queue.sync([&] {
            shared->firstRunning = true;
            std::unique_lock lock(shared->mutex);
            shared->changed.wait(lock, [&] { return shared->firstMayEnd; });
        });
    });
    std::thread waiter;
    const bool firstRan = runMainQueueUntil([&] { return shared->firstRunning.load(); });
    if (firstRan) {
        waiter = std::thread([queue, shared] {
            shared->waiter = pid_t(::gettid());
            queue.sync(shared->own);
            shared->returned = shared->ownRan ? 2 : 1;
        });
    }
    // Waiting behind the first task before that one ends.
    const bool waiting = firstRan && runMainQueueUntil([&] { return shared->waiter && asleep(shared->waiter); });
    {
        std::lock_guard lock(shared->mutex);
        shared->firstMayEnd = true;
        shared->changed.notify_all();
    }
    const bool returned = runMainQueueUntil([&] { return shared->returned.load() != 0; });
    held.reset();
    if (!returned) {
        std::fprintf(stderr, "sync() never returned\n");
        std::fflush(nullptr);
        std::_Exit(1);
    }
    first.join();
    if (waiter.joinable())
        waiter.join();
    EXPECT_TRUE(waiting);
    EXPECT_EQ(shared->returned.load(), 2) << "sync() returned before its task had run";
    EXPECT_TRUE(runMainQueueUntil([&] { return shared->ownRan.load(); }));
}

TEST(DispatchQueue, SyncOntoTheCurrentQueueRunsInlineInsteadOfDeadlocking)
{
    auto queue = DispatchQueue::serial(QStringLiteral("test.reentrant"));
    bool innerRan = false;
    bool wasCurrent = false;
    queue.sync([&] {
        wasCurrent = queue.isCurrent();
        queue.sync([&] { innerRan = true; });
    });
    EXPECT_TRUE(wasCurrent);
    EXPECT_TRUE(innerRan);
    EXPECT_FALSE(queue.isCurrent());

    bool mainRan = false;
    DispatchQueue::main().sync([&] { mainRan = true; });
    EXPECT_TRUE(mainRan);
}

TEST(DispatchQueue, SyncOntoMainFromAWorkerWaitsForTheMainThread)
{
    std::atomic<bool> ranOnMain{false};
    std::atomic<bool> workerDone{false};
    DispatchQueue::global().async([&] {
        DispatchQueue::main().sync([&] { ranOnMain = QThread::currentThread() == qApp->thread(); });
        workerDone = true;
    });
    ASSERT_TRUE(runMainQueueUntil([&] { return workerDone.load(); }));
    EXPECT_TRUE(ranOnMain.load());
}

TEST(DispatchQueue, AfterIsNeverInlineAndOrdersByDeadlineThenSchedule)
{
    struct Case {
        double delay;
        int id;
    };
    // Scheduled in this order; expected to run by deadline, ties in scheduling order.
    const std::vector<Case> cases{{0.05, 0}, {0.0, 1}, {0.02, 2}, {0.0, 3}, {0.02, 4}, {-1.0, 5}};
    const std::vector<int> expected{1, 3, 5, 2, 4, 0};

    std::vector<int> order;
    for (const Case& c : cases)
        DispatchQueue::main().after(c.delay, [&order, id = c.id] { order.push_back(id); });
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(runMainQueueUntil([&] { return order.size() == cases.size(); }));
    EXPECT_EQ(order, expected);
}

TEST(DispatchQueue, AfterWaitsAtLeastTheDelay)
{
    QElapsedTimer timer;
    timer.start();
    std::atomic<qint64> elapsed{-1};
    pt::dispatchAfter(0.1, DispatchQueue::global(), [&] { elapsed = timer.elapsed(); });
    ASSERT_TRUE(runMainQueueUntil([&] { return elapsed >= 0; }));
    EXPECT_GE(elapsed.load(), 100);
}

TEST(DispatchQueue, GlobalQueueRunsConcurrently)
{
    // Each task stays until another has joined it, which tasks run one at a time never do (they are let go once
    // the wait is taken for a hang).
    struct Meeting {
        std::mutex mutex;
        std::condition_variable joined;
        int inside = 0;
        int peak = 0;
        int done = 0;
    };
    const auto meeting = std::make_shared<Meeting>();
    for (int i = 0; i < 8; ++i) {
        DispatchQueue::global().async([meeting] {
            std::unique_lock lock(meeting->mutex);
            meeting->peak = std::max(meeting->peak, ++meeting->inside);
            meeting->joined.notify_all();
            meeting->joined.wait_for(lock, std::chrono::milliseconds(pt::test::HangMs),
                                     [&] { return meeting->peak > 1; });
            --meeting->inside;
            ++meeting->done;
        });
    }
    ASSERT_TRUE(runMainQueueUntil([&] {
        const std::lock_guard lock(meeting->mutex);
        return meeting->done == 8;
    }));
    EXPECT_GT(meeting->peak, 1);
}

// A task that overflows its stack can only be reported from a signal stack of the thread's own.
TEST(DispatchQueue, WorkerThreadsHaveAnAlternateSignalStack)
{
    std::atomic<int> withStack{0};
    std::atomic<int> done{0};
    const auto check = [&] {
        stack_t current = {};
        if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= 16384)
            withStack.fetch_add(1);
        done.fetch_add(1);
    };
    const auto serial = DispatchQueue::serial(QStringLiteral("test.signal-stack"));
    for (int i = 0; i < 8; ++i) {
        DispatchQueue::global().async(check);
        serial.async(check);
    }
    ASSERT_TRUE(runMainQueueUntil([&] { return done.load() == 16; }));
    EXPECT_EQ(withStack.load(), 16);
}

// Runs the exit probe with the kind of work it leaves at its end, bounded in processor time; answers its exit code,
// -1 when it hung (a wall bound far above any busy machine's time), -2 when it crashed.
int runExitProbe(const QString& kind)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedChannels);
    probe.setChildProcessModifier([] {
        const rlimit cpu{20, 22};
        ::setrlimit(RLIMIT_CPU, &cpu);
    });
    probe.start(QStringLiteral(PICTERN_EXIT_PROBE), {kind});
    if (!probe.waitForStarted())
        return -3;
    if (!probe.waitForFinished(pt::test::HangMs)) {
        probe.kill();
        probe.waitForFinished();
        return -1;
    }
    return probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -2;
}

// A worker that posts to the main queue while the end of the process waits for it, a task that holds a window: the
// task goes while the application stands. Left to the application's destructor, the window's own removal of its
// events would wait for ever on the event lock the destructor holds (a process that never ends after Quit).
TEST(DispatchQueue, TasksAWorkerPostsAtTheEndGoBeforeTheApplication)
{
    EXPECT_EQ(runExitProbe(QStringLiteral("worker-posts")), 0) << "-1: the process hung at its end";
}

// Tasks waiting for a delay at the end of the process go then, on the main thread; left to their timer, they would
// be posted to a main queue that no longer runs, and dropped on another thread as the process's statics go.
TEST(DispatchQueue, TasksWaitingForADelayGoAtTheEnd)
{
    EXPECT_EQ(runExitProbe(QStringLiteral("delayed")), 0);
}

// The end of the process waits for what the workers do, those running and those still queued behind them on a
// serial queue, before the statics those tasks use go, and runs what a worker waits for in the main queue's sync(),
// so that the worker ends; a task that never ends holds it only until the bound, and is named in the log.
TEST(DispatchQueue, TheEndOfTheProcessWaitsForWorkerTasks)
{
    for (const char* kind : {"workers", "worker-syncs", "stuck"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(runExitProbe(QLatin1String(kind)), 0);
    }
}

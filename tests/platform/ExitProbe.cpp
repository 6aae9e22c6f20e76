// A program that ends the way Pictern and the test executables end, with work of one kind left at its end, for the
// test of the end of the process; it exits with 0 when the end went as it must. The kind is its one argument:
//   worker-posts   a worker's task posts to the main queue, while the end waits for it, a task that holds a window
//   delayed        tasks waiting for a delay (on the main queue, on a worker queue) hold what only the main
//                  thread may destroy
//   workers        worker tasks, one running and two on a serial queue, go on once the end has begun
//   worker-syncs   a worker's task waits in the main queue's sync() once the end has begun
//   stuck          a worker task does not end; the end's log names it
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/ProcessEnd.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Opens when the main queue's waiting tasks are dropped: the end of the process has begun.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

// Stands for what a task holds; counts its destructions on the main thread.
struct Held {
    std::atomic<int>* onMainThread;
    ~Held()
    {
        if (QThread::currentThread() == qApp->thread())
            onMainThread->fetch_add(1);
    }
};

// Drops a task on the main queue that opens the gate as it goes, with the main queue's waiting tasks at the end.
void openAtTheEnd(const std::shared_ptr<Gate>& gate)
{
    struct OpensGate {
        std::shared_ptr<Gate> gate;
        ~OpensGate()
        {
            {
                const std::lock_guard lock(gate->mutex);
                gate->open = true;
            }
            gate->opened.notify_all();
        }
    };
    pt::DispatchQueue::main().async([opens = std::make_shared<OpensGate>(gate)] {});
}

// A worker's wait at the gate, bounded far above any busy machine's time.
void pass(Gate& gate)
{
    std::unique_lock lock(gate.mutex);
    gate.opened.wait_for(lock, std::chrono::minutes(2), [&] { return gate.open; });
}

int workerPostsAtTheEnd()
{
    auto gate = std::make_shared<Gate>();
    openAtTheEnd(gate);
    // As the progress sheet a copy's last report holds: a window shown once, made on the main thread.
    auto window = std::make_shared<QWidget>();
    window->show();
    window->hide();
    pt::DispatchQueue::global().async([gate, window = std::move(window)]() mutable {
        pass(*gate);
        // The task takes the worker's reference: the window goes wherever the task goes.
        pt::DispatchQueue::main().async([window = std::move(window)] { window->show(); });
    });
    pt::ProcessEnd::finish();
    return 0;
}

int delayedAtTheEnd()
{
    std::atomic<int> onMainThread{0};
    pt::DispatchQueue::main().after(3600, [held = std::make_shared<Held>(&onMainThread)] {});
    pt::DispatchQueue::global().after(3600, [held = std::make_shared<Held>(&onMainThread)] {});
    pt::ProcessEnd::finish();
    return onMainThread.load() == 2 ? 0 : 1;
}

int workersEndFirst()
{
    auto gate = std::make_shared<Gate>();
    openAtTheEnd(gate);
    auto ended = std::make_shared<std::atomic<int>>(0);
    const auto serial = pt::DispatchQueue::serial(QStringLiteral("probe.end-of-process"));
    pt::DispatchQueue::global().async([gate, ended] {
        pass(*gate);
        ended->fetch_add(1);
    });
    serial.async([gate] { pass(*gate); });
    serial.async([ended] { ended->fetch_add(1); });
    const bool finished = pt::ProcessEnd::finish(120000);
    return finished && ended->load() == 2 ? 0 : 1;
}

int workerSyncsAtTheEnd()
{
    auto gate = std::make_shared<Gate>();
    openAtTheEnd(gate);
    auto ranOnMainThread = std::make_shared<std::atomic<bool>>(false);
    pt::DispatchQueue::global().async([gate, ranOnMainThread] {
        pass(*gate);
        pt::DispatchQueue::main().sync([ranOnMainThread] { *ranOnMainThread = QThread::currentThread() == qApp->thread(); });
    });
    // Ends once the worker has, far inside the bound: the task it waits for runs.
    const bool finished = pt::ProcessEnd::finish(120000);
    return finished && ranOnMainThread->load() ? 0 : 1;
}

QString logged;

int stuckWorker()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) { logged += message; });
    auto gate = std::make_shared<Gate>();
    auto started = std::make_shared<std::atomic<bool>>(false);
    pt::DispatchQueue::global().async([gate, started] {
        *started = true;
        pass(*gate);
    });
    // Named once it runs: a task still queued has no thread yet.
    while (!*started)
        QThread::msleep(1);
    // The bound holds: the task is not counted as ended, and is named.
    const bool finished = pt::ProcessEnd::finish(10);
    {
        const std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->opened.notify_all();
    return !finished && logged.contains(QLatin1String(pt::ProcessEnd::BoundRanOutMessage)) &&
                   logged.contains(QLatin1String("stuckWorker()"))
               ? 0
               : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString kind = app.arguments().value(1);
    if (kind == QLatin1String("worker-posts"))
        return workerPostsAtTheEnd();
    if (kind == QLatin1String("delayed"))
        return delayedAtTheEnd();
    if (kind == QLatin1String("workers"))
        return workersEndFirst();
    if (kind == QLatin1String("worker-syncs"))
        return workerSyncsAtTheEnd();
    if (kind == QLatin1String("stuck"))
        return stuckWorker();
    return 2;
}

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include "platform/runtime/DispatchQueue.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pt::test {

bool writeImageWhole(const QImage& image, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && image.save(&out, "PNG") && out.commit();
}

bool runMainQueueUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        // Tests wait outside any event loop, where deleteLater() would otherwise wait for the process's end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(200);
    }
    return true;
}

bool runMainQueueUntilGone(const QString& path)
{
    return runMainQueueUntil([encoded = QFile::encodeName(path)] {
        struct stat info {};
        return ::lstat(encoded.constData(), &info) != 0;
    });
}

void runMainQueueFor(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    // At least one turn, however long the process waited for a processor: what was posted before the call runs.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
        // Tests wait outside any event loop, where deleteLater() would otherwise wait for the process's end.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(200);
    } while (!deadline.hasExpired());
}

bool drainMainQueue(int turns)
{
    // A marker a turn: a task that posts on (a reply handed back through another posted call) still comes first.
    for (int turn = 0; turn < turns; ++turn) {
        auto ran = std::make_shared<bool>(false);
        pt::DispatchQueue::main().async([ran] { *ran = true; });
        if (!runMainQueueUntil([ran] { return *ran; }))
            return false;
    }
    return true;
}

bool runMainQueuePast(int milliseconds)
{
    // What was posted before the call starts its timers before the markers' start.
    if (!drainMainQueue())
        return false;
    // Both kinds of timer the program uses: each keeps its own order of deadlines.
    auto timerFired = std::make_shared<bool>(false);
    auto taskRan = std::make_shared<bool>(false);
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, [timerFired] { *timerFired = true; });
    pt::dispatchAfter(milliseconds / 1000.0, pt::DispatchQueue::main(), [taskRan] { *taskRan = true; });
    return runMainQueueUntil([=] { return *timerFired && *taskRan; }) && drainMainQueue();
}

bool settleWorkers()
{
    // The main queue runs meanwhile: a worker may wait for it.
    return runMainQueueUntil([] { return pt::DispatchQueue::finishWorkerTasks(0); }) && drainMainQueue();
}

int runInBoundedChild(qint64 extraBytes, unsigned cpuSeconds, const std::function<int()>& body)
{
    // The limit counts from what the process has mapped already: the libraries, the threads' stacks and heaps.
    qint64 pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = rlim_t(pages * ::sysconf(_SC_PAGESIZE) + extraBytes);
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        const rlimit bound{limit, limit};
        // SIGXCPU at the bound, SIGKILL a moment later should the child go on; no core file of the child's.
        const rlimit cpu{rlim_t(cpuSeconds), rlim_t(cpuSeconds) + 2};
        const rlimit noCore{0, 0};
        if (::setrlimit(RLIMIT_AS, &bound) != 0 || ::setrlimit(RLIMIT_CPU, &cpu) != 0 ||
            ::setrlimit(RLIMIT_CORE, &noCore) != 0)
            ::_exit(126);
        ::alarm(HangSeconds);
        int result = 125;
        try {
            result = body();
        } catch (...) {
        }
        // No exit handlers or stream flushes: they belong to the test executable.
        ::_exit(result);
    }
    int status = 0;
    rusage used {};
    while (::wait4(pid, &status, 0, &used) < 0) {
        if (errno != EINTR)
            return -1;
    }
    const int result = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    if (result != 0) {
        // What the child ran tells one that ran away from one that hung.
        const double cpu = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                           double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
        std::fprintf(stderr, "bounded child ended with %d after %.2f of its %u processor seconds\n", result, cpu,
                     cpuSeconds);
    }
    return result;
}

} // namespace pt::test

void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

void PrintTo(const QVariant& value, std::ostream* os)
{
    QString text;
    QDebug(&text) << value;
    *os << text.toStdString();
}

void PrintTo(const QVariantMap& value, std::ostream* os)
{
    PrintTo(QVariant(value), os);
}

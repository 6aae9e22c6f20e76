#include "platform/runtime/ProcessEnd.h"

#include "platform/runtime/DelayedTaskTimer.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Logging.h"
#include "platform/runtime/QueueImpl.h"
#include "platform/runtime/RunningTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>

namespace pt {

namespace {
// How long the end waits for the workers between two sweeps of the main queue.
constexpr int SweepMs = 20;
} // namespace

bool ProcessEnd::finish(int workerBoundMs)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    detail::DelayedTaskTimer::instance().close();
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    // A worker may post to the main queue until its last task has ended.
    for (;;) {
        DispatchQueue::discardPendingMainTasks();
        detail::runMainTasksWaitedFor();
        const qint64 left = workerBoundMs - clock.elapsed();
        ended = DispatchQueue::finishWorkerTasks(int(std::clamp<qint64>(left, 0, SweepMs)));
        if (ended || left <= 0)
            break;
    }
    // The bound is a last resort: say what held the end, for it to be made to end by itself.
    if (!ended)
        qCWarning(lcPlatform).noquote() << QStringLiteral("%1 after %2 ms: %3")
                                               .arg(QLatin1String(BoundRanOutMessage))
                                               .arg(workerBoundMs)
                                               .arg(detail::RunningTask::all().join(QStringLiteral("; ")));
    detail::closeMainQueue();
    return ended;
}

} // namespace pt

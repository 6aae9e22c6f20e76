#include "transfer/pasteboard/PTDraggingManager.h"

#include "platform/runtime/Defaults.h"
#include "platform/ui/XcbDragData.h"
#include "platform/ui/XcbServerTime.h"
#include "ui/PTPreferenceKeys.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <utility>

PTDraggingManager& PTDraggingManager::sharedManager()
{
    static PTDraggingManager* manager = new PTDraggingManager;
    return *manager;
}

bool PTDraggingManager::isBeyondTolerance(QPointF start, QPointF point, double tolerance)
{
    return std::abs(point.x() - start.x()) > tolerance || std::abs(point.y() - start.y()) > tolerance;
}

bool PTDraggingManager::canFollowPointer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void PTDraggingManager::begin(QPointF point)
{
    // The drag stamps its data's selection with the toolkit's clock, which an earlier drop peer may have set ahead.
    pt::XcbServerTime::resync();
    handled_ = false;
    start_ = point;
    hideOnDrag_ = pt::Defaults::standard().boolForKey(PTPreferenceKeys::HideWindowOnDrag);
}

void PTDraggingManager::move(QPointF point, QWidget* source, Qt::KeyboardModifiers modifiers)
{
    if (handled_ || !source)
        return;
    if (!modifiers.testFlag(Qt::ControlModifier) && !hideOnDrag_)
        return;
    QWidget* window = source->window();
    if (!window->isVisible() || window->isFullScreen() || !isBeyondTolerance(start_, point, tolerance))
        return;
    // Hidden, not closed: closing the main window would quit. Where it is now, the desktop may have put it since
    // it was last placed by us.
    hiddenAt_ = window->windowHandle()->position();
    window->hide();
    hidden_ = window;
    handled_ = true;
}

void PTDraggingManager::followPointer(QWidget* source)
{
    source_ = source;
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setInterval(PollIntervalMs);
        connect(timer_, &QTimer::timeout, this, &PTDraggingManager::poll);
    }
    timer_->start();
    // The drag's loop runs this first, before any button let go can reach the drag.
    QTimer::singleShot(0, this, &PTDraggingManager::filterFirst);
}

void PTDraggingManager::poll()
{
    filterFirst();
    if (releasedIn_ && !pt::XcbDragData::isAwaited() && !listedSince_.isValid())
        listedSince_.start();
    const bool listed = listedSince_.isValid();
    if (releasedIn_ && (pt::XcbDragData::isRefused() || !waitedFor() || (listed && pt::XcbDragData::isTaken())))
        letGo();
    else if (releasedIn_ && ((listed && listedSince_.hasExpired(releaseHeldAfterListMs)) ||
                             heldSince_.hasExpired(mostReleaseHeldMs)))
        giveUp();
    const QPoint at = QCursor::pos();
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    move(at, source_, modifiers);
    // A receiver decides whether it takes the drop as a position comes; one that decided while it still waited for
    // the files (a large drag's list takes a while) refuses, and decides anew only at the next position. The toolkit
    // sends one as the pointer moves: a pointer that rests where the user means to drop sends it again, as a move
    // the drag takes (and eats) at once.
    QWindow* handle = source_ ? source_->window()->windowHandle() : nullptr;
    if (++polls_ % RepeatPositionEveryPolls != 0 || !handle)
        return;
    QMouseEvent rest(QEvent::MouseMove, handle->mapFromGlobal(QPointF(at)), QPointF(at), Qt::NoButton,
                     Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(handle, &rest);
}

void PTDraggingManager::filterFirst()
{
    // Installed from inside the drag, so that the manager sees the events before the drag's own filter, installed
    // as the drag began.
    if (filtering_ || !timer_ || !timer_->isActive())
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
    filtering_ = true;
}

bool PTDraggingManager::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* window = qobject_cast<QWindow*>(watched);
    // Held for a receiver that waits for the files or still reads them, or has not answered yet; one refused them is
    // let go on the next poll, the drop told on as undelivered.
    if (!window || releasing_ || releasedIn_ || pt::XcbDragData::isTaken() || !waitedFor()) {
        releasing_ = false;
        return false;
    }
    const auto* release = static_cast<QMouseEvent*>(event);
    releasedIn_ = window;
    releasedAt_ = release->globalPosition();
    releasedWith_ = release->modifiers();
    hold_ = pt::XcbDragData::Hold::LetGo;
    heldSince_.start();
    listedSince_.invalidate();
    return true;
}

bool PTDraggingManager::waitedFor()
{
    return pt::XcbDragData::isAwaited() || pt::XcbDragData::isWanted() || pt::XcbDragData::isUnanswered();
}

void PTDraggingManager::letGo()
{
    QWindow* window = std::exchange(releasedIn_, nullptr);
    releasing_ = true;
    QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, window->mapFromGlobal(releasedAt_),
                                                        releasedAt_, Qt::LeftButton, Qt::NoButton, releasedWith_));
}

void PTDraggingManager::giveUp()
{
    releasedIn_ = nullptr;
    hold_ = pt::XcbDragData::Hold::GivenUp;
    // Let go, the button would drop the icons on a receiver that has not taken them and may never answer.
    QDrag::cancel();
}

void PTDraggingManager::end(bool dropped, bool droppedHere)
{
    if (filtering_)
        QCoreApplication::instance()->removeEventFilter(this);
    pt::XcbDragData::dragEnded(dropped, droppedHere, std::exchange(hold_, pt::XcbDragData::Hold::None),
                               mostReleaseHeldMs);
    filtering_ = releasing_ = false;
    releasedIn_ = nullptr;
    if (timer_)
        timer_->stop();
    polls_ = 0;
    start_ = {};
    source_ = nullptr;
    // A drop peer may have set the toolkit's clock ahead during the drag; activating the window below stamps with it.
    pt::XcbServerTime::resync();
    if (const QPointer<QWidget> window = std::exchange(hidden_, nullptr); window && window->isHidden()) {
        // Shown again, a window that never asked for a position is placed anew by the desktop, wherever the user
        // had moved it. Asked through its native window, the request stands even where the widget's own record of
        // the place makes a move a no-op; its frame is gone while hidden, so the place asked for is the client's.
        window->windowHandle()->setPosition(hiddenAt_);
        window->show();
        window->raise();
        window->activateWindow();
    }
}

#include "platform/ui/WindowFrameAutosave.h"

#include "platform/runtime/Defaults.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace pt {

WindowFrameAutosave::WindowFrameAutosave(QWidget* window, QString key)
    : QObject(window)
    , window_(window)
    , key_(std::move(key))
{
    window->installEventFilter(this);
}

bool WindowFrameAutosave::restore()
{
    const QByteArray frame = Defaults::standard().objectForKey(key_).toByteArray();
    return !frame.isEmpty() && window_->restoreGeometry(frame);
}

bool WindowFrameAutosave::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden window (one a drag put out of the way, one not shown yet) is not where the user left it.
    const QEvent::Type type = event->type();
    if (watched == window_ && window_->isVisible() &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange))
        Defaults::standard().set(key_, window_->saveGeometry());
    return QObject::eventFilter(watched, event);
}

} // namespace pt

#include "platform/ui/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace pt {

namespace {

// Moving a window from within its own showing or exposure is left to the event loop.
void fitLater(QWidget* window)
{
    QMetaObject::invokeMethod(
        window, [window = QPointer<QWidget>(window)] { if (window) WindowPlacement::fit(window); },
        Qt::QueuedConnection);
}

// Fits its widget once, on the first exposure of the widget's native window.
class ExposureFit : public QObject {
public:
    explicit ExposureFit(QWidget* widget)
        : QObject(widget->windowHandle())
        , widget_(widget)
    {
        widget->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The first exposure after showing; the window counts as exposed only once it has been delivered.
        if (event->type() == QEvent::Expose) {
            if (widget_)
                fitLater(widget_);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> widget_;
};

} // namespace

QRect WindowPlacement::constrained(const QRect& frame, const QRect& available)
{
    if (available.isEmpty())
        return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() - fitted.height() + 1));
    return fitted;
}

void WindowPlacement::fit(QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    const QMargins margins = handle ? handle->frameMargins() : QMargins();
    const QRect frame = window->geometry().marginsAdded(margins);
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    const QRect fitted = constrained(frame, screen->availableGeometry());
    if (fitted.size() != frame.size())
        window->resize(fitted.size().shrunkBy(margins));
    // A window the desktop has yet to place for the first time is left to it; a top-level window's position is
    // that of its frame.
    const bool placed = window->isVisible() || window->testAttribute(Qt::WA_Moved);
    const bool placeable = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (placed && placeable && fitted.topLeft() != frame.topLeft())
        window->move(fitted.topLeft());
}

void WindowPlacement::show(QWidget* window)
{
    const bool shown = window->isVisible();
    // Where the platform knows the frame's margins before the window shows, they count from the start.
    window->winId();
    fit(window);
    window->show();
    if (shown)
        return;
    // Some platforms expose a window within show() itself, others later.
    if (window->windowHandle()->isExposed())
        fitLater(window);
    else
        new ExposureFit(window);
}

} // namespace pt

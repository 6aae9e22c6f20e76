#include "platform/ui/SheetPassThrough.h"

#include "platform/ui/Bell.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SheetHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>
#include <QVector>
#include <QWindow>
#include <private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <algorithm>

namespace pt {

namespace {

using Event = QWindowSystemInterfacePrivate;

// Sees every event of the window system before Qt hands it out, and hands the closes and menu bar clicks of the
// windows given to it past the block of their sheets.
class PassThroughHandler : public QWindowSystemEventHandler {
public:
    QVector<QPointer<QWidget>> windows;

    bool sendEvent(Event::WindowSystemEvent* event) override
    {
        if (event->type == Event::Close) {
            auto* close = static_cast<Event::CloseEvent*>(event);
            if (QWindow* window = close->window; window && blockedBySheet(window)) {
                QCloseEvent asked;
                QCoreApplication::sendEvent(window, &asked);
                close->eventAccepted = asked.isAccepted();
                return true;
            }
        } else if (event->type == Event::Mouse) {
            auto* mouse = static_cast<Event::MouseEvent*>(event);
            if (mouse->buttonType == QEvent::MouseButtonPress && mouse->button == Qt::LeftButton &&
                openMenu(mouse->window, mouse->localPos.toPoint()))
                return true;
            if (mouse->buttonType == QEvent::MouseButtonPress)
                refuseClick(mouse->window);
        } else if (event->type == Event::Key) {
            handKeyToBlocker(static_cast<Event::KeyEvent*>(event));
        } else if (event->type == Event::ActivatedWindow) {
            const QPointer<QWindow> activated = static_cast<Event::ActivatedWindowEvent*>(event)->activated;
            const bool handled = QWindowSystemEventHandler::sendEvent(event);
            handKeysToBlocker(activated);
            return handled;
        }
        return QWindowSystemEventHandler::sendEvent(event);
    }

private:
    // The modal window shown last, when it blocks the window and nothing blocks it; else null. (What Qt names as
    // blocking a window under a sheet is the window itself: the sheet's parent.)
    static QWindow* blocker(QWindow* window)
    {
        const QGuiApplicationPrivate* application = QGuiApplicationPrivate::instance();
        QWindow* modal = QGuiApplication::modalWindow();
        if (!window || !modal || modal == window || !modal->isVisible() || !application->isWindowBlocked(window) ||
            application->isWindowBlocked(modal))
            return nullptr;
        return modal;
    }

    // A window under a sheet or an alert that the desktop made active (a click on it, a switch of windows, a
    // request of ours) would take keys it drops: the window that blocks it has them instead.
    static void handKeysToBlocker(QWindow* activated)
    {
        if (QWindow* blocking = blocker(activated))
            blocking->requestActivate();
    }

    // The desktop sends a key to the window that has its focus, which is still the window beneath while the window
    // manager moves the focus to an alert or a sheet just shown, and for keys typed before it showed: Qt would drop
    // the key there, so the window that blocks it takes it, as it would once it has the focus. An open menu or
    // pop-up takes the keys of every window itself.
    static void handKeyToBlocker(Event::KeyEvent* key)
    {
        if (QApplication::activePopupWidget())
            return;
        if (QWindow* blocking = blocker(key->window))
            key->window = blocking;
    }

    // A click on a blocked window goes nowhere: the window that blocks it rings the bell.
    static void refuseClick(QWindow* clicked)
    {
        QWindow* blocking = blocker(clicked);
        if (!blocking)
            return;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() == blocking) {
                Bell::shared().ring(widget);
                return;
            }
        }
    }

    // The window given here of that window, when it is under a sheet of its own and no modal run; else null.
    QWidget* blockedBySheet(QWindow* window) const
    {
        const auto given = std::find_if(windows.cbegin(), windows.cend(), [window](const QPointer<QWidget>& widget) {
            return widget && widget->windowHandle() == window;
        });
        if (given == windows.cend() || !SheetHost::attachedSheet(*given) || ModalRunner::isRunning() ||
            !QGuiApplicationPrivate::instance()->isWindowBlocked(window))
            return nullptr;
        return *given;
    }

    // Opens the menu of the menu bar's item at the point; false when there is none.
    bool openMenu(QWindow* window, const QPoint& at) const
    {
        QWidget* blocked = window ? blockedBySheet(window) : nullptr;
        QWidget* under = blocked ? blocked->childAt(at) : nullptr;
        while (under && !qobject_cast<QMenuBar*>(under))
            under = under->parentWidget();
        auto* bar = qobject_cast<QMenuBar*>(under);
        QAction* item = bar ? bar->actionAt(bar->mapFrom(blocked, at)) : nullptr;
        if (!item || !item->menu())
            return false;
        bar->setActiveAction(item);
        return true;
    }
};

PassThroughHandler& handler()
{
    // Never removed: the window system may deliver events until the application object goes.
    static PassThroughHandler* installed = [] {
        auto* made = new PassThroughHandler;
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(made);
        return made;
    }();
    return *installed;
}

} // namespace

void SheetPassThrough::letThrough(QWidget* window)
{
    QVector<QPointer<QWidget>>& windows = handler().windows;
    windows.removeIf([](const QPointer<QWidget>& gone) { return !gone; });
    windows.append(window);
}

} // namespace pt

#include "platform/ui/MapRequestRenewal.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace pt {

namespace {

// A manager that maps at once needs no second request; one that holds it gets asked again soon, then less often.
constexpr int FirstInterval = 500;
constexpr int LongestInterval = 4000;

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// Popups and tooltips bypass the window manager: the server maps them at once.
bool isManaged(const QWindow* window)
{
    const Qt::WindowType type = window->type();
    return window->isTopLevel() && type != Qt::Popup && type != Qt::ToolTip
           && !window->flags().testFlag(Qt::BypassWindowManagerHint);
}

} // namespace

MapRequestRenewal::MapRequestRenewal(xcb_connection_t* connection, QObject* parent)
    : QObject(parent), connection_(connection), wmState_(XCB_NONE)
{
    static const char name[] = "WM_STATE";
    const ReplyPointer<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr),
        std::free);
    if (atom)
        wmState_ = atom->atom;
}

void MapRequestRenewal::install()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    qGuiApp->installEventFilter(new MapRequestRenewal(x11->connection(), qGuiApp));
}

bool MapRequestRenewal::eventFilter(QObject* watched, QEvent* event)
{
    // A window is sent its show event just before its map request goes out.
    if (event->type() == QEvent::Show && watched->isWindowType()) {
        auto* window = static_cast<QWindow*>(watched);
        if (isManaged(window))
            renewLater(window, FirstInterval);
    }
    return false;
}

void MapRequestRenewal::renewLater(QWindow* window, int milliseconds)
{
    QTimer::singleShot(milliseconds, window, [this, window, milliseconds] { renew(window, milliseconds); });
}

void MapRequestRenewal::renew(QWindow* window, int milliseconds)
{
    if (!window->isVisible() || window->isExposed() || !isWithdrawn(window))
        return;
    // Mapping a window that is mapped by now does nothing; a manager holding the first request gets another event.
    xcb_map_window(connection_, xcb_window_t(window->winId()));
    xcb_flush(connection_);
    renewLater(window, std::min(2 * milliseconds, LongestInterval));
}

bool MapRequestRenewal::isWithdrawn(const QWindow* window) const
{
    const auto id = xcb_window_t(window->winId());
    const auto attributesCookie = xcb_get_window_attributes(connection_, id);
    // A manager gives each window it takes a WM_STATE, shown or iconic; a withdrawn window has none.
    const auto stateCookie = xcb_get_property(connection_, 0, id, wmState_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1);
    const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, attributesCookie, nullptr), std::free);
    const ReplyPointer<xcb_get_property_reply_t> state(xcb_get_property_reply(connection_, stateCookie, nullptr),
                                                       std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED && state && state->type == XCB_NONE;
}

} // namespace pt

#include "platform/ui/XcbServerTime.h"

#include "platform/runtime/Logging.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

#include <cstdint>

namespace pt {

namespace {

// X timestamps are a 32-bit millisecond clock that wraps: "later" is serial-number arithmetic, as Qt compares.
bool isLater(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b) > 0;
}

std::uint32_t screenValue(QPlatformNativeInterface& native, const char* resource, QScreen* screen)
{
    return static_cast<std::uint32_t>(reinterpret_cast<quintptr>(native.nativeResourceForScreen(resource, screen)));
}

} // namespace

bool XcbServerTime::resync()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!native || !screen)
        return false;
    using SetAppTime = void (*)(QScreen*, std::uint32_t);
    // The native interface hands every function as one generic type; this one takes a time.
    const auto generic = reinterpret_cast<void (*)()>(native->nativeResourceFunctionForScreen("setapptime"));
    const auto setAppTime = reinterpret_cast<SetAppTime>(generic);
    if (!setAppTime)
        return false;
    const std::uint32_t server = screenValue(*native, "gettimestamp", screen);
    const std::uint32_t app = screenValue(*native, "apptime", screen);
    // Zero is "no time yet" on both sides; an app time at or before the server's is sound.
    if (server == 0 || app == 0 || app == server || isLater(server, app))
        return false;
    // Qt only takes a time later than its own, so the server's (behind it) is reached around the circle: steps of a
    // quarter turn, each later than the last, until the server's time is later than the step.
    constexpr std::uint32_t QuarterTurn = 1u << 30;
    std::uint32_t step = app;
    while (!isLater(server, step)) {
        step += QuarterTurn;
        setAppTime(screen, step);
    }
    setAppTime(screen, server);
    qCInfo(lcPlatform) << "The X11 app time ran" << app - server << "ms ahead of the server's; set back to" << server;
    return true;
}

} // namespace pt

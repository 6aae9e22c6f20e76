#include "platform/ui/XcbClipboardData.h"

#include "platform/ui/XcbSelectionServer.h"

#include <utility>

namespace pt {

namespace {

// The server of the application, made on first use; null off X11. Lives as long as the application.
XcbSelectionServer* server()
{
    static XcbSelectionServer* made = [] {
        xcb_connection_t* connection = XcbSelectionServer::applicationConnection();
        return connection ? new XcbSelectionServer(connection, "CLIPBOARD") : nullptr;
    }();
    return made;
}

} // namespace

void XcbClipboardData::serve(QMimeData* data, SelectionReadinessOf readiness)
{
    if (XcbSelectionServer* served = server())
        served->serve(data, std::move(readiness));
}

void XcbClipboardData::ready()
{
    if (XcbSelectionServer* served = server())
        served->answerHeld();
}

bool XcbClipboardData::isAwaited()
{
    const XcbSelectionServer* served = server();
    return served && served->isAwaited();
}

} // namespace pt

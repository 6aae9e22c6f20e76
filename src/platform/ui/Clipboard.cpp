#include "platform/ui/Clipboard.h"

#include "platform/ui/XcbServerTime.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pt {

bool Clipboard::setMimeData(QMimeData* data)
{
    XcbServerTime::resync();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data);
    // On X11 mimeData() answers our own data only while the server names us the owner; otherwise it answers a
    // reader of another client's data.
    return !data || clipboard->mimeData() == data;
}

} // namespace pt

/*
 * Puts a copy on the clipboard; when the clipboard refuses it, this logs a warning, shows an alert
 * through the installed shell if there is one, and answers false.
 */
#include "browser/controller/PTClipboardCopy.h"

#include "library/upkeep/PTLibraryShell.h"
#include "platform/runtime/Logging.h"
#include "platform/ui/Clipboard.h"

bool PTClipboardCopy::put(QMimeData* data)
{
    if (pt::Clipboard::setMimeData(data))
        return true;
    qCWarning(lcBrowser) << "The clipboard did not take the copy";
    if (const auto shell = PTLibraryShell::installed())
        shell->presentAlert(FailedMessage, FailedInformativeText);
    return false;
}

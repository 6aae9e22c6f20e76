/*
 * Handles the application's preferences URL: the base class checks the host and the required
 * section key, and execution opens that preferences pane.
 */
#include "transfer/import/PTFileOpenURLPreferencesHandlerOperation.h"

#include "browser/PTBrowserShell.h"
#include "foundation/QuotedInput.h"
#include "library/upkeep/PTLibraryShell.h"
#include "transfer/import/PTFileOpenHandler.h"

bool PTFileOpenURLPreferencesHandlerOperation::handlesURL(const QUrl& url, QVariant* reading)
{
    return PTFileOpenURLHandlerOperation::handlesURL(url, urlType(), requiredQueryStringComponents(), reading);
}

void PTFileOpenURLPreferencesHandlerOperation::executeWithDone(const Done& done)
{
    const std::optional<QVariantMap> request = query();
    // An unreadable query opens nothing; the URL is named in a notice, and done still ends the
    // operation.
    if (!request) {
        // Named without its query, which is what made it unreadable.
        const QString name = quotedInput::shortened(urls().first().adjusted(QUrl::RemoveQuery).toDisplayString());
        if (const auto shell = PTLibraryShell::installed())
            shell->postNotice(PTFileOpenHandler::UnopenedTitle, PTFileOpenHandler::UnopenedMessage.arg(name));
        return done();
    }
    if (const auto shell = PTBrowserShell::installed())
        shell->presentPreferences(request->value(SectionKey).toString().trimmed());
    // done runs whether or not a browser shell is installed.
    done();
}

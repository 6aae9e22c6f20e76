/*
 * Checks a download request's query and refuses it with a notice if the address is not text or the
 * headers are not a map of at most MaxHeaderFields text values; otherwise it hands the address and
 * headers to the shared download controller.
 */
#include "transfer/PTFileOpenURLDownloadHandlerOperation.h"

#include "library/upkeep/PTLibraryShell.h"
#include "transfer/PTDownloadController.h"

bool PTFileOpenURLDownloadHandlerOperation::handlesURL(const QUrl& url, QVariant* reading)
{
    return PTFileOpenURLHandlerOperation::handlesURL(url, urlType(), requiredQueryStringComponents(), reading);
}

void PTFileOpenURLDownloadHandlerOperation::executeWithDone(const Done& done)
{
    const QVariantMap request = query().value_or(QVariantMap());
    const QVariant address = request.value(URLKey);
    const QVariant fields = request.value(HeadersKey);
    const QVariantMap fieldMap = fields.toMap();
    // With no headers entry, fieldMap is empty and the request passes.
    bool valid = address.typeId() == QMetaType::QString &&
                 (!fields.isValid() || fields.typeId() == QMetaType::QVariantMap) &&
                 fieldMap.size() <= MaxHeaderFields;
    PTURLDownloader::Headers headers;
    // Stops at the first non-text value, leaving valid false.
    for (auto it = fieldMap.cbegin(); valid && it != fieldMap.cend(); ++it) {
        valid = it.value().typeId() == QMetaType::QString;
        headers.insert(it.key(), it.value().toString());
    }
    if (!valid) {
        if (const auto shell = PTLibraryShell::installed())
            shell->postNotice(PTDownloadController::RefusedTitle, InvalidRequestMessage);
        return done();
    }
    // The trimmed address is parsed strictly, and queueURL still refuses a request that may not go
    // out.
    PTDownloadController::sharedController().queueURL(QUrl(address.toString().trimmed(), QUrl::StrictMode), headers,
                                                      nullptr);
    // The queue goes on at once; the download holds its own sheet.
    done();
}

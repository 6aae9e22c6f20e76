/*
 * Gives web access by making a NetworkWebReply for each GET or POST, and exports a C entry point
 * that returns one process-wide instance.
 */
#include "transfer/network/NetworkWebAccess.h"

#include "transfer/network/NetworkWebReply.h"

pt::WebReply* NetworkWebAccess::get(const Request& request, QObject* parent)
{
    // A GET carries no content type and no body.
    return new NetworkWebReply(request, {}, {}, parent);
}

pt::WebReply* NetworkWebAccess::post(const Request& request, const QByteArray& contentType, const QByteArray& body,
                                     QObject* parent)
{
    return new NetworkWebReply(request, contentType, body, parent);
}

// What WebAccess::shared() asks the module for; one for the process.
extern "C" __attribute__((visibility("default"))) pt::WebAccess* pictern_web_access()
{
    static NetworkWebAccess access;
    return &access;
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

class QObject;

namespace pt {

class WebReply;

// HTTP(S) requests, made by a module of our own that is loaded the first time one is asked for: the network
// library and what it brings (Kerberos, proxy look-up) are never loaded before the first window paints, nor in a
// session that downloads nothing.
class WebAccess {
public:
    struct Request {
        QUrl url;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Without data for this long, the request fails as timed out; 0: never.
        int timeoutMs = 0;
        // -1: the network library's own limit.
        int maximumRedirects = -1;
        // How much body may wait unread; 0: any.
        qint64 readBufferBytes = 0;
        // A GET read to the server's close, so that a body longer than announced fails instead of being cut
        // short; what this framing does not handle (a redirect, a chunked body) is asked again the usual way.
        bool strictFraming = false;
    };

    virtual ~WebAccess() = default;

    // Redirects are followed unless they lead from https to http.
    virtual WebReply* get(const Request& request, QObject* parent) = 0;
    virtual WebReply* post(const Request& request, const QByteArray& contentType, const QByteArray& body,
                           QObject* parent) = 0;

    // The module, loaded at the first call; null (logged once) where it cannot be loaded. Main thread only.
    static WebAccess* shared();
};

} // namespace pt

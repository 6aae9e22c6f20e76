/*
 * Adapts Qt's network replies to pt::WebReply. The constructor turns the pt request into a
 * QNetworkRequest with its redirect cap, transfer timeout and raw headers, then picks one of three
 * paths: a manager POST when a content type is given, a manager GET when strict framing is off or
 * PTHTTPSocketReply cannot make the request, and otherwise a PTHTTPSocketReply. If that reply
 * hands over, it is replaced by a manager GET of the same request. follow() makes a reply the one
 * every accessor reads and relays its signals, and reply_ is a QPointer, so the accessors answer
 * with empty values once that reply is gone.
 */
#include "transfer/network/NetworkWebReply.h"

#include "transfer/network/PTHTTPSocketReply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

NetworkWebReply::NetworkWebReply(const pt::WebAccess::Request& request, const QByteArray& contentType,
                                 const QByteArray& body, QObject* parent)
    : WebReply(parent), network_(new QNetworkAccessManager(this)), request_(request.url),
      readBufferBytes_(request.readBufferBytes)
{
    // Qt follows redirects except those that go from https to http.
    network_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // A negative maximum leaves Qt's own redirect limit in place.
    if (request.maximumRedirects >= 0)
        request_.setMaximumRedirectsAllowed(request.maximumRedirects);
    request_.setTransferTimeout(request.timeoutMs);
    for (const auto& [name, value] : request.headers)
        request_.setRawHeader(name, value);
    if (!contentType.isEmpty()) {
        request_.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromLatin1(contentType));
        follow(network_->post(request_, body));
        return;
    }
    if (!request.strictFraming || !PTHTTPSocketReply::canRequest(request.url)) {
        follow(network_->get(request_));
        return;
    }
    auto* framed = new PTHTTPSocketReply(request_, this);
    // The framed reply has already marked itself finished without emitting finished. Cutting its
    // relays and deleting it later (it is still inside its own emit) means nothing from it reaches
    // the caller; the manager's GET then takes over as reply_.
    QObject::connect(framed, &PTHTTPSocketReply::handedOver, this, [this, framed] {
        framed->disconnect(this);
        framed->deleteLater();
        follow(network_->get(request_));
    });
    follow(framed);
}

NetworkWebReply::~NetworkWebReply()
{
    if (reply_) {
        // abort() emits finished; disconnecting first keeps that from being relayed out of an
        // object that is being destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void NetworkWebReply::follow(QNetworkReply* reply)
{
    reply_ = reply;
    if (readBufferBytes_ > 0)
        reply->setReadBufferSize(readBufferBytes_);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, this, [this] { metaDataChanged(); });
    QObject::connect(reply, &QNetworkReply::readyRead, this, [this] { readyRead(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, this,
                     [this](qint64 received, qint64 total) { progressed(received, total); });
    QObject::connect(reply, &QNetworkReply::finished, this, [this] { finished(); });
}

int NetworkWebReply::status() const
{
    // An absent status attribute converts to 0, the same as having no reply.
    return reply_ ? reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

QString NetworkWebReply::reasonPhrase() const
{
    return reply_ ? reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString() : QString();
}

qint64 NetworkWebReply::contentLength() const
{
    const QVariant length = reply_ ? reply_->header(QNetworkRequest::ContentLengthHeader) : QVariant();
    // -1 means the length is unknown, for example when the answer has no Content-Length.
    return length.isValid() ? length.toLongLong() : -1;
}

QByteArray NetworkWebReply::rawHeader(const QByteArray& name) const
{
    return reply_ ? reply_->rawHeader(name) : QByteArray();
}

QUrl NetworkWebReply::url() const
{
    return reply_ ? reply_->url() : request_.url();
}

QByteArray NetworkWebReply::read(qint64 maximum)
{
    return reply_ ? reply_->read(maximum) : QByteArray();
}

QByteArray NetworkWebReply::readAll()
{
    return reply_ ? reply_->readAll() : QByteArray();
}

pt::WebReply::Failure NetworkWebReply::failure() const
{
    switch (errorCode()) {
    case QNetworkReply::NoError:
        return Failure::None;
    // Nobody else cancels: a transfer that Qt stops itself has waited too long for data.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return Failure::TimedOut;
    case QNetworkReply::ProtocolUnknownError:
        return Failure::UnknownProtocol;
    default:
        return Failure::Other;
    }
}

int NetworkWebReply::errorCode() const
{
    // With no reply left, this reads as cancelled, so failure() reports it as TimedOut.
    return reply_ ? int(reply_->error()) : int(QNetworkReply::OperationCanceledError);
}

QString NetworkWebReply::errorString() const
{
    return reply_ ? reply_->errorString() : QString();
}

void NetworkWebReply::abort()
{
    if (reply_)
        reply_->abort();
}

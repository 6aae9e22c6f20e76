#pragma once

#include "platform/runtime/WebAccess.h"
#include "platform/runtime/WebReply.h"

#include <QNetworkRequest>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

// A WebReply over Qt's network access: a manager of its own, and for a strictly framed GET our own socket reply
// first, handing over to the manager for what that does not frame.
class NetworkWebReply : public pt::WebReply {
public:
    // A GET, or a POST of the body when the content type is set.
    NetworkWebReply(const pt::WebAccess::Request& request, const QByteArray& contentType, const QByteArray& body,
                    QObject* parent);
    ~NetworkWebReply() override;

    int status() const override;
    QString reasonPhrase() const override;
    qint64 contentLength() const override;
    QByteArray rawHeader(const QByteArray& name) const override;
    QUrl url() const override;
    QByteArray read(qint64 maximum) override;
    QByteArray readAll() override;
    Failure failure() const override;
    int errorCode() const override;
    QString errorString() const override;
    void abort() override;

private:
    void follow(QNetworkReply* reply);

    QNetworkAccessManager* network_;
    QNetworkRequest request_;
    qint64 readBufferBytes_;
    QPointer<QNetworkReply> reply_;
};

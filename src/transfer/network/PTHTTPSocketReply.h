#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QTimer>

class QNetworkRequest;
class QSslSocket;

// A GET over a connection of its own, read as far as HTTP framing needs: the request asks the server to close,
// and a body with a Content-Length is read until the server does, so that more bytes than announced fail the
// reply instead of vanishing (Qt's own HTTP stops at the announced length and drops the rest). A redirect or a
// chunked body is not framed here: the reply hands over, and the caller asks again through the network access
// manager.
class PTHTTPSocketReply : public QNetworkReply {
    Q_OBJECT
public:
    static inline const QString LongerThanAnnouncedMessage =
        QStringLiteral("The server sent more than it announced, so the download may be damaged and was not used.");

    explicit PTHTTPSocketReply(const QNetworkRequest& request, QObject* parent = nullptr);

    // Whether a request is one this reply can make: http or https, and no credentials in the address.
    static bool canRequest(const QUrl& url);

    void abort() override;
    void setReadBufferSize(qint64 size) override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

signals:
    // The answer is a redirect or comes in chunks; nothing else follows from this reply.
    void handedOver();

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    void readSocket();
    bool readHead();
    void peerClosed();
    void socketFailed();
    void stop(NetworkError code, const QString& message);
    void endTransfer();

    QSslSocket* m_socket;
    QTimer m_idle;
    QByteArray m_head;
    QByteArray m_body;
    bool m_headRead = false;
    qint64 m_announced = -1;
    qint64 m_received = 0;
};

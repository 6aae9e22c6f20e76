/*
 * Implements a QNetworkReply that sends one GET over its own QSslSocket and parses the answer
 * itself. The constructor builds the request head with "Connection: close" and writes it once the
 * socket is connected, or once it is encrypted for https. readSocket collects the head up to the
 * blank line, readHead parses the status and fields, and body bytes are queued in m_body for
 * readData. The transfer ends when the server closes, on a socket error, when the idle timer
 * fires, or when more bytes arrive than were announced. endTransfer, called directly or through
 * stop, is the only place that marks the reply finished. Answers with a 1xx or 3xx status, or with
 * Transfer-Encoding, end with handedOver instead of finished.
 */
#include "transfer/network/PTHTTPSocketReply.h"

#include <QNetworkRequest>
#include <QSslSocket>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Far more than any real answer's status line and fields.
constexpr qsizetype kMaximumHeadBytes = 64 * 1024;

// Shared by a head that grows too long, a malformed status line and an unparsable Content-Length.
const QString kUnreadableMessage = QStringLiteral("The server's answer could not be read.");

// Only four socket errors have a counterpart here; every other one becomes UnknownNetworkError.
QNetworkReply::NetworkError replyError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

} // namespace

PTHTTPSocketReply::PTHTTPSocketReply(const QNetworkRequest& request, QObject* parent)
    : QNetworkReply(parent), m_socket(new QSslSocket(this))
{
    const QUrl url = request.url();
    // Setting these lets callers read request(), url() and operation() as they would from a
    // manager's reply, and opening the device read-only lets read() reach readData.
    setRequest(request);
    setUrl(url);
    setOperation(QNetworkAccessManager::GetOperation);
    open(QIODevice::ReadOnly);

    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray head = "GET " + target + " HTTP/1.1\r\nHost: " + url.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    for (const QByteArray& name : request.rawHeaderList()) {
        // The framing is ours: the server must close when the body ends.
        if (name.compare("Host", Qt::CaseInsensitive) != 0 && name.compare("Connection", Qt::CaseInsensitive) != 0)
            head += name + ": " + request.rawHeader(name) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";

    connect(m_socket, &QSslSocket::readyRead, this, &PTHTTPSocketReply::readSocket);
    connect(m_socket, &QSslSocket::disconnected, this, &PTHTTPSocketReply::peerClosed);
    connect(m_socket, &QSslSocket::errorOccurred, this, &PTHTTPSocketReply::socketFailed);
    // The timer is single-shot and readSocket restarts it on each arrival, so it fires only after
    // a whole timeout with no data.
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this,
            [this] { stop(OperationCanceledError, QStringLiteral("The server sent nothing for too long.")); });
    // A timeout of 0 never starts the timer, and because readSocket restarts it only while it is
    // active, it stays off.
    if (request.transferTimeout() > 0)
        m_idle.start(request.transferTimeout());
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // The head is captured by value and written once, when the channel can carry it: after the TLS
    // handshake for https, and on connect for http.
    connect(m_socket, secure ? &QSslSocket::encrypted : &QSslSocket::connected, this,
            [this, head] { m_socket->write(head); });
    // When the URL names no port, 443 or 80 is used.
    if (secure)
        m_socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    else
        m_socket->connectToHost(url.host(), quint16(url.port(80)));
}

bool PTHTTPSocketReply::canRequest(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // Addresses with user info are refused because the head carries no credentials. https also
    // needs TLS support in the Qt build.
    return url.userInfo().isEmpty()
        && (scheme == QLatin1String("http") || (scheme == QLatin1String("https") && QSslSocket::supportsSsl()));
}

void PTHTTPSocketReply::abort()
{
    stop(OperationCanceledError, QStringLiteral("Operation canceled"));
}

void PTHTTPSocketReply::setReadBufferSize(qint64 size)
{
    // The body passes straight through, so the socket's buffer is the one that bounds it.
    QNetworkReply::setReadBufferSize(size);
    // Setting a limit on the socket slows how fast it reads from the network.
    m_socket->setReadBufferSize(size);
}

qint64 PTHTTPSocketReply::bytesAvailable() const
{
    // Counts the bytes in QIODevice's own buffer plus those still queued in m_body.
    return QNetworkReply::bytesAvailable() + m_body.size();
}

qint64 PTHTTPSocketReply::readData(char* data, qint64 maxSize)
{
    // -1 marks the end of the data only once the reply has finished; until then, 0 means nothing
    // has arrived yet.
    if (m_body.isEmpty())
        return isFinished() ? -1 : 0;
    const qint64 count = std::min<qint64>(maxSize, m_body.size());
    std::memcpy(data, m_body.constData(), size_t(count));
    m_body.remove(0, count);
    return count;
}

void PTHTTPSocketReply::readSocket()
{
    if (isFinished())
        return;
    // The timer is restarted only while it is running, so once stopped, or if it was never
    // started, it stays off.
    if (m_idle.isActive())
        m_idle.start();
    QByteArray bytes = m_socket->readAll();
    if (!m_headRead) {
        m_head += bytes;
        // For example, if "HTTP/1.1 200 OK\r\nA: b\r\n\r\nabc" arrives, m_head is cut before the
        // blank line and "abc" becomes the first body bytes.
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0) {
            // The 64 KiB limit is checked only while no blank line has been found.
            if (m_head.size() > kMaximumHeadBytes)
                stop(ProtocolFailure, kUnreadableMessage);
            return;
        }
        bytes = m_head.mid(end + 4);
        m_head.truncate(end);
        // When readHead stops or hands over, the bytes that came with the head are dropped.
        if (!readHead())
            return;
    }
    m_received += bytes.size();
    if (!bytes.isEmpty()) {
        // Bytes past the announced length are handed on before the reply fails, so that the reader counts all
        // that arrived; the failure tells it to keep none of them.
        m_body += bytes;
        emit readyRead();
    }
    // For example, with "Content-Length: 10" and 12 bytes received, all 12 are queued and
    // signalled first, and only then does the reply fail.
    if (m_announced >= 0 && m_received > m_announced)
        stop(ProtocolFailure, LongerThanAnnouncedMessage);
}

bool PTHTTPSocketReply::readHead()
{
    m_headRead = true;
    // Splitting on "\n" and trimming each line lets lines ending in CRLF parse the same as lines
    // ending in a bare LF.
    const QList<QByteArray> lines = m_head.split('\n');
    const QByteArray statusLine = lines.value(0).trimmed();
    // "HTTP/1.1 404 Not Found" gives rest = "404 Not Found", from which exactly three digits parse
    // to 404. A line without a space makes rest the whole line, which then fails at its "H".
    const QByteArray rest = statusLine.mid(statusLine.indexOf(' ') + 1);
    int status = 0;
    const char* digits = rest.constData();
    const auto [statusEnd, statusError] = std::from_chars(digits, digits + std::min<qsizetype>(3, rest.size()), status);
    if (!statusLine.startsWith("HTTP/1.") || statusError != std::errc() || statusEnd != digits + 3
        || status < 100) {
        stop(ProtocolFailure, kUnreadableMessage);
        return false;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        // Lines without a colon, or with nothing before it, are skipped, including the empty
        // trailing line.
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        // A field given twice is one list, as HTTP reads it; two lengths then read as none.
        setRawHeader(name, hasRawHeader(name) ? rawHeader(name) + ", " + value : value);
    }
    // endTransfer marks the reply finished without emitting finished or errorOccurred; the owner
    // reissues the request and so sees only handedOver.
    if (status < 200 || (status >= 300 && status < 400) || hasRawHeader("Transfer-Encoding")) {
        endTransfer();
        emit handedOver();
        return false;
    }
    if (hasRawHeader("Content-Length")) {
        const QByteArray field = rawHeader("Content-Length");
        // A merged pair such as "10, 10" stops parsing at the comma, so the reply fails as
        // unreadable.
        const auto [end, error] = std::from_chars(field.constData(), field.constData() + field.size(), m_announced);
        if (field.isEmpty() || error != std::errc() || end != field.constData() + field.size() || m_announced < 0) {
            stop(ProtocolFailure, kUnreadableMessage);
            return false;
        }
        // Setting the typed header lets callers read the length through header() as well as
        // rawHeader().
        setHeader(QNetworkRequest::ContentLengthHeader, m_announced);
    }
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(rest.mid(4).trimmed()));
    emit metaDataChanged();
    // A slot connected to metaDataChanged may abort the reply; the body bytes that came with the
    // head are then not queued.
    return !isFinished();
}

void PTHTTPSocketReply::peerClosed()
{
    // Reading first takes in any bytes the socket still holds from before the close.
    readSocket();
    if (isFinished())
        return;
    // With no Content-Length, the server's close is what ends the body. A close before the head,
    // or one short of the announced length, is a failure.
    if (!m_headRead || (m_announced >= 0 && m_received < m_announced))
        return stop(RemoteHostClosedError,
                    QStringLiteral("The server closed the connection before the download was complete."));
    endTransfer();
    emit finished();
}

void PTHTTPSocketReply::socketFailed()
{
    // A close by the server is read to its end by peerClosed.
    if (m_socket->error() != QAbstractSocket::RemoteHostClosedError)
        stop(replyError(m_socket->error()), m_socket->errorString());
}

void PTHTTPSocketReply::stop(NetworkError code, const QString& message)
{
    // A second stop, such as an abort after an error, is ignored, so finished is emitted only
    // once.
    if (isFinished())
        return;
    endTransfer();
    setError(code, message);
    emit errorOccurred(code);
    emit finished();
}

void PTHTTPSocketReply::endTransfer()
{
    // Disconnecting first keeps the signals that abort() raises from re-entering peerClosed or
    // socketFailed.
    m_socket->disconnect(this);
    m_socket->abort();
    m_idle.stop();
    // Once the reply is finished, readData returns -1 as soon as m_body is drained.
    setFinished(true);
}

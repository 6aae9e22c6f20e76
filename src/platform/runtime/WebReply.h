#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace pt {

// One HTTP(S) request's answer as it arrives, made by the network module (WebAccess). Its handlers run on the
// thread that asked; deleteLater() ends it. Whatever it is made of stays inside the module, so that code using it
// needs no network library until the first request.
class WebReply : public QObject {
public:
    enum class Failure {
        None,
        TimedOut,        // nothing came for the request's timeout
        UnknownProtocol, // a redirect led off the web (file:, ftp:, ...)
        Other,
    };
    using Handler = std::function<void()>;
    using ProgressHandler = std::function<void(qint64 received, qint64 total)>;

    // Called when the headers (of the answer or of a redirect) have come, as body arrives, and once at the end.
    void setHandlers(Handler metaData, Handler readyRead, Handler finished)
    {
        metaData_ = std::move(metaData);
        readyRead_ = std::move(readyRead);
        finished_ = std::move(finished);
    }
    void setProgressHandler(ProgressHandler progress) { progress_ = std::move(progress); }
    // Nothing is called any more.
    void clearHandlers()
    {
        setHandlers({}, {}, {});
        progress_ = {};
    }

    // The HTTP status, 0 before the headers.
    virtual int status() const = 0;
    virtual QString reasonPhrase() const = 0;
    // The announced length of the body, or -1.
    virtual qint64 contentLength() const = 0;
    virtual QByteArray rawHeader(const QByteArray& name) const = 0;
    // Where the answer came from, after redirects.
    virtual QUrl url() const = 0;
    virtual QByteArray read(qint64 maximum) = 0;
    virtual QByteArray readAll() = 0;
    virtual Failure failure() const = 0;
    // Qt's network error code, for logs and error details; 0 for none.
    virtual int errorCode() const = 0;
    virtual QString errorString() const = 0;
    virtual void abort() = 0;

protected:
    explicit WebReply(QObject* parent) : QObject(parent) {}

    void metaDataChanged() const { call(metaData_); }
    void readyRead() const { call(readyRead_); }
    void finished() const { call(finished_); }
    void progressed(qint64 received, qint64 total) const
    {
        // A copy: the handler may clear or replace the handlers.
        const ProgressHandler progress = progress_;
        if (progress)
            progress(received, total);
    }

private:
    // By copy: the handler may clear or replace the handlers.
    static void call(const Handler handler)
    {
        if (handler)
            handler();
    }

    Handler metaData_;
    Handler readyRead_;
    Handler finished_;
    ProgressHandler progress_;
};

} // namespace pt

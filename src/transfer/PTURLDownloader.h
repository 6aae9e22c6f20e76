#pragma once

#include "platform/runtime/Error.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>

// Downloads and what becomes of them, from the request to the unpacked files.
Q_DECLARE_LOGGING_CATEGORY(lcDownload)

namespace pt {
class WebReply;
}

// One download over HTTP or HTTPS. The body streams into a file named as the server suggests, in a fresh folder of
// its own under the user's cache; a name without an extension takes the one of the type the server names, when
// that is a zip archive, an SVG or an image Pictern imports. A zip archive is unpacked beside it, off the main
// thread. Each step is reported through a handler on the main thread. Nothing from outside is trusted: the address
// and the header fields are checked before any network access, the server's name cannot leave its folder, and an
// error status, a body over the cap or a file refused when ready fails the download and leaves nothing behind. The
// folder of a finished download is its user's to discard once done with what it holds.
class PTURLDownloader : public QObject {
    Q_OBJECT
public:
    static inline const QString ErrorDomain = QStringLiteral("com.pictern.downloader.domain");
    enum ErrorCode {
        UnsupportedFileTypeError = 1, // the file-open handler has no use for the file
        RefusedRequestError = 2,      // not an absolute http(s) address with a host, or a bad header field
        HTTPStatusError = 3,          // the server answered 400 or more
        TooLargeError = 4,            // the body is over the cap
        FileError = 5,                // the download folder or file could not be made or written
        NetworkError = 6,             // the connection failed or timed out (userInfo "networkError": Qt's code)
        CancelledError = 7,
    };
    static inline const QString NetworkErrorKey = QStringLiteral("networkError");
    // What a downloaded archive may unpack to. No icon or icon font comes near 32 MB; icons compress a few times
    // over, so an archive that swells past a hundred times its size (counted from 32 MB) is made to swell.
    static constexpr qint64 MaximumUnpackedFileBytes = 32'000'000;
    static constexpr qint64 MaximumUnpackRatio = 100;
    static inline const QString TooLargeMessage = QStringLiteral("The download is too large.");
    // %1: the seconds waited.
    static inline const QString TimedOutMessage =
        QStringLiteral("The download timed out: the server sent nothing for %1 seconds.");

    // A redirect to an address Pictern does not download from (file:, ftp:, ...).
    static inline const QString RedirectedOffTheWebMessage =
        QStringLiteral("The server sent the download to an address that is not on the web, so it was not followed.");

    using Headers = QMap<QString, QString>;
    using InitialResponseHandler = std::function<void(PTURLDownloader*, const QString&)>;
    using ProgressHandler = std::function<void(PTURLDownloader*, float)>;
    using Handler = std::function<void(PTURLDownloader*)>;
    // Answers an error to fail the whole download with, or a null error.
    using FileReadyHandler = std::function<pt::Error(PTURLDownloader*, const QUrl&)>;
    using CompleteHandler = std::function<void(PTURLDownloader*, const pt::Error&)>;
    using ErrorHandler = std::function<void(PTURLDownloader*, const pt::Error&)>;

    explicit PTURLDownloader(const QUrl& url, QObject* parent = nullptr);
    ~PTURLDownloader() override;

    QUrl url() const { return m_url; }
    Headers headers() const { return m_headers; }
    void setHeaders(const Headers& headers) { m_headers = headers; }
    double timeout() const { return m_timeout; }
    void setTimeout(double seconds) { m_timeout = seconds; }
    bool autoDecompress() const { return m_autoDecompress; }
    void setAutoDecompress(bool on) { m_autoDecompress = on; }
    qint64 maximumBytes() const { return m_maximumBytes; }
    void setMaximumBytes(qint64 bytes) { m_maximumBytes = bytes; }

    QString suggestedFilename() const { return m_suggestedFilename; }
    // Received over expected, 0 to 1; negative while the server gives no length.
    float progress() const { return m_progress; }
    qint64 expectedContentLength() const { return m_expectedLength; }
    qint64 receivedLength() const { return m_receivedLength; }

    const InitialResponseHandler& initialResponseHandler() const { return m_initialResponse; }
    void setInitialResponseHandler(InitialResponseHandler handler) { m_initialResponse = std::move(handler); }
    const ProgressHandler& progressHandler() const { return m_progressHandler; }
    void setProgressHandler(ProgressHandler handler) { m_progressHandler = std::move(handler); }
    const Handler& willDecompressHandler() const { return m_willDecompress; }
    void setWillDecompressHandler(Handler handler) { m_willDecompress = std::move(handler); }
    const ProgressHandler& decompressProgressHandler() const { return m_decompressProgress; }
    void setDecompressProgressHandler(ProgressHandler handler) { m_decompressProgress = std::move(handler); }
    const FileReadyHandler& fileReadyHandler() const { return m_fileReady; }
    void setFileReadyHandler(FileReadyHandler handler) { m_fileReady = std::move(handler); }
    // Told of a failure of the downloader's own file work (the download or what it unpacked could not be saved),
    // before the completion reports the same error.
    const ErrorHandler& errorHandler() const { return m_error; }
    void setErrorHandler(ErrorHandler handler) { m_error = std::move(handler); }
    const CompleteHandler& completeHandler() const { return m_complete; }
    // Called once at the end, with a null error on success. Every failure, a file that could not be written
    // included, ends here.
    void setCompleteHandler(CompleteHandler handler) { m_complete = std::move(handler); }

    // Starts the download; a refused request completes with RefusedRequestError, later, without network access.
    void begin();
    // Stops the transfer or the unpacking, and removes what arrived; the download completes with CancelledError.
    // A downloader destroyed while unpacking stops the unzip too, and its folder goes once the unzip has stopped.
    void cancel();
    // What the download brought is not wanted: a download under way is cancelled, a finished one's folder goes.
    void discard();
    // The folder of the download, once its file was ready; empty before.
    QString folder() const { return m_done ? m_folder : QString(); }
    // The symbolic links an unpacked archive held, which were not made: the paths they would have had in the
    // folder.
    QStringList refusedLinks() const;

    // Where downloads go: one folder per download in here.
    static QString downloadsFolder();
    // A new download folder's path; the folder does not exist yet.
    static QString temporaryFilePath();
    // Removes download folders last changed before the cutoff; only folders named like ours are touched, and never
    // one that holds the path to keep (the current library). Also removes, whatever their age, the folders of
    // downloads under way whose process has ended (killed while it downloaded or unpacked); those of running
    // processes stay.
    static void removeDownloadsOlderThan(const QDateTime& cutoff, const QString& keep = QString());
    // Removes the folder of a download with everything in it, on a worker, unless it holds the path to keep (the
    // current library); nothing but a download's folder goes.
    static void removeFolder(const QString& folder, const QString& keep = QString());
    // The extension a download named without one takes from the type the server names (its Content-Type field):
    // "zip", "svg" or that of an image type Pictern imports; empty for any other type.
    static QString extensionForContentType(const QByteArray& field);
    // Whether the path lies inside the downloads folder.
    static bool isInDownloadsFolder(const QString& path);
    // Whether a request may go out: an absolute http or https address with a host, and header fields whose names
    // are HTTP tokens and whose values hold no CR, LF or NUL. The reason says why not.
    static bool isAcceptableRequest(const QUrl& url, const Headers& headers, QString* reason = nullptr);
    // The server's name made safe to create in a folder of its own: no "/", NUL or control characters, no ".."
    // and no leading dots, at most 200 bytes of UTF-8 (a long name loses the end of its stem and keeps its
    // extension); "download" when nothing is left.
    static QString safeFileName(const QString& suggested);
    // The file name a Content-Disposition field gives (filename* before filename), or an empty string.
    static QString fileNameFromContentDisposition(const QByteArray& field);

private:
    void takeResponse(pt::WebReply* reply);
    void readBody(pt::WebReply* reply);
    void transferFinished();
    void unpack();
    void unpacked(bool succeeded, const pt::Error& error, const QStringList& links);
    void reportFileReady(const QString& path);
    // The download is whole: its folder leaves the hidden name of one under way for its lasting name. Answers the
    // path within it, moved along; empty when the folder could not be renamed.
    QString settleFolder(const QString& path);
    void fail(const pt::Error& error);
    void complete(const pt::Error& error);

    QUrl m_url;
    Headers m_headers;
    double m_timeout = 60;
    bool m_autoDecompress = true;
    qint64 m_maximumBytes = qint64(1) << 30;

    QString m_suggestedFilename;
    float m_progress = 0;
    qint64 m_expectedLength = -1;
    qint64 m_receivedLength = 0;

    QPointer<pt::WebReply> m_reply;
    // Named ".download.partial-<owner tag>-<hex>" while under way, then "<uuid>" (temporaryFilePath()).
    QString m_folder;
    QUuid m_folderID;
    QFile m_file;
    bool m_responded = false;
    bool m_unpacking = false;
    // Shared with the unzip on the worker, which stops between two entries once it is set.
    std::shared_ptr<std::atomic<bool>> m_stopUnpacking;
    bool m_cancelled = false;
    bool m_done = false;
    // Relative to the folder, which moves once the download is whole.
    QStringList m_refusedLinks;

    InitialResponseHandler m_initialResponse;
    ProgressHandler m_progressHandler;
    Handler m_willDecompress;
    ProgressHandler m_decompressProgress;
    FileReadyHandler m_fileReady;
    CompleteHandler m_complete;
    ErrorHandler m_error;
};

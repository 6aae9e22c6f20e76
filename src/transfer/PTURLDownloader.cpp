#include "transfer/PTURLDownloader.h"

#include "foundation/AsyncCopy.h"
#include "foundation/QuotedInput.h"
#include "foundation/SSZipArchive.h"
#include "foundation/SSZipArchiveDelegate.h"
#include "library/ImportNaming.h"
#include "library/ImportTyping.h"
#include "library/PTLibraryController.h"
#include "library/bundle/PTTernExporter.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/WebAccess.h"
#include "platform/runtime/WebReply.h"
#include "transfer/UnpackFailure.h"
#include "transfer/export/PTExportPresetController.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <utility>

Q_LOGGING_CATEGORY(lcDownload, "pictern.transfer.download")

namespace {

const QString kArchiveLitter = QStringLiteral("__MACOSX");
const QString kFallbackName = QStringLiteral("download");
constexpr int kMaximumNameBytes = 200;
constexpr int kMaximumExtensionBytes = 20;
constexpr int kMaximumRedirects = 10;

pt::Error downloadError(PTURLDownloader::ErrorCode code, const QString& description)
{
    return pt::Error::withDescription(PTURLDownloader::ErrorDomain, code, description);
}

bool isToken(const QString& name)
{
    static const QRegularExpression token(QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+$"));
    return token.match(name).hasMatch();
}

int utf8Size(const QString& text)
{
    return int(std::min<qsizetype>(text.toUtf8().size(), std::numeric_limits<int>::max()));
}

// Cuts a name to a count of UTF-8 bytes in its stem, so that the type its extension tells survives.
QString cutName(const QString& name, int bytes)
{
    if (utf8Size(name) <= bytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    // An "extension" as long as a name is no type: cut like any other text.
    if (extension.isEmpty() || utf8Size(extension) > kMaximumExtensionBytes)
        return PTCutToUtf8Size(name, bytes);
    QString stem = PTCutToUtf8Size(name.left(dot), bytes - utf8Size(extension));
    while (stem.endsWith(QLatin1Char('.')) || stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    return (stem.isEmpty() ? kFallbackName : stem) + extension;
}

QString percentDecoded(const QByteArray& text, const QByteArray& charset)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(text);
    return charset.compare("UTF-8", Qt::CaseInsensitive) == 0 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

// Both paths canonical; a folder is not inside itself.
bool isInside(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

constexpr qint64 kReadBufferBytes = 1024 * 1024;

// Stops the unzip between two entries once asked to; asked from the main thread, read on the worker. Notes the links
// the unzip left out, read once it has ended.
class UnzipStopper : public SSZipArchiveDelegate {
public:
    explicit UnzipStopper(std::shared_ptr<std::atomic<bool>> stop) : m_stop(std::move(stop)) {}
    bool zipArchiveShouldUnzipFileAtIndex(qint64, qint64, const QString&, const SSZipEntryInfo&) override
    {
        return !*m_stop;
    }
    void zipArchiveRefusedSymbolicLink(const QString& path) override { links << path; }

    QStringList links;

private:
    std::shared_ptr<std::atomic<bool>> m_stop;
};

// The types a download is taken as, by the names servers give them, when its own name has no extension Pictern
// opens.
constexpr std::pair<const char*, const char*> kTypeExtensions[] = {
    {"application/zip", "zip"},      {"application/x-zip-compressed", "zip"}, {"application/x-zip", "zip"},
    {"image/svg+xml", "svg"},        {"image/png", "png"},                    {"image/gif", "gif"},
    {"image/webp", "webp"},          {"image/x-icon", "ico"},                 {"image/vnd.microsoft.icon", "ico"},
    {"image/icns", "icns"},          {"image/x-icns", "icns"},
};

// A folder the downloads folder holds for one download, settled or under way: never a link, and named as ours.
bool isDownloadFolder(const QFileInfo& entry)
{
    return !entry.isSymLink() && entry.isDir() && !QUuid::fromString(entry.fileName()).isNull();
}

// Whether the folder holds the path to keep (canonical), which then stays with it.
bool holds(const QFileInfo& folder, const QString& kept)
{
    return !kept.isEmpty() && isInside(kept, folder.canonicalFilePath());
}

bool namesZipArchive(const QString& name)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    return type.inherits(QStringLiteral("application/zip"));
}

// Servers name a zipped bundle after the bundle ("icons.pictern"), and a zip after whatever serves it: the bytes
// tell as well as the name.
bool holdsZipArchive(const QString& path)
{
    return namesZipArchive(path)
           || QMimeDatabase()
                  .mimeTypeForFile(path, QMimeDatabase::MatchContent)
                  .inherits(QStringLiteral("application/zip"));
}

// The extension of the image type the file's bytes tell, among those a download takes its extension from; empty
// when they tell none of them. An archive is known by its bytes elsewhere.
QString imageExtensionForContent(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    const QString extension = PTURLDownloader::extensionForContentType(type.name().toLatin1());
    return extension == u"zip" ? QString() : extension;
}

// Whether the name says what Pictern opens: an icon, an archive unpacked here, a bundle, a preset or a library. A
// script's name ("get.php") or a version ("v1.2") does not.
bool namesAnOpenedType(const QString& name)
{
    const QString extension = QFileInfo(name).suffix();
    return !extension.isEmpty()
           && (PTImportFileTypeForExtension(extension) != PTImportFileType::Other || namesZipArchive(name)
               || extension.compare(PTExportPresetController::extension(), Qt::CaseInsensitive) == 0
               || extension.compare(PTTernExporter::Extension, Qt::CaseInsensitive) == 0
               || extension.compare(PTLibraryController::Extension, Qt::CaseInsensitive) == 0);
}

// The stem with the extension after it, without the dots it ended in ("icons." takes "icons.zip").
QString withExtension(QString stem, const QString& extension)
{
    while (stem.endsWith(QLatin1Char('.')))
        stem.chop(1);
    return PTURLDownloader::safeFileName((stem.isEmpty() ? kFallbackName : stem) + u'.' + extension);
}

// Names the finished file after the image type its bytes tell, when its name says another: the type a server names,
// and even the name it gives, may be wrong, and the file would go to the import as what it is not. An archive, a
// bundle, a preset or a library keeps its name. False when the file could not be renamed.
bool nameByContent(QFile& download, QString& name)
{
    const QFileInfo file(download.fileName());
    const QString extension = imageExtensionForContent(file.filePath());
    if (extension.isEmpty() || file.suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return true;
    const bool namesAnImage = namesAnOpenedType(file.fileName());
    if (namesAnImage && PTImportFileTypeForExtension(file.suffix()) == PTImportFileType::Other)
        return true;
    const QString named = namesAnImage ? withExtension(file.completeBaseName(), extension)
                                       : withExtension(file.fileName(), extension);
    qCInfo(lcDownload).noquote() << "The download" << file.fileName() << "holds" << extension << "data: named" << named;
    if (!download.rename(file.dir().filePath(named)))
        return false;
    name = named;
    return true;
}

} // namespace

PTURLDownloader::PTURLDownloader(const QUrl& url, QObject* parent) : QObject(parent), m_url(url) {}

PTURLDownloader::~PTURLDownloader()
{
    // Nothing reaches the handlers once the downloader is gone, not even the transfer's own end.
    if (m_reply) {
        m_reply->clearHandlers();
        m_reply->abort();
    }
    if (m_unpacking) {
        // The worker still writes into the folder: it stops, and the unzip's completion removes the folder.
        *m_stopUnpacking = true;
    } else if (!m_done && !m_folder.isEmpty()) {
        m_file.close();
        QDir(m_folder).removeRecursively();
    }
}

QString PTURLDownloader::downloadsFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("downloads"));
}

QString PTURLDownloader::temporaryFilePath()
{
    return QDir(downloadsFolder()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

void PTURLDownloader::removeDownloadsOlderThan(const QDateTime& cutoff, const QString& keep)
{
    asyncCopy::removeAbandonedCopies(downloadsFolder());
    const QDir folder(downloadsFolder());
    const QString kept = QFileInfo(keep).canonicalFilePath();
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!isDownloadFolder(entry) || holds(entry, kept))
            continue;
        if (entry.lastModified() < cutoff && !QDir(entry.filePath()).removeRecursively())
            qCWarning(lcDownload) << "Could not remove the old download" << entry.filePath();
    }
}

void PTURLDownloader::removeFolder(const QString& folder, const QString& keep)
{
    if (folder.isEmpty())
        return;
    // An unpacked archive may hold thousands of files: the window never waits for their removal.
    pt::DispatchQueue::global().async([folder, keep] {
        const QFileInfo entry(folder);
        const bool ours = isDownloadFolder(entry) && QFileInfo(entry.path()) == QFileInfo(downloadsFolder());
        if (!ours || holds(entry, QFileInfo(keep).canonicalFilePath()))
            return;
        if (!QDir(folder).removeRecursively())
            qCWarning(lcDownload) << "Could not remove the download" << folder;
    });
}

QString PTURLDownloader::extensionForContentType(const QByteArray& field)
{
    // Parameters ("; charset=...") say nothing of the type.
    const QByteArray type = field.split(';').constFirst().trimmed().toLower();
    for (const auto& [name, extension] : kTypeExtensions) {
        if (type == name)
            return QString::fromLatin1(extension);
    }
    return {};
}

bool PTURLDownloader::isInDownloadsFolder(const QString& path)
{
    const QString downloads = QFileInfo(downloadsFolder()).canonicalFilePath();
    return !downloads.isEmpty() && isInside(QFileInfo(path).canonicalFilePath(), downloads);
}

bool PTURLDownloader::isAcceptableRequest(const QUrl& url, const Headers& headers, QString* reason)
{
    const auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return refuse(QStringLiteral("Only http and https addresses can be downloaded."));
    if (url.host().isEmpty())
        return refuse(QStringLiteral("The address names no server."));
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        if (!isToken(it.key()))
            return refuse(
                QStringLiteral("The header name \"%1\" is not valid.").arg(quotedInput::shortened(it.key())));
        for (const QChar c : it.value()) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
                return refuse(QStringLiteral("The value of the header \"%1\" is not valid.")
                                  .arg(quotedInput::shortened(it.key())));
        }
    }
    return true;
}

QString PTURLDownloader::safeFileName(const QString& suggested)
{
    QString name;
    for (const QChar c : suggested) {
        if (c != QLatin1Char('/') && c != QLatin1Char('\\') && c.category() != QChar::Other_Control)
            name.append(c);
    }
    name.replace(QStringLiteral(".."), QString());
    // Trimming takes other blanks too (U+00A0, U+3000, ...), which may uncover a dot: again until nothing changes.
    for (QString before; before != name;) {
        before = name;
        name = name.trimmed();
        while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' ')))
            name.remove(0, 1);
    }
    name = cutName(name, kMaximumNameBytes);
    return name.isEmpty() ? kFallbackName : name;
}

QString PTURLDownloader::fileNameFromContentDisposition(const QByteArray& field)
{
    QString plain;
    for (const QByteArray& rawPart : field.split(';')) {
        const QByteArray part = rawPart.trimmed();
        const int equals = part.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = part.left(equals).trimmed().toLower();
        QByteArray value = part.mid(equals + 1).trimmed();
        if (key == "filename*") {
            // charset'language'percent-encoded
            const QList<QByteArray> pieces = value.split('\'');
            if (pieces.size() == 3)
                return percentDecoded(pieces[2], pieces[0]);
        } else if (key == "filename" && plain.isEmpty()) {
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2).replace("\\\"", "\"").replace("\\\\", "\\");
            plain = QString::fromUtf8(value);
        }
    }
    return plain;
}

void PTURLDownloader::begin()
{
    QString reason;
    if (!isAcceptableRequest(m_url, m_headers, &reason)) {
        // Reported later, as every end is, so callers finish setting up first.
        QTimer::singleShot(0, this, [this, reason] { complete(downloadError(RefusedRequestError, reason)); });
        return;
    }
    pt::WebAccess* web = pt::WebAccess::shared();
    if (!web) {
        QTimer::singleShot(0, this, [this] {
            complete(downloadError(NetworkError, QStringLiteral("Downloads are not available in this installation.")));
        });
        return;
    }
    pt::WebAccess::Request request;
    request.url = m_url;
    request.maximumRedirects = kMaximumRedirects;
    request.timeoutMs = int(m_timeout * 1000);
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it)
        request.headers.append({it.key().toLatin1(), it.value().toUtf8()});
    // Bounded, so that a fast server never piles up more body than one short write on the main thread.
    request.readBufferBytes = kReadBufferBytes;
    // So that a body longer than announced is caught.
    request.strictFraming = true;
    m_reply = web->get(request, this);
    // The headers alone settle a refusal (a declared length over the cap): no need to wait for a body that may
    // never come. A redirect's headers are not the answer.
    m_reply->setHandlers(
        [this] {
            const int status = m_reply->status();
            if (!m_done && (status < 300 || status >= 400))
                takeResponse(m_reply);
        },
        [this] { readBody(m_reply); }, [this] { transferFinished(); });
}

void PTURLDownloader::discard()
{
    if (!m_done)
        return cancel();
    removeFolder(std::exchange(m_folder, {}));
}

void PTURLDownloader::cancel()
{
    if (m_done)
        return;
    m_cancelled = true;
    if (m_unpacking)
        *m_stopUnpacking = true;
    if (m_reply)
        m_reply->abort();
}

void PTURLDownloader::takeResponse(pt::WebReply* reply)
{
    if (m_responded)
        return;
    m_responded = true;
    const int status = reply->status();
    if (status >= 400) {
        const QString phrase = reply->reasonPhrase();
        return fail(downloadError(HTTPStatusError, QStringLiteral("The server answered %1 %2.")
                                                       .arg(status)
                                                       .arg(quotedInput::shortened(phrase))
                                                       .trimmed()));
    }
    m_expectedLength = reply->contentLength();
    if (m_expectedLength > m_maximumBytes)
        return fail(downloadError(TooLargeError, TooLargeMessage));
    QString name = fileNameFromContentDisposition(reply->rawHeader("Content-Disposition"));
    if (name.isEmpty())
        name = reply->url().fileName();
    m_suggestedFilename = safeFileName(name);
    // Many download links name no type, or name the script that serves them: the type the server names tells it
    // then, and only then.
    if (!namesAnOpenedType(m_suggestedFilename)) {
        if (const QString extension = extensionForContentType(reply->rawHeader("Content-Type")); !extension.isEmpty()) {
            m_suggestedFilename = withExtension(m_suggestedFilename, extension);
        }
    }
    // A process killed meanwhile leaves the folder under a name that tells the next launch whose it was.
    m_folderID = QUuid::createUuid();
    m_folder = QDir(downloadsFolder())
                   .filePath(QStringLiteral(".download.partial-%1-%2")
                                 .arg(asyncCopy::ownerTag(), m_folderID.toString(QUuid::Id128)));
    m_file.setFileName(QDir(m_folder).filePath(m_suggestedFilename));
    // A fresh folder of our own and a file created only if absent: nothing of the server's reaches elsewhere.
    if (!QDir().mkpath(m_folder) || !m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(downloadError(FileError, QStringLiteral("The download could not be saved: %1")
                                                 .arg(m_file.errorString())));
    if (m_initialResponse)
        m_initialResponse(this, m_suggestedFilename);
}

void PTURLDownloader::readBody(pt::WebReply* reply)
{
    if (m_done)
        return;
    takeResponse(reply);
    if (m_done)
        return;
    const QByteArray bytes = reply->readAll();
    if (m_receivedLength + bytes.size() > m_maximumBytes)
        return fail(downloadError(TooLargeError, TooLargeMessage));
    if (m_file.write(bytes) != bytes.size())
        return fail(downloadError(FileError, QStringLiteral("The download could not be saved: %1")
                                                 .arg(m_file.errorString())));
    m_receivedLength += bytes.size();
    m_progress = m_expectedLength > 0 ? float(m_receivedLength) / float(m_expectedLength) : -1.0f;
    if (m_progressHandler)
        m_progressHandler(this, m_progress);
}

void PTURLDownloader::transferFinished()
{
    if (m_done)
        return;
    pt::WebReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (m_cancelled)
        return fail(downloadError(CancelledError, QStringLiteral("The download was cancelled.")));
    const pt::WebReply::Failure failure = reply->failure();
    if (failure != pt::WebReply::Failure::None && reply->status() < 400) {
        // The address asked for is always http(s): a protocol not known came with a redirect.
        const bool timedOut = failure == pt::WebReply::Failure::TimedOut;
        const bool offTheWeb = failure == pt::WebReply::Failure::UnknownProtocol;
        pt::Error error = downloadError(NetworkError, timedOut    ? TimedOutMessage.arg(QLocale().toString(m_timeout))
                                                      : offTheWeb ? RedirectedOffTheWebMessage
                                                                  : reply->errorString());
        error.userInfo.insert(NetworkErrorKey, reply->errorCode());
        return fail(error);
    }
    // What is left of the body, and the response itself when there was no body at all.
    readBody(reply);
    if (m_done)
        return;
    const bool flushed = m_file.flush();
    m_file.close();
    if (!flushed || m_file.error() != QFileDevice::NoError)
        return fail(downloadError(FileError, QStringLiteral("The download could not be saved.")));
    if (!nameByContent(m_file, m_suggestedFilename))
        return fail(downloadError(FileError, QStringLiteral("The download could not be saved.")));
    if (m_autoDecompress && holdsZipArchive(m_file.fileName()))
        return unpack();
    reportFileReady(m_file.fileName());
}

void PTURLDownloader::unpack()
{
    m_unpacking = true;
    if (m_willDecompress)
        m_willDecompress(this);
    // The archive's contents go into a folder named after it without its extension; an archive known by its bytes
    // alone may have none, and takes one so that the folder does not meet it.
    if (QFileInfo(m_file.fileName()).suffix().isEmpty() && !m_file.rename(m_file.fileName() + QStringLiteral(".zip")))
        return fail(downloadError(FileError, QStringLiteral("The archive could not be unpacked.")));
    const QFileInfo archive(m_file.fileName());
    const QString target = QDir(m_folder).filePath(archive.completeBaseName());
    m_stopUnpacking = std::make_shared<std::atomic<bool>>(false);
    // Held by the completion, which the worker keeps until it has stopped: the delegate outlives the unzip even
    // when this downloader goes first.
    const auto stopper = std::make_shared<UnzipStopper>(m_stopUnpacking);
    SSZipArchive::UnzipOptions options;
    options.delegate = stopper.get();
    options.maxEntryBytes = MaximumUnpackedFileBytes;
    options.maxExpansionRatio = MaximumUnpackRatio;
    QPointer<PTURLDownloader> guarded(this);
    SSZipArchive::unzipFileAtPathInBackground(
        archive.filePath(), target, options,
        [guarded](const QString&, const SSZipEntryInfo&, qint64 entry, qint64 count) {
            if (guarded && !guarded->m_cancelled && guarded->m_decompressProgress && count > 0)
                guarded->m_decompressProgress(guarded, float(entry) / float(count));
        },
        [guarded, stopper, folder = m_folder](const QString&, bool succeeded, const pt::Error& error) {
            if (guarded)
                guarded->unpacked(succeeded, error, stopper->links);
            else
                QDir(folder).removeRecursively(); // nobody is left to want what was unpacked
        });
}

void PTURLDownloader::unpacked(bool succeeded, const pt::Error& error, const QStringList& links)
{
    m_unpacking = false;
    if (m_cancelled)
        return fail(downloadError(CancelledError, QStringLiteral("The download was cancelled.")));
    if (!succeeded)
        return fail(error.isNull() ? downloadError(FileError, QStringLiteral("The archive could not be unpacked."))
                                   : unpackFailure(error));
    const QString target = QDir(m_folder).filePath(QFileInfo(m_file.fileName()).completeBaseName());
    QDir(QDir(target).filePath(kArchiveLitter)).removeRecursively();
    for (const QString& link : links)
        m_refusedLinks << QDir(m_folder).relativeFilePath(link);
    // Two entries settle it: listing (and sorting) every entry of a large archive would stall the main thread.
    QDirIterator it(target, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QString first = it.hasNext() ? it.next() : QString();
    reportFileReady(!first.isEmpty() && !it.hasNext() ? first : target);
}

QStringList PTURLDownloader::refusedLinks() const
{
    QStringList paths;
    for (const QString& link : m_refusedLinks)
        paths << QDir(m_folder).filePath(link);
    return paths;
}

QString PTURLDownloader::settleFolder(const QString& path)
{
    const QString lasting = QDir(downloadsFolder()).filePath(m_folderID.toString(QUuid::WithoutBraces));
    if (!QDir().rename(m_folder, lasting))
        return {};
    const QString moved = lasting + path.mid(m_folder.size());
    m_folder = lasting;
    return moved;
}

void PTURLDownloader::reportFileReady(const QString& unsettled)
{
    const QString path = settleFolder(unsettled);
    if (path.isEmpty())
        return fail(downloadError(FileError, QStringLiteral("The download could not be saved.")));
    const pt::Error error = m_fileReady ? m_fileReady(this, QUrl::fromLocalFile(path)) : pt::Error();
    m_done = true;
    // A file refused is of no use: nothing of it stays.
    if (!error.isNull())
        removeFolder(std::exchange(m_folder, {}));
    complete(error);
}

void PTURLDownloader::fail(const pt::Error& error)
{
    m_done = true;
    if (m_reply) {
        pt::WebReply* reply = m_reply;
        m_reply = nullptr;
        reply->clearHandlers();
        reply->abort();
        reply->deleteLater();
    }
    m_file.close();
    // A failed download leaves nothing behind: no partial file, no empty folder.
    if (!m_folder.isEmpty())
        QDir(std::exchange(m_folder, {})).removeRecursively();
    if (m_error && error.domain == ErrorDomain && error.code == FileError)
        m_error(this, error);
    complete(error);
}

void PTURLDownloader::complete(const pt::Error& error)
{
    m_done = true;
    if (!error.isNull())
        qCInfo(lcDownload).noquote() << "Download of" << m_url.toDisplayString() << "failed:" << error.toString();
    if (m_complete)
        m_complete(this, error);
}

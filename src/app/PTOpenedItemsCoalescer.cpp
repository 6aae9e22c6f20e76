/*
 * open() splits the URLs into non-file ones, which are delivered at once, and local files, which
 * are cleaned, checked against seen_ and appended to files_; each batch with files restarts a
 * single-shot timer. When the timer fires, handleFileToOpen() hands the burst over. Every batch
 * leaves through deliver(), which parks batches in held_ between hold() and release() and
 * otherwise passes them to the handler or the sink.
 */
#include "app/PTOpenedItemsCoalescer.h"

#include "platform/runtime/Logging.h"
#include "transfer/import/PTOpenedItemsSink.h"

#include <QDir>

PTOpenedItemsCoalescer::PTOpenedItemsCoalescer(Handler handler, QObject* parent)
    : QObject(parent)
    , handler_(std::move(handler))
{
    timer_.setSingleShot(true);
    // A coarse timer may fire early; the wait is a promise to the user's burst.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(DelayMs);
    connect(&timer_, &QTimer::timeout, this, &PTOpenedItemsCoalescer::handleFileToOpen);
}

void PTOpenedItemsCoalescer::openArguments(const QStringList& arguments, const QString& workingDirectory)
{
    QList<QUrl> urls;
    for (const QString& argument : arguments) {
        // Relative paths are resolved against the working directory; an argument that still has no
        // scheme afterwards is dropped.
        const QUrl url = QUrl::fromUserInput(argument, workingDirectory, QUrl::AssumeLocalFile);
        if (!url.isValid() || url.scheme().isEmpty()) {
            qCWarning(lcApp) << "Dropping an opened item that is no URL:" << argument;
            continue;
        }
        urls.append(url);
    }
    open(urls);
}

void PTOpenedItemsCoalescer::open(const QList<QUrl>& urls)
{
    QList<QUrl> others;
    bool sawFile = false;
    for (const QUrl& url : urls) {
        if (!url.isValid()) {
            qCWarning(lcApp) << "Dropping an invalid opened URL:" << url.toString();
            continue;
        }
        if (url.scheme() != QLatin1String("file")) {
            others.append(url);
            continue;
        }
        // Qt takes file://host/path for a local (UNC) path; only this machine's files can be opened.
        if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) {
            qCWarning(lcApp) << "Dropping a file on another host:" << url.toString();
            continue;
        }
        // Cleaning the path makes /a/./b.png and /a/b.png the same file, so the duplicate check
        // matches them.
        const QUrl file = QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
        sawFile = true;
        if (!seen_.contains(file)) {
            seen_.insert(file);
            files_.append(file);
        }
    }
    // Non-file URLs go out before the files of the same call, which wait for the timer.
    if (!others.isEmpty())
        deliver(others);
    // Every batch with files restarts the wait, so a burst is handed over together.
    if (sawFile)
        timer_.start();
}

void PTOpenedItemsCoalescer::handleFileToOpen()
{
    // Stopped so that a direct call is not followed by a second timeout on an empty burst.
    timer_.stop();
    QList<QUrl> batch;
    batch.swap(files_);
    // Cleared together with files_, so a file opened again after its batch went out is delivered
    // again.
    seen_.clear();
    if (!batch.isEmpty())
        deliver(batch);
}

void PTOpenedItemsCoalescer::hold()
{
    holding_ = true;
}

void PTOpenedItemsCoalescer::release()
{
    holding_ = false;
    QList<QUrl> batch;
    batch.swap(held_);
    if (!batch.isEmpty())
        deliver(batch);
}

QList<QUrl> PTOpenedItemsCoalescer::held() const
{
    // Nothing is cleared here: held() only reports what is waiting.
    return held_ + files_;
}

void PTOpenedItemsCoalescer::deliver(const QList<QUrl>& urls)
{
    // While holding, file batches and other URLs alike are kept in held_, in the order they
    // arrived.
    if (holding_) {
        held_ += urls;
        return;
    }
    if (handler_)
        handler_(urls);
    else
        PTOpenedItemsSink::deliver(urls);
}

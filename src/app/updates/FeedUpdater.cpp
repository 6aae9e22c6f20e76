/*
 * Checks a JSON feed for a newer version over WebAccess. Silent checks and user-started checks
 * both go through check, which keeps at most one request in flight. When the request ends,
 * readFeed limits and parses the body, records the check date and compares versions. finish then
 * emits checkFinished only when some caller in that round asked for an interactive check, and
 * clears the flag.
 */
#include "app/updates/FeedUpdater.h"

#include "foundation/StringAdditions.h"
#include "platform/runtime/Logging.h"
#include "platform/runtime/WebAccess.h"
#include "platform/runtime/WebReply.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pt {

FeedUpdater::FeedUpdater(const QUrl& feedUrl, const QString& runningVersion, QObject* parent)
    : Updater(parent), feedUrl_(feedUrl), runningVersion_(runningVersion)
{
}

FeedUpdater::~FeedUpdater()
{
    // reply_ is a QPointer, so it is null if the reply has already been deleted.
    if (reply_)
        reply_->abort();
}

void FeedUpdater::checkForUpdateInformation()
{
    check(false);
}

void FeedUpdater::checkForUpdates()
{
    check(true);
}

void FeedUpdater::check(bool interactive)
{
    if (!isConfigured()) {
        // A silent check on an unconfigured updater reports nothing.
        if (interactive)
            Q_EMIT checkFinished(CheckResult::NotConfigured, {});
        return;
    }
    // The flag is sticky: if a silent check is running and the user presses Check Now, no second
    // request starts, but the running one's result is reported.
    interactive_ = interactive_ || interactive;
    if (reply_)
        return;
    WebAccess* web = WebAccess::shared();
    // With no WebAccess the check fails at once, and the failure is reported only if the check is
    // interactive.
    if (!web)
        return finish(CheckResult::Failed);
    WebAccess::Request request;
    request.url = feedUrl_;
    request.timeoutMs = timeoutMs_;
    reply_ = web->get(request, this);
    // Refuse an oversized body as it arrives rather than after buffering it.
    reply_->setProgressHandler([this](qint64 received, qint64 total) {
        if (received > MaximumFeedBytes || total > MaximumFeedBytes) {
            qCWarning(lcApp) << "Update feed larger than" << MaximumFeedBytes << "bytes; ignored";
            // The flag lets readFeed tell an abort for size apart from other failures.
            reply_->setProperty("oversized", true);
            reply_->abort();
        }
    });
    // Only the completion handler is set; readFeed runs when the request ends, whether it
    // succeeded, failed or was aborted.
    reply_->setHandlers({}, {}, [this] { readFeed(); });
}

void FeedUpdater::readFeed()
{
    WebReply* reply = reply_;
    // deleteLater keeps the reply readable for the rest of this call. Clearing reply_ before
    // finish means a slot on checkFinished can start a new check.
    reply->deleteLater();
    reply_.clear();
    if (reply->property("oversized").toBool())
        return finish(CheckResult::Failed);
    if (reply->failure() != WebReply::Failure::None) {
        qCWarning(lcApp) << "Update feed not read:" << reply->errorString();
        return finish(CheckResult::Failed);
    }
    // Reading one byte past the limit lets parseFeed see a body that is too large: at most 65537
    // bytes come back, and 65537 fails its check.
    const std::optional<UpdateItem> item = parseFeed(reply->read(MaximumFeedBytes + 1));
    if (!item)
        return finish(CheckResult::Failed);
    // Only a feed that parsed updates the date; failed checks leave the last check date unchanged.
    setLastUpdateCheckDate(QDateTime::currentDateTimeUtc());
    // A result of zero or less means the feed's version is not newer than the running one.
    if (PTCompareVersions(item->version, runningVersion_) <= 0)
        return finish(CheckResult::UpToDate);
    // Emitted on every found update, silent or not; checkFinished follows only for interactive
    // checks.
    Q_EMIT didFindValidUpdate(*item);
    finish(CheckResult::Found, *item);
}

void FeedUpdater::finish(CheckResult result, const UpdateItem& item)
{
    // The flag is copied and reset before emitting, so a check started from a checkFinished slot
    // begins with a clean flag.
    const bool interactive = interactive_;
    interactive_ = false;
    if (interactive)
        Q_EMIT checkFinished(result, item);
}

std::optional<UpdateItem> FeedUpdater::parseFeed(const QByteArray& body) const
{
    if (body.size() > MaximumFeedBytes) {
        qCWarning(lcApp) << "Update feed larger than" << MaximumFeedBytes << "bytes; ignored";
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (!document.isObject()) {
        qCWarning(lcApp) << "Update feed is not a JSON object:" << error.errorString();
        return std::nullopt;
    }
    const QJsonObject feed = document.object();
    const QJsonValue version = feed.value(QLatin1String("version"));
    const QJsonValue page = feed.value(QLatin1String("url"));
    // The version must be a string that is not blank after trimming, and the url must be a string.
    if (!version.isString() || version.toString().trimmed().isEmpty() || !page.isString()) {
        qCWarning(lcApp) << "Update feed lacks a version or a page; ignored";
        return std::nullopt;
    }
    const QUrl url(page.toString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        qCWarning(lcApp) << "Update feed names a page that is not a web address; ignored";
        return std::nullopt;
    }
    UpdateItem item{version.toString().trimmed(), feed.value(QLatin1String("displayVersion")).toString(), url};
    // A missing or blank displayVersion reads as an empty string and falls back to the version.
    if (item.displayVersion.trimmed().isEmpty())
        item.displayVersion = item.version;
    return item;
}

} // namespace pt

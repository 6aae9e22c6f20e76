/*
 * Reads and writes the usage-report setting through the standard defaults and posts a small JSON
 * report to the address given at construction. Each path checks isConfigured() first, so without a
 * valid, non-empty address the setting reads false, cannot be changed and nothing is sent.
 * registerDefaults() has to run before the setting is read for it to start off. Sending does not
 * wait: the reply logs its own failure and schedules its own deletion.
 */
#include "app/updates/UsageReporter.h"

#include "app/PTBuildInfo.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/Logging.h"
#include "platform/runtime/WebAccess.h"
#include "platform/runtime/WebReply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

namespace pt {

const QString UsageReporter::SendsUsageReportKey = QStringLiteral("PTUsageReporterSendsUsageReport");

void UsageReporter::registerDefaults()
{
    Defaults::standard().registerDefaults({{SendsUsageReportKey, false}});
}

UsageReporter::UsageReporter(const QUrl& reportUrl, QObject* parent) : QObject(parent), reportUrl_(reportUrl)
{
}

bool UsageReporter::sendsUsageReport() const
{
    return isConfigured() && Defaults::standard().boolForKey(SendsUsageReportKey);
}

void UsageReporter::setSendsUsageReport(bool sends)
{
    // Returning when the stored value already matches avoids a needless write and a
    // sendsUsageReportChanged for no change.
    if (!isConfigured() || sends == sendsUsageReport())
        return;
    Defaults::standard().set(SendsUsageReportKey, sends);
    Q_EMIT sendsUsageReportChanged(sends);
}

bool UsageReporter::sendTrackingReport()
{
    if (!sendsUsageReport())
        return false;
    WebAccess* web = WebAccess::shared();
    if (!web)
        return false;
    WebAccess::Request request;
    request.url = reportUrl_;
    request.timeoutMs = 15000;
    WebReply* reply = web->post(request, "application/json", report(), this);
    // The last handler runs when the reply ends and only logs a failure, so a true answer means
    // the post was started, not that it was taken.
    reply->setHandlers({}, {}, [reply] {
        if (reply->failure() != WebReply::Failure::None)
            qCInfo(lcApp).noquote() << "The usage report was not taken:" << reply->errorString();
        reply->deleteLater();
    });
    return true;
}

QByteArray UsageReporter::report()
{
    // Compact output puts the four keys on one line with no spaces; QJsonObject keeps its keys
    // sorted, so they come out alphabetically rather than in the order written here.
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), PTBuildInfo::version()},
                                     {QStringLiteral("build"), PTBuildInfo::buildNumber()},
                                     {QStringLiteral("system"), QSysInfo::prettyProductName()},
                                     {QStringLiteral("qt"), QString::fromLatin1(qVersion())}})
        .toJson(QJsonDocument::Compact);
}

} // namespace pt

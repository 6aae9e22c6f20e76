/*
 * Starts a private Xvfb server for a test and, when asked, an openbox window manager on it,
 * stopping both when the object goes. The constructor learns the display number from Xvfb itself:
 * with -displayfd 1 the server writes its number on standard output, and one line is read within
 * HangMs. The window manager is known to be up when its startup command touches a file in the
 * object's temporary home. The destructor stops the manager before the server.
 */
#include "XvfbDisplay.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

namespace pt::test {

namespace {

// Asks politely first and kills only after five seconds. The second wait lets a killed process be
// reaped before the QProcess goes.
void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

} // namespace

XvfbDisplay::XvfbDisplay(const QSize& screen, int largestRequestMB)
{
    // Depth is fixed at 24; the default screen gives "640x480x24".
    const QString size = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
    QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), size};
    // Zero or a negative value leaves the server's own request limit.
    if (largestRequestMB > 0)
        arguments << QStringLiteral("-maxbigreqsize") << QString::number(largestRequestMB);
    server_.start(QStringLiteral("Xvfb"), arguments);
    QDeadlineTimer deadline(HangMs);
    // Stops on the first whole line, on the deadline, or when Xvfb exits without ever writing one.
    while (!server_.canReadLine() && !deadline.hasExpired() && server_.state() != QProcess::NotRunning)
        server_.waitForReadyRead(100);
    // A line of "3" gives ":3"; with no line display_ stays empty, and startWindowManager then
    // refuses.
    if (server_.canReadLine())
        display_ = QLatin1Char(':') + QString::fromLatin1(server_.readLine()).trimmed();
}

XvfbDisplay::~XvfbDisplay()
{
    stop(manager_);
    stop(server_);
}

bool XvfbDisplay::startWindowManager()
{
    if (display_.isEmpty() || !home_.isValid())
        return false;
    // Told it is up by the command it runs once it manages the screen.
    const QString ready = home_.filePath(QStringLiteral("ready"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral(".cache")));
    manager_.setProcessEnvironment(environment);
    manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Openbox runs the --startup command once it manages the screen, which creates the ready file.
    manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                               QStringLiteral("touch ") + ready});
    if (!manager_.waitForStarted(HangMs))
        return false;
    QDeadlineTimer deadline(HangMs);
    // Polls every 20 ms and stops early if openbox exits, so a missing or crashing manager does
    // not cost the whole HangMs.
    while (!QFileInfo::exists(ready) && !deadline.hasExpired() && manager_.state() == QProcess::Running)
        QThread::msleep(20);
    return QFileInfo::exists(ready);
}

} // namespace pt::test

/*
 * Gives each test a temporary home and an environment that points HOME and every XDG folder inside
 * it; the runtime folder is made at construction. Settings go into the config ini before the child
 * starts. Afterwards the tests read crash reports and lock holders from state/pictern, and wait on
 * a pid through gone.
 */
#include "AppProcessHome.h"

#include "TestSupport.h"

#include "app/PTBuildInfo.h"
#include "app/PTSplashOnboardingController.h"
#include "app/welcome/PTSplashWhatsNewController.h"
#include "library/PTLibraryController.h"
#include "platform/runtime/TypedValueCodec.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <cerrno>
#include <csignal>

namespace {

// Ended, or ended and not yet reaped by a parent that is not this process.
bool gone(qint64 pid)
{
    // Signal 0 only checks that the process exists: ESRCH means there is none. Any other failure,
    // such as EPERM, falls through to the /proc check.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The name in parentheses may itself hold spaces or ')', so the state is read after the last
    // ')'. For "1234 (pictern) Z 1 ..." it is two characters past it, Z for a zombie.
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName >= 0 && line.mid(afterName + 2, 1) == "Z";
}

} // namespace

AppProcessHome::AppProcessHome()
{
    QDir(home_.path()).mkpath(QStringLiteral("runtime"));
    // Owner-only, as Qt expects of XDG_RUNTIME_DIR; it warns about a runtime folder with wider
    // permissions.
    QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString AppProcessHome::path(const QString& relative) const
{
    return home_.filePath(relative);
}

QProcessEnvironment AppProcessHome::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    return environment;
}

void AppProcessHome::setDefault(const QString& key, const QVariant& value) const
{
    // The same file the child finds under XDG_CONFIG_HOME; QSettings writes it out when settings
    // is destroyed, so the value is on disk when this returns.
    QSettings settings(path(QStringLiteral("config/Pictern/Pictern.ini")), QSettings::IniFormat);
    settings.setValue(key, pt::TypedValueCodec::encode(value));
}

void AppProcessHome::setPastTheFirstLaunches() const
{
    setDefault(PTSplashOnboardingController::LaunchCountKey, 5);
    setDefault(PTSplashWhatsNewController::VersionKey, PTBuildInfo::version());
    setDefault(PTLibraryController::BackupFrequencyKey, int(PTLibraryController::Never));
}

QStringList AppProcessHome::crashReports() const
{
    return QDir(path(QStringLiteral("state/pictern"))).entryList({QStringLiteral("crash-*")}, QDir::Files);
}

QList<qint64> AppProcessHome::lockHolders() const
{
    QList<qint64> holders;
    const QDir locks(path(QStringLiteral("state/pictern")));
    for (const QString& name : locks.entryList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden)) {
        QFile lock(locks.filePath(name));
        if (lock.open(QIODevice::ReadOnly))
            holders << lock.readLine().trimmed().toLongLong();
    }
    return holders;
}

bool AppProcessHome::waitUntilGone(qint64 pid)
{
    return pt::test::runMainQueueUntil([pid] { return gone(pid); });
}

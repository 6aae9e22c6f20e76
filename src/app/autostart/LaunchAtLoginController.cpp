/*
 * Decides and changes whether this executable starts at login through an XDG autostart desktop
 * entry. willLaunchAtLogin reads the user's entry when it exists, else the first system-wide one,
 * and entryStarts accepts it only if it is neither hidden nor disabled and its Exec program
 * resolves to the same canonical file. setLaunchAtLogin writes or removes the user's entry and
 * then calls watch and recheck. The file system watcher calls recheck on any change to the
 * autostart folder or the entry, and recheck compares the answer with lastKnown_, emitting
 * launchAtLoginChanged only when it differs.
 */
#include "app/autostart/LaunchAtLoginController.h"

#include "app/autostart/DesktopEntry.h"

#include "platform/runtime/Logging.h"
#include "platform/runtime/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>

const QString LaunchAtLoginController::EntryName = QStringLiteral("com.pictern.Pictern.desktop");

namespace {

QString environmentPath(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    // An unset variable and an empty one both fall back, as the XDG base directory rules treat
    // them.
    return value.isEmpty() ? fallback : value;
}

bool isFalse(const QString& value)
{
    return value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
}

bool isTrue(const QString& value)
{
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The program the entry's Exec line starts, resolved; empty when it names none that exists.
QString entryProgram(const QMap<QString, QString>& entry)
{
    const QStringList arguments = DesktopEntry::splitExec(entry.value(QStringLiteral("Exec")));
    if (arguments.isEmpty())
        return {};
    // A bare name is looked up on PATH; canonicalFilePath then resolves links and answers empty
    // for a file that does not exist, so a missing program never matches.
    const QString program = QFileInfo(arguments.first()).isAbsolute()
                                ? arguments.first()
                                : QStandardPaths::findExecutable(arguments.first());
    return QFileInfo(program).canonicalFilePath();
}

} // namespace

LaunchAtLoginController::LaunchAtLoginController(QObject* parent, const QString& executable)
    : QObject(parent),
      executable_(executable.isEmpty() ? QCoreApplication::applicationFilePath() : executable),
      watcher_(new QFileSystemWatcher(this))
{
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &LaunchAtLoginController::recheck);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &LaunchAtLoginController::recheck);
    // Taken before any watching, so the first watcher event is compared against the state at
    // construction.
    lastKnown_ = launchAtLogin();
    watch();
}

LaunchAtLoginController::~LaunchAtLoginController() = default;

QString LaunchAtLoginController::userEntryPath()
{
    const QString config = environmentPath("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    return config + QStringLiteral("/autostart/") + EntryName;
}

QString LaunchAtLoginController::systemEntryPath()
{
    // Directories are searched in their given order and the first one holding the entry wins;
    // empty parts between colons are skipped.
    const QStringList dirs = environmentPath("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")).split(u':', Qt::SkipEmptyParts);
    for (const QString& dir : dirs) {
        const QString path = dir + QStringLiteral("/autostart/") + EntryName;
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

bool LaunchAtLoginController::willLaunchAtLogin(const QUrl& url) const
{
    const QString user = userEntryPath();
    // A user entry that exists at all shadows the system one, even when it is hidden; a hidden
    // user entry therefore turns off a system entry of the same name.
    return entryStarts(QFileInfo::exists(user) ? user : systemEntryPath(), url.toLocalFile());
}

bool LaunchAtLoginController::entryStarts(const QString& path, const QString& executable)
{
    if (path.isEmpty())
        return false;
    const QMap<QString, QString> entry = DesktopEntry::readFile(path);
    // Values compare case-insensitively, and a missing key reads as empty, so it counts as neither
    // true nor false.
    if (isTrue(entry.value(QStringLiteral("Hidden"))) ||
        isFalse(entry.value(QStringLiteral("X-GNOME-Autostart-enabled"))))
        return false;
    const QString program = entryProgram(entry);
    // Both sides are canonical, so a link or relative path to the same file matches, and an
    // executable that does not exist gives empty and never matches.
    return !program.isEmpty() && program == QFileInfo(executable).canonicalFilePath();
}

bool LaunchAtLoginController::setLaunchAtLogin(bool launch, const QUrl& url)
{
    const QString path = userEntryPath();
    // An entry of our name that starts another program is that program's to turn off.
    if (!launch && QFileInfo::exists(path)) {
        const QString program = entryProgram(DesktopEntry::readFile(path));
        // An entry that starts another program is left untouched, and turning it off answers
        // success.
        if (!program.isEmpty() && program != QFileInfo(url.toLocalFile()).canonicalFilePath())
            return true;
    }
    bool written = true;
    // Turning on always writes. Turning off writes a Hidden entry only when a system-wide entry
    // would otherwise still apply; otherwise it deletes the user's file, and with no file it
    // succeeds without doing anything.
    if (launch || !systemEntryPath().isEmpty()) {
        // The autostart folder may not exist yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Pictern\n");
        text += launch ? QStringLiteral("Exec=%1\nX-GNOME-Autostart-enabled=true\n")
                             .arg(DesktopEntry::execValue({url.toLocalFile()}))
                       : QStringLiteral("Hidden=true\n");
        written = bool(pt::wholeFile::replace(path, text.toUtf8()));
    } else if (QFileInfo::exists(path)) {
        written = QFile::remove(path);
    }
    if (!written)
        qCWarning(lcApp) << "Could not change the autostart entry" << path;
    // The folder or the file may have just been created and so is not yet watched.
    watch();
    // recheck emits the change at once; when the watcher later calls recheck, it finds lastKnown_
    // already equal and stays silent.
    recheck();
    return written;
}

void LaunchAtLoginController::watch()
{
    const QString path = userEntryPath();
    const QString dir = QFileInfo(path).absolutePath();
    // The contains checks keep a path from being added twice, and missing paths are skipped;
    // because recheck calls watch on every change, a file created later is still picked up.
    if (QFileInfo::exists(dir) && !watcher_->directories().contains(dir))
        watcher_->addPath(dir);
    if (QFileInfo::exists(path) && !watcher_->files().contains(path))
        watcher_->addPath(path);
}

void LaunchAtLoginController::recheck()
{
    watch();
    const bool now = launchAtLogin();
    if (now == lastKnown_)
        return;
    lastKnown_ = now;
    Q_EMIT launchAtLoginChanged(now);
}

#include "foundation/AsyncCopy.h"

#include "foundation/FileCopyJob.h"
#include "foundation/SystemError.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>

namespace fs = std::filesystem;

namespace asyncCopy {

bool pathsOverlap(const QString& first, const QString& second)
{
    const auto resolved = [](const QString& path) {
        std::error_code error;
        fs::path result = fs::weakly_canonical(fs::path(QFile::encodeName(path).toStdString()), error);
        return result.has_filename() ? result : result.parent_path(); // no empty last part from a trailing "/"
    };
    const fs::path one = resolved(first);
    const fs::path other = resolved(second);
    // Compared part by part, so that "/a/b" does not count as holding "/a/bc".
    const auto [oneEnd, otherEnd] = std::mismatch(one.begin(), one.end(), other.begin(), other.end());
    return oneEnd == one.end() || otherEnd == other.end();
}

QString ownerTag()
{
    return QStringLiteral("%1@%2").arg(QCoreApplication::applicationPid()).arg(QSysInfo::machineHostName());
}

namespace {

// The copy's own staging and what others name after it (".old", "-journal", ".<id>.partial") alike.
const QRegularExpression& ownedName()
{
    static const QRegularExpression Owned(
        QStringLiteral("^\\..*\\.[a-z]+-(\\d{1,9})@(.*?)-[0-9a-f]{32}(?:[.-]|$)"));
    return Owned;
}

// No process runs under the number any more. A killed process that its parent has not reaped yet stays a zombie,
// which signals still reach: it runs no more, and what it left is abandoned all the same. EPERM means one of
// another user runs under that number.
bool hasEnded(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return errno == ESRCH;
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": the name may hold anything, the state follows its last ')'.
    const QByteArray line = status.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
    return state == 'Z' || state == 'X';
}

} // namespace

QString ownedPathBeside(const QString& path, const QString& kind)
{
    const QFileInfo info(path);
    return QDir(info.path()).filePath(QStringLiteral(".%1.%2-%3-%4")
                                          .arg(info.fileName(), kind, ownerTag(),
                                               QUuid::createUuid().toString(QUuid::Id128)));
}

bool isCopyStagingName(const QString& name)
{
    return ownedName().match(name).hasMatch();
}

QStringList removeAbandonedCopies(const QString& folder)
{
    QStringList left;
    const QString host = QSysInfo::machineHostName();
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = ownedName().match(name);
        if (!match.hasMatch() || match.captured(2) != host)
            continue;
        // Only a process that is surely gone.
        if (!hasEnded(pid_t(match.captured(1).toInt())))
            continue;
        const fs::path abandoned(QFile::encodeName(dir.filePath(name)).toStdString());
        std::error_code error;
        fs::remove_all(abandoned, error);
        // Another launch's sweep of the same folder may have taken it first.
        std::error_code gone;
        if (error && fs::symlink_status(abandoned, gone).type() != fs::file_type::not_found) {
            qCWarning(lcFoundation) << "Could not remove an abandoned copy:" << dir.filePath(name);
            left << dir.filePath(name);
        }
    }
    return left;
}

pt::Result<CancelBlock> asynchronousCopyFileAtPath(const QString& source, const QString& destination,
                                                   StatusHandler handler)
{
    const fs::path from(QFile::encodeName(source).toStdString());
    const fs::path to = fs::path(QFile::encodeName(destination).toStdString()).lexically_normal();
    std::error_code error;
    if (!fs::exists(fs::symlink_status(from, error)))
        return systemError(ErrorDomain, ENOENT, source);
    if (!to.has_filename() || !fs::is_directory(to.parent_path(), error))
        return systemError(ErrorDomain, ENOENT, destination);
    if (pathsOverlap(source, destination))
        return systemError(ErrorDomain, EINVAL, destination);

    auto job = std::make_shared<FileCopyJob>(from, to, std::move(handler));
    pt::DispatchQueue::global().async([job] { job->run(); });
    std::weak_ptr<FileCopyJob> weak = job;
    return CancelBlock([weak] {
        if (auto running = weak.lock())
            running->cancel();
    });
}

} // namespace asyncCopy

#include "transfer/import/PTImportCanonicalPaths.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {

// As many links as the kernel follows in one path.
constexpr int MaxLinkHops = 40;

} // namespace

QString PTImportCanonicalPaths::canonicalFilePath(const QString& path, bool mayBeLink)
{
    QString current = path;
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        const qsizetype slash = current.lastIndexOf(u'/');
        const QString name = current.mid(slash + 1);
        // Names that are no entry of their folder leave the whole path to the system.
        if (name.isEmpty() || name == u"." || name == u"..")
            return QFileInfo(current).canonicalFilePath();
        const QString folder = canonicalFolder(slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/")
                                                                                      : current.left(slash));
        if (folder.isEmpty())
            return {};
        const QString joined = folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
        if (!mayBeLink)
            return joined;
        // The folder holds no link: the entry is read through it, and its target read from there.
        char target[PATH_MAX];
        const ssize_t length = ::readlink(QFile::encodeName(joined).constData(), target, sizeof target);
        if (length < 0)
            return errno == EINVAL ? joined : QString();
        if (length == ssize_t(sizeof target))
            return {};
        const QString text = QFile::decodeName(QByteArray(target, length));
        current = text.startsWith(u'/') ? text : folder + u'/' + text;
        mayBeLink = true;
    }
    return {};
}

QString PTImportCanonicalPaths::canonicalFolder(const QString& folder)
{
    {
        std::lock_guard lock(mutex_);
        if (const auto found = folders_.constFind(folder); found != folders_.cend())
            return *found;
    }
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // Only folders are remembered: a file under a folder's name leads nowhere now and may later.
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
        return {};
    std::lock_guard lock(mutex_);
    folders_.insert(folder, canonical);
    return canonical;
}

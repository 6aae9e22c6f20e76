/*
 * Removes entries inside one library package through folder descriptors. The package folder is
 * opened once. Folders below it are reached by openat one part at a time with O_NOFOLLOW, and
 * entries go with unlinkat, so no link below the package is followed. A path is split into parts
 * relative to the package, and the descriptor of the last folder opened is cached with its path,
 * so removals in the same folder reuse it. A folder is emptied recursively, down to a bounded
 * depth, before it is removed.
 */
#include "library/upkeep/PackageRemover.h"

#include "platform/runtime/Logging.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// O_NOFOLLOW makes openat fail on a link, so a linked folder is never entered; O_DIRECTORY refuses
// anything but a folder.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Set folders hold files; anything nested deeper than this in a package stays rather than deepen the C stack.
constexpr int MaximumDepth = 16;

// An entry that another removal took first (the old files of a change go on a worker of their own, beside the
// removal of their folder) is gone as asked.
bool goneAlready()
{
    // Only ENOENT counts as gone. errno must be read right after the call that failed.
    return errno == ENOENT;
}

// Removes what the folder holds, links as links; false when anything stays.
bool removeContents(int folder, int depth)
{
    // The listing reads through a descriptor of its own: closedir closes it.
    const int listed = ::dup(folder);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return false;
    }
    bool removed = true;
    while (const dirent* entry = ::readdir(entries)) {
        const char* name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        struct stat status;
        if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            // A failure keeps the result false, but the loop goes on removing the other entries.
            removed = goneAlready() && removed;
        } else if (!S_ISDIR(status.st_mode)) {
            removed = (::unlinkat(folder, name, 0) == 0 || goneAlready()) && removed;
        } else {
            // removeEntry starts at depth 1, so the removed folder and 15 levels below it are
            // listed. A subfolder deeper than that is not opened, so it and every folder above it
            // stay, and the result is false.
            const int inner = depth < MaximumDepth ? ::openat(folder, name, FolderFlags) : -1;
            const bool emptied = inner >= 0 && removeContents(inner, depth + 1);
            if (inner >= 0)
                ::close(inner);
            // A folder is unlinked only once it has been emptied.
            removed = emptied && ::unlinkat(folder, name, AT_REMOVEDIR) == 0 && removed;
        }
    }
    ::closedir(entries);
    return removed;
}

} // namespace

PackageRemover::PackageRemover(const QString& libraryPath)
    : package_(libraryPath.isEmpty() ? QString() : QDir::cleanPath(QDir(libraryPath).absolutePath()))
{
    // The package itself may be reached through a link of the user's; nothing below it is.
    if (!package_.isEmpty())
        packageFd_ = ::open(QFile::encodeName(package_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

PackageRemover::~PackageRemover()
{
    // The cached folder is owned here. The package descriptor is closed separately.
    if (openFd_ >= 0)
        ::close(openFd_);
    if (packageFd_ >= 0)
        ::close(packageFd_);
}

QByteArrayList PackageRemover::partsOf(const QString& path) const
{
    if (package_.isEmpty() || path.isEmpty())
        return {};
    // With package "/L", "/L/Sets/a.jpg" gives ["Sets","a.jpg"]. "/Lx/a" and "/L" itself give
    // nothing, because the root is compared with a trailing slash. A relative path is taken as
    // already relative to the package.
    QString relative = QDir::cleanPath(path);
    if (QDir::isAbsolutePath(relative)) {
        const QString root = package_.endsWith(u'/') ? package_ : package_ + u'/';
        if (!relative.startsWith(root))
            return {};
        relative = relative.mid(root.size());
    }
    // An empty result, ".", or anything starting with "..", would name the package or lie outside
    // it.
    if (relative.isEmpty() || relative == u'.' || relative == QLatin1String("..")
        || relative.startsWith(QLatin1String("../")))
        return {};
    return QFile::encodeName(relative).split('/');
}

int PackageRemover::folderOf(const QByteArrayList& parts, qsizetype count)
{
    if (packageFd_ < 0)
        return -1;
    // The package descriptor is returned but never cached, so it is never closed here.
    if (count == 0)
        return packageFd_;
    const QByteArray path = parts.mid(0, count).join('/');
    if (openFd_ >= 0 && path == openPath_)
        return openFd_;
    if (openFd_ >= 0)
        ::close(openFd_);
    openFd_ = -1;
    openPath_ = path;
    // Opening a different folder drops the fast path of inLastFolder; removeEntry sets lastParent_
    // again.
    lastParent_.clear();
    int current = packageFd_;
    // Each folder opened on the way is closed once the next one is open. A failed openat leaves
    // -1, ends the walk, and is cached as -1.
    for (qsizetype i = 0; i < count && current >= 0; ++i) {
        const int next = ::openat(current, parts[i].constData(), FolderFlags);
        if (current != packageFd_)
            ::close(current);
        current = next;
    }
    openFd_ = current;
    return openFd_;
}

int PackageRemover::folder(const QString& path)
{
    const QByteArrayList parts = partsOf(path);
    // The descriptor belongs to the cache and is closed by the next folderOf that opens another
    // folder, or by the destructor.
    return parts.isEmpty() ? -1 : folderOf(parts, parts.size());
}

bool PackageRemover::inLastFolder(const QString& path, int& parent, QByteArray& name) const
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // The fast path applies only when the text before the last slash is exactly lastParent_. With
    // "/L/Sets/A" cached, "/L/Sets/A/b.jpg" has its last slash at 9, the cached path's length, so
    // the name is "b.jpg".
    if (openFd_ < 0 || lastParent_.isEmpty() || slash != lastParent_.size() || !path.startsWith(lastParent_))
        return false;
    const QStringView last = QStringView(path).mid(slash + 1);
    if (last.isEmpty() || last == u'.' || last == QLatin1String(".."))
        return false;
    parent = openFd_;
    name = QFile::encodeName(last.toString());
    return true;
}

bool PackageRemover::removeEntry(const QString& path, Kind kind)
{
    int parent = -1;
    QByteArray name;
    if (!inLastFolder(path, parent, name)) {
        const QByteArrayList parts = partsOf(path);
        parent = parts.isEmpty() ? -1 : folderOf(parts, parts.size() - 1);
        if (parent < 0)
            return false;
        name = parts.last();
        const qsizetype slash = path.lastIndexOf(u'/');
        // lastParent_ is kept only when the parent is the cached folder, so entries right in the
        // package never take the fast path.
        lastParent_ = parent == openFd_ && slash > 0 ? path.left(slash) : QString();
    }
    // A file or a link goes at once; unlinkat never follows a link and refuses a folder.
    if (kind != Kind::EmptyFolder && ::unlinkat(parent, name.constData(), 0) == 0)
        return true;
    struct stat status;
    // A failed unlink is looked into: an entry that is missing or unreadable gives false.
    if (::fstatat(parent, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // EmptyFolder never removes an entry that is not a folder.
    if (!S_ISDIR(status.st_mode))
        return kind != Kind::EmptyFolder && ::unlinkat(parent, name.constData(), 0) == 0;
    // File leaves a folder in place.
    if (kind == Kind::File)
        return false;
    if (kind == Kind::Anything) {
        const int inner = ::openat(parent, name.constData(), FolderFlags);
        // A folder that could not be emptied completely is logged and left, with whatever remains
        // in it.
        const bool emptied = inner >= 0 && removeContents(inner, 1);
        if (inner >= 0)
            ::close(inner);
        if (!emptied) {
            qCWarning(lcLibrary) << "not all of" << path << "could be removed";
            return false;
        }
    }
    // For EmptyFolder, AT_REMOVEDIR fails on a folder that still holds anything, so it stays.
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}

bool PackageRemover::remove(const QString& path)
{
    return removeEntry(path, Kind::Anything);
}

bool PackageRemover::removeFile(const QString& path)
{
    return removeEntry(path, Kind::File);
}

bool PackageRemover::removeIfEmpty(const QString& path)
{
    return removeEntry(path, Kind::EmptyFolder);
}

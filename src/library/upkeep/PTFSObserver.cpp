/*
 * Implements the inotify watcher with one non-blocking descriptor, one watch for each folder of
 * the tree, and a socket notifier that calls readEvents when events arrive. Each event becomes a
 * path with flags in the pending batch. Batch entries are indexed by path, so a repeated path adds
 * its flags to one entry. A single-shot timer, started by the first record of a batch, hands that
 * batch to the handler in flush. stop removes the watches and drops the batch, so flush then hands
 * on nothing.
 */
#include "library/upkeep/PTFSObserver.h"

#include "platform/runtime/Logging.h"

#include <QDir>
#include <QDirIterator>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>

namespace {

// IN_ONLYDIR makes a watch fail on anything but a folder. IN_DELETE_SELF lets readEvents forget a
// watched folder that went away.
constexpr uint32_t WatchMask = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
    | IN_DELETE_SELF | IN_ONLYDIR;

quint32 flagsFor(uint32_t mask)
{
    // Each event is marked as either a file or a folder; IN_MOVED_TO on a folder gives ItemIsDir |
    // ItemRenamed.
    quint32 flags = (mask & IN_ISDIR) ? PTFSEvent::ItemIsDir : PTFSEvent::ItemIsFile;
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE))
        flags |= PTFSEvent::ItemModified;
    if (mask & IN_CREATE)
        flags |= PTFSEvent::ItemCreated;
    if (mask & IN_DELETE)
        flags |= PTFSEvent::ItemRemoved;
    if (mask & (IN_MOVED_FROM | IN_MOVED_TO))
        flags |= PTFSEvent::ItemRenamed;
    return flags;
}

} // namespace

std::unique_ptr<PTFSObserver> PTFSObserver::observePath(const QString& path, Handler handler)
{
    // Non-blocking, so that readEvents can read until nothing is left.
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) {
        qCWarning(lcLibrary) << "no file-system watcher for" << path;
        return nullptr;
    }
    return std::unique_ptr<PTFSObserver>(new PTFSObserver(fd, path, std::move(handler)));
}

void PTFSObserver::cancelObservation(std::unique_ptr<PTFSObserver> observer)
{
    if (observer)
        observer->stop();
}

PTFSObserver::PTFSObserver(int fd, const QString& path, Handler handler)
    : fd_(fd), path_(path), handler_(std::move(handler))
{
    latency_.setSingleShot(true);
    latency_.setInterval(LatencyMs);
    connect(&latency_, &QTimer::timeout, this, &PTFSObserver::flush);
}

PTFSObserver::~PTFSObserver()
{
    stop();
    ::close(fd_);
}

bool PTFSObserver::start()
{
    // Already started: a second start adds no duplicate watches.
    if (notifier_)
        return true;
    addWatchesBelow(path_);
    // No folder could be watched (the path is missing or not a folder), so no notifier is made.
    if (folders_.isEmpty())
        return false;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PTFSObserver::readEvents);
    return true;
}

void PTFSObserver::stop()
{
    delete notifier_;
    notifier_ = nullptr;
    for (auto it = folders_.begin(); it != folders_.end(); ++it)
        inotify_rm_watch(fd_, it.key());
    folders_.clear();
    latency_.stop();
    pending_ = {};
    pendingIndex_.clear();
}

void PTFSObserver::addWatchesBelow(const QString& folder)
{
    QStringList folders{folder};
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next());
    for (const QString& dir : folders) {
        // The limit is checked before each add, so folders beyond it are skipped after one
        // warning.
        if (folders_.size() >= MaximumWatches) {
            qCWarning(lcLibrary) << "watching only the first" << MaximumWatches << "folders of" << path_;
            return;
        }
        const int wd = inotify_add_watch(fd_, QFile::encodeName(dir).constData(), WatchMask);
        // A folder that went away between listing and watching is skipped.
        if (wd >= 0)
            folders_.insert(wd, dir);
    }
}

void PTFSObserver::readEvents()
{
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t length = ::read(fd_, buffer.data(), buffer.size());
        // Stops once the queue is empty (read fails with EAGAIN), and on any other error.
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // The watch is gone, so its folder is forgotten and later events for it are not
            // mapped.
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF)) {
                folders_.remove(event->wd);
                continue;
            }
            const QString folder = folders_.value(event->wd);
            // Events that name no file, and events of forgotten watches, are dropped.
            if (folder.isEmpty() || event->len == 0)
                continue;
            const QString path = QDir(folder).filePath(QFile::decodeName(event->name));
            // A folder made or moved into the tree gets watches for itself and every folder below
            // it, so later changes inside it are reported.
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)))
                addWatchesBelow(path);
            record(path, flagsFor(event->mask));
        }
    }
}

void PTFSObserver::record(const QString& path, quint32 flags)
{
    const auto known = pendingIndex_.constFind(path);
    if (known != pendingIndex_.constEnd()) {
        // The path is already in the batch, so its flags are combined: Created and then Modified
        // gives both.
        pending_.flags[*known] |= flags;
    } else {
        pendingIndex_.insert(path, pending_.paths.size());
        pending_.paths.append(path);
        pending_.flags.append(flags);
    }
    // Only the first change starts the timer, so a batch goes out LatencyMs after its first
    // change, not after its last.
    if (!latency_.isActive())
        latency_.start();
}

void PTFSObserver::flush()
{
    // The batch is taken and its index cleared before the handler runs, so the next event starts a
    // new batch.
    PTFSEvent event = std::move(pending_);
    pending_ = {};
    pendingIndex_.clear();
    if (event.count() > 0 && handler_)
        handler_(event);
}

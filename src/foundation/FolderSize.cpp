/*
 * Measures the bytes under files and folders, either directly or on workers that post the answer
 * to the main queue. Every walk goes through contentsSize, which adds each entry's own size and
 * can be stopped by a Wanted check. The synchronous entry points pass an empty check, so their
 * optional results always hold a value. Asynchronous sums run on the high-priority global queue,
 * with one task per folder for the callback form of sizeOfFoldersAtPaths. countFoldersAtPaths
 * instead queues every count on one serial queue.
 */
#include "foundation/FolderSize.h"

#include "platform/runtime/DispatchQueue.h"

#include <QFile>

#include <atomic>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace folderSize {

namespace {

// The item's own size without following a link: a link counts the length of its target text.
quint64 ownSize(const fs::path& path, const fs::file_status& status)
{
    std::error_code error;
    if (fs::is_symlink(status)) {
        const fs::path target = fs::read_symlink(path, error);
        // A link counts the length of its target text, e.g. a link to "../a" counts 4.
        return error ? 0 : target.native().size();
    }
    if (!fs::is_regular_file(status))
        return 0;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

std::optional<quint64> contentsSize(const fs::path& folder, const Wanted& wanted)
{
    quint64 total = 0;
    std::error_code error;
    // The recursive iterator does not descend into links to folders unless told to.
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Asked before each entry; a false answer gives nothing instead of a partial sum.
        if (wanted && !wanted())
            return std::nullopt;
        std::error_code statusError;
        const fs::file_status status = it->symlink_status(statusError);
        // An entry whose status cannot be read adds nothing. An iterator error ends the walk with
        // the sum so far.
        if (!statusError)
            total += ownSize(it->path(), status);
    }
    return total;
}

quint64 contentsSize(const fs::path& folder)
{
    // An empty Wanted never stops the walk, so the optional always holds a value.
    return *contentsSize(folder, {});
}

fs::path toPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// What lies in the folder; nothing for a path that is no folder.
std::optional<quint64> folderContentsSize(const QString& path, const Wanted& wanted)
{
    std::error_code error;
    return fs::is_directory(toPath(path), error) ? contentsSize(toPath(path), wanted) : 0;
}

void onWorker(std::function<quint64()> work, SizeCallback callback)
{
    pt::DispatchQueue::global(pt::QueuePriority::High).async([work = std::move(work), callback = std::move(callback)] {
        const quint64 size = work();
        // The size is computed on the high-priority global queue and handed to the callback on the
        // main queue.
        pt::DispatchQueue::main().async([callback, size] { callback(size); });
    });
}

} // namespace

quint64 sizeOfFileWithURL(const QUrl& url)
{
    const fs::path path = toPath(url.toLocalFile());
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error)
        return 0;
    // symlink_status looks at the URL's own item, so a link is measured as a link. A URL that is
    // not local gives an empty path, whose status fails, and counts 0.
    return fs::is_directory(status) ? contentsSize(path) : ownSize(path, status);
}

void sizeOfFilesWithURLs(const QList<QUrl>& urls, SizeCallback callback)
{
    onWorker(
        [urls] {
            quint64 total = 0;
            for (const QUrl& url : urls)
                total += sizeOfFileWithURL(url);
            return total;
        },
        std::move(callback));
}

quint64 sizeOfFolderAtPath(const QString& path)
{
    return *folderContentsSize(path, {});
}

void sizeOfFolderAtPath(const QString& path, SizeCallback callback)
{
    onWorker([path] { return sizeOfFolderAtPath(path); }, std::move(callback));
}

quint64 sizeOfFoldersAtPaths(const QStringList& paths)
{
    return *sizeOfFoldersAtPaths(paths, Wanted());
}

void sizeOfFoldersAtPaths(const QStringList& paths, SizeCallback callback)
{
    if (paths.isEmpty()) {
        // With no folders no task would ever finish, so 0 is posted at once, still only after this
        // call returns.
        pt::DispatchQueue::main().async([callback = std::move(callback)] { callback(0); });
        return;
    }
    // One task per folder; the last to finish reports, so no thread waits for the others.
    struct Sum {
        std::atomic<quint64> total{0};
        std::atomic<qsizetype> left{0};
        SizeCallback callback;
    };
    auto sum = std::make_shared<Sum>();
    sum->left = paths.size();
    sum->callback = std::move(callback);
    for (const QString& path : paths) {
        pt::DispatchQueue::global(pt::QueuePriority::High).async([sum, path] {
            sum->total += sizeOfFolderAtPath(path);
            // Only the task that brings left to zero posts. E.g. with 3 paths it goes 3, 2, 1, 0,
            // and by then every other task has already added its size to total.
            if (--sum->left == 0)
                pt::DispatchQueue::main().async([sum] { sum->callback(sum->total.load()); });
        });
    }
}

std::optional<quint64> sizeOfFoldersAtPaths(const QStringList& paths, const Wanted& wanted)
{
    quint64 total = 0;
    for (const QString& path : paths) {
        const std::optional<quint64> size = folderContentsSize(path, wanted);
        if (!size)
            return std::nullopt;
        total += *size;
    }
    return total;
}

void countFoldersAtPaths(const QStringList& paths, Wanted wanted, CountCallback callback)
{
    // Built once, on first use; every later count waits its turn on this queue.
    static const pt::DispatchQueue counting = pt::DispatchQueue::serial(QStringLiteral("com.pictern.folder-size"));
    counting.async([paths, wanted = std::move(wanted), callback = std::move(callback)] {
        const std::optional<quint64> size = sizeOfFoldersAtPaths(paths, wanted);
        pt::DispatchQueue::main().async([callback, size] { callback(size); });
    });
}

} // namespace folderSize

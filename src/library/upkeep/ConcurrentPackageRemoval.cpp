#include "library/upkeep/ConcurrentPackageRemoval.h"

#include "library/upkeep/PackageRemover.h"
#include "platform/runtime/DispatchQueue.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace {

// What the threads of one removal share; a helper that starts after the removal has ended finds nothing left.
struct Removal {
    Removal(const QString& libraryPath, const QStringList& paths)
        : libraryPath(libraryPath), paths(paths), failed(size_t(paths.size()), 0)
    {
    }

    // Takes entries until none is left, running `afterEach` after each of them.
    void work(const std::function<void()>& afterEach = {})
    {
        // Opened once something is left to remove: a late helper opens nothing.
        std::optional<PackageRemover> remover;
        for (qsizetype i = next++; i < paths.size(); i = next++) {
            if (!remover)
                remover.emplace(libraryPath);
            // Each entry's flag is written by the one thread that took it, before the count says it was dealt with.
            failed[size_t(i)] = !remover->remove(paths[i]);
            if (dealtWith.fetch_add(1) + 1 == paths.size()) {
                std::lock_guard lock(mutex);
                allDealtWith.notify_all();
            }
            if (afterEach)
                afterEach();
        }
    }

    const QString libraryPath;
    const QStringList paths;
    std::atomic<qsizetype> next = 0;
    std::atomic<qsizetype> dealtWith = 0;
    std::vector<char> failed;
    std::mutex mutex;
    std::condition_variable allDealtWith;
};

} // namespace

QStringList ConcurrentPackageRemoval::remove(const QString& libraryPath, const QStringList& paths,
                                             int progressIntervalMs, const Progress& progress)
{
    const auto removal = std::make_shared<Removal>(libraryPath, paths);
    const qsizetype helpers = std::min<qsizetype>(MaximumThreads - 1, (paths.size() - 1) / EntriesPerHelper);
    for (qsizetype i = 0; i < helpers; ++i)
        pt::DispatchQueue::global().async([removal] { removal->work(); });

    qsizetype told = 0;
    QElapsedTimer sinceTold;
    sinceTold.start();
    const auto tell = [&] {
        const qsizetype dealtWith = removal->dealtWith;
        if (progress && dealtWith > told && sinceTold.elapsed() >= progressIntervalMs) {
            progress(dealtWith - told);
            told = dealtWith;
            sinceTold.restart();
        }
    };
    // The caller takes entries as the helpers do, and tells how far they all got between its own.
    removal->work(tell);
    {
        std::unique_lock lock(removal->mutex);
        while (removal->dealtWith < paths.size()) {
            removal->allDealtWith.wait_for(lock, std::chrono::milliseconds(std::max(progressIntervalMs, 1)));
            lock.unlock();
            tell();
            lock.lock();
        }
    }
    // Only now is a file that the removal of its folder took first known to be gone.
    QStringList stayed;
    struct stat status;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (removal->failed[size_t(i)] && ::lstat(QFile::encodeName(paths[i]).constData(), &status) == 0)
            stayed << paths[i];
    }
    return stayed;
}

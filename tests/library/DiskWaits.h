#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>

namespace pt::test {

// A disk that makes the removal of a file wait, as a file system that discards a file's blocks as it goes does,
// for the removals right inside one folder (unlinkat relative to it, through the interposer FileSystemFaults
// defines) on every thread, while the object lives: the first removal waits until another is under way beside it,
// or until the bound has passed (a hang's bound, not the verdict's), and tells whether it met one. Removals that go
// one after another never do. One at a time in the process.
class DiskWaits {
public:
    DiskWaits(const QString& folder, int boundMs);
    ~DiskWaits();
    DiskWaits(const DiskWaits&) = delete;
    DiskWaits& operator=(const DiskWaits&) = delete;

    // Whether a removal was under way beside the first one while it waited.
    bool overlapped() const;

    // The interposer's part: a removal relative to the open folder begins, and ends.
    static void begin(int folder);
    static void end(int folder);

private:
    bool inFolder(int folder) const;

    QByteArray folder_;
    int boundMs_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int underWay_ = 0;
    bool waited_ = false;
    bool overlapped_ = false;
};

} // namespace pt::test

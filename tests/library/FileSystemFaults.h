#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace pt::test {

// Faults no real disk gives at will, put in where the package's own code calls the C library: this executable
// defines fsync and unlinkat itself, in front of the C library's, and they pass every call on unless a
// FileSystemFaults of the calling thread says otherwise (or a DiskWaits makes a removal wait). Each fault holds on
// the thread that made the object, until it goes, so work of other threads (the store's saves) never meets it. One
// at a time on a thread.
class FileSystemFaults {
public:
    FileSystemFaults();
    ~FileSystemFaults();
    FileSystemFaults(const FileSystemFaults&) = delete;
    FileSystemFaults& operator=(const FileSystemFaults&) = delete;

    // Every fsync fails with EIO, as a disk that did not take a write says so.
    void failSyncs() { failSyncs_ = true; }
    // The next removal of an entry right inside the folder (unlinkat relative to it) runs `other` first: another
    // removal of the same files that takes what this one is about to take.
    void beforeNextRemovalIn(const QString& folder, std::function<void()> other);

    bool syncsFail() const { return failSyncs_; }
    // The removal to run before an unlinkat relative to the open folder, once; none after that.
    std::function<void()> takeRemoval(int folder);

private:
    bool failSyncs_ = false;
    QByteArray raceFolder_;
    std::function<void()> beforeRemoval_;
};

} // namespace pt::test

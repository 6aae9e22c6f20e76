#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Removes many entries of one package at once, each as PackageRemover::remove removes it, on the calling thread and
// on helpers of the global queue. A file system that discards a file's blocks as the file goes (ext4 mounted with
// "discard") waits for the disk at each file it frees, milliseconds on a busy disk: one thread removing thousands
// of stored files waits for them one after the other, several threads overlap the waits. The calling thread removes
// too and returns once every entry was dealt with; it only waits for helpers that are removing an entry, never for
// one that has not started, so a worker pool too busy to start them leaves it more to do and nothing to wait for.
// The entries go in no set order: a file whose folder is among them may go with the folder first, which is gone as
// asked.
class ConcurrentPackageRemoval {
public:
    // Threads that remove at once, the caller's included.
    static constexpr int MaximumThreads = 8;
    // Entries for each helper started: a batch of at most this many is left to the calling thread alone.
    static constexpr qsizetype EntriesPerHelper = 32;
    // Told on the calling thread how many entries were dealt with since it was last told.
    using Progress = std::function<void(qsizetype dealtWith)>;

    // Removes the entries; `progress` is told at most every `progressIntervalMs` while they go, and what it was not
    // told of was dealt with once this returns. Answers the entries that did not go and still stand (a link as
    // itself), in the order given.
    static QStringList remove(const QString& libraryPath, const QStringList& paths, int progressIntervalMs,
                              const Progress& progress);
};

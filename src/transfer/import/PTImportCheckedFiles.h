#pragma once

#include <QHash>

#include <mutex>

#include <sys/stat.h>

// The files one import found valid, by the file itself rather than its path: a file reached again, through a
// theme's links to it or another hard link, is not checked a second time while it stays as it was (its size and
// its times of change unchanged). Safe from any thread.
class PTImportCheckedFiles {
public:
    // Whether the file `status` describes was found valid as it is now.
    bool isKnownValid(const struct stat& status) const;
    void noteValid(const struct stat& status);

private:
    struct File {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const File&) const = default;
    };
    struct State {
        off_t size = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const State& other) const;
    };
    friend size_t qHash(const File& file, size_t seed) { return qHashMulti(seed, file.device, file.inode); }
    static State stateOf(const struct stat& status);

    mutable std::mutex mutex_;
    QHash<File, State> valid_;
};

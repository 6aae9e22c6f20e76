#pragma once

#include <QHash>
#include <QStringList>

#include <mutex>
#include <optional>

#include <sys/stat.h>

// The files one import found valid, by the file itself rather than its path: a file reached again, through a
// theme's links to it or another hard link, is not checked a second time while it stays as it was (its size and
// its times of change unchanged). The tags the file carries are kept with it: setting them changes the file's time
// of change too. Safe from any thread.
class PTImportCheckedFiles {
public:
    // The tags noted with the file `status` describes when it was found valid as it is now; nothing otherwise.
    std::optional<QStringList> knownValid(const struct stat& status) const;
    void noteValid(const struct stat& status, const QStringList& tags = {});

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
    struct Verdict {
        State state;
        QStringList tags;
    };
    friend size_t qHash(const File& file, size_t seed) { return qHashMulti(seed, file.device, file.inode); }
    static State stateOf(const struct stat& status);

    mutable std::mutex mutex_;
    QHash<File, Verdict> valid_;
};

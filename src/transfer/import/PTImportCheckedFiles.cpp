/*
 * Remembers, by device and inode, the files an import found valid, together with their tags,
 * behind one mutex; a remembered entry counts only while the file's stat still matches.
 */
#include "transfer/import/PTImportCheckedFiles.h"

bool PTImportCheckedFiles::State::operator==(const State& other) const
{
    return size == other.size && modified.tv_sec == other.modified.tv_sec
           && modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec
           && changed.tv_nsec == other.changed.tv_nsec;
}

PTImportCheckedFiles::State PTImportCheckedFiles::stateOf(const struct stat& status)
{
    return State{status.st_size, status.st_mtim, status.st_ctim};
}

std::optional<QStringList> PTImportCheckedFiles::knownValid(const struct stat& status) const
{
    std::lock_guard lock(mutex_);
    const auto found = valid_.constFind(File{status.st_dev, status.st_ino});
    // Any change in size, modification time or status-change time, down to the nanosecond, makes
    // the file unknown, so it is checked again.
    if (found == valid_.cend() || !(found->state == stateOf(status)))
        return std::nullopt;
    return found->tags;
}

void PTImportCheckedFiles::noteValid(const struct stat& status, const QStringList& tags)
{
    std::lock_guard lock(mutex_);
    valid_.insert(File{status.st_dev, status.st_ino}, {stateOf(status), tags});
}

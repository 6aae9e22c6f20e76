/*
 * Makes the first removal inside one folder wait, on any thread, until a second removal in that
 * folder begins or the bound passes, and records whether they overlapped. The unlinkat interposer
 * calls begin and end around each removal. The single live instance is reached through an atomic
 * pointer that the constructor sets and the destructor clears.
 */
#include "DiskWaits.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <climits>
#include <unistd.h>
#include <utility>

namespace pt::test {

namespace {

std::atomic<DiskWaits*> current = nullptr;

} // namespace

DiskWaits::DiskWaits(const QString& folder, int boundMs)
    : folder_(QFile::encodeName(QFileInfo(folder).canonicalFilePath())), boundMs_(boundMs)
{
    current = this;
}

DiskWaits::~DiskWaits()
{
    current = nullptr;
}

bool DiskWaits::overlapped() const
{
    std::lock_guard lock(mutex_);
    return overlapped_;
}

bool DiskWaits::inFolder(int folder) const
{
    char path[PATH_MAX];
    const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(folder);
    const ssize_t length = ::readlink(descriptor.constData(), path, sizeof path);
    // readlink does not terminate what it writes, so its length bounds the path, which is compared
    // byte for byte with the folder's canonical path.
    return length > 0 && QByteArray(path, length) == folder_;
}

void DiskWaits::begin(int folder)
{
    DiskWaits* waits = current;
    if (!waits || !waits->inFolder(folder))
        return;
    std::unique_lock lock(waits->mutex_);
    if (++waits->underWay_ > 1) {
        waits->overlapped_ = true;
        waits->changed_.notify_all();
    }
    // Only the first begin waits, because waited_ stays true afterwards; a second removal under
    // way sets overlapped_ and wakes it early.
    if (!std::exchange(waits->waited_, true))
        waits->changed_.wait_for(lock, std::chrono::milliseconds(waits->boundMs_),
                                 [waits] { return waits->overlapped_; });
}

void DiskWaits::end(int folder)
{
    DiskWaits* waits = current;
    if (!waits || !waits->inFolder(folder))
        return;
    std::lock_guard lock(waits->mutex_);
    --waits->underWay_;
}

} // namespace pt::test

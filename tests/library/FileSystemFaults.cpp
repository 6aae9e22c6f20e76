/*
 * Replaces fsync and unlinkat for this executable; each looks up the C library's own function once
 * through RTLD_NEXT and calls it unless a fault applies. A fault applies when the calling thread's
 * FileSystemFaults asks for failed syncs or a planned removal beforehand. Every unlinkat is also
 * bracketed by DiskWaits. The fault object is found through a thread-local pointer, so only the
 * thread that made it is affected.
 */
#include "FileSystemFaults.h"

#include "DiskWaits.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// A plain pointer: a thread's last calls, as it ends, must not meet a destroyed thread-local object.
thread_local pt::test::FileSystemFaults* active = nullptr;

template <typename Function>
Function next(const char* name)
{
    // RTLD_NEXT finds the next definition after this one in lookup order, the C library's, so
    // forwarding never calls back into these functions.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

namespace pt::test {

FileSystemFaults::FileSystemFaults()
{
    active = this;
}

FileSystemFaults::~FileSystemFaults()
{
    active = nullptr;
}

void FileSystemFaults::beforeNextRemovalIn(const QString& folder, std::function<void()> other)
{
    raceFolder_ = QFile::encodeName(QFileInfo(folder).canonicalFilePath());
    beforeRemoval_ = std::move(other);
}

std::function<void()> FileSystemFaults::takeRemoval(int folder)
{
    if (!beforeRemoval_)
        return {};
    char path[PATH_MAX];
    const QByteArray descriptor = "/proc/self/fd/" + QByteArray::number(folder);
    const ssize_t length = ::readlink(descriptor.constData(), path, sizeof path);
    // A removal in another folder leaves the plan in place for a later removal.
    if (length <= 0 || QByteArray(path, length) != raceFolder_)
        return {};
    // exchange clears the plan, so it runs at most once.
    return std::exchange(beforeRemoval_, nullptr);
}

} // namespace pt::test

extern "C" int fsync(int descriptor)
{
    static const auto real = next<int (*)(int)>("fsync");
    if (active && active->syncsFail()) {
        errno = EIO;
        return -1;
    }
    return real(descriptor);
}

extern "C" int unlinkat(int folder, const char* name, int flags) noexcept
{
    static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
    // The planned removal runs before the real one, so it takes files that this call then finds
    // gone.
    if (active)
        if (const std::function<void()> other = active->takeRemoval(folder))
            other();
    pt::test::DiskWaits::begin(folder);
    const int result = real(folder, name, flags);
    // errno is saved across end, which locks and calls readlink, so the caller sees the errno of
    // the real unlinkat.
    const int error = errno;
    pt::test::DiskWaits::end(folder);
    errno = error;
    return result;
}

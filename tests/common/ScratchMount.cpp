/*
 * Makes a tmpfs or a read-only bind mount over a test's folder through mount(2), recording success
 * in mounted_ or the failing step with its strerror text in error_. The object owns the mount and
 * detaches it in its destructor, and moving it passes that ownership on.
 */
#include "ScratchMount.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <utility>

namespace pt::test {

namespace {

// Reads errno, so it must be called straight after the failing call.
QString lastError(const char* step)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

ScratchMount ScratchMount::smallDisk(const QString& folder, qint64 bytes)
{
    ScratchMount mount(folder);
    const QByteArray path = QFile::encodeName(folder);
    // For example, 65536 bytes give "size=65536,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    // Without root, mount(2) would only fail with a permission error, so the reason is given
    // plainly instead.
    if (::geteuid() != 0)
        mount.error_ = QStringLiteral("mounting needs root");
    else if (!QDir().mkpath(folder) || ::mount("scratch", path.constData(), "tmpfs", 0, options.constData()) != 0)
        mount.error_ = lastError("tmpfs");
    else
        mount.mounted_ = true;
    return mount;
}

ScratchMount ScratchMount::readOnly(const QString& folder)
{
    ScratchMount mount(folder);
    const QByteArray path = QFile::encodeName(folder);
    if (::geteuid() != 0) {
        mount.error_ = QStringLiteral("mounting needs root");
        return mount;
    }
    // Binding the folder onto itself gives it a mount of its own, whose flags can be changed
    // without touching the parent mount.
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) {
        mount.error_ = lastError("bind");
        return mount;
    }
    // The bind stands from here on; should the remount fail, it is detached below and the flag is
    // cleared, so ok() reports false.
    mount.mounted_ = true;
    // A bind mount becomes read-only only through a remount with MS_BIND, MS_REMOUNT and MS_RDONLY
    // together.
    if (::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        mount.error_ = lastError("read-only remount");
        ::umount2(path.constData(), MNT_DETACH);
        mount.mounted_ = false;
    }
    return mount;
}

// Clearing the source's flag leaves exactly one object to unmount, since the factories return by
// value.
ScratchMount::ScratchMount(ScratchMount&& other) noexcept
    : folder_(std::move(other.folder_)), error_(std::move(other.error_)), mounted_(std::exchange(other.mounted_, false))
{
}

ScratchMount::~ScratchMount()
{
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

void ScratchMount::fillUp() const
{
    const int fd = ::open(QFile::encodeName(QDir(folder_).filePath(QStringLiteral(".filler"))).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    // Writes 4096-byte blocks until write makes no progress, which on a full tmpfs is its ENOSPC
    // failure; the file is left in place, so the disk stays full.
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    ::close(fd);
}

} // namespace pt::test

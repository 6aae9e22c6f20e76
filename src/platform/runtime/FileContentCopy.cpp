#include "platform/runtime/FileContentCopy.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>

namespace pt::fileContentCopy {

namespace {

constexpr qint64 ChunkSize = qint64(1) << 20;

// The errors by which copy_file_range says it cannot serve this pair of files, rather than that the copy failed.
bool refused(int errorNumber)
{
    return errorNumber == EXDEV || errorNumber == ENOSYS || errorNumber == EINVAL || errorNumber == EOPNOTSUPP;
}

int readAndWrite(int input, int output, qint64 size)
{
    const auto buffer = std::make_unique<char[]>(size_t(std::min(size, ChunkSize)));
    for (qint64 left = size; left > 0;) {
        const ssize_t got = ::read(input, buffer.get(), size_t(std::min(left, ChunkSize)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got < 0 ? errno : EIO;
        if (const int failed = write(output, QByteArrayView(buffer.get(), got)))
            return failed;
        left -= got;
    }
    return 0;
}

} // namespace

int write(int output, QByteArrayView data)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t written = ::write(output, data.data() + done, size_t(data.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        done += written;
    }
    return 0;
}

int copy(int input, int output, qint64 size)
{
    qint64 left = size;
    while (left > 0) {
        const ssize_t copied = ::copy_file_range(input, nullptr, output, nullptr, size_t(left), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && !refused(errno))
            return errno;
        // Refused, or nothing copied: some file systems report bytes that only a read produces.
        if (copied <= 0)
            return readAndWrite(input, output, left);
        left -= copied;
    }
    return 0;
}

} // namespace pt::fileContentCopy

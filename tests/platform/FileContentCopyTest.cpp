#include "platform/runtime/FileContentCopy.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// Bytes that differ from chunk to chunk, over several chunks of the read-and-write loop.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7919) >> 3);
    return bytes;
}

int openFile(const QString& path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The input as a regular file holding `held` bytes, or as a pipe fed with them by a thread (copy_file_range
// refuses a pipe); copies `size` bytes of it into a new file and returns the result of the copy.
int copyFrom(bool pipe, const QByteArray& held, qint64 size, const QString& output)
{
    const int out = openFile(output, O_WRONLY | O_CREAT | O_EXCL);
    int result = 0;
    if (pipe) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return errno;
        std::thread feeder([&] {
            for (qsizetype done = 0; done < held.size();) {
                const ssize_t written = ::write(ends[1], held.constData() + done, size_t(held.size() - done));
                if (written <= 0)
                    break;
                done += written;
            }
            ::close(ends[1]);
        });
        result = pt::fileContentCopy::copy(ends[0], out, size);
        ::close(ends[0]);
        feeder.join();
    } else {
        const QString source = output + QStringLiteral(".source");
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(held) != held.size())
            return EIO;
        file.close();
        const int in = openFile(source, O_RDONLY);
        result = pt::fileContentCopy::copy(in, out, size);
        ::close(in);
    }
    ::close(out);
    return result;
}

} // namespace

// Whether copy_file_range serves the pair or the kernel refuses it (a pipe), the copy holds the same bytes.
TEST(FileContentCopy, CopiesTheSameBytesWithOrWithoutTheKernelCopy)
{
    QTemporaryDir folder;
    for (const bool pipe : {false, true}) {
        for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(3 << 20) + 17}) {
            SCOPED_TRACE(testing::Message() << (pipe ? "pipe" : "file") << ", " << size << " bytes");
            const QByteArray bytes = pattern(size);
            const QString output = folder.filePath(QStringLiteral("%1-%2").arg(pipe).arg(size));
            EXPECT_EQ(copyFrom(pipe, bytes, size, output), 0);
            EXPECT_EQ(readAll(output), bytes);
        }
    }
}

// An input that ends before the size asked for fails the copy instead of making a shorter file pass for whole.
TEST(FileContentCopy, InputEndingEarlyIsAFailure)
{
    QTemporaryDir folder;
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "pipe" : "file");
        const QString output = folder.filePath(pipe ? "pipe" : "file");
        EXPECT_EQ(copyFrom(pipe, pattern(100000), 100001, output), EIO);
    }
}

/*
 * Helpers shared by the download tests. They build request addresses and archives, look at what
 * the downloader leaves in its downloads folder, and count the files created in a folder. Each
 * archive helper writes into a temporary folder and answers the archive's bytes; the folder is
 * removed when the helper returns. CreationCounter opens an inotify descriptor when it is built
 * and drains its queued events on each call to count.
 */
#include "DownloadTestSupport.h"

#include "foundation/SSZipArchive.h"
#include "transfer/PTURLDownloader.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <minizip/zip.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace pt::test {

QUrl downloadRequest(const QUrl& address)
{
    // The whole address is percent-encoded, so its own query and fragment stay inside the url
    // field rather than splitting the outer query.
    return QUrl(QStringLiteral("pictern://download?url=")
                + QString::fromLatin1(QUrl::toPercentEncoding(address.toString())));
}

QStringList downloadFolders()
{
    // Hidden is included so that a download folder whose name starts with a dot still counts.
    return QDir(PTURLDownloader::downloadsFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Answers the first subfolder of any download folder that already has an entry, or empty while
// none does; callers poll until it is not empty.
QString unpackingFolder()
{
    const QDir downloads(PTURLDownloader::downloadsFolder());
    for (const QString& download : downloadFolders()) {
        const QDir folder(downloads.filePath(download));
        for (const QString& unpacked : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString path = folder.filePath(unpacked);
            if (QDirIterator(path, QDir::AllEntries | QDir::NoDotAndDotDot).hasNext())
                return path;
        }
    }
    return {};
}

QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& entries)
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("made.zip"));
    SSZipArchive zip(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT needs a void function; a failure is
    // recorded and whatever was written is still answered.
    EXPECT_TRUE(zip.open());
    for (const auto& [name, data] : entries)
        EXPECT_TRUE(zip.writeData(data, name));
    EXPECT_TRUE(zip.close());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QByteArray pngBytes()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray zipOfZeros(const QByteArray& name, qint64 bytes)
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("zeros.zip"));
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    EXPECT_TRUE(zip);
    const zip_fileinfo info{};
    EXPECT_EQ(zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_BEST_COMPRESSION, 1),
              ZIP_OK);
    // Zeros are written in 1 MiB chunks, the last one cut to what is left: 2.5 MiB goes as 1, 1
    // and 0.5 MiB.
    const QByteArray chunk(1 << 20, '\0');
    for (qint64 left = bytes; left > 0; left -= chunk.size())
        EXPECT_EQ(zipWriteInFileInZip(zip, chunk.constData(), unsigned(std::min<qint64>(left, chunk.size()))), ZIP_OK);
    EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QByteArray zipWithManyEntries(int count)
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("many.zip"));
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    EXPECT_TRUE(zip);
    // Stored, not deflated: a deflate stream per entry would make the archive slower to write than to unpack.
    for (int i = 0; i < count && zip; ++i) {
        const QByteArray name = "entry-" + QByteArray::number(i) + ".txt";
        const QByteArray data = QByteArray::number(i);
        const zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0), ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())), ZIP_OK);
        EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// IN_NONBLOCK lets count's read return at once when no event is queued, instead of blocking.
CreationCounter::CreationCounter(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (fd_ >= 0)
        watch_ = inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE);
}

CreationCounter::~CreationCounter()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// Adds every IN_CREATE queued since the last call to a running total; a read of zero or an error,
// such as an empty queue, ends it.
qint64 CreationCounter::count()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t read = ::read(fd_, buffer, sizeof buffer);
        if (read <= 0)
            return count_;
        for (ssize_t at = 0; at < read;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // An overflow means some creations were lost, so the count is set high enough to fail
            // any bound a test puts on it; half the maximum leaves room for later increments.
            if (event->mask & IN_Q_OVERFLOW)
                count_ = std::numeric_limits<qint64>::max() / 2;
            else if (event->mask & IN_CREATE)
                ++count_;
            // Each record is the fixed header followed by len bytes of name, so the next record
            // starts that far on.
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
}

} // namespace pt::test

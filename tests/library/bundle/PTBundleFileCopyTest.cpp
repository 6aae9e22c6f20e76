#include "library/bundle/PTBundleFileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Names already in the folder, files and links alike, are passed over; nothing is written through a link.
TEST(BundleFileCopy, TakenNamesAndLinksAreSkipped)
{
    QTemporaryDir sources;
    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    const QString source = sources.filePath("Arrow Left.svg");
    write(source, "<svg/>");
    write(folder.filePath("taken.svg"), "old");
    const QString outside = elsewhere.filePath("target.svg");
    ASSERT_TRUE(QFile::link(outside, folder.filePath("dangling.svg")));
    write(elsewhere.filePath("existing.svg"), "outside");
    ASSERT_TRUE(QFile::link(elsewhere.filePath("existing.svg"), folder.filePath("linked.svg")));

    const struct {
        QString name;
        QString expected;
    } cases[]{
        {"Arrow Left.svg", "arrow-left.svg"},
        {"Arrow Left.svg", "arrow-left.1.svg"},
        {"Taken.svg", "taken.1.svg"},
        {"dangling.svg", "dangling.1.svg"},
        {"linked.svg", "linked.1.svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString error;
        EXPECT_EQ(PTBundleFileCopy::copyIntoFolder(source, c.name, folder.path(), &error), c.expected);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(read(folder.filePath(c.expected)), "<svg/>");
    }
    EXPECT_EQ(read(folder.filePath("taken.svg")), "old");
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_EQ(read(elsewhere.filePath("existing.svg")), "outside");
}

TEST(BundleFileCopy, FailuresLeaveNothingAndSayWhy)
{
    QTemporaryDir folder;
    QString error;
    EXPECT_TRUE(PTBundleFileCopy::copyIntoFolder(folder.filePath("missing.svg"), "a.svg", folder.path(), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    write(folder.filePath("source.svg"), "<svg/>");
    error.clear();
    EXPECT_TRUE(
        PTBundleFileCopy::copyIntoFolder(folder.filePath("source.svg"), "b.svg", folder.filePath("no-such-folder"), &error)
            .isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // A pipe in the place of a file is refused without waiting for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("pipe.svg")).constData(), 0600), 0);
    error.clear();
    EXPECT_TRUE(PTBundleFileCopy::copyIntoFolder(folder.filePath("pipe.svg"), "c.svg", folder.path(), &error).isEmpty());
    EXPECT_EQ(error, "not a regular file");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"source.svg"});
}

// With a naming queue, every name is chosen and its file made on that queue, whichever thread copies; a name that
// cannot be made says why as seen there.
TEST(BundleFileCopy, NamesAreChosenOnTheNamingQueue)
{
    QTemporaryDir folder;
    const QString source = folder.filePath("source.svg");
    write(source, "<svg/>");
    const pt::DispatchQueue naming = pt::DispatchQueue::serial(QStringLiteral("test.naming"));
    const auto copy = [&](const QString& into, QString* error, std::atomic<int>* offQueue) {
        const int input = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
        const QString name = PTBundleFileCopy::copyIntoFolder(
            input, 6, QStringLiteral("Arrow.svg"), into, error, nullptr,
            [&](const QString&) {
                if (!naming.isCurrent())
                    ++*offQueue;
            },
            naming);
        ::close(input);
        return name;
    };
    constexpr int Threads = 8;
    constexpr int CopiesPerThread = 20;
    std::atomic<int> offQueue = 0;
    std::mutex mutex;
    QStringList names;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < CopiesPerThread; ++i) {
                QString error;
                const QString name = copy(folder.path(), &error, &offQueue);
                std::lock_guard lock(mutex);
                names << name;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(offQueue, 0);
    names.removeDuplicates();
    names.removeAll(QString());
    EXPECT_EQ(names.size(), Threads * CopiesPerThread);

    QString error;
    EXPECT_TRUE(copy(folder.filePath("no-such-folder"), &error, &offQueue).isEmpty());
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

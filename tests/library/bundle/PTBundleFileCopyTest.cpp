#include "library/bundle/PTBundleFileCopy.h"
#include "library/PTFileNamer.h"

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

// Copies of the source, each read through a descriptor of its own, all asking for one name.
QVector<PTBundleFileCopy::Copy> copiesOf(const QString& source, int count)
{
    QVector<PTBundleFileCopy::Copy> copies;
    for (int i = 0; i < count; ++i)
        copies.append({::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC), 6, QStringLiteral("Arrow.svg")});
    return copies;
}

void closeSources(const QVector<PTBundleFileCopy::Copy>& copies)
{
    for (const PTBundleFileCopy::Copy& copy : copies)
        ::close(copy.source);
}

} // namespace

// Names already in the folder, files and links alike, are passed over, and so are names others take between two
// copies; nothing is written through a link. The same names whether each copy looks from the start or a namer
// counts on for a whole job.
TEST(BundleFileCopy, TakenNamesAndLinksAreSkipped)
{
    for (const bool counting : {false, true}) {
        SCOPED_TRACE(counting ? "with a namer" : "without a namer");
        QTemporaryDir sources;
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        PTFileNamer namer;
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
            // Made by someone else just before the copy.
            QString takenMeanwhile;
        } cases[]{
            {"Arrow Left.svg", "arrow-left.svg", {}},
            {"Arrow Left.svg", "arrow-left.1.svg", {}},
            {"Arrow Left.svg", "arrow-left.3.svg", "arrow-left.2.svg"},
            {"Taken.svg", "taken.1.svg", {}},
            {"dangling.svg", "dangling.1.svg", {}},
            {"linked.svg", "linked.1.svg", {}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.expected.toStdString());
            if (!c.takenMeanwhile.isEmpty())
                write(folder.filePath(c.takenMeanwhile), "theirs");
            QString error;
            EXPECT_EQ(PTBundleFileCopy::copyIntoFolder(source, c.name, folder.path(), &error, counting ? &namer : nullptr),
                      c.expected);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(read(folder.filePath(c.expected)), "<svg/>");
        }
        EXPECT_EQ(read(folder.filePath("taken.svg")), "old");
        EXPECT_EQ(read(folder.filePath("arrow-left.2.svg")), "theirs");
        EXPECT_FALSE(QFileInfo::exists(outside));
        EXPECT_EQ(read(elsewhere.filePath("existing.svg")), "outside");
    }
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

// With a naming queue, every name is chosen and its file made on that queue, whichever thread copies, and batches
// of copies meeting on one name from many threads each get a name of their own; a name that cannot be made says
// why as seen there.
TEST(BundleFileCopy, NamesAreChosenOnTheNamingQueue)
{
    QTemporaryDir folder;
    const QString source = folder.filePath("source.svg");
    write(source, "<svg/>");
    const pt::DispatchQueue naming = pt::DispatchQueue::serial(QStringLiteral("test.naming"));
    std::atomic<int> offQueue = 0;
    const auto copy = [&](const QString& into, int count) {
        QVector<PTBundleFileCopy::Copy> copies = copiesOf(source, count);
        PTBundleFileCopy::copyIntoFolder(
            copies, into, nullptr,
            [&](const QString&) {
                if (!naming.isCurrent())
                    ++offQueue;
            },
            naming);
        closeSources(copies);
        return copies;
    };
    constexpr int Threads = 8;
    constexpr int BatchesPerThread = 4;
    constexpr int CopiesPerBatch = 5;
    std::mutex mutex;
    QStringList names;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < BatchesPerThread; ++i)
                for (const PTBundleFileCopy::Copy& made : copy(folder.path(), CopiesPerBatch)) {
                    EXPECT_TRUE(made.error.isEmpty()) << made.error.toStdString();
                    std::lock_guard lock(mutex);
                    names << made.fileName;
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(offQueue, 0);
    names.removeDuplicates();
    names.removeAll(QString());
    EXPECT_EQ(names.size(), Threads * BatchesPerThread * CopiesPerBatch);
    for (const QString& name : std::as_const(names))
        EXPECT_EQ(read(folder.filePath(name)), "<svg/>") << name.toStdString();

    const QVector<PTBundleFileCopy::Copy> failed = copy(folder.filePath("no-such-folder"), 2);
    for (const PTBundleFileCopy::Copy& made : failed) {
        EXPECT_TRUE(made.fileName.isEmpty());
        EXPECT_EQ(made.error, QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
}

// A batch takes one turn of the naming queue: work queued on it while the batch is named waits for the whole
// batch, and the batch's names follow on from each other and from the names already taken, in the batch's order.
TEST(BundleFileCopy, ABatchIsNamedInOneTurnOfTheNamingQueue)
{
    QTemporaryDir folder;
    const QString source = folder.filePath("source.svg");
    write(source, "<svg/>");
    write(folder.filePath("arrow.svg"), "old");
    const pt::DispatchQueue naming = pt::DispatchQueue::serial(QStringLiteral("test.naming"));
    QStringList events;
    std::mutex mutex;
    QVector<PTBundleFileCopy::Copy> copies = copiesOf(source, 4);
    PTBundleFileCopy::copyIntoFolder(
        copies, folder.path(), nullptr,
        [&](const QString& path) {
            std::lock_guard lock(mutex);
            if (events.isEmpty())
                naming.async([&] {
                    std::lock_guard lock(mutex);
                    events << "other work";
                });
            events << QFileInfo(path).fileName();
        },
        naming);
    closeSources(copies);
    naming.sync([] {});
    // Each copy tries the plain name first.
    EXPECT_EQ(events, (QStringList{"arrow.svg", "arrow.1.svg", "arrow.svg", "arrow.2.svg", "arrow.svg", "arrow.3.svg",
                                   "arrow.svg", "arrow.4.svg", "other work"}));
    QStringList made;
    for (const PTBundleFileCopy::Copy& copy : copies) {
        made << copy.fileName;
        EXPECT_EQ(read(folder.filePath(copy.fileName)), "<svg/>");
    }
    EXPECT_EQ(made, (QStringList{"arrow.1.svg", "arrow.2.svg", "arrow.3.svg", "arrow.4.svg"}));
    EXPECT_EQ(read(folder.filePath("arrow.svg")), "old");
}

// A copy of the bytes a caller read of its source to check them writes those bytes and reads nothing more of the
// source: what was checked is what the folder gets, whatever the file holds by then.
TEST(BundleFileCopy, BytesReadAlreadyAreWrittenAsTheyAre)
{
    QTemporaryDir folder;
    const QString source = folder.filePath("source.svg");
    write(source, "<svg/>");
    QVector<PTBundleFileCopy::Copy> copies = copiesOf(source, 2);
    write(source, "<svg><script/></svg>");
    copies[0].data = "<svg/>";
    PTBundleFileCopy::copyIntoFolder(copies, folder.path());
    EXPECT_EQ(::lseek(copies[0].source, 0, SEEK_CUR), 0);
    closeSources(copies);
    EXPECT_EQ(read(folder.filePath(copies[0].fileName)), "<svg/>");
    // A copy through the descriptor takes what the file holds when it is made.
    EXPECT_EQ(read(folder.filePath(copies[1].fileName)), "<svg><");
}

// The package's one remover, where two removals of the same files meet: the old files of a merged set go on a
// worker of their own while the set's folder goes, and a batch's entries go on several threads at once.
#include "FileSystemFaults.h"

#include "library/upkeep/ConcurrentPackageRemoval.h"
#include "library/upkeep/PackageRemover.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString made(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    return path;
}

} // namespace

// Whatever the other removal took first, between the listing of the folder and this removal's look at an entry
// or its unlink, is gone as asked: the folder goes and is reported gone.
TEST(PackageRemover, AFolderGoesThoughAnotherRemovalTookItsFilesFirst)
{
    QTemporaryDir package;
    const QDir folder(package.filePath("Sets/Merged"));
    ASSERT_TRUE(folder.mkpath("."));
    QStringList files;
    for (int i = 0; i < 5; ++i) {
        files << folder.filePath(QStringLiteral("icon-%1.svg").arg(i));
        QFile file(files.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    pt::test::FileSystemFaults faults;
    faults.beforeNextRemovalIn(folder.path(), [&] {
        PackageRemover other(package.path());
        for (const QString& file : files)
            EXPECT_TRUE(other.removeFile(file)) << file.toStdString();
    });

    EXPECT_TRUE(PackageRemover(package.path()).remove(folder.path()));
    EXPECT_FALSE(folder.exists());
}

// Entries shared out among threads each go once, as the package's remover takes them: files of two folders, a
// folder listed after its own files (whichever thread takes the folder may find some of them gone), a link that
// goes as a link, a file that was never there. What could not go and stands is answered, and what progress was told
// adds up to no more than the batch.
TEST(ConcurrentPackageRemoval, EveryEntryGoesOnceAndWhatStaysIsAnswered)
{
    QTemporaryDir package;
    QTemporaryDir elsewhere;
    const QDir kept(package.filePath("Sets/Kept"));
    const QDir emptied(package.filePath("Sets/Emptied"));
    ASSERT_TRUE(kept.mkpath(".") && emptied.mkpath("."));
    const QString outsideFile = made(elsewhere.filePath("outside.svg"));
    QStringList paths;
    for (int i = 0; i < 300; ++i) {
        paths << made(kept.filePath(QStringLiteral("icon-%1.svg").arg(i)));
        paths << made(emptied.filePath(QStringLiteral("icon-%1.svg").arg(i)));
    }
    paths << emptied.path();
    const QString link = kept.filePath("linked.svg");
    ASSERT_TRUE(QFile::link(outsideFile, link));
    paths << link;
    const QString missing = kept.filePath("never-made.svg");
    paths.insert(10, missing);
    paths << outsideFile;

    qsizetype told = 0;
    const QStringList stayed =
        ConcurrentPackageRemoval::remove(package.path(), paths, 0, [&](qsizetype removed) { told += removed; });

    EXPECT_EQ(stayed, QStringList{outsideFile});
    EXPECT_LE(told, paths.size());
    EXPECT_EQ(kept.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
    EXPECT_FALSE(emptied.exists());
    EXPECT_TRUE(QFileInfo::exists(outsideFile));
}

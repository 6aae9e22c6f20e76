// The package's one remover, where two removals of the same files meet: the old files of a merged set go on a
// worker of their own while the set's folder goes.
#include "FileSystemFaults.h"

#include "library/upkeep/PackageRemover.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

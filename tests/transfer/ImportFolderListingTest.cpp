#include "library/ImportTyping.h"
#include "transfer/import/PTImportFolderListing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

// The import tells what a folder holds from the listing it takes the files from: it must find what reading the
// folder for that alone finds, links to files and folders, dangling links and folders named like files included.
TEST(ImportFolderListing, TellsWhatAFolderHoldsAsAReadingOfItAloneDoes)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    touch(root.filePath("files/a.svg"));
    touch(root.filePath("files/b.png"));
    touch(root.filePath("mixed/a.svg"));
    root.mkpath("mixed/sub");
    touch(root.filePath("linked/target/x.svg"));
    QFile::link(root.filePath("linked/target"), root.filePath("linked/folder-link"));
    QFile::link(root.filePath("linked/target/x.svg"), root.filePath("linked/file-link.svg"));
    root.mkpath("dangling");
    QFile::link(root.filePath("nowhere.svg"), root.filePath("dangling/broken.svg"));
    root.mkpath("named/folder.svg");
    root.mkpath("empty");
    for (const QString& folder : {"files", "mixed", "linked", "dangling", "named", "empty", "missing"}) {
        for (const PTImportOptions options : {PTImportOptions(0x8), PTImportOptions(0x80), PTImportOptions(0x1FFFE)}) {
            const QString path = root.filePath(folder);
            EXPECT_EQ(PTImportFolderListing(path).contents(options), PTImportAnalyseFolder(path, options))
                << folder.toStdString() << " " << options;
        }
    }
    EXPECT_EQ(PTImportFolderListing(root.filePath("linked")).contents(0x8),
              PTImportFolderContents::SubFolder | PTImportFolderContents::AcceptedFile);
    EXPECT_EQ(PTImportFolderListing(root.filePath("dangling")).contents(0x8), 0);
}

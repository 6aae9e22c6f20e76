#include "library/ImportTyping.h"
#include "transfer/import/PTImportFolderListing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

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
    for (const char* folder : {"files", "mixed", "linked", "dangling", "named", "empty", "missing"}) {
        for (const PTImportOptions options : {PTImportOptions(0x8), PTImportOptions(0x80), PTImportOptions(0x1FFFE)}) {
            const QString path = root.filePath(folder);
            EXPECT_EQ(PTImportFolderListing(path).contents(options), PTImportAnalyseFolder(path, options))
                << folder << " " << options;
        }
    }
    EXPECT_EQ(PTImportFolderListing(root.filePath("linked")).contents(0x8),
              PTImportFolderContents::SubFolder | PTImportFolderContents::AcceptedFile);
    EXPECT_EQ(PTImportFolderListing(root.filePath("dangling")).contents(0x8), 0);
}

// A link an icon theme makes to a file beside it is known from the listing alone, and read from that file; every
// other link is looked up as the system follows it.
TEST(ImportFolderListing, KnowsALinkToARegularFileBesideIt)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    touch(root.filePath("icons/a.svg"));
    touch(root.filePath("other/x.svg"));
    root.mkpath("icons/sub");
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath("icons/pipe")).constData(), 0600), 0);
    const struct {
        const char* link;
        const char* target;
        mode_t leadsTo;
        bool linkedFile;
    } cases[] = {
        {"beside.svg", "a.svg", S_IFREG, true},
        // Through another link of the folder: that one may lead anywhere.
        {"chain.svg", "beside.svg", S_IFREG, false},
        {"dot.svg", "./a.svg", S_IFREG, false},
        {"up.svg", "../other/x.svg", S_IFREG, false},
        {"absolute.svg", "", S_IFREG, false},
        {"folder.svg", "sub", S_IFDIR, false},
        {"pipe.svg", "pipe", S_IFIFO, false},
        {"broken.svg", "missing.svg", 0, false},
    };
    for (const auto& entry : cases) {
        const QString target = *entry.target ? QString::fromUtf8(entry.target) : root.filePath("icons/a.svg");
        ASSERT_TRUE(QFile::link(target, root.filePath(QStringLiteral("icons/") + entry.link)));
    }
    const PTImportFolderListing listing(root.filePath("icons"));
    for (const auto& entry : cases) {
        const auto found = std::find_if(listing.entries().cbegin(), listing.entries().cend(),
                                        [&](const PTImportFolderListing::Entry& e) { return e.name == entry.link; });
        ASSERT_NE(found, listing.entries().cend()) << entry.link;
        EXPECT_TRUE(found->link) << entry.link;
        EXPECT_EQ(found->linkTarget, entry.leadsTo) << entry.link;
        EXPECT_EQ(found->exists, entry.leadsTo != 0) << entry.link;
        EXPECT_EQ(found->folder, entry.leadsTo == S_IFDIR) << entry.link;
        EXPECT_EQ(found->linkedFile, entry.linkedFile ? root.filePath("icons/a.svg") : QString()) << entry.link;
    }
}

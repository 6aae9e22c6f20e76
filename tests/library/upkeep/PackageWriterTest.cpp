// Every file Pictern writes inside a library package or a bundle it makes, in a package from elsewhere that holds
// links where the library holds files or folders: each write goes through the package writer, which replaces a
// link in the file's place and writes nothing below a linked folder, so the user's files the links name stay as
// they were.
#include "BundleTestSupport.h"
#include "FileSystemFaults.h"

#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "library/bundle/PTTernExporter.h"
#include "library/bundle/PTTernImporter.h"
#include "library/upkeep/PTLibraryBackupController.h"
#include "library/upkeep/PackageWriter.h"
#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {

const QByteArray Thesis = "years of work";

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PackageWriterTest : public pt::test::BundleTest {
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        resetOutside();
    }
    // The user's folder, holding the thesis alone.
    void resetOutside()
    {
        QDir(outside()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(outside()));
        QFile file(thesis());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Thesis);
    }
    QString outside() const { return dir.filePath("Documents"); }
    QString thesis() const { return dir.filePath("Documents/thesis.txt"); }
    // What the user's folder holds, by name and contents.
    QStringList outsideFiles() const
    {
        QStringList files;
        const QDir folder(outside());
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            files << name + u'=' + QString::fromUtf8(contents(folder.filePath(name)));
        return files;
    }
};

} // namespace

TEST_F(PackageWriterTest, FilesOfAPackageReplaceLinksAndNeverWriteBelowALinkedFolder)
{
    enum class Link { ToFile, Dangling, OnFolder };
    struct Case {
        const char* name;
        // The package (the library, or a folder beside it) and the entry of it that is a link.
        const char* package;
        const char* entry;
        Link link;
        // Writes the file as Pictern does; answers the path of the file written.
        std::function<QString()> write;
        // False where nothing may be written (below a linked folder).
        bool written = true;
    };
    const auto saveLibrary = [this] {
        // Saved through the library, whatever the property-list writer does with links.
        PTLibraryController* library = PTLibraryController::currentLibrary();
        library->setVersionNumber(library->versionNumber());
        return QDir(libraryPath()).filePath(PTLibraryController::MetaFileName);
    };
    const auto backUp = [this] {
        const QString copy = dir.filePath("Backup.ptlibrary");
        PTLibraryBackupController backup(PTLibraryController::currentLibrary());
        EXPECT_TRUE(backup.backupBlockingThreadWithDestination(copy));
        return QDir(copy).filePath(PTLibraryController::BackupMarkerFileName);
    };
    const auto swatches = [this] {
        const QString file = QDir(libraryPath()).filePath("Swatches/default.ptcolors");
        PackageWriter(libraryPath()).writePropertyList(file, QVariantList{1, 2}, pt::PropertyList::Format::Binary);
        return file;
    };
    const auto exportBundle = [this] {
        const QString bundle = dir.filePath("Out.pictern");
        exportAndWait(makeSet("Exported"), bundle);
        return QDir(bundle).filePath(PTTernExporter::MetaFile);
    };
    const Case cases[] = {
        {"META, a link to the user's file", "Test.ptlibrary", "META", Link::ToFile, saveLibrary},
        {"META, a dangling link", "Test.ptlibrary", "META", Link::Dangling, saveLibrary},
        {".backup, a link the backup copies", "Test.ptlibrary", ".backup", Link::ToFile, backUp},
        {"the swatches file, a link", "Test.ptlibrary", "Swatches/default.ptcolors", Link::ToFile, swatches},
        {"the swatches folder, a link", "Test.ptlibrary", "Swatches", Link::OnFolder, swatches, false},
        {"a bundle's META, a link", "Out.pictern", "META", Link::ToFile, exportBundle},
        {"a bundle's META, a dangling link", "Out.pictern", "META", Link::Dangling, exportBundle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetOutside();
        const QDir package(dir.filePath(c.package));
        const QString entry = package.filePath(c.entry);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).path()));
        QFile::remove(entry);
        QDir(entry).removeRecursively();
        const QString target = c.link == Link::ToFile ? thesis()
                             : c.link == Link::Dangling ? QDir(outside()).filePath("made.txt")
                                                        : outside();
        ASSERT_TRUE(QFile::link(target, entry));
        const QStringList before = outsideFiles();

        const QString file = c.write();

        EXPECT_EQ(outsideFiles(), before);
        EXPECT_EQ(contents(thesis()), Thesis);
        if (c.written) {
            EXPECT_FALSE(QFileInfo(file).isSymLink());
            EXPECT_TRUE(QFileInfo(file).isFile());
            EXPECT_NE(contents(file), Thesis);
        } else {
            EXPECT_TRUE(QFileInfo(entry).isSymLink());
        }
        QFile::remove(entry);
        QFile::remove(file);
    }
}

// The writer's own refusals: a path outside the package, and the package itself.
TEST_F(PackageWriterTest, PathsOutsideThePackageAreRefused)
{
    PackageWriter writer(libraryPath());
    for (const QString& path : {thesis(), QStringLiteral("../Documents/thesis.txt"), libraryPath(), QString()}) {
        SCOPED_TRACE(path.toStdString());
        const auto written = writer.write(path, "new");
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(contents(thesis()), Thesis);
}

// A file the package keeps private stays private when written again.
TEST_F(PackageWriterTest, KeepsTheModeOfTheFileItReplaces)
{
    const QString file = QDir(libraryPath()).filePath("private.plist");
    ASSERT_TRUE(PackageWriter(libraryPath()).write(file, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    ASSERT_TRUE(PackageWriter(libraryPath()).write(file, "new"));
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, mode_t(0600));
    EXPECT_EQ(contents(file), "new");
}

// A write the disk did not take shows only in the sync: the file is replaced by nothing but synced contents, so
// the write fails, the old file stays as it was and no staging file is left beside it.
TEST_F(PackageWriterTest, AFailedSyncLeavesTheOldFile)
{
    const QString file = QDir(libraryPath()).filePath("settings.plist");
    ASSERT_TRUE(PackageWriter(libraryPath()).write(file, "old"));
    const auto entries = [this] {
        return QDir(libraryPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList before = entries();
    {
        pt::test::FileSystemFaults faults;
        faults.failSyncs();
        const auto written = PackageWriter(libraryPath()).write(file, "new");
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().code, EIO);
    }
    EXPECT_EQ(contents(file), "old");
    EXPECT_EQ(entries(), before);
}

// Renames inside a package from elsewhere: a link is renamed as itself, nothing below a linked folder is renamed,
// a name already there is never replaced, and a path outside the package is refused. The user's folder keeps its
// files under their names.
TEST_F(PackageWriterTest, RenamesNeverLeadOutOfThePackage)
{
    const QString swatches = QDir(libraryPath()).filePath("Swatches");
    const QString file = swatches + "/default.ptcolors";
    const QString aside = file + ".unreadable";
    const struct Case {
        const char* name;
        // Sets up the swatches folder.
        std::function<void()> prepare;
        QString from;
        QString to;
        // The error's code; 0 where the rename is made.
        int refused;
    } cases[] = {
        {"a plain file", [&] { ASSERT_TRUE(PackageWriter(libraryPath()).write(file, "unreadable")); }, file, aside, 0},
        {"the file, a link to the user's", [&] { ASSERT_TRUE(QFile::link(thesis(), file)); }, file, aside, 0},
        {"the folder, a link to the user's",
         [&] {
             ASSERT_TRUE(QDir(swatches).removeRecursively());
             ASSERT_TRUE(QFile::link(outside(), swatches));
         },
         swatches + "/thesis.txt", swatches + "/thesis.txt.unreadable", ENOTDIR},
        {"a name already taken",
         [&] {
             ASSERT_TRUE(PackageWriter(libraryPath()).write(file, "unreadable"));
             ASSERT_TRUE(PackageWriter(libraryPath()).write(aside, "taken"));
         },
         file, aside, EEXIST},
        {"from outside the package", [] {}, thesis(), aside, EINVAL},
        {"to outside the package", [&] { ASSERT_TRUE(PackageWriter(libraryPath()).write(file, "unreadable")); }, file,
         QDir(outside()).filePath("moved.txt"), EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetOutside();
        QFile::remove(swatches);
        QDir(swatches).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(swatches));
        c.prepare();
        const bool wasLink = QFileInfo(c.from).isSymLink();
        const QStringList before = outsideFiles();

        const auto renamed = PackageWriter(libraryPath()).rename(c.from, c.to);

        EXPECT_EQ(outsideFiles(), before);
        EXPECT_EQ(renamed ? 0 : int(renamed.error().code), c.refused);
        if (c.refused == 0) {
            EXPECT_FALSE(QFileInfo::exists(c.from) || QFileInfo(c.from).isSymLink());
            EXPECT_EQ(QFileInfo(c.to).isSymLink(), wasLink);
        }
    }
    QFile::remove(swatches);
}

// A bundle from elsewhere whose META is a link is refused: nothing is read through it.
TEST_F(PackageWriterTest, ABundleWhoseMetaIsALinkIsRefused)
{
    const QString real = writeBundle("Real", gzipped(QJsonObject{{"sets", QJsonObject()}}));
    const QString linked = out.filePath("Linked.pictern");
    ASSERT_TRUE(QDir().mkpath(QDir(linked).filePath("icons")));
    ASSERT_TRUE(QFile::link(QDir(real).filePath("META"), QDir(linked).filePath("META")));

    const Imported imported = importAndWait(linked);

    ASSERT_EQ(imported.errors.size(), 1);
    EXPECT_EQ(imported.errors.first().domain, PTTernImporter::ErrorDomain);
    EXPECT_EQ(imported.errors.first().code, PTTernImporter::Corrupt);
    EXPECT_TRUE(imported.objects.isEmpty());
    EXPECT_TRUE(importAndWait(real).errors.isEmpty());
}

// Imports killed with SIGKILL in a process of their own, at several points, and the launch that follows: the
// library keeps a tidy part of the import in its group, and the user hears of it once.
#include "ImportTestSupport.h"
#include "StoreTestSupport.h"

#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTImportJournal.h"
#include "library/upkeep/PTInterruptedImports.h"
#include "platform/runtime/Defaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pt::test;

namespace {

constexpr PTImportOptions FoldersBecomeGroupsAndSets = 0x143DE;
constexpr int Categories = 4;
constexpr int OwnFiles = 40;
constexpr int SubFolders = 3;
constexpr int SubFolderFiles = 60;
// More than two batches: a flat folder is split over several workers.
constexpr int FlatFiles = 2 * PTImporter2::FilesPerBatch + 50;
constexpr int PackFiles = Categories * (OwnFiles + SubFolders * SubFolderFiles) + FlatFiles;

template <typename T>
QVector<T*> all()
{
    pt::store::FetchRequest request;
    request.entityName = T::EntityName;
    QVector<T*> objects;
    for (pt::store::ManagedObject* object : PTMainManagedObjectContext()->fetch(request).valueOr({}))
        objects << T::from(object);
    return objects;
}

// What the user is told was kept.
QString keptText(qint64 items, qint64 sets)
{
    if (items == 0)
        return QStringLiteral("No icons were kept.");
    const QString icons = items == 1 ? QStringLiteral("1 icon") : QStringLiteral("%1 icons").arg(items);
    const QString in = sets == 1 ? QStringLiteral("1 set") : QStringLiteral("%1 sets").arg(sets);
    return QStringLiteral("%1 in %2 %3 kept.").arg(icons, in, items == 1 ? "was" : "were");
}

// Makes the file unchangeable, to root too where the file system takes the flag for it; false when it stays
// writable, or changeable again.
bool makeChangeable(const QString& path, bool changeable)
{
    const QByteArray name = QFile::encodeName(path);
    ::chmod(name.constData(), changeable ? 0644 : 0444);
    if (const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = changeable ? flags & ~FS_IMMUTABLE_FL : flags | FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    return (::access(name.constData(), W_OK) == 0) == changeable;
}

bool below(PTGroup* group, PTGroup* ancestor)
{
    return group && group->selfAndAncestors().contains(ancestor);
}

} // namespace

class InterruptedImport : public ImportTest {
protected:
    // Folders holding files and folders (each a group and a set), the folders below them, and a flat folder.
    QString makePack()
    {
        for (int c = 0; c < Categories; ++c) {
            for (int f = 0; f < OwnFiles; ++f)
                source(QStringLiteral("Pack/category-%1/own-%2.svg").arg(c).arg(f));
            for (int s = 0; s < SubFolders; ++s)
                for (int f = 0; f < SubFolderFiles; ++f)
                    source(QStringLiteral("Pack/category-%1/sub-%2/icon-%3.svg").arg(c).arg(s).arg(f));
        }
        for (int f = 0; f < FlatFiles; ++f)
            source(QStringLiteral("Pack/flat/icon-%1.svg").arg(f));
        return sourcePath("Pack");
    }

    // Imports the pack into the group in another process, which kills itself at the point `killAt` names (see
    // import_child); answers whether the import ended first (its last batches stored fewer items than that).
    bool importInChild(const QString& group, const QString& pack, const QString& killAt)
    {
        return runKillableChild(QStringLiteral(PICTERN_IMPORT_CHILD),
                                {libraryPath(), group, QString::number(FoldersBecomeGroupsAndSets), killAt, pack});
    }

    // The next launch: the library opens and the start-up tidies what an import left.
    void relaunch()
    {
        openLibrary();
        tidy();
    }
    // The start-up's tidying of what imports left.
    void tidy()
    {
        bool tidied = false;
        PTInterruptedImports::tidy([&] { tidied = true; });
        ASSERT_TRUE(runMainQueueUntil([&] { return tidied; }));
    }

    // No set or group outside the groups but the user's own set and the targets.
    void expectEveryContainerInItsParent(const QStringList& targets)
    {
        for (PTCollection* set : all<PTCollection>())
            EXPECT_TRUE(set->name() == "Existing" || set->group()) << set->name().toStdString();
        for (PTGroup* group : all<PTGroup>())
            EXPECT_TRUE(targets.contains(group->name()) || group->group()) << group->name().toStdString();
    }

    // No item without a set, no set or group left empty or outside the groups, and no file in a set folder
    // that no item names but the user's own.
    void expectTidyLibrary(const QStringList& targets, const QString& usersFile)
    {
        QSet<QString> named;
        for (PTItem* item : all<PTItem>()) {
            EXPECT_NE(item->collection(), nullptr) << item->name().toStdString();
            named.insert(item->fileURL().toLocalFile());
        }
        expectEveryContainerInItsParent(targets);
        for (PTCollection* set : all<PTCollection>())
            EXPECT_FALSE(set->items().isEmpty()) << set->name().toStdString();
        for (PTGroup* group : all<PTGroup>())
            EXPECT_TRUE(targets.contains(group->name()) || !group->sets().isEmpty() || !group->groups().isEmpty())
                << group->name().toStdString();
        QStringList unnamed;
        QDirIterator files(QDir(libraryPath()).filePath(PTLibraryController::SetsFolderName), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            if (const QString file = files.next(); !named.contains(file))
                unnamed << file;
        EXPECT_EQ(unnamed.join('\n'), usersFile);
    }
};

TEST_F(InterruptedImport, KilledImportsAreTidiedAtTheNextLaunch)
{
    // What the user had: a set with an icon, and a file of their own in its folder that no item names.
    PTCollection* existing = makeSet("Existing");
    PTItem* kept = makeItem(existing, "Kept", "kept.svg");
    const QString usersFile = QDir(existing->formattedDirectory()).filePath("notes.txt");
    source("notes.txt", "mine");
    ASSERT_TRUE(QFile::copy(sourcePath("notes.txt"), usersFile));
    const QString keptFile = kept->fileURL().toLocalFile();
    const QString pack = makePack();
    saveAndWait();

    QStringList targets;
    // Kills once so many items are stored, and as the second set is written: the first folder's group and set
    // are stored, the next folder's are not.
    const QString killPoints[] = {QStringLiteral("1"), QString::number(PTImporter2::FilesPerBatch),
                                  QString::number(PackFiles / 2), QString::number(PackFiles), QStringLiteral("sets:2")};
    for (const QString& killAt : killPoints) {
        SCOPED_TRACE(killAt.toStdString());
        const QString target = QStringLiteral("Target %1").arg(killAt);
        targets << target;
        makeGroup(target);
        saveAndWait();
        closeLibrary();
        const bool ended = importInChild(target, pack, killAt);
        shell->alerts.clear();
        // What the kill left, before the launch tidies it: each group and set stored in its parent.
        openLibrary();
        expectEveryContainerInItsParent(targets);
        tidy();

        expectTidyLibrary(targets, usersFile);
        PTGroup* group = nullptr;
        for (PTGroup* candidate : all<PTGroup>())
            group = candidate->name() == target ? candidate : group;
        ASSERT_NE(group, nullptr);
        qint64 items = 0;
        qint64 sets = 0;
        for (PTCollection* set : all<PTCollection>()) {
            if (!below(set->group(), group))
                continue;
            items += set->items().size();
            ++sets;
        }
        if (ended) {
            EXPECT_EQ(items, PackFiles);
            EXPECT_TRUE(shell->alerts.isEmpty()) << shell->alerts.join('\n').toStdString();
        } else {
            EXPECT_LE(items, PackFiles);
            EXPECT_EQ(shell->alerts.join('\n'), "An import was interrupted. | " + keptText(items, sets));
        }
        // Told once: the launch after holds nothing more to tidy.
        closeLibrary();
        shell->alerts.clear();
        relaunch();
        EXPECT_TRUE(shell->alerts.isEmpty());
        EXPECT_TRUE(QFileInfo(keptFile).isFile());
    }
}

TEST_F(InterruptedImport, OnlyFilesMadeAfterTheImportBeganAreTakenAway)
{
    PTCollection* set = makeSet("Mine");
    makeItem(set, "Kept", "kept.svg");
    saveAndWait();
    const QDir folder(set->formattedDirectory());
    // A file of the user's under the name an import then wanted, and found taken.
    const QString users = source("arrow.svg");
    ASSERT_TRUE(QFile::copy(users, folder.filePath("arrow.svg")));
    QThread::msleep(300);
    {
        // Left as a killed import leaves it: never finished. The item it stored was the only one.
        PTImportJournal journal;
        for (const QString name : {"arrow.svg", "arrow.1.svg", "kept.svg", "stored.svg", "never-made.svg"})
            journal.recordFile(folder.filePath(name));
        ASSERT_TRUE(QFile::copy(users, folder.filePath("arrow.1.svg")));
        makeItem(set, "Stored", "stored.svg");
        saveAndWait();
    }
    closeLibrary();
    relaunch();
    for (const QString name : {"arrow.svg", "kept.svg", "stored.svg"})
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("arrow.1.svg")));
    EXPECT_EQ(shell->alerts.join('\n'), "An import was interrupted. | 1 icon in 1 set was kept.");
}

// A launch whose tidy the store refuses tells of the interruption; the launch that then finishes the tidy (the set
// the import made and left empty goes) says nothing more of it, whether this version wrote the journal or an
// earlier one, which has no room kept for the mark and may end in a line a kill cut short, or the journal could not
// be changed then (the user's settings remember it until the tidy is finished).
TEST_F(InterruptedImport, AnInterruptionIsToldOnceWhateverWroteItsJournal)
{
    const QString store = PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath();
    const QString icon = source("arrow.svg");
    const struct {
        const char* wrote;
        bool earlier;
        QByteArray cut;
        bool unchangeable;
    } journals[] = {{"this version", false, {}, false},
                    {"an earlier version", true, {}, false},
                    {"an earlier version, cut", true, "file Sets/cut short", false},
                    {"this version, unchangeable", false, {}, true}};
    for (const auto& row : journals) {
        SCOPED_TRACE(row.wrote);
        PTCollection* set = makeSet(QString::fromLatin1(row.wrote));
        saveAndWait();
        const QDir folder(set->formattedDirectory());
        ASSERT_TRUE(folder.mkpath("."));
        {
            PTImportJournal journal;
            journal.recordContainer(set->objectID());
            journal.recordFile(folder.filePath("copied.svg"));
            ASSERT_TRUE(QFile::copy(icon, folder.filePath("copied.svg")));
        }
        const QStringList written = PTImportJournal::journalsIn(libraryPath());
        ASSERT_EQ(written.size(), 1);
        if (row.earlier) {
            QFile file(written.first());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray lines = file.readAll().replace("untold\n", "") + row.cut;
            ASSERT_TRUE(file.resize(0));
            ASSERT_EQ(file.write(lines), lines.size());
        }
        if (row.unchangeable && !makeChangeable(written.first(), false)) {
            makeChangeable(written.first(), true);
            GTEST_SKIP() << "the journal stays writable here";
        }
        closeLibrary();
        queryStore(store, "CREATE TRIGGER refuse BEFORE DELETE ON PTCollection BEGIN SELECT RAISE(ABORT, 'refused'); END");
        saveFailuresExpected = true;
        shell->alerts.clear();
        relaunch();
        EXPECT_EQ(shell->alerts.join('\n'), "An import was interrupted. | No icons were kept.");
        EXPECT_FALSE(QFileInfo::exists(folder.filePath("copied.svg")));

        queryStore(store, "DROP TRIGGER refuse");
        if (row.unchangeable)
            ASSERT_TRUE(makeChangeable(written.first(), true));
        closeLibrary();
        saveFailuresExpected = false;
        shell->alerts.clear();
        relaunch();
        EXPECT_TRUE(shell->alerts.filter("interrupted", Qt::CaseInsensitive).isEmpty())
            << shell->alerts.join('\n').toStdString();
        for (PTCollection* left : all<PTCollection>())
            EXPECT_NE(left->name(), row.wrote);
        EXPECT_FALSE(folder.exists());
        EXPECT_TRUE(PTImportJournal::journalsIn(libraryPath()).isEmpty());
        EXPECT_FALSE(pt::Defaults::standard().objectForKey(PTInterruptedImports::ToldJournalsKey).isValid());
    }
}

// Copies are journaled a batch at a time, each under the name it tries first; a copy that finds that name taken
// goes under another, which must be in the journal before the file is made too.
TEST_F(InterruptedImport, TheJournalNamesEveryCopyBeforeTheImportStoresIt)
{
    PTCollection* set = makeSet("Mine");
    saveAndWait();
    const QDir folder(set->formattedDirectory());
    for (int f = 0; f < PTImporter2::FilesPerBatch + 20; ++f) {
        const QString name = QStringLiteral("icon-%1.svg").arg(f);
        source("Pack/" + name);
        // Every third name is taken by a file of the user's in the set's folder.
        if (f % 3 == 0) {
            ASSERT_TRUE(QFile::copy(sourcePath("Pack/" + name), folder.filePath(name)));
        }
    }
    QSet<QString> journaled;
    const auto readJournals = [&](qint64) {
        for (const QString& journal : PTImportJournal::journalsIn(libraryPath()))
            if (const std::optional<PTImportJournal::Entries> entries = PTImportJournal::read(journal, libraryPath()))
                journaled.unite(QSet<QString>(entries->files.begin(), entries->files.end()));
    };
    const PTImporter2::Result result = importAndWait(set, {sourcePath("Pack")}, 0x143DC, readJournals);
    ASSERT_EQ(result.items.size(), PTImporter2::FilesPerBatch + 20);
    QStringList missing;
    for (PTItem* item : result.items)
        if (const QString file = QDir::cleanPath(item->fileURL().toLocalFile()); !journaled.contains(file))
            missing << file;
    EXPECT_EQ(missing.join('\n'), "");
}

// A package from elsewhere may hold links where the library holds folders. Its journal, naming files behind them
// as an import's, must not lead the tidying out of the package.
TEST_F(InterruptedImport, NoFileOutsideThePackageIsTakenAway)
{
    PTCollection* set = makeSet("Mine");
    makeItem(set, "Kept", "kept.svg");
    saveAndWait();
    const QDir sets(QDir(libraryPath()).filePath(PTLibraryController::SetsFolderName));
    const QDir setFolder(set->formattedDirectory());
    const QString documents = sourcePath("Documents");
    source("Documents/thesis.txt", "years of work");
    source("Documents/Chapters/one.txt", "more work");
    ASSERT_TRUE(QFile::link(documents, sets.filePath("linked-set")));
    ASSERT_TRUE(QFile::link(documents, setFolder.filePath("linked-folder")));
    ASSERT_TRUE(QFile::link(sourcePath("Documents/thesis.txt"), setFolder.filePath("linked-file.svg")));
    const QString setName = setFolder.dirName();
    {
        QFile journal(QDir(libraryPath()).filePath("Import Journals/elsewhere.journal"));
        ASSERT_TRUE(QDir(libraryPath()).mkpath("Import Journals"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("began 0\n"
                      "file Sets/linked-set/thesis.txt\n"
                      "file Sets/" + setName.toUtf8() + "/linked-folder/thesis.txt\n"
                      "file Sets/" + setName.toUtf8() + "/../linked-set/Chapters/one.txt\n"
                      "file Sets/" + setName.toUtf8() + "/linked-file.svg\n"
                      "file Sets/linked-set\n");
    }
    closeLibrary();
    relaunch();
    EXPECT_EQ(QFile(sourcePath("Documents/thesis.txt")).size(), 13);
    EXPECT_TRUE(QFileInfo::exists(sourcePath("Documents/Chapters/one.txt")));
    EXPECT_TRUE(QFileInfo(sets.filePath("linked-set")).isSymLink());
    // A link inside the set folder is the package's own entry: it goes, what it names stays.
    EXPECT_FALSE(QFileInfo(setFolder.filePath("linked-file.svg")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(setFolder.filePath("kept.svg")));
}

// A package from elsewhere may hold its journal folder as a link to the user's documents. The launch reads none of
// the user's files there as journals and removes none (the link stays, untouched), and an import then writes no
// journal there.
TEST_F(InterruptedImport, ALinkedJournalFolderIsNeverFollowed)
{
    source("Documents/thesis.journal", "began 0\n");
    source("Documents/notes.journal", "years of work");
    const QDir documents(sourcePath("Documents"));
    const QString journals = QDir(libraryPath()).filePath(PTImportJournal::FolderName);
    QDir(journals).removeRecursively();
    ASSERT_TRUE(QFile::link(documents.path(), journals));
    closeLibrary();
    relaunch();
    EXPECT_EQ(documents.entryList(QDir::Files, QDir::Name), QStringList({"notes.journal", "thesis.journal"}));
    EXPECT_TRUE(QFileInfo(journals).isSymLink());
    EXPECT_TRUE(shell->alerts.isEmpty()) << shell->alerts.join('\n').toStdString();

    PTImportJournal journal;
    journal.recordFile(QDir(libraryPath()).filePath("Sets/set/icon.svg"));
    EXPECT_EQ(documents.entryList(QDir::Files).size(), 2);
    journal.finish();
}

// Whatever stands under a journal's name, the launch reads no more than a regular file within bounds, never
// waits on it, and takes it away (a link, never what it names), so that the next launch does not meet it again.
TEST_F(InterruptedImport, OnlyRegularFilesAreReadAsJournals)
{
    const QDir journals(QDir(libraryPath()).filePath("Import Journals"));
    ASSERT_TRUE(journals.mkpath("."));
    const QString outside = source("elsewhere.journal", "began 0\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(sourcePath("pipe")).constData(), 0600), 0);
    const struct {
        const char* name;
        QString target;
    } links[] = {{"zero.journal", "/dev/zero"}, {"pipe.journal", sourcePath("pipe")}, {"link.journal", outside}};
    for (const auto& link : links)
        ASSERT_TRUE(QFile::link(link.target, journals.filePath(link.name)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(journals.filePath("fifo.journal")).constData(), 0600), 0);

    const QString library = libraryPath();
    const int read = pt::test::runInBoundedChild(qint64(512) << 20, 10, [&] {
        for (const QString& journal : PTImportJournal::journalsIn(library))
            (void)PTImportJournal::read(journal, library);
        return 0;
    });
    ASSERT_EQ(read, 0) << "ended by signal " << read - 128;

    closeLibrary();
    relaunch();
    EXPECT_TRUE(journals.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(shell->alerts.isEmpty()) << shell->alerts.join('\n').toStdString();
}

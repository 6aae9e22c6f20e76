// Removals killed with SIGKILL in a process of their own, at several points, and the launch that follows: every
// item the store names keeps its file at every moment, and the next launch removes the files of removed items.
#include "LibraryShellTestSupport.h"
#include "ScratchMount.h"
#include "StoreTestSupport.h"

#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTGroup.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTInterruptedRemovals.h"
#include "library/upkeep/PTLibraryBackupController.h"
#include "library/upkeep/PTQuitHold.h"
#include "library/upkeep/PTRemovalJournal.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using pt::test::queryStore;

namespace {

constexpr int OuterItems = 600;
constexpr int InnerItems = 400;
constexpr int GroupItems = OuterItems + InnerItems;

QStringList filesInSets(const QString& libraryPath)
{
    QStringList files;
    QDirIterator found(QDir(libraryPath).filePath(PTLibraryController::SetsFolderName), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (found.hasNext())
        files << found.next();
    return files;
}

} // namespace

class InterruptedRemoval : public pt::test::LibraryShellTest {
protected:
    // A group holding a set and a group with a set of its own, next to a set that stays.
    void makeGroup(const QString& name)
    {
        PTGroupController& groups = PTGroupController::sharedController();
        PTGroup* outer = groups.createGroupWithName(name, nullptr);
        PTGroup* inner = groups.createGroupWithName(name + " inner", outer);
        fill(name + " outer set", outer, OuterItems);
        fill(name + " inner set", inner, InnerItems);
        saveAndWait();
    }
    void fill(const QString& name, PTGroup* group, int count)
    {
        PTCollection* set = makeSet(name);
        set->setGroup(group);
        const QString folder = set->formattedDirectory();
        for (int i = 0; i < count; ++i) {
            PTItem* item = PTItem::insert(context());
            item->setName(QStringLiteral("%1 %2").arg(name).arg(i));
            item->setNewFileName(QStringLiteral("icon-%1.svg").arg(i));
            item->setCollection(set);
            QFile file(QDir(folder).filePath(item->newFileName()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        }
    }

    // Removes the group in another process, which kills itself at the point; answers what it printed. `sliceMs`,
    // when given, is the length of the child's slices.
    QByteArray removeInChild(const QString& group, const QString& point, const QString& sliceMs = {})
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{libraryPath(), group, point};
        if (!sliceMs.isEmpty())
            arguments << sliceMs;
        child.start(QStringLiteral(PICTERN_REMOVAL_CHILD), arguments);
        EXPECT_TRUE(child.waitForStarted());
        EXPECT_TRUE(child.waitForFinished(pt::test::HangMs));
        EXPECT_EQ(child.exitStatus(), point == "never" ? QProcess::NormalExit : QProcess::CrashExit)
            << "exit code " << child.exitCode();
        return child.readAllStandardOutput().trimmed();
    }

    qint64 storedItemsOf(const QString& group)
    {
        const QString store = PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath();
        return queryStore(store, QStringLiteral("SELECT count(*) FROM PTItem WHERE name LIKE '%1 %'").arg(group))
            .toLongLong();
    }

    // The files that the items in the store name and are missing, and the files in set folders no item names.
    std::pair<QStringList, QStringList> missingAndUnnamed()
    {
        pt::store::FetchRequest request;
        request.entityName = PTItem::EntityName;
        QSet<QString> named;
        QStringList missing;
        for (pt::store::ManagedObject* object : context().fetch(request).valueOr({})) {
            const QString file = PTItem::from(object)->fileURL().toLocalFile();
            named.insert(file);
            if (!QFileInfo::exists(file))
                missing << file;
        }
        QStringList unnamed;
        for (const QString& file : filesInSets(libraryPath()))
            if (!named.contains(file))
                unnamed << file;
        return {missing, unnamed};
    }


    QStringList foldersOfNoSet()
    {
        QSet<QString> named;
        pt::store::FetchRequest request;
        request.entityName = PTCollection::EntityName;
        for (pt::store::ManagedObject* object : context().fetch(request).valueOr({}))
            named.insert(PTCollection::from(object)->identifier());
        QStringList folders;
        const QDir sets(QDir(libraryPath()).filePath(PTLibraryController::SetsFolderName));
        for (const QString& folder : sets.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (!named.contains(folder))
                folders << folder;
        return folders;
    }


    // A library as a removal of 3000 icons killed between its save and the removal of their files leaves it,
    // closed: the file of the one icon kept, and the files the journal names.
    std::pair<QString, QStringList> leaveAKilledRemoval()
    {
        PTCollection* keep = makeSet("Keep");
        const QString kept = makeItem(keep, "Kept", "kept.svg")->fileURL().toLocalFile();
        fill("Doomed", nullptr, 3000);
        saveAndWait();
        PTCollection* doomed = nullptr;
        pt::store::FetchRequest request;
        request.entityName = PTCollection::EntityName;
        for (pt::store::ManagedObject* object : context().fetch(request).valueOr({}))
            if (PTCollection::from(object)->name() == "Doomed")
                doomed = PTCollection::from(object);
        EXPECT_TRUE(doomed);
        QStringList files;
        for (PTItem* item : doomed ? doomed->items() : QVector<PTItem*>()) {
            files << item->fileURL().toLocalFile();
            context().deleteObject(item);
        }
        PTRemovalJournal().record(files);
        saveAndWait();
        closeLibrary();
        return {kept, files};
    }

    void relaunch()
    {
        openLibrary();
        bool tidied = false;
        PTInterruptedRemovals::tidy([&] { tidied = true; });
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return tidied; }));
    }
};

// Killed at any point after it began, a removal of a group or a set leaves each icon whole or gone; the next
// launch finishes it, so that nothing of what was confirmed comes back, and says what it took out then.
TEST_F(InterruptedRemoval, AKilledRemovalIsFinishedAtTheNextLaunch)
{
    PTCollection* keep = makeSet("Keep");
    makeItem(keep, "Kept", "kept.svg");
    saveAndWait();
    struct Case {
        const char* point;
        // How many of the removed items the store may hold after the kill: all, none, or any number.
        qint64 atLeast;
        qint64 atMost;
        // The child's slices: its own length when empty; 0 saves after each object, so a set goes in many saves.
        const char* sliceMs = "";
        // A set of its own rather than a group of two sets.
        bool set = false;
    };
    const Case cases[] = {
        {"deleted:1", GroupItems, GroupItems}, // nothing saved yet
        {"storing:1", GroupItems, GroupItems}, // the first slice journalled, its save written but not committed
        {"deleted:700", 0, GroupItems},        // the first set's save may or may not have ended
        {"stored:600", 0, InnerItems},         // a set's items are gone from the store
        {"removing", 0, GroupItems - 1},       // the files of what is stored go while the rest is removed
        {"never", 0, 0},
        // Saved in slices: a kill between two saves of one set, and while the files of the first saves go and
        // the set still holds items.
        {"stored:200", 0, GroupItems - 200, "0"},
        {"storing:201", GroupItems - 200, GroupItems, "0"},
        {"removing", 0, GroupItems - 1, "0"},
        // A set alone, as the sets list deletes it, cut short half way through its icons.
        {"stored:300", 0, OuterItems - 300, "0", true},
        {"deleted:1", OuterItems, OuterItems, "", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.point) + " in slices of " + test.sliceMs + (test.set ? " of a set" : ""));
        const QString sliced = *test.sliceMs ? QStringLiteral(" in slices of %1 ms").arg(test.sliceMs) : QString();
        const QString doomed = QStringLiteral("Doomed %1%2%3").arg(test.point, sliced, test.set ? " set" : "");
        if (test.set) {
            fill(doomed, nullptr, OuterItems);
            saveAndWait();
        } else {
            makeGroup(doomed);
        }
        closeLibrary();
        const QByteArray printed = removeInChild(doomed, test.point, test.sliceMs);
        EXPECT_EQ(printed, test.point == QLatin1String("never") ? "done" : "");

        // As the kill left it: every stored item has its file.
        openLibrary();
        const qint64 stored = storedItemsOf(doomed);
        EXPECT_GE(stored, test.atLeast);
        EXPECT_LE(stored, test.atMost);
        EXPECT_EQ(missingAndUnnamed().first, QStringList());
        const QStringList journals = PTRemovalJournal::journalsIn(libraryPath());
        EXPECT_EQ(journals.isEmpty(), test.point == QLatin1String("never")) << journals.join(' ').toStdString();
        const QString store = PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath();
        const auto storedNamed = [&](const char* table) {
            return queryStore(store, QStringLiteral("SELECT count(*) FROM %1 WHERE name LIKE '%2%'").arg(table, doomed))
                .toLongLong();
        };
        const qint64 sets = storedNamed("PTCollection");
        const qint64 groups = storedNamed("PTGroup");
        closeLibrary();

        // The next launch takes out what the removal had left, and removes what no item names any more, and
        // nothing else.
        relaunch();
        EXPECT_EQ(storedItemsOf(doomed), 0);
        EXPECT_EQ(storedNamed("PTCollection"), 0);
        EXPECT_EQ(storedNamed("PTGroup"), 0);
        const auto [missing, unnamed] = missingAndUnnamed();
        EXPECT_EQ(missing, QStringList());
        EXPECT_EQ(unnamed, QStringList());
        EXPECT_EQ(PTRemovalJournal::journalsIn(libraryPath()), QStringList());
        EXPECT_EQ(foldersOfNoSet(), QStringList());
        EXPECT_EQ(queryStore(store, QStringLiteral("SELECT count(*) FROM PTItem WHERE name = 'Kept'")), "1");
        // Said when the store still held some of it.
        QStringList told;
        if (sets + groups > 0) {
            QStringList parts;
            if (sets > 0)
                parts << QStringLiteral("%1 set%2").arg(sets).arg(sets == 1 ? "" : "s");
            if (groups > 0)
                parts << QStringLiteral("%1 group%2").arg(groups).arg(groups == 1 ? "" : "s");
            told << PTInterruptedRemovals::FinishedTitle + " | "
                        + PTInterruptedRemovals::FinishedMessage.arg(
                            parts.join(" and ") + QStringLiteral(" with %1 icons").arg(stored));
        }
        EXPECT_EQ(shell->notices, told);
        shell->notices.clear();
    }
}

// A journal names what the removal meant; the next launch removes only what no stored item or set names, and a
// package from elsewhere, holding links where the library holds folders or journals, never leads it outside.
TEST_F(InterruptedRemoval, TheNextLaunchRemovesOnlyWhatTheStoreNoLongerNamesAndStaysInThePackage)
{
    QTemporaryDir outside;
    const QString thesis = QDir(outside.path()).filePath("thesis.txt");
    {
        QFile file(thesis);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("years of work");
    }
    PTCollection* mine = makeSet("Mine");
    const QString kept = makeItem(mine, "Kept", "kept.svg")->fileURL().toLocalFile();
    saveAndWait();
    const QDir sets(QDir(libraryPath()).filePath(PTLibraryController::SetsFolderName));
    const QDir folder(mine->formattedDirectory());
    const QString gone = folder.filePath("gone.svg");
    const QString notes = folder.filePath("notes.txt");
    ASSERT_TRUE(QFile::copy(kept, gone));
    ASSERT_TRUE(QFile::copy(kept, notes));
    // The folder of a set no longer stored, holding a file and a link out of the package.
    ASSERT_TRUE(sets.mkpath("gone-set"));
    ASSERT_TRUE(QFile::copy(kept, sets.filePath("gone-set/icon.svg")));
    ASSERT_TRUE(QFile::link(thesis, sets.filePath("gone-set/linked.svg")));
    ASSERT_TRUE(QFile::link(outside.path(), sets.filePath("linked-set")));
    {
        PTRemovalJournal journal;
        for (const QString& path : {kept, gone, folder.path(), sets.filePath("gone-set"),
                                    sets.filePath("linked-set/thesis.txt")})
            EXPECT_TRUE(journal.record(path)) << path.toStdString();
        // Nothing outside the sets folder is ever recorded.
        for (const QString& path : {thesis, sets.path(), PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath()})
            EXPECT_FALSE(journal.record(path)) << path.toStdString();
    }
    const QDir journals(QDir(libraryPath()).filePath(PTRemovalJournal::FolderName));
    {
        QFile written(journals.filePath("written.journal"));
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write("remove Sets/" + folder.dirName().toUtf8() + "/../../../thesis.txt\n"
                      "remove Sets/gone-set/../linked-set\n");
    }
    ASSERT_TRUE(QFile::link(thesis, journals.filePath("link.journal")));
    closeLibrary();
    relaunch();

    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo::exists(notes));
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_FALSE(QFileInfo::exists(sets.filePath("gone-set")));
    EXPECT_TRUE(QFileInfo(sets.filePath("linked-set")).isSymLink());
    EXPECT_EQ(QFile(thesis).size(), 13);
    EXPECT_TRUE(journals.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty());
}

// A package from elsewhere may hold its journal folder as a link to the user's documents. The launch reads none of
// the user's files there as journals and removes none (the link stays, untouched), and a removal made then writes
// no journal there.
TEST_F(InterruptedRemoval, ALinkedJournalFolderIsNeverFollowed)
{
    const QDir documents(QDir(QFileInfo(libraryPath()).path()).filePath("Documents"));
    ASSERT_TRUE(documents.mkpath("."));
    const QStringList own{"thesis.journal", "notes.journal", "thesis.txt"};
    for (const QString& name : own) {
        QFile file(documents.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("remove Sets/gone\n");
    }
    const QString journals = QDir(libraryPath()).filePath(PTRemovalJournal::FolderName);
    QDir(journals).removeRecursively();
    ASSERT_TRUE(QFile::link(documents.path(), journals));
    closeLibrary();
    relaunch();
    EXPECT_EQ(documents.entryList(QDir::Files, QDir::Name), QStringList({"notes.journal", "thesis.journal", "thesis.txt"}));
    EXPECT_TRUE(QFileInfo(journals).isSymLink());

    PTCollection* set = makeSet("Mine");
    const QString file = makeItem(set, "Kept", "kept.svg")->fileURL().toLocalFile();
    saveAndWait();
    PTRemovalJournal journal;
    EXPECT_TRUE(journal.record(file));
    EXPECT_EQ(documents.entryList(QDir::Files).size(), own.size());
    journal.finish();
}

// Journals once escaped every byte but letters and digits; now only '%' and line breaks are escaped. The launch
// reads a journal of either kind as naming the same paths, and a path recorded unclean is recorded clean.
TEST_F(InterruptedRemoval, JournalsOfEitherEncodingNameTheSamePaths)
{
    const QString folder = QDir(libraryPath()).filePath(PTLibraryController::SetsFolderName) + "/some-set";
    QStringList files;
    for (const char* name : {"icon.svg", "with space.svg", "100%.svg", "%41.svg", "line\nbreak.svg", "carriage\rreturn.svg",
                             "ümlaut ☃.svg"})
        files << folder + u'/' + QString::fromUtf8(name);
    {
        PTRemovalJournal journal;
        const QStringList recorded = QStringList(files) << folder + "/./dotted.svg" << folder;
        EXPECT_EQ(journal.record(recorded), recorded.size());
    }
    files << folder + "/dotted.svg";
    const QString old = QDir(libraryPath()).filePath(PTRemovalJournal::FolderName + "/old.journal");
    {
        QFile written(old);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        for (const QString& path : files + QStringList{folder})
            written.write("remove " + QDir(libraryPath()).relativeFilePath(path).toUtf8().toPercentEncoding() + '\n');
    }
    const QStringList journals = PTRemovalJournal::journalsIn(libraryPath());
    ASSERT_EQ(journals.size(), 2);
    for (const QString& journal : journals) {
        SCOPED_TRACE(journal.toStdString());
        const std::optional<PTRemovalJournal::Entries> entries = PTRemovalJournal::read(journal, libraryPath());
        ASSERT_TRUE(entries);
        EXPECT_EQ(entries->files, files);
        EXPECT_EQ(entries->folders, QStringList{folder});
    }
}

// A backup asked for while the launch tidies what a killed removal left waits until the tidying has ended: the copy
// is whole, and holds none of the files the tidying removes.
TEST_F(InterruptedRemoval, ABackupWaitsForTheLaunchsTidying)
{
    const QString kept = leaveAKilledRemoval().first;
    openLibrary();
    const QString copy = dir.filePath("Copy.ptlibrary");
    bool tidied = false;
    bool copyStartedFirst = false;
    PTInterruptedRemovals::tidy([&] {
        tidied = true;
        copyStartedFirst = QFileInfo::exists(copy)
            || !QDir(dir.path()).entryList({".Copy.ptlibrary*"}, QDir::AllEntries | QDir::Hidden).isEmpty();
    });
    PTLibraryBackupController backup(PTLibraryController::currentLibrary());
    EXPECT_TRUE(backup.backupBlockingThreadWithDestination(copy));

    EXPECT_TRUE(tidied);
    EXPECT_FALSE(copyStartedFirst);
    QStringList copied = filesInSets(copy);
    for (QString& file : copied)
        file = QDir(copy).relativeFilePath(file);
    EXPECT_EQ(copied, QStringList{QDir(libraryPath()).relativeFilePath(kept)});
}

// A quit asked while the launch tidies what a killed removal left waits for the tidying, as it would have waited for
// the removal: no file the journal names is left for yet another launch.
TEST_F(InterruptedRemoval, AQuitWaitsForTheLaunchsTidying)
{
    const QStringList files = leaveAKilledRemoval().second;
    openLibrary();
    bool tidied = false;
    PTInterruptedRemovals::tidy([&] { tidied = true; });
    EXPECT_TRUE(PTQuitHold::isHeld());
    bool quit = false;
    QStringList left;
    PTQuitHold::afterWork([&] {
        quit = true;
        for (const QString& file : files)
            if (QFileInfo::exists(file))
                left << file;
    });
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return quit && tidied; }));
    EXPECT_EQ(left.size(), 0);
    EXPECT_FALSE(PTQuitHold::isHeld());
}

// A delete of icons chosen in a set (all of them, as Ctrl+A chooses them), killed at any point after it began, is
// finished at the next launch as a set's delete is: none of the chosen icons comes back, the launch says how many
// went, and the set stays.
TEST_F(InterruptedRemoval, AKilledDeleteOfChosenIconsIsFinishedAtTheNextLaunch)
{
    struct Case {
        const char* point;
        const char* sliceMs;
        // Whether the store may still hold some of the icons after the kill, and must hold them all.
        bool someLeft;
        bool allLeft;
    };
    const Case cases[] = {
        {"deleted:1", "", true, true},
        {"storing:1", "", true, true},
        {"stored:200", "0", true, false},
        {"after:100", "0", true, false},
        {"removing", "0", false, false},
        {"never", "", false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.point) + " in slices of " + test.sliceMs);
        const QString set = QStringLiteral("Chosen %1 %2").arg(test.point, test.sliceMs);
        fill(set, nullptr, OuterItems);
        saveAndWait();
        closeLibrary();
        removeInChild("icons of " + set, test.point, test.sliceMs);
        openLibrary();
        const qint64 stored = storedItemsOf(set);
        if (test.allLeft) {
            EXPECT_EQ(stored, OuterItems);
        } else if (!test.someLeft) {
            EXPECT_LT(stored, OuterItems);
        }
        if (test.someLeft && !test.allLeft) {
            EXPECT_GT(stored, 0) << "the kill came after the last save";
        }
        closeLibrary();

        relaunch();
        EXPECT_EQ(storedItemsOf(set), 0);
        const QString store = PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath();
        EXPECT_EQ(queryStore(store, QStringLiteral("SELECT count(*) FROM PTCollection WHERE name = '%1'").arg(set)), "1");
        const auto [missing, unnamed] = missingAndUnnamed();
        EXPECT_EQ(missing, QStringList());
        EXPECT_EQ(unnamed, QStringList());
        EXPECT_EQ(PTRemovalJournal::journalsIn(libraryPath()), QStringList());
        const QStringList told = stored == 0 ? QStringList()
                                             : QStringList{PTInterruptedRemovals::FinishedTitle + " | "
                                                           + PTInterruptedRemovals::FinishedMessage.arg(
                                                               QStringLiteral("%1 icons").arg(stored))};
        EXPECT_EQ(shell->notices, told);
        shell->notices.clear();
    }
}

// A launch that cannot store its finish of a removal (here the store refuses the deletes) says what stayed, and it
// stays: the journal no longer names it, and a later launch takes out nothing of it, an icon the user added since
// included. Where the journal cannot be changed either (its folder is read-only), the launch says instead that a later
// launch finishes the removal, and the later launch does.
TEST_F(InterruptedRemoval, ALaunchThatCannotStoreItsFinishKeepsItsWord)
{
    struct Case {
        const char* name;
        // The delete of the set's icons chosen in the grid, rather than of the set.
        bool chosenIcons;
        bool journalReadOnly;
    };
    const Case cases[] = {
        {"a set", false, false},
        {"chosen icons", true, false},
        {"a set with a read-only journal", false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PTCollection* set = makeSet(test.name);
        for (int i = 0; i < 3; ++i)
            makeItem(set, QStringLiteral("%1 %2").arg(test.name).arg(i), QStringLiteral("icon-%1.svg").arg(i));
        saveAndWait();
        QStringList icons;
        for (PTItem* item : set->items())
            icons << item->objectID().uriString();
        // As a delete killed before its first save leaves the library.
        PTRemovalJournal().recordWhole(test.chosenIcons ? icons : QStringList(),
                                       test.chosenIcons ? QStringList() : QStringList{set->formattedDirectory()}, {});
        const QString store = PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath();
        const QString identifier = set->identifier();
        closeLibrary();
        queryStore(store, "CREATE TRIGGER refuse BEFORE DELETE ON PTItem BEGIN SELECT RAISE(ABORT, 'refused'); END");
        std::optional<pt::test::ScratchMount> readOnly;
        if (test.journalReadOnly) {
            readOnly.emplace(pt::test::ScratchMount::readOnly(QDir(libraryPath()).filePath(PTRemovalJournal::FolderName)));
            if (!readOnly->ok()) {
                queryStore(store, "DROP TRIGGER refuse");
                GTEST_SKIP() << readOnly->error().toStdString();
            }
        }
        relaunch();
        const QString what = test.chosenIcons ? QStringLiteral("3 icons") : QStringLiteral("1 set with 3 icons");
        EXPECT_EQ(shell->notices, QStringList{PTInterruptedRemovals::NotFinishedTitle + " | "
                                              + (test.journalReadOnly ? PTInterruptedRemovals::PostponedMessage
                                                                      : PTInterruptedRemovals::NotFinishedMessage)
                                                    .arg(what)});
        shell->notices.clear();
        EXPECT_EQ(storedItemsOf(test.name), 3);
        EXPECT_EQ(missingAndUnnamed().first, QStringList()) << "an icon that stays lost its file";
        closeLibrary();
        readOnly.reset();
        queryStore(store, "DROP TRIGGER refuse");

        // The user goes on with what was said to stay.
        openLibrary();
        PTCollection* stayed = PTCollection::withIdentifier(context(), identifier);
        if (!test.journalReadOnly) {
            ASSERT_NE(stayed, nullptr);
            makeItem(stayed, QStringLiteral("%1 added").arg(test.name), QStringLiteral("added.svg"));
            saveAndWait();
        }
        closeLibrary();
        relaunch();
        if (test.journalReadOnly) {
            EXPECT_EQ(storedItemsOf(test.name), 0);
            EXPECT_EQ(shell->notices, QStringList{PTInterruptedRemovals::FinishedTitle + " | "
                                                  + PTInterruptedRemovals::FinishedMessage.arg(what)});
        } else {
            EXPECT_EQ(storedItemsOf(test.name), 4);
            EXPECT_EQ(shell->notices, QStringList());
        }
        shell->notices.clear();
        const auto [missing, unnamed] = missingAndUnnamed();
        EXPECT_EQ(missing, QStringList());
        EXPECT_EQ(unnamed, QStringList());
        EXPECT_EQ(PTRemovalJournal::journalsIn(libraryPath()), QStringList());
    }
}

// A change of items' files on a real library: whatever a failed save, a later save or a kill makes of it, the item
// the store names keeps its file; and the files a save stopped naming go however long the disk makes each wait.
#include "DiskWaits.h"
#include "LibraryTestSupport.h"
#include "StoreTestSupport.h"

#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "library/controllers/PTStoredFileMove.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTInterruptedRemovals.h"

#include <QDir>
#include <QFileInfo>

using pt::test::queryStore;
using pt::test::runMainQueueUntil;

class StoredFileMoveTest : public pt::test::LibraryTest {};

// The write of a renamed item's file fails and keeps its change; a save queued behind it may store the change
// after all. Then the process dies (nothing saves the restored name), and the next launch tidies: the file the
// store names is there, and the other is gone.
TEST_F(StoredFileMoveTest, AFailedSaveNeverRemovesAFileTheStoreMayName)
{
    struct Case {
        const char* name;
        bool queuedSaveStores;
    };
    for (const Case& c : {Case{"the failed save alone", false}, Case{"a save queued behind it", true}}) {
        SCOPED_TRACE(c.name);
        PTCollection* set = makeSet(QStringLiteral("Set %1").arg(c.name));
        PTItem* item = makeItem(set, "Icon", "old.svg");
        saveAndWait();
        const QString store = PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath();
        const QString pk = QString::number(item->objectID().primaryKey());
        const QString oldFile = item->fileURL().toLocalFile();
        const QString newFile = QDir(set->formattedDirectory()).filePath("new.svg");
        queryStore(store, "CREATE TRIGGER refuse BEFORE UPDATE ON PTItem WHEN OLD.pk = " + pk
                              + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        saveFailuresExpected = true;

        // The inspector's rename.
        PTStoredFileMove move;
        const PTStoredFileMove::Restore restore = PTStoredFileMove::fileValues(item);
        ASSERT_TRUE(PTStoredFileMove::placeInto(oldFile, set->formattedDirectory(), "new.svg",
                                                PTStoredFileMove::Placement::Link));
        item->setNewFileName("new.svg");
        move.replaceOnceStored(item, oldFile, restore);
        std::optional<bool> stored;
        move.save([&](bool done) { stored = done; });
        bool queuedSaved = true;
        if (c.queuedSaveStores) {
            // Queued on the writer after the failing write and before the next save's: the next write succeeds.
            context().perform([store] {
                PTPrivateManagedObjectContext()->perform([store] { queryStore(store, "DROP TRIGGER refuse"); });
            });
            queuedSaved = false;
            PTSaveManagedObjectContextWithCompletion([&](const pt::Error&) { queuedSaved = true; });
        }
        ASSERT_TRUE(runMainQueueUntil([&] { return stored.has_value() && queuedSaved; }));
        EXPECT_EQ(stored, false);
        EXPECT_EQ(item->newFileName(), "old.svg");
        const QString named = queryStore(store, "SELECT newFileName FROM PTItem WHERE pk = " + pk);
        EXPECT_EQ(named, c.queuedSaveStores ? "new.svg" : "old.svg");
        if (!c.queuedSaveStores)
            queryStore(store, "DROP TRIGGER refuse");
        saveFailuresExpected = false;
        saveErrors.clear();

        // Killed: the restored name is never saved.
        closeLibrary();
        openLibrary();
        bool tidied = false;
        PTInterruptedRemovals::tidy([&] { tidied = true; });
        ASSERT_TRUE(runMainQueueUntil([&] { return tidied; }));
        const QString namedFile = QDir(QFileInfo(oldFile).path()).filePath(named);
        EXPECT_TRUE(QFileInfo::exists(namedFile)) << namedFile.toStdString();
        EXPECT_FALSE(QFileInfo::exists(named == "old.svg" ? newFile : oldFile));
    }
}

// A disk that makes each file's removal wait (one that discards a file's blocks as it goes) holds up one file of a
// save's removals, not all of them behind it: while the first waits, others go. Every file goes, and the change is
// stored.
TEST_F(StoredFileMoveTest, TheFilesOfASaveGoWhileTheDiskHoldsOneOfThem)
{
    PTCollection* set = makeSet("Slow Disk");
    QStringList files;
    QVector<PTItem*> items;
    for (int i = 0; i < 100; ++i) {
        items << makeItem(set, QStringLiteral("Icon %1").arg(i), QStringLiteral("icon-%1.svg").arg(i));
        files << items.last()->fileURL().toLocalFile();
    }
    saveAndWait();
    // Bounds a removal that meets no other: the files then go one after another, as they did.
    pt::test::DiskWaits disk(set->formattedDirectory(), pt::test::HangMs);

    PTStoredFileMove move;
    for (PTItem* item : items) {
        move.removeOnceStored(item->fileURL().toLocalFile());
        item->setCollection(nullptr);
        context().deleteObject(item);
    }
    std::optional<bool> stored;
    move.save([&](bool done) { stored = done; });
    ASSERT_TRUE(runMainQueueUntil([&] { return stored.has_value(); }));

    EXPECT_EQ(stored, true);
    EXPECT_TRUE(disk.overlapped());
    for (const QString& file : files)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_FALSE(move.keptFiles());
}

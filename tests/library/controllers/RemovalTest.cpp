// Removing sets, items and mixed selections with their files, on a real library.
#include "LibraryShellTestSupport.h"
#include "StoreTestSupport.h"

#include "TestSupport.h"
#include "library/controllers/PTCollectionController.h"
#include "library/entities/PTGroup.h"
#include "library/controllers/PTGroupController.h"
#include "library/controllers/PTIconRemover.h"
#include "library/controllers/PTIconRemover2.h"
#include "library/PTLibraryController.h"
#include "library/entities/PTLicence.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTRemovalJournal.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/DispatchQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

using pt::store::ManagedObject;
using pt::store::ObjectContext;
using pt::store::ObjectID;
using pt::test::queryStore;

namespace {

class RemovalTest : public pt::test::LibraryShellTest {
protected:

    static QString store() { return PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath(); }
    static QString fileOf(PTItem* item) { return item->fileURL().toLocalFile(); }
    static QStringList filesOf(const QVector<PTItem*>& items)
    {
        QStringList files;
        for (PTItem* item : items)
            files << fileOf(item);
        return files;
    }
    static QStringList existing(const QStringList& paths)
    {
        QStringList found;
        for (const QString& path : paths) {
            if (QFileInfo::exists(path))
                found << path;
        }
        return found;
    }
    PTCollection* setIn(const QString& name, PTGroup* group)
    {
        PTCollection* set = sets.createCollectionWithName(name, nullptr);
        set->setGroup(group);
        groups.purge();
        return set;
    }
    QVector<PTItem*> fill(PTCollection* set, int count, PTLicence* licence = nullptr)
    {
        QVector<PTItem*> items;
        for (int i = 0; i < count; ++i) {
            items << makeItem(set, QStringLiteral("%1 %2").arg(set->name()).arg(i),
                              QStringLiteral("%1-%2.svg").arg(set->name().toLower()).arg(i));
            items.last()->setLicence(licence);
        }
        return items;
    }
    // Runs a remover of the objects to its end.
    void removeAndWait(const PTIconRemover2::Objects& objects, PTIconRemover2::ProgressHandler progress = {},
                       int sliceMs = PTIconRemover2::SliceMs)
    {
        bool done = false;
        std::shared_ptr<PTIconRemover2> remover = PTIconRemover2::create(objects);
        remover->setSliceMs(sliceMs);
        remover->setProgressHandler(std::move(progress));
        remover->setCompletionHandler([&] { done = true; });
        remover->process();
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
    }

    // An item made in a worker context, its file put into the set's folder and its save merged into the main
    // context, as an import does.
    void importIntoSet(const ObjectID& setID)
    {
        ObjectContext worker(ObjectContext::Kind::Confinement, context().sharedCoordinator());
        PTCollection* set = PTCollection::from(worker.existingObjectWithID(setID));
        PTItem* item = PTItem::insert(worker);
        item->setName("Imported");
        item->setNewFileName("imported.svg");
        item->setCollection(set);
        EXPECT_TRUE(QFile::copy(pt::test::themeIcon(), set->formattedDirectory() + "/imported.svg"));
        auto token = worker.onDidSave([&](const pt::store::DidSave& saved) { context().mergeChanges(saved); });
        EXPECT_TRUE(worker.save());
    }

    PTCollectionController& sets = PTCollectionController::sharedController();
    PTGroupController& groups = PTGroupController::sharedController();
};

// Reposts itself on the main queue and runs the probe once per turn of the event loop until stopped.
class EveryTurn {
public:
    explicit EveryTurn(std::function<void()> probe) : state_(std::make_shared<State>(std::move(probe))) { post(state_); }
    ~EveryTurn() { state_->running = false; }

private:
    struct State {
        explicit State(std::function<void()> probe) : probe(std::move(probe)) {}
        std::function<void()> probe;
        bool running = true;
    };
    static void post(const std::shared_ptr<State>& state)
    {
        pt::DispatchQueue::main().async([state] {
            if (!state->running)
                return;
            state->probe();
            post(state);
        });
    }
    std::shared_ptr<State> state_;
};

// What a save or a merge must never meet: a live object that points at a deleted one, or an item of no set.
QStringList danglingLinks(ObjectContext& context)
{
    QStringList found;
    const auto gone = [](ManagedObject* object) { return object && object->isDeleted(); };
    for (ManagedObject* object : context.registeredObjects()) {
        if (object->isDeleted())
            continue;
        if (PTItem* item = PTItem::from(object)) {
            if (!item->collection() || gone(item->collection()) || gone(item->licence()))
                found << "item " + item->name();
        } else if (PTCollection* set = PTCollection::from(object)) {
            if (gone(set->group()) || gone(set->licence()))
                found << "set " + set->name();
            for (PTItem* item : set->items()) {
                if (gone(item))
                    found << "items of " + set->name();
            }
        } else if (PTGroup* group = PTGroup::from(object)) {
            if (gone(group->group()))
                found << "group " + group->name();
        } else if (PTLicence* licence = PTLicence::from(object)) {
            for (PTItem* item : licence->items()) {
                if (gone(item))
                    found << "licence items";
            }
        }
    }
    return found;
}

} // namespace

TEST_F(RemovalTest, ASetGoesInWholeBatchesThenTheSetThenItsFiles)
{
    PTCollection* set = sets.createCollectionWithName("Big", nullptr);
    PTLicence* licence = PTLicence::insert(context());
    set->setLicence(licence);
    const QStringList files = filesOf(fill(set, 250, licence));
    PTCollection* keep = sets.createCollectionWithName("Keep", nullptr);
    PTItem* kept = makeItem(keep, "Kept", "kept.svg");
    saveAndWait();
    const QString folder = set->formattedDirectory();
    const ObjectID setID = set->objectID();

    // A batch deletes its items in one turn of the main queue: between turns only whole batches are missing. No
    // file goes before the store stops naming it, whatever a save in between stores.
    QSet<qsizetype> counts;
    bool filesWentEarly = false;
    EveryTurn probe([&] {
        if (auto* live = PTCollection::from(context().registeredObject(setID)); live && !live->isDeleted()) {
            counts.insert(live->items().size());
            filesWentEarly |= existing(files).size() != files.size() || !QFileInfo::exists(folder);
        }
        PTSaveManagedObjectContext();
    });
    int finalSteps = 0;
    bool done = false;
    PTIconRemover::create()->removeCollection(
        set,
        [&] {
            ++finalSteps;
            auto* live = PTCollection::from(context().existingObjectWithID(setID));
            ASSERT_TRUE(live);
            EXPECT_TRUE(live->items().isEmpty());
            EXPECT_EQ(existing(files), files);
        },
        [&] { done = true; });
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));

    EXPECT_EQ(finalSteps, 1);
    EXPECT_FALSE(filesWentEarly);
    EXPECT_GT(counts.size(), 1);
    for (qsizetype count : counts)
        EXPECT_TRUE(count % 50 == 0 && count <= 250) << count;
    EXPECT_TRUE(set->isDeleted());
    EXPECT_TRUE(existing(files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(queryStore(store(), "SELECT group_concat(name) FROM PTItem"), "Kept");
    EXPECT_EQ(queryStore(store(), "SELECT group_concat(name) FROM PTCollection WHERE type IS NOT 1"), "Keep");
    EXPECT_TRUE(licence->items().isEmpty());
    EXPECT_TRUE(licence->collections().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(fileOf(kept)));
    EXPECT_EQ(PTRemovalJournal::journalsIn(libraryPath()), QStringList());
}

// Items unread (thousands, after a launch), handed over themselves as the grid chooses them or in their set as the
// sets list does, are read a fetch at a time as the removal reaches them, never all before it starts: no turn of the
// main queue (where the sheet shows and a quit typed meanwhile is read) finds more of them read and not yet taken
// out than one fetch's worth. Every one of them goes.
TEST_F(RemovalTest, UnreadItemsAreReadAFetchAtATime)
{
    for (const bool chooseTheSet : {false, true}) {
        SCOPED_TRACE(chooseTheSet ? "the set chosen" : "the items chosen");
        PTCollection* set = sets.createCollectionWithName(chooseTheSet ? "Whole" : "Many", nullptr);
        const QVector<PTItem*> items = fill(set, 3 * int(PTIconRemover2::ItemsPerFetch));
        saveAndWait();
        const ObjectID setID = set->objectID();
        QVector<ObjectID> ids;
        for (PTItem* item : items) {
            ids << item->objectID();
            context().refresh(item, false);
        }
        // As after a launch: the set has not listed its items yet.
        context().refresh(set, false);
        qsizetype most = 0;
        EveryTurn probe([&] {
            const auto read = std::count_if(ids.begin(), ids.end(), [&](const ObjectID& id) {
                const ManagedObject* object = context().registeredObject(id);
                return object && !object->isFault() && !object->isDeleted();
            });
            most = std::max<qsizetype>(most, read);
        });
        removeAndWait(chooseTheSet ? PTIconRemover2::Objects{set} : PTIconRemover2::Objects(items.begin(), items.end()),
                      {}, 0);
        EXPECT_LE(most, PTIconRemover2::ItemsPerFetch);
        EXPECT_EQ(context().existingObjectWithID(setID) == nullptr, chooseTheSet);
        EXPECT_EQ(queryStore(store(), "SELECT count(*) FROM PTItem"), "0");
    }
}

TEST_F(RemovalTest, AnItemThatJoinsTheSetWhileItGoesGoesToo)
{
    PTCollection* set = sets.createCollectionWithName("Set", nullptr);
    fill(set, 120);
    saveAndWait();
    bool done = false;
    PTIconRemover::create()->removeCollection(set, {}, [&] { done = true; });
    importIntoSet(set->objectID());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
    EXPECT_EQ(danglingLinks(context()), QStringList());
    EXPECT_EQ(queryStore(store(), "SELECT count(*) FROM PTItem"), "0");
}

TEST_F(RemovalTest, AnEmptySetEndsAtOnce)
{
    PTCollection* empty = sets.createCollectionWithName("Empty", nullptr);
    saveAndWait();
    const QString folder = empty->formattedDirectory();
    bool before = false;
    bool done = false;
    PTIconRemover::create()->removeCollection(empty, [&] { before = true; }, [&] { done = true; });
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
    EXPECT_TRUE(before);
    EXPECT_TRUE(empty->isDeleted());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(queryStore(store(), "SELECT count(*) FROM PTCollection WHERE type IS NOT 1"), "0");
}

// A quit asked while a removal runs waits for it: each remover holds the quit until its completion has run.
TEST_F(RemovalTest, ARemovalHoldsTheQuitUntilItHasEnded)
{
    const struct {
        const char* remover;
        std::function<void(PTCollection* set, std::function<void()> during, std::function<void()> done)> remove;
    } cases[] = {
        {"set remover",
         [](PTCollection* set, std::function<void()> during, std::function<void()> done) {
             PTIconRemover::create()->removeCollection(set, during, done);
         }},
        {"selection remover",
         [](PTCollection* set, std::function<void()> during, std::function<void()> done) {
             std::shared_ptr<PTIconRemover2> remover = PTIconRemover2::create({set});
             remover->setProgressHandler([during](double) { during(); });
             remover->setCompletionHandler(done);
             remover->process();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remover);
        PTCollection* set = sets.createCollectionWithName("Going", nullptr);
        fill(set, 3);
        saveAndWait();
        int heldDuring = 0;
        int heldAtTheEnd = 0;
        bool done = false;
        c.remove(set, [&] { heldDuring = shell->holds; }, [&] {
            heldAtTheEnd = shell->holds;
            done = true;
        });
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
        EXPECT_EQ(heldDuring, 1);
        EXPECT_EQ(heldAtTheEnd, 1) << "the quit goes on before the completion ran";
        EXPECT_EQ(shell->holds, 0);
    }
}

// Neither remover may take an item's missing or unusable file name for its set's folder, and a file that is
// already gone does not keep its item alive.
TEST_F(RemovalTest, ItemsWithoutAUsableFileStillGoAndNeverTakeTheFolder)
{
    using Remove = std::function<void(const QVector<PTItem*>&)>;
    const std::vector<std::pair<const char*, Remove>> removers{
        {"batch",
         [&](const QVector<PTItem*>& items) {
             QVector<ObjectID> ids;
             for (PTItem* item : items)
                 ids << item->objectID();
             bool done = false;
             PTIconRemover::create()->removeIconsWithObjectIDs(ids, [&] { done = true; });
             ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
             saveAndWait();
         }},
        {"selection",
         [&](const QVector<PTItem*>& items) { removeAndWait(PTIconRemover2::Objects(items.begin(), items.end())); }},
    };
    for (const auto& [name, remove] : removers) {
        SCOPED_TRACE(name);
        PTCollection* set = sets.createCollectionWithName(name, nullptr);
        PTItem* kept = makeItem(set, "Kept", "kept.svg");
        QVector<PTItem*> doomed;
        for (const QString& fileName : {QString(), QStringLiteral(".."), QStringLiteral(".")}) {
            PTItem* item = PTItem::insert(context());
            item->setName("No file");
            item->setNewFileName(fileName);
            item->setCollection(set);
            doomed << item;
        }
        doomed << makeItem(set, "Gone", "gone.svg");
        ASSERT_TRUE(QFile::remove(fileOf(doomed.last())));
        saveAndWait();

        remove(doomed);
        EXPECT_TRUE(QFileInfo::exists(fileOf(kept)));
        EXPECT_EQ(set->items(), QVector<PTItem*>{kept});
        EXPECT_EQ(queryStore(store(), "SELECT count(*) FROM PTItem WHERE name != 'Kept'"), "0");
        EXPECT_TRUE(shell->notices.filter(PTStoredFileMove::KeptTitle).isEmpty()) << "a missing file was kept";
    }
}

TEST_F(RemovalTest, AMixedSelectionRemovesAllButTheMiscellaneousSet)
{
    PTCollection* misc = sets.miscCollection();
    PTItem* miscItem = makeItem(misc, "Misc item", "misc.svg");
    PTGroup* outer = groups.createGroupWithName("Outer", nullptr);
    PTGroup* inner = groups.createGroupWithName("Inner", outer);
    PTGroup* innermost = groups.createGroupWithName("Innermost", inner);
    PTLicence* licence = PTLicence::insert(context());
    PTCollection* first = setIn("First", outer);
    PTCollection* second = setIn("Second", inner);
    PTCollection* third = setIn("Third", innermost);
    second->setLicence(licence);
    QStringList goneFiles = filesOf(fill(first, 3)) + filesOf(fill(second, 4, licence)) + filesOf(fill(third, 2));
    const QStringList goneFolders{first->formattedDirectory(), second->formattedDirectory(),
                                  third->formattedDirectory()};
    PTCollection* keep = sets.createCollectionWithName("Keep", nullptr);
    PTItem* loose = makeItem(keep, "Loose", "loose.svg");
    PTItem* kept = makeItem(keep, "Kept", "kept.svg");
    // Chosen too, beside the loose icon: one of a file of the kept one's name in another set folder (set folders'
    // names are all of one length). Its removal takes it from its own folder, never from the loose icon's.
    PTItem* namesake = makeItem(third, "Namesake", "kept.svg");
    goneFiles << fileOf(loose) << fileOf(namesake);
    saveAndWait();
    const PTIconRemover2::Objects selection{misc, outer, loose, namesake};

    // Cancelled: nothing happens.
    confirmation->answer = {false, true};
    EXPECT_FALSE(PTIconRemover2::defaultRemovalForItems(selection, {}, {}));
    EXPECT_EQ(confirmation->asked, QStringList{"Are you sure?|Are you sure you wish to remove the selected items?"});
    EXPECT_TRUE(shell->sheets.isEmpty());
    EXPECT_EQ(existing(goneFiles), goneFiles);

    confirmation->answer = {true, false};
    bool sheetBeforeRemoval = false;
    bool done = false;
    ASSERT_TRUE(PTIconRemover2::defaultRemovalForItems(
        selection, [&] { sheetBeforeRemoval = shell->sheets.size() == 1 && !loose->isDeleted(); },
        [&] { done = true; }));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
    EXPECT_TRUE(sheetBeforeRemoval);
    ASSERT_EQ(shell->sheets.size(), 1);
    EXPECT_EQ(shell->sheets.front()->titles, (QStringList{"Removing Selected Items...", "Items Removed Successfully"}));
    EXPECT_TRUE(shell->sheets.front()->sessionEnded);
    // The bar showed the removal to its end.
    EXPECT_EQ(shell->sheets.front()->progress, 1000);
    EXPECT_EQ(shell->sheets.front()->progressMaximum, 1000);
    EXPECT_EQ(shell->notices, QStringList{"Items Removed | Your items were successfully removed."});

    EXPECT_TRUE(existing(goneFiles).isEmpty());
    EXPECT_TRUE(existing(goneFolders).isEmpty());
    EXPECT_EQ(existing({fileOf(miscItem), fileOf(kept)}).size(), 2);
    EXPECT_EQ(queryStore(store(), "SELECT group_concat(name) FROM (SELECT name FROM PTItem ORDER BY name)"),
              "Kept,Misc item");
    EXPECT_EQ(queryStore(store(), "SELECT group_concat(name) FROM (SELECT name FROM PTCollection ORDER BY name)"),
              "Keep,Miscellaneous");
    EXPECT_EQ(queryStore(store(), "SELECT count(*) FROM PTGroup"), "0");
    EXPECT_TRUE(licence->items().isEmpty());
    EXPECT_TRUE(licence->collections().isEmpty());
    EXPECT_EQ(groups.objectsForGroup(nullptr), PTGroupController::Children{keep});
    EXPECT_EQ(sets.collections(), QVector<PTCollection*>{keep});

    // With "do not ask again" stored, the sheet opens without a question.
    pt::Defaults::standard().set(PTCollectionController::DeleteSuppressionKey, true);
    done = false;
    ASSERT_TRUE(PTIconRemover2::defaultRemovalForItems({keep}, {}, [&] { done = true; }));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
    EXPECT_EQ(confirmation->asked.size(), 2);
    EXPECT_EQ(shell->sheets.size(), 2);
    EXPECT_TRUE(keep->isDeleted());
}

// The share reported, here after slices of one object each, counts a step for each object removed and for each
// file removed from the disk: the chosen items, each set's other items and the set, each group and the groups below
// it, and the items' files and the sets' folders; the Miscellaneous set, which stays, is not counted. It never runs
// ahead of the files, whose removal takes longest, and is 1 once they are all gone.
TEST_F(RemovalTest, ProgressCountsEachObjectAndEachFileToOne)
{
    PTGroup* outer = groups.createGroupWithName("Outer", nullptr);
    PTGroup* inner = groups.createGroupWithName("Inner", outer);
    PTCollection* firstSet = setIn("First", outer);
    PTCollection* secondSet = setIn("Second", inner);
    const QVector<PTItem*> first = fill(firstSet, 3);
    const QVector<PTItem*> second = fill(secondSet, 2);
    const QVector<PTItem*> loose = fill(sets.createCollectionWithName("Keep", nullptr), 3);
    saveAndWait();
    const QStringList files = filesOf(first + second + loose.mid(0, 2))
        << firstSet->formattedDirectory() << secondSet->formattedDirectory();

    // 3 chosen items, First's 2 others and First, Second's 2 and Second, then Outer and Inner; 7 files, 2 folders.
    constexpr int Steps = 11 + 9;
    std::vector<double> fractions;
    removeAndWait({loose[0], sets.miscCollection(), outer, first[0], loose[1]}, [&](double fraction) {
        fractions.push_back(fraction);
        const auto gone = files.size() - existing(files).size();
        EXPECT_LE(fraction * Steps, 11 + gone + 1e-9) << "with " << gone << " files gone";
        EXPECT_NEAR(fraction * Steps, std::round(fraction * Steps), 1e-9);
    }, 0);

    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0);
    EXPECT_TRUE(existing(files).isEmpty());
    EXPECT_EQ(queryStore(store(), "SELECT group_concat(name) FROM PTItem"), "Keep 2");
}

// In slices of their usual length, a thousand items are reported far fewer times than there are items and files,
// rising to 1 no sooner than their files have gone.
TEST_F(RemovalTest, ProgressIsReportedOncePerSlice)
{
    PTCollection* set = sets.createCollectionWithName("Large", nullptr);
    const QStringList files = filesOf(fill(set, 1000));
    saveAndWait();
    const QString folder = set->formattedDirectory();

    std::vector<double> fractions;
    removeAndWait({set}, [&](double fraction) {
        fractions.push_back(fraction);
        // 1001 objects, 1000 files and the folder.
        const auto gone = files.size() - existing(files).size() + (QFileInfo::exists(folder) ? 0 : 1);
        EXPECT_LE(fraction * 2002, 1001 + gone + 1e-9) << "with " << gone << " files gone";
    });

    ASSERT_FALSE(fractions.empty());
    EXPECT_LT(fractions.size(), 500u);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// The remover lets the event loop run between slices, here of one object each. Whatever runs then - here a save path in every turn and a
// worker's save merged into the set being removed - must meet a whole graph, and the store must end whole.
TEST_F(RemovalTest, SavesAndMergesBetweenStepsNeverMeetAHalfDeletedGraph)
{
    PTGroup* outer = groups.createGroupWithName("Outer", nullptr);
    PTGroup* inner = groups.createGroupWithName("Inner", outer);
    PTLicence* licence = PTLicence::insert(context());
    PTCollection* first = setIn("First", outer);
    PTCollection* second = setIn("Second", inner);
    first->setLicence(licence);
    fill(first, 5, licence);
    fill(second, 5);
    PTCollection* keep = sets.createCollectionWithName("Keep", nullptr);
    const QVector<PTItem*> loose = fill(keep, 4);
    makeItem(keep, "Kept", "kept.svg");
    saveAndWait();
    const ObjectID secondID = second->objectID();
    const QString secondFolder = second->formattedDirectory();

    std::vector<double> fractions;
    QStringList dangling;
    int turns = 0;
    bool merged = false;
    EveryTurn probe([&] {
        ++turns;
        dangling += danglingLinks(context());
        PTSaveManagedObjectContext();
        auto* live = PTCollection::from(context().registeredObject(secondID));
        if (merged || !live || live->isDeleted() || live->items().size() == 5)
            return;
        merged = true;
        // An import lands in a set of the selection while the set's items are being removed.
        importIntoSet(secondID);
    });
    removeAndWait({loose[0], loose[1], outer, loose[2], loose[3]},
                  [&](double fraction) { fractions.push_back(fraction); }, 0);

    EXPECT_TRUE(merged);
    // The imported item was not counted: the share stays below 1 until the end, when all is stored and gone.
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);
    EXPECT_EQ(std::count(fractions.begin(), fractions.end(), 1.0), 1);
    EXPECT_GT(turns, 20);
    EXPECT_EQ(dangling, QStringList());
    EXPECT_FALSE(QFileInfo::exists(secondFolder));
    EXPECT_EQ(queryStore(store(), "SELECT group_concat(name) FROM PTItem"), "Kept");
    EXPECT_EQ(queryStore(store(), "SELECT count(*) FROM PTGroup"), "0");
    EXPECT_EQ(queryStore(store(), "SELECT count(*) FROM PTCollection WHERE grp IS NOT NULL OR licence IS NOT NULL"),
              "0");
}

namespace {

// The user's documents, as a package from elsewhere may name them: a folder beside the package.
class Documents {
public:
    explicit Documents(const QString& path) : dir_(path)
    {
        EXPECT_TRUE(dir_.mkpath("photos"));
        write("thesis.txt", "years of work");
        write("photos/holiday.jpg", "a summer");
    }
    QString path() const { return dir_.path(); }
    // Every file is there, whole.
    ::testing::AssertionResult intact() const
    {
        for (const auto& [name, size] : {std::pair{"thesis.txt", 13}, std::pair{"photos/holiday.jpg", 8}})
            if (QFile(dir_.filePath(name)).size() != size)
                return ::testing::AssertionFailure() << name << " is gone from " << path().toStdString();
        return ::testing::AssertionSuccess();
    }

private:
    void write(const char* name, const QByteArray& data)
    {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    QDir dir_;
};

// Puts a link to the target where the entry stood.
void replaceWithLink(const QString& entry, const QString& target)
{
    if (QFileInfo(entry).isDir())
        ASSERT_TRUE(QDir(entry).removeRecursively());
    else
        ASSERT_TRUE(QFile::remove(entry));
    ASSERT_TRUE(QFile::link(target, entry));
}

} // namespace

// A package from elsewhere (a copied folder, a shared drive) may hold a link where the library holds a set folder,
// an icon file or the sets folder, naming the user's documents. Whichever removal meets it takes the link away as
// a link, or leaves it; what it names stays whole.
TEST_F(RemovalTest, NoRemovalFollowsALinkOutOfThePackage)
{
    const QString beside = QFileInfo(libraryPath()).path();
    const QString setsFolder = QDir(libraryPath()).filePath(PTLibraryController::SetsFolderName);
    struct Outcome {
        QString documents;
        // The package's link, which goes; empty when it stays.
        QString link;
    };
    const auto waitForRemovals = [&] {
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return PTRemovalJournal::journalsIn(libraryPath()).isEmpty(); }));
    };
    const std::vector<std::pair<const char*, std::function<Outcome(const Documents&)>>> cases{
        {"set folder, Delete Set",
         [&](const Documents& documents) {
             PTCollection* set = sets.createCollectionWithName("Linked", nullptr);
             fill(set, 2);
             saveAndWait();
             const QString folder = set->formattedDirectory();
             replaceWithLink(folder, documents.path());
             bool done = false;
             PTIconRemover::create()->removeCollection(set, {}, [&] { done = true; });
             EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
             waitForRemovals();
             return Outcome{documents.path(), folder};
         }},
        {"set folder, Delete in the sets list",
         [&](const Documents& documents) {
             PTCollection* set = sets.createCollectionWithName("Linked", nullptr);
             saveAndWait();
             const QString folder = set->formattedDirectory();
             replaceWithLink(folder, documents.path());
             removeAndWait({set});
             waitForRemovals();
             return Outcome{documents.path(), folder};
         }},
        {"icon file linked to a folder",
         [&](const Documents& documents) {
             PTCollection* set = sets.createCollectionWithName("Icons", nullptr);
             PTItem* item = makeItem(set, "Linked", "linked.svg");
             saveAndWait();
             const QString file = fileOf(item);
             replaceWithLink(file, documents.path());
             removeAndWait({item});
             waitForRemovals();
             return Outcome{documents.path(), file};
         }},
        {"set folder, merged away",
         [&](const Documents& documents) {
             PTCollection* target = sets.createCollectionWithName("Target", nullptr);
             PTCollection* linked = sets.createCollectionWithName("Linked", nullptr);
             saveAndWait();
             const QString folder = linked->formattedDirectory();
             replaceWithLink(folder, documents.path());
             EXPECT_TRUE(sets.mergeCollections({target, linked}).isEmpty());
             waitForRemovals();
             return Outcome{documents.path(), folder};
         }},
        // A shared sets folder whose set folder is the user's own: nothing below the link is the package's.
        {"sets folder",
         [&](const Documents&) {
             PTCollection* set = sets.createCollectionWithName("Shared", nullptr);
             fill(set, 1);
             saveAndWait();
             const QString shared = QDir(beside).filePath("Shared");
             EXPECT_TRUE(QDir().rename(setsFolder, shared));
             EXPECT_TRUE(QFile::link(shared, setsFolder));
             const QString ownFolder = QDir(shared).filePath(QFileInfo(set->formattedDirectory()).fileName());
             const Documents own(ownFolder);
             removeAndWait({set});
             waitForRemovals();
             EXPECT_TRUE(own.intact());
             // Back to a sets folder of the package's own, for the cases that follow.
             EXPECT_TRUE(QFile::remove(setsFolder));
             EXPECT_TRUE(QDir().rename(shared, setsFolder));
             return Outcome{ownFolder, {}};
         }},
    };
    int round = 0;
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        const Documents documents(QDir(beside).filePath(QStringLiteral("Documents %1").arg(++round)));
        const Outcome outcome = run(documents);
        EXPECT_TRUE(documents.intact());
        if (!outcome.link.isEmpty()) {
            EXPECT_FALSE(QFileInfo(outcome.link).isSymLink()) << "the package's link stays";
        }
        EXPECT_EQ(queryStore(store(), "SELECT count(*) FROM PTCollection WHERE name IN ('Linked', 'Shared')"), "0");
    }
}

// A library whose sets folder was moved to another disk, a link in its place: nothing below the link is removed, and
// each removal says which files stayed and where they are, never that it went well.
TEST_F(RemovalTest, ALinkedSetsFolderKeepsTheFilesAndSaysWhere)
{
    PTCollection* set = sets.createCollectionWithName("Elsewhere", nullptr);
    const QVector<PTItem*> items = fill(set, 8);
    const QStringList files = filesOf(items);
    saveAndWait();
    const QString setsFolder = QDir(libraryPath()).filePath(PTLibraryController::SetsFolderName);
    const QString otherDisk = QDir(QFileInfo(libraryPath()).path()).filePath("Other Disk/Sets");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(otherDisk).path()));
    ASSERT_TRUE(QDir().rename(setsFolder, otherDisk));
    ASSERT_TRUE(QFile::link(otherDisk, setsFolder));
    const QString where = QFileInfo(QDir(otherDisk).filePath(QFileInfo(set->formattedDirectory()).fileName()))
                              .canonicalFilePath();
    const auto kept = [&](const QString& what, bool many) {
        return PTStoredFileMove::KeptTitle + " | "
               + (many ? PTStoredFileMove::KeptManyMessage : PTStoredFileMove::KeptMessage).arg(what, where);
    };

    removeAndWait({items[0]});
    EXPECT_EQ(shell->notices, QStringList{kept("a file", false)});
    removeAndWait({items[1], items[2], items[3], items[4]});
    EXPECT_EQ(shell->notices.mid(1), QStringList{kept("4 files", true)});
    EXPECT_EQ(queryStore(store(), "SELECT count(*) FROM PTItem"), "3");

    // Through the confirmed removal, whose sheet does not call it a success either.
    confirmation->answer = {true, false};
    bool done = false;
    ASSERT_TRUE(PTIconRemover2::defaultRemovalForItems({set}, {}, [&] { done = true; }));
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
    EXPECT_EQ(shell->notices.mid(2), QStringList{kept("3 files and a folder", true)});
    ASSERT_EQ(shell->sheets.size(), 1);
    EXPECT_EQ(shell->sheets.front()->titles, (QStringList{"Removing Selected Items...", "Items Removed"}));
    EXPECT_EQ(queryStore(store(), "SELECT count(*) FROM PTCollection WHERE name = 'Elsewhere'"), "0");
    EXPECT_EQ(existing(files), files);
    EXPECT_TRUE(QFileInfo(setsFolder).isSymLink());
}

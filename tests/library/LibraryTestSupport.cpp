/*
 * Sets up the shared fixture: each test's defaults go to a settings file in its temporary folder,
 * and a new library package is created there and made current. A store-stack host over the
 * package's store file is installed, together with the fake confirmation. The host fails the test
 * on any presented error, and on save errors unless saveFailuresExpected is set, in which case it
 * collects them in saveErrors. closeLibrary and openLibrary let a test drop and reopen the same
 * package with the same host. The remaining helpers insert sets, groups and items into the main
 * context, and look for files in removal journals.
 */
#include "LibraryTestSupport.h"

#include "TestSupport.h"
#include "library/ImportNaming.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTGroup.h"
#include "library/PTLibraryController.h"
#include "library/controllers/PTLicenceController.h"
#include "library/store/PTStoreFunctions.h"
#include "library/store/PTStoreStack.h"
#include "library/upkeep/PTRemovalJournal.h"
#include "platform/runtime/Defaults.h"

#include <QFile>

namespace pt::test {

namespace {

// Holds references to the fixture's flag and error list, so a test may set the flag at any time
// after SetUp; the host must not outlive the fixture that owns them.
class Host : public PTStoreStackHost {
public:
    Host(QString path, bool& failuresExpected, QVector<pt::Error>& failures)
        : path_(std::move(path)), failuresExpected_(failuresExpected), failures_(failures)
    {
    }
    QString storePath() const override { return path_; }
    // Presenting an error always fails the test, whatever saveFailuresExpected says.
    void presentError(const pt::Error& error) override { ADD_FAILURE() << error.toString().toStdString(); }
    void saveFailed(const pt::Error& error) override
    {
        if (failuresExpected_)
            failures_.append(error);
        else
            ADD_FAILURE() << error.toString().toStdString();
    }

private:
    QString path_;
    bool& failuresExpected_;
    QVector<pt::Error>& failures_;
};

} // namespace

void LibraryTest::SetUp()
{
    // Runs first, so whatever the library writes to the defaults while it is created and made
    // current lands in this test's settings file.
    pt::Defaults::useStorageFile(dir.filePath(QStringLiteral("settings.ini")));
    PTLibraryController::setCurrentLibrary(PTLibraryController::initWithCreatingLibraryAtPath(libraryPath()));
    // Made only after the library is current, because the store path is read from that library.
    host_ = std::make_shared<Host>(PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath(),
                                   saveFailuresExpected, saveErrors);
    PTStoreStack::setHost(host_);
    PTConfirmation::install(confirmation);
}

void LibraryTest::TearDown()
{
    // The fake confirmation is removed first; closeLibrary then clears the controllers, the host
    // and the library, in its own order.
    PTConfirmation::install(nullptr);
    closeLibrary();
}

void LibraryTest::closeLibrary()
{
    // The shared controllers are emptied before the store host and the current library are
    // cleared, so the next open, or the next test, starts with none of this library's objects in
    // them.
    PTLicenceController::sharedController().purge();
    PTCollectionController::sharedController().purge();
    PTGroupController::sharedController().purge();
    PTGroupController::sharedController().purgeRemovalOfCollections();
    PTStoreStack::setHost(nullptr);
    PTLibraryController::setCurrentLibrary(nullptr);
}

void LibraryTest::openLibrary()
{
    // Opens the existing package rather than creating one, and reinstalls the same host, so the
    // save-failure flag and the collected errors carry over.
    PTLibraryController::setCurrentLibrary(PTLibraryController::initWithLibraryPath(libraryPath()));
    PTStoreStack::setHost(host_);
}

QString LibraryTest::libraryPath() const
{
    return dir.filePath(QStringLiteral("Test.ptlibrary"));
}

store::ObjectContext& LibraryTest::context()
{
    return *PTMainManagedObjectContext();
}

void LibraryTest::saveAndWait()
{
    bool done = false;
    // The wait below pumps the main queue until the completion has set done; the error itself is
    // checked inside the completion.
    PTSaveManagedObjectContextWithCompletion([&](const pt::Error& error) {
        EXPECT_TRUE(error.isNull()) << error.toString().toStdString();
        done = true;
    });
    ASSERT_TRUE(runMainQueueUntil([&] { return done; }));
}

PTCollection* LibraryTest::makeSet(const QString& name)
{
    PTCollection* set = PTCollection::insert(context());
    set->setName(name);
    PTSetNewObjectDefaults(set);
    return set;
}

QVector<PTGroup*> LibraryTest::makeNestedGroups(int depth)
{
    QVector<PTGroup*> groups;
    for (int level = 0; level < depth; ++level) {
        PTGroup* group = PTGroup::insert(context());
        group->setName(QStringLiteral("Level %1").arg(level));
        // The first group gets no parent and each later one the group made before it: for depth 3,
        // Level 2 sits in Level 1, which sits in Level 0.
        group->setGroup(groups.isEmpty() ? nullptr : groups.back());
        groups.append(group);
    }
    return groups;
}

QVector<PTItem*> LibraryTest::makeSavedItems(const QVector<PTCollection*>& sets, int count)
{
    QVector<PTItem*> items;
    items.reserve(count);
    for (int n = 0; n < count; ++n) {
        PTItem* made = PTItem::insert(context());
        made->setName(QStringLiteral("Icon %1").arg(n));
        made->setNewFileName(QStringLiteral("icon-%1.svg").arg(n));
        // Items go to the sets in turn by index modulo the set count: with two sets and five
        // items, the first set gets items 0, 2 and 4 and the second gets 1 and 3.
        made->setCollection(sets[n % sets.size()]);
        items << made;
    }
    // A single save for all the items, after every one is inserted.
    saveAndWait();
    return items;
}

PTItem* LibraryTest::makeItem(PTCollection* set, const QString& name, const QString& fileName, const QString& source)
{
    PTItem* item = PTItem::insert(context());
    item->setName(name);
    item->setNewFileName(fileName);
    item->setType(PTItem::SVG);
    item->setCollection(set);
    // The copy goes to the item's own file URL, read after its file name and set have been given.
    const QString target = item->fileURL().toLocalFile();
    EXPECT_TRUE(QFile::copy(source.isEmpty() ? themeIcon() : source, target)) << target.toStdString();
    // Owner read and write only, whatever the source allowed, so a test can rewrite or remove the
    // copy.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return item;
}

bool journaledForRemoval(const QString& file)
{
    const QString library = PTLibraryController::currentLibrary()->path();
    // Looks through every journal of the current library; one that cannot be read is passed over.
    for (const QString& journal : PTRemovalJournal::journalsIn(library)) {
        const std::optional<PTRemovalJournal::Entries> entries = PTRemovalJournal::read(journal, library);
        if (entries && entries->files.contains(file))
            return true;
    }
    return false;
}

QString themeIcon(const QString& name)
{
    // Depends on the icon theme being installed at this path; nothing here checks for it.
    return QStringLiteral("/usr/share/icons/Papirus/24x24/actions/%1.svg").arg(name);
}

NotificationRecorder::NotificationRecorder(const QStringList& names) : names(names)
{
    for (const QString& name : names) {
        // One observer per name with no sender filter; each matching notification is appended to
        // posted in the order it arrives.
        tokens_.push_back(NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [this](const Notification& notification) { posted.append(notification); }));
    }
}

QStringList NotificationRecorder::postedNames() const
{
    QStringList result;
    for (const Notification& notification : posted)
        result << notification.name;
    return result;
}

} // namespace pt::test

/*
 * Tests that PTNewImportTarget::make stores a new set, group, or group holding a set before the
 * main context sees it, placing it last at the top level, and that on a full disk it returns the
 * store's error and leaves the main context untouched. makeAndWait turns the callback-based make
 * into a blocking call by running the main queue until the answer arrives. setNames gives the
 * sorted set names, so contents can be compared before and after.
 */
#include "ImportTestSupport.h"

#include "ScratchMount.h"
#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "platform/store/StoreError.h"
#include "transfer/import/PTNewImportTarget.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>

using namespace pt::test;

namespace {

// Sorting keeps the comparison free of fetch order; a failed fetch gives an empty list through
// valueOr.
QStringList setNames(pt::store::ObjectContext& context)
{
    QStringList names;
    for (pt::store::ManagedObject* set : context.fetch({PTCollection::EntityName}).valueOr({}))
        names << PTCollection::from(set)->name();
    names.sort();
    return names;
}

} // namespace

class NewImportTarget : public ImportTest {
protected:
    pt::Result<PTNewImportTarget::Made> makeAndWait(const QString& name, bool group, bool set)
    {
        // make answers through a callback, so the optional records whether that callback has run
        // yet.
        std::optional<pt::Result<PTNewImportTarget::Made>> made;
        PTNewImportTarget::make(name, group, set, [&](const pt::Result<PTNewImportTarget::Made>& result) { made = result; });
        EXPECT_TRUE(runMainQueueUntil([&] { return made.has_value(); }));
        // If the queue gives up before an answer, the EXPECT above fails and a default pt::Error
        // comes back, so the caller's ASSERT on the result stops the test.
        return made.value_or(pt::Error());
    }
};

// Each kind of target is stored, then comes into the main context last at the top level, a set made with its
// group lying in it.
TEST_F(NewImportTarget, TheStoredTargetComesIntoTheWindowLastAtTheTopLevel)
{
    // Giving "Before" sort 7 makes the check below meaningful: the new target must land past an
    // entry that already exists.
    makeSet("Before")->setSort(7);
    saveAndWait();
    const struct {
        bool group;
        bool set;
    } kinds[] = {{false, true}, {true, false}, {true, true}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(QStringLiteral("group %1, set %2").arg(kind.group).arg(kind.set).toStdString());
        // Read before each make, so the expected sort is the first free place past the current
        // top-level entries.
        const qint64 last = PTGroupController::sharedController().sortPastEnd(nullptr);
        ASSERT_GT(last, 7);
        // The padded name is expected back as "Pack" below, so make trims the spaces.
        const pt::Result<PTNewImportTarget::Made> made = makeAndWait(QStringLiteral(" Pack "), kind.group, kind.set);
        ASSERT_TRUE(made) << made.error().toString().toStdString();
        ASSERT_EQ(made->group != nullptr, kind.group);
        ASSERT_EQ(made->set != nullptr, kind.set);
        // With a group, the group is the top-level entry and the set lies inside it; otherwise the
        // set itself is top level.
        pt::store::ManagedObject* top = kind.group ? static_cast<pt::store::ManagedObject*>(made->group) : made->set;
        EXPECT_EQ(PTGroupController::sortOf(top), last);
        EXPECT_TRUE(context().coordinator()->exists(top->objectID()));
        // The object exists in the store yet is not an unsaved insert: it reached the main context
        // after being stored.
        EXPECT_FALSE(top->isInserted());
        if (made->set) {
            EXPECT_EQ(made->set->name(), "Pack");
            EXPECT_FALSE(made->set->identifier().isEmpty());
            EXPECT_EQ(made->set->group(), made->group);
            EXPECT_TRUE(context().coordinator()->exists(made->set->objectID()));
        }
        PTCollectionController::sharedController().purge();
        PTGroupController::sharedController().purge();
    }
}

// On a full disk nothing is made: the store's error comes back, and the main context never held the set.
TEST_F(NewImportTarget, ASetTheStoreCannotKeepNeverEntersTheWindow)
{
    closeLibrary();
    ASSERT_TRUE(QDir(libraryPath()).removeRecursively());
    // A 1 << 20 byte (1 MiB) scratch disk; the test skips where one can't be mounted.
    const ScratchMount disk = ScratchMount::smallDisk(libraryPath(), 1 << 20);
    if (!disk.ok())
        GTEST_SKIP() << disk.error().toStdString();
    PTLibraryController::initWithCreatingLibraryAtPath(libraryPath());
    openLibrary();
    const QStringList before = setNames(context());
    // Filled only after the library is created and opened, so just the make's save meets the full
    // disk.
    disk.fillUp();
    NotificationRecorder told({PTCollectionController::CollectionsDidChangeNotification});
    const pt::Result<PTNewImportTarget::Made> made = makeAndWait(QStringLiteral("Pack"), true, true);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().code, pt::store::StoreDiskFull) << made.error().toString().toStdString();
    EXPECT_EQ(setNames(context()), before);
    // No registered objects and no changes: the set that failed to store never entered the main
    // context.
    EXPECT_TRUE(context().registeredObjects().isEmpty());
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(told.postedNames(), QStringList());
}

// Licences, first-run data and item tags on a real library.
#include "LibraryTestSupport.h"

#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "library/controllers/PTAppDataController.h"
#include "library/entities/PTLicence.h"
#include "library/controllers/PTLicenceController.h"
#include "library/controllers/PTTagController.h"
#include "platform/runtime/Defaults.h"

#include <QDir>
#include <QFile>

#include <sys/xattr.h>

using pt::test::LibraryTest;
using pt::test::NotificationRecorder;

namespace {

class LicenceTest : public LibraryTest {};
class TagTest : public LibraryTest {};

// Sorted, so comparisons of these lists do not depend on the order in which the controller hands
// its licences back.
QStringList licenceNames()
{
    QStringList names;
    for (PTLicence* licence : PTLicenceController::sharedController().licences())
        names << licence->name();
    names.sort();
    return names;
}

} // namespace

// The first-run licences are the library's: its META records them once its store holds them, the next launch of
// it adds none, and a new library made where it stood (New Library, once the library went away) starts with them
// all again, whatever the user's settings say of the library before.
TEST_F(LicenceTest, FirstRunSeedsEachNewLibraryOnce)
{
    // QStringList equality is order-sensitive, so the library must record the providers in this
    // order.
    const QStringList providers{"PTAppDataMITLicence", "PTAppDataInitialLicences"};
    // The record may arrive only after queued work runs, so this polls the main queue for it
    // instead of reading it once.
    const auto recorded = [&providers] {
        return pt::test::runMainQueueUntil(
            [&providers] { return PTLibraryController::currentLibrary()->providedData() == providers; });
    };
    // Both providers are registered, and check runs them and empties the register: two before,
    // none after.
    PTAppDataController::registerAll();
    EXPECT_EQ(PTAppDataController::registeredCount(), 2);
    EXPECT_TRUE(PTAppDataController::check());
    EXPECT_EQ(PTAppDataController::registeredCount(), 0);
    const QStringList names = licenceNames();
    // The nine seeded licences between the two providers.
    ASSERT_EQ(names.size(), 9);
    EXPECT_TRUE(names.contains("MIT"));
    EXPECT_TRUE(names.contains("Creative Commons Attribution-NonCommercial-NoDerivs"));
    // Seeded licences are saved with permanent IDs and carry a valid link but no text of their
    // own.
    for (PTLicence* licence : PTLicenceController::sharedController().licences()) {
        EXPECT_FALSE(licence->objectID().isTemporary());
        EXPECT_TRUE(licence->validatedURL().isValid()) << licence->url().toStdString();
        EXPECT_TRUE(licence->text().isNull());
    }
    // Once per process: a second check has nothing left to run.
    EXPECT_FALSE(PTAppDataController::check());
    ASSERT_TRUE(recorded()) << "the library does not record what seeded it";

    // Reopening the same library: the providers are registered again, but check runs none and no
    // licence is duplicated.
    closeLibrary();
    openLibrary();
    PTAppDataController::registerAll();
    EXPECT_FALSE(PTAppDataController::check());
    EXPECT_EQ(licenceNames().size(), 9);

    // A fresh folder at the same path is a new library, so check runs both providers again,
    // whatever the settings kept from before.
    closeLibrary();
    ASSERT_TRUE(QDir(libraryPath()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(libraryPath()));
    openLibrary();
    PTAppDataController::registerAll();
    EXPECT_TRUE(PTAppDataController::check());
    EXPECT_EQ(licenceNames(), names) << "a new library of the same user starts without the licences";
    EXPECT_TRUE(recorded());
}

// A library an earlier version made (META without the record: the providers were recorded per user then) keeps its
// licences as they are, whether it has the first-run ones or not; it records them as run.
TEST_F(LicenceTest, ALibraryOfAnEarlierVersionKeepsItsLicences)
{
    // No provider has run, so the synchronized META carries no record of them, as an earlier
    // version's library has it.
    PTLicence* own = PTLicenceController::sharedController().createLicenceInContext(nullptr);
    own->setName("Own");
    saveAndWait();
    ASSERT_TRUE(PTLibraryController::currentLibrary()->synchronizeMeta());
    closeLibrary();
    openLibrary();
    PTAppDataController::registerAll();
    // Check runs nothing here, so "Own" stays the only licence, yet afterwards both providers are
    // recorded as run.
    EXPECT_FALSE(PTAppDataController::check());
    EXPECT_EQ(licenceNames(), QStringList{"Own"});
    EXPECT_EQ(PTLibraryController::currentLibrary()->providedData(),
              (QStringList{"PTAppDataMITLicence", "PTAppDataInitialLicences"}));
}

TEST_F(LicenceTest, CreateFindAndRemove)
{
    PTLicenceController& controller = PTLicenceController::sharedController();
    EXPECT_TRUE(controller.licences().isEmpty());
    PTLicence* used = controller.createLicenceInContext(nullptr);
    used->setName("Used");
    PTLicence* unused = controller.createLicenceInContext(nullptr);
    unused->setName("Unused");
    EXPECT_EQ(controller.licences().size(), 2);
    EXPECT_EQ(controller.entity()->name(), QStringLiteral("PTLicence"));

    // A licence is found by the URI string of its object ID; a string that is not a URI finds
    // nothing.
    EXPECT_EQ(controller.licenceForObjectURLString(used->objectID().uriString()), used);
    EXPECT_EQ(controller.licenceForObjectURLString("not a uri"), nullptr);

    PTCollection* set = makeSet("Set");
    set->setLicence(used);
    PTItem* item = PTItem::insert(context());
    item->setLicence(used);
    saveAndWait();

    // Set up before any removal, so every posting of the three calls below is counted.
    NotificationRecorder recorder({PTLicenceController::LicencesDidChangeNotification});
    // Not in use: no question.
    controller.removeLicencesWithAlert({unused});
    EXPECT_TRUE(confirmation->asked.isEmpty());
    EXPECT_EQ(licenceNames(), QStringList{"Used"});

    // In use: Cancel (even with the box ticked) keeps it and stores no suppression.
    confirmation->answer = {false, true};
    controller.removeLicencesWithAlert({used});
    EXPECT_EQ(confirmation->asked.size(), 1);
    EXPECT_TRUE(confirmation->asked.first().startsWith("Are you sure?|Are you sure you want to delete this Licence?\n"));
    EXPECT_EQ(item->licence(), used);
    // The ticked box alone stores nothing; suppression is kept only with a confirmed delete.
    EXPECT_FALSE(pt::Defaults::standard().boolForKey(PTLicenceController::DeleteSuppressKey));

    // Confirmed with the box ticked: the licence is cleared from the item and the set that used
    // it, deleted, and the suppression stored.
    confirmation->answer = {true, true};
    controller.removeLicencesWithAlert({used});
    EXPECT_EQ(item->licence(), nullptr);
    EXPECT_EQ(set->licence(), nullptr);
    EXPECT_TRUE(used->isDeleted());
    EXPECT_TRUE(controller.licences().isEmpty());
    EXPECT_TRUE(pt::Defaults::standard().boolForKey(PTLicenceController::DeleteSuppressKey));
    // Two postings over the three calls, the first with the controller as its object.
    ASSERT_EQ(recorder.posted.size(), 2);
    EXPECT_EQ(recorder.posted.first().object, &controller);
    saveAndWait();
}

TEST_F(TagTest, ApplyAndRemoveTags)
{
    PTItem* item = PTItem::insert(context());
    // Case- and accent-folded duplicates collapse to the first spelling ("Arrow"), and the
    // one-letter "x" and all-digit "42" are dropped.
    PTTagController::applyTagsStringArray({"Arrow", "arrow", "x", "ÀRROW", "42", "Left"}, {item}, false);
    EXPECT_EQ(item->tagComponents(), (QSet<QString>{"Arrow", "Left"}));

    PTTagController::applyTagsStringArray({"up", "Up"}, {item}, false);
    EXPECT_EQ(item->tagComponents(), (QSet<QString>{"Arrow", "Left", "up"}));
    // With the last flag true the list replaces the tags instead of adding; "d" is dropped as one
    // letter.
    PTTagController::applyTagsStringArray({"down", "d"}, {item}, true);
    EXPECT_EQ(item->tagsString(), QStringLiteral("down"));

    item->setTagsString("arrow,Left");
    // An empty list removes nothing, and removal matches regardless of case: "ARROW" takes "arrow"
    // away.
    PTTagController::removeTagsStringsArray({}, {item});
    EXPECT_EQ(item->tagsString(), QStringLiteral("arrow,Left"));
    PTTagController::removeTagsStringsArray({"ARROW"}, {item});
    EXPECT_EQ(item->tagsString(), QStringLiteral("Left"));

    // Two items at once, each keeping its own tags.
    PTItem* other = PTItem::insert(context());
    other->setTagsString("Right");
    PTTagController::applyTagsStringArray({"shared"}, {item, other}, false);
    EXPECT_EQ(item->tagComponents(), (QSet<QString>{"Left", "shared"}));
    EXPECT_EQ(other->tagComponents(), (QSet<QString>{"Right", "shared"}));
}

TEST_F(TagTest, TagsFromNamesAndFiles)
{
    PTItem* item = PTItem::insert(context());
    item->setName("arrow_left-24 px Ünder");
    item->setTagsString("Kept");
    // Automatic tags split the name on underscores, hyphens and spaces, drop the all-digit "24",
    // keep "Ünder" as written, and keep the existing "Kept".
    PTTagController::autoApplyTagsToItem(item);
    EXPECT_EQ(item->tagComponents(), (QSet<QString>{"Kept", "arrow", "left", "px", "Ünder"}));
    // Name parsing splits on spaces only, lower-cases and strips accents: "Ünder" becomes "under",
    // while "arrow_left-24" stays whole.
    EXPECT_EQ(PTTagController::parseNameForItem(item), (QStringList{"arrow_left-24", "px", "under"}));

    const QString path = dir.filePath("tagged.svg");
    ASSERT_TRUE(QFile::copy(pt::test::themeIcon(), path));
    PTItem* tagged = PTItem::insert(context());
    // A file with no tag attribute leaves the item's tags null rather than empty.
    PTTagController::applyTagsFromResourceValue(tagged, path);
    EXPECT_TRUE(tagged->tagsString().isNull());
    const QByteArray tags = "Red,Blue Sky,,x";
    // The attribute holds one comma-separated list; file systems without user attributes refuse
    // it, and the test is skipped.
    if (::setxattr(QFile::encodeName(path).constData(), PTTagController::FileTagsAttribute, tags.constData(),
                   tags.size(), 0)
        != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    // The empty piece between two commas is dropped, but "x" is still returned; only applying it
    // filters it.
    EXPECT_EQ(PTTagController::fileTags(path), (QStringList{"Red", "Blue Sky", "x"}));
    PTTagController::applyTagsFromResourceValue(tagged, path);
    // Applying file tags drops "x" just as applyTagsStringArray drops one-letter tags.
    EXPECT_EQ(tagged->tagComponents(), (QSet<QString>{"Red", "Blue Sky"}));
    EXPECT_TRUE(PTTagController::fileTags(dir.filePath("missing.svg")).isEmpty());
}

// Derived values of the library's entities, on a real library package and store.
#include "LibraryTestSupport.h"

#include "TestSupport.h"
#include "foundation/StringAdditions.h"
#include "library/ImportNaming.h"
#include "library/entities/PTGroup.h"
#include "library/PTLibraryController.h"
#include "library/entities/PTLicence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using pt::test::LibraryTest;

namespace {

// The fixture supplies the library used throughout: context(), makeSet/makeItem, saveAndWait,
// closeLibrary/openLibrary and libraryPath().
class EntitiesTest : public LibraryTest {};

} // namespace

// Inserting by entity name gives an object that from() casts to the matching typed class; from()
// on an object of another entity yields null, as the PTGroup-as-PTItem case checks.
TEST_F(EntitiesTest, ObjectsOfTheModelAreOfTheTypedClasses)
{
    EXPECT_TRUE(PTItem::from(context().insert("PTItem")));
    EXPECT_TRUE(PTCollection::from(context().insert("PTCollection")));
    EXPECT_TRUE(PTGroup::from(context().insert("PTGroup")));
    EXPECT_TRUE(PTLicence::from(context().insert("PTLicence")));
    EXPECT_FALSE(PTItem::from(context().insert("PTGroup")));
}

// Each text setter keeps the value as given plus a normalised copy: accents dropped, letters
// lowercased and the full-width "Ｂ" folded, so "Café Ｂar" becomes "cafe bar".
TEST_F(EntitiesTest, ItemSettersKeepNormalisedCopies)
{
    PTItem* item = PTItem::insert(context());
    item->setName(QStringLiteral("Café Ｂar"));
    item->setTagsString(QStringLiteral("Éclair,Arrow"));
    item->setInformativeText(QStringLiteral("ÜBER"));
    EXPECT_EQ(item->name(), QStringLiteral("Café Ｂar"));
    EXPECT_EQ(item->nameNormalized(), stringAdditions::normalizedString(QStringLiteral("Café Ｂar")));
    EXPECT_EQ(item->nameNormalized(), QStringLiteral("cafe bar"));
    EXPECT_EQ(item->tagsStringNormalized(), QStringLiteral("eclair,arrow"));
    EXPECT_EQ(item->informativeTextNormalized(), QStringLiteral("uber"));

    // A null name leaves both the name and its normalised copy null rather than empty strings.
    item->setName(QString());
    EXPECT_TRUE(item->value("name").isNull());
    EXPECT_TRUE(item->value("nameNormalized").isNull());

    // Values written around the setters (an older store) are renewed.
    item->setPrimitiveValue("name", QStringLiteral("Ünder"));
    // setPrimitiveValue bypasses the setters, so the normalised copies go stale;
    // reapplyNormalizedStrings recomputes them from the raw values, giving "under" from "Ünder"
    // and overwriting "stale" with "uber" from the earlier "ÜBER".
    item->setPrimitiveValue("informativeTextNormalized", QStringLiteral("stale"));
    item->reapplyNormalizedStrings();
    EXPECT_EQ(item->nameNormalized(), QStringLiteral("under"));
    EXPECT_EQ(item->informativeTextNormalized(), QStringLiteral("uber"));

    saveAndWait();
    // Refreshing without merging drops the in-memory values, so the check reads what the save
    // actually stored.
    context().refresh(item, false);
    EXPECT_EQ(item->tagsStringNormalized(), QStringLiteral("eclair,arrow"));
}

// These attributes are only stored, never derived, so each must read back unchanged after a save
// and refresh; baseName returns the stored fileName "older" rather than one built from a name.
TEST_F(EntitiesTest, StoredOnlyAttributesSurviveTheStore)
{
    PTItem* item = PTItem::insert(context());
    item->setLocation(QStringLiteral("old/place.svg"));
    item->setInfo(QStringLiteral("from elsewhere"));
    PTCollection* set = PTCollection::insert(context());
    set->setFileName(QStringLiteral("older"));
    set->setVersion(QStringLiteral("1.2"));
    set->setAuthor(QStringLiteral("Maker"));
    set->setLicense(QStringLiteral("CC0"));
    saveAndWait();
    context().refresh(item, false);
    context().refresh(set, false);
    EXPECT_EQ(item->location(), QStringLiteral("old/place.svg"));
    EXPECT_EQ(item->info(), QStringLiteral("from elsewhere"));
    EXPECT_EQ(set->baseName(), QStringLiteral("older")) << "a stored folder name is kept, not renewed";
    EXPECT_EQ(set->version(), QStringLiteral("1.2"));
    EXPECT_EQ(set->author(), QStringLiteral("Maker"));
    EXPECT_EQ(set->license(), QStringLiteral("CC0"));
}

// typeString follows the file name's extension when there is one ("a.svg" stored as PNG reads
// "SVG") and otherwise the type. mime follows only the type. PDF and SVG read "Scalable" whatever
// their size. An unknown type such as 9 or -1 gives "Unknown" and an empty mime.
TEST_F(EntitiesTest, ItemDisplayStrings)
{
    struct Case {
        QString fileName;
        qint64 type;
        qint64 width, height;
        const char* typeString;
        const char* dimensions;
        const char* mime;
    };
    const Case cases[] = {
        {"a.svg", PTItem::PNG, 16, 16, "SVG", "16 x 16", "image/png"},
        {"a", PTItem::ICNS, 512, 256, "ICNS", "512 x 256", "image/icns"},
        {"a", PTItem::PDF, 10, 20, "PDF", "Scalable", "application/pdf"},
        {"a", PTItem::SVG, 0, 0, "SVG", "Scalable", "image/svg+xml"},
        {"a.Webp", PTItem::WEBP, 1, 2, "WEBP", "1 x 2", "image/webp"},
        {"a", PTItem::ICO, 32, 32, "ICO", "32 x 32", "image/ico"},
        {"a", 9, 3, 4, "Unknown", "3 x 4", ""},
        {"", -1, 0, 0, "Unknown", "0 x 0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString() + " " + std::to_string(c.type));
        PTItem* item = PTItem::insert(context());
        item->setNewFileName(c.fileName);
        item->setType(c.type);
        item->setWidth(c.width);
        item->setHeight(c.height);
        EXPECT_EQ(item->typeString(), QString::fromLatin1(c.typeString));
        EXPECT_EQ(item->dimensionsString(), QString::fromLatin1(c.dimensions));
        EXPECT_EQ(item->mime(), QString::fromLatin1(c.mime));
        // The data-URI prefix is "data:<mime>;base64,", or empty when there is no mime.
        EXPECT_EQ(item->base64URIPrefix(), *c.mime ? QStringLiteral("data:%1;base64,").arg(c.mime) : QString());
    }
    // formattedBaseName strips accents, lowercases, keeps spaces and appends the type's extension:
    // "Ärrow Up" with ICNS gives "arrow up.icns".
    EXPECT_EQ(PTItem::formattedBaseName(QStringLiteral("Ärrow Up"), PTItem::ICNS), QStringLiteral("arrow up.icns"));
    EXPECT_EQ(PTItem::formattedBaseName(QStringLiteral("a"), PTItem::ICO), QStringLiteral("a.ico"));

    PTItem* item = PTItem::insert(context());
    // An item with no date reads "N/A"; a set date reads as two-digit day, short month and year.
    EXPECT_EQ(item->humanDate(), QStringLiteral("N/A"));
    item->setDate(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    EXPECT_EQ(item->humanDate(), QStringLiteral("05 Mar 2024"));
}

// tagComponents splits on commas, drops empty pieces and duplicates, and keeps case and spaces ("
// up"). tagMap maps each normalised tag to its original, so "left" maps to "Left" among three
// entries.
TEST_F(EntitiesTest, TagComponentsAndMap)
{
    PTItem* item = PTItem::insert(context());
    EXPECT_TRUE(item->tagComponents().isEmpty());
    item->setTagsString(QStringLiteral(",arrow,,Left, up,arrow,"));
    EXPECT_EQ(item->tagComponents(), (QSet<QString>{"arrow", "Left", " up"}));
    const QHash<QString, QString> map = item->tagMap();
    EXPECT_EQ(map.value("left"), QStringLiteral("Left"));
    EXPECT_EQ(map.size(), 3);

    // Setting from components rebuilds both the tag string and its normalised copy, so "Éa"
    // appears there as "ea".
    item->setTagsStringFromComponents({QStringLiteral("Éa"), QStringLiteral("b")});
    EXPECT_EQ(item->tagComponents(), (QSet<QString>{"Éa", "b"}));
    EXPECT_TRUE(item->tagsStringNormalized().contains(QStringLiteral("ea")));
}

// A set's identifier is 36 uppercase characters. Its folder is <library>/Sets/<identifier> and
// already exists once the set is made.
TEST_F(EntitiesTest, FileLocationsLieInsideTheLibrary)
{
    PTCollection* set = makeSet(QStringLiteral("Arrows"));
    const QString identifier = set->identifier();
    EXPECT_EQ(identifier, identifier.toUpper());
    EXPECT_EQ(identifier.size(), 36);
    const QString folder = libraryPath() + "/Sets/" + identifier;
    EXPECT_EQ(set->formattedDirectory(), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(set->fileURL(), QUrl::fromLocalFile(folder));

    PTItem* item = pt::test::LibraryTest::makeItem(set, "Next", "next.svg");
    EXPECT_EQ(item->fileURL(), QUrl::fromLocalFile(folder + "/next.svg"));
    // bytes is the size of the item's file on disk.
    EXPECT_EQ(item->bytes(), QFileInfo(pt::test::themeIcon()).size());
    EXPECT_FALSE(item->fileSizeString().isEmpty());

    // A link is measured itself, not its target.
    QFile::link(pt::test::themeIcon(), folder + "/link.svg");
    // A link is measured as the link itself, so it reports fewer bytes than its target; a missing
    // file reports 0.
    item->setNewFileName("link.svg");
    EXPECT_LT(item->bytes(), QFileInfo(pt::test::themeIcon()).size());
    item->setNewFileName("missing.svg");
    EXPECT_EQ(item->bytes(), 0);

    // Reading the original's location makes its folder.
    item->setOriginalFileName("Next Original.svg");
    // The original lies under Originals/<identifier>/<current file name>/, here "missing.svg", and
    // reading the URL creates that folder.
    const QString originals = libraryPath() + "/Originals/" + identifier + "/missing.svg";
    EXPECT_EQ(item->originalFileURL(), QUrl::fromLocalFile(originals + "/Next Original.svg"));
    EXPECT_TRUE(QFileInfo(originals).isDir());
    EXPECT_EQ(item->oldOriginalFileURL(), item->originalFileURL());

    // Names from outside (bundles) never lead out of the set's folder.
    item->setNewFileName("../../META");
    // A file name that climbs out of the set's folder gives empty URLs and 0 bytes instead of a
    // path outside.
    EXPECT_TRUE(item->fileURL().isEmpty());
    EXPECT_TRUE(item->originalFileURL().isEmpty());
    EXPECT_EQ(item->bytes(), 0);
    // After formattedDirectory the "../.." identifier has been replaced, and the folder lies under
    // Sets/.
    set->setIdentifier("../..");
    const QString fresh = set->formattedDirectory();
    EXPECT_TRUE(fresh.startsWith(libraryPath() + "/Sets/"));
    EXPECT_NE(set->identifier(), QStringLiteral("../.."));

    // Without a set there is no file.
    EXPECT_TRUE(PTItem::insert(context())->fileURL().isEmpty());
}

// sortedItems lists only this set's items, ordered case-sensitively so "Cello" precedes "apple".
// The loop checks the same order before and after a save.
TEST_F(EntitiesTest, SortedItemsAndTheOlderFolder)
{
    PTCollection* set = makeSet(QStringLiteral("Arrows"));
    PTCollection* other = makeSet(QStringLiteral("Other"));
    for (const char* name : {"b", "Cello", "apple"})
        makeItem(set, name, QString::fromLatin1(name) + ".svg");
    makeItem(other, "Aardvark", "aardvark.svg");
    for (bool saved : {false, true}) {
        if (saved)
            saveAndWait();
        QStringList names;
        for (PTItem* item : set->sortedItems())
            names << item->name();
        EXPECT_EQ(names, (QStringList{"Cello", "apple", "b"})) << (saved ? "saved" : "unsaved");
    }

    const QString setsFolder = libraryPath() + "/Sets";
    // The legacy folder is Sets/ plus the lowercased set name; computing it stores "arrows" as
    // fileName and creates the folder.
    EXPECT_EQ(set->legacyFormattedDirectory(), setsFolder + "/arrows");
    EXPECT_EQ(set->fileName(), QStringLiteral("arrows"));
    EXPECT_TRUE(QFileInfo(setsFolder + "/arrows").isDir());
    // Stored names from outside never name "Sets" itself, a folder above it or one below another.
    for (const char* stored : {"", ".", "..", "a/b", "../../escape"}) {
        SCOPED_TRACE(stored);
        other->setValue("fileName", QString::fromLatin1(stored));
        const QString folder = other->legacyFormattedDirectory();
        EXPECT_TRUE(folder.isEmpty() || QFileInfo(folder).dir().path() == setsFolder) << folder.toStdString();
        EXPECT_NE(QDir(folder).canonicalPath(), QDir(setsFolder).canonicalPath());
    }
    EXPECT_FALSE(QFileInfo::exists(setsFolder + "/a"));
    EXPECT_FALSE(QFileInfo::exists(libraryPath() + "/../escape"));
}

// A set's count reads none of its items, as a set of tens of thousands is counted in a turn of the window, and
// takes in what the context has not saved yet.
TEST_F(EntitiesTest, ItemCountReadsNoItemAndSeesUnsavedChanges)
{
    PTCollection* set = makeSet(QStringLiteral("Arrows"));
    const QString emptyIdentifier = makeSet(QStringLiteral("Empty"))->identifier();
    for (const char* name : {"a", "b", "c"})
        makeItem(set, name, QString::fromLatin1(name) + ".svg");
    makeItem(makeSet(QStringLiteral("Other")), "d", "d.svg");
    saveAndWait();
    const QString identifier = set->identifier();
    closeLibrary();
    // Reopening leaves no objects registered, so the check after itemCount shows whether counting
    // loaded any item.
    openLibrary();

    set = PTCollection::withIdentifier(context(), identifier);
    ASSERT_TRUE(set);
    // valueOr(-1) makes a failed count show up as -1 instead of passing as 0.
    EXPECT_EQ(set->itemCount().valueOr(-1), 3);
    for (pt::store::ManagedObject* object : context().registeredObjects())
        EXPECT_FALSE(PTItem::from(object)) << "an item was read to count the set";
    PTCollection* empty = PTCollection::withIdentifier(context(), emptyIdentifier);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->itemCount().valueOr(-1), 0);

    // The static overload sums the sets given: 3 + 0 = 3.
    EXPECT_EQ(PTCollection::itemCount({set, empty}).valueOr(-1), 3);

    makeItem(set, "e", "e.svg");
    makeItem(empty, "f", "f.svg");
    context().deleteObject(set->sortedItems().first());
    // Adding "e" and deleting one stored item keeps this set at 3 + 1 - 1 = 3, while the empty set
    // counts its unsaved "f" as 1.
    EXPECT_EQ(set->itemCount().valueOr(-1), 3);
    EXPECT_EQ(empty->itemCount().valueOr(-1), 1);
    // Several sets at once, a set not yet saved among them.
    PTCollection* unsaved = makeSet(QStringLiteral("Unsaved"));
    makeItem(unsaved, "g", "g.svg");
    EXPECT_EQ(PTCollection::itemCount({set, empty}).valueOr(-1), 4);
    // Adding an unsaved set holding "g" raises the total from 4 to 5.
    EXPECT_EQ(PTCollection::itemCount({set, empty, unsaved}).valueOr(-1), 5);
}

TEST_F(EntitiesTest, NamesAreNeverEmpty)
{
    PTCollection* set = PTCollection::insert(context());
    EXPECT_EQ(set->name(), QStringLiteral("Untitled Set"));
    // A whitespace-only name is stored as "Unknown" and a padded name is kept unchanged; an empty
    // stored name reads back as the default "Untitled Set".
    set->setName(QStringLiteral(" \n\t "));
    EXPECT_EQ(set->value("name").toString(), QStringLiteral("Unknown"));
    set->setName(QStringLiteral("  Icons "));
    EXPECT_EQ(set->value("name").toString(), QStringLiteral("  Icons "));
    set->setPrimitiveValue("name", QString(""));
    EXPECT_EQ(set->name(), QStringLiteral("Untitled Set"));

    PTCollection* misc = PTCollection::insert(context());
    // A Miscellaneous set reads "Miscellaneous" when unnamed and cannot be moved, removed or given
    // a licence; an ordinary set can be moved.
    misc->setType(PTCollection::MiscellaneousType);
    misc->setName(QString());
    EXPECT_EQ(misc->name(), QStringLiteral("Miscellaneous"));
    EXPECT_FALSE(misc->moveable());
    EXPECT_FALSE(misc->removeable());
    EXPECT_FALSE(misc->allowsLicence());
    EXPECT_TRUE(set->moveable());

    PTGroup* group = PTGroup::insert(context());
    EXPECT_EQ(group->name(), QStringLiteral("Untitled Group"));
    group->setName("Outer");
    PTGroup* inner = PTGroup::insert(context());
    inner->setName("Inner");
    inner->setGroup(group);
    set->setName("Leaf");
    set->setGroup(inner);
    // breadCrumbs and path run from the outermost group down to the set. Each group lists only its
    // direct child groups and sets.
    EXPECT_EQ(set->breadCrumbs(), (QStringList{"Outer", "Inner", "Leaf"}));
    EXPECT_EQ(set->path(), (QVector<pt::store::ManagedObject*>{group, inner, set}));
    EXPECT_EQ(group->groups(), (QVector<PTGroup*>{inner}));
    EXPECT_EQ(inner->sets(), (QVector<PTCollection*>{set}));

    // With no stored fileName, baseName is the lowercased name.
    EXPECT_TRUE(set->value("fileName").isNull());
    EXPECT_EQ(set->baseName(), QStringLiteral("leaf"));
}

TEST_F(EntitiesTest, NewSetDefaultsAndLicenceAddress)
{
    PTCollection* set = PTCollection::insert(context());
    set->setName(QStringLiteral("Flèches"));
    const QDateTime before = QDateTime::currentDateTime();
    // PTSetNewObjectDefaults fills the normalised search text, a current date (allowing one second
    // of drift) and an identifier.
    PTSetNewObjectDefaults(set);
    EXPECT_EQ(set->normalizedSearch(), QStringLiteral("fleches"));
    EXPECT_GE(set->date(), before.addSecs(-1));
    EXPECT_FALSE(set->identifier().isEmpty());
    EXPECT_FALSE(set->humanDate().isEmpty());

    PTLicence* licence = PTLicence::insert(context());
    const struct {
        const char* url;
        bool valid;
    } cases[] = {{"MIT", false}, {"https://opensource.org/license/mit", true}, {"", false},
                 {"mailto:a@b.c", false}, {"http:///path", false}};
    for (const auto& c : cases) {
        licence->setUrl(QString::fromLatin1(c.url));
        // Of these cases only the https address with a host gives a valid URL; a bare word, an
        // empty string, a mailto address and an http URL without a host do not.
        EXPECT_EQ(licence->validatedURL().isValid(), c.valid) << c.url;
    }
}

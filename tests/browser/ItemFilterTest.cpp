/*
 * Checks the browser's item filter both as a plain predicate and through the toolbar control that
 * chooses it. The predicate tests build items and licences in the test library context and call
 * itemIsViewableInCurrentFilter with a type tag and a licence or nullptr. The control tests drive
 * PTToolbarFilterControl through its menu actions and count calls to its change handler. They also
 * read back what the control stored in the standard defaults, so a second control can be checked
 * against the first.
 */
#include "FakeBrowserSeams.h"
#include "LibraryTestSupport.h"
#include "TestSupport.h"

#include "browser/controller/ItemFilter.h"
#include "browser/views/PTToolbarFilterControl.h"
#include "library/controllers/PTLicenceController.h"
#include "library/entities/PTLicence.h"
#include "library/store/PTCDAdditions.h"
#include "platform/runtime/Defaults.h"

#include <QMenu>

namespace {

using itemFilter::itemIsViewableInCurrentFilter;

class ItemFilterTest : public pt::test::LibraryTest {
protected:
    // Inserts an item of the given type into the test context. The unicode defaults to empty; the
    // type test gives one PNG a unicode to make it the glyph column.
    PTItem* item(qint64 type, const QString& unicode = {})
    {
        PTItem* made = PTItem::insert(context());
        made->setType(type);
        made->setUnicode(unicode);
        return made;
    }
    PTLicence* licence(const QString& name)
    {
        PTLicence* made = PTLicenceController::sharedController().createLicenceInContext(nullptr);
        made->setName(name);
        return made;
    }
    // Matches on trimmed text, so padded menu titles still match. On a miss it records a non-fatal
    // failure naming the title and returns nullptr.
    static QAction* entry(QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions()) {
            if (action->text().trimmed() == title)
                return action;
        }
        ADD_FAILURE() << title.toStdString();
        return nullptr;
    }
};

// Which of SVG, PNG, GIF, PDF, ICNS, WEBP, ICO and a PNG glyph each tag lets through.
TEST_F(ItemFilterTest, TypeTagsAgainstItemTypesAndGlyphs)
{
    const QVector<PTItem*> items{item(PTItem::SVG), item(PTItem::PNG),  item(PTItem::GIF), item(PTItem::PDF),
                                 item(PTItem::ICNS), item(PTItem::WEBP), item(PTItem::ICO),
                                 item(PTItem::PNG, QStringLiteral("f101"))};
    // Each passes string has one character per entry of items, in the same order, with '1' where
    // the tag lets the item through. For example, Bitmap "01100101" passes PNG, GIF, WEBP and the
    // glyph but not ICNS or ICO. The unknown tag 12345 passes all eight, as AllTypes does.
    const struct {
        qint64 tag;
        const char* passes;
    } cases[] = {
        {itemFilter::AllTypes, "11111111"}, {itemFilter::Vector, "10010000"}, {itemFilter::SVG, "10000000"},
        {itemFilter::PDF, "00010000"},      {itemFilter::Font, "00000001"},   {itemFilter::Bitmap, "01100101"},
        {itemFilter::GIF, "00100000"},      {itemFilter::PNG, "01000001"},    {itemFilter::WEBP, "00000100"},
        {itemFilter::ICNS, "00001000"},     {itemFilter::ICO, "00000010"},    {12345, "11111111"},
    };
    // The licence argument is nullptr in every row, so only the type tag decides.
    for (const auto& row : cases) {
        QString got;
        for (PTItem* made : items)
            got += itemIsViewableInCurrentFilter(*made, row.tag, nullptr) ? QLatin1Char('1') : QLatin1Char('0');
        // The tag is streamed on failure to show which row broke.
        EXPECT_EQ(got, QString::fromLatin1(row.passes)) << row.tag;
    }
}

// An item without a licence of its own is judged by its set's; one with its own by that alone; a licence with
// the same name is another licence.
TEST_F(ItemFilterTest, LicenceIsInheritedFromTheSetAndComparedByIdentity)
{
    PTLicence* mit = licence(QStringLiteral("MIT"));
    // Same name, different object: the checks below show that a match needs the very licence
    // object.
    PTLicence* twin = licence(QStringLiteral("MIT"));
    PTCollection* set = makeSet(QStringLiteral("S"));
    set->setLicence(mit);
    PTItem* inherits = item(PTItem::SVG);
    inherits->setCollection(set);
    PTItem* own = item(PTItem::SVG);
    own->setCollection(set);
    own->setLicence(twin);
    PTItem* none = item(PTItem::SVG);

    EXPECT_TRUE(itemIsViewableInCurrentFilter(*inherits, itemFilter::AllTypes, mit));
    // The item's own licence overrides the set's, even though both are named MIT.
    EXPECT_FALSE(itemIsViewableInCurrentFilter(*own, itemFilter::AllTypes, mit));
    EXPECT_TRUE(itemIsViewableInCurrentFilter(*own, itemFilter::AllTypes, twin));
    // An item with no set and no licence never passes once a licence is chosen.
    EXPECT_FALSE(itemIsViewableInCurrentFilter(*none, itemFilter::AllTypes, mit));
    // Type and licence must both hold: the inherited licence matches, but the PDF tag rejects an
    // SVG.
    EXPECT_FALSE(itemIsViewableInCurrentFilter(*inherits, itemFilter::PDF, mit));
}

TEST_F(ItemFilterTest, ControlStoresChoicesAndReportsEachChangeOnce)
{
    PTLicence* mit = licence(QStringLiteral("MIT"));
    // A licence with a blank name, which the menu expectation below leaves out.
    licence(QStringLiteral("  "));
    licence(QStringLiteral("apache"));
    saveAndWait();
    PTToolbarFilterControl control;
    int changes = 0;
    // No handler is set at first.
    EXPECT_FALSE(control.changeHandler());
    control.setChangeHandler([&] { ++changes; });
    control.changeHandler()();
    EXPECT_EQ(changes, 1) << "the handler read back is not the one set";
    changes = 0;
    EXPECT_EQ(control.type(), itemFilter::AllTypes);
    EXPECT_EQ(control.license(), nullptr);
    EXPECT_FALSE(control.hasActiveFilter());
    // -1 means no segment is shown selected while no filter is active; it becomes 0 once one is.
    EXPECT_EQ(control.selectedSegment(), -1);
    QStringList titles;
    for (QAction* action : control.licenceMenu()->actions())
        titles << (action->isSeparator() ? QStringLiteral("---") : action->text());
    // Licences sit between two separators, sorted without regard to case (apache before MIT), and
    // the blank-named one is absent.
    EXPECT_EQ(titles, (QStringList{"All", "---", "apache", "MIT", "---", "Manage Licenses..."}));
    const auto shell = std::make_shared<FakeBrowserShell>();
    // The fake shell records what the control asks of the browser shell. It is uninstalled right
    // after, so no later code reaches it.
    PTBrowserShell::install(shell);
    entry(control.licenceMenu(), QStringLiteral("Manage Licenses..."))->trigger();
    PTBrowserShell::install(nullptr);
    EXPECT_EQ(shell->calls, QStringList{"prefs licenses"});
    // Opening the licence preferences changes no filter, so the handler is not called.
    EXPECT_EQ(changes, 0);

    entry(control.typeMenu(), QStringLiteral("Bitmap"))->trigger();
    entry(control.licenceMenu(), QStringLiteral("MIT"))->trigger();
    // One call per choice, one for the type and one for the licence.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(control.type(), itemFilter::Bitmap);
    EXPECT_EQ(control.license(), mit);
    EXPECT_EQ(control.selectedSegment(), 0);
    // The type is stored as its tag and the licence as its persistent URL string. Both are what
    // the next control reads back.
    EXPECT_EQ(pt::Defaults::standard().integerForKey(PTToolbarFilterControl::TypeSelectionKey), itemFilter::Bitmap);
    EXPECT_EQ(pt::Defaults::standard().stringForKey(PTToolbarFilterControl::LicenceSelectionKey),
              PTCDAdditions::persistentURLString(mit));

    // A new control reads both back.
    PTToolbarFilterControl again;
    EXPECT_EQ(again.type(), itemFilter::Bitmap);
    EXPECT_EQ(again.license(), mit);

    // Clearing resets both choices and reports through the main queue. The count reaching 4 means
    // two more calls, and afterwards the stored licence key is gone.
    control.clear();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return changes == 4; }));
    EXPECT_FALSE(control.hasActiveFilter());
    EXPECT_EQ(control.selectedSegment(), -1);
    EXPECT_FALSE(pt::Defaults::standard().objectForKey(PTToolbarFilterControl::LicenceSelectionKey).isValid());
}

// Deleting the chosen licence falls back to "All" with one change and forgets the stored choice; so does a
// stored licence that no longer names one.
TEST_F(ItemFilterTest, DeletedLicenceFallsBackToAllWithOneChange)
{
    PTLicence* mit = licence(QStringLiteral("MIT"));
    saveAndWait();
    PTToolbarFilterControl control;
    int changes = 0;
    control.setChangeHandler([&] { ++changes; });
    entry(control.licenceMenu(), QStringLiteral("MIT"))->trigger();
    ASSERT_EQ(changes, 1);

    // Removal and save alone are not enough; the control reacts once the controller notifies its
    // observers.
    PTLicenceController::sharedController().removeLicences({mit});
    saveAndWait();
    PTLicenceController::sharedController().notifyObserversOfDidChange();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(control.license(), nullptr);
    EXPECT_FALSE(pt::Defaults::standard().objectForKey(PTToolbarFilterControl::LicenceSelectionKey).isValid());

    // A stored value that names no licence: a fresh control ends with none and no active filter.
    pt::Defaults::standard().set(PTToolbarFilterControl::LicenceSelectionKey, QStringLiteral("x-ptstore://nowhere/PTLicence/p9"));
    PTToolbarFilterControl stale;
    EXPECT_EQ(stale.license(), nullptr);
    EXPECT_FALSE(stale.hasActiveFilter());
}

} // namespace

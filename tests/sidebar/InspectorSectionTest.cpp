/*
 * Tests the inspector sidebar's collapsible sections and the licence section's pop-up menu,
 * building each controller directly on the InspectorTest fixture. A section's fold is stored in
 * pt::Defaults under its name with a "sidebar.segment." prefix, and sheet sections use a
 * "sheet.segment." prefix, so the two never share a fold. Licence sections are built without a
 * name and report one shared fold. The two helpers read the licence section's QMenu actions, and
 * the menu tests compare whole menu layouts, pick entries by text and check the pop-up's shown
 * item and tag.
 */
#include "FakeBrowserSeams.h"
#include "InspectorTestSupport.h"
#include "TestSupport.h"

#include "browser/PTBrowserShell.h"
#include "platform/runtime/Defaults.h"
#include "sidebar/inspector/PTLicenceSideBarSegmentController.h"
#include "sidebar/inspector/PTSideBarSegmentController.h"
#include "ui/controls/PTSheetViewPopupButton.h"
#include "ui/views/PTStackView.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

using Licence = PTLicenceSideBarSegmentController;

// Flattens the menu into its titles in order, with each separator written as "---", so one
// QStringList comparison checks the whole layout.
QStringList entries(const Licence& section)
{
    QStringList titles;
    for (const QAction* entry : section.menu()->actions())
        titles << (entry->isSeparator() ? QStringLiteral("---") : entry->text());
    return titles;
}

// Matches the raw action text, so a name containing "&" must be looked up in its doubled "&&"
// form; returns nullptr when no entry matches.
QAction* entryNamed(const Licence& section, const QString& title)
{
    for (QAction* entry : section.menu()->actions())
        if (entry->text() == title)
            return entry;
    return nullptr;
}

class InspectorSectionTest : public InspectorTest {};

TEST_F(InspectorSectionTest, StateIsReadWithoutWritingAndToggledByTheUserOnly)
{
    pt::Defaults& defaults = pt::Defaults::standard();
    {
        PTSideBarSegmentController section("sidebar.icon.info");
        EXPECT_FALSE(section.isCollapsed());
        // Building and reading a section leave its key unset; only the toggle below writes it.
        EXPECT_FALSE(defaults.objectForKey("sidebar.segment.sidebar.icon.info").isValid());
        section.toggle();
        EXPECT_TRUE(defaults.boolForKey("sidebar.segment.sidebar.icon.info"));
    }
    // A fresh controller with the same name reads the stored true, as it would after a restart.
    PTSideBarSegmentController again("sidebar.icon.info");
    EXPECT_TRUE(again.isCollapsed()) << "the fold survives a restart";
    EXPECT_FALSE(defaults.objectForKey("sheet.segment.sidebar.icon.info").isValid()) << "the sheets' keys are apart";
    // The sheet controller looks under its own prefix, so the sidebar's stored fold does not reach
    // it.
    PTSheetSegmentController sheet("sidebar.icon.info");
    EXPECT_FALSE(sheet.isCollapsed());

    PTSideBarSegmentController fixed("sidebar.set.input");
    // With collapsing turned off, neither toggle nor hover has any effect: the section stays open,
    // the button stays hidden and no key is written.
    fixed.setCollapsible(false);
    fixed.toggle();
    fixed.mouseEntered();
    EXPECT_FALSE(fixed.isCollapsed());
    EXPECT_FALSE(fixed.toggleButton()->isVisibleTo(fixed.view()));
    EXPECT_FALSE(defaults.objectForKey("sidebar.segment.sidebar.set.input").isValid());
}

TEST_F(InspectorSectionTest, ADoubleClickTogglesOnceAndHoverShowsTheToggle)
{
    PTSideBarSegmentController section("sidebar.icon.input");
    section.setBackgroundColor(QColor(0x20, 0x40, 0x60));
    EXPECT_EQ(section.backgroundColor(), QColor(0x20, 0x40, 0x60));
    section.view()->resize(200, 80);
    section.view()->show();
    // The toggle button shows only between mouseEntered and mouseExited.
    EXPECT_FALSE(section.toggleButton()->isVisible());
    section.mouseEntered();
    EXPECT_TRUE(section.toggleButton()->isVisible());
    section.mouseExited();
    EXPECT_FALSE(section.toggleButton()->isVisible());

    const QPoint point(100, 10);
    // (100, 10) lies inside the 200x80 view, and one double click folds the section once.
    QTest::mouseDClick(section.view(), Qt::LeftButton, {}, point);
    EXPECT_TRUE(section.isCollapsed());
    // A triple click: a double click and one more press.
    QTest::mouseDClick(section.view(), Qt::LeftButton, {}, point);
    // Two double clicks followed by one more press must leave the section open, so the extra press
    // must not toggle it again.
    QTest::mouseClick(section.view(), Qt::LeftButton, {}, point);
    EXPECT_FALSE(section.isCollapsed());
}

// Clicks on the section's title as Qt delivers them to widgets: the second press of a double click arrives as the
// double-click event alone, and the third press of a triple click is a plain press again.
TEST_F(InspectorSectionTest, ClicksOnTheTitleFoldOnlyOnADoubleClick)
{
    struct Clicks {
        const char* name;
        int count;
        bool folds;
    };
    // One click leaves the fold alone, while two or three clicks each fold it exactly once.
    const Clicks rows[] = {{"a single click", 1, false}, {"a double click", 2, true}, {"a triple click", 3, true}};
    for (const Clicks& row : rows) {
        SCOPED_TRACE(row.name);
        PTSideBarSegmentController section("sidebar.icon.input");
        section.setTitle("Icon Info");
        section.view()->resize(200, 80);
        section.view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(section.view(), pt::test::HangMs));
        QLabel* title = nullptr;
        // The title label is found by its accessible name; if several match, the last one found is
        // used.
        for (QLabel* label : section.view()->findChildren<QLabel*>())
            if (label->accessibleName() == QLatin1String("Section title"))
                title = label;
        ASSERT_NE(title, nullptr);
        // The starting state is recorded so the expectation holds whatever the stored default is.
        const bool collapsed = section.isCollapsed();
        const QPoint at = title->rect().center();
        for (int click = 1; click <= row.count; ++click) {
            // Only the second click is sent as a double-click event, and clicks one and three are
            // plain presses, each followed by a release.
            if (click == 2)
                QTest::mouseDClick(title, Qt::LeftButton, {}, at);
            else
                QTest::mousePress(title, Qt::LeftButton, {}, at);
            QTest::mouseRelease(title, Qt::LeftButton, {}, at);
        }
        // The expectation is an exclusive or: a section that starts open and is expected to fold
        // should end collapsed.
        EXPECT_EQ(section.isCollapsed(), collapsed != row.folds);
        // The stack view hides exactly when the section reports itself collapsed.
        EXPECT_EQ(section.stackView()->isHidden(), section.isCollapsed());
        // Clearing the key makes the next row start from the unfolded default.
        pt::Defaults::standard().remove("sidebar.segment.sidebar.icon.input");
    }
}

TEST_F(InspectorSectionTest, LicenceSectionsShareTheirFold)
{
    // Both sections are unnamed; a toggle on one shows in the other, in both directions.
    Licence first, second;
    first.toggle();
    EXPECT_TRUE(second.isCollapsed());
    second.toggle();
    EXPECT_FALSE(first.isCollapsed());
}

TEST_F(InspectorSectionTest, MenuListsNamedLicencesByNameAndShowsTheHeldOne)
{
    PTLicence* b = makeLicence("b");
    makeLicence("A");
    makeLicence("c");
    // A licence named only with spaces gets no entry, and the rest sort without regard to case.
    makeLicence("  ");
    Licence section;
    EXPECT_EQ(entries(section), QStringList({"A", "b", "c", "---", "None", "---", "Manage Licenses..."}));
    EXPECT_EQ(section.licenceControl()->selectedItem()->text(), "None");
    EXPECT_EQ(section.selectedTag(), Licence::NoneTag);

    // Setting the mixed state before setting no licence shows a disabled "Multiple" entry instead
    // of "None".
    section.setMultiple(true);
    section.setLicence(nullptr);
    EXPECT_EQ(section.licenceControl()->selectedItem()->text(), "Multiple");
    EXPECT_EQ(section.selectedTag(), Licence::MultipleTag);
    EXPECT_FALSE(entryNamed(section, "Multiple")->isEnabled());

    int picks = 0;
    QObject::connect(&section, &Licence::licencePicked, [&] { ++picks; });
    entryNamed(section, "b")->trigger();
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(section.licence(), b);
    EXPECT_EQ(section.selectedTag(), Licence::LicenceTag);
    EXPECT_FALSE(entries(section).contains("Multiple")) << "a pick ends the mixed state";

    // setLicence only changes what is shown; licencePicked fires only when an entry is triggered.
    section.setLicence(nullptr);
    EXPECT_EQ(picks, 1) << "showing a licence is not a pick";
}

TEST_F(InspectorSectionTest, ADeletedLicenceLeavesNone)
{
    PTLicence* l = makeLicence("Kept");
    Licence section;
    section.setLicence(l);
    EXPECT_EQ(section.licenceControl()->selectedItem()->text(), "Kept");
    // A removal followed by the change notification makes the section drop the deleted licence and
    // its menu entry.
    PTLicenceController::sharedController().removeLicences({l});
    PTLicenceController::sharedController().notifyObserversOfDidChange();
    EXPECT_EQ(section.licence(), nullptr);
    EXPECT_EQ(section.licenceControl()->selectedItem()->text(), "None");
    EXPECT_FALSE(entries(section).contains("Kept"));
}

// A licence named with "&" shows it, with no letter underlined, in the menu, on the pop-up and in its name.
TEST_F(InspectorSectionTest, AmpersandsInLicenceNamesShowAsTyped)
{
    PTLicence* licence = makeLicence("CC & BY");
    Licence section;
    // The menu doubles "&" so that Qt draws it literally with no mnemonic, while the accessible
    // name keeps the single "&".
    QAction* entry = entryNamed(section, "CC && BY");
    ASSERT_NE(entry, nullptr) << entries(section).join(", ").toStdString();
    EXPECT_TRUE(QKeySequence::mnemonic(entry->text()).isEmpty());
    entry->trigger();
    EXPECT_EQ(section.licence(), licence);
    EXPECT_EQ(section.licenceControl()->accessibleName(), "License: CC & BY");
    section.setLicence(licence);
    EXPECT_EQ(section.licenceControl()->accessibleName(), "License: CC & BY");
}

TEST_F(InspectorSectionTest, ManageLicencesRevertsAndOpensThePreferences)
{
    // The fake shell records calls and is uninstalled at the end so later tests do not see it.
    auto shell = std::make_shared<FakeBrowserShell>();
    PTBrowserShell::install(shell);
    PTLicence* l = makeLicence("Kept");
    Licence section;
    section.setLicence(l);
    int picks = 0;
    QObject::connect(&section, &Licence::licencePicked, [&] { ++picks; });
    // The manage entry restores the previous selection and tag, emits no pick, and asks the shell
    // to open the licence preferences.
    entryNamed(section, "Manage Licenses...")->trigger();
    EXPECT_EQ(picks, 0) << "nothing for a pane to save";
    EXPECT_EQ(section.licenceControl()->selectedItem()->text(), "Kept");
    EXPECT_EQ(section.selectedTag(), Licence::LicenceTag);
    EXPECT_EQ(shell->calls, QStringList{"prefs licenses"});
    PTBrowserShell::install(nullptr);
}

TEST_F(InspectorSectionTest, MoreInfoOpensOnlyWebPages)
{
    // Only http and https links show the more-info view; an empty string, a bare host, javascript
    // and file URLs do not.
    const struct {
        const char* url;
        bool shown;
    } cases[] = {{"", false}, {"example.com", false}, {"javascript:x", false}, {"file://h/x", false},
                 {"https://h", true}, {"http://h/licence", true}};
    Licence section;
    section.view()->show();
    for (const auto& c : cases) {
        // Each case makes its own licence, with the URL in its name so every name differs.
        PTLicence* l = makeLicence(QStringLiteral("L %1").arg(c.url), c.url);
        section.setLicence(l);
        EXPECT_EQ(!Licence::moreInfoURL(l).isEmpty(), c.shown) << c.url;
        EXPECT_EQ(section.moreInfoContainerView()->isVisibleTo(section.view()), c.shown) << c.url;
    }
}

} // namespace

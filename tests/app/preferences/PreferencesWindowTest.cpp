/*
 * Behaviour tests for the shared preferences controller. They cover the pure paneFrame geometry,
 * which pane and toolbar item are selected, animated switching, panes built on demand and thrown
 * away on close, accessible names, and resolving section names given as text. The fixture points
 * preferences at a temporary folder. After each test it deletes any open window and sets the
 * animation scale back to 0, under which the tests expect panes to appear at once; a test that
 * wants to see an animation sets the scale to 1 itself.
 */
#include "app/preferences/PTPreferencesController.h"
#include "app/preferences/PTPreferencesDraggingViewController.h"
#include "app/preferences/PTPreferencesGeneralViewController.h"
#include "app/preferences/PTPreferencesPane.h"
#include "app/PTNoticeController.h"

#include "platform/runtime/Defaults.h"
#include "platform/ui/AnimationTiming.h"
#include "ui/PTPreferenceKeys.h"
#include "ui/controls/PTSwitchControl.h"

#include "TestSupport.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QTemporaryDir>
#include <QToolBar>

#include "preferences/PreferencesTestDefaults.h"

#include <gtest/gtest.h>

namespace {

class PreferencesWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        usePreferencesTestDefaults(dir);
    }
    void TearDown() override
    {
        // Deleted directly, because a close only takes the window away once the main queue runs,
        // as the closing test shows.
        if (QWidget* window = prefs().preferencesWindow())
            delete window;
        pt::AnimationTiming::setScale(0);
    }
    static PTPreferencesController& prefs() { return PTPreferencesController::sharedController(); }
    // Returns the object name of the first checked toolbar action, or an empty string when none is
    // checked. The window must be open, since the toolbar found in it is dereferenced.
    static QString checkedToolbarItem()
    {
        for (QAction* action : prefs().preferencesWindow()->findChild<QToolBar*>()->actions()) {
            if (action->isChecked())
                return action->objectName();
        }
        return {};
    }
    QTemporaryDir dir;
};

} // namespace

TEST(PaneFrameTest, KeepsTheTopEdgeAndCentreInsideTheScreen)
{
    const QRect screen(0, 0, 1000, 800);
    const struct {
        const char* name;
        QRect window;
        // The window height minus this content height is the frame, and paneFrame adds it to the
        // pane height.
        int content;
        QSize pane;
        QRect expected;
    } cases[] = {
        {"taller pane grows downwards", {200, 100, 560, 340}, 300, {560, 500}, {200, 100, 560, 540}},
        {"wider pane grows both ways", {200, 100, 400, 340}, 300, {600, 300}, {100, 100, 600, 340}},
        {"narrower and shorter", {200, 100, 600, 540}, 500, {400, 200}, {300, 100, 400, 240}},
        {"pushed up from the bottom", {200, 500, 560, 240}, 200, {560, 400}, {200, 360, 560, 440}},
        {"pushed in from the left", {-50, 100, 400, 240}, 200, {600, 200}, {0, 100, 600, 240}},
        {"taller than the screen", {200, 100, 560, 240}, 200, {560, 1200}, {200, 0, 560, 800}},
    };
    // For example, in "pushed up" the frame is 240 − 200 = 40, so the window grows to 440. A top
    // at 500 would end at 940 past the 800 screen, so the top moves to 360. In "wider", the centre
    // x stays at 400, so 600 wide starts at 100.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PTPreferencesController::paneFrame(c.window, c.content, c.pane, screen), c.expected);
    }
}

TEST_F(PreferencesWindowTest, OpensOnAPaneByIdentifierAndSwitchesWithAnimationOnlyWhenOpen)
{
    // Opening a closed window selects the pane, checks its toolbar item and shows it at full
    // height without animating.
    prefs().presentPreferences(PTPreferencesDraggingViewController::Identifier);
    QWidget* window = prefs().preferencesWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(prefs().selectedIdentifier(), "dragging");
    EXPECT_EQ(checkedToolbarItem(), "dragging");
    PTPreferencesPane* dragging = prefs().pane("dragging");
    ASSERT_TRUE(dragging && dragging->isVisible());
    EXPECT_EQ(window->width(), dragging->width());
    EXPECT_EQ(dragging->parentWidget()->height(), dragging->height()) << "opening shows the pane at once";

    // Scale 1 lets the next switch animate; TearDown sets it back.
    pt::AnimationTiming::setScale(1);
    const int top = window->geometry().top();
    const int centre = window->geometry().center().x();
    prefs().presentPreferences("io");
    EXPECT_EQ(prefs().selectedIdentifier(), "io");
    PTPreferencesPane* io = prefs().pane("io");
    ASSERT_TRUE(io);
    // The two panes must differ in height, or the animation check below would prove nothing.
    ASSERT_NE(io->height(), dragging->height());
    QWidget* content = io->parentWidget();
    EXPECT_NE(content->height(), io->height()) << "a switch in an open window animates";
    // Waits on the main queue for the content to reach the new pane's height. Afterwards the top
    // edge is unchanged and the centre has moved at most 1.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return content->height() == io->height(); }));
    EXPECT_EQ(window->geometry().top(), top);
    EXPECT_NEAR(window->geometry().center().x(), centre, 1);
    EXPECT_FALSE(dragging->isVisible());

    const QRect before = window->geometry();
    // Selecting the pane already shown returns true and leaves the frame alone.
    EXPECT_TRUE(prefs().selectTabWithIdentifier("io", true));
    EXPECT_EQ(window->geometry(), before) << "the pane already shown";

    // An unknown identifier returns false and changes neither the selection nor the toolbar.
    EXPECT_FALSE(prefs().selectTabWithIdentifier("sharing", true));
    EXPECT_EQ(prefs().selectedIdentifier(), "io");
    EXPECT_EQ(checkedToolbarItem(), "io") << "an unknown pane leaves the toolbar as it was";
}

TEST_F(PreferencesWindowTest, EachToolbarItemShowsItsPane)
{
    // There are no toolbar items until the window is opened.
    EXPECT_TRUE(prefs().toolbarItems().isEmpty()) << "closed";
    // Without an identifier the window opens on the default pane, checked below as general.
    prefs().presentPreferences();
    QStringList identifiers;
    for (QAction* item : prefs().toolbarItems()) {
        // Each item carries its pane's identifier in its data.
        const QString identifier = item->data().toString();
        identifiers << identifier;
        EXPECT_EQ(prefs().toolbarItem(identifier), item);
        prefs().selectTab(item);
        EXPECT_EQ(prefs().selectedIdentifier(), identifier);
        PTPreferencesPane* shown = prefs().viewForToolbarItem(item);
        ASSERT_TRUE(shown) << identifier.toStdString();
        EXPECT_TRUE(shown->isVisible()) << identifier.toStdString();
    }
    // The items come in the same order as paneIdentifiers.
    EXPECT_EQ(identifiers, PTPreferencesController::paneIdentifiers());
    EXPECT_EQ(prefs().toolbarItem(QStringLiteral("sharing")), nullptr);
}

TEST_F(PreferencesWindowTest, ClosingThrowsThePanesAwaySoReopeningShowsStoredValues)
{
    prefs().presentPreferences();
    EXPECT_EQ(prefs().selectedIdentifier(), "general");
    // A QPointer turns null when the pane is destroyed, which is how the wait below sees it thrown
    // away.
    QPointer<PTPreferencesPane> general = prefs().pane("general");
    auto* notifications = general->findChild<PTSwitchControl*>(PTPreferenceKeys::ShowNotifications);
    ASSERT_TRUE(notifications);
    EXPECT_TRUE(notifications->isChecked());

    // Closing is not immediate: the pane and window go only once the main queue runs.
    prefs().preferencesWindow()->close();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !general && !prefs().preferencesWindow(); }));
    // Changed only after the panes are gone, so the rebuilt pane must read the value from storage.
    pt::Defaults::standard().set(PTPreferenceKeys::ShowNotifications, false);

    prefs().presentPreferences("general");
    notifications = prefs().pane("general")->findChild<PTSwitchControl*>(PTPreferenceKeys::ShowNotifications);
    ASSERT_TRUE(notifications);
    EXPECT_FALSE(notifications->isChecked());
    // Reopening builds only the pane it shows.
    EXPECT_EQ(prefs().pane("io"), nullptr) << "panes are built when first shown";
}

TEST_F(PreferencesWindowTest, EveryControlOfEveryPaneHasAnAccessibleName)
{
    for (const QString& identifier : PTPreferencesController::paneIdentifiers()) {
        prefs().presentPreferences(identifier);
        PTPreferencesPane* pane = prefs().pane(identifier);
        ASSERT_TRUE(pane) << identifier.toStdString();
        QList<QWidget*> controls;
        for (QWidget* widget : pane->findChildren<QWidget*>()) {
            // Keeps focusable widgets, skipping any whose direct parent is a scroll area.
            if (widget->focusPolicy() != Qt::NoFocus && !qobject_cast<QAbstractScrollArea*>(widget->parentWidget()))
                controls << widget;
        }
        // Every pane must have at least one control to check.
        EXPECT_FALSE(controls.isEmpty()) << identifier.toStdString();
        for (QWidget* control : controls) {
            EXPECT_FALSE(control->accessibleName().isEmpty())
                << identifier.toStdString() << ": " << control->metaObject()->className();
        }
    }
}

// A section is named by its tab's title or by its identifier, in any case; an unknown name opens the window on the
// pane it shows (General when it was closed) and says so in the main window's notices, naming the sections there
// are.
TEST_F(PreferencesWindowTest, OpensOnASectionNamedAsItsTabReads)
{
    const struct {
        const char* name;
        const char* pane;
    } cases[] = {
        {"General", "general"},     {"import/export", "io"},        {"IO", "io"},
        {"Dragging", "dragging"},   {"LIBRARY", "library"},         {"licences", "licenses"},
        {"Licenses", "licenses"},   {"integration", "integration"}, {" Updates ", "updates"},
    };
    // Names match a tab title or an identifier, with case and surrounding spaces ignored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prefs().presentPreferences(QString::fromUtf8(c.name));
        ASSERT_NE(prefs().preferencesWindow(), nullptr);
        EXPECT_EQ(prefs().selectedIdentifier(), QString::fromUtf8(c.pane));
        // Deleted so each case opens a closed window afresh.
        delete prefs().preferencesWindow();
    }

    PTNoticeController& notices = PTNoticeController::sharedController();
    const qsizetype before = notices.notices().size();
    // The window is closed at this point, so the unknown name falls back to the General pane.
    prefs().presentPreferences(QStringLiteral("Sharing"));
    ASSERT_NE(prefs().preferencesWindow(), nullptr) << "an unknown section left the window closed";
    EXPECT_TRUE(prefs().preferencesWindow()->isVisible());
    EXPECT_EQ(prefs().selectedIdentifier(), PTPreferencesGeneralViewController::Identifier);
    ASSERT_EQ(notices.notices().size(), before + 1) << "the unknown section was not told";
    const PTNotice* notice = notices.notices().last();
    EXPECT_EQ(notice->title(), QStringLiteral("Unknown Preferences Section"));
    EXPECT_TRUE(notice->message().contains(QStringLiteral("“Sharing”"))) << notice->message().toStdString();
    // The message lists the known sections by their tab titles.
    EXPECT_TRUE(notice->message().contains(QStringLiteral("Import/Export"))) << notice->message().toStdString();
    // Removed so the shared notice list is left as it was found.
    notices.removeNotice(notices.notices().last());

    // An open window stays on its pane.
    prefs().presentPreferences(QStringLiteral("io"));
    // With io already open, the unknown name leaves io selected but still adds exactly one notice.
    prefs().presentPreferences(QStringLiteral("Sharing"));
    EXPECT_EQ(prefs().selectedIdentifier(), QStringLiteral("io"));
    EXPECT_EQ(checkedToolbarItem(), QStringLiteral("io"));
    ASSERT_EQ(notices.notices().size(), before + 1) << "the second unknown section was not told";
    notices.removeNotice(notices.notices().last());
}

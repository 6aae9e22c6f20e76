/*
 * Tests that a sheet segment controller keeps its collapsed state in the process's standard
 * defaults under "sheet.segment." plus its name, and that a click anywhere on its header folds it.
 * The first test clears the keys, toggles a section, then builds a new one with the same name to
 * see the stored value come back. It also checks that a section that cannot collapse neither
 * changes nor writes. The second test shows the section's view and clicks four spots of its header
 * in turn, each flipping the state once. Both tests remove their keys at the start and again at
 * the end.
 */
#include "platform/runtime/Defaults.h"
#include "ui/sheets/PTSheetSegmentController.h"
#include "ui/views/PTStackView.h"

#include "TestSupport.h"

#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(SheetSegmentController, RemembersOnlyWhatTheUserToggled)
{
    // The process's own settings: pointing them elsewhere would drop the defaults the kit registered for the
    // tests that follow.
    pt::Defaults& defaults = pt::Defaults::standard();
    // The sidebar key is cleared too, so that its absence later shows that a sheet section never
    // writes it.
    const QStringList keys = {"sheet.segment.advanced", "sheet.segment.other", "sidebar.segment.advanced"};
    for (const QString& key : keys)
        defaults.remove(key);
    {
        // The inner block destroys this section before "again" is built, so "again" can only learn
        // the collapsed state from the stored key, not from a live object.
        PTSheetSegmentController section("advanced");
        EXPECT_EQ(section.defaultsKey(), "sheet.segment.advanced");
        EXPECT_FALSE(section.isCollapsed());
        // Building the section reads the key but must not write it; a key only appears after a
        // toggle.
        EXPECT_FALSE(defaults.objectForKey("sheet.segment.advanced").isValid()) << "restoring writes nothing";
        section.toggle();
        EXPECT_TRUE(section.isCollapsed());
        EXPECT_TRUE(section.stackView()->isHidden());
        EXPECT_TRUE(defaults.boolForKey("sheet.segment.advanced"));
    }
    // Nothing was passed to say it starts collapsed, so true here comes from the value the toggle
    // above stored.
    PTSheetSegmentController again("advanced");
    EXPECT_TRUE(again.isCollapsed());
    // Sections of sidebars keep their own keys.
    EXPECT_FALSE(defaults.objectForKey("sidebar.segment.advanced").isValid());

    // With false as the second argument and no stored key, the section starts collapsed.
    PTSheetSegmentController folded("other", false);
    EXPECT_TRUE(folded.isCollapsed());
    // Once it cannot collapse, toggle changes nothing and stores nothing, so the key stays absent.
    folded.setCollapsible(false);
    folded.toggle();
    EXPECT_TRUE(folded.isCollapsed());
    EXPECT_FALSE(defaults.objectForKey("sheet.segment.other").isValid());
    // The keys are removed again so later tests in the process read the registered defaults, not
    // these values.
    for (const QString& key : keys)
        defaults.remove(key);
}

// A click anywhere on the header folds or unfolds the section: on its title word, on the room between title and
// arrow, and on the arrow, each once.
TEST(SheetSegmentController, TheWholeHeaderFoldsTheSection)
{
    pt::Defaults& defaults = pt::Defaults::standard();
    // Any stored value would override the collapsed start given below, so the key is removed
    // first.
    defaults.remove("sheet.segment.clicks");
    // It starts collapsed, so the first click unfolds it and each click after that flips it back.
    PTSheetSegmentController section("clicks", false);
    section.setTitle("Advanced");
    QWidget* view = section.view();
    view->resize(400, 120);
    view->show();
    // Clicks are only meaningful once the window is exposed and the header has its real geometry.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, pt::test::HangMs));
    QLabel* title = nullptr;
    // The title label is found by its accessible name; if several match, the last one wins.
    for (QLabel* label : view->findChildren<QLabel*>())
        if (label->accessibleName() == QLatin1String("Section title"))
            title = label;
    ASSERT_NE(title, nullptr);
    QWidget* header = title->parentWidget();
    QToolButton* arrow = section.toggleButton();
    // Requiring a gap of more than 40 pixels keeps the midpoint clear of both widgets. For
    // example, with the title's right edge at 80 and the arrow's left edge at 380, the click lands
    // at x 230.
    ASSERT_LT(title->geometry().right() + 40, arrow->geometry().left()) << "no room between title and arrow";
    const QPoint room((title->geometry().right() + arrow->geometry().left()) / 2, title->geometry().center().y());
    struct Click {
        const char* name;
        QWidget* widget;
        QPoint at;
    };
    // The last click at x 2 hits the title near its left edge, which is still inside its
    // rectangle.
    const Click clicks[] = {{"the title word", title, title->rect().center()},
                            {"the room beside it", header, room},
                            {"the arrow", arrow, arrow->rect().center()},
                            {"the title word again", title, QPoint(2, title->height() / 2)}};
    // This tracks the expected state and is flipped before each check, so four clicks go open,
    // closed, open, closed.
    bool collapsed = true;
    ASSERT_TRUE(section.isCollapsed());
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.name);
        QTest::mouseClick(click.widget, Qt::LeftButton, {}, click.at);
        collapsed = !collapsed;
        EXPECT_EQ(section.isCollapsed(), collapsed);
        EXPECT_EQ(section.stackView()->isHidden(), collapsed);
    }
    view->hide();
    defaults.remove("sheet.segment.clicks");
}

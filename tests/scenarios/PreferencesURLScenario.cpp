#include "ScenarioTest.h"

#include "app/PTWindow.h"
#include "app/preferences/PTPreferencesController.h"

#include <QTest>

namespace {

using PreferencesURLScenario = ScenarioTest;

// "pictern://preferences?section=" takes a section as its tab reads, in any case, as well as the names it took
// before; an unknown one opens the preferences on the pane they show and is told in the main window.
TEST_F(PreferencesURLScenario, SectionsAreNamedAsTheirTabsRead)
{
    const struct {
        const char* section;
        const char* pane;
    } cases[] = {{"licences", "licenses"}, {"Import%2FExport", "io"}, {"io", "io"}, {"Updates", "updates"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        openItems({QUrl(QStringLiteral("pictern://preferences?section=") + QString::fromUtf8(c.section))});
        expectPreferencesOpenAt(QString::fromUtf8(c.pane));
        ASSERT_TRUE(waitFor([] { return !PTPreferencesController::sharedController().preferencesWindow(); }));
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window(), pt::test::HangMs));
    }

    PTPreferencesController& preferences = PTPreferencesController::sharedController();
    openItems({QUrl(QStringLiteral("pictern://preferences?section=sharing"))});
    ASSERT_TRUE(waitFor([] { return shownNotices().contains(QStringLiteral("Unknown Preferences Section")); }))
        << "shown: " << shownNotices().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shownNotices().join(u' ').contains(QStringLiteral("“sharing”")))
        << shownNotices().join(QStringLiteral(" | ")).toStdString();
    expectPreferencesOpenAt(QStringLiteral("general"));
    ASSERT_TRUE(waitFor([&preferences] { return !preferences.preferencesWindow(); }));

    // Open on a pane, the window stays there.
    openItems({QUrl(QStringLiteral("pictern://preferences?section=io"))});
    ASSERT_TRUE(waitFor([&preferences] {
        return preferences.preferencesWindow() && preferences.preferencesWindow()->isVisible();
    }));
    const qsizetype told = shownNotices().count(QStringLiteral("Unknown Preferences Section"));
    openItems({QUrl(QStringLiteral("pictern://preferences?section=sharing"))});
    ASSERT_TRUE(waitFor([told] { return shownNotices().count(QStringLiteral("Unknown Preferences Section")) > told; }))
        << "shown: " << shownNotices().join(QStringLiteral(" | ")).toStdString();
    expectPreferencesOpenAt(QStringLiteral("io"));
}

} // namespace

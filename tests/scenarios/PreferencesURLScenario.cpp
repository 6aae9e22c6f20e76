#include "ScenarioTest.h"

#include "app/PTWindow.h"
#include "app/preferences/PTPreferencesController.h"

#include <QTest>

namespace {

using PreferencesURLScenario = ScenarioTest;

// "pictern://preferences?section=" takes a section as its tab reads, in any case, as well as the names it took
// before; an unknown one opens nothing and is told in the window.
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
        ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    }

    openItems({QUrl(QStringLiteral("pictern://preferences?section=sharing"))});
    ASSERT_TRUE(waitFor([] { return shownNotices().contains(QStringLiteral("Unknown Preferences Section")); }))
        << "shown: " << shownNotices().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shownNotices().join(u' ').contains(QStringLiteral("“sharing”")))
        << shownNotices().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(PTPreferencesController::sharedController().preferencesWindow(), nullptr);
}

} // namespace

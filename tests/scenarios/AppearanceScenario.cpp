#include "ScenarioTest.h"

#include "app/PTWindow.h"
#include "app/preferences/PTPreferencesController.h"

#include <QImage>
#include <QTest>

namespace {

using AppearanceScenario = ScenarioTest;

// How light the window looks where nothing is drawn on its background: the bottom left corner.
int backgroundLightness(QWidget* window)
{
    const QImage image = window->grab().toImage();
    return image.pixelColor(2, image.height() - 3).lightness();
}

// The preferences window, open while the user switches between the light and the dark appearance, follows as the
// main window does.
TEST_F(AppearanceScenario, ThePreferencesFollowTheAppearanceAsTheMainWindowDoes)
{
    press(QKeySequence(QStringLiteral("Ctrl+,")));
    PTPreferencesController& preferences = PTPreferencesController::sharedController();
    ASSERT_TRUE(waitFor([&] { return preferences.preferencesWindow() && preferences.preferencesWindow()->isVisible(); }));
    QWidget* shown = preferences.preferencesWindow();
    QList<bool> looks;
    for (int change = 0; change < 2; ++change) {
        choose(QStringLiteral("View"), QStringLiteral("Dark Appearance"));
        const bool dark = backgroundLightness(window()) < 128;
        looks << dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        EXPECT_EQ(backgroundLightness(shown) < 128, dark) << backgroundLightness(shown) << " beside "
                                                          << backgroundLightness(window());
    }
    EXPECT_EQ(looks, (QList<bool>{true, false})) << "the main window did not switch to dark and back";
    shown->close();
}

} // namespace

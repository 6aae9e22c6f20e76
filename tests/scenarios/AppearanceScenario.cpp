#include "ScenarioTest.h"

#include "FakeDesktopPortal.h"

#include "app/PTWindow.h"
#include "app/preferences/PTPreferencesController.h"

#include <QApplication>
#include <QImage>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {

// Scenarios of the preferences window's look, opened as the user opens it.
class AppearanceScenario : public ScenarioTest {
protected:
    // Ctrl+, on the main window; the window once shown, else null.
    QWidget* openPreferences()
    {
        press(QKeySequence(QStringLiteral("Ctrl+,")));
        PTPreferencesController& preferences = PTPreferencesController::sharedController();
        const bool shown = waitFor([&] {
            return preferences.preferencesWindow() && preferences.preferencesWindow()->isVisible();
        });
        return shown ? preferences.preferencesWindow() : nullptr;
    }
};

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
    QWidget* shown = openPreferences();
    ASSERT_TRUE(shown);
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

// A desktop portal that is slow to start: the launch asks it for the colour scheme (dark), and the answer waits
// until the test lets it go.
class LatePortalAppearanceScenario : public AppearanceScenario {
protected:
    bool needsAProcessOfItsOwn() const override { return true; }
    void beforeLaunch() override
    {
        portal = std::make_unique<FakeDesktopPortal>(QVariantMap{{QStringLiteral("color-scheme"), 1u}});
        portal->holdAnswers();
    }
    void TearDown() override
    {
        // Never leaves the application waiting for an answer into a later scenario of the same process.
        if (portal)
            portal->releaseAnswers();
        AppearanceScenario::TearDown();
    }

    // Clicks through the panes (each built on its first showing), the preferences window drawn as the main window.
    void expectEveryPaneLooksLikeTheMainWindow(QWidget* preferences)
    {
        const bool dark = backgroundLightness(window()) < 128;
        SCOPED_TRACE(dark ? "dark" : "light");
        auto* toolbar = preferences->findChild<QToolBar*>();
        ASSERT_TRUE(toolbar);
        for (QAction* pane : toolbar->actions()) {
            QTest::mouseClick(toolbar->widgetForAction(pane), Qt::LeftButton);
            ASSERT_TRUE(pane->isChecked()) << pane->text().toStdString();
            const QImage image = preferences->grab().toImage();
            // The pane's foot and the toolbar's left end.
            for (const QPoint& at : {QPoint(2, image.height() - 3), QPoint(2, 2)})
                EXPECT_EQ(image.pixelColor(at).lightness() < 128, dark)
                    << pane->text().toStdString() << " at " << at.x() << "," << at.y() << ": "
                    << image.pixelColor(at).name().toStdString();
        }
    }

    std::unique_ptr<FakeDesktopPortal> portal;
};

// The preferences window opened before the desktop has said it is dark turns dark with the main window when it
// says so, and follows its later changes, on every pane.
TEST_F(LatePortalAppearanceScenario, PreferencesOpenedBeforeTheDesktopAnswersFollowItsAnswer)
{
    ASSERT_TRUE(portal->registered);
    ASSERT_TRUE(waitFor([&] { return portal->heldReads() == 1; })) << "the launch never asked the portal";
    EXPECT_GE(backgroundLightness(window()), 128) << "light until the desktop answers";
    QWidget* shown = openPreferences();
    ASSERT_TRUE(shown);
    EXPECT_GE(backgroundLightness(shown), 128);

    portal->releaseAnswers();
    ASSERT_TRUE(waitFor([&] { return backgroundLightness(window()) < 128; })) << "the main window stayed light";
    expectEveryPaneLooksLikeTheMainWindow(shown);

    portal->signalSetting(QStringLiteral("color-scheme"), 2u);
    ASSERT_TRUE(waitFor([&] { return backgroundLightness(window()) >= 128; })) << "the main window stayed dark";
    expectEveryPaneLooksLikeTheMainWindow(shown);

    portal->signalSetting(QStringLiteral("color-scheme"), 1u);
    ASSERT_TRUE(waitFor([&] { return backgroundLightness(window()) < 128; }));
    expectEveryPaneLooksLikeTheMainWindow(shown);
    shown->close();
}

// A desktop that picks a style of its own for Qt applications, as QT_STYLE_OVERRIDE or a platform theme may: a
// desktop style draws stock controls in colours of its own (light ones in the dark appearance), where the
// preferences are made of them.
class DesktopStyleAppearanceScenario : public AppearanceScenario {
protected:
    void beforeLaunch() override { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows"))); }
};

TEST_F(DesktopStyleAppearanceScenario, ThePreferencesDrawWithFusionInTheThemesPalette)
{
    QWidget* shown = openPreferences();
    ASSERT_TRUE(shown);
    for (QWidget* control : {shown, static_cast<QWidget*>(shown->findChild<QToolBar*>())}) {
        ASSERT_TRUE(control);
        const auto* style = qobject_cast<const QProxyStyle*>(control->style());
        ASSERT_TRUE(style && style->baseStyle());
        EXPECT_EQ(style->baseStyle()->name().compare(QStringLiteral("Fusion"), Qt::CaseInsensitive), 0)
            << style->baseStyle()->name().toStdString();
    }
    shown->close();
}

} // namespace

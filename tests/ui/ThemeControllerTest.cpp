/*
 * Tests the theme controller. It takes the appearance from the stored preference and appearance
 * keys or from the answer of a fake desktop source, stores or removes the user's choice, and
 * applies the matching application palette. On a real change it calls appearance observers and
 * posts a notification. From the cases, preference 1 follows the desktop and preference 0 reads
 * the stored appearance, where 0 is dark and 1 is Aqua. The fixture removes both keys after each
 * test so that only the registered defaults remain.
 */
#include "ui/theme/PTAppearanceObserver.h"
#include "ui/theme/PTStyles.h"
#include "ui/theme/PTThemeController.h"

#include "FakeAppearanceSource.h"

#include "platform/runtime/Defaults.h"
#include "platform/runtime/NotificationCenter.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <optional>

namespace {

class ThemeControllerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Clearing both keys restores the registered automatic preference, so each case starts
        // from the desktop's answer.
        defaults.remove(PTThemeController::AppearanceKey);
        defaults.remove(PTThemeController::AppearancePreferenceKey);
    }

    // A controller over a fake desktop that has given its first answer.
    std::unique_ptr<PTThemeController> makeController(int system)
    {
        // The controller takes ownership of the source; the raw pointer kept in "desktop" is valid
        // only while the returned controller lives.
        auto source = std::make_unique<FakeAppearanceSource>();
        FakeAppearanceSource* fake = source.get();
        auto controller = std::make_unique<PTThemeController>(std::move(source));
        // Building the controller must start the source exactly once.
        EXPECT_EQ(fake->starts, 1);
        // The fake answers before the controller is returned, so the controller already knows the
        // desktop value when a test reads it.
        fake->answer(system);
        desktop = fake;
        return controller;
    }

    pt::Defaults& defaults = pt::Defaults::standard();
    FakeAppearanceSource* desktop = nullptr;
};

TEST_F(ThemeControllerTest, TheValueFollowsTheStoredChoiceOrTheDesktop)
{
    struct Case {
        std::optional<int> preference;
        std::optional<int> stored;
        int system;
        int expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, PTAppearanceDark, PTAppearanceDark}, // automatic by default
        {1, 0, PTAppearanceAqua, PTAppearanceAqua},
        {0, std::nullopt, PTAppearanceAqua, PTAppearanceDark}, // manual with nothing stored reads 0
        {0, 1, PTAppearanceDark, PTAppearanceAqua},
        {7, 1, PTAppearanceAqua, PTAppearanceDark}, // an unknown preference leaves the starting value
    };
    for (const Case& c : cases) {
        // TearDown is called by hand to clear both keys before each case, since the loop runs
        // inside one test.
        TearDown();
        if (c.preference)
            defaults.set(PTThemeController::AppearancePreferenceKey, *c.preference);
        if (c.stored)
            defaults.set(PTThemeController::AppearanceKey, *c.stored);
        const auto controller = makeController(c.system);
        EXPECT_EQ(controller->appearance(), c.expected)
            << "preference " << c.preference.value_or(-1) << " stored " << c.stored.value_or(-1) << " system "
            << c.system;
    }
}

TEST_F(ThemeControllerTest, TheKitRegistersTheAutomaticPreference)
{
    // The registered automatic preference is why a fresh process follows the desktop, as in the
    // first case above.
    EXPECT_EQ(defaults.registeredDefaults().value(PTThemeController::AppearancePreferenceKey),
              QVariant(int(PTAppearancePreferenceAutomatic)));
}

TEST_F(ThemeControllerTest, UserChoiceIsStoredOrRemoved)
{
    const auto controller = makeController(PTAppearanceAqua);
    // A manual choice of dark stores appearance 0 and preference 0, and applies the dark palette
    // with a window colour of 0x32 grey.
    controller->setDefaultAppearance(PTAppearanceDark, PTAppearancePreferenceManual);
    EXPECT_EQ(controller->appearance(), PTAppearanceDark);
    EXPECT_EQ(defaults.integerForKey(PTThemeController::AppearanceKey), 0);
    EXPECT_EQ(defaults.integerForKey(PTThemeController::AppearancePreferenceKey), 0);
    EXPECT_EQ(controller->currentAppearance().color(QPalette::Window), QColor(0x32, 0x32, 0x32));

    // With preference 1, appearanceForPreference gives the desktop's Aqua; choosing automatic
    // removes the stored appearance key instead of writing it.
    controller->setDefaultAppearance(controller->appearanceForPreference(1), PTAppearancePreferenceAutomatic);
    EXPECT_EQ(controller->appearance(), PTAppearanceAqua);
    EXPECT_EQ(controller->currentAppearance().color(QPalette::Window), QColor(0xEC, 0xEC, 0xEC));
    EXPECT_FALSE(defaults.objectForKey(PTThemeController::AppearanceKey).isValid());
    int appearance = -1;
    int preference = -1;
    PTThemeController::defaultAppearance(appearance, preference);
    EXPECT_EQ(appearance, 0); // removed, so it reads as dark
    EXPECT_EQ(preference, PTAppearancePreferenceAutomatic);
}

TEST_F(ThemeControllerTest, TheStartingPaletteIsAppliedEvenWhenTheFirstValueIsDark)
{
    // The application palette is set to Aqua first, so the test can see the controller apply the
    // dark palette at start even though dark is its starting value.
    QApplication::setPalette(PTStyles::palette(PTAppearanceAqua));
    defaults.set(PTThemeController::AppearancePreferenceKey, 0);
    defaults.set(PTThemeController::AppearanceKey, 0);
    int posts = 0;
    pt::ObserverToken token = pt::NotificationCenter::defaultCenter().addObserver(
        PTThemeController::AppearanceDidChangeNotification, nullptr, [&](const pt::Notification&) { ++posts; });
    int calls = 0;
    PTAppearanceObserver observer([&](int) { ++calls; });

    const auto controller = makeController(PTAppearanceAqua);
    EXPECT_EQ(controller->appearance(), PTAppearanceDark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x32, 0x32, 0x32));
    // Applying the starting value is not a change, so there is no post and no observer call.
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(ThemeControllerTest, ADesktopFlipCallsEachObserverOnceAndPostsOnce)
{
    const auto controller = makeController(PTAppearanceAqua);
    int posts = 0;
    pt::ObserverToken token = pt::NotificationCenter::defaultCenter().addObserver(
        PTThemeController::AppearanceDidChangeNotification, controller.get(),
        [&](const pt::Notification&) { ++posts; });
    std::vector<int> first;
    std::vector<int> second;
    PTAppearanceObserver a([&](int value) { first.push_back(value); });
    PTAppearanceObserver b([&](int value) { second.push_back(value); });

    // The desktop flips from Aqua to dark: each observer is called once with dark, one
    // notification is posted, and the dark palette is applied.
    desktop->answer(PTAppearanceDark);
    EXPECT_EQ(first, std::vector<int>{PTAppearanceDark});
    EXPECT_EQ(second, std::vector<int>{PTAppearanceDark});
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x32, 0x32, 0x32));

    // Neither a repeated desktop answer nor setting the current value counts as a change, so
    // nothing more is called or posted.
    desktop->answer(PTAppearanceDark);
    controller->setAppearance(PTAppearanceDark);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(posts, 1);
}

TEST(AppearanceObserverTest, ObserversJoiningOrLeavingDuringAPass)
{
    std::vector<QString> calls;
    std::unique_ptr<PTAppearanceObserver> late;
    std::unique_ptr<PTAppearanceObserver> doomed;
    PTAppearanceObserver first([&](int value) {
        calls.push_back(QStringLiteral("first %1").arg(value));
        if (!late)
            late = std::make_unique<PTAppearanceObserver>(
                [&](int v) { calls.push_back(QStringLiteral("late %1").arg(v)); });
        doomed.reset();
    });
    // "doomed" is added after "first", so "first" runs and destroys it before its turn; an
    // observer destroyed during a pass is skipped.
    doomed = std::make_unique<PTAppearanceObserver>([&](int) { calls.push_back(QStringLiteral("doomed")); });

    // "late" is created inside the pass and is still called in that same pass.
    PTThemeNotifyAppearanceObservers(0);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("first 0"), QStringLiteral("late 0")}));

    calls.clear();
    PTThemeNotifyAppearanceObservers(1);
    // On the second pass "late" already exists and is not created again, and "doomed" is gone, so
    // only the two remain.
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("first 1"), QStringLiteral("late 1")}));
}

} // namespace

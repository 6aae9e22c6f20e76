#include "ScenarioTest.h"

#include "app/PTSplashOnboardingController.h"
#include "app/PTWindow.h"

#include <QApplication>

namespace {

// A first launch: the welcome window comes up before the main window, and Return, the key a user presses to go
// on, is all it is answered with.
class WelcomeScenario : public ScenarioTest {
protected:
    void beforeLaunch() override
    {
        ASSERT_TRUE(PTSplashOnboardingController::requiresOnboarding()) << "not a first launch";
        answerNextModal([this](QWidget* welcome) {
            welcomeTitle = welcome->accessibleName();
            if (!waitFor([welcome] { return welcome->isActiveWindow(); })) {
                ADD_FAILURE() << "the welcome window has not the keys";
                return;
            }
            press(Qt::Key_Return);
            closedByReturn = waitFor([welcome] { return !welcome->isVisible(); });
        });
    }

    QString welcomeTitle;
    bool closedByReturn = false;
};

// Return presses the welcome window's Get Started, its default button, and the launch goes on to the main window.
TEST_F(WelcomeScenario, ReturnPressesGetStarted)
{
    EXPECT_EQ(welcomeTitle, QStringLiteral("Welcome to Pictern"));
    EXPECT_TRUE(closedByReturn) << "Return left the welcome window up";
    EXPECT_TRUE(window()->isVisible());
}

} // namespace

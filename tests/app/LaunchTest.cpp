#include "AppTestLibrary.h"
#include "TestSupport.h"

#include "app/AppStartUp.h"
#include "app/PTAppController.h"
#include "app/PTAppDelegate.h"
#include "app/PTLibraryOpenFailure.h"
#include "app/PTOpenedItemsCoalescer.h"
#include "app/PTLibraryLock.h"
#include "app/PTSplashOnboardingController.h"
#include "app/PTWindow.h"
#include "library/PTLibraryController.h"
#include "library/store/PTStoreStack.h"
#include "platform/runtime/Defaults.h"
#include "platform/ui/ModalRunner.h"
#include "ui/PTMainWindow.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LaunchTest, TheFirstLaunchLastsUntilTheSecondStarts)
{
    pt::Defaults& defaults = pt::Defaults::standard();
    struct Case {
        QVariant stored;
        bool first;
    };
    const Case cases[] = {{QVariant(), true}, {0, true}, {1, true}, {2, false}, {57, false}};
    for (const Case& c : cases) {
        if (c.stored.isValid())
            defaults.set(PTSplashOnboardingController::LaunchCountKey, c.stored);
        else
            defaults.remove(PTSplashOnboardingController::LaunchCountKey);
        EXPECT_EQ(PTIsFirstLaunch(), c.first) << c.stored.toString().toStdString();
    }
    defaults.remove(PTSplashOnboardingController::LaunchCountKey);
    PTSplashOnboardingController::incrementLaunchCount();
    PTSplashOnboardingController::incrementLaunchCount();
    EXPECT_EQ(PTLaunchCount(), 2);
}

// The launch over the test library: the onboarding first (closed here as soon as it shows), counted once, the
// store up, the main window shown, and the library locked against a second process for as long as this one runs.
TEST(LaunchTest, LaunchCountsAndOpensTheMainWindow)
{
    pt::Defaults::standard().remove(PTSplashOnboardingController::LaunchCountKey);
    PTAppDelegate::QuitPath path = PTAppDelegate::defaultQuitPath();
    path.exit = [](int) {};
    PTAppDelegate delegate(path);
    QStringList welcomed;
    pt::ModalRunner::setHook([&welcomed](QWidget* window) {
        welcomed << window->accessibleName();
        window->close();
    });
    ASSERT_TRUE(delegate.applicationDidFinishLaunching(false));
    pt::ModalRunner::setHook({});
    EXPECT_EQ(welcomed, QStringList{"Welcome to Pictern"});
    EXPECT_EQ(PTLaunchCount(), 1);
    EXPECT_TRUE(PTIsFirstLaunch());
    ASSERT_NE(delegate.applicationController(), nullptr);
    EXPECT_EQ(PTMainWindow(), delegate.applicationController()->window());
    EXPECT_TRUE(delegate.applicationController()->window()->isVisible());
    EXPECT_FALSE(PTLibraryLock(PTLibraryController::currentLibrary()->path()).tryLock())
        << "the running launch holds the library";
    delegate.tearDown();
    EXPECT_EQ(PTMainWindow(), nullptr);
}

// An error's alert gives the reason under its message: for a library that cannot be written, where it is and
// what the user can do.
TEST(LaunchTest, AnErrorAlertGivesItsReason)
{
    PTAppDelegate::QuitPath path = PTAppDelegate::defaultQuitPath();
    path.exit = [](int) {};
    PTAppDelegate delegate(path);
    QStringList shown;
    pt::ModalRunner::setHook([&shown](QWidget* window) {
        if (auto* alert = qobject_cast<QMessageBox*>(window))
            shown << alert->text() << alert->informativeText();
        window->close();
    });
    delegate.presentError(PTStoreStack::readOnlyError(QStringLiteral("/media/stick/Icons.ptlibrary/Rorev.db")));
    pt::ModalRunner::setHook({});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("The Library is read-only"));
    EXPECT_TRUE(shown[1].contains(QStringLiteral("“/media/stick/Icons.ptlibrary”"))) << shown[1].toStdString();
    EXPECT_TRUE(shown[1].contains(QStringLiteral("Preferences > Library"))) << shown[1].toStdString();
}

// The library the settings name is gone, and an icon is opened from outside while the launch asks where it is: the
// user who quits there is told the icon was not opened, by name.
TEST(LaunchTest, QuittingWhereTheLibraryIsMissingNamesWhatWasOpenedMeanwhile)
{
    const QString kept = AppTestLibrary::shared().path();
    QTemporaryDir folder;
    pt::Defaults::standard().set(PTLibraryController::PathKey, folder.filePath(QStringLiteral("Gone.ptlibrary")));
    PTLibraryController::setCurrentLibrary(nullptr);
    PTAppDelegate::QuitPath path = PTAppDelegate::defaultQuitPath();
    path.exit = [](int) {};
    PTAppDelegate delegate(path);
    QStringList shown;
    pt::ModalRunner::setHook([&shown, &delegate](QWidget* window) {
        auto* alert = qobject_cast<QMessageBox*>(window);
        shown << (alert ? alert->text() + QStringLiteral(" | ") + alert->informativeText() : window->accessibleName());
        if (shown.size() > 1 || !alert) {
            window->close();
            return;
        }
        delegate.openedItems().open({QUrl::fromLocalFile(QStringLiteral("/icons/star.svg"))});
        EXPECT_TRUE(pt::test::runMainQueuePast(PTOpenedItemsCoalescer::DelayMs));
        for (QAbstractButton* button : alert->buttons())
            if (button->text() == QLatin1String("Quit"))
                button->click();
    });
    const bool launched = AppStartUp::finishLaunching(delegate, false, false, false);
    pt::ModalRunner::setHook({});
    pt::Defaults::standard().set(PTLibraryController::PathKey, kept);
    PTLibraryController::setCurrentLibrary(PTLibraryController::initWithLibraryPath(kept));
    EXPECT_FALSE(launched);
    ASSERT_EQ(shown.size(), 2) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith(PTLibraryOpenFailure::MissingMessage)) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains(QStringLiteral("“star.svg”"))) << shown[1].toStdString();
}

} // namespace

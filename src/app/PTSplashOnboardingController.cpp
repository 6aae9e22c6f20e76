/*
 * Runs the onboarding splash. The constructor fills the shared splash window with a welcome text
 * and a Get Started button that asks the window to close. windowShouldClose then decides whether
 * that close goes ahead or waits for a starter-set import. A launch count kept in the defaults
 * under LaunchCountKey tells whether onboarding is needed and whether this is the first launch.
 */
#include "app/PTSplashOnboardingController.h"

#include "app/welcome/PTStarterSetImport.h"

#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/Defaults.h"

PTSplashOnboardingController::PTSplashOnboardingController(const Addresses& addresses)
    : PTSplashWindowController(addresses)
{
    setContent(tr("Welcome to Pictern"),
               tr("Pictern keeps your icons in one library: drop SVG, PNG, PDF and icon font files on the window "
                  "to import them, find them by name and tag, and drag or export them in the sizes and formats "
                  "you need."),
               tr("Get Started"), QStringLiteral("getStarted"), [this] { getStarted(); });
}

PTSplashOnboardingController::~PTSplashOnboardingController() = default;

qint64 PTSplashOnboardingController::launchCount()
{
    return pt::Defaults::standard().integerForKey(LaunchCountKey);
}

void PTSplashOnboardingController::incrementLaunchCount()
{
    pt::Defaults::standard().set(LaunchCountKey, launchCount() + 1);
}

bool PTSplashOnboardingController::requiresOnboarding()
{
    return launchCount() == 0;
}

bool PTSplashOnboardingController::windowShouldClose()
{
    if (didImportDefaultIcons_)
        return true;
    // While an import is under way, each further close request is refused; the finished handler
    // closes the window itself.
    if (importer_)
        return false;
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    // With no context the count is taken as zero, so the starter set is still tried; a count that
    // yields no value closes the window without importing.
    const auto items = context ? context->count({PTItem::EntityName}) : pt::Result<qint64>(qint64(0));
    // A library that already holds icons gets no starter set; neither does a build that offers none.
    if (!items || *items > 0)
        return true;
    importer_ = new PTStarterSetImport(window(), this);
    // When start reports false there is nothing to import, so the importer is deleted and the
    // close goes ahead.
    if (!importer_->start()) {
        delete importer_;
        importer_ = nullptr;
        return true;
    }
    connect(importer_, &PTStarterSetImport::finished, this, [this] {
        // The flag is set first so that the performClose below passes the first check instead of
        // starting another import.
        didImportDefaultIcons_ = true;
        importer_->deleteLater();
        importer_ = nullptr;
        performClose();
    });
    return false;
}

qint64 PTLaunchCount()
{
    return PTSplashOnboardingController::launchCount();
}

bool PTIsFirstLaunch()
{
    // The count is incremented before the main window is built, so it reads 1 throughout the first
    // launch and 2 or more on later ones.
    return PTLaunchCount() < 2;
}

/*
 * Fills the splash window with the what's-new text for the running version and decides whether to
 * show it from a version kept in the standard defaults. shouldPresent() both answers and records
 * the running version, so a second call for the same version answers no; processNonPresent()
 * records the version when the window is skipped some other way.
 */
#include "app/welcome/PTSplashWhatsNewController.h"

#include "app/PTBuildInfo.h"

#include "foundation/StringAdditions.h"
#include "platform/runtime/Defaults.h"

PTSplashWhatsNewController::PTSplashWhatsNewController(const Addresses& addresses)
    : PTSplashWindowController(addresses)
{
    setContent(tr("What's New in Pictern %1").arg(PTBuildInfo::version()),
               tr("• Preferences for importing, exporting, dragging, your library, licences and updates.\n"
                  "• Start Pictern when you log in.\n"
                  "• Pictern can tell you when a new release is out; your package manager installs it."),
               tr("Continue to Pictern"), QStringLiteral("continueToPictern"), [this] { continueToPictern(); });
}

bool PTSplashWhatsNewController::buildShowsWhatsNew()
{
    return PICTERN_SHOW_WHATS_NEW;
}

bool PTSplashWhatsNewController::shouldPresent()
{
    return shouldPresent(PTBuildInfo::version(), buildShowsWhatsNew());
}

bool PTSplashWhatsNewController::shouldPresent(const QString& runningVersion, std::optional<bool> buildShowsWhatsNew)
{
    pt::Defaults& defaults = pt::Defaults::standard();
    const QVariant stored = defaults.objectForKey(VersionKey);
    // The version is stored before the build check, so the record stays current even in a build
    // with the window off.
    defaults.set(VersionKey, runningVersion);
    // An empty optional compares unequal to false, so an unknown build choice behaves as on.
    if (buildShowsWhatsNew == false)
        return false;
    // Example: stored "2.1" and running "2.2" compare below zero, so the window shows; an equal or
    // newer stored version answers no.
    return !stored.isValid() || PTCompareVersions(stored.toString(), runningVersion) < 0;
}

void PTSplashWhatsNewController::processNonPresent()
{
    pt::Defaults::standard().set(VersionKey, PTBuildInfo::version());
}

/*
 * Decides the application's light or dark value from the stored preference and the desktop's
 * reported appearance. Every path goes through loadAppearanceFromDefaults into setAppearance,
 * which applies the palette, posts the notification and, once construction is done, calls the
 * appearance observers. The desktop's answer comes in later through systemThemeDidChange and is
 * applied again the same way.
 */
#include "ui/theme/PTThemeController.h"

#include "ui/theme/PTAppearanceObserver.h"
#include "ui/theme/PTStyles.h"

#include "platform/desktop/PortalAppearanceSource.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/NotificationCenter.h"

#include <QApplication>

const QString PTThemeController::AppearancePreferenceKey = QStringLiteral("PTThemeAppearancePreference");
const QString PTThemeController::AppearanceKey = QStringLiteral("PTThemeAppearance");
const QString PTThemeController::AppearanceDidChangeNotification =
    QStringLiteral("PTThemeAppearanceDidChangeNotification");

void PTThemeController::registerDefaults()
{
    // With nothing stored, the preference reads as automatic.
    pt::Defaults::standard().registerDefaults({{AppearancePreferenceKey, int(PTAppearancePreferenceAutomatic)}});
}

PTThemeController& PTThemeController::defaultController()
{
    // The controller is made once, on the heap, and parented to the application object.
    static PTThemeController* controller =
        new PTThemeController(std::make_unique<pt::PortalAppearanceSource>(), QApplication::instance());
    return *controller;
}

PTThemeController::PTThemeController(std::unique_ptr<pt::SystemAppearanceSource> source, QObject* parent)
    : QObject(parent), source_(std::move(source))
{
    // Connecting before start() means an answer that arrives during start is not lost.
    connect(source_.get(), &pt::SystemAppearanceSource::appearanceChanged, this,
            &PTThemeController::systemThemeDidChange);
    // loaded_ is still false here, so this first load sets the palette and posts the notification
    // but calls no observer.
    loadAppearanceFromDefaults();
    source_->start();
    loaded_ = true;
    // A first value equal to the starting one changes nothing above, yet the application must get its palette.
    applyPalette();
}

PTThemeController::~PTThemeController() = default;

int PTThemeController::appearanceForPreference(int preference) const
{
    return preference == PTAppearancePreferenceAutomatic ? systemAppearance_ : appearance_;
}

void PTThemeController::setAppearance(int appearance)
{
    // Setting the same value does nothing: no palette, no notification and no observer call.
    if (appearance == appearance_)
        return;
    appearance_ = appearance;
    applyPalette();
    pt::NotificationCenter::defaultCenter().post(AppearanceDidChangeNotification, this);
    // Observers are called only after construction has finished.
    if (loaded_)
        PTThemeNotifyAppearanceObservers(appearance_);
}

void PTThemeController::setDefaultAppearance(int appearance, int preference)
{
    pt::Defaults& defaults = pt::Defaults::standard();
    // Other preference values store nothing, but the stored choice is still applied again below.
    if (preference == PTAppearancePreferenceAutomatic) {
        defaults.remove(AppearanceKey);
        defaults.set(AppearancePreferenceKey, int(PTAppearancePreferenceAutomatic));
    } else if (preference == PTAppearancePreferenceManual) {
        defaults.set(AppearanceKey, appearance);
        defaults.set(AppearancePreferenceKey, int(PTAppearancePreferenceManual));
    }
    loadAppearanceFromDefaults();
}

void PTThemeController::loadAppearanceFromDefaults()
{
    // Both starting values are overwritten by defaultAppearance. An unknown stored preference
    // leaves the current value as it is.
    int appearance = PTAppearanceDark;
    int preference = PTAppearancePreferenceAutomatic;
    defaultAppearance(appearance, preference);
    if (preference == PTAppearancePreferenceManual)
        setAppearance(appearance);
    else if (preference == PTAppearancePreferenceAutomatic)
        setAppearance(systemAppearance_);
}

void PTThemeController::defaultAppearance(int& appearance, int& preference)
{
    const pt::Defaults& defaults = pt::Defaults::standard();
    // A missing manual value reads as 0, which is dark.
    appearance = static_cast<int>(defaults.integerForKey(AppearanceKey));
    preference = static_cast<int>(defaults.integerForKey(AppearancePreferenceKey));
}

QPalette PTThemeController::currentAppearance() const
{
    return PTStyles::palette(appearance_);
}

void PTThemeController::systemThemeDidChange(int appearance)
{
    // Under the manual preference, the new system value is kept but the current value does not
    // change.
    systemAppearance_ = appearance;
    loadAppearanceFromDefaults();
}

void PTThemeController::applyPalette() const
{
    // Under a plain QCoreApplication with no widgets, no palette is set.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setPalette(currentAppearance());
}

bool PTThemeIsAppearance(int appearance)
{
    // The first call creates the shared controller.
    return PTThemeController::defaultController().appearance() == appearance;
}

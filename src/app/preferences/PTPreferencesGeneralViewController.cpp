/*
 * Builds the General preferences pane: a start-at-login switch kept in step with
 * LaunchAtLoginController, an appearance area, switches bound to defaults keys, and a button that
 * downloads starter icons. The appearance area offers three ways to make one choice: Light and
 * Dark buttons, an Automatic switch and a pop-up menu. Each of them writes through
 * PTThemeController::setDefaultAppearance and then calls updateAppearanceControls. That method
 * reads the stored preference and appearance back from the defaults and redraws every appearance
 * control from them, so the defaults, not the controls, hold the state the controls show.
 */
#include "app/preferences/PTPreferencesGeneralViewController.h"

#include "app/autostart/LaunchAtLoginController.h"
#include "app/preferences/PTPreferencesAppearanceButton.h"
#include "app/preferences/PTPreferencesTitleLabel.h"
#include "app/welcome/PTStarterSetImport.h"
#include "transfer/PTStarterSetDownloads.h"
#include "ui/PTPreferenceKeys.h"

#include "library/controllers/PTCollectionController.h"
#include "platform/runtime/Defaults.h"
#include "ui/controls/PTSegmentedControl.h"
#include "ui/controls/PTSheetViewPopupButton.h"
#include "ui/controls/PTSwitchControl.h"
#include "ui/theme/PTStyles.h"
#include "ui/theme/PTThemeController.h"

#include <QGridLayout>
#include <QMenu>

#include <tuple>

namespace {

// An appearance item's preference, beside its appearance value (the item's data).
constexpr const char* TagProperty = "tag";

} // namespace

PTPreferencesGeneralViewController::PTPreferencesGeneralViewController(QWidget* parent)
    : PTPreferencesPane(Identifier, parent),
      launchAtLoginController_(new LaunchAtLoginController(this)),
      launchAtLoginSwitch_(makeSwitch(tr("Start at Login")))
{
    // The switch starts from the controller's current state; the controller's change signal then
    // keeps it in step from outside this pane.
    launchAtLoginSwitch_->setChecked(launchAtLoginController_->launchAtLogin());
    connect(launchAtLoginController_, &LaunchAtLoginController::launchAtLoginChanged, launchAtLoginSwitch_,
            &PTSwitchControl::setChecked);
    // When the controller refuses the change, the switch is reset to the state the controller
    // reports, so it never shows a login setting that was not applied.
    connect(launchAtLoginSwitch_, &PTSwitchControl::userToggled, launchAtLoginController_, [this](bool on) {
        if (!launchAtLoginController_->setLaunchAtLogin(on))
            launchAtLoginSwitch_->setChecked(launchAtLoginController_->launchAtLogin());
    });
    addRow(tr("Start at Login"), tr("Open Pictern when you log in."), launchAtLoginSwitch_);
    addRow(tr("Appearance"), QString(), makeAppearanceControls());
    alertRemovingIconsControl_ = addSwitchRow(tr("Confirm Removing Icons"), tr("Ask before icons are removed from the library."),
                 PTCollectionController::DeleteSuppressionKey, true);
    clearSearchControl_ = addSwitchRow(tr("Clear Search on Selection Change"), tr("Choosing another set ends a running search."),
                 PTPreferenceKeys::ClearSearchOnSelectionChange);
    notificationsControl_ = addSwitchRow(tr("Show Notifications"), tr("Tell the desktop when imports and exports finish."),
                 PTPreferenceKeys::ShowNotifications);
    notificationAlwaysControl_ = addSwitchRow(tr("Always Show Notifications"), tr("Also while Pictern is the active application."),
                 PTPreferenceKeys::ShowNotificationsAlways);
    darkModeAutoColorControl_ = addSwitchRow(tr("Colour Icons in Dark Mode"), tr("Draw dark icons light on the dark appearance."),
                 PTPreferenceKeys::DarkModeAutoColorIcons);
    // The button is enabled only if PTStarterSetDownloads::available() was true when the pane was
    // built; nothing here checks it again later.
    starterSetButton_ = makeButton(tr("Download..."), [this] { loadStarterIcons(); });
    starterSetButton_->setAccessibleName(tr("Download Starter Icons"));
    starterSetButton_->setEnabled(PTStarterSetDownloads::available());
    addRow(tr("Starter Icons"), tr("Add a set of icons to play with to the library."), starterSetButton_);
    finishRows();
    // This must run after makeAppearanceControls, called by the addRow above, has created the
    // buttons, labels, switch and pop-up, because it uses all of them without checking for null.
    updateAppearanceControls();
}

// Row 0 holds the Light button, the Dark button, the Automatic switch and, in column 3, the
// pop-up; row 1 holds a caption under each of the first three columns.
QWidget* PTPreferencesGeneralViewController::makeAppearanceControls()
{
    auto* controls = new QWidget;
    auto* grid = new QGridLayout(controls);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    lightButton_ = new PTPreferencesAppearanceButton(PTAppearanceAqua, tr("Light Appearance"));
    darkButton_ = new PTPreferencesAppearanceButton(PTAppearanceDark, tr("Dark Appearance"));
    lightLabel_ = new PTPreferencesTitleLabel(tr("Light"));
    darkLabel_ = new PTPreferencesTitleLabel(tr("Dark"));
    automaticAppearanceControl_ = makeSwitch(tr("Automatic Appearance"));
    auto* automaticLabel = new PTPreferencesTitleLabel(tr("Auto"));
    for (PTTitleLabel* label : std::initializer_list<PTTitleLabel*>{lightLabel_, darkLabel_, automaticLabel}) {
        label->setFont(PTStyles::systemFont(11));
        label->setAlignment(Qt::AlignCenter);
    }
    grid->addWidget(lightButton_, 0, 0, Qt::AlignCenter);
    grid->addWidget(darkButton_, 0, 1, Qt::AlignCenter);
    grid->addWidget(automaticAppearanceControl_, 0, 2, Qt::AlignCenter);
    grid->addWidget(lightLabel_, 1, 0);
    grid->addWidget(darkLabel_, 1, 1);
    grid->addWidget(automaticLabel, 1, 2);
    grid->addWidget(makeAppearancePopup(), 0, 3, Qt::AlignCenter);
    // The buttons act, then show the stored choice again; a click never leaves a button checked by itself.
    connect(lightButton_, &QAbstractButton::clicked, this, &PTPreferencesGeneralViewController::selectAquaAppearance);
    connect(darkButton_, &QAbstractButton::clicked, this,
            &PTPreferencesGeneralViewController::selectDarkAquaAppearance);
    connect(automaticAppearanceControl_, &PTSwitchControl::userToggled, this,
            &PTPreferencesGeneralViewController::updateAutomaticAppearance);
    return controls;
}

PTSheetViewPopupButton* PTPreferencesGeneralViewController::makeAppearancePopup()
{
    appearancePopup_ = new PTSheetViewPopupButton;
    auto* menu = new QMenu(appearancePopup_);
    // This is the appearance that the automatic preference resolves to at the moment the menu is
    // built. The Automatic item stores it as its data, so choosing that item stores this
    // appearance together with the automatic preference.
    const int system = PTThemeController::defaultController().appearanceForPreference(PTAppearancePreferenceAutomatic);
    for (const auto& [title, appearance, preference] :
         {std::tuple{tr("Light"), int(PTAppearanceAqua), int(PTAppearancePreferenceManual)},
          std::tuple{tr("Dark"), int(PTAppearanceDark), int(PTAppearancePreferenceManual)},
          std::tuple{tr("Automatic"), system, int(PTAppearancePreferenceAutomatic)}}) {
        QAction* item = menu->addAction(title);
        item->setData(appearance);
        // Each item therefore carries a pair: its data is the appearance and its tag property is
        // the preference. changeAppearance passes both to the theme controller.
        item->setProperty(TagProperty, preference);
    }
    appearancePopup_->setPopupMenu(menu);
    // Only a user's choice acts; showing the stored choice selects without acting.
    connect(menu, &QMenu::triggered, this, &PTPreferencesGeneralViewController::changeAppearance);
    return appearancePopup_;
}

void PTPreferencesGeneralViewController::selectAquaAppearance()
{
    PTThemeController::defaultController().setDefaultAppearance(PTAppearanceAqua, PTAppearancePreferenceManual);
    updateAppearanceControls();
}

void PTPreferencesGeneralViewController::selectDarkAquaAppearance()
{
    PTThemeController::defaultController().setDefaultAppearance(PTAppearanceDark, PTAppearancePreferenceManual);
    updateAppearanceControls();
}

void PTPreferencesGeneralViewController::updateAutomaticAppearance()
{
    PTThemeController& theme = PTThemeController::defaultController();
    // The appearance is always the automatically resolved one. Example: the desktop is dark and
    // the switch is turned off, so (Dark, Manual) is stored and the Dark button becomes checked
    // and enabled.
    const int appearance = theme.appearanceForPreference(PTAppearancePreferenceAutomatic);
    theme.setDefaultAppearance(appearance, automaticAppearanceControl_->isChecked() ? PTAppearancePreferenceAutomatic
                                                                                     : PTAppearancePreferenceManual);
    updateAppearanceControls();
}

void PTPreferencesGeneralViewController::changeAppearance(QAction* item)
{
    PTThemeController::defaultController().setDefaultAppearance(item->data().toInt(),
                                                                item->property(TagProperty).toInt());
    updateAppearanceControls();
}

void PTPreferencesGeneralViewController::updateAppearanceControls()
{
    const pt::Defaults& defaults = pt::Defaults::standard();
    const qint64 preference = defaults.integerForKey(PTThemeController::AppearancePreferenceKey);
    const qint64 appearance = defaults.integerForKey(PTThemeController::AppearanceKey);
    // If the stored preference is any other value, the method returns without touching a control,
    // and each control keeps whatever it showed before.
    if (preference != PTAppearancePreferenceAutomatic && preference != PTAppearancePreferenceManual)
        return;
    const bool automatic = preference == PTAppearancePreferenceAutomatic;
    for (QWidget* control : std::initializer_list<QWidget*>{lightButton_, darkButton_, lightLabel_, darkLabel_})
        control->setEnabled(!automatic);
    automaticAppearanceControl_->setChecked(automatic);
    lightButton_->setChecked(!automatic && appearance == PTAppearanceAqua);
    // Dark is checked for any appearance that is not Aqua, so a stored appearance that matches
    // neither button still shows as Dark.
    darkButton_->setChecked(!automatic && appearance != PTAppearanceAqua);
    // The pop-up's items: Light, Dark, Automatic.
    const int shown = automatic ? 2 : appearance == PTAppearanceAqua ? 0 : 1;
    appearancePopup_->selectItem(appearancePopup_->menu()->actions().at(shown));
}

void PTPreferencesGeneralViewController::loadStarterIcons()
{
    // starterSet_ is a QPointer that becomes null once the import is deleted. While an import is
    // still running, a second click does nothing.
    if (starterSet_)
        return;
    starterSet_ = new PTStarterSetImport(window(), this);
    // The import deletes itself when it finishes, which clears starterSet_ and lets another
    // download start.
    connect(starterSet_, &PTStarterSetImport::finished, starterSet_, &QObject::deleteLater);
    // An import that fails to start is deleted at once; the QPointer clears itself, so the button
    // works again.
    if (!starterSet_->start())
        delete starterSet_;
}

/*
 * Tests the preference panes against stored defaults. Every switch must mirror and write its key.
 * The appearance controls and pop-up must follow the theme controller. Import switches build the
 * stored options bitmask. Export quality is shown as a percentage. The updates pane reflects the
 * updater and usage reporter. The library pane keeps backup settings when a chooser is cancelled,
 * and shows a help button only when given a page. Each test uses preference defaults in a
 * temporary directory, and TearDown restores the automatic appearance.
 */
#include "app/preferences/PTPreferencesAppearanceButton.h"
#include "app/PTUpdateController.h"
#include "app/preferences/PTPreferencesDraggingViewController.h"
#include "app/preferences/PTPreferencesGeneralViewController.h"
#include "app/preferences/PTPreferencesImportExportViewController.h"
#include "app/preferences/PTPreferencesLibraryViewController.h"
#include "app/preferences/PTPreferencesUpdateViewController.h"
#include "app/updates/FeedUpdater.h"

#include "TestSupport.h"

#include "library/PTLibraryController.h"
#include "library/controllers/PTCollectionController.h"
#include "library/upkeep/PTLibraryBackupController.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/NotificationCenter.h"
#include "ui/PTPersistedImportOptions.h"
#include "ui/PTPreferenceKeys.h"
#include "ui/controls/PTSheetViewPopupButton.h"
#include "ui/controls/PTSwitchControl.h"
#include "ui/theme/PTThemeController.h"

#include "AppTestWidgets.h"
#include "FakeDesktopServices.h"

#include "ui/controls/PTSegmentedControl.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "preferences/PreferencesTestDefaults.h"

#include <gtest/gtest.h>

using ImportExport = PTPreferencesImportExportViewController;

namespace {

// What the user does to a switch: it changes and says so.
void userToggle(PTSwitchControl* control)
{
    QTest::keyClick(control, Qt::Key_Space);
}

class PreferencePanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        usePreferencesTestDefaults(dir);
    }
    void TearDown() override
    {
        PTThemeController::defaultController().setDefaultAppearance(PTAppearanceAqua, PTAppearancePreferenceAutomatic);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PreferencePanesTest, EverySwitchShowsAndStoresItsKey)
{
    PTPreferencesGeneralViewController general;
    PTPreferencesDraggingViewController dragging;
    ImportExport io;
    // Each switch as its pane names it, with the key it shows and stores.
    const struct {
        PTSwitchControl* control;
        QString key;
        bool negated;
    } cases[] = {
        {general.alertRemovingIconsControl(), PTCollectionController::DeleteSuppressionKey, true},
        {general.clearSearchControl(), PTPreferenceKeys::ClearSearchOnSelectionChange, false},
        {general.notificationsControl(), PTPreferenceKeys::ShowNotifications, false},
        {general.notificationAlwaysControl(), PTPreferenceKeys::ShowNotificationsAlways, false},
        {general.darkModeAutoColorControl(), PTPreferenceKeys::DarkModeAutoColorIcons, false},
        {dragging.useColorControl(), PTPreferenceKeys::DraggingUseColor, false},
        {dragging.useInternalRendererControl(), PTPreferenceKeys::DraggingUseInternalRenderer, false},
        {dragging.useSizeControl(), PTPreferenceKeys::DraggingUseSize, false},
        {dragging.hideWindowDraggingControl(), PTPreferenceKeys::HideWindowOnDrag, false},
        {io.exportKeepOriginalNamesControl(), PTPreferenceKeys::ExportKeepOriginalNames, false},
        {io.exportMaintainExportStateControl(), PTPreferenceKeys::ExportMaintainState, false},
        {io.exportTagExportControl(), PTPreferenceKeys::ExportTagFile, false},
        {io.exportSVGRemoveWidthAndHeightControl(), PTPreferenceKeys::ExportSVGRemoveWidthHeight, false},
    };
    auto& defaults = pt::Defaults::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        PTSwitchControl* control = c.control;
        ASSERT_TRUE(control);
        EXPECT_FALSE(control->accessibleName().isEmpty());
        const bool registered = defaults.boolForKey(c.key);
        // Checked equals the stored value XOR negated; a false suppression key, for example, shows
        // the alert switch checked.
        EXPECT_EQ(control->isChecked(), registered != c.negated);
        // Writing the key directly must update the switch while the pane is open.
        for (const bool stored : {true, false}) {
            defaults.set(c.key, stored);
            EXPECT_EQ(control->isChecked(), stored != c.negated);
        }
        // The loop ends with false stored. A negated switch then shows checked and unchecks, while
        // a plain one checks; either way the key becomes true.
        userToggle(control);
        EXPECT_TRUE(defaults.boolForKey(c.key)) << "the user changed the switch from a stored NO";
    }
}

TEST_F(PreferencePanesTest, AppearanceControlsShowTheStoredChoice)
{
    PTThemeController& theme = PTThemeController::defaultController();
    theme.setDefaultAppearance(PTAppearanceAqua, PTAppearancePreferenceAutomatic);
    PTPreferencesGeneralViewController pane;
    auto* light = pane.lightModeAppearanceButton();
    auto* dark = pane.darkModeAppearanceButton();
    // In automatic mode the light and dark buttons are disabled and neither is checked.
    EXPECT_TRUE(pane.automaticAppearanceControl()->isChecked());
    EXPECT_FALSE(light->isEnabled() || dark->isEnabled());
    EXPECT_FALSE(light->isChecked() || dark->isChecked());

    userToggle(pane.automaticAppearanceControl());
    auto& defaults = pt::Defaults::standard();
    EXPECT_EQ(defaults.integerForKey(PTThemeController::AppearancePreferenceKey), PTAppearancePreferenceManual);
    // The system appearance depends on the machine, so the expectations are derived from it rather
    // than fixed.
    const int system = theme.appearanceForPreference(PTAppearancePreferenceAutomatic);
    EXPECT_EQ(defaults.integerForKey(PTThemeController::AppearanceKey), system);
    EXPECT_TRUE(light->isEnabled() && dark->isEnabled());
    EXPECT_EQ(light->isChecked(), system == PTAppearanceAqua);
    EXPECT_EQ(dark->isChecked(), system != PTAppearanceAqua);

    dark->click();
    EXPECT_EQ(theme.appearance(), PTAppearanceDark);
    EXPECT_TRUE(dark->isChecked());
    EXPECT_FALSE(light->isChecked());
    light->click();
    // The second click on the already chosen button must not uncheck it.
    light->click();
    EXPECT_TRUE(light->isChecked()) << "a second click on the chosen button keeps it chosen";
    EXPECT_EQ(theme.appearance(), PTAppearanceAqua);
}

// Choosing in the appearance pop-up as a user does (open it, click an item) stores the item's appearance and
// preference; the buttons and the pop-up then show the stored choice.
TEST_F(PreferencePanesTest, TheAppearancePopupChangesTheAppearance)
{
    PTThemeController& theme = PTThemeController::defaultController();
    theme.setDefaultAppearance(PTAppearanceAqua, PTAppearancePreferenceManual);
    PTPreferencesGeneralViewController pane;
    pane.resize(pane.sizeHint());
    pane.show();
    PTSheetViewPopupButton* popup = pane.appearancePopup();
    ASSERT_TRUE(popup && popup->isVisible());
    EXPECT_EQ(popup->accessibleName(), "Light");
    // The click is queued before showMenu is called, so it runs from the event loop once the menu
    // is visible, and the checks after choose see the result.
    const auto choose = [&](const QString& title) {
        QMenu* menu = popup->menu();
        QTimer::singleShot(0, menu, [menu, title] {
            ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, pt::test::HangMs));
            for (QAction* item : menu->actions())
                if (item->text() == title)
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        });
        // What a press on the pop-up does: its menu opens under it.
        popup->showMenu();
    };
    const pt::Defaults& defaults = pt::Defaults::standard();
    struct Case {
        const char* title;
        int appearance;
        int preference;
    };
    const int system = theme.appearanceForPreference(PTAppearancePreferenceAutomatic);
    // The order Dark, Automatic, Light makes every choice differ from the previous one.
    for (const Case& c : {Case{"Dark", PTAppearanceDark, PTAppearancePreferenceManual},
                          Case{"Automatic", system, PTAppearancePreferenceAutomatic},
                          Case{"Light", PTAppearanceAqua, PTAppearancePreferenceManual}}) {
        SCOPED_TRACE(c.title);
        choose(QString::fromLatin1(c.title));
        EXPECT_EQ(defaults.integerForKey(PTThemeController::AppearancePreferenceKey), c.preference);
        EXPECT_EQ(theme.appearance(), c.appearance);
        EXPECT_EQ(popup->accessibleName(), QString::fromLatin1(c.title));
        const bool automatic = c.preference == PTAppearancePreferenceAutomatic;
        EXPECT_EQ(pane.automaticAppearanceControl()->isChecked(), automatic);
        EXPECT_EQ(pane.darkModeAppearanceButton()->isChecked(), !automatic && c.appearance == PTAppearanceDark);
    }
    // The buttons move the pop-up too.
    pane.darkModeAppearanceButton()->click();
    EXPECT_EQ(popup->accessibleName(), "Dark");
}

TEST_F(PreferencePanesTest, ImportSwitchesBuildTheStoredSet)
{
    // The stored set is 0x40088. The pane turns it into 0x89, adding 0x1 and dropping 0x40000, and
    // ignores the pushed 0x1009.
    pt::Defaults::standard().set(PTPreferenceKeys::ImportOptions, 0x88 | 0x40000);
    int posts = 0;
    const pt::ObserverToken token = pt::NotificationCenter::defaultCenter().addObserver(
        PTPersistedImportOptions::ImportOptionsDidChangeNotification, nullptr, [&](const pt::Notification&) { ++posts; });
    PTPersistedImportOptions::pushPersistedImportOptions(0x1009);
    // Counting restarts after the push, so only the pane's own write-back counts as the first
    // post.
    posts = 0;

    ImportExport pane;
    EXPECT_EQ(pane.importOptions(), 0x89) << "the stored set, never the pushed one, with 0x1 and without 0x40000";
    EXPECT_EQ(pt::Defaults::standard().integerForKey(PTPreferenceKeys::ImportOptions), 0x89);
    EXPECT_EQ(posts, 1);
    // Every bit from 0x2 to 0x10000, 16 in all, has a switch.
    for (qint64 bit = 0x2; bit <= 0x10000; bit <<= 1)
        EXPECT_TRUE(pane.importSwitch(bit)) << bit;

    userToggle(pane.importSwitch(0x8));
    // Turning off 0x8 gives 0x89 to 0x81, which is stored and posted once more.
    EXPECT_EQ(pt::Defaults::standard().integerForKey(PTPreferenceKeys::ImportOptions), 0x81);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(PTPersistedImportOptions::persistedImportOptions(), 0x1009) << "the pushed set still rules";

    pane.importSwitch(0x80)->setEnabled(false);
    // 0x1 stays in the set even with no switch on and after setOptions(0).
    EXPECT_EQ(pane.importOptions(), 0x1) << "a disabled switch adds nothing, checked or not";
    pane.setOptions(0);
    EXPECT_EQ(pane.importOptions(), 0x1);
    // Pops the pushed set so later tests see the stored one.
    PTPersistedImportOptions::popPersistedImportOptions();
}

TEST_F(PreferencePanesTest, ExportQualityShowsAsAPercentageAndIsStoredWithProgressive)
{
    auto& defaults = pt::Defaults::standard();
    {
        ImportExport pane;
        EXPECT_EQ(pane.exportQualityLabel()->text(), "100%");
        EXPECT_EQ(defaults.doubleForKey(PTPreferenceKeys::ExportQuality), 1.0);
        EXPECT_FALSE(pane.exportProgressiveControl()->isChecked());
    }
    defaults.set(PTPreferenceKeys::ExportQuality, 0.8);
    defaults.set(PTPreferenceKeys::ExportProgressive, true);
    ImportExport pane;
    EXPECT_EQ(pane.exportQualityLabel()->text(), "80%");
    EXPECT_TRUE(pane.exportProgressiveControl()->isChecked());
    // The slider runs in percent, while the key stores a fraction: 29 is stored as 0.29.
    pane.exportQualitySliderControl()->setValue(29);
    EXPECT_EQ(pane.exportQualityLabel()->text(), "29%");
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(PTPreferenceKeys::ExportQuality), 0.29);
    pane.exportProgressiveControl()->click();
    EXPECT_FALSE(defaults.boolForKey(PTPreferenceKeys::ExportProgressive));
}

TEST_F(PreferencePanesTest, UpdatesPaneFollowsTheUpdaterAndOffersNothingItCannotDo)
{
    // A loopback feed address, so no check reaches outside the machine.
    PTUpdateController controller(std::make_unique<pt::FeedUpdater>(QUrl("http://127.0.0.1:9/feed"), "1.0"), QString());
    PTPreferencesUpdateViewController pane(controller);
    EXPECT_EQ(pane.lastCheckedText(), "Last checked: N/A");
    EXPECT_TRUE(pane.automaticallyCheckForUpdatesControl()->isEnabled());
    EXPECT_TRUE(pane.automaticallyCheckForUpdatesControl()->isChecked());
    userToggle(pane.automaticallyCheckForUpdatesControl());
    EXPECT_FALSE(controller.updater().automaticallyChecksForUpdates());
    controller.updater().setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(pane.automaticallyCheckForUpdatesControl()->isChecked());
    // Two switches are disabled, and the usage report switch is one of them because no usage
    // reporter was given.
    int disabled = 0;
    for (auto* control : pane.findChildren<PTSwitchControl*>())
        disabled += control->isEnabled() ? 0 : 1;
    EXPECT_EQ(disabled, 2);
    EXPECT_FALSE(pane.sendUsageReportControl()->isEnabled());
    EXPECT_FALSE(pane.sendUsageReportControl()->isChecked());
}

// Without a feed the automatic check shows off and disabled, and the stored choice is left for a build with one.
TEST_F(PreferencePanesTest, UpdateChecksWithoutAFeedShowOff)
{
    // An empty feed URL leaves the automatic check with nothing to check.
    PTUpdateController controller(std::make_unique<pt::FeedUpdater>(QUrl(), "1.0"), QString());
    ASSERT_TRUE(controller.updater().automaticallyChecksForUpdates());
    PTPreferencesUpdateViewController pane(controller);
    PTSwitchControl* automatic = pane.automaticallyCheckForUpdatesControl();
    EXPECT_FALSE(automatic->isChecked());
    EXPECT_FALSE(automatic->isEnabled());
    // Switching the stored choice off and on must not check the disabled switch.
    controller.updater().setAutomaticallyChecksForUpdates(false);
    controller.updater().setAutomaticallyChecksForUpdates(true);
    EXPECT_FALSE(automatic->isChecked());
}

TEST_F(PreferencePanesTest, TheUsageReportSwitchIsOffUntilTheUserTurnsItOn)
{
    // With a usage reporter, the switch is enabled but starts off.
    PTUpdateController controller(std::make_unique<pt::FeedUpdater>(QUrl(), "1.0"), QString(),
                                  std::make_unique<pt::UsageReporter>(QUrl("http://127.0.0.1:9/usage")));
    PTPreferencesUpdateViewController pane(controller);
    PTSwitchControl* usage = pane.sendUsageReportControl();
    EXPECT_TRUE(usage->isEnabled());
    EXPECT_FALSE(usage->isChecked());
    userToggle(usage);
    EXPECT_TRUE(controller.usageReporter().sendsUsageReport());
    controller.usageReporter().setSendsUsageReport(false);
    EXPECT_FALSE(usage->isChecked());
}

TEST_F(PreferencePanesTest, LibraryPaneKeepsItsSettingsWhenThePanelIsCancelled)
{
    // Frequency 3 must select the matching combo item. A null backup date shows "Unknown", the
    // current time shows "Today", and the original date is restored afterwards.
    pt::Defaults::standard().set(PTLibraryController::BackupFrequencyKey, 3);
    PTLibraryController* library = PTLibraryController::currentLibrary();
    const QDateTime backedUp = library->lastBackupDate();
    library->setLastBackupDate(QDateTime());
    PTPreferencesLibraryViewController pane;
    EXPECT_EQ(pane.askFrequencyControl()->currentData().toInt(), 3);
    EXPECT_EQ(pane.lastBackupControl()->text(), "Last backed up: Unknown");
    library->setLastBackupDate(QDateTime::currentDateTime());
    pane.recheckLastBackupDate();
    EXPECT_EQ(pane.lastBackupControl()->text(), "Last backed up: Today");
    library->setLastBackupDate(backedUp);

    const QString before = pane.backupPathControl()->text();
    // The chooser is injected. An empty result stands for a cancelled panel, so neither the label
    // nor the stored path changes.
    pane.setFolderChooser([](QWidget*, const QString&) { return QString(); });
    pane.changeBackupLocation();
    EXPECT_EQ(pane.backupPathControl()->text(), before);
    EXPECT_FALSE(pt::Defaults::standard().objectForKey(PTLibraryBackupController::BackupPathKey).isValid());

    const QString chosen = dir.filePath("backups");
    pane.setFolderChooser([&](QWidget*, const QString&) { return chosen; });
    pane.changeBackupLocation();
    // The chosen folder is stored exactly as returned.
    EXPECT_EQ(pt::Defaults::standard().stringForKey(PTLibraryBackupController::BackupPathKey), chosen);
}

TEST_F(PreferencePanesTest, TheLibraryHelpButtonOpensItsPageAndIsLeftOutWithoutOne)
{
    // With no help page, there is no help control and no segmented control named Help.
    PTPreferencesLibraryViewController bare{QString()};
    EXPECT_EQ(bare.helpControl(), nullptr);
    for (PTSegmentedControl* control : bare.findChildren<PTSegmentedControl*>())
        EXPECT_NE(control->accessibleName(), QStringLiteral("Help"));

    const QUrl page(QStringLiteral("https://help.example.org/pictern/synced-libraries"));
    PTPreferencesLibraryViewController pane{page.toString()};
    pane.show();
    ASSERT_NE(pane.helpControl(), nullptr);
    EXPECT_TRUE(pane.helpControl()->isVisible());
    EXPECT_EQ(pane.helpControl()->accessibleName(), QStringLiteral("Help"));
    UrlCatcher catcher;
    // Catches https URLs so the click opens no browser. The one URL opened must be the page given
    // to the constructor.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QTest::mouseClick(pane.helpControl(), Qt::LeftButton, {}, pane.helpControl()->rect().center());
    // Unset before checking, so a failure leaves no handler behind.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.urls, QList<QUrl>{page});
}

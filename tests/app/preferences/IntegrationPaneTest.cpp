/*
 * Tests the Integration preferences pane for the Sketch plug-in. The install control's label and
 * enabled state are checked in three plug-in states under both themes, with screenshots. The
 * chosen format must be stored in the plug-in's options. The pane must notice an outside install
 * on its next poll. The plug-in notice must show only for an older installed version. Each test
 * uses preference defaults in a temporary directory and a carried bundle of version 1.10 in the
 * data location. Both the carried and the installed locations are cleared before and after.
 */
#include "app/preferences/PTPreferencesIntegrationViewController.h"
#include "app/PTNotice.h"
#include "app/PTNoticeController.h"
#include "app/scripting/PTScriptablePluginSketch.h"

#include "AppTestWidgets.h"
#include "TestSupport.h"

#include "ui/controls/PTSegmentedControl.h"
#include "ui/controls/PTSheetViewPopupButton.h"
#include "ui/theme/PTThemeController.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>

#include "preferences/PreferencesTestDefaults.h"

#include <gtest/gtest.h>

namespace {

// Path of the bundle the application carries, under the generic data location's pictern folder.
QString carried()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("pictern/") + PTScriptablePluginSketch::BundleName);
}

// Replaces any existing bundle with one whose manifest holds only the version.
void writeBundle(const QString& path, const char* version)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path + QStringLiteral("/Contents/Sketch"));
    QFile manifest(path + QStringLiteral("/Contents/Sketch/manifest.json"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write(QByteArray("{\"version\": \"") + version + "\"}");
}

class IntegrationPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        usePreferencesTestDefaults(dir);
        PTScriptablePlugin::registerAll();
        PTScriptablePlugin::discardInstances();
        clear();
        // The carried version is 1.10, so an installed 1.2 is older (compared part by part, 10 >
        // 2) and asks for an update, while 1.10 reads as installed.
        writeBundle(carried(), "1.10");
    }
    void TearDown() override
    {
        clear();
        PTScriptablePlugin::discardInstances();
        // Puts the appearance back to automatic for later tests.
        PTThemeController::defaultController().setDefaultAppearance(PTAppearanceAqua, PTAppearancePreferenceAutomatic);
    }
    static void clear()
    {
        QDir(QFileInfo(carried()).absolutePath()).removeRecursively();
        QDir(QFileInfo(PTScriptablePluginSketch::installedLocation()).absolutePath()).removeRecursively();
    }
    QTemporaryDir dir;
};

} // namespace

// The install control in the plug-in's three states, both themes, each written as a screenshot.
TEST_F(IntegrationPaneTest, TheInstallControlFollowsThePlugin)
{
    struct State {
        const char* name;
        const char* installed; // null: not installed
        const char* label;
        bool enabled;
    };
    const State states[] = {
        {"not-installed", nullptr, "Install...", true},
        {"update", "1.2", "Update...", true},
        {"installed", "1.10", "Installed", false},
    };
    for (const auto& [appearance, theme] : {std::pair{int(PTAppearanceAqua), "light"},
                                            std::pair{int(PTAppearanceDark), "dark"}}) {
        PTThemeController::defaultController().setDefaultAppearance(appearance, PTAppearancePreferenceManual);
        for (const State& state : states) {
            // Clears the installed bundle, so each state has only its own bundle, if any.
            QDir(QFileInfo(PTScriptablePluginSketch::installedLocation()).absolutePath()).removeRecursively();
            if (state.installed)
                writeBundle(PTScriptablePluginSketch::installedLocation(), state.installed);
            // A fresh pane is created for each state, so it reads the plug-in state as it is now.
            PTPreferencesIntegrationViewController pane;
            pane.show();
            EXPECT_EQ(pane.installControl()->label(0), QString::fromLatin1(state.label)) << state.name;
            EXPECT_EQ(pane.installControl()->isEnabled(), state.enabled) << state.name;
            const QString file = apptest::writeScreenshot(
                &pane, QStringLiteral("preferences-integration-%1-%2").arg(QLatin1String(state.name), theme));
            const QImage image(file);
            ASSERT_FALSE(image.isNull()) << state.name;
            // The host's icon is drawn at the left of the row, the background shows right of the controls.
            const QLabel* hostImage = pane.findChild<QLabel*>();
            const QPoint icon = hostImage->mapTo(&pane, hostImage->rect().center());
            // The background is sampled 4 pixels in from the right edge at mid height. The icon's
            // pixel must differ from it by more than 12 in both themes.
            const QColor background = image.pixelColor(image.width() - 4, image.height() / 2);
            EXPECT_FALSE(apptest::near(image.pixelColor(icon), background, 12)) << state.name << " " << theme;
        }
    }
}

TEST_F(IntegrationPaneTest, InstallingShowsInstalledWithinOnePollAndTheFormatIsStored)
{
    PTPreferencesIntegrationViewController pane;
    pane.show();
    // The format pop-up starts on the item whose data is 1. Choosing the second of three items
    // stores 2.
    EXPECT_EQ(pane.formatControl()->selectedItem()->data().toInt(), 1);
    const QMenu* menu = pane.findChild<QMenu*>();
    ASSERT_TRUE(menu);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    pane.formatControl()->selectItem(items[1]);
    // Selecting alone is not enough: the signal is emitted too, as a user's choice would.
    emit pane.formatControl()->itemSelected(items[1]);
    // The plug-in is looked up anew, so the option is read from a fresh instance.
    PTScriptablePlugin::discardInstances();
    EXPECT_EQ(PTScriptablePlugin::pluginForIdentifier(PTScriptablePluginSketch::Identifier)
                  ->options()
                  .value(PTScriptablePluginSketch::FormatKey)
                  .toInt(),
              2);

    // Installed from outside (as the design application would): the pane notices on its next look.
    writeBundle(PTScriptablePluginSketch::installedLocation(), "1.10");
    // Waits until the pane's next poll sees the bundle and disables the control.
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return !pane.installControl()->isEnabled(); }));
    EXPECT_EQ(pane.installControl()->label(0), QStringLiteral("Installed"));
}

TEST_F(IntegrationPaneTest, ThePluginNoticeShowsForAnOlderInstalledPlugin)
{
    // Finds the plug-in notice by its title. If none exists, the test fails and false is returned.
    const auto pluginNoticeShows = [](const PTNoticeController& notices) {
        for (const PTNotice* notice : notices.notices()) {
            if (notice->title() == PTNoticeController::SketchPluginTitle)
                return notice->canDisplay();
        }
        ADD_FAILURE() << "no plug-in notice";
        return false;
    };
    // Each check builds a new notice controller. Nothing installed and an equal version both stay
    // hidden; the older 1.2 shows.
    EXPECT_FALSE(pluginNoticeShows(PTNoticeController()));
    writeBundle(PTScriptablePluginSketch::installedLocation(), "1.10");
    EXPECT_FALSE(pluginNoticeShows(PTNoticeController())) << "up to date";
    writeBundle(PTScriptablePluginSketch::installedLocation(), "1.2");
    EXPECT_TRUE(pluginNoticeShows(PTNoticeController()));
}

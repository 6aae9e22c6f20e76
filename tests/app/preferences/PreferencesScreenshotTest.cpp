/*
 * Screenshot tests for the preferences window, its panes, the welcome windows and the Library
 * pane's help button, each run once per theme through the parameterised fixture. SetUp points the
 * preferences at a temporary folder and fixes the theme from the test parameter. TearDown deletes
 * the shared preferences window and puts the theme back to automatic, so no test finds an earlier
 * test's window. Each test grabs a window, writes the picture through screenshot and then samples
 * pixels. It either compares them with near against expected colours or counts the pixels that
 * differ from a sampled background.
 */
#include "app/PTSplashOnboardingController.h"
#include "app/preferences/PTPreferencesController.h"
#include "app/preferences/PTPreferencesLibraryViewController.h"
#include "app/preferences/PTPreferencesPane.h"
#include "app/preferences/PTPreferencesTitleLabel.h"
#include "app/preferences/PTPreferencesUpdateViewController.h"
#include "app/PTUpdateController.h"
#include "app/updates/Updater.h"
#include "app/welcome/PTSplashWhatsNewController.h"

#include "ui/controls/PTSegmentedControl.h"
#include "ui/controls/PTSwitchControl.h"
#include "ui/theme/PTStyles.h"
#include "ui/theme/PTThemeController.h"

#include "preferences/PreferencesTestDefaults.h"

#include <QAbstractButton>
#include <QDir>
#include <QSet>

#include <algorithm>
#include <functional>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Compares only red, green and blue and ignores alpha; each channel must lie within tolerance, so
// 0 demands an exact match. For example (50,50,50) and (53,47,50) are near at the default 3 but
// not at 2.
bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Mixes each channel linearly, so alpha 0 gives under and 1 gives over. For example a channel of
// 0.5 under white at alpha 0.3 gives 0.5*0.7 + 1*0.3 = 0.65. The result is always opaque.
QColor blend(const QColor& under, const QColor& over, double alpha)
{
    return QColor::fromRgbF(float(under.redF() * (1 - alpha) + over.redF() * alpha),
                            float(under.greenF() * (1 - alpha) + over.greenF() * alpha),
                            float(under.blueF() * (1 - alpha) + over.blueF() * alpha));
}

// The window colour of a theme, under the panes and around their rows.
QColor themeBackground(int appearance)
{
    // Every appearance other than dark, aqua included, gets the light colour.
    return appearance == PTAppearanceDark ? QColor(0x323232) : QColor(0xECECEC);
}

// The pane's background is the theme's window colour, and its first title is drawn in ink that stands out from it
// on the theme's side: light on dark, dark on light.
void expectPaneDrawnIn(const QImage& image, QWidget* window, PTPreferencesPane* pane, int appearance)
{
    // Maps the pane's origin into window coordinates so it can index the grabbed image; the
    // background is sampled two pixels in from the left and three below the pane's top.
    const QPoint paneTop = pane->mapTo(window, QPoint(0, 0));
    const QColor background = image.pixelColor(2, paneTop.y() + 3);
    EXPECT_TRUE(near(background, themeBackground(appearance))) << "the background " << background.name().toStdString();
    // A pane without a title label is checked for its background only.
    const auto* title = pane->findChild<PTPreferencesTitleLabel*>();
    if (!title)
        return;
    const QRect area(title->mapTo(window, QPoint(0, 0)), title->size());
    // Tracks the largest lightness step away from the background in the theme's direction:
    // brighter on dark, darker on light. Pixels on the wrong side give negative steps and leave it
    // at 0.
    int inkiest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int lightness = image.pixelColor(x, y).lightness();
            inkiest = std::max(inkiest, appearance == PTAppearanceDark ? lightness - background.lightness()
                                                                       : background.lightness() - lightness);
        }
    }
    // Lightness runs 0 to 255, so with a sampled background of 236 a title pixel at 100 gives 136
    // and passes, while one at 180 gives only 56.
    EXPECT_GT(inkiest, 80) << "the title " << title->text().toStdString() << " hardly stands out";
}

// The window as drawn, written whole (other test processes may read the folder at the same time).
QImage screenshot(QWidget* window, const QString& name)
{
    // A failed write only fails the expectation; the image is still returned so the pixel checks
    // run.
    const QImage image = window->grab().toImage();
    EXPECT_TRUE(pt::test::writeScreenshot(image, name)) << name.toStdString();
    return image;
}

// Parameterised on the appearance value, instantiated below for aqua and dark; suffix names each
// screenshot after that theme.
class PreferencesScreenshotTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // Stored values then come from the test defaults in the temporary folder held by dir.
        usePreferencesTestDefaults(dir);
        // The manual preference holds the chosen theme instead of following the system.
        PTThemeController::defaultController().setDefaultAppearance(GetParam(), PTAppearancePreferenceManual);
        suffix = GetParam() == PTAppearanceDark ? QStringLiteral("dark") : QStringLiteral("light");
    }
    void TearDown() override
    {
        // The controller is shared by all tests, so its window is deleted here for the next test
        // not to find it.
        delete PTPreferencesController::sharedController().preferencesWindow();
        // Restores aqua under the automatic preference.
        PTThemeController::defaultController().setDefaultAppearance(PTAppearanceAqua, PTAppearancePreferenceAutomatic);
    }
    // Shows each pane in turn and hands its screenshot, written as preferences-<pane>-<name>, to the look.
    using PaneLook = std::function<void(QWidget* window, PTPreferencesPane* pane, const QImage& image)>;
    // Presents each identifier in paneIdentifiers order, so its pane exists and is shown before
    // the grab. The ASSERT_TRUE inside returns only from this helper, so a missing pane skips the
    // remaining panes but not the caller's later lines.
    static void lookAtEveryPane(const QString& name, const PaneLook& look)
    {
        PTPreferencesController& prefs = PTPreferencesController::sharedController();
        for (const QString& identifier : PTPreferencesController::paneIdentifiers()) {
            SCOPED_TRACE(identifier.toStdString());
            prefs.presentPreferences(identifier);
            PTPreferencesPane* pane = prefs.pane(identifier);
            ASSERT_TRUE(pane);
            QWidget* window = prefs.preferencesWindow();
            look(window, pane, screenshot(window, QStringLiteral("preferences-%1-%2").arg(identifier, name)));
        }
    }

    // Owned by the fixture, so the folder lasts until the test ends.
    QTemporaryDir dir;
    // Either "dark" or "light", appended to every screenshot name.
    QString suffix;
};

} // namespace

// Every pane under the toolbar: the second row carries the stripe, a separator line lies between the rows.
TEST_P(PreferencesScreenshotTest, EveryPaneWithItsStripedRows)
{
    // The stripe is a white blend over the background: 2% on dark, 30% on light.
    const double stripe = GetParam() == PTAppearanceDark ? 0.02 : 0.3;
    lookAtEveryPane(suffix, [&](QWidget* window, PTPreferencesPane* pane, const QImage& image) {
        // The image is in device pixels, so its width is the pane width times the ratio; the
        // window is exactly as wide as the pane.
        EXPECT_EQ(image.width(), pane->width() * int(image.devicePixelRatio()));
        const QPoint paneTop = pane->mapTo(window, QPoint(0, 0));
        EXPECT_GT(paneTop.y(), 10) << "the toolbar sits above the pane";
        expectPaneDrawnIn(image, window, pane, GetParam());
        // With fewer than two rows there is no stripe or separator to look at.
        if (pane->views().size() < 2)
            return;
        const QColor background = themeBackground(GetParam());
        // Row geometry is in pane coordinates; shifting by paneTop puts it into window
        // coordinates.
        const QRect second = pane->views().at(1)->geometry().translated(paneTop);
        EXPECT_TRUE(near(image.pixelColor(2, second.top() + 3), blend(background, Qt::white, stripe)))
            << image.pixelColor(2, second.top() + 3).name().toStdString();
        // With tolerance 0, the pixel just above the second row only has to differ at all from the
        // plain background, which the separator line makes it do.
        EXPECT_FALSE(near(image.pixelColor(2, second.top() - 1), background, 0)) << "the separator above the row";
    });
}

// Preferences open in one theme switch to the other with the application: the pane already shown and the panes
// built after the switch alike.
TEST_P(PreferencesScreenshotTest, EveryPaneFollowsASwitchWhileOpen)
{
    // Opens on the first pane before the switch, so that pane is built under the old theme and
    // every other pane is built under the new one by lookAtEveryPane.
    PTPreferencesController::sharedController().presentPreferences(PTPreferencesController::paneIdentifiers().first());
    // The opposite of the parameter: dark turns to aqua, aqua to dark.
    const int other = GetParam() == PTAppearanceDark ? PTAppearanceAqua : PTAppearanceDark;
    PTThemeController::defaultController().setDefaultAppearance(other, PTAppearancePreferenceManual);
    lookAtEveryPane(QStringLiteral("switched-from-") + suffix,
                    [&](QWidget* window, PTPreferencesPane* pane, const QImage& image) {
                        expectPaneDrawnIn(image, window, pane, other);
                    });
}

// The welcome windows: the panel on the left with our links at its foot, the content on the right, in the
// theme's colours.
TEST_P(PreferencesScreenshotTest, WelcomeWindowsInTwoTones)
{
    const bool dark = GetParam() == PTAppearanceDark;
    // Both controllers get the same addresses; only how the links are drawn is checked, never
    // their targets.
    const PTSplashWindowController::Addresses ours{QStringLiteral("https://facebook.example/pictern"),
                                                   QStringLiteral("https://twitter.example/pictern"),
                                                   QStringLiteral("hello@pictern.example")};
    PTSplashOnboardingController onboarding(ours);
    PTSplashWhatsNewController whatsNew(ours);
    // Both windows go through the same checks, and each pair's name labels its screenshot and
    // trace.
    for (const auto& [controller, name] : {std::pair<PTSplashWindowController*, QString>{&onboarding, "onboarding"},
                                           {&whatsNew, "whats-new"}}) {
        SCOPED_TRACE(name.toStdString());
        controller->showWindow(false);
        const QImage image = screenshot(controller->window(), name + QLatin1Char('-') + suffix);
        // The panel is sampled near its bottom-left corner and the content near the right edge,
        // halfway down.
        const int middle = image.height() / 2;
        const QColor panel = image.pixelColor(10, image.height() - 10);
        const QColor content = image.pixelColor(image.width() - 10, middle);
        // The light panel allows 4 steps per channel instead of 3.
        EXPECT_TRUE(near(panel, dark ? QColor(0x1E1E1E) : QColor(Qt::white), dark ? 3 : 4)) << panel.name().toStdString();
        EXPECT_TRUE(near(content, dark ? QColor(0x323232) : QColor(Qt::white))) << content.name().toStdString();
        // Only the light theme has a tinted top and a shadow to check.
        if (!dark) {
            const QColor top = image.pixelColor(10, 2);
            EXPECT_TRUE(near(top, QColor(0xF2F9FE))) << "the panel's pale blue top " << top.name().toStdString();
            // Two pixels inside the panel's right edge the red channel must fall below full, so
            // any darkening of a white panel shows.
            EXPECT_LT(image.pixelColor(PTSplashWindowController::PanelWidth - 2, middle).red(), 255)
                << "a faint shadow along the panel's inner edge";
        }
        // Each link is a drawn button in the panel, its label in ink of its own.
        int links = 0;
        for (const PTSegmentedControl* link : controller->window()->findChildren<PTSegmentedControl*>()) {
            const QRect area(link->mapTo(controller->window(), QPoint(0, 0)), link->size());
            // Only visible controls that lie wholly within the panel's width count as links.
            if (!link->isVisible() || area.right() >= PTSplashWindowController::PanelWidth)
                continue;
            ++links;
            QSet<QRgb> colours;
            // Scans one row through the middle, 4 pixels in from each side. More than three
            // distinct colours means a label is drawn over the button's fill rather than a flat
            // block.
            for (int x = area.left() + 4; x < area.right() - 4; ++x)
                colours.insert(image.pixel(x, area.center().y()));
            EXPECT_GT(colours.size(), 3) << link->accessibleName().toStdString();
        }
        // Three links, one for each address handed in.
        EXPECT_EQ(links, 3);
        // Hidden before the next controller's window is shown.
        controller->window()->hide();
    }
}

// A build without an update feed never checks: the automatic-check switch is drawn off (no blue of an "on" switch
// anywhere in it) and does not take clicks.
TEST_P(PreferencesScreenshotTest, UpdateChecksThatAreNotSetUpShowOff)
{
    // Only a build whose updater has no feed is expected to show the switch off.
    if (PTUpdateController::sharedController().updater().isConfigured())
        GTEST_SKIP() << "this build has an update feed";
    PTPreferencesController& prefs = PTPreferencesController::sharedController();
    prefs.presentPreferences(PTPreferencesUpdateViewController::Identifier);
    QWidget* window = prefs.preferencesWindow();
    auto* pane = qobject_cast<PTPreferencesUpdateViewController*>(prefs.pane(PTPreferencesUpdateViewController::Identifier));
    ASSERT_TRUE(pane);
    PTSwitchControl* automatic = pane->automaticallyCheckForUpdatesControl();
    EXPECT_FALSE(automatic->isChecked());
    EXPECT_FALSE(automatic->isEnabled());
    const QImage image = screenshot(window, QStringLiteral("preferences-updates-unconfigured-%1").arg(suffix));
    const qreal ratio = image.devicePixelRatio();
    // Widget geometry is in points and the image in device pixels, so both position and size are
    // scaled. At ratio 2 a 40×24 switch at (100,50) covers (200,100) to (279,147).
    const QRect area(automatic->mapTo(window, QPoint(0, 0)) * ratio, automatic->size() * ratio);
    ASSERT_TRUE(image.rect().contains(area));
    int blue = 0;
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts pixels whose blue exceeds red by more than 60, the mark of a blue fill.
            blue += c.blue() > c.red() + 60;
            // Counts pixels more than 8 away from the top-left corner, so a switch that draws
            // nothing fails as well.
            drawn += !near(c, image.pixelColor(area.left(), area.top()), 8);
        }
    }
    EXPECT_EQ(blue, 0) << "the switch is drawn on";
    EXPECT_GT(drawn, 20) << "the switch is drawn at all";
}

// The Library pane of a build with a help page: the help button sits at the far end of the library's buttons and
// the rows keep the heights they have without it.
TEST_P(PreferencesScreenshotTest, LibraryPaneWithAndWithoutItsHelpButton)
{
    // An empty address builds the pane without a help button.
    PTPreferencesLibraryViewController bare{QString()};
    PTPreferencesLibraryViewController withHelp{QStringLiteral("https://help.example.org/pictern/synced-libraries")};
    // Both panes have no parent, so showing them makes them windows that lay out and can be
    // grabbed.
    for (QWidget* pane : {static_cast<QWidget*>(&bare), static_cast<QWidget*>(&withHelp)})
        pane->show();
    const QImage plain = screenshot(&bare, QStringLiteral("preferences-library-no-help-%1").arg(suffix));
    const QImage image = screenshot(&withHelp, QStringLiteral("preferences-library-help-%1").arg(suffix));
    ASSERT_EQ(bare.views().size(), withHelp.views().size());
    // Each row must keep its geometry, so adding the button shifts no layout.
    for (size_t row = 0; row < bare.views().size(); ++row)
        EXPECT_EQ(bare.views().at(row)->geometry(), withHelp.views().at(row)->geometry()) << "row " << row;
    EXPECT_EQ(plain.size(), image.size());

    PTSegmentedControl* help = withHelp.helpControl();
    ASSERT_TRUE(help);
    const qreal ratio = image.devicePixelRatio();
    const QRect area(help->mapTo(&withHelp, QPoint(0, 0)) * ratio, help->size() * ratio);
    ASSERT_TRUE(image.rect().contains(area));
    // Dividing by the ratio gives points again: the button's right edge must lie within 2 of the
    // pane width less 20.
    EXPECT_NEAR(area.right() / ratio, PTPreferencesPane::Width - 20, 2) << "at the row's right margin";
    // The bare pane's first segmented control stands for the library's buttons, and the vertical
    // centres of the two must agree within one point.
    const QWidget* switchButton = bare.findChildren<PTSegmentedControl*>().first();
    EXPECT_NEAR(help->mapTo(&withHelp, QPoint(0, help->height() / 2)).y(),
                switchButton->mapTo(&bare, QPoint(0, switchButton->height() / 2)).y(), 1)
        << "on the line of the library's buttons";
    int drawn = 0;
    int drawnWithout = 0;
    // The background is taken 4 pixels left of the button at its centre in the image with help;
    // both images are measured against it.
    const QColor background = image.pixelColor(area.left() - 4, area.center().y());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            drawn += !near(image.pixelColor(x, y), background, 8);
            drawnWithout += !near(plain.pixelColor(x, y), background, 8);
        }
    }
    EXPECT_GT(drawn, 60) << "the button and its question mark";
    // The same area in the bare pane must match that background everywhere, within 8 steps.
    EXPECT_EQ(drawnWithout, 0) << "nothing there without a help page";
}

// Each TEST_P above runs twice, once per appearance.
INSTANTIATE_TEST_SUITE_P(Themes, PreferencesScreenshotTest, ::testing::Values(int(PTAppearanceAqua), int(PTAppearanceDark)));

// With the automatic appearance on, neither appearance picture looks chosen: both sit dimmed on the same plain
// shadow, whichever theme the system gives.
TEST(PreferencesAutomaticAppearanceTest, NeitherPictureLooksChosen)
{
    // A plain TEST with no fixture, so it sets up its own folder and deletes the window itself at
    // the end.
    QTemporaryDir dir;
    usePreferencesTestDefaults(dir);
    // Under the automatic preference, neither appearance button should be checked.
    PTThemeController::defaultController().setDefaultAppearance(PTAppearanceAqua, PTAppearancePreferenceAutomatic);
    PTPreferencesController& prefs = PTPreferencesController::sharedController();
    prefs.presentPreferences(QStringLiteral("general"));
    QWidget* window = prefs.preferencesWindow();
    const QImage image = screenshot(window, QStringLiteral("preferences-general-automatic"));
    QAbstractButton* light = nullptr;
    QAbstractButton* dark = nullptr;
    // The buttons are found by their accessible names.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == QStringLiteral("Light Appearance"))
            light = button;
        if (button->accessibleName() == QStringLiteral("Dark Appearance"))
            dark = button;
    }
    ASSERT_TRUE(light && dark);
    EXPECT_FALSE(light->isChecked());
    EXPECT_FALSE(dark->isChecked());
    // The background is sampled 3 points left of the light button, halfway down.
    const QColor background = image.pixelColor(light->mapTo(window, QPoint(-3, light->height() / 2)));
    // Picture rectangles as the buttons draw them, 4 points inside each button.
    const QRect lightPicture = QRect(light->mapTo(window, QPoint(4, 4)), light->size() - QSize(8, 8));
    const QRect darkPicture = QRect(dark->mapTo(window, QPoint(4, 4)), dark->size() - QSize(8, 8));
    const QColor lightEdge = image.pixelColor(lightPicture.left(), lightPicture.center().y());
    // The light picture's left edge must differ in lightness from the background by more than 25.
    EXPECT_GT(std::abs(lightEdge.lightness() - background.lightness()), 25)
        << "the light picture shows its frame " << lightEdge.name().toStdString();
    // A point 6 inside the dark picture's lower-left corner must stay within 100 lightness of the
    // background, so the picture reads as dimmed.
    const QColor darkBody = image.pixelColor(darkPicture.left() + 6, darkPicture.bottom() - 6);
    EXPECT_LT(std::abs(darkBody.lightness() - background.lightness()), 100)
        << "the dark picture is no solid block that reads as chosen " << darkBody.name().toStdString();
    // Deleted here because no TearDown runs for a plain TEST.
    delete window;
}

/*
 * Tests the welcome windows: when the what's-new window shows for a stored version, which window a
 * launch presents, how a stopped modal run ends, and how onboarding imports a starter set through
 * a download seam. The fixture points preferences at a temporary folder, empties the library and
 * installs FakeStarterSetDownloads with a starter-set address. Each test then drives a held
 * download to its end through finish or a cancel. TearDown removes the seam and the modal hook so
 * no test leaks them into the next.
 */
#include "app/PTBuildInfo.h"
#include "app/PTSplashOnboardingController.h"
#include "app/welcome/PTSplashWhatsNewController.h"
#include "app/welcome/PTStarterSetImport.h"
#include "app/welcome/PTWelcomeWindows.h"
#include "transfer/PTStarterSetDownloads.h"

#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/Defaults.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SheetHost.h"
#include "ui/sheets/PTProgressSheetWindow.h"

#include "AppTestLibrary.h"
#include "FakeDesktopServices.h"
#include "TestSupport.h"
#include "preferences/PreferencesTestDefaults.h"
#include "ui/controls/PTSegmentedControl.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Holds each download until the test lets it end, importing a set of icons when it succeeds.
class FakeStarterSetDownloads : public PTStarterSetDownloads {
public:
    // Records the address and reports half the progress, then keeps the completion instead of
    // calling it. The download stays pending until finish or cancel runs it.
    void downloadStarterSet(const QUrl& url, Progress progress, Completion completion) override
    {
        requested = url;
        progress(0.5);
        completion_ = std::move(completion);
    }
    // As the real downloads do: a stop ends the download under way within the call, through its completion.
    void cancel() override
    {
        // Counts every cancel, even one that arrives with nothing pending.
        ++cancels;
        // std::exchange empties completion_ before calling it, so pending() is already false
        // inside the completion and a second cancel finds nothing to end.
        if (completion_)
            std::exchange(completion_, {})(false);
    }
    bool pending() const { return bool(completion_); }
    // Needs a download pending: with none held, the call invokes an empty std::function, which
    // throws std::bad_function_call.
    void finish(bool imported)
    {
        // The icons are added before the completion runs, so the importer already sees them when
        // told of success; the onboarding test then counts these two items.
        if (imported)
            AppTestLibrary::shared().addSet("Starter", {"Alarm", "Bell"});
        std::exchange(completion_, {})(imported);
    }
    QUrl requested;
    int cancels = 0;

private:
    Completion completion_;
};

class WelcomeWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Preferences live in the temporary folder held by dir, so the tests' defaults start
        // fresh.
        usePreferencesTestDefaults(dir);
        // Onboarding closes without downloading when the library already holds icons, so each test
        // starts empty.
        removeAllItems();
        PTStarterSetDownloads::install(downloads);
        // A non-empty address makes getStarted start a download instead of closing at once.
        pt::Defaults::standard().set(PTStarterSetDownloads::URLKey, "https://pictern.example/starter.zip");
    }
    void TearDown() override
    {
        PTStarterSetDownloads::install(nullptr);
        pt::ModalRunner::setHook({});
        removeAllItems();
    }
    static void removeAllItems()
    {
        // Fetches every item, deletes each and saves. The save completes asynchronously, so the
        // main queue runs until its completion flags saved. A failed ASSERT only returns from this
        // helper.
        pt::store::ObjectContext* context = PTMainManagedObjectContext();
        const auto items = context->fetch({PTItem::EntityName});
        ASSERT_TRUE(items);
        for (pt::store::ManagedObject* item : *items)
            context->deleteObject(item);
        bool saved = false;
        PTSaveManagedObjectContextWithCompletion([&](const pt::Error&) { saved = true; });
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return saved; }));
    }
    // Alerts are answered with OK, and counted.
    void answerAlerts()
    {
        // The hook sees every modal window. Only message boxes are recorded and answered, by
        // clicking their first button; other windows are left alone.
        pt::ModalRunner::setHook([this](QWidget* window) {
            if (auto* box = qobject_cast<QMessageBox*>(window)) {
                alerts << box->informativeText();
                box->buttons().first()->click();
            }
        });
    }
    QTemporaryDir dir;
    // Shared ownership lets the seam hold the fake while the test still inspects requested,
    // cancels and pending().
    std::shared_ptr<FakeStarterSetDownloads> downloads = std::make_shared<FakeStarterSetDownloads>();
    QStringList alerts;
};

} // namespace

// shouldPresent also stores the running version, so a second call for the same version returns
// false. In "numeric update", stored 1.9 against running 1.10 shows the window, so versions
// compare by number and not as text. In "downgrade", 2.0 stays hidden yet 1.10 is stored.
TEST_F(WelcomeWindowsTest, WhatsNewShowsOnceForEachNewerVersion)
{
    auto& defaults = pt::Defaults::standard();
    const struct {
        const char* name;
        QVariant stored;
        const char* running;
        std::optional<bool> build;
        bool shows;
    } cases[] = {
        {"never stored", QVariant(), "1.10", std::nullopt, true},
        {"numeric update", "1.9", "1.10", true, true},
        {"same version", "1.10", "1.10", true, false},
        {"downgrade", "2.0", "1.10", true, false},
        {"turned off by the build", "1.9", "1.10", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An invalid QVariant stands for a key never set, so the key is removed instead.
        c.stored.isValid() ? defaults.set(PTSplashWhatsNewController::VersionKey, c.stored)
                           : defaults.remove(PTSplashWhatsNewController::VersionKey);
        EXPECT_EQ(PTSplashWhatsNewController::shouldPresent(c.running, c.build), c.shows);
        EXPECT_EQ(defaults.stringForKey(PTSplashWhatsNewController::VersionKey), c.running);
        EXPECT_FALSE(PTSplashWhatsNewController::shouldPresent(c.running, c.build)) << "only once";
    }
}

// Onboarding wins whenever the launch count is missing or 0, even with a version stored. Only the
// forced what's-new case keeps its stored "99.0"; every other case ends with the running version
// stored.
TEST_F(WelcomeWindowsTest, LaunchShowsOnboardingFirstThenWhatsNewOnlyWhenNewOrForced)
{
    auto& defaults = pt::Defaults::standard();
    using Shown = PTWelcomeWindows::Shown;
    const QString running = PTBuildInfo::version();
    const struct {
        const char* name;
        QVariant launches;
        QVariant stored;
        bool force;
        Shown shown;
        QVariant storedAfter;
    } cases[] = {
        {"first launch", QVariant(), QVariant(), false, Shown::Onboarding, running},
        {"count set back to 0", 0, "0.1", false, Shown::Onboarding, running},
        {"first launch, forced", QVariant(), QVariant(), true, Shown::Onboarding, running},
        {"after an update", 3, "0.0.1", false,
         PTSplashWhatsNewController::buildShowsWhatsNew() ? Shown::WhatsNew : Shown::None, running},
        {"same version", 3, running, false, Shown::None, running},
        {"forced", 3, "99.0", true, Shown::WhatsNew, "99.0"},
    };
    // Without a starter set the onboarding closes at once; each window is closed as soon as it shows.
    defaults.set(PTStarterSetDownloads::URLKey, QString());
    // Closing each window as soon as its modal run starts lets presentAtLaunch return.
    pt::ModalRunner::setHook([](QWidget* window) { window->close(); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.launches.isValid() ? defaults.set(PTSplashOnboardingController::LaunchCountKey, c.launches)
                             : defaults.remove(PTSplashOnboardingController::LaunchCountKey);
        c.stored.isValid() ? defaults.set(PTSplashWhatsNewController::VersionKey, c.stored)
                           : defaults.remove(PTSplashWhatsNewController::VersionKey);
        EXPECT_EQ(PTWelcomeWindows::presentAtLaunch(c.force), c.shown);
        EXPECT_EQ(defaults.objectForKey(PTSplashWhatsNewController::VersionKey), c.storedAfter);
    }
}

TEST_F(WelcomeWindowsTest, AStoppedModalRunEndsWithItsCodeAndLeavesTheWindowUp)
{
    PTSplashWhatsNewController controller;
    // stopModal is called from inside the modal run, which then returns StopCode without hiding
    // the window; performClose hides it afterwards.
    pt::ModalRunner::setHook([](QWidget*) { PTSplashWindowController::stopModal(); });
    EXPECT_EQ(controller.runModal(), PTSplashWindowController::StopCode);
    EXPECT_TRUE(controller.window()->isVisible());
    controller.performClose();
}

TEST_F(WelcomeWindowsTest, OnboardingImportsTheStarterSetAndRefusesToCloseMeanwhile)
{
    auto onboarding = PTSplashWindowController::present<PTSplashOnboardingController>(false, false);
    ASSERT_TRUE(onboarding && onboarding->window()->isVisible());
    // The fake holds the download, so the window stays up and a close is refused while the import
    // runs.
    onboarding->getStarted();
    ASSERT_TRUE(downloads->pending());
    EXPECT_EQ(downloads->requested, QUrl("https://pictern.example/starter.zip"));
    EXPECT_TRUE(onboarding->window()->isVisible());
    onboarding->performClose();
    EXPECT_TRUE(onboarding->window()->isVisible()) << "closing waits for the import";

    // Success adds the two starter icons and then closes the window.
    downloads->finish(true);
    EXPECT_FALSE(onboarding->window()->isVisible());
    EXPECT_TRUE(onboarding->didImportDefaultIcons());
    EXPECT_EQ(*PTMainManagedObjectContext()->count({PTItem::EntityName}), 2);
}

TEST_F(WelcomeWindowsTest, AFailedStarterSetSaysSoAndTheWindowCloses)
{
    // A failed download shows exactly one alert, with the failure message, and still closes the
    // window, leaving the library empty.
    answerAlerts();
    auto onboarding = PTSplashWindowController::present<PTSplashOnboardingController>(false, false);
    onboarding->getStarted();
    ASSERT_TRUE(downloads->pending());
    downloads->finish(false);
    EXPECT_EQ(alerts, QStringList{PTStarterSetImport::FailureMessage});
    EXPECT_FALSE(onboarding->window()->isVisible());
    EXPECT_EQ(*PTMainManagedObjectContext()->count({PTItem::EntityName}), 0);
}

TEST_F(WelcomeWindowsTest, OnboardingClosesAtOnceWithIconsOrWithoutAStarterSet)
{
    // One icon in the library is enough for getStarted to close without a download.
    AppTestLibrary::shared().addSet("Mine", {"Star"});
    auto withIcons = PTSplashWindowController::present<PTSplashOnboardingController>(false, false);
    withIcons->getStarted();
    EXPECT_FALSE(withIcons->window()->isVisible());
    EXPECT_FALSE(downloads->pending());

    // The icon is removed first, so only the empty address can explain the second immediate close.
    removeAllItems();
    pt::Defaults::standard().set(PTStarterSetDownloads::URLKey, QString());
    auto withoutAddress = PTSplashWindowController::present<PTSplashOnboardingController>(false, false);
    withoutAddress->getStarted();
    EXPECT_FALSE(withoutAddress->window()->isVisible());
    EXPECT_FALSE(downloads->pending());
}

// With our addresses, each welcome window offers the three links, and a click opens its address through the
// desktop: the pages, and a mail with the greeting filled in. Without, none is offered.
TEST_F(WelcomeWindowsTest, LinksOpenOurAddressesOrAreHidden)
{
    const PTSplashWindowController::Addresses ours{QStringLiteral("https://facebook.example/pictern"),
                                                   QStringLiteral("https://twitter.example/pictern"),
                                                   QStringLiteral("hello@pictern.example")};
    // Finds a link by its accessible name, or answers nullptr.
    const auto link = [](PTSplashWindowController& controller, const QString& name) -> PTSegmentedControl* {
        for (auto* control : controller.window()->findChildren<PTSegmentedControl*>())
            if (control->accessibleName() == name)
                return control;
        return nullptr;
    };
    const QStringList names{QStringLiteral("Follow Us on Facebook"), QStringLiteral("Follow Us on Twitter"),
                            QStringLiteral("Send Us an Email")};
    // The mail address carries a percent-encoded subject and body; the checks after the loop
    // decode them back to plain text.
    const QList<QUrl> expected{
        QUrl(QStringLiteral("https://facebook.example/pictern")), QUrl(QStringLiteral("https://twitter.example/pictern")),
        QUrl(QStringLiteral("mailto:hello@pictern.example?subject=Hey%20Pictern%20Team!&body=Just%20wanted%20to%20say%20hi!%20Hi."))};
    UrlCatcher catcher;
    // Opens for https and mailto go to the catcher, so a click records its address and nothing
    // opens on the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    PTSplashOnboardingController onboarding(ours);
    PTSplashWhatsNewController whatsNew(ours);
    for (PTSplashWindowController* controller : std::initializer_list<PTSplashWindowController*>{&onboarding, &whatsNew}) {
        SCOPED_TRACE(controller->window()->windowTitle().toStdString());
        controller->showWindow(false);
        // Cleared for each window, so each one must produce all three addresses in the order
        // clicked.
        catcher.urls.clear();
        for (const QString& name : names) {
            PTSegmentedControl* button = link(*controller, name);
            ASSERT_TRUE(button && button->isVisible()) << name.toStdString();
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        }
        EXPECT_EQ(catcher.urls, expected);
        controller->window()->hide();
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    const QUrl mail = expected[2];
    EXPECT_EQ(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), "Hey Pictern Team!");
    EXPECT_EQ(QUrlQuery(mail).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), "Just wanted to say hi! Hi.");

    // With empty addresses the link controls still exist but stay hidden.
    PTSplashWhatsNewController bare(PTSplashWindowController::Addresses{});
    bare.showWindow(false);
    for (const QString& name : names) {
        PTSegmentedControl* button = link(bare, name);
        ASSERT_TRUE(button) << name.toStdString();
        EXPECT_FALSE(button->isVisible()) << name.toStdString();
    }
    bare.window()->hide();
}

TEST_F(WelcomeWindowsTest, AStalledDownloadTimesOutAndEndsTheSheet)
{
    answerAlerts();
    PTStarterSetImport run(nullptr);
    // A 50 ms timeout with a download the fake never finishes: the timer ends the run. It cancels
    // the download once and emits finished(false) once.
    run.setTimeout(50);
    // Starts true so the check below proves finished set it to false.
    bool imported = true;
    int finished = 0;
    QObject::connect(&run, &PTStarterSetImport::finished, [&](bool result) {
        imported = result;
        ++finished;
    });
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return finished == 1; }));
    EXPECT_FALSE(imported);
    EXPECT_EQ(downloads->cancels, 1);
    EXPECT_FALSE(run.isRunning());
}

// The starter set's progress shows at once, over a sheet already up on the window, while the download runs.
TEST_F(WelcomeWindowsTest, TheDownloadsProgressShowsOverASheetAlreadyUp)
{
    QWidget window;
    window.show();
    auto* other = new QWidget;
    // A sheet is already up on the window. The progress sheet must attach over that sheet rather
    // than wait for it to end.
    pt::SheetHost::begin(&window, other);
    PTStarterSetImport run(&window);
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(downloads->pending());
    QWidget* progress = run.sheet()->window();
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(pt::SheetHost::parentOfSheet(progress), other);

    // When the download ends, the progress sheet goes and the earlier sheet is still attached; the
    // test then ends and deletes it itself.
    downloads->finish(true);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(pt::SheetHost::attachedSheet(&window), other);
    pt::SheetHost::end(other, 0);
    delete other;
}

TEST_F(WelcomeWindowsTest, CancellingTheSheetLetsTheWindowCloseWithoutAnAlert)
{
    answerAlerts();
    auto onboarding = PTSplashWindowController::present<PTSplashOnboardingController>(false, false);
    onboarding->getStarted();
    ASSERT_TRUE(onboarding->importer());
    // The progress sheet's first push button is taken as its Cancel button.
    auto* cancel = onboarding->importer()->sheet()->window()->findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    // The cancel reaches the fake, whose completion reports false. No alert follows, and the
    // onboarding window closes.
    cancel->click();
    EXPECT_EQ(downloads->cancels, 1);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_FALSE(onboarding->window()->isVisible());
}

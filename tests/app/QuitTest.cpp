#include "AppTestLibrary.h"
#include "TestSupport.h"

#include "app/PTAppDelegate.h"
#include "app/PTMenuItemsController.h"
#include "app/PTNoticeController.h"
#include "app/PTOpenedItemsCoalescer.h"
#include "app/preferences/PTPreferencesController.h"
#include "app/welcome/PTSplashWhatsNewController.h"
#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/runtime/Defaults.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/store/Predicate.h"
#include "platform/ui/ModalRunner.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace {

using State = PTAppDelegate::QuitState;
using Answer = PTAppDelegate::SaveFailureAnswer;

// Quitting over a save path the test completes by hand, counting what the delegate does to the world.
class QuitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppTestLibrary::shared();
        pt::Defaults::standard().set(PTLibraryController::BackupFrequencyKey, qint64(PTLibraryController::Never));
        willTerminate_ = pt::NotificationCenter::defaultCenter().addObserver(
            PTLibraryController::WillTerminateNotification, nullptr, [this](const pt::Notification&) { ++posts; });
        saveState_ = pt::NotificationCenter::defaultCenter().addObserver(
            PTAppDelegate::RequestSaveStateNotification, nullptr, [this](const pt::Notification&) { ++saveStates; });
        delegate = std::make_unique<PTAppDelegate>(fakePath());
    }

    PTAppDelegate::QuitPath fakePath()
    {
        PTAppDelegate::QuitPath path;
        path.cleanUp = [this] { ++cleanUps; };
        path.save = [this](std::function<void(const pt::Error&)> completion) { saves.push_back(std::move(completion)); };
        path.askAfterFailedSave = [this](const pt::Error&) {
            const Answer answer = answers.front();
            answers.pop_front();
            return answer;
        };
        path.startRelaunch = [this](const QStringList& arguments) {
            events << (QStringList{QStringLiteral("relaunch")} + arguments).join(u' ');
            return relaunchAvailable;
        };
        path.askForManualRestart = [this] { events << QStringLiteral("ask to restart"); };
        path.exit = [this](int code) { events << QStringLiteral("exit %1").arg(code); };
        return path;
    }

    // Completes the oldest save still running.
    void completeSave(bool ok)
    {
        ASSERT_FALSE(saves.empty());
        auto completion = std::move(saves.front());
        saves.pop_front();
        completion(ok ? pt::Error() : pt::Error{QStringLiteral("TestDomain"), 1, {}});
    }

    // How many notices the window lists that say the quit waits.
    static qsizetype waitingNotices()
    {
        const QVector<PTNotice*> notices = PTNoticeController::sharedController().notices();
        return std::count_if(notices.cbegin(), notices.cend(),
                             [](const PTNotice* notice) { return notice->title() == PTAppDelegate::QuitWaitsTitle; });
    }

    std::unique_ptr<PTAppDelegate> delegate;
    int posts = 0;
    int saveStates = 0;
    int cleanUps = 0;
    std::deque<std::function<void(const pt::Error&)>> saves;
    std::deque<Answer> answers;
    bool relaunchAvailable = true;
    QStringList events;

private:
    pt::ObserverToken willTerminate_;
    pt::ObserverToken saveState_;
};

TEST_F(QuitTest, WithoutHoldsSavesOnceThenExits)
{
    delegate->terminate();
    EXPECT_EQ(delegate->quitState(), State::Saving);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(cleanUps, 1);
    EXPECT_EQ(saveStates, 1);
    ASSERT_EQ(saves.size(), 1U);
    EXPECT_TRUE(events.isEmpty()) << "nothing exits before the final save completes";

    // Requests while saving are ignored rather than starting a second save.
    delegate->terminate();
    delegate->restartApplication();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(saves.size(), 1U);

    completeSave(true);
    EXPECT_EQ(delegate->quitState(), State::Exiting);
    EXPECT_EQ(events, QStringList{QStringLiteral("exit 0")});
    delegate->terminate();
    EXPECT_EQ(events.size(), 1);
}

// The quit request tells whether the application ends at once, and the process-wide restart reaches the delegate
// main() made.
TEST_F(QuitTest, AQuitRequestAnswersWhetherItEndsAtOnce)
{
    EXPECT_FALSE(delegate->applicationShouldTerminate()) << "the first request waits for the final save";
    EXPECT_FALSE(delegate->forceTerminateFromSave());
    completeSave(true);

    delegate = std::make_unique<PTAppDelegate>(fakePath());
    delegate->forceNextAvailableTermination(true);
    EXPECT_TRUE(delegate->forceTerminateFromSave());
    EXPECT_TRUE(delegate->applicationShouldTerminate());

    delegate = std::make_unique<PTAppDelegate>(fakePath());
    PTAppDelegate::setShared(delegate.get());
    PTRestartApplication();
    PTAppDelegate::setShared(nullptr);
    EXPECT_TRUE(delegate->restartPending());
    EXPECT_EQ(delegate->quitState(), State::Saving);
}

// The quit key quits from the main window, through its menus under every platform theme (some name no quit key,
// offscreen among them), and from the welcome window and the preferences, which answer it themselves: once each,
// never twice or not at all for a key that two of them answer. Announced, saved, then the exit.
TEST_F(QuitTest, TheQuitKeyQuitsFromTheMainWelcomeAndPreferencesWindows)
{
    PTMenuItemsController menus{QString(), QString()};
    QMainWindow main;
    main.setMenuBar(menus.menuBar());
    main.resize(400, 300);
    main.show();
    std::unique_ptr<PTSplashWhatsNewController> welcome;
    struct Case {
        const char* name;
        std::function<QWidget*()> open;
    };
    const Case cases[] = {
        {"main window", [&main] { return &main; }},
        {"welcome",
         [&welcome] {
             welcome = PTSplashWindowController::present<PTSplashWhatsNewController>(false, false);
             return welcome->window();
         }},
        {"preferences",
         [] {
             PTPreferencesController::sharedController().presentPreferences();
             return PTPreferencesController::sharedController().preferencesWindow();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate = std::make_unique<PTAppDelegate>(fakePath());
        PTAppDelegate::setShared(delegate.get());
        saves.clear();
        events.clear();
        const int before = posts;
        QWidget* window = c.open();
        ASSERT_NE(window, nullptr);
        // As the desktop delivers the key: to the window that has the keys.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, pt::test::HangMs));
        QTest::keySequence(window->windowHandle(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        EXPECT_EQ(posts, before + 1);
        ASSERT_EQ(saves.size(), 1U) << "no final save";
        completeSave(true);
        EXPECT_EQ(events, QStringList{QStringLiteral("exit 0")});
        if (window != &main)
            window->close();
        PTAppDelegate::setShared(nullptr);
    }
    welcome.reset();
}

// A quit typed while work kept Pictern busy reaches, once the alert that work ended with is up, a window the alert
// blocks; one typed in the alert reaches no menu. Either is kept, and goes on once the alert has been answered.
TEST_F(QuitTest, AQuitTypedBeforeOrInAnAlertGoesOnOnceItIsAnswered)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, pt::test::HangMs));
    for (const bool inTheAlert : {false, true}) {
        SCOPED_TRACE(inTheAlert ? "typed in the alert" : "typed before the alert came");
        delegate = std::make_unique<PTAppDelegate>(fakePath());
        saves.clear();
        const int before = posts;
        int postsWhileUp = -1;
        pt::ModalRunner::setHook([&](QWidget* alert) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(alert, pt::test::HangMs));
            QTest::keySequence((inTheAlert ? alert : &window)->windowHandle(), QKeySequence(Qt::CTRL | Qt::Key_Q));
            postsWhileUp = posts - before;
            static_cast<QMessageBox*>(alert)->button(QMessageBox::Ok)->click();
        });
        delegate->presentAlert(QStringLiteral("An import was interrupted."), QStringLiteral("No icons were kept."));
        pt::ModalRunner::setHook({});
        EXPECT_EQ(postsWhileUp, 0) << "the quit did not wait for the answer";
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return posts > before; })) << "the quit was lost";
        ASSERT_EQ(saves.size(), 1U);
        completeSave(true);
        EXPECT_EQ(events, QStringList{QStringLiteral("exit 0")});
        events.clear();
    }
}

// Work under way (an import, a removal) holds the quit until it ends, and the window says that Pictern will quit then.
TEST_F(QuitTest, AHoldKeepsTheQuitPendingUntilItsRelease)
{
    const qsizetype noticesBefore = waitingNotices();
    delegate->saveTerminationState();
    delegate->terminate();
    EXPECT_EQ(delegate->quitState(), State::WillTerminatePosted);
    EXPECT_EQ(waitingNotices(), noticesBefore + 1) << "the quit waits unsaid";
    EXPECT_EQ(cleanUps, 0);
    EXPECT_TRUE(saves.empty());
    delegate->terminate();
    EXPECT_EQ(posts, 1);

    delegate->restoreTerminationState();
    EXPECT_EQ(delegate->quitState(), State::Saving);
    EXPECT_EQ(posts, 1) << "resuming does not announce the quit a second time";
    EXPECT_EQ(cleanUps, 1);
    completeSave(true);
    EXPECT_EQ(events, QStringList{QStringLiteral("exit 0")});
}

TEST_F(QuitTest, AHoldTakenDuringTheAnnouncementIsWaitedFor)
{
    // A backup on quit takes its hold while the will-terminate notification is delivered.
    pt::ObserverToken backup = pt::NotificationCenter::defaultCenter().addObserver(
        PTLibraryController::WillTerminateNotification, nullptr,
        [this](const pt::Notification&) { delegate->saveTerminationState(); });
    const qsizetype noticesBefore = waitingNotices();
    delegate->terminate();
    EXPECT_EQ(delegate->quitState(), State::WillTerminatePosted);
    EXPECT_EQ(waitingNotices(), noticesBefore) << "the backup's own sheet says what the quit waits for";
    backup.reset();
    delegate->restoreTerminationState();
    EXPECT_EQ(saves.size(), 1U);
}

TEST_F(QuitTest, ReleasingWithoutAPendingQuitDoesNothing)
{
    delegate->saveTerminationState();
    delegate->saveTerminationState();
    delegate->restoreTerminationState();
    delegate->restoreTerminationState();
    delegate->restoreTerminationState();
    EXPECT_EQ(delegate->preventTerminationCount(), 0);
    EXPECT_EQ(delegate->quitState(), State::Running);
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(QuitTest, AFailedFinalSaveAsksWhatToDo)
{
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        int saves;
        State state;
        QStringList events;
    };
    const Case cases[] = {
        {"retry, then it saves", {Answer::Retry}, 2, State::Exiting, {QStringLiteral("exit 0")}},
        {"quit without saving", {Answer::QuitWithoutSaving}, 1, State::Exiting, {QStringLiteral("exit 0")}},
        {"cancel keeps running", {Answer::Cancel}, 1, State::Running, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate = std::make_unique<PTAppDelegate>(fakePath());
        saves.clear();
        events.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        delegate->terminate();
        completeSave(false);
        int made = 1;
        while (!saves.empty()) {
            ++made;
            completeSave(true);
        }
        EXPECT_EQ(made, c.saves);
        EXPECT_EQ(delegate->quitState(), c.state);
        EXPECT_EQ(events, c.events);
    }
    // After a cancel the user can quit again, and the quit is announced again.
    const int before = posts;
    delegate->terminate();
    EXPECT_EQ(posts, before + 1);
    completeSave(true);
    EXPECT_EQ(events, QStringList{QStringLiteral("exit 0")});
}

// Where the process outlives the exit, the application runs on, and the next quit goes the whole way again.
TEST_F(QuitTest, AProcessThatOutlivesTheExitCanQuitAgain)
{
    PTAppDelegate::QuitPath path = fakePath();
    path.processOutlivesExit = true;
    delegate = std::make_unique<PTAppDelegate>(path);
    for (int quit = 1; quit <= 2; ++quit) {
        delegate->terminate();
        completeSave(true);
        EXPECT_EQ(delegate->quitState(), State::Running);
        EXPECT_EQ(posts, quit);
        EXPECT_EQ(events.size(), quit);
    }
}

TEST_F(QuitTest, AForcedQuitNeitherAnnouncesNorSaves)
{
    delegate->forceNextAvailableTermination(true);
    delegate->terminate();
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(cleanUps, 0);
    EXPECT_TRUE(saves.empty());
    EXPECT_EQ(events, QStringList{QStringLiteral("exit 0")});
}

TEST_F(QuitTest, RestartStartsTheToolOnlyOnceTheExitIsCertain)
{
    delegate->restartApplication();
    EXPECT_TRUE(delegate->restartPending());
    EXPECT_TRUE(events.isEmpty());
    answers = {Answer::Cancel};
    completeSave(false);
    EXPECT_FALSE(delegate->restartPending()) << "a cancelled quit cancels the restart with it";

    delegate->terminate();
    completeSave(true);
    EXPECT_EQ(events, QStringList{QStringLiteral("exit 0")}) << "a later plain quit does not restart";

    delegate = std::make_unique<PTAppDelegate>(fakePath());
    events.clear();
    delegate->restartApplication();
    completeSave(true);
    EXPECT_EQ(events, (QStringList{QStringLiteral("relaunch"), QStringLiteral("exit 0")}));

    delegate = std::make_unique<PTAppDelegate>(fakePath());
    events.clear();
    relaunchAvailable = false;
    delegate->restartApplication();
    completeSave(true);
    EXPECT_EQ(events, (QStringList{QStringLiteral("relaunch"), QStringLiteral("ask to restart"), QStringLiteral("exit 0")}));
}

// What was opened from outside and not opened yet (kept while the launch asked for a library, or in the burst under
// way) is handed to the relaunch, which opens it on the library it starts with.
TEST_F(QuitTest, ARestartHandsWhatWasNotOpenedYetToTheRelaunch)
{
    PTOpenedItemsCoalescer& opened = delegate->openedItems();
    opened.hold();
    opened.open({QUrl::fromLocalFile(QStringLiteral("/icons/a b.svg")), QUrl(QStringLiteral("pictern://preferences"))});
    ASSERT_TRUE(pt::test::runMainQueueUntil([&opened] { return opened.filesToOpen().isEmpty(); }));
    opened.open({QUrl::fromLocalFile(QStringLiteral("/icons/c.svg"))});
    delegate->restartApplication();
    completeSave(true);
    EXPECT_EQ(events, (QStringList{QStringLiteral("relaunch pictern://preferences file:///icons/a%20b.svg "
                                                  "file:///icons/c.svg"),
                                   QStringLiteral("exit 0")}));
}

// The real clean-up: items that belong to no set are deleted before the final save, the others stay.
TEST_F(QuitTest, CleanUpDeletesItemsWithoutASet)
{
    AppTestLibrary& library = AppTestLibrary::shared();
    library.addSet(QStringLiteral("Kept"), {QStringLiteral("kept")});
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    PTItem* orphan = PTItem::insert(*context);
    orphan->setName(QStringLiteral("orphan"));

    PTAppDelegate::QuitPath path = fakePath();
    path.cleanUp = PTAppDelegate::defaultQuitPath().cleanUp;
    path.save = PTAppDelegate::defaultQuitPath().save;
    delegate = std::make_unique<PTAppDelegate>(path);
    delegate->terminate();
    ASSERT_TRUE(pt::test::runMainQueueUntil([this] { return !events.isEmpty(); }));
    EXPECT_EQ(events, QStringList{QStringLiteral("exit 0")});

    const auto names = [context](const QString& format) {
        const auto fetched = context->fetch({PTItem::EntityName, *pt::store::Predicate::parse(format)});
        QStringList list;
        for (pt::store::ManagedObject* object : *fetched)
            list << PTItem::from(object)->name();
        return list;
    };
    EXPECT_TRUE(names(QStringLiteral("collection=nil")).isEmpty());
    EXPECT_TRUE(names(QStringLiteral("collection!=nil")).contains(QStringLiteral("kept")));
}

} // namespace

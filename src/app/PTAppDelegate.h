#pragma once

#include "app/PTLibraryOpenFailure.h"
#include "library/store/PTStoreStackHost.h"
#include "library/upkeep/PTLibraryShell.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class PTAppController;
class PTLibraryController;
class PTOpenedItemsCoalescer;
class PTToolbarSearchField;
class QWidget;

// The application's delegate: brings the library, the store and the main window up in order, and owns quitting.
// Every way out (the Quit command, closing the main window, SIGTERM/SIGINT, the session manager, a restart) asks
// terminate(), which posts "PTApplicationWillTerminate" once (the sheets up and queued are cancelled on it), waits
// while holds are taken (an import or a removal under way, said in the window; a backup on quit),
// deletes items that belong to no set, and exits only after the final save has completed. It is the library's
// shell and the store's host. Main thread.
class PTAppDelegate : public QObject, public PTLibraryShell, public PTStoreStackHost {
    Q_OBJECT
public:
    static inline const QString RequestSaveStateNotification = QStringLiteral("PTREQUESTSAVESTATE");
    static inline const QString SaveActionCommitFailedMessage =
        QStringLiteral("PTAppDelegate:saveAction: unable to commit editing before saving");

    // Said in the window when a quit waits for work on the library under way.
    static inline const QString QuitWaitsTitle = QStringLiteral("Pictern Will Quit");
    static inline const QString QuitWaitsMessage =
        QStringLiteral("Pictern quits as soon as the work on the library under way has ended.");

    enum class QuitState { Running, WillTerminatePosted, Saving, Exiting };
    enum class SaveFailureAnswer { Retry, QuitWithoutSaving, Cancel };

    // What quitting does outside the delegate; tests replace it.
    struct QuitPath {
        // Deletes the items that belong to no set and starts a save without completion.
        std::function<void()> cleanUp;
        // The final save; the completion gets a null error on success.
        std::function<void(std::function<void(const pt::Error& error)> completion)> save;
        std::function<SaveFailureAnswer(const pt::Error& error)> askAfterFailedSave;
        // Starts the relaunch tool for this process, which hands the relaunched one the arguments (what was opened
        // from outside and not yet opened here); false when it could not start.
        std::function<bool(const QStringList& arguments)> startRelaunch;
        // Tells the user to start the application again by hand.
        std::function<void()> askForManualRestart;
        std::function<void(int code)> exit;
        // Where the process outlives the exit (the scenario tests), the application runs on as before the quit,
        // to be quit again.
        bool processOutlivesExit = false;
    };
    static QuitPath defaultQuitPath();

    explicit PTAppDelegate(QuitPath quitPath = defaultQuitPath());
    ~PTAppDelegate() override;

    // The delegate main() made; null elsewhere.
    static PTAppDelegate* shared();
    static void setShared(PTAppDelegate* delegate);

    // Runs the launch steps: library, store, launch count, first-run data, main window, opened items. Answers
    // false when the application must end (no store); `switchLibrary` offers another library first.
    bool applicationDidFinishLaunching(bool switchLibrary, bool forceWhatsNew = false, bool showWelcome = true);
    PTAppController* applicationController() const { return controller_.get(); }
    // Closes the main window for good; after the event loop, while the application object still exists (the
    // seams keep the delegate longer).
    void tearDown();
    PTOpenedItemsCoalescer& openedItems() { return *openedItems_; }
    // The launch ends without a library: what was opened from outside meanwhile is named in an alert, so that it is
    // not dropped without a word.
    void sayUnopenedItems();
    // Files opened from outside, by path; a burst reaches the file-open handler together.
    void openFiles(const QStringList& paths);
    // The main window and the toolbar's search field; null until the launch has built them.
    QWidget* window() const;
    PTToolbarSearchField* searchField() const;

    // The explicit save (File > Save): the focused field's edit is committed, then the library is saved; a failed
    // save is shown to the user.
    void saveAction();

    // A request to quit; ignored while a quit is already under way.
    void terminate();
    // A request to quit that answers whether the application ends at once; otherwise the quit goes on (or waits
    // for its holds) and ends the application later.
    bool applicationShouldTerminate();
    // Before the final save: deletes the items that belong to no set and starts a save.
    void willTerminate();
    bool forceTerminateFromSave() const { return forceTermination_; }
    void restart() { restartApplication(); }
    QuitState quitState() const { return quitState_; }
    int preventTerminationCount() const { return preventTerminationCount_; }
    bool restartPending() const { return restartPending_; }
    // Quits on SIGTERM and SIGINT (through a self-pipe, so the handler itself only writes a byte).
    void watchTerminationSignals();

    // PTLibraryShell
    void saveTerminationState() override;
    void restoreTerminationState() override;
    void forceNextAvailableTermination(bool force) override;
    void restartApplication() override;
    void showFilesInFileManager(const QStringList& paths) override;
    void presentAlert(const QString& message, const QString& informativeText) override;
    void presentError(const pt::Error& error) override;
    QString runSavePanel(const PanelRequest& request) override;
    QString runOpenPanel(const PanelRequest& request) override;
    QStringList runOpenPanelForPaths(const PanelRequest& request) override;
    void presentAddIconsSheet(PTCollection* target) override;
    void postNotice(const QString& title, const QString& message, std::function<void()> action = {}) override;

    // PTStoreStackHost
    QString storePath() const override;
    void saveFailed(const pt::Error& error) override;

protected:
    // PTLibraryShell
    std::unique_ptr<PTProgressSheet> newProgressSheet(const QString& title) override;
    std::unique_ptr<PTProgressPanel> newProgressPanel() override;

private:
    // The library of the launch could not be opened: says so once and offers a way on. True when a restart (on the
    // library before a switch, or on another one) is under way, false when the user quits.
    bool offerWayOn(PTLibraryController& library, const QVector<pt::Error>& errors);
    // The settings name a library where nothing stands: says where it was looked for and offers a way on. Answers
    // the launch's result, or nothing when the user asked for a new library there.
    std::optional<bool> offerWayOnMissing(const QString& path);
    // Asks until the user picks a way on: true for a restart under way, false to quit, nothing for a new library
    // at the library's path.
    std::optional<bool> askForWayOn(PTLibraryController& library,
                                    const std::function<PTLibraryOpenFailure::Answer(const QString& previous)>& ask);
    void setQuitState(QuitState state);
    void saveAndExit();
    void finalSave();
    void exitNow();

    QuitPath quitPath_;
    QuitState quitState_ = QuitState::Running;
    int preventTerminationCount_ = 0;
    bool forceTermination_ = false;
    bool restartPending_ = false;
    // How many times the quit reached the exit (a process that outlives it may quit again).
    int exits_ = 0;
    std::unique_ptr<PTOpenedItemsCoalescer> openedItems_;
    std::unique_ptr<PTAppController> controller_;
    // The library that could not be found, while its switch to another one waits for the restart.
    std::unique_ptr<PTLibraryController> missingLibrary_;
    // While the launch opens the store, its errors are gathered here and said together.
    QVector<pt::Error>* heldErrors_ = nullptr;
    int signalPipe_[2] = {-1, -1};
};

// Restarts the application through the delegate main() made: it quits first, with the final save.
void PTRestartApplication();
// Asks the editors under way to store what they hold, ahead of a save.
void PTRequestSaveState();

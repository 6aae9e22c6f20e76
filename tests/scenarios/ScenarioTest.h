#pragma once

#include "TestSupport.h"

#include <QDBusMessage>
#include <QKeySequence>
#include <QModelIndex>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>

class PTAppController;
class PTGridView;
class PTItem;
class QAbstractItemView;
class PTWindow;
class QAction;
class QMenu;
class QWidget;

// Pictern started as `pictern` starts it (the same registries, delegate, launch and main window, over a real
// library in a temporary home) and driven as a user drives it: keys on the focused widget, menu items clicked,
// files dropped, modal windows answered. Every scenario launches the application anew in a home of its own, with
// no settings, library or window left by a scenario before it in the same process, and ends it again.
class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs before the application starts, in the scenario's home: what a scenario stores here, start-up reads, as
    // after a relaunch.
    virtual void beforeLaunch() {}
    // For a scenario that meets or changes what a process reads only once (the desktop's appearance, its
    // applications), so that it cannot share its process with other launches: beside other scenarios it runs alone
    // in a new test process.
    virtual bool needsAProcessOfItsOwn() const { return false; }
    // For a scenario whose launch ends in a restart (on another library) instead of the main window: the launch
    // ends once that quit has, and app() and the window are not to be used.
    virtual bool launchRestarts() const { return false; }
    // Ends the application as the scenario's end does and launches it again in the same home, over what it left.
    void relaunch();
    // The arguments the application was relaunched with, once a quit that restarts it has ended.
    static std::optional<QStringList> relaunchArguments();

    // How many quits have ended, each after its final save, where `pictern` exits: the process outlives them.
    static int quitsEnded();
    // Runs `look` as each quit ends, where `pictern` exits, until the scenario ends: what it reads there is what the
    // process leaves.
    static void lookAtQuitEnd(std::function<void()> look);

    PTAppController& app() const;
    PTWindow* window() const;
    PTGridView* grid() const;
    QWidget* sourceList() const;
    QWidget* inspector() const;

    // Drops the folder (a fixture folder, or an absolute path) on the grid column, names the new set (or the new
    // group, for a folder of folders) in the add-icons sheet that opens (choosing "New Set" when the sheet offers the
    // set in view), and waits until its icons show in the grid.
    void importFolder(const QString& fixtureFolder, const QString& setName);
    // Writes `count` small icons "icon-N.svg" into the folder; false when one cannot be written.
    static bool writeIcons(const QString& folder, int count);
    // Drops the files or folders on the grid column, as the desktop's drag does.
    void dropOnGrid(const QStringList& paths);
    // Hands the files or folders to the running application, as a second `pictern PATH...` does.
    void openFromOutside(const QStringList& paths);
    // The add-icons sheet on screen, once it shows and has the keys; null when none shows in time.
    static QWidget* addIconsSheet();
    // Waits until the sheet has gone, with the work it started; false once the wait is taken for a hang.
    static bool waitForSheetToGo(QWidget* sheet);
    // Waits until the sheet has the keys and shows the text in a label; false once the wait is taken for a hang.
    static bool waitForSheetSaying(QWidget* sheet, const QString& text);
    struct QuitTyped {
        // Whether the key asked the quit, and whether the quit ended before the work under way did.
        bool askedAtOnce = false;
        bool endedBeforeTheWork = false;
    };
    // Types the quit key in the sheet once it has the keys and says it waits (`waiting`) for the work under way on
    // the library, then ends that work with `endWork`.
    QuitTyped typeQuitWhileTheSheetWaits(QWidget* sheet, const QString& waiting, const std::function<void()>& endWork);
    // The sheet's visible widget with the accessible name; null when there is none.
    static QWidget* sheetWidget(QWidget* sheet, const QString& accessibleName);
    // Clicks the window's pop-up button and, in the menu it opens, the item with the text.
    static void choosePopUpItem(QWidget* window, const QString& text);
    // Drops the fixture folder on the grid column; answers the add-icons sheet that opens.
    QWidget* dropFolderOnGrid(const QString& fixtureFolder);
    // Types the new set's name into the add-icons sheet on screen (turning its target to a new set first) and
    // confirms it.
    void confirmAddIconsSheet(const QString& setName);
    // The items the grid shows (filtered), in its order; their names, and the names of those selected.
    QVector<PTItem*> gridItems() const;
    QStringList gridItemNames() const;
    QStringList selectedItemNames() const;
    // The middle of the item's cell in the grid's viewport; the item must be shown.
    QPoint gridItemPoint(const QString& name) const;
    // The shown item of that name; null when the grid shows none.
    PTItem* gridItem(const QString& name) const;
    // The source list's row with that title, scrolled into view; invalid (and a failure) when there is none.
    QModelIndex sourceListRow(const QString& title) const;
    QAbstractItemView* sourceListView() const;
    // Every title the source list holds, in its order, the children of closed groups included.
    QStringList sourceListTitles() const;
    // Clicks the grid's item of that name, and the source list's row with that title.
    void clickGridItem(const QString& name);
    // Selects the grid's item of that name and double-clicks it.
    void doubleClickGridItem(const QString& name);
    void clickSourceListRow(const QString& title);
    // The texts of the notices the window's notices popover shows (titles and messages); empty while it is closed.
    static QStringList shownNotices();
    // The titles and messages of the notices posted since the scenario began, shown now or no longer: the window
    // shows a notice for a few seconds, which a busy machine may spend before a check looks.
    static QStringList postedNotices();
    // Clicks the shown notice with that title away, as the user does once it is read.
    void dismissNotice(const QString& title);

    // Hands the application files and URLs as the desktop does (opened from a file manager, a browser, the
    // command line).
    void openItems(const QList<QUrl>& urls);

    // Types the keys on the active window, as the desktop sends them: shortcuts first, then the focused widget.
    void press(const QKeySequence& keys);
    // Opens the menu of the main menu bar and answers its item with that text, as the menu shows it; null when
    // there is none.
    QAction* menuItem(const QString& menu, const QString& title);
    // Opens the menu and clicks the item.
    void choose(const QString& menu, const QString& title);
    // Opens the widget's context menu at the point, as a right click does; null when none shows.
    static QMenu* contextMenu(QWidget* widget, const QPoint& at);
    // The item of the menu shown with that text (mnemonic markers and "&&" read as the user sees them).
    static QAction* itemShownAs(const QMenu* menu, const QString& text);
    // Clicks the item of an open menu; a submenu's item is reached by pointing at the item that opens it first.
    static void clickMenuItem(QAction* item);

    // The next modal window is handed to the answer (which presses its buttons); modal windows nobody answers are
    // cancelled. Their accessible names are kept in `modals`, in order.
    void answerNextModal(std::function<void(QWidget* window)> answer);
    static void clickButton(QWidget* window, const QString& text);
    // Clicks the middle of the widget as the window system delivers a click: a window under a modal one gets none.
    static void clickAsTheDesktopDoes(QWidget* widget, QPoint at = {});
    // Answers the next modal window as the File Issues sheet: the lines it lists are put into `listed` (which must
    // outlive the answer), then it is closed.
    void answerFileIssues(QStringList& listed);
    // Answers the launch's next alert with the button, noting it in `noted` (which must outlive the answer) as
    // "TEXT | INFORMATIVE TEXT", after running `whileUp` with the alert shown; the first launch's welcome window
    // before it is closed.
    void noteLaunchAlert(QString& noted, const QString& button = QStringLiteral("OK"),
                         std::function<void()> whileUp = {});
    // The shown widget with that accessible name, in any window; null when there is none.
    static QWidget* visibleWidget(const QString& accessibleName);
    // Waits for the preferences window to show the pane, then closes it.
    static void expectPreferencesOpenAt(const QString& pane);
    QStringList modals;

    // The names of the sets ("PTCollection") or groups ("PTGroup") as the store file on disk holds them, read
    // through a connection of its own, sorted.
    static QStringList namesOnDisk(const QString& entity);
    // The newest set of that name in the store file on disk: the names of its items, each followed by " (no file)"
    // when its file is missing from the set's folder, and "+ FILE" for each file of that folder no item names;
    // sorted. "no set NAME" when the store file holds none. Of the current library, or of the library package given
    // (a backup).
    static QStringList setOnDisk(const QString& setName, const QString& library = {});
    // Waits until the set on disk holds exactly these items (names, in any order) and no other file; says what it
    // holds when it does not.
    static ::testing::AssertionResult setHoldsOnDisk(const QString& setName, QStringList items);
    // The first column of each row the query answers, read the same way; empty when the store cannot be read.
    static QStringList storeColumnOnDisk(const QString& sql);
    // The package of the library the launch opens, made when it is missing, for what beforeLaunch() stores there;
    // empty when it cannot be made.
    static QString libraryToLaunch();

    // Calls the scripting interface's Import over the session bus from a connection of its own, as another
    // application does; answers the reply.
    static QDBusMessage scriptedImport(const QStringList& files, const QString& application);

    // Runs the event loop until the condition holds; false after the timeout, which by default only a hang reaches.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = pt::test::HangMs);
    // Drains the main queue and waits for a call to the file manager sent behind whatever the application sent it
    // before: the bus keeps a connection's calls in order, so a reveal asked for earlier has reached the fake.
    static bool roundTripToFileManager();

private:
    void runInAProcessOfItsOwn();
    // Starts the application in the current home, as `pictern` starts.
    void launch();
    QMenu* openMenu(const QString& menu);
    void closeMenu(QMenu* menu);
    std::deque<std::function<void(QWidget*)>> answers_;
    QPointer<QWidget> focusBeforeMenu_;
};

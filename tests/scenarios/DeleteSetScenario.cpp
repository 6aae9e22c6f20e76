#include "ScenarioTest.h"

#include "app/PTAppDelegate.h"
#include "app/PTNoticeController.h"
#include "app/PTWindow.h"
#include "browser/grid/PTGridView.h"
#include "library/PTLibraryController.h"
#include "library/controllers/PTIconRemover2.h"
#include "library/controllers/PTStoredFileMove.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTLibraryBackupController.h"
#include "library/upkeep/PTRemovalJournal.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/ui/SheetHost.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Delete is reached by its key, as users mostly do, or picked from the Edit menu.
enum class Way { Key, Menu };

class DeleteSetScenario : public ScenarioTest, public ::testing::WithParamInterface<Way> {
protected:
    void remove()
    {
        if (GetParam() == Way::Key)
            press(QKeySequence::Delete);
        else
            choose(QStringLiteral("Edit"), QStringLiteral("Delete"));
    }
    QAbstractItemView* sets() const { return sourceList()->findChild<QAbstractItemView*>(); }
};

// With the sets list focused, Delete acts on the set chosen there: it asks first, and once confirmed the library on
// disk no longer holds it; the other set stays.
TEST_P(DeleteSetScenario, DeleteRemovesTheSetChosenInTheSetsList)
{
    const QString doomed = GetParam() == Way::Key ? QStringLiteral("Doomed by Key") : QStringLiteral("Doomed by Menu");
    importFolder(QStringLiteral("shapes"), doomed);
    importFolder(QStringLiteral("glyphs"), QStringLiteral("Kept"));
    ASSERT_TRUE(namesOnDisk(QStringLiteral("PTCollection")).contains(doomed));

    clickSourceListRow(doomed);
    ASSERT_TRUE(waitFor([this] { return sets()->hasFocus(); }));
    QAction* item = menuItem(QStringLiteral("Edit"), QStringLiteral("Delete"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled()) << "Edit > Delete is disabled for the chosen set";

    // Cancelled, the set stays.
    answerNextModal([](QWidget* alert) { ScenarioTest::clickButton(alert, QStringLiteral("Cancel")); });
    remove();
    ASSERT_TRUE(waitFor([this] { return modals.size() == 1; })) << "Delete asked nothing";
    ASSERT_TRUE(pt::test::settleWorkers()); // a save of the delete would have reached the disk
    EXPECT_TRUE(namesOnDisk(QStringLiteral("PTCollection")).contains(doomed));

    answerNextModal([](QWidget* alert) { ScenarioTest::clickButton(alert, QStringLiteral("OK")); });
    remove();
    EXPECT_TRUE(waitFor([&] { return !namesOnDisk(QStringLiteral("PTCollection")).contains(doomed); }))
        << "on disk: " << namesOnDisk(QStringLiteral("PTCollection")).join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(namesOnDisk(QStringLiteral("PTCollection")).contains(QStringLiteral("Kept")));
    EXPECT_EQ(modals.join(QStringLiteral(", ")), QStringLiteral("Are you sure?, Are you sure?"));
}

// A quit asked right after a set's delete was confirmed, before its removal has begun, waits for it: the store the
// quit leaves holds the set no more, and the next launch does not bring it back.
TEST_F(ScenarioTest, AQuitRightAfterASetsDeleteWaitsForIt)
{
    const QString doomed = QStringLiteral("Doomed at Quit");
    importFolder(QStringLiteral("shapes"), doomed);
    clickSourceListRow(doomed);
    QAbstractItemView* sets = sourceListView();
    ASSERT_TRUE(waitFor([sets] { return sets->hasFocus(); }));
    answerNextModal([](QWidget* alert) { ScenarioTest::clickButton(alert, QStringLiteral("OK")); });
    press(QKeySequence::Delete);
    ASSERT_EQ(modals, QStringList{QStringLiteral("Are you sure?")});
    const int before = quitsEnded();
    press(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ASSERT_TRUE(waitFor([before] { return quitsEnded() > before; })) << "the quit never ended";
    EXPECT_FALSE(namesOnDisk(QStringLiteral("PTCollection")).contains(doomed)) << "the quit left the set behind";
}

// Delete and Return typed in one go, as the desktop sends them, on a set whose icons are unread (as after a
// launch), and Ctrl+Q typed as the removal's sheet shows: the quit is read in the removal's first turn, before the
// set's icons have been read (slices of one icon each, so that the removal turns the event loop as often as it
// can), and the window says at once what it waits for: the removal's sheet, and "Pictern Will Quit" among the
// notices. The quit ends once the set has gone.
TEST_F(ScenarioTest, AQuitTypedRightAfterALargeDeleteSaysAtOnceWhatItWaitsFor)
{
    QTemporaryDir source;
    ASSERT_TRUE(writeIcons(source.path(), 3 * int(PTIconRemover2::ItemsPerFetch)));
    const QString doomed = QStringLiteral("Waited For");
    importFolder(source.path(), doomed);
    clickSourceListRow(doomed);
    ASSERT_TRUE(waitFor([this] { return sourceListView()->hasFocus(); }));
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    QVector<pt::store::ObjectID> icons;
    for (pt::store::ManagedObject* object : context->registeredObjects()) {
        if (PTItem::from(object)) {
            icons << object->objectID();
            context->refresh(object, false);
        } else if (PTCollection::from(object)) {
            context->refresh(object, false);
        }
    }
    const auto readIcons = [&] {
        return std::count_if(icons.cbegin(), icons.cend(), [&](const pt::store::ObjectID& id) {
            const pt::store::ManagedObject* object = context->registeredObject(id);
            return object && !object->isFault() && !object->isDeleted();
        });
    };
    // What the grid shows is read again.
    ASSERT_TRUE(pt::test::runMainQueuePast(100));
    const qsizetype readBefore = readIcons();

    struct QuitAsTheSheetShows : QObject {
        bool typed = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!typed && event->type() == QEvent::Show && widget &&
                widget->accessibleName() == QLatin1String("Progress sheet")) {
                typed = true;
                for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                    QWindowSystemInterface::handleKeyEvent(widget->window()->windowHandle(), type, Qt::Key_Q,
                                                           Qt::ControlModifier);
            }
            return false;
        }
    } quit;
    struct Said {
        bool said = false;
        qsizetype read = -1;
        bool sheetShown = false;
        bool noticeShown = false;
    } said;
    QObject::connect(&PTNoticeController::sharedController(), &PTNoticeController::noticePosted, &quit,
                     [&](PTNotice* notice) {
                         if (notice->title() != PTAppDelegate::QuitWaitsTitle || said.said)
                             return;
                         said.said = true;
                         said.read = readIcons();
                         // As the window shows it in the turn the quit was read in.
                         pt::DispatchQueue::main().async([&] {
                             QWidget* sheet = pt::SheetHost::attachedSheet(window());
                             said.sheetShown = sheet && sheet->isVisible() && sheet->findChild<QProgressBar*>();
                             said.noticeShown = shownNotices().contains(PTAppDelegate::QuitWaitsTitle);
                         });
                     });
    qApp->installEventFilter(&quit);
    PTIconRemover2::setDefaultSliceMs(0);
    answerNextModal([](QWidget*) {
        // Everything typed has been handed out by now.
        QWindowSystemInterface::flushWindowSystemEvents();
    });
    // The first quit's backup, made once the removal has ended, runs its course and closes itself.
    answerNextModal([](QWidget*) {});
    const int before = quitsEnded();
    QWindow* focused = QGuiApplication::focusWindow();
    ASSERT_EQ(focused, window()->windowHandle());
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Return}) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent(focused, type, key, Qt::NoModifier);
    }
    const bool ended = waitFor([before] { return quitsEnded() > before; });
    PTIconRemover2::setDefaultSliceMs(PTIconRemover2::SliceMs);
    qApp->removeEventFilter(&quit);
    ASSERT_TRUE(ended) << "the quit never ended; state " << int(PTAppDelegate::shared()->quitState());
    EXPECT_EQ(modals, (QStringList{QStringLiteral("Are you sure?"), QStringLiteral("Progress")}));
    ASSERT_TRUE(said.said) << "the quit did not say it waits";
    EXPECT_LE(said.read - readBefore, PTIconRemover2::ItemsPerFetch)
        << "the quit was read only once the removal had read " << said.read << " of the " << icons.size() << " icons";
    EXPECT_TRUE(said.sheetShown) << "no removal progress when the quit was read";
    EXPECT_TRUE(said.noticeShown) << "no \"Pictern Will Quit\" in the window when the quit was read";
    EXPECT_EQ(setOnDisk(doomed), QStringList{QStringLiteral("no set ") + doomed});
    const QDir backups(PTLibraryBackupController::defaultBackupLocation());
    const QStringList made = backups.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(made.size(), 1) << made.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(setOnDisk(doomed, backups.filePath(made.first())), QStringList{QStringLiteral("no set ") + doomed});
}

// Delete, Return and Ctrl+Q typed in one go, as by a user who confirms a large delete and quits at once: the desktop
// has queued them all before Pictern reads the first, so the quit is read in the alert's own turn, right behind the
// Return. It waits for the delete and says so: as it ends, the store on disk holds nothing of the set and the set's
// files have gone, none left for the next launch to remove.
TEST_F(ScenarioTest, AQuitQueuedRightBehindTheConfirmingReturnWaitsForTheDelete)
{
    QTemporaryDir source;
    ASSERT_TRUE(writeIcons(source.path(), 3 * int(PTIconRemover2::ItemsPerFetch)));
    const QString doomed = QStringLiteral("Quit Behind");
    importFolder(source.path(), doomed);
    const QStringList identifier =
        storeColumnOnDisk(QStringLiteral("SELECT identifier FROM PTCollection WHERE name = 'Quit Behind'"));
    ASSERT_EQ(identifier.size(), 1);
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    const QString folder =
        library->locationByAppendingPath(PTLibraryController::SetsFolderName + u'/' + identifier[0], false);
    const QString journals = library->locationByAppendingPath(PTRemovalJournal::FolderName, false);
    clickSourceListRow(doomed);
    ASSERT_TRUE(waitFor([this] { return sourceListView()->hasFocus(); }));

    struct {
        bool looked = false;
        QStringList set;
        bool folderLeft = true;
        bool journalsLeft = true;
    } atEnd;
    lookAtQuitEnd([&] {
        if (std::exchange(atEnd.looked, true))
            return;
        atEnd.set = setOnDisk(doomed);
        atEnd.folderLeft = QFileInfo::exists(folder);
        atEnd.journalsLeft = !QDir(journals).isEmpty();
    });
    QObject said;
    bool saidItWaits = false;
    QObject::connect(&PTNoticeController::sharedController(), &PTNoticeController::noticePosted, &said,
                     [&saidItWaits](PTNotice* notice) {
                         saidItWaits = saidItWaits || notice->title() == PTAppDelegate::QuitWaitsTitle;
                     });
    // Slices of one icon each: the removal takes many turns of the event loop, in any of which the quit could end.
    PTIconRemover2::setDefaultSliceMs(0);
    // The alert hears the keys typed behind Delete; the quit's backup, made once the removal has ended, runs its
    // course and closes itself.
    answerNextModal([](QWidget*) {});
    answerNextModal([](QWidget*) {});
    const int before = quitsEnded();
    QWindow* focused = QGuiApplication::focusWindow();
    ASSERT_EQ(focused, window()->windowHandle());
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Delete), QKeyCombination(Qt::Key_Return),
                                      QKeyCombination(Qt::CTRL | Qt::Key_Q)}) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent(focused, type, key.key(), key.keyboardModifiers());
    }
    const bool ended = waitFor([before] { return quitsEnded() > before; });
    PTIconRemover2::setDefaultSliceMs(PTIconRemover2::SliceMs);
    ASSERT_TRUE(ended) << "the quit never ended; state " << int(PTAppDelegate::shared()->quitState());
    EXPECT_EQ(modals, (QStringList{QStringLiteral("Are you sure?"), QStringLiteral("Progress")}));
    EXPECT_TRUE(saidItWaits) << "no \"Pictern Will Quit\" in the window";
    EXPECT_EQ(atEnd.set, QStringList{QStringLiteral("no set ") + doomed}) << "the quit ended before the set had gone";
    EXPECT_FALSE(atEnd.folderLeft) << "the quit ended with the set's files left for the next launch";
    EXPECT_FALSE(atEnd.journalsLeft) << "the quit ended with a removal journal left";
}

// Delete and Return typed in one go reach the window that has the focus, as the desktop sends them: on a busy
// machine the Return arrives there before the alert has shown and taken the focus. It answers the alert, and the
// set goes.
TEST_F(ScenarioTest, AReturnTypedRightAfterDeleteAnswersItsAlert)
{
    const QString doomed = QStringLiteral("Doomed by Return");
    importFolder(QStringLiteral("shapes"), doomed);
    clickSourceListRow(doomed);
    QAbstractItemView* sets = sourceListView();
    ASSERT_TRUE(waitFor([sets] { return sets->hasFocus(); }));
    bool answered = false;
    answerNextModal([&answered](QWidget* alert) {
        // Everything typed has been handed out by now.
        QWindowSystemInterface::flushWindowSystemEvents();
        answered = !alert->isVisible();
        if (!answered)
            ScenarioTest::clickButton(alert, QStringLiteral("Cancel"));
    });
    QWindow* focused = QGuiApplication::focusWindow();
    ASSERT_EQ(focused, window()->windowHandle());
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Return}) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            QWindowSystemInterface::handleKeyEvent(focused, type, key, Qt::NoModifier);
    }
    ASSERT_TRUE(waitFor([this] { return !modals.isEmpty(); })) << "Delete asked nothing";
    EXPECT_EQ(modals, QStringList{QStringLiteral("Are you sure?")});
    ASSERT_TRUE(answered) << "the alert never heard the Return";
    EXPECT_TRUE(waitFor([&] { return !namesOnDisk(QStringLiteral("PTCollection")).contains(doomed); }));
}

// While a large set goes, every icon the store on disk still names keeps its file: a kill at any moment leaves the
// icons whole or gone, never items without a file. Once the removal has ended, nothing of the set is left.
TEST_F(ScenarioTest, EveryIconTheStoreStillNamesKeepsItsFileWhileItsSetGoes)
{
    QTemporaryDir source;
    ASSERT_TRUE(writeIcons(source.path(), 300));
    const QString doomed = QStringLiteral("Large");
    importFolder(source.path(), doomed);
    clickSourceListRow(doomed);
    QAbstractItemView* sets = sourceListView();
    ASSERT_TRUE(waitFor([sets] { return sets->hasFocus(); }));

    // Looked at in every turn of the main queue, the removal's own turns too. How many turns the removal takes
    // follows the machine's speed; what is sure is that the looks begin while the set is stored whole and go on
    // until it has gone.
    auto sawStored = std::make_shared<bool>(false);
    auto sawGone = std::make_shared<bool>(false);
    auto missing = std::make_shared<QStringList>();
    auto looking = std::make_shared<bool>(true);
    const QStringList gone{QStringLiteral("no set ") + doomed};
    std::function<void()> look = [&, sawStored, sawGone, missing, looking] {
        if (!*looking)
            return;
        const QStringList entries = setOnDisk(doomed);
        *(entries == gone ? sawGone : sawStored) = true;
        for (const QString& entry : entries)
            if (entry.endsWith(QStringLiteral(" (no file)")))
                *missing << entry;
        pt::DispatchQueue::main().async(look);
    };
    answerNextModal([](QWidget* alert) { ScenarioTest::clickButton(alert, QStringLiteral("OK")); });
    pt::DispatchQueue::main().async(look);
    press(QKeySequence::Delete);
    EXPECT_TRUE(waitFor([&] { return setOnDisk(doomed) == gone; }));
    // The files go once the removal was stored, a few turns later.
    const QString journals = PTLibraryController::currentLibrary()->locationByAppendingPath(
        PTRemovalJournal::FolderName, false);
    EXPECT_TRUE(waitFor([&] { return QDir(journals).isEmpty(); }));
    EXPECT_TRUE(waitFor([sawGone] { return *sawGone; }));
    *looking = false;
    EXPECT_TRUE(*sawStored);
    EXPECT_EQ(missing->mid(0, 5).join(QStringLiteral(", ")), QString()) << missing->size() << " times";
}

// A set of a few thousand icons goes under the progress sheet, whose bar moves, and the window takes the keys
// typed meanwhile while the removal still runs, not after it; the grid, the sets list and the inspector follow it
// without holding it up. The bar is full only once the icons' files have gone too. At the end the store on disk
// holds none of the icons and their folder is gone.
TEST_F(ScenarioTest, ALargeDeleteShowsItsProgressAndTheWindowAnswersMeanwhile)
{
    QTemporaryDir source;
    ASSERT_TRUE(writeIcons(source.path(), 3000));
    const QString doomed = QStringLiteral("Thousands");
    importFolder(source.path(), doomed);
    const QStringList identifier =
        storeColumnOnDisk(QStringLiteral("SELECT identifier FROM PTCollection WHERE name = 'Thousands'"));
    const QStringList key = storeColumnOnDisk(QStringLiteral("SELECT pk FROM PTCollection WHERE name = 'Thousands'"));
    ASSERT_EQ(identifier.size(), 1);
    ASSERT_EQ(key.size(), 1);
    const QString folder = PTLibraryController::currentLibrary()->locationByAppendingPath(
        PTLibraryController::SetsFolderName + u'/' + identifier[0], false);
    ASSERT_EQ(QDir(folder).entryList(QDir::Files).size(), 3000);
    clickSourceListRow(doomed);
    ASSERT_TRUE(waitFor([this] { return sourceListView()->hasFocus(); }));

    // Keys reach the window as the desktop queues them; each is noted with whether the removal still ran.
    struct Watch : QObject {
        bool running = false;
        bool sheetShown = false;
        int steps = 0;
        int answeredWhileRunning = 0;
        int fullWhileFilesLeft = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Shift)
                answeredWhileRunning += running ? 1 : 0;
            return false;
        }
    } watch;
    window()->installEventFilter(&watch);
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        QWidget* sheet = pt::SheetHost::attachedSheet(window());
        auto* bar = sheet && sheet->isVisible() ? sheet->findChild<QProgressBar*>() : nullptr;
        if (bar && bar->maximum() > 0 && bar->value() == bar->maximum() && !QDir(folder).isEmpty(QDir::Files))
            ++watch.fullWhileFilesLeft;
        watch.running = bar && bar->value() < bar->maximum();
        if (!watch.running)
            return;
        watch.sheetShown = true;
        watch.steps += bar->value() > bar->minimum() ? 1 : 0;
        QCoreApplication::postEvent(window(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier));
    });
    typing.start(5);
    // Slices of one icon each, so that the sheet is seen on its way.
    PTIconRemover2::setDefaultSliceMs(0);
    answerNextModal([](QWidget* alert) { ScenarioTest::clickButton(alert, QStringLiteral("OK")); });
    press(QKeySequence::Delete);
    EXPECT_TRUE(waitFor([&] { return setOnDisk(doomed) == QStringList{QStringLiteral("no set ") + doomed}; }));
    const QString journals = PTLibraryController::currentLibrary()->locationByAppendingPath(
        PTRemovalJournal::FolderName, false);
    EXPECT_TRUE(waitFor([&] { return QDir(journals).isEmpty() && !QFileInfo::exists(folder); }));
    typing.stop();
    PTIconRemover2::setDefaultSliceMs(PTIconRemover2::SliceMs);
    window()->removeEventFilter(&watch);
    EXPECT_TRUE(watch.sheetShown) << "no progress sheet while the set went";
    EXPECT_GT(watch.steps, 0) << "the progress bar never moved";
    EXPECT_GT(watch.answeredWhileRunning, 0) << "keys typed during the removal were answered only after it";
    EXPECT_EQ(watch.fullWhileFilesLeft, 0) << "the bar was full while the icons' files were still there";
    EXPECT_EQ(storeColumnOnDisk(QStringLiteral("SELECT COUNT(*) FROM PTItem WHERE collection = ") + key[0]),
              QStringList{QStringLiteral("0")});
}

// Select All of hundreds of icons and Delete typed right after it in the grid: the question shows, and once it is
// answered OK every icon is gone from the grid, from the store on disk and from the set's folder; the set stays.
TEST_F(ScenarioTest, SelectAllThenDeleteInTheGridRemovesEveryIcon)
{
    QTemporaryDir source;
    ASSERT_TRUE(writeIcons(source.path(), 600));
    const QString emptied = QStringLiteral("Hundreds");
    importFolder(source.path(), emptied);
    grid()->setFocus();
    ASSERT_TRUE(waitFor([this] { return grid()->hasFocus(); }));
    answerNextModal([](QWidget* alert) { ScenarioTest::clickButton(alert, QStringLiteral("OK")); });
    press(QKeySequence::SelectAll);
    press(QKeySequence(Qt::Key_Delete));
    EXPECT_TRUE(waitFor([this] { return modals.size() == 1; })) << "Delete asked nothing";
    EXPECT_TRUE(waitFor([this] { return gridItemNames().isEmpty(); })) << gridItemNames().size() << " left";
    EXPECT_TRUE(setHoldsOnDisk(emptied, {}));
    EXPECT_EQ(modals.join(QStringLiteral(", ")), QStringLiteral("Are you sure?"));
}

// A library from elsewhere (a copied folder, a shared drive) whose set folder is a link to the user's documents:
// Delete takes the set and the link away, and the documents stay whole on disk.
TEST_F(ScenarioTest, DeletingASetWhoseFolderIsALinkLeavesTheLinkedDocumentsWhole)
{
    const QString linked = QStringLiteral("Linked");
    importFolder(QStringLiteral("shapes"), linked);
    const PTLibraryController* library = PTLibraryController::currentLibrary();
    const QStringList identifier =
        storeColumnOnDisk(QStringLiteral("SELECT identifier FROM PTCollection WHERE name = 'Linked'"));
    ASSERT_EQ(identifier.size(), 1);
    const QString folder =
        library->locationByAppendingPath(PTLibraryController::SetsFolderName + u'/' + identifier[0], false);
    const QDir documents(QDir(QFileInfo(library->path()).path()).filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(documents.mkpath(QStringLiteral("photos")));
    const QStringList own{QStringLiteral("thesis.txt"), QStringLiteral("photos/holiday.jpg")};
    for (const QString& name : own) {
        QFile file(documents.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own");
    }
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(documents.path(), folder));

    clickSourceListRow(linked);
    ASSERT_TRUE(waitFor([this] { return sourceListView()->hasFocus(); }));
    answerNextModal([](QWidget* alert) { ScenarioTest::clickButton(alert, QStringLiteral("OK")); });
    press(QKeySequence::Delete);
    EXPECT_TRUE(waitFor([&] { return !namesOnDisk(QStringLiteral("PTCollection")).contains(linked); }));
    const QString journals = library->locationByAppendingPath(PTRemovalJournal::FolderName, false);
    EXPECT_TRUE(waitFor([&] { return QDir(journals).isEmpty(); }));
    for (const QString& name : own)
        EXPECT_EQ(QFile(documents.filePath(name)).size(), 14) << name.toStdString();
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
}

// A library whose sets folder was moved to another disk, a link left in its place.
class LinkedSetsFolderScenario : public ScenarioTest {
protected:
    void beforeLaunch() override
    {
        const QString library =
            QDir(PTLibraryController::defaultBaseDirectory()).filePath(PTLibraryController::defaultName());
        ASSERT_TRUE(QDir().mkpath(library));
        ASSERT_TRUE(QDir().mkpath(otherDisk()));
        ASSERT_TRUE(QFile::link(otherDisk(), QDir(library).filePath(PTLibraryController::SetsFolderName)));
    }
    static QString otherDisk()
    {
        return QDir::cleanPath(QDir(PTLibraryController::defaultBaseDirectory()).filePath("../Other Disk/Sets"));
    }
};

// Icons, then their set, deleted from such a library: the library no longer holds them, and as their files below
// the link stay, the notice says so and where they are, never that the removal went well.
TEST_F(LinkedSetsFolderScenario, DeletesSayWhichFilesStayedAndWhere)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Elsewhere"));
    const QStringList identifier =
        storeColumnOnDisk(QStringLiteral("SELECT identifier FROM PTCollection WHERE name = 'Elsewhere'"));
    ASSERT_EQ(identifier.size(), 1);
    const QString folder = QFileInfo(QDir(otherDisk()).filePath(identifier[0])).canonicalFilePath();
    ASSERT_EQ(QDir(folder).entryList(QDir::Files).size(), 3) << "the icons are not on the other disk";
    const QStringList circle = storeColumnOnDisk(QStringLiteral("SELECT newFileName FROM PTItem WHERE name = 'Circle'"));
    ASSERT_EQ(circle.size(), 1);
    // The import's own notice, read.
    if (waitFor([] { return shownNotices().contains(QStringLiteral("Icons Imported")); }))
        dismissNotice(QStringLiteral("Icons Imported"));

    clickGridItem(QStringLiteral("Circle"));
    answerNextModal([](QWidget* alert) { ScenarioTest::clickButton(alert, QStringLiteral("OK")); });
    press(QKeySequence::Delete);
    ASSERT_TRUE(waitFor([] { return shownNotices().contains(PTStoredFileMove::KeptTitle); }))
        << "shown: " << shownNotices().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shownNotices().contains(PTStoredFileMove::KeptMessage.arg(QStringLiteral("a file"), folder)))
        << shownNotices().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(shownNotices().contains(QStringLiteral("Items Removed")));
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Elsewhere"), {QStringLiteral("Square"), QStringLiteral("Triangle"),
                                                            QStringLiteral("+ ") + circle[0]}));
    dismissNotice(PTStoredFileMove::KeptTitle);

    // Back in the main window once the removal's sheet has gone and the notice is read, as the desktop hands the
    // keys back.
    ASSERT_TRUE(waitFor([this] { return !pt::SheetHost::attachedSheet(window()); }));
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window(), pt::test::HangMs));
    clickSourceListRow(QStringLiteral("Elsewhere"));
    ASSERT_TRUE(waitFor([this] { return sourceListView()->hasFocus(); }));
    answerNextModal([](QWidget* alert) { ScenarioTest::clickButton(alert, QStringLiteral("OK")); });
    press(QKeySequence::Delete);
    ASSERT_TRUE(waitFor([] { return shownNotices().contains(PTStoredFileMove::KeptTitle); }))
        << "shown: " << shownNotices().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shownNotices().contains(
        PTStoredFileMove::KeptManyMessage.arg(QStringLiteral("2 files and a folder"), folder)))
        << shownNotices().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(shownNotices().contains(QStringLiteral("Items Removed")));
    EXPECT_FALSE(namesOnDisk(QStringLiteral("PTCollection")).contains(QStringLiteral("Elsewhere")));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(ByKeyAndByMenu, DeleteSetScenario, ::testing::Values(Way::Key, Way::Menu),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             return std::string(info.param == Way::Key ? "Key" : "Menu");
                         });

} // namespace

// Deleting a group of 10 or 200 sets holding 50,000 icons (1 KB files) from the main window, as the user does it:
// the group chosen in the sets list with the grid showing its icons (faults, as after a launch) and the inspector
// beside them, then Delete from the sets list, or Select All in the grid and Delete. The question (the real alert)
// is answered OK as it shows. Counters: from Delete on, the time until the question showed ("ask_ms"), the main
// thread's longest stall until then ("ask_stall_ms") and until the end ("longest_stall_ms", its CPU time
// "longest_stall_cpu_ms"); the longest stall of choosing and deleting together
// ("choice_stall_ms": in the grid way Select All's, which a Delete typed right after waits for); in the grid way
// the longest stall of Select All alone and the main thread's CPU time for it ("select_all_stall_ms",
// "select_all_cpu_ms": on a busy machine the stall stretches, the CPU time much less); and `rm -r` of the same
// files in the same run ("rm_r_ms", "ratio" = total / rm -r). The time is until the removal is saved and its files
// are gone. Both removals start with their files written back to the disk (writeBack), as a library's files are.
// Run under dbus-run-session with --benchmark_filter=WindowRemoval. WindowImport imports into the same window, and
// WindowSelectAll answers Select All there.
#include "MainThreadStalls.h"

#include "BenchLibraryItem.h"
#include "BenchRun.h"
#include "DiskWriteBack.h"
#include "PapirusFiles.h"
#include "app/AppStartUp.h"
#include "app/PTAppController.h"
#include "app/PTWindow.h"
#include "browser/controller/PTGridViewController.h"
#include "browser/grid/PTGridView.h"
#include "library/ImportTyping.h"
#include "library/PTLibraryController.h"
#include "library/controllers/PTGroupController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTGroup.h"
#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTRemovalJournal.h"
#include "platform/runtime/Defaults.h"
#include "platform/ui/AnimationTiming.h"
#include "platform/ui/ModalRunner.h"
#include "sidebar/PTSourceListController.h"
#include "sidebar/inspector/PTInspectorSidebar.h"
#include "sidebar/inspector/PTSetSideBarController.h"
#include "transfer/import/PTAddCollectionSheetController.h"
#include "transfer/import/PTAddIconsPresenter.h"
#include "ui/PTPersistedImportOptions.h"
#include "ui/controls/PTSheetTextField.h"
#include "ui/controls/PTToolbarSegmentedControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int ItemCount = 50000;
constexpr int ImportCount = 30000;
// One file in this many of the import is unreadable, so that the import ends with its File Issues sheet.
constexpr int UnreadableEvery = 100;
const QString PapirusTheme = QStringLiteral("/usr/share/icons/Papirus");
// From one key to the next when typed in a row.
constexpr int TypingMs = 100;

// A tiny icon padded to 1 KB, so that the grid's thumbnails have something to draw.
QByteArray iconFile()
{
    QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                   "<rect width=\"16\" height=\"16\"/><!--");
    const QByteArray end("--></svg>\n");
    svg.append(QByteArray(1024 - svg.size() - end.size(), 'x'));
    return svg + end;
}

QTemporaryDir& workFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// From the press of Delete on: the clock, when the question showed (the alert is answered OK as it shows), and
// the main thread's stalls.
struct Asked {
    QElapsedTimer clock;
    qint64 ns = -1;
    double stallMs = -1;
    std::optional<MainThreadStalls> stalls;
};

Asked& asked()
{
    static Asked made;
    return made;
}

void pressDelete(const std::function<void()>& press)
{
    asked().ns = -1;
    asked().stalls.emplace();
    asked().clock.start();
    press();
}

void answerOK(QWidget* alert)
{
    asked().ns = asked().clock.nsecsElapsed();
    asked().stalls->mark();
    asked().stallMs = asked().stalls->longestMs();
    for (QAbstractButton* button : alert->findChildren<QAbstractButton*>()) {
        if (button->text() == QLatin1String("OK")) {
            button->click();
            return;
        }
    }
    QStringList buttons;
    for (QAbstractButton* button : alert->findChildren<QAbstractButton*>())
        buttons << button->text();
    qFatal("the question has no OK button: “%s” (%s)", qPrintable(alert->accessibleName()),
           qPrintable(buttons.join(QStringLiteral(", "))));
}

void runFor(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The application as `pictern` starts it, on a library of its own in the work folder.
PTAppController& app()
{
    static std::shared_ptr<PTAppDelegate> delegate = [] {
        pt::AnimationTiming::setScale(0);
        // Made before the launch: a launch asks what to do when the library the settings name is missing.
        const QString library = workFolder().filePath("Bench.ptlibrary");
        pt::Defaults::standard().set(PTLibraryController::PathKey, library);
        AppStartUp::registerAll();
        PTLibraryController::setCurrentLibrary(PTLibraryController::initWithCreatingLibraryAtPath(library));
        auto made = AppStartUp::installDelegate();
        if (!AppStartUp::finishLaunching(*made, false, false, false))
            qFatal("the application did not start");
        QWidget* window = made->applicationController()->window();
        window->resize(1400, 900);
        window->show();
        pt::ModalRunner::setHook(answerOK);
        // The window's first paint belongs to the launch, not to the first benchmark measured after it.
        const QDeadlineTimer shown(60000);
        while (!window->windowHandle()->isExposed() && !shown.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        runFor(1000);
        // Ended with the application still standing: a window destroyed among the statics would use what has gone.
        benchTearDowns().push_back([] {
            pt::ModalRunner::setHook({});
            AppStartUp::tearDown(*delegate);
            delegate.reset();
        });
        return made;
    }();
    return *delegate->applicationController();
}

// A folder of ImportCount papirus SVGs (the theme installed), every UnreadableEvery-th of them not an SVG at all;
// written once.
QString importSource()
{
    const QDir folder(workFolder().filePath(QStringLiteral("Incoming")));
    if (folder.exists())
        return folder.path();
    folder.mkpath(QStringLiteral("."));
    const std::vector<QByteArray>& files = papirusFiles();
    for (int n = 0; n < ImportCount; ++n) {
        QFile file(folder.filePath(QStringLiteral("icon-%1.svg").arg(n)));
        file.open(QIODevice::WriteOnly);
        file.write(n % UnreadableEvery == 0 ? QByteArray("not an icon") : files[size_t(n) % files.size()]);
    }
    return folder.path();
}

// The add-icons sheet shown and not yet confirmed; null while there is none.
QWidget* addIconsSheet()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->accessibleName() == PTAddCollectionSheetController::Title)
            return window;
    return nullptr;
}

// The File Issues sheet closed as it shows.
void closeFileIssues(QWidget* sheet)
{
    for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>()) {
        if (button->text() == QLatin1String("Close")) {
            button->click();
            return;
        }
    }
    qFatal("a modal window with no Close button: %s", qPrintable(sheet->accessibleName()));
}

// From Select All to the Delete typed after it, in the grid's way: the longest stall and the main thread's CPU time.
struct SelectAll {
    double stallMs = -1;
    double cpuMs = -1;
};

SelectAll& selectAllFigures()
{
    static SelectAll measured;
    return measured;
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Doomed {
    PTGroup* group = nullptr;
    QStringList folders;
};

// The group of sets with their files, saved, chosen in the sets list with its icons in the grid.
Doomed makeGroup(int setCount)
{
    app();
    Doomed doomed;
    doomed.group = PTGroupController::sharedController().createGroupWithName(QStringLiteral("Doomed"), nullptr);
    const std::vector<QByteArray> files{iconFile()};
    pt::store::ObjectContext& context = *PTMainManagedObjectContext();
    for (int s = 0; s < setCount; ++s) {
        PTCollection* set = PTCollection::insert(context);
        set->setName(QStringLiteral("Set %1").arg(s));
        set->setGroup(doomed.group);
        doomed.folders << set->formattedDirectory();
        for (int n = s; n < ItemCount; n += setCount)
            makeBenchItem(set, n, files);
    }
    PTSaveManagedObjectContext();
    runFor(500);
    writeBack(workFolder().path());
    // As after a launch: the grid holds the items as faults, loading them as it reads them.
    for (pt::store::ManagedObject* object : context.registeredObjects())
        if (PTItem::from(object))
            context.refresh(object, false);
    PTSourceListController* list = PTSourceListController::sharedController();
    list->reloadData();
    list->selectItems({doomed.group}, false);
    list->forceSelectionPropagationWithBlock([] {});
    list->view()->setFocus();
    runFor(1000);
    return doomed;
}

bool gone(const Doomed& doomed)
{
    // The grid's way leaves the sets, emptied; the sets list's takes their folders too.
    for (const QString& folder : doomed.folders) {
        if (QFileInfo::exists(folder) && !QDir(folder).isEmpty())
            return false;
    }
    const QString journals =
        PTLibraryController::currentLibrary()->locationByAppendingPath(PTRemovalJournal::FolderName, false);
    return !PTMainManagedObjectContext()->hasChanges() && QDir(journals).isEmpty();
}

// `rm -r` of as many folders holding the same files; answers its milliseconds.
double rmR(int setCount)
{
    const QDir root(workFolder().filePath("rm-r"));
    const QByteArray content = iconFile();
    for (int s = 0; s < setCount; ++s) {
        root.mkpath(QString::number(s));
        for (int n = s; n < ItemCount; n += setCount) {
            QFile file(root.filePath(QStringLiteral("%1/icon-%2.svg").arg(s).arg(n)));
            file.open(QIODevice::WriteOnly);
            file.write(content);
        }
    }
    writeBack(root.path());
    QElapsedTimer clock;
    clock.start();
    if (QProcess::execute("rm", {"-r", root.path()}) != 0)
        qFatal("rm -r failed");
    return clock.nsecsElapsed() / 1e6;
}

// Prepares (the user's choice before Delete, given time to settle), then times the removal: the total from the
// start of `remove` (which presses Delete through pressDelete, perhaps after choosing), the question and the
// stalls from Delete on, and the longest stall of all of `remove` ("choice_stall_ms": what choosing cost).
void removeFromWindow(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& remove)
{
    double stall = 0;
    double stallCpu = 0;
    double choiceStall = 0;
    double ask = 0;
    double askStall = 0;
    double total = 0;
    for (auto _ : state) {
        const Doomed doomed = makeGroup(int(state.range(0)));
        if (prepare) {
            prepare();
            runFor(1000);
        }
        QElapsedTimer clock;
        clock.start();
        {
            MainThreadStalls stalls;
            remove();
            const QDeadlineTimer deadline(600000);
            while (!gone(doomed) && !deadline.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
                QThread::msleep(1);
            }
            stalls.mark();
            asked().stalls->mark();
            choiceStall = stalls.longestMs();
            stall = asked().stalls->longestMs();
            stallCpu = asked().stalls->longestCpuMs();
            asked().stalls.reset();
        }
        total = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(total / 1e3);
        ask = asked().ns / 1e6;
        askStall = asked().stallMs;
        if (!gone(doomed))
            state.SkipWithError("the removal left something behind");
        // The progress sheet leaves a second after the end.
        runFor(1500);
    }
    const double rm = rmR(int(state.range(0)));
    state.counters["ask_ms"] = ask;
    state.counters["ask_stall_ms"] = askStall;
    state.counters["longest_stall_ms"] = stall;
    state.counters["longest_stall_cpu_ms"] = stallCpu;
    state.counters["choice_stall_ms"] = choiceStall;
    if (selectAllFigures().stallMs >= 0) {
        state.counters["select_all_stall_ms"] = selectAllFigures().stallMs;
        state.counters["select_all_cpu_ms"] = selectAllFigures().cpuMs;
    }
    state.counters["rm_r_ms"] = rm;
    state.counters["ratio"] = total / rm;
    state.SetItemsProcessed(state.iterations() * ItemCount);
}

// Delete from the sets list with the group chosen there.
void WindowRemovalGroupFromSetsList(benchmark::State& state)
{
    removeFromWindow(state, {}, [] {
        pressDelete([] { PTSourceListController::sharedController()->perform(PTSourceListController::DeleteCommand); });
    });
}
BENCHMARK(WindowRemovalGroupFromSetsList)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Select All in the grid and Delete typed right after; "choice_stall_ms" is the window's answer to Select All.
void WindowRemovalGridSelection(benchmark::State& state)
{
    removeFromWindow(
        state,
        {},
        [] {
            // Select All, and Delete typed right after it: the question waits for nothing the selection started.
            PTGridView* grid = app().gridViewController()->view();
            grid->setFocus();
            MainThreadStalls selecting;
            const double cpu = threadCpuMs();
            grid->selectAll();
            QElapsedTimer typing;
            typing.start();
            while (typing.elapsed() < TypingMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            selecting.mark();
            selectAllFigures() = {selecting.longestMs(), threadCpuMs() - cpu};
            pressDelete([grid] { grid->perform(PTGridView::DeleteCommand); });
        });
}
BENCHMARK(WindowRemovalGridSelection)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The inspector's pane of the sets the sets list chose.
PTSetSideBarController* setPane()
{
    const auto inspector = std::dynamic_pointer_cast<PTInspectorSidebar>(PTInspectorColumn::installed());
    PTSideBarController* controller = inspector ? inspector->controller() : nullptr;
    return controller ? qobject_cast<PTSetSideBarController*>(controller->viewControllers().value(0)) : nullptr;
}

// What the window is asked to import in WindowImport.
enum class Import { NewSet, ShownSet, Theme };

// Importing as a dropped folder does: the add-icons sheet presented with the folder and confirmed, and everything
// the window does while the import runs and in answer to its end (the sets list and the grid reloading, the
// progress sheet, the notice, the File Issues sheet, closed as it shows) until the sheets have gone and 3 s more
// have passed. ImportCount papirus SVGs, one in a hundred of them unreadable, into a new set (0) or into a set of
// ItemCount icons that the grid shows and the inspector beside it, chosen in the sheet (1); or the installed
// papirus theme whole, its folders made into groups and sets (2). "max_stall_ms" is the main thread's longest
// stall from the sheet's presentation on, "max_stall_cpu_ms" its CPU time in its busiest stall; the time is from
// the confirmation until the sheet hands back its target. What came in stays (run before WindowSelectAll).
void WindowImport(benchmark::State& state)
{
    const auto shape = Import(state.range(0));
    state.SetLabel(shape == Import::NewSet     ? "into a new set"
                   : shape == Import::ShownSet ? "into a set of 50,000 the grid shows"
                                               : "the papirus theme, folders as groups and sets");
    if (papirusFiles().empty()) {
        state.SkipWithError("papirus-icon-theme is not installed");
        return;
    }
    double longest = 0;
    double longestCpu = 0;
    const QString folder = shape == Import::Theme ? PapirusTheme : importSource();
    for (auto _ : state) {
        app();
        PTCollection* shown = nullptr;
        if (shape == Import::ShownSet) {
            const auto sets = PTGroupController::sharedController().objectsForGroup(makeGroup(1).group);
            shown = sets.isEmpty() ? nullptr : PTCollection::from(sets.first());
            // The inspector follows the set's folder as the icons come in.
            PTSetSideBarController* pane = setPane();
            if (!shown || !pane || !pane->collections().contains(shown) || !pane->sizeField()->isVisible())
                qFatal("the inspector does not show the set imported into");
        }
        const qsizetype before = shown ? shown->items().size() : 0;
        if (shape == Import::Theme)
            PTPersistedImportOptions::pushPersistedImportOptions(PTDefaultImportOptions() | PTImportOption::DescendIntoFolders
                                                                 | PTImportOption::FoldersBecomeGroupsAndSets);
        pt::ModalRunner::setHook(closeFileIssues);
        MainThreadStalls stalls;
        pt::store::ManagedObject* target = nullptr;
        bool finished = false;
        PTAddIconsPresenter::installed()->presentImport(
            {QUrl::fromLocalFile(folder)}, shown, QString(), [&](pt::store::ManagedObject* made) {
                target = made;
                finished = true;
            });
        QWidget* sheet = nullptr;
        const QDeadlineTimer shownSheet(60000);
        while (!(sheet = addIconsSheet()) && !shownSheet.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!sheet)
            qFatal("no add-icons sheet");
        runFor(1000);
        const QString confirmation =
            shown ? PTAddCollectionSheetController::ImportToExisting : PTAddCollectionSheetController::ImportToNew;
        PTToolbarSegmentedControl* add = nullptr;
        for (auto* control : sheet->findChildren<PTToolbarSegmentedControl*>())
            if (control->accessibleName() == confirmation)
                add = control;
        if (!add)
            qFatal("the add-icons sheet has no %s button", qPrintable(confirmation));
        if (!shown)
            sheet->findChild<PTSheetTextField*>()->setText(QStringLiteral("Imported"));
        QElapsedTimer clock;
        clock.start();
        add->performClick(0);
        const QDeadlineTimer deadline(600000);
        while (!(finished && QGuiApplication::modalWindow() == nullptr) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (deadline.hasExpired()) {
            state.SkipWithError("the import did not end within 10 minutes");
            break;
        }
        runFor(3000);
        stalls.mark();
        longest = stalls.longestMs();
        longestCpu = stalls.longestCpuMs();
        pt::ModalRunner::setHook(answerOK);
        if (shape == Import::Theme) {
            PTPersistedImportOptions::popPersistedImportOptions();
            PTGroup* group = PTGroup::from(target);
            if (!group || PTGroupController::sharedController().objectsForGroup(group).isEmpty())
                state.SkipWithError("the theme made no sets");
        } else if (PTCollection* set = PTCollection::from(target);
                   !set || set->items().size() != before + ImportCount - ImportCount / UnreadableEvery) {
            state.SkipWithError("the set does not hold every readable icon");
        }
    }
    state.counters["max_stall_ms"] = longest;
    state.counters["max_stall_cpu_ms"] = longestCpu;
}
BENCHMARK(WindowImport)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Select All from the Edit menu with the grid focused and one icon chosen before (as a user clicks one first), and
// nothing after it: everything the window does in answer (the grid, the inspector fed the selection, the menus'
// validation) over the following seconds, until it settles.
// "longest_stall_ms" is the main thread's longest stall over the 3 s after Select All, "longest_stall_cpu_ms" its
// CPU time in its busiest stall. The group stays (run last).
void WindowSelectAll(benchmark::State& state)
{
    double longest = 0;
    double longestCpu = 0;
    for (auto _ : state) {
        makeGroup(int(state.range(0)));
        PTGridView* grid = app().gridViewController()->view();
        grid->setFocus();
        grid->selectIndexPaths({grid->geometry().indexPathForIndex(0)});
        runFor(1500);
        QAction* selectAll = nullptr;
        for (QAction* action : app().window()->findChildren<QAction*>())
            if (action->text() == QLatin1String("Select All"))
                selectAll = action;
        if (!selectAll)
            qFatal("no Select All in the menus");
        QElapsedTimer clock;
        clock.start();
        MainThreadStalls stalls;
        selectAll->trigger();
        runFor(3000);
        stalls.mark();
        longest = stalls.longestMs();
        longestCpu = stalls.longestCpuMs();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (grid->selection().count() != ItemCount)
            state.SkipWithError("not every icon was selected");
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["longest_stall_cpu_ms"] = longestCpu;
}
BENCHMARK(WindowSelectAll)->Arg(10)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

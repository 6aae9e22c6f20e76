// Pictern's entry point: one instance per session, the registries and seams, then the launch from the event loop.
#include "app/AppStartUp.h"
#include "app/PTAppController.h"
#include "app/PTAppDelegate.h"
#include "app/PTBuildInfo.h"
#include "app/PTGridColumn.h"
#include "app/PTOpenedItemsCoalescer.h"
#include "app/PTSingleInstance.h"
#include "app/issues/IssueReporter.h"
#include "app/scripting/PTScriptingAdaptor.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/ProcessEnd.h"
#include "platform/ui/MapRequestRenewal.h"
#include "ui/PTApplicationIcon.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <ctime>
#include <memory>

namespace {

// Set by the start-up benchmark: report the grid's first paint ("first-paint") and its first paint showing the
// library ("content-paint") on stdout, then quit; set to "stay", report them and go on; set to "turns", go on and
// report the main thread's busiest turn too. Both "turns" and the quit after the paint report as the process ends
// "quit-turn CPU-MS WALL-MS": the main thread's time from the reporter's last tick, or from the paint, through the
// quit to the end of main().
const char* const ReportFirstPaintVariable = "PICTERN_REPORT_FIRST_PAINT";
// Set by the test of the quit: as the event loop ends, leaves a task on the main queue that holds a window once shown,
// as a sheet's last update may, for the process to end all the same.
const char* const LeaveWindowTaskAtQuitVariable = "PICTERN_LEAVE_WINDOW_TASK_AT_QUIT";

qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The main thread's CPU time and the clock at the last tick of the turn reporter.
struct TurnStart {
    qint64 cpu = threadCpuNs();
    QElapsedTimer wall;
};

// At each new maximum, "busiest-turn CPU-MS WALL-MS" on stdout: the most CPU time the main thread spent between two
// ticks of a timer that asks for one every millisecond, and how long that stretch lasted.
void reportBusiestTurns(QTimer& ticks, TurnStart& last)
{
    ticks.setInterval(1);
    last.wall.start();
    QObject::connect(&ticks, &QTimer::timeout, [&last, busiest = qint64(0)]() mutable {
        const qint64 nowCpu = threadCpuNs();
        const qint64 stretch = last.wall.restart();
        if (nowCpu - last.cpu > busiest) {
            busiest = nowCpu - last.cpu;
            QTextStream(stdout) << "busiest-turn " << double(busiest) / 1e6 << ' ' << stretch << Qt::endl;
        }
        last.cpu = nowCpu;
    });
    ticks.start();
}

} // namespace

int main(int argc, char** argv)
{
    // First of all, so that a crash while starting up leaves a report too.
    pt::IssueReporter::install(pt::IssueReporter::reportsFolder(),
                               {PTBuildInfo::version(), PTBuildInfo::buildNumber()});
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pictern"));
    QApplication::setApplicationVersion(PTBuildInfo::version());
    QGuiApplication::setDesktopFileName(QStringLiteral("com.pictern.Pictern"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Qt sets the C locale from the environment; numbers must never follow it.
    std::setlocale(LC_NUMERIC, "C");
    // Before the first window: a window manager starting beside Pictern at login may hold its map request.
    pt::MapRequestRenewal::install();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Pictern icon library"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption switchLibrary(QStringLiteral("switch-library"),
                                           QStringLiteral("Offer to open another library before starting."));
    const QCommandLineOption whatsNew(QStringLiteral("whats-new"), QStringLiteral("Show what is new in this version."));
    parser.addOption(switchLibrary);
    parser.addOption(whatsNew);
    parser.addPositionalArgument(QStringLiteral("items"), QStringLiteral("Files or pictern: URLs to open."), QStringLiteral("[items...]"));
    parser.process(app);
    const QStringList items = parser.positionalArguments();
    const QString workingDirectory = QDir::currentPath();

    PTSingleInstance instance(QDBusConnection::sessionBus());
    // Scripts are served beside org.freedesktop.Application, and answer "not ready" until the launch is done.
    auto* scripting = new PTScriptingAdaptor(&instance, QDBusConnection::sessionBus());
    if (!instance.registerPrimary() && QDBusConnection::sessionBus().isConnected() &&
        PTSingleInstance::forward(QDBusConnection::sessionBus(), items, workingDirectory,
                                  PTSingleInstance::launchActivationToken())) {
        return 0;
    }

    AppStartUp::registerAll();

    const std::shared_ptr<PTAppDelegate> delegate = AppStartUp::installDelegate();
    delegate->watchTerminationSignals();
    QObject::connect(&app, &QGuiApplication::commitDataRequest, delegate.get(), [&delegate] { delegate->terminate(); });
    AppStartUp::serveLaterLaunches(*delegate, instance);

    // Option held at launch asks for another library, Shift for what is new; only X11 tells us what is held.
    const Qt::KeyboardModifiers heldAtLaunch = QGuiApplication::queryKeyboardModifiers();
    const bool offerSwitch = parser.isSet(switchLibrary) || heldAtLaunch.testFlag(Qt::AltModifier);
    const bool showWhatsNew = parser.isSet(whatsNew) || heldAtLaunch.testFlag(Qt::ShiftModifier);
    const bool reportFirstPaint = qEnvironmentVariableIsSet(ReportFirstPaintVariable);
    const bool reportTurns = qgetenv(ReportFirstPaintVariable) == "turns";
    const bool quitAfterPaint = reportFirstPaint && qgetenv(ReportFirstPaintVariable) != "stay" && !reportTurns;
    QTimer turnTicks;
    TurnStart lastTick;
    if (reportTurns)
        reportBusiestTurns(turnTicks, lastTick);
    QTimer::singleShot(0, delegate.get(), [&] {
        if (!AppStartUp::finishLaunching(*delegate, offerSwitch, showWhatsNew, !quitAfterPaint)) {
            QCoreApplication::exit(1);
            return;
        }
        scripting->setReady(true);
        PTAppController* controller = delegate->applicationController();
        if (reportFirstPaint && controller) {
            QObject::connect(controller->gridColumn(), &PTGridColumn::firstPaint, delegate.get(),
                             [] { QTextStream(stdout) << "first-paint" << Qt::endl; });
            QObject::connect(controller->gridColumn(), &PTGridColumn::contentPaint, delegate.get(),
                             [&delegate, &lastTick, quitAfterPaint] {
                QTextStream(stdout) << "content-paint" << Qt::endl;
                if (!quitAfterPaint)
                    return;
                lastTick = TurnStart();
                lastTick.wall.start();
                delegate->forceNextAvailableTermination(true);
                delegate->terminate();
            });
        }
        // Drawn after the window is up: the first paint does not wait for the icon.
        QTimer::singleShot(0, [] { QApplication::setWindowIcon(PTApplicationIcon::icon()); });
        // Files named at launch wait for the main window, as later ones do.
        delegate->openedItems().openArguments(items, workingDirectory);
    });
    if (qEnvironmentVariableIsSet(LeaveWindowTaskAtQuitVariable)) {
        // Emitted once the loop has ended: nothing runs the task any more.
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
            auto window = std::make_shared<QWidget>();
            window->show();
            window->hide();
            pt::DispatchQueue::main().async([window] { window->show(); });
        });
    }
    const int code = QApplication::exec();
    AppStartUp::tearDown(*delegate);
    // With the windows gone: what the workers still do (a cancelled download's folder going) ends first.
    pt::ProcessEnd::finish();
    AppStartUp::closeLibrary();
    if (reportTurns || quitAfterPaint)
        QTextStream(stdout) << "quit-turn " << double(threadCpuNs() - lastTick.cpu) / 1e6 << ' '
                            << lastTick.wall.elapsed() << Qt::endl;
    return code;
}

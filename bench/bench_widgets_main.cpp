// The main of the widget benchmarks: an offscreen QApplication in the Fusion style with the interface kit
// registered, the manual appearance preference, and settings and a state folder of its own so that a run never
// touches the user's.
#include "platform/runtime/Defaults.h"
#include "platform/runtime/ProcessEnd.h"
#include "ui/PTInterfaceKit.h"
#include "ui/theme/PTThemeController.h"

#include <QApplication>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTemporaryDir>

#include "BenchRun.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QTemporaryDir settingsDir;
    pt::Defaults::useStorageFile(settingsDir.filePath(QStringLiteral("Pictern.ini")));
    // Crash reports and library locks too: a report another Pictern left in the user's state folder would be offered
    // at the window benchmarks' start, and its question taken for one of theirs. Static, so that it outlives a lock
    // still held by the statics the application leaves, which go after it was made.
    static QTemporaryDir stateDir;
    qputenv("XDG_STATE_HOME", stateDir.path().toLocal8Bit());
    PTInterfaceKit::registerAll();
    pt::Defaults::standard().set(PTThemeController::AppearancePreferenceKey, int(PTAppearancePreferenceManual));
    const int result = runBenchmarks(argc, argv);
    // What the benchmarks left on the queues ends while the application stands, as at Pictern's end.
    pt::ProcessEnd::finish();
    return result;
}

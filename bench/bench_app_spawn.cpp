// From spawning the process to its first painted grid: pictern on its library against a bare Qt window with
// three columns, alternating in each iteration so that both see the same machine load. And from spawning it until
// it is idle (all start-up work done, on every thread). Three libraries: an empty one, and ones whose first shown
// set holds 100,000 and 300,000 items, each with a description and tags.
#include "BenchStoreHost.h"

#include "library/PTLibraryController.h"
#include "library/controllers/PTCollectionController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"
#include "library/store/PTStoreStack.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// A home of its own: settings, data (the library) and runtime folders.
struct Profile {
    QTemporaryDir home;
    QString data() const { return home.filePath(QStringLiteral("data")); }
    // Reporting the first paint makes pictern quit after it.
    QProcessEnvironment environment(bool reportFirstPaint = true) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (reportFirstPaint)
            environment.insert(QStringLiteral("PICTERN_REPORT_FIRST_PAINT"), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        // No session bus: every spawn is the first instance.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        return environment;
    }
};

// Puts `count` items into the set the main window shows first (Miscellaneous).
void fillLibrary(const Profile& profile, int count)
{
    QDir(profile.home.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(profile.home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = profile.data() + QStringLiteral("/Pictern/") + PTLibraryController::defaultName();
    auto library = PTLibraryController::initWithCreatingLibraryAtPath(path);
    library->synchronizeMeta();
    if (count == 0)
        return;
    PTStoreStack::setHost(std::make_shared<BenchStoreHost>(library->persistantStoreCoordinatorPath()));
    // It may remember the sets of the library filled before.
    PTCollectionController::sharedController().purge();
    pt::store::ObjectContext* context = PTMainManagedObjectContext();
    PTCollection* misc = PTCollectionController::sharedController().miscCollection();
    for (int n = 0; n < count; ++n) {
        PTItem* item = PTItem::insert(*context);
        item->setName(QStringLiteral("Icon %1").arg(n));
        item->setTagsString(QStringLiteral("line,tag%1").arg(n % 50));
        item->setInformativeText(QStringLiteral("Drawn at studio%1 for the line pack").arg(n % 97));
        item->setCollection(misc);
    }
    bool saved = false;
    PTSaveManagedObjectContextWithCompletion([&saved](const pt::Error&) { saved = true; });
    while (!saved)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    (void)PTStoreStack::shared()->closeStore();
}

// Milliseconds from start to the "first-paint" line; negative when it never came.
double spawnToFirstPaint(const QString& program, const Profile& profile)
{
    QProcess process;
    process.setProcessEnvironment(profile.environment());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    double at = -1;
    while (process.waitForReadyRead(30000)) {
        if (process.readAllStandardOutput().contains("first-paint")) {
            at = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.waitForFinished(30000);
    return at;
}

// The profile whose library holds this many items, seeded by a first launch.
const Profile& profileWithItems(int items)
{
    static std::map<int, std::unique_ptr<Profile>> profiles;
    std::unique_ptr<Profile>& profile = profiles[items];
    if (!profile) {
        profile = std::make_unique<Profile>();
        fillLibrary(*profile, items);
        // The first launch seeds licences and settings; measure the ones after it.
        spawnToFirstPaint(QStringLiteral(PICTERN_APP_BINARY), *profile);
    }
    return *profile;
}

// CPU time of all the process's threads so far, in nanoseconds.
qint64 cpuNanoseconds(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(pid);
    qint64 total = 0;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + task + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

// Milliseconds from start to the end of the last 10 ms in which pictern used more than a tenth of a core, once it
// has stayed below that for half a second; negative when it never settled within 30 s. `cpuMs` is the CPU time
// pictern used until then, on all its threads: a busy machine stretches it less than the clock.
double millisecondsToIdle(const Profile& profile, double& cpuMs)
{
    constexpr qint64 PollMs = 10, QuietMs = 500;
    QProcess process;
    process.setProcessEnvironment(profile.environment(false));
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(PICTERN_APP_BINARY), {});
    if (!process.waitForStarted())
        return -1;
    qint64 lastBusy = 0, cpu = 0;
    double at = -1;
    while (clock.elapsed() < 30000 && process.state() == QProcess::Running) {
        process.waitForFinished(int(PollMs));
        // Less when a thread has ended since: not busy.
        const qint64 now = cpuNanoseconds(process.processId());
        if (now - cpu > PollMs * 1000000 / 10) {
            lastBusy = clock.elapsed();
            cpuMs = double(now) / 1e6;
        }
        cpu = now;
        if (clock.elapsed() - lastBusy >= QuietMs) {
            at = double(lastBusy);
            break;
        }
    }
    process.terminate();
    if (!process.waitForFinished(30000))
        process.kill();
    return at;
}

void spawnAgainstBaseline(benchmark::State& state)
{
    const Profile& profile = profileWithItems(int(state.range(0)));
    double pictern = 0, baseline = 0;
    for (auto _ : state) {
        const double ours = spawnToFirstPaint(QStringLiteral(PICTERN_APP_BINARY), profile);
        const double theirs = spawnToFirstPaint(QStringLiteral(APP_SPAWN_BASELINE), profile);
        if (ours < 0 || theirs < 0) {
            state.SkipWithError("a process never painted");
            return;
        }
        pictern += ours;
        baseline += theirs;
        state.SetIterationTime(ours / 1000);
    }
    const double n = double(state.iterations());
    state.counters["pictern_ms"] = pictern / n;
    state.counters["baseline_ms"] = baseline / n;
    state.counters["ratio"] = pictern / baseline;
}

BENCHMARK(spawnAgainstBaseline)->Arg(0)->Arg(100000)->Arg(300000)->Iterations(10)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void spawnToIdle(benchmark::State& state)
{
    const Profile& profile = profileWithItems(int(state.range(0)));
    double cpu = 0;
    for (auto _ : state) {
        double cpuMs = 0;
        const double idle = millisecondsToIdle(profile, cpuMs);
        if (idle < 0) {
            state.SkipWithError("pictern never became idle");
            return;
        }
        cpu += cpuMs;
        state.SetIterationTime(idle / 1000);
    }
    state.counters["pictern_cpu_ms"] = cpu / double(state.iterations());
}
BENCHMARK(spawnToIdle)->Arg(0)->Arg(100000)->Arg(300000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

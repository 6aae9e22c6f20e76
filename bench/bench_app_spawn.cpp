// From spawning the process to its first painted grid: pictern on its library against a bare Qt window with
// three columns, alternating in each iteration so that both see the same machine load; and on to the grid's first
// paint showing the library ("content"). And from spawning it until it is idle: all start-up work done on every
// thread, the grid's 0.52 s load-in animation counting for as long as its frames keep pictern above a tenth of a
// core. And the main thread's busiest turn over the start-up: the most CPU time it spent without its event loop
// turning, until 5 s after the grid showed the library. And the quit of a library's first launch and of the launch
// after it. Three libraries: an empty one, and ones whose first shown set holds 100,000 and 300,000 items, each
// with a description and tags.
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

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

namespace {

// A home of its own: settings, data (the library) and runtime folders.
struct Profile {
    QTemporaryDir home;
    QString data() const { return home.filePath(QStringLiteral("data")); }
    // Pictern reports its paints; it quits after the content paint unless asked to stay ("stay"), or to stay and
    // report its busiest turns ("turns").
    QProcessEnvironment environment(const QString& report = QStringLiteral("1")) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("PICTERN_REPORT_FIRST_PAINT"), report);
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

struct Paints {
    double first = -1;
    double content = -1;
};

// Milliseconds from start to the "first-paint" and "content-paint" lines; negative for a line that never came.
// The baseline prints only the first.
Paints spawnToPaints(const QString& program, const Profile& profile)
{
    QProcess process;
    process.setProcessEnvironment(profile.environment());
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    Paints paints;
    QByteArray out;
    while (paints.content < 0 && process.waitForReadyRead(30000)) {
        out += process.readAllStandardOutput();
        const double now = double(clock.nsecsElapsed()) / 1e6;
        if (paints.first < 0 && out.contains("first-paint"))
            paints.first = now;
        if (out.contains("content-paint"))
            paints.content = now;
    }
    process.waitForFinished(30000);
    return paints;
}

double millisecondsToIdle(const Profile& profile, double& cpuMs, double& contentMs);

// The profile whose library holds this many items, seeded by two launches: one that only paints (it seeds
// licences and settings) and one that runs as a user's first does, showing the welcome windows, which later
// launches no longer show. Measured are the ones after them.
const Profile& profileWithItems(int items)
{
    static std::map<int, std::unique_ptr<Profile>> profiles;
    std::unique_ptr<Profile>& profile = profiles[items];
    if (!profile) {
        profile = std::make_unique<Profile>();
        fillLibrary(*profile, items);
        spawnToPaints(QStringLiteral(PICTERN_APP_BINARY), *profile);
        double cpuMs = 0, contentMs = 0;
        millisecondsToIdle(*profile, cpuMs, contentMs);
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
// pictern used until then, on all its threads: a busy machine stretches it less than the clock. `contentMs` is
// when the grid first showed the library; negative when it never did (a window in front of it, say).
double millisecondsToIdle(const Profile& profile, double& cpuMs, double& contentMs)
{
    constexpr qint64 PollMs = 10, QuietMs = 500;
    QProcess process;
    process.setProcessEnvironment(profile.environment(QStringLiteral("stay")));
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(PICTERN_APP_BINARY), {});
    if (!process.waitForStarted())
        return -1;
    qint64 lastBusy = 0, cpu = 0;
    double at = -1;
    contentMs = -1;
    while (clock.elapsed() < 30000 && process.state() == QProcess::Running) {
        process.waitForFinished(int(PollMs));
        if (contentMs < 0 && process.readAllStandardOutput().contains("content-paint"))
            contentMs = double(clock.elapsed());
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
    double content = 0;
    for (auto _ : state) {
        const Paints ours = spawnToPaints(QStringLiteral(PICTERN_APP_BINARY), profile);
        const double theirs = spawnToPaints(QStringLiteral(APP_SPAWN_BASELINE), profile).first;
        if (ours.first < 0 || ours.content < 0 || theirs < 0) {
            state.SkipWithError("a process never painted");
            return;
        }
        pictern += ours.first;
        content += ours.content;
        baseline += theirs;
        state.SetIterationTime(ours.first / 1000);
    }
    const double n = double(state.iterations());
    state.counters["pictern_ms"] = pictern / n;
    state.counters["content_ms"] = content / n;
    state.counters["baseline_ms"] = baseline / n;
    state.counters["ratio"] = pictern / baseline;
}

BENCHMARK(spawnAgainstBaseline)->Arg(0)->Arg(100000)->Arg(300000)->Iterations(10)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void spawnToIdle(benchmark::State& state)
{
    const Profile& profile = profileWithItems(int(state.range(0)));
    double cpu = 0, content = 0;
    for (auto _ : state) {
        double cpuMs = 0, contentMs = 0;
        const double idle = millisecondsToIdle(profile, cpuMs, contentMs);
        if (idle < 0 || contentMs < 0) {
            state.SkipWithError(idle < 0 ? "pictern never became idle" : "pictern never showed the library");
            return;
        }
        cpu += cpuMs;
        content += contentMs;
        state.SetIterationTime(idle / 1000);
    }
    state.counters["pictern_cpu_ms"] = cpu / double(state.iterations());
    state.counters["content_ms"] = content / double(state.iterations());
}
BENCHMARK(spawnToIdle)->Arg(0)->Arg(100000)->Arg(300000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The main thread's busiest turn from spawning until 5 s after the content paint, in CPU milliseconds
// ("busiest_turn_cpu_ms") and how long it lasted ("busiest_turn_ms"); the iteration time is the content paint's.
void spawnBusiestTurn(benchmark::State& state)
{
    const Profile& profile = profileWithItems(int(state.range(0)));
    double cpu = 0, wall = 0, content = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(profile.environment(QStringLiteral("turns")));
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(PICTERN_APP_BINARY), {});
        double contentMs = -1;
        double busiestCpu = 0, busiestWall = 0;
        QByteArray out;
        while (process.state() != QProcess::NotRunning && (contentMs < 0 || clock.elapsed() < contentMs + 5000)
               && clock.elapsed() < 60000) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
            qsizetype end = 0;
            while ((end = out.indexOf('\n')) >= 0) {
                const QList<QByteArray> words = out.left(end).split(' ');
                out.remove(0, end + 1);
                if (words.value(0) == "content-paint" && contentMs < 0)
                    contentMs = double(clock.elapsed());
                if (words.value(0) == "busiest-turn" && words.size() == 3) {
                    busiestCpu = words[1].toDouble();
                    busiestWall = words[2].toDouble();
                }
            }
        }
        process.terminate();
        if (!process.waitForFinished(30000))
            process.kill();
        if (contentMs < 0) {
            state.SkipWithError("pictern never showed the library");
            return;
        }
        cpu = std::max(cpu, busiestCpu);
        wall = std::max(wall, busiestWall);
        content += contentMs;
        state.SetIterationTime(contentMs / 1000);
    }
    state.counters["busiest_turn_cpu_ms"] = cpu;
    state.counters["busiest_turn_ms"] = wall;
    state.counters["content_ms"] = content / double(state.iterations());
}
BENCHMARK(spawnBusiestTurn)->Arg(0)->Arg(100000)->Arg(300000)->Iterations(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A profile whose library holds this many items and was never launched.
const Profile& unlaunchedProfile(int items)
{
    static std::map<int, std::unique_ptr<Profile>> profiles;
    std::unique_ptr<Profile>& profile = profiles[items];
    if (!profile) {
        profile = std::make_unique<Profile>();
        fillLibrary(*profile, items);
    }
    return *profile;
}

struct Quit {
    double cpuMs = -1;
    double wallMs = -1;
    double toEndMs = -1;
};

// Launches pictern on the profile, which quits once the grid has shown the library: its "quit-turn" report and the
// milliseconds from the content paint to the process's end; negative when it never reported.
Quit launchAndQuit(const Profile& profile)
{
    QProcess process;
    process.setProcessEnvironment(profile.environment());
    process.start(QStringLiteral(PICTERN_APP_BINARY), {});
    QElapsedTimer sincePaint;
    QByteArray out;
    Quit quit;
    while (process.waitForReadyRead(30000) || process.bytesAvailable() > 0) {
        out += process.readAllStandardOutput();
        qsizetype end = 0;
        while ((end = out.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = out.left(end).split(' ');
            out.remove(0, end + 1);
            if (words.value(0) == "content-paint")
                sincePaint.start();
            if (words.value(0) == "quit-turn" && words.size() == 3)
                quit = {words[1].toDouble(), words[2].toDouble()};
        }
    }
    if (!process.waitForFinished(30000))
        process.kill();
    if (sincePaint.isValid())
        quit.toEndMs = double(sincePaint.elapsed());
    return quit;
}

// The quit of a library's first launch: the main thread's CPU time ("first_quit_cpu_ms", the most of the
// iterations) and its clock time ("first_quit_ms") from the content paint through the quit to the end of main(),
// and from the content paint to the process's end ("first_quit_to_end_ms"); the same of the launch after it
// ("later_..."). Each iteration copies a library that was never launched.
void spawnQuit(benchmark::State& state)
{
    const Profile& unlaunched = unlaunchedProfile(int(state.range(0)));
    Quit first, later;
    const auto most = [](const Quit& a, const Quit& b) {
        return Quit{std::max(a.cpuMs, b.cpuMs), std::max(a.wallMs, b.wallMs), std::max(a.toEndMs, b.toEndMs)};
    };
    for (auto _ : state) {
        const Profile profile;
        std::filesystem::copy(unlaunched.home.path().toStdString(), profile.home.path().toStdString(),
                              std::filesystem::copy_options::recursive);
        const Quit once = launchAndQuit(profile);
        const Quit again = launchAndQuit(profile);
        if (once.cpuMs < 0 || again.cpuMs < 0) {
            state.SkipWithError("pictern never reported its quit");
            return;
        }
        first = most(first, once);
        later = most(later, again);
        state.SetIterationTime(once.toEndMs / 1000);
    }
    state.counters["first_quit_cpu_ms"] = first.cpuMs;
    state.counters["first_quit_ms"] = first.wallMs;
    state.counters["first_quit_to_end_ms"] = first.toEndMs;
    state.counters["later_quit_cpu_ms"] = later.cpuMs;
    state.counters["later_quit_ms"] = later.wallMs;
    state.counters["later_quit_to_end_ms"] = later.toEndMs;
}
BENCHMARK(spawnQuit)->Arg(0)->Arg(300000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

#pragma once

#include <QImage>
#include <QString>
#include <QVariant>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <ostream>

namespace pt::test {

// How long a test waits for something that is bound to happen before it calls the code hung: far above what the
// busiest machine takes, so that a verdict never depends on the machine's speed. Speed belongs in the benchmarks.
constexpr int HangMs = 120000;

// Runs the main queue (the Qt event loop) until the condition holds or the timeout passes; answers whether it
// held. Use with ASSERT_TRUE so that a test that would wait forever fails instead. A shorter timeout is only for
// a wait that is meant to run out (checking that something does not happen).
bool runMainQueueUntil(const std::function<bool()>& condition, int timeoutMs = HangMs);
// Runs the main queue until nothing stands at the path: a file or folder that a change removes on a worker once
// it is stored. False after the bound.
bool runMainQueueUntilGone(const QString& path);
// Runs the main queue for a while: for a screenshot's layout and paint, never for a verdict.
void runMainQueueFor(int milliseconds);
// Runs the main queue until what was posted to it before this call has run, and what that posted in turn for as
// many turns: the verdict that something did not happen then rests on the order of the queue, not on the machine's
// pace.
bool drainMainQueue(int turns = 3);
// Drains the main queue, then runs it until a timer due after the delay has fired, and drains it again: a Qt timer
// or a dispatchAfter task started before with a delay no longer, and what it posted, has run by then however long
// the process waited for a processor.
bool runMainQueuePast(int milliseconds);
// Waits until the worker pool (global queues, serial queues, operation queues) has no task left, then drains the
// main queue: what a worker was handed before the call has run, and what it posted to the main queue too.
bool settleWorkers();

// Runs the body in a forked child whose address space may grow by at most extraBytes and which may spend at most
// cpuSeconds of processor time (all its threads together), for code that may exhaust the memory, run away or
// block: a failure never takes the test executable down. The bound is on what the child ran, not on the clock, so
// a busy machine that makes it wait for a processor does not change the verdict; a child that blocks without
// running is caught only by a wall bound of minutes (HangSeconds), far above any busy machine's time. Answers the
// body's result (0 for success), or 128 + the number of the signal that ended the child: OutOfCpuTime when it ran
// out of processor time, OutOfWallTime when it hung.
constexpr unsigned HangSeconds = 300;
constexpr int OutOfCpuTime = 128 + SIGXCPU;
constexpr int OutOfWallTime = 128 + SIGALRM;
int runInBoundedChild(qint64 extraBytes, unsigned cpuSeconds, const std::function<int()>& body);

// Path of a fixture of this test executable's folder (tests/<folder>/fixtures). Inline, so that it sees the
// fixture folder each test executable is compiled with.
#ifdef PICTERN_TEST_FIXTURES
inline QString fixturePath(const QString& relative)
{
    return QStringLiteral(PICTERN_TEST_FIXTURES "/") + relative;
}
#endif

// Writes the image as a PNG whole or not at all: several test processes may read the same files at once.
bool writeImageWhole(const QImage& image, const QString& path);

// Writes a screenshot under the build's screenshots folder (for executables compiled with one), named <name>.png.
#ifdef PICTERN_SCREENSHOT_DIR
inline bool writeScreenshot(const QImage& image, const QString& name)
{
    return writeImageWhole(image, QStringLiteral(PICTERN_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}
#endif

} // namespace pt::test

// Readable QString values in test failure messages.
void PrintTo(const QString& value, std::ostream* os);
void PrintTo(const QVariant& value, std::ostream* os);
void PrintTo(const QVariantMap& value, std::ostream* os);

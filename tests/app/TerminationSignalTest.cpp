#include "AppProcessHome.h"
#include "TestSupport.h"

#include "library/PTLibraryController.h"
#include "platform/runtime/ProcessEnd.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <csignal>

namespace {

// SIGTERM and SIGINT quit the real application the normal way: the final save, then exit code 0.
TEST(TerminationSignalTest, ASignalQuitsAfterTheSave)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QTemporaryDir home;
        QDir(home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(PICTERN_APP_BINARY), {});
        ASSERT_TRUE(app.waitForStarted());
        // The library's lock shows that the launch got as far as the store.
        const QDir locks(home.filePath(QStringLiteral("state/pictern")));
        ASSERT_TRUE(pt::test::runMainQueueUntil(
            [&] { return !locks.entryList({QStringLiteral("pictern-library-*.lock")}, QDir::Files).isEmpty(); }));
        ASSERT_EQ(app.state(), QProcess::Running);
        ::kill(pid_t(app.processId()), signal);
        ASSERT_TRUE(app.waitForFinished(pt::test::HangMs));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
        EXPECT_TRUE(locks.entryList({QStringLiteral("pictern-library-*.lock")}, QDir::Files).isEmpty())
            << "the lock goes with the process";
    }
}

// A quit ends whole and soon, with nothing left to save or back up: the end's bound on the workers, a last resort, is
// never reached, on a busy machine too (when it is, the log names the tasks it waited for). So it does with a task
// left on the main queue that holds a window, as a sheet's last update may: dropped with the application, it would
// wait for the event lock the application holds, for ever.
TEST(TerminationSignalTest, AQuitEndsWithoutRunningOutTheBound)
{
    for (const bool windowTaskLeft : {false, true}) {
        SCOPED_TRACE(windowTaskLeft ? "a window task left at the end" : "a plain quit");
        AppProcessHome home;
        home.setPastTheFirstLaunches();
        QProcessEnvironment environment = home.environment();
        if (windowTaskLeft)
            environment.insert(QStringLiteral("PICTERN_LEAVE_WINDOW_TASK_AT_QUIT"), QStringLiteral("1"));
        QProcess app;
        app.setProcessEnvironment(environment);
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(PICTERN_APP_BINARY), {});
        ASSERT_TRUE(app.waitForStarted());
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return home.lockHolders().contains(app.processId()); }))
            << app.readAll().toStdString();
        ::kill(pid_t(app.processId()), SIGTERM);
        // Only a hang reaches the wait's bound.
        const bool ended = app.waitForFinished(pt::test::HangMs);
        if (!ended)
            app.kill();
        ASSERT_TRUE(ended) << "the process hung at its end";
        const QString output = QString::fromLocal8Bit(app.readAll());
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(app.exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains(QLatin1String(pt::ProcessEnd::BoundRanOutMessage))) << output.toStdString();
    }
}

// The library's lock goes only once the store has closed, its log folded into the file and removed: until then no
// other launch may open the store, which this one still writes.
TEST(TerminationSignalTest, TheLockGoesOnlyOnceTheStoreHasClosed)
{
    AppProcessHome home;
    home.setPastTheFirstLaunches();
    QProcess app;
    app.setProcessEnvironment(home.environment());
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(PICTERN_APP_BINARY), {});
    ASSERT_TRUE(app.waitForStarted());
    const QString package = home.path(QStringLiteral("data/Pictern/") + PTLibraryController::defaultName());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] {
        return home.lockHolders().contains(app.processId()) &&
               !QDir(package).entryList({QStringLiteral("*-wal")}, QDir::Files | QDir::Hidden).isEmpty();
    })) << app.readAll().toStdString();
    // One queue of events for both folders: their order is the order of the removals.
    const int events = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(events, 0);
    const int locks =
        inotify_add_watch(events, QFile::encodeName(home.path(QStringLiteral("state/pictern"))), IN_DELETE);
    const int store = inotify_add_watch(events, QFile::encodeName(package), IN_DELETE);
    ASSERT_GE(locks, 0);
    ASSERT_GE(store, 0);
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(pt::test::HangMs));
    EXPECT_EQ(app.exitCode(), 0) << app.readAll().toStdString();
    QStringList removed;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t length; (length = ::read(events, buffer, sizeof buffer)) > 0;)
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            const QString name = QFile::decodeName(event->len ? event->name : "");
            if (event->wd == locks && name.endsWith(QLatin1String(".lock")))
                removed << QStringLiteral("lock");
            if (event->wd == store && name.endsWith(QLatin1String("-wal")))
                removed << QStringLiteral("log");
            at += sizeof(inotify_event) + event->len;
        }
    ::close(events);
    EXPECT_EQ(removed, (QStringList{QStringLiteral("log"), QStringLiteral("lock")}));
}

} // namespace

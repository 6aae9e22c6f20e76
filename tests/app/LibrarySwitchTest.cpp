#include "AppProcessHome.h"
#include "ScratchMount.h"
#include "TestSupport.h"

#include "app/PTBuildInfo.h"
#include "app/PTSplashOnboardingController.h"
#include "app/welcome/PTSplashWhatsNewController.h"
#include "library/PTLibraryController.h"
#include "library/entities/PTModel.h"
#include "platform/store/StoreCoordinator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Starts `pictern` with the arguments in the home, its output appended to the home's log.
void start(QProcess& app, const AppProcessHome& home, const QStringList& arguments)
{
    app.setProcessEnvironment(home.environment());
    // The relaunched process writes where this one did, also once this one has gone: into a file, not a pipe.
    const QString log = home.path(QStringLiteral("pictern.log"));
    app.setStandardOutputFile(log, QIODevice::Append);
    app.setStandardErrorFile(log, QIODevice::Append);
    app.start(QStringLiteral(PICTERN_APP_BINARY), arguments);
}

QString logOf(const AppProcessHome& home)
{
    QFile file(home.path(QStringLiteral("pictern.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// A library opened from outside (`pictern Other.ptlibrary`, as the file manager opens it) switches to it: the
// running Pictern saves, shows its sheet and restarts on it. The process that switched ends as a quit does, so the
// relaunched one has no crash report to offer.
TEST(LibrarySwitchTest, TheSwitchRestartsOnTheOtherLibraryWithoutACrash)
{
    AppProcessHome home;
    // Not a first launch, and no backup at quit: nothing but the switch to wait for.
    home.setDefault(PTSplashOnboardingController::LaunchCountKey, 5);
    home.setDefault(PTSplashWhatsNewController::VersionKey, PTBuildInfo::version());
    home.setDefault(PTLibraryController::BackupFrequencyKey, int(PTLibraryController::Never));
    const QString other = home.path(QStringLiteral("Other.ptlibrary"));
    ASSERT_TRUE(QDir().mkpath(other));

    QProcess app;
    const auto logged = [&home] { return logOf(home).toStdString(); };
    start(app, home, {other});
    ASSERT_TRUE(app.waitForStarted());
    const qint64 switching = app.processId();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return app.state() == QProcess::NotRunning; }))
        << "no restart";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << logged();
    EXPECT_EQ(app.exitCode(), 0);

    // The relaunched process holds a library and has opened the other one's store.
    qint64 relaunched = 0;
    const QString store = QDir(other).filePath(PTLibraryController::StoreFileName);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] {
        for (const qint64 holder : home.lockHolders()) {
            if (holder != switching)
                relaunched = holder;
        }
        return relaunched != 0 && QFileInfo(store).isFile();
    })) << "nothing was relaunched on the other library: " << logged();
    ::kill(pid_t(relaunched), SIGTERM);
    ASSERT_TRUE(AppProcessHome::waitUntilGone(relaunched));
    EXPECT_EQ(home.crashReports(), QStringList());
}

// `pictern Full.ptlibrary` with that library on a full disk: the relaunch says the disk is full (never that the
// store is not one), and the stored library stays the one that opened, so the launch after opens it again rather
// than failing the same way for good.
TEST(LibrarySwitchTest, ALibraryOnAFullDiskIsNeverStoredAsTheLibrary)
{
    AppProcessHome home;
    home.setDefault(PTSplashOnboardingController::LaunchCountKey, 5);
    home.setDefault(PTSplashWhatsNewController::VersionKey, PTBuildInfo::version());
    home.setDefault(PTLibraryController::BackupFrequencyKey, int(PTLibraryController::Never));
    const pt::test::ScratchMount disk = pt::test::ScratchMount::smallDisk(home.path(QStringLiteral("full")), 1 << 20);
    if (!disk.ok())
        GTEST_SKIP() << disk.error().toStdString();
    const QString full = home.path(QStringLiteral("full/Full.ptlibrary"));
    PTLibraryController::initWithCreatingLibraryAtPath(full)->synchronizeMeta();
    ASSERT_TRUE(pt::store::StoreCoordinator::open(QDir(full).filePath(PTLibraryController::StoreFileName),
                                                  PTModel::current()).ok());
    disk.fillUp();

    QProcess switching;
    start(switching, home, {full});
    ASSERT_TRUE(switching.waitForStarted());
    const qint64 first = switching.processId();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return switching.state() == QProcess::NotRunning; }))
        << "no restart: " << logOf(home).toStdString();
    // The relaunch holds the full library and asks what to do, over no window.
    qint64 relaunched = 0;
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] {
        for (const qint64 holder : home.lockHolders())
            if (holder != first)
                relaunched = holder;
        return relaunched != 0 && logOf(home).contains(QStringLiteral("is full"));
    })) << logOf(home).toStdString();
    EXPECT_FALSE(logOf(home).contains(QStringLiteral("not a store"))) << logOf(home).toStdString();
    // While it asks, the stored library is already the one before the switch.
    const auto stored = [&home] {
        QFile settings(home.path(QStringLiteral("config/Pictern/Pictern.ini")));
        return settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray();
    };
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return !stored().contains("Full.ptlibrary"); }))
        << "the full library was stored: " << stored().constData();
    ::kill(pid_t(relaunched), SIGKILL);
    ASSERT_TRUE(AppProcessHome::waitUntilGone(relaunched));

    // The next launch opens the library that was open before, and stays.
    const qsizetype toldFull = logOf(home).count(QStringLiteral("is full"));
    QProcess next;
    start(next, home, {});
    ASSERT_TRUE(next.waitForStarted());
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return home.lockHolders().contains(next.processId()); }))
        << logOf(home).toStdString();
    EXPECT_FALSE(next.waitForFinished(1000)) << logOf(home).toStdString();
    EXPECT_EQ(logOf(home).count(QStringLiteral("is full")), toldFull) << logOf(home).toStdString();
    ::kill(pid_t(next.processId()), SIGTERM);
    EXPECT_TRUE(next.waitForFinished(pt::test::HangMs));
}

} // namespace

#include "AppProcessHome.h"
#include "TestSupport.h"

#include "app/PTBuildInfo.h"
#include "app/PTSplashOnboardingController.h"
#include "app/welcome/PTSplashWhatsNewController.h"
#include "library/PTLibraryController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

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
    app.setProcessEnvironment(home.environment());
    // The relaunched process writes where this one did, also once this one has gone: into a file, not a pipe.
    const QString log = home.path(QStringLiteral("pictern.log"));
    app.setStandardOutputFile(log, QIODevice::Append);
    app.setStandardErrorFile(log, QIODevice::Append);
    const auto logged = [&log] {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    app.start(QStringLiteral(PICTERN_APP_BINARY), {other});
    ASSERT_TRUE(app.waitForStarted());
    const qint64 switching = app.processId();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return app.state() == QProcess::NotRunning; }, 40000))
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
    }, 20000)) << "nothing was relaunched on the other library: " << logged();
    ::kill(pid_t(relaunched), SIGTERM);
    ASSERT_TRUE(AppProcessHome::waitUntilGone(relaunched, 20000));
    EXPECT_EQ(home.crashReports(), QStringList());
}

} // namespace

#include "AppProcessHome.h"
#include "TestSupport.h"

#include "app/PTBuildInfo.h"
#include "app/PTSplashOnboardingController.h"
#include "app/welcome/PTSplashWhatsNewController.h"
#include "library/PTLibraryController.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Starts the real application in the home; answers its process id once it holds its library, else 0.
qint64 launch(QProcess& app, const AppProcessHome& home)
{
    app.setProcessEnvironment(home.environment());
    app.start(QStringLiteral(PICTERN_APP_BINARY), {});
    if (!app.waitForStarted())
        return 0;
    const bool holds = pt::test::runMainQueueUntil([&] { return home.lockHolders().contains(app.processId()); }, 20000);
    return holds ? app.processId() : 0;
}

// The backup at quit of a large library, killed while it copies, leaves hidden copies in the backups folder; the
// next launch removes them, so they never pile up where the user cannot see them.
TEST(KilledBackupTest, TheNextLaunchRemovesWhatAKilledBackupLeft)
{
    AppProcessHome home;
    home.setDefault(PTSplashOnboardingController::LaunchCountKey, 5);
    home.setDefault(PTSplashWhatsNewController::VersionKey, PTBuildInfo::version());
    home.setDefault(PTLibraryController::BackupFrequencyKey, int(PTLibraryController::EveryQuit));
    // Enough files that the copy is still under way when it is looked at.
    const QDir filler(home.path(QStringLiteral("data/Pictern/Pictern.ptlibrary/Filler")));
    for (int folder = 0; folder < 8; ++folder) {
        ASSERT_TRUE(filler.mkpath(QString::number(folder)));
        for (int file = 0; file < 1000; ++file) {
            QFile note(filler.filePath(QStringLiteral("%1/%2.txt").arg(folder).arg(file)));
            ASSERT_TRUE(note.open(QIODevice::WriteOnly));
            note.write("note");
        }
    }
    const QDir backups(home.path(QStringLiteral("data/Pictern/Backups")));
    const auto hidden = [&backups] {
        return backups.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
            .filter(QRegularExpression(QStringLiteral("^\\.")));
    };

    QProcess killed;
    const qint64 pid = launch(killed, home);
    ASSERT_NE(pid, 0) << killed.readAllStandardError().toStdString();
    ::kill(pid_t(pid), SIGTERM);
    // Killed while it copies the package, after the store's snapshot.
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !hidden().filter(QStringLiteral(".copy-")).isEmpty(); }, 30000))
        << "no backup started";
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_FALSE(hidden().isEmpty());

    home.setDefault(PTLibraryController::BackupFrequencyKey, int(PTLibraryController::Never));
    QProcess next;
    const qint64 nextPid = launch(next, home);
    ASSERT_NE(nextPid, 0) << next.readAllStandardError().toStdString();
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return hidden().isEmpty(); }, 20000))
        << "left behind: " << hidden().join(QStringLiteral(", ")).toStdString();
    ::kill(pid_t(nextPid), SIGTERM);
    EXPECT_TRUE(next.waitForFinished(20000));
}

} // namespace

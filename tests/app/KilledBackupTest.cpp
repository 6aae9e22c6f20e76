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

#include <algorithm>
#include <csignal>

namespace {

// Starts the real application in the home; answers its process id once it holds its library, else 0.
qint64 launch(QProcess& app, const AppProcessHome& home)
{
    app.setProcessEnvironment(home.environment());
    app.start(QStringLiteral(PICTERN_APP_BINARY), {});
    if (!app.waitForStarted())
        return 0;
    const bool holds = pt::test::runMainQueueUntil([&] { return home.lockHolders().contains(app.processId()); });
    return holds ? app.processId() : 0;
}

// Fills the package with enough files that a copy of it is still under way when it is looked at.
void fillPackage(const QString& package)
{
    const QDir filler(QDir(package).filePath(QStringLiteral("Filler")));
    for (int folder = 0; folder < 8; ++folder) {
        ASSERT_TRUE(filler.mkpath(QString::number(folder)));
        for (int file = 0; file < 1000; ++file) {
            QFile note(filler.filePath(QStringLiteral("%1/%2.txt").arg(folder).arg(file)));
            ASSERT_TRUE(note.open(QIODevice::WriteOnly));
            note.write("note");
        }
    }
}

// Two copies of a large library, each killed while it copies, leave hidden copies: the backup at quit in the
// backups folder, and the copy that opening a backup makes in the base folder. The next launch removes them, so
// they never pile up where the user cannot see them.
TEST(KilledBackupTest, TheNextLaunchRemovesWhatAKilledCopyLeft)
{
    const struct {
        const char* what;
        bool openBackup;
        const char* folder;
    } cases[] = {
        {"the backup at quit", false, "data/Pictern/Backups"},
        {"opening a backup", true, "data/Pictern"},
    };
    for (const auto& kind : cases) {
        SCOPED_TRACE(kind.what);
        AppProcessHome home;
        home.setDefault(PTSplashOnboardingController::LaunchCountKey, 5);
        home.setDefault(PTSplashWhatsNewController::VersionKey, PTBuildInfo::version());
        if (kind.openBackup) {
            // A backup, marked as one, chosen as the library: opening it copies it into the base folder first.
            const QString backup = home.path(QStringLiteral("data/Pictern/Backups/Pictern-backup.ptlibrary"));
            ASSERT_TRUE(QDir().mkpath(backup));
            QFile marker(QDir(backup).filePath(PTLibraryController::BackupMarkerFileName));
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
            marker.close();
            fillPackage(backup);
            home.setDefault(PTLibraryController::PathKey, backup);
        } else {
            home.setDefault(PTLibraryController::BackupFrequencyKey, int(PTLibraryController::EveryQuit));
            fillPackage(home.path(QStringLiteral("data/Pictern/Pictern.ptlibrary")));
        }
        const QDir folder(home.path(QString::fromLatin1(kind.folder)));
        const auto hidden = [&folder] {
            return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .filter(QRegularExpression(QStringLiteral("^\\.")));
        };

        QProcess killed;
        if (kind.openBackup) {
            killed.setProcessEnvironment(home.environment());
            killed.start(QStringLiteral(PICTERN_APP_BINARY), {});
            ASSERT_TRUE(killed.waitForStarted());
        } else {
            const qint64 pid = launch(killed, home);
            ASSERT_NE(pid, 0) << killed.readAllStandardError().toStdString();
            // Quitting starts the backup.
            ::kill(pid_t(pid), SIGTERM);
        }
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !hidden().filter(QStringLiteral(".copy-")).isEmpty(); }))
            << "no copy started";
        ::kill(pid_t(killed.processId()), SIGKILL);
        ASSERT_TRUE(killed.waitForFinished(pt::test::HangMs));
        const QStringList left = hidden();
        ASSERT_FALSE(left.isEmpty());

        home.setDefault(PTLibraryController::BackupFrequencyKey, int(PTLibraryController::Never));
        QProcess next;
        const qint64 nextPid = launch(next, home);
        ASSERT_NE(nextPid, 0) << next.readAllStandardError().toStdString();
        EXPECT_TRUE(pt::test::runMainQueueUntil([&] {
            const QStringList now = hidden();
            return std::none_of(left.begin(), left.end(), [&now](const QString& name) { return now.contains(name); });
        })) << "left behind: " << hidden().join(QStringLiteral(", ")).toStdString();
        ::kill(pid_t(nextPid), SIGTERM);
        EXPECT_TRUE(next.waitForFinished(pt::test::HangMs));
    }
}

} // namespace

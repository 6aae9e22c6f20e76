// A quit asked while Back Up Now copies the library: Pictern says it will quit, and quits only once the backup is
// whole and marked, with nothing of its copy left beside it.
#include "ScenarioTest.h"

#include "app/PTAppDelegate.h"
#include "app/PTNoticeController.h"
#include "app/preferences/PTPreferencesController.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PTLibraryBackupController.h"
#include "platform/runtime/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>

namespace {

using QuitDuringBackupScenario = ScenarioTest;

// The session ends (as SIGTERM, or the session manager, asks the quit) while the copy runs; Ctrl+Q does not reach
// the application under the backup's application-modal sheet.
TEST_F(QuitDuringBackupScenario, TheQuitWaitsForBackUpNowToBeWholeAndMarked)
{
    pt::Defaults::standard().set(PTLibraryController::BackupFrequencyKey, qint64(PTLibraryController::Never));
    // Enough files that the copy is still under way when the quit comes.
    const QDir filler(QDir(PTLibraryController::currentLibrary()->path()).filePath(QStringLiteral("Filler")));
    ASSERT_TRUE(filler.mkpath(QStringLiteral(".")));
    for (int i = 0; i < 3000; ++i) {
        QFile note(filler.filePath(QStringLiteral("%1.txt").arg(i)));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("note");
    }
    openItems({QUrl(QStringLiteral("pictern://preferences?section=library"))});
    ASSERT_TRUE(waitFor([] { return visibleWidget(QStringLiteral("Back Up Now")); })) << "no Back Up Now";

    const QDir backups(PTLibraryBackupController::defaultBackupLocation());
    const auto backupsFolder = [&backups] {
        return backups.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const int before = quitsEnded();
    // What the backups folder held, and whether the backup was marked, as the quit ended.
    QStringList atQuit;
    bool markedAtQuit = false;
    answerNextModal([&](QWidget* sheet) {
        PTAppDelegate::shared()->terminate();
        ASSERT_TRUE(waitFor([&] {
            if (quitsEnded() == before)
                return false;
            atQuit = backupsFolder();
            markedAtQuit = atQuit.size() == 1 &&
                           QFileInfo::exists(QDir(backups.filePath(atQuit.first()))
                                                 .filePath(PTLibraryController::BackupMarkerFileName));
            return true;
        })) << "Pictern did not quit; state " << int(PTAppDelegate::shared()->quitState());
        // The process outlives the quit here: the sheet waits for its Close, as after any backup.
        QWidget* close = nullptr;
        ASSERT_TRUE(waitFor([&] {
            const QList<QWidget*> parts = sheet->findChildren<QWidget*>();
            const auto found = std::find_if(parts.cbegin(), parts.cend(), [](const QWidget* part) {
                return part->accessibleName() == QLatin1String("Close") && part->isVisible() && part->isEnabled();
            });
            close = found == parts.cend() ? nullptr : *found;
            return close != nullptr;
        })) << "the sheet cannot be closed";
        clickAsTheDesktopDoes(close);
    });
    clickAsTheDesktopDoes(visibleWidget(QStringLiteral("Back Up Now")));
    ASSERT_TRUE(waitFor([] { return QGuiApplication::modalWindow() == nullptr; })) << "the backup's sheet stays";

    EXPECT_TRUE(markedAtQuit) << "the quit ended before the backup was marked: "
                              << atQuit.join(QStringLiteral(", ")).toStdString();
    const QVector<PTNotice*> notices = PTNoticeController::sharedController().notices();
    EXPECT_TRUE(std::any_of(notices.cbegin(), notices.cend(),
                            [](const PTNotice* notice) { return notice->title() == PTAppDelegate::QuitWaitsTitle; }))
        << "the quit waited unsaid";
    if (PTPreferencesController::sharedController().preferencesWindow())
        PTPreferencesController::sharedController().preferencesWindow()->close();
}

} // namespace

// A quit asked while Back Up Now copies the library, or waits for the work under way to end: Pictern says it will
// quit, and quits only once the backup is whole and marked, with nothing of its copy left beside it.
#include "ScenarioTest.h"

#include "app/PTAppDelegate.h"
#include "app/PTNoticeController.h"
#include "app/preferences/PTPreferencesController.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PTLibraryBackupController.h"
#include "library/upkeep/PTQuitHold.h"
#include "platform/runtime/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <memory>

namespace {

class QuitDuringBackupScenario : public ScenarioTest {
protected:
    void SetUp() override
    {
        ScenarioTest::SetUp();
        pt::Defaults::standard().set(PTLibraryController::BackupFrequencyKey, qint64(PTLibraryController::Never));
        openItems({QUrl(QStringLiteral("pictern://preferences?section=library"))});
        ASSERT_TRUE(waitFor([] { return visibleWidget(QStringLiteral("Back Up Now")); })) << "no Back Up Now";
    }
    void TearDown() override
    {
        if (PTPreferencesController::sharedController().preferencesWindow())
            PTPreferencesController::sharedController().preferencesWindow()->close();
        ScenarioTest::TearDown();
    }

    // Waits, in the backup's sheet, until the quit has ended, then closes the sheet once it can be (the process
    // outlives the quit here: the sheet waits for its Close, as after any backup). `atQuit` gets what the backups
    // folder held as the quit ended.
    void waitForTheQuitAndClose(QWidget* sheet, QStringList& atQuit)
    {
        const QDir backups(PTLibraryBackupController::defaultBackupLocation());
        ASSERT_TRUE(waitFor([&] {
            if (quitsEnded() == quitsBefore)
                return false;
            atQuit = backups.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            return true;
        })) << "Pictern did not quit; state " << int(PTAppDelegate::shared()->quitState());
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
    }

    // Clicks Back Up Now and waits until its sheet has gone; then the backups folder held, as the quit ended, one
    // backup, whole and marked, and the window said the quit waited.
    void backUpNowAndExpectAMarkedBackupAtQuit(const QStringList& atQuit)
    {
        clickAsTheDesktopDoes(visibleWidget(QStringLiteral("Back Up Now")));
        ASSERT_TRUE(waitFor([] { return QGuiApplication::modalWindow() == nullptr; })) << "the backup's sheet stays";
        const QDir backups(PTLibraryBackupController::defaultBackupLocation());
        EXPECT_TRUE(atQuit.size() == 1 && QFileInfo::exists(QDir(backups.filePath(atQuit.first()))
                                                                .filePath(PTLibraryController::BackupMarkerFileName)))
            << "the quit ended before the backup was marked: " << atQuit.join(QStringLiteral(", ")).toStdString();
        const QVector<PTNotice*> notices = PTNoticeController::sharedController().notices();
        EXPECT_TRUE(std::any_of(notices.cbegin(), notices.cend(),
                                [](const PTNotice* notice) { return notice->title() == PTAppDelegate::QuitWaitsTitle; }))
            << "the quit waited unsaid";
    }

    const int quitsBefore = quitsEnded();
};

// The session ends (as SIGTERM, or the session manager, asks the quit) while the copy runs.
TEST_F(QuitDuringBackupScenario, TheQuitWaitsForBackUpNowToBeWholeAndMarked)
{
    // Enough files that the copy is still under way when the quit comes.
    const QDir filler(QDir(PTLibraryController::currentLibrary()->path()).filePath(QStringLiteral("Filler")));
    ASSERT_TRUE(filler.mkpath(QStringLiteral(".")));
    for (int i = 0; i < 3000; ++i) {
        QFile note(filler.filePath(QStringLiteral("%1.txt").arg(i)));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("note");
    }
    QStringList atQuit;
    answerNextModal([&](QWidget* sheet) {
        PTAppDelegate::shared()->terminate();
        waitForTheQuitAndClose(sheet, atQuit);
    });
    backUpNowAndExpectAMarkedBackupAtQuit(atQuit);
}

// Ctrl+Q typed in Back Up Now's sheet while it waits for the work under way on the library (an import) quits, as
// under every other sheet: the quit waits for that work and then for the backup, and says so.
TEST_F(QuitDuringBackupScenario, TheQuitKeyQuitsFromBackUpNowsSheetWaitingForTheWorkUnderWay)
{
    // The work under way: it holds the quit, as an import does, until it ends.
    auto work = std::make_unique<PTQuitHold>();
    QuitTyped typed;
    QStringList atQuit;
    answerNextModal([&](QWidget* sheet) {
        typed = typeQuitWhileTheSheetWaits(sheet, PTLibraryBackupController::WaitingForWork, [&work] { work.reset(); });
        waitForTheQuitAndClose(sheet, atQuit);
    });
    backUpNowAndExpectAMarkedBackupAtQuit(atQuit);
    EXPECT_TRUE(typed.askedAtOnce) << "Ctrl+Q in the sheet did not ask the quit";
    EXPECT_FALSE(typed.endedBeforeTheWork) << "the quit did not wait for the work under way";
}

} // namespace

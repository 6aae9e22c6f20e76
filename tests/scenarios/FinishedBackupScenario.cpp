// The window Back Up Now leaves up once its copy has ended, saying how it went, answers the keys as every window
// of Pictern does.
#include "ScenarioTest.h"

#include "app/preferences/PTPreferencesController.h"
#include "library/PTLibraryController.h"
#include "platform/runtime/Defaults.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace {

using FinishedBackupScenario = ScenarioTest;

// Escape closes the finished backup's window, as it closes every dialog, and leaves Pictern running; Ctrl+Q typed
// in it quits, as in the main window.
TEST_F(FinishedBackupScenario, EscapeClosesTheFinishedBackupsWindowAndTheQuitKeyQuitsFromIt)
{
    pt::Defaults::standard().set(PTLibraryController::BackupFrequencyKey, qint64(PTLibraryController::Never));
    openItems({QUrl(QStringLiteral("pictern://preferences?section=library"))});
    ASSERT_TRUE(waitFor([] { return visibleWidget(QStringLiteral("Back Up Now")); })) << "no Back Up Now";

    const struct {
        const char* name;
        QKeySequence keys;
        bool quits;
    } cases[] = {{"Escape", QKeySequence(Qt::Key_Escape), false}, {"Ctrl+Q", QKeySequence(Qt::CTRL | Qt::Key_Q), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy runs to its end under the sheet, which then stays up as a window of its own.
        QPointer<QWidget> finished;
        answerNextModal([&finished](QWidget* sheet) { finished = sheet; });
        clickAsTheDesktopDoes(visibleWidget(QStringLiteral("Back Up Now")));
        ASSERT_TRUE(waitFor([&finished] {
            return finished && finished->isVisible() && !QGuiApplication::modalWindow() &&
                   QGuiApplication::focusWindow() == finished->windowHandle();
        })) << "the finished backup's window does not have the keys";
        const int quits = quitsEnded();

        press(c.keys);
        if (c.quits) {
            EXPECT_TRUE(waitFor([quits] { return quitsEnded() > quits; })) << "the quit key did nothing";
        } else {
            EXPECT_TRUE(waitFor([&finished] { return !finished || finished->isHidden(); }))
                << "Escape left the window up";
            EXPECT_EQ(quitsEnded(), quits);
        }
    }
    if (PTPreferencesController::sharedController().preferencesWindow())
        PTPreferencesController::sharedController().preferencesWindow()->close();
}

} // namespace

// Ctrl+Q typed in the sheet of Preferences > Library > Move... while it waits for the work under way on the library:
// Pictern says it will quit, waits for that work, and quits without starting the move; the next launch opens the
// library where it was, whole.
#include "ScenarioTest.h"

#include "app/PTAppDelegate.h"
#include "app/PTNoticeController.h"
#include "app/preferences/PTPreferencesController.h"
#include "library/PTLibraryController.h"
#include "library/upkeep/PTQuitHold.h"
#include "platform/runtime/Defaults.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

TEST_F(ScenarioTest, TheQuitKeyQuitsFromTheMoveSheetWaitingForTheWorkUnderWay)
{
    pt::Defaults::standard().set(PTLibraryController::BackupFrequencyKey, qint64(PTLibraryController::Never));
    const QString library = PTLibraryController::currentLibrary()->path();
    const QString elsewhere = QDir(QFileInfo(library).path()).filePath(QStringLiteral("Elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString moved = QDir(elsewhere).filePath(QStringLiteral("Moved.ptlibrary"));
    openItems({QUrl(QStringLiteral("pictern://preferences?section=library"))});
    ASSERT_TRUE(waitFor([] { return visibleWidget(QStringLiteral("Move...")); })) << "no Move... button";

    // The work under way: it holds the quit, as an import does, until it ends.
    auto work = std::make_unique<PTQuitHold>();
    const int before = quitsEnded();
    struct {
        std::optional<QString> opened;
        bool libraryStands = false;
        bool movedStands = true;
    } atEnd;
    QPointer<QWidget> shown;
    lookAtQuitEnd([&] {
        if (atEnd.opened)
            return;
        atEnd.opened = PTLibraryController::location();
        atEnd.libraryStands = QFileInfo::exists(QDir(library).filePath(PTLibraryController::StoreFileName));
        atEnd.movedStands = QFileInfo::exists(moved);
        // The process outlives the quit here, and the move would start once it has ended: the sheet, which the exit
        // ends, is cancelled instead.
        if (shown && shown->isVisible())
            clickButton(shown, QStringLiteral("Cancel"));
    });
    QuitTyped typed;
    answerNextModal([&](QWidget* window) {
        auto* panel = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(panel, nullptr) << "no save panel";
        auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(QDir(elsewhere).filePath(QStringLiteral("Moved")));
        QTest::keyClick(field, Qt::Key_Return);
    });
    answerNextModal([&](QWidget* sheet) {
        shown = sheet;
        typed = typeQuitWhileTheSheetWaits(sheet, PTLibraryController::MoveWaitsMessage, [&work] { work.reset(); });
        ASSERT_TRUE(waitFor([before] { return quitsEnded() > before; }))
            << "Pictern did not quit; state " << int(PTAppDelegate::shared()->quitState());
    });
    clickAsTheDesktopDoes(visibleWidget(QStringLiteral("Move...")));
    EXPECT_TRUE(waitFor([] { return QGuiApplication::modalWindow() == nullptr; })) << "the move's sheet stays";
    EXPECT_TRUE(typed.askedAtOnce) << "Ctrl+Q in the sheet did not ask the quit";
    EXPECT_FALSE(typed.endedBeforeTheWork) << "the quit did not wait for the work under way";
    const QVector<PTNotice*> notices = PTNoticeController::sharedController().notices();
    EXPECT_TRUE(std::any_of(notices.cbegin(), notices.cend(),
                            [](const PTNotice* notice) { return notice->title() == PTAppDelegate::QuitWaitsTitle; }))
        << "the quit waited unsaid";
    EXPECT_EQ(atEnd.opened, library) << "the next launch opens no library where it stands";
    EXPECT_TRUE(atEnd.libraryStands);
    EXPECT_FALSE(atEnd.movedStands) << "the move started although the quit was asked";
    if (PTPreferencesController::sharedController().preferencesWindow())
        PTPreferencesController::sharedController().preferencesWindow()->close();
}

} // namespace

#include "ScenarioTest.h"

#include "app/PTAppController.h"
#include "app/PTToolbarController.h"
#include "app/PTWindow.h"
#include "browser/views/PTToolbarSearchField.h"
#include "library/controllers/PTIconRemover2.h"
#include "platform/ui/SheetHost.h"
#include "transfer/import/PTFileOpenHandler.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

class SheetTurnScenario : public ScenarioTest {
protected:
    // The main window has the keys, and a shortcut typed now reaches it: Ctrl+F puts them in the search field.
    void expectShortcutsReachTheWindow()
    {
        ASSERT_TRUE(waitFor([this] { return QGuiApplication::focusWindow() == window()->windowHandle(); }))
            << "the keys are with " << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->title().toStdString() + "/" + QGuiApplication::focusWindow()->objectName().toStdString() : "no window")
            << " active " << (QApplication::activeWindow() ? QApplication::activeWindow()->accessibleName().toStdString() : "none");
        EXPECT_NE(QApplication::focusWidget(), nullptr) << "no widget of the main window has the keys";
        PTToolbarSearchField* search = app().toolbarController()->searchField();
        press(QKeySequence(Qt::CTRL | Qt::Key_F));
        EXPECT_TRUE(waitFor([search] { return search->hasFocus(); }))
            << "Ctrl+F did nothing; the keys are with "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
};

// Any add-icons sheet, shown or waiting for its turn.
bool addIconsSheetAskedFor()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->accessibleName() == QLatin1String("Import Icons"))
            return true;
    }
    return false;
}

// Icons opened from a file manager while a large delete runs: their sheet waits for the delete's progress sheet,
// comes up once the delete has ended, and imports what the user confirms. Later opens, New Set and a scripted
// Import each bring up their sheet as before.
TEST_F(SheetTurnScenario, IconsOpenedDuringADeleteAreImportedOnceItEnds)
{
    QTemporaryDir source;
    const QString star = pt::test::fixturePath(QStringLiteral("kinds/star.svg"));
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(QFile::copy(star, QDir(source.path()).filePath(QStringLiteral("star-%1.svg").arg(i))));
    const QString doomed = QStringLiteral("Thousands");
    importFolder(source.path(), doomed);
    clickSourceListRow(doomed);
    ASSERT_TRUE(waitFor([this] { return sourceListView()->hasFocus(); }));

    // Slices of one icon each: the delete lasts while the file comes.
    PTIconRemover2::setDefaultSliceMs(0);
    answerNextModal([](QWidget* alert) { ScenarioTest::clickButton(alert, QStringLiteral("OK")); });
    press(QKeySequence::Delete);
    QPointer<QWidget> progress;
    ASSERT_TRUE(waitFor([&] {
        progress = pt::SheetHost::attachedSheet(window());
        return progress && progress->isVisible();
    })) << "no progress sheet for the delete";
    openFromOutside({pt::test::fixturePath(QStringLiteral("shapes/circle.svg"))});
    ASSERT_TRUE(waitFor(addIconsSheetAskedFor)) << "the open never reached the window";
    const bool deleteRan = progress && pt::SheetHost::attachedSheet(window()) == progress;
    PTIconRemover2::setDefaultSliceMs(PTIconRemover2::SliceMs);
    ASSERT_TRUE(deleteRan) << "the delete ended before the file came; nothing was tried";
    EXPECT_TRUE(progress->isVisible()) << "the add-icons sheet covers the delete's progress";

    EXPECT_TRUE(waitFor([&] { return setOnDisk(doomed) == QStringList{QStringLiteral("no set ") + doomed}; }));
    ASSERT_TRUE(waitFor([&] { return !progress || !progress->isVisible(); }));
    confirmAddIconsSheet(QStringLiteral("Opened"));
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Opened"), {"Circle"}));
    ASSERT_TRUE(waitFor([this] { return !pt::SheetHost::attachedSheet(window()); })) << "the import's sheets stay";

    const struct {
        const char* way;
        std::function<void()> ask;
    } ways[] = {
        {"opened from outside",
         [this] { openFromOutside({pt::test::fixturePath(QStringLiteral("shapes/square.svg"))}); }},
        {"New Set", [this] { press(QKeySequence(Qt::CTRL | Qt::Key_N)); }},
        {"asked for over the bus",
         [] {
             const QDBusMessage reply = scriptedImport({pt::test::fixturePath(QStringLiteral("arrows/left.svg"))},
                                                       QStringLiteral("Elsewhere"));
             EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window(), pt::test::HangMs));
        way.ask();
        const QPointer<QWidget> sheet = addIconsSheet();
        ASSERT_NE(sheet, nullptr) << "no add-icons sheet";
        press(QKeySequence(Qt::Key_Escape));
        ASSERT_TRUE(waitForSheetToGo(sheet)) << "Escape left the sheet up";
    }
}

// A file opened while the delete of the set in view is asked about: it waits for the answer, and its sheet for the
// delete's progress. Once the set has gone, the sheet offers a new set, as with no set in view, and Return
// imports the file into it; nothing says the file could not be imported.
TEST_F(SheetTurnScenario, ASheetWhoseSetWasDeletedOffersANewSet)
{
    importFolder(QStringLiteral("arrows"), QStringLiteral("Doomed"));
    clickSourceListRow(QStringLiteral("Doomed"));
    ASSERT_TRUE(waitFor([this] { return sourceListView()->hasFocus(); }));
    const auto offers = [](const QString& button) {
        return [button] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->isVisible() && window->accessibleName() == QLatin1String("Import Icons") &&
                    sheetWidget(window, button))
                    return true;
            }
            return false;
        };
    };
    answerNextModal([&](QWidget* alert) {
        // The file comes while the question is up, and waits for its answer.
        openFromOutside({pt::test::fixturePath(QStringLiteral("shapes/circle.svg"))});
        const PTFileOpenHandler& opens = PTFileOpenHandler::sharedController();
        EXPECT_TRUE(waitFor([&opens] { return opens.pendingCount() > 0 && !opens.isSuspended(); }))
            << "the open never reached the window";
        EXPECT_FALSE(addIconsSheetAskedFor()) << "the sheet came up over the question";
        clickButton(alert, QStringLiteral("OK"));
    });
    press(QKeySequence::Delete);
    ASSERT_TRUE(waitFor([] { return setOnDisk(QStringLiteral("Doomed")) == QStringList{QStringLiteral("no set Doomed")}; }))
        << "the set was not deleted";
    QWidget* sheet = addIconsSheet();
    ASSERT_NE(sheet, nullptr) << "the sheet did not come back after the delete";
    EXPECT_TRUE(waitFor(offers(QStringLiteral("Import to a New Set"))))
        << "the sheet still offers the deleted set";
    auto* name = qobject_cast<QLineEdit*>(sheetWidget(sheet, QStringLiteral("New set name")));
    ASSERT_NE(name, nullptr) << "no name for a new set";
    const QString proposed = name->placeholderText();
    press(QKeySequence(Qt::Key_Return));
    ASSERT_TRUE(waitForSheetToGo(sheet)) << "Return left the sheet up";
    ASSERT_TRUE(waitFor([] { return shownNotices().contains(QStringLiteral("Icons Imported")); }))
        << "shown: " << shownNotices().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(shownNotices().contains(QStringLiteral("Nothing Imported")));
    EXPECT_TRUE(setHoldsOnDisk(proposed, {"Circle"}));
}

// After the first import into a new set, confirmed with Return, and after "File Issues" closed with Return, the keys
// are with the main window's widget again: its shortcuts work at once, without a click.
TEST_F(SheetTurnScenario, ShortcutsWorkAtOnceAfterASheetCloses)
{
    openFromOutside({pt::test::fixturePath(QStringLiteral("shapes"))});
    QWidget* sheet = addIconsSheet();
    ASSERT_NE(sheet, nullptr) << "no add-icons sheet";
    auto* name = qobject_cast<QLineEdit*>(sheetWidget(sheet, QStringLiteral("New set name")));
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, QStringLiteral("First"));
    press(QKeySequence(Qt::Key_Return));
    ASSERT_TRUE(waitFor([this] { return gridItemNames().size() == 3 && !pt::SheetHost::attachedSheet(window()); }))
        << "the grid shows " << gridItemNames().join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(waitFor([] { return QGuiApplication::modalWindow() == nullptr; })) << "the import's sheets stay";
    expectShortcutsReachTheWindow();

    clickSourceListRow(QStringLiteral("First"));
    QTemporaryDir broken;
    QFile file(QDir(broken.path()).filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("not a picture at all") > 0);
    file.close();
    answerNextModal([](QWidget* issues) {
        ASSERT_TRUE(ScenarioTest::waitFor([issues] { return issues->isActiveWindow(); })) << "the sheet has not the keys";
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    });
    dropOnGrid({file.fileName()});
    QWidget* add = addIconsSheet();
    ASSERT_NE(add, nullptr) << "no add-icons sheet";
    press(QKeySequence(Qt::Key_Return));
    ASSERT_TRUE(waitFor([this] { return modals.contains(QStringLiteral("File Issues")); }))
        << "the broken file was not reported";
    ASSERT_TRUE(waitFor([this] {
        return !pt::SheetHost::attachedSheet(window()) && QGuiApplication::modalWindow() == nullptr;
    })) << "the import's sheets stay";
    expectShortcutsReachTheWindow();
}

} // namespace

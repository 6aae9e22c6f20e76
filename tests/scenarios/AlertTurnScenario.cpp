// Alerts that meet sheets and opened files: whatever asks for a sheet while an alert awaits its answer (a file
// opened from outside, a scripted Import) waits until the alert has been answered. The alert keeps its keys
// meanwhile, and the sheet comes up after it, with the keys.
#include "ScenarioTest.h"

#include "library/PTLibraryController.h"
#include "library/upkeep/PTImportJournal.h"
#include "transfer/import/PTFileOpenHandler.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace {

class AlertTurnScenario : public ScenarioTest {
protected:
    // The add-icons sheet, shown or waiting its turn; null when none was asked for.
    static QWidget* importSheet()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->accessibleName() == QLatin1String("Import Icons"))
                return window;
        }
        return nullptr;
    }

    // Asks for an add-icons sheet of the circle in one of the ways, and waits until the request has reached the
    // application: its sheet was asked for, or the opened file waits its turn.
    void ask(int way)
    {
        const QString circle = pt::test::fixturePath(QStringLiteral("shapes/circle.svg"));
        if (way == 0) {
            openFromOutside({circle});
        } else {
            const QDBusMessage reply = scriptedImport({circle}, QStringLiteral("Elsewhere"));
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        }
        const PTFileOpenHandler& opens = PTFileOpenHandler::sharedController();
        EXPECT_TRUE(waitFor([&opens] { return importSheet() || (opens.pendingCount() > 0 && !opens.isSuspended()); }))
            << "the request never reached the application";
    }

    // Answers the alert as a user does when a sheet is asked for while it is up: the alert still has the keys and
    // no sheet covers it; Return, on the window that has the keys, answers it.
    void answerWhileAsked(QWidget* alert, int way)
    {
        said << alert->accessibleName();
        ask(way);
        const QWidget* sheet = importSheet();
        EXPECT_FALSE(sheet && sheet->isVisible()) << "the sheet came up over the alert";
        EXPECT_TRUE(waitFor([alert] { return QGuiApplication::focusWindow() == alert->windowHandle(); }))
            << "the alert has not the keys";
        press(QKeySequence(Qt::Key_Return));
    }
    void answerAlertAsked(int way)
    {
        answerNextModal([this, way](QWidget* alert) { answerWhileAsked(alert, way); });
    }

    // The sheet asked for comes up once the alert has gone, with the keys, and goes with Escape.
    void expectSheetAfterAlert()
    {
        // Held weakly: the sheet goes as it is cancelled.
        const QPointer<QWidget> sheet = addIconsSheet();
        ASSERT_NE(sheet, nullptr) << "no add-icons sheet after the alert";
        EXPECT_EQ(QGuiApplication::focusWindow(), sheet->windowHandle());
        press(QKeySequence(Qt::Key_Escape));
        EXPECT_TRUE(waitForSheetToGo(sheet)) << "Escape left the sheet up";
    }

    QStringList said;
};

const char* const Ways[] = {"a file opened from outside", "a scripted Import"};

// The launch after an import that never ended: it says so in an alert, over the main window.
class InterruptedImportAlertScenario : public AlertTurnScenario, public ::testing::WithParamInterface<int> {
protected:
    void beforeLaunch() override
    {
        const QString journals = QDir(QDir(PTLibraryController::defaultBaseDirectory())
                                          .filePath(PTLibraryController::defaultName()))
                                     .filePath(PTImportJournal::FolderName);
        ASSERT_TRUE(QDir().mkpath(journals));
        QFile journal(QDir(journals).filePath(QStringLiteral("killed.") + PTImportJournal::Extension));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly) && journal.write("began 0\n") > 0);
        answerLaunchAlert();
    }

    // The first launch's welcome comes before the alert.
    void answerLaunchAlert()
    {
        answerNextModal([this](QWidget* window) {
            if (!qobject_cast<QMessageBox*>(window)) {
                window->close();
                answerLaunchAlert();
                return;
            }
            answerWhileAsked(window, GetParam());
        });
    }
};

// A file opened, or an Import asked for, while the launch's "An import was interrupted." alert is up: Return
// answers the alert, and the add-icons sheet comes after it with the keys.
TEST_P(InterruptedImportAlertScenario, ASheetAskedForDuringTheLaunchAlertComesAfterIt)
{
    ASSERT_TRUE(waitFor([this] { return !said.isEmpty(); })) << "no alert at launch";
    EXPECT_TRUE(said.first().contains(QStringLiteral("interrupted"))) << said.first().toStdString();
    expectSheetAfterAlert();
}

INSTANTIATE_TEST_SUITE_P(Ways, InterruptedImportAlertScenario, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "OpenedFile" : "ScriptedImport");
                         });

// A new group given a name that cannot be (it holds "/"): the alert that says so comes once the name field has
// closed, and a sheet asked for while it is up comes after it. The sheet's Return imports, Escape then reaches the
// window, and the group keeps the name it had.
TEST_F(AlertTurnScenario, ASheetAskedForDuringARefusedNameComesAfterTheAlert)
{
    importFolder(QStringLiteral("arrows"), QStringLiteral("Arrows"));
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(Ways[way]);
        said.clear();
        press(QKeySequence(QStringLiteral("Ctrl+Shift+N")));
        QLineEdit* field = nullptr;
        ASSERT_TRUE(waitFor([&field] { return (field = qobject_cast<QLineEdit*>(QApplication::focusWidget())); }))
            << "no name field for the new group";
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Grp <i>One</i>"));
        answerAlertAsked(way);
        press(QKeySequence(Qt::Key_Return));
        ASSERT_TRUE(waitFor([this] { return !said.isEmpty(); })) << "the name was not refused";
        EXPECT_EQ(said.first(), QStringLiteral("The name was not changed."));
        const QPointer<QWidget> sheet = addIconsSheet();
        ASSERT_NE(sheet, nullptr) << "no add-icons sheet after the alert";
        press(QKeySequence(Qt::Key_Return));
        ASSERT_TRUE(waitForSheetToGo(sheet)) << "Return left the sheet up";
        ASSERT_TRUE(waitFor([] { return QGuiApplication::modalWindow() == nullptr; })) << "the import's sheets stay";
        press(QKeySequence(Qt::Key_Escape));
        QCoreApplication::processEvents();
    }
    const QStringList groups = namesOnDisk(QStringLiteral("PTGroup"));
    EXPECT_EQ(groups.size(), 2) << groups.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(groups.filter(QStringLiteral("/")).isEmpty()) << groups.join(QStringLiteral(", ")).toStdString();
}

} // namespace

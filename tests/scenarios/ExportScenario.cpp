#include "DownloadTestSupport.h"
#include "FakeDesktopServices.h"
#include "LoopbackHTTPServer.h"
#include "ScenarioTest.h"
#include "ScratchMount.h"

#include "app/PTToolbarController.h"
#include "app/PTWindow.h"
#include "browser/grid/PTGridView.h"
#include "platform/ui/SheetHost.h"
#include "transfer/export/PTExportOutputOptionSet.h"
#include "transfer/export/PTExportPresetController.h"
#include "transfer/export/PTExportSheetController.h"
#include "transfer/PTDownloadController.h"
#include "ui/colour/PTColourWellControl.h"
#include "ui/colour/PTToolbarColorWellControl.h"
#include "ui/controls/PTSheetViewPopupButton.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <ostream>

namespace {

class ExportScenario : public ScenarioTest {
protected:
    // Imports the shapes, clicks the circle and chooses Export... from its context menu; answers the sheet.
    QWidget* openExportSheet()
    {
        importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
        return openExportSheetOfCircle();
    }

    // Clicks the shown circle and chooses Export... from its context menu; answers the sheet.
    QWidget* openExportSheetOfCircle()
    {
        const QPoint circle = gridItemPoint(QStringLiteral("Circle"));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, circle);
        EXPECT_TRUE(waitFor([this] { return selectedItemNames() == QStringList{"Circle"}; }));
        QMenu* menu = contextMenu(grid()->viewport(), circle);
        if (!menu) {
            ADD_FAILURE() << "the icon has no context menu";
            return nullptr;
        }
        QAction* item = itemShownAs(menu, QStringLiteral("Export..."));
        if (!item) {
            ADD_FAILURE() << "no Export... in the icon's context menu";
            return nullptr;
        }
        clickMenuItem(item);
        QWidget* sheet = nullptr;
        EXPECT_TRUE(waitFor([&sheet] { return (sheet = visibleWidget(QStringLiteral("Export Icons"))) != nullptr; }))
            << "no export sheet";
        return sheet;
    }

    // The sheet's preset pop-up: the one that offers Custom Options.
    static PTSheetViewPopupButton* presetPopUp(QWidget* sheet)
    {
        for (auto* popUp : sheet->findChildren<PTSheetViewPopupButton*>()) {
            if (popUp->menu() && itemShownAs(popUp->menu(), QStringLiteral("Custom Options")))
                return popUp;
        }
        return nullptr;
    }

    static void click(const QString& accessibleName)
    {
        QWidget* widget = visibleWidget(accessibleName);
        ASSERT_NE(widget, nullptr) << "nothing shown is called " << accessibleName.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Adds an output row to the sheet's outputs and saves them as a new preset of that name.
    static void savePreset(const QString& name)
    {
        click(QStringLiteral("Add output"));
        auto* field = qobject_cast<QLineEdit*>(visibleWidget(QStringLiteral("Preset name")));
        ASSERT_NE(field, nullptr) << "editing the outputs offers no preset name";
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, name);
        click(QStringLiteral("Save preset"));
    }

    // Answers the next folder panel with the folder.
    void answerFolderPanel(const QString& folder)
    {
        answerNextModal([folder](QWidget* window) {
            auto* panel = qobject_cast<QFileDialog*>(window);
            ASSERT_NE(panel, nullptr) << "no folder panel";
            auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            field->setText(folder);
            QTest::keyClick(field, Qt::Key_Return);
        });
    }

    // Starts the sheet's export with `start`, answers the folder panel with the folder and waits until the export
    // has ended and the sheet has gone; answers the names of the files written.
    QStringList exportInto(const QPointer<QWidget>& sheet, const QString& folder, const std::function<void()>& start)
    {
        answerFolderPanel(folder);
        start();
        EXPECT_TRUE(waitFor([&] { return !QDir(folder).isEmpty(QDir::Files); })) << "nothing exported";
        // The sheet goes once the export has ended.
        EXPECT_TRUE(waitForSheetToGo(sheet)) << "the sheet stays after the export";
        EXPECT_TRUE(waitFor([] { return QGuiApplication::modalWindow() == nullptr; }));
        return QDir(folder).entryList(QDir::Files);
    }

    static void closeSheet(QWidget* sheet)
    {
        clickButton(sheet, QStringLiteral("Cancel"));
        EXPECT_TRUE(waitForSheetToGo(sheet));
    }
};

using PresetScenario = ExportScenario;

// Exports into a folder on a small disk of its own that is full.
class FullDiskExportScenario : public ExportScenario {
protected:
    void SetUp() override
    {
        ExportScenario::SetUp();
        if (!disk.ok())
            GTEST_SKIP() << disk.error().toStdString();
        disk.fillUp();
    }

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("full"));
    const pt::test::ScratchMount disk = pt::test::ScratchMount::smallDisk(folder, 16 * 1024);
};

// An export onto a full disk says in the window how many files could not be written and why, and does not reveal
// the folder as after an export that went well.
TEST_F(FullDiskExportScenario, AnExportOntoAFullDiskSaysWhatWasLost)
{
    FakeFileManager fileManager(QStringLiteral("scenario-export-file-manager"));
    // Held weakly: the sheet goes as the export fails.
    const QPointer<QWidget> sheet = openExportSheet();
    ASSERT_NE(sheet, nullptr);

    answerFolderPanel(folder);
    QString said;
    answerNextModal([&said](QWidget* window) {
        auto* alert = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(alert, nullptr) << "no alert";
        said = alert->text() + u'\n' + alert->informativeText();
        clickButton(alert, QStringLiteral("OK"));
    });
    clickButton(sheet, QStringLiteral("Export"));
    ASSERT_TRUE(waitFor([&said] { return !said.isEmpty(); })) << "nothing was said: " << modals.join(", ").toStdString();
    EXPECT_TRUE(said.startsWith(QStringLiteral("1 of 1 file could not be exported.\n"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << said.toStdString();
    EXPECT_TRUE(said.contains(folder)) << said.toStdString();
    EXPECT_TRUE(waitForSheetToGo(sheet));
    // A reveal would be due a second after the export's end.
    ASSERT_TRUE(pt::test::runMainQueuePast(1500));
    ASSERT_TRUE(roundTripToFileManager());
    EXPECT_TRUE(fileManager.shown.isEmpty()) << "the folder was revealed";
}

// How the user answers an alert: Return, or a click on its OK.
enum class Answer { Return, Click };

void PrintTo(Answer answer, std::ostream* out)
{
    *out << (answer == Answer::Return ? "Return" : "a click on OK");
}

// Hundreds of icons exported at 256 pixels into a folder on a small disk of its own with room for a few of them.
class NearlyFullDiskExportScenario : public ExportScenario, public ::testing::WithParamInterface<Answer> {
protected:
    void SetUp() override
    {
        ExportScenario::SetUp();
        if (!disk.ok())
            GTEST_SKIP() << disk.error().toStdString();
    }

    static constexpr int Icons = 600;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("nearly-full"));
    const pt::test::ScratchMount disk = pt::test::ScratchMount::smallDisk(folder, 64 * 1024);
};

// The alert saying what the export lost comes while the export sheet is still on the window: it keeps its keys and
// clicks, and the sheet stays out of sight beneath it, so that Return or a click on OK answers the alert and nothing
// runs again; the sheet then goes with the export.
TEST_P(NearlyFullDiskExportScenario, TheAlertOverTheSheetTakesItsAnswerAndNothingRunsAgain)
{
    QTemporaryDir source;
    ASSERT_TRUE(writeIcons(source.path(), Icons));
    importFolder(source.path(), QStringLiteral("Hundreds"));
    const QString first = gridItemNames().value(0);
    clickGridItem(first);
    press(QKeySequence::SelectAll);
    ASSERT_TRUE(waitFor([this] { return selectedItemNames().size() == Icons; }));
    QMenu* menu = contextMenu(grid()->viewport(), gridItemPoint(first));
    ASSERT_NE(menu, nullptr) << "the icons have no context menu";
    QAction* item = itemShownAs(menu, QStringLiteral("Export..."));
    ASSERT_NE(item, nullptr);
    clickMenuItem(item);
    // Held weakly: the sheet goes with the export.
    QPointer<QWidget> sheet;
    ASSERT_TRUE(waitFor([&sheet] { return (sheet = visibleWidget(QStringLiteral("Export Icons"))) != nullptr; }));
    auto* size = qobject_cast<QLineEdit*>(sheetWidget(sheet, QStringLiteral("Size")));
    ASSERT_NE(size, nullptr);
    QTest::mouseClick(size, Qt::LeftButton);
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("256"));

    answerFolderPanel(folder);
    QString said;
    bool sheetShown = true;
    bool hadKeys = false;
    bool answered = false;
    answerNextModal([&](QWidget* window) {
        auto* alert = qobject_cast<QMessageBox*>(window);
        ASSERT_NE(alert, nullptr) << "no alert";
        said = alert->text() + u'\n' + alert->informativeText();
        sheetShown = sheet && sheet->isVisible();
        // A sheet shown after the alert blocks it: the keys would never come.
        const auto keysAtAlert = [alert] { return QGuiApplication::focusWindow() == alert->windowHandle(); };
        waitFor([&] { return keysAtAlert() || (sheet && sheet->isVisible()); });
        hadKeys = keysAtAlert();
        if (GetParam() == Answer::Return)
            press(QKeySequence(Qt::Key_Return));
        else
            clickAsTheDesktopDoes(alert->button(QMessageBox::Ok));
        answered = alert->isHidden();
        // Left up, it would hold the scenario until the deadline.
        if (!answered)
            alert->done(QMessageBox::Ok);
    });
    clickButton(sheet, QStringLiteral("Export"));
    ASSERT_TRUE(waitFor([&said] { return !said.isEmpty(); })) << "nothing was said: " << modals.join(", ").toStdString();
    EXPECT_FALSE(sheetShown) << "the sheet came back over the alert";
    EXPECT_TRUE(hadKeys) << "the alert has not the keys";
    EXPECT_TRUE(answered) << "the alert stayed up";
    EXPECT_TRUE(waitForSheetToGo(sheet)) << "the sheet stays after the export";
    ASSERT_TRUE(waitFor([] { return QGuiApplication::modalWindow() == nullptr; }));
    EXPECT_EQ(modals.size(), 2) << "more than the folder panel and the alert: " << modals.join(", ").toStdString();

    const QRegularExpressionMatch lost =
        QRegularExpression(QStringLiteral("^(\\d+) of %1 files could not be exported\\.\n").arg(Icons)).match(said);
    ASSERT_TRUE(lost.hasMatch()) << said.toStdString();
    const int failures = lost.captured(1).toInt();
    EXPECT_LT(failures, Icons) << "the disk took none";
    EXPECT_TRUE(said.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << said.toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), Icons - failures) << "the files said written are not there";
}

INSTANTIATE_TEST_SUITE_P(Answers, NearlyFullDiskExportScenario, ::testing::Values(Answer::Return, Answer::Click),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                             return std::string(info.param == Answer::Return ? "Return" : "ClickOnOK");
                         });

// New rows start in the colour the toolbar gives the icons, and the sheet's head opens the export preferences.
TEST_F(ExportScenario, TheSheetTakesTheToolbarColourAndOpensTheExportPreferences)
{
    const QColor toolbar(0xd0, 0x34, 0x2c);
    PTToolbarController::sharedController()->colorWellControl()->setColor(toolbar);
    QWidget* sheet = openExportSheet();
    ASSERT_NE(sheet, nullptr);
    const QList<PTColourWellControl*> wells = sheet->findChildren<PTColourWellControl*>();
    ASSERT_EQ(wells.size(), 1) << "one row, one colour well";
    EXPECT_EQ(wells.first()->color(), toolbar);

    click(QStringLiteral("Export Preferences"));
    expectPreferencesOpenAt(QStringLiteral("io"));
    closeSheet(sheet);
}

// A preset file opened from the desktop while the sheet is up (its extension in capitals) is imported and offered
// in the sheet's pop-up at once; the choice shown stays.
TEST_F(ExportScenario, APresetOpenedWhileTheSheetIsUpJoinsItsPopUp)
{
    QTemporaryDir dir;
    PTExportOutputOptionSet shared;
    shared.name = QStringLiteral("Shared Sizes");
    shared.addOutputOption(PTExportOutputOption());
    const QString path = dir.filePath(QStringLiteral("SHARED.PTPRESET"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(shared.data());
    file.close();

    QWidget* sheet = openExportSheet();
    ASSERT_NE(sheet, nullptr);
    PTSheetViewPopupButton* popUp = presetPopUp(sheet);
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(itemShownAs(popUp->menu(), QStringLiteral("Shared Sizes")), nullptr);

    openFromOutside({path});
    EXPECT_TRUE(waitFor([popUp] { return itemShownAs(popUp->menu(), QStringLiteral("Shared Sizes")) != nullptr; }))
        << "the pop-up does not offer the opened preset";
    EXPECT_EQ(popUp->accessibleName(), QStringLiteral("Custom Options"));
    closeSheet(sheet);
}

// A download asked for while the sheet is up shows its progress at once, over the sheet, while it runs; the sheet
// comes back as it was once the download is cancelled.
TEST_F(ExportScenario, ADownloadShowsItsProgressOverTheSheet)
{
    // The length is announced and nothing follows: the download runs until it is cancelled.
    LoopbackHTTPServer server([](const LoopbackHTTPServer::Request&, QTcpSocket* socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 13800\r\n\r\n");
        socket->flush();
    });
    const QPointer<QWidget> sheet = openExportSheet();
    ASSERT_NE(sheet, nullptr);
    PTDownloadController& controller = PTDownloadController::sharedController();
    openItems({pt::test::downloadRequest(server.url(QStringLiteral("/running.svg")))});
    ASSERT_TRUE(waitFor([&] {
        return controller.sheet() && controller.sheet()->subTitle() == QStringLiteral("running.svg") &&
               controller.sheet()->message() == PTDownloadController::byteLabel(0, 13800);
    })) << "the download did not start";
    QWidget* progress = controller.sheet()->window();
    EXPECT_TRUE(progress->isVisible()) << "the download runs with no progress to see";
    EXPECT_EQ(pt::SheetHost::parentOfSheet(progress), sheet.data());
    EXPECT_EQ(controller.sheet()->title(), PTDownloadController::DownloadingTitle);
    EXPECT_TRUE(waitFor([progress] { return QApplication::activeWindow() == progress; }))
        << "the download's sheet does not have the keys";
    EXPECT_FALSE(sheet->isVisible()) << "the sheet shows around the download's";

    if (progress->isVisible())
        QTest::mouseClick(controller.cancelControl(), Qt::LeftButton);
    else
        controller.cancelCurrentDownload();
    ASSERT_TRUE(waitFor([&] { return !controller.isBusy(); }));
    ASSERT_TRUE(waitFor([&] { return sheet && sheet->isVisible(); })) << "the sheet did not come back";
    closeSheet(sheet);
}

// A preset named with "&" shows it (and no underlined letter) in the pop-up and in Export with Preset, and each
// Update rewrites its one file.
TEST_F(PresetScenario, APresetNamedWithAnAmpersandKeepsItAndItsOwnFile)
{
    const QString name = QStringLiteral("Web & Print");
    QWidget* sheet = openExportSheet();
    ASSERT_NE(sheet, nullptr);
    savePreset(name);

    PTSheetViewPopupButton* popUp = presetPopUp(sheet);
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->accessibleName().trimmed(), name);
    QAction* item = itemShownAs(popUp->menu(), name);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty()) << item->text().toStdString();

    auto* save = qobject_cast<QPushButton*>(visibleWidget(QStringLiteral("Save preset")));
    ASSERT_NE(save, nullptr);
    for (int update = 0; update < 2; ++update) {
        click(QStringLiteral("Add output"));
        EXPECT_EQ(save->text(), QStringLiteral("Update"));
        click(QStringLiteral("Save preset"));
    }
    const QDir folder(PTExportPresetController::saveLocation());
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(QStringLiteral(", ")).toStdString();
    const auto stored = PTExportOutputOptionSet::fromFile(folder.filePath(files.first()));
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored->name, name);
    EXPECT_EQ(stored->outputOptions().size(), 4) << "one row, one added before Create and one before each Update";
    closeSheet(sheet);

    QMenu* menu = contextMenu(grid()->viewport(), gridItemPoint(QStringLiteral("Circle")));
    ASSERT_NE(menu, nullptr);
    QAction* presets = itemShownAs(menu, QStringLiteral("Export with Preset"));
    ASSERT_TRUE(presets && presets->menu());
    QAction* entry = itemShownAs(presets->menu(), name);
    ASSERT_NE(entry, nullptr) << "Export with Preset does not offer " << name.toStdString();
    EXPECT_TRUE(QKeySequence::mnemonic(entry->text()).isEmpty()) << entry->text().toStdString();
    menu->close();
}

// A preset named with double quotes is exported, by the preset's own Export..., under the name its save panel
// proposes when the user only presses Return.
TEST_F(PresetScenario, APresetNamedWithQuotesIsExportedUnderItsName)
{
    QWidget* sheet = openExportSheet();
    ASSERT_NE(sheet, nullptr);
    savePreset(QStringLiteral("Say \"q"));

    QString proposed;
    answerNextModal([&proposed](QWidget* window) {
        auto* name = window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr) << "no save panel";
        proposed = name->text();
        QTest::keyClick(name, Qt::Key_Return);
    });
    auto* actions = qobject_cast<QPushButton*>(visibleWidget(QStringLiteral("Preset actions")));
    ASSERT_TRUE(actions && actions->menu());
    // The menu runs its own event loop from the click; it is answered from inside that loop.
    QTimer::singleShot(0, actions, [actions] {
        if (QAction* item = itemShownAs(actions->menu(), QStringLiteral("Export...")))
            QTest::mouseClick(actions->menu(), Qt::LeftButton, {}, actions->menu()->actionGeometry(item).center());
        else
            actions->menu()->close();
    });
    QTest::mouseClick(actions, Qt::LeftButton);
    const auto written = [] { return QDir::home().entryList({QStringLiteral("*.ptpreset")}, QDir::Files); };
    ASSERT_TRUE(waitFor([&] { return !proposed.isEmpty() && !written().isEmpty(); })) << "no preset exported";
    EXPECT_EQ(written(), QStringList{proposed}) << "the panel showed " << proposed.toStdString();
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("say 'q"), Qt::CaseInsensitive)) << proposed.toStdString();
    for (const QString& file : written())
        QFile::remove(QDir::home().filePath(file));
    closeSheet(sheet);
}

// Export asks for the folder in a panel titled for the export that starts in the home folder; the next export's
// panel starts in the folder the last one went to.
TEST_F(ExportScenario, TheFolderPanelIsTitledAndStartsInTheLastExportFolder)
{
    QTemporaryDir exports;
    // Held weakly: the sheet goes once its export is done.
    QPointer<QWidget> sheet = openExportSheet();
    ASSERT_NE(sheet, nullptr);
    QString title;
    QString first;
    answerNextModal([&](QWidget* window) {
        auto* panel = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(panel, nullptr) << "no folder panel";
        title = panel->windowTitle();
        first = panel->directory().absolutePath();
        EXPECT_EQ(panel->fileMode(), QFileDialog::Directory) << "the panel chooses files";
        auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(exports.path());
        QTest::keyClick(field, Qt::Key_Return);
    });
    clickButton(sheet, QStringLiteral("Export"));
    EXPECT_EQ(title, PTExportSheetController::FolderPanelTitle);
    EXPECT_EQ(first, QDir::homePath());
    EXPECT_TRUE(waitFor([&] { return !QDir(exports.path()).isEmpty(QDir::Files); })) << "nothing exported";
    ASSERT_TRUE(waitForSheetToGo(sheet)) << "the sheet stays after the export";
    ASSERT_TRUE(waitFor([] { return QGuiApplication::modalWindow() == nullptr; }));
    window()->activateWindow();

    sheet = openExportSheetOfCircle();
    ASSERT_NE(sheet, nullptr);
    QString second;
    answerNextModal([&](QWidget* window) {
        auto* panel = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(panel, nullptr) << "no folder panel";
        second = panel->directory().absolutePath();
        panel->reject();
    });
    clickButton(sheet, QStringLiteral("Export"));
    EXPECT_EQ(second, QDir(exports.path()).absolutePath());
    EXPECT_TRUE(sheet->isVisible()) << "cancelling the panel ended the sheet";
    closeSheet(sheet);
}

// A size the export cannot read ("abc", or a folder's path typed into the wrong field) is marked in its field and
// holds Export back, its button and Return alike; fixed, with any way of writing a size the export reads, Export is
// offered again and writes the size typed.
TEST_F(ExportScenario, AnUnreadableSizeHoldsExportBackUntilFixed)
{
    QTemporaryDir exports;
    // One PNG row, whatever an earlier export left for the sheet to show again.
    PTExportSheetController::resetLastUsedSet();
    // Held weakly: the sheet goes once its export is done.
    QPointer<QWidget> sheet = openExportSheet();
    ASSERT_NE(sheet, nullptr);
    auto* size = qobject_cast<QLineEdit*>(sheetWidget(sheet, QStringLiteral("Size")));
    QWidget* exportButton = sheetWidget(sheet, QStringLiteral("Export"));
    ASSERT_NE(size, nullptr);
    ASSERT_NE(exportButton, nullptr);
    QTest::mouseClick(size, Qt::LeftButton);
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("abc"));
    EXPECT_FALSE(exportButton->isEnabled()) << "Export is offered with the size abc";
    EXPECT_FALSE(size->accessibleDescription().isEmpty()) << "the field does not say what is wrong";
    press(QKeySequence(Qt::Key_Return));
    ASSERT_TRUE(pt::test::settleWorkers()); // an export begun would have asked for its folder by then
    EXPECT_TRUE(modals.isEmpty()) << "Return exported: " << modals.join(", ").toStdString();

    // Sizes read as typed: a unit, a unit after both sides, a multiplication sign, a blank between the sides, a
    // letter after them, a scale after an at sign.
    for (const QString& text : {QStringLiteral("40px"), QStringLiteral("32\u00d732"), QStringLiteral("32 32"),
                                QStringLiteral("32x32s"), QStringLiteral("@2x"), QStringLiteral("40x24px")}) {
        SCOPED_TRACE(text.toStdString());
        size->selectAll();
        QTest::keyClicks(size, text);
        EXPECT_EQ(size->text(), text);
        EXPECT_TRUE(exportButton->isEnabled()) << "Export stays refused once the size is fixed";
        EXPECT_TRUE(size->accessibleDescription().isEmpty()) << size->accessibleDescription().toStdString();
    }
    const QStringList written = exportInto(sheet, exports.path(), [this] { press(QKeySequence(Qt::Key_Return)); });
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(QImageReader(QDir(exports.path()).filePath(written.first())).size(), QSize(40, 24));
}

} // namespace

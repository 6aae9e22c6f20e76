/*
 * Tests cover the export sheet: PTExportSheetController, its per-output rows of
 * PTExportSheetOptionViewController, its preset pop-up, and the static export run
 * performExportOfItems. SetUp installs a temporary library, reloads presets, clears the remembered
 * last-used rows and installs a browser shell that records calls; tests that need panels, progress
 * sheets or alerts install a FakeLibraryShell themselves and uninstall it before returning. Sheets
 * are driven through their accessors and by simulated keys, clicks and pointer moves. Drawing is
 * checked by grabbing the window and sampling pixels, scaled by the device pixel ratio. Export
 * runs and imports finish on the main queue, so tests spin it until their completion is seen.
 */
#include "FakeBrowserSeams.h"
#include "FakeLibraryShell.h"
#include "ImportTestSupport.h"
#include "TestSupport.h"
#include "ThemeScope.h"
#include "library/upkeep/PTLibraryShell.h"
#include "library/upkeep/PTQuitHold.h"
#include "library/PTLibraryController.h"
#include "platform/runtime/Defaults.h"
#include "transfer/export/PTExportPresetController.h"
#include "transfer/export/PTExportSheetController.h"
#include "transfer/export/PTExportSheetOptionViewController.h"
#include "ui/colour/PTColourWellControl.h"
#include "ui/controls/PTSheetViewPopupButton.h"
#include "ui/controls/PTSheetTextField.h"
#include "ui/views/PTSheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <QTest>
#include <QCursor>
#include <QApplication>
#include <QEnterEvent>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Items whose paths don't exist, which is enough for sheets that are built but never export.
QList<PTExporter::Item> items(int count)
{
    QList<PTExporter::Item> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("/nowhere/%1.svg").arg(i), QString::number(i), {}, 0});
    return list;
}

// Returns the first enabled action whose trimmed title matches, or null; disabled entries such as
// section headers are skipped, so a header never comes back.
QAction* itemTitled(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->text().trimmed() == title && action->isEnabled())
            return action;
    return nullptr;
}

// A shell whose open panel is a real one, run modally over the window in front; it chooses nothing.
class ModalPanelShell : public pt::test::FakeLibraryShell {
public:
    // Records the request through the base, then runs a real file dialog over the active window;
    // exec blocks in its own event loop until something closes the dialog, and the empty answer
    // means no folder was chosen.
    QString runOpenPanel(const PanelRequest& request) override
    {
        FakeLibraryShell::runOpenPanel(request);
        QFileDialog panel(QApplication::activeWindow());
        panel.exec();
        return {};
    }
};

class ExportSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PTLibraryController::setCurrentLibrary(
            PTLibraryController::initWithCreatingLibraryAtPath(dir.filePath(QStringLiteral("Test.ptlibrary"))));
        PTExportPresetController::sharedController().reload();
        // Without this, a sheet would open with the rows left by an earlier test, since sheets
        // remember them, as the reopening test shows.
        PTExportSheetController::resetLastUsedSet();
        PTBrowserShell::install(shell);
    }
    void TearDown() override
    {
        // The reverse order of SetUp; the reload after clearing the library leaves no presets for
        // later tests.
        PTBrowserShell::install(nullptr);
        PTLibraryController::setCurrentLibrary(nullptr);
        PTExportPresetController::sharedController().reload();
    }
    // An 8 by 8 PNG of the colour in the test's folder, as an item to export.
    PTExporter::Item swatch(const QString& name, const QColor& colour) const
    {
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(colour);
        const QString path = dir.filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(path));
        // Unlike items(), the path is a real image, so an export can read it.
        return {path, name, {}, 1};
    }

    QTemporaryDir dir;
    // Several tests check the calls this shell records and the colour it offers.
    std::shared_ptr<FakeBrowserShell> shell = std::make_shared<FakeBrowserShell>();
};

TEST_F(ExportSheetTest, SubtitleCountsTheIcons)
{
    // One icon takes the singular and three take the plural.
    EXPECT_EQ(PTExportSheetController(items(1), std::nullopt).subTitle(), QStringLiteral("1 Icon Selected"));
    EXPECT_EQ(PTExportSheetController(items(3), std::nullopt).subTitle(), QStringLiteral("3 Icons Selected"));
}

TEST_F(ExportSheetTest, TheTitleBarButtonOpensTheExportPreferences)
{
    PTExportSheetController sheet(items(1), std::nullopt);
    QWidget* button = nullptr;
    // The button is found by accessible name; if several matched, the last one would be used.
    for (QWidget* widget : sheet.window()->findChildren<QWidget*>())
        if (widget->accessibleName() == QLatin1String("Export Preferences"))
            button = widget;
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // The click reaches the browser shell as one "prefs io" call.
    EXPECT_EQ(shell->calls, QStringList{"prefs io"});
}

// Presets imported while the sheet is open join its pop-up; what the user had chosen stays chosen.
TEST_F(ExportSheetTest, ImportedPresetsJoinTheOpenPopUp)
{
    PTExportOutputOptionSet kept;
    kept.name = QStringLiteral("Kept");
    kept.addOutputOption(PTExportOutputOption());
    ASSERT_TRUE(PTExportPresetController::sharedController().savePreset(kept, true).ok());
    PTExportOutputOptionSet arriving;
    arriving.name = QStringLiteral("Arriving");
    arriving.addOutputOption(PTExportOutputOption());
    const auto file =
        PTExportPresetController::exportPresetToPath(arriving, dir.filePath(QStringLiteral("a.ptpreset")));
    ASSERT_TRUE(file.ok());

    const struct {
        const char* chosen;
        QString shown;
    } cases[] = {{"Kept", QStringLiteral("Kept")},
                 {"Default", QStringLiteral("Default")},
                 {nullptr, QStringLiteral("Custom Options")}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.shown.toStdString());
        PTExportSheetController sheet(items(1), std::nullopt);
        if (entry.chosen)
            sheet.choosePresetItem(itemTitled(sheet.presetMenu(), QString::fromLatin1(entry.chosen)));
        // The same file is imported in each case, and each import adds one preset with a new
        // identifier.
        const qsizetype before = PTExportPresetController::sharedController().presets().size();
        bool done = false;
        PTExportPresetController::importPresets({*file}, [&done](const auto&) { done = true; });
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
        ASSERT_EQ(PTExportPresetController::sharedController().presets().size(), before + 1);
        EXPECT_TRUE(itemTitled(sheet.presetMenu(), QStringLiteral("Arriving")));
        ASSERT_TRUE(sheet.selectedPresetItem());
        // The pop-up's chosen entry survives the menu being rebuilt with the arriving preset.
        EXPECT_EQ(sheet.selectedPresetItem()->text().trimmed(), entry.shown);
    }
}

TEST_F(ExportSheetTest, EditingABuiltInGivesCustomOptions)
{
    PTExportSheetController sheet(items(2), std::nullopt);
    // The built-in brings five rows, one per output; row 1 holds 33s with the -hdpi suffix, as in
    // the built-in table.
    sheet.choosePresetItem(itemTitled(sheet.presetMenu(), QStringLiteral("Notification Icons")));
    ASSERT_EQ(sheet.rows().size(), 5);
    EXPECT_EQ(sheet.outputOptions()[1].sizeFormat, QStringLiteral("33s"));
    EXPECT_EQ(sheet.outputOptions()[1].suffix, QStringLiteral("-hdpi"));
    // Any edit to a built-in's rows switches the pop-up to Custom Options and shows the name field
    // and save button.
    sheet.rows()[0]->setSizeText(QStringLiteral("20s"));
    EXPECT_EQ(sheet.selectedPresetItem()->text(), QStringLiteral("Custom Options"));
    EXPECT_TRUE(sheet.presetActionViewVisible());
    EXPECT_TRUE(sheet.presetNameInput()->text().isEmpty());
    EXPECT_FALSE(sheet.savePresetButton()->isEnabled());
    // A name of only spaces counts as no name, so saving stays disabled.
    sheet.presetNameInput()->setText(QStringLiteral("   "));
    EXPECT_FALSE(sheet.savePresetButton()->isEnabled());
}

TEST_F(ExportSheetTest, UserPresetStaysSelectedAndUpdateRewritesItsFile)
{
    // Starting from default rows, a size is set, the rows are named and saved; the new preset
    // becomes the pop-up's choice and the button turns to Update.
    PTExportSheetController sheet(items(1), std::nullopt);
    sheet.rows()[0]->setSizeText(QStringLiteral("48s"));
    sheet.presetNameInput()->setText(QStringLiteral("Icons"));
    ASSERT_TRUE(sheet.savePresetButton()->isEnabled());
    sheet.savePreset();
    const QString folder = PTExportPresetController::saveLocation();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"icons.ptpreset"});
    EXPECT_EQ(sheet.selectedPresetItem()->text().trimmed(), QStringLiteral("Icons"));
    EXPECT_EQ(sheet.savePresetButton()->text(), QStringLiteral("Update"));

    // Editing a user preset's rows keeps it chosen, unlike a built-in, so Update rewrites
    // icons.ptpreset instead of adding a second file.
    sheet.rows()[0]->setSizeText(QStringLiteral("64s"));
    EXPECT_EQ(sheet.selectedPresetItem()->text().trimmed(), QStringLiteral("Icons"));
    sheet.savePreset();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"icons.ptpreset"});
    const auto read = PTExportOutputOptionSet::fromFile(QDir(folder).filePath("icons.ptpreset"));
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read->outputOptions().size(), 1);
    EXPECT_EQ(read->outputOptions()[0].sizeFormat, QStringLiteral("64s"));
}

TEST_F(ExportSheetTest, PopUpShowsAmpersandsInPresetNames)
{
    for (const char* name : {"R&D", "Tom && Jerry"}) {
        PTExportOutputOptionSet set;
        set.name = QString::fromUtf8(name);
        set.addOutputOption(PTExportOutputOption());
        ASSERT_TRUE(PTExportPresetController::sharedController().savePreset(set, true).ok());
    }
    PTExportSheetController sheet(items(1), std::nullopt);
    auto* popUp = sheet.window()->findChild<PTSheetViewPopupButton*>();
    ASSERT_TRUE(popUp);
    for (const QString& name : {QStringLiteral("R&D"), QStringLiteral("Tom && Jerry"),
                               QStringLiteral("Toolbar & Navigation Icons")}) {
        SCOPED_TRACE(name.toStdString());
        // Menu entries double each ampersand, so the search uses the doubled title.
        QAction* item = itemTitled(sheet.presetMenu(), QString(name).replace(QStringLiteral("&"), QStringLiteral("&&")));
        ASSERT_TRUE(item);
        EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty());
        sheet.choosePresetItem(item);
        // The button draws the title it announces.
        EXPECT_EQ(popUp->accessibleName().trimmed(), name);
    }
    sheet.choosePresetItem(itemTitled(sheet.presetMenu(), QStringLiteral("R&&D")));
    // The name field takes the plain name with a single ampersand, while the menu entry stays
    // doubled.
    EXPECT_EQ(sheet.presetNameInput()->text(), QStringLiteral("R&D"));
    sheet.savePreset();
    EXPECT_EQ(sheet.selectedPresetItem()->text().trimmed(), QStringLiteral("R&&D"));
    // The saved file keeps the plain name.
    EXPECT_EQ(PTExportOutputOptionSet::fromFile(sheet.selectedPresetItem()->data().value<PTExportOutputOptionSet>().filePath)
                  ->name,
              QStringLiteral("R&D"));
}

TEST_F(ExportSheetTest, ColoursCarryOverToAChosenPreset)
{
    // One row gets a red fill and addOptionFromSender(true) adds a second row; choosing the
    // three-output Tab Bar Icon must leave every output red.
    PTExportSheetController sheet(items(1), std::nullopt);
    sheet.rows()[0]->setFillColor(Qt::red);
    sheet.addOptionFromSender(true);
    sheet.choosePresetItem(itemTitled(sheet.presetMenu(), QStringLiteral("Tab Bar Icon")));
    for (const PTExportOutputOption& option : sheet.outputOptions())
        EXPECT_EQ(option.fillColor, QColor(Qt::red));

    // The rows are given blue, green and no colour; after switching to the five-output preset, the
    // first three keep their colours by position and the fifth has none.
    sheet.rows()[0]->setFillColor(Qt::blue);
    sheet.rows()[1]->setFillColor(Qt::green);
    sheet.rows()[2]->setFillColor(QColor());
    sheet.choosePresetItem(itemTitled(sheet.presetMenu(), QStringLiteral("Notification Icons")));
    const QList<PTExportOutputOption> options = sheet.outputOptions();
    ASSERT_EQ(options.size(), 5);
    EXPECT_EQ(options[0].fillColor, QColor(Qt::blue));
    EXPECT_EQ(options[1].fillColor, QColor(Qt::green));
    EXPECT_FALSE(options[2].fillColor.isValid());
    EXPECT_FALSE(options[4].fillColor.isValid());
}

TEST_F(ExportSheetTest, AtMostFifteenRowsAndASingleRowStays)
{
    // The browser shell's colour becomes the fill of the first row of a new sheet.
    shell->color = Qt::magenta;
    PTExportSheetController sheet(items(1), std::nullopt);
    ASSERT_EQ(sheet.rows().size(), 1);
    EXPECT_EQ(sheet.outputOptions()[0].fillColor, QColor(Qt::magenta));
    // The last remaining row can't be removed, and remove() on it does nothing.
    EXPECT_FALSE(sheet.rows()[0]->removable());
    sheet.rows()[0]->remove();
    EXPECT_EQ(sheet.rows().size(), 1);
    // Twenty adds stop at MaximumRows, and the add button's container hides once the limit is
    // reached.
    for (int i = 0; i < 20; ++i)
        sheet.addOptionFromSender(false);
    EXPECT_EQ(sheet.rows().size(), PTExportSheetController::MaximumRows);
    EXPECT_TRUE(sheet.addOptionButton()->parentWidget()->isHidden());
    ASSERT_TRUE(sheet.rows()[3]->removable());
    // Removing any row below the limit brings the add button back.
    sheet.rows()[3]->remove();
    EXPECT_EQ(sheet.rows().size(), PTExportSheetController::MaximumRows - 1);
    EXPECT_FALSE(sheet.addOptionButton()->parentWidget()->isHidden());
}

TEST_F(ExportSheetTest, FormatsSwapTheSizeControls)
{
    // A row on its own, outside any sheet; changeHandler counts the changes it reports.
    PTExportSheetOptionViewController row;
    int reports = 0;
    row.changeHandler = [&](PTExportSheetOptionViewController*) { ++reports; };
    row.setSizeText(QStringLiteral("48h"));
    // ICO uses its own size, 16s; returning to PNG brings back the typed 48h, so the row keeps the
    // typed size separately.
    row.selectFormat(PTExportFormatICO);
    EXPECT_EQ(row.option().sizeFormat, QStringLiteral("16s"));
    row.selectFormat(PTExportFormatPNG);
    EXPECT_EQ(row.option().sizeFormat, QStringLiteral("48h"));
    // Original disables the size field and colour well and empties the size.
    row.selectFormat(PTExportFormatOriginal);
    EXPECT_FALSE(row.sizeControl()->isEnabled());
    EXPECT_FALSE(row.colorWell()->isEnabled());
    EXPECT_TRUE(row.option().sizeFormat.isEmpty());
    // Four calls changed the row, and each produced one report.
    EXPECT_EQ(reports, 4);

    // Typing reports once, after the edits settle.
    row.selectFormat(PTExportFormatPNG);
    reports = 0;
    for (const char* text : {"3", "32", "32s"}) {
        // setText alone does not emit textEdited, which Qt sends only for user edits, so the
        // signal is emitted by hand as typing would.
        row.sizeControl()->setText(QString::fromUtf8(text));
        emit row.sizeControl()->textEdited(row.sizeControl()->text());
    }
    // Nothing is reported while the edits come in, because the report is deferred.
    EXPECT_EQ(reports, 0);
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return reports > 0; }));
    // Every edit's report was due the same delay after it: any of them runs before a longer one started later.
    ASSERT_TRUE(pt::test::runMainQueuePast(200));
    EXPECT_EQ(reports, 1);
}

TEST_F(ExportSheetTest, ReopeningShowsTheLastUsedRows)
{
    {
        PTExportSheetController sheet(items(1), std::nullopt);
        // A preset is chosen, one row is edited, and the sheet is cancelled; the sheet is
        // destroyed at the end of the block.
        sheet.choosePresetItem(itemTitled(sheet.presetMenu(), QStringLiteral("Tab Bar Icon")));
        sheet.rows()[2]->setSizeText(QStringLiteral("80s"));
        sheet.cancel();
    }
    PTExportSheetController again(items(1), std::nullopt);
    // A new sheet starts from the three rows last used, including the 80s edit.
    ASSERT_EQ(again.rows().size(), 3);
    EXPECT_EQ(again.outputOptions()[2].sizeFormat, QStringLiteral("80s"));
}

TEST_F(ExportSheetTest, Screenshot)
{
    // Runs once per appearance; ThemeScope sets the theme for the loop body only.
    for (const int appearance : {PTAppearanceAqua, PTAppearanceDark}) {
        const bool dark = appearance == PTAppearanceDark;
        SCOPED_TRACE(dark ? "dark" : "light");
        ThemeScope theme(appearance);
        PTExportSheetController sheet(items(3), std::nullopt);
        // Row 0 is red, a second row is added by addOptionFromSender(true) and a third by
        // addOptionFromSender(false); the third is set to ICO and the second gets an unreadable
        // size.
        sheet.rows()[0]->setFillColor(QColor(200, 0, 0));
        sheet.addOptionFromSender(true);
        sheet.addOptionFromSender(false);
        sheet.rows()[2]->selectFormat(PTExportFormatICO);
        sheet.rows()[1]->setSizeText(QStringLiteral("abc"));
        ASSERT_EQ(sheet.rows().size(), 3);
        PTSheet* window = sheet.window();
        window->adjustSize();
        window->show();
        // 50 ms on the main queue lets the shown window lay out and paint before the grab.
        pt::test::runMainQueueFor(50);
        const QImage image = window->grab().toImage();
        ASSERT_TRUE(pt::test::writeScreenshot(image, dark ? QStringLiteral("export-sheet-dark")
                                                           : QStringLiteral("export-sheet")));

        // Three rows stacked one under another, the first row's colour well showing its red.
        const qreal ratio = image.devicePixelRatio();
        QList<int> tops;
        for (PTExportSheetOptionViewController* row : sheet.rows())
            tops << row->view()->mapTo(window, QPoint(0, 0)).y();
        EXPECT_LT(tops[0], tops[1]);
        EXPECT_LT(tops[1], tops[2]);
        const QWidget* well = sheet.rows()[0]->colorWell();
        const QPoint centre = well->mapTo(window, well->rect().center());
        // The colour well's centre must look red: red above 150 and green below 80.
        const QColor sampled = image.pixelColor(int(centre.x() * ratio), int(centre.y() * ratio));
        EXPECT_GT(sampled.red(), 150) << sampled.name().toStdString();
        EXPECT_LT(sampled.green(), 80) << sampled.name().toStdString();
        // The second row's size, unreadable, is marked by a red stroke; the first row's is not.
        const auto leftEdge = [&](int row) {
            const QWidget* field = sheet.rows()[row]->sizeControl();
            // Samples one pixel in from the field's left edge, at mid height, where the mark
            // stroke is drawn.
            const QPoint at = field->mapTo(window, QPoint(1, field->height() / 2));
            return image.pixelColor(int(at.x() * ratio), int(at.y() * ratio));
        };
        EXPECT_GT(leftEdge(1).red(), 180) << leftEdge(1).name().toStdString();
        EXPECT_LT(leftEdge(1).green(), 100) << leftEdge(1).name().toStdString();
        EXPECT_FALSE(leftEdge(0).red() > 180 && leftEdge(0).green() < 100) << leftEdge(0).name().toStdString();
        // The band at the top is not the sheet's body colour under the rows.
        const QColor body = image.pixelColor(image.width() - 3, int((tops[2] + 40) * ratio));
        EXPECT_NE(image.pixelColor(image.width() / 2, 3), QColor(Qt::transparent));
        EXPECT_EQ(body.alpha(), 255);

        // "Add Output" and "Cancel" are the sheets' close buttons, the same in both themes: white, with the grey
        // #98A4AD title.
        for (const QString& name : {QStringLiteral("Add output"), QStringLiteral("Cancel")}) {
            SCOPED_TRACE(name.toStdString());
            const QWidget* button = nullptr;
            // Matched by accessible name among visible push buttons, so a hidden button with the
            // same name is not measured.
            for (const QWidget* widget : window->findChildren<QPushButton*>())
                if (widget->accessibleName() == name && widget->isVisible())
                    button = widget;
            ASSERT_NE(button, nullptr);
            const pt::test::ControlLook look = pt::test::controlLook(image, button);
            EXPECT_EQ(look.face, QColor(Qt::white)) << look.face.name().toStdString();
            // Each channel may differ from the title grey by up to 6, allowing for antialiasing.
            EXPECT_NEAR(look.ink.red(), 0x98, 6) << look.ink.name().toStdString();
            EXPECT_NEAR(look.ink.green(), 0xA4, 6) << look.ink.name().toStdString();
            EXPECT_NEAR(look.ink.blue(), 0xAD, 6) << look.ink.name().toStdString();
        }
        // Hidden before the next appearance builds its own sheet.
        window->hide();
    }
}

// A size the export cannot read marks its field, saying why to assistive technology too, and holds Export (the
// button, the Return key) and saving the rows as a preset back until it is fixed; an ICO or ORIG row, which does
// not use the field, does not hold them.
TEST_F(ExportSheetTest, AnUnreadableSizeIsMarkedAndHoldsExportBackUntilFixed)
{
    // Records panels, so an export that got past the hold would show up as a folder request.
    auto library = std::make_shared<pt::test::FakeLibraryShell>();
    PTLibraryShell::install(library);
    PTExportSheetController sheet(items(2), std::nullopt);
    sheet.addOptionFromSender(false);
    PTExportSheetOptionViewController* row = sheet.rows()[0];
    PTSheetTextField* size = row->sizeControl();
    sheet.presetNameInput()->setText(QStringLiteral("Mine"));
    ASSERT_TRUE(sheet.exportButton()->isEnabled());
    ASSERT_TRUE(sheet.savePresetButton()->isEnabled());

    // Typed into the row's size field, so the text no longer reads as a size.
    QTest::keyClicks(size, QStringLiteral("abc"));
    EXPECT_TRUE(size->isMarked());
    EXPECT_EQ(size->accessibleDescription(), PTExportSheetOptionViewController::sizeProblem());
    EXPECT_FALSE(sheet.exportButton()->isEnabled());
    EXPECT_FALSE(sheet.savePresetButton()->isEnabled());
    // Calling performExport directly while it is held does nothing: after the queue drains, no
    // panel was asked for.
    sheet.performExport();
    ASSERT_TRUE(pt::test::drainMainQueue());
    EXPECT_TRUE(library->panels.isEmpty()) << "the export asked for a folder";

    // ICO and Original don't use the field, so the same unreadable text no longer holds Export
    // back.
    row->selectFormat(PTExportFormatICO);
    EXPECT_TRUE(sheet.exportButton()->isEnabled());
    row->selectFormat(PTExportFormatOriginal);
    EXPECT_TRUE(sheet.exportButton()->isEnabled());
    row->selectFormat(PTExportFormatPNG);
    // Back on PNG, further typing keeps the text unreadable and holds Export back again.
    QTest::keyClicks(size, QStringLiteral("/home/me/Exports 1"));
    EXPECT_FALSE(sheet.exportButton()->isEnabled());

    // Selecting all makes the typed text replace the field's contents instead of adding to them.
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("32px"));
    EXPECT_FALSE(size->isMarked());
    EXPECT_TRUE(size->accessibleDescription().isEmpty());
    EXPECT_TRUE(sheet.exportButton()->isEnabled());
    sheet.presetNameInput()->setText(QStringLiteral("Mine"));
    EXPECT_TRUE(sheet.savePresetButton()->isEnabled());
    // The row's option takes the text exactly as typed.
    EXPECT_EQ(row->option().sizeFormat, QStringLiteral("32px"));

    // Two sides whatever stands between and after them, a scale written after an at sign, a number with an
    // exponent: read as typed.
    for (const QString& text : {QStringLiteral("32x32px"), QStringLiteral("32\u00d732"), QStringLiteral("32 32"),
                                QStringLiteral("32,32"), QStringLiteral("32*32"), QStringLiteral("32x32s"),
                                QStringLiteral("32x32h"), QStringLiteral("@2x"), QStringLiteral("1e2")}) {
        SCOPED_TRACE(text.toStdString());
        size->selectAll();
        QTest::keyClicks(size, text);
        // The field keeps the text as typed, so nothing is rewritten into another form.
        EXPECT_EQ(size->text(), text);
        EXPECT_FALSE(size->isMarked());
        EXPECT_TRUE(sheet.exportButton()->isEnabled());
        sheet.presetNameInput()->setText(QStringLiteral("Mine"));
        EXPECT_TRUE(sheet.savePresetButton()->isEnabled());
    }
    // A size of nothing is marked like a text without a number.
    size->selectAll();
    // A size of zero is marked and holds Export and saving back, like text without a number.
    QTest::keyClicks(size, QStringLiteral("0px"));
    EXPECT_TRUE(size->isMarked());
    EXPECT_FALSE(sheet.exportButton()->isEnabled());
    EXPECT_FALSE(sheet.savePresetButton()->isEnabled());
    // Uninstalled so later tests don't reach this shell.
    PTLibraryShell::install(nullptr);
}

// A row's remove mark shows while the pointer is over the row; a pointer that leaves while a pop-up menu or a
// panel over the sheet holds it (the row's format menu, the preset menu, the folder panel of Export) takes the mark
// away once that closes.
TEST_F(ExportSheetTest, RemoveMarksHideWhenThePointerLeavesThroughAPopUpOrPanel)
{
    // Each case names what holds the pointer and how that is opened and closed.
    struct Case {
        const char* name;
        // Opens what holds the pointer and closes it once the pointer has gone away from the sheet.
        std::function<void(PTExportSheetController&, const std::function<void()>& leave)> holdAndClose;
    };
    // Opens the menu below the widget, waits for it to be shown, moves the pointer away while it
    // is open, then closes it.
    const auto popUp = [](QMenu* menu, QWidget* under, const std::function<void()>& leave) {
        menu->popup(under->mapToGlobal(QPoint(0, under->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, pt::test::HangMs));
        leave();
        menu->hide();
    };
    const Case cases[] = {
        {"the row's format menu",
         [&](PTExportSheetController& sheet, const std::function<void()>& leave) {
             QWidget* view = sheet.rows()[1]->view();
             popUp(view->findChild<QMenu*>(), view->findChild<PTSheetViewPopupButton*>(), leave);
         }},
        {"the preset menu",
         [&](PTExportSheetController& sheet, const std::function<void()>& leave) {
             popUp(sheet.presetMenu(), sheet.window(), leave);
         }},
        {"the folder panel",
         [&](PTExportSheetController& sheet, const std::function<void()>& leave) {
             // performExport blocks in the modal panel, so a 20 ms timer looks for the visible
             // dialog and, only once, moves the pointer away and rejects it.
             const auto panels = std::make_shared<ModalPanelShell>();
             PTLibraryShell::install(panels);
             bool answered = false;
             QTimer poll;
             QObject::connect(&poll, &QTimer::timeout, [&] {
                 auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                 if (!panel || answered || !panel->isVisible())
                     return;
                 answered = true;
                 leave();
                 panel->reject();
             });
             poll.start(20);
             sheet.performExport();
             // Runs after the panel has closed and performExport has returned.
             PTLibraryShell::install(nullptr);
             EXPECT_TRUE(answered) << "no folder panel";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PTExportSheetController sheet(items(1), std::nullopt);
        sheet.addOptionFromSender(false);
        ASSERT_EQ(sheet.rows().size(), 2);
        PTSheet* window = sheet.window();
        window->adjustSize();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, pt::test::HangMs));
        PTExportSheetOptionViewController* row = sheet.rows()[1];
        ASSERT_TRUE(row->removable());
        QWidget* view = row->view();
        // The row's first push button is its remove mark.
        const auto* mark = view->findChild<QPushButton*>();
        ASSERT_NE(mark, nullptr);
        const QRect markArea(mark->mapTo(window, QPoint(0, 0)), mark->size());
        // The number of pixels in the mark's square that differ from its corner: the drawn cross.
        const auto markPixels = [&] {
            const QImage image = window->grab().toImage();
            const qreal ratio = image.devicePixelRatio();
            const QRect area(markArea.topLeft() * ratio, markArea.size() * ratio);
            // The top-left pixel of the mark's square is taken as its background, and every pixel
            // differing from it counts as drawn.
            const QRgb background = image.pixel(area.topLeft());
            int drawn = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    drawn += image.pixel(x, y) != background;
            return std::pair(image, drawn);
        };

        // The cursor is moved and an enter event is sent to the row, so the row sees the pointer
        // without a real mouse.
        QCursor::setPos(view->mapToGlobal(view->rect().center()));
        QEnterEvent enter(QPointF(view->rect().center()), QPointF(view->rect().center()),
                          QPointF(view->mapToGlobal(view->rect().center())));
        QApplication::sendEvent(view, &enter);
        ASSERT_TRUE(row->closeControlVisible());
        EXPECT_GT(markPixels().second, 0) << "no remove mark over the hovered row";

        // The pointer goes out over what holds it and away from the sheet; that closes there.
        c.holdAndClose(sheet, [&] {
            // 200 pixels beyond the window's bottom-right corner, away from the sheet.
            QCursor::setPos(window->mapToGlobal(QPoint(window->width() + 200, window->height() + 200)));
        });
        // 50 ms so the close and the pointer move are handled before the check.
        pt::test::runMainQueueFor(50);

        const auto [image, drawn] = markPixels();
        ASSERT_TRUE(pt::test::writeScreenshot(image, QStringLiteral("export-sheet-pointer-left-through-menu")));
        EXPECT_FALSE(row->closeControlVisible());
        // The mark must be gone both in the row's state and in the pixels.
        EXPECT_EQ(drawn, 0) << "the remove mark stays drawn after the pointer left";
        window->hide();
    }
}

} // namespace

namespace {

// The export run applies the quality preference, whose registered default keeps JPG and WebP at full quality.
TEST_F(ExportSheetTest, ExportRunsUseTheQualityPreference)
{
    // A gradient, so the JPG's size depends on its quality; red and green reach at most 63 times
    // 4, which is 252.
    QImage gradient(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            gradient.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) % 256));
    const QString source = dir.filePath(QStringLiteral("gradient.png"));
    ASSERT_TRUE(gradient.save(source));
    PTExportOutputOption jpg;
    jpg.format = PTExportFormatJPG;
    // The option's own quality is 0, yet the first run still writes a large file, because the run
    // uses the preference, whose default keeps full quality.
    jpg.quality = 0.0;
    PTExportOutputOptionSet set;
    set.addOutputOption(jpg);
    const auto run = [&](const QString& folder) {
        QStringList written;
        bool done = false;
        // Exports the single item with the set into the given folder; the callback receives the
        // paths written.
        PTExportSheetController::performExportOfItems({{source, "gradient", {}, 1}}, set, dir.filePath(folder),
                                                      [&](const QStringList& paths) {
                                                          written = paths;
                                                          done = true;
                                                      });
        EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
        EXPECT_EQ(written.size(), 1);
        // The size of the one file written, or 0 when none was written.
        return written.isEmpty() ? 0 : QFileInfo(written.first()).size();
    };
    const qint64 full = run(QStringLiteral("full"));
    // Sets the lowest quality preference, which is removed after the run so later tests see the
    // registered default again.
    pt::Defaults::standard().set(QStringLiteral("kPTExportQualityKey"), 0.0);
    const qint64 lowest = run(QStringLiteral("lowest"));
    pt::Defaults::standard().remove(QStringLiteral("kPTExportQualityKey"));
    // Full quality must give more than twice the bytes of the lowest.
    EXPECT_GT(full, lowest * 2);
}

} // namespace

namespace {

// An export that wrote every file ends its progress sheet on "Export Complete" and reveals the files; one that
// lost some says in an alert how many and why, and reveals nothing.
TEST_F(ExportSheetTest, ExportRunRevealsWhatItWroteOrSaysWhatWasLost)
{
    auto shell = std::make_shared<pt::test::FakeLibraryShell>();
    PTLibraryShell::install(shell);
    PTExportOutputOption ok;
    ok.sizeFormat = QStringLiteral("16s");
    PTExportOutputOption tooLarge;
    // 20000 lies outside the 1 to 16384 pixel range the alert below names, so this output cannot
    // be written.
    tooLarge.sizeFormat = QStringLiteral("20000s");
    const auto run = [&](const QList<PTExportOutputOption>& options, const QString& folder) {
        PTExportOutputOptionSet set;
        for (const PTExportOutputOption& option : options)
            set.addOutputOption(option);
        bool done = false;
        // Exports one blue swatch into the given folder; the callback only marks the end.
        PTExportSheetController::performExportOfItems({swatch(QStringLiteral("blue"), Qt::blue)}, set,
                                                      dir.filePath(folder), [&](const QStringList&) { done = true; });
        // A quit asked while the files are written waits for them.
        EXPECT_TRUE(PTQuitHold::isHeld()) << "an export under way holds no quit";
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return done; }));
        EXPECT_FALSE(PTQuitHold::isHeld()) << "the export still holds the quit after its end";
    };
    // One output that fits gives one progress sheet with Export Complete among its titles, the
    // written file revealed, and no alert.
    run({ok}, QStringLiteral("out"));
    ASSERT_EQ(shell->sheets.size(), 1);
    EXPECT_EQ(shell->sheets[0]->titles.value(0), QStringLiteral("Exporting Icons, please wait..."));
    EXPECT_TRUE(shell->sheets[0]->titles.contains(QStringLiteral("Export Complete")));
    EXPECT_EQ(shell->revealed, QStringList{dir.filePath(QStringLiteral("out/blue.png"))});
    EXPECT_TRUE(shell->alerts.isEmpty());

    // One output that fits and one too large give no Export Complete, nothing more revealed, and
    // one alert with the count, the reason, and where the written file went.
    run({ok, tooLarge}, QStringLiteral("lost"));
    PTLibraryShell::install(nullptr);
    ASSERT_EQ(shell->sheets.size(), 2);
    EXPECT_FALSE(shell->sheets[1]->titles.contains(QStringLiteral("Export Complete")));
    EXPECT_EQ(shell->revealed.size(), 1) << "a partial export was revealed";
    EXPECT_EQ(shell->alerts,
              QStringList{QStringLiteral("1 of 2 files could not be exported. | The size is outside 1 to 16384 pixels. 1 "
                                         "file was written to “%1”.")
                              .arg(dir.filePath(QStringLiteral("lost")))});
}

} // namespace

namespace {

// Without a folder the export asks the shell for one: a folder-only panel titled for the export that keeps the
// export folder under its own key. A cancelled panel exports nothing and calls no completion.
TEST_F(ExportSheetTest, AnExportWithoutAFolderAsksForOne)
{
    auto shell = std::make_shared<pt::test::FakeLibraryShell>();
    PTLibraryShell::install(shell);
    const PTExporter::Item red = swatch(QStringLiteral("red"), Qt::red);
    PTExportOutputOptionSet set;
    set.addOutputOption(PTExportOutputOption());
    int completions = 0;
    const auto run = [&] {
        // An empty folder makes the run ask the shell for one.
        PTExportSheetController::performExportOfItems({red}, set, {}, [&](const QStringList&) { ++completions; });
    };
    // No panel answer is set yet, so the panel chooses nothing; nothing is exported and the
    // completion is not called.
    run();
    // settleWorkers lets any background work end before the test checks that nothing ran.
    ASSERT_TRUE(pt::test::settleWorkers());
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(shell->sheets.isEmpty()) << "an export began without a folder";
    const PTLibraryShell::PanelRequest& request = shell->lastRequest;
    EXPECT_EQ(request.title, PTExportSheetController::FolderPanelTitle);
    EXPECT_EQ(request.prompt, QStringLiteral("Export"));
    EXPECT_FALSE(request.canChooseFiles);
    EXPECT_TRUE(request.canChooseDirectories);
    EXPECT_EQ(request.folderKey, PTExportSheetController::ExportFolderKey);

    // With a folder answered, the export runs to its one completion and writes into that folder.
    shell->panelAnswer = dir.filePath(QStringLiteral("chosen"));
    run();
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return completions == 1; }));
    PTLibraryShell::install(nullptr);
    EXPECT_FALSE(QDir(shell->panelAnswer).isEmpty(QDir::Files)) << "nothing written into the chosen folder";
}

} // namespace

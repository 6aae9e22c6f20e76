#include "ScenarioTest.h"

#include "app/PTWindow.h"
#include "browser/grid/PTGridView.h"
#include "library/controllers/PTCollectionController.h"
#include "library/entities/PTCollection.h"
#include "platform/ui/SheetHost.h"
#include "ui/controls/ITSwitch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

using ImportScenario = ScenarioTest;

// A folder whose files are all of types the default preferences switch off makes no set, and the window says that
// those switches were why.
TEST_F(ImportScenario, AFolderOfSwitchedOffTypesMakesNoSetAndSaysWhy)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Web Fonts"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [name, bytes] : {std::pair{"glyphs.otf", "OTTO"}, std::pair{"badge.webp", "RIFF"}}) {
        QFile file(QDir(folder).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    dropOnGrid({folder});
    confirmAddIconsSheet(QStringLiteral("Switched Off"));
    ASSERT_TRUE(waitFor([] { return shownNotices().contains(QStringLiteral("Nothing Imported")); }))
        << "shown: " << shownNotices().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shownNotices().contains(QStringLiteral(
        "Importing OTF and WebP files is switched off in Preferences > Import/Export > Import File Types.")))
        << shownNotices().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(shownNotices().join(u' ').contains(QStringLiteral("successfully")));
    EXPECT_TRUE(waitFor([this] { return !sourceListTitles().contains(QStringLiteral("Switched Off")); }))
        << "the sets list shows an empty new set";
    EXPECT_TRUE(waitFor([] { return !namesOnDisk(QStringLiteral("PTCollection")).contains(QStringLiteral("Switched Off")); }))
        << "the store keeps the empty set";
}

// A folder of folders named after applications, as icon themes name them ("org.example.App"), is read like any
// other; a library met inside it is not entered, and File Issues names it.
TEST_F(ImportScenario, FoldersNamedLikePackagesAreReadAndALibraryInsideIsNamed)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Apps"));
    for (const char* sub : {"com.example.App", "Tools.bundle", "Kit.framework", "Filter.plugin", "Old.ptlibrary"})
        ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QLatin1String(sub))));
    const auto place = [&](const char* sub, const char* name) {
        return QFile::copy(pt::test::fixturePath(QStringLiteral("shapes/circle.svg")),
                           QDir(folder).filePath(QStringLiteral("%1/%2").arg(QLatin1String(sub), QLatin1String(name))));
    };
    ASSERT_TRUE(place("com.example.App", "arrow.svg") && place("Tools.bundle", "badge.svg")
                && place("Kit.framework", "cross.svg") && place("Filter.plugin", "dot.svg")
                && place("Old.ptlibrary", "hidden.svg"));
    QStringList listed;
    answerFileIssues(listed);
    dropOnGrid({folder});
    confirmAddIconsSheet(QStringLiteral("Apps"));
    ASSERT_TRUE(waitFor([this] { return modals.contains(QStringLiteral("File Issues")); }))
        << "modal windows: " << modals.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(listed.size(), 1) << listed.join(u'\n').toStdString();
    EXPECT_TRUE(listed.join(u'\n').contains(QStringLiteral("Old.ptlibrary"))) << listed.join(u'\n').toStdString();
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Apps"), {"Arrow", "Badge", "Cross", "Dot"}));
}

// A dropped folder holding, beside an ordinary icon, an SVG of 90 KB that refers a thousand times to one large
// entity: the ordinary icon comes in, and File Issues lists the other, which is not read as the hundred megabytes
// it swells into.
TEST_F(ImportScenario, AnSVGWhoseEntitiesSwellIsListedAsNotImported)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Swelling"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(pt::test::fixturePath(QStringLiteral("shapes/circle.svg")), QDir(folder).filePath("circle.svg")));
    QFile swollen(QDir(folder).filePath(QStringLiteral("swollen.svg")));
    ASSERT_TRUE(swollen.open(QIODevice::WriteOnly));
    swollen.write("<!DOCTYPE svg [<!ENTITY e \"" + QByteArray(60'000, 'x') +
                  "\">]><svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M0 0h24v24z\"/><desc>" +
                  QByteArray("&e;").repeated(1000) + "</desc></svg>");
    swollen.close();
    QStringList listed;
    answerFileIssues(listed);
    dropOnGrid({folder});
    confirmAddIconsSheet(QStringLiteral("Swelling"));
    ASSERT_TRUE(waitFor([this] { return modals.contains(QStringLiteral("File Issues")); }))
        << "modal windows: " << modals.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(listed.size(), 1) << listed.join(u'\n').toStdString();
    EXPECT_TRUE(listed.join(u'\n').contains(QStringLiteral("swollen.svg"))) << listed.join(u'\n').toStdString();
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Swelling"), {"Circle"}));
}

// Presets opened from the desktop, one of them no preset at all: File Issues lists that one, with the reason.
TEST_F(ImportScenario, APresetFileThatIsNoPresetIsListedAsNotImported)
{
    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.ptpreset"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a preset");
    file.close();
    QStringList listed;
    answerFileIssues(listed);
    openItems({QUrl::fromLocalFile(junk)});
    ASSERT_TRUE(waitFor([this] { return modals.contains(QStringLiteral("File Issues")); }))
        << "modal windows: " << modals.join(QStringLiteral(", ")).toStdString();
    ASSERT_EQ(listed.size(), 1) << listed.join(u'\n').toStdString();
    EXPECT_TRUE(listed[0].startsWith(QStringLiteral("junk.ptpreset — not an export preset: "))) << listed[0].toStdString();
}

// A folder dropped together with one of its own files brings each icon once.
TEST_F(ImportScenario, AFolderDroppedWithAFileInsideItBringsEachIconOnce)
{
    dropOnGrid({pt::test::fixturePath(QStringLiteral("shapes")), pt::test::fixturePath(QStringLiteral("shapes/circle.svg"))});
    confirmAddIconsSheet(QStringLiteral("Shapes Once"));
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Shapes Once"), {"Circle", "Square", "Triangle"}));
    ASSERT_TRUE(waitFor([this] { return !pt::SheetHost::attachedSheet(window()); }));
    EXPECT_EQ(setOnDisk(QStringLiteral("Shapes Once")), (QStringList{"Circle", "Square", "Triangle"}));
    EXPECT_EQ(gridItemNames().size(), 3) << gridItemNames().join(QStringLiteral(", ")).toStdString();
}

// A folder dropped on the grid of a fresh library becomes a set, chosen, whose icons show under names made from
// their files'.
TEST_F(ImportScenario, ADroppedFolderShowsItsIconsInTheGrid)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    QStringList shown = gridItemNames();
    shown.sort();
    EXPECT_EQ(shown.join(QLatin1Char(' ')), QStringLiteral("Circle Square Triangle"));
    EXPECT_TRUE(selectedItemNames().isEmpty());
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Shapes"), {"Circle", "Square", "Triangle"}));
}

// The add-icons sheet's head opens the preferences on the import pane; the sheet stays for the user to finish.
TEST_F(ImportScenario, TheSheetsPreferencesButtonOpensTheImportPane)
{
    QWidget* sheet = dropFolderOnGrid(QStringLiteral("shapes"));
    ASSERT_NE(sheet, nullptr);
    QWidget* button = visibleWidget(QStringLiteral("Import Preferences"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    expectPreferencesOpenAt(QStringLiteral("io"));
    EXPECT_TRUE(sheet->isVisible());
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(waitForSheetToGo(sheet));
}

// A set whose icons were all deleted shows its placeholder, which takes a dropped folder like the grid does and
// offers the set in view.
TEST_F(ImportScenario, AnEmptiedSetTakesADroppedFolder)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    grid()->setFocus();
    press(QKeySequence::SelectAll);
    answerNextModal([](QWidget* alert) { ScenarioTest::clickButton(alert, QStringLiteral("OK")); });
    press(QKeySequence(Qt::Key_Delete));
    ASSERT_TRUE(waitFor([this] { return gridItemNames().isEmpty(); }));
    // Gone from the store file and from the set's folder; the set itself stays.
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Shapes"), {}));

    QWidget* sheet = dropFolderOnGrid(QStringLiteral("glyphs"));
    ASSERT_NE(sheet, nullptr) << "the emptied set refuses the drop";
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(waitForSheetToGo(sheet));
}

// A second folder dropped while the first one's sheet imports, or lingers with the import done, opens its own sheet
// once the first has gone; both become sets with all their icons.
TEST_F(ImportScenario, TwoFoldersDroppedInQuickSuccessionBothBecomeSets)
{
    const auto setNamed = [](const QString& name) -> PTCollection* {
        for (PTCollection* set : PTCollectionController::sharedController().collections()) {
            if (set->name() == name)
                return set;
        }
        return nullptr;
    };
    const auto imported = [&](const QString& name, qsizetype count) {
        PTCollection* set = setNamed(name);
        return set && set->items().size() == count;
    };
    struct Timing {
        const char* name;
        // Waits after the first sheet was confirmed, before the second drop.
        std::function<bool()> before;
    };
    const Timing timings[] = {
        {"while importing", [] { return true; }},
        {"while the sheet closes", [&] { return imported(QStringLiteral("Shapes 1"), 3); }},
    };
    int round = 0;
    for (const Timing& timing : timings) {
        SCOPED_TRACE(timing.name);
        ++round;
        const QString first = QStringLiteral("Shapes %1").arg(round);
        const QString second = QStringLiteral("Kinds %1").arg(round);
        dropFolderOnGrid(QStringLiteral("shapes"));
        confirmAddIconsSheet(first);
        ASSERT_TRUE(waitFor(timing.before));
        dropFolderOnGrid(QStringLiteral("kinds"));
        confirmAddIconsSheet(second);
        EXPECT_TRUE(waitFor([&] {
            return imported(first, 3) && imported(second, 2) && !pt::SheetHost::attachedSheet(window());
        }));
        EXPECT_TRUE(setHoldsOnDisk(first, {"Circle", "Square", "Triangle"}));
        EXPECT_TRUE(setHoldsOnDisk(second, {"Badge", "Star"}));
    }
}

// A sprite sheet whose symbols share a style sheet of a megabyte comes in whole, one icon per symbol, when the
// add-icons sheet is told to expand sprite sheets: each icon takes only the style rule its class selects.
TEST_F(ImportScenario, ASpriteSheetWithALargeSharedStyleSheetBringsEverySymbol)
{
    constexpr int Count = 300;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Sprites"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QByteArray rules;
    QByteArray symbols;
    for (int i = 0; i < Count; ++i) {
        rules += QStringLiteral(".s%1{fill:#%2}").arg(i).arg(i * 40503 % 0xffffff, 6, 16, QLatin1Char('0')).toUtf8()
                 + QByteArray(3500, ' ');
        symbols += QStringLiteral(R"svg(<symbol id="icon-%1" viewBox="0 0 24 24"><path class="s%1" d="M2 2h20v20H2z"/></symbol>)svg")
                       .arg(i)
                       .toUtf8();
    }
    QFile sheetFile(QDir(folder).filePath(QStringLiteral("sprite.svg")));
    ASSERT_TRUE(sheetFile.open(QIODevice::WriteOnly));
    sheetFile.write(R"svg(<svg xmlns="http://www.w3.org/2000/svg" style="display: none"><style>)svg" + rules
                    + "</style>" + symbols + "</svg>");
    sheetFile.close();

    dropOnGrid({folder});
    QWidget* sheet = addIconsSheet();
    ASSERT_NE(sheet, nullptr);
    QWidget* advanced = sheetWidget(sheet, QStringLiteral("import.advanced"));
    ASSERT_NE(advanced, nullptr) << "no advanced section";
    auto* unfold = advanced->findChild<QToolButton*>();
    ASSERT_NE(unfold, nullptr);
    if (!unfold->isChecked())
        QTest::mouseClick(unfold, Qt::LeftButton);
    ITSwitch* expand = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (ITSwitch* control : sheet->findChildren<ITSwitch*>())
            if (control->accessibleName() == QStringLiteral("Expand SVG Sprite Sheets") && control->isVisible())
                expand = control;
        return expand != nullptr;
    })) << "the sprite sheet switch does not show";
    if (!expand->isChecked())
        QTest::mouseClick(expand, Qt::LeftButton, {}, expand->rect().center());
    ASSERT_TRUE(expand->isChecked());
    confirmAddIconsSheet(QStringLiteral("Sprites"));
    ASSERT_TRUE(waitForSheetToGo(sheet));
    EXPECT_TRUE(waitFor([this] { return gridItemNames().size() == Count; })) << gridItemNames().size() << " icons shown";
    EXPECT_TRUE(gridItemNames().contains(QStringLiteral("Icon 299")));
}

} // namespace

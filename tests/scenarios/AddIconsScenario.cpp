/*
 * Drives Pictern's add-icons sheet from the ways a user or another program reaches it: File > New
 * Set… and the Browse Icons well, File > Import Bundle…, a drop on the grid, a second launch with
 * paths, and an import asked for over the bus. Each test checks the grid and the set written to
 * disk afterward. An open panel or other modal window is answered by a callback given to
 * answerNextModal before the click or menu choice that brings it up. Widgets in the sheet are
 * found by accessible name through sheetWidget, and typePathWhenListed acts as a user typing a
 * path into the open panel.
 */
#include "ScenarioTest.h"

#include "app/PTWindow.h"
#include "browser/grid/PTGridView.h"
#include "foundation/WebP.h"
#include "ui/controls/PTToolbarSegmentedControl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using AddIconsScenario = ScenarioTest;

QString fixture(const QString& relative)
{
    return pt::test::fixturePath(relative);
}

// The names the open panel lists in the folder it shows.
QStringList listedNames(QFileDialog* panel)
{
    QStringList names;
    // Looks up the panel's own list view by object name; when there is none, as with a panel that
    // is not Qt's own widget, nothing is listed.
    auto* view = panel->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view)
        return names;
    // The root index is the folder the view shows, so only names in that folder are read, from
    // column 0.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    return names;
}

// Answers an open panel as a user who types a path does: the panel is shown the folder, waits until it lists the
// names, then gets the path typed into its file name field and Return.
void typePathWhenListed(QWidget* window, const QString& folder, const QStringList& listed, const QString& path)
{
    auto* panel = qobject_cast<QFileDialog*>(window);
    ASSERT_NE(panel, nullptr) << "no open panel";
    // The folder's names come in after this call rather than at once, which is why the wait below
    // polls the view until every name asked for is there.
    panel->setDirectory(folder);
    EXPECT_TRUE(pt::test::runMainQueueUntil([&] {
        const QStringList names = listedNames(panel);
        return std::all_of(listed.cbegin(), listed.cend(), [&](const QString& name) { return names.contains(name); });
    })) << "the panel lists " << listedNames(panel).join(QStringLiteral(", ")).toStdString();
    auto* field = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    // Return after typing the path accepts it as typed: a folder's path chooses the folder and a
    // bundle's path chooses the bundle.
    field->setText(path);
    QTest::keyClick(field, Qt::Key_Return);
}

QWidget* browseWell(QWidget* sheet)
{
    // The first visible widget whose accessible name starts with "Browse Icons"; a hidden one of
    // that name is passed over, and null comes back when none is shown.
    for (QWidget* widget : sheet->findChildren<QWidget*>()) {
        if (widget->accessibleName().startsWith(QLatin1String("Browse Icons")) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Browse Icons... chooses a folder: a user who does not drag from a file manager adds one through the open panel.
TEST_F(AddIconsScenario, BrowseIconsChoosesAFolder)
{
    choose(QStringLiteral("File"), QStringLiteral("New Set…"));
    QWidget* sheet = addIconsSheet();
    ASSERT_NE(sheet, nullptr) << "no add-icons sheet";
    QWidget* well = browseWell(sheet);
    ASSERT_NE(well, nullptr);
    // Registered before the click that brings the panel up, so the panel is answered as soon as it
    // shows.
    answerNextModal([](QWidget* panel) {
        typePathWhenListed(panel, fixture(QString()), {QStringLiteral("shapes")}, fixture(QStringLiteral("shapes")));
    });
    QTest::mouseClick(well, Qt::LeftButton);
    // The new-set button shows up only once the well holds something, so it stands for the panel's
    // choice having reached the sheet.
    ASSERT_TRUE(waitFor([&] { return sheetWidget(sheet, QStringLiteral("Import to a New Set")); }))
        << "the well holds nothing after the panel";
    // The suggested name comes from the chosen folder: "shapes" gives "Shapes".
    EXPECT_EQ(qobject_cast<QLineEdit*>(sheetWidget(sheet, QStringLiteral("New set name")))->placeholderText(),
              QStringLiteral("Shapes"));
    QTest::mouseClick(sheetWidget(sheet, QStringLiteral("Import to a New Set")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return gridItemNames().size() == 3; }))
        << "the grid shows " << gridItemNames().join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Shapes"), {"Circle", "Square", "Triangle"}));
}

// File > Import Bundle... finds its way through plain folders to a bundle, and takes the typed path of one as
// the bundle, not as a folder to enter.
TEST_F(AddIconsScenario, ImportBundleChoosesABundle)
{
    // The panel starts at the fixture folder and is walked into "bundles" before the bundle's path
    // is typed; this is set up first because the menu choice below brings the panel up.
    answerNextModal([](QWidget* panel) {
        auto* dialog = qobject_cast<QFileDialog*>(panel);
        ASSERT_NE(dialog, nullptr) << "no open panel";
        dialog->setDirectory(fixture(QString()));
        EXPECT_TRUE(pt::test::runMainQueueUntil([dialog] { return listedNames(dialog).contains(QStringLiteral("bundles")); }))
            << "the panel lists " << listedNames(dialog).join(QStringLiteral(", ")).toStdString();
        typePathWhenListed(panel, fixture(QStringLiteral("bundles")), {QStringLiteral("Pair.pictern")},
                           fixture(QStringLiteral("bundles/Pair.pictern")));
    });
    choose(QStringLiteral("File"), QStringLiteral("Import Bundle…"));
    ASSERT_TRUE(waitFor([&] { return gridItemNames().size() == 2; }))
        << "the grid shows " << gridItemNames().join(QStringLiteral(", ")).toStdString();
    QStringList shown = gridItemNames();
    shown.sort();
    // Sorted, so the grid's order does not matter; the bundle holds Circle and Square.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Circle"), QStringLiteral("Square")}));
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Pair"), {"Circle", "Square"}));
}

// Icons dropped on the grid, or handed over by a second `pictern PATH`, are offered to the set in view.
TEST_F(AddIconsScenario, IconsFromOutsideAreOfferedToTheSetInView)
{
    // Makes the set in view, Shapes with three icons, before either way hands icons over.
    importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    const struct {
        const char* way;
        std::function<void(const QStringList&)> hand;
    } ways[] = {{"dropped on the grid", [this](const QStringList& paths) { dropOnGrid(paths); }},
                {"opened from outside", [this](const QStringList& paths) { openFromOutside(paths); }}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const qsizetype before = gridItemNames().size();
        way.hand({fixture(QStringLiteral("arrows"))});
        QWidget* sheet = addIconsSheet();
        ASSERT_NE(sheet, nullptr) << "no add-icons sheet";
        // The sheet names the set in view as its target and has no field for a new set's name.
        EXPECT_NE(sheetWidget(sheet, QStringLiteral("Shapes")), nullptr) << "the set in view is not the target";
        EXPECT_EQ(sheetWidget(sheet, QStringLiteral("New set name")), nullptr);
        QWidget* add = sheetWidget(sheet, QStringLiteral("Import to an Existing Set"));
        ASSERT_NE(add, nullptr) << "no button to import into the set";
        QTest::mouseClick(add, Qt::LeftButton);
        // The arrows folder adds two icons, Left and Right, to those already in the grid.
        ASSERT_TRUE(waitFor([&] { return gridItemNames().size() == before + 2; }))
            << "the grid shows " << gridItemNames().join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(gridItemNames().contains(QStringLiteral("Left")));
        ASSERT_TRUE(waitForSheetToGo(sheet));
        // The main window gets the keys back before the next way, so its drop or opening goes to
        // it and not to whatever the sheet left in front.
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window(), pt::test::HangMs));
    }
    // Each way added its own copies, under file names of their own.
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Shapes"),
                                        {"Circle", "Square", "Triangle", "Left", "Right", "Left", "Right"}));
}

// Two applications ask over the bus: each gets a sheet of its own that names it, counts its files and offers to
// import them, with a Cancel that works.
TEST_F(AddIconsScenario, SheetsAskedForByOtherApplicationsNameTheirCaller)
{
    const auto import = [](const QStringList& files, const QString& application) {
        const QDBusMessage reply = scriptedImport(files, application);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    };
    import({fixture(QStringLiteral("shapes/circle.svg")), fixture(QStringLiteral("shapes/square.svg"))},
           QStringLiteral("AppOne"));
    import({fixture(QStringLiteral("arrows/left.svg"))}, QStringLiteral("AppTwo"));

    const auto information = [](QWidget* sheet) {
        auto* label = qobject_cast<QLabel*>(sheetWidget(sheet, QStringLiteral("Information")));
        return label ? label->text() : QString();
    };
    QWidget* first = addIconsSheet();
    ASSERT_NE(first, nullptr) << "no add-icons sheet";
    // Two files give "2 icons"; the second sheet below has one and says "1 icon".
    EXPECT_EQ(information(first), QStringLiteral("You have selected 2 icons to be imported from AppOne."));
    // The new set's suggested name is made from the caller's name.
    EXPECT_EQ(qobject_cast<QLineEdit*>(sheetWidget(first, QStringLiteral("New set name")))->placeholderText(),
              QStringLiteral("Import From AppOne"));
    QWidget* add = sheetWidget(first, QStringLiteral("Import to a New Set"));
    ASSERT_NE(add, nullptr) << "the main button does not import the files";
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return gridItemNames().size() == 2; }))
        << "the grid shows " << gridItemNames().join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Import From AppOne"), {"Circle", "Square"}));

    // The second sheet comes up only after the first has gone.
    ASSERT_TRUE(waitForSheetToGo(first));
    QWidget* second = addIconsSheet();
    ASSERT_NE(second, nullptr) << "no sheet of its own for the second application";
    EXPECT_EQ(information(second), QStringLiteral("You have selected 1 icon to be imported from AppTwo."));
    auto* cancel = qobject_cast<PTToolbarSegmentedControl*>(sheetWidget(second, QStringLiteral("Cancel")));
    ASSERT_NE(cancel, nullptr);
    // Cancel must be usable and be the key button.
    EXPECT_TRUE(cancel->isEnabled() && cancel->isKey()) << "Cancel looks disabled";
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Done once no visible top-level window is named "Import Icons".
    EXPECT_TRUE(waitFor([] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->accessibleName() == QLatin1String("Import Icons"))
                return false;
        }
        return true;
    })) << "Cancel left the sheet up";
}

// Return in the sheet presses its import button, also once files were chosen in the open panel.
TEST_F(AddIconsScenario, ReturnImports)
{
    choose(QStringLiteral("File"), QStringLiteral("New Set…"));
    QWidget* sheet = addIconsSheet();
    ASSERT_NE(sheet, nullptr) << "no add-icons sheet";
    answerNextModal([](QWidget* panel) {
        typePathWhenListed(panel, fixture(QString()), {QStringLiteral("shapes")}, fixture(QStringLiteral("shapes")));
    });
    QTest::mouseClick(browseWell(sheet), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return sheetWidget(sheet, QStringLiteral("Import to a New Set")); }));
    auto* name = qobject_cast<QLineEdit*>(sheetWidget(sheet, QStringLiteral("New set name")));
    ASSERT_NE(name, nullptr);
    // The keys come back to the sheet when the panel closes.
    ASSERT_TRUE(waitFor([sheet] { return QApplication::activeWindow() == sheet; }));
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("Typed"));
    // Return is pressed on the sheet as a whole; the set takes the typed name, not the suggested
    // "Shapes".
    press(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return gridItemNames().size() == 3; }))
        << "the grid shows " << gridItemNames().join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Typed"), {"Circle", "Square", "Triangle"}));
}

// The Browse Icons panel offers the types Pictern imports and starts in the home folder; the next time it starts in
// the folder the user chose from.
TEST_F(AddIconsScenario, BrowseIconsOffersTheImportTypesAndStartsWhereTheUserLastChose)
{
    // Each run opens the sheet, answers the panel with the given callback, then cancels the sheet
    // and waits for it to go, leaving nothing up for the next run.
    const auto browse = [this](std::function<void(QFileDialog* panel)> answer) {
        choose(QStringLiteral("File"), QStringLiteral("New Set…"));
        QWidget* sheet = addIconsSheet();
        ASSERT_NE(sheet, nullptr) << "no add-icons sheet";
        answerNextModal([answer](QWidget* window) {
            auto* panel = qobject_cast<QFileDialog*>(window);
            ASSERT_NE(panel, nullptr) << "no open panel";
            answer(panel);
        });
        // The sheet's Cancel is clicked once the panel's answer has run and it has closed.
        QTest::mouseClick(browseWell(sheet), Qt::LeftButton);
        QTest::mouseClick(sheetWidget(sheet, QStringLiteral("Cancel")), Qt::LeftButton);
        ASSERT_TRUE(waitForSheetToGo(sheet));
    };
    QString types;
    QString first;
    browse([&](QFileDialog* panel) {
        auto* combo = panel->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        types = combo ? combo->currentText() : QString();
        // Where the panel opens before typePathWhenListed moves it.
        first = panel->directory().absolutePath();
        typePathWhenListed(panel, fixture(QString()), {QStringLiteral("shapes")}, fixture(QStringLiteral("shapes")));
    });
    // The type filter is one line of patterns separated by spaces, so it is split before each
    // pattern is looked for.
    for (const char* type : {"*.svg", "*.png", "*.ico", "*.pictern"})
        EXPECT_TRUE(types.split(u' ').contains(QLatin1String(type))) << type << " not in " << types.toStdString();
    EXPECT_EQ(first, QDir::homePath());

    QString second;
    browse([&](QFileDialog* panel) {
        second = panel->directory().absolutePath();
        panel->reject();
    });
    // The second panel starts in the folder the shapes folder was chosen from, not in shapes
    // itself.
    EXPECT_EQ(second, QDir::cleanPath(fixture(QString())));
}

// Files of the types the preferences leave out of folders (OTF and WebP by default) are offered by the Browse Icons
// panel, and one chosen there is imported, as one dropped on the window is.
TEST_F(AddIconsScenario, BrowseIconsTakesEveryTypeTheImportTakes)
{
    // The WebP is made in the home folder at run time from a plain green 24 by 24 picture, so the
    // file's existence does not depend on a fixture.
    const QString folder = QDir::home().filePath(QStringLiteral("Pictures"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(24, 24, QImage::Format_ARGB32);
    picture.fill(Qt::darkGreen);
    const QString webp = QDir(folder).filePath(QStringLiteral("leaf.webp"));
    QFile file(webp);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_GT(file.write(WebP::webPRepresentation(picture)), 0);
    file.close();

    choose(QStringLiteral("File"), QStringLiteral("New Set…"));
    QWidget* sheet = addIconsSheet();
    ASSERT_NE(sheet, nullptr) << "no add-icons sheet";
    QStringList types;
    answerNextModal([&](QWidget* window) {
        auto* panel = qobject_cast<QFileDialog*>(window);
        ASSERT_NE(panel, nullptr) << "no open panel";
        auto* combo = panel->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        // Read as the panel opens, before the path is typed.
        types = combo ? combo->currentText().split(u' ') : QStringList();
        typePathWhenListed(panel, folder, {QStringLiteral("leaf.webp")}, webp);
    });
    QTest::mouseClick(browseWell(sheet), Qt::LeftButton);
    for (const char* type : {"*.svg", "*.png", "*.gif", "*.otf", "*.ttf", "*.icns", "*.pdf", "*.webp", "*.ico", "*.pictern"})
        EXPECT_TRUE(types.contains(QLatin1String(type))) << type << " not in " << types.join(u' ').toStdString();
    // The panel has closed and the sheet has the keys back before its name field is clicked and
    // typed into.
    ASSERT_TRUE(waitFor([sheet] { return QApplication::activeWindow() == sheet; }));
    auto* name = qobject_cast<QLineEdit*>(sheetWidget(sheet, QStringLiteral("New set name")));
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, QStringLiteral("Leaves"));
    QWidget* add = sheetWidget(sheet, QStringLiteral("Import to a New Set"));
    ASSERT_NE(add, nullptr) << "the chosen file did not come into the sheet";
    QTest::mouseClick(add, Qt::LeftButton);
    // The grid holds only the one icon, named from "leaf.webp".
    EXPECT_TRUE(waitFor([this] { return gridItemNames() == QStringList{QStringLiteral("Leaf")}; }))
        << "the grid shows " << gridItemNames().join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Leaves"), {"Leaf"}));
}

// A script that names one file five ways (its path, a file: URI, a path through "..", a path with a doubled slash
// and a link to it) is told of the one icon it will get, and gets it once.
TEST_F(AddIconsScenario, AScriptNamingOneFileFiveWaysIsToldOfOneIcon)
{
    const QString folder = QDir::home().filePath(QStringLiteral("Drawings"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString circle = QDir(folder).filePath(QStringLiteral("circle.svg"));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("shapes/circle.svg")), circle));
    const QString link = QDir(folder).filePath(QStringLiteral("link.svg"));
    ASSERT_TRUE(QFile::link(circle, link));
    // The circle's path, its file: URI, a path out through ".." and back in, one with a doubled
    // slash, and the link made above: five names for one file.
    const QStringList ways{circle, QUrl::fromLocalFile(circle).toString(),
                           folder + QStringLiteral("/../Drawings/circle.svg"), folder + QStringLiteral("//circle.svg"),
                           link};
    const QDBusMessage reply = scriptedImport(ways, QStringLiteral("Script"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();

    QWidget* sheet = addIconsSheet();
    ASSERT_NE(sheet, nullptr) << "no add-icons sheet";
    auto* information = qobject_cast<QLabel*>(sheetWidget(sheet, QStringLiteral("Information")));
    ASSERT_NE(information, nullptr);
    // All five names are counted as one icon, so the sheet says "1 icon".
    EXPECT_EQ(information->text(), QStringLiteral("You have selected 1 icon to be imported from Script."));
    QWidget* add = sheetWidget(sheet, QStringLiteral("Import to a New Set"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return gridItemNames().size() == 1; }))
        << "the grid shows " << gridItemNames().join(QStringLiteral(", ")).toStdString();
    // One Circle on disk, in the set named after the caller, "Script".
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Import From Script"), {"Circle"}));
}

// An import whose File Issues sheet comes up shows what it brought in beneath the sheet: the grid, and the count of
// its icons, are those of the set as the import left it, into a new set as into the set in view.
TEST_F(AddIconsScenario, TheGridShowsTheImportBeneathItsFileIssues)
{
    const QString folder = QDir::home().filePath(QStringLiteral("Mixed"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& shape : {QStringLiteral("circle.svg"), QStringLiteral("square.svg"), QStringLiteral("triangle.svg")})
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("shapes/") + shape), QDir(folder).filePath(shape)));
    // A file that is not a picture, so that the import brings up File Issues.
    QFile broken(QDir(folder).filePath(QStringLiteral("broken.svg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("no picture at all");
    broken.close();

    const struct {
        const char* way;
        std::function<void()> confirm;
        // The grid's count under the sheet: 3 for a new set of the three good files, 6 for the set
        // in view once the first way has made Mixed with 3 and the second adds 3 more.
        qsizetype shown;
    } ways[] = {
        {"into a new set", [this] { confirmAddIconsSheet(QStringLiteral("Mixed")); }, 3},
        {"into the set in view",
         [] {
             QWidget* sheet = addIconsSheet();
             ASSERT_NE(sheet, nullptr) << "no add-icons sheet";
             QWidget* add = sheetWidget(sheet, QStringLiteral("Import to an Existing Set"));
             ASSERT_NE(add, nullptr) << "the set in view is not the target";
             QTest::mouseClick(add, Qt::LeftButton);
         },
         6},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        QStringList underIssues;
        qint64 drawn = -1;
        // Runs while File Issues is up: it waits until the grid has the expected count, keeps the
        // names and the count the grid draws, then closes the sheet.
        answerNextModal([&](QWidget* issues) {
            EXPECT_TRUE(waitFor([&] { return gridItemNames().size() == way.shown; }))
                << "beneath File Issues the grid shows " << gridItemNames().join(QStringLiteral(", ")).toStdString();
            underIssues = gridItemNames();
            drawn = grid()->geometry().numberOfItems();
            clickButton(issues, QStringLiteral("Close"));
        });
        dropOnGrid({folder});
        way.confirm();
        // The modal windows seen so far are listed in modals; File Issues must be among them.
        ASSERT_TRUE(waitFor([this] { return modals.contains(QStringLiteral("File Issues")); }))
            << "modal windows: " << modals.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(underIssues.size(), way.shown);
        // The count the grid's geometry draws must match the names it holds.
        EXPECT_EQ(drawn, way.shown) << "the grid draws another count";
        ASSERT_TRUE(waitFor([] { return QGuiApplication::modalWindow() == nullptr; }));
        // The list and the window's keys are reset so the second way starts as the first did.
        modals.clear();
        window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window(), pt::test::HangMs));
    }
}

} // namespace

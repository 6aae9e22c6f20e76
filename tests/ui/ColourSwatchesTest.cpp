/*
 * Exercises the swatch grid against a temporary folder. A fresh view shows fifteen built-in
 * colours between a fixed Clear cell at index 0 and an Add to Swatch cell after the last colour,
 * and only changes made through the view write its binary property-list file. Each test builds
 * views through the fixture, so every view reads and writes default.ptcolors in a folder of its
 * own. A second view made on the same folder is how a test checks what was saved. Later tests
 * cover unreadable files, switching archive identifiers, the picker's Clear swatch, and library
 * swatch files reached through symbolic links.
 */
#include "ui/colour/PTColorBlockView.h"
#include "ui/colour/PTColourPickerController.h"

#include "library/PTLibraryController.h"
#include "platform/plist/KeyedArchive.h"
#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Maps a cell index to the middle of its square for a view of the given width; at width 100 there
// are four columns, so index 16 falls inside the square (8, 104, 16, 16).
QPoint centreOf(int index, int width)
{
    return PTColorBlockView::rectForIndex(index, PTColorBlockView::numberOfColumns(width)).center();
}

// Returns an empty array when the file can't be opened, so a missing file compares equal to empty
// contents.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT_TRUE here returns only from this void helper, not from the calling test, which
// goes on.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Owns the temporary folder that every view it makes is pointed at; each test declares the fixture
// before its views, so the folder outlives them.
struct SwatchFixture {
    std::unique_ptr<PTColorBlockView> makeView(int width = 100)
    {
        auto view = std::make_unique<PTColorBlockView>(nullptr, folder.path());
        view->resize(width, view->height());
        // A shown view gets its resize, which fits its height to the width.
        view->show();
        return view;
    }
    // The file that a view with the default identifier reads and writes.
    QString file() const { return folder.filePath("default.ptcolors"); }
    QTemporaryDir folder;
};

TEST(ColourSwatchesTest, AFreshLibraryShowsTheDefaultPaletteInAGrid)
{
    SwatchFixture f;
    auto view = f.makeView(100);
    // Fifteen colours plus the Clear and Add cells make seventeen cells; at four columns that is
    // five rows, and with a 24-pixel pitch after an 8-pixel margin the height is 5 × 24 + 8 = 128.
    ASSERT_EQ(view->colors().size(), 15u);
    EXPECT_EQ(view->toolTipForPoint(centreOf(1, 100)), "Radical Red (#FF334C)");
    EXPECT_EQ(view->toolTipForPoint(centreOf(0, 100)), "Clear");
    EXPECT_EQ(view->toolTipForPoint(centreOf(16, 100)), "Add to Swatch");
    EXPECT_EQ(view->toolTipForPoint(QPoint(2, 2)), "");
    EXPECT_EQ(PTColorBlockView::numberOfColumns(100), 4);
    EXPECT_EQ(PTColorBlockView::numberOfRows(15, 4), 5);
    EXPECT_EQ(view->height(), 128);
    // Cells are 16 pixels square on a 24-pixel pitch from an 8-pixel margin: index 16 in four
    // columns is row 4, column 0, so x = 8 and y = 8 + 4 × 24 = 104.
    EXPECT_EQ(PTColorBlockView::rectForIndex(16, 4), QRect(8, 104, 16, 16));
    // One column fits up to a width of 47 pixels, and two fit from 48.
    EXPECT_EQ(PTColorBlockView::numberOfColumns(39), 1);
    EXPECT_EQ(PTColorBlockView::numberOfColumns(47), 1);
    EXPECT_EQ(PTColorBlockView::numberOfColumns(48), 2);
    EXPECT_EQ(PTColorBlockView::rectForIndex(3, 1), QRect(8, 80, 16, 16));
    EXPECT_EQ(PTColorBlockView::rectForColumn(2, 1), QRect(56, 32, 16, 16)) << "columns go across, rows down";
    // However wide the view, the last column's cells stay inside it.
    for (int width = 16; width <= 260; ++width) {
        const int columns = PTColorBlockView::numberOfColumns(width);
        if (columns > 1) {
            EXPECT_LE(PTColorBlockView::rectForIndex(columns - 1, columns).x() + 16, width) << width;
        }
    }
    // Showing the defaults writes nothing; the file appears only once the list changes.
    EXPECT_FALSE(QFile::exists(f.file()));

    // The Clear cell is drawn with a red diagonal, so its centre pixel is strongly red and weak in
    // green, while the first colour cell is filled with its own colour.
    const QImage image = view->grab().toImage();
    const QRect none = PTColorBlockView::rectForIndex(0, 4);
    const QColor diagonal = image.pixelColor(none.center());
    EXPECT_GT(diagonal.red(), 200);
    EXPECT_LT(diagonal.green(), 100);
    EXPECT_EQ(image.pixelColor(PTColorBlockView::rectForIndex(1, 4).center()), QColor(0xFF, 0x33, 0x4C));
}

TEST(ColourSwatchesTest, AddingAndRemovingWriteTheFileAndRoundTrip)
{
    SwatchFixture f;
    auto view = f.makeView();
    // Adding a colour the list already holds changes nothing, so still no file is written.
    view->addColor(QColor(0xFF, 0x33, 0x4C));
    EXPECT_FALSE(QFile::exists(f.file()));

    const QColor translucent(10, 20, 30, 40);
    // Built through HSV with alpha 40, this colour must come back from the file with exactly the
    // RGBA of translucent.
    view->addColor(QColor::fromHsv(translucent.hue(), translucent.saturation(), translucent.value(), 40));
    ASSERT_TRUE(QFile::exists(f.file()));
    // bplist00 is the header of a binary property list.
    EXPECT_TRUE(contents(f.file()).startsWith("bplist00"));
    // Sixteen colours and two fixed cells make eighteen cells, which is still five rows of four.
    EXPECT_EQ(view->height(), 128);

    // The Clear cell and the Add cell, now at index 17, have no menu; a colour cell gets one with
    // a single Remove action.
    EXPECT_EQ(view->menuForPoint(centreOf(0, 100)), nullptr);
    EXPECT_EQ(view->menuForPoint(centreOf(17, 100)), nullptr);
    std::unique_ptr<QMenu> menu(view->menuForPoint(centreOf(12, 100)));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Remove");
    menu->actions()[0]->trigger();
    // Removing a colour brings the list back to fifteen, and the reread view below shows that this
    // change was written too.
    ASSERT_EQ(view->colors().size(), 15u);

    auto reread = f.makeView();
    EXPECT_EQ(reread->colors(), view->colors());
    EXPECT_EQ(reread->colors().back().rgba(), translucent.rgba());
}

TEST(ColourSwatchesTest, ClicksPickClearAndAdd)
{
    SwatchFixture f;
    auto view = f.makeView();
    std::vector<QColor> clicked;
    // The click handler receives the colour of a clicked swatch, or an invalid colour for Clear; a
    // click in the margin reaches no handler.
    view->setClickHandler([&](const QColor& color) { clicked.push_back(color); });
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(0, 100));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(2, 100));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_FALSE(clicked[0].isValid());
    EXPECT_EQ(clicked[1], QColor(0xFF, 0x99, 0x47));

    // Without a new-colour handler the Add cell adds nothing; with one, the handler's colour is
    // appended and the click handler hears nothing of it.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(16, 100));
    EXPECT_EQ(view->colors().size(), 15u);
    view->setNewColorHandler([] { return QColor(1, 2, 3); });
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centreOf(16, 100));
    EXPECT_EQ(view->colors().back(), QColor(1, 2, 3));
    EXPECT_EQ(clicked.size(), 2u);
}

TEST(ColourSwatchesTest, UnreadableFilesAreKeptAndEmptyArchivesAreEmpty)
{
    SwatchFixture f;
    // The explicit length of 24 keeps the leading zero byte that a plain C string would end on.
    const QByteArray foreign("\x00\x01 not a colour archive", 24);
    writeFile(f.file(), foreign);
    // This file takes the first aside name, so the unreadable file has to go to the next free one.
    writeFile(f.file() + ".unreadable", "taken");
    auto view = f.makeView();
    // An unreadable file leaves the view on the defaults.
    EXPECT_EQ(view->colors().size(), 15u);
    view->addColor(QColor(1, 2, 3));
    // The first write moves the unreadable file aside under the next numbered name, and the file
    // already taken keeps its contents.
    EXPECT_EQ(contents(f.file() + ".unreadable.2"), foreign);
    EXPECT_EQ(contents(f.file() + ".unreadable"), "taken");
    // The written file holds the fifteen defaults plus the added colour.
    EXPECT_EQ(f.makeView()->colors().size(), 16u);

    // A readable archive without colours is an empty list, and non-colour entries are skipped.
    const QVariant archive = pt::KeyedArchive::archivedRoot(QVariantList{QStringLiteral("text")});
    ASSERT_TRUE(pt::PropertyList::writeFile(archive, f.file(), pt::PropertyList::Format::Binary));
    auto empty = f.makeView(100);
    EXPECT_TRUE(empty->colors().empty());
    // With no colours only Clear and Add remain in one row, so the height is 24 + 8 = 32 and Add
    // moves to index 1.
    EXPECT_EQ(empty->height(), 32);
    EXPECT_EQ(empty->toolTipForPoint(centreOf(1, 100)), "Add to Swatch");
}

// Switching the identifier writes the colours shown under the old one, then shows the new one's file; switching
// back shows the first list again.
TEST(ColourSwatchesTest, AnotherIdentifierKeepsTheFirstListAndShowsItsOwn)
{
    SwatchFixture f;
    const std::vector<QColor> others{QColor(1, 2, 3), QColor(4, 5, 6)};
    {
        auto writer = f.makeView();
        writer->setArchiveIdentifier("other");
        writer->setColors(others);
        writer->setArchiveIdentifier("default");
    }
    // The first switch away from default wrote the default list; removing that file makes the next
    // view start from the built-in colours with no file.
    QFile::remove(f.file());
    ASSERT_TRUE(QFile::exists(f.folder.filePath("other.ptcolors")));

    auto view = f.makeView();
    EXPECT_EQ(view->archiveIdentifier(), "default");
    const std::vector<QColor> mine{QColor(10, 20, 30), QColor(40, 50, 60, 70), QColor(80, 90, 100)};
    view->setColors(mine);
    EXPECT_FALSE(QFile::exists(f.file())) << "setting colours writes nothing";

    // This switch saves mine under default before loading other.ptcolors.
    view->setArchiveIdentifier("other");
    EXPECT_EQ(view->archiveIdentifier(), "other");
    EXPECT_EQ(view->archiveFile(), f.folder.filePath("other.ptcolors"));
    EXPECT_EQ(view->archiveLocation(), f.folder.path());
    EXPECT_EQ(view->colors(), others);
    EXPECT_EQ(view->height(), 32) << "two colours and the two fixed cells fill one row of four";
    ASSERT_TRUE(QFile::exists(f.file()));
    auto reread = f.makeView();
    EXPECT_EQ(reread->colors(), mine) << "the default file holds the colours shown before the switch";

    // Switching back reloads the default file written at the previous switch.
    view->setArchiveIdentifier("default");
    EXPECT_EQ(view->colors(), mine);
    EXPECT_EQ(view->archiveFile(), f.file());
}

TEST(ColourSwatchesTest, TheNoColourSwatchClearsThePicker)
{
    QTemporaryDir folder;
    // The picker starts on red, and its swatches live in a temporary folder.
    PTColourPickerController picker(Qt::red);
    picker.setSwatchFolder(folder.path());
    std::vector<std::pair<QColor, QColor>> reports;
    picker.setColorDidChangeHandler([&](const QColor& c, const QColor& o) { reports.emplace_back(c, o); });
    // The swatch view exists once the picker is loaded, and cell positions depend on its width, so
    // they come from swatches->width().
    picker.ensureLoaded();
    PTColorBlockView* swatches = picker.colorBlockView();
    QTest::mouseClick(swatches, Qt::LeftButton, {}, centreOf(0, swatches->width()));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].first.isValid());
    EXPECT_FALSE(reports[0].second.isValid());
    // Clear reports an invalid colour and an invalid original, while the picker itself shows
    // black.
    EXPECT_EQ(picker.color(), QColor(Qt::black));

    QTest::mouseClick(swatches, Qt::LeftButton, {}, centreOf(1, swatches->width()));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].first, QColor(0xFF, 0x33, 0x4C));
}

} // namespace

// A library from elsewhere whose swatches file, or swatches folder, is a link to the user's own file, a swatch list
// or not: adding a swatch writes the library's file (or nothing), and the file the link names keeps its name and
// its contents; an unreadable one is moved aside only as the library's link, never renamed through it.
TEST(ColourSwatchesTest, ASwatchesFileOrFolderLinkedOutOfTheLibraryIsNeverWrittenThrough)
{
    // Produces the bytes of a valid swatch list holding one colour by writing it to a scratch file
    // and reading it back.
    const QByteArray list = [] {
        QTemporaryDir scratch;
        const QString file = scratch.filePath("list");
        EXPECT_TRUE(pt::PropertyList::writeFile(
            pt::KeyedArchive::archivedRoot(QVariantList{pt::KeyedArchive::colorObject(QColor(1, 2, 3))}), file,
            pt::PropertyList::Format::Binary));
        return contents(file);
    }();
    // Each case links either the library's swatches file or its whole Swatches folder to a file
    // outside the library, which holds either a valid swatch list or bytes that are not one.
    const struct {
        const char* name;
        bool linkedFolder;
        QByteArray users;
    } cases[] = {
        {"the file is a link to a swatch list", false, list},
        {"the folder is a link to a swatch list", true, list},
        {"the file is a link to another file", false, "not a swatch list"},
        {"the folder is a link to another file", true, "not a swatch list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        const QString outside = home.filePath("Documents");
        ASSERT_TRUE(QDir().mkpath(outside));
        const QString users = outside + "/default.ptcolors";
        writeFile(users, c.users);
        const QString package = home.filePath("Elsewhere.ptlibrary");
        // The new library becomes current, so a view made with no folder uses this package's
        // Swatches folder.
        PTLibraryController::setCurrentLibrary(PTLibraryController::initWithCreatingLibraryAtPath(package));
        const QString swatches = package + "/Swatches";
        ASSERT_TRUE(QDir().mkpath(swatches));
        if (c.linkedFolder) {
            // The Swatches folder is replaced by a link to the outside folder, so the library's
            // default.ptcolors path leads to the user's file.
            ASSERT_TRUE(QDir(swatches).removeRecursively());
            ASSERT_TRUE(QFile::link(outside, swatches));
        } else {
            ASSERT_TRUE(QFile::link(users, swatches + "/default.ptcolors"));
        }
        {
            // The scope ends the view after it writes, before the files are checked.
            PTColorBlockView view;
            view.addColor(QColor(4, 5, 6));
        }
        // Nothing is added beside the user's file: neither a written list nor an unreadable file
        // moved aside.
        EXPECT_EQ(QDir(outside).entryList(QDir::Files), QStringList{"default.ptcolors"});
        EXPECT_EQ(contents(users), c.users);
        if (!c.linkedFolder) {
            // The link is replaced by a real file in the library that holds the written list.
            EXPECT_FALSE(QFileInfo(swatches + "/default.ptcolors").isSymLink());
            EXPECT_TRUE(contents(swatches + "/default.ptcolors").startsWith("bplist00"));
        }
        // Clears the current library so the next case, and later tests, don't use this one's
        // package.
        PTLibraryController::setCurrentLibrary(nullptr);
    }
}

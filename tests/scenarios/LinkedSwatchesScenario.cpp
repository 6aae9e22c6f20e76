#include "ScenarioTest.h"

#include "app/PTToolbarController.h"
#include "library/PTLibraryController.h"
#include "platform/plist/KeyedArchive.h"
#include "platform/plist/PropertyList.h"
#include "ui/colour/PTColorBlockView.h"
#include "ui/colour/PTToolbarColorWellControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A library from elsewhere whose swatches file is a link to the user's own swatches file: adding a swatch in the
// window writes the library's file, and the user's file stays as it was.
class LinkedSwatchesScenario : public ScenarioTest {
protected:
    void beforeLaunch() override
    {
        const QString library = QDir(PTLibraryController::defaultBaseDirectory()).filePath(PTLibraryController::defaultName());
        ASSERT_TRUE(QDir().mkpath(library + "/Swatches"));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(usersFile()).path()));
        ASSERT_TRUE(pt::PropertyList::writeFile(
            pt::KeyedArchive::archivedRoot(QVariantList{pt::KeyedArchive::colorObject(QColor(1, 2, 3))}), usersFile(),
            pt::PropertyList::Format::Binary));
        ASSERT_TRUE(QFile::link(usersFile(), library + "/Swatches/default.ptcolors"));
    }
    static QString usersFile()
    {
        // Beside the application's data folder, in the scenario's temporary home.
        return QDir::cleanPath(QDir(PTLibraryController::defaultBaseDirectory()).filePath("../Colours/mine.ptcolors"));
    }
};

} // namespace

TEST_F(LinkedSwatchesScenario, AddingASwatchLeavesTheUsersLinkedFileAsItWas)
{
    const QByteArray before = contents(usersFile());
    QTest::mouseClick(PTToolbarController::sharedController()->colorWellControl(), Qt::LeftButton);
    PTColorBlockView* swatches = nullptr;
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] {
        swatches = qobject_cast<PTColorBlockView*>(visibleWidget(QStringLiteral("Swatches")));
        return swatches != nullptr;
    }));
    ASSERT_EQ(swatches->colors().size(), 1u) << "the user's swatches show";
    const int columns = PTColorBlockView::numberOfColumns(swatches->width());
    QTest::mouseClick(swatches, Qt::LeftButton, {}, PTColorBlockView::rectForIndex(2, columns).center());
    ASSERT_EQ(swatches->colors().size(), 2u) << "the toolbar's colour was added";

    EXPECT_EQ(contents(usersFile()), before);
    const QString libraryFile = PTLibraryController::currentLibrary()->locationByAppendingPath("Swatches/default.ptcolors", false);
    EXPECT_FALSE(QFileInfo(libraryFile).isSymLink());
    EXPECT_TRUE(contents(libraryFile).startsWith("bplist00"));
}

namespace {

// A library from elsewhere whose swatches folder is a link to a folder of the user's holding a file of the swatch
// list's name that is no swatch list.
class LinkedSwatchesFolderScenario : public ScenarioTest {
protected:
    void beforeLaunch() override
    {
        const QString library = QDir(PTLibraryController::defaultBaseDirectory()).filePath(PTLibraryController::defaultName());
        ASSERT_TRUE(QDir().mkpath(library));
        ASSERT_TRUE(QDir().mkpath(usersFolder()));
        QFile file(QDir(usersFolder()).filePath("default.ptcolors"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(UsersNotes);
        file.close();
        ASSERT_TRUE(QFile::link(usersFolder(), library + "/Swatches"));
    }
    static QString usersFolder()
    {
        return QDir::cleanPath(QDir(PTLibraryController::defaultBaseDirectory()).filePath("../Notes"));
    }
    static inline const QByteArray UsersNotes = "the user's own notes, no swatch list";
};

} // namespace

// Adding a swatch renames nothing in the user's folder: the unreadable file is never moved aside through the link.
TEST_F(LinkedSwatchesFolderScenario, AddingASwatchLeavesTheUsersFolderAsItWas)
{
    QTest::mouseClick(PTToolbarController::sharedController()->colorWellControl(), Qt::LeftButton);
    PTColorBlockView* swatches = nullptr;
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] {
        swatches = qobject_cast<PTColorBlockView*>(visibleWidget(QStringLiteral("Swatches")));
        return swatches != nullptr;
    }));
    // A colour of no built-in swatch, picked in the square.
    QWidget* square = visibleWidget(QStringLiteral("Saturation and brightness"));
    ASSERT_NE(square, nullptr);
    QTest::mouseClick(square, Qt::LeftButton, {}, QPoint(square->width() * 37 / 100, square->height() * 41 / 100));
    const std::size_t shown = swatches->colors().size();
    const int columns = PTColorBlockView::numberOfColumns(swatches->width());
    QTest::mouseClick(swatches, Qt::LeftButton, {}, PTColorBlockView::rectForIndex(int(shown) + 1, columns).center());
    ASSERT_EQ(swatches->colors().size(), shown + 1) << "the toolbar's colour was added";

    EXPECT_EQ(QDir(usersFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"default.ptcolors"});
    EXPECT_EQ(contents(QDir(usersFolder()).filePath("default.ptcolors")), UsersNotes);
}

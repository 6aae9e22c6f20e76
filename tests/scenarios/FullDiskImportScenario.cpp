#include "ScenarioTest.h"
#include "ScratchMount.h"

#include "app/PTWindow.h"

#include "foundation/SystemError.h"
#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "library/store/PTStoreFunctions.h"
#include "transfer/import/PTImporter2.h"
#include "platform/store/ObjectContext.h"
#include "platform/ui/SheetHost.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// The library on a small disk of its own, which runs full once Pictern has started on it.
class FullDiskImportScenario : public ScenarioTest {
protected:
    void beforeLaunch() override
    {
        library = QDir(PTLibraryController::defaultBaseDirectory()).filePath(PTLibraryController::defaultName());
        disk = std::make_unique<pt::test::ScratchMount>(pt::test::ScratchMount::smallDisk(library, 4 << 20));
    }

    QString library;
    std::unique_ptr<pt::test::ScratchMount> disk;
};

// A folder dropped on a library whose disk is full: every file is listed as not imported because the disk is full,
// and the set the import was to make shows at no moment, neither in the source list nor in the window's context.
TEST_F(FullDiskImportScenario, AnImportOntoAFullDiskSaysTheDiskIsFullAndShowsNoSet)
{
    ASSERT_NE(disk, nullptr);
    if (!disk->ok())
        GTEST_SKIP() << disk->error().toStdString();
    // The sets of the window, by name, sorted as the disk's are.
    const auto held = [] {
        QStringList names;
        for (pt::store::ManagedObject* set : PTMainManagedObjectContext()->fetch({PTCollection::EntityName}).valueOr({}))
            if (!set->isDeleted())
                names << PTCollection::from(set)->name();
        names.sort();
        return names;
    };
    const QStringList heldBefore = held();
    const QStringList setsBefore = sourceListTitles();
    // What the source list and the window hold after each change of the list, from the drop to the end.
    QStringList shown;
    QStringList heldSince;
    const auto note = [&] {
        for (const QString& title : sourceListTitles())
            if (!setsBefore.contains(title) && !shown.contains(title))
                shown << title;
        for (const QString& name : held())
            if (!heldBefore.contains(name) && !heldSince.contains(name))
                heldSince << name;
    };
    QObject watch;
    QAbstractItemModel* model = sourceListView()->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, &watch, note);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &watch, note);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &watch, note);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, &watch, note);
    disk->fillUp();
    QStringList listed;
    answerNextModal([&listed, &note](QWidget* sheet) {
        note();
        for (const QListWidget* list : sheet->findChildren<QListWidget*>())
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
        clickButton(sheet, QStringLiteral("Close"));
    });
    // A folder of folders, all of it into one new set.
    const QString pack = QDir::home().filePath(QStringLiteral("Pack"));
    for (const QString& folder : {QStringLiteral("arrows"), QStringLiteral("shapes")}) {
        ASSERT_TRUE(QDir().mkpath(QDir(pack).filePath(folder)));
        for (const QString& file : QDir(pt::test::fixturePath(folder)).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(pt::test::fixturePath(folder)).filePath(file),
                                    QDir(pack).filePath(folder + u'/' + file)));
    }
    dropOnGrid({pack});
    confirmAddIconsSheet(QStringLiteral("Shapes"));
    ASSERT_TRUE(waitFor([this] { return modals.contains(QStringLiteral("File Issues")); }))
        << "modal windows: " << modals.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(listed.size(), 5) << listed.join(u'\n').toStdString();
    for (const QString& line : std::as_const(listed))
        EXPECT_TRUE(line.contains(QStringLiteral("The disk is full"))) << line.toStdString();
    // The add-icons sheet ends last, once whatever it made for the import has gone again.
    ASSERT_TRUE(waitFor([this] {
        return !pt::SheetHost::attachedSheet(window()) && QGuiApplication::modalWindow() == nullptr;
    }));
    note();
    EXPECT_EQ(shown, QStringList()) << "the source list showed a set the store does not hold";
    EXPECT_EQ(heldSince, QStringList()) << "the window held a set the store does not";
    EXPECT_EQ(sourceListTitles(), setsBefore);
    for (const QString& name : {QStringLiteral("Arrows"), QStringLiteral("Shapes")})
        EXPECT_FALSE(namesOnDisk(QStringLiteral("PTCollection")).contains(name)) << name.toStdString();
    // Room again, so that the quit can save.
    QFile::remove(QDir(library).filePath(QStringLiteral(".filler")));
}

// A folder of an icon, an icon font and a file of a switched-off type dropped into the set in view once the disk is
// full: the notice says the disk is full (not that file types are switched off), and File Issues lists the font's
// glyphs by the font file and the glyph.
TEST_F(FullDiskImportScenario, AFullDiskIsSaidInTheNoticeAndGlyphsAreListedByTheirFont)
{
    ASSERT_NE(disk, nullptr);
    if (!disk->ok())
        GTEST_SKIP() << disk->error().toStdString();
    importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    const QString folder = QDir::home().filePath(QStringLiteral("Web"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(pt::test::fixturePath(QStringLiteral("shapes/circle.svg")), QDir(folder).filePath("circle.svg")));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.ttf"),
                            QDir(folder).filePath(QStringLiteral("awesome.ttf"))));
    QFile webp(QDir(folder).filePath(QStringLiteral("badge.webp")));
    ASSERT_TRUE(webp.open(QIODevice::WriteOnly));
    webp.write("RIFF");
    webp.close();
    disk->fillUp();
    QStringList listed;
    answerFileIssues(listed);
    dropOnGrid({folder});
    QWidget* sheet = addIconsSheet();
    ASSERT_NE(sheet, nullptr) << "no add-icons sheet";
    QWidget* add = sheetWidget(sheet, QStringLiteral("Import to an Existing Set"));
    ASSERT_NE(add, nullptr) << "no button to import into the set in view";
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(waitFor([this] { return modals.contains(QStringLiteral("File Issues")); }))
        << "modal windows: " << modals.join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(waitFor([] { return postedNotices().contains(QStringLiteral("Nothing Imported")); }))
        << "shown: " << postedNotices().join(QStringLiteral(" | ")).toStdString();
    const QString notice = postedNotices().join(u'\n');
    EXPECT_TRUE(notice.contains(QStringLiteral("The disk is full"))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("switched off"))) << notice.toStdString();
    ASSERT_GT(listed.size(), 600);
    qsizetype glyphs = 0;
    for (const QString& line : std::as_const(listed)) {
        EXPECT_TRUE(line.contains(QStringLiteral("The disk is full"))) << line.toStdString();
        glyphs += line.startsWith(QStringLiteral("awesome.ttf — glyph “")) ? 1 : 0;
    }
    EXPECT_EQ(glyphs, listed.size() - 1) << listed.mid(0, 3).join(u'\n').toStdString();
    ASSERT_TRUE(waitFor([] { return QGuiApplication::modalWindow() == nullptr; }));
    QFile::remove(QDir(library).filePath(QStringLiteral(".filler")));
}

// The library's sets on a small disk of their own, which an import fills part of the way through; the store
// beside them keeps its room.
class FullSetsDiskScenario : public ScenarioTest {
protected:
    void beforeLaunch() override
    {
        const QString library =
            QDir(PTLibraryController::defaultBaseDirectory()).filePath(PTLibraryController::defaultName());
        disk = std::make_unique<pt::test::ScratchMount>(pt::test::ScratchMount::smallDisk(
            QDir(library).filePath(PTLibraryController::SetsFolderName), 384 << 10));
    }

    static inline std::unique_ptr<pt::test::ScratchMount> disk;
};

// A folder of more icons than the disk holds: the icons imported before it ran full stay, File Issues lists the
// rest as not imported because the disk is full, and the notice says the import stopped there after so many icons,
// not that the icons were imported.
TEST_F(FullSetsDiskScenario, AnImportCutShortByAFullDiskSaysSoInItsNotice)
{
    ASSERT_NE(disk, nullptr);
    if (!disk->ok())
        GTEST_SKIP() << disk->error().toStdString();
    const QString folder = QDir::home().filePath(QStringLiteral("Many"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Some 6 kB each: a few dozen fit.
    const QByteArray padding = "<!--" + QByteArray(6000, 'x') + "-->";
    constexpr int Icons = 200;
    for (int i = 0; i < Icons; ++i) {
        QFile file(QDir(folder).filePath(QStringLiteral("icon-%1.svg").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">" + padding + "</svg>");
    }
    QStringList listed;
    answerFileIssues(listed);
    dropOnGrid({folder});
    confirmAddIconsSheet(QStringLiteral("Many"));
    ASSERT_TRUE(waitFor([this] { return modals.contains(QStringLiteral("File Issues")); }))
        << "modal windows: " << modals.join(QStringLiteral(", ")).toStdString();
    ASSERT_TRUE(waitFor([] { return postedNotices().contains(PTImporter2::StoppedTitle); }))
        << "shown: " << postedNotices().join(QStringLiteral(" | ")).toStdString();
    // Each icon imported has its file, and no file was left that no icon names.
    const QStringList imported = setOnDisk(QStringLiteral("Many"));
    EXPECT_EQ(imported.filter(QRegularExpression(QStringLiteral("^\\+ | \\(no file\\)$"))), QStringList());
    ASSERT_GT(imported.size(), 1);
    EXPECT_EQ(imported.size() + listed.size(), Icons);
    for (const QString& line : std::as_const(listed))
        EXPECT_TRUE(line.contains(QStringLiteral("The disk is full"))) << line.toStdString();
    const QString notice = postedNotices().join(u'\n');
    EXPECT_TRUE(notice.contains(diskFullSentence(QStringLiteral("import")))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(PTImporter2::StoppedMessage.arg(imported.size()))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("successfully"))) << notice.toStdString();
    ASSERT_TRUE(waitFor([] { return QGuiApplication::modalWindow() == nullptr; }));
}

} // namespace

#include "ScenarioTest.h"
#include "ScratchMount.h"

#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "library/store/PTStoreFunctions.h"
#include "platform/store/ObjectContext.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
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

    static inline QString library;
    static inline std::unique_ptr<pt::test::ScratchMount> disk;
};

// A folder dropped on a library whose disk is full: every file is listed as not imported because the disk is full,
// and no set shows that the store does not hold.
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
    disk->fillUp();
    QStringList listed;
    answerNextModal([&listed](QWidget* sheet) {
        for (const QListWidget* list : sheet->findChildren<QListWidget*>())
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
        clickButton(sheet, QStringLiteral("Close"));
    });
    // A folder of folders: a group with a set for each, made by the import itself.
    const QString pack = QDir::home().filePath(QStringLiteral("Pack"));
    for (const QString& folder : {QStringLiteral("arrows"), QStringLiteral("shapes")}) {
        ASSERT_TRUE(QDir().mkpath(QDir(pack).filePath(folder)));
        for (const QString& file : QDir(pt::test::fixturePath(folder)).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(pt::test::fixturePath(folder)).filePath(file),
                                    QDir(pack).filePath(folder + u'/' + file)));
    }
    dropOnGrid({pack});
    confirmAddIconsSheet(QStringLiteral("Shapes"));
    ASSERT_TRUE(waitFor([this] { return modals.contains(QStringLiteral("File Issues")); }, 20000))
        << "modal windows: " << modals.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(listed.size(), 5) << listed.join(u'\n').toStdString();
    for (const QString& line : std::as_const(listed))
        EXPECT_TRUE(line.contains(QStringLiteral("The disk is full"))) << line.toStdString();
    ASSERT_TRUE(waitFor([] { return QGuiApplication::modalWindow() == nullptr; }, 20000));
    EXPECT_FALSE(waitFor([this, &setsBefore] { return sourceListTitles() != setsBefore; }, 1500))
        << "the source list shows a set the store does not hold";
    EXPECT_EQ(sourceListTitles(), setsBefore);
    EXPECT_EQ(held(), heldBefore) << "the window holds a set the store does not";
    for (const QString& name : {QStringLiteral("Arrows"), QStringLiteral("Shapes")})
        EXPECT_FALSE(namesOnDisk(QStringLiteral("PTCollection")).contains(name)) << name.toStdString();
    // Room again, so that the quit can save.
    QFile::remove(QDir(library).filePath(QStringLiteral(".filler")));
}

} // namespace

// Copies of many icons between sets: the work leaves the main thread under a progress sheet and holds a quit until
// the copies are in; killed with SIGKILL in a process of its own at any step, a copy leaves every stored icon its
// file, and the next launch removes the files it made that no icon names.
#include "LibraryShellTestSupport.h"
#include "StoreTestSupport.h"

#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "library/controllers/PTCollectionController.h"
#include "library/controllers/PTItemCopier.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/upkeep/PTImportJournal.h"
#include "library/upkeep/PTInterruptedImports.h"
#include "library/upkeep/PTQuitHold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Three batches: the last one short.
constexpr int SourceItems = 2 * PTItemCopier::ItemsPerSave + 200;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray iconContents(int n)
{
    return QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"") + QByteArray::number(n) + "\"/>";
}

class ItemCopierTest : public pt::test::LibraryShellTest {
protected:

    // "Icon <n>" in "icon-<n>.svg", each file of its own contents.
    PTCollection* fillSource()
    {
        PTCollection* source = makeSet("Source");
        const QString folder = source->formattedDirectory();
        for (int n = 0; n < SourceItems; ++n) {
            PTItem* item = PTItem::insert(context());
            item->setName(QStringLiteral("Icon %1").arg(n));
            item->setNewFileName(QStringLiteral("icon-%1.svg").arg(n));
            item->setCollection(source);
            QFile file(QDir(folder).filePath(item->newFileName()));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(iconContents(n));
        }
        return source;
    }

    PTCollection* setNamed(const QString& name)
    {
        for (PTCollection* set : PTCollectionController::sharedController().collections())
            if (set->name() == name)
                return set;
        return nullptr;
    }

    // The items of the set whose file is missing or is not the source's, and the files of its folder no item names.
    std::pair<QStringList, QStringList> wrongAndUnnamed(PTCollection* set)
    {
        QStringList wrong;
        QSet<QString> named;
        for (PTItem* item : set->items()) {
            named.insert(item->newFileName());
            const int n = item->name().section(u' ', 1).toInt();
            if (contents(item->fileURL().toLocalFile()) != iconContents(n))
                wrong << item->newFileName();
        }
        QStringList unnamed;
        for (const QString& file : QDir(set->formattedDirectory()).entryList(QDir::Files | QDir::Hidden))
            if (!named.contains(file))
                unnamed << file;
        return {wrong, unnamed};
    }

    QByteArray copyInChild(const QString& target, const QString& point)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(PICTERN_COPY_CHILD), {libraryPath(), QStringLiteral("Source"), target, point});
        EXPECT_TRUE(child.waitForStarted());
        EXPECT_TRUE(child.waitForFinished(pt::test::HangMs));
        EXPECT_EQ(child.exitStatus(), point == "never" ? QProcess::NormalExit : QProcess::CrashExit)
            << "exit code " << child.exitCode();
        return child.readAllStandardOutput().trimmed();
    }

};

} // namespace

// The call answers before a file is copied: the main thread only shows the sheet while a worker copies, and a quit
// waits until the copies are in the main context.
TEST_F(ItemCopierTest, ACopyRunsOnAWorkerUnderASheetAndHoldsAQuitUntilItEnds)
{
    PTCollection* source = fillSource();
    PTCollection* target = makeSet("Target");
    // A name the copies find taken.
    QFile taken(makeItem(target, "Icon 0", "icon-0.svg")->fileURL().toLocalFile());
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    taken.write(iconContents(0));
    taken.close();
    saveAndWait();

    std::optional<QVector<PTItem*>> copies;
    PTCollectionController::sharedController().cloneItems(source->items(), target,
                                                           [&](const QVector<PTItem*>& made) { copies = made; });
    EXPECT_FALSE(copies);
    EXPECT_EQ(QDir(target->formattedDirectory()).entryList(QDir::Files), QStringList{"icon-0.svg"});
    EXPECT_TRUE(PTQuitHold::isHeld());
    ASSERT_EQ(shell->sheets.size(), 1);
    pt::test::FakeProgressSheet& sheet = *shell->sheets.first();
    EXPECT_TRUE(sheet.sessionBegun);
    EXPECT_EQ(sheet.progressMaximum, SourceItems);

    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return copies.has_value(); }));
    ASSERT_EQ(copies->size(), SourceItems);
    EXPECT_EQ(copies->first()->name(), QStringLiteral("Icon 0"));
    EXPECT_EQ(copies->first()->newFileName(), QStringLiteral("icon-0.1.svg"));
    EXPECT_EQ(copies->last()->name(), QStringLiteral("Icon %1").arg(SourceItems - 1));
    for (PTItem* copy : *copies) {
        EXPECT_EQ(copy->collection(), target);
        EXPECT_FALSE(copy->objectID().isTemporary());
    }
    EXPECT_EQ(target->items().size(), SourceItems + 1);
    EXPECT_EQ(wrongAndUnnamed(target), (std::pair<QStringList, QStringList>{}));
    EXPECT_EQ(source->items().size(), SourceItems);
    EXPECT_EQ(sheet.progress, SourceItems);
    EXPECT_TRUE(sheet.sessionEnded);
    ASSERT_TRUE(pt::test::drainMainQueue());
    EXPECT_FALSE(PTQuitHold::isHeld());
    EXPECT_EQ(PTImportJournal::journalsIn(libraryPath()), QStringList());
}

// Killed at any step, a copy leaves each copy whole (stored with its file) or not there; the next launch removes
// the files of the copies that were not stored, and nothing else.
TEST_F(ItemCopierTest, AKilledCopyLeavesEveryIconItsFileAndTheNextLaunchTidiesTheRest)
{
    fillSource();
    saveAndWait();
    constexpr int Batch = PTItemCopier::ItemsPerSave;
    struct Case {
        const char* point;
        // How many copies the store may hold after the kill.
        int atLeast;
        int atMost;
    };
    const Case cases[] = {
        {"copying:1", 0, 0},              // the first file made and journaled, not yet filled
        {"storing:1", 0, 0},              // the first batch's files all there, its save not committed
        {"copying:700", Batch, Batch},    // the first batch stored, the second one's files being made
        {"storing:600", Batch, Batch},    // the second batch's save under way
        {"after:500", Batch, 2 * Batch},  // a batch stored, the next one being written
        {"never", SourceItems, SourceItems},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.point);
        const QString name = QStringLiteral("Target %1").arg(test.point);
        makeSet(name);
        saveAndWait();
        closeLibrary();
        const QByteArray printed = copyInChild(name, test.point);
        EXPECT_EQ(printed, test.point == QLatin1String("never") ? QByteArray("done ") + QByteArray::number(SourceItems)
                                                                : QByteArray());

        // As the kill left it: every stored copy has its file.
        openLibrary();
        PTCollection* target = setNamed(name);
        ASSERT_TRUE(target);
        const qsizetype stored = target->items().size();
        EXPECT_GE(stored, test.atLeast);
        EXPECT_LE(stored, test.atMost);
        EXPECT_EQ(wrongAndUnnamed(target).first, QStringList());
        closeLibrary();

        // The next launch removes the files no copy names.
        openLibrary();
        bool tidied = false;
        PTInterruptedImports::tidy([&] { tidied = true; });
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return tidied; }));
        target = setNamed(name);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->items().size(), stored);
        EXPECT_EQ(wrongAndUnnamed(target), (std::pair<QStringList, QStringList>{}));
        PTCollection* source = setNamed("Source");
        ASSERT_TRUE(source);
        EXPECT_EQ(source->items().size(), SourceItems);
        EXPECT_EQ(wrongAndUnnamed(source), (std::pair<QStringList, QStringList>{}));
        EXPECT_EQ(PTImportJournal::journalsIn(libraryPath()), QStringList());
        // Told as the copy it was, with what it kept.
        const QString kept = stored == 0 ? QStringLiteral("No icons were kept.")
                                         : QStringLiteral("%1 icons in 1 set were kept.").arg(stored);
        EXPECT_EQ(shell->alerts, test.point == QLatin1String("never")
                                     ? QStringList()
                                     : QStringList{QStringLiteral("A copy of icons was interrupted. | ") + kept});
        shell->alerts.clear();
    }
}

// A copy and an import interrupted alike are each told as what they were; a journal of an earlier version, which
// marks no kind, is an import's.
TEST_F(ItemCopierTest, AnInterruptedCopyIsToldApartFromAnInterruptedImport)
{
    PTCollection* set = makeSet("Mine");
    saveAndWait();
    const QDir folder(set->formattedDirectory());
    {
        // Left as killed copies leave them: never finished, one copy stored with its file.
        PTImportJournal first(PTImportJournal::Kind::Copy);
        PTImportJournal second(PTImportJournal::Kind::Copy);
        first.recordFiles({folder.filePath("stored.svg"), folder.filePath("unstored.svg")});
        QFile file(folder.filePath("unstored.svg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(iconContents(0));
        makeItem(set, "Stored", "stored.svg");
        saveAndWait();
    }
    const QString earlier = QDir(libraryPath()).filePath(PTImportJournal::FolderName + "/earlier.journal");
    QFile journal(earlier);
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("began 0\n");
    journal.close();
    closeLibrary();
    openLibrary();
    bool tidied = false;
    PTInterruptedImports::tidy([&] { tidied = true; });
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return tidied; }));
    EXPECT_EQ(shell->alerts, (QStringList{"An import was interrupted. | No icons were kept.",
                                          "2 copies of icons were interrupted. | 1 icon in 1 set was kept."}));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("stored.svg")));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("unstored.svg")));
    EXPECT_EQ(PTImportJournal::journalsIn(libraryPath()), QStringList());
}

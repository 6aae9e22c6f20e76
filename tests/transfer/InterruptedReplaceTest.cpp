// Replacements of an icon's file killed with SIGKILL in a process of their own, at each step, and the launch that
// follows: the icons are as they were, or replaced once the replacement was stored; the temporary set and every
// file no icon names are gone; what the launch says matches what the library holds.
#include "ImportTestSupport.h"
#include "StoreTestSupport.h"

#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/store/PTStoreFunctions.h"
#include "library/upkeep/PTImportJournal.h"
#include "library/upkeep/PTInterruptedImports.h"
#include "library/upkeep/PTInterruptedRemovals.h"
#include "library/upkeep/PTJournalFile.h"
#include "library/upkeep/PTRemovalJournal.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace pt::test;

namespace {

constexpr int Icons = 7;
const QByteArray Disc = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                        "<circle cx=\"8\" cy=\"8\" r=\"6\"/></svg>\n";

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QVector<PTCollection*> allSets()
{
    pt::store::FetchRequest request;
    request.entityName = PTCollection::EntityName;
    QVector<PTCollection*> sets;
    for (pt::store::ManagedObject* object : PTMainManagedObjectContext()->fetch(request).valueOr({}))
        sets << PTCollection::from(object);
    return sets;
}

} // namespace

class InterruptedReplace : public ImportTest {
protected:
    // Replaces the icon's file in another process, which kills itself at the point (see replace_child); answers
    // whether the replacement ended first.
    bool replaceInChild(const QString& icon, const QString& killAt, const QString& file)
    {
        return runKillableChild(QStringLiteral(PICTERN_REPLACE_CHILD),
                                {libraryPath(), QStringLiteral("Shapes"), icon, killAt, file});
    }

    // The next launch: the library opens and the start-up ends what the killed process left half done.
    void relaunch()
    {
        openLibrary();
        bool removed = false;
        PTInterruptedRemovals::tidy([&] { removed = true; });
        ASSERT_TRUE(runMainQueueUntil([&] { return removed; }));
        bool tidied = false;
        PTInterruptedImports::tidy([&] { tidied = true; });
        ASSERT_TRUE(runMainQueueUntil([&] { return tidied; }));
    }
};

// The launch's tidy is stored, or refused by the store (which then keeps the temporary set with what it holds).
TEST_F(InterruptedReplace, AReplacementCutShortLeavesTheIconAsItWasOrReplaced)
{
    PTCollection* shapes = makeSet("Shapes");
    for (int i = 0; i < Icons; ++i)
        makeItem(shapes, QStringLiteral("Icon %1").arg(i), QStringLiteral("icon-%1.svg").arg(i));
    saveAndWait();
    const QByteArray original = contentsOf(shapes->items().first()->fileURL().toLocalFile());
    const QString disc = source("disc.svg", Disc);
    const QString setFolder = shapes->formattedDirectory();
    const QString store = PTLibraryController::currentLibrary()->persistantStoreCoordinatorPath();

    const struct {
        const char* killAt;
        bool tidyRefused;
        bool replaced;
        QString alert;
        // Sets the tidy leaves beside Shapes, and the icons they hold (a refused tidy comes last: its journal
        // stays, struck).
        int setsKept;
        int iconsKept;
        // A later launch, with a store that takes the tidy, finishes it.
        bool finishedLater = false;
    } points[] = {
        {"import", false, false, "An import was interrupted. | No icons were kept.", 0, 0},
        {"moved", false, false, "An import was interrupted. | No icons were kept.", 0, 0},
        // The icon was replaced: it is the icon the interrupted import kept.
        {"stored", false, true, "An import was interrupted. | 1 icon in 1 set was kept.", 0, 0},
        {"emptied", false, true, "An import was interrupted. | 1 icon in 1 set was kept.", 0, 0},
        {"never", false, true, QString(), 0, 0},
        // The temporary set stays with its icon, which keeps its file, for good: the kept sets add up.
        {"moved", true, false, "An import was interrupted. | 1 icon in 1 set was kept.", 1, 1, true},
        {"moved", true, false, "An import was interrupted. | 1 icon in 1 set was kept.", 2, 2},
    };
    int next = 0;
    for (const auto& point : points) {
        SCOPED_TRACE(std::string(point.killAt) + (point.tidyRefused ? ", the tidy refused" : ""));
        const QString icon = QStringLiteral("Icon %1").arg(next++);
        closeLibrary();
        EXPECT_EQ(replaceInChild(icon, QString::fromLatin1(point.killAt), disc), point.alert.isEmpty());
        if (point.tidyRefused)
            queryStore(store, "CREATE TRIGGER refuse BEFORE DELETE ON PTCollection BEGIN SELECT RAISE(ABORT, "
                              "'refused'); END");
        saveFailuresExpected = point.tidyRefused;
        shell->alerts.clear();
        // The alert comes once the tidy holds the quit no more: a quit the session asks for while it is up goes on.
        bool heldAtAlert = false;
        shell->onAlert = [this, &heldAtAlert] { heldAtAlert = shell->holds > 0 || PTJournalFile::isTidying(); };
        relaunch();
        shell->onAlert = nullptr;
        if (point.tidyRefused)
            queryStore(store, "DROP TRIGGER refuse");
        EXPECT_FALSE(heldAtAlert) << "the alert held the quit";
        EXPECT_EQ(shell->alerts.join('\n'), point.alert);
        if (point.finishedLater) {
            // The user heard of the interruption once: the launch that finishes the tidy says nothing of it.
            closeLibrary();
            saveFailuresExpected = false;
            shell->alerts.clear();
            relaunch();
            EXPECT_TRUE(shell->alerts.filter(QStringLiteral("interrupted"), Qt::CaseInsensitive).isEmpty())
                << shell->alerts.join('\n').toStdString();
        }

        // Shapes holds its icons and the kept sets theirs, each icon with its file, and no file besides.
        const QVector<PTCollection*> sets = allSets();
        ASSERT_EQ(sets.size(), 1 + point.setsKept);
        QStringList named;
        PTItem* changed = nullptr;
        qsizetype others = 0;
        for (PTCollection* set : sets) {
            for (PTItem* item : set->items()) {
                named << item->fileURL().toLocalFile();
                if (set->name() == "Shapes" && item->name() == icon)
                    changed = item;
            }
            if (set->name() != "Shapes")
                others += set->items().size();
        }
        named.sort();
        EXPECT_EQ(others, point.iconsKept);
        EXPECT_EQ(filesBelow(QDir(libraryPath()).filePath(PTLibraryController::SetsFolderName)), named);
        ASSERT_NE(changed, nullptr);
        EXPECT_EQ(changed->collection()->items().size(), Icons);
        EXPECT_EQ(contentsOf(changed->fileURL().toLocalFile()), point.replaced ? Disc : original);
        EXPECT_EQ(QFileInfo(changed->fileURL().toLocalFile()).path(), setFolder);

        // Nothing is left to tidy.
        EXPECT_TRUE(PTRemovalJournal::journalsIn(libraryPath()).isEmpty());
        // A kept temporary set's journal stays struck, acted on no more.
        if (!point.tidyRefused || point.finishedLater) {
            EXPECT_TRUE(PTImportJournal::journalsIn(libraryPath()).isEmpty());
        }
    }
}

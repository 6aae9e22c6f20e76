// Bundle imports killed with SIGKILL in a process of their own, at several points, and the launch that follows:
// the library keeps the whole icons in their set, or nothing, never a set-less item, an unnamed file or an empty
// set, and the user hears once what was kept.
#include "BundleTestSupport.h"

#include "TestSupport.h"
#include "library/PTLibraryController.h"
#include "library/entities/PTCollection.h"
#include "library/entities/PTItem.h"
#include "library/upkeep/PTImportJournal.h"
#include "library/upkeep/PTInterruptedImports.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

using namespace pt::test;

namespace {

constexpr int BundleItems = 2000;

QString keptText(qint64 items)
{
    if (items == 0)
        return QStringLiteral("No icons were kept.");
    return QStringLiteral("%1 icons in 1 set were kept.").arg(items);
}

} // namespace

class InterruptedBundleImport : public BundleTest {
protected:
    // A group holding a licensed set of many icons, each in a file of its own.
    QString makeManyBundle()
    {
        QJsonObject items;
        for (int i = 0; i < BundleItems; ++i) {
            const QString file = QStringLiteral("icon-%1.svg").arg(i);
            items.insert(QString::number(i), QJsonObject{{"identifier", QString::number(i)},
                                                         {"name", QStringLiteral("Icon %1").arg(i)},
                                                         {"file", file},
                                                         {"parent", "S"},
                                                         {"licence", "L"}});
        }
        const QString bundle = writeBundle("many", gzipped(QJsonObject{
            {"licences", QJsonObject{{"L", QJsonObject{{"identifier", "L"}, {"name", "Open"}}}}},
            {"groups", QJsonObject{{"G", QJsonObject{{"identifier", "G"}, {"name", "Pack"}}}}},
            {"sets", QJsonObject{{"S", QJsonObject{{"identifier", "S"}, {"name", "Many"}, {"parent", "G"}, {"licence", "L"}}}}},
            {"items", items},
        }));
        for (int i = 0; i < BundleItems; ++i)
            EXPECT_TRUE(QFile::copy(themeIcon(), QDir(bundle).filePath(QStringLiteral("icons/icon-%1.svg").arg(i))));
        return bundle;
    }

    // Imports the bundle in another process, which kills itself at the point; answers what it printed.
    QByteArray importInChild(const QString& bundle, const QString& point)
    {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(PICTERN_BUNDLE_IMPORT_CHILD), {libraryPath(), bundle, point});
        EXPECT_TRUE(child.waitForStarted());
        EXPECT_TRUE(child.waitForFinished(HangMs));
        EXPECT_EQ(child.exitStatus(), point == "never" ? QProcess::NormalExit : QProcess::CrashExit)
            << "exit code " << child.exitCode();
        return child.readAllStandardOutput().trimmed();
    }

    // The next launch: the library opens and the start-up tidies what an import left.
    void relaunch()
    {
        closeLibrary();
        shell->alerts.clear();
        openLibrary();
        bool tidied = false;
        PTInterruptedImports::tidy([&] { tidied = true; });
        ASSERT_TRUE(runMainQueueUntil([&] { return tidied; }));
    }

    // Every item in a set, every set and group holding something, and every file in a set folder named by an item.
    void expectConsistentLibrary()
    {
        QSet<QString> named;
        for (PTItem* item : all<PTItem>()) {
            EXPECT_NE(item->collection(), nullptr) << item->name().toStdString();
            named.insert(item->fileURL().toLocalFile());
        }
        for (PTCollection* set : all<PTCollection>())
            EXPECT_FALSE(set->items().isEmpty()) << "empty set " << set->name().toStdString();
        for (PTGroup* group : all<PTGroup>())
            EXPECT_FALSE(group->sets().isEmpty() && group->groups().isEmpty()) << group->name().toStdString();
        QStringList unnamed;
        QDirIterator files(QDir(libraryPath()).filePath(PTLibraryController::SetsFolderName),
                           QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            if (const QString file = files.next(); !named.contains(file))
                unnamed << file;
        EXPECT_EQ(unnamed.size(), 0) << unnamed.mid(0, 3).join('\n').toStdString();
    }
};

TEST_F(InterruptedBundleImport, TheNextLaunchKeepsWholeIconsInTheirSetAndSaysSo)
{
    PTCollection* existing = makeSet("Existing");
    makeItem(existing, "Kept", "kept.svg");
    saveAndWait();
    const QString bundle = makeManyBundle();
    struct Case {
        const char* point;
        // How many of the bundle's icons the library may keep.
        qint64 atLeast;
        qint64 atMost;
    };
    const Case cases[] = {
        {"begun", 0, 0},                              // before the store's first save
        {"stored:300", 0, BundleItems},               // the first batches storing, others copying
        {"stored:1500", 0, BundleItems},              // most batches stored, the last ones storing
        {"saved", BundleItems, BundleItems},          // stored for good, the journal not yet ended
        {"never", BundleItems, BundleItems},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.point);
        QSet<QString> before;
        for (PTCollection* set : all<PTCollection>())
            before.insert(set->identifier());
        closeLibrary();
        EXPECT_EQ(importInChild(bundle, test.point), test.point == QLatin1String("never") ? "done" : "");
        relaunch();

        expectConsistentLibrary();
        QVector<PTCollection*> made;
        for (PTCollection* set : all<PTCollection>())
            if (!before.contains(set->identifier()))
                made << set;
        ASSERT_LE(made.size(), 1) << "one set per import";
        const qint64 kept = made.isEmpty() ? 0 : made[0]->items().size();
        EXPECT_GE(kept, test.atLeast);
        EXPECT_LE(kept, test.atMost);
        if (kept > 0) {
            // What stays is whole: in its set, in its group, with its licence and its file.
            PTCollection* set = made[0];
            EXPECT_EQ(set->name(), "Many");
            ASSERT_NE(set->group(), nullptr);
            EXPECT_EQ(set->group()->name(), "Pack");
            for (PTItem* item : set->items()) {
                ASSERT_NE(item->licence(), nullptr) << item->name().toStdString();
                EXPECT_EQ(item->licence()->name(), "Open");
                EXPECT_TRUE(QFileInfo(item->fileURL().toLocalFile()).isFile()) << item->name().toStdString();
            }
        }
        if (test.point == QLatin1String("never"))
            EXPECT_TRUE(shell->alerts.isEmpty()) << shell->alerts.join('\n').toStdString();
        else
            EXPECT_EQ(shell->alerts.join('\n'), "An import was interrupted. | " + keptText(kept));
        EXPECT_TRUE(PTImportJournal::journalsIn(libraryPath()).isEmpty());

        // Told once: the launch after holds nothing more to tidy.
        relaunch();
        EXPECT_TRUE(shell->alerts.isEmpty());
    }
}

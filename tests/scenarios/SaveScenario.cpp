/*
 * Checks that File > Save writes an in-memory rename to disk only when asked. The test imports a
 * set, renames it in memory, lets background work settle and confirms the store file still lists
 * the old names. It then chooses Save and waits for the new name on disk.
 */
#include "ScenarioTest.h"

#include "browser/grid/PTGridView.h"
#include "library/controllers/PTCollectionController.h"
#include "library/entities/PTCollection.h"

#include <QAction>
#include <QRegularExpression>
#include <QTest>

namespace {

using SaveScenario = ScenarioTest;

// File > Save (Ctrl+S) writes the library's unsaved changes to disk at once.
TEST_F(SaveScenario, SaveWritesUnsavedChangesToTheStore)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    const QStringList before = namesOnDisk(QStringLiteral("PTCollection"));
    ASSERT_TRUE(before.contains(QStringLiteral("Shapes"))) << before.join(QStringLiteral(", ")).toStdString();
    QAction* save = menuItem(QStringLiteral("File"), QStringLiteral("Save"));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));

    // A change the library has not saved yet.
    PTCollection* set = nullptr;
    // The loop keeps the last collection named Shapes, so if there are duplicates the later one in
    // the list is renamed.
    for (PTCollection* candidate : PTCollectionController::sharedController().collections())
        set = candidate->name() == QStringLiteral("Shapes") ? candidate : set;
    ASSERT_NE(set, nullptr);
    set->setName(QStringLiteral("Outlines"));
    ASSERT_TRUE(pt::test::settleWorkers()); // a save started by the change would have reached the disk
    ASSERT_EQ(namesOnDisk(QStringLiteral("PTCollection")), before) << "saved before it was asked to";
    choose(QStringLiteral("File"), QStringLiteral("Save"));
    QStringList expected = before;
    // The anchored pattern rewrites only an exact Shapes entry; sorting again matches
    // namesOnDisk's ORDER BY name.
    expected.replaceInStrings(QRegularExpression(QStringLiteral("^Shapes$")), QStringLiteral("Outlines"));
    expected.sort();
    // Polls the store until it matches, so the write may land after choose returns.
    EXPECT_TRUE(waitFor([expected] { return namesOnDisk(QStringLiteral("PTCollection")) == expected; }))
        << namesOnDisk(QStringLiteral("PTCollection")).join(QStringLiteral(", ")).toStdString();
}

} // namespace

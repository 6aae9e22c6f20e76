/*
 * Checks, once with the Shapes set shown and once with All, that choosing Circle and clicking
 * Export in the inspector's Icon Set pane opens a save panel proposing the Shapes set's file name.
 */
#include "ScenarioTest.h"

#include "sidebar/inspector/PTSideBarTabControl.h"
#include "sidebar/inspector/PTSideBarViewController.h"
#include "ui/controls/PTToolbarSegmentedControl.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

namespace {

using InspectorExportScenario = ScenarioTest;

// With an icon chosen in the grid, shown in its set or among all icons, the inspector's set pane shows the icon's
// set, and its Export (Pictern...) opens the save panel for that set.
TEST_F(InspectorExportScenario, ExportInTheSetPaneExportsTheChosenIconsSet)
{
    // Two sets are imported so that All shows icons of more than one set.
    importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    importFolder(QStringLiteral("arrows"), QStringLiteral("Arrows"));
    for (const QString& shown : {QStringLiteral("Shapes"), QStringLiteral("All")}) {
        SCOPED_TRACE(shown.toStdString());
        clickSourceListRow(shown);
        ASSERT_TRUE(waitFor([this] { return gridItemNames().contains(QStringLiteral("Circle")); }));
        clickGridItem(QStringLiteral("Circle"));
        ASSERT_TRUE(waitFor([this] { return selectedItemNames() == QStringList{"Circle"}; }));
        auto* tabs = inspector()->findChild<PTSideBarTabControl*>();
        ASSERT_NE(tabs, nullptr);
        int setTab = -1;
        // Walks the tabs until controllerAtIndex returns null; the last label starting with Icon
        // Set wins, and -1 remains if none does.
        for (int i = 0; tabs->controllerAtIndex(i); ++i)
            setTab = tabs->controllerAtIndex(i)->label().startsWith(QStringLiteral("Icon Set")) ? i : setTab;
        ASSERT_GE(setTab, 0) << "no set pane in the inspector";
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->rectForControllerAtIndex(setTab).center());
        PTToolbarSegmentedControl* control = nullptr;
        ASSERT_TRUE(waitFor([&] {
            // Any visible segmented control whose first segment reads Export is taken; waitFor
            // retries until the pane has built one.
            for (auto* candidate : inspector()->findChildren<PTToolbarSegmentedControl*>())
                if (candidate->isVisible() && candidate->label(0) == QStringLiteral("Export"))
                    control = candidate;
            return control != nullptr;
        })) << "the set pane shows no Export";
        EXPECT_TRUE(control->isEnabled());

        QString proposed;
        // Set before the click so it answers the panel that Export opens; it reads the proposed
        // name and rejects the panel, so nothing is saved.
        answerNextModal([&proposed](QWidget* window) {
            auto* panel = qobject_cast<QFileDialog*>(window);
            ASSERT_NE(panel, nullptr) << "no save panel";
            proposed = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            panel->reject();
        });
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_TRUE(waitFor([&proposed] { return !proposed.isEmpty(); })) << "Export opened no panel";
        // Lowercased, so Shapes.pictern and shapes.pictern both pass.
        EXPECT_EQ(proposed.toLower(), QStringLiteral("shapes.pictern"));
    }
}

} // namespace

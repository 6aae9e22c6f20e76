#include "ScenarioTest.h"

#include "platform/runtime/Defaults.h"

#include <QLabel>
#include <QTest>

namespace {

using InspectorSectionScenario = ScenarioTest;

// Clicks on the title as Qt delivers them to widgets: the second press of a double click arrives as the
// double-click event alone, the third press of a triple click as a plain press again.
void clickTitle(QLabel* title, int count)
{
    const QPoint at = title->rect().center();
    for (int click = 1; click <= count; ++click) {
        if (click == 2)
            QTest::mouseDClick(title, Qt::LeftButton, {}, at);
        else
            QTest::mousePress(title, Qt::LeftButton, {}, at);
        QTest::mouseRelease(title, Qt::LeftButton, {}, at);
    }
}

// A double click on an inspector section's title folds the section and another unfolds it; a triple click does
// what the double click did and no more. The fold is kept for the next launch.
TEST_F(InspectorSectionScenario, ADoubleClickOnASectionTitleFoldsItOnce)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Folded"));
    clickGridItem(QStringLiteral("Circle"));
    QLabel* title = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QLabel* label : inspector()->findChildren<QLabel*>())
            if (label->isVisible() && label->accessibleName() == QLatin1String("Section title")
                && label->text() == QLatin1String("Meta Data"))
                title = label;
        return title != nullptr;
    })) << "no Meta Data section in the inspector";
    QWidget* contents = nullptr;
    for (QWidget* child : title->parentWidget()->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->accessibleName() == QLatin1String("Section contents"))
            contents = child;
    ASSERT_NE(contents, nullptr);
    ASSERT_TRUE(contents->isVisible());
    const QString key = QStringLiteral("sidebar.segment.sidebar.icon.info");

    const struct {
        const char* name;
        int clicks;
        bool shown;
    } steps[] = {{"a single click", 1, true}, {"a double click", 2, false}, {"a double click again", 2, true},
                 {"a triple click", 3, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        clickTitle(title, step.clicks);
        EXPECT_EQ(contents->isVisible(), step.shown);
        EXPECT_EQ(pt::Defaults::standard().boolForKey(key), !step.shown);
    }
}

} // namespace

#include "ScenarioTest.h"

#include "browser/grid/PTGridView.h"

#include <QLineEdit>
#include <QTest>

namespace {

using IconRenameScenario = ScenarioTest;

// An icon renamed in the inspector (its name field, a name, Return) moves to its place in the name order at once,
// still selected, without the grid being reloaded.
TEST_F(IconRenameScenario, ARenamedIconMovesToItsPlaceInTheGrid)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Renamed"));
    ASSERT_EQ(gridItemNames(), (QStringList{"Circle", "Square", "Triangle"}));
    clickGridItem(QStringLiteral("Circle"));
    ASSERT_TRUE(waitFor([this] { return selectedItemNames() == QStringList{"Circle"}; }));

    // The inspector's name field shows the selected icon's name; a click puts the keys there.
    QLineEdit* field = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (QLineEdit* shown : inspector()->findChildren<QLineEdit*>())
            if (shown->isVisible() && shown->text() == QLatin1String("Circle"))
                field = shown;
        return field != nullptr;
    })) << "no name field in the inspector";
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(waitFor([field] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Zigzag"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(waitFor([this] { return gridItemNames() == QStringList{"Square", "Triangle", "Zigzag"}; }))
        << "the grid shows " << gridItemNames().join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(selectedItemNames(), QStringList{"Zigzag"});
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Renamed"), {"Square", "Triangle", "Zigzag"}));
}

} // namespace

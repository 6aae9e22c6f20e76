#include "ScenarioTest.h"

#include "browser/grid/PTGridView.h"
#include "browser/grid/PTGridViewSectionPathCell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QTest>

namespace {

using SetRenameScenario = ScenarioTest;

// The path the grid's first section header draws: names and separators, without the count.
QString headerText(PTGridView* grid)
{
    auto* header = dynamic_cast<PTGridViewSectionPathCell*>(grid->headerCellForSection(0));
    if (!header)
        return {};
    QStringList runs;
    for (const PTGridViewSectionPathCell::TextLayer& layer : header->textLayers())
        runs << layer.string;
    return runs.join(QLatin1Char(' '));
}

// The names along the path of the grid's first section header.
QStringList headerPath(PTGridView* grid)
{
    auto* header = dynamic_cast<PTGridViewSectionPathCell*>(grid->headerCellForSection(0));
    return header ? header->pathComponents() : QStringList();
}

// A set renamed in the source list (F2, a name, Return) shows its new name in the grid's section header at once.
TEST_F(SetRenameScenario, ARenamedSetShowsItsNewNameInTheGridHeader)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    ASSERT_TRUE(waitFor([this] { return headerText(grid()) == QStringLiteral("Shapes"); }))
        << headerText(grid()).toStdString();
    auto* list = sourceList()->findChild<QAbstractItemView*>();
    ASSERT_NE(list, nullptr);
    const QModelIndex row = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Shapes"),
                                                 1, Qt::MatchRecursive).value(0);
    ASSERT_TRUE(row.isValid()) << "no row for the set";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
    ASSERT_TRUE(waitFor([list] { return list->hasFocus(); }));

    press(QKeySequence(Qt::Key_F2));
    QLineEdit* field = nullptr;
    ASSERT_TRUE(waitFor([&field] { return (field = qobject_cast<QLineEdit*>(QApplication::focusWidget())); }))
        << "no rename field";
    QTest::keyClicks(field, QStringLiteral("Figures"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(waitFor([this] { return headerText(grid()) == QStringLiteral("Figures"); }))
        << "the header reads " << headerText(grid()).toStdString();
    EXPECT_TRUE(setHoldsOnDisk(QStringLiteral("Figures"), {"Circle", "Square", "Triangle"}));
}

// A set dragged onto a group in the source list shows the group in the grid's section header at once, with no
// other row chosen.
TEST_F(SetRenameScenario, ASetDraggedIntoAGroupShowsTheGroupInTheGridHeader)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Loose"));
    QAbstractItemView* list = sourceListView();
    ASSERT_NE(list, nullptr);
    press(QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    QLineEdit* field = nullptr;
    ASSERT_TRUE(waitFor([&field] { return (field = qobject_cast<QLineEdit*>(QApplication::focusWidget())); }))
        << "no name field for the new group";
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Kept"));
    QTest::keyClick(field, Qt::Key_Return);
    clickSourceListRow(QStringLiteral("Loose"));
    ASSERT_TRUE(waitFor([this] { return headerPath(grid()) == QStringList{"Loose"}; }))
        << headerPath(grid()).join(' ').toStdString();

    // The row is dragged onto the group's row, as the desktop's drag delivers it.
    std::unique_ptr<QMimeData> data(list->model()->mimeData({sourceListRow(QStringLiteral("Loose"))}));
    ASSERT_NE(data, nullptr);
    const QPoint at = list->visualRect(sourceListRow(QStringLiteral("Kept"))).center();
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    ASSERT_TRUE(move.isAccepted()) << "the group refuses the set";
    QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    ASSERT_TRUE(waitFor([] { return namesOnDisk(QStringLiteral("PTGroup")).contains(QStringLiteral("Kept")); }));
    EXPECT_TRUE(waitFor([this] { return headerPath(grid()) == QStringList{"Kept", "Loose"}; }))
        << "the header reads " << headerPath(grid()).join(' ').toStdString();
    EXPECT_EQ(gridItemNames(), (QStringList{"Circle", "Square", "Triangle"}));
}

} // namespace

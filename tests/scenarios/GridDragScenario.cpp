#include "ScenarioTest.h"

#include "browser/grid/PTGridView.h"
#include "browser/grid/PTGridViewCell.h"
#include "browser/grid/PTGridViewImageCellBadge.h"

#include <QCursor>
#include <QImage>
#include <QTest>

namespace {

using GridDragScenario = ScenarioTest;

// An icon dragged out of the grid and let go over another icon, where nothing takes it: the desktop's drag had the
// pointer's moves, yet the icon under the pointer shows its file-type badge without the pointer moving again.
TEST_F(GridDragScenario, TheIconUnderThePointerShowsItsBadgeWhenADragEnds)
{
    importFolder(QStringLiteral("shapes"), QStringLiteral("Shapes"));
    const QStringList names = gridItemNames();
    ASSERT_GE(names.size(), 2);
    clickGridItem(names[0]);
    QWidget* viewport = grid()->viewport();
    const QPoint from = gridItemPoint(names[0]);
    const QPoint to = gridItemPoint(names[1]);
    PTGridViewCell* target = grid()->cellForIndexPath(grid()->geometry().indexPathForPoint(
        QPointF(to) + QPointF(0, grid()->visibleRect().y())));
    ASSERT_NE(target, nullptr);
    // The badge sits at the cell's top left corner.
    const QRect badge(target->frame().translated(0, -grid()->visibleRect().y()).topLeft().toPoint(), QSize(24, 14));
    const QImage before = viewport->grab(badge).toImage();

    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QCursor::setPos(viewport->mapToGlobal(to));
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    ASSERT_TRUE(waitFor([&] { return PTGridViewImageCellBadge::shared().owner() == target; }))
        << "no badge on " << names[1].toStdString();
    EXPECT_EQ(grid()->hoverCell(), target);
    EXPECT_TRUE(waitFor([&] { return viewport->grab(badge).toImage() != before; })) << "the badge is not drawn";
}

} // namespace

#include "ScenarioTest.h"

#include "app/PTAppController.h"
#include "app/PTToolbarController.h"
#include "app/PTWindow.h"
#include "ui/colour/PTSaturationAndBrightnessView.h"
#include "ui/controls/PTToolbarSegmentedControl.h"
#include "ui/views/PTPopover.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <functional>

namespace {

using PopoverPlacementScenario = ScenarioTest;

// The popover shown, if any.
PTPopover* shownPopover()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* popover = qobject_cast<PTPopover*>(window);
        if (popover && popover->isVisible())
            return popover;
    }
    return nullptr;
}

// With the main window near the screen's right edge, each toolbar control's popover opens wholly on the screen,
// once its content has laid itself out, on the control's side.
TEST_F(PopoverPlacementScenario, ToolbarPopoversOpenWhollyOnTheScreen)
{
    struct Case {
        const char* what;
        QWidget* control;
        // Whether the popover's content has taken its size.
        std::function<bool(PTPopover*)> laidOut;
    };
    PTToolbarController* toolbar = app().toolbarController();
    const Case cases[] = {
        {"icon colour", visibleWidget(QStringLiteral("Icon colour")),
         [](PTPopover* popover) {
             auto* square = popover->findChild<PTSaturationAndBrightnessView*>();
             return square && square->width() > 100 && popover->width() > square->width();
         }},
        {"grid size", toolbar->gridViewOptions(),
         [](PTPopover* popover) { return popover->contentWidget() && popover->contentWidget()->width() > 100; }},
    };
    const QRect screen = window()->screen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.control, nullptr);
        // The window is moved until the control's right end sits 20 pixels inside the screen's right edge.
        const int right = c.control->mapToGlobal(QPoint(c.control->width(), 0)).x();
        window()->move(window()->pos() + QPoint(screen.right() - 20 - right, 0));
        ASSERT_TRUE(waitFor([&] { return c.control->mapToGlobal(QPoint(c.control->width(), 0)).x() == screen.right() - 20; }));
        QTest::mouseClick(c.control, Qt::LeftButton, {}, QPoint(6, c.control->height() / 2));
        PTPopover* popover = nullptr;
        ASSERT_TRUE(waitFor([&] { return (popover = shownPopover()) && c.laidOut(popover); })) << "no popover";
        const QRect frame = popover->frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                            << frame.height() << " on a screen of " << screen.width() << "x"
                                            << screen.height();
        EXPECT_GT(frame.top(), c.control->mapToGlobal(QPoint(0, c.control->height() / 2)).y()) << "under the control";
        popover->close();
        ASSERT_TRUE(waitFor([] { return shownPopover() == nullptr; }));
    }
}

} // namespace

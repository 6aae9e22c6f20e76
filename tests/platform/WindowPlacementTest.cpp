#include "platform/ui/WindowPlacement.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using pt::WindowPlacement;

// Frames are moved into the area, and shrunk where they are larger; a frame inside is left alone.
TEST(WindowPlacementTest, FramesAreMovedAndShrunkIntoTheArea)
{
    const QRect area(0, 30, 1024, 570); // a top panel of 30 on a 1024 by 600 screen
    const struct {
        const char* name;
        QRect frame;
        QRect fitted;
    } cases[] = {
        {"inside", QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},
        {"bottom off the screen", QRect(100, 400, 600, 400), QRect(100, 200, 600, 400)},
        {"under the top panel", QRect(100, 0, 600, 400), QRect(100, 30, 600, 400)},
        {"off the left and right", QRect(-50, 100, 400, 300), QRect(0, 100, 400, 300)},
        {"past the right", QRect(900, 100, 400, 300), QRect(624, 100, 400, 300)},
        {"taller than the area", QRect(100, 50, 600, 740), QRect(100, 30, 600, 570)},
        {"larger both ways", QRect(-10, -10, 1100, 700), QRect(0, 30, 1024, 570)},
        {"on a screen that has gone", QRect(3000, 2000, 400, 300), QRect(624, 300, 400, 300)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowPlacement::constrained(c.frame, area), c.fitted) << c.name;
    EXPECT_EQ(WindowPlacement::constrained(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10)) << "no area";
}

// A window larger than its screen, or placed with its bottom off it, is shown wholly on the screen.
TEST(WindowPlacementTest, AWindowIsShownWhollyOnItsScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    const struct {
        const char* name;
        QRect geometry;
    } cases[] = {
        {"larger than the screen", QRect(available.topLeft(), available.size() + QSize(300, 100))},
        {"bottom off the screen", QRect(available.left() + 10, available.bottom() - 100, 200, 300)},
    };
    for (const auto& c : cases) {
        QWidget window;
        window.setGeometry(c.geometry);
        WindowPlacement::show(&window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, pt::test::HangMs)) << c.name;
        EXPECT_TRUE(pt::test::runMainQueueUntil([&] { return available.contains(window.frameGeometry()); }))
            << c.name << ": " << window.frameGeometry().y() << " + " << window.frameGeometry().height();
    }
}

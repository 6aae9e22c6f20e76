/*
 * Exercises the widget, menu and screen helpers against live Qt widgets and images: focus and
 * focus-chain queries, menu action triggering, screen scale lookup, autoresizing geometry,
 * frame-fitting helpers, and the noise and blur painters. Each test builds its own widgets or
 * QImage, calls one helper, then checks the resulting geometry, signals or pixels, so no state
 * carries from one test to the next. Tests that depend on focus first wait for the window to
 * become active, because activation and focus arrive asynchronously and checking earlier would
 * race.
 */
#include "foundation/MenuAdditions.h"
#include "foundation/ScreenAdditions.h"
#include "foundation/ViewAdditions.h"

#include "TestSupport.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ViewAdditionsTest, FirstResponderNeedsFocusInTheActiveWindow)
{
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    // Activation is asynchronous; without this wait the first-responder checks could run before
    // the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, pt::test::HangMs));
    second->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->hasFocus(); }, pt::test::HangMs));
    EXPECT_TRUE(viewAdditions::isFirstResponder(second));
    EXPECT_FALSE(viewAdditions::isFirstResponder(first));
    // The window holding the focused child is not itself the first responder; only the child with
    // focus is.
    EXPECT_FALSE(viewAdditions::isFirstResponder(&window));

    QWidget other;
    other.show();
    other.activateWindow();
    // Activating a second window shows that focus alone is not enough: the widget's own window
    // must also be the active one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, pt::test::HangMs));
    EXPECT_FALSE(viewAdditions::isFirstResponder(second)) << "its window is no longer active";

    QLineEdit hidden;
    // A widget that was never shown cannot hold focus, and a null widget is answered false as
    // well.
    EXPECT_FALSE(viewAdditions::isFirstResponder(&hidden));
    EXPECT_FALSE(viewAdditions::isFirstResponder(nullptr));
}

TEST(MenuAdditionsTest, PerformsOnlyItsOwnItems)
{
    QMenu menu;
    QAction* own = menu.addAction(QStringLiteral("PNG"));
    QMenu other;
    QAction* foreign = other.addAction(QStringLiteral("JPG"));
    QSignalSpy ownSpy(own, &QAction::triggered);
    QSignalSpy foreignSpy(foreign, &QAction::triggered);

    // Only the action that belongs to the menu fires; an action of another menu and a null action
    // are both ignored.
    menuAdditions::performActionForItem(&menu, own);
    menuAdditions::performActionForItem(&menu, foreign);
    menuAdditions::performActionForItem(&menu, nullptr);
    EXPECT_EQ(ownSpy.count(), 1);
    EXPECT_EQ(foreignSpy.count(), 0);
}

TEST(ScreenAdditionsTest, ScalesComeFromTheScreens)
{
    QScreen* primary = screenAdditions::primaryScreen();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary, QGuiApplication::primaryScreen());
    EXPECT_EQ(screenAdditions::scale(primary), primary->devicePixelRatio());
    // A null screen falls back to a scale of 1.0, and the form without an argument never reports
    // less than 1.0.
    EXPECT_EQ(screenAdditions::scale(nullptr), 1.0);
    EXPECT_GE(screenAdditions::scale(), 1.0);
}

TEST(ViewAdditionsTest, SwapFirstResponderInsertsIntoTheFocusChain)
{
    QWidget window;
    auto* a = new QLineEdit(&window);
    auto* b = new QLineEdit(&window);
    auto* c = new QLineEdit(&window);
    ASSERT_EQ(a->nextInFocusChain(), b);
    // c is placed right after a and takes over b, which followed a before the call.
    viewAdditions::swapFirstResponder(a, c);
    EXPECT_EQ(a->nextInFocusChain(), c);
    EXPECT_EQ(c->nextInFocusChain(), b) << "what followed the widget now follows the responder";

    QWidget otherWindow;
    auto* stranger = new QLineEdit(&otherWindow);
    // A widget from another window, or null on either side, leaves the chain unchanged, so a is
    // still followed by c.
    viewAdditions::swapFirstResponder(a, stranger);
    viewAdditions::swapFirstResponder(a, nullptr);
    viewAdditions::swapFirstResponder(nullptr, a);
    EXPECT_EQ(a->nextInFocusChain(), c);
}

TEST(ViewAdditionsTest, AutoresizingSharesTheParentsGrowth)
{
    const QRect frame(10, 20, 30, 40); // in a parent of 100 x 100: margins 10 and 60 across, 20 and 40 down
    const QSize before(100, 100);
    // Growth is 100 across and 60 down, and each case shares it among the parts its mask marks
    // flexible.
    const QSize after(200, 160);
    using namespace viewAdditions;
    // Worked examples: with both margins flexible the 100 splits by margin size, 10 against 60, so
    // x grows by about 14 to 24; with left margin and width it splits 10 against 30, giving 25 to
    // x (35) and 75 to the width (105).
    const struct {
        const char* name;
        int mask;
        QRect expected;
    } cases[] = {
        {"nothing flexible", 0, frame},
        {"size only", WidthSizable | HeightSizable, QRect(10, 20, 130, 100)},
        {"left margin only", FlexibleLeftMargin | FlexibleBottomMargin, QRect(110, 20, 30, 40)},
        {"right margin only", FlexibleRightMargin | FlexibleTopMargin, QRect(10, 80, 30, 40)},
        {"both margins, by their sizes", FlexibleLeftMargin | FlexibleRightMargin, QRect(24, 20, 30, 40)},
        {"margin and width, by their sizes", FlexibleLeftMargin | WidthSizable, QRect(35, 20, 105, 40)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(autoresizedGeometry(frame, c.mask, before, after), c.expected) << c.name;
    // With a zero margin and a zero width there are no sizes to weigh, so the 10 of growth is
    // split 5 and 5.
    EXPECT_EQ(autoresizedGeometry(QRect(0, 0, 0, 10), FlexibleLeftMargin | WidthSizable, {0, 10}, {10, 10}),
              QRect(5, 0, 5, 10))
        << "empty parts share equally";
    // Shrinking the parent to 30 wide would take the width to 30 - 70 = -40, which is clamped to
    // 0.
    EXPECT_EQ(autoresizedGeometry(frame, WidthSizable, before, {30, 100}), QRect(10, 20, 0, 40))
        << "never a negative size";

    QWidget parent;
    parent.resize(100, 100);
    auto* child = new QWidget(&parent);
    child->setGeometry(frame);
    new QLineEdit(child); // children of its own do not stand in for its resizing
    child->setProperty("autoresizingMask", 63); // the mask is set only through the operations
    // The mask check below shows that after fixAllEdgesAndSizes only the two size bits remain,
    // whatever the raw property or the top-margin bit held before.
    setAutoresizingBit(child, FlexibleTopMargin, true);
    fixAllEdgesAndSizes(child);
    EXPECT_EQ(autoresizingMask(child), WidthSizable | HeightSizable);
    parent.show();
    // Resizing the shown parent drives the child through its mask: 100 by 100 to 200 by 160 gives
    // the size-only result, 130 by 100.
    parent.resize(after);
    EXPECT_EQ(child->geometry(), QRect(10, 20, 130, 100));

    // A widget moved to another parent follows that parent instead.
    QWidget second;
    second.resize(100, 100);
    second.show();
    child->setParent(&second);
    // The old parent's resize no longer moves the child; the new parent's 50 of extra width takes
    // its 130 to 180, and the height stays 100.
    parent.resize(before);
    second.resize(150, 100);
    EXPECT_EQ(child->geometry(), QRect(10, 20, 180, 100));
}

TEST(ViewAdditionsTest, FrameHelpersFollowTheParent)
{
    QWidget parent;
    parent.resize(120, 80);
    auto* child = new QWidget(&parent);
    child->setGeometry(5, 6, 10, 20);
    // The width becomes the parent's 120 while x, y and height stay as they were.
    viewAdditions::expandWidthToSuperview(child);
    EXPECT_EQ(child->geometry(), QRect(5, 6, 120, 20));
    viewAdditions::expandToFitSuperview(child);
    EXPECT_EQ(child->geometry(), QRect(0, 0, 120, 80));
    QWidget other;
    other.resize(33, 44);
    viewAdditions::matchBoundsOfView(child, &other);
    EXPECT_EQ(child->geometry(), QRect(0, 0, 33, 44));
    // A null reference view leaves an empty size.
    viewAdditions::matchBoundsOfView(child, nullptr);
    EXPECT_EQ(child->size(), QSize(0, 0));
    QWidget orphan;
    orphan.setGeometry(5, 5, 50, 50);
    // Without a parent the width becomes 0 and the height is kept.
    viewAdditions::expandWidthToSuperview(&orphan);
    EXPECT_EQ(orphan.size(), QSize(0, 50));
}

TEST(ViewAdditionsTest, NoiseBrightensEveryPixelWithinTheClip)
{
    // Both ratios are run so that the tile period is checked in device pixels where logical and
    // device pixels differ.
    for (const qreal ratio : {1.0, 2.0}) {
        QImage image(QSize(300, 200) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(QColor(40, 40, 40));
        QPainter painter(&image);
        // The clip covers the top half in logical units, so at ratio 2 it spans 200 device rows
        // and the bottom row stays untouched.
        painter.setClipRect(0, 0, 300, 100);
        viewAdditions::drawNoiseWithOpacity(painter, 1.0f);
        painter.end();
        QSet<int> values;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb top = image.pixel(x, 5);
            values.insert(qRed(top));
            // The noise only lightens the grey base of 40 and keeps the red and blue channels
            // equal.
            EXPECT_GE(qRed(top), 40);
            EXPECT_EQ(qRed(top), qBlue(top)) << "grey";
            EXPECT_EQ(image.pixel(x, image.height() - 1), qRgb(40, 40, 40)) << "outside the clip";
        }
        EXPECT_GT(values.size(), 50) << "noise, not a flat colour";
        // One sample per device pixel: the tile repeats every 124 device pixels.
        EXPECT_EQ(image.pixel(3, 7), image.pixel(3 + 124, 7)) << ratio;
        // A one-pixel-shorter offset must differ, so the match above is the tile period and not a
        // flat run of equal pixels.
        EXPECT_NE(image.pixel(3, 7), image.pixel(3 + 123, 7)) << ratio;
    }
}

TEST(ViewAdditionsTest, BlurInRectSoftensOnlyThatRectangle)
{
    QImage image(100, 50, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, 50, 50, Qt::black);
    painter.translate(10, 0); // the rectangle is in the painter's coordinates
    // With the 10-pixel translation the rectangle covers image x 30 to 70 and y 0 to 25,
    // straddling the black and white edge at x 50.
    viewAdditions::blurInRect(painter, QRectF(20, 0, 40, 25), 3);
    painter.end();
    // Pixels on either side of the edge get mixed by the blur, so neither stays pure black or pure
    // white.
    const int atEdge = qRed(image.pixel(49, 10));
    EXPECT_GT(atEdge, 40);
    EXPECT_LT(atEdge, 215);
    EXPECT_LT(qRed(image.pixel(50, 10)), 215);
    // Rows below y 25 and columns left of x 30 lie outside the rectangle and keep their exact
    // colour.
    EXPECT_EQ(image.pixel(49, 40), qRgb(0, 0, 0)) << "below the rectangle";
    EXPECT_EQ(image.pixel(50, 40), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(25, 10), qRgb(0, 0, 0)) << "left of the rectangle";
    // Blurring opaque content keeps it fully opaque.
    EXPECT_EQ(qAlpha(image.pixel(49, 10)), 255);

    // A radius far beyond the rectangle is blurred at the rectangle's size instead of building a kernel of that
    // size: most of the spread falls outside, so what lies beneath shows through almost unchanged.
    QImage wide(100, 10, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::white);
    QPainter widePainter(&wide);
    widePainter.fillRect(0, 0, 50, 10, Qt::black);
    // Pixels 40 in from either end of the black and white split must stay near their first
    // colours, as the thresholds below check.
    viewAdditions::blurInRect(widePainter, QRectF(0, 0, 100, 10), 1e12f);
    widePainter.end();
    EXPECT_LT(qRed(wide.pixel(10, 5)), 30);
    EXPECT_GT(qRed(wide.pixel(90, 5)), 225);
    EXPECT_EQ(qAlpha(wide.pixel(50, 5)), 255);
}

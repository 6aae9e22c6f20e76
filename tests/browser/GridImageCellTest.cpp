/*
 * Exercises the grid's icon cell against items made in a per-test library: its size and rect
 * geometry, title drawing, dropping of answers that come after its item changed or it was pooled
 * or deleted, scaling of small bitmaps and ICO pictures, tinting, the dark-mode request colour,
 * the file-type badge, selection border colours, and a rendered grid. Fixture tests build cells
 * through cellFor, which gives each cell the fixture's own PTImageCache and sets frame, pixel
 * ratio and drawing state before the item. load then displays the cell and spins the main queue
 * until its image arrives, and the checks read the cell's image or backing image.
 */
#include "FakeGridClock.h"
#include "GridTestSource.h"
#include "LibraryTestSupport.h"
#include "TestSupport.h"
#include "browser/grid/PTGridViewImageCell.h"
#include "browser/grid/PTGridViewImageCellBadge.h"
#include "foundation/ColorPrivate.h"
#include "platform/runtime/Defaults.h"
#include "ui/PTPreferenceKeys.h"
#include "ui/theme/PTStyles.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Appearance 0 is the one that, per DarkRequestsCarryTheDarkModeWhite, makes requests carry the
// dark-mode white; the tests use 1 otherwise.
PTGridViewDrawingState stateWith(qint64 appearance, bool labels, bool fileType = false)
{
    PTGridViewDrawingState state;
    state.appearance = appearance;
    state.showLabels = labels;
    state.showFileType = fileType;
    return state;
}

// The bounding box of the pixels with any alpha.
QRect drawnBounds(const QImage& image)
{
    // Starts as a null rect; uniting a null rect with a pixel yields that pixel, so an image with
    // no visible pixel returns QRect(), which the tests compare against.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Icon cells over items of a real library, asking a cache of their own.
class GridImageCellTest : public pt::test::LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // Each test gets a fresh collection for the items it makes.
        set = makeSet(QStringLiteral("Icons"));
    }

    // A PNG item of one colour; its left half only when halfTransparent.
    PTItem* pngItem(const QString& name, QColor color, int side = 16, bool halfTransparent = false)
    {
        QImage picture(side, side, QImage::Format_ARGB32);
        // Filled transparent first so that, with halfTransparent, columns from side / 2 on keep
        // alpha 0; for side 64 only x 0 to 31 are painted.
        picture.fill(Qt::transparent);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < (halfTransparent ? side / 2 : side); ++x)
                picture.setPixelColor(x, y, color);
        const QString source = dir.filePath(name + QStringLiteral("-source.png"));
        picture.save(source);
        PTItem* item = makeItem(set, name, name + QStringLiteral(".png"), source);
        // Type and pixel size are set by hand; the scaling tests depend on width and height, e.g.
        // 16 pixels at ratio 2 is 8 points.
        item->setType(PTItem::PNG);
        item->setWidth(side);
        item->setHeight(side);
        return item;
    }
    std::unique_ptr<PTGridViewImageCell> cellFor(PTItem* item, qreal side, const PTGridViewDrawingState& state,
                                                 qreal ratio = 1)
    {
        // Every cell built here asks the fixture's cache, not the shared one.
        auto cell = std::make_unique<PTGridViewImageCell>(cache);
        cell->setFrame(QRectF(0, 0, side, side));
        cell->setDevicePixelRatio(ratio);
        cell->setDrawState(state);
        cell->setItem(item);
        return cell;
    }
    // Displays the cell and waits for its image.
    void load(PTGridViewImageCell& cell)
    {
        // Displaying starts the request; the image is set later, from the main queue.
        cell.willDisplayCell(false);
        ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !cell.image().isNull(); }));
    }
    QColor centreOf(const PTGridViewImageCell& cell)
    {
        const QImage image = cell.image().toImage();
        // For a 36 × 36 image this reads pixel (18, 18).
        return image.pixelColor(image.width() / 2, image.height() / 2);
    }

    PTImageCache cache;
    PTCollection* set = nullptr;
};

TEST_F(GridImageCellTest, LabelledAndPlainGeometry)
{
    // Labelled cells add 20 on each side horizontally and 10 above plus a 30-point band below: 36
    // + 40 = 76; plain cells add 10 on each side, 36 + 20 = 56.
    EXPECT_EQ(PTGridViewImageCell::sizeFromProposedSize(QSizeF(36, 36), stateWith(1, true)), QSizeF(76, 76));
    EXPECT_EQ(PTGridViewImageCell::sizeFromProposedSize(QSizeF(36, 36), stateWith(1, false)), QSizeF(56, 56));
    // A non-square proposal ends square from its shorter side: 30 + 40 = 70.
    EXPECT_EQ(PTGridViewImageCell::sizeFromProposedSize(QSizeF(50, 30), stateWith(1, true)), QSizeF(70, 70));
    auto labelled = cellFor(nullptr, 76, stateWith(1, true));
    // In a 76-point labelled cell the image sits 20 in from the left and 10 down.
    EXPECT_EQ(labelled->drawingRect(), QRectF(20, 10, 36, 36));
    // The title is inset 10 from each side (76 − 20 = 56 wide) and starts at 56, just under the 10
    // + 36 image, 12 high.
    EXPECT_EQ(labelled->titleRect(QRectF(0, 0, 76, 76)), QRectF(10, 56, 56, 12));
    // The cache is asked for exactly the drawing rect's size.
    EXPECT_EQ(labelled->imageCacheOptions().size, QSizeF(36, 36));
    auto plain = cellFor(nullptr, 56, stateWith(1, false));
    EXPECT_EQ(plain->drawingRect(), QRectF(10, 10, 36, 36));
}

TEST_F(GridImageCellTest, LabelsElideAndNameInvalidIcons)
{
    PTItem* item = pngItem(QStringLiteral("A very long icon name that cannot fit"), Qt::red);
    auto cell = cellFor(item, 76, stateWith(1, true));
    // Drawn without load, so only the title can appear.
    const QImage drawn = cell->backingImage();
    // The title stays inside its band, 10 points from each side.
    const QRect text = drawnBounds(drawn.copy(0, 56, 76, 12));
    EXPECT_GE(text.left(), 10);
    EXPECT_LE(text.right(), 66);
    EXPECT_EQ(drawnBounds(drawn.copy(0, 0, 76, 56)), QRect()) << "no image yet, nothing above the band";
    EXPECT_EQ(cell->title(), item->name());
    // Even with no image, marking the cell invalid must change what is drawn.
    cell->setInvalid(true);
    EXPECT_NE(cell->backingImage(), drawn);
}

TEST_F(GridImageCellTest, StaleAnswersChangeNothing)
{
    PTItem* red = pngItem(QStringLiteral("red"), Qt::red);
    PTItem* blue = pngItem(QStringLiteral("blue"), Qt::blue);
    // The red rendering is stored, so the next request for it is answered from memory: an answer no
    // cancellation reaches.
    auto cell = cellFor(red, 56, stateWith(1, false));
    load(*cell);
    EXPECT_EQ(centreOf(*cell), QColor(Qt::red));

    // Red is now in the cache, so redisplaying it is answered at once and leaves no pending
    // request id.
    cell->setItem(red);
    cell->willDisplayCell(false);
    EXPECT_EQ(cell->cacheProcessID(), 0U);
    // Blue has not been rendered, so displaying it leaves a request pending with a non-zero id.
    cell->setItem(blue);
    cell->willDisplayCell(false);
    EXPECT_NE(cell->cacheProcessID(), 0U);
    // One pass of events may or may not deliver blue, but must never show the stored red.
    QCoreApplication::processEvents();
    EXPECT_TRUE(cell->image().isNull() || centreOf(*cell) == QColor(Qt::blue)) << "red landed on the blue item";
    ASSERT_TRUE(pt::test::runMainQueueUntil([&] { return !cell->image().isNull(); }));
    EXPECT_EQ(centreOf(*cell), QColor(Qt::blue));

    // Back in the pool before its answer came: the answer is dropped.
    cell->setItem(red);
    cell->willDisplayCell(false);
    // Marking the cell enqueued and calling didEnqueue puts it back in the pool; the test expects
    // its item cleared and the late answer ignored.
    cell->setEnqueued(true);
    cell->didEnqueue();
    ASSERT_TRUE(pt::test::settleWorkers()); // the render has ended and its answer been handed back
    EXPECT_TRUE(cell->image().isNull());
    EXPECT_EQ(cell->item(), nullptr);

    // A cell deleted while waiting takes no answer either.
    auto gone = cellFor(red, 56, stateWith(1, false));
    // The request is started and the cell destroyed before it is answered; the test only requires
    // the workers to settle afterwards.
    gone->willDisplayCell(false);
    gone.reset();
    ASSERT_TRUE(pt::test::settleWorkers());
}

TEST_F(GridImageCellTest, SmallBitmapsDrawAtMostOnePointPerPixel)
{
    PTItem* item = pngItem(QStringLiteral("small"), Qt::red, 16);
    auto cell = cellFor(item, 84, stateWith(1, false), 2);
    // An 84-point cell keeps a 64-point drawing rect (84 − 20).
    EXPECT_EQ(cell->drawingRect(), QRectF(10, 10, 64, 64));
    load(*cell);
    const QImage drawn = cell->backingImage();
    const QRect bounds = drawnBounds(drawn);
    // The backing image is in device pixels at ratio 2, so a 16-pixel bitmap drawn at 8 points
    // covers at most 16 of them.
    EXPECT_LE(bounds.width(), 16) << "8 points at ratio 2";
    EXPECT_LE(bounds.height(), 16);
    EXPECT_GT(bounds.width(), 0);
    // The backing image is 168 pixels wide, so centring puts the top left at 84 minus half the
    // bounds, e.g. (76, 76) for 16.
    EXPECT_EQ(bounds.topLeft(), QPoint(84, 84) - QPoint(bounds.width(), bounds.height()) / 2) << "centred";
}

// An ICO file records the size of its first picture (16 pixels here); a large cell draws its larger picture at
// that picture's own size.
TEST_F(GridImageCellTest, IconFilesDrawTheirLargerPictureAtItsOwnSize)
{
    PTItem* item = makeItem(set, QStringLiteral("sizes"), QStringLiteral("sizes.ico"), pt::test::fixturePath(QStringLiteral("sizes.ico")));
    item->setType(PTItem::ICO);
    item->setWidth(16);
    item->setHeight(16);
    auto cell = cellFor(item, 84, stateWith(1, false));
    load(*cell);
    const QRect bounds = drawnBounds(cell->backingImage());
    // At ratio 1 the expected width is above 32 and at most 48: more than the recorded 16, yet not
    // the 64-point drawing rect.
    EXPECT_GT(bounds.width(), 32) << "drawn no larger than the first picture";
    EXPECT_LE(bounds.width(), 48) << "a picture enlarged";
}

TEST_F(GridImageCellTest, TintKeepsTheIconsTransparency)
{
    PTItem* item = pngItem(QStringLiteral("half"), Qt::red, 64, true);
    auto cell = cellFor(item, 84, stateWith(1, false));
    // The tint comes from the meta entry "color"; color() reports it back unchanged.
    cell->setMeta({{QStringLiteral("color"), QColor(0, 0, 255, 128)}});
    EXPECT_EQ(cell->color(), QColor(0, 0, 255, 128));
    load(*cell);
    const QImage drawn = cell->backingImage().convertToFormat(QImage::Format_ARGB32);
    // The drawing rect starts at 10 and the painted half covers 32 points, so (20, 42) is inside
    // it and (60, 42) lies in the transparent half.
    const QColor left = drawn.pixelColor(20, 42);
    // The tint's alpha of 128 carries into the painted pixel and the icon's red is replaced by
    // pure blue.
    EXPECT_NEAR(left.alpha(), 128, 2);
    EXPECT_EQ(left.red(), 0);
    EXPECT_EQ(left.blue(), 255);
    EXPECT_EQ(drawn.pixelColor(60, 42).alpha(), 0);
}

TEST_F(GridImageCellTest, DarkRequestsCarryTheDarkModeWhite)
{
    auto cell = cellFor(nullptr, 56, stateWith(0, false));
    // With appearance 0 the cache request carries the dark-mode white so the icon is recoloured.
    EXPECT_EQ(cell->imageCacheOptions().color, PTStyles::defaultDarkModeWhite());
    cell->setDrawState(stateWith(1, false));
    EXPECT_FALSE(cell->imageCacheOptions().color.isValid());
    // With the preference off, even appearance 0 asks for no colour.
    pt::Defaults::standard().set(PTPreferenceKeys::DarkModeAutoColorIcons, false);
    cell->setDrawState(stateWith(0, false));
    EXPECT_FALSE(cell->imageCacheOptions().color.isValid());
}

TEST_F(GridImageCellTest, BadgeShowsOnlyWithTheFileTypeOption)
{
    PTItem* item = pngItem(QStringLiteral("typed"), Qt::red, 16);
    // Runs once without and once with the file-type option on the same item.
    for (const bool fileType : {false, true}) {
        auto cell = cellFor(item, 76, stateWith(1, false, fileType));
        const QImage before = cell->backingImage();
        cell->mouseEntered(nullptr, QPointF(20, 20));
        // The shared badge's label follows the item's PNG type in both passes.
        EXPECT_EQ(PTGridViewImageCellBadge::shared().label(), QStringLiteral("PNG"));
        const QImage hovered = cell->backingImage();
        // Hovering changes the drawing only when the file-type option is on.
        EXPECT_EQ(hovered != before, fileType);
        if (fileType) {
            EXPECT_EQ(hovered.pixelColor(6, 6), PTColorFromHEX(0x32393C, 1.0)) << "the badge's top left at (5, 5)";
        }
        cell->mouseExited(nullptr, QPointF(20, 20));
        // Leaving must restore the pre-hover drawing pixel for pixel.
        EXPECT_EQ(cell->backingImage(), before);
    }
}

TEST_F(GridImageCellTest, SelectionBorderFollowsTheGridsFocus)
{
    PTGridView grid;
    grid.resize(200, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid, pt::test::HangMs));
    auto cell = cellFor(nullptr, 56, stateWith(1, false));
    cell->setController(&grid);
    cell->setHighlighted(true);
    // The pixel at the left edge, half way down the 56-point cell.
    const auto border = [&] { return cell->backingImage().pixelColor(0, 28); };
    grid.setFocus();
    ASSERT_TRUE(grid.hasFocus());
    // Focus changes reach the cell only through responderDidChange; each read of the border
    // follows such a call.
    cell->responderDidChange();
    EXPECT_EQ(border(), PTStyles::defaultBlue());
    grid.clearFocus();
    cell->responderDidChange();
    EXPECT_EQ(border(), PTColorFromHEX(0x888888, 1.0));
    cell->setInvalid(true);
    // setInvalid redraws by itself: no responderDidChange before this read.
    EXPECT_EQ(border(), PTColorFromHEX(0xD9757D, 1.0));
    grid.setFocus();
    cell->responderDidChange();
    EXPECT_EQ(border(), PTColorFromHEX(0xDA3247, 1.0));
}

// Items of a library whose files are papirus icons, shown by icon cells.
class PapirusSource : public PTGridViewDataSource {
public:
    std::vector<PTItem*> items;
    // Dark appearance with labels, so titles show under the icons.
    PTGridViewDrawingState state = stateWith(0, true);
    quint32 capabilities() const override { return RedrawState; }
    // No section cells, so the grid draws no headers.
    std::unique_ptr<PTGridViewCell> cellForSection(PTGridView&, qint64) override { return nullptr; }
    qint64 numberOfItemsInSection(PTGridView&, qint64) override { return static_cast<qint64>(items.size()); }
    std::unique_ptr<PTGridViewCell> cellForItemAtIndexPath(PTGridView& grid, const GridIndexPath& path) override
    {
        std::unique_ptr<PTGridViewCell> cell = grid.dequeueReusableCellWithIdentifier(PTGridViewImageCell::ReuseIdentifier);
        if (!cell)
            cell = std::make_unique<PTGridViewImageCell>();
        // The cast holds because this source creates only image cells.
        static_cast<PTGridViewImageCell&>(*cell).setItem(items[size_t(path.index)]);
        return cell;
    }
    pt::store::ObjectID itemForIndexPath(PTGridView&, const GridIndexPath& path) override
    {
        return items[size_t(path.index)]->objectID();
    }
    // Ignores the state the grid proposes and always answers its own.
    PTGridViewDrawingState wantsDrawingState(PTGridView&, const PTGridViewDrawingState&) override { return state; }
};

TEST_F(GridImageCellTest, ScreenshotOfTheGridWithPapirusThumbnails)
{
    PapirusSource source;
    QDirIterator it(QStringLiteral("/usr/share/icons/Papirus/64x64/apps"), {QStringLiteral("*.svg")}, QDir::Files);
    // At most 30 items, taken in directory order.
    for (int i = 0; i < 30 && it.hasNext(); ++i)
        source.items.push_back(makeItem(set, QStringLiteral("App %1").arg(i), QStringLiteral("app%1.svg").arg(i), it.next()));
    source.items[3]->setName(QStringLiteral("An application with a long name"));
    // One file that does not draw, shown as the failure picture with its red title.
    QFile broken(source.items[2]->fileURL().toLocalFile());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("<svg");
    broken.close();
    source.state.showGrid = true;
    source.state.showFileType = true;
    // Emptied so that loads start from a clear shared cache.
    PTImageCache::sharedCache().purge();
    FakeGridClock clock;
    PTGridView grid(nullptr, clock);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setMargin(20, 1);
    grid.setItemMargin(10);
    // Item size comes from the same state the source hands the cells.
    grid.setItemSize(PTGridViewImageCell::sizeFromProposedSize(QSizeF(36, 36), source.state));
    grid.resize(460, 300);
    grid.show();
    grid.setDataSource(&source);
    // The fake clock and one animator tick let the grid lay out before loading is awaited.
    clock.advance(1);
    grid.animator().tick();
    const auto loaded = [&] {
        for (PTGridViewCell* cell : grid.visibleCells())
            if (static_cast<PTGridViewImageCell*>(cell)->image().isNull())
                return false;
        // An empty grid would pass the loop, so at least one visible cell is required.
        return !grid.visibleCells().isEmpty();
    };
    ASSERT_TRUE(pt::test::runMainQueueUntil(loaded));
    // Item 1 is selected to show the border; item 4 is hovered to show the badge.
    grid.selectIndexPaths({GridIndexPath(0, 1)});
    clock.advance(1);
    PTGridViewCell* hovered = grid.cellForIndexPath(GridIndexPath(0, 4));
    ASSERT_NE(hovered, nullptr);
    hovered->mouseEntered(nullptr, QPointF());

    // Rendered at ratio 2, so every point below is doubled when reading pixels.
    QImage frame(QSize(460, 300) * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    grid.viewport()->render(&frame);
    ASSERT_TRUE(pt::test::writeScreenshot(frame, QStringLiteral("grid-thumbnails")));

    const QRectF first = grid.geometry().rectForItemAtIndex(0);
    // The first cell's drawing rect: 20 in at each side, from 10 down to 46 (10 + 36), which is 72
    // device pixels square.
    const QRectF square = first.adjusted(20, 10, -20, -(first.height() - 46));
    const QRect drawn = drawnBounds(frame.copy((square.toRect().topLeft() * 2).x(), square.toRect().y() * 2, 72, 72)
                                        .convertToFormat(QImage::Format_ARGB32));
    EXPECT_FALSE(drawn.isEmpty());
    // Background is sampled 2 points inside the cell's top left, outside the icon.
    const QColor background = frame.pixelColor(int(first.left() + 2) * 2, int(first.top() + 2) * 2);
    bool coloured = false;
    for (int y = 0; y < 72 && !coloured; ++y)
        for (int x = 0; x < 72 && !coloured; ++x)
            coloured = frame.pixelColor(int(square.left()) * 2 + x, int(square.top()) * 2 + y) != background;
    EXPECT_TRUE(coloured) << "the thumbnail inside its square";
    const QRectF selected = grid.geometry().rectForItemAtIndex(1);
    // The selected cell's left edge, at mid-height, shows the focus blue.
    EXPECT_EQ(frame.pixelColor(int(selected.left()) * 2 + 1, int(selected.center().y()) * 2), PTStyles::defaultBlue());
    // Grid squares behind the cells, the dark badge's light ground at (5, 5) of the hovered cell, and red in
    // the broken item's title band.
    const auto at = [&](const QPointF& point) { return frame.pixelColor((point * 2).toPoint()); };
    EXPECT_EQ(at(first.topLeft() + QPointF(4, first.height() / 2)), PTColorFromHEX(0x242424, 1.0));
    EXPECT_EQ(at(grid.geometry().rectForItemAtIndex(4).topLeft() + QPointF(6, 6)), PTColorFromHEX(0xEEEEEE, 1.0));
    // The title band of item 2: 10 in at each side, from 20 to 8 above the cell's bottom, stepped
    // every half point so that each device pixel is read.
    const QRectF band = grid.geometry().rectForItemAtIndex(2).adjusted(10, first.height() - 20, -10, -8);
    bool red = false;
    for (qreal y = band.top(); y < band.bottom() && !red; y += 0.5)
        for (qreal x = band.left(); x < band.right() && !red; x += 0.5)
            red = at(QPointF(x, y)).red() > 150 && at(QPointF(x, y)).green() < 100;
    EXPECT_TRUE(red) << "the failure's title in red";
}

} // namespace

/*
 * Checks the image helpers of differentStuff and DrawingAdditions by reading pixels back. Covered
 * are tinting, flipping, fitting and proportional scaling, centred drawing, picking a named image
 * by scale, drawing through a block with drop and inner shadows, and cairo surfaces. Also covered
 * are grey, tint and mask per pixel, canvases of a target size, and drawing upright whatever the
 * painter's coordinates. Small local builders make the inputs: a glyph with many alpha levels,
 * solid black images with a device pixel ratio, transparent premultiplied canvases, and horizontal
 * colour stripes. Expected numbers come from the geometry of each case, traced in the comments
 * beside them.
 */
#include "foundation/DifferentStuff.h"
#include "foundation/DrawingAdditions.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include <cairo.h>

#include <gtest/gtest.h>

namespace {

// An icon-like glyph with many alpha levels: anti-aliased shapes, a translucent gradient, a hole.
QImage glyph(int side = 32)
{
    // Not premultiplied, so pixel() gives the alpha byte the tint must keep.
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The alpha falls from 255 at the left to 40 at the right, so the glyph carries many alpha
    // levels, not just 0 and 255.
    QLinearGradient gradient(0, 0, side, 0);
    gradient.setColorAt(0, QColor(20, 40, 60, 255));
    gradient.setColorAt(1, QColor(200, 100, 0, 40));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(1.3, 2.7, side - 3, side - 5));
    // Clear mode punches a transparent hole at the centre: at side 32, a 6.4-pixel circle from
    // 12.8.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.drawEllipse(QRectF(side * 0.4, side * 0.4, side * 0.2, side * 0.2));
    return image;
}

QImage sized(int width, int height, qreal ratio = 1.0)
{
    // An opaque black fill makes any pixel with alpha 255 a pixel the image covered.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage transparentCanvas(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

TEST(TintTest, KeepsEveryAlphaByteAndPaintsTheColour)
{
    const QImage source = glyph();
    // The colours are opaque, half transparent and fully transparent. In every case alpha must
    // follow the source, never the colour.
    for (const QColor& colour : {QColor(255, 0, 0), QColor(10, 200, 90, 128), QColor(255, 255, 255, 0)}) {
        // Both tint entry points are held to the same rule.
        for (const QImage& result : {differentStuff::tintWithColor(source, colour),
                                     DrawingAdditions::colorizeAlphaWithColor(source, colour)}) {
            ASSERT_EQ(result.size(), source.size());
            for (int y = 0; y < source.height(); ++y) {
                for (int x = 0; x < source.width(); ++x) {
                    ASSERT_EQ(qAlpha(result.pixel(x, y)), qAlpha(source.pixel(x, y))) << x << "," << y;
                }
            }
        }
    }
    // An opaque colour replaces the colour of every drawn pixel.
    const QImage red = differentStuff::tintWithColor(source, Qt::red);
    // (8, 16) lies inside the ellipse, left of the hole. The gradient there is about 255 - 0.25 *
    // 215 = 201, above 150.
    const QColor inner = red.pixelColor(8, 16);
    EXPECT_GT(inner.alpha(), 150);
    EXPECT_EQ(inner.rgb(), qRgb(255, 0, 0));
    // Row 2 is only partly covered by the ellipse's top at 2.7, so its alpha is anti-aliased,
    // strictly between 0 and 255.
    const QColor edge = red.pixelColor(16, 2);
    EXPECT_GT(edge.alpha(), 0);
    EXPECT_LT(edge.alpha(), 255);
    EXPECT_EQ(edge.red(), 255);
    EXPECT_EQ(edge.green(), 0);
    // A whole zero shows that no colour was left in fully transparent pixels.
    EXPECT_EQ(red.pixel(0, 0), 0u) << "transparent stays transparent";
}

TEST(FlipTest, MirrorsTopToBottomAndKeepsTheRatio)
{
    // 4 x 3 pixels at ratio 2; the red dot is on the top row.
    QImage image = sized(4, 3, 2.0);
    image.setPixel(1, 0, qRgb(255, 0, 0));
    const QImage flipped = differentStuff::flippedImage(image);
    // Row 0 of three lands on row 2.
    EXPECT_EQ(flipped.pixel(1, 2), qRgb(255, 0, 0));
    EXPECT_EQ(flipped.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(flipped.devicePixelRatio(), 2.0);
}

TEST(ConstrainSizeTest, FitsWithTheAspectRatioKept)
{
    // Sizes are in points, that is pixels divided by the ratio. For 3 x 2 into 100 x 100 the
    // factor is 100 / 3, giving 100 x 66.67, and the height rounds up to 67.
    const struct {
        QSize image;
        qreal ratio;
        QSizeF target;
        QSizeF expected;
    } cases[] = {
        {{3, 2}, 1, {100, 100}, {100, 67}},    // 66.67 rounds up; may grow
        {{1000, 500}, 1, {64, 64}, {64, 32}},
        {{100, 50}, 1, {300, 300}, {300, 150}},
        {{64, 64}, 2, {64, 64}, {64, 64}},      // 32 points grow to 64
        {{10, 30}, 1, {20, 20}, {7, 20}},       // 6.67
        {{100, 50}, 1, {0, 100}, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(differentStuff::constrainSize(sized(c.image.width(), c.image.height(), c.ratio), c.target),
                  c.expected)
            << c.image.width() << "x" << c.image.height() << " into " << c.target.width() << "x" << c.target.height();
    }
    // A null image gives a zero size.
    EXPECT_EQ(differentStuff::constrainSize(QImage(), QSizeF(10, 10)), QSizeF(0, 0));
}

TEST(ScaleProportionallyTest, ShrinksAlwaysAndGrowsOnlyWhenAllowed)
{
    const QImage wide = sized(100, 50);
    const struct {
        QSizeF target;
        bool allowEnlarge;
        QSize expected;
        // cacheKey equality proves the input image itself came back, not a copy or a rescale.
        bool same; // the very image comes back
    } cases[] = {
        {{300, 300}, false, {100, 50}, true},
        {{300, 300}, true, {300, 150}, false},
        {{64, 64}, false, {64, 32}, false},
        {{0, 100}, true, {100, 50}, true},
        {{0.8, 100}, true, {100, 50}, true}, // the height would round to 0
        {{100, 1}, false, {2, 1}, false},
    };
    // 100 x 50 into {100, 1} without enlarging uses the factor 1/50, giving 2 x 1. A 0.8-wide
    // target would give a height of 0.4, so the original stays.
    for (const auto& c : cases) {
        const QImage result = differentStuff::imageByScalingProportionallyInSize(wide, c.target, c.allowEnlarge);
        if (c.same) {
            EXPECT_EQ(result.cacheKey(), wide.cacheKey()) << c.target.width() << "x" << c.target.height();
        } else {
            EXPECT_EQ(result.size(), c.expected) << c.target.width() << "x" << c.target.height();
        }
    }
    // 128 x 64 pixels at ratio 2 is 64 x 32 points. Fitted into 32 x 32 that is 32 x 16 points,
    // kept at ratio 2, so 64 x 32 pixels.
    const QImage hiDpi = differentStuff::imageByScalingProportionallyInSize(sized(128, 64, 2.0), {32, 32});
    EXPECT_EQ(hiDpi.deviceIndependentSize(), QSizeF(32, 16));
    EXPECT_EQ(hiDpi.size(), QSize(64, 32)) << "stays sharp on its own ratio";
}

TEST(DrawProportionallyTest, CentresAndKeepsTheAspectRatioInsideTheMaximum)
{
    const struct {
        QSizeF maxSize;
        QRect expected;
    } cases[] = {
        {{0, 0}, {0, 25, 100, 50}},
        {{8, 8}, {46, 48, 8, 4}},       // fitted inside 8 x 8, not stretched to it
        {{200, 200}, {0, 25, 100, 50}}, // a maximum that is not reached changes nothing
        {{8, 0}, {0, 25, 100, 50}},     // one zero side sets no limit
    };
    for (const auto& c : cases) {
        QImage canvas = transparentCanvas(QSize(100, 100));
        QPainter painter(&canvas);
        // 20 x 10 into 100 x 100 scales by 5 to 100 x 50, centred at y 25. With {8, 8} it fits to
        // 8 x 4 at ((100 - 8) / 2, (100 - 4) / 2) = (46, 48).
        differentStuff::drawProportionallyInRect(painter, sized(20, 10), QRectF(0, 0, 100, 100), c.maxSize);
        painter.end();
        // Bounding box of the fully opaque pixels, so anti-aliased edges of the drawn image do not
        // widen it.
        QRect painted;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (qAlpha(canvas.pixel(x, y)) == 255)
                    painted |= QRect(x, y, 1, 1);
        EXPECT_EQ(painted, c.expected) << c.maxSize.width() << "x" << c.maxSize.height();
    }

    QImage faded = transparentCanvas(QSize(10, 10));
    QPainter painter(&faded);
    // An opacity of 0.5 on an opaque image gives alpha 127.5, hence 128 within 1.
    differentStuff::drawProportionallyInRect(painter, sized(10, 10), QRectF(0, 0, 10, 10), {}, 0.5);
    painter.end();
    EXPECT_NEAR(qAlpha(faded.pixel(5, 5)), 128, 1);
}

TEST(ImageWithNameTest, PicksTheVariantForTheScale)
{
    const QString png = QStringLiteral("png");
    const QString glyphName = QStringLiteral("settings-glyph");
    // The third argument decides whether a scaled variant may be used. With it off, scale 2 still
    // gives the 16 x 16 picture.
    const QImage plain = differentStuff::imageWithName(glyphName, png, true, 1.0);
    EXPECT_EQ(plain.size(), QSize(16, 16));
    EXPECT_EQ(plain.devicePixelRatio(), 1.0);

    // Scale 1.5 takes the same 32 x 32 variant as 2, shown as 16 x 16 points.
    for (const double scale : {2.0, 1.5}) {
        const QImage sharp = differentStuff::imageWithName(glyphName, png, true, scale);
        EXPECT_EQ(sharp.size(), QSize(32, 32)) << scale;
        EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(16, 16)) << scale;
    }
    EXPECT_EQ(differentStuff::imageWithName(glyphName, png, false, 2.0).size(), QSize(16, 16));

    // Without a variant for the scale the plain picture serves, rather than no picture at all.
    EXPECT_EQ(differentStuff::imageWithName(QStringLiteral("plain-glyph"), png, true, 2.0).size(), QSize(16, 16));
    EXPECT_TRUE(differentStuff::imageWithName(QStringLiteral("missing"), png, true, 2.0).isNull());
    EXPECT_TRUE(differentStuff::imageWithName(glyphName, QStringLiteral("jpg"), false, 1.0).isNull());

    // The screen overload must find a picture on whatever scale the primary screen has.
    EXPECT_FALSE(differentStuff::imageWithName(glyphName, png, true, QGuiApplication::primaryScreen()).isNull());
}

TEST(ShadowedDrawingTest, ColoursTheShapeThroughTheBlock)
{
    // Only the top half is opaque, so the shadows show at the shape's top and bottom edges.
    QImage shape = transparentCanvas(QSize(10, 10));
    {
        QPainter painter(&shape);
        painter.fillRect(QRect(0, 0, 10, 5), Qt::black); // top half only
    }
    QImage canvas = transparentCanvas(QSize(40, 40));
    QPainter painter(&canvas);
    bool called = false;
    // Arguments are the drop shadow (black, offset (0, -2), no blur), then the inner shadow
    // (white, (0, -1), no blur), then the screen. A negative y offset lands below: the shape
    // covers canvas rows 10 to 14, and the drop shadow fills rows 15 and 16.
    PTDrawAtPointWithShadows(
        painter, shape, QPointF(10, 10),
        [&](QPainter& content) {
            called = true;
            // The block fills far beyond the shape; the expected pixels show only the part inside
            // the shape survives.
            content.fillRect(QRectF(-5, -5, 30, 30), QColor(0x59, 0x59, 0x59));
        },
        QColor(0, 0, 0), QPointF(0, -2), 0, QColor(255, 255, 255), QPointF(0, -1), 0,
        QGuiApplication::primaryScreen());
    painter.end();
    EXPECT_TRUE(called);
    EXPECT_EQ(canvas.pixel(10, 10), qRgb(255, 255, 255)) << "inner shadow along the top inside edge";
    EXPECT_EQ(canvas.pixel(15, 12), qRgb(0x59, 0x59, 0x59)) << "the block's colour inside the shape";
    EXPECT_EQ(canvas.pixel(15, 15), qRgb(0, 0, 0)) << "drop shadow two points below the shape";
    EXPECT_EQ(canvas.pixel(15, 16), qRgb(0, 0, 0));
    // Row 17 is past the two-point offset.
    EXPECT_EQ(qAlpha(canvas.pixel(15, 17)), 0);
    EXPECT_EQ(qAlpha(canvas.pixel(9, 12)), 0) << "nothing beside the shape";
}

TEST(ShadowedDrawingTest, CairoImageIsPremultipliedAndLeavesTheImageAlone)
{
    // Straight half-alpha red, so the copy for cairo must be premultiplied.
    QImage image(2, 1, QImage::Format_ARGB32);
    image.fill(qRgba(255, 0, 0, 128));
    const pt::ImageSurface surface = DrawingAdditions::CGGraphicsImageRef(image);
    ASSERT_EQ(surface.size(), QSize(2, 1));
    cairo_t* cr = cairo_create(surface.surface());
    cairo_rectangle(cr, 1, 0, 1, 1);
    cairo_set_source_rgba(cr, 0, 0, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    const QImage drawn = surface.image();
    // 255 * 128 / 255 = 128 once premultiplied.
    EXPECT_EQ(drawn.pixel(0, 0), qRgba(128, 0, 0, 128)) << "premultiplied for cairo";
    EXPECT_EQ(drawn.pixel(1, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgba(255, 0, 0, 128)) << "cairo drew into a copy, not the caller's image";
    // A null image gives a null surface.
    EXPECT_TRUE(DrawingAdditions::CGGraphicsImageRef(QImage()).isNull());
}

TEST(ShadowedDrawingTest, NullScreenDrawsNothing)
{
    QImage canvas = transparentCanvas(QSize(20, 20));
    QPainter painter(&canvas);
    bool called = false;
    // The blur of 3 is irrelevant: with a null screen the block must not run and the canvas stays
    // empty.
    PTDrawAtPointWithShadows(painter, sized(10, 10), QPointF(0, 0), [&](QPainter&) { called = true; }, Qt::black,
                             QPointF(0, -1), 0, Qt::black, QPointF(0, -1), 3, nullptr);
    painter.end();
    EXPECT_FALSE(called);
    EXPECT_EQ(canvas.pixel(5, 5), 0u);
}

namespace {

// Rows of colours from the top, each `rows` pixels high, `width` wide.
QImage stripesDown(const QList<QRgb>& colours, int width = 10, int rows = 5)
{
    // Height is rows times the number of colours; each colour fills rows from i * rows up to the
    // next band.
    QImage image(width, rows * int(colours.size()), QImage::Format_ARGB32);
    for (int i = 0; i < colours.size(); ++i)
        for (int y = i * rows; y < (i + 1) * rows; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, colours[i]);
    return image;
}

// Converts to straight alpha first, so expectations are written unpremultiplied whatever format a
// helper returns.
QRgb straight(const QImage& image, int x, int y)
{
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

} // namespace

TEST(ImageColoursTest, GreyTintAndMaskPerPixel)
{
    // Six one-pixel rows, 4 wide: opaque red, half-alpha green, white, transparent, near-red
    // opaque and near-red at alpha 200.
    const QImage source = stripesDown({qRgba(255, 0, 0, 255), qRgba(0, 255, 0, 128), qRgba(255, 255, 255, 255),
                                       qRgba(0, 0, 0, 0), qRgba(250, 10, 10, 255), qRgba(250, 10, 10, 200)},
                                      4, 1);
    const QImage grey = differentStuff::grayScale(source);
    const QImage tinted = differentStuff::imageTintedWithColor(source, Qt::red);
    // The mask removes colours within 30 of pure red.
    const QImage masked = differentStuff::maskColor(source, QColor(255, 0, 0), 30);
    // Grey follows 0.2126 R + 0.7152 G + 0.0722 B. Red gives 54, green 182, and (250, 10, 10)
    // gives 53.15 + 7.15 + 0.72 = 61. The tinted red channel rises with that grey: 54 gives 41,
    // 255 gives 191.
    const struct {
        int row;
        QRgb grey;
        QRgb tinted;
        QRgb masked;
    } rows[] = {
        // Rec. 709 luminance, upright (the red row stays on top); tints keep each alpha; only opaque colours
        // close to the mask colour vanish.
        {0, qRgba(54, 54, 54, 255), qRgba(41, 0, 0, 255), 0},
        {1, qRgba(182, 182, 182, 128), qRgba(137, 0, 0, 128), qRgba(0, 255, 0, 128)},
        {2, qRgba(255, 255, 255, 255), qRgba(191, 0, 0, 255), qRgba(255, 255, 255, 255)},
        {3, 0, 0, 0},
        {4, qRgba(61, 61, 61, 255), qRgba(46, 0, 0, 255), 0},
        {5, qRgba(61, 61, 61, 200), qRgba(46, 0, 0, 200), qRgba(250, 10, 10, 200)},
    };
    for (const auto& r : rows) {
        // Allows 1 per colour channel for rounding but demands the exact alpha.
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1
                && std::abs(qBlue(a) - qBlue(b)) <= 1 && qAlpha(a) == qAlpha(b);
        };
        EXPECT_PRED2(near, straight(grey, 1, r.row), r.grey) << "grey, row " << r.row;
        EXPECT_PRED2(near, straight(tinted, 1, r.row), r.tinted) << "tint, row " << r.row;
        EXPECT_PRED2(near, straight(masked, 1, r.row), r.masked) << "mask, row " << r.row;
    }
    // An invalid QColor returns an equal copy of the source.
    EXPECT_EQ(differentStuff::imageTintedWithColor(source, QColor()), source) << "no colour, a plain copy";
    // With a half-transparent tint colour, the opaque red row comes out at alpha 128.
    EXPECT_EQ(qAlpha(straight(differentStuff::imageTintedWithColor(source, QColor(0, 0, 255, 128)), 1, 0)), 128);
}

TEST(ImageScalingTest, CanvasesOfTheTargetSize)
{
    // 200 x 100 into 50 x 50 becomes 50 x 25, offset by (50 - 25) / 2 = 12.5, drawn on rows 13 to
    // 37.
    QImage wide(200, 100, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::black);
    const QImage fitted = differentStuff::imageByScalingProportionallyToSize(wide, QSizeF(50, 50));
    ASSERT_EQ(fitted.size(), QSize(50, 50));
    EXPECT_EQ(qAlpha(fitted.pixel(25, 12)), 0) << "centred: 12.5 rounds to 13";
    EXPECT_EQ(qAlpha(fitted.pixel(25, 13)), 255);
    EXPECT_EQ(qAlpha(fitted.pixel(25, 37)), 255);
    EXPECT_EQ(qAlpha(fitted.pixel(25, 38)), 0);
    // Each of these targets, including a zero and a NaN width, must return the very image.
    for (const QSizeF target : {QSizeF(300, 50), QSizeF(50, 300), QSizeF(0, 50), QSizeF(qQNaN(), 50)})
        EXPECT_EQ(differentStuff::imageByScalingProportionallyToSize(wide, target).cacheKey(), wide.cacheKey())
            << target.width() << "x" << target.height();
    EXPECT_TRUE(differentStuff::imageByScalingProportionallyToSize(QImage(), QSizeF(10, 10)).isNull());

    // Four vertical stripes, 50 wide: covering a square shows the middle two, the overflow cut on both sides.
    QImage stripes(200, 100, QImage::Format_ARGB32_Premultiplied);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 100; ++y)
            stripes.setPixel(x, y, colours[x / 50]);
    // Covering scales until both sides are filled and crops the overflow evenly. 200 x 100 into 50
    // x 50 is 100 x 50 with 25 cut on each side, leaving stripes 1 and 2. Into 400 x 100 it is 400
    // x 200 with 50 cut top and bottom, so all four stripes show.
    const struct {
        QImage image;
        QSizeF size;
        QPoint first;
        QRgb firstColour;
        QPoint last;
        QRgb lastColour;
    } fills[] = {
        {stripes, {50, 50}, {1, 25}, colours[1], {48, 25}, colours[2]},
        {stripes.transformed(QTransform().rotate(90)), {50, 50}, {25, 1}, colours[1], {25, 48}, colours[2]},
        {stripes, {400, 100}, {1, 1}, colours[0], {398, 98}, colours[3]},
    };
    for (const auto& f : fills) {
        const QImage filled = differentStuff::imageByFillingSize(f.image, f.size);
        ASSERT_EQ(filled.size(), f.size.toSize());
        EXPECT_EQ(filled.pixel(f.first), f.firstColour) << f.size.width();
        EXPECT_EQ(filled.pixel(f.last), f.lastColour) << f.size.width();
    }
    // A zero-width target and a null image both give a null result.
    EXPECT_TRUE(differentStuff::imageByFillingSize(stripes, QSizeF(0, 10)).isNull());
    EXPECT_TRUE(differentStuff::imageByFillingSize(QImage(), QSizeF(10, 10)).isNull());
}

TEST(DrawAdjustedTest, UprightWhateverTheCoordinates)
{
    // 10 x 10, red on the top five rows and blue below.
    const QImage picture = stripesDown({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const struct {
        const char* name;
        QTransform transform;
        QRectF source;
        QRgb top;
        QRgb bottom;
    } cases[] = {
        {"downward coordinates", {}, {}, red, blue},
        {"upward coordinates", QTransform::fromTranslate(0, 20).scale(1, -1), {}, red, blue},
        {"lower half as the source", {}, QRectF(0, 5, 10, 5), blue, blue},
    };
    for (const auto& c : cases) {
        QImage canvas = transparentCanvas(QSize(20, 20));
        QPainter painter(&canvas);
        painter.setTransform(c.transform);
        differentStuff::drawAdjustedInRect(painter, picture, QRectF(0, 0, 10, 10), c.source,
                                           QPainter::CompositionMode_SourceOver, 1.0);
        painter.end();
        // With a flipped painter the picture lands on rows 10 to 19.
        const int top = c.transform.m22() < 0 ? 10 : 0;
        EXPECT_EQ(canvas.pixel(5, top + 1), c.top) << c.name;
        EXPECT_EQ(canvas.pixel(5, top + 8), c.bottom) << c.name;
    }

    QImage canvas = transparentCanvas(QSize(20, 20));
    QPainter painter(&canvas);
    // An empty source rect draws the whole picture at its own size from (5, 5). Red then sits at
    // row 6 and blue at row 14, at half alpha.
    differentStuff::drawAdjustedAtPoint(painter, picture, QPointF(5, 5), QRectF(), QPainter::CompositionMode_SourceOver,
                                        0.5);
    painter.end();
    EXPECT_NEAR(qAlpha(canvas.pixel(6, 6)), 128, 1);
    EXPECT_GT(qRed(canvas.pixel(6, 6)), 0);
    EXPECT_GT(qBlue(canvas.pixel(6, 14)), 0);
    EXPECT_EQ(canvas.pixel(4, 4), 0u);
}

TEST(ShadowedDrawingTest, ImageWithDrawBlockKeepsTheImagesSize)
{
    QImage shape = transparentCanvas(QSize(10, 10));
    {
        QPainter painter(&shape);
        painter.fillRect(QRect(0, 0, 10, 5), Qt::black);
    }
    const QImage drawn = DrawingAdditions::imageWithDrawBlock(
        shape, [](QPainter& content) { content.fillRect(QRectF(0, 0, 10, 10), Qt::red); }, pt::Shadow{Qt::transparent},
        pt::Shadow{Qt::transparent});
    ASSERT_EQ(drawn.deviceIndependentSize(), QSizeF(10, 10));
    // Pixel reads scale by the result's device pixel ratio, which may exceed 1 while the point
    // size stays 10 x 10.
    const qreal scale = drawn.devicePixelRatio();
    EXPECT_EQ(drawn.pixel(int(5 * scale), int(2 * scale)), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(drawn.pixel(int(5 * scale), int(7 * scale))), 0) << "the shape's alpha masks the block";
}

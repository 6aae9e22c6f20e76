/*
 * Draws an image as a shape onto a painter, or into a new image at the main screen's scale. A
 * callback paints the content, the image's alpha masks it, an inner shadow is added, and the
 * result is composited over a drop shadow. The other functions forward to differentStuff,
 * ShadowPainter and ImageSurface, and PTDrawAtPointWithShadows builds the two Shadow values from
 * their parts.
 */
#include "foundation/DrawingAdditions.h"

#include "foundation/DifferentStuff.h"
#include "foundation/Rounding.h"
#include "foundation/ScreenAdditions.h"
#include "platform/graphics/ShadowPainter.h"

#include <QPainter>

namespace DrawingAdditions {

pt::ImageSurface CGGraphicsImageRef(const QImage& image)
{
    return pt::ImageSurface(image);
}

QImage colorizeAlphaWithColor(const QImage& image, const QColor& color)
{
    return differentStuff::tintWithColor(image, color);
}

void drawAtPoint(QPainter& painter, const QImage& image, QPointF point, const DrawBlock& drawBlock,
                 const pt::Shadow& dropShadow, const pt::Shadow& innerShadow, const QScreen* screen)
{
    if (!screen || image.isNull())
        return;
    const double scale = screenAdditions::scale(screen);
    // The shape's size in points, rounded by PTRoundRectHalfUp; the pixel size truncates it times
    // the scale, e.g. a 40×20 point image at scale 2 gives 80×40 pixels.
    const QRectF shapeRect = PTRoundRectHalfUp(QRectF(QPointF(0, 0), image.deviceIndependentSize()));
    const QSize pixels(static_cast<int>(shapeRect.width() * scale), static_cast<int>(shapeRect.height() * scale));
    // An empty pixel size returns before anything is drawn, so the block is not called then
    // either.
    if (pixels.isEmpty())
        return;

    // The shape at the work image's resolution, its alpha the mask of everything below.
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter shapePainter(&shape);
        shapePainter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawn in raw pixels, since no device pixel ratio is set, and stretched with smooth
        // scaling to fill the whole work size.
        shapePainter.drawImage(QRect(QPoint(0, 0), pixels), image);
    }

    QImage work(pixels, QImage::Format_ARGB32_Premultiplied);
    work.fill(Qt::transparent);
    // With the ratio set, the block and the mask below work in points while the image keeps full
    // resolution.
    work.setDevicePixelRatio(scale);
    if (drawBlock) {
        QPainter content(&work);
        drawBlock(content);
    }
    {
        QPainter mask(&work);
        // DestinationIn keeps the content only where the shape has alpha, weighted by it, which
        // cuts the content to the image's outline.
        mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        mask.drawImage(QRectF(shapeRect), shape);
    }
    pt::ShadowPainter::drawInnerShadow(work, shape, innerShadow, scale);

    // The drop shadow goes down first so the content lands on top of it; save and restore give the
    // caller back its composition mode.
    pt::ShadowPainter::drawShadowOfImage(painter, work, point, dropShadow);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(point, work);
    painter.restore();
}

QImage imageWithDrawBlock(const QImage& image, const DrawBlock& drawBlock, const pt::Shadow& dropShadow,
                          const pt::Shadow& innerShadow)
{
    const QScreen* screen = screenAdditions::mainScreen();
    const double scale = screenAdditions::scale(screen);
    const QSize pixels = (image.deviceIndependentSize() * scale).toSize();
    // No screen, or a size that rounds to nothing, gives a null image.
    if (!screen || pixels.isEmpty())
        return {};
    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    result.fill(Qt::transparent);
    result.setDevicePixelRatio(scale);
    QPainter painter(&result);
    drawAtPoint(painter, image, QPointF(0, 0), drawBlock, dropShadow, innerShadow, screen);
    return result;
}

} // namespace DrawingAdditions

void PTDrawAtPointWithShadows(QPainter& painter, const QImage& image, QPointF point,
                              const DrawingAdditions::DrawBlock& drawBlock, const QColor& dropShadowColor,
                              QPointF dropShadowOffset, float dropShadowBlur, const QColor& innerShadowColor,
                              QPointF innerShadowOffset, float innerShadowBlur, const QScreen* screen)
{
    DrawingAdditions::drawAtPoint(painter, image, point, drawBlock, {dropShadowColor, dropShadowOffset, dropShadowBlur},
                                  {innerShadowColor, innerShadowOffset, innerShadowBlur}, screen);
}

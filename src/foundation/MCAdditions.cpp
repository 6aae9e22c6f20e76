/*
 * Builds vector shapes as QPainterPaths and draws with them. It makes rounded rectangles with a
 * radius per corner, regular polygons and stars, scaled or inset copies of paths, and the outlines
 * of strokes. It also paints blurred silhouettes, inside-only strokes and inner shadows through
 * QPainter and ShadowPainter. It converts paths to and from cairo, with CairoPath owning what
 * cairo allocates. The unnamed-namespace helpers do the shared work: corner builds each rounded
 * corner and scaledAbout does every scaling about a point.
 */
#include "foundation/MCAdditions.h"

#include "platform/graphics/ShadowPainter.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace MCAdditions {

namespace {

// Arcs to the next edge around one corner; the circle's box sits in that corner of the rectangle.
void corner(QPainterPath& path, QPointF cornerPoint, qreal radius, qreal startAngle, QPointF towards)
{
    if (radius <= 0) {
        path.lineTo(cornerPoint);
        return;
    }
    // E.g. the top-left corner (0,0) with radius 5 uses the box (0,0) 10×10. The arc runs from 90
    // to 180 degrees, from (5,0) to (0,5), and arcTo first draws a line to the arc's start.
    const QPointF boxOrigin(towards.x() < 0 ? cornerPoint.x() - 2 * radius : cornerPoint.x(),
                            towards.y() < 0 ? cornerPoint.y() - 2 * radius : cornerPoint.y());
    path.arcTo(QRectF(boxOrigin, QSizeF(2 * radius, 2 * radius)), startAngle, 90);
}

// The path scaled about the point by the two factors.
QPainterPath scaledAbout(const QPainterPath& path, float scaleX, float scaleY, QPointF centre)
{
    // Translating to the centre, scaling, and translating back keeps the centre fixed; e.g. factor
    // 2 about (10,10) sends (15,10) to (20,10).
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.scale(scaleX, scaleY);
    transform.translate(-centre.x(), -centre.y());
    return transform.map(path);
}

} // namespace

QPainterPath bezierPathWithRoundRect(const QRectF& rect, qreal cornerRadius)
{
    QPainterPath path;
    // Winding fill, so further round rects appended in the same direction join this one instead of
    // cancelling where they overlap.
    path.setFillRule(Qt::WindingFill);
    appendBezierPathWithRoundRect(path, rect, cornerRadius);
    return path;
}

QPainterPath bezierPathWithRoundRect(const QRectF& rect, qreal topLeftCornerRadius, qreal topRightCornerRadius,
                                     qreal bottomLeftCornerRadius, qreal bottomRightCornerRadius)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    appendBezierPathWithRoundRect(path, rect, topLeftCornerRadius, topRightCornerRadius, bottomLeftCornerRadius,
                                  bottomRightCornerRadius);
    return path;
}

void appendBezierPathWithRoundRect(QPainterPath& path, const QRectF& rect, qreal cornerRadius)
{
    if (cornerRadius <= 0) {
        if (!rect.isEmpty())
            path.addRect(rect);
        return;
    }
    // A single radius is limited to half the shorter side, e.g. 30 on a 100×40 rectangle becomes
    // 20, giving fully round ends.
    const qreal radius = std::min(cornerRadius, std::min(rect.width(), rect.height()) * 0.5);
    appendBezierPathWithRoundRect(path, rect, radius, radius, radius, radius);
}

void appendBezierPathWithRoundRect(QPainterPath& path, const QRectF& rect, qreal topLeftCornerRadius,
                                   qreal topRightCornerRadius, qreal bottomLeftCornerRadius,
                                   qreal bottomRightCornerRadius)
{
    if (rect.isEmpty())
        return;
    const qreal limit = std::min(rect.width(), rect.height()) * 0.5;
    // Each corner is clamped on its own to between 0 and half the shorter side, so a negative
    // radius gives a square corner.
    const auto radius = [limit](qreal r) { return std::clamp(r, qreal(0), limit); };

    // Starts at the middle of the top edge and runs counter-clockwise on screen; closeSubpath
    // draws the last stretch of the top edge.
    path.moveTo(rect.center().x(), rect.top());
    // Qt's angles run counter-clockwise on screen from three o'clock; each corner's arc starts where the
    // previous edge meets it. The direction arguments point from the corner into the rectangle.
    corner(path, rect.topLeft(), radius(topLeftCornerRadius), 90, {1, 1});
    corner(path, rect.bottomLeft(), radius(bottomLeftCornerRadius), 180, {1, -1});
    corner(path, rect.bottomRight(), radius(bottomRightCornerRadius), 270, {-1, -1});
    corner(path, rect.topRight(), radius(topRightCornerRadius), 0, {-1, 1});
    path.closeSubpath();
}

void fillWithInnerShadow(QPainter& painter, const QPainterPath& path, const pt::Shadow& shadow)
{
    pt::ShadowPainter::fillInnerShadow(painter, path, shadow);
}

void strokeInside(QPainter& painter, const QPainterPath& path, const QRectF& within)
{
    QPen pen = painter.pen();
    // A hairline pen (width 0) counts as 1. The pen is doubled and clipped to the path, so only
    // the inner half shows, at the original width.
    const qreal width = pen.widthF() > 0 ? pen.widthF() : 1.0;
    pen.setWidthF(2 * width);
    pen.setCosmetic(false);
    painter.save();
    painter.setClipPath(path, Qt::IntersectClip);
    if (within.width() > 0 && within.height() > 0)
        painter.setClipRect(within, Qt::IntersectClip);
    painter.strokePath(path, pen);
    painter.restore();
}

void drawBlurWithColor(QPainter& painter, const QPainterPath& path, const QColor& color, qreal radius)
{
    // Nothing is drawn for an empty path, an inactive painter, or a negative, NaN or infinite
    // radius.
    if (path.isEmpty() || !painter.isActive() || !(radius >= 0 && std::isfinite(radius)))
        return;
    // The area grows by the radius on each side to give the blur room. E.g. 100×50 bounds, radius
    // 10, ratio 2 give 120×70 points and a 240×140 image.
    const QRectF area = path.boundingRect().adjusted(-radius, -radius, radius, radius);
    const qreal scale = painter.device()->devicePixelRatioF();
    // Beyond this many pixels a shadow is not drawn (see ShadowPainter), so the shape is not worth drawing.
    constexpr qreal MaximumPixels = qreal(1 << 26);
    if (!(area.width() * area.height() * scale * scale <= MaximumPixels))
        return;
    const QSize pixels = (area.size() * scale).toSize().expandedTo(QSize(1, 1));
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    if (shape.isNull())
        return;
    shape.fill(Qt::transparent);
    {
        QPainter shapePainter(&shape);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        shapePainter.scale(scale, scale);
        shapePainter.translate(-area.topLeft());
        shapePainter.fillPath(path, Qt::black);
    }
    shape.setDevicePixelRatio(scale);
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    // The black silhouette is blurred in the colour with no offset. The clip keeps the result
    // within the area.
    pt::ShadowPainter::drawShadowOfImage(painter, shape, area.topLeft(), pt::Shadow{color, {}, radius});
    painter.restore();
}

QPainterPath bezierPathByInsettingPathBy(const QPainterPath& path, qreal amount)
{
    return bezierPathByInsettingPathBy(path, amount, amount);
}

QPainterPath bezierPathByInsettingPathBy(const QPainterPath& path, qreal x, qreal y)
{
    const QRectF bounds = path.boundingRect();
    // Insets by scaling about the bounds' centre, not by offsetting the outline, e.g. 100×50
    // bounds inset by 10 scale by 0.8 and 0.6. A negative amount grows the path, and bounds or an
    // inset without area give an empty path.
    if (!(bounds.width() > 0 && bounds.height() > 0))
        return {};
    const QRectF inset = bounds.adjusted(x, y, -x, -y);
    if (!(inset.width() > 0 && inset.height() > 0))
        return {};
    return scaledAbout(path, float(inset.width() / bounds.width()), float(inset.height() / bounds.height()),
                       bounds.center());
}

QPainterPath scaledPath(const QPainterPath& path, float factor, QPointF point)
{
    if (factor == 1.0f)
        return path;
    return scaledAbout(path, factor, factor, point);
}

QPainterPath scaledPath(const QPainterPath& path, float factor)
{
    return scaledPath(path, factor, centreOfBounds(path));
}

QPointF centreOfBounds(const QPainterPath& path)
{
    return path.isEmpty() ? QPointF() : path.boundingRect().center();
}

void CairoPathDeleter::operator()(cairo_path_t* path) const
{
    cairo_path_destroy(path);
}

CairoPath newCGPath(const QPainterPath& path)
{
    // cairo hands out paths it made itself; a scratch context builds this one.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    int subpathStart = -1;
    // Qt keeps a closed subpath as a final line back to its start. A subpath that has drawn
    // something and whose last point equals its first is therefore closed in cairo too, e.g.
    // addRect's move plus four lines back to the corner.
    const auto closeIfReturned = [&](int end) {
        if (subpathStart >= 0 && end - subpathStart > 1
            && QPointF(path.elementAt(end - 1)) == QPointF(path.elementAt(subpathStart)))
            cairo_close_path(cr);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // A new move ends the previous subpath, so that one is checked here, and once more
            // after the loop for the last.
            closeIfReturned(i);
            subpathStart = i;
            cairo_move_to(cr, e.x, e.y);
            break;
        case QPainterPath::LineToElement:
            cairo_line_to(cr, e.x, e.y);
            break;
        case QPainterPath::CurveToElement: {
            // A curve's second control point and its end follow as two data elements, consumed
            // here by stepping over them.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            cairo_curve_to(cr, e.x, e.y, c2.x, c2.y, end.x, end.y);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    closeIfReturned(path.elementCount());
    // The copy belongs to the caller and is freed by CairoPathDeleter; the scratch context and
    // surface are released right after.
    CairoPath result(cairo_copy_path(cr));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return result;
}

QPainterPath bezierPathWithCGPath(const cairo_path_t* path)
{
    QPainterPath result;
    if (!path || path->status != CAIRO_STATUS_SUCCESS)
        return result;
    // Each header is followed by its points, one for a move or line, three for a curve and none
    // for a close; header.length steps over them all.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* data = &path->data[i];
        switch (data->header.type) {
        case CAIRO_PATH_MOVE_TO:
            result.moveTo(data[1].point.x, data[1].point.y);
            break;
        case CAIRO_PATH_LINE_TO:
            result.lineTo(data[1].point.x, data[1].point.y);
            break;
        case CAIRO_PATH_CURVE_TO:
            result.cubicTo(data[1].point.x, data[1].point.y, data[2].point.x, data[2].point.y, data[3].point.x,
                           data[3].point.y);
            break;
        case CAIRO_PATH_CLOSE_PATH:
            result.closeSubpath();
            break;
        }
    }
    return result;
}

QPainterPath pathWithStrokeWidth(const QPainterPath& path, qreal width)
{
    // A width that is zero, negative or NaN gives an empty path. Flat caps end the outline exactly
    // at the path's ends.
    if (!(width > 0))
        return {};
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    stroker.setMiterLimit(10);
    return stroker.createStroke(path);
}

QPainterPath bezierPathWithPolygonAt(QPointF centre, float radius, int sides)
{
    QPainterPath path;
    if (sides < 1)
        return path;
    const float step = 2 * float(M_PI) / float(sides);
    for (int i = 0; i < sides; ++i) {
        const float angle = float(i) * step;
        // Vertices start at three o'clock and, with y subtracted, go counter-clockwise on screen.
        // E.g. 4 sides with radius 10 around (0,0) give (10,0), (0,-10), (-10,0), (0,10).
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() - radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

QPainterPath bezierPathWithStartAtCenter(QPointF centre, float radius, float hubRadius, int points)
{
    QPainterPath path;
    if (points < 1)
        return path;
    // The first tip is straight above the centre, its y floored; the hubs lie between tips at
    // hubRadius from the centre.
    const QPointF tip(centre.x(), std::floor(centre.y() - radius));
    const QPointF hub(centre.x(), centre.y() - hubRadius);
    // QTransform turns clockwise on screen for positive angles.
    const auto rotated = [centre](QPointF point, double degrees) {
        return QTransform().translate(centre.x(), centre.y()).rotate(-degrees).translate(-centre.x(), -centre.y()).map(point);
    };
    // The negated angle turns counter-clockwise, and tips alternate with hubs, 2 × points vertices
    // in all. E.g. 5 points put tips at 0, 72, 144, 216 and 288 degrees and hubs at 36 through
    // 324.
    const double step = 360.0 / points;
    path.moveTo(tip);
    path.lineTo(rotated(hub, step / 2));
    for (int k = 1; k < points; ++k) {
        path.lineTo(rotated(tip, step * k));
        path.lineTo(rotated(hub, step * k + step / 2));
    }
    path.closeSubpath();
    return path;
}

} // namespace MCAdditions

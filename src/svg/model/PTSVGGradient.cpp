/*
 * Reads a gradient element's stop children into offset and colour pairs, then builds a cairo
 * pattern from them. newPattern takes the geometry from newGeometryPattern, which is null in this
 * base, adds the stops, and maps the pattern to user space through the gradient transforms and, in
 * objectBoundingBox units, the object's box. drawInContext paints the whole current clip with that
 * pattern under the caller's transform. copyGradientInto carries the stops and the x1..y2 fields
 * to another gradient.
 */
#include "svg/model/PTSVGGradient.h"

#include "svg/model/PTSVGColor.h"
#include "svg/parse/PTSVGStyle.h"
#include "svg/PTSVGUtils.h"
#include "svg/dom/PTSVGXmlNode.h"

#include <QTransform>

#include <cairo.h>

#include <algorithm>

namespace {

// An opacity as a number or a percentage, clamped to 0..1.
double opacityValue(const QString& text)
{
    // A trailing '%' scales the number, so "50%" gives 0.5 and "150%" clamps to 1.
    double value = PTSVGUtils::leadingFloat(text);
    if (text.trimmed().endsWith(u'%'))
        value /= 100.0;
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

std::vector<PTSVGGradientStop> PTSVGGradient::computeColorStops(const PTSVGXmlNode& element)
{
    std::vector<PTSVGGradientStop> stops;
    double previous = 0;
    for (const auto& child : element.children()) {
        // Only element children named stop, in any letter case, become stops.
        if (!child->isElement() || child->localName().compare(u"stop", Qt::CaseInsensitive) != 0)
            continue;
        const QString offsetText = child->attributeValue(u"offset").trimmed();
        double offset = PTSVGUtils::leadingFloat(offsetText);
        if (offsetText.endsWith(u'%'))
            offset /= 100.0;
        // Offsets never decrease: each is clamped to 0..1, then raised to the one before, so
        // offsets "0.6" then "0.3" give 0.6 and 0.6.
        offset = std::max(std::clamp(offset, 0.0, 1.0), previous);
        previous = offset;

        // Colour and opacity are read apart: the style wins for each that it gives.
        const QString* styleText = child->attribute(u"style");
        const PTSVGStyle style = styleText ? PTSVGStyle::parseStyleString(*styleText) : PTSVGStyle();
        std::optional<QColor> color;
        if (const QString* styleColor = style.property(u"stop-color"))
            color = PTSVGColor::colorFromString(*styleColor);
        if (const QString* colorText = child->attribute(u"stop-color"); !color && colorText)
            color = PTSVGColor::colorFromString(*colorText);
        const QString* opacityText = style.property(u"stop-opacity");
        if (!opacityText)
            opacityText = child->attribute(u"stop-opacity");
        // A stop without a readable colour is black. Its opacity multiplies the colour's own
        // alpha, so an alpha of 0.5 with stop-opacity 0.5 gives 0.25.
        const QColor base = color.value_or(QColor(Qt::black));
        const double opacity = opacityText ? opacityValue(*opacityText) : 1.0;
        stops.push_back({offset, PTSVGColor::changeAlphaOnColor(base, base.alphaF() * opacity)});
    }
    return stops;
}

void PTSVGGradient::copyGradientInto(PTSVGGradient& copy) const
{
    copy.applyPropertiesFromNode(*this);
    // These fields are assigned after applyPropertiesFromNode, so these values stand whatever that
    // call set.
    copy.stops_ = stops_;
    copy.x1_ = x1_;
    copy.y1_ = y1_;
    copy.x2_ = x2_;
    copy.y2_ = y2_;
}

cairo_pattern_t* PTSVGGradient::newGeometryPattern(const QSizeF&) const
{
    // With no geometry, newPattern paints the last stop's colour instead.
    return nullptr;
}

cairo_pattern_t* PTSVGGradient::newPattern(const QRectF& objectRect, const QRectF& viewPort, double opacity) const
{
    if (stops_.empty())
        return nullptr;
    const bool boxUnits = objectBoundingBoxUnits();
    // An empty box would map the unit square onto a line, which has no inverse.
    if (boxUnits && (objectRect.width() <= 0 || objectRect.height() <= 0))
        return nullptr;
    cairo_pattern_t* pattern = newGeometryPattern(boxUnits ? QSizeF(1, 1) : viewPort.size());
    if (!pattern) {
        // A gradient without extent (a zero radius, one point) paints its last colour.
        const QColor last = stops_.back().color.toRgb();
        return cairo_pattern_create_rgba(last.redF(), last.greenF(), last.blueF(), last.alphaF() * opacity);
    }
    for (const auto& stop : stops_) {
        const QColor rgb = stop.color.toRgb();
        cairo_pattern_add_color_stop_rgba(pattern, stop.offset, rgb.redF(), rgb.greenF(), rgb.blueF(),
                                          rgb.alphaF() * opacity);
    }
    // PAD extends the first and last colours beyond their offsets.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // The gradient transform applies in the gradient's own space, before the box maps it to user space.
    QTransform toUser = PTSVGConcatTransforms(transforms());
    // QTransform multiplies row vectors, so the gradient transform applies first. With no gradient
    // transform, a box at (10,20) sized 100 by 50 maps pattern point (0.5,0.5) to (60,45).
    if (boxUnits)
        toUser *= QTransform(objectRect.width(), 0, 0, objectRect.height(), objectRect.x(), objectRect.y());
    bool invertible = false;
    // cairo's pattern matrix goes from user space to pattern space, hence the inverse. A singular
    // transform, such as a zero scale, leaves no pattern.
    const QTransform toPattern = toUser.inverted(&invertible);
    if (!invertible) {
        cairo_pattern_destroy(pattern);
        return nullptr;
    }
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, toPattern.m11(), toPattern.m12(), toPattern.m21(), toPattern.m22(), toPattern.dx(),
                      toPattern.dy());
    cairo_pattern_set_matrix(pattern, &matrix);
    return pattern;
}

void PTSVGGradient::drawInContext(cairo_t* cr, const QRectF& objectRect, const QTransform& absoluteTransform,
                                  const QRectF& viewPort) const
{
    cairo_pattern_t* pattern = newPattern(objectRect, viewPort, 1.0);
    if (!pattern)
        return;
    // Saving and restoring keeps the transform change to this one paint.
    cairo_save(cr);
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, absoluteTransform.m11(), absoluteTransform.m12(), absoluteTransform.m21(),
                      absoluteTransform.m22(), absoluteTransform.dx(), absoluteTransform.dy());
    cairo_transform(cr, &matrix);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
}

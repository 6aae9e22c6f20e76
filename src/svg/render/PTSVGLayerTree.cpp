/*
 * Builds a layer tree from a parsed SVG node tree. layerForNode picks a builder by the node's
 * dynamic type (path, group or image), applyDefaultsToLayer sets opacity, blend mode and hiding,
 * and applyTransforms wraps the result in one group layer per transform. Path layers get their
 * fill, stroke and gradient or pattern paint as sublayers, and clip paths and masks become a mask
 * container set on the layer. Clip paths, masks and patterns are built through referencedLayer,
 * which keeps the nodes under construction in activeReferences_ to stop cycles. clipDepth_ and
 * maskDepth_ record whether the builder is inside a clip path or mask, and that switches off
 * opacity, strokes and paint in clips and recolouring in masks.
 */
#include "svg/render/PTSVGLayerTree.h"

#include "svg/render/PTSVGGradientLayer.h"
#include "svg/render/PTSVGGroupLayer.h"
#include "svg/model/PTSVGImage.h"
#include "svg/render/PTSVGImageLayer.h"
#include "svg/parse/PTSVGParser.h"
#include "svg/model/PTSVGPath.h"
#include "svg/model/PTSVGPattern.h"
#include "svg/model/PTSVGTransform.h"
#include "svg/render/PTSVGPatternLayer.h"
#include "svg/render/PTSVGShapeLayer.h"
#include "svg/render/PTSVGStrokeLayer.h"

#include "platform/runtime/Logging.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <typeinfo>

namespace {

// "<PTSVGGroupLayer: 0x...>": the class and the address, which tell layers of one class apart.
QString layerDescription(const pt::Layer& layer)
{
    const char* mangled = typeid(layer).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the pointer is released with std::free;
    // on failure it returns null and sets a non-zero status.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    // When demangling fails the mangled name is used, so the null result is never read.
    const QString name = QString::fromLatin1(status == 0 ? demangled.get() : mangled);
    // The address is printed in lowercase hex with no padding.
    return QStringLiteral("<%1: 0x%2>").arg(name, QString::number(reinterpret_cast<quintptr>(&layer), 16));
}

// "{{x, y}, {width, height}}".
QString rectString(const QRectF& rect)
{
    // QString::number uses its default format, 'g' with six significant digits.
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(QString::number(rect.x()), QString::number(rect.y()), QString::number(rect.width()),
             QString::number(rect.height()));
}

// The smallest rectangle of whole numbers holding the rectangle.
QRectF integralRect(const QRectF& rect)
{
    // The left and top edges go down and the right and bottom edges go up, and the size comes from
    // those edges: {0.5, 1.2, 2, 3} has right 2.5 and bottom 4.2, so it becomes {0, 1, 3, 4}.
    const double left = std::floor(rect.left()), top = std::floor(rect.top());
    return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}

// A wrapper that only transforms: zero frame, so the transform applies about the origin.
std::shared_ptr<PTSVGGroupLayer> transformWrapper(const QTransform& transform)
{
    auto wrapper = std::make_shared<PTSVGGroupLayer>();
    wrapper->setTransform(transform);
    return wrapper;
}

// Maps the unit square onto the box, for contents given as fractions of a bounding box: with box
// {10, 20, 30, 40}, the point (0.5, 0.5) goes to (25, 40).
QTransform boxTransform(const QRectF& box)
{
    return QTransform(box.width(), 0, 0, box.height(), box.x(), box.y());
}

// A length of a mask region: objectBoundingBox numbers are fractions of the box, user-space percentages refer to
// the view box; absent ones take SVG's default region of -10% / 120%.
double regionLength(const PTSVGNode::Length& length, bool box, double reference, double fallback)
{
    // An absent length uses the fallback share of the reference: with a reference of 200, an
    // absent x gives -20 and an absent width gives 240.
    if (!length)
        return fallback * reference;
    // In box units the number is a plain fraction, so 0.25 of 200 gives 50; otherwise computeValue
    // resolves it, with percentages taken against the reference.
    return box ? length->value() * reference : length->computeValue(reference);
}

} // namespace

std::shared_ptr<pt::Layer> PTSVGLayerTree::layerForNode(const PTSVGNode& node)
{
    // Stays null for any node that is not a path, group or image, so such nodes draw nothing.
    std::shared_ptr<pt::Layer> layer;
    if (const auto* path = dynamic_cast<const PTSVGPath*>(&node))
        layer = layerForPath(*path);
    else if (const auto* group = dynamic_cast<const PTSVGGroup*>(&node))
        layer = layerForGroup(*group);
    else if (const auto* image = dynamic_cast<const PTSVGImage*>(&node))
        layer = layerForImage(*image);
    if (!layer)
        return nullptr;
    // Defaults go on the built layer before it is wrapped, so they act on the content inside the
    // transform wrappers.
    applyDefaultsToLayer(*layer, node);
    return applyTransforms(layer, node);
}

void PTSVGLayerTree::applyDefaultsToLayer(pt::Layer& layer, const PTSVGNode& node) const
{
    // A clip path is made of outlines only: opacity does not reach it.
    const auto opacity = node.opacity();
    // The opacity is clamped to [0, 1], so 1.5 becomes 1 and -0.2 becomes 0.
    if (clipDepth_ == 0 && opacity)
        layer.setOpacity(std::clamp(float(opacity->value()), 0.0f, 1.0f));
    // The reference dynamic_cast throws std::bad_cast unless the layer is a PTSVGLayerState.
    if (node.blendMode() != 0)
        dynamic_cast<PTSVGLayerState&>(layer).setBlendingMode(node.blendMode());
    // A node that should not render still gets its layer, marked hidden, so it stays in the tree.
    if (!node.shouldRender())
        layer.setHidden(true);
}

std::shared_ptr<pt::Layer> PTSVGLayerTree::applyTransforms(const std::shared_ptr<pt::Layer>& layer,
                                                           const PTSVGNode& node) const
{
    // Percentages in x and y resolve against the built layer's frame size, taken before any
    // wrapping.
    const QRectF frame = layer->frame();
    const double x = node.x() ? node.x()->computeValue(frame.width()) : 0;
    const double y = node.y() ? node.y()->computeValue(frame.height()) : 0;
    // Of the nodes drawn here only a nested document is placed by x and y, through this translation: images
    // place themselves, a mask's x and y bound its region, and paths and groups have no position of their own.
    const auto* group = dynamic_cast<const PTSVGGroup*>(&node);
    const bool ownOffset = (x != 0 || y != 0) && group && group->svg();
    // A copy, because the node's own offset may be appended to it.
    std::vector<PTSVGTransform> transforms = node.transforms();
    if (ownOffset)
        transforms.push_back(PTSVGTransform::transformByTranslatingX(x, y));
    // With no transforms the built layer is returned as is.
    if (transforms.empty())
        return layer;
    // The first transform is outermost; the node's own offset innermost.
    std::shared_ptr<pt::Layer> outermost;
    std::shared_ptr<pt::Layer> innermost;
    for (const auto& transform : transforms) {
        // Each transform gets its own wrapper, chained in list order: transforms [A, B] plus an
        // offset T give A ⊃ B ⊃ T ⊃ layer.
        auto wrapper = transformWrapper(transform.matrix());
        // A transform that flattens everything (a zero scale, a zero matrix) leaves nothing to draw.
        if (!transform.matrix().isInvertible())
            wrapper->setHidden(true);
        // The first wrapper becomes the root of the chain, and each later wrapper nests inside the
        // one before it.
        if (innermost)
            innermost->addSublayer(wrapper);
        else
            outermost = wrapper;
        innermost = wrapper;
    }
    innermost->addSublayer(layer);
    // The caller gets the outermost wrapper, which is not the layer that was built whenever the
    // node has transforms.
    return outermost;
}

std::shared_ptr<pt::Layer> PTSVGLayerTree::layerForGroup(const PTSVGGroup& group)
{
    if (const auto& nested = group.svg()) {
        // The nested document's view box is fitted into its viewport, which clips it.
        const QSizeF viewport = nested->proposedViewSize();
        const QRectF viewBox = nested->viewBox();
        auto clip = std::make_shared<PTSVGGroupLayer>();
        // The clip layer's frame starts at the origin and is the viewport's size, and
        // masksToBounds cuts away whatever falls outside it.
        clip->setFrame(QRectF(QPointF(), viewport));
        clip->setMasksToBounds(true);
        // The aspect ratio turns the view box into a matrix onto the viewport rectangle, and the
        // content is drawn under that matrix.
        auto wrapper = transformWrapper(nested->aspectRatio().transform(viewBox, QRectF(QPointF(), viewport)));
        // The nested document is built as a group, so its children go through layerForNode one by
        // one.
        if (auto content = layerForGroup(*nested))
            wrapper->addSublayer(content);
        clip->addSublayer(wrapper);
        return clip;
    }
    auto layer = std::make_shared<PTSVGGroupLayer>();
    // Children keep their order, and those that give no layer are left out.
    for (const auto& child : group.children()) {
        if (auto sublayer = layerForNode(*child))
            layer->addSublayer(sublayer);
    }
    // Width and height are taken as plain values, and an absent side gives 0.
    layer->setFrame(QRectF(0, 0, group.width() ? group.width()->value() : 0, group.height() ? group.height()->value() : 0));
    // Masking comes after the frame is set, because maskLayer takes the frame's top left as the
    // mask origin.
    maskLayer(*layer, group);
    return layer;
}

std::shared_ptr<pt::Layer> PTSVGLayerTree::layerForImage(const PTSVGImage& image)
{
    // An image with no pixel data gives no layer, so the node draws nothing.
    if (image.image().isNull())
        return nullptr;
    auto layer = std::make_shared<PTSVGImageLayer>(image.image());
    const QSizeF natural = image.image().size();
    // A missing side follows from the other one and the image's proportions.
    QSizeF box = natural;
    if (image.width() && image.height())
        box = QSizeF(image.width()->value(), image.height()->value());
    else if (image.width())
        box = natural.scaled(image.width()->value(), 1e9, Qt::KeepAspectRatio);
    else if (image.height())
        box = natural.scaled(1e9, image.height()->value(), Qt::KeepAspectRatio);
    const QRectF viewport(QPointF(image.x() ? image.x()->value() : 0, image.y() ? image.y()->value() : 0), box);
    const PTSVGAspectRatio& ratio = image.aspectRatio();
    // fittedRect places the image's natural size inside the viewport as the aspect ratio asks.
    layer->setFrame(ratio.fittedRect(natural, viewport));
    if (!ratio.slices())
        return layer;
    // A slice overflows the box, which clips it.
    auto clip = std::make_shared<PTSVGGroupLayer>();
    // The clip layer takes both its bounds and its position from the viewport.
    clip->setBounds(viewport);
    clip->setPosition(viewport.center());
    clip->setMasksToBounds(true);
    clip->addSublayer(layer);
    return clip;
}

std::shared_ptr<PTSVGShapeLayer> PTSVGLayerTree::basicLayerForPath(const PTSVGPath& path) const
{
    auto layer = std::make_shared<PTSVGShapeLayer>();
    // The fill starts as an invalid colour, and applyFill replaces it when a fill applies.
    layer->setFillColor(QColor());
    // Inside a clip path the clip rule decides the fill, and elsewhere the fill rule does.
    layer->setFillRule(fillRule(clipDepth_ > 0 ? path.clipRule() : path.windingRule()));
    if (path.path().isEmpty()) {
        // An empty path gets an empty frame and no path, which applyStroke checks for.
        layer->setFrame(QRectF());
        return layer;
    }
    // The frame is the whole-number box of the path: bounds {10.3, 5.7, 4, 2} give {10, 5, 5, 3},
    // and the path moves by (-10, -5), so it keeps offsets of 0.3 and 0.7.
    const QRectF box = integralRect(path.path().bounds());
    layer->setOriginalPathOrigin(box.topLeft());
    // The path moves to start at the layer's origin, keeping only its fractional offset.
    auto moved = std::make_shared<PTSVGBezierPath>(path.path());
    moved->transform(QTransform::fromTranslate(-box.x(), -box.y()));
    layer->setPath(std::move(moved));
    layer->setFrame(box);
    return layer;
}

std::shared_ptr<pt::Layer> PTSVGLayerTree::layerForPath(const PTSVGPath& path)
{
    // The fill comes first and then the stroke, so a stroke sublayer is added after any fill
    // paint; the mask goes on last.
    auto layer = basicLayerForPath(path);
    applyFill(*layer, path);
    applyStroke(*layer, path);
    maskLayer(*layer, path);
    return layer;
}

void PTSVGLayerTree::applyFill(PTSVGShapeLayer& layer, const PTSVGPath& path)
{
    if (clipDepth_ > 0) {
        // A clip outline is always solid white, whatever paint the path has.
        layer.setFillColor(Qt::white);
        return;
    }
    // The fill override holds only when a valid override colour is set and the builder is not
    // inside a mask.
    const bool override = fillColor_.isValid() && recolours();
    if (!override && (path.fillGradient() || path.fillPattern())) {
        auto paint = paintLayer(layer, path, false);
        // A paint that cannot be built, such as a pattern that refers back to itself, leaves the
        // fill colour invalid.
        if (!paint)
            return;
        layer.addSublayer(paint);
        // The paint is either a gradient or a pattern layer, and the cast picks which of the two
        // the shape layer records.
        if (auto* gradient = dynamic_cast<PTSVGGradientLayer*>(paint.get()))
            layer.setGradientFillLayer(gradient);
        else
            layer.setPatternFillLayer(dynamic_cast<PTSVGPatternLayer*>(paint.get()));
        return;
    }
    std::optional<QColor> color = path.fillColor();
    // A fully transparent fill ("none") stays unfilled under an override.
    const bool none = color && color->alpha() == 0 && !path.fillGradient() && !path.fillPattern();
    if (override && !none)
        color = fillColor_;
    // Reached only when neither the path nor an override gives a colour.
    if (!color) {
        // No fill anywhere: SVG's black, at the fill opacity.
        color = QColor(Qt::black);
        if (const auto opacity = path.fillOpacity(); opacity && opacity->value() != 1.0)
            color->setAlphaF(std::clamp(opacity->value(), 0.0, 1.0));
    }
    // Replacement colours are looked up last, so an override colour can be replaced too.
    layer.setFillColor(proposedColorForColor(*color));
}

double PTSVGLayerTree::resolvedStrokeWidth(const PTSVGNode& node) const
{
    // A positive override width wins outside masks.
    if (strokeWidth_ > 0 && recolours())
        return strokeWidth_;
    const auto width = node.strokeWidth();
    // Given nowhere: SVG's 1. Given as 0 (or an invalid negative width): no stroke at all.
    if (!width || width->inherit())
        return 1.0;
    if (width->value() < 0)
        return 0;
    // Percentage widths refer to the view box's normalised diagonal, sqrt((w² + h²) / 2): a
    // 300×400 view box gives about 353.55, so 10% becomes about 35.36.
    const double diagonal = std::sqrt((viewBox_.width() * viewBox_.width() + viewBox_.height() * viewBox_.height()) / 2);
    return width->computeValue(diagonal);
}

std::shared_ptr<PTSVGStrokeLayer> PTSVGLayerTree::strokeLayer(const PTSVGShapeLayer& layer, const PTSVGPath& path) const
{
    std::optional<QColor> color = path.strokeColor();
    const bool paint = path.strokeGradient() || path.strokePattern();
    // The override takes the place of a visible stroke colour or a paint stroke; a stroke colour
    // with alpha 0 stays as it is.
    if (strokeColor_.isValid() && recolours() && ((color && color->alpha() > 0) || paint))
        color = strokeColor_;
    auto stroke = std::make_shared<PTSVGStrokeLayer>();
    // The stroke shares the fill layer's shifted path, so both are drawn in the same coordinates.
    stroke->setPath(layer.path());
    if (color) {
        QColor strokeColor = proposedColorForColor(*color);
        // The stroke opacity folds into the colour: one shape, so the same as a group opacity.
        if (const auto opacity = path.strokeOpacity(); opacity && opacity->value() != 1.0)
            strokeColor.setAlphaF(strokeColor.alphaF() * std::clamp(opacity->value(), 0.0, 1.0));
        stroke->setStrokeColor(strokeColor);
    }
    stroke->setLineWidth(resolvedStrokeWidth(path));
    const bool styles = recolours();
    // A cap or join override is used when it is non-zero and the builder is not inside a mask;
    // otherwise the node's own style is used.
    stroke->setLineCap(lineCap(styles && lineCapStyle_ != 0 ? lineCapStyle_ : path.lineCapStyle()));
    stroke->setLineJoin(lineJoin(styles && lineJoinStyle_ != 0 ? lineJoinStyle_ : path.lineJoinStyle()));
    // An absent dash offset gives a phase of 0.
    stroke->setLineDashPhase(path.strokeDashOffset() ? path.strokeDashOffset()->value() : 0);
    stroke->setLineDashPattern(lineDashPattern(path));
    return stroke;
}

void PTSVGLayerTree::applyStroke(PTSVGShapeLayer& layer, const PTSVGPath& path)
{
    // Clip outlines and empty paths get no stroke.
    if (clipDepth_ > 0 || !layer.path())
        return;
    if (!path.strokeColor() && !path.strokeGradient() && !path.strokePattern())
        return;
    auto stroke = strokeLayer(layer, path);
    // Written as a negation, so a NaN width also gives no stroke.
    if (!(stroke->lineWidth() > 0))
        return;
    // A gradient or pattern stroke is painted unless a stroke colour override applies outside
    // masks.
    const bool paint = (path.strokeGradient() || path.strokePattern()) && !(strokeColor_.isValid() && recolours());
    if (!paint) {
        // A solid stroke needs a valid colour with some alpha to be added.
        if (!stroke->strokeColor().isValid() || stroke->strokeColor().alpha() == 0)
            return;
        layer.addSublayer(stroke);
        layer.setStrokeLayer(stroke.get());
        return;
    }
    // A painted stroke: the paint covers everything and the stroke, drawn opaque, cuts it out.
    auto paintLayerForStroke = paintLayer(layer, path, true);
    if (!paintLayerForStroke)
        return;
    // The paint's own opacity, set in paintLayer, takes over from the stroke opacity that was
    // folded into the stroke colour.
    stroke->setStrokeColor(Qt::black);
    paintLayerForStroke->setMask(stroke);
    layer.addSublayer(paintLayerForStroke);
    layer.setStrokeLayer(stroke.get());
    if (auto* gradient = dynamic_cast<PTSVGGradientLayer*>(paintLayerForStroke.get()))
        layer.setGradientStrokeLayer(gradient);
    else
        layer.setPatternStrokeLayer(dynamic_cast<PTSVGPatternLayer*>(paintLayerForStroke.get()));
}

std::shared_ptr<PTSVGLayer> PTSVGLayerTree::paintLayer(const PTSVGShapeLayer& layer, const PTSVGPath& path, bool stroke)
{
    // The stroke flag chooses between the path's stroke properties and its fill properties.
    const auto gradient = stroke ? path.strokeGradient() : path.fillGradient();
    const auto pattern = stroke ? path.strokePattern() : path.fillPattern();
    const auto opacity = stroke ? path.strokeOpacity() : path.fillOpacity();
    std::shared_ptr<PTSVGLayer> paint;
    if (gradient) {
        auto gradientLayer = std::make_shared<PTSVGGradientLayer>();
        gradientLayer->setGradient(gradient);
        gradientLayer->setViewBox(viewBox_);
        // The object rect is the path's bounds before shifting, and the user origin is the shape
        // layer's frame corner that the path was moved by.
        gradientLayer->setObjectRect(path.path().bounds());
        gradientLayer->setUserOrigin(layer.frame().topLeft());
        gradientLayer->setFillsShape(!stroke);
        paint = gradientLayer;
    } else if (pattern) {
        // The pattern's own transform turns the tiling, so its content is built without it.
        int noDepth = 0;
        bool cycle = false;
        auto content = referencedLayer(*pattern, noDepth, &cycle, false);
        // A pattern that refers back into itself, or nests too deep, gives no paint.
        if (cycle)
            return nullptr;
        auto patternLayer = std::make_shared<PTSVGPatternLayer>();
        patternLayer->setPattern(content);
        patternLayer->setPatternNode(pattern);
        patternLayer->setViewBox(viewBox_);
        patternLayer->setObjectRect(path.path().bounds());
        patternLayer->setUserOrigin(layer.frame().topLeft());
        patternLayer->setFillsShape(!stroke);
        paint = patternLayer;
    } else {
        return nullptr;
    }
    // The paint layer shares the path layer's coordinates.
    paint->setFrame(layer.bounds());
    if (opacity)
        paint->setOpacity(std::clamp(opacity->value(), 0.0, 1.0));
    return paint;
}

void PTSVGLayerTree::maskLayer(pt::Layer& layer, const PTSVGNode& node)
{
    const auto& clip = node.clipPath();
    // Inside a clip path only outlines count: masks there have no effect.
    const auto& mask = clipDepth_ > 0 ? nullptr : node.mask();
    if (!clip && !mask)
        return;
    // The frame's top left is the point that user-space reference contents are shifted by to reach
    // layer coordinates.
    const QPointF origin = layer.frame().topLeft();
    auto container = std::make_shared<PTSVGGroupLayer>();
    container->setMaskRole(PTSVGGroupLayer::MaskRole::Container);
    // The clip part goes into the container before the mask part.
    if (clip) {
        if (auto part = clipPart(*clip, node, origin))
            container->addSublayer(part);
    }
    if (mask) {
        if (auto part = maskPart(*mask, node, origin))
            container->addSublayer(part);
    }
    // A reference that leads back into itself masks everything away rather than recursing.
    layer.setMask(container);
}

std::shared_ptr<pt::Layer> PTSVGLayerTree::referencedLayer(const PTSVGGroup& node, int& depth, bool* cycle,
                                                           bool withTransforms)
{
    *cycle = activeReferences_.count(&node) || activeReferences_.size() >= size_t(MaximumReferenceDepth);
    if (*cycle)
        return nullptr;
    // The node is marked before it is built, so a reference back to it from inside its own content
    // is caught.
    activeReferences_.insert(&node);
    // The depth counter passed in (clip, mask or throwaway) changes how the content is built while
    // it is raised.
    ++depth;
    auto layer = withTransforms ? layerForNode(node) : layerForGroup(node);
    --depth;
    // The mark is removed afterwards, so the same node can be used again from elsewhere without
    // being taken for a cycle.
    activeReferences_.erase(&node);
    return layer;
}

std::shared_ptr<pt::Layer> PTSVGLayerTree::clipPart(const PTSVGGroup& clip, const PTSVGNode& node, QPointF origin)
{
    bool cycle = false;
    // Counting clipDepth_ gives the content white fills and no strokes, paint or opacity.
    auto content = referencedLayer(clip, clipDepth_, &cycle, false);
    if (cycle)
        return nullptr;
    // Clip contents are in the user space of the clipped node (or fractions of its box), whose origin sits at
    // the layer's frame origin; the clip path's own transform applies after the box.
    QTransform place = PTSVGConcatTransforms(clip.transforms()) * QTransform::fromTranslate(-origin.x(), -origin.y());
    if (clip.units() == 1)
        place = boxTransform(boundingBox(node)) * place;
    auto wrapper = transformWrapper(place);
    if (content)
        wrapper->addSublayer(content);
    return wrapper;
}

std::shared_ptr<pt::Layer> PTSVGLayerTree::maskPart(const PTSVGGroup& mask, const PTSVGNode& node, QPointF origin)
{
    bool cycle = false;
    // The mask is built with its own transforms, and counting maskDepth_ keeps overrides and
    // replacement colours out of its content.
    auto content = referencedLayer(mask, maskDepth_, &cycle);
    if (cycle)
        return nullptr;
    const QRectF box = boundingBox(node);
    // Any non-zero mask unit counts as box units here, while content units count as box units only
    // when they equal 1.
    const bool boxUnits = mask.units() != 0;
    const QRectF reference = boxUnits ? box : viewBox_;
    // With box units, absent values and box {10, 20, 100, 50}, the region is {-10, -5, 120, 60},
    // which moves to {0, 15, 120, 60}.
    QRectF region(regionLength(mask.x(), boxUnits, reference.width(), -0.1),
                  regionLength(mask.y(), boxUnits, reference.height(), -0.1),
                  regionLength(mask.width(), boxUnits, reference.width(), 1.2),
                  regionLength(mask.height(), boxUnits, reference.height(), 1.2));
    if (boxUnits)
        region.translate(box.topLeft());
    else if (!mask.x() || !mask.y())
        region.translate(mask.x() ? 0 : reference.x(), mask.y() ? 0 : reference.y());
    // The region moves into layer coordinates, like the mask's contents.
    region.translate(-origin);
    // The region clips the mask; outside it nothing shows.
    auto regionLayer = std::make_shared<PTSVGGroupLayer>();
    regionLayer->setMaskRole(PTSVGGroupLayer::MaskRole::Luminance);
    regionLayer->setBounds(region);
    regionLayer->setPosition(region.center());
    regionLayer->setMasksToBounds(true);
    // The contents are shifted to layer coordinates, and in box content units they go through the
    // box first.
    QTransform place = QTransform::fromTranslate(-origin.x(), -origin.y());
    if (mask.contentUnits() == 1)
        place = boxTransform(box) * place;
    auto wrapper = transformWrapper(place);
    if (content)
        wrapper->addSublayer(content);
    regionLayer->addSublayer(wrapper);
    return regionLayer;
}

QColor PTSVGLayerTree::proposedColorForColor(const QColor& color) const
{
    // With no replacement table, or inside a mask, the colour comes back untouched.
    if (replacementColors_.isEmpty() || !recolours())
        return color;
    // The key is the colour's RGB form with its alpha, so only the same alpha matches. A colour
    // with no entry comes back converted to RGB.
    const QColor rgb = color.toRgb();
    return replacementColors_.value(rgb.rgba(), rgb);
}

std::vector<double> PTSVGLayerTree::lineDashPattern(const PTSVGNode& node)
{
    // The node's dash array is returned unchanged.
    return node.strokeDashArray();
}

pt::ShapeLayer::LineCap PTSVGLayerTree::lineCap(qint64 style)
{
    // Style 1, 0 and any unknown number give butt caps.
    switch (style) {
    case 3: return pt::ShapeLayer::LineCap::Square;
    case 2: return pt::ShapeLayer::LineCap::Round;
    default: return pt::ShapeLayer::LineCap::Butt;
    }
}

pt::ShapeLayer::LineJoin PTSVGLayerTree::lineJoin(qint64 style)
{
    // Style 1, 0 and any unknown number give miter joins.
    switch (style) {
    case 2: return pt::ShapeLayer::LineJoin::Round;
    case 3: return pt::ShapeLayer::LineJoin::Bevel;
    default: return pt::ShapeLayer::LineJoin::Miter;
    }
}

pt::ShapeLayer::FillRule PTSVGLayerTree::fillRule(int rule)
{
    // Only rule 1 gives even-odd; every other value gives non-zero.
    return rule == 1 ? pt::ShapeLayer::FillRule::EvenOdd : pt::ShapeLayer::FillRule::NonZero;
}

QRectF PTSVGLayerTree::boundingBox(const PTSVGNode& node)
{
    if (const auto* path = dynamic_cast<const PTSVGPath*>(&node))
        return path->path().bounds();
    if (const auto* image = dynamic_cast<const PTSVGImage*>(&node)) {
        // Absent lengths count as 0, and given ones are taken as plain values.
        const auto value = [](const PTSVGNode::Length& length) { return length ? length->value() : 0.0; };
        return QRectF(value(image->x()), value(image->y()), value(image->width()), value(image->height()));
    }
    const auto* group = dynamic_cast<const PTSVGGroup*>(&node);
    if (!group)
        return {};
    // A nested document's box is its viewport, placed at the origin.
    if (const auto& nested = group->svg())
        return QRectF(QPointF(), nested->proposedViewSize());
    QRectF box;
    for (const auto& child : group->children()) {
        if (!child->shouldRender())
            continue;
        // Each child's box is mapped through its own transforms into the group's space; mapRect
        // gives the axis-aligned box around the result.
        const QRectF childBox = PTSVGConcatTransforms(child->transforms()).mapRect(boundingBox(*child));
        // Null boxes are skipped, so the first non-null child box starts the union.
        if (childBox.isNull())
            continue;
        box = box.isNull() ? childBox : box.united(childBox);
    }
    return box;
}

void PTSVGLayerTree::log(const pt::Layer& layer, int depth)
{
    // Depth first with a stack of its own: a deep tree costs no C stack.
    std::vector<std::pair<const pt::Layer*, int>> pending{{&layer, depth}};
    while (!pending.empty()) {
        const auto [current, level] = pending.back();
        pending.pop_back();
        // A negative depth prints no tabs.
        qCInfo(lcSvg).noquote() << QStringLiteral("%1%2: %3, Transforms: %4")
                                       .arg(QString(std::max(level, 0), QLatin1Char('\t')), layerDescription(*current),
                                            rectString(current->frame()),
                                            PTSVGTransformAttributeString(current->transform()));
        const auto& sublayers = current->sublayers();
        // Sublayers are pushed in reverse, so the first one is popped first and the log follows
        // sublayer order.
        for (auto it = sublayers.rbegin(); it != sublayers.rend(); ++it)
            pending.emplace_back(it->get(), level + 1);
    }
}

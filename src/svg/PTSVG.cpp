/*
 * Holds an SVG document either as a parsed tree, taken from a file, a string or the cache, or as a
 * ready layer. layer() builds the layer tree from the parsed tree only while no layer is held,
 * using the fill, stroke and replacement colours set on the document; each style setter records
 * its value and calls dropLayerTree(). drawInRect() locks, fits the proposed size into the target
 * rectangle and renders the root layer with cairo. PDF and EPS output go through it between
 * beginVectorDraw() and endVectorDraw().
 */
#include "svg/PTSVG.h"

#include "svg/write/PTSVGExporter.h"

#include "platform/graphics/EPSPageBoundingBox.h"
#include "platform/graphics/ImageSurface.h"
#include "platform/runtime/Logging.h"
#include "svg/render/PTSVGCATransaction.h"
#include "svg/PTSVGCache.h"
#include "svg/PTSVGDelegate.h"
#include "svg/render/PTSVGDirectRenderer.h"
#include "svg/PTSVGError.h"
#include "svg/model/PTSVGColor.h"
#include "svg/render/PTSVGGroupLayer.h"
#include "svg/render/PTSVGImageLayer.h"
#include "svg/render/PTSVGLayerTree.h"
#include "svg/parse/PTSVGParser.h"
#include "svg/render/PTSVGShapeLayer.h"

#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <cmath>

namespace {

// Cairo's write callback for stream surfaces: appends each chunk to the QByteArray passed as
// closure and always reports success.
cairo_status_t appendToByteArray(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<QByteArray*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void setError(pt::Error* error, PTSVGError::Code code)
{
    if (error)
        *error = PTSVGError::make(code);
}

// The parser's calls, passed on to the document's delegate with the document in the parser's place.
PTSVGParser::FoundSubSVG forwardingTo(PTSVG& svg, PTSVGDelegate* delegate)
{
    // Without a delegate the parser gets an empty callback.
    if (!delegate)
        return {};
    return [&svg, delegate](const PTSVGParser&, const std::shared_ptr<PTSVGParser>& nested, const QString& text) {
        delegate->foundSubSVG(svg, nested, text);
    };
}

// A null or non-group mask is not a container, as dynamic_cast of null yields null.
bool isMaskContainer(const pt::Layer* layer)
{
    const auto* group = dynamic_cast<const PTSVGGroupLayer*>(layer);
    return group && group->maskRole() == PTSVGGroupLayer::MaskRole::Container;
}

} // namespace

PTSVG::~PTSVG() = default;

// A cache hit skips parsing, so the delegate hears of no nested SVGs in that case; only a freshly
// parsed tree is cached under its path.
PTSVG::Result PTSVG::svgWithFile(const QString& path, bool useCache, PTSVGDelegate* delegate)
{
    if (useCache) {
        if (auto tree = PTSVGCache::cachedTreeForFile(path))
            return svgWithParsedTree(std::move(tree));
    }
    // The document exists before parsing so that the forwarding callback can name it to the
    // delegate.
    std::shared_ptr<PTSVG> svg(new PTSVG);
    auto parsed = PTSVGParser::groupForFileURL(path, forwardingTo(*svg, delegate));
    if (!parsed)
        return parsed.error();
    std::shared_ptr<const PTSVGParser> tree = std::move(parsed.value());
    if (useCache)
        PTSVGCache::cacheTree(tree, path);
    svg->setTree(std::move(tree));
    return svg;
}

std::shared_ptr<PTSVG> PTSVG::svgNamed(const QString& name, bool useCache, PTSVGDelegate* delegate, pt::Error* error)
{
    // A name without a suffix gets ".svg" and is looked up at the resource root: "star" becomes
    // ":/star.svg", while "star.png" stays ":/star.png". A missing resource returns null and
    // leaves error untouched.
    const QString fileName = QFileInfo(name).suffix().isEmpty() ? name + QStringLiteral(".svg") : name;
    const QString path = QStringLiteral(":/") + fileName;
    if (!QFileInfo::exists(path))
        return nullptr;
    auto result = svgWithFile(path, useCache, delegate);
    if (!result) {
        if (error)
            *error = result.error();
        return nullptr;
    }
    return result.value();
}

PTSVG::Result PTSVG::svgWithString(const QString& text, PTSVGDelegate* delegate)
{
    std::shared_ptr<PTSVG> svg(new PTSVG);
    auto parsed = PTSVGParser::groupForSVGString(text, forwardingTo(*svg, delegate));
    if (!parsed)
        return parsed.error();
    svg->setTree(std::move(parsed.value()));
    return svg;
}

// A null tree gives no document.
std::shared_ptr<PTSVG> PTSVG::svgWithParsedTree(std::shared_ptr<const PTSVGParser> tree)
{
    if (!tree)
        return nullptr;
    std::shared_ptr<PTSVG> svg(new PTSVG);
    svg->setTree(std::move(tree));
    return svg;
}

std::shared_ptr<PTSVG> PTSVG::svgWithImage(const QImage& image)
{
    std::shared_ptr<pt::Layer> group;
    QRectF frame;
    PTSVGPerformInTransaction(
        [&] {
            group = std::make_shared<PTSVGGroupLayer>();
            // The view box is the image layer's frame, so the image covers the document.
            auto imageLayer = std::make_shared<PTSVGImageLayer>(image);
            frame = imageLayer->frame();
            group->addSublayer(imageLayer);
        },
        false);
    return svgWithLayer(std::move(group), frame);
}

std::shared_ptr<PTSVG> PTSVG::svgWithLayer(std::shared_ptr<pt::Layer> layer, const QRectF& viewBox)
{
    std::shared_ptr<PTSVG> svg(new PTSVG);
    // Such a document has no tree, so identifier() is empty, isFont() is false and it has no
    // glyphs or nested SVGs.
    svg->layer_ = std::move(layer);
    svg->viewBox_ = viewBox;
    // Drawn at the view box's size, so that such a document draws like any other.
    svg->proposedSize_ = viewBox.size();
    return svg;
}

// tree_ is dereferenced at once, so callers pass a non-null tree: either a checked one or the
// result of a successful parse.
void PTSVG::setTree(std::shared_ptr<const PTSVGParser> tree)
{
    tree_ = std::move(tree);
    viewBox_ = tree_->viewBox();
    proposedSize_ = tree_->proposedViewSize();
}

QString PTSVG::identifier() const
{
    return tree_ ? tree_->identifier() : QString();
}

bool PTSVG::isFont() const
{
    return tree_ && tree_->isFont();
}

const std::vector<std::shared_ptr<PTSVGPath>>& PTSVG::glyphs() const
{
    // A static empty list keeps the returned reference valid when there is no tree.
    static const std::vector<std::shared_ptr<PTSVGPath>> none;
    return tree_ ? tree_->glyphs() : none;
}

std::vector<std::shared_ptr<PTSVGParser>> PTSVG::subSVGs(bool recursive) const
{
    return tree_ ? tree_->subSVGs(recursive) : std::vector<std::shared_ptr<PTSVGParser>>();
}

QStringList PTSVG::writableTypesForPasteboard()
{
    return {PDFPasteboardType};
}

QByteArray PTSVG::pasteboardPropertyListForType(const QString& type)
{
    // Only the PDF type gives data; any other gives an empty array.
    return type == PDFPasteboardType ? PDFData() : QByteArray();
}

std::shared_ptr<pt::Layer> PTSVG::layer()
{
    // The held layer is returned as is; only a document with a tree and no layer builds one.
    if (layer_ || !tree_)
        return layer_;
    PTSVGLayerTree builder;
    builder.setViewBox(viewBox_);
    builder.setFillColor(fillColor_);
    builder.setStrokeColor(strokeColor_);
    builder.setStrokeWidth(strokeWidth_);
    builder.setLineCapStyle(lineCapStyle_);
    builder.setLineJoinStyle(lineJoinStyle_);
    builder.setReplacementColors(replacementColors_);
    return layerWithTree(builder);
}

std::shared_ptr<pt::Layer> PTSVG::layerWithTree(PTSVGLayerTree& builder)
{
    // A document made from a layer has no tree to build from: its layer is all it has.
    if (!tree_)
        return layer_;
    // The old layer goes before the build, which runs inside one transaction.
    layer_.reset();
    PTSVGCATransactionBegin();
    layer_ = builder.layerForNode(*tree_);
    PTSVGCATransactionEnd();
    return layer_;
}

void PTSVG::discardDOM()
{
    // Builds the layer before dropping the tree, so the document can still draw from its layer.
    layer();
    tree_.reset();
}

// Shape layers outside masks give their fill and stroke colours. Invalid and fully transparent
// colours are dropped and duplicates are merged by RGBA, so the order of the result is not
// defined.
std::vector<QColor> PTSVG::visibleColors()
{
    const auto root = layer();
    if (!root)
        return {};
    QSet<QRgb> colors;
    PTSVGLayer::recursivelyWalkLayer(*root, [&](pt::Layer& layer, bool isMask) {
        const auto* shape = dynamic_cast<const PTSVGShapeLayer*>(&layer);
        if (isMask || !shape)
            return;
        for (const QColor& color : {shape->fillColor(), shape->strokeColor()}) {
            if (color.isValid() && color.alpha() != 0)
                colors.insert(color.rgba());
        }
    });
    std::vector<QColor> answer;
    for (QRgb rgba : colors)
        answer.push_back(QColor::fromRgba(rgba));
    return answer;
}

void PTSVG::setFillColor(const QColor& color)
{
    fillColor_ = color;
    dropLayerTree();
}

void PTSVG::setStrokeColor(const QColor& color)
{
    strokeColor_ = color;
    dropLayerTree();
}

void PTSVG::setStrokeWidth(double width)
{
    strokeWidth_ = width;
    dropLayerTree();
}

void PTSVG::setLineCapStyle(qint64 style)
{
    lineCapStyle_ = style;
    dropLayerTree();
}

void PTSVG::setLineJoinStyle(qint64 style)
{
    lineJoinStyle_ = style;
    dropLayerTree();
}

void PTSVG::replaceColor(const QColor& from, const QColor& to)
{
    // Both colours pass through PTSVGColor::computeColorSpace(), and the key is the converted
    // source's RGBA; removeReplacementColor() converts its argument the same way.
    replacementColors_.insert(PTSVGColor::computeColorSpace(from).rgba(), PTSVGColor::computeColorSpace(to));
    dropLayerTree();
}

void PTSVG::setReplacementColors(const QHash<QRgb, QColor>& colors)
{
    // Each entry goes through replaceColor() so that it gets the same conversion.
    replacementColors_.clear();
    for (auto it = colors.begin(); it != colors.end(); ++it)
        replaceColor(QColor::fromRgba(it.key()), it.value());
}

void PTSVG::removeReplacementColor(const QColor& color)
{
    replacementColors_.remove(PTSVGColor::computeColorSpace(color).rgba());
}

void PTSVG::removeAllReplacementColors()
{
    replacementColors_.clear();
}

void PTSVG::prepForDrawingInView(QWidget* view)
{
    // A null view removes the helper, so applyBackingScale() stops changing layers.
    if (!view) {
        backingScaleHelper_ = nullptr;
        return;
    }
    layer();
    QPointer<QWidget> guarded(view);
    // QPointer makes the helper return 0 once the view is gone, and applyBackingScale() raises
    // that to 1.
    backingScaleHelper_ = [guarded]() -> double { return guarded ? guarded->devicePixelRatioF() : 0.0; };
}

void PTSVG::applyBackingScale()
{
    if (!backingScaleHelper_ || !layer_)
        return;
    // Scales below 1 count as 1, and the walk runs only when the scale changes. A view at 2 sets 2
    // on the first draw, and later draws at 2 skip the walk.
    const double scale = std::max(1.0, backingScaleHelper_());
    if (scale == lastProposedBackingScale_)
        return;
    lastProposedBackingScale_ = scale;
    PTSVGLayer::recursivelyWalkLayer(*layer_, [scale](pt::Layer& layer, bool) {
        if (auto* state = dynamic_cast<PTSVGLayerState*>(&layer); state && state->requiresBackingScaleHelp())
            state->setBackingScaleFactor(scale);
    });
}

// Fits the proposed size into rect keeping its shape, centred on whole pixels. Proposed 100×50 in
// a 300×300 rect: scale min(3, 6) = 3, drawn 300×150 at (0, 75). A non-positive or NaN size in
// either gives valid false.
QRectF PTSVG::computeRectDrawingInRect(const QRectF& rect, bool* valid) const
{
    const QSizeF& p = proposedSize_;
    const QRectF& v = viewBox_;
    *valid = false;
    if (!(p.width() > 0) || !(p.height() > 0) || !(v.width() > 0) || !(v.height() > 0))
        return {};
    const double clipScale = std::min(rect.width() / p.width(), rect.height() / p.height());
    const QSizeF drawn = p * clipScale;
    if (!(drawn.width() > 0) || !(drawn.height() > 0))
        return {};
    const QPointF origin(std::round(rect.x() + (rect.width() - drawn.width()) * 0.5),
                         std::round(rect.y() + (rect.height() - drawn.height()) * 0.5));
    *valid = true;
    return QRectF(origin, drawn);
}

bool PTSVG::drawInRect(cairo_t* cr, const QRectF& rect, pt::Error* error)
{
    std::lock_guard guard(lock_);
    // Save and restore keep the clip and transforms of the draw out of the caller's context.
    cairo_save(cr);
    const bool drawn = drawLocked(cr, rect, error);
    cairo_restore(cr);
    return drawn;
}

bool PTSVG::drawLocked(cairo_t* cr, const QRectF& rect, pt::Error* error)
{
    bool valid = false;
    const QRectF drawnRect = computeRectDrawingInRect(rect, &valid);
    if (!valid) {
        setError(error, PTSVGError::DrawFailed);
        return false;
    }
    clipScale_ = std::min(rect.width() / proposedSize_.width(), rect.height() / proposedSize_.height());
    // scale_ maps view box units to output: with clipScale_ 3, proposed size 100×50 and view box
    // 200×100 it is min(1.5, 1.5) = 1.5.
    scale_ = std::min(clipScale_ * proposedSize_.width() / viewBox_.width(),
                      clipScale_ * proposedSize_.height() / viewBox_.height());
    bool drawn = false;
    // A std::exception thrown while drawing is caught, so the transaction is still ended.
    PTSVGCATransactionBegin();
    try {
        const auto root = layer();
        if (root) {
            if (clipToViewport_) {
                cairo_rectangle(cr, drawnRect.x(), drawnRect.y(), drawnRect.width(), drawnRect.height());
                cairo_clip(cr);
            }
            // The view box fits the drawn rectangle as the root's preserveAspectRatio says (centred by default);
            // whole-pixel offsets keep edges crisp.
            const PTSVGAspectRatio ratio = tree_ ? tree_->aspectRatio() : PTSVGAspectRatio();
            const QTransform fit = ratio.transform(viewBox_, QRectF(QPointF(), drawnRect.size()));
            cairo_translate(cr, drawnRect.x() + std::round(fit.dx()), drawnRect.y() + std::round(fit.dy()));
            cairo_scale(cr, fit.m11(), fit.m22());
            applyBackingScale();
            renderRoot(*root, cr, drawnRect);
            // Success is the cairo context's status after rendering; a missing root counts as
            // failure.
            drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        }
    } catch (const std::exception& exception) {
        qCWarning(lcSvg) << "drawing failed:" << exception.what();
    }
    PTSVGCATransactionEnd();
    if (!drawn)
        setError(error, PTSVGError::DrawFailed);
    return drawn;
}

double PTSVG::computeBackingScale(double scale)
{
    std::lock_guard lock(lock_);
    // A non-positive, NaN or infinite scale clears the fixed backing scale. With scale_ 1.5 and a
    // fixed scale of 2, it returns 3.
    fixedBackingScale_ = scale > 0 && std::isfinite(scale) ? scale : 0;
    return scale_ * directBackingScale();
}

double PTSVG::directBackingScale() const
{
    // Unless fixed, the backing scale the layers draw at (1 without a helper), so masks get the destination's
    // pixels.
    return fixedBackingScale_ > 0 ? fixedBackingScale_ : std::max(1.0, lastProposedBackingScale_);
}

void PTSVG::renderRoot(pt::Layer& root, cairo_t* cr, const QRectF& drawnRect)
{
    // Engine 1 lets the layers render themselves; engine 0 uses one direct renderer, made on first
    // use and reused after that.
    if (renderingEngine_ == 1) {
        // A flattening transform on the root draws nothing, which is not a failure.
        if (root.geometryTransform().isInvertible()) {
            pt::applyTransform(cr, root.geometryTransform());
            root.renderInContext(cr);
        }
    } else if (renderingEngine_ == 0) {
        if (!directRenderer_)
            directRenderer_ = std::make_unique<PTSVGDirectRenderer>();
        directRenderer_->setScale(scale_);
        directRenderer_->setBackingScale(directBackingScale());
        directRenderer_->setViewPort(drawnRect);
        directRenderer_->renderLayer(&root, cr);
    }
}

QImage PTSVG::imageWithSize(QSize size, bool flipped, pt::Error* error)
{
    // A surface that cannot be made sets DrawFailed and returns an empty image.
    pt::ImageSurface surface(size);
    if (surface.isNull()) {
        setError(error, PTSVGError::DrawFailed);
        return {};
    }
    cairo_t* cr = cairo_create(surface.surface());
    // Flipping moves the origin to the bottom edge and mirrors y.
    if (flipped) {
        cairo_translate(cr, 0, size.height());
        cairo_scale(cr, 1, -1);
    }
    drawAtPoint(cr, QPointF(), QSizeF(size), error);
    cairo_destroy(cr);
    return surface.image();
}

QByteArray PTSVG::PDFData(pt::Error* error)
{
    // The page is the size of the view box, starting at the origin.
    return PDFDataWithRect(QRectF(QPointF(), viewBox_.size()), error);
}

QByteArray PTSVG::PDFDataWithRect(const QRectF& rect, pt::Error* error)
{
    return vectorData(VectorFormat::PDF, rect, error);
}

QByteArray PTSVG::EPSDataWithRect(const QRectF& rect, pt::Error* error)
{
    return vectorData(VectorFormat::EPS, rect, error);
}

// The draw's error reaches error, but the data is returned even when drawing failed.
QByteArray PTSVG::vectorData(VectorFormat format, const QRectF& rect, pt::Error* error)
{
    QByteArray data;
    cairo_surface_t* surface = nullptr;
    if (format == VectorFormat::PDF) {
        // The page takes the rectangle's size, and cairo writes its output into data through
        // appendToByteArray.
        surface = cairo_pdf_surface_create_for_stream(appendToByteArray, &data, rect.width(), rect.height());
    } else {
        surface = cairo_ps_surface_create_for_stream(appendToByteArray, &data, rect.width(), rect.height());
        cairo_ps_surface_set_eps(surface, 1);
    }
    cairo_t* cr = cairo_create(surface);
    // The rectangle's origin is the page's.
    cairo_translate(cr, -rect.x(), -rect.y());
    {
        // The lock spans the mask conversion, the draw and its undoing, so other draws on this
        // document wait until the masks are back.
        std::lock_guard guard(lock_);
        beginVectorDraw();
        drawInRect(cr, rect, error);
        endVectorDraw();
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    if (format == VectorFormat::EPS)
        data = pt::epsWithPageBoundingBox(data, rect.size());
    return data;
}

void PTSVG::beginVectorDraw()
{
    const auto root = layer();
    if (!root)
        return;
    // Mask containers become clips; a painted stroke keeps its stroke as a mask, which vector output can carry.
    PTSVGLayer::recursivelyWalkLayer(*root, [](pt::Layer& layer, bool) {
        auto* state = dynamic_cast<PTSVGLayerState*>(&layer);
        if (state && isMaskContainer(layer.mask().get()))
            state->setConvertMasksToPaths(true);
    });
}

void PTSVG::endVectorDraw()
{
    if (!layer_)
        return;
    // Clears the flag on every layer state, not only on those that beginVectorDraw() set.
    PTSVGLayer::recursivelyWalkLayer(*layer_, [](pt::Layer& layer, bool) {
        if (auto* state = dynamic_cast<PTSVGLayerState*>(&layer))
            state->setConvertMasksToPaths(false);
    });
}

QString PTSVG::SVGStringWithOptions(std::uint32_t options)
{
    return PTSVGExporter(*this, viewBox_.size(), options).SVGString();
}

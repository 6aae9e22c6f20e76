// Building layer trees from parsed documents: geometry, transforms, paint, overrides, masks.
#include "SvgTestTrees.h"
#include "svg/render/PTSVGGradientLayer.h"
#include "svg/render/PTSVGGroupLayer.h"
#include "svg/render/PTSVGLayerTree.h"
#include "svg/render/PTSVGShapeLayer.h"
#include "svg/render/PTSVGStrokeLayer.h"

#include <QLoggingCategory>

#include <cairo.h>

#include <gtest/gtest.h>

namespace {

// The layer of the node with that id, built alone.
std::shared_ptr<pt::Layer> build(PTSVGLayerTree& tree, const PTSVGGroup& root, const QString& id)
{
    // A missing id fails the test with the id in the message, and the function returns nullptr
    // instead of dereferencing an empty result.
    auto node = svgtest::find(root, id);
    EXPECT_TRUE(node) << id.toStdString();
    return node ? tree.layerForNode(*node) : nullptr;
}

std::shared_ptr<PTSVGShapeLayer> shape(PTSVGLayerTree& tree, const PTSVGGroup& root, const QString& id)
{
    // The cast yields nullptr when the node's layer is not a shape layer itself, such as a group
    // wrapping the shape for a transform.
    return std::dynamic_pointer_cast<PTSVGShapeLayer>(build(tree, root, id));
}

QPointF firstPoint(const pt::LayerPath& path)
{
    // Cairo can only give the path back from a context, so the path is appended to a throwaway 1×1
    // surface that is never painted.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    path.appendToContext(cr);
    cairo_path_t* cairoPath = cairo_copy_path(cr);
    // In a copied cairo path, data[0] is the header of the opening MOVE_TO and data[1] holds its
    // point, so this reads the path's first point.
    const QPointF point(cairoPath->data[1].point.x, cairoPath->data[1].point.y);
    // The copied path, the context and the surface are released in reverse order of creation.
    cairo_path_destroy(cairoPath);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return point;
}

} // namespace

TEST(SvgLayerTree, PathLayersSitAtTheIntegralBoxOfTheirPath)
{
    auto root = svgtest::parseBody(QStringLiteral(R"svg(<path id="p" d="M10.5 20.25 L30 20.25 L30 40 L10.5 40 Z"/>
        <path id="empty" d=""/>)svg"));
    PTSVGLayerTree tree;
    auto layer = shape(tree, *root, QStringLiteral("p"));
    ASSERT_TRUE(layer);
    // The path spans 10.5…30 by 20.25…40. Its box is widened outward to whole units, giving origin
    // (10, 20) and size 20×20.
    EXPECT_EQ(layer->frame(), QRectF(10, 20, 20, 20));
    EXPECT_EQ(layer->originalPathOrigin(), QPointF(10, 20));
    // The path is shifted by the frame origin, so M10.5 20.25 becomes (0.5, 0.25) in the layer's
    // own space.
    EXPECT_EQ(firstPoint(*layer->path()), QPointF(0.5, 0.25));
}

TEST(SvgLayerTree, TransformsWrapOutermostFirstWithTheOwnOffsetInnermost)
{
    auto root = svgtest::parseBody(QStringLiteral(R"svg(<defs><rect id="r" width="4" height="4"/></defs>
        <use id="u" href="#r" x="3" transform="translate(5,0) scale(2)"/>)svg"));
    PTSVGLayerTree tree;
    auto outer = build(tree, *root, QStringLiteral("u"));
    ASSERT_TRUE(outer);
    std::vector<QTransform> chain;
    const pt::Layer* layer = outer.get();
    // The loop follows only the first sublayer at each level until it reaches the shape, recording
    // non-identity transforms from the outside in.
    while (layer && !dynamic_cast<const PTSVGShapeLayer*>(layer)) {
        if (!layer->transform().isIdentity())
            chain.push_back(layer->transform());
        // A layer with no sublayers ends the walk with nullptr, which the last check reports as a
        // missing shape.
        layer = layer->sublayers().empty() ? nullptr : layer->sublayers().front().get();
    }
    // The element's transform comes outermost, split into translate(5,0) and then scale(2). The
    // use element's x="3" comes innermost as its own translate.
    EXPECT_EQ(chain, (std::vector<QTransform>{QTransform::fromTranslate(5, 0), QTransform::fromScale(2, 2),
                                              QTransform::fromTranslate(3, 0)}));
    EXPECT_TRUE(layer) << "the shape sits inside the wrappers";
}

TEST(SvgLayerTree, FillsFallBackToBlackAndFollowOverrides)
{
    auto root = svgtest::parseBody(QStringLiteral(R"svg(
        <linearGradient id="g"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></linearGradient>
        <rect id="plain" width="10" height="10"/>
        <rect id="faded" width="10" height="10" fill-opacity="0.5"/>
        <rect id="none" width="10" height="10" fill="none"/>
        <rect id="gradient" width="10" height="10" fill="url(#g)"/>)svg"));
    PTSVGLayerTree tree;
    // With no fill attribute, the fill is opaque black.
    EXPECT_EQ(shape(tree, *root, QStringLiteral("plain"))->fillColor(), QColor(Qt::black));
    // The tolerance allows for 8-bit alpha: 0.5 × 255 rounds to 127 or 128, which is about 0.498
    // or 0.502.
    EXPECT_NEAR(shape(tree, *root, QStringLiteral("faded"))->fillColor().alphaF(), 0.5, 0.01);
    EXPECT_NE(shape(tree, *root, QStringLiteral("gradient"))->gradientFillLayer(), nullptr);

    // The override only affects layers built after it, so the gradient rect is built again below.
    tree.setFillColor(Qt::red);
    auto gradient = shape(tree, *root, QStringLiteral("gradient"));
    EXPECT_EQ(gradient->fillColor(), QColor(Qt::red));
    // An override colour replaces a gradient fill entirely, leaving no gradient layer and no
    // sublayers behind.
    EXPECT_EQ(gradient->gradientFillLayer(), nullptr);
    EXPECT_TRUE(gradient->sublayers().empty());
    // fill="none" stays transparent even while a fill override is set.
    EXPECT_EQ(shape(tree, *root, QStringLiteral("none"))->fillColor().alpha(), 0);
}

TEST(SvgLayerTree, StrokesTakeWidthsCapsDashesAndOverrides)
{
    auto root = svgtest::parseBody(QStringLiteral(R"svg(
        <linearGradient id="g"><stop offset="0" stop-color="red"/><stop offset="1" stop-color="blue"/></linearGradient>
        <path id="unstroked" d="M0 0 L10 10"/>
        <path id="default" d="M0 0 L10 10" stroke="red" stroke-linecap="round" stroke-dasharray="4 2"/>
        <path id="zero" d="M0 0 L10 10" stroke="red" stroke-width="0"/>
        <path id="painted" d="M0 0 L10 10" stroke="url(#g)" stroke-width="3"/>)svg"));
    PTSVGLayerTree tree;
    auto stroked = shape(tree, *root, QStringLiteral("default"));
    ASSERT_TRUE(stroked->strokeLayer());
    // With no stroke-width given, the width is 1.
    EXPECT_EQ(stroked->strokeLayer()->lineWidth(), 1.0);
    EXPECT_EQ(stroked->strokeLayer()->lineCap(), pt::ShapeLayer::LineCap::Round);
    EXPECT_EQ(stroked->strokeLayer()->lineDashPattern(), (std::vector<double>{4, 2}));
    // A stroke colour with a zero width produces no stroke layer.
    EXPECT_EQ(shape(tree, *root, QStringLiteral("zero"))->strokeLayer(), nullptr) << "a zero width draws no stroke";
    auto painted = shape(tree, *root, QStringLiteral("painted"));
    ASSERT_TRUE(painted->gradientStrokeLayer());
    // The gradient is masked by the stroke layer itself, so the gradient shows only where the
    // stroke outline paints.
    EXPECT_EQ(painted->gradientStrokeLayer()->mask().get(), painted->strokeLayer());

    tree.setStrokeColor(Qt::blue);
    tree.setStrokeWidth(0);
    // An override stroke colour does not add a stroke to a path that had none.
    EXPECT_EQ(shape(tree, *root, QStringLiteral("unstroked"))->strokeLayer(), nullptr);
    painted = shape(tree, *root, QStringLiteral("painted"));
    EXPECT_EQ(painted->gradientStrokeLayer(), nullptr);
    ASSERT_TRUE(painted->strokeLayer());
    EXPECT_EQ(painted->strokeLayer()->strokeColor(), QColor(Qt::blue));
    // The override width of 0 is ignored, so the element's own width of 3 is kept. The gradient is
    // replaced by the flat override colour.
    EXPECT_EQ(painted->strokeLayer()->lineWidth(), 3.0) << "an override width of 0 does not apply";
}

TEST(SvgLayerTree, ReplacementColoursRecolourPathsButNotMasks)
{
    auto root = svgtest::parseBody(QStringLiteral(R"svg(
        <mask id="m"><rect width="10" height="10" fill="#FF0000"/></mask>
        <rect id="red" width="10" height="10" fill="#FF0000"/>
        <rect id="blue" width="10" height="10" fill="#0000FF"/>
        <rect id="masked" width="10" height="10" fill="#0000FF" mask="url(#m)"/>)svg"));
    PTSVGLayerTree tree;
    // Replacements are keyed by the exact RGBA of the source colour. Only #FF0000 maps to green,
    // so blue fills pass unchanged.
    tree.setReplacementColors({{QColor(255, 0, 0).rgba(), QColor(0, 255, 0)}});
    EXPECT_EQ(shape(tree, *root, QStringLiteral("red"))->fillColor(), QColor(0, 255, 0));
    EXPECT_EQ(shape(tree, *root, QStringLiteral("blue"))->fillColor(), QColor(0, 0, 255));
    auto masked = shape(tree, *root, QStringLiteral("masked"));
    ASSERT_TRUE(masked->mask());
    QColor maskFill;
    // The walk keeps the fill of the last shape it meets inside the mask's first sublayer.
    PTSVGLayer::recursivelyWalkLayer(*masked->mask()->sublayers().front(), [&](pt::Layer& layer, bool) {
        if (auto* maskShape = dynamic_cast<PTSVGShapeLayer*>(&layer))
            maskFill = maskShape->fillColor();
    });
    // Mask contents are not recoloured, because their colour sets the mask's luminance.
    EXPECT_EQ(maskFill, QColor(255, 0, 0)) << "a mask's luminance is its own colour's";
}

TEST(SvgLayerTree, ClipPathAndMaskShareOneContainerClipFirst)
{
    auto root = svgtest::parseBody(QStringLiteral(R"svg(
        <clipPath id="c"><rect width="5" height="5" fill="red" stroke="blue"/></clipPath>
        <mask id="m"><rect width="10" height="10" fill="white"/></mask>
        <rect id="both" x="2" y="2" width="10" height="10" clip-path="url(#c)" mask="url(#m)"/>)svg"));
    PTSVGLayerTree tree;
    auto layer = shape(tree, *root, QStringLiteral("both"));
    // When both a clip and a mask apply, the layer's single mask is a container group holding
    // both.
    auto container = std::dynamic_pointer_cast<PTSVGGroupLayer>(layer->mask());
    ASSERT_TRUE(container);
    EXPECT_EQ(container->maskRole(), PTSVGGroupLayer::MaskRole::Container);
    // The clip outline is at index 0 and the luminance mask at index 1.
    ASSERT_EQ(container->sublayers().size(), 2u);
    auto luminance = std::dynamic_pointer_cast<PTSVGGroupLayer>(container->sublayers()[1]);
    ASSERT_TRUE(luminance);
    EXPECT_EQ(luminance->maskRole(), PTSVGGroupLayer::MaskRole::Luminance);
    // Clip outlines are white fills without strokes, placed in the masked layer's coordinates.
    bool sawStroke = false;
    QColor clipFill;
    // The result uses |= so a stroke seen anywhere in the clip subtree keeps the flag set.
    PTSVGLayer::recursivelyWalkLayer(*container->sublayers()[0], [&](pt::Layer& sub, bool) {
        sawStroke |= dynamic_cast<PTSVGStrokeLayer*>(&sub) != nullptr;
        if (auto* clipShape = dynamic_cast<PTSVGShapeLayer*>(&sub))
            clipFill = clipShape->fillColor();
    });
    EXPECT_FALSE(sawStroke);
    EXPECT_EQ(clipFill, QColor(Qt::white));
    // The masked rect sits at (2, 2), so the clip outline is moved by (-2, -2) into the rect's
    // local coordinates.
    EXPECT_EQ(container->sublayers()[0]->transform(), QTransform::fromTranslate(-2, -2));
}

TEST(SvgLayerTree, ReferencesBackIntoThemselvesEnd)
{
    auto root = svgtest::parseBody(QStringLiteral(R"svg(
        <mask id="m"><rect width="10" height="10" fill="white" mask="url(#m)"/></mask>
        <pattern id="p" width="5" height="5" patternUnits="userSpaceOnUse"><rect width="5" height="5" fill="url(#p)"/></pattern>
        <rect id="masked" width="10" height="10" mask="url(#m)"/>
        <rect id="patterned" width="10" height="10" fill="url(#p)"/>)svg"));
    PTSVGLayerTree tree;
    // Building must return a layer when the mask refers to itself, and likewise when the pattern's
    // content fills with the pattern itself.
    EXPECT_TRUE(build(tree, *root, QStringLiteral("masked")));
    EXPECT_TRUE(build(tree, *root, QStringLiteral("patterned")));
}

namespace {

// Collects what the SVG log category writes while it lives, with that category switched on whatever the
// environment's logging rules say.
class SvgLogCapture {
public:
    // Both callbacks are captureless lambdas converted to plain function pointers. That is why the
    // captured lines and the previous filter live in function-local statics rather than members.
    SvgLogCapture()
    {
        // The captured lines are shared across instances, so each capture starts by emptying them.
        lines().clear();
        // The new filter first runs whatever filter was installed before, then forces info output
        // on for "pictern.svg". The environment's logging rules therefore cannot hide the lines
        // under test.
        previousFilter() = QLoggingCategory::installFilter([](QLoggingCategory* category) {
            if (previousFilter())
                previousFilter()(category);
            if (qstrcmp(category->categoryName(), "pictern.svg") == 0)
                category->setEnabled(QtInfoMsg, true);
        });
        previousHandler_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context,
                                                     const QString& message) {
            // Only info messages of that category are kept. All other messages are neither
            // recorded nor passed to the previous handler while the capture lives.
            if (type == QtInfoMsg && qstrcmp(context.category, "pictern.svg") == 0)
                lines() << message;
        });
    }
    ~SvgLogCapture()
    {
        // The destructor restores the handler and the filter, undoing the constructor in reverse
        // order.
        qInstallMessageHandler(previousHandler_);
        QLoggingCategory::installFilter(previousFilter());
    }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static QLoggingCategory::CategoryFilter& previousFilter()
    {
        // This holds the filter that was active before the constructor ran. It is reached both
        // from the filter lambda and from the destructor.
        static QLoggingCategory::CategoryFilter filter = nullptr;
        return filter;
    }
    QtMessageHandler previousHandler_ = nullptr;
};

QString address(const pt::Layer& layer)
{
    // The address is written in hex without a prefix, so the expected lines add "0x" themselves.
    return QString::number(reinterpret_cast<quintptr>(&layer), 16);
}

} // namespace

// Each sublayer one tab deeper than its superlayer, whatever its index; frames are in the superlayer's space.
TEST(SvgLayerTree, LogWritesTheTreeOneTabDeeperPerLevel)
{
    auto root = std::make_shared<PTSVGGroupLayer>();
    root->setFrame(QRectF(0, 0, 64, 32));
    auto moved = std::make_shared<PTSVGGroupLayer>();
    moved->setFrame(QRectF(4, 2, 20, 10));
    // This transform scales by 2 in x and 3 in y, then translates by (10, -4).
    moved->setTransform(QTransform(2, 0, 0, 3, 10, -4));
    auto leaf = std::make_shared<PTSVGShapeLayer>();
    leaf->setFrame(QRectF(1, 1, 5, 5));
    auto sibling = std::make_shared<PTSVGGroupLayer>();
    sibling->setFrame(QRectF(8, 0, 8, 8));
    moved->addSublayer(leaf);
    root->addSublayer(moved);
    root->addSublayer(sibling);

    SvgLogCapture capture;
    // The second argument sets the indentation of the root, which is why the root's line starts
    // with one tab.
    PTSVGLayerTree::log(*root, 1);

    // The moved layer's frame (4, 2, 20, 10) is scaled about its centre (14, 7), giving 40×30 at
    // (-6, -8). The translate (10, -4) then moves it to (4, -12). Identity transforms print as
    // scale(1). Layers are written depth-first, so the sibling follows the leaf.
    EXPECT_EQ(SvgLogCapture::lines().join('\n').toStdString(),
              (QStringList{
                  "\t<PTSVGGroupLayer: 0x" + address(*root) + ">: {{0, 0}, {64, 32}}, Transforms: scale(1)",
                  "\t\t<PTSVGGroupLayer: 0x" + address(*moved)
                      + ">: {{4, -12}, {40, 30}}, Transforms: translate(10, -4) scale(2, 3)",
                  "\t\t\t<PTSVGShapeLayer: 0x" + address(*leaf) + ">: {{1, 1}, {5, 5}}, Transforms: scale(1)",
                  "\t\t<PTSVGGroupLayer: 0x" + address(*sibling) + ">: {{8, 0}, {8, 8}}, Transforms: scale(1)",
              })
                  .join('\n')
                  .toStdString());
}

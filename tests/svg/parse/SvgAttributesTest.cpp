// Presentation attributes and the basic shapes as the parser applies them to nodes.
#include "SvgTestTrees.h"

#include "svg/model/PTSVGLinearGradient.h"
#include "svg/model/PTSVGPath.h"
#include "svg/model/PTSVGRadialGradient.h"

#include <QImage>

#include <cairo.h>

#include <gtest/gtest.h>

using svgtest::find;
using svgtest::findAs;
using svgtest::hex;
using svgtest::parse;
using svgtest::parseBody;

namespace {

// Looks a node up by id and returns its geometry when it is a PTSVGPath. A missing or differently
// typed node records a non-fatal failure naming the id and yields an empty PTSVGBezierPath, so the
// caller's later checks fail instead of dereferencing null.
PTSVGBezierPath pathOf(const PTSVGGroup& root, const char* id)
{
    const auto path = findAs<PTSVGPath>(root, QString::fromLatin1(id));
    EXPECT_TRUE(path) << id;
    return path ? path->path() : PTSVGBezierPath();
}

} // namespace

// Covers which source of a value wins: a rule from a style element beats the presentation
// attribute, an inline style attribute beats both, and an empty attribute value leaves the
// property unset.
TEST(SvgAttributes, ValuesFromStylesWinOverAttributes)
{
    const auto root = parseBody(QStringLiteral(R"svg(
        <style>.red { fill: #ff0000 }</style>
        <path id="a" class="red" fill="#0000ff" d="M0 0h1"/>
        <path id="b" class="red" fill="#0000ff" style="fill:#00ff00" d="M0 0h1"/>
        <path id="c" DISPLAY="none" display="NONE" d="M0 0h1"/>
        <path id="d" visibility="hidden" d="M0 0h1"/>
        <path id="e" fill="" d="M0 0h1"/>
    )svg"));
    ASSERT_TRUE(root);
    // The class rule gives red, although the element's own fill attribute says blue.
    EXPECT_EQ(hex(find(*root, QStringLiteral("a"))->fillColor()), "#ff0000ff");
    // An inline style is also given here, and its green beats both the class rule and the
    // attribute.
    EXPECT_EQ(hex(find(*root, QStringLiteral("b"))->fillColor()), "#00ff00ff");
    // Display is written in two letter cases on one element, and the element must still be left
    // out of rendering.
    EXPECT_FALSE(find(*root, QStringLiteral("c"))->shouldRender());
    // Hidden visibility, unlike display none, keeps the node among those that render.
    EXPECT_TRUE(find(*root, QStringLiteral("d"))->shouldRender());
    // An empty fill value sets no colour at all, not some default one.
    EXPECT_FALSE(find(*root, QStringLiteral("e"))->fillColor());
}

// Checks that fill opacity is folded into the alpha byte of the fill colour, whether the colour,
// the opacity or both come from an ancestor group.
TEST(SvgAttributes, FillOpacityGoesIntoTheFillColour)
{
    const auto root = parseBody(QStringLiteral(R"svg(
        <g fill="#ff0000"><path id="inheritedColour" fill-opacity="0.5" d="M0 0h1"/></g>
        <g fill-opacity="0.25"><path id="inheritedOpacity" fill="#0000ff" d="M0 0h1"/><path id="noColour" d="M0 0h1"/></g>
        <path id="none" fill="none" fill-opacity="0.5" d="M0 0h1"/>
        <path id="percent" fill="#00ff00" fill-opacity="50%" d="M0 0h1"/>
    )svg"));
    ASSERT_TRUE(root);
    // The colour is inherited from the group and the opacity 0.5 comes from the path: 0.5 × 255 =
    // 127.5, which comes out as alpha 0x80.
    EXPECT_EQ(hex(find(*root, QStringLiteral("inheritedColour"))->fillColor()), "#ff000080");
    // The opacity 0.25 comes from the group and the colour from the path: 0.25 × 255 = 63.75,
    // giving alpha 0x40.
    EXPECT_EQ(hex(find(*root, QStringLiteral("inheritedOpacity"))->fillColor()), "#0000ff40");
    // With no colour anywhere there is nothing to fold the opacity into, yet the inherited opacity
    // is still kept on the node.
    EXPECT_FALSE(find(*root, QStringLiteral("noColour"))->fillColor());
    EXPECT_DOUBLE_EQ(find(*root, QStringLiteral("noColour"))->fillOpacity()->value(), 0.25);
    // Fill none yields transparent black, whatever the fill opacity says.
    EXPECT_EQ(hex(find(*root, QStringLiteral("none"))->fillColor()), "#00000000");
    // A percentage opacity is read as a fraction, so 50% gives the same 0x80 as 0.5.
    EXPECT_EQ(hex(find(*root, QStringLiteral("percent"))->fillColor()), "#00ff0080");
}

// Stroke properties, plus the blend mode and transform list given on the same elements.
TEST(SvgAttributes, StrokeValues)
{
    const auto root = parseBody(QStringLiteral(R"svg(
        <path id="dash" stroke-dasharray="5,3 2" stroke-dashoffset="1.5" stroke-linejoin="bevel" stroke-width="0" d="M0 0h1"/>
        <path id="negative" stroke-dasharray="5 -1" d="M0 0h1"/>
        <path id="zeros" stroke-dasharray="0 0" d="M0 0h1"/>
        <path id="none" stroke-dasharray="none" stroke-opacity="0" d="M0 0h1"/>
        <path id="blend" mix-blend-mode="Multiply" transform="translate(1) rotate(5)" d="M0 0h1"/>
    )svg"));
    ASSERT_TRUE(root);
    const auto dash = find(*root, QStringLiteral("dash"));
    // An odd-length dash list is repeated once to make it even. "5,3 2", with mixed comma and
    // space separators, becomes 5,3,2,5,3,2.
    EXPECT_EQ(dash->strokeDashArray(), (std::vector<double>{5, 3, 2, 5, 3, 2}));
    EXPECT_DOUBLE_EQ(dash->strokeDashOffset()->value(), 1.5);
    // bevel is stored as the value 3.
    EXPECT_EQ(dash->lineJoinStyle(), 3);
    // An explicit zero width is kept as given (no stroke), unlike a width given nowhere.
    EXPECT_DOUBLE_EQ(dash->strokeWidth()->value(), 0);
    EXPECT_FALSE(dash->strokeWidth()->inherit());
    // One negative entry discards the whole dash list, which leaves a solid stroke.
    EXPECT_TRUE(find(*root, QStringLiteral("negative"))->strokeDashArray().empty());
    // A list whose entries are all zero is dropped the same way.
    EXPECT_TRUE(find(*root, QStringLiteral("zeros"))->strokeDashArray().empty());
    EXPECT_TRUE(find(*root, QStringLiteral("none"))->strokeDashArray().empty());
    // An explicit stroke opacity of zero is kept and not discarded.
    EXPECT_DOUBLE_EQ(find(*root, QStringLiteral("none"))->strokeOpacity()->value(), 0);
    const auto blend = find(*root, QStringLiteral("blend"));
    // The blend mode keyword is matched despite its capital letter and maps to 1.
    EXPECT_EQ(blend->blendMode(), 1);
    // Each transform function becomes its own entry, in the order written, so translate comes
    // before rotate.
    ASSERT_EQ(blend->transforms().size(), 2u);
    EXPECT_EQ(blend->transforms()[0].command(), PTSVGTransform::Translate);
}

// Each basic shape becomes a bezier path on its node. Percentages resolve against the 200 by 100
// view box.
TEST(SvgAttributes, BasicShapes)
{
    const auto root = parse(QStringLiteral(R"svg(<svg viewBox="0 0 200 100">
        <rect id="percent" x="10%" width="50%" height="10" y="50%"/>
        <rect id="rounded" width="20" height="10" rx="4"/>
        <rect id="ryOnly" width="20" height="10" ry="3"/>
        <rect id="empty" width="0" height="10"/>
        <line id="line" x1="0.004" y1="0" x2="10" y2="10.006"/>
        <polyline id="odd" points="0 0 10 10 20"/>
        <polyline id="open" points="0,0 10,10 20,0"/>
        <polygon id="closed" points="0,0 10,0 10,10 0,10"/>
        <circle id="circle" cx="5" cy="5" r="5"/>
        <ellipse id="ellipse" cx="10" cy="5" rx="10" ry="5"/>
        <circle id="noRadius" cx="5" cy="5"/>
    </svg>)svg"));
    ASSERT_TRUE(root);
    // Percentages resolve per axis: x is 10% of 200 = 20, y is 50% of 100 = 50, width is 50% of
    // 200 = 100, and the height is the literal 10.
    EXPECT_EQ(pathOf(*root, "percent").bounds(), QRectF(20, 50, 100, 10));
    const auto rect = find(*root, QStringLiteral("percent"));
    // The node reports no x or y even though both were given; the placement lives only in its
    // path.
    EXPECT_FALSE(rect->x());
    EXPECT_FALSE(rect->y());
    // Width stays a relative length, which computeValue resolves against the reference width: 50%
    // of 200 is 100.
    EXPECT_DOUBLE_EQ(rect->width()->computeValue(200), 100);
    // Corners of radius 4 by 4: the top edge starts 4 in.
    const auto rounded = pathOf(*root, "rounded");
    EXPECT_EQ(rounded.elements()[0].points[0], QPointF(4, 0));
    EXPECT_EQ(rounded.bounds(), QRectF(0, 0, 20, 10));
    // With only ry given, rx takes the same value, so the first point sits 3 in.
    EXPECT_EQ(pathOf(*root, "ryOnly").elements()[0].points[0], QPointF(3, 0));
    // A zero width makes the whole rectangle empty, not a degenerate line.
    EXPECT_TRUE(pathOf(*root, "empty").isEmpty());
    const auto line = pathOf(*root, "line");
    // A line is exactly a move followed by one line segment.
    ASSERT_EQ(line.elements().size(), 2u);
    EXPECT_EQ(line.elements()[0].points[0], QPointF(0, 0));
    // End points come out rounded to hundredths: 0.004 becomes 0 and 10.006 becomes 10.01.
    EXPECT_EQ(line.elements()[1].points[0], QPointF(10, 10.01));
    // An odd count of coordinates drops the whole point list, not just the unpaired value.
    EXPECT_TRUE(pathOf(*root, "odd").isEmpty());
    // A polyline stays open and ends on its last line segment, while a polygon ends with a close
    // element.
    EXPECT_EQ(pathOf(*root, "open").elements().back().type, PTSVGBezierPath::ElementType::LineTo);
    EXPECT_EQ(pathOf(*root, "closed").elements().back().type, PTSVGBezierPath::ElementType::Close);
    // Circles and ellipses are built from curves, so their bounds are compared within a tolerance.
    // Radius 5 gives width 10, and ry 5 gives height 10.
    EXPECT_NEAR(pathOf(*root, "circle").bounds().width(), 10, 1e-9);
    EXPECT_NEAR(pathOf(*root, "ellipse").bounds().height(), 10, 1e-9);
    // A circle without a radius produces no geometry.
    EXPECT_TRUE(pathOf(*root, "noRadius").isEmpty());
}

// Gradient stops, default and given geometry, units, and how xlink:href chains between gradients
// merge attributes and stops.
TEST(SvgGradients, StopsAndGeometry)
{
    const auto root = parseBody(QStringLiteral(R"svg(
        <defs>
          <linearGradient id="plain">
            <stop offset="50%" stop-color="red" stop-opacity="0.5"/>
            <stop offset="0.25" style="stop-color:blue"/>
            <stop offset="1.5" stop-color="red" style="stop-color:#0000ff;stop-opacity:0.25"/>
            <stop offset="-1"/>
          </linearGradient>
          <linearGradient id="user" x1="10" x2="200" gradientUnits="userSpaceOnUse" gradientTransform="rotate(45)"/>
          <linearGradient id="lengths" x1="10"/>
          <radialGradient id="radial" fx="0.25" fy="30"/>
          <radialGradient id="radialPercent" cx="10%" r="20" fx="25%"/>
          <linearGradient id="base" x1="0.1"><stop offset="0" stop-color="#00ff00"/><stop offset="1" stop-color="#ff0000"/></linearGradient>
          <linearGradient id="mid" xlink:href="#base" x2="0.5"/>
          <linearGradient id="top" xlink:href="#mid" y2="0.7"/>
          <linearGradient id="own" xlink:href="#base"><stop offset="0" stop-color="#123456"/></linearGradient>
        </defs>
        <linearGradient xlink:href="#outside"/>
        <linearGradient id="outside" x1="0.3"><stop offset="0" stop-color="#00ff00"/></linearGradient>
        <linearGradient xlink:href="#outside" x1="0.9"/>
        <rect id="r5" width="1" height="1" fill="url(#outside)"/>
        <rect id="r1" width="1" height="1" fill="url(#plain)" stroke="url(#user)"/>
        <rect id="r2" width="1" height="1" fill="url(#lengths)" stroke="url(#radial)"/>
        <rect id="r3" width="1" height="1" fill="url(#radialPercent)" stroke="url(#top)"/>
        <rect id="r4" width="1" height="1" fill="url(#own)"/>
    )svg"));
    ASSERT_TRUE(root);
    const auto plain = find(*root, QStringLiteral("r1"))->fillGradient();
    ASSERT_TRUE(plain);
    // All four stops survive, including the last one, which has neither a colour nor an offset in
    // range.
    ASSERT_EQ(plain->stops().size(), 4u);
    // 50% is read as the fraction 0.5, and stop-opacity 0.5 becomes alpha 0x80.
    EXPECT_DOUBLE_EQ(plain->stops()[0].offset, 0.5);
    EXPECT_EQ(hex(plain->stops()[0].color), "#ff000080");
    // Offsets never decrease and clamp to 1; the style's colour wins and takes the attribute opacity.
    EXPECT_DOUBLE_EQ(plain->stops()[1].offset, 0.5);
    EXPECT_EQ(hex(plain->stops()[1].color), "#0000ffff");
    EXPECT_DOUBLE_EQ(plain->stops()[2].offset, 1);
    EXPECT_EQ(hex(plain->stops()[2].color), "#0000ff40");
    // A stop with no colour given is opaque black.
    EXPECT_EQ(hex(plain->stops()[3].color), "#000000ff");
    // With no gradientUnits the gradient reports 1. userSpaceOnUse reports 0, as the user gradient
    // below shows.
    EXPECT_EQ(plain->units(), 1);
    // No coordinates: fractions from (0, 0) to (1, 0).
    EXPECT_EQ(plain->x2().type(), PTSVGUnitLength::Percentage);
    EXPECT_DOUBLE_EQ(plain->x2().value(), 1);

    // Coordinates given in user space stay plain numbers, and the gradientTransform is kept as a
    // transform list.
    const auto user = find(*root, QStringLiteral("r1"))->strokeGradient();
    EXPECT_EQ(user->units(), 0);
    EXPECT_EQ(user->x2().type(), PTSVGUnitLength::Number);
    EXPECT_DOUBLE_EQ(user->x2().value(), 200);
    ASSERT_EQ(user->transforms().size(), 1u);
    // Once x1 is given as a plain number, the default x2 reads 100, where a gradient with no
    // coordinates reads the fraction 1.
    EXPECT_DOUBLE_EQ(find(*root, QStringLiteral("r2"))->fillGradient()->x2().value(), 100);

    // Radial defaults put the centre and radius at 50%. A plain focus number stays a plain number
    // and is not read as a fraction.
    const auto radial = std::dynamic_pointer_cast<PTSVGRadialGradient>(find(*root, QStringLiteral("r2"))->strokeGradient());
    ASSERT_TRUE(radial);
    EXPECT_EQ(radial->cx(), PTSVGUnitLength::unitWithPercentageFloat(0.5));
    EXPECT_EQ(radial->radius(), PTSVGUnitLength::unitWithPercentageFloat(0.5));
    EXPECT_EQ(radial->fx(), PTSVGUnitLength(0.25)) << "a focus is read as the centre is";
    EXPECT_EQ(radial->fy(), PTSVGUnitLength(30));
    // Given percentages stay percentages, a plain radius stays a number, and a missing fy falls
    // back to cy.
    const auto radialPercent = std::dynamic_pointer_cast<PTSVGRadialGradient>(find(*root, QStringLiteral("r3"))->fillGradient());
    EXPECT_EQ(radialPercent->cx(), PTSVGUnitLength::unitWithPercentageFloat(0.1));
    EXPECT_EQ(radialPercent->radius(), PTSVGUnitLength(20));
    EXPECT_EQ(radialPercent->fx(), PTSVGUnitLength::unitWithPercentageFloat(0.25));
    EXPECT_EQ(radialPercent->fy(), radialPercent->cy());

    // References chain: attributes from every level, the nearest winning; stops from the base.
    const auto top = find(*root, QStringLiteral("r3"))->strokeGradient();
    // The referring gradient keeps its own identifier while taking values from the gradients it
    // refers to.
    EXPECT_EQ(top->identifier(), QStringLiteral("top"));
    // x1 comes two levels down, from base through mid. It is compared as a float because 0.1 is
    // not exact.
    EXPECT_FLOAT_EQ(float(top->x1().value()), 0.1f);
    EXPECT_DOUBLE_EQ(top->x2().value(), 0.5);
    EXPECT_FLOAT_EQ(float(top->y2().value()), 0.7f);
    // top defines no stops, so both of base's stops arrive through mid.
    ASSERT_EQ(top->stops().size(), 2u);
    EXPECT_EQ(hex(top->stops()[1].color), "#ff0000ff");
    // A referring gradient with stops of its own keeps them.
    const auto own = find(*root, QStringLiteral("r4"))->fillGradient();
    ASSERT_EQ(own->stops().size(), 1u);
    EXPECT_EQ(hex(own->stops()[0].color), "#123456ff");
    // An anonymous gradient referring to another never takes over its id.
    const auto outside = find(*root, QStringLiteral("r5"))->fillGradient();
    ASSERT_TRUE(outside);
    EXPECT_FLOAT_EQ(float(outside->x1().value()), 0.3f);
}

// Paints a resolved gradient through cairo into a Qt image, then reads pixels back to check
// placement and padding.
TEST(SvgGradients, DrawInContextPaintsTheRampUnderTheTransform)
{
    const auto root = parseBody(QStringLiteral(
        "<linearGradient id='ramp' x2='1'><stop offset='0' stop-color='#ff0000'/>"
        "<stop offset='1' stop-color='#0000ff'/></linearGradient>"
        "<rect id='r' width='1' height='1' fill='url(#ramp)'/>"));
    const auto gradient = find(*root, QStringLiteral("r"))->fillGradient();
    ASSERT_TRUE(gradient);
    // A premultiplied ARGB32 QImage has the byte layout of cairo's ARGB32 format, so cairo can
    // draw straight into the image's bytes using the image's own stride.
    QImage image(20, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(image.bits(), CAIRO_FORMAT_ARGB32, 20, 1,
                                                                   int(image.bytesPerLine()));
    cairo_t* cr = cairo_create(surface);
    // The ramp spans the 10-point box, moved 10 points right: the left half takes the first colour's pad.
    gradient->drawInContext(cr, QRectF(0, 0, 10, 1), QTransform::fromTranslate(10, 0), QRectF(0, 0, 20, 1));
    // cairo only borrows the image's memory, and both cairo objects are released before any pixel
    // is read.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // Pixel 2 lies left of the ramp, which starts at 10 after the translation, so it takes the
    // padded first colour, pure red.
    EXPECT_EQ(image.pixel(2, 0), qRgb(255, 0, 0));
    // Pixel 19 is near the ramp's blue end. The loose bounds allow for interpolation across a ramp
    // only 10 pixels wide.
    EXPECT_GT(qBlue(image.pixel(19, 0)), 200);
    EXPECT_LT(qRed(image.pixel(19, 0)), 50);

    QImage untouched(4, 4, QImage::Format_ARGB32_Premultiplied);
    untouched.fill(Qt::transparent);
    surface = cairo_image_surface_create_for_data(untouched.bits(), CAIRO_FORMAT_ARGB32, 4, 4,
                                                  int(untouched.bytesPerLine()));
    cr = cairo_create(surface);
    // A null box with an identity transform.
    gradient->drawInContext(cr, QRectF(), QTransform(), QRectF(0, 0, 4, 4));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    EXPECT_EQ(untouched.pixel(1, 1), 0u) << "an empty box in box units paints nothing";
}

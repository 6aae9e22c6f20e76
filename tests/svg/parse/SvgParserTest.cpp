// The parser on whole documents: sizes, errors, definitions and references, nested documents, fonts, encodings
// and hostile input.
#include "SvgTestTrees.h"
#include "TestSupport.h"

#include "svg/PTSVGError.h"
#include "svg/model/PTSVGGradient.h"
#include "svg/model/PTSVGImage.h"
#include "svg/parse/PTSVGParseBudget.h"
#include "svg/model/PTSVGPath.h"
#include "svg/model/PTSVGPattern.h"
#include "svg/dom/PTSVGXmlReader.h"
#include "svg/dom/PTSVGXmlWriter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using svgtest::find;
using svgtest::findAs;
using svgtest::hex;
using svgtest::parse;
using svgtest::parseBody;

namespace {

// Parses the text and returns its error code, or -1 when the parse succeeds, so a success never
// matches an expected code.
qint64 errorCode(const QString& text)
{
    const auto result = PTSVGParser::groupForSVGString(text);
    return result.ok() ? -1 : result.error().code;
}

// Counts every node beneath the group at any depth, descending only into children that are groups.
int countNodes(const PTSVGGroup& group)
{
    int count = 0;
    for (const auto& child : group.children()) {
        ++count;
        if (const auto* sub = dynamic_cast<const PTSVGGroup*>(child.get()))
            count += countNodes(*sub);
    }
    return count;
}

QPointF origin(const PTSVGNode& node)
{
    // Where the node's own origin lands through its own and its ancestors' transforms.
    QTransform total;
    // QTransform multiplies row vectors from the left. Appending each ancestor's transforms on the
    // right therefore applies the node's own transforms first and the outermost ancestor's last.
    for (const PTSVGNode* n = &node; n; n = n->parentNode())
        total = total * PTSVGConcatTransforms(n->transforms());
    return total.map(QPointF(0, 0));
}

// Attributes a0='' a1='' ... as one start tag writes them, with the value given.
QByteArray attributes(qsizetype count, const QByteArray& value = "''")
{
    QByteArray list;
    for (qsizetype i = 0; i < count; ++i)
        list += " a" + QByteArray::number(i) + "=" + value;
    return list;
}

// One input for expectRefusedInLittle, with a label for the failure trace.
struct HostileDocument {
    const char* label;
    QByteArray document;
};

// The check and the parse both refuse each document, in a child held to little memory and processor time.
void expectRefusedInLittle(std::initializer_list<HostileDocument> cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // 512ll << 20 sets a 512 MiB ceiling. The lambda yields 1 if either the check or the parse
        // accepts the document, so only 0 means both refused it.
        const int result = pt::test::runInBoundedChild(512ll << 20, 20, [&] {
            return PTSVGXmlReader::isReadable(c.document) || PTSVGXmlReader::parse(c.document) ? 1 : 0;
        });
        EXPECT_EQ(result, 0);
    }
}

} // namespace

// Each row gives the root's attributes and the expected view box and proposed drawing size.
TEST(SvgParser, ViewBoxAndProposedSize)
{
    struct Case {
        const char* attributes;
        QRectF viewBox;
        QSizeF proposed;
    };
    const Case cases[] = {
        {R"svg(width="100")svg", {0, 0, 100, 100}, {100, 100}},
        {R"svg(height="40")svg", {0, 0, 40, 40}, {40, 40}},
        {R"svg(viewBox="0 0 24 24" width="48")svg", {0, 0, 24, 24}, {48, 24}},
        {R"svg(viewBox="-2,-2,20,10")svg", {-2, -2, 20, 10}, {20, 10}},
        {R"svg(width="16px" height="8pt")svg", {0, 0, 16, 8}, {16, 8}},
        // A percentage has no viewport to refer to at the root: the view box fills in.
        {R"svg(viewBox="0 0 24 24" width="100%" height="50%")svg", {0, 0, 24, 24}, {24, 24}},
    };
    // In every row the size equals the view box, and width and height show only in the proposed
    // size. Width 48 with a 24 by 24 box proposes 48 by 24, not a scaled 48 by 48, and 16px and
    // 8pt are taken as the bare numbers.
    for (const auto& c : cases) {
        const auto root = parse(QStringLiteral("<svg %1/>").arg(QString::fromLatin1(c.attributes)));
        ASSERT_TRUE(root) << c.attributes;
        EXPECT_EQ(root->viewBox(), c.viewBox) << c.attributes;
        EXPECT_EQ(root->proposedViewSize(), c.proposed) << c.attributes;
        EXPECT_EQ(root->size(), c.viewBox.size()) << c.attributes;
    }
}

TEST(SvgParser, ErrorCodes)
{
    // A view box that is missing, has only three numbers, or has a negative width all give
    // NoViewBox.
    EXPECT_EQ(errorCode(QStringLiteral("<svg/>")), PTSVGError::NoViewBox);
    EXPECT_EQ(errorCode(QStringLiteral(R"svg(<svg viewBox="0 0 10"/>)svg")), PTSVGError::NoViewBox);
    EXPECT_EQ(errorCode(QStringLiteral(R"svg(<svg viewBox="0 0 -10 10"/>)svg")), PTSVGError::NoViewBox);
    // Anything the XML reader cannot read, an empty string included, gives XMLRejected.
    EXPECT_EQ(errorCode(QStringLiteral("this is not xml")), PTSVGError::XMLRejected);
    EXPECT_EQ(errorCode(QStringLiteral("<svg width='1'><g></svg>")), PTSVGError::XMLRejected);
    EXPECT_EQ(errorCode(QString()), PTSVGError::XMLRejected);
    // A file that cannot be read gives ReadFailed in the PTSVGErrorDomain domain, with empty user
    // info.
    const auto missing = PTSVGParser::groupForFileURL(pt::test::fixturePath(QStringLiteral("no-such-file.svg")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), PTSVGError::make(PTSVGError::ReadFailed));
    EXPECT_EQ(missing.error().domain, QStringLiteral("PTSVGErrorDomain"));
    EXPECT_TRUE(missing.error().userInfo.isEmpty());
    // Nesting beyond the limit is refused before the recursive tree walk could overflow the stack.
    QString deep = QStringLiteral("<svg width='1'>");
    // 100,000 nested groups, far beyond MaximumDepth.
    for (int i = 0; i < 100000; ++i)
        deep += QStringLiteral("<g>");
    EXPECT_EQ(errorCode(deep), PTSVGError::XMLRejected);
    // Just inside the limit still parses.
    QString allowed = QStringLiteral("<svg width='1'>");
    // The root counts as one level and the path as another, so MaximumDepth - 2 groups between
    // them make exactly MaximumDepth levels.
    for (int i = 0; i < PTSVGXmlReader::MaximumDepth - 2; ++i)
        allowed += QStringLiteral("<g>");
    allowed += QStringLiteral("<path id='leaf' d='M0 0h1'/>");
    for (int i = 0; i < PTSVGXmlReader::MaximumDepth - 2; ++i)
        allowed += QStringLiteral("</g>");
    const auto root = parse(allowed + QStringLiteral("</svg>"));
    ASSERT_TRUE(root);
    EXPECT_TRUE(find(*root, QStringLiteral("leaf")));
}

// A font document parses without a view box, and its glyphs are collected on the root instead of
// being drawn.
TEST(SvgParser, FontDocumentsNeedNoViewBox)
{
    const auto result = PTSVGParser::groupForFileURL(pt::test::fixturePath(QStringLiteral("font.svg")));
    ASSERT_TRUE(result.ok());
    const auto& font = *result;
    EXPECT_TRUE(font->isFont());
    // The empty and the flat glyph draw nothing and are not collected.
    ASSERT_EQ(font->glyphs().size(), 2u);
    // Glyphs keep document order and keep their unicode attribute as written.
    EXPECT_EQ(font->glyphs()[0]->unicode(), QStringLiteral("f005"));
    EXPECT_EQ(font->glyphs()[1]->unicode(), QStringLiteral("0041"));
    EXPECT_EQ(font->glyphs()[1]->path().controlPointBounds(), QRectF(0, 0, 100, 100));
    // The font and its glyphs are not part of the drawn tree.
    EXPECT_TRUE(font->children().empty());
}

// Checks how use elements turn into nodes: placement, inheritance, reference order and copying.
TEST(SvgParser, UseOfDefinitions)
{
    const auto root = parseBody(QStringLiteral(R"svg(
        <rect id="early" width="2" height="2" fill="#00ff00"/>
        <defs><path id="shape" d="M0 0 L5 5" fill="#0000ff" stroke="#010101"/></defs>
        <use id="u1" xlink:href="#shape" x="10" y="20" stroke="#ff0000" opacity="0.5"/>
        <use id="u2" xlink:href="#shape" transform="scale(2)" x="10"/>
        <use id="u3" xlink:href="#early" y="3"/>
        <use id="u4" xlink:href="#late"/>
        <rect id="late" width="1" height="1"/>
        <g fill="#ff0000"><use id="u5" xlink:href="#shape" fill="#00ffff"/></g>
    )svg"));
    ASSERT_TRUE(root);
    const auto u1 = findAs<PTSVGGroup>(*root, QStringLiteral("u1"));
    ASSERT_TRUE(u1);
    // A use becomes a group that holds exactly one copy of the referenced element.
    ASSERT_EQ(u1->children().size(), 1u);
    const auto copy = std::dynamic_pointer_cast<PTSVGPath>(u1->children()[0]);
    ASSERT_TRUE(copy);
    // The copy drops the definition's id, and its intermediate parent points back at the use
    // group.
    EXPECT_TRUE(copy->identifier().isEmpty());
    EXPECT_EQ(copy->intermediateParentNode(), u1.get());
    EXPECT_EQ(copy->path().elements().size(), 2u);
    // x and y act as a translation, so the copy's origin lands at (10, 20).
    EXPECT_EQ(origin(*copy), QPointF(10, 20));
    // The referenced element keeps what it sets itself; the use element's values reach it by inheritance.
    EXPECT_EQ(hex(copy->strokeColor()), "#010101ff");
    EXPECT_EQ(hex(copy->fillColor()), "#0000ffff");
    // Opacity stays on the use group and is not pushed into the copy.
    EXPECT_DOUBLE_EQ(u1->opacity()->value(), 0.5);

    // The use element's transform applies outside its x/y translation: scale(2) then translate(10).
    const auto u2 = findAs<PTSVGGroup>(*root, QStringLiteral("u2"));
    ASSERT_TRUE(u2);
    EXPECT_EQ(origin(*u2->children()[0]), QPointF(20, 0));

    // An element outside defs can be used once it has been parsed, not before.
    EXPECT_TRUE(find(*root, QStringLiteral("u3")));
    EXPECT_FALSE(find(*root, QStringLiteral("u4")));

    // Each use draws a fresh copy: two uses of one definition do not share nodes.
    EXPECT_NE(u1->children()[0], u2->children()[0]);
}

// A use of a gradient or a clip path yields no node, while the document around it parses as usual.
TEST(SvgParser, UseOfSomethingThatDrawsNothingIsSkipped)
{
    const auto root = parseBody(QStringLiteral(R"svg(
        <defs>
          <linearGradient id="g"><stop offset="0" stop-color="red"/></linearGradient>
          <clipPath id="c"><rect width="1" height="1"/></clipPath>
        </defs>
        <use id="ug" xlink:href="#g"/>
        <use id="uc" xlink:href="#c"/>
        <rect id="r" width="10" height="10"/>
    )svg"));
    ASSERT_TRUE(root);
    EXPECT_FALSE(find(*root, QStringLiteral("ug")));
    EXPECT_FALSE(find(*root, QStringLiteral("uc")));
    EXPECT_TRUE(find(*root, QStringLiteral("r")));
}

// A style rule that appears later in the document reaches elements before it. The test also covers
// each source currentColor can take its value from.
TEST(SvgParser, StyleInsideDefsAppliesToEarlierElements)
{
    const auto root = parse(QStringLiteral(R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16">
        <path id="before" class="ColorScheme-Text" d="M0 0h16v16z" fill="currentColor"/>
        <defs><style id="current-color-scheme" type="text/css">.ColorScheme-Text { color:#444444; }</style></defs>
        <path id="after" class="ColorScheme-Text" d="M0 0h16v16z" style="fill:currentColor"/>
        <g color="#ff0000"><path id="inherited" d="M0 0h1v1z" fill="currentColor"/></g>
        <path id="plain" d="M0 0h1v1z" stroke="currentColor"/>
    </svg>)svg"));
    ASSERT_TRUE(root);
    // The class rule sets color, and fill currentColor picks it up on both sides of the style
    // element.
    EXPECT_EQ(hex(find(*root, QStringLiteral("before"))->fillColor()), "#444444ff");
    EXPECT_EQ(hex(find(*root, QStringLiteral("after"))->fillColor()), "#444444ff");
    // currentColor also takes a color inherited from a group.
    EXPECT_EQ(hex(find(*root, QStringLiteral("inherited"))->fillColor()), "#ff0000ff");
    // With color given nowhere, currentColor resolves to opaque black.
    EXPECT_EQ(hex(find(*root, QStringLiteral("plain"))->strokeColor()), "#000000ff");
}

// Entities in the fixture expand into attribute values, while an external one is never loaded.
TEST(SvgParser, EntitiesExpandAndExternalOnesNeverLoad)
{
    const auto result = PTSVGParser::groupForFileURL(pt::test::fixturePath(QStringLiteral("entities.svg")));
    ASSERT_TRUE(result.ok()) << result.error().toString().toStdString();
    const auto shape = find(**result, QStringLiteral("shape"));
    ASSERT_TRUE(shape);
    EXPECT_EQ(hex(shape->fillColor()), "#ff8800ff");
    QFile file(pt::test::fixturePath(QStringLiteral("entities.svg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw XML tree is read directly; with whitespace collapsed, the root's text must be
    // exactly [].
    const auto document = PTSVGXmlReader::parse(file.readAll());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->firstElementChild()->textContent().simplified(), QStringLiteral("[]"));
    // A chain of entities that would expand into gigabytes is refused.
    QString laughs = QStringLiteral("<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\">");
    for (char c = 'b'; c <= 'j'; ++c)
        laughs += QStringLiteral("<!ENTITY %1 \"%2\">").arg(QChar(c)).arg(QString(QStringLiteral("&%1;").arg(QChar(c - 1))).repeated(10));
    laughs += QStringLiteral("]><svg width=\"1\"><g class=\"&j;\"/></svg>");
    EXPECT_EQ(errorCode(laughs), PTSVGError::XMLRejected);
}

TEST(SvgParser, Latin1DocumentsDecode)
{
    const auto result = PTSVGParser::groupForFileURL(pt::test::fixturePath(QStringLiteral("latin1.svg")));
    ASSERT_TRUE(result.ok());
    // The id and class name are compared with é and ü, so the document's encoding must be honoured
    // while reading.
    const auto rect = find(**result, QStringLiteral("caf\u00e9"));
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->className(), QStringLiteral("\u00fcber"));
}

// The work stays bounded by the reference budget, which the tree's size shows; a parse that never ends is caught by
// the test's timeout, whatever the machine's speed.
TEST(SvgParser, ReferenceCyclesAndExplosionsEndWithDroppedReferences)
{
    const auto result = PTSVGParser::groupForFileURL(pt::test::fixturePath(QStringLiteral("cycles.svg")));
    ASSERT_TRUE(result.ok());
    const auto& root = *result;
    // The self-use keeps its rectangle and drops the inner use of itself.
    const auto useSelf = findAs<PTSVGGroup>(*root, QStringLiteral("useSelf"));
    ASSERT_TRUE(useSelf);
    EXPECT_TRUE(find(*useSelf, QStringLiteral("selfRect")));
    EXPECT_TRUE(find(*root, QStringLiteral("usePing")));
    // The gradient chain ends at the gradient it started from, keeping its own stop.
    const auto gradientCycle = find(*root, QStringLiteral("gradientCycle"));
    ASSERT_TRUE(gradientCycle->fillGradient());
    EXPECT_EQ(gradientCycle->fillGradient()->stops().size(), 1u);
    EXPECT_TRUE(find(*root, QStringLiteral("clipCycle"))->clipPath());
    // The hundred-million-node use tree stops at the reference budget; the rest of the document still parses.
    EXPECT_TRUE(find(*root, QStringLiteral("bomb")));
    // The whole tree may hold at most three times the referenced-node budget, which a hundred
    // million nodes would far exceed.
    EXPECT_LE(countNodes(*root), PTSVGParseBudget::MaximumReferencedNodes * 3);
    EXPECT_TRUE(find(*root, QStringLiteral("after")));
    // A use of the document's own root parses it once more as a nested document, inside which the same use is
    // a cycle.
    const auto useRoot = findAs<PTSVGGroup>(*root, QStringLiteral("useRoot"));
    ASSERT_TRUE(useRoot);
    ASSERT_EQ(useRoot->children().size(), 1u);
    // svg() on the use's only child gives the nested document parsed from the root.
    const auto nested = useRoot->children()[0]->svg();
    ASSERT_TRUE(nested);
    EXPECT_FALSE(find(*nested, QStringLiteral("useRoot")));
    EXPECT_TRUE(find(*nested, QStringLiteral("usePing")));
}

// The contents of masks, clip paths and patterns hang off the nodes that refer to them, not off
// the drawn tree.
TEST(SvgParser, ContentOfMasksClipPathsPatternsAndFontsStaysOutOfTheDrawnTree)
{
    const auto root = parseBody(QStringLiteral(R"svg(
        <defs>
          <mask id="m" maskContentUnits="userSpaceOnUse"><rect id="inMask" width="5" height="5" fill="white"/></mask>
          <pattern id="p" width="0.5" height="0.25"><circle id="inPattern" r="2"/></pattern>
        </defs>
        <clipPath id="c"><rect id="inClip" width="5" height="5"/></clipPath>
        <rect id="r" width="10" height="10" mask="url(#m)" clip-path="url( #c)" fill="url(#p)" stroke="url(#missing)"/>
        <rect id="none" width="10" height="10" clip-path="none"/>
    )svg"));
    ASSERT_TRUE(root);
    // Neither these elements nor their content appear among the drawn nodes.
    for (const char* hidden : {"inMask", "inPattern", "inClip", "m", "p", "c"})
        EXPECT_FALSE(find(*root, QString::fromLatin1(hidden))) << hidden;
    const auto r = find(*root, QStringLiteral("r"));
    ASSERT_TRUE(r->mask());
    EXPECT_EQ(r->mask()->type(), PTSVGNodeTypeMask);
    // With no maskUnits the mask reports 1. maskContentUnits userSpaceOnUse reports 0, the same
    // numbering as gradient units.
    EXPECT_EQ(r->mask()->units(), 1);
    EXPECT_EQ(r->mask()->contentUnits(), 0);
    EXPECT_TRUE(find(*r->mask(), QStringLiteral("inMask")));
    // The clip path resolves even though the reference has a space inside the parentheses.
    ASSERT_TRUE(r->clipPath());
    EXPECT_EQ(r->clipPath()->type(), PTSVGNodeTypeClipPath);
    ASSERT_TRUE(r->fillPattern());
    // The pattern keeps its width as the given number 0.5.
    EXPECT_DOUBLE_EQ(r->fillPattern()->width()->value(), 0.5);
    EXPECT_TRUE(find(*r->fillPattern(), QStringLiteral("inPattern")));
    // An unresolved stroke reference sets no gradient, and the stroke colour becomes fully
    // transparent.
    EXPECT_FALSE(r->strokeGradient());
    ASSERT_TRUE(r->strokeColor()) << "a reference to nothing paints nothing";
    EXPECT_EQ(r->strokeColor()->alpha(), 0);
    // clip-path none sets no clip path.
    EXPECT_FALSE(find(*root, QStringLiteral("none"))->clipPath());
}

// A paint reference that resolves to nothing falls back to the colour written after it.
TEST(SvgParser, UnresolvedPaintReferencesUseTheirFallback)
{
    const auto root = parseBody(QStringLiteral(R"svg(<g color="#0000ff">
        <rect id="colour" width="1" height="1" fill="url(#missing) #00ff00"/>
        <rect id="current" width="1" height="1" fill="url(#missing) currentColor"/>
        <rect id="none" width="1" height="1" fill="url(#missing)"/></g>)svg"));
    ASSERT_TRUE(root);
    EXPECT_EQ(hex(find(*root, QStringLiteral("colour"))->fillColor()), "#00ff00ff");
    // currentColor as the fallback takes the group's blue.
    EXPECT_EQ(hex(find(*root, QStringLiteral("current"))->fillColor()), "#0000ffff");
    // With no fallback given, the fill is fully transparent.
    EXPECT_EQ(find(*root, QStringLiteral("none"))->fillColor()->alpha(), 0);
}

TEST(SvgParser, NestedDocuments)
{
    QStringList seen;
    // The delegate records the text of each nested document handed to it during the parse.
    const auto result = PTSVGParser::groupForSVGString(QStringLiteral(R"svg(<svg viewBox="0 0 200 100">
        <svg id="sized" x="5" y="6" width="20" height="10" viewBox="0 0 2 1"><rect id="inner" width="2" height="1"/></svg>
        <svg id="unsized"><circle r="3"/></svg>
        <svg id="half" width="50%" height="100%"><circle r="3"/></svg>
        <svg id="broken" width="0" height="0" viewBox="0 0 0 0"/>
    </svg>)svg"),
        [&](const PTSVGParser&, const std::shared_ptr<PTSVGParser>&, const QString& text) { seen << text; });
    ASSERT_TRUE(result.ok());
    const auto& root = *result;
    // Three nested documents are kept; the zero-sized one is not.
    ASSERT_EQ(root->subSVGs().size(), 3u);
    const auto sized = find(*root, QStringLiteral("sized"));
    ASSERT_TRUE(sized && sized->svg());
    EXPECT_EQ(sized->type(), PTSVGNodeTypeSVG);
    // The position stays on the node in the outer tree, while the nested document itself has no x.
    EXPECT_DOUBLE_EQ(sized->x()->value(), 5);
    EXPECT_EQ(sized->svg()->viewBox(), QRectF(0, 0, 2, 1));
    // The nested document's own 2 by 1 view box is proposed at the 20 by 10 that its width and
    // height give.
    EXPECT_EQ(sized->svg()->proposedViewSize(), QSizeF(20, 10));
    EXPECT_FALSE(sized->svg()->x());
    EXPECT_TRUE(find(*sized->svg(), QStringLiteral("inner")));
    // Without a size a nested document fills its parent's viewport; percentages are fractions of it.
    EXPECT_EQ(find(*root, QStringLiteral("unsized"))->svg()->proposedViewSize(), QSizeF(200, 100));
    // A width of 50% of 200 is 100, and a height of 100% of 100 is 100.
    EXPECT_EQ(find(*root, QStringLiteral("half"))->svg()->proposedViewSize(), QSizeF(100, 100));
    // A zero width, height and view box drop the element entirely.
    EXPECT_FALSE(find(*root, QStringLiteral("broken")));
    // The delegate sees the nested element's text without its position, and it parses on its own.
    ASSERT_EQ(seen.size(), 3);
    // The text has its x removed but keeps its view box, and that text parses as a document on its
    // own.
    EXPECT_FALSE(seen[0].contains(QStringLiteral(" x=")));
    EXPECT_TRUE(seen[0].contains(QStringLiteral("viewBox=\"0 0 2 1\"")));
    EXPECT_TRUE(PTSVGParser::groupForSVGString(seen[0]).ok());
}

// subSVGs lists nested documents, and its argument decides whether nested ones inside those are
// listed too.
TEST(SvgParser, NestedDocumentsListedDepthFirst)
{
    const auto root = svgtest::parse(QStringLiteral(R"svg(<svg viewBox="0 0 100 100">
        <svg id="a" width="50" height="50" viewBox="0 0 10 10">
            <svg id="a1" width="5" height="5" viewBox="0 0 1 1"><svg id="a11" width="1" height="1" viewBox="0 0 1 1"/></svg>
        </svg>
        <svg id="b" width="50" height="50" viewBox="0 0 20 20"/>
    </svg>)svg"));
    ASSERT_TRUE(root);
    // Maps each listed document to its view box width, which identifies it here.
    const auto viewBoxWidths = [](const std::vector<std::shared_ptr<PTSVGParser>>& documents) {
        std::vector<double> widths;
        for (const auto& document : documents)
            widths.push_back(document->viewBox().width());
        return widths;
    };
    // Without recursion only the direct children a and b appear, with widths 10 and 20.
    EXPECT_EQ(viewBoxWidths(root->subSVGs(false)), (std::vector<double>{10, 20}));
    // With recursion each document is followed by its own nested documents before its next
    // sibling: a, a1, a11, then b.
    EXPECT_EQ(viewBoxWidths(root->subSVGs(true)), (std::vector<double>{10, 1, 1, 20}));
}

// Only data URIs supply image pixels; a file path and a network address load nothing.
TEST(SvgParser, ImagesLoadOnlyFromDataURIs)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A 3 by 2 red PNG is made in memory so it can be embedded.
    image.save(&buffer, "PNG");
    const QString base64 = QString::fromLatin1(png.toBase64());
    // A newline and spaces break up the base64, to check that whitespace inside the data is
    // skipped.
    const QString wrapped = base64.left(10) + QStringLiteral("\n  ") + base64.mid(10);
    // The same bytes, percent-encoded, for a data URI without base64.
    const QString percent = QString::fromLatin1(png.toPercentEncoding());
    const auto root = parseBody(QStringLiteral(R"svg(
        <image id="b64" width="30" height="20" xlink:href="data:image/png;base64,%1"/>
        <image id="pct" width="30" height="20" href="data:image/png,%2"/>
        <image id="file" width="30" height="20" xlink:href="%3"/>
        <image id="web" width="30" height="20" xlink:href="http://127.0.0.1:9/x.png"/>
    )svg").arg(wrapped, percent, pt::test::fixturePath(QStringLiteral("red.png"))));
    ASSERT_TRUE(root);
    const auto b64 = findAs<PTSVGImage>(*root, QStringLiteral("b64"));
    ASSERT_TRUE(b64);
    EXPECT_EQ(b64->image().size(), QSize(3, 2));
    // The image's path takes its bounds from width and height, 30 by 20, not from the 3 by 2
    // pixels.
    EXPECT_EQ(b64->path().controlPointBounds(), QRectF(0, 0, 30, 20));
    EXPECT_EQ(findAs<PTSVGImage>(*root, QStringLiteral("pct"))->image().size(), QSize(3, 2));
    // A local file path and a network address both leave the image null.
    EXPECT_TRUE(findAs<PTSVGImage>(*root, QStringLiteral("file"))->image().isNull());
    EXPECT_TRUE(findAs<PTSVGImage>(*root, QStringLiteral("web"))->image().isNull());
}

TEST(SvgXml, TreesKeepAttributeOrderAndWriteBack)
{
    const QString text = QStringLiteral(
        R"svg(<svg z="1" a="2" xlink:href="#x"><!--note--><g b="&lt;&amp;&quot;">t&amp;<![CDATA[<raw>]]></g><?pi data?></svg>)svg");
    QString message;
    const auto document = PTSVGXmlReader::parse(text, &message);
    ASSERT_TRUE(document) << message.toStdString();
    const auto* root = document->firstElementChild();
    // Attributes stay in document order, z before a, and a prefixed name is kept whole.
    ASSERT_EQ(root->attributes().size(), 3u);
    EXPECT_EQ(root->attributes()[0].name, QStringLiteral("z"));
    EXPECT_EQ(root->attributes()[2].name, QStringLiteral("xlink:href"));
    // Text content joins decoded entity text with raw CDATA: t&amp; plus <raw> gives t&<raw>.
    EXPECT_EQ(root->children()[1]->textContent(), QStringLiteral("t&<raw>"));
    // Writing the root back yields the original text exactly: entities re-escaped, CDATA kept as a
    // section, and the comment and processing instruction kept.
    EXPECT_EQ(PTSVGXmlWriter::toString(*root), text.left(text.indexOf(u"<![CDATA[")) + QStringLiteral("<![CDATA[<raw>]]></g><?pi data?></svg>"));
    // Writing a document that was read back yields the same text again, so a second round trip
    // changes nothing.
    const auto again = PTSVGXmlReader::parse(PTSVGXmlWriter::toString(*document));
    ASSERT_TRUE(again);
    EXPECT_EQ(PTSVGXmlWriter::toString(*again), PTSVGXmlWriter::toString(*document));
}

// The check that reads a document without building its tree takes exactly what a parse takes, the limits included.
TEST(SvgXml, TheCheckTakesWhatTheParseTakes)
{
    // Builds the given number of nested empty groups.
    const auto nested = [](int depth) {
        return QByteArray("<g>").repeated(depth) + QByteArray("</g>").repeated(depth);
    };
    // The same ten-level entity chain as in the parser test, as UTF-8 bytes.
    QByteArray laughs = "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'j'; ++c)
        laughs += QStringLiteral("<!ENTITY %1 \"%2\">").arg(QChar(c)).arg(QStringLiteral("&%1;").arg(QChar(c - 1)).repeated(10)).toUtf8();
    laughs += "]><svg width=\"1\"><g class=\"&j;\"/></svg>";
    // References that each stay within the limit for one, together just within or just past the limit for all.
    const auto swelling = [](int references) {
        // Each reference reads 60,000 characters. 270 references make 16,200,000 and must be
        // accepted; 280 make 16,800,000 and must be refused, so the limit on the sum lies between
        // the two.
        return "<!DOCTYPE svg [<!ENTITY e \"" + QByteArray(60'000, 'x') + "\">]><svg><desc>" +
               QByteArray("&e;").repeated(references) + "</desc></svg>";
    };
    // A default that each of the elements lacks, which the reader gives them all.
    const auto defaulted = [](const QByteArray& declarations, int elements) {
        // Wraps the declarations in a DOCTYPE, followed by the given count of empty a elements.
        return "<!DOCTYPE svg [" + declarations + "]><svg>" + QByteArray("<a/>").repeated(elements) + "</svg>";
    };
    // A 60,000-character default on a: 200 elements make 12,000,000 characters of defaults and
    // must be accepted, while 300 make 18,000,000 and must be refused.
    const QByteArray longDefault = "<!ATTLIST a x CDATA \"" + QByteArray(60'000, 'x') + "\">";
    // One ATTLIST on a that declares the given count of optional attributes x0, x1 and so on.
    const auto declared = [](int attributes) {
        QByteArray list = "<!ATTLIST a";
        for (int i = 0; i < attributes; ++i)
            list += " x" + QByteArray::number(i) + " CDATA #IMPLIED";
        return list + ">";
    };
    constexpr qsizetype mostAttributes = PTSVGXmlReader::MaximumAttributeCount;
    // One more attribute than the reader allows on a single element.
    const QByteArray tooManyAttributes = attributes(mostAttributes + 1);
    // An element in the value of an entity that `levels` parameter entities declare one inside the other's value,
    // each value written with character references for what would end it or be expanded before its turn.
    const auto nestedEntities = [](int levels, qsizetype elementAttributes) {
        // & is replaced first, because done later it would also escape the ampersands that the
        // other two replacements introduce.
        const auto escaped = [](QByteArray value) {
            return value.replace("&", "&#38;").replace("%", "&#37;").replace("\"", "&#34;");
        };
        // The innermost general entity e, whose value holds a rect with the given number of
        // attributes.
        QByteArray markup = "<!ENTITY e \"" + escaped("<rect" + attributes(elementAttributes) + "/>") + "\">";
        // Wraps from the innermost level outward. pN's value declares e, each lower level's value
        // declares and references the level above, and p1 is declared and referenced directly in
        // the internal subset.
        for (int level = levels; level > 0; --level) {
            const QByteArray name = "p" + QByteArray::number(level);
            markup = "<!ENTITY % " + name + " \"" + escaped(markup) + "\">%" + name + ";";
        }
        return "<!DOCTYPE svg [" + markup + "]><svg>&e;</svg>";
    };
    // Each row says whether the document should be accepted.
    const struct {
        const char* label;
        QByteArray document;
        bool readable;
    } cases[]{
        {"plain", "<svg><path d='M0 0h1'/></svg>", true},
        {"undeclared prefix", "<svg xlink:href='#a'/>", true},
        {"declaration, comment and text only around the root", "<?xml version='1.0'?><!--c--><svg/>\n", true},
        {"as deep as allowed", nested(PTSVGXmlReader::MaximumDepth), true},
        {"one level too deep", nested(PTSVGXmlReader::MaximumDepth + 1), false},
        {"too many nodes", "<svg>" + QByteArray("<g/>").repeated(PTSVGXmlReader::MaximumNodeCount / 2 + 1) + "</svg>", false},
        {"entities swelling past the limit", laughs, false},
        {"many references to a short entity",
         "<!DOCTYPE svg [<!ENTITY ns \"http://www.w3.org/2000/svg\">]><svg>" +
             QByteArray("<g class='&ns;'/>").repeated(100'000) + "</svg>",
         true},
        {"references together just within the limit for all", swelling(270), true},
        {"references together just past the limit for all", swelling(280), false},
        {"a long attribute default on a few elements", defaulted(longDefault, 200), true},
        {"a long attribute default on many elements", defaulted(longDefault, 300), false},
        {"an attribute default of one entity reference on many elements",
         defaulted("<!ENTITY e \"" + QByteArray(60'000, 'x') + "\"><!ATTLIST a x CDATA \"&e;\">", 300), false},
        {"a default given where the element has the attribute",
         "<!DOCTYPE svg [" + longDefault + "]><svg>" + QByteArray("<a x='1'/>").repeated(1000) + "</svg>", true},
        {"as many attributes declared as allowed", defaulted(declared(PTSVGXmlReader::MaximumAttributeDefinitions), 1), true},
        {"one attribute declared too many", defaulted(declared(PTSVGXmlReader::MaximumAttributeDefinitions + 1), 1), false},
        {"attributes declared through a parameter entity",
         defaulted("<!ENTITY % p \"" + declared(PTSVGXmlReader::MaximumAttributeDefinitions / 2 + 1) + "\">%p;%p;", 1),
         false},
        {"attribute declarations a parameter entity writes with character references",
         defaulted("<!ENTITY % p \"&#60;" + declared(PTSVGXmlReader::MaximumAttributeDefinitions / 2 + 1).mid(1) +
                       "\">%p;%p;",
                   1),
         false},
        {"an attribute default declared through a parameter entity",
         defaulted("<!ENTITY % p \"<!ATTLIST a x CDATA 'v'>\">%p;", 3), true},
        {"attribute declarations in a comment and an entity's text",
         defaulted("<!--" + declared(1000) + "--><!ENTITY t \"" + declared(1000) + "\">", 1), true},
        {"as many attributes on one element as allowed", "<svg><rect" + attributes(mostAttributes) + "/></svg>", true},
        {"one attribute too many", "<svg><rect" + tooManyAttributes + "/></svg>", false},
        {"attribute values holding the other quote and '>'",
         "<svg><rect" + attributes(mostAttributes / 2, "\"'>\"") +
             attributes(mostAttributes / 2, "'\">'").replace(" a", " b") + "/></svg>",
         true},
        {"too many attributes in a comment, CDATA and a processing instruction",
         "<svg><!--<rect" + tooManyAttributes + "/>--><style><![CDATA[<rect" + tooManyAttributes +
             "/>]]></style><?p <rect" + tooManyAttributes + "/>?></svg>",
         true},
        {"too many attributes in an entity's text",
         "<!DOCTYPE svg [<!ENTITY e \"<rect" + tooManyAttributes + "/>\">]><svg>&e;</svg>", false},
        {"too many attributes in an entity's text written with character references",
         "<!DOCTYPE svg [<!ENTITY e \"&#60;rect" + tooManyAttributes + "/>\">]><svg>&e;</svg>", false},
        {"too many attributes in an entity a parameter entity declares",
         "<!DOCTYPE svg [<!ENTITY % p \"<!ENTITY e '&#38;#60;rect" + attributes(mostAttributes + 1, "&#34;&#34;") +
             "/>'>\">%p;]><svg>&e;</svg>",
         false},
        {"a few attributes in an entity nine parameter entities deep", nestedEntities(9, 3), true},
        {"too many attributes in an entity seven parameter entities deep", nestedEntities(7, 300), false},
        {"too many attributes in an entity eight parameter entities deep", nestedEntities(8, 300), false},
        {"too many attributes in an entity nine parameter entities deep", nestedEntities(9, 300), false},
        {"UTF-16 with its byte order mark", QByteArray("\xff\xfe<\0s\0v\0g\0/\0>\0", 14), true},
        {"a declared single-byte encoding", "<?xml version='1.0' encoding='windows-1252'?><svg>\x80</svg>", true},
        {"UTF-8 with its byte order mark and declared", "\xef\xbb\xbf<?xml version='1.0' encoding='utf-8'?><svg>\xc3\xa9</svg>",
         true},
        {"an unknown encoding", "<?xml version='1.0' encoding='no-such-thing'?><svg/>", false},
        {"bytes that are not UTF-8", "<svg>\xff\xfe</svg>", false},
        {"no root element", "<?xml version='1.0'?><!--only a comment-->", false},
        {"empty", "", false},
        {"unclosed", "<svg><g></svg>", false},
        {"text after the root", "<svg/>trailing", false},
        {"not XML", "\x89PNG\r\n", false},
    };
    // Both the full parse and the check run on each case, and each must give the row's answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(PTSVGXmlReader::parse(c.document) != nullptr, c.readable);
        EXPECT_EQ(PTSVGXmlReader::isReadable(c.document), c.readable);
    }
}

// A small file that refers many times to one large entity would read as gigabytes: each reference stays within the
// limit for one, their sum does not. The check and the parse refuse it in little memory and time, whichever part
// of the document makes the references and whatever its encoding.
TEST(SvgXml, EntityReferencesAreBoundedInTheirSum)
{
    // 10,000 references to a 60,000-character entity make 600,000,000 characters.
    const QByteArray large(60'000, 'x');
    const QByteArray references = QByteArray("&e;").repeated(10'000);
    const QByteArray declared = "<!DOCTYPE svg [<!ENTITY e \"" + large + "\">]>";
    const QByteArray inAttribute = declared + "<svg><g class='" + references + "'/></svg>";
    // The same document as UTF-16 little endian with a byte order mark.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // IBM037 is an EBCDIC code page; the last case declares it and is encoded in it.
    QStringEncoder ebcdic("IBM037");
    expectRefusedInLittle({
        {"in an attribute", inAttribute},
        {"in text", declared + "<svg><desc>" + references + "</desc></svg>"},
        {"in the document type declaration",
         "<!DOCTYPE svg [<!ENTITY % p \"<!--" + large + "-->\">" + QByteArray("%p;").repeated(10'000) + "]><svg/>"},
        {"under a name with characters XML names leave out",
         "<!DOCTYPE svg [<!ENTITY e@~ \"" + large + "\">]><svg><g class='" + QByteArray("&e@~;").repeated(10'000) +
             "'/></svg>"},
        {"in UTF-16", utf16(QString::fromLatin1(inAttribute))},
        {"after a declaration of another encoding",
         "<?xml version='1.0' encoding='IBM037'?>" + QByteArray(ebcdic(QString::fromLatin1(inAttribute)))},
    });
}

// A small file whose attribute lists give each of many short elements a long default would read as gigabytes of
// tree; one that declares many attributes costs a look through all of them for each element it has. The check and
// the parse refuse both in little memory and processor time.
TEST(SvgXml, AttributeDefaultsAreBoundedInTheirSum)
{
    // 20,000 optional attributes declared for b, an element the document never uses.
    QByteArray manyDeclared = "<!ATTLIST b";
    for (int i = 0; i < 20'000; ++i)
        manyDeclared += " x" + QByteArray::number(i) + " CDATA #IMPLIED";
    // 25,000 elements each given a 60,000-character default make 1,500,000,000 characters.
    expectRefusedInLittle({
        {"written out", "<!DOCTYPE svg [<!ATTLIST a x CDATA \"" + QByteArray(60'000, 'x') + "\">]><svg>" +
                            QByteArray("<a/>").repeated(25'000) + "</svg>"},
        {"from one entity reference", "<!DOCTYPE svg [<!ENTITY e \"" + QByteArray(60'000, 'x') +
                                          "\"><!ATTLIST a x CDATA \"&e;\">]><svg>" +
                                          QByteArray("<a/>").repeated(25'000) + "</svg>"},
        {"declared for another element", "<!DOCTYPE svg [" + manyDeclared + ">]><svg>" +
                                             QByteArray("<a/>").repeated(900'000) + "</svg>"},
    });
}

// The reader compares each attribute of an element with every one before it: one element of tens of thousands of
// attributes, written out or in an entity's text that many references read again, would take minutes of processor
// time. The check and the parse refuse both in little.
TEST(SvgXml, ElementsOfManyAttributesAreRefusedInLittleTime)
{
    // Comparing every pair makes 80,000 attributes about 3.2 billion comparisons. 6,500 attributes
    // cost about 21 million per reading, about 5.4 billion over 256 references.
    expectRefusedInLittle({
        {"written out", "<svg><rect" + attributes(80'000) + "/></svg>"},
        {"in an entity's text read at each of many references",
         "<!DOCTYPE svg [<!ENTITY e \"<rect" + attributes(6'500) + "/>\">]><svg>" + QByteArray("&e;").repeated(256) +
             "</svg>"},
    });
}

// Four threads each parse the same document 200 times, and each result must have the same styles,
// selectors, transforms and gradient reference.
TEST(SvgParser, DocumentsParseOnSeveralThreadsAtOnce)
{
    const QString text = QStringLiteral(R"svg(<svg viewBox="0 0 10 10">
        <style>.a { fill: #00ff00 } g > .b { stroke: #0000ff }</style>
        <defs><linearGradient id="g" gradientTransform="rotate(5)"><stop offset="0" stop-color="red"/></linearGradient></defs>
        <g transform="translate(1 2) scale(3)"><path id="p" class="a b" d="M0 0 A5 5 0 0 1 10 0 q1 1 2 2z"/></g>
        <rect id="r" width="1" height="1" fill="url(#g)"/>
    </svg>)svg");
    // Atomic because all four threads add to it.
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const auto result = PTSVGParser::groupForSVGString(text);
                // A failed parse is simply not counted, so it shows as a shortfall in the total
                // instead of an assertion inside a worker thread.
                if (!result.ok())
                    continue;
                const auto p = find(**result, QStringLiteral("p"));
                const auto r = find(**result, QStringLiteral("r"));
                if (p && r && hex(p->fillColor()) == "#00ff00ff" && hex(p->strokeColor()) == "#0000ffff"
                    && r->fillGradient() && r->fillGradient()->transforms().size() == 1)
                    ++good;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Every parse must succeed and match: 4 threads × 200 parses = 800.
    EXPECT_EQ(good.load(), 800);
}

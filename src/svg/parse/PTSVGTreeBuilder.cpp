/*
 * Builds the parser's node tree from parsed XML. parseRoot applies the root's attributes and view
 * box, then parseBlock indexes an element's defs children by id and sends each child through
 * parseBaseBlock, which charges the shared budget and dispatches by node type through the Handlers
 * table. References from use elements and gradient hrefs are resolved by elementForID and followed
 * only through followReference, whose stack in the budget stops cycles and deep chains. Nested svg
 * elements are parsed as separate documents against the same budget.
 */
#include "svg/parse/PTSVGTreeBuilder.h"

#include "platform/runtime/Logging.h"
#include "svg/parse/PTSVGAttributeReader.h"
#include "svg/model/PTSVGImage.h"
#include "svg/model/PTSVGLinearGradient.h"
#include "svg/model/PTSVGPath.h"
#include "svg/model/PTSVGPattern.h"
#include "svg/model/PTSVGRadialGradient.h"
#include "svg/parse/PTSVGShapeReader.h"
#include "svg/parse/PTSVGStyleSheet.h"
#include "svg/PTSVGUtils.h"
#include "svg/dom/PTSVGXmlNode.h"
#include "svg/dom/PTSVGXmlWriter.h"

#include <algorithm>

namespace {

PTSVGNodeType typeOf(const PTSVGXmlNode& node)
{
    return PTSVGNode::typeForString(node.isElement() ? node.localName() : QStringView(), node.isText());
}

// The target of a reference attribute: SVG 2's href, or xlink:href; only same-document "#id" references count.
QString referencedID(const PTSVGXmlNode& element)
{
    // When both are present xlink:href wins; "#grad" gives "grad", while "other.svg#grad" or no
    // attribute gives an empty string.
    const QString* href = element.attribute(u"xlink:href");
    if (!href)
        href = element.attribute(u"href");
    if (!href || !href->startsWith(u'#'))
        return {};
    return href->mid(1);
}

template <typename Node>
std::shared_ptr<Node> makeNode(const PTSVGXmlNode& element, PTSVGNodeType type, PTSVGGroup* parent)
{
    // The node is not attached to the parent here; each handler decides whether it becomes a drawn
    // child, a def, or both.
    auto node = std::make_shared<Node>();
    node->setType(type);
    node->setName(element.localName().toString());
    node->setParentNode(parent);
    return node;
}

// Gradients and masks measure in the object's bounding box unless told otherwise.
void setupDefaults(PTSVGNode& node)
{
    const auto type = node.type();
    if (type == PTSVGNodeTypeLinearGradient || type == PTSVGNodeTypeRadialGradient || type == PTSVGNodeTypeMask)
        node.setUnits(1);
}

// Whether a referenced node draws something when placed in the tree by a use element.
bool isDrawable(const PTSVGNode& node)
{
    // Glyph paths, patterns and groups of any other type, such as clip paths, masks and fonts,
    // give false, as does every node not matched below.
    if (dynamic_cast<const PTSVGPath*>(&node))
        return node.type() != PTSVGNodeTypeGlyph;
    if (dynamic_cast<const PTSVGImage*>(&node))
        return true;
    if (dynamic_cast<const PTSVGPattern*>(&node))
        return false;
    if (dynamic_cast<const PTSVGGroup*>(&node)) {
        const auto type = node.type();
        return type == PTSVGNodeTypeGroup || type == PTSVGNodeTypeSwitch || type == PTSVGNodeTypeSVG;
    }
    return false;
}

} // namespace

// Indexed by PTSVGNodeType, so entries must stay in the enum's order with Unknown last; a null
// entry makes parseBaseBlock skip the element and its whole subtree.
const PTSVGTreeBuilder::Handler PTSVGTreeBuilder::Handlers[PTSVGNodeTypeUnknown + 1] = {
    &PTSVGTreeBuilder::parseGroup,      // g
    &PTSVGTreeBuilder::parsePath,       // path
    nullptr,                            // defs: its children are handled by parseDefsForElement
    &PTSVGTreeBuilder::parseShape,      // polygon
    &PTSVGTreeBuilder::parseShape,      // polyline
    &PTSVGTreeBuilder::parseRect,       // rect
    &PTSVGTreeBuilder::parseShape,      // line
    &PTSVGTreeBuilder::parseShape,      // circle
    &PTSVGTreeBuilder::parseShape,      // ellipse
    &PTSVGTreeBuilder::parseUse,        // use
    &PTSVGTreeBuilder::parseGradient,   // linearGradient
    &PTSVGTreeBuilder::parseGradient,   // radialGradient
    &PTSVGTreeBuilder::parseClipPath,   // clipPath
    &PTSVGTreeBuilder::parseGroup,      // font
    &PTSVGTreeBuilder::parseGlyph,      // glyph
    &PTSVGTreeBuilder::parseGroup,      // mask
    &PTSVGTreeBuilder::parseImage,      // image
    &PTSVGTreeBuilder::parsePattern,    // pattern
    &PTSVGTreeBuilder::parseNestedSVG,  // svg
    nullptr,                            // text
    nullptr,                            // tspan and text nodes
    &PTSVGTreeBuilder::parseStyle,      // style
    &PTSVGTreeBuilder::parseGroup,      // switch
    nullptr,                            // anything else
};

PTSVGTreeBuilder::PTSVGTreeBuilder(PTSVGParser& parser, const PTSVGXmlNode& root,
                                   const PTSVGParser::FoundSubSVG& foundSubSVG, const QSizeF* parentViewport,
                                   PTSVGParseBudget& budget)
    : parser_(parser), root_(root), foundSubSVG_(foundSubSVG), parentViewport_(parentViewport), budget_(budget)
{
}

PTSVGTreeBuilder::~PTSVGTreeBuilder() = default;

void PTSVGTreeBuilder::parse()
{
    parseRoot();
}

void PTSVGTreeBuilder::parseRoot()
{
    // A nested document's position belongs to the group that holds it in the outer tree.
    if (parentViewport_)
        applyAttributes(root_, parser_, {u"x", u"y"});
    else
        applyAttributes(root_, parser_);
    // The view box is read before any child, since rectangles resolve percentages against it and
    // nested svg elements take its size as their viewport.
    readViewBox();
    parser_.setName(root_.localName().toString());
    parseBlock(root_, parser_);
}

void PTSVGTreeBuilder::readViewBox()
{
    // A size in per cent refers to the parent viewport: a fraction of it in a nested document, nothing at the
    // root (which has none), where the other size or the view box fills in.
    auto sizeAttribute = [&](QStringView name, double parentSize) -> double {
        const QString* text = root_.attribute(name);
        if (!text)
            return parentViewport_ ? parentSize : 0;
        // With a 400 by 300 parent viewport, width="50%" yields 200 and a missing height yields
        // 300; at the root both yield 0.
        const float value = PTSVGUtils::leadingFloat(*text);
        if (text->trimmed().endsWith(u'%'))
            return parentViewport_ ? value / 100.0 * parentSize : 0;
        return value;
    };
    const double parentWidth = parentViewport_ ? parentViewport_->width() : 0;
    const double parentHeight = parentViewport_ ? parentViewport_->height() : 0;
    double width = sizeAttribute(u"width", parentWidth);
    double height = sizeAttribute(u"height", parentHeight);
    if (const QString* viewBox = root_.attribute(u"viewBox")) {
        auto numbers = PTSVGUtils::parseViewBox(*viewBox);
        // Missing numbers are padded with zeros: "0 0 100" becomes a 100 by 0 box.
        numbers.resize(4, 0.0);
        parser_.viewBox_ = QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
    } else {
        // Without a view box each size stands in for the other when it is 0: a root with
        // width="200" and no height gets a 200 by 200 box at the origin.
        const double w = width == 0 ? height : width;
        const double h = height == 0 ? width : height;
        parser_.viewBox_ = QRectF(0, 0, w, h);
    }
    // A size that came out 0 (missing, or in per cent at the root) is taken from the view box.
    parser_.proposedViewSize_ = QSizeF(width == 0 ? parser_.viewBox_.width() : width,
                                       height == 0 ? parser_.viewBox_.height() : height);
}

void PTSVGTreeBuilder::parseBlock(const PTSVGXmlNode& element, PTSVGGroup& group)
{
    // Defs are indexed before any child is parsed, so a use among the children can reach ids from
    // this element's defs; ids in a deeper group's defs become known only once that group is
    // reached.
    parseDefsForElement(element);
    for (const auto& child : element.children())
        parseBaseBlock(*child, group);
}

void PTSVGTreeBuilder::parseDefsForElement(const PTSVGXmlNode& element)
{
    for (const auto& defs : element.children()) {
        if (!defs->isElement() || typeOf(*defs) != PTSVGNodeTypeDefs)
            continue;
        // A defs inside a defs defines as much as the outer one.
        parseDefsForElement(*defs);
        // Nested defs were indexed just before this loop, so when both define an id the outer
        // defs' entry, inserted later, replaces the inner one.
        for (const auto& child : defs->children()) {
            if (!child->isElement())
                continue;
            const auto type = typeOf(*child);
            // Fonts, glyphs and style elements take effect unreferenced, so they are parsed at
            // once into the parser's root group; any other known element with an id is only
            // recorded and is parsed afresh each time it is referenced.
            if (type == PTSVGNodeTypeFont || type == PTSVGNodeTypeGlyph || type == PTSVGNodeTypeStyle)
                parseBaseBlock(*child, parser_);
            else if (type != PTSVGNodeTypeUnknown && child->hasAttribute(u"id"))
                baseDefinitions_.insert(child->attributeValue(u"id"), child.get());
        }
    }
}

void PTSVGTreeBuilder::parseBaseBlock(const PTSVGXmlNode& element, PTSVGGroup& parent)
{
    // Text and other non-element nodes are skipped without touching the budget.
    if (!element.isElement())
        return;
    // Once MaximumNodes elements have been counted, every later element and its subtree are
    // dropped without notice.
    if (budget_.nodes >= PTSVGParseBudget::MaximumNodes)
        return;
    ++budget_.nodes;
    if (!budget_.referenceStack.empty())
        ++budget_.referencedNodes;
    const auto type = typeOf(element);
    if (const Handler handler = Handlers[type])
        (this->*handler)(element, parent, type);
}

void PTSVGTreeBuilder::applyAttributes(const PTSVGXmlNode& element, PTSVGNode& node,
                                       std::initializer_list<QStringView> ignore)
{
    PTSVGAttributeReader(*this, element, node, ignore).apply();
}

void PTSVGTreeBuilder::recordIdElement(const QString& identifier, const PTSVGXmlNode& element)
{
    idElements_.insert(identifier, &element);
}

const PTSVGXmlNode* PTSVGTreeBuilder::elementForID(const QString& identifier) const
{
    if (const auto* element = baseDefinitions_.value(identifier))
        return element;
    return idElements_.value(identifier);
}

template <typename Work>
bool PTSVGTreeBuilder::followReference(const PTSVGXmlNode& element, Work&& work)
{
    auto& stack = budget_.referenceStack;
    // A reference is dropped when its element is already being followed, when
    // MaximumReferenceDepth references are open, or when referencesExhausted reports true; false
    // tells the caller its work never ran.
    if (std::find(stack.begin(), stack.end(), &element) != stack.end()
        || stack.size() >= size_t(PTSVGParseBudget::MaximumReferenceDepth) || budget_.referencesExhausted()) {
        qCDebug(lcSvg) << "reference dropped (cycle or limit):" << element.attributeValue(u"id");
        return false;
    }
    // The element stays on the stack only while work runs, so siblings may reference it again;
    // only re-entry from within its own work counts as a cycle.
    stack.push_back(&element);
    work();
    stack.pop_back();
    return true;
}

std::shared_ptr<PTSVGNode> PTSVGTreeBuilder::definedObjectForID(const QString& identifier)
{
    const PTSVGXmlNode* element = identifier.isEmpty() ? nullptr : elementForID(identifier);
    if (!element)
        return nullptr;
    // Each call parses the referenced element anew into a throwaway group, so every use gets its
    // own copy to reparent and edit.
    auto group = std::make_shared<PTSVGGroup>();
    if (!followReference(*element, [&] { parseBaseBlock(*element, *group); }))
        return nullptr;
    // The group is kept in definedGroups_ even when defForID then finds nothing, as for a style
    // element, whose handler adds no def.
    parser_.definedGroups_.push_back(group);
    return group->defForID(identifier);
}

void PTSVGTreeBuilder::parseGroup(const PTSVGXmlNode& element, PTSVGGroup& parent, PTSVGNodeType type)
{
    auto group = makeNode<PTSVGGroup>(element, type, &parent);
    // Only g and switch become drawn children; fonts and masks arriving here are kept only as
    // defs, reachable by id.
    if (type == PTSVGNodeTypeGroup || type == PTSVGNodeTypeSwitch)
        parent.addChild(group);
    setupDefaults(*group);
    applyAttributes(element, *group);
    parseBlock(element, *group);
    parent.addDef(group);
}

void PTSVGTreeBuilder::parsePath(const PTSVGXmlNode& element, PTSVGGroup& parent, PTSVGNodeType type)
{
    auto path = makeNode<PTSVGPath>(element, type, &parent);
    parent.addChild(path);
    setupDefaults(*path);
    applyAttributes(element, *path);
    PTSVGShapeReader::parsePathCommandData(element.attributeValue(u"d"), *path);
    parent.addDef(path);
}

void PTSVGTreeBuilder::parseShape(const PTSVGXmlNode& element, PTSVGGroup& parent, PTSVGNodeType type)
{
    auto path = makeNode<PTSVGPath>(element, type, &parent);
    parent.addChild(path);
    setupDefaults(*path);
    applyAttributes(element, *path);
    // Handlers send only polygon, polyline, line, circle and ellipse here, so the default case is
    // the line.
    switch (type) {
    case PTSVGNodeTypePolygon:
        PTSVGShapeReader::parsePolygon(element, *path);
        break;
    case PTSVGNodeTypePolyline:
        PTSVGShapeReader::parsePolyline(element, *path);
        break;
    case PTSVGNodeTypeCircle:
        PTSVGShapeReader::parseCircle(element, *path);
        break;
    case PTSVGNodeTypeEllipse:
        PTSVGShapeReader::parseEllipse(element, *path);
        break;
    default:
        PTSVGShapeReader::parseLine(element, *path);
        break;
    }
    parent.addDef(path);
}

void PTSVGTreeBuilder::parseRect(const PTSVGXmlNode& element, PTSVGGroup& parent, PTSVGNodeType type)
{
    // Percentages in the rectangle resolve against the view box of the document being built, which
    // inside a nested svg is that document's own.
    auto path = makeNode<PTSVGPath>(element, type, &parent);
    parent.addChild(path);
    // The position is part of the geometry, so x and y are not kept as attributes.
    PTSVGShapeReader::parseRect(element, *path, parser_.viewBox_);
    setupDefaults(*path);
    applyAttributes(element, *path, {u"x", u"y"});
    parent.addDef(path);
}

void PTSVGTreeBuilder::parseUse(const PTSVGXmlNode& element, PTSVGGroup& parent, PTSVGNodeType)
{
    // An empty, unknown or cyclic reference, or one to a node that does not draw, leaves nothing
    // in the tree.
    const auto node = definedObjectForID(referencedID(element));
    if (!node || !isDrawable(*node))
        return;
    // The use element becomes the group around a fresh copy of what it references: its presentation
    // attributes are inherited by the copy, its transform applies outside its x/y translation.
    auto group = makeNode<PTSVGGroup>(element, PTSVGNodeTypeGroup, &parent);
    parent.addChild(group);
    // width and height are ignored, and x, y and the href are consumed by the translation and the
    // copy below rather than kept as attributes.
    applyAttributes(element, *group, {u"x", u"y", u"width", u"height", u"xlink:href", u"href"});
    auto transforms = group->transforms();
    transforms.push_back(PTSVGTransform::transformByTranslatingX(PTSVGUtils::leadingFloat(element.attributeValue(u"x")),
                                                                 PTSVGUtils::leadingFloat(element.attributeValue(u"y"))));
    group->setTransforms(std::move(transforms));
    // The copy drops its id so the tree holds no second node with the referenced id, and its
    // parent pointers move from the throwaway group to this one.
    node->setIdentifier({});
    node->setParentNode(group.get());
    node->setIntermediateParentNode(group.get());
    group->addChild(node);
    parent.addDef(group);
}

std::unique_ptr<PTSVGXmlNode> PTSVGTreeBuilder::mergedGradientElement(const PTSVGXmlNode& element)
{
    const QString id = referencedID(element);
    const PTSVGXmlNode* referenced = id.isEmpty() ? nullptr : elementForID(id);
    std::unique_ptr<PTSVGXmlNode> base;
    if (referenced) {
        const auto type = typeOf(*referenced);
        // Only a gradient serves as a base, and it is merged with its own reference first, so a
        // chain from a to b to c is flattened; an href to any other element is ignored.
        if (type == PTSVGNodeTypeLinearGradient || type == PTSVGNodeTypeRadialGradient)
            followReference(*referenced, [&] { base = mergedGradientElement(*referenced); });
    }
    // A cycle or spent budget also leaves base empty, and the element is then used as it stands.
    if (!base)
        return element.clone();
    // The referring element's attributes win; its own stops, when it has any, replace the referenced ones.
    const bool ownStops = std::any_of(element.children().begin(), element.children().end(),
                                      [](const auto& child) { return child->isElement(); });
    auto merged = std::make_unique<PTSVGXmlNode>(PTSVGXmlNode::Kind::Element, element.name());
    // The id stays the referring element's own: taking the referenced one's would make this gradient stand
    // in for it.
    for (const auto& attribute : base->attributes()) {
        if (attribute.name != u"id")
            merged->setAttribute(attribute.name, attribute.value);
    }
    // With b holding x1="0", x2="1" and stops, and a holding href="#b" and x2="0.5" without
    // children, the result carries x1="0", x2="0.5", a's href and b's stops.
    for (const auto& attribute : element.attributes())
        merged->setAttribute(attribute.name, attribute.value);
    for (const auto& child : (ownStops ? element : *base).children())
        merged->appendChild(child->clone());
    return merged;
}

void PTSVGTreeBuilder::parseGradient(const PTSVGXmlNode& element, PTSVGGroup& parent, PTSVGNodeType type)
{
    const bool hasReference = !referencedID(element).isEmpty();
    const std::unique_ptr<PTSVGXmlNode> merged = hasReference ? mergedGradientElement(element) : nullptr;
    const PTSVGXmlNode& source = merged ? *merged : element;
    std::shared_ptr<PTSVGGradient> gradient;
    if (type == PTSVGNodeTypeLinearGradient) {
        // The node takes its name from the original element, while stops and attributes come from
        // the merged copy.
        auto linear = makeNode<PTSVGLinearGradient>(element, type, &parent);
        PTSVGLinearGradient::parseGradient(source, *linear);
        gradient = linear;
    } else {
        auto radial = makeNode<PTSVGRadialGradient>(element, type, &parent);
        PTSVGRadialGradient::parseGradient(source, *radial);
        gradient = radial;
    }
    setupDefaults(*gradient);
    applyAttributes(source, *gradient);
    // The id belongs to this element: the merged copy is gone once parsing ends.
    if (merged && !gradient->identifier().isEmpty())
        recordIdElement(gradient->identifier(), element);
    parent.addDef(gradient);
}

void PTSVGTreeBuilder::parseClipPath(const PTSVGXmlNode& element, PTSVGGroup& parent, PTSVGNodeType type)
{
    auto group = makeNode<PTSVGGroup>(element, type, &parent);
    setupDefaults(*group);
    applyAttributes(element, *group);
    parseBlock(element, *group);
    parent.addDef(group);
}

void PTSVGTreeBuilder::parseGlyph(const PTSVGXmlNode& element, PTSVGGroup& parent, PTSVGNodeType type)
{
    const QString data = element.attributeValue(u"d");
    if (data.isEmpty())
        return;
    auto glyph = makeNode<PTSVGPath>(element, type, &parent);
    setupDefaults(*glyph);
    applyAttributes(element, *glyph);
    PTSVGShapeReader::parsePathCommandData(data, *glyph);
    const QRectF bounds = glyph->path().controlPointBounds();
    // Only a glyph whose control points span a positive width and height is kept, so one
    // horizontal line, zero high, is dropped; glyphs never join the parent's children or defs.
    if (bounds.width() > 0 && bounds.height() > 0)
        parser_.addGlyph(glyph);
}

void PTSVGTreeBuilder::parseImage(const PTSVGXmlNode& element, PTSVGGroup& parent, PTSVGNodeType type)
{
    auto image = makeNode<PTSVGImage>(element, type, &parent);
    setupDefaults(*image);
    applyAttributes(element, *image);
    // As in referencedID xlink:href wins, but here the whole value goes to the image loader rather
    // than an id.
    const QString* href = element.attribute(u"xlink:href");
    if (!href)
        href = element.attribute(u"href");
    if (href)
        image->loadFromBase64EncodedString(*href);
    parent.addChild(image);
    parent.addDef(image);
}

void PTSVGTreeBuilder::parsePattern(const PTSVGXmlNode& element, PTSVGGroup& parent, PTSVGNodeType type)
{
    auto pattern = makeNode<PTSVGPattern>(element, type, &parent);
    setupDefaults(*pattern);
    applyAttributes(element, *pattern);
    parseBlock(element, *pattern);
    parent.addDef(pattern);
}

void PTSVGTreeBuilder::parseNestedSVG(const PTSVGXmlNode& element, PTSVGGroup& parent, PTSVGNodeType type)
{
    auto group = makeNode<PTSVGGroup>(element, type, &parent);
    setupDefaults(*group);
    applyAttributes(element, *group);
    // Per-cent sizes in the nested document resolve against this document's view box size.
    const QSizeF viewport = parser_.viewBox_.size();
    // The nested parse gets no callback, so only svg elements of this document reach foundSubSVG_,
    // and it shares budget_, so its nodes count towards the same limits; on failure nothing is
    // added.
    auto nested = PTSVGParser::groupForElement(element, {}, &viewport, &budget_);
    if (!nested) {
        qCDebug(lcSvg) << "nested svg dropped:" << nested.error().toString();
        return;
    }
    if (foundSubSVG_) {
        auto copy = element.clone();
        // x and y are left out of the serialized copy because the outer group applies them, just
        // as parseRoot ignores them in a nested document.
        copy->removeAttribute(u"x");
        copy->removeAttribute(u"y");
        foundSubSVG_(parser_, *nested, PTSVGXmlWriter::toString(*copy));
    }
    group->setSvg(*nested);
    parent.addChild(group);
    parent.addDef(group);
    parser_.addSubSVG(*nested);
}

void PTSVGTreeBuilder::parseStyle(const PTSVGXmlNode& element, PTSVGGroup&, PTSVGNodeType)
{
    // Every style element feeds one sheet in document order, so rules from later style elements
    // win specificity ties; the element itself adds nothing to the tree.
    if (!styleSheet_)
        styleSheet_ = std::make_unique<PTSVGStyleSheet>();
    styleSheet_->parseStyleBlock(element.textContent());
}

/*
 * Gives every parsed SVG element its shared behaviour: mapping element names to node types,
 * copying fields between nodes, a per-node definition registry, and getters that resolve inherited
 * presentation values. Unset paint, colour, dash and rule values are found by walking parentNode_
 * links upward until some node has its own. Lengths walk while their inherit flag is set. The
 * walks read the tree as it stands, so parents must be set before the getters give inherited
 * results.
 */
#include "svg/model/PTSVGNode.h"

#include "svg/model/PTSVGDef.h"
#include "svg/model/PTSVGGradient.h"
#include "svg/model/PTSVGGroup.h"
#include "svg/parse/PTSVGParser.h"
#include "svg/model/PTSVGPattern.h"
#include "svg/PTSVGUtils.h"

namespace {

// resolvedLength climbs past a length with this flag, so the value given here is only what the
// root returns when no ancestor sets the property.
PTSVGUnitLength inheritedLength(double value)
{
    PTSVGUnitLength length(value);
    length.setInherit(true);
    return length;
}

struct NamedType {
    const char16_t* name;
    PTSVGNodeType type;
};

// Searched in order by typeForString; the names are lower case, but the comparison ignores case,
// so "linearGradient" matches.
const NamedType NamedTypes[] = {
    {u"g", PTSVGNodeTypeGroup}, {u"path", PTSVGNodeTypePath}, {u"defs", PTSVGNodeTypeDefs},
    {u"polygon", PTSVGNodeTypePolygon}, {u"polyline", PTSVGNodeTypePolyline}, {u"rect", PTSVGNodeTypeRect},
    {u"line", PTSVGNodeTypeLine}, {u"circle", PTSVGNodeTypeCircle}, {u"ellipse", PTSVGNodeTypeEllipse},
    {u"use", PTSVGNodeTypeUse}, {u"lineargradient", PTSVGNodeTypeLinearGradient},
    {u"radialgradient", PTSVGNodeTypeRadialGradient}, {u"clippath", PTSVGNodeTypeClipPath},
    {u"font", PTSVGNodeTypeFont}, {u"glyph", PTSVGNodeTypeGlyph}, {u"mask", PTSVGNodeTypeMask},
    {u"image", PTSVGNodeTypeImage}, {u"pattern", PTSVGNodeTypePattern}, {u"svg", PTSVGNodeTypeSVG},
    {u"text", PTSVGNodeTypeText}, {u"tspan", PTSVGNodeTypeTSpan}, {u"style", PTSVGNodeTypeStyle},
    {u"switch", PTSVGNodeTypeSwitch},
};

} // namespace

// Fill opacity, stroke opacity, stroke width and dash offset start flagged as inherited; opacity
// starts at 1 without setting the flag.
PTSVGNode::PTSVGNode()
    : fillOpacity_(inheritedLength(1.0)), strokeOpacity_(inheritedLength(1.0)), strokeWidth_(inheritedLength(0.0)),
      opacity_(PTSVGUnitLength(1.0)), strokeDashOffset_(inheritedLength(0.0))
{
}

PTSVGNode::~PTSVGNode() = default;

// A name in the table wins even for a text node; only an unmatched text node becomes a tspan, and
// an HTML tag becomes a group.
PTSVGNodeType PTSVGNode::typeForString(QStringView name, bool isTextNode)
{
    for (const auto& entry : NamedTypes) {
        if (name.compare(QStringView(entry.name), Qt::CaseInsensitive) == 0)
            return entry.type;
    }
    if (isTextNode)
        return PTSVGNodeTypeTSpan;
    if (PTSVGIsHTMLTag(name))
        return PTSVGNodeTypeGroup;
    return PTSVGNodeTypeUnknown;
}

// Copies the base fields only; PTSVGGroup overrides this to copy children as well.
std::shared_ptr<PTSVGNode> PTSVGNode::clone() const
{
    auto copy = std::make_shared<PTSVGNode>();
    copy->applyPropertiesFromNode(*this);
    return copy;
}

// Member-wise copy: the parent pointers are copied raw, so a copy points at the other node's
// parent until it is set again. Definitions, gradients, patterns, clip path, mask and nested
// document are shared pointers, so they are shared, not duplicated.
void PTSVGNode::applyPropertiesFromNode(const PTSVGNode& other)
{
    shouldRender_ = other.shouldRender_;
    usesDefaultFillColor_ = other.usesDefaultFillColor_;
    type_ = other.type_;
    name_ = other.name_;
    classNameList_ = other.classNameList_;
    className_ = other.className_;
    unicode_ = other.unicode_;
    x_ = other.x_;
    y_ = other.y_;
    width_ = other.width_;
    height_ = other.height_;
    fillColor_ = other.fillColor_;
    fillOpacity_ = other.fillOpacity_;
    strokeColor_ = other.strokeColor_;
    strokeOpacity_ = other.strokeOpacity_;
    strokeWidth_ = other.strokeWidth_;
    opacity_ = other.opacity_;
    color_ = other.color_;
    identifier_ = other.identifier_;
    parentNode_ = other.parentNode_;
    intermediateParentNode_ = other.intermediateParentNode_;
    transforms_ = other.transforms_;
    windingRule_ = other.windingRule_;
    clipRule_ = other.clipRule_;
    aspectRatio_ = other.aspectRatio_;
    def_ = other.def_;
    fillGradient_ = other.fillGradient_;
    strokeGradient_ = other.strokeGradient_;
    fillPattern_ = other.fillPattern_;
    strokePattern_ = other.strokePattern_;
    clipPath_ = other.clipPath_;
    lineCapStyle_ = other.lineCapStyle_;
    lineJoinStyle_ = other.lineJoinStyle_;
    strokeDashArray_ = other.strokeDashArray_;
    strokeDashOffset_ = other.strokeDashOffset_;
    svg_ = other.svg_;
    mask_ = other.mask_;
    units_ = other.units_;
    contentUnits_ = other.contentUnits_;
    blendMode_ = other.blendMode_;
}

void PTSVGNode::addDef(const std::shared_ptr<PTSVGNode>& node)
{
    if (!node || node->identifier().isEmpty())
        return;
    if (!def_)
        def_ = std::make_shared<PTSVGDef>();
    def_->addDef(node);
}

std::shared_ptr<PTSVGNode> PTSVGNode::defForID(const QString& identifier) const
{
    // This node first, then each ancestor, so a definition nearer the node hides one with the same
    // id higher up; the walk follows parentNode_ only.
    for (const PTSVGNode* node = this; node; node = node->parentNode_) {
        if (node->def_) {
            if (auto found = node->def_->defForID(identifier))
                return found;
        }
    }
    return nullptr;
}

void PTSVGNode::setClassName(const QString& className)
{
    className_ = className;
    // split keeps empty parts, so "a  b" with two spaces gives three entries, the middle one
    // empty.
    classNameList_ = className.split(u' ');
}

const PTSVGNode* PTSVGNode::fillSource() const
{
    const PTSVGNode* node = this;
    // Stops at the first node with any of colour, gradient or pattern; nullptr when the chain has
    // none, and the getters below turn that into empty results.
    while (node && !node->hasOwnFill())
        node = node->parentNode_;
    return node;
}

const PTSVGNode* PTSVGNode::strokeSource() const
{
    const PTSVGNode* node = this;
    while (node && !node->hasOwnStroke())
        node = node->parentNode_;
    return node;
}

std::optional<QColor> PTSVGNode::fillColor() const
{
    const PTSVGNode* source = fillSource();
    // Can still be empty when the deciding node's fill is a gradient or a pattern.
    return source ? source->fillColor_ : std::nullopt;
}

std::shared_ptr<PTSVGGradient> PTSVGNode::fillGradient() const
{
    const PTSVGNode* source = fillSource();
    return source ? source->fillGradient_ : nullptr;
}

std::shared_ptr<PTSVGPattern> PTSVGNode::fillPattern() const
{
    const PTSVGNode* source = fillSource();
    return source ? source->fillPattern_ : nullptr;
}

std::optional<QColor> PTSVGNode::strokeColor() const
{
    const PTSVGNode* source = strokeSource();
    return source ? source->strokeColor_ : std::nullopt;
}

std::shared_ptr<PTSVGGradient> PTSVGNode::strokeGradient() const
{
    const PTSVGNode* source = strokeSource();
    return source ? source->strokeGradient_ : nullptr;
}

std::shared_ptr<PTSVGPattern> PTSVGNode::strokePattern() const
{
    const PTSVGNode* source = strokeSource();
    return source ? source->strokePattern_ : nullptr;
}

QColor PTSVGNode::color() const
{
    for (const PTSVGNode* node = this; node; node = node->parentNode_) {
        if (node->color_)
            return *node->color_;
    }
    return Qt::black;
}

PTSVGNode::Length PTSVGNode::resolvedLength(Length PTSVGNode::*field) const
{
    const PTSVGNode* node = this;
    // Climbs while the field is present and flagged. An absent field stops the walk and comes back
    // empty, and a root value comes back flag included. Example: a child's stroke width keeps its
    // inherited default 0, and its parent holds an unflagged 2, so the child returns 2.
    while ((node->*field) && (node->*field)->inherit() && node->parentNode_)
        node = node->parentNode_;
    return node->*field;
}

const std::vector<double>& PTSVGNode::strokeDashArray() const
{
    // An empty vector given on a node stops the walk (a solid line), unlike an unset optional; the
    // static empty vector lets the getter return a reference when no node has one.
    static const std::vector<double> solid;
    for (const PTSVGNode* node = this; node; node = node->parentNode_) {
        if (node->strokeDashArray_)
            return *node->strokeDashArray_;
    }
    return solid;
}

int PTSVGNode::windingRule() const
{
    const PTSVGNode* node = this;
    // Unlike the lengths, a 2 that reaches the root is returned as is, so callers can receive it.
    while (node->windingRule_ == 2 && node->parentNode_)
        node = node->parentNode_;
    return node->windingRule_;
}

int PTSVGNode::clipRule() const
{
    const PTSVGNode* node = this;
    while (node->clipRule_ == 2 && node->parentNode_)
        node = node->parentNode_;
    return node->clipRule_;
}

int PTSVGNode::lineCapStyle() const
{
    const PTSVGNode* node = this;
    // Same walk as windingRule, with 4 as the inherit value.
    while (node->lineCapStyle_ == 4 && node->parentNode_)
        node = node->parentNode_;
    return node->lineCapStyle_;
}

int PTSVGNode::lineJoinStyle() const
{
    const PTSVGNode* node = this;
    while (node->lineJoinStyle_ == 4 && node->parentNode_)
        node = node->parentNode_;
    return node->lineJoinStyle_;
}

QString PTSVGNode::description() const
{
    // The two-string arg fills %1 and %2 in one pass, so a name that contains "%2" is not
    // substituted again.
    return QStringLiteral("<%1%2>").arg(name_, identifier_.isEmpty() ? QString() : QStringLiteral(" #") + identifier_);
}

QDebug operator<<(QDebug debug, const PTSVGNode& node)
{
    // The saver restores quoting and spacing when it goes out of scope, so the switches only
    // affect this write.
    const QDebugStateSaver saver(debug);
    debug.noquote().nospace() << node.description();
    return debug;
}

// The debug texts of the engine's values and nodes, as the log prints them.
#include "SvgTestTrees.h"

#include "svg/model/PTSVGGroup.h"
#include "svg/model/PTSVGPath.h"
#include "svg/model/PTSVGTransform.h"
#include "svg/model/PTSVGUnitLength.h"
#include "svg/parse/PTSVGStyle.h"
#include "svg/parse/PTSVGStyleSheetSelectorRaw.h"

#include <QDebug>

#include <gtest/gtest.h>

namespace {

// QDebug pads what it streams with spaces, so the text is trimmed before the comparison.
template <typename Value>
std::string logged(const Value& value)
{
    QString text;
    QDebug(&text) << value;
    return text.trimmed().toStdString();
}

} // namespace

TEST(SvgDescriptions, ValuesPrintWhatTheyHold)
{
    // A plain length prints its number with six decimals.
    EXPECT_EQ(logged(PTSVGUnitLength(12.5)), "12.500000");
    // A percentage reads as one, not as its stored fraction.
    EXPECT_EQ(logged(*PTSVGUnitLength::unitWithString(u"50%")), "50.000000%");

    // Spaces around the colon are dropped. Properties print in the order given, each ending in a
    // semicolon, inside braces.
    EXPECT_EQ(logged(PTSVGStyle::parseStyleString(u"fill: red; stroke : #00f")),
              "{fill = red; stroke = #00f;}");
    EXPECT_EQ(logged(PTSVGStyle()), "{}");

    // One compound selector is reused for all four checks. Only its combinator changes, so the
    // rest of the expected text stays the same.
    PTSVGStyleSheetSelectorRaw compound;
    compound.tag = QStringLiteral("g");
    compound.identifier = QStringLiteral("top");
    compound.addClassName(QStringLiteral("a"));
    compound.addClassName(QStringLiteral("b"));
    const struct {
        PTSVGStyleSheetSelectorRaw::Combinator combinator;
        const char* text;
    } combinators[] = {{PTSVGStyleSheetSelectorRaw::Descendant, " "},
                       {PTSVGStyleSheetSelectorRaw::Child, ">"},
                       {PTSVGStyleSheetSelectorRaw::GeneralSibling, "~"},
                       {PTSVGStyleSheetSelectorRaw::AdjacentSibling, "+"}};
    for (const auto& c : combinators) {
        compound.combinator = c.combinator;
        EXPECT_EQ(logged(compound), "Combinator: " + std::string(c.text) + ", Tag: g, Classes: (a, b), Identifier: top");
    }

    // Each transform prints its name and numbers, then its SVG form with comma-separated arguments
    // in parentheses. The two come back in source order.
    const std::vector<PTSVGTransform> transforms = PTSVGTransform::transformsForString(u"rotate(90 10 10) scale(2)");
    ASSERT_EQ(transforms.size(), 2u);
    EXPECT_EQ(logged(transforms[0]), "<rotate 90 10 10> (rotate(90, 10, 10))");
    EXPECT_EQ(logged(transforms[1]), "<scale 2> (scale(2))");
}

TEST(SvgDescriptions, GroupsPrintThemselvesThenTheirChildren)
{
    const auto parser = svgtest::parseBody(QStringLiteral(
        R"(<g id="outer"><path id="p" d="M0 0h1"/><g id="inner"><rect width="1" height="1"/></g><g/></g>)"));
    const auto outer = svgtest::findAs<PTSVGGroup>(*parser, QStringLiteral("outer"));
    ASSERT_TRUE(outer);
    // A group prints its tag and id, then a dash and its children in parentheses, nested to any
    // depth. An empty group still prints "()", and a leaf such as the path has no dash.
    EXPECT_EQ(logged(*outer), "<g #outer> - (<path #p>, <g #inner> - (<rect>), <g> - ())");
    EXPECT_EQ(logged(*svgtest::find(*parser, QStringLiteral("p"))), "<path #p>");
}

// A document nested far deeper than a C stack would take, printed whole.
TEST(SvgDescriptions, ADeepTreePrintsWithoutRecursion)
{
    // Each level is linked to its parent both ways before the loop descends. Root then owns level
    // 1, and each group owns the next.
    constexpr int Depth = 100'000;
    auto root = std::make_shared<PTSVGGroup>();
    root->setName(QStringLiteral("g"));
    PTSVGGroup* parent = root.get();
    for (int level = 1; level < Depth; ++level) {
        auto child = std::make_shared<PTSVGGroup>();
        child->setName(QStringLiteral("g"));
        child->setParentNode(parent);
        parent->addChild(child);
        parent = child.get();
    }
    const QString text = root->description();
    // There is one opening text and one closing parenthesis per level, so every level was printed.
    EXPECT_EQ(text.count(QStringLiteral("<g> - (")), Depth);
    EXPECT_TRUE(text.endsWith(QString(Depth, QLatin1Char(')'))));
    // Let go of the chain from the bottom: the nodes' own destructors would recurse down it.
    std::vector<std::shared_ptr<PTSVGNode>> chain;
    // Owning pointers to every level are gathered first, while the parents still keep them alive.
    for (PTSVGGroup* group = root.get(); !group->children().empty();) {
        chain.push_back(group->children().front());
        group = static_cast<PTSVGGroup*>(chain.back().get());
    }
    // Every group is emptied from the deepest up while chain still holds each node, so nothing is
    // destroyed during the purge. When chain goes, no node has children left to destroy.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        static_cast<PTSVGGroup*>(it->get())->purgeChildren();
    root->purgeChildren();
}

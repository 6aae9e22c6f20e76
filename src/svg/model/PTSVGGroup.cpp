/*
 * Copies and describes group nodes together with their subtrees. clone takes the group's own
 * fields, deep-copies each child through its own clone and re-parents the copies. description
 * walks the subtree with an explicit stack.
 */
#include "svg/model/PTSVGGroup.h"

std::shared_ptr<PTSVGNode> PTSVGGroup::clone() const
{
    auto copy = std::make_shared<PTSVGGroup>();
    copy->applyPropertiesFromNode(*this);
    cloneChildrenInto(*copy);
    return copy;
}

void PTSVGGroup::addChild(const std::shared_ptr<PTSVGNode>& child)
{
    if (child)
        children_.push_back(child);
}

void PTSVGGroup::cloneChildrenInto(PTSVGGroup& copy) const
{
    copy.children_.clear();
    for (const auto& child : children_) {
        auto childCopy = child->clone();
        // clone copies the parent pointer, so without this the copy's inherited values and
        // definition lookups would climb the original tree.
        childCopy->setParentNode(&copy);
        copy.children_.push_back(std::move(childCopy));
    }
}

QString PTSVGGroup::description() const
{
    // With a stack of its own: a deeply nested document costs no C stack.
    struct Level {
        const PTSVGGroup* group;
        size_t next;
    };
    QString text = PTSVGNode::description() + QStringLiteral(" - (");
    std::vector<Level> levels{{this, 0}};
    while (!levels.empty()) {
        // Not used after the push below, because the push can move the vector's storage.
        Level& level = levels.back();
        if (level.next == level.group->children().size()) {
            text += QLatin1Char(')');
            levels.pop_back();
            continue;
        }
        const PTSVGNode& child = *level.group->children()[level.next];
        // Post-increment: a separator comes before every child but the first, and the index
        // already points past this child when a nested level is pushed.
        if (level.next++ > 0)
            text += QStringLiteral(", ");
        if (const auto* group = dynamic_cast<const PTSVGGroup*>(&child)) {
            // Only the base description, so this group's children come from its pushed level and
            // not from recursion.
            text += group->PTSVGNode::description() + QStringLiteral(" - (");
            levels.push_back({group, 0});
        } else {
            text += child.description();
        }
    }
    return text;
}

// Base of the depth-keeping visitors that xml_node::traverse drives.
#pragma once

#include "platform/pugxml/XmlNode.h"

namespace pug {

// A visitor over a subtree. traverse() raises the depth before it visits the children of a
// node and lowers it afterwards, so during for_each the depth is the node's level below the
// node the walk started on (its children are at 1).
class xml_tree_walker {
public:
    xml_tree_walker() = default;
    virtual ~xml_tree_walker() = default;

    virtual void push() { ++depth_; }
    virtual void pop() { --depth_; }
    virtual int depth() const { return depth_; }

    // Called once with the node the walk starts on; false skips the whole walk.
    virtual bool begin(xml_node& node) { (void)node; return true; }
    // Called for every node below it, in document order; false ends the walk.
    virtual bool for_each(xml_node& node) = 0;
    // Called once after the last node; its answer is the walk's result.
    virtual bool end(xml_node& node) { (void)node; return true; }

protected:
    int depth_ = 0;
};

} // namespace pug

// Handles on the XML document tree: nodes and attributes, read and built in place.
#pragma once

#include <cstddef>
#include <ostream>

namespace pugi {
struct xml_node_struct;
struct xml_attribute_struct;
}

namespace pug {

class xml_tree_walker;

enum xml_node_type {
    node_null,          // the empty handle
    node_document,      // the document node, root of every tree
    node_element,       // <name ...>
    node_pcdata,        // character data
    node_cdata,         // <![CDATA[...]]>
    node_declaration    // <?xml ...?> (built by writers; parsed documents never hold one)
};

// A handle on one attribute; copying it copies the handle, never the attribute. The empty
// handle answers "" for its name and value.
class xml_attribute {
public:
    xml_attribute() = default;
    explicit xml_attribute(pugi::xml_attribute_struct* attr) : attr_(attr) {}

    bool empty() const { return attr_ == nullptr; }
    explicit operator bool() const { return attr_ != nullptr; }
    bool operator==(const xml_attribute& other) const { return attr_ == other.attr_; }

    const char* name() const;
    const char* value() const;
    // A parsed attribute always has a value, possibly empty; only a name can be missing.
    bool has_name() const;
    bool has_value() const { return attr_ != nullptr; }

    bool set_value(const char* value);
    xml_attribute next_attribute() const;

    pugi::xml_attribute_struct* internal_object() const { return attr_; }

private:
    pugi::xml_attribute_struct* attr_ = nullptr;
};

// A handle on one node of a document. Nodes belong to their document (xml_parser); a
// handle must not outlive it. Every operation on the empty handle is harmless and answers
// the empty handle, 0, false or "".
class xml_node {
public:
    xml_node() = default;
    explicit xml_node(pugi::xml_node_struct* node) : node_(node) {}

    bool empty() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    bool operator==(const xml_node& other) const { return node_ == other.node_; }
    bool operator!=(const xml_node& other) const { return node_ != other.node_; }

    xml_node_type type() const;
    bool is_element() const { return type() == node_element; }
    // Element and declaration name; "" for other nodes.
    const char* name() const;
    // Exact (case-sensitive) comparison of the name.
    bool has_name(const char* name) const;
    // Text of a character-data node; "" for other nodes.
    const char* value() const;
    // True for character data (text or CDATA), the nodes that carry a value.
    bool has_value() const;

    // Children, in document order.
    bool has_child_nodes() const;
    size_t children() const;                  // number of child nodes
    xml_node child(size_t index) const;       // empty when out of range
    xml_node first_child() const;
    xml_node last_child() const;
    xml_node next_sibling() const;
    xml_node previous_sibling() const;
    xml_node parent() const;
    // First child element with exactly that name.
    xml_node child(const char* name) const;
    // First element with exactly that name among all descendants, depth first, a node
    // before its following siblings and their subtrees.
    xml_node first_element_by_name(const char* name) const;
    // The element's text: the value of its first child when that child carries one, else
    // null.
    const char* child_value() const;

    // Attributes, in document order.
    bool has_attributes() const;
    size_t attributes() const;
    xml_attribute attribute(size_t index) const;
    xml_attribute attribute(const char* name) const;    // exact name
    bool has_attribute(const char* name) const { return !attribute(name).empty(); }
    xml_attribute first_attribute() const;

    // Walks every node below this one, depth first, each node before its children:
    // walker.begin(this node), walker.for_each(node) for each descendant with the walker's
    // depth set (this node's children at 1), walker.end(this node). A false answer from begin
    // or for_each ends the walk; traverse answers false then. Runs without recursion, so any
    // depth of nesting is safe.
    bool traverse(xml_tree_walker& walker) const;

    // Building. Every addition under the empty handle adds nothing and answers the empty
    // handle.
    xml_node append_child(xml_node_type type);
    xml_node append_element(const char* name);
    xml_node append_text(const char* text);                // character data
    xml_node append_cdata(const char* text);
    xml_attribute append_attribute(const char* name, const char* value);
    bool set_name(const char* name);
    bool set_value(const char* value);
    bool remove_child(const xml_node& child);

    // Serializes this node and everything below it as UTF-8: texts and attribute values are
    // escaped, elements indented one tab per level.
    void print(std::ostream& out) const;

    pugi::xml_node_struct* internal_object() const { return node_; }

private:
    pugi::xml_node_struct* node_ = nullptr;
};

} // namespace pug

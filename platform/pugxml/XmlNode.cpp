// Node and attribute handles over pugixml's tree.
#include "platform/pugxml/XmlNode.h"

#include <cstring>
#include <pugixml.hpp>

#include "platform/pugxml/XmlTreeWalker.h"

namespace pug {

namespace {

// Implements node and attribute handles that each hold one pugixml pointer, wrapped for an
// operation and unwrapped again for the result. No tree data is kept here, so copies of a handle
// see the same changes. Empty handles work because pugixml's null objects answer lookups with
// empty results; checks are added where an argument may be null. The descendant search and
// traverse follow parent and sibling links instead of recursing, so nesting depth costs no stack.
pugi::xml_node wrap(pugi::xml_node_struct* n) { return pugi::xml_node(n); }
pugi::xml_attribute wrap(pugi::xml_attribute_struct* a) { return pugi::xml_attribute(a); }

pugi::xml_node_type toPugi(xml_node_type type)
{
    switch (type) {
    case node_document: return pugi::node_document;
    case node_element: return pugi::node_element;
    case node_pcdata: return pugi::node_pcdata;
    case node_cdata: return pugi::node_cdata;
    case node_declaration: return pugi::node_declaration;
    default: return pugi::node_null;
    }
}

} // namespace

// --- xml_attribute ---

const char* xml_attribute::name() const { return wrap(attr_).name(); }
const char* xml_attribute::value() const { return wrap(attr_).value(); }
bool xml_attribute::has_name() const { return attr_ && *wrap(attr_).name() != '\0'; }
// A null value is stored as an empty one, whereas xml_node::set_value refuses null.
bool xml_attribute::set_value(const char* value) { return wrap(attr_).set_value(value ? value : ""); }
xml_attribute xml_attribute::next_attribute() const { return xml_attribute(wrap(attr_).next_attribute().internal_object()); }

// --- xml_node ---

xml_node_type xml_node::type() const
{
    // Kinds without a counterpart here, such as comments, come out as node_null although the
    // handle isn't empty. Test the handle itself to learn whether a node exists.
    switch (wrap(node_).type()) {
    case pugi::node_document: return node_document;
    case pugi::node_element: return node_element;
    case pugi::node_pcdata: return node_pcdata;
    case pugi::node_cdata: return node_cdata;
    case pugi::node_declaration: return node_declaration;
    default: return node_null;
    }
}

const char* xml_node::name() const { return wrap(node_).name(); }

bool xml_node::has_name(const char* name) const
{
    return node_ && name && std::strcmp(wrap(node_).name(), name) == 0;
}

const char* xml_node::value() const
{
    // pugixml also gives comments a value; the test hides it.
    return has_value() ? wrap(node_).value() : "";
}

bool xml_node::has_value() const
{
    const xml_node_type t = type();
    return t == node_pcdata || t == node_cdata;
}

bool xml_node::has_child_nodes() const { return node_ && wrap(node_).first_child(); }

// Counts by walking the list, so the cost grows with the number of children; the same goes for
// child(index).
size_t xml_node::children() const
{
    size_t count = 0;
    for (pugi::xml_node c = wrap(node_).first_child(); c; c = c.next_sibling()) ++count;
    return count;
}

xml_node xml_node::child(size_t index) const
{
    pugi::xml_node c = wrap(node_).first_child();
    // Index 2 steps twice to the third child; running out of siblings leaves a null node, hence an
    // empty handle.
    for (; c && index > 0; --index) c = c.next_sibling();
    return xml_node(c.internal_object());
}

xml_node xml_node::first_child() const { return xml_node(wrap(node_).first_child().internal_object()); }
xml_node xml_node::last_child() const { return xml_node(wrap(node_).last_child().internal_object()); }
xml_node xml_node::next_sibling() const { return xml_node(wrap(node_).next_sibling().internal_object()); }
xml_node xml_node::previous_sibling() const { return xml_node(wrap(node_).previous_sibling().internal_object()); }
xml_node xml_node::parent() const { return xml_node(wrap(node_).parent().internal_object()); }

xml_node xml_node::child(const char* name) const
{
    if (!name) return xml_node();
    // Only elements are compared, so a processing instruction of the same name is passed over.
    for (pugi::xml_node c = wrap(node_).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && std::strcmp(c.name(), name) == 0)
            return xml_node(c.internal_object());
    return xml_node();
}

xml_node xml_node::first_element_by_name(const char* name) const
{
    if (!node_ || !name) return xml_node();
    // Pre-order walk of the descendants without recursion.
    pugi::xml_node root = wrap(node_);
    // Starting at the first child means the node itself is never a match.
    pugi::xml_node cur = root.first_child();
    while (cur) {
        if (cur.type() == pugi::node_element && std::strcmp(cur.name(), name) == 0)
            return xml_node(cur.internal_object());
        // Children come first, then the nearest following sibling of the node or of an ancestor.
        // If a holds b and d, and b holds c, the order from a is b, c, d: c has no sibling, so cur
        // climbs to b and moves to d.
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur && cur != root && !cur.next_sibling()) cur = cur.parent();
        // Stopping at the root keeps the search out of the root's own siblings.
        if (!cur || cur == root) break;
        cur = cur.next_sibling();
    }
    return xml_node();
}

const char* xml_node::child_value() const
{
    xml_node first = first_child();
    // Only the first child is looked at: text that follows a child element is not found, and the
    // answer is null rather than "".
    return first.has_value() ? first.value() : nullptr;
}

bool xml_node::has_attributes() const { return node_ && wrap(node_).first_attribute(); }

size_t xml_node::attributes() const
{
    size_t count = 0;
    for (pugi::xml_attribute a = wrap(node_).first_attribute(); a; a = a.next_attribute()) ++count;
    return count;
}

xml_attribute xml_node::attribute(size_t index) const
{
    pugi::xml_attribute a = wrap(node_).first_attribute();
    for (; a && index > 0; --index) a = a.next_attribute();
    return xml_attribute(a.internal_object());
}

xml_attribute xml_node::attribute(const char* name) const
{
    if (!name) return xml_attribute();
    return xml_attribute(wrap(node_).attribute(name).internal_object());
}

xml_attribute xml_node::first_attribute() const
{
    return xml_attribute(wrap(node_).first_attribute().internal_object());
}

// The result is the answer of walker.end when the walk completes. If begin or for_each stops it,
// end is not called, so a walker can't count on end for cleanup.
bool xml_node::traverse(xml_tree_walker& walker) const
{
    if (!node_) return false;
    xml_node self(node_);
    if (!walker.begin(self)) return false;

    pugi::xml_node root = wrap(node_);
    pugi::xml_node cur = root.first_child();
    if (cur) {
        // Each descent pushes once and each climb pops once, so a full walk leaves the depth where
        // it was before this push.
        walker.push();
        while (cur) {
            xml_node visited(cur.internal_object());
            // for_each must not remove the node it is given, because the walk goes on from it.
            // Children it adds to that node are visited, since they are looked up afterwards.
            if (!walker.for_each(visited)) return false;
            if (cur.first_child()) {
                walker.push();
                cur = cur.first_child();
                continue;
            }
            // Climb until a following sibling exists, leaving one level per step.
            while (cur != root && !cur.next_sibling()) {
                cur = cur.parent();
                walker.pop();
            }
            if (cur == root) break;
            cur = cur.next_sibling();
        }
    }
    return walker.end(self);
}

xml_node xml_node::append_child(xml_node_type type)
{
    if (!node_ || type == node_null || type == node_document) return xml_node();
    pugi::xml_node n = wrap(node_);
    if (type == node_declaration) {
        // pugixml keeps a declaration only in front of the document's content.
        return xml_node(n.type() == pugi::node_document ? n.prepend_child(pugi::node_declaration).internal_object() : nullptr);
    }
    // pugixml returns a null node when this one can't hold children, as with text.
    return xml_node(n.append_child(toPugi(type)).internal_object());
}

xml_node xml_node::append_element(const char* name)
{
    if (!name || !*name) return xml_node();
    xml_node e = append_child(node_element);
    if (e) e.set_name(name);
    return e;
}

xml_node xml_node::append_text(const char* text)
{
    xml_node t = append_child(node_pcdata);
    // Null text still adds a node, with an empty value.
    if (t) t.set_value(text ? text : "");
    return t;
}

xml_node xml_node::append_cdata(const char* text)
{
    xml_node t = append_child(node_cdata);
    if (t) t.set_value(text ? text : "");
    return t;
}

xml_attribute xml_node::append_attribute(const char* name, const char* value)
{
    if (!node_ || !name || !*name || !value) return xml_attribute();
    const xml_node_type t = type();
    if (t != node_element && t != node_declaration) return xml_attribute();
    // An existing attribute of that name is not replaced; a second one is added, and lookup by
    // name keeps finding the first.
    pugi::xml_attribute a = wrap(node_).append_attribute(name);
    a.set_value(value);
    return xml_attribute(a.internal_object());
}

bool xml_node::set_name(const char* name) { return node_ && name && wrap(node_).set_name(name); }
// False also for kinds that carry no value, such as elements.
bool xml_node::set_value(const char* value) { return node_ && value && wrap(node_).set_value(value); }
// Takes only a direct child. The whole subtree is destroyed, so handles into it must not be used
// afterwards.
bool xml_node::remove_child(const xml_node& child) { return node_ && wrap(node_).remove_child(wrap(child.node_)); }

void xml_node::print(std::ostream& out) const
{
    if (!node_) return;
    // The flag only suppresses pugixml's default declaration; a declaration node in the tree is
    // still written.
    wrap(node_).print(out, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
}

} // namespace pug

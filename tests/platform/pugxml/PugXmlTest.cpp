// The XML kit: the data files' text model, walking, building and escaping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pugxml/PugXml.h"
#include "tests/support/TempDir.h"

namespace {

using pug::xml_node;

// Fixes the behaviour that callers of the XML kit rely on when they read, walk and write
// documents. Tables of small inputs compare the root's text in two modes: the default one trims
// and decodes, text_as_written keeps the blanks. Other tests check which constructs become nodes,
// what remains of broken input and how far depth and size can go. Recorder turns a traversal into
// a list of strings that can be compared at once. The build tests write a tree to text and parse
// it back with a second parser, which checks escaping and decoding against each other.
struct TextCase {
    const char* xml;
    const char* expected;   // the root element's text (null: none)
};

TEST(PugXmlTextModel, ElementTextIsTrimmedAndDecoded)
{
    // Control bytes count as white space at both ends, but the tab between two words stays.
    // Entities are decoded once, so &amp;amp; yields &amp;. CDATA is trimmed too, and the declared
    // encoding does not change the bytes.
    const TextCase cases[] = {
        {"<a>  hi  </a>", "hi"},
        {"<a>\x01\x02 hi\tthere \x1f\r\n</a>", "hi\tthere"},
        {"<a>&amp;&lt;&gt;&quot;&apos;</a>", "&<>\"'"},
        {"<a>  &amp;amp;  </a>", "&amp;"},
        {"<a><![CDATA[  <x> & y  ]]></a>", "<x> & y"},
        {"<a><!-- note -->text</a>", "text"},
        {"<a><?pi stuff?>text</a>", "text"},
        {"<a>line1\r\nline2</a>", "line1\r\nline2"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xc3\xa9</a>", "caf\xc3\xa9"},
        {"<a> <b/> </a>", nullptr},
        {"<a>\x01\x02</a>", nullptr},
        {"<a/>", nullptr},
    };
    for (const TextCase& c : cases) {
        pug::xml_parser p;
        ASSERT_TRUE(p.parse(c.xml)) << c.xml;
        const char* text = p.document_element().child_value();
        if (c.expected) {
            // No text is a null pointer and not an empty string, so this has to be settled before
            // the strings are compared.
            ASSERT_NE(text, nullptr) << c.xml;
            EXPECT_STREQ(text, c.expected) << c.xml;
        } else {
            EXPECT_EQ(text, nullptr) << c.xml;
        }
    }
}

// Texts as written (the records' model): every character kept, white space alone in an element
// is its text, white space between elements, comments and instructions still make no node.
TEST(PugXmlTextModel, TextsAsWrittenKeepEveryCharacter)
{
    // Blanks next to a child element still give no text, while the same blanks alone in an element
    // are kept: compare "<a> <b/> </a>" with "<a>   </a>".
    const TextCase cases[] = {
        {"<a>  hi  </a>", "  hi  "},
        {"<a>\x01 hi\tthere \x1f\r\n</a>", "\x01 hi\tthere \x1f\r\n"},
        {"<a>   </a>", "   "},
        {"<a>\n\t</a>", "\n\t"},
        {"<a><![CDATA[  <x> ]]></a>", "  <x> "},
        {"<a> &amp; </a>", " & "},
        {"<a/>", nullptr},
        {"<a> <b/> </a>", nullptr},
    };
    for (const TextCase& c : cases) {
        pug::xml_parser p;
        ASSERT_TRUE(p.parse(c.xml, pug::text_as_written)) << c.xml;
        const char* text = p.document_element().child_value();
        if (c.expected) {
            ASSERT_NE(text, nullptr) << c.xml;
            EXPECT_STREQ(text, c.expected) << c.xml;
        } else {
            EXPECT_EQ(text, nullptr) << c.xml;
        }
    }
    pug::xml_parser p;
    ASSERT_TRUE(p.parse("<r x=\" 1 \">\n  <a> t </a>\n  <!-- c -->\n  <b/>\n</r>\n", pug::text_as_written));
    xml_node r = p.document_element();
    EXPECT_STREQ(r.attribute("x").value(), " 1 ");
    ASSERT_EQ(r.children(), 2u);
    // The cast is needed because child takes an index or a name, and a literal 0 converts equally
    // well to a size_t and to a null pointer. The literal 1 has no such ambiguity.
    EXPECT_STREQ(r.child(size_t(0)).child_value(), " t ");
    EXPECT_STREQ(r.child(1).name(), "b");
}

TEST(PugXmlTextModel, AttributesAreTrimmedButKeepInnerWhiteSpace)
{
    pug::xml_parser p;
    ASSERT_TRUE(p.parse("<a x=\"  1\t 2  \" y='&lt;&amp;&quot;' z=\"\"/>"));
    xml_node a = p.document_element();
    ASSERT_EQ(a.attributes(), 3u);
    EXPECT_STREQ(a.attribute("x").value(), "1\t 2");
    EXPECT_STREQ(a.attribute("y").value(), "<&\"");
    // An attribute with an empty value is present, unlike a missing one, which comes back as an
    // empty object.
    EXPECT_TRUE(a.attribute("z").has_value());
    EXPECT_STREQ(a.attribute(2).name(), "z");
    EXPECT_TRUE(a.attribute("missing").empty());
}

TEST(PugXmlTextModel, OnlyElementsAndTextsMakeNodes)
{
    pug::xml_parser p;
    ASSERT_TRUE(p.parse("<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<!-- c -->\n<r>\n  <a/>\n  <!-- c -->\n  <b>t</b>\n</r>\n"));
    xml_node doc = p.document();
    ASSERT_EQ(doc.children(), 1u);          // no declaration, doctype or comment
    xml_node r = doc.first_child();
    EXPECT_STREQ(r.name(), "r");
    ASSERT_EQ(r.children(), 2u);
    EXPECT_STREQ(r.child(size_t(0)).name(), "a");
    EXPECT_STREQ(r.child(1).name(), "b");
    // An index past the last child gives an empty node, so callers can probe without counting
    // first.
    EXPECT_TRUE(r.child(2).empty());
    EXPECT_FALSE(r.child(size_t(0)).has_child_nodes());
}

TEST(PugXmlParse, BrokenInputKeepsWhatWasReadAndSaysWhy)
{
    // deepest names the last element on the chain of first children that has to survive the error;
    // null skips that check.
    struct Case { const char* xml; pug::xml_parse_status status; const char* deepest; };
    const Case cases[] = {
        {"<a><b><c>text", pug::status_malformed, "c"},
        {"<a><b></a>", pug::status_malformed, "b"},
        {"<a x=\"1></a>", pug::status_malformed, nullptr},
        {"<a>&bogus;</a>", pug::status_ok, "a"},  // unknown entities stay as written
        {"", pug::status_no_document, nullptr},
        {"   ", pug::status_no_document, nullptr},
    };
    for (const Case& c : cases) {
        pug::xml_parser p;
        pug::xml_parse_result r = p.parse(c.xml);
        EXPECT_EQ(r.status, c.status) << c.xml;
        if (c.deepest) {
            // Goes down through first children and stops above a text, so "<a><b><c>text" ends at
            // c. For "<a><b></a>" it shows that b was kept although its end tag never came.
            xml_node n = p.document();
            while (n.first_child() && n.first_child().is_element()) n = n.first_child();
            EXPECT_STREQ(n.name(), c.deepest) << c.xml;
        }
    }
}

TEST(PugXmlParse, FileErrors)
{
    bxtest::TempDir dir;
    pug::xml_parser p;
    EXPECT_EQ(p.parse_file((dir / "none.xml").c_str()).status, pug::status_file_not_found);
    // A null path is reported like a missing file.
    EXPECT_EQ(p.parse_file(nullptr).status, pug::status_file_not_found);
    EXPECT_EQ(p.parse_file(dir.str().c_str()).status, pug::status_io_error);   // a folder
    const auto path = dir.write("ok.xml", "<r><a>1</a></r>");
    // The same parser has failed three times by now, so a failed load must not spoil the next one.
    ASSERT_TRUE(p.parse_file(path.c_str()));
    EXPECT_STREQ(p.document_element().child("a").child_value(), "1");
}

// Records every visit as "depth:name".
class Recorder : public pug::xml_tree_walker {
public:
    std::vector<std::string> seen;
    int maxDepth = 0;
    // Switched off for the very deep document, where only maxDepth matters and a string for each
    // visit would be waste.
    bool record = true;
    bool begin(xml_node& n) override { seen.push_back("begin:" + std::string(n.name())); return true; }
    // Texts have no name, so their value is recorded in its place. The depth is tracked by the
    // base class.
    bool for_each(xml_node& n) override
    {
        if (depth() > maxDepth) maxDepth = depth();
        if (record)
            seen.push_back(std::to_string(depth()) + ":" + (n.is_element() ? n.name() : n.value()));
        return true;
    }
    bool end(xml_node& n) override { seen.push_back("end:" + std::string(n.name())); return true; }
};

TEST(PugXmlWalk, VisitsInDocumentOrderWithDepth)
{
    pug::xml_parser p;
    ASSERT_TRUE(p.parse("<r><a><b>x</b><c/></a><d>y</d></r>"));
    Recorder w;
    EXPECT_TRUE(p.document_element().traverse(w));
    // The start node appears only in begin and end, and its children are at depth 1. A node's
    // whole subtree comes before its next sibling: c at depth 2 precedes d at depth 1.
    const std::vector<std::string> expected = {
        "begin:r", "1:a", "2:b", "3:x", "2:c", "1:d", "2:y", "end:r"};
    EXPECT_EQ(w.seen, expected);
    // The depth has to be back at zero, or a walker used again would start from a wrong level.
    EXPECT_EQ(w.depth(), 0);
}

TEST(PugXmlWalk, FirstElementByNameIsDepthFirst)
{
    pug::xml_parser p;
    ASSERT_TRUE(p.parse("<r><a><x id='1'/></a><x id='2'/></r>"));
    // The x inside a comes first in document order, although the other one is nearer to the root.
    EXPECT_STREQ(p.document().first_element_by_name("x").attribute("id").value(), "1");
    EXPECT_TRUE(p.document().first_element_by_name("X").empty());   // exact case
    EXPECT_STREQ(p.document().first_element_by_name("r").name(), "r");
}

TEST(PugXmlHostile, DeepNestingParsesAndWalksWithoutRecursion)
{
    // Enough levels that one stack frame for each could exhaust an ordinary stack, so parsing,
    // walking, searching and freeing the tree all have to work without recursion.
    const int levels = 200000;
    std::string xml;
    for (int i = 0; i < levels; ++i) xml += "<e>";
    xml += "deep";
    for (int i = 0; i < levels; ++i) xml += "</e>";
    pug::xml_parser p;
    ASSERT_TRUE(p.parse(xml));
    Recorder w;
    w.record = false;
    EXPECT_TRUE(p.document_element().traverse(w));
    // The outermost element is at depth 0 and the innermost at 199999, which puts the text at
    // 200000.
    EXPECT_EQ(w.maxDepth, levels);        // the text below the innermost element
    EXPECT_FALSE(p.document().first_element_by_name("none"));

    // Truncated in the middle of the nesting: an error, not a crash.
    pug::xml_parser q;
    // The whole text has 1,400,004 bytes, so its half holds all the start tags, the text and
    // 24,999 end tags, and breaks off inside the next one.
    EXPECT_EQ(q.parse(std::string_view(xml).substr(0, xml.size() / 2)).status, pug::status_malformed);
}

TEST(PugXmlHostile, HugeAttributeAndText)
{
    // 8 << 20 is 8,388,608 bytes, used once as an attribute and once as text.
    const std::string big(8 << 20, 'v');
    pug::xml_parser p;
    ASSERT_TRUE(p.parse("<a x=\"" + big + "\">" + big + "</a>"));
    EXPECT_EQ(std::string(p.document_element().attribute("x").value()).size(), big.size());
    EXPECT_EQ(std::string(p.document_element().child_value()).size(), big.size());
}

TEST(PugXmlBuild, MarkupCharactersRoundTrip)
{
    // None of these begins or ends with white space, since the default parse below would trim it
    // and the comparison would fail. "&amp;" has to come back as five characters, so its ampersand
    // must be escaped again on writing.
    const char* hostile[] = {"a<b", "x & y", "&amp;", "q\"uote'", "]]>", "<![CDATA[x]]>", "tab\there"};
    for (const char* v : hostile) {
        pug::xml_parser p;
        xml_node decl = p.document().append_child(pug::node_declaration);
        decl.set_name("xml");
        decl.append_attribute("version", "1.0");
        xml_node root = p.document().append_element("Root");
        root.append_attribute("v", v);
        root.append_element("T").append_text(v);
        const std::string text = p.to_string();
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?>", 0), 0u) << text;

        pug::xml_parser back;
        ASSERT_TRUE(back.parse(text)) << text;
        EXPECT_STREQ(back.document_element().attribute("v").value(), v) << text;
        EXPECT_STREQ(back.document_element().child("T").child_value(), v) << text;
    }
}

TEST(PugXmlBuild, AdditionsUnderNothingAddNothing)
{
    // A node that belongs to no document accepts additions and returns empty objects, so chained
    // calls need no test in between.
    xml_node none;
    EXPECT_TRUE(none.append_element("a").empty());
    EXPECT_TRUE(none.append_attribute("a", "b").empty());
    EXPECT_EQ(none.children(), 0u);
    EXPECT_STREQ(none.name(), "");
    pug::xml_parser p;
    xml_node root = p.document().append_element("r");
    EXPECT_TRUE(root.append_attribute("", "v").empty());
    EXPECT_TRUE(root.append_attribute("n", nullptr).empty());
    EXPECT_TRUE(root.append_element("").empty());
    // The refused additions, with an empty name or a null value, must not leave a half-made
    // attribute behind.
    EXPECT_FALSE(root.has_attributes());
}

} // namespace

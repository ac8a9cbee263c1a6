// The small XML document parser used for router answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/foundation/XMLNode.h"

namespace {

// Parses literal texts with XMLNode::parseString and checks the tree, the error code and whether a
// node comes back at all. The constant below is a router's reply with HTTP headers, a comment, a
// prefixed element and an unclosed tag, which the first test walks by name and by position. The
// later tests use short inputs of their own for errors, size limits and the lifetime of handles.
// They share no state, so they can run in any order.
const char* kAnswer =
    "HTTP/1.1 200 OK\r\nCONTENT-TYPE: text/xml\r\nServer: Router 1.0\r\n\r\n"
    "<?xml version=\"1.0\"?>\r\n"
    "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\r\n"
    "  <URLBase>http://192.168.1.1:5000</URLBase>\r\n"
    "  <!-- the router -->\r\n"
    "  <device>\r\n"
    "    <deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>\r\n"
    "    <upnp:device><deviceType>prefixed</deviceType></upnp:device>\r\n"
    "    <friendlyName>a &gt; b &amp; &QUOT;c&quot;</friendlyName>\r\n"
    "    <br>\r\n"
    "  </device>\r\n"
    "</root>\r\n";

TEST(XMLNode, RouterAnswerWithHeadersFindsRoot)
{
    XMLResults results;
    XMLNode root = XMLNode::parseString(kAnswer, "root", &results);
    // Result and error are separate answers: a usable node comes back here although results.error
    // is not eXMLErrorNone. Test isEmpty() to learn whether there is a tree.
    ASSERT_FALSE(root.isEmpty());
    EXPECT_STREQ(root.getName(), "root");
    EXPECT_EQ(results.error, eXMLErrorMissingEndTag);   // the unclosed <br> is tolerated
    // Names are matched without regard to case: XMLNS finds xmlns, and urlbase finds URLBase.
    EXPECT_STREQ(root.getAttribute("XMLNS"), "urn:schemas-upnp-org:device-1-0");
    EXPECT_STREQ(root.getChildNode("urlbase", nullptr).getText(), "http://192.168.1.1:5000");
    // Comments are kept apart from children and texts, with the opening delimiter and the inner
    // text, whose spaces are not trimmed.
    EXPECT_EQ(root.nClear(), 1);
    EXPECT_STREQ(root.getClear(0)->open, "<!--");
    EXPECT_EQ(root.getClear(0)->value, " the router ");

    XMLNode device = root.getChildNode("device", nullptr);
    ASSERT_FALSE(device.isEmpty());
    EXPECT_EQ(device.nChildNode("device"), 0);                 // counting uses whole names
    // The position is both input and output. The search starts at child 0, finds upnp:device at
    // index 1 and leaves 2, so the next search goes on behind the match and finds nothing.
    int position = 0;
    XMLNode first = device.getChildNode("device", &position);  // lookups use local names
    EXPECT_STREQ(first.getName(), "upnp:device");
    EXPECT_EQ(position, 2);
    EXPECT_TRUE(device.getChildNode("device", &position).isEmpty());
    EXPECT_STREQ(device.getChildNodeByIndex("devicetype", 0).getText(), "urn:schemas-upnp-org:device:InternetGatewayDevice:1");
    // Entity names also ignore case, so &QUOT; and &quot; both become a quotation mark.
    EXPECT_STREQ(device.getChildNode("friendlyName", nullptr).getText(), "a > b & \"c\"");
    // An index past the end gives an empty node or a null text, not a failure.
    EXPECT_EQ(device.getChildNode(99).isEmpty(), true);
    EXPECT_EQ(device.getText(5), nullptr);
    EXPECT_STREQ(device.getParentNode().getName(), "root");

    // Without a tag name the nameless document node comes back. The HTTP headers are its first
    // text, and its single child is the declaration, so root is not a direct child of the
    // document.
    XMLNode document = XMLNode::parseString(kAnswer);
    ASSERT_FALSE(document.isEmpty());
    EXPECT_EQ(document.getName(), nullptr);
    EXPECT_STREQ(document.getText(0), "HTTP/1.1 200 OK\r\nCONTENT-TYPE: text/xml\r\nServer: Router 1.0");
    ASSERT_EQ(document.nChildNode(), 1);
    EXPECT_TRUE(document.getChildNode(0).isDeclaration());
    EXPECT_STREQ(document.getChildNode(0).getAttribute("version"), "1.0");
}

TEST(XMLNode, ErrorsAndLeniency)
{
    // In these rows an error always goes with an empty node, unlike the missing end tag of the
    // router's answer. The contents of pre and script are taken raw, so a "<" inside them opens no
    // tag.
    const struct { const char* text; XMLError error; bool empty; } cases[] = {
        {"<a>x &gt; y</a>", eXMLErrorNone, false},
        {"<a>x > y</a>", eXMLErrorUnexpectedToken, true},
        {"<a><b>one</b><c>tw", eXMLErrorNone, false},           // stops inside an element
        {"<a>&nbsp;</a>", eXMLErrorUnknownEscapeSequence, true},
        {"<a x=&bogus;/>", eXMLErrorUnknownEscapeSequence, true},
        {"<a></b>", eXMLErrorUnmatchedEndTag, true},
        {"</a>", eXMLErrorUnmatchedEndTag, true},
        {"<a><![CDATA[never closed</a>", eXMLErrorUnmatchedEndTag, true},
        {"< >", eXMLErrorMissingTagName, true},
        {"<a></>", eXMLErrorMissingEndTagName, true},
        {"<a b c=\"1\" d=e/>", eXMLErrorNone, false},
        {"<a =>", eXMLErrorUnexpectedToken, true},
        {"<pre>a < b</PRE><SCRIPT>if (a<b) x();</Script>", eXMLErrorNone, false},
        {"<Script>x</SCRIPT>", eXMLErrorUnmatchedEndTag, true},   // closing delimiters are exact
    };
    for (const auto& c : cases) {
        XMLResults results;
        XMLNode n = XMLNode::parseString(c.text, nullptr, &results);
        EXPECT_EQ(results.error, c.error) << c.text;
        EXPECT_EQ(n.isEmpty(), c.empty) << c.text;
    }
    // Null text is accepted and gives an empty node.
    EXPECT_TRUE(XMLNode::parseString(nullptr).isEmpty());

    // Elements still open at the end of the input stay in the tree with the text read so far, here
    // "tw".
    XMLNode partial = XMLNode::parseString("<a><b>one</b><c>tw", "a");
    EXPECT_STREQ(partial.getChildNode("b", nullptr).getText(), "one");
    EXPECT_STREQ(partial.getChildNode("c", nullptr).getText(), "tw");

    XMLNode attrs = XMLNode::parseString("<a b c=\"1\" d=e/>", "a");
    ASSERT_EQ(attrs.nAttribute(), 3);
    // An attribute without an equals sign is kept, and hasValue tells it from one that was given a
    // value.
    EXPECT_FALSE(attrs.getAttribute(0)->hasValue);
    EXPECT_STREQ(attrs.getAttribute("c"), "1");
    EXPECT_STREQ(attrs.getAttribute("D"), "e");

    // Asking for a name that is not there gives the last child looked at.
    EXPECT_STREQ(XMLNode::parseString("<x/><y/>", "root").getName(), "y");
}

TEST(XMLNode, HostileInputIsBounded)
{
    // Nesting far beyond the limit has to end in an error code, not in exhausted stack.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<e>";
    XMLResults results;
    EXPECT_TRUE(XMLNode::parseString(deep.c_str(), nullptr, &results).isEmpty());
    EXPECT_EQ(results.error, eXMLErrorTooDeep);

    std::string fine;
    // Exactly kMaxDepth levels still parse, so the limit itself is allowed. The missing end tags
    // do no harm, because input may stop inside an element.
    for (int i = 0; i < XMLNode::kMaxDepth; ++i) fine += "<e>";
    EXPECT_FALSE(XMLNode::parseString(fine.c_str()).isEmpty());

    // One byte over the limit is enough to be refused.
    std::string huge(XMLNode::kMaxTextBytes + 1, 'a');
    EXPECT_TRUE(XMLNode::parseString(huge.c_str(), nullptr, &results).isEmpty());
    EXPECT_EQ(results.error, eXMLErrorTooLarge);

    // A value of 1 << 20 = 1048576 characters comes back whole, so long attributes are not cut.
    const std::string bigValue = "<a v=\"" + std::string(1 << 20, 'v') + "\"/>";
    XMLNode a = XMLNode::parseString(bigValue.c_str(), "a");
    EXPECT_EQ(std::strlen(a.getAttribute("v")), size_t(1) << 20);
}

TEST(XMLNode, HandlesOutliveTheirDocument)
{
    // Declared outside the block so that it outlives the root handle it is taken from.
    XMLNode child;
    {
        XMLNode root = XMLNode::parseString("<r><c>text</c></r>", "r");
        child = root.getChildNode("c", nullptr);
    }
    EXPECT_STREQ(child.getText(), "text");
    // The child handle keeps its own node alive but not the parent, which is gone with the root
    // handle.
    EXPECT_TRUE(child.getParentNode().isEmpty());
    XMLNode copy = child;
    // Assigning a handle to itself must not release the node it holds.
    copy = copy;
    EXPECT_STREQ(copy.getName(), "c");
}

} // namespace

// Typed values of the XML writer and single values read back, in the build's own text width.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/XmlNodeText.h"
#include "engine/foundation/XmlText.h"
#include "platform/pugxml/XmlParser.h"

namespace {

// Writes a document through the typed Add methods of CXMLFileCreator, compares the text, then
// parses that same text and reads single values back by element name.
TEST(XmlValues, WrittenAndReadBack)
{
    CXMLFileCreator creator(BXTEXT("Req"), nullptr, false);
    pug::xml_node root = creator.GetRoot();
    creator.AddLongElement(root, BXTEXT("Long"), -1);
    creator.AddInt64Element(root, BXTEXT("Hash"), -5000000000LL);
    creator.AddFloatElement(root, BXTEXT("Time"), 2.5f);
    creator.AddBoolElement(root, BXTEXT("Flag"), -3);
    // The value holds the CDATA end mark twice, so it returns intact only if the writer keeps it
    // from closing the section early.
    creator.AddTextElement(root, BXTEXT("Data"), BXTEXT("]]>]]>"), pug::node_cdata);
    BXString text;
    ASSERT_TRUE(WriteNodeToString(text, creator.GetDocumentNode()));
    const std::string utf8 = XmlTextFrom(text);
    // Searching with rfind from position 0 is a prefix test; the Data element after it is checked
    // by reading it back.
    EXPECT_EQ(utf8.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Req>\n\t<Long>-1</Long>\n"
                         "\t<Hash>-5000000000</Hash>\n\t<Time>2.5000</Time>\n\t<Flag>true</Flag>\n", 0), 0u)
        << utf8;

    pug::xml_parser reply;
    ASSERT_TRUE(reply.parse(utf8));
    BXString value;
    ASSERT_TRUE(GetChildElementText(reply.document(), BXTEXT("Data"), value));
    EXPECT_EQ(value, BXTEXT("]]>]]>"));
    int32_t number = 0;
    // -5000000000 does not fit 32 bits. It is clamped to -2147483648; plain truncation would give
    // -705032704.
    ASSERT_TRUE(GetChildElementInt(reply.document(), BXTEXT("Hash"), number));
    EXPECT_EQ(number, INT32_MIN);
    ASSERT_TRUE(GetChildElementInt(reply.document(), BXTEXT("Long"), number));
    EXPECT_EQ(number, -1);
    EXPECT_FALSE(GetChildElementText(reply.document(), nullptr, value));
}

} // namespace

// Request documents through the library's form of the XML writer, and single values read out
// of replies.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/XmlNodeText.h"
#include "platform/pugxml/XmlParser.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

// Writes the whole document and returns it as UTF-8, so expectations can be plain literals. A
// failed write is reported here and the comparison still runs.
std::string Text(CXMLFileCreator& creator)
{
    std::u16string out;
    EXPECT_EQ(creator.WriteToString(out), S_OK);
    return ToUtf8(out.c_str());
}

std::u16string Wide(const std::string& s) { return ToUtf16(s.c_str()); }

// A null or empty encoding falls back to utf-8, while a given name is written as it stands. The
// flag leaves out the whole declaration line.
TEST(RequestWriter, LibraryDeclarationAndRoot)
{
    struct Case {
        const char16_t* encoding;
        bool noDeclaration;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, false, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QPLPing />\n"},
        {u"", false, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<QPLPing />\n"},
        {u"UTF-16", false, "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<QPLPing />\n"},
        {u"utf-8", true, "<QPLPing />\n"},
    };
    for (const Case& c : cases) {
        CXMLFileCreator creator(u"QPLPing", c.encoding, c.noDeclaration);
        EXPECT_EQ(Text(creator), c.expected);
    }
    // Without a root name there is no document, so both ways of writing it fail.
    CXMLFileCreator none(u"", u"utf-8", false);
    std::u16string out;
    EXPECT_EQ(none.WriteToString(out), E_FAIL);
    EXPECT_EQ(none.SaveToFile(u"x.xml"), E_FAIL);
}

TEST(RequestWriter, TypedValuesAndEmptyTexts)
{
    CXMLFileCreator creator(u"R", u"utf-8", true);
    pug::xml_node root = creator.GetRoot();
    EXPECT_FALSE(creator.AddLongElement(root, u"MinusOne", -1).empty());
    // The all-ones value becomes -1 as a signed 32-bit number and is written that way, the same as
    // the element above it.
    creator.AddLongElement(root, u"AllOnes", static_cast<int32_t>(4294967295u));
    creator.AddLongElement(root, u"Min", INT32_MIN);
    // Five billion does not fit into 32 bits, so a narrowing on the way would change the digits.
    creator.AddInt64Element(root, u"GameHashID", 5000000000LL);
    creator.AddFloatElement(root, u"MinimumGameTime", 2.5f);
    creator.AddFloatElement(root, u"Zero", 0.0f);
    // Floats are written with four decimals, so a third comes out as 0.3333.
    creator.AddFloatElement(root, u"Third", 1.0f / 3.0f);
    creator.AddBoolElement(root, u"Two", 2);
    creator.AddBoolElement(root, u"No", 0);
    // An empty or null text adds no element and returns an empty node. The expected document below
    // therefore has no Token and no Password.
    EXPECT_TRUE(creator.AddTextElement(root, u"Token", u"").empty());
    EXPECT_TRUE(creator.AddTextElement(root, u"Token", nullptr).empty());
    EXPECT_TRUE(creator.AddTextElement(root, u"Password", u"", pug::node_cdata).empty());
    EXPECT_EQ(Text(creator),
              "<R>\n\t<MinusOne>-1</MinusOne>\n\t<AllOnes>-1</AllOnes>\n\t<Min>-2147483648</Min>\n"
              "\t<GameHashID>5000000000</GameHashID>\n\t<MinimumGameTime>2.5000</MinimumGameTime>\n"
              "\t<Zero>0.0000</Zero>\n\t<Third>0.3333</Third>\n\t<Two>true</Two>\n\t<No>false</No>\n</R>\n");
}

// Uses values that would change the document's structure if they were written raw, then parses the
// result and expects the same texts back.
TEST(RequestWriter, TextsAndAttributesAreEscapedAndReadBackWhole)
{
    CXMLFileCreator creator(u"QPLSendMessageRequest", nullptr, false);
    pug::xml_node root = creator.GetRoot();
    creator.AddTextElement(root, u"PlayerName", u"a<b&c \"q\" 'a'");
    // The "]]>" inside would end a CDATA section early, so the writer cannot put it there
    // unchanged; the reader still has to return the text in one piece.
    creator.AddTextElement(root, u"MessageText", u"x]]>y<z/>&amp;", pug::node_cdata);
    creator.AddAttribute(root, u"Note", u"</QPLSendMessageRequest><Evil>");
    const std::string text = Text(creator);
    EXPECT_EQ(text.find("<b"), std::string::npos) << text;
    EXPECT_EQ(text.find("<Evil"), std::string::npos) << text;

    pug::xml_parser reply;
    ASSERT_TRUE(reply.parse(text)) << text;
    std::u16string value;
    // The search starts at the document node although PlayerName sits below the root, so it goes
    // deeper than direct children.
    ASSERT_TRUE(GetChildElementText(reply.document(), u"PlayerName", value));
    EXPECT_EQ(value, u"a<b&c \"q\" 'a'");
    ASSERT_TRUE(GetChildElementText(reply.document(), u"MessageText", value));
    EXPECT_EQ(value, u"x]]>y<z/>&amp;");
    EXPECT_STREQ(reply.document_element().attribute("Note").value(), "</QPLSendMessageRequest><Evil>");
    // Exactly one element of each name: nothing was added by the values.
    EXPECT_EQ(reply.document_element().children(), 2u);
}

// The two readers report failure differently: the text reader empties its output, while the number
// reader leaves the old value, as the 123 shows.
TEST(RequestWriter, ReadingSingleValues)
{
    pug::xml_parser reply;
    ASSERT_TRUE(reply.parse("<QPLLoginResponse><Header><Status><ResponseCode>-7</ResponseCode></Status></Header>"
                            "<Token/><Name>abc</Name><Name>second</Name><Big>99999999999</Big>"
                            "<Small>-99999999999</Small><Nested><Inner>1</Inner></Nested></QPLLoginResponse>"));
    const pug::xml_node doc = reply.document();
    std::u16string text = u"stale";
    int32_t value = 123;
    EXPECT_TRUE(GetChildElementInt(doc.first_child(), u"ResponseCode", value));
    EXPECT_EQ(value, -7);
    // Token exists but has no text, which counts as not found, and the stale text is cleared.
    EXPECT_FALSE(GetChildElementText(doc, u"Token", text));
    EXPECT_EQ(text, u"");
    // With two elements of one name, the first in the document is returned.
    EXPECT_TRUE(GetChildElementText(doc, u"Name", text));
    EXPECT_EQ(text, u"abc");
    EXPECT_FALSE(GetChildElementText(doc, u"Nested", text));   // its first child is an element
    EXPECT_FALSE(GetChildElementText(doc, u"Missing", text));
    value = 123;
    EXPECT_FALSE(GetChildElementInt(doc, u"Missing", value));
    EXPECT_EQ(value, 123);
    // 99999999999 is beyond the 32-bit range and is clamped to the largest value instead of
    // wrapping; the negative one is clamped to the smallest.
    EXPECT_TRUE(GetChildElementInt(doc, u"Big", value));
    EXPECT_EQ(value, INT32_MAX);
    EXPECT_TRUE(GetChildElementInt(doc, u"Small", value));
    EXPECT_EQ(value, INT32_MIN);
    // The element has text, so the call succeeds, but "abc" has no leading digits and yields 0.
    EXPECT_TRUE(GetChildElementInt(doc, u"Name", value));
    EXPECT_EQ(value, 0);

    // Leading blanks and trailing letters, on a tree the parser did not trim.
    CXMLFileCreator creator(u"R", nullptr, true);
    creator.AddTextElement(creator.GetRoot(), u"Count", u" \t42abc");
    creator.AddTextElement(creator.GetRoot(), u"Signed", u"  +17");
    EXPECT_TRUE(GetChildElementInt(creator.GetDocumentNode(), u"Count", value));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(GetChildElementInt(creator.GetDocumentNode(), u"Signed", value));
    EXPECT_EQ(value, 17);
}

// The same document is written to a string, through the creator and through the node function, and
// all three must agree. The remaining steps cover targets that cannot be opened.
TEST(RequestWriter, StringsAndFiles)
{
    bxtest::TempDir dir;
    CXMLFileCreator creator(u"QPLPing", nullptr, false);
    creator.AddTextElement(creator.GetRoot(), u"Name", u"\u00e9t\u00e9");

    std::u16string text = u"";
    EXPECT_TRUE(WriteNodeToString(text, creator.GetDocumentNode()));
    EXPECT_EQ(text.rfind(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
    std::u16string element;
    EXPECT_TRUE(WriteNodeToString(element, creator.GetRoot().first_child()));
    EXPECT_EQ(element, u"<Name>\u00e9t\u00e9</Name>\n");
    // A null node is refused. The assignment in the argument empties the reused string first.
    EXPECT_FALSE(WriteNodeToString(element = u"", pug::xml_node()));

    // SaveToFile replaces what was there.
    const std::filesystem::path file = dir.write("request.xml", std::string(5000, 'z'));
    EXPECT_EQ(creator.SaveToFile(Wide(file.string()).c_str()), S_OK);
    EXPECT_EQ(Wide(bxtest::readFile(file)), text);
    EXPECT_EQ(creator.GetPath(), Wide(file.string()));

    const std::filesystem::path dump = dir / "dump.xml";
    EXPECT_TRUE(WriteNodeToFile(Wide(dump.string()).c_str(), creator.GetDocumentNode()));
    EXPECT_EQ(bxtest::readFile(dump), bxtest::readFile(file));
    // The directory "no" does not exist and is not created, so opening the file fails.
    EXPECT_FALSE(WriteNodeToFile(Wide((dir / "no" / "dump.xml").string()).c_str(), creator.GetDocumentNode()));

    // A file that does not open is logged with its path.
    std::ostringstream echo;
    SetDebugLogPath(u"");
    SetConsoleDebugEcho(true);
    // The log keeps a pointer to this local stream. It has to be taken back before the test ends,
    // which is why the reset comes before the final check.
    SetConsoleEchoStream(&echo);
    const std::string missing = (dir / "no" / "such.xml").string();
    EXPECT_EQ(creator.SaveToFile(Wide(missing).c_str()), E_FAIL);
    SetConsoleEchoStream(nullptr);
    SetConsoleDebugEcho(false);
    // The function has overloads for both character types, so a bare nullptr would be ambiguous;
    // the cast picks one.
    SetDebugLogPath(static_cast<const char*>(nullptr));
    EXPECT_NE(echo.str().find("File " + missing + " failed to open"), std::string::npos) << echo.str();
}

// Compares a complete request with a stored file, byte for byte. A change in indentation, element
// order, escaping or number format fails here even if the document would still parse to the same
// values.
TEST(RequestWriter, LoginLikeRequestMatchesItsGoldenText)
{
    CXMLFileCreator creator(u"QPLLoginRequest", u"utf-8", false);
    pug::xml_node root = creator.GetRoot();
    creator.AddAttribute(root, u"xmlns:xsi", u"http://www.w3.org/2001/XMLSchema-instance");
    creator.AddAttribute(root, u"xmlns:xsd", u"http://www.w3.org/2001/XMLSchema");
    pug::xml_node header = creator.AddElement(u"Header");
    creator.AddTextElement(header, u"ApplicationName", u"Ballotrix");
    creator.AddTextElement(header, u"ClientName", u"Norvask");
    creator.AddTextElement(header, u"Version", u"1.10.33");
    // Adds nothing, since empty texts make no element.
    creator.AddTextElement(header, u"Token", u"");
    creator.AddLongElement(header, u"TitleID", 12);
    pug::xml_node body = creator.AddElement(u"Body");
    creator.AddTextElement(body, u"LoginName", u"Zo\u00eb & Co");
    creator.AddTextElement(body, u"Password", u"6jkuP3Kci7ELkirWjHL6ku==", pug::node_cdata);
    creator.AddLongElement(body, u"PlayerID", static_cast<int32_t>(4294967295u));
    creator.AddInt64Element(body, u"GameHashID", 5000000000LL);
    creator.AddFloatElement(body, u"MinimumGameTime", 5.0f);
    creator.AddBoolElement(body, u"GetAllVersions", 1);
    std::u16string text;
    ASSERT_TRUE(WriteNodeToString(text, creator.GetDocumentNode()));
    const std::string golden = bxtest::readFile(bxtest::fixture("client/core/fixtures/LoginRequest.xml"));
    // An empty golden text would point to the fixture and not to the writer, so the test stops
    // before comparing.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ToUtf8(text.c_str()), golden);
}

} // namespace

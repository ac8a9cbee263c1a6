// Property buckets: typed values, duplicates, colours, lines, buffers and XML.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/CXMLPropertyBucketParser.h"
#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/MemBuffer.h"
#include "engine/foundation/XmlText.h"
#include "platform/pugxml/XmlParser.h"

namespace {

// Turns UTF-8 text into the engine's string type. The result is a temporary, so its c_str() may be
// used only within the same statement.
BXString T(const char* s) { return BxTextFromXml(s); }
std::string N(const BXString& s) { return XmlTextFrom(s); }

// Lists the entries in the bucket's own order, sorted by key and with equal keys in the order they
// were added. The expected lists below are written in that order.
std::vector<std::string> Dump(const CPropertyBucket& b)
{
    std::vector<std::string> out;
    for (const auto& e : b.GetEntries()) out.push_back(N(e.first) + "=" + N(e.second));
    return out;
}

TEST(PropertyBucket, DuplicateKeysKeepInsertionOrderAndTheFirstWins)
{
    CPropertyBucket b;
    b.AddString(BXTEXT("k"), BXTEXT("a"));
    b.AddString(BXTEXT("k"), BXTEXT("b"));
    b.AddString(BXTEXT("j"), BXTEXT("z"));
    // Wrapping the returned pointer in a string makes the check compare the characters and not the
    // addresses.
    EXPECT_EQ(BXString(b.GetString(BXTEXT("k"), BXTEXT("def"))), BXTEXT("a"));
    std::vector<BXString> all;
    EXPECT_EQ(b.GetStrings(BXTEXT("k"), all), 2);
    EXPECT_EQ(all, (std::vector<BXString>{BXTEXT("a"), BXTEXT("b")}));
    EXPECT_TRUE(b.SetString(BXTEXT("k"), BXTEXT("c")));
    // Setting replaces the first of the equal keys and leaves the second, "b", alone.
    EXPECT_EQ(Dump(b), (std::vector<std::string>{"j=z", "k=c", "k=b"}));
    // False means the key did not exist; the value is added all the same.
    EXPECT_FALSE(b.SetString(BXTEXT("new"), BXTEXT("v")));
    EXPECT_TRUE(b.HasProperty(BXTEXT("new")));
    EXPECT_TRUE(b.RemoveProperty(BXTEXT("k")));
    // One removal took both entries of the key.
    EXPECT_FALSE(b.HasProperty(BXTEXT("k")));
    EXPECT_FALSE(b.RemoveProperty(BXTEXT("k")));
    // The list still held two texts from the earlier call, so it has to be emptied even when
    // nothing is found.
    EXPECT_EQ(b.GetStrings(BXTEXT("k"), all), 0);
    EXPECT_TRUE(all.empty());
    BXString out = BXTEXT("stale");
    // This form clears the caller's string for a missing key instead of leaving the old text in
    // it.
    EXPECT_TRUE(b.GetString(BXTEXT("missing"), out).empty());
    EXPECT_EQ(b.GetString(BXTEXT("missing"), nullptr), nullptr);
    EXPECT_FALSE(b.HasProperty(BXTEXT("K")));   // keys are exact
}

TEST(PropertyBucket, TypedValuesAndTheirTexts)
{
    CPropertyBucket b;
    b.AddInt(BXTEXT("int"), -42);
    b.AddDouble(BXTEXT("double"), 1234.5);
    b.AddInt64(BXTEXT("big"), 5000000000LL);
    b.AddInt64(BXTEXT("min"), INT64_MIN);
    b.AddBool(BXTEXT("yes"), true);
    b.AddString(BXTEXT("empty"), BXTEXT(""));
    b.AddString(BXTEXT("junk"), BXTEXT("  17abc"));
    b.AddString(BXTEXT("huge"), BXTEXT("99999999999"));
    EXPECT_EQ(BXString(b.GetString(BXTEXT("int"), nullptr)), BXTEXT("-42"));
    // Values are kept as text, and a double is written with six decimals, so digits beyond that
    // are lost when it is read back.
    EXPECT_EQ(BXString(b.GetString(BXTEXT("double"), nullptr)), BXTEXT("1234.500000"));
    EXPECT_EQ(BXString(b.GetString(BXTEXT("big"), nullptr)), BXTEXT("5000000000"));
    EXPECT_EQ(b.GetInt64(BXTEXT("min"), 0), INT64_MIN);
    EXPECT_EQ(BXString(b.GetString(BXTEXT("yes"), nullptr)), BXTEXT("true"));
    EXPECT_EQ(b.GetInt(BXTEXT("int"), 0), -42);
    EXPECT_DOUBLE_EQ(b.GetDouble(BXTEXT("double"), 0), 1234.5);
    EXPECT_EQ(b.GetInt64(BXTEXT("big"), 0), 5000000000LL);
    // Leading blanks are skipped and reading stops at the first character that is not a digit, so
    // "  17abc" is 17 and the default is not used.
    EXPECT_EQ(b.GetInt(BXTEXT("junk"), 5), 17);
    // A number too large for 32 bits is held at the upper limit and does not wrap around.
    EXPECT_EQ(b.GetInt(BXTEXT("huge"), 5), INT32_MAX);
    // An existing empty text converts to 0 and is answered as it is, not as the default.
    EXPECT_EQ(b.GetInt(BXTEXT("empty"), 5), 0);
    EXPECT_EQ(BXString(b.GetString(BXTEXT("empty"), BXTEXT("def"))), BXTEXT(""));
    EXPECT_EQ(b.GetInt(BXTEXT("missing"), 5), 5);
    EXPECT_EQ(b.GetDouble(BXTEXT("missing"), 2.5), 2.5);

    EXPECT_TRUE(b.SetInt(BXTEXT("int"), 7));
    EXPECT_TRUE(b.SetDouble(BXTEXT("double"), 0.25));
    EXPECT_TRUE(b.SetInt64(BXTEXT("big"), -1));
    EXPECT_TRUE(b.SetBool(BXTEXT("yes"), false));
    EXPECT_EQ(BXString(b.GetString(BXTEXT("double"), nullptr)), BXTEXT("0.250000"));
    EXPECT_EQ(b.GetInt(BXTEXT("int"), 0), 7);
    EXPECT_EQ(b.GetInt64(BXTEXT("big"), 0), -1);
}

TEST(PropertyBucket, TruthValues)
{
    const struct { const char* text; bool expected; } cases[] = {
        {"TRUE", true}, {"true", true}, {"1", true}, {"Tx", true}, {"yes", false}, {"0", false}, {"false", false}};
    for (const auto& c : cases) {
        CPropertyBucket b;
        b.AddString(BXTEXT("k"), T(c.text).c_str());
        // The default passed is the opposite of the expected answer, so falling back to it cannot
        // pass for a correct reading. "Tx" shows that the full word is not required.
        EXPECT_EQ(b.GetBool(BXTEXT("k"), !c.expected), c.expected) << c.text;
    }
    CPropertyBucket b;
    b.AddString(BXTEXT("e"), BXTEXT(""));
    // An empty text gives the default here, unlike GetInt, which turns it into 0.
    EXPECT_TRUE(b.GetBool(BXTEXT("e"), true));
    EXPECT_FALSE(b.GetBool(BXTEXT("missing"), false));
}

TEST(PropertyBucket, Colours)
{
    CPropertyBucket b;
    // The four components pack to 0xFFFFFFFF, which is stored as a signed number and therefore
    // reads "-1".
    b.AddColor(BXTEXT("white"), 255, 255, 255, 255);
    EXPECT_EQ(BXString(b.GetString(BXTEXT("white"), nullptr)), BXTEXT("-1"));
    b.SetColor(BXTEXT("white"), 1, 2, 3, 4);
    EXPECT_EQ(BXString(b.GetString(BXTEXT("white"), nullptr)), BXTEXT("67174915"));   // 0x04010203

    // A single number supplies the low 24 bits and gets opaque alpha: 65280 is 0x00FF00 and
    // becomes 0xFF00FF00. With commas the order is red, green, blue and then an optional alpha,
    // and a fifth component is ignored: 10,20,30,40,50 gives alpha 0x28 over 0x0A141E.
    const struct { const char* text; DWORD colour; } cases[] = {
        {"-1", 0xFFFFFFFFu},
        {"65280", 0xFF00FF00u},
        {"16777215", 0xFFFFFFFFu},
        {"2130706432", 0xFF000000u},           // top byte replaced by opaque alpha
        {"300,0,0", 0xFF2C0000u},              // 300 cut to its low byte
        {"255,128,0", 0xFFFF8000u},
        {"255,128,0,64", 0x40FF8000u},          // the fourth component counts without a comma after it
        {"255,128,0,64,", 0x40FF8000u},
        {"255,128", 0xFFFF0000u},               // green is taken only before a second comma
        {"10,20,30,40,50", 0x280A141Eu},
    };
    for (const auto& c : cases) {
        // The first pass adds the key and later passes replace its value, so a single entry is
        // tested throughout.
        b.SetString(BXTEXT("c"), T(c.text).c_str());
        EXPECT_EQ(b.GetColor(BXTEXT("c"), 7), c.colour) << c.text;
    }
    b.SetString(BXTEXT("c"), BXTEXT(""));
    EXPECT_EQ(b.GetColor(BXTEXT("c"), 7), 7u);
    EXPECT_EQ(b.GetColor(BXTEXT("missing"), 9), 9u);
}

TEST(PropertyBucket, DefinitionLines)
{
    CPropertyBucket b;
    b.AddPropertyLine(BXTEXT("Name = Value"));
    b.AddPropertyLine(BXTEXT("Name=A B"));
    b.AddPropertyLine(BXTEXT("Key=Val"));
    b.AddPropertyLine(BXTEXT("Lonely"));
    b.AddPropertyLine(nullptr);
    // A line is split at its first blank, and at the equals sign only if it has no blank. "Name =
    // Value" gives the key "Name" with the value "= Value", and "Name=A B" gives the key "Name=A"
    // with "B". A lone word is both key and value. The dump adds an equals sign of its own between
    // the two.
    EXPECT_EQ(Dump(b), (std::vector<std::string>{"Key=Val", "Lonely=Lonely", "Name== Value", "Name=A=B"}));
}

TEST(PropertyBucket, BufferRoundTripAppendsAndSurvivesShortData)
{
    CPropertyBucket source;
    source.AddString(BXTEXT("b"), T("caf\xC3\xA9").c_str());
    source.AddString(BXTEXT("a"), BXTEXT("1"));
    source.AddString(BXTEXT("a"), BXTEXT("2"));
    MemBuffer buffer(8, 8);
    source.WriteToBuffer(&buffer);
    source.WriteToBuffer(nullptr);
    void* data = nullptr;
    uint32_t size = 0;
    buffer.GetData(&data, &size);
    // That is 38 bytes: a 4-byte count, two 4-byte lengths for each of the three entries, then the
    // characters. The accented letter takes two bytes in UTF-8, which makes its value 5 long.
    EXPECT_EQ(size, 4 + 3 * 8 + 3 + 7u);   // count; three keys (1 byte each) and values (1, 1, 5 bytes)
    const std::string bytes(static_cast<const char*>(data), size);

    CPropertyBucket target;
    target.AddString(BXTEXT("a"), BXTEXT("0"));
    MemBuffer reader(1, 1);
    reader.AttachForReading(bytes.data(), size);
    target.ReadFromBuffer(&reader);
    target.ReadFromBuffer(nullptr);
    // Reading adds to what is there: "a=0" stays and comes first among the equal keys, so it is
    // still the one a plain lookup finds.
    EXPECT_EQ(Dump(target), (std::vector<std::string>{"a=0", "a=1", "a=2", "b=caf\xC3\xA9"}));

    // A count far beyond the data stops where the data runs out; a cut buffer adds what it held.
    std::string hostile = bytes;
    // Sets the count to 0xFFFFFFFF whatever the byte order, while three entries at most follow.
    hostile[0] = hostile[1] = hostile[2] = hostile[3] = '\xFF';
    // The cuts fall at different places: after the complete data, inside the last value, inside
    // the first length, and inside the count itself.
    for (size_t cut : {hostile.size(), hostile.size() - 3, size_t(6), size_t(2)}) {
        CPropertyBucket b;
        MemBuffer r(1, 1);
        r.AttachForReading(hostile.data(), static_cast<uint32_t>(cut));
        b.ReadFromBuffer(&r);
        EXPECT_LE(b.GetCount(), 3u) << cut;
    }
}

TEST(PropertyBucket, XmlParserAndWriter)
{
    pug::xml_parser parser;
    ASSERT_TRUE(parser.parse(
        "<Lobby><GameSpecificData Version=\"2\">"
        "<StartingFunds>500</StartingFunds><Scenario Kind=\"std\">Default</Scenario><Empty Flag=\"1\"/>"
        "<Group><StartingFunds>900</StartingFunds></Group><Text>a &amp; b</Text>"
        "</GameSpecificData></Lobby>"));
    pug::xml_node data = parser.document_element().child("GameSpecificData");

    CXMLPropertyBucketParser own;
    data.traverse(own);
    IXMLPropertyBucket copy(own.GetBucket());
    // Nested elements are flattened into one bucket, so the funds inside Group become a second
    // StartingFunds. Group has no text of its own and adds no entry, and the empty element
    // contributes nothing, not even its Flag attribute.
    EXPECT_EQ(Dump(copy), (std::vector<std::string>{"Kind=std", "Scenario=Default", "StartingFunds=500",
                                                    "StartingFunds=900", "Text=a & b", "Version=2"}));
    // The entry that came first in the document wins, 500 and not the 900 from the group.
    EXPECT_EQ(copy.GetInt(BXTEXT("StartingFunds"), 0), 500);

    struct Counting : IXMLPropertyBucket {
        int changes = 0;
        void OnChanged() override { ++changes; }
    } target;
    target.AddString(BXTEXT("old"), BXTEXT("gone"));
    // Given a target, the parser fills that bucket instead of its own. The "old" entry is missing
    // from the dump below, so earlier contents are replaced and not added to.
    CXMLPropertyBucketParser qualified(&target);
    // Attribute keys now carry their element's name, as in "Scenario|Kind", which keeps equal
    // attribute names of different elements apart.
    qualified.QualifyAttributeNames = true;
    data.traverse(qualified);
    EXPECT_EQ(Dump(target), (std::vector<std::string>{"GameSpecificData|Version=2", "Scenario=Default",
                                                      "Scenario|Kind=std", "StartingFunds=500", "StartingFunds=900",
                                                      "Text=a & b"}));
    EXPECT_TRUE(qualified.GetBucket().GetEntries().empty());
    target.CopyFrom(copy);
    // Copying a bucket onto itself must not clear the source before reading it; the dumps compared
    // below would then differ.
    target.CopyFrom(target);
    EXPECT_EQ(target.changes, 2);
    EXPECT_EQ(Dump(target), Dump(copy));

    // Written back as elements: empty texts are left out, an empty key is the element's text.
    IXMLPropertyBucket out;
    out.AddString(BXTEXT("Scenario"), BXTEXT("<Custom & Co>"));
    out.AddString(BXTEXT("Blank"), BXTEXT(""));
    out.AddString(BXTEXT(""), BXTEXT("loose"));
    out.AddInt64(BXTEXT("Seed"), -9000000000LL);
    CXMLFileCreator creator(BXTEXT("GameSpecificData"), nullptr, nullptr, false, true);
    out.WriteXML(creator.GetRoot());
    BXString text;
    ASSERT_EQ(creator.WriteToString(text), S_OK);
    // The empty key sorts first, so its text comes before the child elements. "Blank" has no
    // element, which means that an empty value is gone after a round trip.
    EXPECT_EQ(N(text), "<GameSpecificData>loose<Scenario>&lt;Custom &amp; Co&gt;</Scenario>"
                       "\n\t<Seed>-9000000000</Seed>\n</GameSpecificData>\n");
    pug::xml_parser back;
    ASSERT_TRUE(back.parse(N(text)));
    CXMLPropertyBucketParser reread;
    back.document_element().traverse(reread);
    // The escaped characters come back as they were put in, so the text survives writing and
    // parsing unchanged.
    EXPECT_EQ(BXString(reread.GetBucket().GetString(BXTEXT("Scenario"), nullptr)), BXTEXT("<Custom & Co>"));
    EXPECT_EQ(reread.GetBucket().GetInt64(BXTEXT("Seed"), 0), -9000000000LL);
}

TEST(PropertyBucket, XmlTextSplitOverSeveralSectionsIsReadWhole)
{
    // A writer carries "]]>" in a text by closing one CDATA section and opening another.
    pug::xml_parser parser;
    ASSERT_TRUE(parser.parse("<Friend><Name><![CDATA[a <b>]]]]><![CDATA[> c]]></Name>"
                             "<Mixed>x&amp;<![CDATA[<y>]]>z</Mixed><Holder>lead<Inner>in</Inner>tail</Holder></Friend>"));
    CXMLPropertyBucketParser own;
    parser.document_element().traverse(own);
    // Neighbouring text and CDATA sections are joined: "a <b>]]" and "> c" give back the original
    // name, and "x&", "<y>" and "z" become one value. Joining stops at a child element, so Holder
    // keeps "lead" and the "tail" behind Inner is not part of it.
    EXPECT_EQ(Dump(own.GetBucket()),
              (std::vector<std::string>{"Holder=lead", "Inner=in", "Mixed=x&<y>z", "Name=a <b>]]> c"}));
}

} // namespace

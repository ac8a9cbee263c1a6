// The XML writer: declaration, elements, attributes, files, strings and escaping.
#include <gtest/gtest.h>

#include <string>

#include "DataDefStandIn.h"
#include "engine/foundation/CDataHashWalker.h"
#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/foundation/CXMLFileCreator.h"
#include "platform/pugxml/XmlParser.h"
#include "tests/support/TempDir.h"

namespace {

std::string Text(CXMLFileCreator& creator)
{
    BXString out;
    // Not an ASSERT: gtest's fatal macros return without a value and so cannot be used in a
    // function that returns a string.
    EXPECT_EQ(creator.WriteToString(out), S_OK);
    return XmlTextFrom(out);
}

TEST(XmlWriter, DeclarationAndRootElement)
{
    struct Case {
        const BXCHAR* root;
        const BXCHAR* encoding;
        const BXCHAR* ns;
        bool standalone, noDeclaration;
        const char* expectedStart;
    };
    // A null and an empty encoding both fall back to ISO-8859-1. When standalone is false the
    // attribute is left out, not written as "no". In the last row noDeclaration wins over
    // standalone.
    const Case cases[] = {
        {BXTEXT("PresidentialCandidates"), nullptr, nullptr, true, false,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n<PresidentialCandidates />"},
        {BXTEXT("XMLBody"), BXTEXT(""), nullptr, false, false, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<XMLBody />"},
        {BXTEXT("Req"), BXTEXT("utf-8"), BXTEXT("urn:game"), false, false,
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Req xmlns=\"urn:game\" />"},
        {BXTEXT("GameSpecificData"), nullptr, nullptr, true, true, "<GameSpecificData />"},
    };
    for (const Case& c : cases) {
        CXMLFileCreator creator(c.root, c.encoding, c.ns, c.standalone, c.noDeclaration);
        ASSERT_TRUE(creator.HasDocument());
        EXPECT_EQ(Text(creator).rfind(c.expectedStart, 0), 0u) << Text(creator);
    }
}

TEST(XmlWriter, WithoutARootNothingWorks)
{
    bxtest::TempDir dir;
    // A null root name leaves the creator without a document. Calls on it must then answer with
    // empty nodes or E_FAIL.
    CXMLFileCreator creator(nullptr);
    EXPECT_FALSE(creator.HasDocument());
    EXPECT_TRUE(creator.AddElement(BXTEXT("a")).empty());
    EXPECT_TRUE(creator.AddTextElement(creator.GetRoot(), BXTEXT("a"), BXTEXT("b")).empty());
    BXString out;
    EXPECT_EQ(creator.WriteToString(out), E_FAIL);
    const BXString path = BxTextFromXml((dir / "x.xml").string());
    // Overwriting is allowed here, yet the failure must come before a file is created.
    EXPECT_EQ(creator.SaveToFile(path.c_str(), true), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.xml"));
}

TEST(XmlWriter, ValuesAndAdditions)
{
    CXMLFileCreator creator(BXTEXT("Root"), nullptr, nullptr, false, true);
    pug::xml_node root = creator.GetRoot();
    // Taken before the refused calls, to show that none of them leaves a half-made node or
    // attribute behind.
    const std::string before = Text(creator);
    EXPECT_TRUE(creator.AddTextElement(root, BXTEXT("Empty"), BXTEXT("")).empty());
    EXPECT_TRUE(creator.AddTextElement(root, BXTEXT("Null"), nullptr).empty());
    // The form with a child name needs that child to exist; it does not create it.
    EXPECT_FALSE(creator.AddAttributeText(root, BXTEXT("NoSuchChild"), BXTEXT("a"), BXTEXT("b")));
    EXPECT_FALSE(creator.AddAttribute(root, BXTEXT(""), BXTEXT("b")));
    EXPECT_FALSE(creator.AddAttribute(root, BXTEXT("a"), nullptr));
    EXPECT_FALSE(creator.AddAttribute(pug::xml_node(), BXTEXT("a"), BXTEXT("b")));
    EXPECT_EQ(Text(creator), before);

    // Without a parent argument the element goes under the root.
    pug::xml_node state = creator.AddElement(BXTEXT("State"));
    EXPECT_EQ(state.parent(), root);
    creator.AddIntElement(state, BXTEXT("Votes"), -5);
    // A null name adds the text straight into the parent with no element around it. The writer
    // then puts no line break or indent beside it, as the expected text shows between Votes and
    // Note.
    creator.AddTextElement(state, nullptr, BXTEXT("loose"));
    creator.AddTextElement(state, BXTEXT("Note"), BXTEXT("x"), pug::node_cdata);
    // With a child name the attribute lands on that child, here State; the shorter calls below set
    // it on the given node itself.
    EXPECT_TRUE(creator.AddAttributeText(root, BXTEXT("State"), BXTEXT("Id"), BXTEXT("7")));
    EXPECT_TRUE(creator.AddIntAttribute(root, BXTEXT("State"), BXTEXT("Seats"), 12));
    // The smallest int is spelled this way because 2147483648 alone does not fit an int.
    EXPECT_TRUE(creator.AddIntAttribute(root, BXTEXT("Count"), -2147483647 - 1));
    EXPECT_TRUE(creator.AddBoolAttribute(root, BXTEXT("One"), 1));
    // 1 is written as true but 2 as false, so callers must not count on a non-zero value being
    // taken as true.
    EXPECT_TRUE(creator.AddBoolAttribute(root, BXTEXT("Two"), 2));
    EXPECT_EQ(Text(creator),
              "<Root Count=\"-2147483648\" One=\"true\" Two=\"false\">\n"
              "\t<State Id=\"7\" Seats=\"12\">\n"
              "\t\t<Votes>-5</Votes>loose<Note><![CDATA[x]]></Note>\n"
              "\t</State>\n"
              "</Root>\n");
}

TEST(XmlWriter, SavingNeverOverwritesUnlessAsked)
{
    bxtest::TempDir dir;
    // The real file, with its own spelling. Saving under another case must reach this file and not
    // create a second one beside it.
    const auto existing = dir.write("Data/Cand.xml", "old");
    const BXString path = BxTextFromXml((dir / "data/cand.XML").string());   // found regardless of case
    CXMLFileCreator creator(BXTEXT("Root"));
    creator.AddTextElement(creator.GetRoot(), BXTEXT("A"), BXTEXT("1"));
    EXPECT_EQ(creator.SaveToFile(path.c_str(), false), E_FAIL);
    EXPECT_EQ(bxtest::readFile(existing), "old");
    EXPECT_EQ(creator.SaveToFile(path.c_str(), true), S_OK);
    // The creator keeps the path as the caller spelled it, not as it was found on disk.
    EXPECT_EQ(creator.GetPath(), path);
    EXPECT_EQ(bxtest::readFile(existing), Text(creator));

    // Missing folders are not created, even when overwriting is allowed.
    const BXString nowhere = BxTextFromXml((dir / "missing/folder/x.xml").string());
    EXPECT_EQ(creator.SaveToFile(nowhere.c_str(), true), E_FAIL);
    EXPECT_EQ(creator.SaveToFile(BXTEXT(""), true), E_FAIL);
}

TEST(XmlWriter, MarkupCharactersAreEscapedAndReadBackUnchanged)
{
    bxtest::TempDir dir;
    // The loader builds its objects through this global factory, so it must be set before
    // LoadGenericXMLFile and taken away again at the end, or later tests would inherit it.
    SetDataDefObjectFactory(bxtest::StandInFactory);
    // The awkward cases are text that already looks like an entity, which must come back as the
    // five characters "&amp;", and the CDATA end mark.
    const char* values[] = {"Ann & Bob", "<b>bold</b>", "say \"hi\"", "it's", "&amp;", "]]>", "a\"<&>'b"};
    CXMLFileCreator creator(BXTEXT("Thing"));
    // InternalName becomes the loaded object's name, so the name goes through escaping as well.
    creator.AddAttribute(creator.GetRoot(), BXTEXT("InternalName"), BxTextFromXml(values[1]).c_str());
    for (const char* v : values) {
        pug::xml_node e = creator.AddTextElement(creator.GetRoot(), BXTEXT("Value"), BxTextFromXml(v).c_str());
        creator.AddAttribute(e, BXTEXT("Attr"), BxTextFromXml(v).c_str());
    }
    const std::string text = Text(creator);
    EXPECT_EQ(text.find("<b>"), std::string::npos) << text;
    const BXString path = BxTextFromXml((dir / "thing.xml").string());
    ASSERT_EQ(creator.SaveToFile(path.c_str(), true), S_OK);

    CDataDefObjectList list;
    BXString checksum;
    ASSERT_EQ(LoadGenericXMLFile(path.c_str(), &list, 0, &checksum), S_OK);
    ASSERT_EQ(list.size(), 1u);
    auto* thing = static_cast<bxtest::RecordingDefObject*>(list[0]);
    EXPECT_EQ(thing->GetName(), BxTextFromXml(values[1]));
    std::vector<std::string> expected;   // the top element's own attributes only name it
    for (const char* v : values) {
        // Each value stands once as element text and once as an attribute, and the text is
        // reported first. The seven values therefore give fourteen entries, in document order.
        expected.push_back(std::string("Value=") + v);
        expected.push_back(std::string("Attr=") + v);
    }
    EXPECT_EQ(thing->calls, expected);

    // The checksum is taken over the decoded texts: a hand-written file with the same values
    // (entities and CDATA spelled differently) gives the same checksum.
    std::string hand = "<Thing InternalName='&lt;b>bold&lt;/b>'>";
    for (const char* v : values) {
        std::string attr;
        // Inside double quotes only the quotation mark, & and < need escaping: a"<&>'b becomes
        // a&quot;&lt;&#38;>'b.
        for (const char* p = v; *p; ++p) attr += *p == '"' ? std::string("&quot;") : *p == '&' ? std::string("&#38;") : *p == '<' ? std::string("&lt;") : std::string(1, *p);
        // The value "]]>" would end a CDATA section, so it alone is written as escaped text.
        hand += "<Value Attr=\"" + attr + "\">" + (std::string(v) == "]]>" ? std::string("]]&gt;") : "<![CDATA[" + std::string(v) + "]]>") + "</Value>";
    }
    hand += "</Thing>";
    pug::xml_parser parser;
    ASSERT_TRUE(parser.parse(hand)) << hand;
    BXString handChecksum;
    ComputeDocumentHash(parser.document(), handChecksum);
    EXPECT_EQ(handChecksum, checksum);
    EXPECT_EQ(checksum.size(), 40u);

    for (CDataDefObject* o : list) o->Release();
    bxtest::ResetStandInRegistry();
    SetDataDefObjectFactory(nullptr);
}

TEST(XmlWriter, WriteToStringAppends)
{
    CXMLFileCreator creator(BXTEXT("R"), nullptr, nullptr, false, true);
    // Text already in the string is kept, so a caller that reuses a string must clear it first.
    BXString out = BXTEXT("prefix:");
    ASSERT_EQ(creator.WriteToString(out), S_OK);
    EXPECT_EQ(XmlTextFrom(out), "prefix:<R />\n");
}

} // namespace

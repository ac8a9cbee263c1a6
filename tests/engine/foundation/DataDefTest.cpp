// Data-definition objects and the generic XML loader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataDefStandIn.h"
#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MemBuffer.h"
#include "tests/support/TempDir.h"

namespace {

using bxtest::RecordingDefObject;

const char* kCandidates = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<!-- candidate file -->
<PresidentialCandidates>
  <Candidate InternalName="Lee" Party="LEFT">
    <FirstName>  Ann &amp; Co  </FirstName>
    <Portrait File="a.png"/>
    <Ignore><Bio>Long story</Bio></Ignore>
    <Translate Lang="fr"><Motto>Oui</Motto></Translate>
    <Stats>
      <Money Max="9">100</Money>
      <Thing InternalName="T1"><Size>3</Size></Thing>
    </Stats>
    <Age>50</Age>
    <IssueStanceMap InternalName="Tax"><Stance>5</Stance></IssueStanceMap>
    <Home>Ohio</Home>
  </Candidate>
  <Candidate NoParse="1"><Leak>1</Leak></Candidate>
  <Candidate><Empty A="1"/></Candidate>
</PresidentialCandidates>
)";

class GenericLoader : public ::testing::Test {
protected:
    void SetUp() override { SetDataDefObjectFactory(bxtest::StandInFactory); }
    void TearDown() override
    {
        // The list holds one reference to each entry. The registry's own reference still keeps the
        // objects alive here, so they go only in the reset below.
        for (CDataDefObject* o : list) o->Release();
        list.clear();
        bxtest::ResetStandInRegistry();
        // A reference that the loader forgot to release keeps liveCount above zero and fails the
        // very test that caused it.
        EXPECT_EQ(RecordingDefObject::liveCount, 0);
        SetDataDefObjectFactory(nullptr);
        // TearDown runs even when a failed ASSERT has cut the test short, so a log path set there
        // cannot carry over into the next test.
        SetDebugLogPath(static_cast<const char*>(nullptr));
    }
    // The cast holds because StandInFactory makes nothing but RecordingDefObject.
    static RecordingDefObject* At(const CDataDefObjectList& l, size_t i) { return static_cast<RecordingDefObject*>(l.at(i)); }
    static BXString Path(const std::filesystem::path& p) { return BxTextFromXml(p.string()); }

    bxtest::TempDir dir;
    CDataDefObjectList list;
};

TEST_F(GenericLoader, RoutesTextsAndAttributesToTheOpenObject)
{
    const BXString path = Path(dir.write("Cands.candidatexml", kCandidates));
    ASSERT_EQ(LoadGenericXMLFile(path.c_str(), &list, 1, nullptr), S_OK);
    ASSERT_EQ(list.size(), 4u);

    RecordingDefObject* lee = At(list, 0);
    EXPECT_EQ(lee->GetName(), BXTEXT("Lee"));
    EXPECT_EQ(lee->GetTypeId(), 25);
    // The unknown Stats container passes its leaves on to Lee, and Lee stays open after it.
    const std::vector<std::string> leeCalls = {"InternalName=Lee", "Party=LEFT", "FirstName=Ann & Co", "Bio=Long story",
                                               "Motto=Oui", "Money=100", "Max=9", "Age=50", "Home=Ohio"};
    // Money's text arrives before its Max attribute. FirstName loses its outer blanks and has its
    // entity decoded. Portrait is absent because it has no children, and Translate hands on Motto
    // but not its own Lang.
    EXPECT_EQ(lee->calls, leeCalls);
    // Thing sits inside Stats, yet its parent is Lee, the nearest open object, which the loader
    // passes to the factory as the parent.
    ASSERT_EQ(lee->children.size(), 2u);
    EXPECT_EQ(lee->children[0], At(list, 1));
    EXPECT_EQ(lee->children[1], At(list, 2));

    EXPECT_EQ(At(list, 1)->GetName(), BXTEXT("T1"));
    EXPECT_EQ(At(list, 1)->calls, (std::vector<std::string>{"InternalName=T1", "Size=3"}));
    EXPECT_EQ(At(list, 2)->GetName(), BXTEXT("Tax"));
    EXPECT_EQ(At(list, 2)->calls, (std::vector<std::string>{"InternalName=Tax", "Stance=5"}));
    // The nameless candidate took an automatic name; its empty element delivered nothing; the
    // NoParse sibling's leaf reached nobody.
    EXPECT_EQ(XmlTextFrom(At(list, 3)->GetName()).rfind("Candidate ", 0), 0u);
    EXPECT_TRUE(At(list, 3)->calls.empty());

    // T1 and Tax are stamped with the file just like the top-level objects, and the 1 given to the
    // loader comes back from GetFromMods.
    for (CDataDefObject* o : list) {
        EXPECT_EQ(o->GetSourceFile(), path);
        EXPECT_EQ(o->GetFromMods(), 1);
        EXPECT_EQ(o->GetRefCount(), 2);   // the list's and the registry's
    }
}

// An element with attributes and no children reaches no object: each one is named, with its
// file, in one warning. Bare empty elements and the skipped names are not.
TEST_F(GenericLoader, AnElementPassedOverWithItsAttributesIsNamedInAWarning)
{
    const std::string log = (dir / "debug.err").string();
    SetDebugLogPath(log.c_str());
    const BXString path = Path(dir.write("Cands.candidatexml", kCandidates));
    ASSERT_EQ(LoadGenericXMLFile(path.c_str(), &list, 0, nullptr), S_OK);
    const BXString other = Path(dir.write("other.xml", "<Top><Dummy/><Ignore A=\"1\"/><Part Size=\"2\"/></Top>"));
    ASSERT_EQ(LoadGenericXMLFile(other.c_str(), &list, 0, nullptr), S_OK);
    SetDebugLogPath(static_cast<const char*>(nullptr));
    const std::string text = bxtest::readFile(log);
    auto count = [&](const std::string& what) {
        size_t n = 0;
        // Each search resumes one character after the last hit, so a warning written twice counts
        // as two and fails the checks for exactly one.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    // Portrait and Empty come from the first file and Part from the second. Dummy has no
    // attributes, and Ignore is a skipped name even though it has one.
    EXPECT_EQ(count("has attributes and no children"), 3u) << text;
    EXPECT_EQ(count("<Portrait> in " + XmlTextFrom(path.c_str()) + " has attributes"), 1u) << text;
    EXPECT_EQ(count("<Empty> in " + XmlTextFrom(path.c_str()) + " has attributes"), 1u) << text;
    EXPECT_EQ(count("<Part> in " + XmlTextFrom(other.c_str()) + " has attributes"), 1u) << text;
}

TEST_F(GenericLoader, TopLevelNoParseAndEmptyTopsMakeNothing)
{
    const BXString path =
        Path(dir.write("a.xml", "<XMLBody><Dummy/></XMLBody>"));
    // Thing is an element the factory knows, so NoParse alone keeps it from becoming an object. A
    // file that yields nothing still loads with S_OK.
    const BXString noParse = Path(dir.write("b.xml", "<Thing NoParse=\"1\"><Size>1</Size></Thing>"));
    EXPECT_EQ(LoadGenericXMLFile(noParse.c_str(), &list, 0, nullptr), S_OK);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(LoadGenericXMLFile(path.c_str(), &list, 0, nullptr), S_OK);
    EXPECT_TRUE(list.empty());
}

TEST_F(GenericLoader, WithoutAListOnlyTheRegistryKeepsObjects)
{
    const BXString path = Path(dir.write("t.xml", "<Thing InternalName=\"Solo\"><Size>1</Size></Thing>"));
    ASSERT_EQ(LoadGenericXMLFile(path.c_str(), nullptr, 0, nullptr), S_OK);
    ASSERT_EQ(bxtest::StandInRegistry().size(), 1u);
    // The factory hands out two references, so a count of 1 shows that the loader released the
    // caller's one when it had no list to put the object in.
    EXPECT_EQ(bxtest::StandInRegistry()[0]->GetRefCount(), 1);
    EXPECT_EQ(bxtest::StandInRegistry()[0]->GetSourceFile(), path);
}

TEST_F(GenericLoader, UnreadableOrMalformedFilesFailAndCreateNothing)
{
    const std::string logPath = (dir / "debug.err").string();
    SetDebugLogPath(logPath.c_str());
    // A preset text, so that a failed load which wrote to the checksum would show.
    BXString checksum = BXTEXT("untouched");

    const BXString missing = Path(dir / "missing.xml");
    // A file that is not there gives E_INVALIDARG, while one that exists but does not parse gives
    // E_FAIL in the loop below.
    EXPECT_EQ(LoadGenericXMLFile(missing.c_str(), &list, 0, &checksum), E_INVALIDARG);

    const char* broken[] = {
        "<Thing InternalName=\"A\"><Size>1</Size>",       // truncated
        "<Thing InternalName=\"A\"><Size>1</Thing>",      // mismatched end tag
        "<Thing InternalName=\"A\" Size=\"1>",            // unterminated attribute
        "",                                               // empty file
    };
    int n = 0;
    for (const char* text : broken) {
        const BXString path = Path(dir.write("broken" + std::to_string(n++) + ".xml", text));
        EXPECT_EQ(LoadGenericXMLFile(path.c_str(), &list, 0, &checksum), E_FAIL) << text;
    }
    EXPECT_TRUE(list.empty());
    // The first two broken texts start with a complete Thing tag. The registry would keep any
    // object made from it, so an empty registry shows that the factory was not called before the
    // error was found.
    EXPECT_TRUE(bxtest::StandInRegistry().empty());
    EXPECT_EQ(checksum, BXTEXT("untouched"));
    const std::string log = bxtest::readFile(logPath);
    EXPECT_NE(log.find("LoadGenericXMLFile: cannot load"), std::string::npos) << log;
    EXPECT_NE(log.find("broken0.xml"), std::string::npos) << log;
}

TEST_F(GenericLoader, HostileFilesLoadOrFailCleanly)
{
    // Deep nesting of unknown containers: every level reopens the candidate, no recursion.
    std::string deep = "<Candidate InternalName=\"Deep\">";
    // Leaf lies below all the Wrap levels and After follows once they have closed, so the two
    // leaves test the way down and the way back up.
    for (int i = 0; i < 100000; ++i) deep += "<Wrap>";
    deep += "<Leaf>x</Leaf>";
    for (int i = 0; i < 100000; ++i) deep += "</Wrap>";
    deep += "<After>y</After></Candidate>";
    const BXString deepPath = Path(dir.write("deep.xml", deep));
    BXString checksum;
    ASSERT_EQ(LoadGenericXMLFile(deepPath.c_str(), &list, 0, &checksum), S_OK);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(At(list, 0)->calls, (std::vector<std::string>{"Leaf=x", "After=y"}));
    // A successful load fills the checksum, here with 40 characters, whereas the failed loads of
    // the test above leave it alone.
    EXPECT_EQ(checksum.size(), 40u);

    // A huge attribute value arrives whole; the same file cut short fails.
    const std::string huge = "<Thing InternalName=\"H\"><Size V=\"" + std::string(4 << 20, 'v') + "\">1</Size></Thing>";
    const BXString hugePath = Path(dir.write("huge.xml", huge));
    ASSERT_EQ(LoadGenericXMLFile(hugePath.c_str(), &list, 0, nullptr), S_OK);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(At(list, 1)->calls.size(), 2u);
    EXPECT_EQ(At(list, 1)->calls[1].size(), 2u + (4u << 20));
    // Half the length falls inside the long V value, so the attribute is never closed and the file
    // is malformed. The list keeps just the two objects loaded before.
    const BXString cutPath = Path(dir.write("cut.xml", huge.substr(0, huge.size() / 2)));
    EXPECT_EQ(LoadGenericXMLFile(cutPath.c_str(), &list, 0, nullptr), E_FAIL);
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(GenericLoader, WithoutAFactoryNothingIsCreated)
{
    // Undoes what SetUp installed. Even Thing then gives no object, and the load still reports
    // success.
    SetDataDefObjectFactory(nullptr);
    const BXString path = Path(dir.write("t.xml", "<Thing><Size>1</Size></Thing>"));
    EXPECT_EQ(LoadGenericXMLFile(path.c_str(), &list, 0, nullptr), S_OK);
    EXPECT_TRUE(list.empty());
}

TEST(DataDefObject, BufferFormRestoresEveryFieldAndCopiesKeepThem)
{
    // The objects of this test live on the stack, so nothing here may count references on them
    // with AddRef and Release.
    RecordingDefObject source;
    source.SetName(BXTEXT("Lee"));
    source.SetName(BXTEXT("Other"));               // a name is kept unless forced
    EXPECT_EQ(source.GetName(), BXTEXT("Lee"));
    source.SetElementName(BXTEXT("Candidate"));
    // The two escaped bytes are one character in UTF-8, so this path has 10 characters but takes
    // 11 bytes in the buffer.
    source.SetSourceFile(BxTextFromXml("Data/\xC3\xA9.xml").c_str());
    source.SetFileHash(BXTEXT("hash"));
    source.SetFromMods(1);
    source.SetUserValue(-7);
    source.SetTypeId(25);

    MemBuffer buffer(16, 16);
    source.WriteToBuffer(&buffer);
    // Writing to a null buffer does nothing; the size check below allows for one record only, 55
    // bytes in all.
    source.WriteToBuffer(nullptr);
    void* data = nullptr;
    uint32_t size = 0;
    buffer.GetData(&data, &size);
    // 4 texts (4-byte length + bytes) and three 4-byte little-endian integers.
    ASSERT_EQ(size, (4 + 3) + (4 + 9) + (4 + 11) + (4 + 4) + 12u);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    EXPECT_EQ(bytes[size - 12], 1);            // from-mods
    // As a 32-bit two's complement number -7 is 0xFFFFFFF9. With the low byte first, F9 stands at
    // size - 8 and the last FF at size - 5.
    EXPECT_EQ(bytes[size - 8], 0xF9);          // -7
    EXPECT_EQ(bytes[size - 5], 0xFF);
    EXPECT_EQ(bytes[size - 4], 25);            // type id

    RecordingDefObject copy;
    buffer.Rewind();
    copy.ReadFromBuffer(&buffer);
    copy.SetName(BXTEXT("Forced"), true);
    // The copy already has a name from the buffer, so a change needs the force flag. This call
    // puts "Lee" back for the checks below.
    copy.SetName(source.GetName().c_str(), true);
    RecordingDefObject copied(copy);
    for (const CDataDefObject* o : {static_cast<const CDataDefObject*>(&copy), static_cast<const CDataDefObject*>(&copied)}) {
        EXPECT_EQ(o->GetName(), BXTEXT("Lee"));
        EXPECT_EQ(o->GetElementName(), BXTEXT("Candidate"));
        EXPECT_EQ(o->GetSourceFile(), source.GetSourceFile());
        EXPECT_EQ(o->GetFileHash(), BXTEXT("hash"));
        EXPECT_EQ(o->GetFromMods(), 1);
        EXPECT_EQ(o->GetUserValue(), -7);
        EXPECT_EQ(o->GetTypeId(), 25);
    }
    EXPECT_EQ(copied.GetRefCount(), 0);
}

} // namespace

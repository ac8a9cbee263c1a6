// The content walker, the element-type table, the reader factory and the content file loader.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "engine/foundation/PrefsFile.h"
#include "game/content/CBXXMLData.h"
#include "game/content/CBXXMLWalker.h"
#include "game/content/CEndorsementXML.h"
#include "game/content/CFileListXML.h"
#include "game/content/CForumXML.h"
#include "game/content/CQuestionXML.h"
#include "game/content/ContentFactories.h"
#include "game/content/ContentFileLoader.h"
#include "engine/foundation/CXMLFileCreator.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"

namespace {

// Records what the walker hands it, in order.
class RecordingReader : public CBXXMLData {
public:
    // The readers are made by a creator that takes no arguments, so the constructor needs none
    // either and all recorders share one name.
    RecordingReader() : CBXXMLData("Recording") {}
    int SetElement(const char* name, const char* text) override
    {
        log.push_back(std::string("E:") + name + "=" + text);
        return 1;
    }
    int SetAttribute(const char* element, const char* attribute, const char* value) override
    {
        log.push_back(std::string("A:") + element + "." + attribute + "=" + value);
        return 1;
    }
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    // One log for both kinds of call, so a test can check the order between text and attributes:
    // "E:" marks an element's text, "A:" an attribute.
    std::vector<std::string> log;
};

// Matches the creator signature the registry expects. The reader is returned with one reference
// already taken, which passes to whoever called the creator.
CBXXMLData* MakeRecordingReader()
{
    auto* reader = new RecordingReader;
    reader->AddRef();
    return reader;
}

// Loads XML through the real loader and factory, with recorders standing in for the Issue and
// Response readers. The fixture owns the tree in top and frees it in TearDown, so the tests need
// not.
class WalkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterContentReaderCreator(kElemIssue, MakeRecordingReader);
        RegisterContentReaderCreator(kElemResponse, MakeRecordingReader);
        loader.SetFactory(CreateContentReader);
    }
    void TearDown() override
    {
        // The registry is not part of the fixture and outlives it, so the recorders are taken out
        // again. Otherwise later tests in the same program would still get them for these two
        // types.
        RegisterContentReaderCreator(kElemIssue, nullptr);
        RegisterContentReaderCreator(kElemResponse, nullptr);
        if (top) {
            top->Clear();
            top->Release();
        }
    }
    // Overwrites top without releasing what it held, so a test may call this again only while top
    // is null, as when the earlier load was expected to fail.
    CBXXMLData* Load(const std::string& xml)
    {
        auto path = dir.write("file.xml", xml);
        top = loader.LoadContentFile(path.c_str(), nullptr);
        return top;
    }
    const std::vector<std::string>& LogOf(size_t child)
    {
        // The cast is unchecked: the child must come from an Issue or Response element, the two
        // types that have a recorder registered.
        return static_cast<RecordingReader*>(top->GetChild(child))->log;
    }

    bxtest::TempDir dir;
    ContentFileLoader loader;
    CBXXMLData* top = nullptr;
};

TEST(ElementTypeTable, HasTwentyNineTypesFoundWithoutRegardToCase)
{
    // Goes from id to name and back, which fails if two ids share a name or a name is missing from
    // the look-up.
    for (int32_t id = 0; id < kElemTypeCount; ++id) EXPECT_EQ(GetElementTypeId(GetElementTypeName(id)), id);
    EXPECT_EQ(kElemTypeCount, 29);
    EXPECT_EQ(GetElementTypeId("XMLBody"), 0);
    EXPECT_EQ(GetElementTypeId("PrintShopTemplate"), 28);
    EXPECT_EQ(GetElementTypeId("TutorialEntry"), 27);
    for (const char* name : {"issue", "ISSUE", "Issue"}) EXPECT_EQ(GetElementTypeId(name), 14) << name;
    // An element missing from the table gives -1. The walker tests rely on this for R_IssueMod,
    // which must get no reader of its own.
    EXPECT_EQ(GetElementTypeId("R_IssueMod"), -1);
    EXPECT_EQ(GetElementTypeId(nullptr), -1);
}

TEST(ElementTypeTable, ReaderFactoryNamesAndCounts)
{
    EXPECT_EQ(CreateContentReader("", "", nullptr), nullptr);
    EXPECT_EQ(CreateContentReader("NoSuchElement", "", nullptr), nullptr);
    CXMLBodyData body;
    // The body lives on the stack, so the test takes a reference it does not give back; balanced
    // AddRef and Release calls made on it later then cannot bring the count to zero.
    body.AddRef();
    EXPECT_EQ(CreateContentReader("NoSuchElement", "", &body), &body);   // transparent

    // The instance count runs on across tests, so names are checked relative to its value here. If
    // it were 4, the first two readers would be "FORUM 4" and "Forum 5", and the count would end
    // at 7 because the named reader uses up a number too.
    const uint32_t before = GetElementInstanceCount(kElemForum);
    CBXXMLData* first = CreateContentReader("FORUM", "", &body);
    CBXXMLData* second = CreateContentReader("Forum", "", &body);
    CBXXMLData* named = CreateContentReader("forum", "Evening", &body);
    ASSERT_TRUE(first && second && named);
    EXPECT_EQ(first->GetInternalName(), "FORUM " + std::to_string(before));
    EXPECT_EQ(second->GetInternalName(), "Forum " + std::to_string(before + 1));
    EXPECT_EQ(named->GetInternalName(), "Evening");
    EXPECT_EQ(first->GetElementName(), "FORUM");   // as written in the file
    EXPECT_EQ(first->GetTypeId(), kElemForum);
    EXPECT_EQ(GetElementInstanceCount(kElemForum), before + 3);
    EXPECT_EQ(body.GetChildCount(), 3u);
    EXPECT_EQ(first->GetRefCount(), 1);   // owned by the parent alone
    body.Clear();
}

TEST(ElementTypeTable, ReaderFactoryMakesTheReaderOfEachType)
{
    CXMLBodyData body;
    body.AddRef();
    // The second argument is a null pointer that carries nothing but the type to test for. Each
    // reader made here becomes a child of body, which is why body is cleared at the end.
    auto is = [&](const char* name, auto* typed) {
        using T = std::remove_pointer_t<decltype(typed)>;
        CBXXMLData* reader = CreateContentReader(name, "x", &body);
        return reader && dynamic_cast<T*>(reader) != nullptr;
    };
    EXPECT_TRUE(is("Forum", (CForumXML*)nullptr));
    EXPECT_TRUE(is("Interview", (CInterviewXML*)nullptr));
    EXPECT_TRUE(is("Question", (CQuestionXML*)nullptr));
    EXPECT_TRUE(is("Response", (CResponseXML*)nullptr));
    EXPECT_TRUE(is("Endorsement", (CEndorsementXML*)nullptr));
    EXPECT_TRUE(is("FileList", (CFileListXML*)nullptr));
    EXPECT_TRUE(is("FileListEntry", (CFileListEntryXML*)nullptr));
    EXPECT_TRUE(is("XMLBody", (CXMLBodyData*)nullptr));
    // The creator's and front end's elements, and the readers other code registers, are plain.
    for (const char* name : {"Candidate", "CandidateConfig", "IssueStanceMap", "TutorialEntry"})
        EXPECT_TRUE(is(name, (CDefaultXMLData*)nullptr)) << name;
    body.Clear();
}

TEST_F(WalkerTest, LeafElementReachesTheReaderOfItsContainer)
{
    ASSERT_TRUE(Load("<XMLBody><Issue><Tag>Economy</Tag></Issue></XMLBody>"));
    ASSERT_EQ(top->GetChildCount(), 1u);
    // Tag has no reader of its own, so its text is handed to the reader of the enclosing Issue.
    EXPECT_EQ(LogOf(0), (std::vector<std::string>{"E:Tag=Economy"}));
    EXPECT_TRUE(top->GetFlags() & CBXXMLData::kFlagBody);
}

TEST_F(WalkerTest, UnknownContainerIsTransparentAndTextComesBeforeAttributes)
{
    // R_IssueMod is not in the element table, so its attribute and its child both go to the
    // Response reader. It has no text of its own and therefore leaves no "E:" entry.
    ASSERT_TRUE(Load("<XMLBody><Response><R_IssueMod Issue=\"ECONOMY\">"
                     "<R_CandidateMod PartyID=\"LEFT\">5</R_CandidateMod></R_IssueMod></Response></XMLBody>"));
    ASSERT_EQ(top->GetChildCount(), 1u);
    EXPECT_EQ(LogOf(0), (std::vector<std::string>{"A:R_IssueMod.Issue=ECONOMY", "E:R_CandidateMod=5",
                                                   "A:R_CandidateMod.PartyID=LEFT"}));
}

TEST_F(WalkerTest, PassedOverElementsKeepTheirChildrenButChangeNoReader)
{
    // Three ways of being passed over: NoParse on a child of the body, NoParse inside an Issue,
    // and the Translate element. The wrappers leave no entry, not even for the NoParse attribute,
    // yet the elements inside the Issue still reach its reader.
    ASSERT_TRUE(Load("<XMLBody><DataChecksum NoParse=\"1\"><Ignore>Money, Stamina</Ignore></DataChecksum>"
                     "<Issue><Wrapper NoParse=\"1\"><Tag>Inner</Tag></Wrapper>"
                     "<Translate><Display>Shown</Display></Translate></Issue></XMLBody>"));
    ASSERT_EQ(top->GetChildCount(), 1u);
    EXPECT_EQ(LogOf(0), (std::vector<std::string>{"E:Tag=Inner", "E:Display=Shown"}));
}

TEST_F(WalkerTest, TopLevelNoParseElementIsNotWalked)
{
    // NoParse is stricter here than further down: on the top element it stops the whole load,
    // while on a nested element the children are still walked.
    EXPECT_EQ(Load("<XMLBody NoParse=\"1\"><Issue><Tag>X</Tag></Issue></XMLBody>"), nullptr);
}

TEST_F(WalkerTest, LeavingAnElementClosesWhatItOpenedEvenWhenItsChildrenWerePassedOver)
{
    // If leaving Ignore or the first Issue failed to close the right reader, the second Issue
    // would hang below the first, or its Tag would land in the wrong log. Two children with one
    // entry each rule out both.
    ASSERT_TRUE(Load("<XMLBody><Issue><Ignore><Tag>Hidden</Tag></Ignore></Issue>"
                     "<Issue><Tag>Second</Tag></Issue></XMLBody>"));
    ASSERT_EQ(top->GetChildCount(), 2u);
    EXPECT_EQ(LogOf(0), (std::vector<std::string>{"E:Tag=Hidden"}));
    EXPECT_EQ(LogOf(1), (std::vector<std::string>{"E:Tag=Second"}));
}

TEST_F(WalkerTest, DeeplyNestedReadersAreCapped)
{
    std::string xml = "<XMLBody>";
    // Far deeper than the cap, so a walker that made a reader for every level would fail the depth
    // check below.
    for (int i = 0; i < 200000; ++i) xml += "<FileList>";
    xml += "<FileListEntry><Filename>deep.xml</Filename></FileListEntry>";
    for (int i = 0; i < 200000; ++i) xml += "</FileList>";
    xml += "</XMLBody>";
    ASSERT_TRUE(Load(xml));
    // Counts the steps down the first children, so top itself is not included. The check is an
    // upper limit, not an exact depth.
    size_t depth = 0;
    for (CBXXMLData* reader = top; reader->GetChildCount(); reader = reader->GetChild(0)) ++depth;
    EXPECT_LE(depth, CBXXMLWalker::kMaxReaderDepth);
    // Finish is run on the capped tree as well, and TearDown then clears it, so both have to cope
    // with the greatest depth the walker allows.
    top->Finish();
}

TEST_F(WalkerTest, UnreadableFilesGiveNoReader)
{
    EXPECT_EQ(Load("<XMLBody><Issue><Tag>X</Tag></Issue>"), nullptr);        // malformed
    // An unknown element is transparent only when there is a parent reader to fall back on. At the
    // top there is none, so the load gives null.
    EXPECT_EQ(Load("<Unknown><Issue><Tag>X</Tag></Issue></Unknown>"), nullptr);   // not in the table
    EXPECT_EQ(loader.LoadContentFile((dir / "missing.xml").c_str(), nullptr), nullptr);
}

TEST_F(WalkerTest, ChecksumOfTheLoadedDocument)
{
    auto a = dir.write("a.xml", "<XMLBody><Issue><Tag>X</Tag></Issue></XMLBody>");
    // Differs from the first file in white space and a comment alone. Equal hashes show that the
    // checksum is taken from the parsed document and not from the bytes of the file.
    auto b = dir.write("b.xml", "<XMLBody>\n  <!-- c -->\n  <Issue>\n    <Tag>X</Tag>\n  </Issue>\n</XMLBody>\n");
    std::string hashA, hashB;
    for (auto [path, hash] : {std::pair{&a, &hashA}, std::pair{&b, &hashB}}) {
        CBXXMLData* reader = loader.LoadContentFile(path->c_str(), hash);
        ASSERT_TRUE(reader);
        // These readers are not kept in top, so TearDown would not free them and the loop has to.
        reader->Clear();
        reader->Release();
    }
    EXPECT_EQ(hashA.size(), 40u);
    EXPECT_EQ(hashA, hashB);
}

TEST_F(WalkerTest, FileListsWriteBackWhatTheyRead)
{
    // The escaped ampersand must be decoded on reading and escaped again on writing, or the second
    // load would fail or give another name. The second entry leaves out all but the file name, to
    // cover absent fields.
    const std::string xml =
        "<XMLBody><FileList><FileListEntry><DisplayName>Modern &amp; Classic</DisplayName>"
        "<Description>All states</Description><Path>Data/Maps</Path><Filename>USA.xml</Filename>"
        "</FileListEntry><FileListEntry><Filename>B.xml</Filename></FileListEntry></FileList></XMLBody>";
    ASSERT_TRUE(Load(xml));
    CXMLFileCreator writer("XMLBody");
    // The writer already made the XMLBody root, so the body is pointed at it and its children are
    // written one by one. Writing top itself is not needed.
    top->SetOutputElement(writer.GetRoot());
    for (size_t i = 0; i < top->GetChildCount(); ++i) EXPECT_EQ(top->GetChild(i)->Write(&writer), 1);
    // The node is a handle into the writer's document, and top outlives the local writer, so the
    // handle is dropped before the document goes away.
    top->SetOutputElement(pug::xml_node());
    auto out = dir / "out.xml";
    ASSERT_EQ(writer.SaveToFile(out.c_str(), true), S_OK);

    // Loaded directly and not through Load, which would overwrite top and lose the first tree
    // before TearDown could free it.
    CBXXMLData* again = loader.LoadContentFile(out.c_str(), nullptr);
    ASSERT_TRUE(again);
    ASSERT_EQ(again->GetChildCount(), 1u);
    CBXXMLData* list = again->GetChild(0);
    ASSERT_EQ(list->GetChildCount(), 2u);
    auto* entry = static_cast<CFileListEntryXML*>(list->GetChild(0));
    EXPECT_EQ(entry->GetDisplayName(), "Modern & Classic");
    EXPECT_EQ(entry->GetDescription(), "All states");
    EXPECT_EQ(entry->GetPath(), "Data/Maps");
    EXPECT_EQ(entry->GetFileName(), "USA.xml");
    EXPECT_EQ(static_cast<CFileListEntryXML*>(list->GetChild(1))->GetFileName(), "B.xml");
    again->Clear();
    again->Release();
}

// Gives each test its own install and user folders and its own preferences file. Folders and
// preferences must be set before a scan, since the scan depends on both.
class ContentFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        contenttest::UseFolders((dir / "install").string(), (dir / "user").string());
        prefs = std::make_unique<PrefsFile>((dir / "Prefs.ini").c_str(), false);
        contenttest::SetPreferences(prefs.get());
        loader.SetFactory(CreateContentReader);
    }
    // Runs before the members are destroyed, so the program's preferences pointer is cleared while
    // prefs still exists and is not left dangling.
    void TearDown() override { contenttest::SetPreferences(nullptr); }

    // The names of the files the loop loads, with "(mods)" for a Mods file.
    std::vector<std::string> LoadAll()
    {
        std::vector<std::string> names;
        // Null ends the loop, so the loader may not return it for a file it merely could not read.
        while (CBXXMLData* top = loader.LoadNextContentFile(nullptr)) {
            std::string name = top->GetChildCount() ? top->GetChild(0)->GetInternalName() : "?";
            // The cast relies on the top element being an XMLBody, which holds for the files these
            // tests write.
            if (static_cast<CXMLBodyData*>(top)->IsFromMods()) name += "(mods)";
            names.push_back(name);
            top->Clear();
            top->Release();
        }
        return names;
    }
    static std::string Forum(const char* name)
    {
        // The InternalName attribute becomes the reader's name, so the names a test collects tell
        // which of several files was really loaded.
        return std::string("<XMLBody><Forum InternalName=\"") + name + "\"><ForumTag>T</ForumTag></Forum></XMLBody>";
    }

    bxtest::TempDir dir;
    std::unique_ptr<PrefsFile> prefs;
    ContentFileLoader loader;
};

TEST_F(ContentFolderTest, ModsAreScannedOnlyWhenEnabledAndReplaceOnlyWhenAsked)
{
    dir.write("install/Data/English/Forums/a.xml", Forum("install-a"));
    dir.write("install/Mods/Forums/a.xml", Forum("mods-a"));
    dir.write("user/Forums/b.xml", Forum("user-b"));

    // Replacing is asked for, but mods are not enabled yet, so the Mods file must not appear.
    loader.ScanContentFolder("Forums", "*.xml", true);
    EXPECT_EQ(LoadAll(), (std::vector<std::string>{"install-a", "user-b"}));

    prefs->WriteInt("GameOptions", "EnableMods", 1);
    // A fresh loader, so nothing carries over from the first scan. LoadAll works on the fixture's
    // loader, hence the separate loop below.
    ContentFileLoader keepFirst;
    keepFirst.SetFactory(CreateContentReader);
    // Mods are now enabled but replacing is not asked for: the Mods file with the same name is
    // neither swapped in nor added as a second entry.
    keepFirst.ScanContentFolder("Forums", "*.xml", false);
    std::vector<std::string> names;
    while (CBXXMLData* top = keepFirst.LoadNextContentFile(nullptr)) {
        names.push_back(top->GetChild(0)->GetInternalName());
        top->Clear();
        top->Release();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"install-a", "user-b"}));
}

TEST_F(ContentFolderTest, ModsFileReplacesTheInstalledOneAndIsMarked)
{
    dir.write("install/Data/English/Forums/a.xml", Forum("install-a"));
    dir.write("install/Mods/Forums/a.xml", Forum("mods-a"));
    prefs->WriteInt("GameOptions", "EnableMods", 1);
    loader.ScanContentFolder("Forums", "*.xml", true);
    // One entry and not two: the Mods file takes the place of the installed one with the same
    // name, and its body reports where it came from.
    EXPECT_EQ(LoadAll(), (std::vector<std::string>{"mods-a(mods)"}));
}

TEST_F(ContentFolderTest, ABadFileIsSkippedAndTheRestStillLoad)
{
    dir.write("install/Data/English/Forums/a.xml", Forum("a"));
    // Malformed, as ForumTag is never closed. It sits between two good files to show that the
    // loader goes on to the next one instead of ending the loop.
    dir.write("install/Data/English/Forums/b.xml", "<XMLBody><Forum><ForumTag>broken</Forum>");
    dir.write("install/Data/English/Forums/c.xml", Forum("c"));
    loader.ScanContentFolder("Forums", "*.xml", true);
    EXPECT_EQ(LoadAll(), (std::vector<std::string>{"a", "c"}));
}

} // namespace

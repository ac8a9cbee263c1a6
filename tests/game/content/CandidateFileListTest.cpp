// The candidate file list: ids and keys, registration, saving and deleting candidate files.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/foundation/CGenericXMLWalker.h"
#include "game/campaign/CandidateLooks.h"
#include "game/candidate/CandidateLookService.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/ContentFactories.h"
#include "game/content/classCandidateFromFile.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"

namespace {

// Gives every test its own install and user folders and a newly created list, so ids start at 0
// and saved files land in a temporary folder. Pointers handed out by the list carry a reference
// the test must release.
class CandidateFileListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders are set before the list is created, and the temporary folder already exists
        // because members are built before SetUp runs.
        contenttest::UseFolders((dir / "install").string(), (dir / "user").string());
        InstallContentFactories();
        list = CCandidateFileList::Create();
    }
    void TearDown() override { CCandidateFileList::Destroy(); }

    // Makes a definition the list does not know yet. AddRef gives the test its own reference, so
    // the object outlives its removal from the list until the test calls Release.
    classCandidateFromFile* NewDefinition(const char* key, const char* first, const char* last)
    {
        auto* definition = new classCandidateFromFile;
        definition->AddRef();
        definition->SetKey(key);
        definition->SetFirstName(first);
        definition->SetLastName(last);
        return definition;
    }

    bxtest::TempDir dir;
    CCandidateFileList* list = nullptr;
};

TEST_F(CandidateFileListTest, KeysIgnoreCaseAndIdsFollowRegistration)
{
    EXPECT_EQ(list->FindById(0), nullptr);
    // An empty or null key creates nothing and uses up no id: the next definition still gets id 0.
    EXPECT_EQ(list->GetOrCreate("", nullptr), nullptr);
    EXPECT_EQ(list->GetOrCreate(nullptr, nullptr), nullptr);
    classCandidateFromFile* a = list->GetOrCreate("Alpha", "a.xml");
    classCandidateFromFile* b = list->GetOrCreate("Beta", nullptr);
    // The other spelling finds the existing entry, so no third id is given out. The null source
    // file of this call does not erase "a.xml" either.
    classCandidateFromFile* again = list->GetOrCreate("ALPHA", nullptr);
    EXPECT_EQ(again, a);
    EXPECT_EQ(a->GetId(), 0);
    EXPECT_EQ(b->GetId(), 1);
    EXPECT_EQ(a->GetSourceFile(), "a.xml");
    classCandidateFromFile* found = list->FindCandidate("beta");
    EXPECT_EQ(found, b);
    classCandidateFromFile* byId = list->FindById(1);
    EXPECT_EQ(byId, b);
    EXPECT_EQ(list->GetCount(), 2u);
    // Each call returned a reference of its own, even where two pointers name the same object,
    // hence five releases for two definitions.
    for (auto* p : {a, b, again, found, byId}) p->Release();
}

TEST_F(CandidateFileListTest, TwoFilesWithOneInternalNameFillOneDefinition)
{
    auto one = dir.write("one.candidatexml", "<PresidentialCandidates><Candidate InternalName=\"Twin\">"
                                             "<FirstName>Ada</FirstName></Candidate></PresidentialCandidates>");
    auto two = dir.write("two.candidatexml", "<PresidentialCandidates><Candidate InternalName=\"twin\">"
                                             "<LastName>Byron</LastName></Candidate></PresidentialCandidates>");
    EXPECT_EQ(list->LoadCandidateFile(one.c_str()), 1);
    EXPECT_EQ(list->LoadCandidateFile(two.c_str()), 1);
    // A file that does not exist reports 0 and adds no entry, so the count below stays at 1.
    EXPECT_EQ(list->LoadCandidateFile((dir / "none.candidatexml").c_str()), 0);
    EXPECT_EQ(list->GetCount(), 1u);
    classCandidateFromFile* twin = list->FindCandidate("TWIN");
    ASSERT_TRUE(twin);
    // The second file sets just the last name, so the first name from the first file survives. The
    // source file, by contrast, is that of the last load.
    EXPECT_EQ(twin->GetFullName(), "Ada Byron");
    EXPECT_EQ(twin->GetSourceFile(), two.string());
    twin->Release();
}

TEST_F(CandidateFileListTest, RegisterUnderATakenKeyReleasesTheMapsOldReference)
{
    classCandidateFromFile* first = NewDefinition("Same", "A", "One");
    classCandidateFromFile* second = NewDefinition("Same", "B", "Two");
    list->Register(first);
    // Three references: the test's, the list's and the map's.
    EXPECT_EQ(first->GetRefCount(), 3);
    list->Register(second);
    EXPECT_EQ(first->GetRefCount(), 2);   // the list still holds it, the map no longer
    classCandidateFromFile* found = list->FindCandidate("Same");
    // Lookup by key follows the map, which now points to the second definition, although the first
    // is still in the list.
    EXPECT_EQ(found, second);
    found->Release();
    // Removing drops the list's reference, from 2 to 1. A second removal finds nothing and returns
    // 0.
    EXPECT_EQ(list->Remove(first), 1);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(list->Remove(first), 0);
    first->Release();
    second->Release();
}

TEST_F(CandidateFileListTest, AddOrUpdateRefusesOrReplacesATakenKeyKeepingTheRegisteredId)
{
    classCandidateFromFile* stock = list->GetOrCreate("Stock", nullptr);   // id 0
    list->GetOrCreate("Other", nullptr)->Release();                        // id 1
    // The definition passed in is the registered one itself, so its id 0 comes back, and no file
    // is written although the save flag is set.
    EXPECT_EQ(list->AddOrUpdate(stock, true, false), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "user/Candidates/Stock.candidatexml"));   // not saved

    classCandidateFromFile* edited = NewDefinition("stock", "New", "Face");
    // A foreign id on the incoming definition, to show below that it does not replace the
    // registered 0.
    edited->SetId(77);
    // Another definition under a taken key is refused with -1 unless the last argument allows
    // replacing.
    EXPECT_EQ(list->AddOrUpdate(edited, false, false), -1);
    // The lone space is the separator between an empty first and an empty last name: the refusal
    // changed nothing.
    EXPECT_EQ(stock->GetFullName(), " ");
    EXPECT_EQ(list->AddOrUpdate(edited, true, true), 0);
    EXPECT_EQ(stock->GetId(), 0);   // other records refer to it by its id
    // The replacement fills the registered object in place, so pointers already handed out see the
    // new name.
    EXPECT_EQ(stock->GetFullName(), "New Face");
    // The file takes the edited definition's spelling of the key, "stock" and not "Stock".
    EXPECT_TRUE(std::filesystem::exists(dir / "user/Candidates/stock.candidatexml"));

    classCandidateFromFile* fresh = NewDefinition("Fresh", "F", "G");
    // The next id after 0 and 1; the refused and the replacing call above used none.
    EXPECT_EQ(list->AddOrUpdate(fresh, false, false), 2);
    EXPECT_EQ(fresh->GetId(), 2);
    for (auto* p : {stock, edited, fresh}) p->Release();
}

TEST_F(CandidateFileListTest, SavingWithoutAKeyNamesTheFileAfterTheCandidate)
{
    classCandidateFromFile* made = NewDefinition("", "Jo Ann", "Kay");
    EXPECT_EQ(list->SaveCandidateFile(made), 1);
    // The space inside the first name is dropped: "Jo Ann" and "Kay" give "JoAnnKay".
    EXPECT_EQ(made->GetKey(), "JoAnnKay");
    EXPECT_TRUE(std::filesystem::exists(dir / "user/Candidates/JoAnnKay.candidatexml"));
    EXPECT_EQ(list->SaveCandidateFile(nullptr), 0);

    // A key that already has a name counts the copies up.
    classCandidateFromFile* copy = NewDefinition("Copy3", "C", "D");
    EXPECT_EQ(list->SaveCandidateFile(copy), 1);
    // The key "Copy3" carries copy number 3, and saving raises it to 4.
    EXPECT_EQ(copy->GetCopyNumber(), 4);
    // A key from someone else's file names a file in the candidates folder, never a path.
    classCandidateFromFile* hostile = NewDefinition("..\\..\\Escape/x", "H", "I");
    EXPECT_EQ(list->SaveCandidateFile(hostile), 1);
    EXPECT_TRUE(std::filesystem::exists(dir / "user/Candidates/______Escape_x.candidatexml"));
    // Two steps up from user/Candidates would end in the temporary folder itself, so this is where
    // the unchanged key would have led.
    EXPECT_FALSE(std::filesystem::exists(dir / "Escape"));
    // The replacement of characters applies to the file name; the key stays as it was.
    EXPECT_EQ(hostile->GetKey(), "..\\..\\Escape/x");
    made->Release();
    copy->Release();
    hostile->Release();
}

TEST_F(CandidateFileListTest, DeletesOnlyPlayerFilesAndKeepsWhatCouldNotBeDeleted)
{
    classCandidateFromFile* mine = NewDefinition("Mine", "M", "N");
    list->AddOrUpdate(mine, true, false);
    ASSERT_TRUE(std::filesystem::exists(dir / "user/Candidates/Mine.candidatexml"));
    EXPECT_NE(list->DeleteCandidateFile("mine"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "user/Candidates/Mine.candidatexml"));
    // The list has let go of the definition, but mine stays valid through the reference
    // NewDefinition took.
    EXPECT_EQ(list->FindCandidate("Mine"), nullptr);

    // An installed candidate's file is not the player's to delete.
    auto installed = dir.write("install/Data/Candidates/Stock.candidatexml",
                               "<PresidentialCandidates><Candidate InternalName=\"Stock\"/></PresidentialCandidates>");
    classCandidateFromFile* stock = list->GetOrCreate("Stock", installed.c_str());
    EXPECT_EQ(list->DeleteCandidateFile("Stock"), 0);
    EXPECT_TRUE(std::filesystem::exists(installed));
    // A refused delete must leave the definition registered as well as the file in place.
    classCandidateFromFile* still = list->FindCandidate("Stock");
    EXPECT_EQ(still, stock);

    // A missing file: the definition stays.
    classCandidateFromFile* gone = list->GetOrCreate("Gone", (dir / "user/Candidates/Gone.candidatexml").c_str());
    EXPECT_EQ(list->DeleteCandidateFile("Gone"), 0);
    classCandidateFromFile* kept = list->FindCandidate("Gone");
    EXPECT_EQ(kept, gone);
    EXPECT_EQ(list->DeleteCandidateFile("Nobody"), 0);
    for (auto* p : {mine, stock, still, gone, kept}) p->Release();
}

// The list's new definitions are kept in the candidate creator's registry as well while the
// creator's service is installed (saved games carry the registry); without it only the list holds
// them.
TEST_F(CandidateFileListTest, BaseSnapshotHoldsTheInstalledCandidates)
{
    // The installed service is shared by the whole program, so it is remembered here and put back
    // after the loop.
    ICandidateLooks* const before = GetCandidateLooks();
    for (const bool creator : {true, false}) {
        SCOPED_TRACE(creator ? "with the creator" : "without the creator");
        // The service is chosen before the list is rebuilt, so everything created in this round is
        // registered under the same setting.
        SetCandidateLooks(creator ? &CandidateLookService::Instance() : nullptr);
        CCandidateFileList::Destroy();
        list = CCandidateFileList::Create();
        // caller, list, map, base and, with the creator, its registry
        const LONG held = creator ? 5 : 4;
        classCandidateFromFile* a = list->GetOrCreate("A", nullptr);
        ASSERT_NE(a, nullptr);
        list->TakeBaseSnapshot();
        classCandidateFromFile* b = list->GetOrCreate("B", nullptr);
        ASSERT_NE(b, nullptr);
        // B was created after the snapshot, so the base holds A alone until the next one is taken.
        EXPECT_EQ(list->GetBaseEntries().size(), 1u);
        EXPECT_EQ(a->GetRefCount(), held);
        list->TakeBaseSnapshot();
        EXPECT_EQ(list->GetBaseEntries().size(), 2u);
        // A new snapshot replaces the old one: A is in both, yet its count does not grow.
        EXPECT_EQ(a->GetRefCount(), held);
        a->Release();
        b->Release();
    }
    SetCandidateLooks(before);
}

} // namespace

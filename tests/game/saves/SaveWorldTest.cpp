// The campaign's saved game: exact round trips, the kept fixture, two-pass loading that keeps
// the running game on any damage, and the generators' reseeding after a load.
//
// Records covered: the header and version, the world record (map mode, texts, set-up values,
// clock, election counters, the scenario, the poll history, both players with candidates and
// running mates, the states' side blocks, ads, the focused candidate), the cheat flag, the
// allegiance table, issues and traits, forum slots, the controller's tick and week counter,
// operatives, activists, the network mode and the randomised state values. Records of owners
// that are not built yet are written by a handler here and carried by the world: the interview
// window's asked questions and the candidate manager's registries. Not covered until their
// owners exist: the news window's archive and the saved processes (written empty here).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <vector>

#include "engine/foundation/MersenneTwister.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/SaveGameHooks.h"
#include "game/campaign/SaveGameStream.h"
#include "game/campaign/SavedCampaign.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/CStateMap.h"
#include "platform/win32/Random.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/game/saves/SaveTestWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

const uint8_t* Data(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Two byte strings compared without printing them: the first difference and the sizes.
::testing::AssertionResult SameBytes(const std::string& a, const std::string& b)
{
    if (a == b) return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at "
                                         << i;
}

class SavedWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        savetest::BuildCampaign();
        world = GetWorld();
        original = savetest::SaveToBytes();
    }
    void TearDown() override { savetest::ClearCampaign(); }

    classWorld* world = nullptr;
    std::string original;
};

TEST_F(SavedWorld, Week20SavedLoadedAndSavedAgainIsByteIdentical)
{
    ASSERT_GT(original.size(), 1000u);
    EXPECT_EQ(original.compare(0, 16, "SAVEGAMEVERSION "), 0);
    EXPECT_EQ(original[16], 3);
    ASSERT_TRUE(world->LoadSaveGameBytes(Data(original), original.size()));
    EXPECT_EQ(world->GetCurrentWeek(), 20u);
    EXPECT_TRUE(SameBytes(savetest::SaveToBytes(), original));

    // What the players and the controller came back with.
    classPlayer* p0 = world->GetPlayer(0);
    ASSERT_NE(p0, nullptr);
    ASSERT_NE(p0->GetCandidate(), nullptr);
    EXPECT_EQ(p0->GetCandidate()->GetKey(), "JaneDoe");
    EXPECT_EQ(p0->GetRunningMate()->GetKey(), "AnnMate");
    EXPECT_EQ(world->GetFocusedCandidate(), world->GetPlayerCandidate(1));
    EXPECT_EQ(world->GetOperatives().size(), 2u);
    EXPECT_EQ(world->GetForumSlotCount(), 2u);
    EXPECT_EQ(GetGame()->GetGameState(), 137);
    ASSERT_NE(world->GetScenario(), nullptr);
    EXPECT_EQ(world->GetScenario()->scenarioName, "Test Scenario");
    EXPECT_TRUE(GetGame()->IsRestored());
    ASSERT_EQ(world->GetHiredActivists().size(), 2u);
    EXPECT_EQ(world->GetHiredActivists()[1]->GetOwner(), 0);
}

TEST_F(SavedWorld, ADifficultyOutsideItsRangeIsClampedOnLoad)
{
    const struct {
        uint32_t stored, loaded;
    } cases[] = {{0xFFFFFFFFu, 0}, {0x80000000u, 0}, {10, 9}, {7, 7}};
    for (const auto& c : cases) {
        world->SetSetupValue(WorldSetupLayout::kDifficulty, c.stored);
        const std::string bytes = savetest::SaveToBytes();
        ASSERT_TRUE(world->LoadSaveGameBytes(Data(bytes), bytes.size()));
        EXPECT_EQ(world->GetSetupValue(WorldSetupLayout::kDifficulty), c.loaded) << c.stored;
        EXPECT_EQ(world->GetDifficulty(), c.loaded) << c.stored;
    }
}

TEST_F(SavedWorld, NextAdIdentifierFollowsTheLargestStoredOne)
{
    // Ads 0, 2 and 4 survive of five: three ads, yet identifiers up to 4.
    ASSERT_TRUE(world->LoadSaveGameBytes(Data(original), original.size()));
    EXPECT_EQ(world->GetAdCount(), 3u);
    EXPECT_EQ(GetGame()->GetNextAdId(), 5);
    EXPECT_NE(world->FindAd(4), nullptr);
    EXPECT_EQ(world->FindAd(4)->GetState(), 4);
}

TEST_F(SavedWorld, AdListIsTwoBytesAndOneHundredTwentySixPerAd)
{
    savetest::CampaignShape none;
    none.ads = 0;
    savetest::BuildCampaign(none);
    const std::string without = savetest::SaveToBytes();
    AdRecord r;
    r.issue = "ECONOMY";
    for (int32_t id : {3, 8, 9}) world->AddAd(r, id);
    const std::string with = savetest::SaveToBytes();
    EXPECT_EQ(with.size(), without.size() + 3 * 126);
    ASSERT_TRUE(world->LoadSaveGameBytes(Data(with), with.size()));
    EXPECT_EQ(GetGame()->GetNextAdId(), 10);
}

TEST_F(SavedWorld, AdsOfAnyTypeKeepTheirTypeUnchanged)
{
    // The record's type is a signed 32-bit field: the types the rules price (0..2) and any other.
    const int32_t types[] = {0, 2, 3, 100, -1, INT32_MAX, INT32_MIN};
    int32_t id = 20;
    for (int32_t type : types) {
        AdRecord r;
        r.issue = "ECONOMY";
        r.type = type;
        world->AddAd(r, id++);
    }
    const std::string saved = savetest::SaveToBytes();
    savetest::ClearCampaign();
    savetest::BuildCampaign();
    ASSERT_TRUE(world->LoadSaveGameBytes(Data(saved), saved.size()));
    id = 20;
    for (int32_t type : types) {
        const classAd* ad = world->FindAd(id++);
        ASSERT_NE(ad, nullptr) << type;
        EXPECT_EQ(ad->GetType(), type);
    }
    EXPECT_TRUE(SameBytes(savetest::SaveToBytes(), saved));
}

TEST_F(SavedWorld, EveryTruncationFailsAndKeepsTheRunningGame)
{
    savetest::CampaignShape other;
    other.week = 7;
    other.ads = 2;
    savetest::BuildCampaign(other);
    const std::string running = savetest::SaveToBytes();
    ASSERT_FALSE(running == original);
    // The file may end after the network mode (an older save): those cuts load.
    for (size_t n = 0; n < original.size(); n += 1 + n / 40) {
        const bool loaded = world->LoadSaveGameBytes(Data(original), n);
        if (loaded) {
            savetest::BuildCampaign(other);
            continue;
        }
        ASSERT_TRUE(SameBytes(savetest::SaveToBytes(), running)) << "cut at " << n;
    }
    // One byte too many is not a saved game either.
    const std::string longer = original + '\0';
    EXPECT_FALSE(world->LoadSaveGameBytes(Data(longer), longer.size()));
    EXPECT_TRUE(SameBytes(savetest::SaveToBytes(), running));
}

TEST_F(SavedWorld, DamagedBytesNeverCrashAndFailedLoadsChangeNothing)
{
    std::mt19937 random(42);
    std::string running = original;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = original;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<char>(random() & 0xff);
        if (!world->LoadSaveGameBytes(Data(bytes), bytes.size())) {
            ASSERT_TRUE(SameBytes(savetest::SaveToBytes(), running)) << "round " << round;
        } else {
            running = savetest::SaveToBytes();
        }
    }
}

TEST_F(SavedWorld, HostileCountsAreRefused)
{
    // The state count of the side blocks and the allegiance table, set far beyond 100.
    const std::string needle = std::string("\x06\0\0\0", 4);
    size_t at = original.find(needle, 0);
    int refused = 0;
    while (at != std::string::npos) {
        std::string bytes = original;
        bytes[at] = '\xff';
        bytes[at + 1] = '\xff';
        bytes[at + 2] = '\xff';
        bytes[at + 3] = '\x0f';
        if (!world->LoadSaveGameBytes(Data(bytes), bytes.size())) ++refused;
        at = original.find(needle, at + 1);
    }
    EXPECT_GE(refused, 2);
    ASSERT_TRUE(world->LoadSaveGameBytes(Data(original), original.size()));
    EXPECT_TRUE(SameBytes(savetest::SaveToBytes(), original));
}

TEST_F(SavedWorld, AFileWithoutHeaderIsReadAsALegacySave)
{
    // A version 0 file has no header, no map mode and no movement sounds in its scenario.
    std::ostringstream scenario(std::ios::binary);
    {
        SaveWriter w(scenario);
        world->GetScenario()->Save(w);
    }
    const std::string scenarioBytes = scenario.str();
    const size_t at = original.find(scenarioBytes);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(world->GetScenario()->movementSounds.size(), 1u);
    const size_t soundsBytes = 4 + 4 + world->GetScenario()->movementSounds[0].size();
    std::string legacy = original.substr(24, at + scenarioBytes.size() - soundsBytes - 24) +
                         original.substr(at + scenarioBytes.size());
    std::unique_ptr<SavedCampaign> parsed = world->ParseSaveGame(Data(legacy), legacy.size());
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->version, 0u);
    EXPECT_EQ(parsed->mapMode, 0u);
    EXPECT_EQ(parsed->gameName, "Saved Game Test");
    EXPECT_TRUE(parsed->scenario->movementSounds.empty());
    // A version 2 file keeps its header but has no map mode.
    std::string v2 = original.substr(0, 20) + original.substr(24);
    v2[16] = 2;
    parsed = world->ParseSaveGame(Data(v2), v2.size());
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->version, 2u);
    EXPECT_EQ(parsed->scenario->movementSounds.size(), 1u);
}

TEST_F(SavedWorld, LoadedGameContinuesLikeTheOriginal)
{
    ReseedGameGenerators(99);
    world->RandomizeIssueImportance();
    for (int32_t s = 0; s < world->GetStateCount(); ++s) world->GetClassState(s)->ResetSideBlocks();
    const std::string continued = savetest::SaveToBytes();

    ASSERT_TRUE(world->LoadSaveGameBytes(Data(original), original.size()));
    ReseedGameGenerators(99);
    world->RandomizeIssueImportance();
    for (int32_t s = 0; s < world->GetStateCount(); ++s) world->GetClassState(s)->ResetSideBlocks();
    EXPECT_TRUE(SameBytes(savetest::SaveToBytes(), continued));
}

// Only one machine of a match saves (and a player may save at any moment): the campaign's
// next draws must come out the same whether or not a save came between.
TEST_F(SavedWorld, SavingLeavesTheGameGeneratorsWhereTheyWere)
{
    auto nextDraws = [] {
        std::vector<unsigned long> draws;
        for (int i = 0; i < 4; ++i) draws.push_back(static_cast<unsigned long>(rand()));
        for (int i = 0; i < 4; ++i) draws.push_back(GlobalMersenneTwister().RandomBelow(1000000));
        return draws;
    };
    ReseedGameGenerators(5);
    const std::vector<unsigned long> unsaved = nextDraws();
    ReseedGameGenerators(5);
    savetest::SaveToBytes();
    EXPECT_EQ(nextDraws(), unsaved);
}

TEST_F(SavedWorld, FilesThroughTheWorld)
{
    bxtest::TempDir dir;
    const std::string path = (dir / "Game.BX3Save").string();
    ASSERT_EQ(world->SaveGame(path.c_str()), 1);
    EXPECT_TRUE(SameBytes(bxtest::readFile(path), original));
    ASSERT_EQ(world->LoadGame(path.c_str()), 1);
    EXPECT_EQ(world->LoadGame((dir / "Missing.BX3Save").string().c_str()), 0);
    // A write that fails part of the way (a full disk) reports 0 and leaves no partial file.
    {
        savetest::FileSizeLimit full(4096);
        EXPECT_EQ(world->SaveGame((dir / "Full.BX3Save").string().c_str()), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "Full.BX3Save"));
    EXPECT_EQ(world->SaveGame((dir / "no/such/folder/Game.BX3Save").string().c_str()), 0);
    EXPECT_TRUE(SameBytes(savetest::SaveToBytes(), original));
}

// Writers of the records whose owners are not built yet, each with content: an interview window
// record with two asked questions, and candidate-manager registries with one entry in each of
// their seven lists.
SavedRecordHandler PopulatedInterviewWriter()
{
    SavedRecordHandler interview;
    interview.write = [](SaveWriter& w) {
        w.U32(2);
        w.Text("TALKQ1");
        w.U32(3);
        w.Text("TALKQ2");
        w.U32(1);
    };
    return interview;
}

SavedRecordHandler PopulatedRegistryWriter()
{
    SavedRecordHandler registry;
    registry.write = [](SaveWriter& w) {
        w.U32(1);
        w.Text("Skin");
        WriteCandidateMaterialRecord(w, SavedMaterial{"Skin", 1, "skin.png", 0});
        w.U32(1);
        w.Text("Pal");
        WriteMaterialPaletteRecord(w, SavedMaterialPalette{"Pal", 2, {"Skin", ""}});
        w.U32(1);
        w.Text("Hat");
        SavedCandidateElement hat;
        hat.texts[0] = "Hat";
        WriteCandidateElementRecord(w, hat);
        for (int list = 0; list < 2; ++list) {
            w.U32(1);
            w.Text("Look");
            SavedCandidateConfig look;
            look.name = "Look";
            look.parts.resize(SavedCandidateConfig::kBodyParts);
            look.slots.resize(SavedCandidateConfig::kMaterialSlots);
            WriteCandidateConfigRecord(w, look);
        }
        w.U32(1);
        const classCandidate* c = GetWorld()->GetPlayerCandidate(0);
        w.Text(c->GetKey());
        c->WriteSaveRecord(w, GetWorld()->GetMapName());
        w.U32(1);
        w.Text(c->GetKey());
        WriteCandidateAttributes(w, *c, GetWorld()->GetMapName());
    };
    return registry;
}

TEST_F(SavedWorld, CarriedRecordsOfUninstalledOwnersSurviveAResave)
{
    // An interview window record and registries written by handlers...
    SetSavedRecordHandler(SavedRecordOwner::InterviewWindow, PopulatedInterviewWriter());
    SetSavedRecordHandler(SavedRecordOwner::CandidateRegistry, PopulatedRegistryWriter());
    const std::string withCounts = savetest::SaveToBytes();
    SetSavedRecordHandler(SavedRecordOwner::InterviewWindow, SavedRecordHandler());
    SetSavedRecordHandler(SavedRecordOwner::CandidateRegistry, SavedRecordHandler());
    // ...is carried by the world while no interview window is there, and written back as it was.
    ASSERT_TRUE(world->LoadSaveGameBytes(Data(withCounts), withCounts.size()));
    EXPECT_TRUE(SameBytes(savetest::SaveToBytes(), withCounts));
    // With a handler installed, the handler gets the record in the second pass only.
    int reads = 0, applies = 0;
    SavedRecordHandler reader;
    reader.write = [](SaveWriter& w) { w.U32(0); };
    reader.read = [&](SaveReader& in) -> std::shared_ptr<void> {
        ++reads;
        const uint32_t n = in.Count(100, 8);
        for (uint32_t i = 0; i < n; ++i) {
            in.Text();
            in.U32();
        }
        return in.Failed() ? nullptr : std::make_shared<uint32_t>(n);
    };
    reader.apply = [&](const std::shared_ptr<void>& data) { applies += static_cast<int>(*static_cast<uint32_t*>(data.get())); };
    SetSavedRecordHandler(SavedRecordOwner::InterviewWindow, reader);
    const std::string damaged = withCounts.substr(0, withCounts.size() - 1);
    EXPECT_FALSE(world->LoadSaveGameBytes(Data(damaged), damaged.size()));
    EXPECT_EQ(applies, 0);
    EXPECT_TRUE(world->LoadSaveGameBytes(Data(withCounts), withCounts.size()));
    EXPECT_EQ(applies, 2);
    EXPECT_EQ(reads, 2);
    SetSavedRecordHandler(SavedRecordOwner::InterviewWindow, SavedRecordHandler());
}

std::string g_portraitTarget;
bool RecordPortrait(const char*, const char* path)
{
    g_portraitTarget = path;
    return true;
}

TEST_F(SavedWorld, PortraitNamesFromAFileStayInTheUserFolder)
{
    bxtest::TempDir install, user;
    contenttest::UseFolders(install.str(), user.str());
    classCandidate* c = world->GetPlayerCandidate(0);
    c->SetImage("..\\..\\..\\etc/cron.d/evil.png");
    c->SetConfig("Look");
    const std::string bytes = savetest::SaveToBytes();
    ASSERT_TRUE(world->LoadSaveGameBytes(Data(bytes), bytes.size()));
    classCandidateFromFile::SetPortraitService(RecordPortrait);
    const std::string shown = world->GetPlayerCandidate(0)->GetImagePath();
    classCandidateFromFile::SetPortraitService(nullptr);
    // Rendered again under the base name only, inside the user's candidate pictures.
    EXPECT_EQ(g_portraitTarget, user.str() + "\\Gfx\\Candidates\\evil.png");
    EXPECT_EQ(shown, "Gfx\\Candidates\\evil.png");
}

// The fixture was written once from this test campaign (BX_WRITE_SAVE_FIXTURE=1 writes it again,
// only when a later change adds records on purpose). It must keep loading, and a campaign loaded
// from it saves to the same bytes.
TEST_F(SavedWorld, GoldenFixtureStillLoads)
{
    const auto path = bxtest::fixture("game/saves/fixtures/Week20.BX3Save");
    if (const char* regenerate = std::getenv("BX_WRITE_SAVE_FIXTURE"); regenerate && *regenerate == '1') {
        std::ofstream(path, std::ios::binary) << original;
        // The fuzz target's seeds: a small campaign, and the same cut after its network mode.
        savetest::CampaignShape small;
        small.states = 2;
        small.issues = 1;
        small.ads = 1;
        small.operatives = 1;
        small.withScenario = false;
        savetest::BuildCampaign(small);
        const std::string seed = savetest::SaveToBytes();
        const auto corpus = bxtest::fixture("game/saves/corpus/savegame");
        std::ofstream(corpus / "small.BX3Save", std::ios::binary) << seed;
        std::ofstream(corpus / "header.bin", std::ios::binary) << seed.substr(0, 40);
        savetest::BuildCampaign();
    }
    const std::string golden = bxtest::readFile(path);
    ASSERT_FALSE(golden.empty()) << path;
    ASSERT_TRUE(world->LoadSaveGameBytes(Data(golden), golden.size()));
    EXPECT_EQ(world->GetCurrentWeek(), 20u);
    EXPECT_EQ(world->GetPlayer(1)->GetCandidate()->GetKey(), "JohnRoe");
    EXPECT_TRUE(SameBytes(savetest::SaveToBytes(), golden));
}

// The fuzz target's seeds, one for each part of a saved game with content: the full campaign
// (scenario with forums, questions, answers and endorsements; ads, operatives, activists, forum
// slots), the records of owners not built yet (asked questions, registries, news archive,
// saved processes), and randomised states. Each seed loads; BX_WRITE_FUZZ_SEEDS=1 writes them
// again into the corpus after a change of the format.
TEST_F(SavedWorld, FuzzSeedsOfEverySectionLoad)
{
    std::map<std::string, std::string> seeds;
    seeds["week20.BX3Save"] = original;

    savetest::CampaignShape small;
    small.states = 2;
    small.issues = 1;
    small.ads = 1;
    small.operatives = 1;
    savetest::BuildCampaign(small);
    SetSavedRecordHandler(SavedRecordOwner::InterviewWindow, PopulatedInterviewWriter());
    SetSavedRecordHandler(SavedRecordOwner::CandidateRegistry, PopulatedRegistryWriter());
    SavedRecordHandler news;
    news.write = [](SaveWriter& w) {
        w.U32(2);
        CInterviewNewsItem interview("TALK", PartyTriple(40, 45, 15), PartyTriple(42, 44, 14), 0.75f);
        CFundraiserNewsItem fundraiser(GetWorld()->GetPlayerCandidate(1), GetWorld()->GetState(1), 250);
        ASSERT_TRUE(SaveNewsItem(w.Stream(), interview));
        ASSERT_TRUE(SaveNewsItem(w.Stream(), fundraiser));
    };
    SetSavedRecordHandler(SavedRecordOwner::NewsArchive, news);
    SavedRecordHandler processes;
    processes.write = [](SaveWriter& w) {
        w.U32(2);
        w.Text("INTERVIEWPROCESS");
        for (uint32_t v : {1u, 0u, 22u}) w.U32(v);
        w.Text("TALK");
        w.Text("Morning");
        w.Text("ACTIVISTPROCESS");
        for (uint32_t v : {0u, 1u, 21u}) w.U32(v);
        w.U32(1);
        w.Text("PLACEINTERVIEWPROCESS");
        for (uint32_t v : {1u, 22u, 7u, 0xFFFFFFFFu, 0u, 1u, 0x3F800000u, 0u, 0x40000000u}) w.U32(v);
    };
    SetSavedRecordHandler(SavedRecordOwner::SavedProcesses, processes);
    seeds["owned-records.BX3Save"] = savetest::SaveToBytes();
    for (SavedRecordOwner owner : {SavedRecordOwner::InterviewWindow, SavedRecordOwner::CandidateRegistry,
                                   SavedRecordOwner::NewsArchive, SavedRecordOwner::SavedProcesses})
        SetSavedRecordHandler(owner, SavedRecordHandler());

    for (size_t offset : {24, 28, 32}) GetWorld()->SetSetupValue(offset, 1);   // randomised population, demographics, wealth
    seeds["random-states.BX3Save"] = savetest::SaveToBytes();

    const auto corpus = bxtest::fixture("game/saves/corpus/savegame");
    const char* write = std::getenv("BX_WRITE_FUZZ_SEEDS");
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        EXPECT_NE(GetWorld()->ParseSaveGame(Data(bytes), bytes.size()), nullptr);
        if (write && *write == '1') std::ofstream(corpus / name, std::ios::binary) << bytes;
        // The corpus holds a seed of the name that loads too (written by an earlier format).
        const std::string kept = bxtest::readFile(corpus / name);
        EXPECT_NE(GetWorld()->ParseSaveGame(Data(kept), kept.size()), nullptr);
    }
    savetest::BuildCampaign();
}

}  // namespace

TEST(SavedWorldOverAnother, LoadingOverADifferentCampaignLeavesNothingOfIt)
{
    // Campaign A saved; campaign B on the same map with more of everything (issues, ads,
    // operatives, activists, forum slots, assets, a later week) running when A's save loads:
    // the world is A's again, byte for byte.
    savetest::BuildCampaign();
    const std::string saved = savetest::SaveToBytes();
    classWorld* world = GetWorld();
    const size_t ads = world->GetAdCount(), operatives = world->GetOperatives().size(),
                 activists = world->GetHiredActivists().size(), slots = world->GetForumSlotCount();
    const int32_t states = world->GetStateCount(), issues = world->GetIssueCount();

    savetest::CampaignShape bigger;
    bigger.issues = 7;
    bigger.ads = 9;
    bigger.operatives = 5;
    bigger.week = 30;
    savetest::BuildCampaign(bigger);
    world->AddForumSlot("LATE", "Night", 0);
    world->HireActivist(2, CPoliticalActivist::kFixer, 102);
    world->AddAsset(3, 44);
    ASSERT_NE(world->GetIssueCount(), issues);
    ASSERT_NE(world->GetAdCount(), ads);

    ASSERT_TRUE(world->LoadSaveGameBytes(Data(saved), saved.size()));
    EXPECT_EQ(world->GetStateCount(), states);
    EXPECT_EQ(world->GetIssueCount(), issues);
    EXPECT_EQ(world->GetAdCount(), ads);
    EXPECT_EQ(world->GetOperatives().size(), operatives);
    EXPECT_EQ(world->GetHiredActivists().size(), activists);
    EXPECT_EQ(world->GetForumSlotCount(), slots);
    EXPECT_TRUE(world->GetAssets().empty());
    EXPECT_EQ(world->GetCurrentWeek(), 20u);
    EXPECT_TRUE(SameBytes(savetest::SaveToBytes(), saved));

    savetest::ClearCampaign();
}

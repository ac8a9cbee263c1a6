// Icon-only mode's thumbnails drawn from a running campaign, with and without the render thread:
// the files a rebuild writes (and deletes), read back as PNG; ads and buildings in their party's
// colour; a radio ad drawn with the newspaper's model framed as the newspaper; a running mate of
// either sex under her or his own kind, and drawn again when the token is set up; a thumbnail
// saved after its kind was drawn replaces the shipped picture at once.
#include "tests/game/candidate/CandidatePictureSupport.h"

#include <cctype>
#include <filesystem>
#include <string>

#include "engine/render/CTextureWrapper.h"
#include "game/content/classCandidateFromFile.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/map/CIconDataMap.h"
#include "game/map/CMapDisplay.h"
#include "game/campaign/classPlayer.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "game/map/MapIconKinds.h"
#include "tests/game/map/MapIconStandIns.h"

extern std::string g_mapUserFolder;

namespace bxtest {
namespace {

namespace fs = std::filesystem;

class Thumbnails : public PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        if (HasFatalFailure()) return;
        const fs::path fx = dir_.path() / "objects" / "Gfx" / "fx";
        fs::create_directories(fx);
        for (const char* name : {"GameObject.fx", "GameObjectOutline.fx"})
            fs::copy_file(contentDir() / "Gfx" / "fx" / name, fx / name);
        ASSERT_EQ(AddResourceFolder(fx.string().c_str(), "*.fx"), S_OK);
        g_mapUserFolder = (dir_.path() / "user").string();
        g_mapIconOnly = 1;
        ASSERT_TRUE(InitializeWorld());
        world_ = GetWorld();
        auto* scenario = new CScenario;
        scenario->AddRef();   // released after the world
        scenario->map = "NoSuchMap";   // no state map is needed for pictures
        scenario->SetPartyColor(0, {0.0f, 0.0f, 1.0f, 1.0f});
        scenario->SetPartyColor(1, {1.0f, 0.0f, 0.0f, 1.0f});
        const char* ads[] = {"AdPiece_Newspaper.x", "AdPiece_Radio.x", "AdPiece_TV.x"};
        for (int32_t t = 0; t < 3; ++t) scenario->SetAdModel(t, ads[t]);
        const char* sizes[] = {"Small", "Mid", "Large"};
        for (int32_t type = 1; type <= 9; ++type)
            scenario->SetStructureModel(type, ("HQ" + std::to_string((type - 1) / 3 + 1) + "_Default_" +
                                               sizes[(type - 1) % 3] + ".x").c_str());
        world_->SetScenario(scenario);
        scenario_ = scenario;
        // Side 0 the Dem party, side 1 the Rep one, each with a running mate.
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile definition, mate;
            definition.SetPoliticalParty(side);
            mate.SetPoliticalParty(side);
            CCandidateConfig* look = ColouredConfig();
            CCandidateConfig* mateLook = ColouredConfig();
            ASSERT_NE(world_->CreatePlayer(side, &definition, look, &mate, mateLook, 0), nullptr);
            look->Release();
            mateLook->Release();
        }
    }
    void TearDown() override
    {
        if (manager_) {
            if (thread_) EXPECT_TRUE(UntilQueueEmpty());
            else manager_->ReleaseAllTasks();
        }
        if (world_) {
            world_->SetStateMap(nullptr);
            DeleteWorld();
        }
        if (scenario_) scenario_->Release();
        g_mapIconOnly = 0;
        g_mapUserFolder.clear();
        PictureTest::TearDown();
    }

    static std::string File(int32_t kind) { return GetMapIconModeImagePath(kind); }
    static bool Exists(int32_t kind) { return fs::exists(fs::path(ReplaceBackslashes(File(kind)))); }
    static std::string ReplaceBackslashes(std::string s)
    {
        for (char& c : s)
            if (c == '\\') c = '/';
        return s;
    }
    static std::string Lower(std::string s)
    {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return ReplaceBackslashes(s);
    }
    Picture Read(int32_t kind) const { return ReadPng(ReplaceBackslashes(File(kind))); }

    classWorld* world_ = nullptr;
    CScenario* scenario_ = nullptr;
};

TEST_P(Thumbnails, ARebuildWritesTheKindsPicturesInTheirPartysColour)
{
    CIconDataMap store;
    ASSERT_EQ(store.RebuildIconImages(), 0);
    // Every picture's chain ends: none waits for a model that is not there.
    ASSERT_TRUE(UntilQueueEmpty());
    struct Case {
        int32_t first, last, size;
        char hue;   // the party's colour the picture shows, 0 for figures (not checked)
    };
    const Case written[] = {
        {IT_REP_CANDIDATE, IT_DEM_CANDIDATE_F, 256, 0}, {IT_REP_AD_NEWSPAPER, IT_REP_AD_TV, 128, 'r'},
        {IT_DEM_AD_NEWSPAPER, IT_DEM_AD_TV, 128, 'b'},   {IT_REP_HQ_LV1, IT_REP_HQ_LV3, 128, 'r'},
        {IT_DEM_HQ_LV1, IT_DEM_HQ_LV3, 128, 'b'},        {IT_REP_CO_LV1, IT_REP_CO_LV3, 128, 'r'},
        {IT_DEM_CO_LV1, IT_DEM_CO_LV3, 128, 'b'},        {IT_REP_OC_LV1, IT_REP_OC_LV2, 128, 'r'},
        {IT_DEM_OC_LV1, IT_DEM_OC_LV2, 128, 'b'},
        // The large outreach centre's view is framed so close that only its wall shows.
        {IT_REP_OC_LV3, IT_REP_OC_LV3, 128, 0},          {IT_DEM_OC_LV3, IT_DEM_OC_LV3, 128, 0},
        {IT_REP_OPERATIVE, IT_DEM_OPERATIVE, 128, 0},
        {IT_DEM_INTERVIEW, IT_DEM_INTERVIEW, 128, 'b'}, {IT_REP_INTERVIEW, IT_REP_INTERVIEW, 128, 'r'},
        // Both sexes of running mate get their own file.
        {IT_REP_RUNMATE, IT_DEM_RUNMATE_F, 256, 0},
        {IT_DEM_ACTIVIST + 14, IT_DEM_ACTIVIST + 14, 128, 0}, {IT_REP_ACTIVIST + 14, IT_REP_ACTIVIST + 14, 128, 0},
        {IT_DEM_ACTIVIST, IT_DEM_ACTIVIST + 1, 128, 0},   {IT_REP_ACTIVIST + 18, IT_REP_ACTIVIST + 19, 128, 0}};
    for (const Case& c : written)
        for (int32_t kind = c.first; kind <= c.last; ++kind) {
            const Picture p = Read(kind);
            ASSERT_EQ(p.width, c.size) << "kind " << kind << " " << File(kind);
            EXPECT_EQ(p.height, c.size) << "kind " << kind;
            if (c.hue) {
                EXPECT_GT(p.CountHue(c.hue), 20) << "kind " << kind;
                EXPECT_EQ(p.CountHue(c.hue == 'r' ? 'b' : 'r'), 0) << "kind " << kind;
            }
        }
    // Markers and activists without a figure keep their shipped pictures (the alternative tokens
    // share the candidates' files).
    for (int32_t kind : {36, 37, 38, 87, IT_DEM_ACTIVIST + 2, IT_REP_ACTIVIST + 10, IT_DEM_ACTIVIST + 22})
        EXPECT_FALSE(Exists(kind)) << "kind " << kind;
    // A second rebuild writes them all again, the running mates' too.
    ASSERT_EQ(store.RebuildIconImages(), 0);
    ASSERT_TRUE(UntilQueueEmpty());
    for (int32_t kind = IT_REP_RUNMATE; kind <= IT_DEM_RUNMATE_F; ++kind) EXPECT_TRUE(Exists(kind)) << "kind " << kind;
    // The map then draws the thumbnail; with the mode off a rebuild only deletes.
    EXPECT_EQ(GetMapIconImagePath(IT_REP_HQ_LV2, true), File(IT_REP_HQ_LV2));
    g_mapIconOnly = 0;
    ASSERT_EQ(store.RebuildIconImages(), 0);
    ASSERT_TRUE(UntilQueueEmpty());
    for (int32_t kind = 0; kind < IT_COUNT; ++kind) EXPECT_FALSE(Exists(kind)) << "kind " << kind;
}

TEST_P(Thumbnails, ARadioAdWithTheNewspapersModelIsFramedAsTheNewspaper)
{
    CIconDataMap store;
    scenario_->SetAdModel(1, "ADPIECE_NEWSPAPER.X");   // the same file, another case
    for (int32_t kind : {IT_REP_AD_NEWSPAPER, IT_REP_AD_RADIO, IT_REP_AD_TV}) ASSERT_EQ(store.Init(kind), 0);
    ASSERT_TRUE(UntilQueueEmpty());
    const Picture paper = Read(IT_REP_AD_NEWSPAPER), radio = Read(IT_REP_AD_RADIO), tv = Read(IT_REP_AD_TV);
    ASSERT_EQ(paper.width, 128);
    ASSERT_EQ(radio.width, 128);
    EXPECT_EQ(paper.pixels, radio.pixels);
    EXPECT_NE(paper.pixels, tv.pixels);
}

TEST_P(Thumbnails, ASavedThumbnailReplacesAPictureAlreadyDrawn)
{
    CIconDataMap store;
    ASSERT_TRUE(UntilQueueEmpty());
    // Drawn before its thumbnail exists: the shipped picture.
    CTextureWrapper* before = store.GetTexture(IT_DEM_HQ_LV1);
    ASSERT_NE(before, nullptr);
    const std::string shipped = Lower(before->GetResourceName());
    EXPECT_EQ(shipped.find("/user/"), std::string::npos) << shipped;
    before->Release();
    ASSERT_EQ(store.Init(IT_DEM_HQ_LV1), 0);
    ASSERT_TRUE(UntilQueueEmpty());
    CTextureWrapper* after = store.GetTexture(IT_DEM_HQ_LV1);
    ASSERT_NE(after, nullptr);
    const std::string drawn = Lower(ReplaceBackslashes(after->GetResourceName()));
    EXPECT_NE(drawn.find("/user/"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find(Lower(GetMapIconModeImageFile(IT_DEM_HQ_LV1))), std::string::npos) << drawn;
    after->Release();
}

TEST_P(Thumbnails, AWorldWithoutScenarioStillDrawsItsFigures)
{
    world_->SetScenario(nullptr);
    CIconDataMap store;
    EXPECT_EQ(store.Init(IT_REP_AD_TV), E_FAIL);
    EXPECT_EQ(store.Init(IT_REP_HQ_LV1), E_FAIL);
    EXPECT_EQ(store.Init(IT_DEM_CANDIDATE), 0);
    EXPECT_EQ(store.Init(IT_QM_RED), E_FAIL);
    EXPECT_EQ(store.Init(IT_COUNT), E_FAIL);
    EXPECT_EQ(CreateRepRunningMateIcon(nullptr), E_FAIL);
    ASSERT_TRUE(UntilQueueEmpty());
    EXPECT_FALSE(Exists(IT_REP_AD_TV));
    EXPECT_EQ(Read(IT_DEM_CANDIDATE).width, 256);
}

TEST_P(Thumbnails, ARunningMatesTokenDrawsTheMatesPictureInIconOnlyMode)
{
    auto* map = new TestStateMap();
    for (const char* name : {"A", "B"}) map->AddState(new TestState(name, 1000, 50, 40, 10, 3));
    world_->SetStateMap(map);
    ASSERT_NE(world_->AddOperative(1, 1, true), nullptr);
    const int32_t key = static_cast<int32_t>(classWorld::MakeOperativeKey(1, 1, 1));
    struct Case {
        int32_t iconOnly;
        bool drawn;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}}) {
        g_mapIconOnly = c.iconOnly;
        MAP_ICON_DATA token;
        CMapDisplay::SetupRunningMateIcon(world_->GetPlayer(1), 1, key, &token);
        ASSERT_EQ(token.iconType, IT_REP_RUNMATE);
        ASSERT_TRUE(UntilQueueEmpty());
        EXPECT_EQ(Read(IT_REP_RUNMATE).width, c.drawn ? 256 : 0) << c.iconOnly;
        EXPECT_FALSE(Exists(IT_DEM_RUNMATE));
    }
}

INSTANTIATE_TEST_SUITE_P(Rendering, Thumbnails, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Direct"; });

}  // namespace
}  // namespace bxtest

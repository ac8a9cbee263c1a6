// The candidate manager's registries in saved games: the seven lists written and restored under
// their names, damaged records that change nothing, values no data file can give, and a whole
// campaign with custom looks saved and loaded through the world, golden fixture included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "game/campaign/SaveGameRecords.h"
#include "game/campaign/SaveGameStream.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateMaterial.h"
#include "game/candidate/CCandidateMaterialPalette.h"
#include "game/content/CIssueStanceMap.h"
#include "game/content/classCandidateFromFile.h"
#include "tests/game/candidate/CandidateFixture.h"
#include "tests/game/saves/SaveTestWorld.h"
#include "tests/support/TestPaths.h"

using candidatetest::CandidateFixture;

namespace {

const uint8_t* Data(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

template <class WriteFn>
std::string Bytes(WriteFn write)
{
    std::ostringstream stream;
    {
        SaveWriter out(stream);
        write(out);
        out.Flush();
    }
    return stream.str();
}

std::string Registries() { return Bytes([](SaveWriter& out) { SaveCandidateRegistries(out); }); }

bool Restore(const std::string& bytes)
{
    SaveReader in(Data(bytes), bytes.size());
    return RestoreCandidateRegistries(in) && in.AtEnd();
}

std::string Name(CCandidateElement* element)
{
    std::string name = element ? element->GetName() : "";
    if (element) element->Release();
    return name;
}

bool SameCounts(const CandidateRegistryCounts& a, const CandidateRegistryCounts& b)
{
    return a.materials == b.materials && a.palettes == b.palettes && a.elements == b.elements &&
           a.configs == b.configs && a.configsByFile == b.configsByFile && a.candidates == b.candidates &&
           a.candidatesFromFile == b.candidatesFromFile;
}

class RegistrySave : public CandidateFixture {
protected:
    // The catalogue, a look of every kind of slot made in the editor, one read from its file,
    // a candidate in play and a candidate definition.
    void BuildRegistries()
    {
        LoadCatalogue();
        CCandidateConfig* c = CreateCandidateConfig("JaneLook");
        c->SetName("GenericFemale", true);   // a look begun from a stock one keeps its name
        c->SetDisplayName("Jane's look");
        c->ChangeGender(1, 0);
        c->SetBearded(1);
        for (const char* p : {"Body=BodyA", "Head=HeadF", "EarLeft=EarA", "EarRight=EarA", "EyeLeft=EyeF"}) {
            const std::string pair = p;
            c->SetElement(pair.substr(0, pair.find('=')).c_str(), pair.substr(pair.find('=') + 1).c_str());
        }
        c->SetPartSize(CCandidateConfig::kHead, 1.25f);
        c->SetPartGirth(CCandidateConfig::kHead, 0.5f);
        c->SetPartHeight(CCandidateConfig::kHead, 2.0f);
        c->SetPartLeftRight(CCandidateConfig::kHead, -1.5f);
        c->SetPartUpDown(CCandidateConfig::kHead, 0.125f);
        c->SetPartInOut(CCandidateConfig::kHead, 3.0f);
        c->SetPartYaw(CCandidateConfig::kHead, 0.25f);
        c->SetPartPitch(CCandidateConfig::kHead, -0.75f);
        c->SetPartRoll(CCandidateConfig::kHead, 1.0f);
        c->SetPartFlipped(CCandidateConfig::kEarRight, 1);
        c->SetMaterialColor(0, 0x80102030u);
        c->SetMaterialTexturePath(2, "gfx\\CandidateElements\\PaletteTextures\\Freckles.png");
        c->SetMaterialTexture(4, nullptr);   // a texture slot without texture
        c->Release();

        RegisterCandidateDataFile(BX_CANDIDATE_TEST_DATA "/Governor.candidatecfgxml");
        CCandidateConfig* governor = GetCandidateConfigFromFile("Governor");
        ASSERT_NE(governor, nullptr);
        governor->Release();

        classCandidate* smith = CreateNamedCandidate("Smith");
        smith->SetFirstName("Pat");
        smith->SetLastName("Smith");
        smith->SetConfig("JaneLook");
        smith->SetPoliticalParty(1);
        smith->Release();
        classCandidateFromFile* def = CreateNamedCandidateFromFile("Def");
        def->SetFirstName("Dee");
        def->SetConfig("Governor");
        def->Release();
    }
};

TEST_F(RegistrySave, EveryObjectComesBackUnderItsNameWithItsValues)
{
    BuildRegistries();
    const CandidateRegistryCounts before = GetCandidateRegistryCounts();
    const std::string bytes = Registries();
    // The fuzz target's seed (BX_WRITE_CANDIDATE_SEEDS=1 writes it again).
    if (const char* seeds = std::getenv("BX_WRITE_CANDIDATE_SEEDS"); seeds && *seeds == '1')
        std::ofstream(BX_CANDIDATE_TEST_DATA "/../corpus/candidate_registries/registries.bin", std::ios::binary) << bytes;
    CCandidateConfig* junk = CreateCandidateConfig("Junk");   // replaced with the rest
    junk->Release();

    ASSERT_TRUE(Restore(bytes));
    const CandidateRegistryCounts after = GetCandidateRegistryCounts();
    EXPECT_EQ(after.materials, before.materials);
    EXPECT_EQ(after.palettes, before.palettes);
    EXPECT_EQ(after.elements, before.elements);
    // Both lists come back by name (the file's "Governor" lands on the one its reading made)...
    EXPECT_EQ(after.configs, before.configs);
    EXPECT_EQ(after.configsByFile, 0u);   // ...and the by-file cache starts empty
    EXPECT_EQ(after.candidates, 1u);
    EXPECT_EQ(after.candidatesFromFile, 1u);
    EXPECT_EQ(GetCandidateConfigByName("Junk"), static_cast<CCandidateConfig*>(nullptr));

    // Elements: every text, gender, type, limit and the hidden flag.
    CCandidateElement* hidden = GetCandidateElementByName("HatHidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->GetRefCount(), 2);   // the registry's and ours: nothing else holds it
    EXPECT_EQ(hidden->IsHidden(), 1);
    EXPECT_EQ(hidden->GetType(), CCandidateElement::kHat);
    EXPECT_EQ(hidden->GetSex(), 2);
    EXPECT_EQ(hidden->GetMaxSize(), 2.0f);
    EXPECT_EQ(hidden->GetMinLeftRight(), -5.0f);
    hidden->Release();
    CCandidateElement* locked = GetCandidateElementByName("HatLocked");
    EXPECT_STREQ(locked->GetUnlockedBy(), "WON_TEXAS");
    locked->Release();
    CCandidateElement* eye = GetCandidateElementByName("EyeF");
    EXPECT_EQ(eye->GetSex(), 1);
    EXPECT_EQ(eye->GetType(), CCandidateElement::kEye);
    eye->Release();

    // Materials and palettes.
    CCandidateMaterial* plaid = GetCandidateMaterialByName("Plaid");
    EXPECT_EQ(plaid->GetKind(), CCandidateMaterial::kTexture);
    EXPECT_EQ(plaid->GetTexturePath(), "gfx\\CandidateElements\\PaletteTextures\\Plaid.png");
    plaid->Release();
    CCandidateMaterial* blue = GetCandidateMaterialByName("Blue");
    EXPECT_EQ(blue->GetColor(), 0xFF0000C8u);
    blue->Release();
    CCandidateMaterialPalette* shirts = FindPaletteForSlot(3);
    ASSERT_NE(shirts, nullptr);
    EXPECT_EQ(shirts->GetName(), "ShirtColours");
    ASSERT_EQ(shirts->GetMaterialCount(), 2);
    CCandidateMaterial* second = shirts->GetMaterial(1);
    CCandidateMaterial* registered = GetCandidateMaterialByName("Plaid");
    EXPECT_EQ(second, registered);   // the palette holds the restored material itself
    second->Release();
    registered->Release();
    shirts->Release();

    // The editor's look, field by field.
    CCandidateConfig* look = GetCandidateConfigByName("JaneLook");
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->GetName(), "GenericFemale");
    EXPECT_STREQ(look->GetDisplayName(), "Jane's look");
    EXPECT_EQ(look->GetGender(), 1);
    EXPECT_EQ(look->GetBearded(), 1);
    const char* worn[CCandidateConfig::kPartCount] = {"BodyA", "HeadF", "", "EarA", "EarA", "EyeF"};
    for (int32_t slot = 0; slot < CCandidateConfig::kPartCount; ++slot)
        EXPECT_EQ(Name(look->GetPartElement(slot)), worn[slot] ? worn[slot] : "") << slot;
    EXPECT_EQ(look->GetPartSize(1), 1.25f);
    EXPECT_EQ(look->GetPartGirth(1), 0.5f);
    EXPECT_EQ(look->GetPartHeight(1), 2.0f);
    EXPECT_EQ(look->GetPartLeftRight(1), -1.5f);
    EXPECT_EQ(look->GetPartUpDown(1), 0.125f);
    EXPECT_EQ(look->GetPartInOut(1), 3.0f);
    EXPECT_EQ(look->GetPartYaw(1), 0.25f);
    EXPECT_EQ(look->GetPartPitch(1), -0.75f);
    EXPECT_EQ(look->GetPartRoll(1), 1.0f);
    EXPECT_EQ(look->GetPartFlipped(CCandidateConfig::kEarRight), 1);
    EXPECT_EQ(look->GetPartSize(2), 1.0f);   // an empty slot keeps its defaults
    EXPECT_EQ(look->GetMaterialKind(0), CCandidateMaterial::kColor);
    EXPECT_EQ(look->GetMaterialColor(0), 0x80102030u);
    EXPECT_EQ(look->GetMaterialKind(2), CCandidateMaterial::kTexture);
    EXPECT_EQ(look->GetMaterialTexturePath(2), "gfx\\CandidateElements\\PaletteTextures\\Freckles.png");
    EXPECT_EQ(look->GetMaterialKind(4), CCandidateMaterial::kTexture);
    EXPECT_EQ(look->GetMaterialTexturePath(4), "");
    for (int32_t slot : {1, 3, 5, 6, 7}) EXPECT_EQ(look->GetMaterialKind(slot), CCandidateMaterial::kUnset) << slot;
    look->Release();
    // The configuration that came from its file is back by name; asking by file reads the file.
    CCandidateConfig* governor = GetCandidateConfigByName("Governor");
    ASSERT_NE(governor, nullptr);
    EXPECT_EQ(governor->GetMaterialColor(3), 0x00FF7F01u);
    governor->Release();
    CCandidateConfig* fromFile = GetCandidateConfigFromFile("Governor");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(GetCandidateRegistryCounts().configsByFile, 1u);
    fromFile->Release();

    // Candidates.
    classCandidate* smith = GetCandidateByName("Smith");
    EXPECT_EQ(smith->GetFirstName(), "Pat");
    EXPECT_EQ(static_cast<const classCandidateFromFile*>(smith)->GetConfig(), "JaneLook");
    EXPECT_EQ(smith->GetPoliticalParty(), 1);
    EXPECT_EQ(smith->GetRefCount(), 2);
    smith->Release();

    // Restored registries write what they read (the by-file list now travels by name).
    ForgetCandidateConfigFile("Governor");
    const std::string again = Registries();
    ASSERT_TRUE(Restore(again));
    EXPECT_TRUE(Registries() == again);
    EXPECT_EQ(Log().find("LEAK"), std::string::npos) << Log();
}

TEST_F(RegistrySave, ADamagedRecordChangesNothing)
{
    BuildRegistries();
    const std::string bytes = Registries();
    CCandidateConfig* kept = CreateCandidateConfig("KeptLook");
    kept->Release();
    const CandidateRegistryCounts before = GetCandidateRegistryCounts();
    // Cut anywhere: every list, every record, every text.
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + cut / 16) {
        SaveReader in(Data(bytes), cut);
        EXPECT_FALSE(RestoreCandidateRegistries(in)) << cut;
    }
    // Counts beyond their limit, or beyond what the bytes could hold.
    for (uint32_t count : {0xFFFFFFFFu, 65537u, 1000u}) {
        const std::string huge = Bytes([&](SaveWriter& out) { out.U32(count); });
        SaveReader in(Data(huge), huge.size());
        EXPECT_FALSE(RestoreCandidateRegistries(in)) << count;
    }
    // A candidate whose party or state lies outside the tables.
    for (const auto& [party, state] : {std::pair{3, 0}, std::pair{1, 100}, std::pair{1, -2}}) {
        const std::string bad = Bytes([&](SaveWriter& out) {
            for (int list = 0; list < 5; ++list) out.U32(0);
            out.U32(1);
            out.Text("Bad");
            auto* c = new classCandidate(classCandidate::SaveLoadTag{});
            c->AddRef();
            c->SetKey("Bad");
            c->SetPoliticalParty(party);
            c->SetCurrentState(state);
            c->WriteSaveRecord(out, "");
            c->Release();
            out.U32(0);
        });
        SaveReader in(Data(bad), bad.size());
        EXPECT_FALSE(RestoreCandidateRegistries(in)) << party << " " << state;
    }
    // A placement value that is not finite.
    const std::string notFinite = Bytes([&](SaveWriter& out) {
        for (int list = 0; list < 3; ++list) out.U32(0);
        out.U32(1);
        out.Text("Look");
        SavedCandidateConfig look;
        look.parts.resize(SavedCandidateConfig::kBodyParts);
        look.parts[1].shape[6] = std::numeric_limits<float>::infinity();
        WriteCandidateConfigRecord(out, look);
        for (int list = 0; list < 3; ++list) out.U32(0);
    });
    SaveReader in(Data(notFinite), notFinite.size());
    EXPECT_FALSE(RestoreCandidateRegistries(in));
    EXPECT_TRUE(SameCounts(GetCandidateRegistryCounts(), before));
    CCandidateConfig* still = GetCandidateConfigByName("KeptLook");
    EXPECT_TRUE(still != nullptr);
    if (still) still->Release();
}

TEST_F(RegistrySave, ValuesNoDataFileCanGiveAreReadAsTheReadersWould)
{
    const std::string bytes = Bytes([&](SaveWriter& out) {
        out.U32(0);   // materials
        out.U32(1);
        out.Text("Pal");
        WriteMaterialPaletteRecord(out, SavedMaterialPalette{"Pal", 99, {"NoSuchMaterial"}});
        out.U32(1);
        out.Text("Odd");
        SavedCandidateElement odd;
        odd.texts[0] = "Odd";
        odd.values = {7, 4};   // no such sex, no such type
        odd.floats.fill(0.5f);
        odd.floats[CCandidateElement::kMaxSize] = 3.0f;
        WriteCandidateElementRecord(out, odd);
        out.U32(1);
        out.Text("Look");
        SavedCandidateConfig look;
        look.internalName = "Look";
        look.gender = 9;
        look.parts.resize(SavedCandidateConfig::kBodyParts);
        look.parts[1].element = "Odd";
        look.parts[2].element = "Missing";
        look.slots.resize(3);
        look.slots[0] = {1, "", 0};
        look.slots[1] = {0, "", 0xFF112233u};
        look.slots[2] = {7, "", 5};   // neither colour nor texture: unset
        WriteCandidateConfigRecord(out, look);
        for (int list = 0; list < 3; ++list) out.U32(0);
    });
    ASSERT_TRUE(Restore(bytes));

    CCandidateElement* e = GetCandidateElementByName("Odd");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetSex(), 2);
    EXPECT_EQ(e->GetType(), CCandidateElement::kNoType);
    EXPECT_EQ(e->GetMinSize(), 0.5f);
    EXPECT_EQ(e->GetMaxSize(), 3.0f);
    e->Release();
    CCandidateConfig* c = GetCandidateConfigByName("Look");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetGender(), 2);
    EXPECT_EQ(Name(c->GetPartElement(1)), "Odd");
    EXPECT_EQ(Name(c->GetPartElement(2)), "");   // an element the game lacks stays unset
    EXPECT_EQ(c->GetMaterialKind(0), CCandidateMaterial::kTexture);
    EXPECT_EQ(c->GetMaterialColor(1), 0xFF112233u);
    EXPECT_EQ(c->GetMaterialKind(2), CCandidateMaterial::kUnset);
    c->Release();
    CCandidateMaterialPalette* restored = nullptr;
    for (int32_t slot = 0; slot < 8 && !restored; ++slot) restored = FindPaletteForSlot(slot);
    EXPECT_EQ(restored, nullptr);   // MaterialID 99 serves no slot
}

// A campaign saved through the world: the registries travel inside the world record.
class CampaignRegistrySave : public RegistrySave {
protected:
    void TearDown() override
    {
        savetest::ClearCampaign();
        RegistrySave::TearDown();
    }
};

TEST_F(CampaignRegistrySave, ACampaignWithCustomLooksLoadsEveryObjectBack)
{
    savetest::BuildCampaign();
    BuildRegistries();
    classWorld* world = GetWorld();
    world->GetPlayer(0)->GetCandidate()->SetConfig("JaneLook");
    world->GetPlayer(1)->GetCandidate()->SetConfig("Governor");   // a look read from its file
    const std::string saved = savetest::SaveToBytes();
    const CandidateRegistryCounts before = GetCandidateRegistryCounts();

    // A damaged file keeps the running registries.
    ResetCandidateManager();
    CCandidateConfig* running = CreateCandidateConfig("RunningLook");
    running->Release();
    const std::string damaged = saved.substr(0, saved.size() - 1);
    EXPECT_FALSE(world->LoadSaveGameBytes(Data(damaged), damaged.size()));
    CCandidateConfig* still = GetCandidateConfigByName("RunningLook");
    EXPECT_TRUE(still != nullptr);
    if (still) still->Release();

    ASSERT_TRUE(world->LoadSaveGameBytes(Data(saved), saved.size()));
    const CandidateRegistryCounts after = GetCandidateRegistryCounts();
    EXPECT_EQ(after.elements, before.elements);
    EXPECT_EQ(after.configs, before.configs);
    EXPECT_EQ(after.configsByFile, 0u);
    EXPECT_EQ(GetCandidateConfigByName("RunningLook"), static_cast<CCandidateConfig*>(nullptr));
    CCandidateConfig* look = GetCandidateConfigByName("JaneLook");
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(Name(look->GetPartElement(CCandidateConfig::kHead)), "HeadF");
    EXPECT_EQ(look->GetPartSize(CCandidateConfig::kHead), 1.25f);
    look->Release();
    classCandidate* smith = GetCandidateByName("Smith");
    EXPECT_EQ(smith->GetLastName(), "Smith");
    smith->Release();
    EXPECT_EQ(world->GetPlayer(0)->GetCandidate()->GetKey(), "JaneDoe");
    // The players' candidates wear the looks their Config values name.
    const char* looks[2] = {"GenericFemale", "Governor"};
    for (int32_t side = 0; side < 2; ++side) {
        CCandidateConfig* worn = world->GetPlayer(side)->GetCandidate()->GetConfig();
        ASSERT_NE(worn, nullptr) << side;
        EXPECT_EQ(worn->GetName(), looks[side]);
        worn->Release();
    }
    EXPECT_EQ(GetCandidateRegistryCounts().configsByFile, 0u);   // found by name, not read again
}

// A file written before the registries had their handler holds seven empty lists (and, older than
// the campaign's extras, an empty reserved text): with the handler installed it still loads, and
// what it saves loads back and saves to the same bytes.
TEST_F(CampaignRegistrySave, GoldenWeek20SaveLoadsAndSavesByteIdentical)
{
    savetest::BuildCampaign();
    BuildRegistries();   // replaced by the file's empty registries
    const std::string golden = bxtest::readFile(bxtest::fixture("game/saves/fixtures/Week20BeforeRegistries.BX3Save"));
    ASSERT_FALSE(golden.empty());
    ASSERT_TRUE(GetWorld()->LoadSaveGameBytes(Data(golden), golden.size()));
    EXPECT_EQ(GetWorld()->GetCurrentWeek(), 20u);
    const CandidateRegistryCounts n = GetCandidateRegistryCounts();
    EXPECT_EQ(n.materials + n.palettes + n.elements + n.configs + n.candidates + n.candidatesFromFile, 0u);
    const std::string saved = savetest::SaveToBytes();
    ASSERT_TRUE(GetWorld()->LoadSaveGameBytes(Data(saved), saved.size()));
    EXPECT_EQ(GetWorld()->GetCurrentWeek(), 20u);
    EXPECT_TRUE(savetest::SaveToBytes() == saved);
}

} // namespace

namespace {

// A candidate made in the creator starts from the map's traits, scale modifiers left at the
// map's default: its ads cost what a stock candidate's cost in the same state.
TEST_F(CampaignRegistrySave, ANewCustomCandidatesAdsCostWhatAStockCandidatesCost)
{
    savetest::BuildCampaign();
    classWorld* world = GetWorld();
    auto* stock = new classCandidateFromFile;
    stock->AddRef();
    stock->SetKey("Stock");
    stock->SetPoliticalParty(1);
    stock->SetIssueStance("_CHARISMA", CIssueStanceMap::MakeRecord(5.0f));
    auto* custom = new classCandidateFromFile;
    custom->AddRef();
    custom->SetKey("Custom");
    custom->SetPoliticalParty(1);
    custom->SetCustom(true);
    custom->InitNewTraits();
    world->CreatePlayer(0, custom, nullptr, nullptr, nullptr, 0);
    world->CreatePlayer(1, stock, nullptr, nullptr, nullptr, 1);
    for (int32_t state = 0; state < 6; ++state)
        for (int32_t type = 0; type < 3; ++type)
            EXPECT_EQ(AdCost(type, state, 0), AdCost(type, state, 1)) << type << " in " << state;
    EXPECT_EQ(AdCost(2, 1, 0), 450);
    // What the creator's old reset did: the scale at 5, ads at six times the price.
    custom->SetIssueStance("__ADCOSTSCALE", CIssueStanceMap::MakeRecord(5.0f));
    world->CreatePlayer(0, custom, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(AdCost(2, 1, 0), 6 * 450);
    stock->Release();
    custom->Release();
}

} // namespace

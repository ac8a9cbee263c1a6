// The shipped candidate art as the game reads it: part and scene models through the model
// reader, the catalogue, palettes and configurations through the appearance-data readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/scene/CXFileData.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateMaterial.h"
#include "game/candidate/CCandidateMaterialPalette.h"
#include "engine/foundation/CGenericXMLWalker.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/engine/scene/GameMaterials.h"
#include "tests/game/candidate/CandidateFixture.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using candidatetest::CandidateFixture;

namespace {

// Content-relative names use forward slashes; paths written the game's way go through GamePath
// first.
fs::path Content(const std::string& relative) { return bxtest::contentDir() / relative; }

// Lists the regular files directly inside the folder, without descending into subfolders. The
// extension includes its dot and is compared exactly, so ".x" does not match "A.X". The result is
// sorted because directory order is unspecified.
std::vector<fs::path> FilesOf(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == extension) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// Walks the tree depth first, parent before children. Since emplace leaves an existing entry
// alone, the first of two frames with the same name is the one kept. A null frame adds nothing.
void CollectFrames(const XFileFrame* frame, std::map<std::string, const XFileFrame*>& out)
{
    if (!frame) return;
    out.emplace(frame->name, frame);
    for (const auto& child : frame->children) CollectFrames(child.get(), out);
}

// One model as the reader sees it: its frames by name, and the log the load wrote.
struct LoadedModel {
    // Starts as a failure, so a model that was never loaded cannot pass a check for S_OK.
    HRESULT result = E_FAIL;
    std::string log;
    // Plain pointers into the tree reached through reader below, so use them only while this
    // struct is alive.
    std::map<std::string, const XFileFrame*> frames;
    CXFileData reader;
};

// Fills a struct owned by the caller, which keeps the frame pointers next to the reader they
// depend on. The capture is opened before the load and read right after it, so log holds what that
// one load wrote.
void Load(const fs::path& path, LoadedModel& model)
{
    bxtest::LogCapture capture;
    model.result = model.reader.LoadMeshes(path.string().c_str());
    model.log = capture.Read();
    CollectFrames(model.reader.GetModel()->rootFrame.get(), model.frames);
}

// Material indices as stored per face in the head models. They match the positions, counted from
// zero, in the list of part names written in the next test: SKIN is 2, EYE_LEFT 9 and BEARD 12.
constexpr uint32_t kSkin = 2, kEyeLeft = 9, kEyeRight = 10, kMouth = 11, kBeard = 12;

// Registers the game materials before each test, ahead of the first load, as the hierarchy test
// also does.
class CandidateArtModels : public ::testing::Test {
protected:
    void SetUp() override { bxtest::RegisterGameMaterials(); }
};

TEST_F(CandidateArtModels, EveryModelLoadsWithoutAWarningAndUsesChannelNames)
{
    // The material names a part model may use. A scene model is held to a name prefix instead, so
    // the two folders are told apart below.
    const std::set<std::string> partNames = {"HAIR",  "FACIAL_HAIR", "SKIN",      "SHIRT",    "JACKET",
                                             "ACCESSORY", "PANTS",   "SHOES",     "TRANSPARENCY", "EYE_LEFT",
                                             "EYE_RIGHT", "MOUTH",   "BEARD"};
    size_t models = 0;
    for (const char* folder : {"Gfx/CandidateElements", "Gfx/Scenes"}) {
        const bool scene = std::string(folder) == "Gfx/Scenes";
        for (const fs::path& path : FilesOf(Content(folder), ".x")) {
            ++models;
            LoadedModel model;
            Load(path, model);
            EXPECT_EQ(model.result, S_OK) << path;
            EXPECT_EQ(model.log, "") << path;
            // The mesh list must not be empty, or the checks in the loop after it would never run.
            const auto& meshes = model.reader.GetModel()->meshes;
            EXPECT_FALSE(meshes.empty()) << path;
            for (const auto& mesh : meshes) {
                EXPECT_GT(mesh->faceCount, 0u) << path;
                // One normal and one texture coordinate pair per vertex. The head test relies on
                // this when it indexes the coordinates by vertex number.
                EXPECT_EQ(mesh->normalCount, mesh->vertexCount) << path;
                EXPECT_EQ(mesh->texCoordCount, mesh->vertexCount) << path;
                for (const auto& material : mesh->materials) {
                    // Searching backwards from position 0 can match only at the start, which makes
                    // this a prefix test: "SCENE_FLOOR" gives 0, while "OLD_SCENE_FLOOR" gives
                    // npos and fails.
                    if (scene)
                        EXPECT_EQ(material->name.rfind("SCENE_", 0), 0u) << path << " " << material->name;
                    else
                        EXPECT_TRUE(partNames.count(material->name)) << path << " " << material->name;
                }
            }
        }
    }
    // Counted over both folders, so that missing content fails instead of passing with nothing
    // loaded.
    EXPECT_GE(models, 60u);
}

TEST_F(CandidateArtModels, HeadsCarryTheFourSubsetsWithDecalCoordinates)
{
    size_t heads = 0;
    for (const fs::path& path : FilesOf(Content("Gfx/CandidateElements"), ".x")) {
        // Heads are picked by file name alone; a head model under another prefix would escape
        // these checks and lower the count at the end.
        if (path.filename().string().rfind("Head", 0) != 0) continue;
        ++heads;
        LoadedModel model;
        Load(path, model);
        // A fatal check, because the next line takes element 0 and the subsets are expected to
        // share one mesh.
        ASSERT_EQ(model.reader.GetModel()->meshes.size(), 1u) << path;
        const XFileMesh& mesh = *model.reader.GetModel()->meshes[0];
        EXPECT_LT(mesh.vertexCount, 3000u) << path;
        std::map<uint32_t, std::pair<float, float>> uRange;   // subset: min and max u
        for (uint32_t f = 0; f < mesh.faceCount; ++f) {
            // Each face names its subset by index, and its three corners are all counted towards
            // that subset.
            const uint32_t id = mesh.faceMaterials[f];
            for (int k = 0; k < 3; ++k) {
                // Faces are a flat list of three vertex numbers and coordinates a flat list of
                // pairs. Corner 1 of face 2 is faces[7]; if that holds vertex 5, its pair is
                // texCoords[10] and texCoords[11].
                const uint32_t v = mesh.faces[f * 3 + k];
                const float u = mesh.texCoords[v * 2], w = mesh.texCoords[v * 2 + 1];
                // The first corner of a subset seeds both ends of its range, and emplace changes
                // nothing after that. Corners with u of 0.4, 0.1 and 0.9 leave the range at 0.1 to
                // 0.9.
                auto [it, fresh] = uRange.emplace(id, std::make_pair(u, u));
                it->second.first = std::min(it->second.first, u);
                it->second.second = std::max(it->second.second, u);
                // Eyes and mouth must stay inside the texture in both directions. Skin and beard
                // are left out of this limit.
                if (id == kEyeLeft || id == kEyeRight || id == kMouth) {
                    EXPECT_TRUE(u >= 0.0f && u <= 1.0f && w >= 0.0f && w <= 1.0f) << path;
                }
            }
        }
        // This presence check must come before the loop below, because uRange[id] inserts a zero
        // range for a missing id and count would then find it.
        for (uint32_t id : {kSkin, kEyeLeft, kEyeRight, kMouth, kBeard}) EXPECT_TRUE(uRange.count(id)) << path << " " << id;
        for (uint32_t id : {kEyeLeft, kEyeRight, kMouth}) {
            EXPECT_FLOAT_EQ(uRange[id].first, 0.0f) << path;   // the decal spans its whole texture
            EXPECT_FLOAT_EQ(uRange[id].second, 1.0f) << path;
        }
        // Attachment points of the head. The catalogue test looks parts up against the frames of
        // these models, with the _Left and _Right names serving paired parts.
        for (const char* frame : {"Nose", "Ear_Left", "Ear_Right", "EyeBrow_Left", "EyeBrow_Right", "Glasses",
                                  "FacialHair", "Hair", "Hat"})
            EXPECT_TRUE(model.frames.count(frame)) << path << " " << frame;
    }
    EXPECT_GE(heads, 6u);
}

TEST_F(CandidateArtModels, BodiesStayWithinTheirBudgetAndCarryTheHeadFrame)
{
    size_t bodies = 0;
    for (const fs::path& path : FilesOf(Content("Gfx/CandidateElements"), ".x")) {
        if (path.filename().string().rfind("Body", 0) != 0) continue;
        ++bodies;
        LoadedModel model;
        Load(path, model);
        // A body may consist of several meshes, so the budget applies to their sum; 2500 and 3600
        // vertices would make 6100 and fail.
        uint32_t vertices = 0;
        for (const auto& mesh : model.reader.GetModel()->meshes) vertices += mesh->vertexCount;
        EXPECT_LT(vertices, 6000u) << path;
        // Each body needs this frame whatever the other bodies hold, since the lookup is made per
        // file.
        EXPECT_TRUE(model.frames.count("Head")) << path;
    }
    EXPECT_GE(bodies, 6u);
}

// The frames the scenes and screens look up by name.
TEST_F(CandidateArtModels, SceneModelsHoldEveryNamedFrame)
{
    // Lookup is exact in spelling and case, so both Candidate_Endgame and Candidate_EndGame have
    // to exist as separate frames. Tidying a name here changes what the test demands of the model.
    const std::vector<std::string> stage = {"Candidate", "Candidate_Speeh", "Candidate_Endgame", "Candidate_EndGame",
                                            "Runningmate_Endgame", "Emitter_1", "Emitter_2", "Emitter_3",
                                            "Cam_Speech", "Cam_Endgame", "Cam_Candidate"};
    const std::vector<std::string> studio = {"Candidate", "Host", "Cam_Logo", "Cam_Host", "Cam_Question",
                                             "Cam_Candidate", "Cam_Exit"};
    // Maps each scene file to the frames it must hold. An empty list, as for the trap model, still
    // requires that the file loads. Scenes that share a list must offer the same frames.
    const std::map<std::string, std::vector<std::string>> table = {
        {"V_00_CreateCandidateBG.x",
         {"Candidate", "Candidate_Left_1", "Candidate_Left_2", "Candidate_Right_1", "Candidate_Right_2",
          "Candidate_Middle", "Loading_Left_1", "Loading_Right_1", "Left_Hinge", "Right_Hinge", "Cam_Candidate_Min",
          "Cam_Candidate", "Cam_Candidate_Max", "Cam_Title", "Cam_WorldSetup", "Cam_Options", "Cam_OpponentSetup"}},
        {"V_00_CreateCandidateTrap.x", {}},
        {"V_00_CandidateStage.x", stage},
        {"FundRaiser.x", stage},
        {"Stage_Studio.x", studio},
        {"Stage_NewsDesk.x", studio},
        {"Stage_TownHall.x", studio},
        {"Stage_Morning.x", studio},
        {"Stage_Radio.x", studio},
        {"Stage_Campus.x", studio},
    };
    for (const auto& [file, frames] : table) {
        LoadedModel model;
        Load(Content("Gfx/Scenes/" + file), model);
        ASSERT_EQ(model.result, S_OK) << file;
        for (const std::string& name : frames) {
            auto it = model.frames.find(name);
            // Fatal, because the iterator is dereferenced for the transform right after.
            ASSERT_NE(it, model.frames.end()) << file << " " << name;
            // A rotation without scale: cameras look along the frame's -z, figures face it.
            const float* m = it->second->transform;
            // Determinant of the upper left 3x3 block of a 4x4 matrix stored in one run, so index
            // 3 and index 7 are passed over. The identity gives 1, a mirrored axis gives -1, and a
            // uniform scale of 1.01 gives about 1.03, which is already outside the tolerance of
            // 0.01.
            const float det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                              m[2] * (m[4] * m[9] - m[5] * m[8]);
            // Only the frame's own transform is tested, not its product with those of its parents.
            EXPECT_NEAR(det, 1.0f, 0.01f) << file << " " << name;
        }
    }
}

// Extends the candidate fixture with a resource manager, a recording texture function and the
// shipped element and palette data, so each test starts with the catalogue already loaded.
class CandidateArtData : public CandidateFixture {
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the hooks below are then installed before any XML is
        // read.
        CandidateFixture::SetUp();
        // Static, so the pointer handed to the hook stays valid after a test ends; the tests of
        // this fixture share this one manager.
        static CResourceManager resources;
        CResourceManager* manager = &resources;
        contenttest::SetResourceManager([manager] { return manager; });
        // Stands in for texture loading: it opens no file, notes the requested name and returns a
        // fresh wrapper carrying that name and one added reference. The existence of the files is
        // checked later from the recorded names.
        contenttest::SetTextureFunction([this](const char* name, bool, bool, bool, int32_t) -> CTextureWrapper* {
            textures.push_back(name);
            auto* t = new CTextureWrapper();
            t->SetResourceName(name);
            t->AddRef();
            return t;
        });
        for (const char* file : {"Data/English/CandidateElements.xml", "Data/English/CandidateMaterialPalettes.xml"})
            ASSERT_EQ(LoadGenericXMLFile(Content(file).string().c_str(), nullptr, 0, nullptr), 0) << file;
    }

    // A game path ("gfx\CandidateElements\...") as a file of the content folder.
    static fs::path GamePath(std::string path)
    {
        // Slashes are turned first because the prefix test after it expects "gfx/". For example,
        // "gfx\A\b.png" becomes "gfx/A/b.png" and then "Gfx/A/b.png".
        std::replace(path.begin(), path.end(), '\\', '/');
        // Replaces three characters and leaves the slash. The capital letter matters where file
        // names are case-sensitive, and a path with another prefix passes through unchanged.
        if (path.rfind("gfx/", 0) == 0) path.replace(0, 3, "Gfx");
        return Content(path);
    }

    // Names in the order requested, repeats included. The texture function writes here through the
    // captured fixture, so it must not be called once the fixture is gone.
    std::vector<std::string> textures;
};

TEST_F(CandidateArtData, CatalogueOffersEveryTypeToBothGendersAndNamesExistingFiles)
{
    std::vector<CCandidateElement*> all;
    // Asks for type 16 and gender 2 with both last arguments 0, and expects the broad list. Each
    // returned element comes with a reference that the loop below releases.
    GetCandidateElements(all, 16, 2, 0, 0);
    ASSERT_GE(all.size(), 60u);
    // The frames of the heads and bodies, which parts hang from.
    std::set<std::string> headFrames, bodyFrames;
    for (const fs::path& path : FilesOf(Content("Gfx/CandidateElements"), ".x")) {
        const std::string name = path.filename().string();
        if (name.rfind("Head", 0) != 0 && name.rfind("Body", 0) != 0) continue;
        LoadedModel model;
        Load(path, model);
        // Frames of all heads go into one set and those of all bodies into another, so a point
        // passes if at least one model of that group has it. The first letter is enough to choose,
        // as other names were skipped above.
        for (const auto& [frame, _] : model.frames) (name[0] == 'H' ? headFrames : bodyFrames).insert(frame);
    }
    // Attachment points that are accepted as they stand, with no frame of that name needed in a
    // model.
    const std::set<std::string> anchors = {"BF",  "MF",  "TF",  "BFR", "MFR", "TFR", "BFL", "MFL", "TFL",
                                           "BR",  "MR",  "TR",  "BL",  "ML",  "TL",  "BBR", "MBR", "TBR",
                                           "BB",  "MB",  "TB",  "BBL", "MBL", "TBL", "BC",  "MC",  "TC"};
    int hidden = 0, locked = 0;
    for (CCandidateElement* e : all) {
        const std::string name = e->GetInternalName();
        // The list must not contain this type, even though it was requested broadly.
        EXPECT_NE(e->GetType(), 17) << name;
        EXPECT_TRUE(fs::exists(Content(std::string("Gfx/CandidateElements/Thumbnails/") + e->GetIconFileName()))) << name;
        // An element with a model file is checked for that file and its attachment point. One
        // without a model must name a texture instead, which is looked for among the thumbnails.
        if (*e->GetModelFileName()) {
            EXPECT_TRUE(fs::exists(Content(std::string("Gfx/CandidateElements/") + e->GetModelFileName()))) << name;
            const std::string point = e->GetAttachmentPoint();
            // Elements of types 3 and 10 name one point for two sides: "Ear" needs both "Ear_Left"
            // and "Ear_Right". Other types need a frame with the exact name.
            const bool paired = e->GetType() == 3 || e->GetType() == 10;
            // Type 1 hangs from a body, so its point is sought among the body frames; the rest are
            // sought among the head frames.
            const std::set<std::string>& frames = e->GetType() == 1 ? bodyFrames : headFrames;
            const bool found = anchors.count(point) ||
                               (paired ? frames.count(point + "_Left") && frames.count(point + "_Right") : frames.count(point));
            EXPECT_TRUE(found) << name << " hangs from " << point;
        } else {
            EXPECT_TRUE(fs::exists(Content(std::string("Gfx/CandidateElements/Thumbnails/") + e->GetTextureFileName())))
                << name;
        }
        // One row per adjustable value, as minimum, default and maximum. The comparison is strict
        // at both ends, so 0.5, 1.0, 2.0 passes while 0.5, 0.5, 2.0 fails; each value must be
        // adjustable both ways from its default.
        const float limits[][3] = {{e->GetMinSize(), e->GetDefaultSize(), e->GetMaxSize()},
                                   {e->GetMinGirth(), e->GetDefaultGirth(), e->GetMaxGirth()},
                                   {e->GetMinHeight(), e->GetDefaultHeight(), e->GetMaxHeight()},
                                   {e->GetMinLeftRight(), e->GetDefaultLeftRight(), e->GetMaxLeftRight()},
                                   {e->GetMinUpDown(), e->GetDefaultUpDown(), e->GetMaxUpDown()},
                                   {e->GetMinInOut(), e->GetDefaultInOut(), e->GetMaxInOut()}};
        for (const auto& l : limits) EXPECT_TRUE(l[0] < l[1] && l[1] < l[2]) << name;
        hidden += e->IsHidden() ? 1 : 0;
        // An element with an unlock tag needs a description to show and a tag from the known set,
        // or nothing could be matched to unlock it.
        if (*e->GetUnlockedBy()) {
            ++locked;
            EXPECT_NE(std::string(e->GetUnlockDescription()), "") << name;
            EXPECT_TRUE(contenttest::UnlockableTags().count(e->GetUnlockedBy())) << name;
        }
        e->Release();
    }
    // At least one hidden and one locked element must exist, so the locked branch above is known
    // to have run.
    EXPECT_GE(hidden, 1);
    EXPECT_GE(locked, 1);
    EXPECT_TRUE(fs::exists(Content("Gfx/CandidateElements/Thumbnails/LockedElement.png")));
    // Each listed type must offer something to each gender on its own. Type 12 is asked for
    // separately below, for gender 0 alone.
    for (int32_t type : {0, 1, 2, 3, 5, 7, 8, 9, 10, 13, 14})
        for (int32_t gender : {0, 1}) {
            std::vector<CCandidateElement*> offered;
            GetCandidateElements(offered, type, gender, 1, 1);
            EXPECT_FALSE(offered.empty()) << "type " << type << " gender " << gender;
            // The references are dropped per query, before the vector goes out of scope, since it
            // holds plain pointers.
            for (CCandidateElement* e : offered) e->Release();
        }
    std::vector<CCandidateElement*> beards;
    GetCandidateElements(beards, 12, 0, 1, 1);
    EXPECT_FALSE(beards.empty());
    for (CCandidateElement* e : beards) e->Release();
}

TEST_F(CandidateArtData, EveryMaterialSlotHasAPaletteOfExistingMaterials)
{
    for (int32_t slot = 0; slot < 8; ++slot) {
        // The palette and each material taken from it are released at the end of their loop pass.
        CCandidateMaterialPalette* palette = FindPaletteForSlot(slot);
        ASSERT_NE(palette, nullptr) << slot;
        EXPECT_GE(palette->GetMaterialCount(), 6) << slot;
        for (int32_t i = 0; i < palette->GetMaterialCount(); ++i) {
            CCandidateMaterial* m = palette->GetMaterial(i);
            ASSERT_NE(m, nullptr);
            EXPECT_NE(m->GetKind(), -1);
            // For kind 0 the top byte of the colour must be full: 0xFF336699 shifted by 24 gives
            // 0xFF, while 0x00336699 gives 0 and fails.
            if (m->GetKind() == 0) EXPECT_EQ(m->GetColor() >> 24, 0xFFu) << slot << " " << i;
            m->Release();
        }
        palette->Release();
    }
    // With no recorded name the existence loop would pass without looking at a file.
    ASSERT_FALSE(textures.empty());
    for (const std::string& t : textures) EXPECT_TRUE(fs::exists(GamePath(t))) << t;
    EXPECT_EQ(Log().find("does not exist"), std::string::npos);
}

TEST_F(CandidateArtData, EveryConfigurationResolvesAndNamesKnownElements)
{
    const fs::path folder = Content("Data/Configs");
    const auto files = FilesOf(folder, ".candidatecfgxml");
    // The number taken in must equal the number of files found by extension, so a single
    // configuration that is not counted fails here before the names are tried.
    ASSERT_EQ(AddCandidateConfigFolder(folder.string().c_str()), static_cast<int>(files.size()));
    // Every Config value of the stock candidates, the title line-up, the generic figures, the
    // activists and the interview hosts.
    std::vector<std::string> names = {"DesmondWhitlock", "desmondWhitlock", "HalVerrick", "GarrisonThale",
                                      "OwenMarchetti", "GenericMale", "GenericFemale"};
    // Group 1 is the text between the tags. At least one character is required, so an empty Config
    // element adds no name.
    const std::regex config("<Config>([^<]+)</Config>");
    for (const fs::path& file : FilesOf(Content("Data/English"), ".candidatexml")) {
        const std::string text = bxtest::readFile(file);
        for (std::sregex_iterator it(text.begin(), text.end(), config), end; it != end; ++it) names.push_back((*it)[1]);
    }
    // Seven names are written out above, and the candidate files must add 28 or more. This also
    // catches a pattern that no longer matches the files.
    EXPECT_GE(names.size(), 7u + 28u);
    for (const char* agent : {"Cheerleader", "Consultant", "Definer", "Fixer", "Heckler", "HollywoodFriend",
                              "Intimidator", "JadedConsultant", "Kook", "MediaDarling", "MoneyMan", "MovieDirector",
                              "Operative", "ScandalMonger", "SmearMerchant", "SpinDoctor", "Storyteller", "WebMaster"})
        names.push_back(std::string("Agent_") + agent);
    for (const char* host : {"Abernathy", "Bradley", "Ferrante", "Lindqvist", "Marchetti", "Okonkwo"})
        names.push_back(std::string("Host") + host);
    // Not fatal, so one run reports each name that fails to resolve.
    for (const std::string& name : names) EXPECT_NE(FindCandidateDataFile(name.c_str()), nullptr) << name;

    // The position in this list is the part number passed to GetPartElement, so Body is 0 and Nose
    // is 2. Changing the order would compare each file entry with the wrong part.
    static const char* const kSlots[] = {"Body",      "Head",        "Nose",         "EarLeft",    "EarRight",
                                         "EyeLeft",   "EyeRight",    "Mouth",        "Glasses",    "HairStyle",
                                         "EyeBrowLeft", "EyeBrowRight", "FacialHair", "Hat",        "Prop"};
    // Matches an element with a space after its tag name, plain text inside and, through the
    // back-reference, a closing tag of the same name. From <Head a="1">X</Head> it takes Head and
    // X; <Head>X</Head> is passed over.
    const std::regex slotLine("<([A-Za-z]+) [^>]*>([^<]+)</\\1>");
    for (const fs::path& file : files) {
        // Configurations are looked up by file name without folder or extension.
        const std::string name = file.stem().string();
        CCandidateConfig* cfg = GetCandidateConfigFromFile(name.c_str());   // an added reference
        ASSERT_NE(cfg, nullptr) << name;
        const std::string text = bxtest::readFile(file);
        int parts = 0;
        for (std::sregex_iterator it(text.begin(), text.end(), slotLine), end; it != end; ++it) {
            const std::string slotName = (*it)[1];
            // Material lines have the same shape but are not parts; materials are checked through
            // the configuration further down.
            if (slotName == "Material") continue;
            const auto* slot = std::find(std::begin(kSlots), std::end(kSlots), slotName);
            // A tag outside the list stops the test, because the subtraction below would otherwise
            // give a part number one past the end.
            ASSERT_NE(slot, std::end(kSlots)) << name << " " << slotName;
            CCandidateElement* e = cfg->GetPartElement(static_cast<int32_t>(slot - kSlots));
            ASSERT_NE(e, nullptr) << name << " names an unknown element in " << slotName;
            // Comparing names as well as testing for null catches a part that resolved to a
            // different element from the one written in the file.
            EXPECT_EQ(std::string(e->GetInternalName()), std::string((*it)[2])) << name;
            e->Release();
            ++parts;
        }
        // Counts the entries that were really compared, so a file the pattern barely matches does
        // not pass unnoticed.
        EXPECT_GE(parts, 10) << name;
        // Covers the same eight slots as the palette test. A kind of -1 is refused, and kind 1
        // must name a texture that exists once its game path is converted.
        for (int32_t m = 0; m < 8; ++m) {
            EXPECT_NE(cfg->GetMaterialKind(m), -1) << name << " material " << m;
            if (cfg->GetMaterialKind(m) == 1) EXPECT_TRUE(fs::exists(GamePath(cfg->GetMaterialTexturePath(m)))) << name;
        }
        cfg->Release();
    }
    // Checked after all configurations are built, so the log includes messages written while they
    // were resolved.
    EXPECT_EQ(Log().find("does not exist"), std::string::npos);
}

} // namespace

// Icon-only mode's full rebuild on the offscreen device without the render thread: every kind's
// thumbnail of a two-player campaign (candidates, running mates, agents, ads, buildings,
// interviews) drawn and saved as PNG; "pictures" counts the files written per rebuild.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/SceneNodeUtility.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateGraphic.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/CScenario.h"
#include "game/content/ContentFactories.h"
#include "game/content/classCandidateFromFile.h"
#include "game/map/CIconDataMap.h"
#include "game/map/MapIconKinds.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/engine/scene/GameMaterials.h"
#include "tests/engine/scene/SceneDrawSupport.h"
#include "tests/game/map/MapIconStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

// Builds a temporary game folder and a small campaign, then times RebuildIconImages together with
// the task passes needed to finish the drawing it queues. Setup runs in a fixed order: device,
// resource folders, content factories, candidate data, and then the world whose players use that
// data. The two globals g_mapIconOnly and g_mapUserFolder switch the mode on and name the output
// folder, and both are put back after the run. Teardown goes roughly the other way, with the draw
// manager and window last.
extern std::string g_mapUserFolder;

namespace {

namespace fs = std::filesystem;

// Needs the candidate configs to be loaded already, because both players take their look from
// GetCandidateConfigFromFile.
void MakeCampaign()
{
    InitializeWorld();
    classWorld* world = GetWorld();
    auto* scenario = new CScenario;
    scenario->AddRef();
    scenario->map = "NoSuchMap";
    scenario->SetPartyColor(0, {0.0f, 0.0f, 1.0f, 1.0f});
    scenario->SetPartyColor(1, {1.0f, 0.0f, 0.0f, 1.0f});
    const char* ads[] = {"AdPiece_Newspaper.x", "AdPiece_Radio.x", "AdPiece_TV.x"};
    for (int32_t t = 0; t < 3; ++t) scenario->SetAdModel(t, ads[t]);
    const char* sizes[] = {"Small", "Mid", "Large"};
    // Types 1 to 9 cover three models in three sizes. Type 5 gives (5 - 1) / 3 + 1 = 2 and (5 - 1)
    // % 3 = 1, so it becomes "HQ2_Default_Mid.x".
    for (int32_t type = 1; type <= 9; ++type)
        scenario->SetStructureModel(
            type, ("HQ" + std::to_string((type - 1) / 3 + 1) + "_Default_" + sizes[(type - 1) % 3] + ".x").c_str());
    world->SetScenario(scenario);
    scenario->Release();
    for (int32_t side = 0; side < 2; ++side) {
        classCandidateFromFile definition, mate;
        definition.SetPoliticalParty(side);
        mate.SetPoliticalParty(side);
        CCandidateConfig* look = GetCandidateConfigFromFile("GenericMale");
        CCandidateConfig* mateLook = GetCandidateConfigFromFile("GenericMale");
        world->CreatePlayer(side, &definition, look, &mate, mateLook, 0);
        // Each lookup is balanced by its own Release once the player is made. The lookup can yield
        // null, hence the checks.
        if (look) look->Release();
        if (mateLook) mateLook->Release();
    }
}

int CountPictures(const fs::path& folder)
{
    // The comparison adds 1 for a PNG and 0 for anything else. A folder that does not exist counts
    // as 0, where the iterator would throw.
    int n = 0;
    if (fs::exists(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder)) n += entry.path().extension() == ".png";
    return n;
}

void BM_IconOnlyRebuild(benchmark::State& state)
{
    // The final 0 keeps a value that is already set, so a run can choose another video driver or
    // thread count from its environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    HWND window = bx::d3d9::CreateSdlWindow("icon thumbnails bench", 1280, 720, false);
    auto* manager = new CDrawManager;
    SetDrawManager(manager);
    int32_t windowed = 1, multisample = 0;
    if (!window || manager->InitializeDevice(window, 1280, 720, &windowed, &multisample) != S_OK) {
        state.SkipWithError("no device");
        delete manager;
        return;
    }
    bxtest::TempDir dir;
    const fs::path gfx = dir.path() / "Gfx";
    fs::create_directories(gfx / "CandidateElements");
    fs::create_directories(gfx / "fx");
    for (const char* name : {"Candidate.fx", "Candidate_InGame.fx", "CandidateOutline.fx", "GameObject.fx",
                             "GameObjectOutline.fx"})
        fs::copy_file(bxtest::contentDir() / "Gfx" / "fx" / name, gfx / "fx" / name);
    for (const auto& entry : fs::directory_iterator(bxtest::fixture("game/candidate/fixtures/figure")))
        if (entry.path().extension() == ".x") fs::copy_file(entry.path(), gfx / "CandidateElements" / entry.path().filename());
    bxtest::RegisterGameMaterials();
    RegisterCandidateGraphicServices();
    CreateResourceManager();
    SetResourceBaseFolder("gfx");
    // Effects are registered from the temporary folder only, so they come from the five files
    // copied above. Models and pictures are also looked up in the shipped Gfx folder.
    for (const char* pattern : {"*.x", "*.png", "*.fx"}) AddResourceFolder(gfx.string().c_str(), pattern);
    for (const char* pattern : {"*.x", "*.png"}) AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), pattern);
    InitializeAnimationManager();
    InstallContentFactories();
    ResetCandidateManager();
    for (const char* file : {"Data/English/CandidateElements.xml", "Data/English/CandidateMaterialPalettes.xml"})
        LoadGenericXMLFile((bxtest::contentDir() / file).string().c_str(), nullptr, 0, nullptr);
    AddCandidateConfigFolder((bxtest::contentDir() / "Data" / "Configs").string().c_str());
    MakeCampaign();
    g_mapUserFolder = (dir.path() / "user").string();
    g_mapIconOnly = 1;

    CIconDataMap store;
    int pictures = 0;
    for (auto _ : state) {
        store.RebuildIconImages();
        // The rebuild only counts as done when no task is active or pending, so the passes belong
        // to the measured time. The limit of 600 passes keeps a task that never finishes from
        // hanging the run.
        for (int pass = 0; pass < 600 && (manager->GetActiveTaskCount() > 0 || manager->GetPendingTaskCount() > 0); ++pass)
            manager->ExecuteTaskPass();
        // Walking the output folder is left out of the measured time.
        state.PauseTiming();
        pictures = CountPictures(dir.path() / "user");
        state.ResumeTiming();
    }
    state.counters["pictures"] = pictures;

    g_mapIconOnly = 0;
    g_mapUserFolder.clear();
    manager->ReleaseAllTasks();
    // The store is a local and is destroyed after the manager is deleted below, so its textures
    // are released by hand while the device still exists.
    store.ReleaseTextures();
    GetWorld()->SetStateMap(nullptr);
    DeleteWorld();
    ResetCandidateManager();
    UnregisterCandidateGraphicServices();
    ShutdownSceneNodeUtility();
    bxtest::DestroySceneResources();
    DestroyRenderStateManager();
    delete manager;
    bx::d3d9::DestroySdlWindow(window);
}
BENCHMARK(BM_IconOnlyRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// The icon records' store with the kinds' textures, and the agent figures' table.
#include "game/map/CIconDataMap.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtils.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/scene/SceneNodeUtility.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/CScenario.h"
#include "game/map/CIconObjectPictureTask.h"
#include "game/map/CIconThumbnailDoneTask.h"
#include "game/candidate/CandidateGraphics.h"
#include "game/shell/CBXShell.h"
#include "platform/win32/Shell.h"

namespace {

// Keeps one cached texture per map icon kind and queues the rendering of the thumbnails used in
// icon-only mode. Init sorts a kind into a candidate, running mate, agent or object picture,
// gathers its model and party colour, and queues a render into the kind's file. When a file is
// saved, NoteThumbnailSaved raises a process-wide counter for the kind; GetTexture compares it
// with the value seen at its last load and loads again if they differ. RebuildIconImages drops the
// textures and files first, then runs Init for the kinds if icon-only mode is on.
constexpr AgentCharacterInfo kAgents[] = {
    {11, 4, "Agent_Cheerleader.candidatecfgxml", 5, 7},      {11, 22, "Agent_Cheerleader.candidatecfgxml", 5, 7},
    {15, 5, "Agent_Consultant.candidatecfgxml", 4, -1},      {15, 23, "Agent_Consultant.candidatecfgxml", 4, -1},
    {12, 6, "Agent_Definer.candidatecfgxml", 5, -1},         {12, 24, "Agent_Definer.candidatecfgxml", 5, -1},
    {14, 7, "Agent_Fixer.candidatecfgxml", 5, -1},           {14, 25, "Agent_Fixer.candidatecfgxml", 5, -1},
    {5, 8, "Agent_Heckler.candidatecfgxml", 5, -1},          {5, 26, "Agent_Heckler.candidatecfgxml", 5, -1},
    {1, 9, "Agent_HollywoodFriend.candidatecfgxml", 5, -1},  {1, 27, "Agent_HollywoodFriend.candidatecfgxml", 5, -1},
    {9, 10, "Agent_JadedConsultant.candidatecfgxml", 5, -1}, {9, 28, "Agent_JadedConsultant.candidatecfgxml", 5, -1},
    {6, 11, "Agent_Kook.candidatecfgxml", 5, -1},            {6, 29, "Agent_Kook.candidatecfgxml", 5, -1},
    {8, 12, "Agent_MediaDarling.candidatecfgxml", 4, 7},     {8, 30, "Agent_MediaDarling.candidatecfgxml", 4, 7},
    {7, 13, "Agent_MoneyMan.candidatecfgxml", 5, -1},        {7, 31, "Agent_MoneyMan.candidatecfgxml", 5, -1},
    {13, 14, "Agent_MovieDirector.candidatecfgxml", 6, 7},   {13, 32, "Agent_MovieDirector.candidatecfgxml", 6, 7},
    {23, 15, "Agent_Operative.candidatecfgxml", 5, -1},      {23, 33, "Agent_Operative.candidatecfgxml", 5, -1},
    {19, 16, "Agent_Intimidator.candidatecfgxml", 0, -1},    {19, 34, "Agent_Intimidator.candidatecfgxml", 0, -1},
    {0, 17, "Agent_ScandalMonger.candidatecfgxml", 5, -1},   {0, 35, "Agent_ScandalMonger.candidatecfgxml", 5, -1},
    {16, 18, "Agent_SmearMerchant.candidatecfgxml", 3, -1},  {16, 36, "Agent_SmearMerchant.candidatecfgxml", 3, -1},
    {17, 19, "Agent_SpinDoctor.candidatecfgxml", 5, -1},     {17, 37, "Agent_SpinDoctor.candidatecfgxml", 5, -1},
    {3, 20, "Agent_Storyteller.candidatecfgxml", 6, -1},     {3, 38, "Agent_Storyteller.candidatecfgxml", 6, -1},
    {18, 21, "Agent_WebMaster.candidatecfgxml", 5, -1},      {18, 39, "Agent_WebMaster.candidatecfgxml", 5, -1},
};
// Eighteen figures with two rows each; the rows of a pair differ only in the second number.
static_assert(sizeof kAgents / sizeof kAgents[0] == 36);

// How many times each kind's thumbnail has been saved in this process.
std::atomic<uint32_t> g_thumbnailSaves[IT_COUNT];

constexpr int32_t kFullBody = 1;
constexpr int32_t kFigureSize = 256;
constexpr int32_t kObjectSize = 128;
// Picture types of the object views: the ads', the first building's, the interview's.
constexpr int32_t kViewAdPaper = 4;
// Three building types of three levels take the views 7 to 15, directly before the interview's 16,
// just as the three ads take 4 to 6.
constexpr int32_t kViewFirstBuilding = 7;
constexpr int32_t kViewInterview = 16;
constexpr const char* kInterviewModel = "gfx/Map_Data/icons/InterviewIcon.x";

using Colour = std::array<float, 4>;

uint32_t PackChannel(float c)
{
    if (c >= 1.0f) return 255;
    if (!(c > 0.0f)) return 0;   // also NaN
    // Rounds to the nearest step: 0.5 gives 128.
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

uint32_t PackColour(const Colour& c)
{
    // The input is in r, g, b, a order and the result has alpha in the top byte, so opaque mid
    // grey becomes 0xFF808080.
    return PackChannel(c[3]) << 24 | PackChannel(c[0]) << 16 | PackChannel(c[1]) << 8 | PackChannel(c[2]);
}

std::string UniqueThumbnailName()
{
    // A picture already cached under a name is not saved again, so each request needs a name of
    // its own to get its file written.
    std::string name = "ICONMAPICON_";
    AppendUniqueSuffix(name);
    return name;
}

// The thumbnail file of the kind, its folder made; empty without a user folder.
std::string ThumbnailPath(int32_t kind)
{
    const std::string path = GetMapIconModeImagePath(kind);
    if (path.empty()) return path;
    const size_t slash = path.find_last_of("\\/");
    // The result is not checked, since the folder usually exists already; a path without a
    // separator needs no folder.
    if (slash != std::string::npos) SHCreateDirectoryExA(nullptr, path.substr(0, slash).c_str(), nullptr);
    return path;
}

// Renders a figure into the kind's file; the done task tells the store when it is saved.
int32_t QueueFigure(const char* name, int32_t size, CCandidateConfig* appearance, int32_t kind)
{
    const std::string path = ThumbnailPath(kind);
    if (!appearance || path.empty()) return E_FAIL;
    auto* done = new CIconThumbnailDoneTask(kind, nullptr);
    // This function holds its own reference while the picture is being requested, so the task
    // cannot vanish during the call; it is released afterwards on success and failure alike.
    done->AddRef();
    CTextureWrapper* texture = CreateCandidateImage(name, size, size, appearance, kFullBody, path.c_str(), done);
    done->Release();
    if (!texture) return E_FAIL;
    // The texture only shows that the request was accepted. The caller wants the file, so the
    // reference is dropped at once, and 0 means queued, not yet saved.
    texture->Release();
    return 0;
}

int32_t QueueCandidate(classWorld* world, int32_t party, int32_t kind)
{
    classCandidate* candidate = world ? world->FindPlayerCandidateBySide(party) : nullptr;
    CCandidateConfig* appearance = candidate ? candidate->GetConfig() : nullptr;
    if (!appearance) return E_FAIL;
    const int32_t result = QueueFigure(UniqueThumbnailName().c_str(), kFigureSize, appearance, kind);
    // GetConfig hands over a reference to the appearance, which ends here whatever the result; the
    // candidate itself is not released.
    appearance->Release();
    return result;
}

int32_t QueueRunningMate(classWorld* world, int32_t party, int32_t kind)
{
    classPlayer* player = world ? world->FindPlayerByParty(party, nullptr) : nullptr;
    classCandidate* mate = player ? player->GetRunningMate() : nullptr;
    CCandidateConfig* appearance = mate ? mate->GetConfig() : nullptr;
    if (!appearance) return E_FAIL;
    const int32_t result =
        party == 1 ? CreateRepRunningMateIcon(appearance, kind) : CreateDemRunningMateIcon(appearance, kind);
    appearance->Release();
    return result;
}

// An agent figure (operatives and activists) in the party colour.
int32_t QueueAgent(int32_t activistKind, const Colour& colour, int32_t kind)
{
    const AgentCharacterInfo* info = FindAgentCharacterInfo(activistKind);
    if (!info) return E_FAIL;
    // The installation's file, not a user's configuration of the same name.
    const std::string file = std::string("Data/Configs/") + info->appearanceFile;
    CCandidateConfig* appearance = GetCandidateConfigFromFile(file.c_str());
    if (!appearance) return E_FAIL;
    // A slot of -1 means the figure has no second part to colour: kind 11 colours slots 5 and 7,
    // kind 15 only slot 4. The colours must be set before the figure is queued.
    for (int32_t slot : {info->slotA, info->slotB})
        if (slot != -1) appearance->SetMaterialColor(slot, PackColour(colour));
    const int32_t result = QueueFigure(UniqueThumbnailName().c_str(), kObjectSize, appearance, kind);
    appearance->Release();
    return result;
}

// A game object (ad, building, interview) drawn in a temporary scene of its own, which lives
// until the picture's chain lets go of it.
int32_t QueueObject(int32_t kind, int32_t view, const std::string& model, const Colour& colour, const std::string& decal)
{
    CIconObjectPictureTask::Request request;
    request.path = ThumbnailPath(kind);
    // Without a file to write to there is no point in building a scene.
    if (request.path.empty()) return E_FAIL;
    // A model that is not there would keep its render task waiting for it every frame.
    CResourceManager* resources = GetResourceManager();
    if (resources && resources->Resolve(model.c_str()).empty()) {
        DebugMessage("WARNING: No model '%s' for the thumbnail of icon kind %ld", model.c_str(), static_cast<long>(kind));
        return E_FAIL;
    }
    request.kind = kind;
    request.view = view;
    request.model = model;
    request.colour = colour;
    request.decal = decal;
    request.name = UniqueThumbnailName();
    return CIconObjectPictureTask::Queue(request);
}

bool SameFileName(const char* a, const char* b)
{
    // A missing name matches nothing, not even another missing name.
    if (!a || !b) return false;
    std::string x(a), y(b);
    // The characters go through unsigned char because tolower is undefined for negative values.
    std::transform(x.begin(), x.end(), x.begin(), [](unsigned char c) { return std::tolower(c); });
    std::transform(y.begin(), y.end(), y.begin(), [](unsigned char c) { return std::tolower(c); });
    return x == y;
}

}  // namespace

const AgentCharacterInfo* FindAgentCharacterInfo(int32_t activistKind)
{
    // The first of a pair's two rows is returned; both hold the same file and slots, so a look-up
    // by this number loses nothing.
    for (const AgentCharacterInfo& info : kAgents)
        if (info.activistKind == activistKind) return &info;
    return nullptr;
}

CIconDataMap::~CIconDataMap() { ReleaseTextures(); }

void CIconDataMap::ReleaseTextures()
{
    for (CTextureWrapper*& texture : m_textures) {
        if (texture) texture->Release();
        // The loop variable refers to the array entry itself, so this empties the slot and a
        // second call releases nothing twice.
        texture = nullptr;
    }
}

void CIconDataMap::ReleaseTexture(int32_t kind)
{
    if (!IsMapIconKind(kind) || !m_textures[static_cast<size_t>(kind)]) return;
    m_textures[static_cast<size_t>(kind)]->Release();
    m_textures[static_cast<size_t>(kind)] = nullptr;
}

// The caller gets a reference of its own and must release it; the store keeps another for its
// cache. Null comes back for an unknown kind, without a resource manager, or when loading fails.
CTextureWrapper* CIconDataMap::GetTexture(int32_t kind)
{
    if (!IsMapIconKind(kind)) return nullptr;
    CTextureWrapper*& cached = m_textures[static_cast<size_t>(kind)];
    // The counter is read before the file is loaded. A save that lands during the load then leaves
    // the remembered value behind, and the next call loads again.
    const uint32_t saves = g_thumbnailSaves[kind].load(std::memory_order_acquire);
    // ReleaseTexture empties the very slot that cached refers to, so the test below fails and the
    // code goes on to load.
    if (cached && m_savedSeen[static_cast<size_t>(kind)] != saves) ReleaseTexture(kind);
    if (cached) {
        cached->AddRef();
        return cached;
    }
    CResourceManager* resources = GetResourceManager();
    if (!resources) return nullptr;
    const std::string path = GetMapIconImagePath(kind, true);
    cached = resources->GetTexture(path.c_str(), true, true, true, -1);
    m_savedSeen[static_cast<size_t>(kind)] = saves;
    // A failed load leaves the slot empty, so the next call tries again.
    if (!cached) {
        DebugMessage("WARNING: GetTexture failed to load texture for ID %ld: '%s'", static_cast<long>(kind), path.c_str());
        return nullptr;
    }
    // The loaded reference stays with the cache; this one is for the caller.
    cached->AddRef();
    return cached;
}

int32_t CIconDataMap::RebuildIconImages()
{
    // The textures go first so that no slot keeps showing a picture whose file is about to be
    // deleted.
    ReleaseTextures();
    DeleteIconModeImages();
    CBXShell* shell = GetBXShell();
    // Init's results are ignored because some kinds, such as the question marks and the selection
    // cursor, always report failure. Outside icon-only mode the files are only deleted.
    if (shell && shell->GetMapIconOnlyMode())
        for (int32_t kind = 0; kind < IT_COUNT; ++kind) Init(kind);
    return 0;
}

void CIconDataMap::NoteThumbnailSaved(int32_t kind)
{
    // The counter is shared by all stores in the process and is atomic, so a save may be reported
    // from another thread. Only a change of value matters, not its size.
    if (IsMapIconKind(kind)) g_thumbnailSaves[kind].fetch_add(1, std::memory_order_acq_rel);
}

int32_t CIconDataMap::Init(int32_t kind)
{
    if (!IsMapIconKind(kind)) return E_FAIL;
    classWorld* world = GetWorld();
    CScenario* scenario = world ? world->GetScenario() : nullptr;
    // Only a warning: figures and interviews can be made without a scenario, while ads and
    // buildings give up further down.
    if (!scenario) DebugMessage("Warning: No scenario in CIconDataMap::Init");
    const std::string logo = scenario && !scenario->scenarioImage.empty() ? "Gfx\\Logos\\" + scenario->scenarioImage : "";
    // Without a scenario (or a world) the parties keep the map's neutral grey.
    Colour dem{0.5f, 0.5f, 0.5f, 1.0f}, rep = dem;
    if (world) {
        // Side 0 is Dem and side 1 is Rep, as in the candidate and running mate calls below.
        world->GetPartyColor(0, dem);
        world->GetPartyColor(1, rep);
    }
    // A null model name is replaced because appending a null pointer to a string is undefined.
    const auto modelPath = [](const char* name) { return std::string("gfx/Map_Data/icons/") + (name ? name : ""); };

    switch (kind) {
    case IT_REP_CANDIDATE:
    case IT_REP_CANDIDATE_F: return QueueCandidate(world, 1, kind);
    case IT_DEM_CANDIDATE:
    case IT_DEM_CANDIDATE_F: return QueueCandidate(world, 0, kind);
    case IT_REP_OPERATIVE: return QueueAgent(23, rep, kind);
    case IT_DEM_OPERATIVE: return QueueAgent(23, dem, kind);
    // Each running-mate kind gets its own file, so a woman's token shows her too.
    case IT_REP_RUNMATE:
    case IT_REP_RUNMATE_F: return QueueRunningMate(world, 1, kind);
    case IT_DEM_RUNMATE:
    case IT_DEM_RUNMATE_F: return QueueRunningMate(world, 0, kind);
    case IT_DEM_INTERVIEW: return QueueObject(kind, kViewInterview, kInterviewModel, dem, "");
    case IT_REP_INTERVIEW: return QueueObject(kind, kViewInterview, kInterviewModel, rep, "");
    default: break;
    }
    if (kind >= IT_REP_AD_NEWSPAPER && kind <= IT_DEM_AD_TV) {
        if (!scenario) return E_FAIL;
        const bool repAd = kind <= IT_REP_AD_TV;
        // The Rep and Dem ads repeat the same order of three: kind 8 gives (8 - 4) % 3 = 1, the
        // radio ad, normally with view 5.
        const int32_t type = (kind - IT_REP_AD_NEWSPAPER) % 3;
        const char* model = scenario->GetAdModel(type);
        // A radio or television ad drawn with the newspaper's model is framed as the newspaper.
        const int32_t view = type != 0 && SameFileName(model, scenario->GetAdModel(0)) ? kViewAdPaper : kViewAdPaper + type;
        return QueueObject(kind, view, modelPath(model), repAd ? rep : dem, logo);
    }
    if (kind >= IT_REP_HQ_LV1 && kind <= IT_DEM_OC_LV3) {
        if (!scenario) return E_FAIL;
        // Each building type takes six kinds, three Rep levels and then three Dem levels. Kind 20
        // is offset 10: building 1, within 4, so Dem at level 1, with structure type 5 and view
        // 11.
        const int32_t building = (kind - IT_REP_HQ_LV1) / 6;
        const int32_t within = (kind - IT_REP_HQ_LV1) % 6;
        const bool repBuilding = within < 3;
        const int32_t level = within % 3;
        const int32_t structureType = 1 + building * 3 + level;
        return QueueObject(kind, kViewFirstBuilding + building * 3 + level,
                           modelPath(scenario->GetStructureModel(structureType)), repBuilding ? rep : dem, "");
    }
    if (kind >= IT_DEM_ACTIVIST && kind < IT_DEM_CANDIDATE_ALT) {
        // The Dem block starts at 39 and the Rep block at 62, each 23 kinds long, so kinds 50 and
        // 73 both mean agent 11. Numbers without a table row, such as 2, fail in QueueAgent.
        const bool repActivist = kind >= IT_REP_ACTIVIST;
        return QueueAgent(kind - (repActivist ? IT_REP_ACTIVIST : IT_DEM_ACTIVIST), repActivist ? rep : dem, kind);
    }
    // The markers and the alternative tokens keep their shipped pictures in both modes.
    return E_FAIL;
}

namespace {

int32_t RunningMateIcon(CCandidateConfig* appearance, int32_t kind, const char* prefix)
{
    if (!appearance) return E_FAIL;
    // The game's name is part of the picture's name, which keeps the mates of different games
    // apart; without a world that part is empty. A name too long for the buffer is cut off.
    classWorld* world = GetWorld();
    char name[256];
    // The female kinds get names of their own: both files are written in one rebuild, and a
    // picture cached under one name is not saved again.
    std::snprintf(name, sizeof name, "%s%s_%s", prefix, kind == IT_REP_RUNMATE_F || kind == IT_DEM_RUNMATE_F ? "F" : "",
                  world ? world->GetName().c_str() : "");
    // Drawn afresh every time: a picture cached under the name would not be saved again, so a
    // rebuild (which deletes the files first) or another mate in the same game lost the file.
    RemoveCandidatePicture(name, kFigureSize, kFigureSize, CandidatePoseText(kFullBody));
    return QueueFigure(name, kFigureSize, appearance, kind);
}

}  // namespace

int32_t CreateRepRunningMateIcon(CCandidateConfig* appearance, int32_t kind)
{
    // Other kinds are refused, since the picture would be written into that other kind's file.
    if (kind != IT_REP_RUNMATE && kind != IT_REP_RUNMATE_F) return E_FAIL;
    return RunningMateIcon(appearance, kind, "IT_REP_RUNMATE");
}

int32_t CreateDemRunningMateIcon(CCandidateConfig* appearance, int32_t kind)
{
    if (kind != IT_DEM_RUNMATE && kind != IT_DEM_RUNMATE_F) return E_FAIL;
    return RunningMateIcon(appearance, kind, "IT_DEM_RUNMATE");
}

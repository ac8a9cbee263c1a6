// The icon records' store with the kinds' textures, and the agent figures' table.
#include "game/map/CIconDataMap.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "game/shell/CBXShell.h"

namespace {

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
static_assert(sizeof kAgents / sizeof kAgents[0] == 36);

}  // namespace

const AgentCharacterInfo* FindAgentCharacterInfo(int32_t activistKind)
{
    for (const AgentCharacterInfo& info : kAgents)
        if (info.activistKind == activistKind) return &info;
    return nullptr;
}

CIconDataMap::~CIconDataMap() { ReleaseTextures(); }

void CIconDataMap::ReleaseTextures()
{
    for (CTextureWrapper*& texture : m_textures) {
        if (texture) texture->Release();
        texture = nullptr;
    }
}

void CIconDataMap::ReleaseTexture(int32_t kind)
{
    if (!IsMapIconKind(kind) || !m_textures[static_cast<size_t>(kind)]) return;
    m_textures[static_cast<size_t>(kind)]->Release();
    m_textures[static_cast<size_t>(kind)] = nullptr;
}

CTextureWrapper* CIconDataMap::GetTexture(int32_t kind)
{
    if (!IsMapIconKind(kind)) return nullptr;
    CTextureWrapper*& cached = m_textures[static_cast<size_t>(kind)];
    if (cached) {
        cached->AddRef();
        return cached;
    }
    CResourceManager* resources = GetResourceManager();
    if (!resources) return nullptr;
    const std::string path = GetMapIconImagePath(kind, true);
    cached = resources->GetTexture(path.c_str(), true, true, true, -1);
    if (!cached) {
        DebugMessage("WARNING: GetTexture failed to load texture for ID %ld: '%s'", static_cast<long>(kind), path.c_str());
        return nullptr;
    }
    cached->AddRef();
    return cached;
}

int32_t CIconDataMap::RebuildIconImages()
{
    ReleaseTextures();
    DeleteIconModeImages();
    CBXShell* shell = GetBXShell();
    if (shell && shell->GetMapIconOnlyMode())
        for (int32_t kind = 0; kind < IT_COUNT; ++kind) Init(kind);
    return 0;
}

int32_t CIconDataMap::Init(int32_t kind)
{
    // The thumbnails are rendered by the candidate pictures' and game objects' image tasks; until
    // those serve the map, every kind keeps its shipped picture (the path rule falls back to it).
    (void)kind;
    return E_FAIL;
}

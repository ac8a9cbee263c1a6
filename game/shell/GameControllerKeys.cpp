// The keyboard commands of the main in-game screen: ending the week, the action windows, the
// state details, the chat entry, the map's colouring modes and the selection of the next own
// token from the asset list.
#include "game/campaign/CAsset.h"
#include "game/campaign/CampaignText.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/StateDetailsPopup.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/ShellWindowLink.h"
#include "platform/win32/WinUser.h"

namespace {

constexpr int32_t kKeySpace = 32;
constexpr int32_t kKeyStateDetails = 54;   // "6"
constexpr int32_t kKeyChat = 84;           // "T"
constexpr int32_t kKeyAds = 65;            // "A"
constexpr int32_t kKeyCandidate = 67;      // "C"
constexpr int32_t kKeyStructures = 72;     // "H"
constexpr int32_t kKeyAgents = 79;         // "O": activists and agents
constexpr int32_t kKeyPartyTokens = 258;
// Tells the main window which icon to select on the map (wParam: the icon identifier).
constexpr UINT kSelectIconMessage = 1527;

// Keys "1".."5": ad, speech, fund-raiser, headquarters, special interests.
int32_t ActionModeOfKey(int32_t key)
{
    switch (key) {
    case 49: return 2;
    case 50: return 3;
    case 51: return 4;
    case 52: return 7;
    case 53: return 12;
    default: return -1;
    }
}

// Keys 272..276: the map's colouring modes.
int32_t MapModeOfKey(int32_t key)
{
    switch (key) {
    case 272: return 4;
    case 273: return 1;
    case 274: return 3;
    case 275: return 2;
    case 276: return 7;
    default: return -1;
    }
}

bool IsTokenKey(int32_t key)
{
    return key == kKeyAds || key == kKeyCandidate || key == kKeyStructures || key == kKeyAgents ||
           key == kKeyPartyTokens;
}

bool IsOfParty(int32_t iconType, const classPlayer& player)
{
    return IsRepIconType(iconType) == (player.GetParty() == 1);
}

// The local side's own candidate token: the candidate token of the side's party that the
// candidate's figure owns (without a figure, as in icon-only mode, the party's alone).
bool IsOwnCandidateToken(const GameMessageIcon& icon, const classPlayer& player)
{
    if (!IsCandidateIconType(icon.iconType) || !IsOfParty(icon.iconType, player)) return false;
    const classCandidate* candidate = player.GetCandidate();
    return !candidate || candidate->GetMapObjectId() < 0 || icon.ownerId == candidate->GetMapObjectId();
}

// A row qualifies when it is the local side's or a candidate token, and its kind fits the key.
bool QualifiesForKey(int32_t key, const CAsset& row, const GameMessageIcon& icon, int32_t localSide,
                     const classPlayer& local, bool localMoveUnderWay)
{
    const int32_t type = icon.iconType;
    const bool candidateToken = IsCandidateIconType(type);
    if (!candidateToken && row.GetOwnerSide() != localSide) return false;
    switch (key) {
    case kKeyAds: return IsAdIconType(type);
    case kKeyStructures: return IsStructureIconType(type);
    case kKeyAgents: return IsAgentIconType(type) || IsActivistIconType(type);
    case kKeyPartyTokens:
        if (candidateToken) return !localMoveUnderWay && IsOwnCandidateToken(icon, local);
        return IsOfParty(type, local);
    case kKeyCandidate: return candidateToken && !localMoveUnderWay && IsOwnCandidateToken(icon, local);
    default: return false;
    }
}

// Walks the asset rows in a circle from the one after `lastRow`; the first that qualifies becomes
// `lastRow` and is selected: a click, the main window told the icon, the map shown its state.
bool SelectNextOwnToken(const classGame& game, const classWorld& world, int32_t key, int32_t& lastRow)
{
    const std::vector<CAsset>& rows = world.GetAssets();
    const int32_t localSide = static_cast<int32_t>(world.GetActivePlayer());
    const classPlayer* local = world.GetPlayer(localSide);
    CMapIconManager* manager = GetMapIconManager();
    if (rows.empty() || !local || !manager) return false;
    const size_t count = rows.size();
    const size_t start = lastRow >= 0 ? (static_cast<size_t>(lastRow) + 1) % count : 0;
    for (size_t step = 0; step < count; ++step) {
        const size_t index = (start + step) % count;
        GameMessageIcon icon;
        if (!FindMapIconRecord(*manager, rows[index].iconId, icon)) continue;
        if (!QualifiesForKey(key, rows[index], icon, localSide, *local, game.IsLocalMoveUnderWay())) continue;
        lastRow = static_cast<int32_t>(index);
        PlayRandomClickSound();
        PostMessageA(game.GetMainWindowHandle(), kSelectIconMessage, static_cast<WPARAM>(icon.iconId), 0);
        SelectStateOnMap(icon.stateIndex, true);
        return true;
    }
    return false;
}

}  // namespace

bool classGame::HandleGameKey(int32_t key)
{
    classWorld* world = GetWorld();
    if (!world) return false;
    const int32_t local = static_cast<int32_t>(world->GetActivePlayer());
    if (world->IsCampaignOver() && key != kKeyChat) return false;

    if (key == kKeySpace) return RequestEndWeek(local, nullptr);
    if (const int32_t mode = ActionModeOfKey(key); mode >= 0) {
        GetGameFlowServices().SetWorldActionMode(mode);
        return true;
    }
    if (const int32_t mode = MapModeOfKey(key); mode >= 0) {
        world->SetMapModeValue(static_cast<uint32_t>(mode));
        if (auto* show = GetShellWindowLink().showMainMapMode; show && IsMainScreenShown()) show(static_cast<uint32_t>(mode));
        return true;
    }
    if (key == kKeyStateDetails) {
        if (!HasMainScreen()) return false;
        auto* selected = GetShellWindowLink().mainSelectedState;
        const int32_t state = selected ? selected() : -1;
        if (state < 0 || state >= world->GetStateCount()) return false;
        QueueStateDetailsPopup(state, world->GetPlayer(local));
        return true;
    }
    if (IsTokenKey(key)) return SelectNextOwnToken(*this, *world, key, m_lastTokenRow);
    if (key == kKeyChat) {
        if (!m_campaignRunning || !m_multiplayer) return false;
        if (!HasMainScreen()) return false;
        // 'T' opens the main screen's chat box, or closes it when open.
        if (auto* toggle = GetShellWindowLink().toggleMainChatBox) toggle(-1);
        return true;
    }
    return false;
}

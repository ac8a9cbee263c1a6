// The interview invitation's week on the map.
#include "game/shell/CPlaceInterviewProcess.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/campaign/SaveGameStream.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/scene/MapIconData.h"
#include "game/shell/MapIconTarget.h"
#include "platform/win32/Windows.h"

namespace {

// Every live invitation, so that a state's can be found without a search of the whole map. Never
// destroyed: a loaded invitation may still be held when the program's statics go.
std::vector<CPlaceInterviewProcess*>& LiveInvitations()
{
    static auto* live = new std::vector<CPlaceInterviewProcess*>;
    return *live;
}

int32_t LocalSide(const classGame& game) { return game.IsMultiplayer() && !game.IsHost() ? 1 : 0; }

uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

CPlaceInterviewProcess::CPlaceInterviewProcess(int32_t state, int32_t forumSlot, int32_t side)
    : CSaveProcess(kProcessType), m_state(state), m_forumSlot(forumSlot), m_side(side)
{
    LiveInvitations().push_back(this);
}

CPlaceInterviewProcess::~CPlaceInterviewProcess()
{
    auto& live = LiveInvitations();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

int32_t CPlaceInterviewProcess::FindIconInState(int32_t state)
{
    CMapIconManager* manager = GetMapIconManager();
    if (!manager || state < 0) return -1;
    for (const CPlaceInterviewProcess* invitation : LiveInvitations()) {
        GameMessageIcon icon;
        if (invitation->m_iconId != -1 && !invitation->IsDead() && FindMapIconRecord(*manager, invitation->m_iconId, icon) &&
            icon.stateIndex == state && IsInterviewIconType(icon.iconType))
            return invitation->m_iconId;
    }
    return -1;
}

void CPlaceInterviewProcess::OnInitialize()
{
    CProcess::OnInitialize();
    // A loaded invitation keeps the week it ends in; its icon went with the map it stood on.
    if (m_loaded) {
        m_iconId = -1;
        return;
    }
    classWorld* world = GetWorld();
    m_endWeek = world ? static_cast<int32_t>(world->GetCurrentWeek()) + 1 : -1;
}

int32_t CPlaceInterviewProcess::IconSide() const
{
    if (m_side == 0 || m_side == 1) return m_side;
    classWorld* world = GetWorld();
    if (const classWorld::ForumSlot* slot = world ? world->GetForumSlot(m_forumSlot) : nullptr)
        if (slot->owner == 0 || slot->owner == 1) return slot->owner;
    const classGame* game = GetGame();
    return game ? LocalSide(*game) : 0;
}

void CPlaceInterviewProcess::PlaceIcon()
{
    classWorld* world = GetWorld();
    const classGame* game = GetGame();
    if (!world) return;
    PlaceInterviewIcon(*world, m_state, m_forumSlot, IconSide(), game ? game->GetGameState() : 0, &m_iconId);
}

void CPlaceInterviewProcess::NoteIconPlaced()
{
    m_noted = true;
    CMapIconManager* manager = GetMapIconManager();
    GameMessageIcon icon;
    if (manager && FindMapIconRecord(*manager, m_iconId, icon)) std::memcpy(m_position, icon.position, sizeof m_position);
    // The local player's own invitation where the local candidate stands is offered at once.
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    if (!game || !world || IconSide() != LocalSide(*game)) return;
    const int32_t local = LocalSide(*game);
    const classCandidate* candidate = world->GetPlayerCandidate(local);
    if (candidate && candidate->GetCurrentState() == m_state && game->GetMainWindowHandle())
        PostMessageA(game->GetMainWindowHandle(), kOfferMessage, static_cast<WPARAM>(local), static_cast<LPARAM>(m_forumSlot));
}

void CPlaceInterviewProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (IsDead()) return;
    classWorld* world = GetWorld();
    if (!world) return;
    if (static_cast<int64_t>(world->GetCurrentWeek()) >= m_endWeek) {
        // The deciding machine asks once for everyone; an icon already gone (the interview was
        // taken) leaves nothing to ask for.
        classGame* game = GetGame();
        CMapIconManager* manager = GetMapIconManager();
        GameMessageIcon icon;
        if (game && (!game->IsMultiplayer() || game->IsHost()) && m_iconId != -1 && manager &&
            FindMapIconRecord(*manager, m_iconId, icon))
            game->RequestDeleteIcon(m_iconId);
        Kill();
        return;
    }
    // Until the map can take it, the icon is tried again at each update of the week.
    if (m_iconId == -1) PlaceIcon();
    if (m_iconId != -1 && !m_noted) NoteIconPlaced();
}

bool CPlaceInterviewProcess::Save(SaveWriter& out)
{
    out.Text("PLACEINTERVIEWPROCESS");
    out.I32(m_state);
    out.I32(m_endWeek);
    out.I32(m_iconId);
    out.I32(m_highlight);
    out.I32(m_forumSlot);
    out.U32(m_raised ? 1 : 0);
    for (const float v : m_position) out.U32(FloatBits(v));
    return true;
}

bool CPlaceInterviewProcess::Load(SaveReader& in)
{
    m_state = in.I32();
    m_endWeek = in.I32();
    m_iconId = in.I32();
    m_highlight = in.I32();
    m_forumSlot = in.I32();
    m_raised = in.U32() != 0;
    for (float& v : m_position) v = BitsFloat(in.U32());
    m_loaded = true;
    return !in.Failed();
}

// The add-icon message of a new map icon.
#include "game/shell/CPlaceIconProcess.h"

#include <deque>

#include "engine/foundation/DebugLog.h"
#include "game/campaign/classGame.h"
#include "game/shell/MapIconTarget.h"

namespace {

// Identifiers sent lately: their add-icon message may still be on its way to the map (or the
// map's drawing thread), so the map cannot tell yet that they are taken. Main thread only.
constexpr size_t kRecentlySent = 256;
std::deque<int32_t>& SentIds()
{
    static auto* sent = new std::deque<int32_t>;
    return *sent;
}

constexpr uint32_t kTickStep = 0x10000u;

bool IsTaken(CMapIconManager* manager, int32_t iconId)
{
    for (const int32_t sent : SentIds())
        if (sent == iconId) return true;
    GameMessageIcon standing;
    return manager && FindMapIconRecord(*manager, iconId, standing);
}

}  // namespace

CPlaceIconProcess::CPlaceIconProcess(const MAP_ICON_DATA& icon) : CProcess(kProcessType), m_icon(icon) {}

int32_t CPlaceIconProcess::FreeIconId(int32_t iconId)
{
    CMapIconManager* manager = GetMapIconManager();
    uint32_t candidate = static_cast<uint32_t>(iconId);
    // The state and kind bits stay: only the tick part moves on, through all 65,536 values once.
    for (uint32_t step = 0; step < kTickStep; ++step, candidate += kTickStep)
        if (!IsTaken(manager, static_cast<int32_t>(candidate))) return static_cast<int32_t>(candidate);
    DebugMessage("CPlaceIconProcess - no free identifier for icon 0x%08x", static_cast<uint32_t>(iconId));
    return iconId;
}

void CPlaceIconProcess::ForgetSentIds() { SentIds().clear(); }

void CPlaceIconProcess::OnInitialize()
{
    CProcess::OnInitialize();
    Kill();
    classGame* game = GetGame();
    if (!game) return;
    // Only the deciding machine's message goes out (a guest's send does nothing), so only its
    // choice of identifier counts.
    if (!game->IsMultiplayer() || game->IsHost()) {
        m_icon.iconId = FreeIconId(m_icon.iconId);
        std::deque<int32_t>& sent = SentIds();
        sent.push_back(m_icon.iconId);
        if (sent.size() > kRecentlySent) sent.pop_front();
    }
    game->SendAddIcon(m_icon);
}

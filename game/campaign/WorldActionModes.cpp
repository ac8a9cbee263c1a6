// The campaign world's action modes: which popup opens when the player moves between the map, the
// action dialogs and the panels (the presenter closes the action windows of the other modes).
#include <memory>
#include <utility>

#include "engine/ui/CMessageData.h"
#include "game/campaign/CBXMessageData.h"
#include "game/campaign/CHeadquartersMessageData.h"
#include "game/campaign/CPoliticalCapitalMessageData.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/scene/MapIconData.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"

namespace {

constexpr int32_t kInterviewMode = 1;
constexpr int32_t kTitleMode = 14;
constexpr int32_t kMainScreenPopup = 19;
constexpr int32_t kBuildHeadquartersPopup = 29;
constexpr int32_t kHeadquartersPopup = 30;
// The candidate set-up's running-mate roles: the own block's, and the second block's (a guest
// plays the second side).
constexpr int32_t kOwnRunningMateSetup = 2;
constexpr int32_t kSecondRunningMateSetup = 3;

// The payload is held with one reference and released with the record: the presenter takes its
// own when it keeps it.
struct ModePopup {
    ModePopup() = default;
    ModePopup(ModePopup&& other) noexcept : kind(other.kind), payload(std::exchange(other.payload, nullptr)) {}
    ModePopup(const ModePopup&) = delete;
    ModePopup& operator=(const ModePopup&) = delete;
    ModePopup& operator=(ModePopup&&) = delete;
    ~ModePopup()
    {
        if (payload) payload->Release();
    }
    void Hold(CMessageData* data)
    {
        if (data) data->AddRef();
        if (payload) payload->Release();
        payload = data;
    }
    int32_t kind = -1;   // -1: the mode has no popup of its own
    CMessageData* payload = nullptr;
};

CBXMessageData* PlayerMessage(int32_t player, int32_t state = -1)
{
    auto* data = new CBXMessageData();
    data->SetObject(player);
    data->SetId(state);
    return data;
}

int32_t ActiveCandidateState(const classWorld& world)
{
    const classCandidate* candidate = world.GetActiveCandidate();
    return candidate ? candidate->GetCurrentState() : -1;
}

// The state of the map's selected icon when it is a structure of the side, else -1.
int32_t SelectedOwnStructureState(int32_t side)
{
    const int32_t selected = FindSelectedMapIcon();
    CMapIconManager* icons = GetMapIconManager();
    GameMessageIcon icon;
    if (selected == -1 || !icons || !FindMapIconRecord(*icons, selected, icon)) return -1;
    if (!IsStructureIconType(icon.iconType) || classGame::GetIconOwnerSide(icon) != side) return -1;
    return icon.stateIndex;
}

ModePopup HeadquartersPopup(const classWorld& world)
{
    const int32_t side = static_cast<int32_t>(world.GetActivePlayer());
    const classState* here = world.GetClassState(ActiveCandidateState(world));
    const bool hasStructure = here && here->GetStructureType(side) != 0;
    auto* data = new CHeadquartersMessageData();
    data->playerIndex = side;
    data->stateIndex = SelectedOwnStructureState(side);
    ModePopup popup;
    popup.kind = hasStructure ? kHeadquartersPopup : kBuildHeadquartersPopup;
    popup.Hold(data);
    return popup;
}

ModePopup PopupOfMode(const classWorld& world, int32_t mode)
{
    const int32_t side = static_cast<int32_t>(world.GetActivePlayer());
    ModePopup popup;
    switch (mode) {
    case 2: case 3: case 4:
        popup.kind = 23 + mode;   // ad 25, speech 26, fund-raiser 27
        popup.Hold(PlayerMessage(side));
        break;
    case 5:
        popup.kind = 28;
        popup.Hold(PlayerMessage(side, ActiveCandidateState(world)));
        break;
    case 7:
        return HeadquartersPopup(world);
    case 10: case 11:
        popup.kind = 31;
        popup.Hold(new CPoliticalCapitalMessageData(
            mode == 10 ? CPoliticalCapitalMessageData::kEndorseView : CPoliticalCapitalMessageData::kHireView));
        break;
    case 12: popup.kind = 32; break;
    case 13: popup.kind = 33; break;
    case 14: popup.kind = 0; break;
    case 15: popup.kind = 35; break;
    case 16:
        popup.kind = 36;
        popup.Hold(PlayerMessage(side));
        break;
    case 17: {
        const classGame* game = GetGame();
        const bool guest = game && game->IsMultiplayer() && !game->IsHost();
        popup.kind = 11;
        popup.Hold(new CCandidateSetupMessageData(guest ? kSecondRunningMateSetup : kOwnRunningMateSetup, nullptr));
        break;
    }
    case 18:
        popup.kind = 37;
        popup.Hold(new CElectionResultsMessageData(1));
        break;
    case 19: popup.kind = 34; break;
    default: break;   // 1 and every mode without a window of its own
    }
    return popup;
}

}  // namespace

// Main thread only, and without the world's lock: the computer opponent's thread never reads
// the action mode, and callers that hold the write lock (a new campaign's set-up) may switch it.
void classWorld::SetActionMode(int32_t mode)
{
    m_actionMode = mode;
    ICampaignPresenter* presenter = GetCampaignPresenter();
    if (presenter) presenter->CloseActionWindows(mode);

    ModePopup popup = PopupOfMode(*this, mode);
    if (!presenter) return;   // nothing to show yet; the payload is released with `popup`
    if (popup.kind < 0) {
        presenter->CloseRootPopup();
        if (mode != kInterviewMode) presenter->QueuePopup(kMainScreenPopup, nullptr);
        return;
    }
    if (mode == kTitleMode) presenter->ResetPendingPopups();
    presenter->QueuePopupAfterCurrent(popup.kind, popup.payload);
}

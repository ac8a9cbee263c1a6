// The world's activists (hired and working lists) and the confirmed activist records: set-up,
// assignment, enabling, moving, dropping and deletion.
#include <algorithm>

#include "game/campaign/CampaignActionObjects.h"
#include "game/campaign/CampaignActions.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classGame.h"
#include "game/campaign/PoliticalActivistKinds.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"

namespace {

// A hired activist's own icon, or the question-mark marker of one that has no owner yet.
bool IsActivistOrMarkerIconType(int32_t type) { return IsActivistIconType(type) || IsQuestionMarkIconType(type); }

}  // namespace

// Creates the activist and files it in the hired list without setting an owner; ApplyActivistSetup
// or ApplyActivistAssign does that. The object lives until DeleteActivist frees it, and the
// working list holds only a second pointer to it. Returns null and adds nothing when there is no
// state map, the state is out of range or no activist can be made for the kind.
CPoliticalActivist* classWorld::HireActivist(int32_t state, int32_t kind, int32_t identifier)
{
    if (!m_stateMap || state < 0 || state >= GetStateCount()) return nullptr;
    CPoliticalActivist* activist = CreatePoliticalActivist(static_cast<uint32_t>(kind));
    if (!activist) return nullptr;
    activist->SetState(static_cast<uint32_t>(state));
    activist->SetId(identifier);
    // The kook's amount is game state: drawn here, where the confirmed record is applied on every
    // machine in the same order.
    if (auto* kook = dynamic_cast<CKook*>(activist)) kook->DrawKookAmount();
    Actions().hired.push_back(activist);
    return activist;
}

// Searches the hired list, so it also finds activists that are not working. The first match wins,
// so identifiers must be unique, and the pointer is good only until DeleteActivist.
CPoliticalActivist* classWorld::FindActivist(int32_t identifier) const
{
    for (CPoliticalActivist* a : Actions().hired)
        if (a->GetId() == identifier) return a;
    return nullptr;
}

void classWorld::DeleteActivist(int32_t identifier)
{
    CPoliticalActivist* activist = FindActivist(identifier);
    if (!activist) return;
    // Switched off first, while the object still exists and is still listed.
    activist->Enable(false);
    CampaignActionObjects& a = Actions();
    // Both lists may hold this pointer, and both must lose it before the delete or they would hand
    // out a dangling one. The remove and erase pair takes out every copy, not just the first.
    a.hired.erase(std::remove(a.hired.begin(), a.hired.end(), activist), a.hired.end());
    a.working.erase(std::remove(a.working.begin(), a.working.end(), activist), a.working.end());
    // From here on only the identifier may be used; it is enough to find the icon.
    delete activist;
    // Every machine asks; the deciding machine's confirmation deletes the icon once, and a
    // request for an icon that is already gone changes nothing.
    const int32_t icon = FindOwnedMapIcon(identifier, &IsActivistOrMarkerIconType);
    if (icon != -1) {
        if (classGame* game = GetGame()) game->RequestDeleteIcon(icon);
    }
}

// The working list holds activists still waiting to be dropped on a state; PlaceActivist puts them
// there. The activist must already be hired.
void classWorld::AddWorkingActivist(int32_t identifier)
{
    CPoliticalActivist* activist = FindActivist(identifier);
    if (!activist) return;
    Actions().working.push_back(activist);
    if (ICampaignPresenter* presenter = GetCampaignPresenter()) presenter->RebuildActivistCards();
}

// An activist that is hired but not in the working list is fine: nothing is erased and the cards
// are still rebuilt. DropActivist relies on this.
void classWorld::RemoveWorkingActivist(int32_t identifier)
{
    CPoliticalActivist* activist = FindActivist(identifier);
    if (!activist) return;
    auto& working = Actions().working;
    working.erase(std::remove(working.begin(), working.end(), activist), working.end());
    if (ICampaignPresenter* presenter = GetCampaignPresenter()) presenter->RebuildActivistCards();
}

// Replaces the contents of the list; owner -1 gives the activists nobody has claimed. The pointers
// still belong to the world.
int32_t classWorld::ListActivistsOfOwner(int32_t owner, std::vector<CPoliticalActivist*>& out) const
{
    out.clear();
    for (CPoliticalActivist* a : Actions().hired)
        if (a->GetOwner() == owner) out.push_back(a);
    return static_cast<int32_t>(out.size());
}

// A reference to the live list, not a copy: hiring or deleting while looping over it breaks the
// iteration.
const std::vector<CPoliticalActivist*>& classWorld::GetHiredActivists() const { return Actions().hired; }
const std::vector<CPoliticalActivist*>& classWorld::GetWorkingActivists() const { return Actions().working; }

// ---- Confirmed records -----------------------------------------------------------------------------

bool ApplyActivistSetup(classWorld& world, const ActivistPayload& record)
{
    CPoliticalActivist* activist = world.HireActivist(record.state, record.type, record.activistId);
    if (!activist) return false;
    // Without the hired mark the activist just enters the world: no side is charged, and this
    // counts as success.
    if (!record.hired) return true;
    classPlayer* player = (record.side == 0 || record.side == 1) ? world.GetPlayer(record.side) : nullptr;
    // Payment follows only an accepted owner. A bad side or a refusal still returns true, because
    // the activist has been created.
    if (!player || !activist->SetOwner(static_cast<uint32_t>(record.side))) return true;
    const int32_t index = TypeToActivistIndex(record.type);
    // The cost is negated, so a cost of 2 lowers the side's political capital by 2.
    player->AdjustPoliticalCapital(-player->GetActivistCost(index));
    player->CountHire(index);
    return true;
}

// Claims an unowned activist for side 0 or 1. Once an owner is set, a later record for the same
// activist is refused. Unlike the set-up, this charges no political capital.
bool ApplyActivistAssign(classWorld& world, const ActivistPayload& record)
{
    CPoliticalActivist* activist = world.FindActivist(record.activistId);
    if (!activist || activist->GetOwner() != -1) return false;
    if (record.side != 0 && record.side != 1) return false;
    return activist->SetOwner(static_cast<uint32_t>(record.side));
}

// Puts an owned activist to work by one of two routes. One that needs a drop and has not had it
// waits in the working list until DropActivist or a move; any other is enabled where it stands, -1
// keeping its state.
bool PlaceActivist(classWorld& world, int32_t identifier)
{
    CPoliticalActivist* activist = world.FindActivist(identifier);
    if (!activist || activist->GetOwner() == -1) return false;
    if (activist->NeedsDrop() && !activist->IsDropped()) {
        world.AddWorkingActivist(identifier);
        return true;
    }
    return EnableActivist(world, -1, identifier, true);
}

// Looks the activist up first because DeleteActivist reports nothing; false tells the caller that
// there was none to delete.
bool ApplyActivistDelete(classWorld& world, const ActivistPayload& record)
{
    if (!world.FindActivist(record.activistId)) return false;
    world.DeleteActivist(record.activistId);
    return true;
}

bool EnableActivist(classWorld& world, int32_t state, int32_t identifier, bool enable)
{
    CPoliticalActivist* activist = world.FindActivist(identifier);
    if (!activist) return false;
    // The state is set before enabling, so that the activist starts work in the new state and not
    // the old one.
    if (state != -1) activist->SetState(static_cast<uint32_t>(state));
    return activist->Enable(enable);
}

// First half of a move, completed by FinishActivistMove. The activist is disabled while it still
// has its old state; the new one is set only on arrival.
bool BeginActivistMove(classWorld& world, int32_t identifier)
{
    CPoliticalActivist* activist = world.FindActivist(identifier);
    if (!activist || !activist->CanMove()) return false;
    activist->Enable(false);
    // An undropped activist may still be waiting in the working list; it leaves it here, since its
    // arrival will count as the drop.
    if (activist->NeedsDrop() && !activist->IsDropped()) world.RemoveWorkingActivist(identifier);
    activist->SetTravelling(true);
    return true;
}

bool FinishActivistMove(classWorld& world, int32_t identifier, int32_t targetState)
{
    CPoliticalActivist* activist = world.FindActivist(identifier);
    if (!activist) return false;
    activist->SetTravelling(false);
    // Arriving replaces the drop, so PlaceActivist will not send this activist back to the working
    // list.
    if (activist->NeedsDrop() && !activist->IsDropped()) activist->SetDropped(true);
    return EnableActivist(world, targetState, identifier, true);
}

// Ends the wait that PlaceActivist began. The result is that of enabling: if it is false, the
// activist has still left the working list and stays marked as dropped.
bool DropActivist(classWorld& world, int32_t identifier, int32_t state)
{
    CPoliticalActivist* activist = world.FindActivist(identifier);
    if (!activist) return false;
    world.RemoveWorkingActivist(identifier);
    activist->SetDropped(true);
    return EnableActivist(world, state, identifier, true);
}

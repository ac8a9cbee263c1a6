// The computer opponent's view of the interview invitations on the map.
#include "game/shell/AIMapAnswers.h"

#include <mutex>

#include "game/campaign/AIOpponent.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/scene/MapIconData.h"
#include "game/shell/MapIconTarget.h"

bool FindInterviewForAI(int32_t state, int32_t& slotOwner)
{
    slotOwner = -1;
    CMapIconManager* manager = GetMapIconManager();
    classWorld* world = GetWorld();
    if (!manager || !world || state < 0) return false;
    // Only the map's own search by state will do: forum slot numbers also own other kinds' icons.
    const MapIconOperations* ops = GetMapIconOperations();
    const int32_t id = ops && ops->findInterviewInState ? ops->findInterviewInState(*manager, state) : -1;
    GameMessageIcon icon;
    if (id == -1 || !FindMapIconRecord(*manager, id, icon) || !IsInterviewIconType(icon.iconType) ||
        icon.stateIndex != state)
        return false;
    // The icon's owner is its forum slot.
    if (const classWorld::ForumSlot* slot = world->GetForumSlot(icon.ownerId))
        if (slot->owner == 0 || slot->owner == 1) {
            slotOwner = slot->owner;
            return true;
        }
    // Nobody attended yet: the invitation is the side's whose party the icon's kind shows.
    const bool secondParty = icon.iconType == 35;
    for (int32_t side = 0; side < 2; ++side) {
        const classPlayer* player = world->GetPlayer(side);
        if (player && (player->GetParty() == 1) == secondParty) {
            slotOwner = side;
            break;
        }
    }
    return true;
}

int32_t QuestionMarkStatusForAI(int32_t state, int32_t side)
{
    CMapIconManager* manager = GetMapIconManager();
    classWorld* world = GetWorld();
    const MapIconOperations* ops = GetMapIconOperations();
    if (!manager || !world || state < 0 || !ops || !ops->findMarkerInState) return -1;
    const int32_t id = ops->findMarkerInState(*manager, state);
    GameMessageIcon icon;
    if (id == -1 || !FindMapIconRecord(*manager, id, icon) || !IsQuestionMarkIconType(icon.iconType) ||
        icon.stateIndex != state)
        return -1;
    // Only headquarters level 3, a consulting office or a level-3 outreach center see through it,
    // as the marker's colour does for the player at this screen.
    const classState* voters = world->GetClassState(state);
    const int32_t structure = voters && (side == 0 || side == 1) ? voters->GetStructureType(side) : 0;
    if (!RevealsActivists(structure)) return 2;
    return ActivistDisposition(icon.ownerId >> 16);   // the marker's owner is the activist's value
}

void InstallAIMapAnswers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        GetAIMapView().interviewIcon = &FindInterviewForAI;
        GetAIMapView().questionMarkStatus = &QuestionMarkStatusForAI;
    });
}

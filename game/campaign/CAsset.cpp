// The asset row's owner and texts, read from its map icon and the campaign object behind it.
#include "game/campaign/CAsset.h"

#include <algorithm>
#include <limits>

#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/CampaignText.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CState.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/TextTags.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"

namespace {

constexpr const char* kTable = "Asset";

// Copies the icon's record into out. Callers use out only on true; without a manager the search is
// skipped and the answer is false.
bool FindIcon(int32_t iconId, GameMessageIcon& out)
{
    CMapIconManager* manager = GetMapIconManager();
    return manager && FindMapIconRecord(*manager, iconId, out);
}

// Ad and activist icons carry their object's identifier as their owner.
const classAd* AdOfIcon(const GameMessageIcon& icon)
{
    // The type is tested before the lookup because ownerId names an ad only on ad icons. Null
    // therefore means no world, another kind of icon, or an ad that is gone.
    classWorld* world = GetWorld();
    return world && IsAdIconType(icon.iconType) ? world->FindAd(icon.ownerId) : nullptr;
}

const CPoliticalActivist* ActivistOfIcon(const GameMessageIcon& icon)
{
    classWorld* world = GetWorld();
    return world && IsActivistIconType(icon.iconType) ? world->FindActivist(icon.ownerId) : nullptr;
}

// Types 16 to 21 and 22 to 27 have their own keys; any other type falls through to the
// headquarters, so callers check for a structure icon first.
const char* StructureKey(int32_t type)
{
    if (type >= 16 && type <= 21) return "ConsultingOffice";
    if (type >= 22 && type <= 27) return "OutreachCenter";
    return "CampaignHQ";
}

// Thousands as the screens show money; amounts beyond the 32-bit range are held at its ends.
std::string MoneyText(int32_t thousands)
{
    // Widened to 64 bits before multiplying, as 32 bits would overflow above 2,147,483 thousands.
    // For example, 3,000,000 gives 3,000,000,000, which is held at 2,147,483,647.
    const int64_t amount = std::clamp<int64_t>(int64_t{thousands} * 1000, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max());
    return FormatLargeNumber(static_cast<int32_t>(amount), false);
}

std::string MoneyEffect(const char* key, int32_t thousands)
{
    return FormatCampaignText(CampaignTableText(kTable, key), {MoneyText(thousands)}, false);
}

}  // namespace

int32_t CAsset::GetOwnerSide() const
{
    GameMessageIcon icon;
    if (!FindIcon(iconId, icon)) return -1;
    const int32_t type = icon.iconType;
    if (IsQuestionMarkIconType(type) || IsCandidateIconType(type) || IsInterviewIconType(type)) return -1;
    classWorld* world = GetWorld();
    classPlayer* first = world ? world->GetPlayer(0) : nullptr;
    if (!first) return -1;
    // Compares two truths: a Rep icon with side 0 as party 1, or a non-Rep icon with side 0 as any
    // other party, gives 0. A Rep icon while side 0 is party 0 gives 1.
    return IsRepIconType(type) == (first->GetParty() == 1) ? 0 : 1;
}

// Finds the word for the kind first, then puts the state's name before it. An activist or ad whose
// object is gone ends the search early with an empty text.
std::string CAsset::GetTitle() const
{
    GameMessageIcon icon;
    if (!FindIcon(iconId, icon)) return {};
    const int32_t type = icon.iconType;
    std::string kind;
    if (IsActivistIconType(type)) {
        const CPoliticalActivist* activist = ActivistOfIcon(icon);
        if (!activist) return {};
        kind = activist->GetTitle();
    } else if (IsAdIconType(type)) {
        if (!AdOfIcon(icon)) return {};
        kind = CampaignTableText(kTable, "Advertisement");
    } else if (IsStructureIconType(type)) {
        // Running mates are tested before agents below, so they get their own word even if the
        // agent test would accept them too.
        kind = CampaignTableText(kTable, StructureKey(type));
    } else if (IsRunningMateIconType(type)) {
        kind = CampaignTableText(kTable, "RunningMate");
    } else if (IsAgentIconType(type)) {
        kind = CampaignTableText(kTable, "PoliticalOperative");
    } else {
        return {};
    }
    classWorld* world = GetWorld();
    const CState* state = world ? world->GetState(icon.stateIndex) : nullptr;
    const char* stateName = state ? state->GetName() : nullptr;
    // An activist's title can stand without a state; the other kinds give nothing rather than a
    // bare kind.
    if (!stateName) return IsActivistIconType(type) ? kind : std::string();
    return std::string(stateName) + ", " + kind;
}

// Looks the icon up afresh on each call, so the amounts are those of the moment and no text is
// kept in the row.
std::string CAsset::GetEffectText() const
{
    GameMessageIcon icon;
    if (!FindIcon(iconId, icon)) return {};
    const int32_t type = icon.iconType;
    if (IsActivistIconType(type)) {
        const CPoliticalActivist* activist = ActivistOfIcon(icon);
        return activist ? activist->GetShortText() : std::string();
    }
    if (IsAdIconType(type)) {
        const classAd* ad = AdOfIcon(icon);
        return ad ? MoneyEffect("NegMoneyEffect", ad->GetUpkeep()) : std::string();
    }
    if (IsStructureIconType(type)) {
        // Looks the icon up a second time by its id. The side must be known before the upkeep is
        // asked for, so -1 ends in an empty text below.
        const int32_t side = GetOwnerSide();
        classWorld* world = GetWorld();
        const classState* state = world ? world->GetClassState(icon.stateIndex) : nullptr;
        if (!state || side < 0) return {};
        return MoneyEffect("PosMoneyEffect", state->GetStructureUpkeep(side, -1));
    }
    if (IsRunningMateIconType(type)) return GetTaggedString(kTable, "RunningMateEffect");
    if (IsAgentIconType(type)) return CampaignTableText(kTable, "OperativeEffect");
    return {};
}

// The effects of the 23 activist kinds, their further saved fields and their text numbers.
#include "game/campaign/PoliticalActivistKinds.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <vector>

#include "game/campaign/ActionTexts.h"
#include "game/campaign/SaveGameStream.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/TextTags.h"
#include "platform/win32/Random.h"
#include "game/campaign/SaturatingMath.h"

namespace {

// Any other value means that no player owns the activist. Most Enable methods then change nothing
// and still report success.
bool HasOwner(int32_t owner) { return owner == 0 || owner == 1; }

// The main screen shows the change at once.
void RefreshWorld()
{
    if (classWorld* w = GetWorld()) w->Refresh();
}

// The short form of a money amount in dollars: "$950", "$12K", "$1.2M".
// The amount as the screens show money (the table text adds the "$").
std::string ShortMoney(long long dollars)
{
    // The amount is limited before it is narrowed to 32 bits; 3,000,000,000 becomes 2,147,483,647
    // instead of wrapping to a negative number.
    const long long capped = std::clamp<long long>(dollars, INT32_MIN, INT32_MAX);
    std::string text = FormatLargeNumber(static_cast<int32_t>(capped), true);
    return ReplaceTextTags(text);
}

}  // namespace

// ---- Scandal-monger --------------------------------------------------------------------------------

bool CScandalMonger::Enable(bool enable)
{
    if (!HasOwner(m_owner)) return true;
    classPlayer* opponent = OpponentPlayer();
    if (!opponent) return true;
    // The state and the amount taken are remembered, because the activist may move and the
    // opponent's credibility may change before the effect ends. A value of 8 loses 2, and
    // disabling gives back exactly those 2 in the same state.
    if (enable) {
        m_appliedState = m_state;
        m_amount = 0.25f * opponent->GetModifier("_CREDIBILITY", m_appliedState);
        opponent->AddModifier("_CREDIBILITY", m_appliedState, -m_amount);
    } else {
        opponent->AddModifier("_CREDIBILITY", m_appliedState, m_amount);
    }
    return true;
}

std::string CScandalMonger::GetTitle() const { return ApplyActionTextTags(DescText("Title", false)); }

bool CScandalMonger::Save(std::ostream& out) const
{
    CPoliticalActivist::Save(out);
    // An effect active at saving time must still be undone after loading, so its state and amount
    // go into the file behind the base fields. Load has to read them in this order.
    SaveWriteUInt32(out, static_cast<uint32_t>(m_appliedState));
    SaveWriteFloat(out, m_amount);
    return out.good();
}

bool CScandalMonger::Load(std::istream& in)
{
    CPoliticalActivist::Load(in);
    // The cast back restores negative values too, so a state of -1 survives the trip through the
    // unsigned field.
    m_appliedState = static_cast<int32_t>(SaveReadUInt32(in));
    m_amount = ReadSaveFloat(in);
    return in.good();
}

// ---- Awareness bonus: Hollywood friend, consultant, intimidator ------------------------------------

bool CAwarenessBonusActivist::Enable(bool enable)
{
    if (!HasOwner(m_owner)) return true;
    classPlayer* target = m_forOpponent ? OpponentPlayer() : OwnerPlayer();
    // Disabling uses this stored state, so the bonus is withdrawn where it was given even if the
    // activist has since moved.
    if (enable) m_appliedState = m_state;
    if (!target) return true;
    target->AddModifier("__AWARENESSBONUS", m_appliedState, enable ? m_bonus : -m_bonus);
    return true;
}

bool CAwarenessBonusActivist::Save(std::ostream& out) const
{
    CPoliticalActivist::Save(out);
    SaveWriteUInt32(out, static_cast<uint32_t>(m_appliedState));
    return out.good();
}

bool CAwarenessBonusActivist::Load(std::istream& in)
{
    CPoliticalActivist::Load(in);
    m_appliedState = static_cast<int32_t>(SaveReadUInt32(in));
    return in.good();
}

// ---- Rich donor, time waster, the national-trait kinds ---------------------------------------------

bool CRichDonor::Enable(bool enable)
{
    // This kind acts once: enabling pays out and asks for the activist's own removal. Disabling
    // does nothing, so the removal does not take the money back.
    if (!HasOwner(m_owner) || !enable) return true;
    // Funds are counted in thousands of dollars, as CLawSuit::GetShortText shows, so this is one
    // million.
    if (classPlayer* owner = OwnerPlayer()) owner->AdjustFunds(1000);
    RequestOwnRemoval();
    RefreshWorld();
    return true;
}

bool CTimeWaster::Enable(bool enable)
{
    // Works once, like the rich donor; the early return on disabling means the lost stamina is not
    // given back.
    if (!HasOwner(m_owner) || !enable) return true;
    if (classPlayer* owner = OwnerPlayer()) owner->ChargeStamina(-owner->GetStamina());
    RequestOwnRemoval();
    RefreshWorld();
    return true;
}

bool CNationalTraitActivist::Enable(bool enable)
{
    if (!HasOwner(m_owner) || !enable) return true;
    // The state passed is -1 and not m_state, so the gain does not depend on where the activist
    // stands. It stays after the removal, since disabling returns early.
    if (classPlayer* owner = OwnerPlayer()) owner->AddModifier(m_trait, -1, 10.0f);
    RequestOwnRemoval();
    RefreshWorld();
    return true;
}

// ---- Storyteller -----------------------------------------------------------------------------------

bool CStoryTeller::Enable(bool enable)
{
    if (!HasOwner(m_owner)) return true;
    classPlayer* owner = OwnerPlayer();
    if (!owner) return true;
    if (enable) {
        m_amount = 2.0f * owner->GetModifier("_CHARISMA", m_appliedState);
        m_appliedState = m_state;
        owner->AddModifier("_CHARISMA", m_appliedState, m_amount);
    } else {
        // The stored amount is withdrawn and not computed anew, because the bonus itself has
        // changed the charisma that GetModifier would now return.
        owner->AddModifier("_CHARISMA", m_appliedState, -m_amount);
    }
    return true;
}

bool CStoryTeller::Save(std::ostream& out) const
{
    CPoliticalActivist::Save(out);
    SaveWriteUInt32(out, static_cast<uint32_t>(m_appliedState));
    SaveWriteFloat(out, m_amount);
    for (float v : m_values) SaveWriteFloat(out, v);
    return out.good();
}

bool CStoryTeller::Load(std::istream& in)
{
    CPoliticalActivist::Load(in);
    // The base fields come first, then the state, the amount and the further values, as in Save;
    // any change of order would shift all that follows in the file.
    m_appliedState = static_cast<int32_t>(SaveReadUInt32(in));
    m_amount = ReadSaveFloat(in);
    for (float& v : m_values) v = ReadSaveFloat(in);
    return in.good();
}

// ---- Scale modifiers: heckler, money man, cheerleader, movie director, web master -------------------

bool CScaleModifierActivist::Enable(bool enable)
{
    if (!HasOwner(m_owner)) return true;
    classPlayer* target = m_forOpponent ? OpponentPlayer() : OwnerPlayer();
    if (!target) return true;
    if (enable) target->AddModifier(m_modifier, m_state, m_amount);
    else if (!m_onlyWhenDropped || m_dropped) target->AddModifier(m_modifier, m_state, -m_amount);
    return true;
}

// ---- Rating adjusters ------------------------------------------------------------------------------

bool CKook::Enable(bool enable)
{
    if (!HasOwner(m_owner)) return true;
    if (enable) {
        // The rated player and the adjustment must be set before AdjustRating runs. Disabling
        // leaves them alone, so the call then works with the values from enabling.
        m_ratedPlayer = m_owner;
        SetAdjustment(m_kookAmount, false);
    }
    return AdjustRating(enable);
}

// Draws a whole percent from -25 to 25 as a fraction: a remainder of 32 gives 7, stored as 0.07.
void CKook::DrawKookAmount() { m_kookAmount = static_cast<float>(rand() % 51 - 25) * 0.01f; }

bool CKook::GetShortTextNumber(int32_t& value) const
{
    // A whole percent: the float's last bits must not turn 7 into 6.
    const double percent = static_cast<double>(m_kookAmount) * 100.0;
    // The nudge away from zero comes before the truncation. For 1 percent the stored float gives
    // about 0.99999998, which alone would be cut to 0; with 0.001 added it shows as 1.
    value = SaturatingCast<int32_t>(std::trunc(percent + (percent >= 0.0 ? 1e-3 : -1e-3)));
    return true;
}

bool CKook::Save(std::ostream& out) const
{
    CRatingsAdjustor::Save(out);
    SaveWriteFloat(out, m_kookAmount);
    return out.good();
}

bool CKook::Load(std::istream& in)
{
    CRatingsAdjustor::Load(in);
    m_kookAmount = ReadSaveFloat(in);
    return in.good();
}

bool CFixedRatingActivist::Enable(bool enable)
{
    if (!HasOwner(m_owner)) return true;
    // Set for disabling too, so that the withdrawal uses the same player and amount as the
    // enabling. HasOwner has made sure the owner is 0 or 1, so 1 - m_owner is the other side.
    m_ratedPlayer = m_forOpponent ? 1 - m_owner : m_owner;
    SetAdjustment(m_fixedAmount, false);
    // A kind with this flag keeps its rating effect when it is disabled without having been
    // dropped.
    if (!enable && m_disableOnlyWhenDropped && !m_dropped) return true;
    AdjustRating(enable);
    if (m_kind == kMediaDarling || m_kind == kDefiner) RefreshWorld();
    return true;
}

bool CFixedRatingActivist::GetShortTextNumber(int32_t& value) const
{
    value = m_shown;
    return true;
}

std::string CDefiner::GetDescription() const
{
    // Without an owner or a candidate the name stays empty, and the description is still built
    // with it.
    std::string name;
    if (classPlayer* owner = OwnerPlayer())
        if (classCandidate* c = owner->GetCandidate()) name = c->GetFullName();
    return FormatActionText(DescText("Desc", false), {name, name, -5}, 499);
}

// ---- Lawsuit ---------------------------------------------------------------------------------------

bool CLawSuit::SetOwner(uint32_t player)
{
    // The parameter is unsigned, so a "no owner" value of -1 arrives as a very large number and
    // skips the draw.
    if (player <= 1) {
        classWorld* w = GetWorld();
        if (classPlayer* p = w ? w->GetPlayer(static_cast<int32_t>(player)) : nullptr) {
            const int32_t funds = p->GetFunds();
            // The first draw decides between a random amount and the whole funds. With funds of
            // 400, a first draw below 400 leads to a second one from 0 to 999, which may exceed
            // the funds; otherwise the amount is 400. Enable limits the loss later.
            m_lawsuitAmount = (rand() % 1000 < funds) ? rand() % 1000 : funds;
        }
    }
    return CPoliticalActivist::SetOwner(player);
}

bool CLawSuit::Enable(bool enable)
{
    if (!HasOwner(m_owner) || !enable) return true;
    if (classPlayer* owner = OwnerPlayer()) {
        // The funds may have changed since the amount was drawn. An amount of 700 against funds of
        // 300 costs 300, and negative funds cost nothing, as a negative loss would pay the owner.
        const int32_t loss = std::max(0, std::min(m_lawsuitAmount, owner->GetFunds()));
        owner->AdjustFunds(-loss);
    }
    RequestOwnRemoval();
    RefreshWorld();
    return true;
}

std::string CLawSuit::GetShortText() const
{
    const std::string text = DescText("Short", true);
    // The amount is in thousands and is widened before the multiplication, so the product cannot
    // overflow 32 bits; 250 becomes 250,000 dollars.
    return FormatActionText(text, {ShortMoney(static_cast<long long>(m_lawsuitAmount) * 1000)}, 99);
}

bool CLawSuit::Save(std::ostream& out) const
{
    CPoliticalActivist::Save(out);
    SaveWriteUInt32(out, static_cast<uint32_t>(m_lawsuitAmount));
    return out.good();
}

bool CLawSuit::Load(std::istream& in)
{
    CPoliticalActivist::Load(in);
    m_lawsuitAmount = static_cast<int32_t>(SaveReadUInt32(in));
    return in.good();
}

// ---- Fixer -----------------------------------------------------------------------------------------
// Without the map's icons (and their distances) the activists standing in the fixer's state are
// taken in the world's list order; the first one found is the nearest.

bool CFixer::Enable(bool enable)
{
    // The fixer leaves no lasting modifier, so disabling has nothing to undo.
    if (!enable) return true;
    classWorld* w = GetWorld();
    if (!HasOwner(m_owner) || !OwnerPlayer() || !w) {
        // Clearing the flag and returning false reports that the drop did not take effect; no
        // removal is requested, so the fixer is not used up.
        m_dropped = false;
        return false;
    }
    auto firstInState = [&](bool opposing) -> CPoliticalActivist* {
        for (CPoliticalActivist* a : w->GetHiredActivists()) {
            // The fixer stands in this state itself and must not pick itself; activists without an
            // owner are passed over as well.
            if (a == this || a->GetState() != m_state || !HasOwner(a->GetOwner())) continue;
            if ((a->GetOwner() != m_owner) == opposing) return a;
        }
        return nullptr;
    };
    classGame* game = GetGame();
    CPoliticalActivist* target = firstInState(true);
    if (target) {
        // A jaded consultant is not removed while it is the opponent's only kind here. If others
        // stand in the state, the last of them in the opponent's list becomes the target; if not,
        // the drop fails and the fixer stays.
        if (target->GetKind() == kJadedConsultant) {
            std::vector<CPoliticalActivist*> theirs;
            w->ListActivistsOfOwner(1 - m_owner, theirs);
            for (CPoliticalActivist* a : theirs)
                if (a->GetState() == m_state && a->GetKind() != kJadedConsultant) target = a;
            if (target->GetKind() == kJadedConsultant) {
                m_dropped = false;
                return false;
            }
        }
        if (game) {
            // Removals are requested by id and not carried out here, and the fixer goes together
            // with its target.
            game->RequestDeleteActivist(target->GetId(), 1);
            game->RequestDeleteActivist(m_id, 0);
        }
        RefreshWorld();
        return true;
    }
    CPoliticalActivist* own = firstInState(false);
    // Reached when no opposing activist stands in the state. The fixer then turns on its own side,
    // but only against a jaded consultant or a kook, and only the first own activist found is
    // looked at; any other kind is left alone and the fixer stays.
    if (own && (own->GetKind() == kJadedConsultant || own->GetKind() == kKook) && game) {
        game->RequestDeleteActivist(own->GetId(), 0);
        game->RequestDeleteActivist(m_id, 0);
        RefreshWorld();
    }
    m_dropped = false;
    return true;
}

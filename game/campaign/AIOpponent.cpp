// The computer opponent's week machine: which action comes next, and how ads, structures,
// endorsements, activists and moves are chosen.
#include "game/campaign/AIOpponent.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/PartyTriple.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CScenario.h"
#include "game/content/InterestGroup.h"
#include "game/content/CState.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"
#include "game/campaign/SaturatingMath.h"

namespace {

// Runs the computer opponent's week as a state machine, one state for each RunCycle call. The
// usual path goes from choosing a target through the move to a decision, then to an ad, structure,
// speech, endorsement, activist or fund raiser, and back to a new target. The step returned tells
// the caller to go on, to wait for a request that was sent, or to end the week. World data is read
// directly, but changes and requests go through m_actions. Begin comes first, and BeginCycle
// reports whether an earlier cycle has already ended the week.
std::atomic<int32_t> g_lastMovedActivistToken{-1};

// The week limits below are written as T(n), so they go through ScaleCampaignWeek before they are
// compared with the current week.
uint32_t T(uint32_t week) { return ScaleCampaignWeek(week); }

}  // namespace

// One view for the whole program, built on first use and handed out by reference without a lock.
AIMapView& GetAIMapView()
{
    static AIMapView view;
    return view;
}

AIOpponent::AIOpponent(classPlayer* player, IAIActions& actions, AIRandom& random)
    : m_player(player), m_actions(actions), m_random(random)
{
    m_side = player ? player->GetSide() : 0;
    classWorld* world = GetWorld();
    m_endorsementsAllowed = Difficulty() > 0;
    if (world) {
        // The upper limit of electoral votes for consulting and outreach offices, cut to a whole
        // number: a smallest state of 3 votes and an average of 11 give 3 + 14.3, so 17.
        m_threshold = static_cast<uint32_t>(static_cast<float>(world->GetSmallestElectoralVotes()) +
                                            static_cast<float>(world->GetAverageElectoralVotes()) * 1.3f);
    }
}

// The identifier is kept outside the class, so it carries over from one AIOpponent to the next
// until it is reset; -1 means none.
int32_t AIOpponent::GetLastMovedActivistToken() { return g_lastMovedActivistToken.load(); }
void AIOpponent::ResetLastMovedActivistToken() { g_lastMovedActivistToken.store(-1); }

// This and the readers below look the world up on each call and fall back to 0, or to -1 for the
// current state, so their callers need no null checks.
int32_t AIOpponent::Difficulty() const
{
    classWorld* world = GetWorld();
    return world ? static_cast<int32_t>(world->GetDifficulty()) : 0;
}

uint32_t AIOpponent::Week() const
{
    classWorld* world = GetWorld();
    return world ? world->GetCurrentWeek() : 0;
}

int32_t AIOpponent::CurrentState() const
{
    classCandidate* c = m_player ? m_player->GetCandidate() : nullptr;
    return c ? c->GetCurrentState() : -1;
}

int32_t AIOpponent::Awareness(int32_t state) const
{
    classWorld* world = GetWorld();
    classState* s = world ? world->GetClassState(state) : nullptr;
    return s ? SaturatingCast<int32_t>(s->GetPlayerStateValue(m_side)) : 0;
}

uint32_t AIOpponent::ElectoralVotes(int32_t state) const
{
    classWorld* world = GetWorld();
    CState* s = world ? world->GetState(state) : nullptr;
    return s ? s->GetElecVotes() : 0;
}

int32_t AIOpponent::StructureLevel(int32_t state) const
{
    classWorld* world = GetWorld();
    classState* s = world ? world->GetClassState(state) : nullptr;
    return s ? s->GetStructureLevel(m_side) : 0;
}

bool AIOpponent::HasStamina(int32_t amount) { return m_player && m_player->HasStaminaFor(amount, -1); }

void AIOpponent::Adjust(const AIPlayerAdjustment& change)
{
    // An empty change is dropped here because even that would cost a full hand-over to the main
    // thread.
    if (!change.IsEmpty()) m_actions.AdjustPlayer(change);
}

void AIOpponent::SetNeedsMoney(bool on)
{
    // The local copy steers the machine at once; the hand-over brings the candidate's own flag in
    // line with it.
    m_needsMoney = on;
    AIPlayerAdjustment change;
    change.needsMoney = on ? 1 : 0;
    m_actions.AdjustPlayer(change);
}

void AIOpponent::Begin()
{
    SetNeedsMoney(false);
    AIPlayerAdjustment bonus;
    // Starting money grows with the difficulty: 5 gives 1000.
    bonus.funds = Difficulty() * 200;
    Adjust(bonus);
}

bool AIOpponent::BeginCycle()
{
    const int32_t d = Difficulty();
    // Endorsements given up as exhausted get a new chance in this one week; at difficulty 0 they
    // stay off.
    if (Week() == T(2)) {
        m_endorsementsExhausted = false;
        m_endorsementsAllowed = d > 0;
    }
    // Set by RunCycle and not cleared by any method here, so once a week has ended this stays true
    // for the object.
    return m_endWeekPending;
}

void AIOpponent::CycleBonus()
{
    AIPlayerAdjustment bonus;
    // Grows a little faster than the difficulty and is cut to a whole number: 5 gives 8, 10 gives
    // 19.
    bonus.funds = static_cast<int32_t>(std::pow(static_cast<double>(Difficulty()), 1.2) * 1.2);
    Adjust(bonus);
}

// Sets the range of the draw that kDecide hands to Cascade, so it limits which actions can come
// up. In the first weeks 4 allows only 0 to 3, which means structures and ads.
int32_t AIOpponent::ComputeAggressiveness()
{
    const uint32_t w = Week();
    int32_t g = 25;
    if (w < T(3)) g = 4;
    else if (w < T(6)) g = 6;
    else if (w < T(9)) g = 7;
    else if (w < T(15)) g = 9;
    else if (w < T(20)) g = 11;
    else if (w < T(30)) g = 14;
    else if (w < T(35)) g = 18;
    // One time in fifteen up to 19 is added. Cascade gives a speech only from 26 on, which takes a
    // range of at least 27, so without this addition it never returns one.
    if (m_random.Mod(15) == 2) g += m_random.Mod(20);
    m_aggressiveness = g;
    return g;
}

AIStep AIOpponent::RunCycle()
{
    // Must come before RunState, where kDecide uses the value as a modulus.
    ComputeAggressiveness();
    const AIStep step = RunState();
    if (step == AIStep::EndWeek) m_endWeekPending = true;
    return step;
}

// A state without a structure always qualifies. Levels 1 to 3 pass one time in four, and only with
// more than 10 electoral votes.
bool AIOpponent::HeadquartersWanted()
{
    const int32_t cur = CurrentState();
    const int32_t level = StructureLevel(cur);
    if (level == 0) return true;
    if (level < 1 || level > 3) return false;
    const uint32_t ev = ElectoralVotes(cur);
    return ev >= 10 && m_random.Mod(4) == 2 && ev > 10;
}

bool AIOpponent::ConsultingOfficeWanted()
{
    const int32_t cur = CurrentState();
    const int32_t level = StructureLevel(cur);
    // Small states only, and then either nothing stands there yet or the player is down to 10
    // political capital. OutreachCentreWanted follows the same rule with PR clout.
    return level <= 3 && ElectoralVotes(cur) <= m_threshold && (level == 0 || m_player->GetPoliticalCapital() <= 10);
}

bool AIOpponent::OutreachCentreWanted()
{
    const int32_t cur = CurrentState();
    const int32_t level = StructureLevel(cur);
    return level <= 3 && ElectoralVotes(cur) <= m_threshold && (level == 0 || m_player->GetPRClout() <= 10);
}

// Read from top to bottom: when a wish is turned down, x falls through to the next line that
// admits it. For x of 6 that is an outreach centre if wanted, else a consulting office if wanted,
// else an ad. The order of the lines is therefore part of the odds.
int32_t AIOpponent::Cascade(int32_t x)
{
    using namespace AIState;
    if (x < 2 && HeadquartersWanted()) return kHeadquarters;
    if (x < 4 && ConsultingOfficeWanted()) return kConsulting;
    if (x < 5) return kAd;
    if (x < 7 && OutreachCentreWanted()) return kOutreach;
    if (x < 8 && ConsultingOfficeWanted()) return kConsulting;
    if (x < 10) return kAd;
    if (x < 11) return kActivist;
    if (x < 13 && OutreachCentreWanted()) return kOutreach;
    if (x < 14) return kAd;
    if (x < 15 && HeadquartersWanted()) return kHeadquarters;
    if (x < 16) return kActivist;
    if (x < 17) return kEndorsement;
    if (x < 20) return kActivist;
    if (x < 23) return kAd;
    if (x < 26) return kActivist;
    return kSpeech;
}

// Needs m_target from kChooseTarget. False means that stamina or the candidate's token was
// lacking, or that the request was refused.
bool AIOpponent::RequestMoveToTarget()
{
    if (!HasStamina(1)) return false;
    IconMovePayload move;
    if (!m_actions.GetCandidateToken(move.icon)) return false;
    move.targetState = m_target;
    m_actions.GetAnchorPosition(m_target, move.targetPosition);
    move.moveOption = 0;
    move.staminaCost = 1;
    move.moneyCost = 25;
    return m_actions.RequestMove(move);
}

AIStep AIOpponent::StructureRequest(int32_t type, int32_t gainAbove, int32_t gain)
{
    const bool sent = m_actions.RequestHeadquarters(m_side, CurrentState(), type);
    // Difficulties above gainAbove get stamina back, whatever the request's outcome: with 8 and 1,
    // difficulty 9 gains one point and difficulty 8 none.
    if (Difficulty() > gainAbove) {
        AIPlayerAdjustment change;
        change.stamina = gain;
        Adjust(change);
    }
    m_state = AIState::kChooseTarget;
    if (sent) return AIStep::Wait;
    // A refusal is treated as a lack of money. The flag changes how the next target is chosen and
    // sends kDecide to the fund raiser.
    SetNeedsMoney(true);
    return AIStep::EndWeek;
}

// The way out when no structure fits: with 3 stamina left, an ad one time in three and otherwise
// kCapital; with less, the end of the week.
AIStep AIOpponent::NoStructure()
{
    if (HasStamina(3)) {
        m_state = m_random.Mod(3) == 1 ? AIState::kAd : AIState::kCapital;
        return AIStep::GoOn;
    }
    m_state = AIState::kChooseTarget;
    return AIStep::EndWeek;
}

AIStep AIOpponent::RunState()
{
    using namespace AIState;
    classWorld* world = GetWorld();
    if (!world || !m_player) return AIStep::EndWeek;
    const int32_t d = Difficulty();
    const uint32_t w = Week();
    switch (m_state) {
    case kChooseTarget: {
        int32_t target = 0;
        // While money is short a different kind of decision is asked for. Otherwise four draws in
        // five ask the main thread, and the fifth takes any state at random, which keeps the
        // opponent from being fully predictable.
        if (m_needsMoney) {
            target = m_actions.RunOnMainThread(4);
        } else if (m_random.Mod(5) > 0) {
            target = m_actions.RunOnMainThread(3);
        } else {
            target = m_random.Mod(world->GetStateCount());
        }
        // No decision (a stop or a hand-over that timed out): this week ends here.
        if (target < 0) return AIStep::EndWeek;
        m_target = target;
        m_state = kMove;
        return AIStep::GoOn;
    }
    case kMove: {
        // Without map icons there is no token to move, so the opponent acts from the state it is
        // in.
        if (!m_actions.HasMapTokens()) {
            m_state = kDecide;
            return AIStep::GoOn;
        }
        // One move of the candidate a week: the second ends the week. (It used to end the week
        // whenever the first flight still showed, which the frame rate decided; the flight is
        // only a picture now, and a week of one move keeps the opponent's pace and its strength.)
        if (!HasStamina(1) || m_candidateMoved || m_actions.IsComputerMoveUnderWay()) return AIStep::EndWeek;
        const bool sent = RequestMoveToTarget();
        // Only a move that was really sent uses up the week's one move.
        m_candidateMoved = sent;
        // No pause here: a sent move is waited for on its completion event, the cycle's own wait.
        m_state = kDecide;
        return sent ? AIStep::Wait : AIStep::EndWeek;
    }
    case kDecide: {
        if (m_needsMoney) {
            classCandidate* c = m_player->GetCandidate();
            m_actions.AddTicker((c ? c->GetFullName() : std::string()) + " Complains of needing more money.");
            // Cleared before the fund raiser is requested, so the complaint and the detour happen
            // once for each shortage.
            SetNeedsMoney(false);
            m_state = kFundRaiser;
            return AIStep::GoOn;
        }
        // An activist's turn comes one time in four; after T(30) the second draw raises that to
        // 1/4 + 3/4 * 1/2, or five in eight. If none moves, m_state is still kDecide and the next
        // cycle draws again.
        if (m_random.Mod(4) == 1 || (w > T(30) && m_random.Mod(2) == 1)) {
            return MoveActivist() ? AIStep::Wait : AIStep::GoOn;
        }
        const int32_t x = m_random.Mod(m_aggressiveness);
        // Takes precedence over Cascade, whose x has been drawn already. Cascade can still pick an
        // endorsement by itself when x is 16.
        if (m_player->GetPRClout() > 7 && !m_endorsementsExhausted && m_endorsementsAllowed && w > T(2)) {
            m_state = kEndorsement;
        } else {
            m_state = Cascade(x);
        }
        return AIStep::GoOn;
    }
    case kAd: {
        // Set ahead of the checks, so each way out that names no other state starts over with a
        // new target.
        m_state = kChooseTarget;
        if (!HasStamina(3)) return AIStep::EndWeek;
        // Early in an easy campaign a state the player barely knows gets a structure first; no
        // pause before it: nothing is shown in between.
        if (d < 9 && w < T(5) && static_cast<float>(Awareness(CurrentState())) < 97.0f) {
            m_state = kHeadquarters;
            return AIStep::GoOn;
        }
        // An ad that could not be placed counts as a shortage of money and steers the next target
        // and decision.
        if (!PlaceAd()) SetNeedsMoney(true);
        return AIStep::GoOn;
    }
    // The tests run in order with a fresh draw each. Below 80 awareness some structure is always
    // requested: type 1 in 17 of 27 cases, type 7 in 6 and type 4 in 4. From 80 on it is type 7 in
    // 3 of 9 and type 4 in 2, and the other 4 go to NoStructure.
    case kHeadquarters: {
        if (HasStamina(4)) {
            const float a = static_cast<float>(Awareness(CurrentState()));
            if (a < 80.0f && m_random.Mod(3) > 1) return StructureRequest(1, 8, 1);
            if (m_random.Mod(3) == 1) return StructureRequest(7, 7, 2);
            if (m_random.Mod(3) == 1) return StructureRequest(4, 7, 2);
            if (a < 80.0f) return StructureRequest(1, 8, 1);
        }
        return NoStructure();
    }
    case kSpeech: {
        if (HasStamina(5)) {
            const int32_t count = world->GetIssueCount();
            // The count is tested first because a map without issues would give a modulus of 0.
            CIssue* issue = count > 0 ? world->GetIssueByIndex(m_random.Mod(count)) : nullptr;
            // A trait is no subject for a speech; the week ends here instead of drawing another
            // issue.
            if (!issue || issue->IsTrait()) return AIStep::EndWeek;
            const int32_t forFlag = m_random.Mod(2) == 0 ? 1 : 0;
            const int32_t targetSide = m_random.Mod(2);
            if (m_actions.RequestCampaignSpeech(m_side, targetSide, forFlag, issue->GetName())) {
                m_state = kChooseTarget;
                return AIStep::Wait;
            }
            return AIStep::EndWeek;
        }
        // With 3 or 4 stamina a speech is out of reach but an ad is not.
        if (HasStamina(3)) {
            m_state = kAd;
            return AIStep::GoOn;
        }
        return AIStep::EndWeek;
    }
    case kFundRaiser: {
        if (!HasStamina(3)) return AIStep::EndWeek;
        const bool sent = m_actions.RequestFundRaiser(m_side);
        m_state = kChooseTarget;
        return sent ? AIStep::Wait : AIStep::EndWeek;
    }
    case kCapital: {
        // Kept in a flag and not returned at once, so the next state is still drawn below before
        // the week ends.
        bool endWeek = false;
        // Up to 16 PR clout, 3 stamina buy one point: political capital one time in four, else PR
        // clout. Above that the state only picks what comes next.
        if (m_player->GetPRClout() <= 16) {
            if (HasStamina(3)) {
                AIPlayerAdjustment change;
                change.stamina = -3;
                if (m_random.Mod(4) == 2) change.politicalCapital = 1;
                else change.prClout = 1;
                Adjust(change);
            } else {
                endWeek = true;
            }
        }
        // Each test draws anew, so the odds apply only to what the earlier tests left over. At
        // difficulty 5 the first two succeed one time in five each, and the first also needs more
        // than 16 political capital. The capital read here already includes a point gained just
        // above.
        if (m_player->GetPoliticalCapital() > 16 && m_random.Mod(25) < d) m_state = kActivist;
        else if (m_random.Mod(25) < d) m_state = kAd;
        else if (m_random.Mod(5) > 1) m_state = kSpeech;
        else if (m_random.Mod(3) == 1) m_state = kOutreach;
        else m_state = m_random.Mod(3) == 1 ? kConsulting : kChooseTarget;
        return endWeek ? AIStep::EndWeek : AIStep::GoOn;
    }
    case kEndorsement:
        return Endorse();
    case kConsulting: {
        const int32_t cur = CurrentState();
        // Checked again here because kActivist and kCapital come to this state without asking
        // ConsultingOfficeWanted; kOutreach below does the same for its own office.
        if (m_player->GetPoliticalCapital() < 12 && HasStamina(4) && ElectoralVotes(cur) < 13 &&
            m_player->GetPoliticalCapitalSpent() < 16) {
            return StructureRequest(4, 8, 1);
        }
        return NoStructure();
    }
    case kOutreach: {
        const int32_t cur = CurrentState();
        if (HasStamina(4) && ElectoralVotes(cur) < 13 && m_player->GetPRCloutSpent() < 16) {
            return StructureRequest(7, 8, 1);
        }
        return NoStructure();
    }
    case kActivist: {
        m_state = kChooseTarget;
        // Above difficulty 5 the opponent gets 2 political capital before it tries to hire, but
        // only if it has some already.
        if (d > 5 && m_player->GetPoliticalCapital() > 0) {
            AIPlayerAdjustment change;
            change.politicalCapital = 2;
            Adjust(change);
        }
        if (HireActivist()) return AIStep::GoOn;
        // HireActivist fails without an office of type 4, 5 or 6, and kConsulting requests type 4,
        // so this can clear the way for a later try.
        m_state = HasStamina(4) ? kConsulting : kCapital;
        return AIStep::GoOn;
    }
    default:
        return AIStep::EndWeek;
    }
}

AIStep AIOpponent::Endorse()
{
    using namespace AIState;
    classWorld* world = GetWorld();
    const int32_t d = Difficulty();
    const uint32_t w = Week();
    if (d < 9 && w < T(4)) {
        m_state = kOutreach;
        return AIStep::GoOn;
    }
    float best = 0.0f;
    CSpecialInterest* picked = nullptr;
    // Up to difficulty 2 the opponent looks for endorsements only one time in ten. Otherwise best
    // stays 0, nothing is marked as exhausted, and the method ends by choosing a new target.
    if (!(d <= 2 && m_random.Mod(10) != 1)) {
        std::vector<CSpecialInterest*> list;
        if (CScenario* scenario = world->GetScenario()) scenario->GetEndorsements(list);
        if (m_player->GetPRClout() != 0) {
            AIPlayerAdjustment change;
            // Each comparison adds 1: nothing up to difficulty 3, then 1 for 4 and 5, 2 for 6 to
            // 8, and 3 from 9 on.
            change.prClout = (d > 3) + (d > 5) + (d > 8);
            Adjust(change);
        }
        if (!list.empty()) {
            size_t pick = static_cast<size_t>(m_random.Mod(static_cast<int32_t>(list.size())));
            const int32_t party = m_player->GetParty();
            for (size_t i = 0; i < list.size(); ++i) {
                CSpecialInterest* si = list[i];
                CIssue* issue = si->GetIssueByIndex(0);
                if (!issue) continue;
                const int32_t v = si->FindIssueValue(issue->GetTag());
                const float m = m_player->GetModifier(issue->GetTag(), -1);
                // Passes over a group whose value on its first issue has the opposite sign to the
                // player's modifier, but rarely: at difficulty 9 only the draws 0 to 5 do it, or 6
                // percent, and up to 3 none.
                if (((v > 0 && m < 0.0f) || (v < 0 && m > 0.0f)) && m_random.Mod(100) + 3 < d) continue;
                if (si->GetHolder() != -1) continue;
                const int32_t cost = si->GetCost(party);
                // Value for the price, with a little luck: a value of -10, a draw of 2 and a cost
                // of 4 give 12 / 4, so 3.0. A cost of 0 or less counts as 1 to keep the division
                // valid.
                const float score = static_cast<float>(std::abs(v) + m_random.Mod(8)) /
                                    static_cast<float>(cost > 0 ? cost : 1);
                if (score > best) {
                    best = score;
                    pick = i;
                }
            }
            picked = list[pick];
        }
        // The exact comparison works because best is only ever replaced by a larger score, so 0
        // means that no group qualified.
        if (best == 0.0f) {
            DebugMessage("No endorsements available.");
            m_endorsementsExhausted = true;
        }
    }
    if (best > 0.0f && picked) {
        const int32_t cost = picked->GetCost(m_player->GetParty());
        // A higher difficulty may reach a little beyond its clout, and the gain below helps to
        // cover the gap. At difficulty 5, 7 clout counts as about 8.6, enough for a cost of 8, and
        // the gain of 1 then makes it 8.
        if (std::pow(static_cast<double>(d), 0.3) + m_player->GetPRClout() > cost) {
            AIPlayerAdjustment change;
            change.prClout = static_cast<int32_t>(std::pow(static_cast<double>(d), 0.4));
            Adjust(change);
            if (m_actions.RequestEndorsement(m_side, picked->GetTag().c_str())) {
                m_state = kChooseTarget;
                return AIStep::Wait;
            }
        }
        m_state = kCapital;
        return AIStep::GoOn;
    }
    m_state = kChooseTarget;
    classState* here = world->GetClassState(CurrentState());
    if (here && here->GetStructureType(m_side) != 0) {
        if (m_random.Mod(3) != 1) m_random.Mod(3);
    }
    return AIStep::GoOn;
}

bool AIOpponent::PlaceAd()
{
    classWorld* world = GetWorld();
    const int32_t cur = CurrentState();
    classState* here = world ? world->GetClassState(cur) : nullptr;
    if (!HasStamina(3) || !here) return false;
    const int32_t d = Difficulty();
    const uint32_t w = Week();
    // A state with more than 1.3 times the average votes also gets a structure request. Its
    // outcome is ignored, and the ad goes ahead either way.
    if (static_cast<float>(world->GetAverageElectoralVotes()) * 1.3f < static_cast<float>(ElectoralVotes(cur))) {
        m_actions.RequestHeadquarters(m_side, cur, 1);
    }
    int32_t h = (d > 4) + (d > 3) + m_random.Mod(10);
    if (d > 5 && w > T(30)) ++h;
    if (d > 6 && w > T(35)) ++h;
    // A luck score in which difficulty, late weeks and funds above 2000 each add a little. At
    // difficulty 9 with such funds, up to week T(30), it is 5 plus a draw of 0 to 9, so it passes
    // 7 seven times in ten.
    const int32_t o = (m_player->GetFunds() > 2000) + (d > 8) + (d > 6) + h;
    if (o > 8 && d > 5) {
        AIPlayerAdjustment change;
        // At difficulty 8 this is 0 to 129 extra funds, added before the budget is worked out
        // below.
        change.funds = m_random.Mod(d * 10 + 50);
        Adjust(change);
    }
    // Twice the upkeep of the running ads is set aside, and a larger ad must cost less than a
    // third of the rest: funds of 1000 and upkeep of 50 leave 900, so the limit is 300. Type 0
    // remains when neither larger type is taken, and is not checked against this limit.
    const int32_t money = m_player->GetFunds() - 2 * m_player->GetAdUpkeepTotal();
    int32_t type = 0;
    if (o > 7 && w > T(7) && AdCost(2, cur, m_side) < money / 3) type = 2;
    else if (m_random.Mod(10) > 5 && AdCost(1, cur, m_side) < money / 3) type = 1;

    const int32_t party = m_player->GetParty() == 1 ? 1 : 0;
    int32_t best = 0;
    CIssue* chosen = nullptr;
    bool positive = true;
    for (int32_t i = 0; i < world->GetIssueCount(); ++i) {
        CIssue* issue = world->GetIssueByIndex(i);
        if (!issue || issue->IsTrait()) continue;
        PartyTriple stance;
        here->GetStateStance(issue, stance);
        const int32_t e = BoundedWhole(stance[party] + stance[2], kMaxScoreMagnitude);
        // Adding up to 39 lets a weaker issue win at times, so the ads do not all go to the
        // state's strongest one.
        const int32_t score = m_random.Mod(40) + std::abs(e);
        if (score > best) {
            best = score;
            chosen = issue;
            // The ad argues for the issue where the combined stance is 0 or above, and against it
            // otherwise.
            positive = e >= 0;
        }
    }
    if (!chosen) return false;
    NewAdPayload ad;
    ad.subjectSide = m_side;
    ad.ownerSide = m_side;
    ad.adType = type;
    ad.issue = chosen->GetName();
    ad.positive = positive ? 1 : 0;
    ad.state = -1;
    return m_actions.RequestNewAd(ad);
}

bool AIOpponent::HireActivist()
{
    // Any one office of these three types is enough to hire.
    const int32_t offices = m_player->GetStructureCount(4) + m_player->GetStructureCount(5) +
                            m_player->GetStructureCount(6);
    if (offices < 1) return false;
    const int32_t d = Difficulty();
    int32_t r = m_random.Mod(d * d + 1);
    if (m_random.Mod(25) == 1) r += 10;
    // Works out as r below difficulty 5, r + 4 from 5 to 7, and r + 8 from 8 on. To pass 11, r
    // must therefore reach 12, 8 or 4. At difficulty 6, r is drawn from 0 to 36, so 29 of 37 draws
    // pass even without the extra 10.
    const int32_t x = r + (d >= 5 ? 4 : 0) - (d < 8 ? 4 : 0) + 4;
    if (x <= 11) return false;
    const int32_t cur = CurrentState();
    int32_t kind = CPoliticalActivist::kFixer;
    switch (m_random.Mod(4)) {
    case 0: kind = CPoliticalActivist::kSpinDoctor; break;        // 17
    case 1: kind = CPoliticalActivist::kSmearMerchant; break;     // 16
    case 2: kind = CPoliticalActivist::kFixer; break;             // 14
    default:
        if (m_random.Mod(4) == 1) {
            kind = CPoliticalActivist::kIntimidator;              // 19
        } else if (m_random.Mod(8) == 2) {
            kind = CPoliticalActivist::kConsultant;               // 15
        } else if (m_random.Mod(40) == 3) {
            kind = CPoliticalActivist::kWebMaster;                // 18
        } else {
            // A row's kind is tried when a draw below modulus equals hit, so the first row comes
            // up one time in four.
            struct Try {
                int32_t kind;
                int32_t modulus;
                int32_t hit;
            };
            static constexpr Try kTries[] = {{20, 4, 2}, {21, 5, 1}, {22, 3, 1}, {16, 3, 1}, {17, 3, 1}};
            for (const Try& t : kTries) {
                // A refused request does not end the search; the later rows still get their draws,
                // and the fixer is the last resort.
                if (m_random.Mod(t.modulus) == t.hit && m_actions.RequestHireActivist(m_side, cur, t.kind)) return true;
            }
            kind = CPoliticalActivist::kFixer;
        }
        break;
    }
    return m_actions.RequestHireActivist(m_side, cur, kind);
}

// Sends at most one move for each call. Activists still waiting to be dropped come first, then
// those already placed that can move. The world and the player are used unchecked, so RunState's
// null checks must have passed.
bool AIOpponent::MoveActivist()
{
    classWorld* world = GetWorld();
    std::vector<CPoliticalActivist*> mine;
    world->ListActivistsOfOwner(m_side, mine);
    // Unlike the candidate's move, which costs 1 stamina and 25 in money, an activist travels for
    // nothing.
    auto moveTo = [&](const GameMessageIcon& token, int32_t target) {
        IconMovePayload move;
        move.icon = token;
        move.targetState = target;
        m_actions.GetAnchorPosition(target, move.targetPosition);
        move.staminaCost = 0;
        move.moneyCost = 0;
        return m_actions.RequestMove(move);
    };
    for (CPoliticalActivist* a : mine) {
        const int32_t kind = a->GetKind();
        if (a->IsTravelling() || !a->NeedsDrop() || a->IsDropped() || kind == 6) continue;
        const int32_t target = AIScoring::ChooseActivistTarget(*world, *m_player, kind, m_random);
        GameMessageIcon token;
        if (!m_actions.GetActivistToken(a->GetId(), token) || !IsActivistIconType(token.iconType)) continue;
        // Together with the next test this gives kinds 16 and 17 one chance in fifty per call;
        // kind 14 always passes, and the others one time in five.
        if ((kind == 16 || kind == 17) && m_random.Mod(10) != 4) continue;
        if (kind != 14 && m_random.Mod(5) != 3) continue;
        if (moveTo(token, target)) return true;
    }
    for (CPoliticalActivist* a : mine) {
        const int32_t kind = a->GetKind();
        if (a->IsTravelling() || !a->CanMove()) continue;
        GameMessageIcon token;
        const bool hasToken = m_actions.GetActivistToken(a->GetId(), token);
        // Keeps the same activist from being sent around again and again while others could take a
        // turn.
        if (hasToken && token.iconId == g_lastMovedActivistToken.load()) continue;
        // Kind 14 passes one time in four, the others one time in 32, and kind 6 never.
        if (!(m_random.Mod(4) == 1 && (kind == 14 || m_random.Mod(8) == 3) && kind != 6)) continue;
        int32_t target = AIScoring::ChooseActivistTarget(*world, *m_player, kind, m_random);
        classState* s = world->GetClassState(target);
        const int32_t a100 = s ? SaturatingCast<int32_t>(s->GetPlayerStateValue(m_side)) : 0;
        // These two kinds are sent to a random state when the chosen one already stands at 100 for
        // kind 15, or at 0 for kind 19.
        if ((kind == 15 && a100 == 100) || (kind == 19 && a100 == 0)) target = m_random.Mod(world->GetStateCount());
        if (!hasToken) return false;
        // Noted before the request, so a refused move also counts as this token's turn.
        g_lastMovedActivistToken.store(token.iconId);
        if (moveTo(token, target)) return true;
    }
    return false;
}

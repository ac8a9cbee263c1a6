// The election after the last week and the end of the campaign: deciding the states, election
// night's order and tallies, the checkpoint news of the race and whether the race is close.
#include "game/campaign/Election.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SoundManager.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/CampaignText.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/screens/TextTags.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"

// Turns state results into an election night, and state support into progress news while the
// campaign runs. StartElection recomputes votes first; then a single-player or hosting machine
// fixes each winner in a record and sends it as a game message. OnElectionResults takes such a
// record and works from its winners without deciding again: it orders the states, clears the
// tallies and hands the steps to the presenter, or records them itself. Before that, OnWeekChanged
// drives the checkpoint news, which adds up projected electoral votes with the same function that
// later counts recorded outcomes.
ElectionResultsPayload DecideElectionResults(classWorld& world)
{
    ElectionResultsPayload record;
    const int32_t count = std::min(world.GetStateCount(), classWorld::kMaxStates);
    for (int32_t i = 0; i < count; ++i) {
        CState* state = world.GetState(i);
        if (state) record.winners[static_cast<size_t>(i)] = static_cast<uint8_t>(state->DecideWinner() & 1);
    }
    return record;
}

// States without electoral votes are left out. Without a sort key the world's index order stands;
// with one, higher keys come first and equal keys keep index order.
std::vector<int32_t> BuildElectionNightOrder(classWorld& world, const std::function<float(int32_t)>& sortKey)
{
    std::vector<int32_t> order;
    for (int32_t i = 0; i < world.GetStateCount(); ++i) {
        CState* state = world.GetState(i);
        if (state && state->GetElecVotes() >= 1) order.push_back(i);
    }
    if (sortKey) {
        std::stable_sort(order.begin(), order.end(),
                         [&](int32_t a, int32_t b) { return sortKey(a) > sortKey(b); });
    }
    // Fly to a neighbour of the previous state when one of the next three is one.
    for (size_t i = 1; i < order.size(); ++i) {
        CState* previous = world.GetState(order[i - 1]);
        if (!previous || previous->GetAdjacentCount() == 0 || previous->IsAdjacentTo(order[i])) continue;
        for (size_t j = i + 1; j < order.size() && j <= i + 3; ++j) {
            if (previous->IsAdjacentTo(order[j])) {
                const int32_t moved = order[j];
                order.erase(order.begin() + static_cast<std::ptrdiff_t>(j));
                order.insert(order.begin() + static_cast<std::ptrdiff_t>(i), moved);
                break;
            }
        }
    }
    return order;
}

// Credits the state's electoral votes to the winning side's player and stores the outcome. An
// unknown state or a winner other than 0 or 1 changes nothing; a missing player still leaves the
// outcome recorded.
void RecordElectionStateResult(classWorld& world, int32_t state, int32_t winner)
{
    CState* s = world.GetState(state);
    if (!s || (winner != 0 && winner != 1)) return;
    if (classPlayer* player = world.GetPlayer(winner)) player->AddElectoralVotesWon(static_cast<int32_t>(s->GetElecVotes()));
    world.RecordStateOutcome(state, winner);
}

// The result is indexed by party, not by side: each state's side is mapped to its player's party
// before its votes are added. A projection takes the side with more support now, and a tie such as
// 45 to 45 counts for nobody; otherwise the recorded outcome decides, and a state without a winner
// of 0 or 1 is skipped.
PartyTriple ComputeNationalElectoralTotals(classWorld& world, bool projection)
{
    PartyTriple totals;
    for (int32_t i = 0; i < world.GetStateCount(); ++i) {
        CState* state = world.GetState(i);
        if (!state || state->GetElecVotes() == 0) continue;
        int32_t side = -1;
        if (projection) {
            const int32_t a = world.GetStateSupport(i, 0), b = world.GetStateSupport(i, 1);
            side = a > b ? 0 : b > a ? 1 : -1;
        } else {
            side = world.GetStateOutcome(i);
        }
        classPlayer* player = (side == 0 || side == 1) ? world.GetPlayer(side) : nullptr;
        const int32_t party = player ? player->GetParty() : -1;
        if (party >= 0 && party <= 2) totals[party] += static_cast<float>(state->GetElecVotes());
    }
    return totals;
}

void classGame::StartElection()
{
    classWorld* world = GetWorld();
    if (!world) return;
    world->RecomputeStateVotes();
    // A machine that joined another's network game skips this block and only recomputes votes and
    // changes the music, so it never decides winners of its own. The AI thread is stopped before
    // the states are decided.
    if (!m_multiplayer || m_host) {
        StopAIThread();
        GameMessage msg;
        MakeGameMessage(GAMEMSG_ELECTION_RESULTS, msg);
        msg.payload = DecideElectionResults(*world);
        const std::vector<uint8_t> bytes = WriteGameMessage(msg);
        if (!bytes.empty())
            SendGameMessageOfSize(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(bytes.size()),
                                  GameMessageScope::Host);
    }
    SetMusic("Election_Temp", false);
    if (SoundManager* sound = GetSoundManager()) sound->Play(GetCurrentMusic(), 0, 0);
    ResumeMusic();
}

bool classGame::OnElectionResults(const ElectionResultsPayload& record)
{
    classWorld* world = GetWorld();
    if (!world) return false;
    if (CTurnIncrementProcess* clock = GetTurnIncrementProcess()) clock->SetActive(false);

    ICampaignPresenter* presenter = GetCampaignPresenter();
    std::function<float(int32_t)> key;
    // The key stays empty without a presenter, which leaves the order unsorted by key.
    if (presenter) key = [presenter](int32_t s) { return presenter->GetStateSortKey(s); };
    const std::vector<int32_t> order = BuildElectionNightOrder(*world, key);

    world->SetMapModeValue(0);
    world->UpdateMapColors(-1);
    world->SetMapModeValue(8);
    // Tallies are cleared before any result of the night is recorded, as the fallback below
    // records straight into them.
    world->ResetElectionTallies();
    world->SetCampaignOver(true);

    std::vector<ElectionNightStep> steps;
    for (int32_t s : order) {
        ElectionNightStep step;
        step.state = s;
        // The record holds kMaxStates winners, so a state index beyond it falls back to side 0
        // instead of reading past the array.
        step.winner = s < classWorld::kMaxStates ? record.winners[static_cast<size_t>(s)] : 0;
        step.target[2] = 50.0f;
        steps.push_back(step);
    }
    SetMapResultsPresentation(true);
    if (!presenter || !presenter->PlayElectionNight(steps)) {
        // Without a map to play the night, every state's result is recorded at once, in order.
        for (const ElectionNightStep& step : steps) RecordElectionStateResult(*world, step.state, step.winner);
    }
    PresentPopup(37, CElectionResultsMessageData::ForElectionNight());
    return true;
}

void classGame::SetMapResultsPresentation(bool on)
{
    m_resultsPresentation = on;
    if (ICampaignPresenter* presenter = GetCampaignPresenter()) presenter->SetResultsPresentation(on);
}

// Projects from support up to and including the last week, then uses recorded outcomes. Only
// parties 0 and 1 are compared, and the limit is strict: 283 to 254 is close, 284 to 254 is not.
bool classGame::IsRaceClose() const
{
    classWorld* world = GetWorld();
    if (!world) return false;
    const bool projection = world->GetCurrentWeek() <= world->GetLastWeek();
    const PartyTriple totals = ComputeNationalElectoralTotals(*world, projection);
    return std::fabs(std::trunc(static_cast<double>(totals[1])) - std::trunc(static_cast<double>(totals[0]))) < 30.0;
}

// Divisions round down: with a last week of 41 the checkpoints are weeks 10, 20, 30 and 40. The
// first match wins, so with a last week of 4, week 3 gives 3 and not 4.
int32_t ElectionCheckpoint(uint32_t week, uint32_t lastWeek)
{
    if (week == lastWeek / 4) return 1;
    if (week == lastWeek / 2) return 2;
    if (week == 3 * lastWeek / 4) return 3;
    if (lastWeek == week + 1) return 4;
    return 0;
}

void classGame::PostElectionUpdateNews() { PostElectionUpdateNewsForWeek(GetWorld() ? GetWorld()->GetCurrentWeek() : 0); }

void classGame::PostElectionUpdateNewsForWeek(uint32_t week)
{
    classWorld* world = GetWorld();
    if (!world) return;
    const int32_t checkpoint = ElectionCheckpoint(week, world->GetLastWeek());
    if (checkpoint == 0) return;
    const PartyTriple totals = ComputeNationalElectoralTotals(*world, true);
    const int32_t own = static_cast<int32_t>(world->GetActivePlayer());
    classPlayer* ownPlayer = world->GetPlayer(own);
    classPlayer* otherPlayer = world->GetPlayer(1 - own);
    auto valueOf = [&](classPlayer* p) {
        const int32_t party = p ? p->GetParty() : -1;
        return (party >= 0 && party <= 2) ? totals[party] : 0.0f;
    };
    // A tie goes to the active player's side. A missing player or a party outside 0 to 2 counts as
    // zero votes.
    const int32_t leader = valueOf(otherPlayer) <= valueOf(ownPlayer) ? own : 1 - own;
    // Checkpoints run from 1 to 4, their slots from 0 to 3.
    SetLeaderAtCheckpoint(checkpoint - 1, static_cast<uint8_t>(leader));

    auto* item = new CGameStatusNewsItem();
    item->SetTime(static_cast<int32_t>(week), GetGameState());
    item->SetCaption("Election Update!");
    item->GenerateText();
    PresentNewsItem(item);
    ICampaignPresenter* presenter = GetCampaignPresenter();
    // Suppressed popups stop only the popup here; the news item has been posted already.
    if (presenter && !presenter->SuppressesPopups()) PresentPopup(21, new CTVShowMsg(item, 0));
}

void classGame::OnWeekChanged(int32_t newWeek)
{
    classWorld* world = GetWorld();
    if (!world) return;
    if (newWeek >= 0 && static_cast<uint32_t>(newWeek) <= world->GetLastWeek()) {
        PresentTicker("[Week " + std::to_string(newWeek) + "]");
    }
    // The checkpoints name the week that just ended.
    PostElectionUpdateNewsForWeek(static_cast<uint32_t>(newWeek - 1));
    ICampaignPresenter* presenter = GetCampaignPresenter();
    // Tested against the new week, so with a last week of 41 this notice comes at week 20, one
    // change before the halfway checkpoint news. Suppressed popups drop the news item too, while a
    // missing presenter drops only the popup.
    if (static_cast<uint32_t>(newWeek) == world->GetLastWeek() / 2 && !(presenter && presenter->SuppressesPopups())) {
        auto* item = new CGameStatusNewsItem();
        item->SetTime(newWeek, GetGameState());
        item->SetSubject(CampaignTableText("TVShowPopupWnd", "RunMateNoticeTitle"));
        item->SetStory(GetTaggedString("TVShowPopupWnd", "RunMateNoticeText"));
        PresentNewsItem(item);
        if (presenter) PresentPopup(21, new CTVShowMsg(item, 1));
    }
    // Falls on weeks 6, 11, 16 and so on, passing the week just ended: 5, 10, 15.
    if (newWeek % 5 == 1 && newWeek != 1 && IsShowNewsEnabled()) PresentPopup(35, new CNewsMsg(newWeek - 1));
    PresentRefresh();
}

// The campaign actions as the game-message dispatcher and the week pass call them: one apply
// operation per confirmed record of an action (ads, speeches, fund-raisers, interview answers,
// structures, activists) and the weekly effects of ads and structures.
#pragma once

#include <cstdint>

class classAd;
class classWorld;
struct ActivistPayload;
struct AdDeletePayload;
struct CampaignPayload;
struct FundRaisePayload;
struct HeadquartersDeletePayload;
struct HeadquartersPayload;
struct IconMovePayload;
struct InterviewResponsePayload;
struct NewAdPayload;

// ---- Week pass ----------------------------------------------------------------------------
// Each runs on the main thread under the world's write lock, on every machine, in the order the
// week pass gives; the draws they make come from the shared generator.

// The state's weekly structure pass (income, headquarters strength, structure awareness in the
// state and its neighbours) for both sides. Nothing for a state that does not exist.
void ApplyWeeklyStructures(classWorld& world, int32_t stateIndex);
// One ad's week: adds one to its weeks running, then its weekly effect (upkeep, stance, shifts,
// awareness).
void ApplyWeeklyAd(classWorld& world, classAd& ad);
// Every ad of the world in list order, as ApplyWeeklyAd.
void ApplyWeeklyAds(classWorld& world);
// Adds the amount as awareness of the side to every state adjacent to the given state; 0 when
// the state does not exist, else the number of states reached.
int32_t SpreadAwarenessToAdjacentStates(classWorld& world, int32_t stateIndex, float amount, int32_t side);

// ---- Confirmed records --------------------------------------------------------------------
// Each applies one confirmed record on every machine (main thread, world write lock held by the
// caller); false when the record names nothing that exists, and then nothing changed.

// GAMEMSG_NEWAD: adds the ad with the record's identifier (not -1) and charges the owner 3
// stamina and the ad's cost in its candidate's current state.
bool ApplyNewAd(classWorld& world, const NewAdPayload& record);
// The ad's placement effect, once, when its icon lands on the map (the map's placement process;
// without the map, the dispatcher right after ApplyNewAd).
bool ApplyAdPlacement(classWorld& world, int32_t adId);
// GAMEMSG_AD_DELETE.
bool ApplyAdDelete(classWorld& world, const AdDeletePayload& record);
// GAMEMSG_CAMPAIGN_REQUEST on the deciding machine: fills the record's effects from the speech
// computation; false when the state or the issue does not exist.
bool ComputeSpeech(classWorld& world, CampaignPayload& record);
// GAMEMSG_CAMPAIGN: the subject's stance, the speaker's stamina (5), the shifts, the speaker's
// awareness and the speaker's political capital (+1).
bool ApplySpeech(classWorld& world, const CampaignPayload& record);
// GAMEMSG_FUNDRAISE_REQUEST on the deciding machine: fills the amount; false when the side's
// candidate stands in no existing state.
bool ComputeFundRaiser(classWorld& world, FundRaisePayload& record);
// GAMEMSG_FUNDRAISE: funds, 3 stamina and the fund-raiser counted in the candidate's state.
bool ApplyFundRaiser(classWorld& world, const FundRaisePayload& record);
// GAMEMSG_SUBMIT_INTERVIEW_RESPONSE: the response's modifier entries for the side; state -1 for a
// national appearance.
bool ApplyInterviewResponse(classWorld& world, int32_t side, int32_t state, const char* responseName);
bool ApplyInterviewResponse(classWorld& world, const InterviewResponsePayload& record, int32_t state);
// GAMEMSG_HQ: builds the record's type when the side has nothing in the state, else upgrades
// what stands there (4 stamina and the cost of the new level).
bool ApplyHeadquarters(classWorld& world, const HeadquartersPayload& record);
// GAMEMSG_HQ_DELETE: the side's structure in the state goes; a third of its cost comes back.
bool ApplyHeadquartersDelete(classWorld& world, const HeadquartersDeletePayload& record);
// GAMEMSG_ACTIVIST_SETUP: creates the activist; with the hired flag the side owns it, pays its
// cost in political capital and the hire is counted. Kinds 14..19 are then placed
// (PlaceActivist); kinds 20..22 are enabled (EnableActivist) when their popup closes.
bool ApplyActivistSetup(classWorld& world, const ActivistPayload& record);
// GAMEMSG_ACTIVIST_ASSIGN: a street activist without owner goes to the record's side (then
// PlaceActivist once its marker became the owner's icon).
bool ApplyActivistAssign(classWorld& world, const ActivistPayload& record);
// The placement of a hired activist's icon or of a won street activist (the map's placement
// process calls it once the icon stands; without the map, the dispatcher right after the record):
// one that needs a drop becomes a working activist, any other is enabled in its state.
bool PlaceActivist(classWorld& world, int32_t identifier);
// GAMEMSG_ACTIVIST_DELETE: disables, unlists and destroys the activist.
bool ApplyActivistDelete(classWorld& world, const ActivistPayload& record);
// The enable process of an activist: sets its state unless -1, then enables or disables it.
bool EnableActivist(classWorld& world, int32_t state, int32_t identifier, bool enable);
// An activist's icon moving to another state: disabled before the move (and taken off the
// working list when it still waits for its drop), enabled in the target state on arrival. False
// when the activist is gone or may not move.
bool BeginActivistMove(classWorld& world, int32_t identifier);
bool FinishActivistMove(classWorld& world, int32_t identifier, int32_t targetState);
// The arrival of a dragged activist that waited for its drop: dropped, then enabled there.
bool DropActivist(classWorld& world, int32_t identifier, int32_t state);

// The "DynamicImportance" and "ClampImportance" options of "GameOptions" are read once per run;
// tests set them (1 on, 0 off, -1 read again).
void SetImpactOptionsForTesting(int dynamicImportance, int clampImportance);

// The game controller's request builders: each fills a record, checks it where a check exists
// and hands it to the sender of its size. A refused or unsent request sends nothing.
#include <algorithm>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/CompletionEvents.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"

namespace {

// Registers the event (when there is one), writes and sends; the token is forgotten again when
// the record never left.
bool SendRequest(GameMessage& message, HANDLE event, GameMessageScope scope)
{
    // A token of 0 stands for no event. It is set before the message is turned into bytes, because
    // a later change to the message would not reach the record that is sent.
    message.completionToken = event ? RegisterCompletionEvent(event) : 0;
    const std::vector<uint8_t> bytes = WriteGameMessage(message);
    // An empty result means the record could not be written, and the sender is then not called. A
    // return of 0 from the sender counts as unsent too.
    const bool sent = !bytes.empty() &&
                      SendGameMessageOfSize(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                            static_cast<uint32_t>(bytes.size()), scope) != 0;
    if (!sent) ForgetCompletionEvent(message.completionToken);
    return sent;
}

}  // namespace

// False covers three cases the caller cannot tell apart: requests are blocked, ValidateFundRaiser
// refused, or the record did not leave. In none of them does the event stay registered, so a
// caller must not wait on it after false.
bool classGame::RequestFundRaiser(int32_t side, HANDLE event)
{
    if (AreRequestsBlocked()) return false;
    GameMessage message;
    MakeGameMessage(GAMEMSG_FUNDRAISE_REQUEST, message);
    auto& fund = std::get<FundRaisePayload>(message.payload);
    fund.side = side;
    fund.amount = 0;   // the deciding machine fills it
    if (!ValidateFundRaiser(fund)) return false;
    return SendRequest(message, event, GameMessageScope::Any);
}

// Unlike the fund raiser, this does not ask AreRequestsBlocked. The validator wants a player on
// side 0 or 1 with stamina for 3, and it refuses without a debug message.
bool classGame::RequestBuildCapital(int32_t side, HANDLE event)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_BUILD_CAPITAL_REQUEST, message);
    std::get<SidePayload>(message.payload).side = side;
    if (!ValidateBuildCapital(std::get<SidePayload>(message.payload))) return false;
    return SendRequest(message, event, GameMessageScope::Any);
}

// Has no validator, so the checks stand here. Without a world the week check is skipped and the
// request still goes out.
bool classGame::RequestEndWeek(int32_t side, HANDLE event)
{
    classWorld* world = GetWorld();
    if (m_campaignEnded || (side != 0 && side != 1)) return false;
    // The last week itself can still be ended: with a last week of 10, week 10 passes and week 11
    // is refused.
    if (world && world->GetCurrentWeek() > world->GetLastWeek()) return false;
    GameMessage message;
    MakeGameMessage(GAMEMSG_WEEK_REQUEST, message);
    std::get<SidePayload>(message.payload).side = side;
    const bool sent = SendRequest(message, event, GameMessageScope::Any);
    // Only a guest in a network game marks the flag here, and it does so for the world's active
    // player, not for the side passed in.
    if (m_multiplayer && !m_host && world) SetWeekEndFlag(static_cast<int32_t>(world->GetActivePlayer()), 1);
    return sent;
}

// Copies both sides' funds and stamina from the host's world into one record. True means that this
// machine is a host with a world; the outcome of the send is not reported.
bool classGame::SendGameSync()
{
    classWorld* world = GetWorld();
    if (!m_multiplayer || !m_host || !world) return false;
    GameMessage message;
    MakeGameMessage(GAMEMSG_GAMESYNCDATA, message);
    auto& sync = std::get<GameSyncPayload>(message.payload);
    {
        // The lock covers only the copying. The block ends before SendRequest, so the world is not
        // held while the record is written and sent. A side without a player keeps the payload's
        // initial values.
        WorldReadLock lock;
        for (int side = 0; side < 2; ++side) {
            if (classPlayer* p = world->GetPlayer(side)) {
                sync.funds[side] = p->GetFunds();
                sync.stamina[side] = p->GetStamina();
            }
        }
    }
    SendRequest(message, nullptr, GameMessageScope::Host);
    return true;
}

bool classGame::SendAddIcon(const GameMessageIcon& icon)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_ADDICON, message);
    std::get<AddIconPayload>(message.payload).icon = icon;
    // Only the deciding machine's record goes out; until it comes back through this machine's
    // dispatcher the icon is on no map, and what goes meanwhile must find it here.
    if (!IsMultiplayer() || IsHost()) {
        // Caps the list: the 257th entry pushes out the oldest, so an icon sent long ago can no
        // longer be found here.
        constexpr size_t kRemembered = 256;
        m_iconsOnTheWay.push_back(IconOnTheWay{icon.iconId, icon.iconType, icon.ownerId, icon.stateIndex});
        if (m_iconsOnTheWay.size() > kRemembered) m_iconsOnTheWay.pop_front();
    }
    SendRequest(message, nullptr, GameMessageScope::Host);
    return true;
}

// Draws serials until an identifier is free both on the map and among the icons still on the way.
// Checking the map alone could give out the number of an icon that was sent but has not arrived.
int32_t classGame::ChooseTravellingIconId(int32_t kind)
{
    CMapIconManager* manager = GetMapIconManager();
    const auto inUse = [&](int32_t id) {
        GameMessageIcon known;
        if (manager && FindMapIconRecord(*manager, id, known)) return true;
        return std::any_of(m_iconsOnTheWay.begin(), m_iconsOnTheWay.end(),
                           [id](const IconOnTheWay& sent) { return sent.iconId == id; });
    };
    int32_t id = MakeTravellingIconId(m_nextTravellingSerial++, kind);
    // Each try uses up a serial, so a rejected number is not drawn again on the next call. The
    // bound allows the first identifier and up to 65535 more, which keeps the loop finite.
    for (int tries = 1; tries < 0x10000 && inUse(id); ++tries) id = MakeTravellingIconId(m_nextTravellingSerial++, kind);
    return id;
}

// Searches from the oldest entry and returns the first match, or -1 when there is none. A
// stateIndex of -1 accepts an icon in any state; the kind and the owner must match in each case.
int32_t classGame::FindIconOnTheWay(bool (*ofKind)(int32_t), int32_t ownerId, int32_t stateIndex) const
{
    for (const IconOnTheWay& sent : m_iconsOnTheWay)
        if (ofKind(sent.iconType) && sent.ownerId == ownerId && (stateIndex == -1 || sent.stateIndex == stateIndex))
            return sent.iconId;
    return -1;
}

// Nothing is checked and true is returned whatever became of the send, so the result does not show
// that the icon will go.
bool classGame::RequestDeleteIcon(int32_t iconId)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_DELETE_ICON_REQUEST, message);
    std::get<IconIdPayload>(message.payload).iconId = iconId;
    SendRequest(message, nullptr, GameMessageScope::Any);
    return true;
}

// Like RequestDeleteIcon, reports true regardless of the send. The payload takes side and state
// first and the icon last, unlike the parameters.
bool classGame::RequestDeleteHeadquarters(int32_t iconId, int32_t side, int32_t state)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_HQ_DELETE_REQUEST, message);
    message.payload = HeadquartersDeletePayload{side, state, iconId};
    SendRequest(message, nullptr, GameMessageScope::Any);
    return true;
}

bool classGame::RequestMoveIcon(const IconMovePayload& record, HANDLE event)
{
    if (AreRequestsBlocked()) return false;
    GameMessage message;
    MakeGameMessage(GAMEMSG_ICONMOVE_REQUEST, message);
    auto& move = std::get<IconMovePayload>(message.payload);
    move = record;
    // Ticks in the caller's record are overwritten, so a move is timed from the moment it is
    // requested: at tick 100 it starts at 101 and arrives at 105.
    move.startTick = m_currentTick + 1;
    move.arrivalTick = m_currentTick + 5;
    // Outside network games this also refuses a human side's own candidate while its previous
    // flight is under way, even when the move could be paid for.
    if (!ValidateMove(move)) return false;
    return SendRequest(message, event, GameMessageScope::Any);
}

bool classGame::RequestCampaignSpeech(int32_t side, int32_t targetSide, int32_t forFlag, const char* issue, HANDLE event)
{
    if (AreRequestsBlocked()) return false;
    classWorld* world = GetWorld();
    // The side is tested before GetPlayer is called. A bad side leaves the player null and the
    // state at -1, and ValidateCampaign then refuses the record.
    classPlayer* player = world && (side == 0 || side == 1) ? world->GetPlayer(side) : nullptr;
    GameMessage message;
    MakeGameMessage(GAMEMSG_CAMPAIGN_REQUEST, message);
    auto& speech = std::get<CampaignPayload>(message.payload);
    speech.speakingSide = side;
    speech.targetSide = targetSide;
    speech.forIssue = forFlag;
    classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    speech.state = candidate ? candidate->GetCurrentState() : -1;
    // A null issue becomes an empty text, and a longer one is cut to the payload's limit before it
    // is checked and sent.
    speech.issue = std::string(issue ? issue : "").substr(0, CampaignPayload::kIssueChars);
    if (!ValidateCampaign(speech)) return false;
    return SendRequest(message, event, GameMessageScope::Any);
}

bool classGame::SendInterviewSetup(const char* secondText, const char* forumName, int32_t state, int32_t side)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_INTERVIEW_SETUP, message);
    // The forum name comes before the second text in the payload, the reverse of the parameter
    // order. Both are texts, so a swap would compile unnoticed.
    message.payload = InterviewSetupPayload{state, side, forumName ? forumName : "", secondText ? secondText : ""};
    return SendRequest(message, nullptr, GameMessageScope::Host);
}

// The answer is not looked up here, so true means only that the record left. A null response
// travels as an empty text.
bool classGame::RequestSubmitInterviewResponse(const char* response, int32_t side, int32_t question)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_SUBMIT_INTERVIEW_RESPONSE_REQUEST, message);
    message.payload = InterviewResponsePayload{side, question, response ? response : ""};
    return SendRequest(message, nullptr, GameMessageScope::Any);
}

bool classGame::RequestNewAd(const NewAdPayload& record, HANDLE event)
{
    if (AreRequestsBlocked()) return false;
    GameMessage message;
    MakeGameMessage(GAMEMSG_NEWAD_REQUEST, message);
    auto& ad = std::get<NewAdPayload>(message.payload);
    ad = record;
    // Set after the copy, which would otherwise bring back the caller's tick. The price is not
    // stored here; ValidateAd works it out from the ad type, the candidate's state and the owner.
    ad.startTick = m_currentTick + 1;
    if (!ValidateAd(ad)) return false;
    return SendRequest(message, event, GameMessageScope::Any);
}

// The structure type decides only the first building, where the validator accepts 1, 4 or 7. Where
// the side already has a structure, the next level of that one is priced instead.
bool classGame::RequestHeadquarters(int32_t side, int32_t state, int32_t structureType, HANDLE event)
{
    if (AreRequestsBlocked()) return false;
    GameMessage message;
    MakeGameMessage(GAMEMSG_HQ_REQUEST, message);
    message.payload = HeadquartersPayload{side, state, structureType};
    if (!ValidateHeadquarters(std::get<HeadquartersPayload>(message.payload))) return false;
    return SendRequest(message, event, GameMessageScope::Any);
}

bool classGame::RequestInterviewAttend(int32_t side, int32_t forumSlot, HANDLE event)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_INTERVIEW_ATTEND_REQUEST, message);
    // The slot goes first in the payload, though the side comes first in the parameters. The check
    // passes a slot that is unowned (-1) or already held by this side.
    message.payload = InterviewAttendPayload{forumSlot, side};
    if (!CheckForumRequest(std::get<InterviewAttendPayload>(message.payload))) return false;
    return SendRequest(message, event, GameMessageScope::Any);
}

bool classGame::RequestHireActivist(int32_t side, int32_t state, int32_t type, HANDLE event)
{
    // The identifier packs type, state and a low byte that starts at 100. Type 14 in state 5 gives
    // 917504 + 1280 + 100 = 918884 if that one is free.
    const int32_t id = FindFreeActivistId(type, state);
    if (id < 0) {
        DebugMessage("Activist hire refused: every identifier of type %d in state %d is in use.", type, state);
        return false;
    }
    GameMessage message;
    MakeGameMessage(GAMEMSG_ACTIVIST_HIRE_REQUEST, message);
    // The trailing 1 and 0 mark a paid hire without a report, the only combination
    // ValidateHireActivist accepts.
    message.payload = ActivistPayload{state, side, type, id, 1, 0};
    if (!ValidateHireActivist(std::get<ActivistPayload>(message.payload))) return false;
    return SendRequest(message, event, GameMessageScope::Any);
}

bool classGame::SendActivistSetup(int32_t state, int32_t type, int32_t identifier)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_ACTIVIST_SETUP, message);
    // No side has hired this activist: the side is written as 0 and the hired flag is 0, which
    // sets the record apart from a paid hire.
    message.payload = ActivistPayload{state, 0, type, identifier, 0, 0};
    return SendRequest(message, nullptr, GameMessageScope::Host);
}

bool classGame::RequestDeleteActivist(int32_t identifier, uint8_t report)
{
    classWorld* world = GetWorld();
    CPoliticalActivist* activist = world ? world->FindActivist(identifier) : nullptr;
    if (!activist) return false;
    GameMessage message;
    MakeGameMessage(GAMEMSG_ACTIVIST_DELETE_REQUEST, message);
    // State, owner and kind are read from the activist itself, so the caller needs only the
    // identifier and cannot send values that disagree with the world.
    message.payload = ActivistPayload{activist->GetState(), activist->GetOwner(), activist->GetKind(), identifier, 0, report};
    return SendRequest(message, nullptr, GameMessageScope::Any);
}

// Gives an activist without an owner (-1) to the side that plays the given party; one that is
// already owned is left alone.
bool classGame::SendActivistAssign(int32_t identifier, int32_t party)
{
    classWorld* world = GetWorld();
    CPoliticalActivist* activist = world ? world->FindActivist(identifier) : nullptr;
    if (!activist || activist->GetOwner() != -1) return false;
    classPlayer* side0 = world->GetPlayer(0);
    // Side 1 is chosen only when side 0 has a player of another party. If side 0 plays party 0,
    // party 1 leads to side 1; with no player on side 0 the result is 0.
    const int32_t side = (side0 && side0->GetParty() != party) ? 1 : 0;
    GameMessage message;
    MakeGameMessage(GAMEMSG_ACTIVIST_ASSIGN, message);
    // The kind is read back from the identifier's upper bits: 918884 >> 16 is 14.
    message.payload = ActivistPayload{activist->GetState(), side, identifier >> 16, identifier, 0, 0};
    return SendRequest(message, nullptr, GameMessageScope::Host);
}

bool classGame::RequestDeleteAd(int32_t adId)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_AD_DELETE_REQUEST, message);
    std::get<AdDeletePayload>(message.payload).adId = adId;
    SendRequest(message, nullptr, GameMessageScope::Any);
    return true;
}

bool classGame::RequestEndorsement(int32_t side, const char* name, HANDLE event)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_SI_ENDORSE_REQUEST, message);
    auto& endorse = std::get<EndorsePayload>(message.payload);
    endorse.side = side;
    // Cut before validation, so the name looked up in the scenario is exactly the one that is
    // sent. An unknown name, too little clout or an endorsement already held is refused.
    endorse.name = std::string(name ? name : "").substr(0, EndorsePayload::kNameChars);
    if (!ValidateEndorsement(endorse)) return false;
    return SendRequest(message, event, GameMessageScope::Any);
}

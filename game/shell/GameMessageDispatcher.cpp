// The game-message dispatcher: the one place where game messages take effect. Requests are
// validated and turned into their confirmed forms on the deciding machine; confirmed forms are
// validated again and applied to the campaign on every machine.
#include <algorithm>
#include <malloc.h>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TextFormatter.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/CampaignActions.h"
#include "game/campaign/CampaignOperations.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/PopupPayloads.h"
#include "game/shell/ActivistAnnouncements.h"
#include "game/screens/SpendingDialogHooks.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/CustomCandidateTransfer.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CScenario.h"
#include "game/content/InterestGroup.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/CompletionEvents.h"
#include "game/shell/GameSetupExchange.h"
#include "game/shell/GameStrings.h"
#include "game/shell/SaveGameManager.h"
#include "game/shell/ShellWindowLink.h"
#include "game/shell/ShellSaveGames.h"
#include "game/shell/SteamPlatform.h"
#include "game/shell/GameMessageBytes.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameScreens.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/ui/MWin.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CAdjustPresenceProcess.h"
#include "game/shell/CMoveCharacterProcess.h"
#include "game/shell/CPlaceAdProcess.h"
#include "game/shell/CPlaceHeadquartersProcess.h"
#include "game/shell/CPlaceHiredActivistProcess.h"
#include "game/shell/CPlaceIconProcess.h"
#include "game/shell/CPlaceInterviewProcess.h"
#include "game/shell/GameMessages.h"
#include "game/shell/GameRoomNotices.h"
#include "game/shell/InterviewNotices.h"
#include "game/shell/LobbyRecords.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/RootWindowEvents.h"
#include "game/shell/SpeechConfetti.h"
#include "platform/win32/Time.h"
#include "platform/win32/WinUser.h"

namespace {

constexpr int32_t kInterviewPopup = 24;
constexpr int32_t kLoadingPopup = 39;

// A map effect plays in the shell's processes; nothing without them, a map or the builder.
void PlayMapEffect(SmartPtr<CProcess> effect)
{
    CProcessManager* processes = GetHandOverProcessManager();
    if (effect && processes) processes->Attach(effect);
}

const MapIconOperations* MapEffects() { return GetMapIconManager() ? GetMapIconOperations() : nullptr; }

// A structure's kind names its owner's party: where both sides' structure icons carry no owner
// figure (icon-only mode), only the kind tells whose structure an icon is.
bool IsSecondPartyStructureIcon(int32_t type) { return IsStructureIconType(type) && IsRepIconType(type); }
bool IsFirstPartyStructureIcon(int32_t type) { return IsStructureIconType(type) && !IsRepIconType(type); }

// Where the side's candidate token stands on this map; false when the map shows none.
bool CandidateTokenPosition(int32_t side, float position[3])
{
    classWorld* world = GetWorld();
    classPlayer* player = world && (side == 0 || side == 1) ? world->GetPlayer(side) : nullptr;
    const classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    CMapIconManager* manager = GetMapIconManager();
    if (!candidate || !manager) return false;
    const int32_t token = FindCandidateMapIcon(*candidate);
    GameMessageIcon icon;
    if (token == -1 || !FindMapIconRecord(*manager, token, icon)) return false;
    std::memcpy(position, icon.position, sizeof(icon.position));
    return true;
}

// The side's share of the state's poll; 0 for a state off the map.
float SidePollShare(const classWorld& world, int32_t state, int32_t side)
{
    const classState* here = world.GetClassState(state);
    if (!here) return 0.0f;
    PartyTriple poll;
    here->ComputePoll(poll, true);
    return world.SwapSideAndPartyOrder(poll)[side == 1 ? 1 : 0];
}

// The operative record behind an agent token (a running mate's or a structure's operative), when
// it belongs to the side whose token it is: a token never moves the other side's operative.
classWorld::OperativeRecord* TokenOperative(classWorld& world, const GameMessageIcon& icon)
{
    if (!IsAgentIconType(icon.iconType)) return nullptr;
    classWorld::OperativeRecord* record = world.FindRunningMateRecord(static_cast<uint32_t>(icon.ownerId));
    return record && record->side == classGame::GetIconOwnerSide(icon) ? record : nullptr;
}

// Where the world has the icon's character: the candidate's, the running mate's or the
// activist's state, or the state an operative works in; the icon's own state for a character the
// world does not place. A flying token's map record is only its picture (and lands on the render
// thread's time).
int32_t MoverWorldState(const GameMessageIcon& icon)
{
    classWorld* world = GetWorld();
    if (!world) return icon.stateIndex;
    if (IsActivistIconType(icon.iconType)) {
        const CPoliticalActivist* activist = world->FindActivist(icon.ownerId);
        return activist ? activist->GetState() : icon.stateIndex;
    }
    if (const classWorld::OperativeRecord* operative = TokenOperative(*world, icon)) return operative->currentState;
    classPlayer* player = world->GetPlayer(classGame::GetIconOwnerSide(icon));
    classCandidate* character = !player                                 ? nullptr
                                : IsCandidateIconType(icon.iconType)     ? player->GetCandidate()
                                : IsRunningMateIconType(icon.iconType)   ? player->GetRunningMate()
                                                                         : nullptr;
    return character ? character->GetCurrentState() : icon.stateIndex;
}

// Marks the icon's character as standing in the state.
void PutMoverInState(const GameMessageIcon& icon, int32_t state)
{
    classWorld* world = GetWorld();
    if (!world) return;
    WorldWriteLock lock;
    if (IsActivistIconType(icon.iconType)) {
        if (CPoliticalActivist* activist = world->FindActivist(icon.ownerId)) activist->SetState(static_cast<uint32_t>(state));
        return;
    }
    // The week's awareness of an operative (a running mate's too) goes where its record works.
    if (classWorld::OperativeRecord* operative = TokenOperative(*world, icon)) operative->currentState = state;
    classPlayer* player = world->GetPlayer(classGame::GetIconOwnerSide(icon));
    if (!player) return;
    if (IsCandidateIconType(icon.iconType)) {
        if (classCandidate* candidate = player->GetCandidate()) candidate->SetCurrentState(state);
    } else if (IsRunningMateIconType(icon.iconType)) {
        if (classCandidate* mate = player->GetRunningMate()) mate->SetCurrentState(state);
    }
}

// An activist's move, whole at its record: it stops working where it stood (its card goes when
// it still waited for its drop) and works in the target state, dropped. Its travelling flag is set
// and cleared in this one step: the computer opponent reads it, and the flight is only a picture.
void MoveActivistInWorld(int32_t activist, int32_t targetState)
{
    classWorld* world = GetWorld();
    if (!world) return;
    WorldWriteLock lock;
    if (BeginActivistMove(*world, activist)) FinishActivistMove(*world, activist, targetState);
}

// An activist that is known and may not move (placed, or of a kind that never moves) refuses its
// move; an unknown one changes nothing in the world.
bool ActivistRefusesMove(const GameMessageIcon& icon)
{
    if (!IsActivistIconType(icon.iconType)) return false;
    classWorld* world = GetWorld();
    if (!world) return false;
    WorldReadLock lock;
    const CPoliticalActivist* activist = world->FindActivist(icon.ownerId);
    return activist && !activist->CanMove();
}

// The move as the campaign takes it, on every machine when its record is applied: the mover
// stands in the target state and, when it comes from another, its side's presence there rises
// (2 for a candidate, 1 for an agent). What the computer opponent decides next, and what a save
// keeps, must not hang on how far the frames have carried the flight.
void ApplyMoveToWorld(const IconMovePayload& move)
{
    if (IsActivistIconType(move.icon.iconType)) {
        MoveActivistInWorld(move.icon.ownerId, move.targetState);
        return;
    }
    PutMoverInState(move.icon, move.targetState);
    const bool candidate = IsCandidateIconType(move.icon.iconType);
    if ((candidate || IsAgentIconType(move.icon.iconType)) && move.icon.stateIndex != move.targetState) {
        const int32_t side = classGame::GetIconOwnerSide(move.icon);
        if (side >= 0)
            CAdjustPresenceProcess::Apply(side, move.targetState,
                                          candidate ? CAdjustPresenceProcess::kCandidateArrival
                                                    : CAdjustPresenceProcess::kAgentArrival);
    }
}

// Starts the flight of a confirmed move in the shell's processes: the picture of a move the
// campaign has already taken. A candidate token's move is marked as the local player's, or (in a
// single-player game) as the computer opponent's. Without the processes the token stands at its
// target at once.
void StartMoveProcess(const IconMovePayload& move, int32_t localSide, bool multiplayer)
{
    CProcessManager* processes = GetHandOverProcessManager();
    CMapIconManager* manager = GetMapIconManager();
    MoveCharacterRecord record;
    record.iconId = move.icon.iconId;
    for (int i = 0; i < 3; ++i) record.target[i] = move.targetPosition[i];
    record.targetState = move.targetState;
    record.startTick = move.startTick;
    record.extra = move.arrivalTick;
    record.speedIndex = move.moveOption;
    record.travellingIconId = move.travellingIconId;
    // An earlier flight of the token that still flies lands now: the new one leaves from there.
    GameMessageIcon standing = move.icon;
    if (CMoveCharacterProcess* earlier = CMoveCharacterProcess::FindMove(move.icon.iconId)) {
        for (int i = 0; i < 3; ++i) record.from[i] = earlier->GetRecord().target[i];
        record.hasFrom = true;
        earlier->Land();
    } else if (manager && FindMapIconRecord(*manager, move.icon.iconId, standing)) {
        for (int i = 0; i < 3; ++i) record.from[i] = standing.position[i];
        record.hasFrom = true;
    }
    if (!processes) {
        GameMessageIcon arrived;
        if (manager && FindMapIconRecord(*manager, move.icon.iconId, arrived)) {
            for (int i = 0; i < 3; ++i) arrived.position[i] = move.targetPosition[i];
            arrived.stateIndex = move.targetState;
            arrived.flags |= MAP_ICON_DATA::kShown;   // a figure that waited for its drop shows where it lands
            ApplyAddIconRecord(*manager, arrived);
            RefreshMapIcons();
        }
        return;
    }
    auto* process = new CMoveCharacterProcess(record);
    const MapIconOperations* effects = MapEffects();
    if (IsCandidateIconType(move.icon.iconType)) {
        const int32_t side = classGame::GetIconOwnerSide(move.icon);
        if (side == localSide) process->SetType(CMoveCharacterProcess::kLocalCandidateType);
        else if (!multiplayer && side >= 0) process->SetType(CMoveCharacterProcess::kComputerCandidateType);
    }
    // The arrival shows the awareness it brought (the presence itself counts from the record).
    const bool candidate = IsCandidateIconType(move.icon.iconType);
    if ((candidate || IsAgentIconType(move.icon.iconType)) && move.icon.stateIndex != move.targetState &&
        classGame::GetIconOwnerSide(move.icon) >= 0 && effects && effects->statusAnimation)
        process->AppendNext(effects->statusAnimation(move.targetPosition, kStatusAwareness, 0, 0));
    // What the move costs flies off the token as it leaves: one icon for each stamina point, one
    // for each started hundred of money.
    const uint32_t flags = (move.staminaCost != 0 ? kStatusStamina : 0u) | (move.moneyCost != 0 ? kStatusCash : 0u);
    if (flags != 0 && effects && effects->statusAnimation) {
        const float* at = record.hasFrom ? record.from : standing.position;
        float leaving[3] = {at[0], at[1], at[2]};
        PlayMapEffect(effects->statusAnimation(leaving, flags, static_cast<uint32_t>(move.staminaCost),
                                               static_cast<uint32_t>(move.moneyCost / 100 + 1)));
    }
    processes->Attach(SmartPtr<CProcess>(process));
}

constexpr uint32_t kOpponentLeftMessage = 1531;
constexpr uint32_t kEndCampaignMessage = 1532;
constexpr uintptr_t kControllerCommand = 1535;
constexpr int32_t kGameSyncTickInterval = 10;

// Sends a record in the form of another identifier through the host-scope sender of its size;
// the completion token travels inside the record.
bool Forward(GameMessage message, int32_t identifier)
{
    message.identifier = identifier;
    const std::vector<uint8_t> bytes = WriteGameMessage(message);
    if (bytes.empty()) return false;
    return SendGameMessageOfSize(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                 static_cast<uint32_t>(GameMessageDefaultSize(identifier)), GameMessageScope::Host) != 0;
}

classPlayer* SidePlayer(int32_t side)
{
    classWorld* world = GetWorld();
    return (world && (side == 0 || side == 1)) ? world->GetPlayer(side) : nullptr;
}

// The route the senders use: it asks the controller of the moment, so it never outlives it.
class GameControllerRoute final : public IGameMessageRoute {
public:
    bool IsMultiplayer() const override { return GetGame() && GetGame()->IsMultiplayer(); }
    bool IsHost() const override { return GetGame() && GetGame()->IsHost(); }
    CMultiplayerEngine* GetMultiplayerEngine() const override
    {
        return GetGame() ? GetGame()->GetMultiplayerEngine() : nullptr;
    }
    HWND GetMainWindowHandle() const override { return GetGame() ? GetGame()->GetMainWindowHandle() : nullptr; }
};

GameControllerRoute g_route;

// Front pages (popup kind 22) the confirmed records call for.
constexpr int32_t kNewspaperKind = 22;

void PresentPaper(CNewspaperMsg* paper)
{
    paper->AddRef();
    PresentPopup(kNewspaperKind, paper);
    paper->Release();
}

void PresentNegativeAdPaper(const GameMessage& record, int32_t payingSide)
{
    const std::vector<uint8_t> bytes = WriteGameMessage(record);
    if (bytes.empty()) return;
    auto* paper = new CNewspaperMsg;
    paper->playerIndex = payingSide;
    std::memcpy(paper->adRecord.data(), bytes.data(), std::min(bytes.size(), paper->adRecord.size()));
    PresentPaper(paper);
}

void PresentActivistPaper(const std::string& story, int32_t owner)
{
    auto* paper = new CNewspaperMsg;
    paper->playerIndex = owner;
    paper->storyText = story;
    PresentPaper(paper);
}

// A structure raised to its top level brings an operative into its state: one record on every
// machine, and one token the deciding machine sends to both maps. A side with an operative in the
// state already, or one that started there (a structure pulled down and raised again), gets none.
void AddHeadquartersOperative(classWorld& world, int32_t side, int32_t state)
{
    const uint32_t key = classWorld::MakeOperativeKey(side, 0, state);
    GameMessageIcon icon;
    {
        WorldWriteLock lock;
        if (world.FindRunningMateRecord(key)) return;
        for (const classWorld::OperativeRecord* r : world.GetOperatives())
            if (r->side == side && r->currentState == state) return;
        if (!world.AddOperative(side, state, false)) return;
        if (!PrepareRunningMateIcon(world.GetPlayer(side), state, static_cast<int32_t>(key), icon)) return;
    }
    if (!IsAgentIconType(icon.iconType)) return;
    if (CProcessManager* processes = GetHandOverProcessManager()) {
        processes->Attach(SmartPtr<CProcess>(new CPlaceIconProcess(icon)));
    } else if (classGame* game = GetGame(); game && (!game->IsMultiplayer() || game->IsHost())) {
        game->SendAddIcon(icon);
    }
}

// The operative a structure brought at its top level leaves with the structure, wherever it
// works now: its record on every machine, and its token. Answers the token's owner when the
// record went but no token stands (it may still be on its way), else -1.
int32_t RemoveHeadquartersOperative(classWorld& world, int32_t side, int32_t state)
{
    const uint32_t key = classWorld::MakeOperativeKey(side, 0, state);
    if (!world.RemoveOperative(key)) return -1;
    const int32_t token = FindOwnedMapIcon(static_cast<int32_t>(key), &IsAgentIconType);
    if (token == -1) return static_cast<int32_t>(key);
    if (classGame* game = GetGame()) game->RequestDeleteIcon(token);
    world.RemoveAsset(token);
    return -1;
}

}  // namespace

void classGame::Init(HWND mainWindow, CMultiplayerEngine* engine)
{
    m_currentTick = 0;
    m_requestBlock = 1;
    m_host = m_multiplayer = 0;
    m_weekCounter = 0;
    m_nextAdId = 0;
    m_nextTravellingSerial = 0;
    ForgetWithdrawnIcons();
    m_campaignRunning = m_restored = m_campaignEnded = 0;
    m_password.clear();
    m_latency = 0.0f;
    m_networkMode = 0;
    m_candidateInfoReceived = m_opponentInfoReceived = 0;
    for (int side = 0; side < 2; ++side) {
        m_weekRequested[side] = false;
        m_weekEndFlags[side] = 0;
        ForgetCompletionEvent(m_weekRequestToken[side]);
        m_weekRequestToken[side] = 0;
    }
    m_deferred.Clear();
    m_openInterviews.Clear();
    m_mainWindow = mainWindow;
    m_engine = engine;
    SetGameMessageRoute(&g_route);
}

void classGame::Shutdown()
{
    if (GetGameMessageRoute() == &g_route) SetGameMessageRoute(nullptr);
    m_deferred.Clear();
    m_mainWindow = nullptr;
    m_engine = nullptr;
}

void classGame::HandlePing(int32_t identifier, uint32_t pingTick, uint32_t value)
{
    if (!m_multiplayer) return;
    if (m_host) {
        if (identifier != GAMEMSG_PINGPONG_RESPONSE) return;
        // Unsigned difference: a tick count that wrapped since the ping still measures right.
        const uint32_t elapsed = GetTickCount() - pingTick;
        m_latency = (static_cast<float>(elapsed) * 0.5f + m_latency) * 0.5f;
        return;
    }
    if (identifier != GAMEMSG_PINGPONG) return;
    m_latency = static_cast<float>(value);
    GameMessage answer;
    MakeGameMessage(GAMEMSG_PINGPONG_RESPONSE, answer);
    answer.payload = PingPayload{pingTick, GetTickCount()};
    const std::vector<uint8_t> bytes = WriteGameMessage(answer);
    SendGameMessage16(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

int32_t classGame::OnGameMessage(uint32_t message, uintptr_t wParam, void* lParam)
{
    if (message == kOpponentLeftMessage) {
        if (wParam == kControllerCommand) ContinueAgainstComputer();
        return 1;
    }
    if (message == kEndCampaignMessage) {
        if (wParam == kControllerCommand) SetCampaignRunning(0);   // stops the clock and the opponent, bounded
        return 1;
    }
    if (message != kGameMessageWindowMessage) return 0;
    auto* record = static_cast<uint8_t*>(lParam);
    if (!record) return 0;
    // A record posted in this process is at least as long as its identifier's layout (the
    // senders pad it); its variable part, if any, is read within that layout.
    const int32_t identifier = GameMessageReader(record, 4).I32();
    size_t size = GameMessageDefaultSize(identifier);
    if (size == 0) size = kGameMessageHeaderSize;
    // A variable record handed over to be freed here is a heap copy: its allocation bounds the
    // variable part, whose own length or count is then checked against it. A record the sender
    // keeps may live anywhere and is read within its layout only.
    if (wParam == 0 && IsVariableGameMessage(identifier)) size = std::max(size, malloc_usable_size(record));
    bool deferred = false;
    const int32_t result = DispatchRecord(record, size, deferred);
    if (!deferred && wParam == 0) FreeGameMessage(record);
    return result;
}

size_t classGame::DispatchDeferredMessages()
{
    return m_deferred.Drain([this](const DeferredGameMessages::Record& r) {
        bool deferred = false;
        DispatchRecord(r.bytes, r.size, deferred);
        if (!deferred) FreeGameMessage(r.bytes);
    });
}

int32_t classGame::DispatchRecord(uint8_t* record, size_t size, bool& deferred)
{
    deferred = false;
    GameMessage msg;
    std::string why;
    if (!ReadGameMessage(record, size, msg, &why)) {
        // The token of a record we cannot read is still ours when the record was posted here.
        if (size >= kGameMessageHeaderSize) {
            SignalCompletionEvent(GameMessageReader(record + 4, 4).U32());
        }
        DebugMessage("Game message dropped: %s.", why.c_str());
        return 0;
    }
    const uint32_t token = msg.completionToken;
    if (m_campaignEnded && msg.identifier >= GAMEMSG_TURN && msg.identifier < kGameMessageCount) {
        // Late records of an ended campaign: nothing applies, but a waiter must still resume.
        SignalCompletionEvent(token);
        return 1;
    }
    ConsoleDebugMessage("%s", GetGameMessageName(msg.identifier));

    bool handedOn = false;   // the token travels on inside a forwarded record
    int32_t result = 1;
    // Forwards the record as its confirmed form; the token travels inside it.
    auto forward = [&](int32_t confirmed) {
        if (Forward(msg, confirmed)) handedOn = true;
    };
    // Forwards with the token cleared: the waiter resumes now, not when the confirmed form lands.
    auto forwardAndSignal = [&](int32_t confirmed) {
        GameMessage copy = msg;
        copy.completionToken = 0;
        Forward(copy, confirmed);
    };
    classWorld* world = GetWorld();
    auto localSide = [this]() { return (m_multiplayer && !m_host) ? 1 : 0; };

    switch (msg.identifier) {
    case kGameMessagePlayerJoined:
        BroadcastLocalCandidate();
        if (const GameRoomNotices& room = GetGameRoomNotices(); room.playerJoined) room.playerJoined();
        break;
    case GAMEMSG_PLAYERSETUP:
        BroadcastLocalCandidate();
        break;
    case GAMEMSG_CANDIDATE: case GAMEMSG_OPPONENT:
        if (!ValidateCandidateRecord(std::get<CandidateInfoPayload>(msg.payload))) break;
        // In the room the guest sends its own set-up; once the campaign runs it asks the host,
        // which confirms to both machines. A record sent straight to the host then would change
        // the host's world alone.
        if (m_dispatchingPeerRecord && m_host && IsCampaignRunning()) {
            DebugMessage("A candidate record from the guest during the campaign was refused: it must be asked of the host.");
            break;
        }
        ApplyCandidateRecord(*this, msg.identifier == GAMEMSG_CANDIDATE ? 0 : 1,
                             std::get<CandidateInfoPayload>(msg.payload));
        if (const GameRoomNotices& room = GetGameRoomNotices(); room.candidateReceived)
            room.candidateReceived(msg.identifier == GAMEMSG_CANDIDATE ? 0 : 1);
        break;
    case GAMEMSG_WORLDSETUP:
        ApplyWorldSetupRecord(*this, std::get<WorldSetupPayload>(msg.payload));
        if (const GameRoomNotices& room = GetGameRoomNotices(); room.settingsReceived && m_multiplayer && !m_host)
            room.settingsReceived();
        break;
    case GAMEMSG_STARTGAME: {
        // A restored game shows its own loading window; a new one shows the two candidates its
        // setup blocks name.
        const bool restored = IsRestored();
        // The room gives way to the campaign: nothing else closes it, and left open it covers
        // the main screen and its End Week button.
        if (MWin* room = GetGameScreen(GameScreen::GameSetup)) room->Hide(1);
        StartGame();
        if (restored) break;
        CCandidateFileList* files = CCandidateFileList::Get();
        classCandidateFromFile* candidates[2] = {nullptr, nullptr};
        for (int32_t side = 0; files && world && side < 2; ++side)
            candidates[side] = files->FindCandidate(ReadCandidateSetupBlock(world->GetWorldSetup(), side).candidateName.c_str());
        PresentPopup(kLoadingPopup, new CLoadingWndMsg(candidates[0], candidates[1]));
        for (classCandidateFromFile* candidate : candidates)
            if (candidate) candidate->Release();
        break;
    }

    case GAMEMSG_OPPONENT_REQUEST: case GAMEMSG_CANDIDATE_REQUEST:
        if (ValidateCandidateRecord(std::get<CandidateInfoPayload>(msg.payload)))
            forward(msg.identifier == GAMEMSG_OPPONENT_REQUEST ? GAMEMSG_OPPONENT : GAMEMSG_CANDIDATE);
        break;
    case GAMEMSG_READY_STATUS_REQUEST: forward(GAMEMSG_READY_STATUS); break;
    case GAMEMSG_CHAT_REQUEST: forward(GAMEMSG_CHAT); break;
    case GAMEMSG_INTERVIEW_DATA_REQUEST: forward(GAMEMSG_INTERVIEW_DATA); break;
    case GAMEMSG_INTERVIEW_RESPONSE_REQUEST: forward(GAMEMSG_INTERVIEW_RESPONSE); break;
    case GAMEMSG_SUBMIT_INTERVIEW_RESPONSE_REQUEST: {
        const auto& answer = std::get<InterviewResponsePayload>(msg.payload);
        if (!ValidateInterviewAnswer(answer)) break;
        // The guest's answer must answer the question its open interview is asking, once; the
        // host's own answers come from its own interview window.
        if (m_dispatchingPeerRecord &&
            !m_openInterviews.Accept(answer.side, answer.response.c_str(), *world->GetScenario())) {
            DebugMessage("GAMEMSG_SUBMIT_INTERVIEW_RESPONSE_REQUEST dropped: %s answers no question side %d is asked.",
                         answer.response.c_str(), answer.side);
            break;
        }
        forward(GAMEMSG_SUBMIT_INTERVIEW_RESPONSE);
        break;
    }
    case GAMEMSG_INTERVIEW_END_REQUEST:
        m_openInterviews.Close(std::get<InterviewEndPayload>(msg.payload).side);
        forward(GAMEMSG_INTERVIEW_END);
        break;
    case GAMEMSG_SELECT_CANDIDATE_REQUEST: forward(GAMEMSG_SELECT_CANDIDATE); break;
    case GAMEMSG_DELETE_ICON_REQUEST: forwardAndSignal(GAMEMSG_DELETE_ICON); break;
    case GAMEMSG_AD_DELETE_REQUEST: forwardAndSignal(GAMEMSG_AD_DELETE); break;
    case GAMEMSG_HQ_DELETE_REQUEST:
        if (ValidateHeadquartersDelete(std::get<HeadquartersDeletePayload>(msg.payload))) forwardAndSignal(GAMEMSG_HQ_DELETE);
        break;

    case GAMEMSG_LOBBY_USERINFO: case GAMEMSG_LOBBY_REQUESTGAMES: case GAMEMSG_LOBBY_REQUESTUSERS:
    case GAMEMSG_ACTIVIST_HIRE:
        result = 0;
        break;
    case GAMEMSG_LOBBY_USERS: {
        SetPlayerList(std::get<NameListPayload>(msg.payload).names);
        break;
    }

    case GAMEMSG_TURN: {
        const auto& turn = std::get<TurnPayload>(msg.payload);
        bool weekChanged = false;
        if (world) {
            WorldWriteLock lock;
            weekChanged = static_cast<int64_t>(world->GetCurrentWeek()) < turn.week;
            if (weekChanged) ProcessWeek(*world);
            world->SetCurrentWeek(static_cast<uint32_t>(turn.week));
            world->SetWeekFraction(turn.fraction);
        }
        if (weekChanged) {
            for (int side = 0; side < 2; ++side) {
                SignalCompletionEvent(m_weekRequestToken[side]);
                m_weekRequestToken[side] = 0;
                m_weekRequested[side] = false;
                // A guest's "asked to end the week" belongs to the week that just ended.
                m_weekEndFlags[side] = 0;
            }
            OnWeekChanged(turn.week);
        }
        m_currentTick = turn.tick;
        if (m_campaignRunning && turn.tick % kGameSyncTickInterval == 0) SendGameSync();
        break;
    }

    case GAMEMSG_WEEK_REQUEST: {
        const int32_t side = std::get<SidePayload>(msg.payload).side;
        if (side != 0 && side != 1) {
            result = 0;
            break;
        }
        if (!m_multiplayer || m_host) {
            if (token) {
                // Signalled when the week changes, not now.
                ForgetCompletionEvent(m_weekRequestToken[side]);
                m_weekRequestToken[side] = token;
                handedOn = true;
            }
            m_weekRequested[side] = true;
            if (m_aiThread && side != m_aiThread->GetSide() && world) m_aiThread->LetPlay(world->GetCurrentWeek());
            if (m_weekRequested[0] && m_weekRequested[1]) {
                // The last week cannot be saved: asking anyway would only log a failed save. The
                // count is the campaign's own, so the autosave holds it as it stands after this
                // week's save (a load of it waits the whole interval for the next one).
                if (RunWeeklyAutoSave(m_weekCounter, !m_multiplayer && CampaignCanBeSaved())) {
                    const char* text = GetStringTables() ? GetStringTables()->GetString("SaveGame", "GameAutoSaved", true) : nullptr;
                    if (text) PresentTicker(text);
                }
                if (CTurnIncrementProcess* clock = GetTurnIncrementProcess()) clock->RequestWeekEnd();
                m_weekRequested[0] = m_weekRequested[1] = false;
            }
        }
        GameMessage note = msg;
        note.completionToken = 0;
        Forward(note, GAMEMSG_WEEK_REQUEST_NOTIFICATION);
        break;
    }

    case GAMEMSG_ADDICON: {
        CMapIconManager* manager = GetMapIconManager();
        if (!manager) {
            // Waits for the map; neither signalled nor freed here.
            m_deferred.Append(record, size);
            deferred = true;
            return 0;
        }
        const GameMessageIcon& icon = std::get<AddIconPayload>(msg.payload).icon;
        // The ad was withdrawn before its icon got here (the withdrawal found none to take away):
        // every machine had the same records, so every machine leaves the icon off.
        if (IsAdIconType(icon.iconType) && m_withdrawnAdsAwaitingIcon.erase(icon.ownerId) != 0) {
            DebugMessage("GAMEMSG_ADDICON dropped: ad %d was withdrawn.", icon.ownerId);
            break;
        }
        std::erase_if(m_iconsOnTheWay, [&](const IconOnTheWay& sent) { return sent.iconId == icon.iconId; });
        // Likewise a structure pulled down, or the operative it brought, before this machine's
        // own record came back.
        if (m_withdrawnIconsAwaitingArrival.erase(icon.iconId) != 0) {
            DebugMessage("GAMEMSG_ADDICON dropped: the owner of icon 0x%08x went.", static_cast<uint32_t>(icon.iconId));
            break;
        }
        if (ApplyAddIconRecord(*manager, icon) && world) {
            WorldWriteLock lock;
            world->AddAsset(icon.iconId, m_currentTick);
        }
        break;
    }

    case GAMEMSG_ICONMOVE_REQUEST: {
        auto& move = std::get<IconMovePayload>(msg.payload);
        // The deciding machine trusts its own map over the record, and prices the move itself.
        if (CMapIconManager* manager = GetMapIconManager()) {
            GameMessageIcon known;
            if (!FindMapIconRecord(*manager, move.icon.iconId, known)) {
                DebugMessage("GAMEMSG_ICONMOVE_REQUEST dropped: icon %d does not exist.", move.icon.iconId);
                break;
            }
            move.icon = known;
        }
        // Priced from where the campaign has the mover, not from its picture: a token still in
        // flight shows no state. The confirmed record carries that state to every machine.
        move.icon.stateIndex = MoverWorldState(move.icon);
        ComputeMoveCost(move.icon, move.targetState, move.staminaCost, move.moneyCost);
        // A start far ahead would hold the token in its state: the flight starts by the deciding
        // machine's next tick at the latest.
        if (move.startTick > m_currentTick + 1) move.startTick = m_currentTick + 1;
        if (!ValidateMove(move) || ActivistRefusesMove(move.icon)) break;
        // The vehicle's icon id is this machine's choice, sent to both: made on each machine from
        // the start tick, two moves of a side in one tick (or ticks 65,536 apart) took one id.
        move.travellingIconId = ChooseTravellingIconId(IsRepIconType(move.icon.iconType) ? 86 : 85);
        forward(GAMEMSG_ICONMOVE);
        break;
    }
    case GAMEMSG_ICONMOVE: {
        const auto& move = std::get<IconMovePayload>(msg.payload);
        if (!ValidateMove(move) || ActivistRefusesMove(move.icon)) break;
        // The campaign takes the whole move here, on every machine: it pays, and the mover
        // stands where it goes with the presence it brings. The flight is its picture.
        {
            WorldWriteLock lock;
            if (classPlayer* player = SidePlayer(GetIconOwnerSide(move.icon))) {
                if (classCandidate* c = player->GetCandidate()) c->AddStamina(-move.staminaCost);
                player->AdjustFunds(-move.moneyCost);
            }
        }
        ApplyMoveToWorld(move);
        StartMoveProcess(move, localSide(), m_multiplayer != 0);
        break;
    }

    case GAMEMSG_NEWAD_REQUEST: {
        auto& ad = std::get<NewAdPayload>(msg.payload);
        if (!ValidateAd(ad)) break;
        ad.adId = m_nextAdId++;
        ad.startTick = m_currentTick + 1;
        forward(GAMEMSG_NEWAD);
        break;
    }
    case GAMEMSG_NEWAD: {
        const auto& ad = std::get<NewAdPayload>(msg.payload);
        if (!world || ad.adId == -1 || !ValidateAd(ad)) break;
        {
            WorldWriteLock lock;
            if (!ApplyNewAd(*world, ad)) break;
            ApplyAdPlacement(*world, ad.adId);
        }
        // The icon shows from the ad's tick on, the deciding machine's record on both maps.
        if (CProcessManager* processes = GetHandOverProcessManager())
            processes->Attach(SmartPtr<CProcess>(new CPlaceAdProcess(ad.adId, ad.startTick)));
        else
            PlaceAdIcon(*world, ad.adId, m_currentTick);
        if (classPlayer* player = SidePlayer(ad.ownerSide)) TickerAdCampaign(player->GetCandidate(), ad);
        // A priced ad against the other side makes the front page, with the record as it stands.
        if (ad.adType != 0 && ad.subjectSide != ad.ownerSide) PresentNegativeAdPaper(msg, ad.ownerSide);
        break;
    }

    case GAMEMSG_CAMPAIGN_REQUEST: {
        auto& speech = std::get<CampaignPayload>(msg.payload);
        if (!world || !ValidateCampaign(speech)) break;
        bool computed;
        {
            WorldReadLock lock;
            computed = ComputeSpeech(*world, speech);
        }
        if (computed) forward(GAMEMSG_CAMPAIGN);
        break;
    }
    case GAMEMSG_CAMPAIGN: {
        const auto& speech = std::get<CampaignPayload>(msg.payload);
        if (!world || !ValidateCampaign(speech)) break;
        bool applied;
        float pollChange = 0.0f;
        {
            WorldWriteLock lock;
            const float before = SidePollShare(*world, speech.state, speech.speakingSide);
            applied = ApplySpeech(*world, speech);
            pollChange = SidePollShare(*world, speech.state, speech.speakingSide) - before;
        }
        if (applied) {
            if (speech.speakingSide == localSide() && speech.targetSide != speech.speakingSide) {
                if (SteamPlatform* steam = SteamPlatform::Instance()) steam->AwardAchievement(7);
            }
            // A speech in a state shows what it did to the speaker's poll there, and the crowd's answer.
            float token[3];
            const bool tokenShown = CandidateTokenPosition(speech.speakingSide, token);
            const MapIconOperations* effects = MapEffects();
            if (world->GetClassState(speech.state)) {
                if (tokenShown && effects && effects->numberAnimation) PlayMapEffect(effects->numberAnimation(pollChange, token));
                const int32_t points = static_cast<int32_t>(pollChange);
                PlayPointsSound(points >= 1);
                if (points >= 0) PlayCrowdCheer();
                else PlayCrowdBoo();
            }
            if (classPlayer* player = SidePlayer(speech.speakingSide)) TickerCampaignSpeech(player->GetCandidate(), speech);
            if (tokenShown && effects && effects->speechAnimation) PlayMapEffect(effects->speechAnimation(token));
            if (tokenShown) StartSpeechConfetti(token);
        }
        break;
    }

    case GAMEMSG_FUNDRAISE_REQUEST: {
        auto& fund = std::get<FundRaisePayload>(msg.payload);
        if (!world || !ValidateFundRaiser(fund)) break;
        bool computed;
        {
            WorldReadLock lock;
            computed = ComputeFundRaiser(*world, fund);
        }
        if (computed) forward(GAMEMSG_FUNDRAISE);
        break;
    }
    case GAMEMSG_FUNDRAISE: {
        const auto& fund = std::get<FundRaisePayload>(msg.payload);
        if (!world || !ValidateFundRaiser(fund)) break;
        if (fund.amount < 0) {
            DebugMessage("GAMEMSG_FUNDRAISE dropped: negative amount %d.", fund.amount);
            break;
        }
        bool applied;
        {
            WorldWriteLock lock;
            applied = ApplyFundRaiser(*world, fund);
        }
        if (applied) {
            classPlayer* player = SidePlayer(fund.side);
            TickerFundRaiser(player->GetCandidate(), fund);
            float token[3];
            const MapIconOperations* effects = MapEffects();
            if (effects && effects->fundraiserAnimation && CandidateTokenPosition(fund.side, token))
                PlayMapEffect(effects->fundraiserAnimation(token));
            PlayFundraiserSound();
            if (fund.side == localSide() && fund.amount >= 400) {
                if (SteamPlatform* steam = SteamPlatform::Instance()) steam->AwardAchievement(6);
            }
        }
        break;
    }

    case GAMEMSG_HQ_REQUEST:
        if (ValidateHeadquarters(std::get<HeadquartersPayload>(msg.payload))) forward(GAMEMSG_HQ);
        break;
    case GAMEMSG_HQ: {
        const auto& hq = std::get<HeadquartersPayload>(msg.payload);
        if (!world || !ValidateHeadquarters(hq)) break;
        bool applied;
        int32_t levelBefore = 0;
        {
            WorldWriteLock lock;
            const classState* here = world->GetClassState(hq.state);
            levelBefore = here ? here->GetStructureLevel(hq.side) : 0;
            applied = ApplyHeadquarters(*world, hq);
        }
        const bool built = levelBefore == 0;
        // A new structure gets an icon; an upgrade raises the one it has.
        if (CProcessManager* processes = GetHandOverProcessManager(); applied && processes) {
            processes->Attach(SmartPtr<CProcess>(new CPlaceHeadquartersProcess(hq.side, hq.state)));
        } else {
            if (applied && built) PlaceHeadquartersIcon(*world, hq.side, hq.state, m_currentTick);
            if (applied && !built) UpgradeHeadquartersMapIcon(*world, hq.side, hq.state);
        }
        // Raising a structure to its top level earns the local player its achievement.
        if (applied && levelBefore == 2 && hq.side == localSide()) {
            if (SteamPlatform* steam = SteamPlatform::Instance()) steam->AwardAchievement(5);
        }
        if (applied && levelBefore == 2) AddHeadquartersOperative(*world, hq.side, hq.state);
        if (applied) TickerHeadquarters(SidePlayer(hq.side)->GetCandidate(), hq);
        break;
    }
    case GAMEMSG_HQ_DELETE: {
        if (!world) break;
        const auto& hq = std::get<HeadquartersDeletePayload>(msg.payload);
        // The structure's icon as this map has it (the record's identifier is the sender's word).
        GameMessageIcon standing;
        const bool hasIcon = FindHeadquartersMapIcon(*world, hq.side, hq.state, standing);
        const int32_t owner = HeadquartersIconOwner(*world, hq.side);
        WorldWriteLock lock;
        if (ApplyHeadquartersDelete(*world, hq)) {
            auto withdraw = [this](int32_t onTheWay) {
                if (onTheWay != -1) m_withdrawnIconsAwaitingArrival.insert(onTheWay);
            };
            const classPlayer* player = world->GetPlayer(hq.side);
            const bool secondParty = player && player->GetParty() == 1;
            if (hasIcon)
                world->DemolishStructureIcon(standing.iconId);
            else
                withdraw(FindIconOnTheWay(secondParty ? &IsSecondPartyStructureIcon : &IsFirstPartyStructureIcon,
                                          owner, hq.state));
            const int32_t operativeOwner = RemoveHeadquartersOperative(*world, hq.side, hq.state);
            if (operativeOwner != -1) withdraw(FindIconOnTheWay(&IsAgentIconType, operativeOwner, -1));
        }
        break;
    }
    case GAMEMSG_AD_DELETE: {
        if (!world) break;
        const int32_t adId = std::get<AdDeletePayload>(msg.payload).adId;
        WorldWriteLock lock;
        const bool iconStands = FindOwnedMapIcon(adId, &IsAdIconType) != -1;
        if (ApplyAdDelete(*world, std::get<AdDeletePayload>(msg.payload)) && !iconStands)
            m_withdrawnAdsAwaitingIcon.insert(adId);
        break;
    }
    case GAMEMSG_DELETE_ICON: {
        // An icon that is already gone (or a map not built yet) leaves nothing to delete; its
        // asset row goes with the icon.
        const int32_t iconId = std::get<IconIdPayload>(msg.payload).iconId;
        if (CMapIconManager* manager = GetMapIconManager()) DeleteMapIconRecord(*manager, iconId);
        if (world) {
            WorldWriteLock lock;
            world->RemoveAsset(iconId);
        }
        break;
    }

    case GAMEMSG_SUBMIT_INTERVIEW_RESPONSE: {
        const auto& answer = std::get<InterviewResponsePayload>(msg.payload);
        classPlayer* player = SidePlayer(answer.side);
        if (!world || !player) break;
        // A televised answer counts nationally: the record's state is -1 from the interview
        // screen; only a record naming a state applies there.
        WorldWriteLock lock;
        ApplyInterviewResponse(*world, answer, answer.value);
        break;
    }
    case GAMEMSG_INTERVIEW_SETUP: {
        const auto& setup = std::get<InterviewSetupPayload>(msg.payload);
        if (!world) break;
        int32_t slot;
        {
            WorldWriteLock lock;
            slot = world->AddForumSlot(setup.forumName.c_str(), setup.secondText.c_str(), -1);
        }
        int32_t placed = -1;
        PlaceInterviewIcon(*world, setup.state, slot, setup.side, m_currentTick, &placed);
        // The invitation stands for a week; its process ends it and goes into saved games.
        if (CProcessManager* processes = GetHandOverProcessManager()) {
            auto* process = new CPlaceInterviewProcess(setup.state, slot, setup.side);
            process->AdoptIcon(placed);
            processes->Attach(SmartPtr<CProcess>(process));
        }
        break;
    }
    case GAMEMSG_INTERVIEW_ATTEND_REQUEST: {
        const auto& attend = std::get<InterviewAttendPayload>(msg.payload);
        if (!CheckForumRequest(attend)) break;
        {
            WorldWriteLock lock;
            classWorld::ForumSlot* slot = world->GetForumSlot(attend.forumSlot);
            // A slot is interviewed once: taking it again opens nothing new.
            if (slot->owner == -1) m_openInterviews.Open(attend.side, attend.forumSlot, slot->forumName);
            slot->owner = attend.side;
        }
        forwardAndSignal(GAMEMSG_INTERVIEW_ATTEND);
        break;
    }
    case GAMEMSG_INTERVIEW_ATTEND: {
        const auto& attend = std::get<InterviewAttendPayload>(msg.payload);
        if (!CheckForumRequest(attend)) {
            if (attend.side == localSide() && GetInterviewNotices().refused) GetInterviewNotices().refused();
            break;
        }
        {
            WorldWriteLock lock;
            world->GetForumSlot(attend.forumSlot)->owner = attend.side;
        }
        // The interviewed slot leaves the map: the deciding machine asks once for everyone,
        // whoever attends (the computer opponent's interviews too).
        if (!m_multiplayer || m_host) {
            const int32_t icon = FindSlotInterviewIcon(attend.forumSlot);
            if (icon != -1) RequestDeleteIcon(icon);
        }
        // The local player's invitation taken: the studio opens.
        if (attend.side == localSide()) PresentPopup(kInterviewPopup, new CInterviewMsgData(attend.side, attend.forumSlot));
        break;
    }
    case GAMEMSG_INTERVIEW_DATA: {
        const int32_t side = std::get<InterviewDataPayload>(msg.payload).side;
        if (side == localSide() && GetInterviewNotices().questionReceived)
            GetInterviewNotices().questionReceived(side, record, size);
        break;
    }
    case GAMEMSG_INTERVIEW_RESPONSE: {
        const auto& response = std::get<InterviewResponsePayload>(msg.payload);
        if (response.side == localSide() && GetInterviewNotices().responseReceived)
            GetInterviewNotices().responseReceived(response.side, response.response);
        break;
    }
    case GAMEMSG_INTERVIEW_END: {
        const int32_t side = std::get<InterviewEndPayload>(msg.payload).side;
        if ((side == 0 || side == 1) && GetInterviewNotices().ended) GetInterviewNotices().ended(side);
        break;
    }

    case GAMEMSG_ELECTION_RESULTS:
        if (!OnElectionResults(std::get<ElectionResultsPayload>(msg.payload))) result = 0;
        break;

    case GAMEMSG_ACTIVIST_HIRE_REQUEST:
        if (ValidateHireActivist(std::get<ActivistPayload>(msg.payload))) forward(GAMEMSG_ACTIVIST_SETUP);
        break;
    case GAMEMSG_ACTIVIST_SETUP: case GAMEMSG_ACTIVIST_ASSIGN: {
        const auto& activist = std::get<ActivistPayload>(msg.payload);
        if (!world) break;
        const bool owned = msg.identifier == GAMEMSG_ACTIVIST_ASSIGN || activist.hired;
        // In a network game the activist works from the record on, on both machines alike: held
        // back until the local player closes its announcement, it would work on one machine only.
        const bool effectNow = owned && m_multiplayer;
        bool applied;
        {
            WorldWriteLock lock;
            applied = msg.identifier == GAMEMSG_ACTIVIST_SETUP ? ApplyActivistSetup(*world, activist)
                                                               : ApplyActivistAssign(*world, activist);
            if (applied && effectNow) PlaceActivist(*world, activist.activistId);
        }
        // Nobody's new activist appears as its marker, revealed by a flash of its colour.
        if (applied && !owned) {
            GameMessageIcon placed;
            if (PlaceActivistIcon(*world, activist.activistId, m_currentTick, nullptr, &placed) &&
                msg.identifier == GAMEMSG_ACTIVIST_SETUP)
                RevealMarkerIcon(placed);
        }
        if (applied && owned) {
            if (classPlayer* player = SidePlayer(activist.side)) NewsActivist(player->GetCandidate(), activist);
            // Hired kinds from 20 on work off the map and get no icon.
            const bool withIcon = activist.type < 20 || msg.identifier == GAMEMSG_ACTIVIST_ASSIGN;
            SmartPtr<CProcess> placement(
                new CPlaceHiredActivistProcess(activist.activistId, m_currentTick, withIcon, !effectNow));
            // The local player's hire takes its place once its announcement is closed; any other
            // at once (without a process manager, right here).
            if (!(activist.side == localSide() && AnnounceActivistHire(msg.identifier, activist, placement))) {
                if (CProcessManager* processes = GetHandOverProcessManager())
                    processes->Attach(placement);
                else
                    placement->OnInitialize();
            }
            if (msg.identifier == GAMEMSG_ACTIVIST_SETUP && activist.hired && activist.side == localSide())
                NoteLocalActivistHire(activist.type);
        }
        break;
    }
    case GAMEMSG_ACTIVIST_DELETE_REQUEST: {
        const int32_t id = std::get<ActivistPayload>(msg.payload).activistId;
        if (world && world->FindActivist(id)) forward(GAMEMSG_ACTIVIST_DELETE);
        break;
    }
    case GAMEMSG_ACTIVIST_DELETE: {
        if (!world) break;
        const auto& removal = std::get<ActivistPayload>(msg.payload);
        // An announced removal makes its owner's front page under the activist's title.
        if (removal.report) {
            std::string title;
            int32_t owner = -1;
            {
                WorldReadLock lock;
                if (const CPoliticalActivist* activist = world->FindActivist(removal.activistId)) {
                    title = activist->GetTitle();
                    owner = activist->GetOwner();
                }
            }
            if (!title.empty()) PresentActivistPaper(title, owner);
        }
        WorldWriteLock lock;
        ApplyActivistDelete(*world, removal);
        break;
    }

    case GAMEMSG_SI_ENDORSE_REQUEST:
        if (ValidateEndorsement(std::get<EndorsePayload>(msg.payload))) forward(GAMEMSG_SI_ENDORSE);
        break;
    case GAMEMSG_SI_ENDORSE: {
        const auto& endorse = std::get<EndorsePayload>(msg.payload);
        if (!ValidateEndorsement(endorse)) break;
        CSpecialInterest* interest = world->GetScenario()->FindEndorsement(endorse.name.c_str());
        classPlayer* player = SidePlayer(endorse.side);
        {
            WorldWriteLock lock;
            // The price is the one the validator saw: counting the endorsement raises the next.
            const int32_t price = player->GetExperienceCost(interest->GetCost(player->GetParty()));
            interest->SetHolder(endorse.side);
            interest->ApplyEndorsement();
            player->AdjustPRClout(-price);
            player->CountEndorsement();
        }
        NewsEndorsement(player->GetCandidate(), endorse);
        AnnounceEndorsement(interest);
        break;
    }
    case GAMEMSG_LOBBY_GAMELIST:
        // The lobby window's rows; the record is freed (or kept) by the wParam rule like any other.
        LobbyRecords::DeliverGameList(m_engine, std::get<DataBlockPayload>(msg.payload).data);
        break;
    case GAMEMSG_LOBBY_AVAILABLEGAMES:
        LobbyRecords::QueryGameTable(m_engine, static_cast<uint32_t>(std::get<NameListPayload>(msg.payload).names.size()));
        break;

    case GAMEMSG_BUILD_CAPITAL_REQUEST:
        if (ValidateBuildCapital(std::get<SidePayload>(msg.payload))) forward(GAMEMSG_BUILD_CAPITAL);
        break;
    case GAMEMSG_BUILD_CAPITAL: {
        const auto& side = std::get<SidePayload>(msg.payload);
        if (!ValidateBuildCapital(side)) break;
        {
            WorldWriteLock lock;
            classPlayer* player = SidePlayer(side.side);
            if (classCandidate* c = player->GetCandidate()) c->AddStamina(-3);
            player->AdjustPoliticalCapital(1);
        }
        RefreshSpendingBalances();
        PresentRefresh();
        break;
    }

    case GAMEMSG_GAMESYNCDATA: {
        if (!m_campaignRunning || !world) break;
        const auto& sync = std::get<GameSyncPayload>(msg.payload);
        WorldWriteLock lock;
        for (int side = 0; side < 2; ++side) {
            classPlayer* player = world->GetPlayer(side);
            if (!player) continue;
            if (player->GetFunds() != sync.funds[side]) {
                player->SetFunds(sync.funds[side]);
                DebugMessage("Updating player %d money from server.", side);
            }
            classCandidate* c = player->GetCandidate();
            if (c && c->GetCurrentStamina() != sync.stamina[side] && sync.stamina[side] >= 0) {
                c->AddStamina(sync.stamina[side] - c->GetCurrentStamina());
                DebugMessage("Updating player %d stamina from server.", side);
            }
        }
        break;
    }
    case GAMEMSG_GAMESYNCISSUEDATA:
        // Only the host's issue data counts; the host's own copy of what it sent changes nothing.
        if (m_dispatchingPeerRecord) ApplyGameSyncIssueData(std::get<DataBlockPayload>(msg.payload).data, true);
        break;

    case GAMEMSG_PINGPONG: case GAMEMSG_PINGPONG_RESPONSE: {
        const auto& ping = std::get<PingPayload>(msg.payload);
        HandlePing(msg.identifier, ping.pingTick, ping.value);
        break;
    }

    case GAMEMSG_WEEK_REQUEST_NOTIFICATION: {
        classPlayer* player = SidePlayer(std::get<SidePayload>(msg.payload).side);
        StringTableManager* strings = GetStringTables();
        const char* format = strings ? strings->GetString("TickerMessages", "RequestNewWeek", true) : nullptr;
        std::string line;
        if (m_multiplayer && player && format &&
            TextFormatter::Format(format, {FormatArg(player->GetName())}, line)) {
            PresentTicker(line);
        }
        break;
    }
    case GAMEMSG_CHAT: {
        // The other player's line in the balloon of its side, as plain text.
        const auto& chat = std::get<ChatPayload>(msg.payload);
        if (m_multiplayer && (chat.side == 0 || chat.side == 1) && chat.side != localSide())
            ShowChatLine(chat.side, chat.text.c_str());
        break;
    }
    case GAMEMSG_READY_STATUS: {
        // The room's ready marks: only a side's own mark of 0 or 1.
        const auto& mark = std::get<ReadyStatusPayload>(msg.payload);
        if ((mark.slot != 0 && mark.slot != 1) || mark.ready > 1) {
            DebugMessage("GAMEMSG_READY_STATUS dropped: slot %d, mark %u.", mark.slot, mark.ready);
            break;
        }
        if (const GameRoomNotices& room = GetGameRoomNotices(); room.readyReceived) room.readyReceived(mark.slot, mark.ready);
        break;
    }
    case GAMEMSG_SELECT_CANDIDATE: {
        // Each machine shows its own candidate: the token selected and its state raised.
        const classPlayer* local = SidePlayer(localSide());
        const classCandidate* candidate = local ? local->GetCandidate() : nullptr;
        if (!candidate) break;
        const int32_t token = FindCandidateMapIcon(*candidate);
        if (token != -1 && GetMainWindowHandle())
            PostMessageA(GetMainWindowHandle(), kIconSelectedMessage, static_cast<WPARAM>(token), 0);
        const MapIconOperations* ops = GetMapIconManager() ? GetMapIconOperations() : nullptr;
        if (ops && ops->selectState) ops->selectState(candidate->GetCurrentState(), false);
        break;
    }
    case GAMEMSG_INTERVIEW_TIMER:
        break;
    // Files of a peer's custom candidate. Only a record as received from the peer is stored: its
    // length is part of what is checked, and a copy posted here is our own file.
    case GAMEMSG_CUSTOMCANDIDATEDATA_REQUEST: case GAMEMSG_CUSTOMCANDIDATEDATA:
        if (m_dispatchingPeerRecord) ReceiveCandidateFile(record, size, m_host != 0);
        break;
    case GAMEMSG_CUSTOMPORTRAIT_REQUEST: case GAMEMSG_CUSTOMPORTRAIT:
        if (m_dispatchingPeerRecord) ReceivePortrait(record, size, m_host != 0);
        break;
    case GAMEMSG_CUSTOMCONFIG_REQUEST: case GAMEMSG_CUSTOMCONFIG:
        if (m_dispatchingPeerRecord) ReceiveConfig(record, size, m_host != 0);
        break;

    default:
        // Lobby game lists and received files belong to the lobby and the computer opponent's parts.
        result = 0;
        break;
    }

    if (!handedOn) SignalCompletionEvent(token);
    return result;
}

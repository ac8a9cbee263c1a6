// Game set-up: the setup options, the exchange of the world-setup block and of both sides'
// candidate choices, running mates, unlocks, the campaign ladder and the start of the game.
#include "game/shell/GameSetupExchange.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/CustomCandidateTransfer.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/classCandidateFromFile.h"
#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/SmartPtr.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CStartGameProcess.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/GameStrings.h"
#include "game/shell/LadderProfile.h"
#include "game/shell/Preferences.h"

namespace {

constexpr int kLadderSlots = 7;
// Entry numbers run from 0 to 99, both in the locked lists and in the unlock lists of a ladder
// slot.
constexpr int kUnlockEntries = 100;

// Writes the low byte first whatever the machine's own byte order: 0x01020304 is stored as 04 03
// 02 01.
void PutLE32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A missing table manager or entry gives an empty text, so callers can build a string from the
// result without a null check.
std::string TableText(const char* table, const char* name)
{
    StringTableManager* strings = GetStringTables();
    const char* text = strings ? strings->GetString(table, name, true) : nullptr;
    return text ? text : "";
}

// Writes the record and passes it to the sender for its size. False means either that the payload
// type did not fit the identifier, which leaves no bytes, or that the sender answered 0.
bool Send(const GameMessage& message, GameMessageScope scope)
{
    const std::vector<uint8_t> bytes = WriteGameMessage(message);
    return !bytes.empty() && SendGameMessageOfSize(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                   static_cast<uint32_t>(bytes.size()), scope) != 0;
}

// The completion token stays 0, so no event waits on these records. The party name is not carried:
// the receiver looks it up again from the party number.
GameMessage CandidateRecord(int32_t identifier, const CandidateSetupBlock& block)
{
    GameMessage message;
    MakeGameMessage(identifier, message);
    auto& p = std::get<CandidateInfoPayload>(message.payload);
    p.firstText = block.playerName;
    p.internalName = block.candidateName;
    p.homeState = block.homeState;
    p.runningMateName = block.runningMateName;
    p.runningMateState = block.runningMateState;
    p.setupValue = block.setupValue;
    p.party = block.party;
    return message;
}

// A candidate definition by internal name (one reference, released by the holder).
struct DefinitionRef {
    // An empty name or a missing list leaves definition null, so every user must test it before
    // use.
    explicit DefinitionRef(const std::string& name)
    {
        CCandidateFileList* list = CCandidateFileList::Get();
        if (list && !name.empty()) definition = list->FindCandidate(name.c_str());
    }
    ~DefinitionRef()
    {
        if (definition) definition->Release();
    }
    // A copy would hold the same pointer and release the single reference twice.
    DefinitionRef(const DefinitionRef&) = delete;
    DefinitionRef& operator=(const DefinitionRef&) = delete;
    classCandidateFromFile* definition = nullptr;
};

// Text longer than the buffer is cut by snprintf, not overrun. The section and key names built
// here are short enough to fit.
std::string Format(const char* format, const char* text, unsigned long n)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, text, n);
    return buffer;
}

std::string Format(const char* format, unsigned long n)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

// Empties every entry "<prefix><n>" of the section whose value is the name.
void ClearLockedEntries(const char* section, const char* prefix, const char* name)
{
    PrefsFile* users = GetCampaignUsersFile();
    // An empty name must stop here, because it would equal every entry that is already empty.
    if (!users || !name || !*name) return;
    // The loop does not stop at the first match or at a gap, so a name listed twice is cleared in
    // both places. Keys are emptied, not removed, and the other entries keep their numbers.
    for (unsigned long n = 0; n < kUnlockEntries; ++n) {
        const std::string key = Format("%s%lu", prefix, n);
        if (users->ReadString(section, key.c_str(), "") == name) users->WriteString(section, key.c_str(), "");
    }
}

// The first ladder slot of the party prefix that names the candidate, or -1.
int32_t FindLadderSlot(const char* prefix, const std::string& candidateName)
{
    PrefsFile* ladder = GetLadderSettingsFile();
    // An empty name would match the first slot without a Candidate value, since the read falls
    // back to an empty text.
    if (!ladder || candidateName.empty()) return -1;
    for (unsigned long n = 0; n < kLadderSlots; ++n) {
        // The prefix "Dem" with n = 2 reads the section "DemSlot2"; the numbers go from 0 to 6.
        const std::string section = Format("%sSlot%lu", prefix, n);
        if (ladder->ReadString(section.c_str(), "Candidate", "") == candidateName) return static_cast<int32_t>(n);
    }
    return -1;
}

}  // namespace

// Rebuilds the whole setup block from the preferences: seed, four checked options, game name and
// the player name of side 0. Earlier contents are lost, so candidate choices have to be written
// after this call.
void classGame::LoadSetupOptions()
{
    classWorld* world = GetWorld();
    if (!world) return;
    uint8_t* block = world->GetWorldSetup();
    // The zero fill also ends the game name, because the copy below brings no terminator of its
    // own.
    std::memset(block, 0, WorldSetupLayout::kSize);
    PutLE32(block + WorldSetupLayout::kSeed, static_cast<uint32_t>(std::time(nullptr)));
    PrefsFile* prefs = GetPreferences();
    // The file may have been edited by hand: a value outside its setting's range gives way to the
    // setting's default, and the file is left as it is (the next campaign writes what it used).
    auto option = [prefs](const char* key, int32_t fallback, int32_t highest) {
        // A stored GameSpeed of 7 lies outside 0..4 and becomes 1, and a negative number is
        // refused the same way. Without a preferences file the fallback is used directly.
        const int32_t value = prefs ? prefs->ReadInt("SetupOptions", key, fallback) : fallback;
        if (value >= 0 && value <= highest) return value;
        DebugMessage("Prefs.ini: SetupOptions %s=%d is out of range (0..%d); the default %d is used", key, value,
                     highest, fallback);
        return fallback;
    };
    PutLE32(block + WorldSetupLayout::kGameSpeed, static_cast<uint32_t>(option("GameSpeed", 1, 4)));
    PutLE32(block + WorldSetupLayout::kCampaignLength, static_cast<uint32_t>(option("CampaignLength", 1, 3)));
    PutLE32(block + WorldSetupLayout::kDifficulty, static_cast<uint32_t>(option("Difficulty", 4, 9)));
    PutLE32(block + WorldSetupLayout::kStartingFunds, static_cast<uint32_t>(option("StartingFunds", 1, 3)));
    const std::string defaultName = TableText("WorldSetupScreen", "GameName");
    const std::string gameName = prefs ? prefs->ReadString("SetupOptions", "GameName", defaultName.c_str()) : defaultName;
    // A hand-edited name is cut to leave the field's terminator, as the world setup screen cuts typed ones.
    std::memcpy(block + WorldSetupLayout::kGameName, gameName.data(),
                std::min(gameName.size(), WorldSetupLayout::kGameNameSize - 1));
    SetupCandidateBlocks::Clear();
    CandidateSetupBlock side0;
    const std::string defaultPlayer = TableText("WorldSetupScreen", "PlayerName");
    side0.playerName = prefs ? prefs->ReadString("SetupOptions", "PlayerName", defaultPlayer.c_str()) : defaultPlayer;
    WriteCandidateSetupBlock(block, 0, side0);
}

// Takes a block of WorldSetupLayout::kSize bytes as the world's setup and, in a multiplayer game,
// sends it on. The answer is true once the local copy is made, even if the send failed.
bool classGame::SetWorldSetupData(const uint8_t* block)
{
    classWorld* world = GetWorld();
    if (!world || !block) return false;
    // Callers may edit the world's own block in place and pass it back; then there is nothing to
    // copy.
    if (block != world->GetWorldSetup()) std::memmove(world->GetWorldSetup(), block, WorldSetupLayout::kSize);
    if (m_multiplayer) {
        GameMessage message;
        MakeGameMessage(GAMEMSG_WORLDSETUP, message);
        auto& payload = std::get<WorldSetupPayload>(message.payload);
        std::memcpy(payload.block.data(), world->GetWorldSetup(), WorldSetupLayout::kSize);
        // The paths are cleared in the outgoing copy only, so the local block keeps its own.
        ClearCandidateFilePaths(payload.block.data());
        Send(message, GameMessageScope::Host);
    }
    return true;
}

namespace {
// A player-made candidate or running mate exists only on its maker's machine: its files go to the
// peer ahead of the record that names it.
void SendCustomCandidateFiles(const CandidateSetupBlock& block)
{
    if (!block.candidateName.empty()) SendCustomCandidateByName(block.candidateName.c_str());
    if (!block.runningMateName.empty()) SendCustomCandidateByName(block.runningMateName.c_str());
}
}  // namespace

// Stores the side 0 choice and announces it. The received flag goes to 0 first and returns to 1
// when ApplyCandidateRecord handles the record, so it tells whether this choice has come round
// yet.
bool classGame::SetCandidateInfo(const CandidateSetupBlock& block)
{
    m_candidateInfoReceived = 0;
    ConsoleDebugMessage("SetCandidateInfo - %s HomeState %d", block.candidateName.c_str(), block.homeState);
    // Player-made candidate files travel with the candidate exchange of the computer opponent's
    // part; a guest's side-0 choice is the host's to make.
    if (m_multiplayer && !m_host) return true;
    classWorld* world = GetWorld();
    if (world) WriteCandidateSetupBlock(world->GetWorldSetup(), 0, block);
    SendCustomCandidateFiles(block);
    // In a running match the host's running mate rides with its other confirmed records, so the
    // guest takes it at the same point of the week as the host.
    const bool inMatch = m_multiplayer && m_campaignRunning;
    Send(CandidateRecord(GAMEMSG_CANDIDATE, block), inMatch ? GameMessageScope::Host : GameMessageScope::Any);
    return true;
}

// The side 1 counterpart of SetCandidateInfo. A multiplayer host leaves this side alone unless
// m_lobbyFlag is set, and still answers true.
bool classGame::SetOpponentInfo(const CandidateSetupBlock& block)
{
    m_opponentInfoReceived = 0;
    DebugMessage("SetOpponentInfo - %s HomeState %d", block.candidateName.c_str(), block.homeState);
    if (m_multiplayer && m_host && !m_lobbyFlag) return true;
    classWorld* world = GetWorld();
    if (world) WriteCandidateSetupBlock(world->GetWorldSetup(), 1, block);
    DebugMessage("Posting opponent info.");
    SendCustomCandidateFiles(block);
    // A guest's running mate chosen in a running match changes the world: the host decides it and
    // sends the confirmed setup to both machines, or only the host's world would hold the mate.
    const bool guestInMatch = m_multiplayer && !m_host && m_campaignRunning;
    // Both identifiers use the same payload layout, so only the number differs between the request
    // and the plain announcement.
    Send(CandidateRecord(guestInMatch ? GAMEMSG_OPPONENT_REQUEST : GAMEMSG_OPPONENT, block), GameMessageScope::Any);
    return true;
}

// Sends again what the setup block already holds. Without multiplayer this machine speaks for both
// sides, even when a name is empty; in multiplayer each machine sends only its own side, and only
// once a candidate is chosen.
bool classGame::BroadcastLocalCandidate()
{
    DebugMessage("Broadcast local candidate info.");
    classWorld* world = GetWorld();
    if (!world) return true;
    const CandidateSetupBlock side0 = ReadCandidateSetupBlock(world->GetWorldSetup(), 0);
    const CandidateSetupBlock side1 = ReadCandidateSetupBlock(world->GetWorldSetup(), 1);
    if (!m_multiplayer) {
        SetCandidateInfo(side0);
        SetOpponentInfo(side1);
    } else if (m_host) {
        if (!side0.candidateName.empty()) SetCandidateInfo(side0);
    } else if (!side1.candidateName.empty()) {
        SetOpponentInfo(side1);
    }
    return true;
}

// Gives the side its running mate with everything that follows: home state, an operative,
// awareness, funds and a map icon. It answers false and changes nothing for a bad side, an empty
// or unknown name, or a player who already has a mate.
bool classGame::ApplyRunningMate(const char* name, int32_t side, int32_t state)
{
    classWorld* world = GetWorld();
    classPlayer* player = world && (side == 0 || side == 1) ? world->GetPlayer(side) : nullptr;
    // The test for an existing mate keeps a repeated record from adding the funds, awareness and
    // operative a second time.
    if (!player || player->GetRunningMate() || !name || !*name) return false;
    DefinitionRef ref(name);
    if (!ref.definition) return false;
    // Appearance configurations are looked up by the candidate creator; a running mate without
    // one gets a random appearance.
    ConsoleDebugMessage("WARNING: Running mate config '%s' not found. A random config will be used.",
                        ref.definition->GetConfig().c_str());
    GameMessageIcon icon;
    {
        WorldWriteLock lock;
        player->SetRunningMate(ref.definition, nullptr);
        if (classCandidate* mate = player->GetRunningMate()) {
            mate->SetHomeState(state, world->GetMapName().c_str());
            mate->SetCurrentState(state);
        }
        world->AddOperative(side, state, true);
        if (classState* s = world->GetClassState(state)) s->AddAwareness(20.0f, side);
        player->AdjustFunds(ref.definition->GetMoney() / 2);
        // The same key serves as icon and owner identifier in the bare record below, which ties
        // the token to this side and state.
        const int32_t key = static_cast<int32_t>(classWorld::MakeOperativeKey(side, 1, state));
        // Without the map the token is a bare record the map takes up once it exists.
        if (!PrepareRunningMateIcon(player, state, key, icon)) {
            icon.stateIndex = state;
            icon.iconType = player->GetParty() == 1 ? 30 : 31;
            icon.iconId = key;
            icon.ownerId = key;
        }
    }
    SendAddIcon(icon);
    return true;
}

void classGame::UnlockCandidate(const char* name) { ClearLockedEntries("LockedCandidates", "Cand", name); }
void classGame::UnlockPortrait(const char* name) { ClearLockedEntries("LockedPortraits", "Port", name); }

// Finds the opponent's place on the ladder, or -1 when there is no world, player, candidate or
// matching slot. The local side is 1 only for a multiplayer guest, so the opponent is side 1 for
// everybody else.
int32_t classGame::GetOpponentLadderSlot() const
{
    classWorld* world = GetWorld();
    if (!world) return -1;
    const int32_t local = (m_multiplayer && !m_host) ? 1 : 0;
    classPlayer* opponent = world->GetPlayer(1 - local);
    classCandidate* candidate = opponent ? opponent->GetCandidate() : nullptr;
    if (!candidate) return -1;
    return FindLadderSlot(candidate->GetPoliticalParty() == 1 ? "Rep" : "Dem", candidate->GetKey());
}

// Rewards a win over a ladder opponent: finds the opponent's slot, unlocks the candidates and
// portraits that slot lists, then moves the local profile on. Leaving early at any missing piece
// keeps the later steps from running on half the data.
void classGame::AdvanceLadder()
{
    classWorld* world = GetWorld();
    if (!world) return;
    const int32_t local = (m_multiplayer && !m_host) ? 1 : 0;
    classCandidate* mine = world->GetPlayerCandidate(local);
    classCandidate* theirs = world->GetPlayerCandidate(1 - local);
    if (!mine || !theirs) return;
    DefinitionRef localDef(mine->GetKey());
    DefinitionRef opponentDef(theirs->GetKey());
    if (!localDef.definition || !opponentDef.definition) return;
    const char* prefix = opponentDef.definition->GetPoliticalParty() == 1 ? "Rep" : "Dem";
    const int32_t slot = FindLadderSlot(prefix, opponentDef.definition->GetKey());
    if (slot < 0) return;
    // No null test is needed, because FindLadderSlot answers a slot only when this file exists.
    PrefsFile* ladder = GetLadderSettingsFile();
    const std::string section = Format("%sSlot%lu", prefix, static_cast<unsigned long>(slot));
    for (unsigned long n = 0; n < kUnlockEntries; ++n) {
        const std::string name = ladder->ReadString(section.c_str(), Format("UnlockCand%lu", n).c_str(), "");
        // Empty entries are skipped and do not end the list, so the numbering in the ladder file
        // may have gaps.
        if (!name.empty()) UnlockCandidate(name.c_str());
    }
    for (unsigned long n = 0; n < kUnlockEntries; ++n) {
        const std::string name = ladder->ReadString(section.c_str(), Format("UnlockPort%lu", n).c_str(), "");
        if (!name.empty()) UnlockPortrait(name.c_str());
    }
    PrefsFile* users = GetCampaignUsersFile();
    // The unlocks above are already done at this point, so they also count for a candidate without
    // a ladder profile.
    if (!users || !IsLadderProfileName(localDef.definition->GetKey())) return;
    const std::string profile = LadderProfileSection(localDef.definition->GetKey());
    const int32_t current = users->ReadInt(profile.c_str(), "CurOpponentIndex", 0);
    // The index counts down towards 0. Beating slot 3 while the index is 3 writes 2; beating any
    // other slot changes nothing, and at 0 the index stays.
    if (current == slot && current != 0) users->WriteInt(profile.c_str(), "CurOpponentIndex", current - 1);
}

// Resets the tick and the open interviews, turns the game speed into a week length and queues the
// process that does the actual start. A true answer does not mean that the campaign is already
// running.
bool classGame::StartGame()
{
    m_currentTick = 0;
    m_openInterviews.Clear();   // interviews belong to the campaign that opened them
    classWorld* world = GetWorld();
    if (!world) return true;
    double seconds;
    switch (static_cast<int32_t>(world->GetSetupValue(WorldSetupLayout::kGameSpeed))) {
    // In milliseconds this is 2147483000, just under the largest signed 32-bit value of
    // 2147483647, so a week lasts more than 24 days. A larger figure could turn negative where the
    // length is read as signed.
    case 0: seconds = 2147483.0; break;
    case 1: seconds = 90.0; break;
    case 2: seconds = 60.0; break;
    case 3: seconds = 45.0; break;
    case 4: seconds = 30.0; break;
    default: seconds = 60.0; break;
    }
    // Stored as milliseconds, so speed 1 gives 90000. It has to be written before the block is
    // handed to the start process below.
    world->SetSetupValue(WorldSetupLayout::kWeekLength, static_cast<uint32_t>(static_cast<int64_t>(seconds * 1000.0)));
    // The start waits for the main window and the map, so it runs as a process of the shell.
    if (CProcessManager* manager = GetHandOverProcessManager()) {
        manager->Attach(SmartPtr<CProcess>(new CStartGameProcess(world->GetWorldSetup(), WorldSetupLayout::kSize)));
    }
    return true;
}

bool classGame::SendStartGame()
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_STARTGAME, message);
    return Send(message, GameMessageScope::Host);
}

// Answers true whether or not the record left, unlike SendStartGame and
// SendSelectCandidateRequest, which report the send.
bool classGame::RequestReadyStatus(int32_t slot, uint8_t ready)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_READY_STATUS_REQUEST, message);
    // The replacement must be the payload type that belongs to the identifier, or WriteGameMessage
    // gives no bytes and nothing is sent.
    message.payload = ReadyStatusPayload{slot, ready};
    Send(message, GameMessageScope::Any);
    return true;
}

bool classGame::SendSelectCandidateRequest()
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_SELECT_CANDIDATE_REQUEST, message);
    return Send(message, GameMessageScope::Any);
}

// Handles a candidate record for either side: takes the choice where this machine needs it,
// applies the running mate once, and marks the side as received.
void ApplyCandidateRecord(classGame& game, int32_t side, const CandidateInfoPayload& record)
{
    classWorld* world = GetWorld();
    if (!world) return;
    // True means that this machine takes the record's fields. A host normally skips side 0 and a
    // guest side 1, since SetCandidateInfo or SetOpponentInfo already wrote them there; network
    // modes 2 and 3 lift that for side 0 and side 1 respectively.
    const bool owner = side == 0 ? (!game.IsHost() || game.GetNetworkMode() == 2)
                                 : (game.IsHost() || game.GetNetworkMode() == 3);
    CandidateSetupBlock block = ReadCandidateSetupBlock(world->GetWorldSetup(), side);
    if (owner) {
        ConsoleDebugMessage(side == 0 ? "GAMEMSG_CANDIDATE: Home State %d" : "GAMEMSG_OPPONENT: Home State %d",
                            record.homeState);
        block.playerName = record.firstText;
        block.candidateName = record.internalName;
        block.partyName = world->GetPartyName(record.party);
        block.homeState = record.homeState;
        block.setupValue = record.setupValue;
        block.party = record.party;
        WriteCandidateSetupBlock(world->GetWorldSetup(), side, block);
    }
    classPlayer* player = world->GetPlayer(side);
    // Runs on both machines, whatever the test above said. Once the player has a mate, later
    // records leave both the mate and its fields in the block alone.
    if (player && !player->GetRunningMate()) {
        block.runningMateName = record.runningMateName;
        block.runningMateState = record.runningMateState;
        WriteCandidateSetupBlock(world->GetWorldSetup(), side, block);
        // A record without a mate carries an empty name, which ApplyRunningMate refuses, so an
        // ordinary candidate choice passes through here without effect.
        game.ApplyRunningMate(record.runningMateName.c_str(), side, record.runningMateState);
    }
    if (side == 0) game.SetCandidateInfoReceived(1);
    else game.SetOpponentInfoReceived(1);
}

namespace {
void (*g_worldSetupReceived)() = nullptr;
}  // namespace

// Takes the host's setup on a guest, then puts the guest's own side 1 choices back. A host, a game
// without multiplayer and a block of the wrong size are all ignored.
void ApplyWorldSetupRecord(classGame& game, const WorldSetupPayload& record)
{
    classWorld* world = GetWorld();
    if (!world || !game.IsMultiplayer() || game.IsHost() || record.block.size() != WorldSetupLayout::kSize) return;
    uint8_t* block = world->GetWorldSetup();
    // Must be read before the copy below, which overwrites side 1 with the host's view of it.
    const CandidateSetupBlock own = ReadCandidateSetupBlock(block, 1);
    std::memcpy(block, record.block.data(), WorldSetupLayout::kSize);
    ClearCandidateFilePaths(block);
    // A received difficulty has not passed the range check in LoadSetupOptions, so it is limited
    // here before anything uses it.
    world->SetSetupValue(WorldSetupLayout::kDifficulty, ClampDifficulty(world->GetSetupValue(WorldSetupLayout::kDifficulty)));
    // Starts from the host's version of side 1, so a field that is not put back below keeps the
    // host's value.
    CandidateSetupBlock taken = ReadCandidateSetupBlock(block, 1);
    taken.playerName = own.playerName;
    taken.candidateName = own.candidateName;
    taken.partyName = own.partyName;
    taken.homeState = own.homeState;
    taken.runningMateState = own.runningMateState;
    taken.party = own.party;
    taken.computerFlag = own.computerFlag;
    WriteCandidateSetupBlock(block, 1, taken);
    // Called last, so the hook sees the finished block with the guest's own choices in it.
    if (g_worldSetupReceived) g_worldSetupReceived();
}

// There is room for one hook: a new one replaces the old, and null switches the notice off.
void SetWorldSetupReceivedHook(void (*hook)()) { g_worldSetupReceived = hook; }

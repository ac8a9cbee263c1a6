// Game set-up: the candidate setup blocks as bytes, the setup options, running mates, unlocks
// and the campaign ladder; the engine's packets as the controller takes them.
#include <filesystem>
#include <fstream>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/PrefsFile.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/campaign/GameSetupData.h"
#include "game/content/CCandidateFileList.h"
#include "game/shell/GameControllerNetwork.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/game/shell/DispatcherFixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace dispatchtest;

// Runs the game controller in one process, mostly through a fixture whose world, players and queue
// each test changes and then reads back. A message is turned into a record, given to the network
// receipt or to the packet entry point, and Pump works off what was queued before the world is
// checked. SetMultiplayer turns the same controller into guest (1, 0) or host (1, 1), so one world
// can play both ends, with g_engineSent holding the records sent out. Preferences, users and
// ladder files, candidate list and process manager are shared globals, so a test that installs one
// removes it again at its end.
int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

// The offsets are written as plain numbers, so a changed layout fails here instead of being
// followed silently. The five texts take 100 + 260 + 100 + 100 + 100 = 660 bytes, then five 4-byte
// numbers bring the block to 680.
TEST(CandidateSetupBlock, FieldsSitAtTheirOffsetsAndPathsAreCleared)
{
    CandidateSetupBlock block;
    block.playerName = "Pat";
    block.candidateFile = "/home/pat/secret.candidatexml";
    block.candidateName = "PatCand";
    block.runningMateName = "Mate";
    block.partyName = "Left";
    block.homeState = 4;
    block.runningMateState = 5;
    block.setupValue = -1;
    block.party = 1;
    block.computerFlag = 1;
    // The filler is not zero on purpose: the texts below end in the right place only if the writer
    // puts the terminators in itself, and a write past the block's end would show.
    std::vector<uint8_t> world(WorldSetupLayout::kSize, 0xEE);
    WriteCandidateSetupBlock(world.data(), 1, block);
    const uint8_t* b = world.data() + 1340;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b)), "Pat");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 100)), block.candidateFile);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 360)), "PatCand");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 460)), "Mate");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 560)), "Left");
    EXPECT_EQ(ReadI32(b + 660), 4);
    EXPECT_EQ(ReadI32(b + 664), 5);
    // A negative number has to survive the trip: -1 is stored as four 0xFF bytes, which ReadI32
    // joins, lowest byte first, back into -1.
    EXPECT_EQ(ReadI32(b + 668), -1);
    EXPECT_EQ(ReadI32(b + 672), 1);
    EXPECT_EQ(ReadI32(b + 676), 1);
    EXPECT_EQ(world[1340 + 680], 0xEE);   // the block ends where it should
    EXPECT_EQ(ReadCandidateSetupBlock(world.data(), 1), block);

    // A text that fills its field has no terminator; the reader stops at the field's end.
    block.playerName = std::string(120, 'x');
    // The 120 letters are cut to the 100 the field holds. A reader that looked for a terminator
    // would run on into the candidate file's path, which starts at the very next byte.
    WriteCandidateSetupBlock(world.data(), 0, block);
    EXPECT_EQ(ReadCandidateSetupBlock(world.data(), 0).playerName, std::string(100, 'x'));

    // One call wipes the path of both sides and leaves the neighbouring texts alone, as the
    // candidate name of side 1 shows.
    ClearCandidateFilePaths(world.data());
    EXPECT_EQ(ReadCandidateSetupBlock(world.data(), 0).candidateFile, "");
    EXPECT_EQ(ReadCandidateSetupBlock(world.data(), 1).candidateFile, "");
    EXPECT_EQ(ReadCandidateSetupBlock(world.data(), 1).candidateName, "PatCand");
}

TEST_F(Dispatcher, SetupOptionsAndTheWeekLengthOfTheGameSpeed)
{
    bxtest::TempDir dir;
    // The folder is new and the file has no entries yet, so the first load shows the defaults,
    // with both names taken from the string table.
    PrefsFile prefs((dir / "Prefs.ini").string().c_str(), false);
    contenttest::SetPreferences(&prefs);
    strings.AddString("WorldSetupScreen", "GameName", "My Game");
    strings.AddString("WorldSetupScreen", "PlayerName", "Player");
    game->LoadSetupOptions();
    EXPECT_EQ(world->GetSetupValue(12), 1u);
    EXPECT_EQ(world->GetSetupValue(8), 1u);
    EXPECT_EQ(world->GetSetupValue(16), 4u);
    EXPECT_EQ(world->GetSetupValue(4), 1u);
    EXPECT_EQ(world->GetSetupValue(20), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(world->GetWorldSetup() + 40)), "My Game");
    const CandidateSetupBlock side0 = ReadCandidateSetupBlock(world->GetWorldSetup(), 0);
    EXPECT_EQ(side0.playerName, "Player");
    // No state is chosen yet. That has to be -1, because 0 is a real state index.
    EXPECT_EQ(side0.homeState, -1);
    EXPECT_EQ(side0.runningMateState, -1);
    // A name edited by hand past its field keeps the field's terminator.
    prefs.WriteString("SetupOptions", "GameName", std::string(150, 'g').c_str());
    game->LoadSetupOptions();
    // The field at offset 40 keeps 99 letters and a terminator out of the 150 written, so it can
    // be read as a plain C string. The candidate block's texts differ: they may fill all 100
    // bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(world->GetWorldSetup() + 40)), std::string(99, 'g'));

    // Milliseconds per week for each speed. Speed 0 gets 2147483000, just under the signed 32-bit
    // limit of 2147483647, so a week would last over 24 days. Speed 9 is not a known one and gets
    // the same 60000 as speed 2.
    const struct {
        uint32_t speed, weekMs;
    } speeds[] = {{0, 2147483000u}, {1, 90000}, {2, 60000}, {3, 45000}, {4, 30000}, {9, 60000}};
    for (const auto& s : speeds) {
        world->SetSetupValue(12, s.speed);
        // Starting leaves the state at 0, so it is put back to 12 before each pass.
        game->SetGameState(12);
        EXPECT_TRUE(game->StartGame());
        EXPECT_EQ(world->GetSetupValue(20), s.weekMs) << s.speed;
        EXPECT_EQ(game->GetGameState(), 0);
    }
    // With the shell's process manager the campaign's start is attached to it (the start itself
    // waits for the windows).
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    auto start = Record(Make(GAMEMSG_STARTGAME, EmptyPayload{}));
    // The start arrives here as a serialised record inside a window message, not as a direct call.
    // A return of 1 means the message was handled.
    EXPECT_EQ(game->OnGameMessage(kGameMessageWindowMessage, 1, start.data()), 1);
    EXPECT_EQ(processes.GetProcessCount(), 1u);
    // The manager lives on this test's stack, so the shared pointer to it has to go before the
    // test returns. The same holds for the preferences below.
    SetHandOverProcessManager(nullptr);
    processes.RemoveAll(false);
    contenttest::SetPreferences(nullptr);
}

// A hand-edited preferences file: each value outside its setting's range gives way to the default.
TEST_F(Dispatcher, OutOfRangeSetupOptionsFallBackToTheirDefaults)
{
    bxtest::TempDir dir;
    const std::string path = (dir / "Prefs.ini").string();
    // The cases sit on both sides of the limits: difficulty 9 is kept while 10 gives the default
    // 4. Campaign length 0 is a valid choice and must not be mistaken for a missing value.
    // 4000000000 does not fit a signed 32-bit number and also ends at the default.
    const struct {
        const char* key;
        size_t offset;
        const char* written;
        uint32_t taken;
    } cases[] = {
        {"GameSpeed", WorldSetupLayout::kGameSpeed, "12", 1},
        {"GameSpeed", WorldSetupLayout::kGameSpeed, "4", 4},
        {"CampaignLength", WorldSetupLayout::kCampaignLength, "-7", 1},
        {"CampaignLength", WorldSetupLayout::kCampaignLength, "0", 0},
        {"Difficulty", WorldSetupLayout::kDifficulty, "4000000000", 4},
        {"Difficulty", WorldSetupLayout::kDifficulty, "10", 4},
        {"Difficulty", WorldSetupLayout::kDifficulty, "9", 9},
        {"StartingFunds", WorldSetupLayout::kStartingFunds, "99", 1},
        {"StartingFunds", WorldSetupLayout::kStartingFunds, "3", 3},
    };
    for (const auto& c : cases) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before PrefsFile opens it. Opening it again in the next pass discards the
        // previous case's text.
        std::ofstream(path) << "[SetupOptions]\n" << c.key << "=" << c.written << "\n";
        // A new object for each case, so nothing read for the case before can be carried over.
        PrefsFile prefs(path.c_str(), false);
        contenttest::SetPreferences(&prefs);
        game->LoadSetupOptions();
        EXPECT_EQ(world->GetSetupValue(c.offset), c.taken) << c.key << "=" << c.written;
        // Has to happen inside the loop, since prefs is destroyed at the end of each pass.
        contenttest::SetPreferences(nullptr);
    }
}

// A received difficulty is moved to the nearest end of 0..9, unlike a value from the preferences
// file, which falls back to the default. So 12 becomes 9 here, not 4. 0xFFFFFFFF becomes 0 because
// it counts as -1; taken as unsigned it would have ended at 9.
TEST_F(Dispatcher, TheHostsDifficultyIsClampedToItsRange)
{
    game->SetMultiplayer(1, 0);   // a guest takes the host's block
    for (const auto& [sent, taken] : {std::pair<uint32_t, uint32_t>{0xFFFFFFFFu, 0}, {12, 9}, {3, 3}}) {
        WorldSetupPayload setup;
        // The block holds its numbers lowest byte first, so 12 is stored as 0C 00 00 00.
        setup.block[WorldSetupLayout::kDifficulty] = static_cast<uint8_t>(sent);
        setup.block[WorldSetupLayout::kDifficulty + 1] = static_cast<uint8_t>(sent >> 8);
        setup.block[WorldSetupLayout::kDifficulty + 2] = static_cast<uint8_t>(sent >> 16);
        setup.block[WorldSetupLayout::kDifficulty + 3] = static_cast<uint8_t>(sent >> 24);
        auto record = Record(Make(GAMEMSG_WORLDSETUP, setup));
        // The last argument says that the record came over the host's connection, which is what a
        // guest takes a world setup from.
        ASSERT_TRUE(game->ReceiveNetworkGameMessage(record.data(), record.size(), true));
        EXPECT_EQ(world->GetSetupValue(WorldSetupLayout::kDifficulty), taken) << sent;
    }
    // Whatever reached the block another way, the campaign reads a difficulty of 0..9.
    world->SetSetupValue(WorldSetupLayout::kDifficulty, 0xFFFFFFFFu);
    // The setter stores the value as it is and the getter limits it on reading, so a stored 40 is
    // read as 9.
    EXPECT_EQ(world->GetDifficulty(), 0u);
    world->SetSetupValue(WorldSetupLayout::kDifficulty, 40);
    EXPECT_EQ(world->GetDifficulty(), 9u);
}

// Follows one candidate choice through three roles: stored locally in single player, received by a
// guest, and sent by a host.
TEST_F(Dispatcher, SinglePlayerCandidateExchangeFillsBothBlocks)
{
    CandidateSetupBlock mine;
    mine.playerName = "Pat";
    mine.candidateFile = "/tmp/x.candidatexml";
    mine.candidateName = "PatCand";
    mine.homeState = 1;
    mine.party = 1;
    mine.setupValue = 9;
    EXPECT_TRUE(game->SetCandidateInfo(mine));
    // The choice travels as a message, so the block is read only after the queue has run.
    Pump();
    const CandidateSetupBlock stored = ReadCandidateSetupBlock(world->GetWorldSetup(), 0);
    EXPECT_EQ(stored.candidateName, "PatCand");
    EXPECT_EQ(stored.homeState, 1);
    EXPECT_EQ(stored.setupValue, 9);
    // The choice above gave only the party's number. The name in the stored block is filled in
    // from the world's own name for party 1.
    EXPECT_EQ(stored.partyName, world->GetPartyName(1));
    EXPECT_TRUE(ReadCandidateSetupBlock(world->GetWorldSetup(), 0).candidateFile.empty() ||
                stored.candidateFile == mine.candidateFile);   // the local copy may keep its own path

    // A guest takes the host's world setup without the paths and keeps its own side-1 choice.
    CandidateSetupBlock guestChoice;
    guestChoice.candidateName = "GuestCand";
    guestChoice.homeState = 0;
    // Written straight into the world, so the guest already has a side-1 choice when the host's
    // block arrives.
    WriteCandidateSetupBlock(world->GetWorldSetup(), 1, guestChoice);
    std::vector<uint8_t> hostBlock(WorldSetupLayout::kSize, 0);
    CandidateSetupBlock hostSide0 = mine;
    hostSide0.candidateFile = "/home/host/private.candidatexml";
    WriteCandidateSetupBlock(hostBlock.data(), 0, hostSide0);
    CandidateSetupBlock hostSide1;
    // The host's copy of side 1 is deliberately different, so the check further down can tell
    // whose choice survived.
    hostSide1.candidateName = "Stale";
    hostSide1.candidateFile = "/home/host/other.candidatexml";
    WriteCandidateSetupBlock(hostBlock.data(), 1, hostSide1);
    // A value from outside the candidate blocks, to show that the host's other options are taken
    // over.
    hostBlock[12] = 3;
    game->SetMultiplayer(1, 0);
    GameMessage setup;
    MakeGameMessage(GAMEMSG_WORLDSETUP, setup);
    std::get<WorldSetupPayload>(setup.payload).block = hostBlock;
    auto bytes = Record(setup);
    ASSERT_TRUE(game->ReceiveNetworkGameMessage(bytes.data(), bytes.size(), true));
    EXPECT_EQ(world->GetSetupValue(12), 3u);
    EXPECT_EQ(ReadCandidateSetupBlock(world->GetWorldSetup(), 0).candidateFile, "");
    EXPECT_EQ(ReadCandidateSetupBlock(world->GetWorldSetup(), 1).candidateFile, "");
    EXPECT_EQ(ReadCandidateSetupBlock(world->GetWorldSetup(), 1).candidateName, "GuestCand");

    // What the host sends never carries a path.
    game->SetMultiplayer(1, 1);
    // Emptied so that the count and index below refer to this call's record alone.
    g_engineSent.clear();
    // The block handed in still holds both paths, so they can only have been removed on the way
    // out.
    EXPECT_TRUE(game->SetWorldSetupData(hostBlock.data()));
    ASSERT_EQ(g_engineSent.size(), 1u);
    GameMessage sent;
    ASSERT_TRUE(ReadGameMessage(g_engineSent[0].data(), g_engineSent[0].size(), sent));
    const auto& block = std::get<WorldSetupPayload>(sent.payload).block;
    EXPECT_EQ(ReadCandidateSetupBlock(block.data(), 0).candidateFile, "");
    EXPECT_EQ(ReadCandidateSetupBlock(block.data(), 1).candidateFile, "");
    EXPECT_EQ(ReadCandidateSetupBlock(block.data(), 0).candidateName, "PatCand");
    Pump();
}

// Walks through a refused, an accepted and a repeated running mate. The definition's money of 300
// is worth 150 to the player, which is half.
TEST_F(Dispatcher, RunningMateIsSetOnceFromItsDefinition)
{
    CCandidateFileList* list = CCandidateFileList::Create();
    ASSERT_NE(list, nullptr);
    auto* mate = new classCandidateFromFile();
    mate->SetKey("MateCand");
    mate->SetMoney(300);
    mate->SetStamina(4);
    // The definition is handed to the list and not deleted here; destroying the list at the end is
    // this test's only clean-up for it.
    list->Register(mate);
    const int32_t funds = Player(1)->GetFunds();
    const float awareness = world->GetClassState(0)->GetPlayerStateValue(1);

    // An empty and an unknown name are both refused. The exact funds checked after the third call
    // also prove that these two added nothing.
    EXPECT_FALSE(game->ApplyRunningMate("", 1, 0));
    EXPECT_FALSE(game->ApplyRunningMate("Nobody", 1, 0));
    EXPECT_TRUE(game->ApplyRunningMate("MateCand", 1, 0));
    ASSERT_NE(Player(1)->GetRunningMate(), nullptr);
    EXPECT_EQ(Player(1)->GetFunds(), funds + 150);
    EXPECT_GT(world->GetClassState(0)->GetPlayerStateValue(1), awareness);
    EXPECT_FALSE(game->ApplyRunningMate("MateCand", 1, 0));   // only once
    // Had the second call counted as well, the funds would now stand at 300 above the start
    // instead of 150.
    EXPECT_EQ(Player(1)->GetFunds(), funds + 150);
    Pump();   // the running mate's map icon waits for the map
    // The icon's message is still there after Pump: it is put aside until there is a map to show
    // it on, not dropped.
    EXPECT_EQ(game->GetDeferredMessages().Count(), 1u);
    CCandidateFileList::Destroy();
}

// The running mate a guest chooses in a running match: asked of the host, which confirms it to
// both machines, so both worlds hold the mate, its funds and its awareness.
TEST_F(Dispatcher, AGuestsRunningMateInAMatchReachesBothWorlds)
{
    CCandidateFileList* list = CCandidateFileList::Create();
    ASSERT_NE(list, nullptr);
    auto* mate = new classCandidateFromFile();
    mate->SetKey("MateCand");
    mate->SetMoney(300);
    list->Register(mate);
    const int32_t funds = Player(1)->GetFunds();
    game->SetMultiplayer(1, 0);   // the guest, in the campaign
    // With the campaign running, the guest's choice becomes a request to the host instead of a
    // change to its own world.
    game->SetCampaignRunning(1);

    CandidateSetupBlock block;
    block.candidateName = "Guest";
    block.homeState = 1;
    block.runningMateName = "MateCand";
    block.runningMateState = 0;
    block.party = 1;
    ASSERT_TRUE(game->SetOpponentInfo(block));
    ASSERT_EQ(g_engineSent.size(), 1u);
    // Copied, because the list of sent records is cleared before this one is played to the host.
    const std::vector<uint8_t> asked = g_engineSent[0];
    GameMessage sent;
    ASSERT_TRUE(ReadGameMessage(asked.data(), asked.size(), sent));
    EXPECT_EQ(sent.identifier, GAMEMSG_OPPONENT_REQUEST);
    // Asking alone changes nothing on the guest; its world waits for the confirmation.
    EXPECT_EQ(Player(1)->GetRunningMate(), nullptr);

    // The host sends the confirmed setup to the guest and applies its own copy.
    game->SetMultiplayer(1, 1);
    g_engineSent.clear();
    // The last argument is false because the request reaches the host from the guest's side.
    ASSERT_TRUE(game->ReceiveNetworkGameMessage(asked.data(), asked.size(), false));
    ASSERT_EQ(g_engineSent.size(), 1u);
    const std::vector<uint8_t> confirmed = g_engineSent[0];
    ASSERT_TRUE(ReadGameMessage(confirmed.data(), confirmed.size(), sent));
    EXPECT_EQ(sent.identifier, GAMEMSG_OPPONENT);
    // The host's own copy goes through its queue, so its world has the mate only after this.
    Pump();
    ASSERT_NE(Player(1)->GetRunningMate(), nullptr);
    EXPECT_EQ(Player(1)->GetFunds(), funds + 150);

    // The guest takes the confirmation into its world (one world plays both machines here).
    Player(1)->SetRunningMate(nullptr, nullptr);
    game->SetMultiplayer(1, 0);
    // On the guest the record takes effect during the receipt itself, so no Pump is needed before
    // the checks.
    ASSERT_TRUE(game->ReceiveNetworkGameMessage(confirmed.data(), confirmed.size(), true));
    ASSERT_NE(Player(1)->GetRunningMate(), nullptr);
    EXPECT_EQ(Player(1)->GetRunningMate()->GetKey(), "MateCand");
    EXPECT_EQ(Player(1)->GetFunds(), funds + 300);

    // Sent straight to the host instead of asked, the record would change the host's world alone.
    Player(1)->SetRunningMate(nullptr, nullptr);
    game->SetMultiplayer(1, 1);
    g_engineSent.clear();
    // The receipt still returns true for a confirmation that comes from the guest's side, so the
    // return value does not tell whether it was applied. Pump follows to show that nothing was
    // queued either, and the empty send list shows that nothing was passed on.
    ASSERT_TRUE(game->ReceiveNetworkGameMessage(confirmed.data(), confirmed.size(), false));
    Pump();
    EXPECT_EQ(Player(1)->GetRunningMate(), nullptr);
    EXPECT_EQ(Player(1)->GetFunds(), funds + 300);
    EXPECT_TRUE(g_engineSent.empty());
    game->SetCampaignRunning(0);
    Pump();
    CCandidateFileList::Destroy();
}

// Unlocking works by name: the entries in the users file whose value is the given name are
// blanked, whatever number their key has. The ladder builds on this, with a slot naming both an
// opponent and what beating it unlocks.
TEST_F(Dispatcher, UnlocksAndTheLadder)
{
    bxtest::TempDir dir;
    PrefsFile users((dir / "Users.ini").string().c_str(), false);
    PrefsFile ladder((dir / "CampaignLadder.Ladder").string().c_str(), true);
    SetCampaignUsersFile(&users);
    SetLadderSettingsFile(&ladder);
    users.WriteString("LockedCandidates", "Cand0", "Alpha");
    users.WriteString("LockedCandidates", "Cand7", "Alpha");
    users.WriteString("LockedCandidates", "Cand8", "Beta");
    users.WriteString("LockedPortraits", "Port3", "Alpha");
    game->UnlockCandidate("Alpha");
    // The default "?" would come back for a missing key, so an empty text means that the entry is
    // there and blank. Both entries holding "Alpha" are cleared, while the portrait of the same
    // name stays locked until its own call.
    EXPECT_EQ(users.ReadString("LockedCandidates", "Cand0", "?"), "");
    EXPECT_EQ(users.ReadString("LockedCandidates", "Cand7", "?"), "");
    EXPECT_EQ(users.ReadString("LockedCandidates", "Cand8", "?"), "Beta");
    EXPECT_EQ(users.ReadString("LockedPortraits", "Port3", "?"), "Alpha");
    game->UnlockPortrait("Alpha");
    EXPECT_EQ(users.ReadString("LockedPortraits", "Port3", "?"), "");

    // The opponent (side 1, party 1) stands in ladder slot 3 of "Rep".
    Player(0)->GetCandidate()->SetKey("Mine");
    Player(1)->GetCandidate()->SetKey("Theirs");
    CCandidateFileList* list = CCandidateFileList::Create();
    auto* mine = new classCandidateFromFile();
    mine->SetKey(Player(0)->GetCandidate()->GetKey().c_str());
    list->Register(mine);
    auto* theirs = new classCandidateFromFile();
    theirs->SetKey(Player(1)->GetCandidate()->GetKey().c_str());
    // The party decides which slots are searched: party 1 goes with the sections that start with
    // "Rep".
    theirs->SetPoliticalParty(1);
    list->Register(theirs);
    const std::string opponent = Player(1)->GetCandidate()->GetKey();
    ladder.WriteString("RepSlot3", "Candidate", opponent.c_str());
    // The numbers in the slot's keys need not match those in the users file: UnlockCand0 names
    // "Beta", which is locked under Cand8, and UnlockPort2 names "Gamma", locked under Port5.
    ladder.WriteString("RepSlot3", "UnlockCand0", "Beta");
    ladder.WriteString("RepSlot3", "UnlockPort2", "Gamma");
    users.WriteString("LockedPortraits", "Port5", "Gamma");
    EXPECT_EQ(game->GetOpponentLadderSlot(), 3);

    const std::string profile = Player(0)->GetCandidate()->GetKey() + "LadderProfile";
    // The profile stands at 5 while the opponent is in slot 3. The win still unlocks what the slot
    // offers, but the position stays where it is.
    users.WriteInt(profile.c_str(), "CurOpponentIndex", 5);
    game->AdvanceLadder();
    EXPECT_EQ(users.ReadString("LockedCandidates", "Cand8", "?"), "");
    EXPECT_EQ(users.ReadString("LockedPortraits", "Port5", "?"), "");
    EXPECT_EQ(users.ReadInt(profile.c_str(), "CurOpponentIndex", -1), 5);   // not this slot
    users.WriteInt(profile.c_str(), "CurOpponentIndex", 3);
    game->AdvanceLadder();
    // Now the position matches the slot beaten, so it moves one down, from 3 to 2.
    EXPECT_EQ(users.ReadInt(profile.c_str(), "CurOpponentIndex", -1), 2);

    // The players' candidate files name the profile: a long name keys the same section the ladder
    // panel reads (cut to 100 bytes), and a name that could open a section of its own is never used.
    const struct {
        std::string key;
        std::string section;
        int32_t after;
    } names[] = {
        {std::string(150, 'L'), std::string(100, 'L') + "LadderProfile", 2},
        {"Evil]\n[LockedCandidates", "Evil]\n[LockedCandidatesLadderProfile", 3},
        {"Tab\tName", "Tab\tNameLadderProfile", 3},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.section);
        Player(0)->GetCandidate()->SetKey(name.key.c_str());
        auto* renamed = new classCandidateFromFile();
        renamed->SetKey(name.key.c_str());
        // The new name needs a registered definition too, so that the name itself is the only
        // thing that differs between the rows.
        list->Register(renamed);
        // Back to 3 for every name, the slot the opponent still holds, so a usable name is certain
        // to move.
        users.WriteInt(name.section.c_str(), "CurOpponentIndex", 3);
        game->AdvanceLadder();
        EXPECT_EQ(users.ReadInt(name.section.c_str(), "CurOpponentIndex", -1), name.after);
    }
    Player(0)->GetCandidate()->SetKey("Mine");

    // An opponent no slot names unlocks nothing.
    ladder.WriteString("RepSlot3", "Candidate", "Someone Else");
    EXPECT_EQ(game->GetOpponentLadderSlot(), -1);
    // Locked again because the earlier win cleared it; without this, a wrong unlock would go
    // unnoticed.
    users.WriteString("LockedCandidates", "Cand8", "Beta");
    game->AdvanceLadder();
    EXPECT_EQ(users.ReadString("LockedCandidates", "Cand8", "?"), "Beta");

    CCandidateFileList::Destroy();
    // Both files are locals of this test, so the shared pointers to them are dropped before they
    // are destroyed.
    SetCampaignUsersFile(nullptr);
    SetLadderSettingsFile(nullptr);
}

TEST_F(Dispatcher, EnginePacketsReachTheReceiptChecked)
{
    game->SetMultiplayer(1, 0);   // a guest
    const int32_t funds = Player(1)->GetFunds();
    auto record = Record(Make(GAMEMSG_FUNDRAISE, FundRaisePayload{1, 100}));
    // Builds an optional 9-byte time stamp (id and 8 bytes), the data id, a 4-byte length and the
    // record less its last cut bytes. The length goes highest byte first, so 258 is sent as 00 00
    // 01 02, the reverse of the order inside the setup block. Length and cut are separate so that
    // they can contradict each other.
    auto packet = [&](bool stamped, uint32_t length, size_t cut) {
        std::vector<uint8_t> p;
        if (stamped) {
            p.push_back(kPacketTimestamp);
            p.insert(p.end(), 8, 0x11);
        }
        p.push_back(kPacketGenericGameData);
        for (int i = 3; i >= 0; --i) p.push_back(static_cast<uint8_t>(length >> (8 * i)));
        p.insert(p.end(), record.begin(), record.end() - static_cast<std::ptrdiff_t>(cut));
        return p;
    };
    auto deliver = [&](const std::vector<uint8_t>& p, bool fromHost) {
        MultiplayerPacket mp;
        // The packet only borrows the bytes, and they outlive the call, even where the caller
        // passes a temporary.
        mp.data = p.data();
        mp.length = static_cast<uint32_t>(p.size());
        mp.fromHost = fromHost;
        return OnMultiplayerPacket(&mp);
    };
    // Only the missing packet gives 0. Those below give 1 whether or not their contents were
    // applied, so the funds are what tells the cases apart.
    EXPECT_EQ(OnMultiplayerPacket(nullptr), 0);
    EXPECT_EQ(deliver(packet(false, static_cast<uint32_t>(record.size()), 0), true), 1);
    EXPECT_EQ(Player(1)->GetFunds(), funds + 100);
    EXPECT_EQ(deliver(packet(true, static_cast<uint32_t>(record.size()), 0), true), 1);   // time-stamped
    EXPECT_EQ(Player(1)->GetFunds(), funds + 200);
    // A length beyond the bytes, a length of 0, a time stamp with nothing after it, the wrong
    // connection: nothing applies.
    EXPECT_EQ(deliver(packet(false, static_cast<uint32_t>(record.size()), 1), true), 1);
    // The largest length is a case of its own: adding the 5 header bytes in 32 bits would wrap
    // round to 4 and look as if it fitted.
    EXPECT_EQ(deliver(packet(false, 0xFFFFFFFFu, 0), true), 1);
    EXPECT_EQ(deliver(packet(false, 0, 0), true), 1);
    EXPECT_EQ(deliver(std::vector<uint8_t>{kPacketTimestamp, 1, 2}, true), 1);
    // A complete, correct record, refused only because it does not come from the host.
    EXPECT_EQ(deliver(packet(false, static_cast<uint32_t>(record.size()), 0), false), 1);
    // One check covers all five packets, since any one of them would have added another 100.
    EXPECT_EQ(Player(1)->GetFunds(), funds + 200);

    // Players ready: requests may go.
    game->BlockRequests();
    // This packet is a single id byte with no length or record behind it.
    EXPECT_EQ(deliver(std::vector<uint8_t>{kPacketPlayerReady}, false), 1);
    EXPECT_FALSE(game->AreRequestsBlocked());
}

// Feeds the controller a connection packet of one id byte and checks the role it takes from it.
TEST_F(Dispatcher, AnEstablishedConnectionMakesTheCreatorTheHost)
{
    auto connected = [&](uint8_t packetId) {
        const uint8_t byte = packetId;
        MultiplayerPacket mp;
        mp.data = &byte;
        mp.length = 1;
        mp.fromHost = false;
        return OnMultiplayerPacket(&mp);
    };
    // The machine that created the game hosts it and sends its world setup at once.
    game->SetNetworkMode(3);
    g_engineSent.clear();
    EXPECT_EQ(connected(kPacketNewIncomingConnection), 1);
    EXPECT_TRUE(game->IsMultiplayer());
    EXPECT_TRUE(game->IsHost());
    bool worldSetupSent = false;
    for (const auto& bytes : g_engineSent) {
        GameMessage sent;
        // The whole list is searched because other messages may be sent as well. The identifier is
        // looked at only once the record has been read successfully.
        if (ReadGameMessage(bytes.data(), bytes.size(), sent) && sent.identifier == GAMEMSG_WORLDSETUP) worldSetupSent = true;
    }
    EXPECT_TRUE(worldSetupSent);
}

// The factory takes no state with it, so the count of engines made is kept in a static variable.
TEST_F(Dispatcher, InitTakesItsEngineFromTheFactory)
{
    static int made = 0;
    SetMultiplayerEngineFactory([]() -> CMultiplayerEngine* {
        ++made;
        return new StandInEngine();
    });
    game->Init(window);
    game->Init(window);   // a second set-up keeps the first engine
    EXPECT_EQ(made, 1);
    ASSERT_NE(game->GetMultiplayerEngine(), nullptr);
    EXPECT_EQ(game->GetServerPort(), 6112);
    EXPECT_EQ(game->GetDatabasePort(), 6000);
    // -1 means that no other machine is connected yet.
    EXPECT_EQ(game->GetRemoteSystemSlot(), -1);
    // The factory is shared by the whole program, so it is taken out again for the tests that
    // follow.
    SetMultiplayerEngineFactory(nullptr);
}

}  // namespace

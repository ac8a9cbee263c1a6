// The computer opponent's decisions taken on the main thread: the hand-over's state choices, the
// interview answer and the running mate; and the thread's timing settings.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "game/campaign/AIOpponent.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/PartyTriple.h"
#include "game/campaign/Unlockables.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/campaign/SaturatingMath.h"

namespace {

// Takes the computer opponent's decisions that run on the main thread and keeps two timing
// settings for its own thread. The three state choices check for a world and a player and pass the
// scoring to AIScoring, with the caller's generator or, failing that, a shared one.
// AnswerInterview and ChooseRunningMate look up the computer player themselves and draw from the
// shared generator. The first changes awareness and positions under the write lock; the second
// fills a setup block and hands it to the game.
std::atomic<uint32_t> g_handOverTimeout{10000};
// Both settings are in milliseconds and atomic, since one thread may set them while another reads.
// OnMainThread reads the timeout for each hand-over, so a new value counts from the next one on.
std::atomic<uint32_t> g_startDelay{1000};

// The generator of decisions taken on the main thread without the thread's own generator;
// seeded again whenever the world's seed changed. Main thread only.
AIRandom& MainThreadRandom()
{
    static AIRandom random;
    static bool seeded = false;
    static uint32_t seed = 0;
    classWorld* world = GetWorld();
    const uint32_t now = world ? world->GetSetupValue(0) ^ 0x5A5A5A5Au : 0;
    // Seeding on every call would repeat the same first draw, so it waits for the value to change.
    // The flag covers the first call: without a world the value is 0, equal to the initial seed,
    // and the generator would stay unseeded.
    if (!seeded || now != seed) {
        seed = now;
        seeded = true;
        random.Seed(seed);
    }
    return random;
}

AIRandom& Pick(AIRandom* random) { return random ? *random : MainThreadRandom(); }

}  // namespace

void CAIThread::SetHandOverTimeout(uint32_t ms) { g_handOverTimeout.store(ms); }
uint32_t CAIThread::GetHandOverTimeout() { return g_handOverTimeout.load(); }
void CAIThread::SetStartDelay(uint32_t ms) { g_startDelay.store(ms); }
uint32_t CAIThread::GetStartDelay() { return g_startDelay.load(); }

// Sides are tried in order, so side 0 is returned if both are run by the computer.
classPlayer* FindComputerPlayer()
{
    classWorld* world = GetWorld();
    if (!world) return nullptr;
    for (int32_t side = 0; side < 2; ++side) {
        classPlayer* p = world->GetPlayer(side);
        if (p && p->GetController() == 1) return p;
    }
    return nullptr;
}

// Gives -1, which is no state index, when there is no world or player.
int32_t CAIThread::ChooseTargetState(classPlayer* player, AIRandom* random)
{
    classWorld* world = GetWorld();
    if (!world || !player) return -1;
    return AIScoring::ChooseTargetState(*world, *player, Pick(random));
}

int32_t CAIThread::ChooseFundRaisingState(classPlayer* player, AIRandom* random)
{
    classWorld* world = GetWorld();
    if (!world || !player) return -1;
    return AIScoring::ChooseFundRaisingState(*world, *player, Pick(random));
}

int32_t CAIThread::ChooseActivistTarget(classPlayer* player, int32_t kind, AIRandom* random)
{
    classWorld* world = GetWorld();
    if (!world || !player) return -1;
    return AIScoring::ChooseActivistTarget(*world, *player, kind, Pick(random));
}

bool CAIThread::AnswerInterview(int32_t forumSlot)
{
    classWorld* world = GetWorld();
    classPlayer* player = FindComputerPlayer();
    if (!world || !player) return false;
    // Held to the end, so the owner check and all the changes below are one step for other threads
    // that lock the world.
    WorldWriteLock lock;
    classWorld::ForumSlot* slot = world->GetForumSlot(forumSlot);
    const int32_t side = player->GetSide();
    if (!slot || slot->owner != side) return false;
    AIRandom& random = MainThreadRandom();
    const int32_t d = static_cast<int32_t>(world->GetDifficulty());
    const int32_t party = player->GetParty() == 1 ? 1 : 0;
    classCandidate* candidate = player->GetCandidate();
    classState* here = world->GetClassState(candidate ? candidate->GetCurrentState() : -1);

    int32_t best = 0;
    CIssue* chosen = nullptr;
    bool positive = true;
    for (int32_t i = 0; i < world->GetIssueCount(); ++i) {
        CIssue* issue = world->GetIssueByIndex(i);
        if (!issue) continue;
        int32_t f = 0;
        // Traits, and every issue when the candidate's state is not found, keep f at 0 and compete
        // by the random draw alone.
        if (!issue->IsTrait() && here) {
            PartyTriple stance;
            here->GetStateStance(issue, stance);
            f = BoundedWhole(stance[party] + stance[2], kMaxScoreMagnitude);
        }
        if (std::abs(f) + random.Mod(50) > best) {
            positive = f >= 0;
            chosen = issue;
            best = std::abs(f) + random.Mod(50);
        }
    }
    if (!chosen) return false;
    // The added 1 keeps the modulus above 0 at difficulty 0. At difficulty 9 a draw of 0 to 9
    // gives s from 0 to 3, and a below from 1 to 3. A trait has s at 0, so it raises awareness but
    // shifts no position.
    int32_t s = chosen->IsTrait() ? 0 : random.Mod(d + 1) / 3;
    if (!positive) s = -s;
    const int32_t a = random.Mod(d + 1) / 4 + 1;
    for (int32_t i = 0; i < world->GetStateCount(); ++i) {
        if (classState* st = world->GetClassState(i)) st->AddAwareness(static_cast<float>(a), side);
    }
    player->AddModifier(chosen->GetName(), -1, static_cast<float>(s));
    for (int32_t i = 0; i < world->GetStateCount(); ++i) {
        classState* st = world->GetClassState(i);
        if (!st) continue;
        // The modifier took the full s, the states take fractions of it: s of 3 shifts entry 2 by
        // 1.0 and the player's party entry by 1.5.
        st->AddPositionShift(chosen->GetName(), 2, static_cast<float>(s) / 3.0f);
        st->AddPositionShift(chosen->GetName(), party, static_cast<float>(s) / 2.0f);
    }
    world->MarkVotesDirty();
    return true;
}

bool CAIThread::ChooseRunningMate()
{
    classWorld* world = GetWorld();
    classGame* game = GetGame();
    classPlayer* player = FindComputerPlayer();
    CCandidateFileList* list = CCandidateFileList::Get();
    // A player who already has a running mate is left alone, so a repeated call changes nothing.
    if (!world || !game || !player || !list || player->GetRunningMate()) return false;
    classCandidate* candidate = player->GetCandidate();
    if (!candidate) return false;
    std::vector<classCandidateFromFile*> qualified;
    auto range = list->GetCandidateRange();
    for (auto it = range.first; it != range.second; ++it) {
        classCandidateFromFile* c = *it;
        // Both the identifier and the name are compared, so another file entry with the
        // candidate's own name cannot become the mate.
        if (!c || c->GetId() == candidate->GetId() || c->IsCustom() || c->GetName() == candidate->GetName()) continue;
        if (c->GetPoliticalParty() != player->GetParty()) continue;
        const std::string& tag = c->GetUnlockedBy();
        // An entry with a tag qualifies only once its tag value is no longer 0; one without a tag
        // is open to all.
        if (!tag.empty() && GetUnlockableTagValue(tag.c_str()) == 0) continue;
        qualified.push_back(c);
    }
    // Also keeps a modulus of 0 away from the draw below.
    if (qualified.empty()) return false;
    AIRandom& random = MainThreadRandom();
    classCandidateFromFile* mate = qualified[static_cast<size_t>(random.Mod(static_cast<int32_t>(qualified.size())))];
    const std::string& mapName = world->GetMapName();
    CandidateSetupBlock block;
    block.playerName = player->GetName();
    block.candidateName = candidate->GetName();
    block.runningMateName = mate->GetName();
    block.homeState = candidate->GetHomeState(mapName.c_str());
    int32_t mateState = mate->GetHomeState(mapName.c_str());
    // A mate without a home state on this map gets a random one; on a map without states the
    // negative index stays.
    if (mateState < 0 && world->GetStateCount() > 0) mateState = random.Mod(world->GetStateCount());
    block.runningMateState = mateState;
    block.setupValue = -1;
    block.party = player->GetParty();
    block.computerFlag = 1;
    return game->SetOpponentInfo(block);
}

// The candidate setup blocks of the world-setup block, field by field, and the registry of the
// unlock and ladder settings files.
#include "game/campaign/GameSetupData.h"

#include <atomic>
#include <cstring>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"

namespace {

// The field is zeroed before the copy, so a shorter text leaves none of the old bytes behind it. A
// text of width bytes or more is cut and fills the field with no terminating zero, which GetText
// allows for.
void PutText(uint8_t* at, const std::string& text, size_t width)
{
    std::memset(at, 0, width);
    std::memcpy(at, text.data(), text.size() < width ? text.size() : width);
}

std::string GetText(const uint8_t* at, size_t width)
{
    const void* zero = std::memchr(at, 0, width);
    // Without a zero inside the field the length is the whole width, so the read stops at the
    // field's end and doesn't run into the next one.
    const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - at) : width;
    return std::string(reinterpret_cast<const char*>(at), length);
}

void PutInt(uint8_t* at, int32_t value)
{
    // Shifting the unsigned copy writes the low byte first whatever the machine's own byte order;
    // -1 becomes four bytes of 0xFF and GetInt turns them back into -1.
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t GetInt(const uint8_t* at)
{
    // Each byte is widened to unsigned before its shift, because a top byte of 0x80 or more
    // shifted by 24 wouldn't fit a signed int.
    return static_cast<int32_t>(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

// The atomics cover the exchange of the pointers only; use of the file objects behind them isn't
// synchronised here.
std::atomic<PrefsFile*> g_campaignUsers{nullptr};
std::atomic<PrefsFile*> g_ladder{nullptr};

}  // namespace

void CandidateSetupBlock::Read(const uint8_t* bytes)
{
    // The offsets must match Write's exactly. Each field starts where the one before it ends: the
    // path at 100 runs 260 bytes to 360, and the last number at 676 ends at 680.
    playerName = GetText(bytes + 0, kNameSize);
    candidateFile = GetText(bytes + kPathOffset, kPathSize);
    candidateName = GetText(bytes + 360, kNameSize);
    runningMateName = GetText(bytes + 460, kNameSize);
    partyName = GetText(bytes + 560, kNameSize);
    homeState = GetInt(bytes + 660);
    runningMateState = GetInt(bytes + 664);
    setupValue = GetInt(bytes + 668);
    party = GetInt(bytes + 672);
    computerFlag = GetInt(bytes + 676);
}

void CandidateSetupBlock::Write(uint8_t* bytes) const
{
    PutText(bytes + 0, playerName, kNameSize);
    PutText(bytes + kPathOffset, candidateFile, kPathSize);
    PutText(bytes + 360, candidateName, kNameSize);
    PutText(bytes + 460, runningMateName, kNameSize);
    PutText(bytes + 560, partyName, kNameSize);
    PutInt(bytes + 660, homeState);
    PutInt(bytes + 664, runningMateState);
    PutInt(bytes + 668, setupValue);
    PutInt(bytes + 672, party);
    PutInt(bytes + 676, computerFlag);
}

CandidateSetupBlock ReadCandidateSetupBlock(const uint8_t* worldSetup, int32_t side)
{
    CandidateSetupBlock block;
    // The mask keeps the index inside the two-entry table, so a side outside 0 and 1 still picks a
    // block: 2 reads side 0's and -1 reads side 1's.
    block.Read(worldSetup + WorldSetupLayout::kCandidateBlock[side & 1]);
    return block;
}

void WriteCandidateSetupBlock(uint8_t* worldSetup, int32_t side, const CandidateSetupBlock& block)
{
    block.Write(worldSetup + WorldSetupLayout::kCandidateBlock[side & 1]);
}

void ClearCandidateFilePaths(uint8_t* worldSetup)
{
    for (size_t offset : WorldSetupLayout::kCandidateBlock) {
        std::memset(worldSetup + offset + CandidateSetupBlock::kPathOffset, 0, CandidateSetupBlock::kPathSize);
    }
}

void SetupCandidateBlocks::Clear()
{
    classWorld* world = GetWorld();
    if (!world) return;
    // A default block isn't the same as zeroed bytes: both home states are written as -1, where 0
    // would name the first state.
    const CandidateSetupBlock cleared;
    for (int32_t side = 0; side < 2; ++side) WriteCandidateSetupBlock(world->GetWorldSetup(), side, cleared);
}

void SetCampaignUsersFile(PrefsFile* file) { g_campaignUsers.store(file); }
PrefsFile* GetCampaignUsersFile() { return g_campaignUsers.load(); }
void SetLadderSettingsFile(PrefsFile* file) { g_ladder.store(file); }
PrefsFile* GetLadderSettingsFile() { return g_ladder.load(); }

// Here, beside the model, because the controller's destructor (in the model) destroys the engine.
void classGame::OwnedEngineDeleter::operator()(CMultiplayerEngine* engine) const { delete engine; }

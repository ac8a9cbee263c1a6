// The world-setup block's candidate setup blocks (680 bytes each, a wire format inside
// GAMEMSG_WORLDSETUP), and the settings files behind candidate unlocks and the campaign ladder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class PrefsFile;

// Offsets in the 2024-byte world-setup block.
namespace WorldSetupLayout {
constexpr size_t kSeed = 0;
constexpr size_t kStartingFunds = 4;
constexpr size_t kCampaignLength = 8;
constexpr size_t kGameSpeed = 12;
constexpr size_t kDifficulty = 16;
constexpr size_t kWeekLength = 20;
constexpr size_t kRandomizePopulation = 24;     // the four randomise switches, 0 or 1
constexpr size_t kRandomizeDemographics = 28;
constexpr size_t kRandomizeWealth = 32;
constexpr size_t kRandomizeIssues = 36;
constexpr size_t kGameName = 40;          // text[100]
constexpr size_t kGameNameSize = 100;
constexpr size_t kScenarioName = 140;     // text up to the first candidate block
constexpr size_t kScenarioNameSize = 520;
constexpr size_t kScenarioNameField = 260;   // the name's own field; the logo path follows it
constexpr size_t kScenarioLogo = 400;        // text[260]: "gfx/Logos/<logo file>"
constexpr size_t kScenarioLogoSize = 260;
constexpr size_t kPlayerName = 660;          // text[100]: side 0's player name, the first block's start
constexpr size_t kPlayerNameSize = 100;
constexpr size_t kCandidateBlock[2] = {660, 1340};
constexpr size_t kSize = 2024;
}  // namespace WorldSetupLayout

// The difficulty runs 0..9; a value from a saved game or a host's block is brought into that
// range (read as signed: -1 is the easiest, not the hardest).
constexpr int32_t kMaxDifficulty = 9;
inline uint32_t ClampDifficulty(uint32_t raw)
{
    const auto value = static_cast<int32_t>(raw);
    return static_cast<uint32_t>(value < 0 ? 0 : (value > kMaxDifficulty ? kMaxDifficulty : value));
}

// One side's choice of player, candidate, running mate and home states.
struct CandidateSetupBlock {
    static constexpr size_t kSize = 680;
    static constexpr size_t kNameSize = 100;
    static constexpr size_t kPathOffset = 100;
    static constexpr size_t kPathSize = 260;

    std::string playerName;          // 0 [100]
    std::string candidateFile;       // 100 [260]: a local path, never sent to a peer
    std::string candidateName;       // 360 [100]
    std::string runningMateName;     // 460 [100]
    std::string partyName;           // 560 [100]
    int32_t homeState = -1;          // 660
    int32_t runningMateState = -1;   // 664
    int32_t setupValue = 0;          // 668: passed on unchanged (-1 from the computer opponent)
    int32_t party = 0;               // 672
    int32_t computerFlag = 0;        // 676: 1 from the computer opponent (not sent)

    void Clear() { *this = CandidateSetupBlock(); }
    // Exactly kSize bytes.
    void Read(const uint8_t* bytes);
    void Write(uint8_t* bytes) const;
    bool operator==(const CandidateSetupBlock&) const = default;
};

// The candidate setup block of a side (0 or 1) inside a world-setup block.
CandidateSetupBlock ReadCandidateSetupBlock(const uint8_t* worldSetup, int32_t side);
void WriteCandidateSetupBlock(uint8_t* worldSetup, int32_t side, const CandidateSetupBlock& block);
// Zeroes the candidate-file path of both candidate blocks: a local path means nothing to a peer
// and must never be opened when it comes from one.
void ClearCandidateFilePaths(uint8_t* worldSetup);

namespace SetupCandidateBlocks {
// Clears both candidate setup blocks of the world's setup block.
void Clear();
}  // namespace SetupCandidateBlocks

// The campaign users file (locked candidates and portraits, ladder profiles) and the ladder
// settings ("Data\CampaignLadder.Ladder"), opened by the shell at start-up; null before that.
// The shell keeps ownership.
void SetCampaignUsersFile(PrefsFile* file);
PrefsFile* GetCampaignUsersFile();
void SetLadderSettingsFile(PrefsFile* file);
PrefsFile* GetLadderSettingsFile();

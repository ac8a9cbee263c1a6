// A small campaign world for the action dialogs' tests: one state (Ohio) with 22 issues, two
// candidates standing there, the shipped packs and string tables, and the game's real request
// path through a guest's peer connection that keeps the bytes sent. Message boxes are recorded.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "game/content/classCandidateFromFile.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"

class IKVPackManager;
class classWorld;

namespace actiondialogs {

constexpr int32_t kIssues = 22;

// The texts of the queued message boxes, and the records sent (whole, as bytes).
std::vector<std::string>& Boxes();
std::vector<std::vector<uint8_t>>& Sent();
// A 32-bit little-endian word of a record.
int32_t Word(const std::vector<uint8_t>& bytes, size_t at);

class World : public bxtest::WindowFixture {
public:
    void SetUp() override;
    void TearDown() override;

    void SetStamina(int32_t side, int32_t stamina);
    std::string Table(const char* table, const char* key) { return strings_.GetString(table, key, true); }

    IKVPackManager* packs_ = nullptr;
    StringTableManager strings_;
    classWorld* world_ = nullptr;
    TestState* ohio_ = nullptr;
    TestStateMap* map_ = nullptr;
    std::deque<classCandidateFromFile> defs_;
};

}  // namespace actiondialogs

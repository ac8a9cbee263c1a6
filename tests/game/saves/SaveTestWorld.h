// A deterministic campaign built in memory for the saved-game tests, fuzz target and benchmark.
#pragma once

#include <cstdint>
#include <string>

namespace savetest {

struct CampaignShape {
    int32_t states = 6;
    uint32_t week = 20;
    int32_t ads = 5;            // placed; every second one is deleted again
    int32_t operatives = 2;
    int32_t issues = 4;
    bool withScenario = true;
};

// Creates the world and controller once, then replaces the running campaign by one of the shape,
// built from fixed seeds so that every run makes the same campaign.
void BuildCampaign(const CampaignShape& shape = CampaignShape());
// The running campaign's saved-game bytes.
std::string SaveToBytes();
// Ends the running campaign and releases its map.
void ClearCampaign();

// While it lives, a file written by this process cannot grow past `bytes` (a full disk as the
// writer sees it: the write fails with EFBIG).
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long m_soft = 0, m_hard = 0;
    void (*m_handler)(int) = nullptr;
};

}  // namespace savetest

// The start of a campaign once GAMEMSG_STARTGAME was applied: waits for the main window and the
// map display, then sets the clock, starts the campaign from its copy of the world-setup record
// and opens the first news or help.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/CProcess.h"

class CStartGameProcess : public CProcess {
public:
    static constexpr int kProcessType = 10;
    // Copies the 2024-byte record (a shorter one is padded with zeros).
    explicit CStartGameProcess(const uint8_t* worldSetup, size_t size = 2024);
    ~CStartGameProcess() override;
    void OnUpdate(unsigned long ms) override;

    const std::vector<uint8_t>& GetWorldSetup() const { return m_worldSetup; }
    bool HasStarted() const { return m_started; }

private:
    void Start();

    std::vector<uint8_t> m_worldSetup;
    bool m_started = false;
};

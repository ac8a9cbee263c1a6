// The restore of a saved game: the loading window opens at once, the saved game starts once the
// delay has passed in frames.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CProcess.h"

class CRestoreGameProcess : public CProcess {
public:
    static constexpr int kProcessType = 18;
    CRestoreGameProcess(const char* fileName, int32_t delayMs);
    void OnInitialize() override;
    void OnUpdate(unsigned long ms) override;

    const std::string& GetFileName() const { return m_fileName; }
    int32_t GetDelayLeft() const { return m_delay; }

private:
    std::string m_fileName;
    int32_t m_delay;
    bool m_firstUpdate = true;
};

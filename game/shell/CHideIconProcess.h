// Shows or hides one map icon at its start: a step in the chains that reveal an icon after its
// animation has played.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"

class CHideIconProcess : public CProcess {
public:
    static constexpr int kProcessType = 3;
    CHideIconProcess(int32_t iconId, bool hide);

    void OnInitialize() override;

    int32_t GetIconId() const { return m_iconId; }
    bool Hides() const { return m_hide; }

private:
    int32_t m_iconId;
    bool m_hide;
};

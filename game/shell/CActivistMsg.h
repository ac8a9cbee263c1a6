// The payload of the activist announcement (popup kind 20): a confirmed hire, with the process
// that makes the activist take effect held back until the player closes the announcement, or a
// won endorsement.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/SmartPtr.h"
#include "engine/ui/CMessageData.h"

class CSpecialInterest;

class CActivistMsg : public CMessageData {
public:
    CActivistMsg() = default;
    ~CActivistMsg() override = default;

    int32_t GetActivistType() const { return hire[4]; }
    int32_t GetActivistId() const { return hire[5]; }

    SmartPtr<CProcess> pendingProcess;        // empty for an endorsement
    CSpecialInterest* endorsement = nullptr;  // set for an endorsement; the scenario owns it
    int32_t hire[7] = {0, 0, 0, 0, 0, 0, 0};  // the confirmed hire's first words: [4] type, [5] identifier
};

// The payload of the political-capital dialog: which of its two views opens (declared here for
// the campaign world's action modes; defined with the in-game screens).
#pragma once

#include <cstdint>

#include "engine/ui/CMessageData.h"

class CPoliticalCapitalMessageData : public CMessageData {
public:
    static constexpr int32_t kEndorseView = 0;
    static constexpr int32_t kHireView = 1;

    explicit CPoliticalCapitalMessageData(int32_t view);
    ~CPoliticalCapitalMessageData() override;

    int32_t view;
};

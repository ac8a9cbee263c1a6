// The payload of the political-capital dialog: which of its two views opens (plain data: the
// campaign world's action modes make it and the dialog reads it).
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

// The political capital dialog's payload.
#include "game/campaign/CPoliticalCapitalMessageData.h"

CPoliticalCapitalMessageData::CPoliticalCapitalMessageData(int32_t which) : view(which) {}
CPoliticalCapitalMessageData::~CPoliticalCapitalMessageData() = default;

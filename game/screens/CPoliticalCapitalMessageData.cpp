// The political capital dialog's payload.
#include "game/screens/CPoliticalCapitalMessageData.h"

CPoliticalCapitalMessageData::CPoliticalCapitalMessageData(int32_t which) : view(which) {}
CPoliticalCapitalMessageData::~CPoliticalCapitalMessageData() = default;

// The process-wide tool-tips switch: the shell sets it from the settings; controls pass
// tool-tip queries on to their screen only while it is on.
#pragma once

#include <cstdint>

extern int32_t EnableToolTips;   // 1 at start

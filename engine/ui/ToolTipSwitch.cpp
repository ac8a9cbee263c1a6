// The tool-tips switch, on until the settings say otherwise.
#include "engine/ui/ToolTipSwitch.h"

int32_t EnableToolTips = 1;

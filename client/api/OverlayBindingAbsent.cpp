// Absent until the overlay binding is built: no module is bound, so every overlay call the
// exports make is skipped and no status window exists.
#include "client/api/OverlayBinding.h"

bool BindOverlayModule()
{
    return false;
}

void* FindOverlayFunction(const char*)
{
    return nullptr;
}

void CreateOverlayStatusWindows() {}

void DestroyOverlayStatusWindows() {}

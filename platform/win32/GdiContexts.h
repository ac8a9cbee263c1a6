// Device contexts made by other layers (printers): GetDeviceCaps and DeleteDC hand a context they
// do not own to the layer that registered its kind.
#pragma once

#include "platform/win32/WinTypes.h"

namespace bx::gdi {

struct ContextKind {
    bool (*owns)(HDC hdc);
    int (*getDeviceCaps)(HDC hdc, int index);
    BOOL (*deleteDC)(HDC hdc);
};

// Kinds stay registered for the life of the process; registering one twice is harmless.
void RegisterContextKind(const ContextKind* kind);
// The registered kind that owns hdc, or null.
const ContextKind* FindContextKind(HDC hdc);

} // namespace bx::gdi

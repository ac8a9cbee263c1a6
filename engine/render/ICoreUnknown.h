// The base of the engine's abstract interfaces: asking an object for another of its interfaces
// by identifier, and counting references.
#pragma once

#include "platform/win32/WinTypes.h"

// {2FF1584D-DACF-4B42-BE0C-A9490BAF4D02}
inline constexpr GUID IID_ICoreUnknown = {0x2ff1584d, 0xdacf, 0x4b42, {0xbe, 0x0c, 0xa9, 0x49, 0x0b, 0xaf, 0x4d, 0x02}};

class ICoreUnknown {
public:
    // True with the interface (one reference added for the caller) in *out; false when the
    // object does not have it.
    virtual bool QueryInterface(REFIID id, void** out) = 0;
    virtual LONG AddRef() = 0;
    virtual LONG Release() = 0;      // 0 once the object is gone
    virtual LONG GetRefCount() = 0;
    virtual ~ICoreUnknown() = default;
};

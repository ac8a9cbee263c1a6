// The reference-counted interface base that every Direct3D 9 / D3DX object derives from.
#pragma once

#include "platform/win32/WinTypes.h"

// Guarded so that another layer's identical declaration (the Windows layer may give one too)
// never clashes with this one.
#ifndef BX_IUNKNOWN_DECLARED
#define BX_IUNKNOWN_DECLARED 1

// {00000000-0000-0000-C000-000000000046}
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// QueryInterface answers S_OK and AddRefs for every interface the object implements;
// Release deletes the object when the count reaches zero and returns the new count.
class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

#endif

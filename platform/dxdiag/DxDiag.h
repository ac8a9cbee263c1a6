// The DirectX diagnostic provider and its containers, with the COM calls and the property
// values (VARIANT) through which callers reach them.
#pragma once

#include <cstdint>

#include "platform/d3d9/Unknown.h"
#include "platform/win32/WinTypes.h"

// ---- COM -----------------------------------------------------------------------------------
using REFCLSID = const GUID&;

#define CLSCTX_INPROC_SERVER 0x1u
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106u)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154u)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110u)


// Per thread: S_OK for the first call, S_FALSE for a nested one; each success needs a
// CoUninitialize.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// Only the diagnostic provider's class is registered; E_POINTER without out,
// CO_E_NOTINITIALIZED before CoInitialize on this thread.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID id, void** out);
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0u)

// ---- Property values ------------------------------------------------------------------------
using BSTR = char16_t*;
enum VARENUM : uint16_t { VT_EMPTY = 0, VT_I4 = 3, VT_BSTR = 8, VT_BOOL = 11, VT_UI4 = 19 };
using VARIANT_BOOL = int16_t;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

struct VARIANT {
    uint16_t vt;
    union {
        int32_t lVal;
        uint32_t ulVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
    };
};

void VariantInit(VARIANT* value);
HRESULT VariantClear(VARIANT* value);   // frees a string
BSTR SysAllocString(const char16_t* text);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);

// ---- The diagnostic provider --------------------------------------------------------------
// {A65B8071-3BFE-4213-9A5B-491DA4461CA7}
inline constexpr GUID CLSID_DxDiagProvider = {0xa65b8071, 0x3bfe, 0x4213, {0x9a, 0x5b, 0x49, 0x1d, 0xa4, 0x46, 0x1c, 0xa7}};
// {9C6B4CB0-23F8-49CC-A3ED-45A55000A6D2}
inline constexpr GUID IID_IDxDiagProvider = {0x9c6b4cb0, 0x23f8, 0x49cc, {0xa3, 0xed, 0x45, 0xa5, 0x50, 0x00, 0xa6, 0xd2}};
// {7D0F462F-4064-4862-BC7F-933E5058C10F}
inline constexpr GUID IID_IDxDiagContainer = {0x7d0f462f, 0x4064, 0x4862, {0xbc, 0x7f, 0x93, 0x3e, 0x50, 0x58, 0xc1, 0x0f}};

#define DXDIAG_DX9_SDK_VERSION 111

struct DXDIAG_INIT_PARAMS {
    DWORD dwSize;                  // 16 on the original platform's 32-bit layout
    DWORD dwDxDiagHeaderVersion;   // DXDIAG_DX9_SDK_VERSION
    BOOL bAllowWHQLChecks;
    void* pReserved;
};

struct IDxDiagContainer : public IUnknown {
    virtual HRESULT GetNumberOfChildContainers(DWORD* count) = 0;
    // The name of child `index` into name (capacity in characters, terminator included);
    // E_INVALIDARG for an index out of range or a name that does not fit.
    virtual HRESULT EnumChildContainerNames(DWORD index, char16_t* name, DWORD capacity) = 0;
    // A child by name; a dotted name walks down ("DxDiag_DirectSound.DxDiag_SoundDevices").
    virtual HRESULT GetChildContainer(const char16_t* name, IDxDiagContainer** out) = 0;
    virtual HRESULT GetNumberOfProps(DWORD* count) = 0;
    virtual HRESULT EnumPropNames(DWORD index, char16_t* name, DWORD capacity) = 0;
    // A copy of the property (strings allocated for the caller: VariantClear frees them).
    virtual HRESULT GetProp(const char16_t* name, VARIANT* value) = 0;
};

struct IDxDiagProvider : public IUnknown {
    // Gathers the machine's facts once; E_INVALIDARG for a wrong size or header version.
    virtual HRESULT Initialize(DXDIAG_INIT_PARAMS* params) = 0;
    virtual HRESULT GetRootContainer(IDxDiagContainer** out) = 0;
};

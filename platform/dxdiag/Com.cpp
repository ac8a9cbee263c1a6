// The COM calls the diagnostics need: per-thread initialisation, the provider's class, and the
// string and VARIANT helpers.
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/dxdiag/DxDiag.h"
#include "platform/dxdiag/DxDiagProvider.h"

namespace {
// Keeps a nesting count per thread that CoInitialize raises and CoUninitialize lowers, and lets
// CoCreateInstance make the provider only while it is above zero. The count guards creation alone:
// objects already made live by their own reference counts. The string helpers allocate and free
// length-prefixed blocks, which VariantClear releases for a VARIANT holding one.
thread_local int t_comInitialised = 0;
}

HRESULT CoInitialize(void*)
{
    return t_comInitialised++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    // A surplus call is ignored, so the count cannot go negative.
    if (t_comInitialised > 0) --t_comInitialised;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID id, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (t_comInitialised == 0) return CO_E_NOTINITIALIZED;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (clsid != CLSID_DxDiagProvider || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    auto* provider = new (std::nothrow) bx::dxdiag::DxDiagProvider();
    if (!provider) return E_OUTOFMEMORY;
    const HRESULT hr = provider->QueryInterface(id, out);
    // On success QueryInterface has taken the caller's reference, so this gives up the creating
    // one. If the interface is refused, it destroys the provider.
    provider->Release();
    return hr;
}

void VariantInit(VARIANT* value)
{
    if (!value) return;
    std::memset(value, 0, sizeof(*value));
    value->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* value)
{
    if (!value) return E_INVALIDARG;
    if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
    // Resetting the type means that a second clear does not free the string again.
    VariantInit(value);
    return S_OK;
}

// A string is its length (32 bits) followed by the characters and a terminator; the handle
// points at the characters.
BSTR SysAllocString(const char16_t* text)
{
    if (!text) return nullptr;
    size_t length = 0;
    while (text[length]) ++length;
    // For "abc" this is 4 + 4 * 2 = 12 bytes, and the stored length is 6: bytes, without the
    // terminator.
    auto* block = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) + (length + 1) * sizeof(char16_t)));
    if (!block) return nullptr;
    *block = static_cast<uint32_t>(length * sizeof(char16_t));
    auto* chars = reinterpret_cast<char16_t*>(block + 1);
    std::memcpy(chars, text, (length + 1) * sizeof(char16_t));
    return chars;
}

void SysFreeString(BSTR text)
{
    if (text) std::free(reinterpret_cast<uint32_t*>(text) - 1);
}

uint32_t SysStringLen(BSTR text)
{
    return text ? *(reinterpret_cast<const uint32_t*>(text) - 1) / sizeof(char16_t) : 0;
}

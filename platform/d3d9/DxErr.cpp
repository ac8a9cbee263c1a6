// DirectX error texts for the result codes of Direct3D 9, D3DX and the common COM codes.
#include "platform/d3d9/DxErr.h"

#include "platform/d3d9/D3DXCommon.h"

namespace {

// One row of the lookup table. Both pointers refer to string literals, which live as long as the
// program, so the two public functions can return them directly and callers must neither free nor
// modify them.
struct ErrorText {
    HRESULT code;
    const char* name;
    const char* description;
};

// The rows need no particular order, but a code should appear once: find stops at the first match,
// so a second row with the same code would never be reported. Success codes are listed too (S_OK,
// S_FALSE, D3DOK_NOAUTOGEN), so getting a name back does not mean that the call failed. Supporting
// another code takes one more row and no other change here.
constexpr ErrorText kErrors[] = {
    {S_OK, "S_OK", "The operation completed successfully."},
    {S_FALSE, "S_FALSE", "The operation completed and returned false."},
    {E_FAIL, "E_FAIL", "Unspecified error."},
    {E_INVALIDARG, "E_INVALIDARG", "An invalid parameter was passed to the returning function."},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "Ran out of memory."},
    {E_POINTER, "E_POINTER", "Invalid pointer."},
    {E_ABORT, "E_ABORT", "Operation aborted."},
    {E_NOTIMPL, "E_NOTIMPL", "Not implemented."},
    {E_NOINTERFACE, "E_NOINTERFACE", "No such interface supported."},
    {E_UNEXPECTED, "E_UNEXPECTED", "Catastrophic failure."},
    {E_ACCESSDENIED, "E_ACCESSDENIED", "Access is denied."},
    {D3DOK_NOAUTOGEN, "D3DOK_NOAUTOGEN", "The format is supported, but mipmaps cannot be generated automatically for it."},
    {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT", "The pixel format of the texture surface is not valid."},
    {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION", "The device does not support a specified texture-blending operation for color values."},
    {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG", "The device does not support a specified texture-blending argument for color values."},
    {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION", "The device does not support a specified texture-blending operation for the alpha channel."},
    {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG", "The device does not support a specified texture-blending argument for the alpha channel."},
    {D3DERR_TOOMANYOPERATIONS, "D3DERR_TOOMANYOPERATIONS", "The application is requesting more texture-filtering operations than the device supports."},
    {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER", "The current texture filters cannot be used together."},
    {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE", "The device does not support the specified texture factor value."},
    {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE", "The currently set render states cannot be used together."},
    {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER", "The device does not support the specified texture filter."},
    {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE", "The current textures cannot be used simultaneously."},
    {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR", "Internal driver error."},
    {D3DERR_NOTFOUND, "D3DERR_NOTFOUND", "The requested item was not found."},
    {D3DERR_MOREDATA, "D3DERR_MOREDATA", "There is more data available than the specified buffer size can hold."},
    {D3DERR_DEVICELOST, "D3DERR_DEVICELOST", "The device has been lost but cannot be reset at this time."},
    {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET", "The device has been lost but can be reset at this time."},
    {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE", "This device does not support the queried technique."},
    {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY", "Direct3D does not have enough display memory to perform the operation."},
    {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE", "The requested device type is not valid."},
    {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL", "The method call is invalid. For example, a method's parameter may not be a valid pointer."},
    {D3DERR_DRIVERINVALIDCALL, "D3DERR_DRIVERINVALIDCALL", "Not used."},
    {D3DERR_WASSTILLDRAWING, "D3DERR_WASSTILLDRAWING", "The previous blit operation that is transferring information to or from this surface is incomplete."},
    {D3DXERR_CANNOTMODIFYINDEXBUFFER, "D3DXERR_CANNOTMODIFYINDEXBUFFER", "The index buffer cannot be modified."},
    {D3DXERR_INVALIDMESH, "D3DXERR_INVALIDMESH", "The mesh is invalid."},
    {D3DXERR_CANNOTATTRSORT, "D3DXERR_CANNOTATTRSORT", "Attribute sort (D3DXMESHOPT_ATTRSORT) is not supported as an optimization technique."},
    {D3DXERR_SKINNINGNOTSUPPORTED, "D3DXERR_SKINNINGNOTSUPPORTED", "Skinning is not supported."},
    {D3DXERR_TOOMANYINFLUENCES, "D3DXERR_TOOMANYINFLUENCES", "Too many influences specified."},
    {D3DXERR_INVALIDDATA, "D3DXERR_INVALIDDATA", "The data is invalid."},
    {D3DXERR_LOADEDMESHASNODATA, "D3DXERR_LOADEDMESHASNODATA", "The mesh has no data."},
    {D3DXERR_DUPLICATENAMEDFRAGMENT, "D3DXERR_DUPLICATENAMEDFRAGMENT", "A fragment with that name already exists."},
    {D3DXERR_CANNOTREMOVELASTITEM, "D3DXERR_CANNOTREMOVELASTITEM", "The last item cannot be deleted."},
};

// Gives a pointer into the static table, or null for a code without a row; the two callers turn
// null into their own fallback text. The whole value is compared, severity bit included, so
// S_FALSE (1) is not confused with a failure code whose low bits are also 1.
const ErrorText* find(HRESULT hr)
{
    // The loop variable has to stay a reference: its address is returned, and with a copy the
    // caller would get a pointer to a dead local.
    for (const ErrorText& e : kErrors)
        if (e.code == hr) return &e;
    return nullptr;
}

} // namespace

// Looks the row up and returns its name field. The result is never null, so it can go straight
// into a "%s" format or a std::string, even for a code the table does not know.
const char* DXGetErrorStringA(HRESULT hr)
{
    const ErrorText* e = find(hr);
    return e ? e->name : "Unknown";
}

// Uses the same lookup as the name function. Each row carries both texts, so a code that has a
// name also has a description: E_FAIL gives "E_FAIL" there and "Unspecified error." here.
const char* DXGetErrorDescriptionA(HRESULT hr)
{
    const ErrorText* e = find(hr);
    return e ? e->description : "n/a";
}

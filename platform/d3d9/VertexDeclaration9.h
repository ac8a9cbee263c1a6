// IDirect3DVertexDeclaration9: a checked element list, and the declaration an FVF code implies.
#pragma once

#include <vector>

#include "platform/d3d9/Resource9.h"

namespace bx::d3d9 {

class VertexDeclaration9 final : public DeviceChild<IDirect3DVertexDeclaration9> {
public:
    // holdDevice false: the device's own FVF declarations, which must not keep it alive.
    VertexDeclaration9(IDirect3DDevice9* device, std::vector<D3DVERTEXELEMENT9> elements, DWORD fvf = 0,
                       bool holdDevice = true);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return GetDeviceImpl(ppDevice); }
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) override;

    // Elements without the end marker.
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return elements_; }
    bool HasUsage(BYTE usage, BYTE index) const;
    bool Pretransformed() const { return HasUsage(D3DDECLUSAGE_POSITIONT, 0); }
    DWORD Fvf() const { return fvf_; }
    uint32_t Id() const { return id_; }   // unique per declaration, for caches

private:
    std::vector<D3DVERTEXELEMENT9> elements_;
    DWORD fvf_;
    uint32_t id_;
};

// Checks a caller's element list (up to D3DDECL_END, at most MAXD3DDECLLENGTH elements).
// Returns false for a missing end marker, a bad type, usage or stream, or a repeated semantic.
bool ParseDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>* out);
// The elements of an FVF code on stream 0; false for a code Direct3D 9 refuses.
bool DeclarationFromFvf(DWORD fvf, std::vector<D3DVERTEXELEMENT9>* out);
// Bytes one vertex of the FVF takes.
UINT FvfStride(DWORD fvf);
// Bytes an element of the type takes (0 for UNUSED or an unknown type).
UINT DeclTypeSize(BYTE type);

} // namespace bx::d3d9

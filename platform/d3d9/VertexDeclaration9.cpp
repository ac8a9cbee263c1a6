// Vertex declarations: checking callers' element lists and expanding FVF codes.
#include "platform/d3d9/VertexDeclaration9.h"

#include <algorithm>
#include <atomic>

namespace bx::d3d9 {
namespace {
// Builds vertex element lists in two ways, by checking a caller's array or by expanding an FVF
// code, and wraps them in a reference-counted declaration object. Both ways produce a list without
// the end marker, which GetDeclaration puts back for callers. DeclTypeSize supplies the byte sizes
// from which FVF offsets and strides are computed. The counter here gives each declaration object
// its id; it starts at 1 and is atomic, so objects created on different threads get different ids.
std::atomic<uint32_t> g_nextDeclarationId{1};
}

UINT DeclTypeSize(BYTE type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
    case D3DDECLTYPE_FLOAT16_2: return 4;
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4: return 8;
    // Zero is no error signal by itself: a caller that adds it to an offset simply does not
    // advance.
    default: return 0;
    }
}

bool ParseDeclaration(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>* out)
{
    // Cleared first, so a null list yields an empty result. After a later failure, out still holds
    // the elements accepted so far and must not be used.
    out->clear();
    if (!elements) return false;
    // The bound is inclusive so that a list of exactly MAXD3DDECLLENGTH elements can still have
    // its end marker read.
    for (int i = 0; i <= MAXD3DDECLLENGTH; ++i) {
        const D3DVERTEXELEMENT9& e = elements[i];
        // Stream 0xFF ends the list, but only with type UNUSED does it count as a proper marker. A
        // list holding just the marker passes as empty.
        if (e.Stream == 0xFF) return e.Type == D3DDECLTYPE_UNUSED;
        if (e.Stream >= 16 || e.Type >= D3DDECLTYPE_UNUSED || e.Usage > D3DDECLUSAGE_SAMPLE ||
            e.UsageIndex > MAXD3DDECLUSAGEINDEX || e.Method > D3DDECLMETHOD_LOOKUPPRESAMPLED)
            return false;
        // Streams are not compared, so the same usage and index on two different streams is
        // refused as well.
        for (const D3DVERTEXELEMENT9& seen : *out)
            if (seen.Usage == e.Usage && seen.UsageIndex == e.UsageIndex) return false;
        out->push_back(e);
    }
    return false;   // no end marker within MAXD3DDECLLENGTH elements
}

UINT FvfStride(DWORD fvf)
{
    std::vector<D3DVERTEXELEMENT9> elements;
    // Zero is the answer for a refused code and also for an FVF of 0, which is accepted but has no
    // elements.
    if (!DeclarationFromFvf(fvf, &elements)) return 0;
    UINT stride = 0;
    // The stride is the furthest end of any element: XYZ with DIFFUSE has a position ending at 12
    // and a colour ending at 16, giving 16.
    for (const auto& e : elements) stride = std::max<UINT>(stride, e.Offset + DeclTypeSize(e.Type));
    return stride;
}

bool DeclarationFromFvf(DWORD fvf, std::vector<D3DVERTEXELEMENT9>* out)
{
    out->clear();
    WORD offset = 0;
    // Each call places its element directly after the previous one, so the order of the add calls
    // below is the memory layout of the vertex. Moving one shifts the offsets of all that follow.
    auto add = [&](BYTE type, BYTE usage, BYTE index) {
        out->push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
        offset = static_cast<WORD>(offset + DeclTypeSize(type));
    };
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    int blendWeights = 0;
    switch (position) {
    case 0: break;
    case D3DFVF_XYZ: add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0); break;
    case D3DFVF_XYZRHW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0); break;
    case D3DFVF_XYZW: add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0); break;
    case D3DFVF_XYZB1: case D3DFVF_XYZB2: case D3DFVF_XYZB3: case D3DFVF_XYZB4: case D3DFVF_XYZB5:
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        blendWeights = static_cast<int>((position - D3DFVF_XYZ) / 2);
        break;
    default: return false;
    }
    if (blendWeights > 0) {
        // With either flag the last beta holds four packed indices, so it is taken off the float
        // weights and added as a 4-byte BLENDINDICES element.
        const bool lastIsIndices = fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR);
        const int weights = lastIsIndices ? blendWeights - 1 : blendWeights;
        if (weights > 0) add(static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + weights - 1), D3DDECLUSAGE_BLENDWEIGHT, 0);
        if (lastIsIndices)
            add((fvf & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES, 0);
    }
    if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
    if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    const DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can hold up to 15, but the format bits have room for 8 sets. Larger counts
    // must stop here, before the shift below reaches 32.
    if (texCount > 8) return false;
    for (DWORD i = 0; i < texCount; ++i) {
        // Each set has two format bits, starting at bit 16: set 0 uses bits 16-17 and set 3 uses
        // bits 22-23. Zero bits fall through to FLOAT2.
        const DWORD size = (fvf >> (16 + i * 2)) & 3;
        const BYTE type = size == D3DFVF_TEXTUREFORMAT1   ? D3DDECLTYPE_FLOAT1
                          : size == D3DFVF_TEXTUREFORMAT3 ? D3DDECLTYPE_FLOAT3
                          : size == D3DFVF_TEXTUREFORMAT4 ? D3DDECLTYPE_FLOAT4
                                                          : D3DDECLTYPE_FLOAT2;
        add(type, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
    }
    return true;
}

VertexDeclaration9::VertexDeclaration9(IDirect3DDevice9* device, std::vector<D3DVERTEXELEMENT9> elements, DWORD fvf,
                                       bool holdDevice)
    : DeviceChild(device, holdDevice), elements_(std::move(elements)), fvf_(fvf), id_(g_nextDeclarationId++)
{
}

HRESULT VertexDeclaration9::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DVertexDeclaration9) {
        // The caller receives its own reference and must release it.
        AddRef();
        *ppv = static_cast<IDirect3DVertexDeclaration9*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT VertexDeclaration9::GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements)
{
    if (!pNumElements) return D3DERR_INVALIDCALL;
    // One more than the stored elements, for the end marker: three elements report 4. A null
    // pElement asks only for this count; otherwise the buffer must have room for that many, as the
    // incoming *pNumElements is not consulted.
    const UINT count = static_cast<UINT>(elements_.size()) + 1;
    if (pElement) {
        for (size_t i = 0; i < elements_.size(); ++i) pElement[i] = elements_[i];
        pElement[elements_.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
    }
    *pNumElements = count;
    return D3D_OK;
}

bool VertexDeclaration9::HasUsage(BYTE usage, BYTE index) const
{
    for (const auto& e : elements_)
        if (e.Usage == usage && e.UsageIndex == index) return true;
    return false;
}

} // namespace bx::d3d9

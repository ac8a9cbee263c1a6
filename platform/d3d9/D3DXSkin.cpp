// ID3DXSkinInfo: bones, influences, offset matrices, remapping and CPU skinning.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d9/D3DXMeshImpl.h"
#include "platform/d3d9/D3DXSkinImpl.h"
#include "platform/d3d9/VertexDeclaration9.h"

namespace bx::d3d9 {

namespace {

constexpr DWORD kMaxSkinVertices = 0x1000000;   // 16M: far beyond any model, small enough to allocate
constexpr DWORD kMaxSkinBones = 0xffff;

} // namespace

// Does no checking of its own; D3DXCreateSkinInfo validates the declaration and limits the counts
// before it gets here.
D3DXSkinInfoObject::D3DXSkinInfoObject(DWORD numVertices, std::vector<D3DVERTEXELEMENT9> elements, DWORD numBones)
    : numVertices_(numVertices), elements_(std::move(elements)), bones_(numBones)
{
    // An identity offset leaves a vertex unchanged, so a bone whose matrix is never set has no
    // effect through it.
    for (Bone& b : bones_) D3DXMatrixIdentity(&b.offset);
}

// A successful query adds a reference that the caller has to release. On an unknown interface the
// output is cleared, so no stale pointer remains.
HRESULT D3DXSkinInfoObject::QueryInterface(REFIID riid, void** out)
{
    if (!out) return E_POINTER;
    if (riid == IID_ID3DXSkinInfo || riid == IID_IUnknown) {
        AddRef();
        *out = this;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG D3DXSkinInfoObject::Release()
{
    // The count is kept in a local because refs_ no longer exists after the delete.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

// Replaces the bone's whole influence list; vertices and weights are parallel arrays. Zero
// influences clears the bone, and both pointers may then be null.
HRESULT D3DXSkinInfoObject::SetBoneInfluence(DWORD bone, DWORD numInfluences, const DWORD* vertices,
                                             const FLOAT* weights)
{
    if (bone >= bones_.size() || (numInfluences && (!vertices || !weights)) || numInfluences > numVertices_)
        return D3DERR_INVALIDCALL;
    // All vertex numbers are checked before the bone is touched. Later code indexes per-vertex
    // arrays with them unchecked, so they must stay below numVertices_.
    for (DWORD i = 0; i < numInfluences; ++i)
        if (vertices[i] >= numVertices_) return D3DERR_INVALIDCALL;
    try {
        bones_[bone].vertices.assign(vertices, vertices + numInfluences);
        bones_[bone].weights.assign(weights, weights + numInfluences);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

// influenceNum is a position in this bone's list, not a vertex number;
// FindBoneVertexInfluenceIndex converts one to the other.
HRESULT D3DXSkinInfoObject::SetBoneVertexInfluence(DWORD boneNum, DWORD influenceNum, FLOAT weight)
{
    if (boneNum >= bones_.size() || influenceNum >= bones_[boneNum].weights.size()) return D3DERR_INVALIDCALL;
    bones_[boneNum].weights[influenceNum] = weight;
    return D3D_OK;
}

DWORD D3DXSkinInfoObject::GetNumBoneInfluences(DWORD bone)
{
    return bone < bones_.size() ? static_cast<DWORD>(bones_[bone].vertices.size()) : 0;
}

// Copies the full list without a size argument, so both arrays must hold
// GetNumBoneInfluences(bone) entries. The weights are optional, the vertices are not.
HRESULT D3DXSkinInfoObject::GetBoneInfluence(DWORD bone, DWORD* vertices, FLOAT* weights)
{
    if (bone >= bones_.size() || !vertices) return D3DERR_INVALIDCALL;
    const Bone& b = bones_[bone];
    std::copy(b.vertices.begin(), b.vertices.end(), vertices);
    if (weights) std::copy(b.weights.begin(), b.weights.end(), weights);
    return D3D_OK;
}

HRESULT D3DXSkinInfoObject::GetBoneVertexInfluence(DWORD boneNum, DWORD influenceNum, FLOAT* weight, DWORD* vertexNum)
{
    if (boneNum >= bones_.size() || influenceNum >= bones_[boneNum].vertices.size() || !weight || !vertexNum)
        return D3DERR_INVALIDCALL;
    *weight = bones_[boneNum].weights[influenceNum];
    *vertexNum = bones_[boneNum].vertices[influenceNum];
    return D3D_OK;
}

// Turns the per-bone lists around into (bone, weight) pairs for each vertex, strongest first. The
// stable sort keeps equal weights in bone order, so the result is deterministic.
std::vector<std::vector<std::pair<DWORD, FLOAT>>> D3DXSkinInfoObject::InfluencesByVertex() const
{
    std::vector<std::vector<std::pair<DWORD, FLOAT>>> byVertex(numVertices_);
    // The separate test against 0 drops zero weights even when minInfluence_ is 0.
    for (DWORD b = 0; b < bones_.size(); ++b)
        for (size_t i = 0; i < bones_[b].vertices.size(); ++i)
            if (bones_[b].weights[i] >= minInfluence_ && bones_[b].weights[i] > 0.0f)
                byVertex[bones_[b].vertices[i]].emplace_back(b, bones_[b].weights[i]);
    for (auto& list : byVertex)
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return byVertex;
}

// Counts the stored list entries per vertex, whatever their weight, so minInfluence_ plays no part
// here. With no vertices the answer is 0, since max_element would return an end iterator that must
// not be read.
HRESULT D3DXSkinInfoObject::GetMaxVertexInfluences(DWORD* maxVertexInfluences)
{
    if (!maxVertexInfluences) return D3DERR_INVALIDCALL;
    std::vector<DWORD> count(numVertices_, 0);
    for (const Bone& b : bones_)
        for (DWORD v : b.vertices) ++count[v];
    *maxVertexInfluences = count.empty() ? 0 : *std::max_element(count.begin(), count.end());
    return D3D_OK;
}

// Returns the first match if a vertex is listed twice; a vertex the bone does not influence is an
// error and leaves the output unchanged.
HRESULT D3DXSkinInfoObject::FindBoneVertexInfluenceIndex(DWORD boneNum, DWORD vertexNum, DWORD* influenceIndex)
{
    if (boneNum >= bones_.size() || !influenceIndex) return D3DERR_INVALIDCALL;
    const auto& list = bones_[boneNum].vertices;
    const auto it = std::find(list.begin(), list.end(), vertexNum);
    if (it == list.end()) return D3DERR_INVALIDCALL;
    *influenceIndex = static_cast<DWORD>(it - list.begin());
    return D3D_OK;
}

// Finds the largest number of distinct bones that any one triangle depends on. Corners influenced
// by bones {0, 1}, {1, 2} and {2} give 3, because shared bones count once. Influences that
// InfluencesByVertex filters out do not count.
HRESULT D3DXSkinInfoObject::GetMaxFaceInfluences(IDirect3DIndexBuffer9* indexBuffer, DWORD numFaces,
                                                 DWORD* maxFaceInfluences)
{
    if (!indexBuffer || !maxFaceInfluences) return D3DERR_INVALIDCALL;
    D3DINDEXBUFFER_DESC desc;
    HRESULT hr = indexBuffer->GetDesc(&desc);
    if (FAILED(hr)) return hr;
    const UINT indexSize = desc.Format == D3DFMT_INDEX32 ? 4 : 2;
    // The product is formed in 64 bits, as a large face count times 3 times 4 would wrap in 32 and
    // slip past this size check.
    if (static_cast<uint64_t>(numFaces) * 3 * indexSize > desc.Size) return D3DERR_INVALIDCALL;
    void* data = nullptr;
    hr = indexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY);
    if (FAILED(hr)) return hr;
    const auto influences = InfluencesByVertex();
    DWORD best = 0;
    std::vector<DWORD> bones;
    for (DWORD f = 0; f < numFaces; ++f) {
        bones.clear();
        for (int k = 0; k < 3; ++k) {
            // Only two bytes are copied for 16-bit indices, so the rest of v has to start at zero.
            DWORD v = 0;
            std::memcpy(&v, static_cast<const BYTE*>(data) + (static_cast<size_t>(f) * 3 + k) * indexSize, indexSize);
            // An index beyond this skin's vertices contributes no bones; without the skip it would
            // read past the end of influences.
            if (v >= numVertices_) continue;
            for (const auto& [bone, w] : influences[v])
                if (std::find(bones.begin(), bones.end(), bone) == bones.end()) bones.push_back(bone);
        }
        best = std::max(best, static_cast<DWORD>(bones.size()));
    }
    indexBuffer->Unlock();
    *maxFaceInfluences = best;
    return D3D_OK;
}

// Affects only what InfluencesByVertex reports. The stored influences are kept, so lowering the
// threshold later brings them back.
HRESULT D3DXSkinInfoObject::SetMinBoneInfluence(FLOAT minInfl)
{
    minInfluence_ = minInfl;
    return D3D_OK;
}

// The separate named flag lets GetBoneName tell a bone that was given an empty name from one that
// never got a name, for which it returns null.
HRESULT D3DXSkinInfoObject::SetBoneName(DWORD bone, LPCSTR name)
{
    if (bone >= bones_.size() || !name) return D3DERR_INVALIDCALL;
    bones_[bone].name = name;
    bones_[bone].named = true;
    return D3D_OK;
}

LPCSTR D3DXSkinInfoObject::GetBoneName(DWORD bone)
{
    return bone < bones_.size() && bones_[bone].named ? bones_[bone].name.c_str() : nullptr;
}

HRESULT D3DXSkinInfoObject::SetBoneOffsetMatrix(DWORD bone, const D3DXMATRIX* boneTransform)
{
    if (bone >= bones_.size() || !boneTransform) return D3DERR_INVALIDCALL;
    bones_[bone].offset = *boneTransform;
    return D3D_OK;
}

// Points into the bone itself, so writes through it change the skin. Remap replaces the bone
// array, after which earlier pointers from here and from GetBoneName are no longer valid.
LPD3DXMATRIX D3DXSkinInfoObject::GetBoneOffsetMatrix(DWORD bone)
{
    return bone < bones_.size() ? &bones_[bone].offset : nullptr;
}

HRESULT D3DXSkinInfoObject::Clone(ID3DXSkinInfo** skinInfo)
{
    if (!skinInfo) return D3DERR_INVALIDCALL;
    *skinInfo = nullptr;
    try {
        // Created with no bones because the next line replaces the array anyway, bringing names,
        // offsets and influences along.
        auto* copy = new D3DXSkinInfoObject(numVertices_, elements_, 0);
        copy->bones_ = bones_;
        copy->minInfluence_ = minInfluence_;
        *skinInfo = copy;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

// vertexRemap[n] names the old vertex that new vertex n comes from, or UNUSED32 for none. With {2,
// 0, 2}, an influence on old vertex 2 becomes two, on new vertices 0 and 2, with the same weight.
// Old vertices that are not mentioned lose their influences.
HRESULT D3DXSkinInfoObject::Remap(DWORD numVertices, DWORD* vertexRemap)
{
    if (!vertexRemap || numVertices > kMaxSkinVertices) return D3DERR_INVALIDCALL;
    for (DWORD n = 0; n < numVertices; ++n)
        if (vertexRemap[n] != UNUSED32 && vertexRemap[n] >= numVertices_) return D3DERR_INVALIDCALL;
    try {
        // Old vertex -> the new vertices made from it.
        std::vector<std::vector<DWORD>> copies(numVertices_);
        for (DWORD n = 0; n < numVertices; ++n)
            if (vertexRemap[n] != UNUSED32) copies[vertexRemap[n]].push_back(n);
        // The new lists are built in a copy and moved in only at the end, so running out of memory
        // leaves the bones and the vertex count as they were.
        std::vector<Bone> bones = bones_;
        for (Bone& b : bones) {
            std::vector<DWORD> vertices;
            std::vector<FLOAT> weights;
            for (size_t i = 0; i < b.vertices.size(); ++i)
                for (DWORD n : copies[b.vertices[i]]) {
                    vertices.push_back(n);
                    weights.push_back(b.weights[i]);
                }
            b.vertices = std::move(vertices);
            b.weights = std::move(weights);
        }
        bones_ = std::move(bones);
        numVertices_ = numVertices;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

HRESULT D3DXSkinInfoObject::SetFVF(DWORD fvf)
{
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    const HRESULT hr = D3DXDeclaratorFromFVF(fvf, declaration);
    return FAILED(hr) ? hr : SetDeclaration(declaration);
}

HRESULT D3DXSkinInfoObject::SetDeclaration(const D3DVERTEXELEMENT9* declaration)
{
    // Parsed into a local first, so a rejected declaration leaves the current one in place.
    std::vector<D3DVERTEXELEMENT9> elements;
    if (!declaration || !ParseDeclaration(declaration, &elements)) return D3DERR_INVALIDCALL;
    elements_ = std::move(elements);
    return D3D_OK;
}

// Returns 0 when the declaration has no FVF equivalent.
DWORD D3DXSkinInfoObject::GetFVF()
{
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    GetDeclaration(declaration);
    DWORD fvf = 0;
    return D3DXFVFFromDeclarator(declaration, &fvf) == D3D_OK ? fvf : 0;
}

// Appends the end marker after the stored elements, so the caller's array needs room for
// elements_.size() + 1 entries.
HRESULT D3DXSkinInfoObject::GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE])
{
    if (!declaration) return D3DERR_INVALIDCALL;
    std::copy(elements_.begin(), elements_.end(), declaration);
    declaration[elements_.size()] = D3DDECL_END();
    return D3D_OK;
}

// Blends each vertex as the weighted sum of its positions under its bones. boneTransforms is
// indexed by bone number. The stored offset matrices are not applied, so the caller's matrices
// must already include them. Weights are used as stored, without normalising or the minInfluence_
// filter.
HRESULT D3DXSkinInfoObject::UpdateSkinnedMesh(const D3DXMATRIX* boneTransforms,
                                              const D3DXMATRIX* boneInvTransposeTransforms, LPCVOID verticesSrc,
                                              PVOID verticesDst)
{
    if (!boneTransforms || !verticesSrc || !verticesDst) return D3DERR_INVALIDCALL;
    // Falling back to the bone matrices still gives correct normal directions as long as those
    // only rotate, translate and scale uniformly.
    const D3DXMATRIX* normalTransforms = boneInvTransposeTransforms ? boneInvTransposeTransforms : boneTransforms;
    const D3DVERTEXELEMENT9* position = FindDeclElement(elements_, D3DDECLUSAGE_POSITION, 0);
    if (!position || position->Type != D3DDECLTYPE_FLOAT3) return D3DERR_INVALIDCALL;
    std::vector<const D3DVERTEXELEMENT9*> directions;
    for (const D3DVERTEXELEMENT9& e : elements_)
        if ((e.Usage == D3DDECLUSAGE_NORMAL || e.Usage == D3DDECLUSAGE_TANGENT || e.Usage == D3DDECLUSAGE_BINORMAL) &&
            e.Type == D3DDECLTYPE_FLOAT3 && e.Stream == 0)
            directions.push_back(&e);
    // The vertex size is taken as the furthest end of any stream 0 element: position at 0, normal
    // at 12 and two floats at 24 give 32. Both buffers must use exactly this spacing.
    UINT stride = 0;
    for (const D3DVERTEXELEMENT9& e : elements_)
        if (e.Stream == 0) stride = std::max(stride, static_cast<UINT>(e.Offset) + DeclTypeSize(e.Type));

    const size_t bytes = static_cast<size_t>(numVertices_) * stride;
    const BYTE* src = static_cast<const BYTE*>(verticesSrc);
    BYTE* dst = static_cast<BYTE*>(verticesDst);
    std::vector<BYTE> sourceCopy;
    // When skinning in place, the output overwrites the input while later bones still need the
    // original vertex, so they read from a copy. Otherwise the whole buffer is copied first, which
    // carries over texture coordinates and other elements that skinning does not change.
    if (src == dst) {
        sourceCopy.assign(src, src + bytes);
        src = sourceCopy.data();
    } else {
        std::memmove(dst, src, bytes);
    }
    std::vector<bool> touched(numVertices_, false);
    auto load = [](const BYTE* p) { D3DXVECTOR3 v; std::memcpy(&v.x, p, 12); return v; };
    auto store = [](BYTE* p, const D3DXVECTOR3& v) { std::memcpy(p, &v.x, 12); };
    const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
    for (DWORD b = 0; b < bones_.size(); ++b) {
        const Bone& bone = bones_[b];
        for (size_t i = 0; i < bone.vertices.size(); ++i) {
            const DWORD v = bone.vertices[i];
            const FLOAT w = bone.weights[i];
            const BYTE* in = src + static_cast<size_t>(v) * stride;
            BYTE* out = dst + static_cast<size_t>(v) * stride;
            // Sums start from zero at a vertex's first influence. Vertices that no bone lists are
            // never cleared and keep their source position.
            if (!touched[v]) {
                touched[v] = true;
                store(out + position->Offset, zero);
                for (const D3DVERTEXELEMENT9* e : directions) store(out + e->Offset, zero);
            }
            D3DXVECTOR3 p = load(in + position->Offset), moved;
            D3DXVec3TransformCoord(&moved, &p, &boneTransforms[b]);
            // Adds this bone's share to the running sum: x = 2 at weight 0.75 and x = 6 at weight
            // 0.25 give 1.5 + 1.5 = 3. Weights summing to less than 1 pull the vertex towards the
            // origin.
            store(out + position->Offset, load(out + position->Offset) + moved * w);
            for (const D3DVERTEXELEMENT9* e : directions) {
                D3DXVECTOR3 n = load(in + e->Offset), turned;
                // Directions ignore translation. The blended result is not renormalised, so its
                // length may differ from 1.
                D3DXVec3TransformNormal(&turned, &n, &normalTransforms[b]);
                store(out + e->Offset, load(out + e->Offset) + turned * w);
            }
        }
    }
    return D3D_OK;
}

} // namespace bx::d3d9

using namespace bx::d3d9;

HRESULT D3DXCreateSkinInfo(DWORD numVertices, const D3DVERTEXELEMENT9* declaration, DWORD numBones,
                           LPD3DXSKININFO* skinInfo)
{
    if (!skinInfo) return D3DERR_INVALIDCALL;
    *skinInfo = nullptr;
    std::vector<D3DVERTEXELEMENT9> elements;
    if (!declaration || !ParseDeclaration(declaration, &elements)) return D3DERR_INVALIDCALL;
    // Checked before construction, since the constructor allocates an entry per bone and other
    // methods allocate one per vertex.
    if (numVertices > kMaxSkinVertices || numBones > kMaxSkinBones) return D3DERR_INVALIDCALL;
    try {
        *skinInfo = new D3DXSkinInfoObject(numVertices, std::move(elements), numBones);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

// Converts the FVF to a declaration and leaves the remaining checks to D3DXCreateSkinInfo. The
// output is cleared first, so a failed conversion also leaves it null.
HRESULT D3DXCreateSkinInfoFVF(DWORD numVertices, DWORD fvf, DWORD numBones, LPD3DXSKININFO* skinInfo)
{
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    if (!skinInfo) return D3DERR_INVALIDCALL;
    *skinInfo = nullptr;
    const HRESULT hr = D3DXDeclaratorFromFVF(fvf, declaration);
    if (FAILED(hr)) return hr;
    return D3DXCreateSkinInfo(numVertices, declaration, numBones, skinInfo);
}

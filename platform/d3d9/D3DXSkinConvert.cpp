// Skinned-mesh conversion: faces grouped into bone combinations that fit a matrix palette, and
// vertices rewritten with blend weights (and palette indices for indexed blending).
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d9/D3DXMeshImpl.h"
#include "platform/d3d9/D3DXSkinImpl.h"
#include "platform/d3d9/VertexDeclaration9.h"

namespace bx::d3d9 {

namespace {

constexpr DWORD kMaxIndexedInfluences = 4;   // UBYTE4 blend indices

// A run of faces sharing one attribute whose bones fit the capacity together. Its position in the
// list becomes the subset number in the new mesh, and a bone's position in bones becomes the
// palette index or weight slot written into the vertices, so neither order may change once
// vertices are being written.
struct Combination {
    DWORD attribute;
    std::vector<DWORD> bones;   // in palette order
    std::vector<DWORD> faces;   // old face numbers
};

} // namespace

HRESULT D3DXSkinInfoObject::ConvertToBlendedMesh(LPD3DXMESH meshIn, DWORD options, const DWORD* adjacencyIn,
                                                 DWORD* adjacencyOut, DWORD* faceRemap, LPD3DXBUFFER* vertexRemap,
                                                 DWORD* maxFaceInfl, DWORD* numBoneCombinations,
                                                 LPD3DXBUFFER* boneCombinationTable, LPD3DXMESH* meshOut)
{
    // The palette size of 0 is a placeholder: without indexing, Convert takes the capacity from
    // the widest face instead.
    return Convert(false, meshIn, options, 0, adjacencyIn, adjacencyOut, faceRemap, vertexRemap, maxFaceInfl,
                   numBoneCombinations, boneCombinationTable, meshOut);
}

HRESULT D3DXSkinInfoObject::ConvertToIndexedBlendedMesh(LPD3DXMESH meshIn, DWORD options, DWORD paletteSize,
                                                        const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                                        DWORD* faceRemap, LPD3DXBUFFER* vertexRemap,
                                                        DWORD* maxVertexInfl, DWORD* numBoneCombinations,
                                                        LPD3DXBUFFER* boneCombinationTable, LPD3DXMESH* meshOut)
{
    return Convert(true, meshIn, options, paletteSize, adjacencyIn, adjacencyOut, faceRemap, vertexRemap,
                   maxVertexInfl, numBoneCombinations, boneCombinationTable, meshOut);
}

// Works in stages that feed each other: trim and normalize influences, collect bones per face,
// pack faces into combinations, lay out the new vertex, duplicate vertices per combination, then
// fill the mesh, the table and the remaps. Corner order within a face is kept, and the input mesh
// is only read. Failures return an HRESULT; the optional pointers are filled near the end.
HRESULT D3DXSkinInfoObject::Convert(bool indexed, LPD3DXMESH meshIn, DWORD options, DWORD paletteSize,
                                    const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                                    LPD3DXBUFFER* vertexRemap, DWORD* maxInfl, DWORD* numBoneCombinations,
                                    LPD3DXBUFFER* boneCombinationTable, LPD3DXMESH* meshOut)
{
    // Cleared before the first check so that an early failure leaves null here rather than a stale
    // pointer the caller might release.
    if (vertexRemap) *vertexRemap = nullptr;
    if (boneCombinationTable) *boneCombinationTable = nullptr;
    if (meshOut) *meshOut = nullptr;
    // Every output is optional: the conversion runs and hands out what was asked for.
    D3DXMeshObject* mesh = AsMeshObject(meshIn);
    if (!mesh) return D3DERR_INVALIDCALL;
    const DWORD faces = mesh->FaceCount(), vertices = mesh->VertexCount();
    // Influences are looked up by the mesh's vertex numbers, so the skin and the mesh must agree
    // on how many vertices there are.
    if (vertices != numVertices_) return D3DERR_INVALIDCALL;
    // Checked once up front because the loops below use these indices unguarded to address the
    // influence lists and the seen table.
    for (size_t i = 0; i < static_cast<size_t>(faces) * 3; ++i)
        if (mesh->Index(i) >= vertices) return D3DXERR_INVALIDMESH;

    try {
        // Influences kept per vertex: all of them for blending, the heaviest four for indexing.
        auto influences = InfluencesByVertex();
        // Starts at 1 so that a mesh without influences gives a weight count of 0 instead of
        // wrapping below zero.
        DWORD perVertex = 1;
        for (auto& list : influences) {
            // The lists are sorted heaviest first, so cutting the tail drops the lightest. This
            // happens before the face bones are gathered, so a dropped bone takes up no palette
            // room.
            if (indexed && list.size() > kMaxIndexedInfluences) list.resize(kMaxIndexedInfluences);
            // The last weight is implied as one minus the others, so the kept weights must add up
            // to 1. Weights 0.4, 0.2, 0.2, 0.1, 0.1 cut to four sum to 0.9, and the first becomes
            // about 0.444.
            FLOAT sum = 0.0f;
            for (const auto& bw : list) sum += bw.second;
            for (auto& bw : list) bw.second /= sum;
            perVertex = std::max(perVertex, static_cast<DWORD>(list.size()));
        }

        // Bones of each face; the capacity of a combination.
        std::vector<std::vector<DWORD>> faceBones(faces);
        DWORD widestFace = 1;
        for (DWORD f = 0; f < faces; ++f) {
            auto& bones = faceBones[f];
            // Builds the union of the three corners' bones without repeats: corners using {1,2},
            // {2} and {2,5} give {1,2,5}, a width of 3.
            for (int k = 0; k < 3; ++k)
                for (const auto& bw : influences[mesh->Index(static_cast<size_t>(f) * 3 + k)])
                    if (std::find(bones.begin(), bones.end(), bw.first) == bones.end()) bones.push_back(bw.first);
            widestFace = std::max(widestFace, static_cast<DWORD>(bones.size()));
        }
        const DWORD capacity = indexed ? paletteSize : widestFace;
        // A face cannot be split between combinations, so the widest one has to fit by itself: a
        // palette size of 4 is refused when some face needs 5 bones.
        if (capacity == 0 || widestFace > capacity || capacity > 0xffff) return D3DERR_INVALIDCALL;

        // Faces in attribute order, packed greedily into combinations.
        std::vector<DWORD> order(faces);
        for (DWORD f = 0; f < faces; ++f) order[f] = f;
        // Sorting brings faces of one attribute together, which the packing relies on since it
        // looks only at the newest combination. The stable sort keeps the mesh's face order within
        // an attribute.
        std::stable_sort(order.begin(), order.end(),
                         [&](DWORD a, DWORD b) { return mesh->Attribute(a) < mesh->Attribute(b); });
        std::vector<Combination> combos;
        for (DWORD f : order) {
            Combination* current = combos.empty() ? nullptr : &combos.back();
            if (current && current->attribute == mesh->Attribute(f)) {
                // Counts only bones the combination lacks. With capacity 4 and bones {0,1,2}, a
                // face using {1,2,5} adds one and fits; a following face using {5,6} would make
                // five, so it opens a new combination.
                DWORD added = 0;
                for (DWORD b : faceBones[f])
                    if (std::find(current->bones.begin(), current->bones.end(), b) == current->bones.end()) ++added;
                if (current->bones.size() + added > capacity) current = nullptr;
            } else {
                current = nullptr;
            }
            if (!current) {
                combos.push_back(Combination{mesh->Attribute(f), {}, {}});
                // The pointer is taken again after push_back, which may have moved the earlier
                // elements.
                current = &combos.back();
            }
            for (DWORD b : faceBones[f])
                if (std::find(current->bones.begin(), current->bones.end(), b) == current->bones.end())
                    current->bones.push_back(b);
            current->faces.push_back(f);
        }

        // Output layout: position, weights, (indices), then the other elements in their order.
        const DWORD weightCount = (indexed ? perVertex : capacity) - 1;
        std::vector<D3DVERTEXELEMENT9> elements;
        WORD offset = 12;
        elements.push_back({0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0});
        if (weightCount > 0) {
            // Clamped to keep the type within FLOAT1 to FLOAT4, whose enum values are consecutive.
            // A larger count is rejected after the layout is built, so past that check used equals
            // weightCount.
            const DWORD used = std::min<DWORD>(weightCount, 4);
            elements.push_back({0, offset, static_cast<BYTE>(D3DDECLTYPE_FLOAT1 + used - 1), D3DDECLMETHOD_DEFAULT,
                                D3DDECLUSAGE_BLENDWEIGHT, 0});
            offset = static_cast<WORD>(offset + 4 * used);
        }
        if (indexed) {
            elements.push_back({0, offset, D3DDECLTYPE_UBYTE4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0});
            offset = static_cast<WORD>(offset + 4);
        }
        // Holds pointers to the source elements, so the mesh's element list must stay in place
        // until the vertices have been copied.
        std::vector<std::pair<const D3DVERTEXELEMENT9*, WORD>> carried;   // source element, new offset
        for (const D3DVERTEXELEMENT9& e : mesh->Elements()) {
            if (e.Usage == D3DDECLUSAGE_POSITION && e.UsageIndex == 0) continue;
            // Blend data already in the source is left out, because the new weights and indices
            // take its place.
            if (e.Usage == D3DDECLUSAGE_BLENDWEIGHT || e.Usage == D3DDECLUSAGE_BLENDINDICES) continue;
            if (elements.size() >= MAXD3DDECLLENGTH) return D3DERR_INVALIDCALL;
            D3DVERTEXELEMENT9 copy = e;
            copy.Offset = offset;
            elements.push_back(copy);
            carried.emplace_back(&e, offset);
            offset = static_cast<WORD>(offset + DeclTypeSize(e.Type));
        }
        if (weightCount > 4) return D3DERR_INVALIDCALL;   // more than five matrices per face

        // New vertices: each combination gets its own copy of every vertex it uses.
        std::vector<DWORD> newToOldVertex, newToOldFace;
        std::vector<DWORD> newIndices;
        std::vector<D3DXBONECOMBINATION> table;
        // Maps an old vertex to its latest new number. It needs no reset between combinations: new
        // numbers only grow, so a value below the current VertexStart belongs to an earlier one.
        // If combination 1 starts at 4 and seen[v] is 2, v gets a fresh copy.
        std::vector<DWORD> seen(vertices, UNUSED32);
        for (DWORD c = 0; c < combos.size(); ++c) {
            const Combination& combo = combos[c];
            // The start fields are the list sizes before this combination appends anything, which
            // makes its faces and vertices contiguous ranges. VertexCount is filled in after the
            // faces are walked.
            D3DXBONECOMBINATION entry{combo.attribute, static_cast<DWORD>(newToOldFace.size()),
                                      static_cast<DWORD>(combo.faces.size()), static_cast<DWORD>(newToOldVertex.size()),
                                      0, nullptr};
            for (DWORD f : combo.faces) {
                newToOldFace.push_back(f);
                for (int k = 0; k < 3; ++k) {
                    const DWORD v = mesh->Index(static_cast<size_t>(f) * 3 + k);
                    if (seen[v] == UNUSED32 || seen[v] < entry.VertexStart) {
                        seen[v] = static_cast<DWORD>(newToOldVertex.size());
                        newToOldVertex.push_back(v);
                    }
                    newIndices.push_back(seen[v]);
                }
            }
            entry.VertexCount = static_cast<DWORD>(newToOldVertex.size()) - entry.VertexStart;
            table.push_back(entry);
        }

        DWORD outOptions = options;
        // Duplication can push a mesh that had 16-bit indices past their range, so the width is
        // decided from the new vertex count, not the old one.
        if (newToOldVertex.size() > 0xffff) outOptions |= D3DXMESH_32BIT;
        D3DXMeshObject* out = nullptr;
        HRESULT hr = D3DXMeshObject::Create(faces, static_cast<DWORD>(newToOldVertex.size()), outOptions, elements,
                                            mesh->Device(), &out);
        if (FAILED(hr)) return hr;
        const D3DVERTEXELEMENT9* sourcePosition = FindDeclElement(mesh->Elements(), D3DDECLUSAGE_POSITION, 0);
        for (DWORD c = 0; c < combos.size(); ++c) {
            const std::vector<DWORD>& bones = combos[c].bones;
            for (DWORD n = table[c].VertexStart; n < table[c].VertexStart + table[c].VertexCount; ++n) {
                const DWORD old = newToOldVertex[n];
                BYTE* dst = out->Vertex(n);
                std::memcpy(dst, mesh->Vertex(old) + sourcePosition->Offset, 12);
                for (const auto& [e, at] : carried)
                    std::memcpy(dst + at, mesh->Vertex(old) + e->Offset, DeclTypeSize(e->Type));
                FLOAT weights[5] = {0, 0, 0, 0, 0};
                BYTE palette[4] = {0, 0, 0, 0};
                const auto& list = influences[old];
                if (indexed) {
                    for (size_t i = 0; i < list.size(); ++i) {
                        weights[i] = list[i].second;
                        // The search succeeds because this vertex belongs to a face whose bones
                        // were all merged into the combination.
                        palette[i] = static_cast<BYTE>(
                            std::find(bones.begin(), bones.end(), list[i].first) - bones.begin());
                    }
                    // Palettes past 256 entries cannot be indexed by UBYTE4.
                    if (bones.size() > 256) { out->Release(); return D3DERR_INVALIDCALL; }
                    std::memcpy(dst + 12 + 4 * weightCount, palette, 4);
                } else {
                    for (const auto& [bone, w] : list) {
                        // Weights go by the combination's bone order, not by heaviness. With bones
                        // {7,2,9} and a vertex weighted 0.75 to bone 2 and 0.25 to bone 9, the
                        // slots are 0, 0.75, 0.25; the first two are stored and the third is
                        // implied.
                        const size_t slot = std::find(bones.begin(), bones.end(), bone) - bones.begin();
                        if (slot < 5) weights[slot] = w;
                    }
                }
                // Unused slots stay zero, so a vertex with fewer influences than the layout allows
                // still leaves the correct remainder for the implied weight.
                std::memcpy(dst + 12, weights, 4 * weightCount);
            }
        }
        for (size_t i = 0; i < newIndices.size(); ++i) out->SetIndex(i, newIndices[i]);
        // Subset c of the new mesh is bone combination c.
        for (DWORD c = 0; c < combos.size(); ++c)
            for (DWORD f = table[c].FaceStart; f < table[c].FaceStart + table[c].FaceCount; ++f) out->Attributes()[f] = c;
        std::vector<D3DXATTRIBUTERANGE> ranges;
        for (DWORD c = 0; c < combos.size(); ++c)
            ranges.push_back({c, table[c].FaceStart, table[c].FaceCount, table[c].VertexStart, table[c].VertexCount});
        out->SetAttributeTable(ranges.data(), static_cast<DWORD>(ranges.size()));
        out->Touch();

        // The table and its bone arrays share one buffer.
        const size_t headerBytes = combos.size() * sizeof(D3DXBONECOMBINATION);
        // Each combination gets capacity ids after the headers, used or not. With 3 combinations
        // and capacity 4, the ids of combination 2 begin at DWORD 8 of the id area.
        ID3DXBuffer* tableBuffer = MakeD3DXBuffer(nullptr, headerBytes + combos.size() * capacity * sizeof(DWORD));
        if (!tableBuffer) { out->Release(); return E_OUTOFMEMORY; }
        BYTE* base = static_cast<BYTE*>(tableBuffer->GetBufferPointer());
        auto* entries = reinterpret_cast<D3DXBONECOMBINATION*>(base);
        auto* ids = reinterpret_cast<DWORD*>(base + headerBytes);
        for (DWORD c = 0; c < combos.size(); ++c) {
            entries[c] = table[c];
            // BoneId points into this same buffer, so the entries are valid only while the buffer
            // is held and the ids must not be freed separately.
            entries[c].BoneId = ids + static_cast<size_t>(c) * capacity;
            for (DWORD i = 0; i < capacity; ++i)
                entries[c].BoneId[i] = i < combos[c].bones.size() ? combos[c].bones[i] : UNUSED32;
        }

        if (vertexRemap) {
            *vertexRemap = MakeD3DXBuffer(newToOldVertex.data(), newToOldVertex.size() * sizeof(DWORD));
            if (!*vertexRemap) { tableBuffer->Release(); out->Release(); return E_OUTOFMEMORY; }
        }
        // Indexed by new face, giving the old face; the caller's array needs room for the mesh's
        // face count.
        if (faceRemap) std::copy(newToOldFace.begin(), newToOldFace.end(), faceRemap);
        if (adjacencyOut) {
            if (adjacencyIn) {
                // Adjacency values are face numbers too, so both the rows and their contents are
                // renumbered, which takes the inverse of the face remap. If old face 5 became new
                // face 0, neighbours listed as 5 turn into 0.
                std::vector<DWORD> oldToNew(faces);
                for (DWORD f = 0; f < faces; ++f) oldToNew[newToOldFace[f]] = f;
                // Built in a temporary so that the caller may pass the same array as input and
                // output.
                std::vector<DWORD> adjacency(static_cast<size_t>(faces) * 3);
                for (DWORD f = 0; f < faces; ++f)
                    for (int k = 0; k < 3; ++k) {
                        const DWORD n = adjacencyIn[newToOldFace[f] * 3 + k];
                        adjacency[static_cast<size_t>(f) * 3 + k] = n < faces ? oldToNew[n] : UNUSED32;
                    }
                std::copy(adjacency.begin(), adjacency.end(), adjacencyOut);
            } else {
                // Without input adjacency it is derived from the new mesh, so the indices must
                // already be set and the result needs no renumbering.
                out->AdjacencyFromReps(out->PointReps(0.0f), adjacencyOut);
            }
        }
        if (maxInfl) *maxInfl = indexed ? perVertex : capacity;
        if (numBoneCombinations) *numBoneCombinations = static_cast<DWORD>(combos.size());
        // The caller takes over the reference; when it did not ask for the table or the mesh, the
        // reference is dropped here instead.
        if (boneCombinationTable) *boneCombinationTable = tableBuffer;
        else tableBuffer->Release();
        if (meshOut) *meshOut = out;
        else out->Release();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}

} // namespace bx::d3d9

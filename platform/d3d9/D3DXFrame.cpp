// Walks over D3DX frame hierarchies: destroy, append, find, named matrices and bounding sphere.
#include <cstring>
#include <vector>

#include "platform/d3d9/D3DXFrame.h"
#include "platform/d3d9/D3DXMeshImpl.h"

namespace {

// Depth-first walks use an explicit stack: hierarchies from model files can be deep.
template <typename Visit> void EachFrame(const D3DXFRAME* root, Visit visit)
{
    // Holds frames still to be visited; a null root leaves it empty, so the walk ends without a
    // call to visit.
    std::vector<const D3DXFRAME*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        const D3DXFRAME* frame = stack.back();
        stack.pop_back();
        // False from visit ends the whole walk, not just this branch. The links are read after the
        // call, so visit must leave the frame alive.
        if (!visit(frame)) return;
        // The sibling is pushed first so that the child is popped first. With children A and B
        // under the root and C under A, the order is root, A, C, B.
        if (frame->pFrameSibling) stack.push_back(frame->pFrameSibling);
        if (frame->pFrameFirstChild) stack.push_back(frame->pFrameFirstChild);
    }
}

} // namespace

HRESULT D3DXFrameDestroy(LPD3DXFRAME frameRoot, LPD3DXALLOCATEHIERARCHY alloc)
{
    if (!frameRoot || !alloc) return D3DERR_INVALIDCALL;
    // Collect first: the allocator frees the links we walk.
    std::vector<LPD3DXFRAME> frames;
    EachFrame(frameRoot, [&](const D3DXFRAME* f) {
        frames.push_back(const_cast<LPD3DXFRAME>(f));
        return true;
    });
    HRESULT result = D3D_OK;
    // Reversing the depth-first order puts a parent after its descendants: root, A, C, B is
    // destroyed as B, C, A, root.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        LPD3DXMESHCONTAINER container = (*it)->pMeshContainer;
        while (container) {
            // Read the link now, because the container may be gone after DestroyMeshContainer.
            LPD3DXMESHCONTAINER next = container->pNextMeshContainer;
            const HRESULT hr = alloc->DestroyMeshContainer(container);
            // Only the first failure is kept, and the loop goes on so that the remaining objects
            // still reach the allocator.
            if (FAILED(hr) && SUCCEEDED(result)) result = hr;
            container = next;
        }
        const HRESULT hr = alloc->DestroyFrame(*it);
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    return result;
}

HRESULT D3DXFrameAppendChild(LPD3DXFRAME frameParent, const D3DXFRAME* frameChild)
{
    if (!frameParent || !frameChild || frameParent == frameChild) return D3DERR_INVALIDCALL;
    // Points at the link slot rather than at a frame, so an empty child list and the end of a
    // sibling chain take the same store. The child's own pFrameSibling is left as it is, so
    // siblings already linked to it come along.
    LPD3DXFRAME* link = &frameParent->pFrameFirstChild;
    while (*link) link = &(*link)->pFrameSibling;
    *link = const_cast<LPD3DXFRAME>(frameChild);
    return D3D_OK;
}

LPD3DXFRAME D3DXFrameFind(const D3DXFRAME* frameRoot, LPCSTR name)
{
    const D3DXFRAME* found = nullptr;
    EachFrame(frameRoot, [&](const D3DXFRAME* f) {
        // A null name matches the first unnamed frame; strcmp runs only when both strings exist.
        const bool match = name ? (f->Name && std::strcmp(f->Name, name) == 0) : f->Name == nullptr;
        if (match) found = f;
        return !match;
    });
    return const_cast<LPD3DXFRAME>(found);
}

UINT D3DXFrameNumNamedMatrices(const D3DXFRAME* frameRoot)
{
    UINT count = 0;
    EachFrame(frameRoot, [&](const D3DXFRAME* f) {
        if (f->Name) ++count;
        return true;
    });
    return count;
}

HRESULT D3DXFrameRegisterNamedMatrices(LPD3DXFRAME frameRoot, LPD3DXANIMATIONCONTROLLER animController)
{
    if (!frameRoot || !animController) return D3DERR_INVALIDCALL;
    HRESULT result = D3D_OK;
    EachFrame(frameRoot, [&](const D3DXFRAME* f) {
        if (!f->Name) return true;
        auto* frame = const_cast<LPD3DXFRAME>(f);
        // Passes the address of the matrix inside the frame, so the frame must outlive the
        // controller's use of that output.
        result = animController->RegisterAnimationOutput(frame->Name, &frame->TransformationMatrix, nullptr, nullptr,
                                                         nullptr);
        // Stops at the first failure; outputs registered before it are not undone here.
        return SUCCEEDED(result);
    });
    return result;
}

HRESULT D3DXFrameCalculateBoundingSphere(const D3DXFRAME* frameRoot, D3DXVECTOR3* objectCenter, FLOAT* objectRadius)
{
    if (!frameRoot || !objectCenter || !objectRadius) return D3DERR_INVALIDCALL;
    std::vector<D3DXVECTOR3> points;
    // Recursion over children carries the combined matrix.
    struct Item { const D3DXFRAME* frame; D3DXMATRIX parent; };
    // EachFrame does not fit here, since each pending frame needs its parent's combined matrix
    // beside it.
    std::vector<Item> stack;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    stack.push_back({frameRoot, identity});
    while (!stack.empty()) {
        // A copy, because pop_back ends the stacked element and the later pushes may reallocate.
        const Item item = stack.back();
        stack.pop_back();
        // Vectors are rows, so the frame's own matrix applies first. A vertex at the origin of a
        // frame moved by (1,0,0) under a parent moved by (0,2,0) lands at (1,2,0).
        const D3DXMATRIX combined = item.frame->TransformationMatrix * item.parent;
        for (const D3DXMESHCONTAINER* c = item.frame->pMeshContainer; c; c = c->pNextMeshContainer) {
            bx::d3d9::D3DXMeshObject* mesh =
                c->MeshData.Type == D3DXMESHTYPE_MESH ? bx::d3d9::AsMeshObject(c->MeshData.pMesh) : nullptr;
            if (!mesh) continue;
            for (DWORD v = 0; v < mesh->VertexCount(); ++v) {
                const D3DXVECTOR3 p = mesh->Position(v);
                D3DXVECTOR3 placed;
                D3DXVec3TransformCoord(&placed, &p, &combined);
                points.push_back(placed);
            }
        }
        // A sibling shares this frame's parent matrix, while a child starts from the combined one.
        if (item.frame->pFrameSibling) stack.push_back({item.frame->pFrameSibling, item.parent});
        if (item.frame->pFrameFirstChild) stack.push_back({item.frame->pFrameFirstChild, combined});
    }
    // A hierarchy without vertices succeeds with a zero sphere at the origin.
    if (points.empty()) {
        *objectCenter = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        *objectRadius = 0.0f;
        return D3D_OK;
    }
    return D3DXComputeBoundingSphere(points.data(), static_cast<DWORD>(points.size()), sizeof(D3DXVECTOR3),
                                     objectCenter, objectRadius);
}

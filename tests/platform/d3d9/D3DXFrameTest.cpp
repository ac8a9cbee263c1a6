// D3DX frame hierarchies: find, named matrices driven by a controller, destroy through the
// allocator, bounding sphere.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/D3DXFrame.h"

namespace {

// Frames and containers from new/delete, recording what it was asked to destroy.
class Allocator : public ID3DXAllocateHierarchy {
public:
    HRESULT CreateFrame(LPCSTR name, LPD3DXFRAME* newFrame) override
    {
        // The empty braces zero the child, sibling and mesh container pointers, so a new frame is
        // a valid leaf.
        auto* frame = new D3DXFRAME{};
        frame->Name = name ? strdup(name) : nullptr;
        // A zeroed matrix would collapse everything below the frame to one point, so a new frame
        // starts with the identity.
        D3DXMatrixIdentity(&frame->TransformationMatrix);
        *newFrame = frame;
        return D3D_OK;
    }
    // Keeps only the name and the mesh; materials, effects, adjacency and skin are ignored. The
    // mesh data itself must not be null, because it is copied unconditionally.
    HRESULT CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* meshData, const D3DXMATERIAL*,
                                const D3DXEFFECTINSTANCE*, DWORD, const DWORD*, LPD3DXSKININFO,
                                LPD3DXMESHCONTAINER* newMeshContainer) override
    {
        auto* container = new D3DXMESHCONTAINER{};
        container->Name = name ? strdup(name) : nullptr;
        container->MeshData = *meshData;
        // The container holds its own reference, which DestroyMeshContainer releases. The caller
        // can then drop its reference right after the call.
        if (meshData->pMesh) meshData->pMesh->AddRef();
        *newMeshContainer = container;
        return D3D_OK;
    }
    // Frees this one frame and its strdup'd name, without touching children or containers. Walking
    // the tree is left to D3DXFrameDestroy.
    HRESULT DestroyFrame(LPD3DXFRAME frame) override
    {
        destroyed.push_back(frame->Name ? frame->Name : "(unnamed)");
        free(frame->Name);
        delete frame;
        return D3D_OK;
    }
    HRESULT DestroyMeshContainer(LPD3DXMESHCONTAINER container) override
    {
        destroyed.push_back(std::string("mesh ") + container->Name);
        if (container->MeshData.pMesh) container->MeshData.pMesh->Release();
        free(container->Name);
        delete container;
        return D3D_OK;
    }
    // Kept in the order of destruction, so tests can check both how many objects went and which
    // went last.
    std::vector<std::string> destroyed;
};

// root -> { arm -> { hand }, (unnamed) }
struct Hierarchy {
    // The hierarchy has no destructor that frees the frames, so each test ends by passing root and
    // this allocator to D3DXFrameDestroy.
    Allocator alloc;
    LPD3DXFRAME root = nullptr, arm = nullptr, hand = nullptr, unnamed = nullptr;
    Hierarchy()
    {
        alloc.CreateFrame("root", &root);
        alloc.CreateFrame("arm", &arm);
        alloc.CreateFrame("hand", &hand);
        alloc.CreateFrame(nullptr, &unnamed);
        // The order matters: arm becomes the first child of root and the unnamed frame its
        // sibling, which the first test checks.
        D3DXFrameAppendChild(root, arm);
        D3DXFrameAppendChild(root, unnamed);
        D3DXFrameAppendChild(arm, hand);
    }
};

TEST(D3DXFrameTest, FindAndCountNamedFrames)
{
    Hierarchy h;
    EXPECT_EQ(h.root->pFrameFirstChild, h.arm);
    EXPECT_EQ(h.arm->pFrameSibling, h.unnamed);
    EXPECT_EQ(D3DXFrameFind(h.root, "hand"), h.hand);
    EXPECT_EQ(D3DXFrameFind(h.root, "Hand"), nullptr);   // names match exactly
    // root, arm and hand count; the unnamed frame doesn't, since a controller finds its outputs by
    // name.
    EXPECT_EQ(D3DXFrameNumNamedMatrices(h.root), 3u);
    EXPECT_EQ(D3DXFrameDestroy(h.root, &h.alloc), D3D_OK);
    // Children go before their parents.
    EXPECT_EQ(h.alloc.destroyed.back(), "root");
    EXPECT_EQ(h.alloc.destroyed.size(), 4u);
}

TEST(D3DXFrameTest, NamedMatricesFollowTheController)
{
    Hierarchy h;
    ID3DXAnimationController* small = nullptr;
    ASSERT_EQ(D3DXCreateAnimationController(1, 1, 1, 0, &small), D3D_OK);
    EXPECT_EQ(D3DXFrameRegisterNamedMatrices(h.root, small), D3DERR_INVALIDCALL);   // one output only
    ID3DXAnimationController* controller = nullptr;
    // The clone gets room for three outputs, one for each named frame, so registration can
    // succeed.
    ASSERT_EQ(small->CloneAnimationController(D3DXFrameNumNamedMatrices(h.root), 1, 1, 0, &controller), D3D_OK);
    small->Release();
    ASSERT_EQ(D3DXFrameRegisterNamedMatrices(h.root, controller), D3D_OK);
    ID3DXKeyframedAnimationSet* set = nullptr;
    // One tick per second makes the key times below plain seconds.
    ASSERT_EQ(D3DXCreateKeyframedAnimationSet("Wave", 1.0, D3DXPLAY_LOOP, 1, 0, nullptr, &set), D3D_OK);
    const D3DXKEY_VECTOR3 move[] = {{0.0f, {0, 0, 0}}, {2.0f, {0, 4, 0}}};
    // No scale or rotation keys, two translation keys. The name "hand" ties the animation to the
    // output registered for that frame.
    set->RegisterAnimationSRTKeys("hand", 0, 0, 2, nullptr, nullptr, move, nullptr);
    controller->RegisterAnimationSet(set);
    controller->SetTrackAnimationSet(0, set);
    // Advancing the time writes straight into the registered frame matrices. One second lies
    // halfway between the keys at 0 and 2, so y is halfway from 0 to 4, which is 2.
    controller->AdvanceTime(1.0, nullptr);
    EXPECT_FLOAT_EQ(h.hand->TransformationMatrix._42, 2.0f);
    // arm is registered too, but no animation drives it, so its matrix must stay as it was.
    EXPECT_TRUE(D3DXMatrixIsIdentity(&h.arm->TransformationMatrix));
    set->Release();
    controller->Release();
    D3DXFrameDestroy(h.root, &h.alloc);
}

TEST(D3DXFrameTest, BoundingSpherePlacesMeshesByTheirFrames)
{
    Hierarchy h;
    // A position of three floats is the whole vertex, so the six floats below fill exactly two
    // vertices.
    const D3DVERTEXELEMENT9 decl[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    ID3DXMesh* mesh = nullptr;
    ASSERT_EQ(D3DXCreateMesh(1, 2, 0, decl, nullptr, &mesh), D3D_OK);
    float* p = nullptr;
    mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&p));
    // Two points at x = -1 and x = 1 give a sphere of radius 1 around the mesh's own origin.
    const float points[6] = {-1, 0, 0, 1, 0, 0};
    std::memcpy(p, points, sizeof points);
    mesh->UnlockVertexBuffer();
    D3DXMESHDATA data{D3DXMESHTYPE_MESH, {mesh}};
    // The new container is written directly into the hand frame, which attaches it to the
    // hierarchy.
    h.alloc.CreateMeshContainer("box", &data, nullptr, nullptr, 0, nullptr, nullptr, &h.hand->pMeshContainer);
    mesh->Release();
    D3DXMatrixTranslation(&h.arm->TransformationMatrix, 0, 10, 0);
    // hand's offset adds to its parent's: 5 in x from hand and 10 in y from arm put the centre at
    // (5, 10, 0). Translations leave the radius at 1.
    D3DXMatrixTranslation(&h.hand->TransformationMatrix, 5, 0, 0);
    D3DXVECTOR3 center;
    FLOAT radius = 0;
    ASSERT_EQ(D3DXFrameCalculateBoundingSphere(h.root, &center, &radius), D3D_OK);
    EXPECT_FLOAT_EQ(center.x, 5.0f);
    EXPECT_FLOAT_EQ(center.y, 10.0f);
    EXPECT_FLOAT_EQ(radius, 1.0f);
    EXPECT_EQ(D3DXFrameDestroy(h.root, &h.alloc), D3D_OK);
    // Four frames and the one mesh container.
    EXPECT_EQ(h.alloc.destroyed.size(), 5u);
}

} // namespace

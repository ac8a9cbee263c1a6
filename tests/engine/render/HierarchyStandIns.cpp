// Stand-ins for the scene's frame-hierarchy wrapper and animation manager.
#include "tests/engine/render/HierarchyStandIns.h"

#include "engine/foundation/CCoreRefCount.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/IGFXAnimationController.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/ISkinnedModelWorkingPalette.h"

namespace {
}
namespace bxtest {
// Provides the frame-hierarchy wrapper that CreateFrameHierarchyWrapper hands to its callers here,
// and the switch that makes that factory return null instead. The wrapper keeps counted references
// to a root frame, an animation controller and a palette: each setter takes a reference, and each
// getter gives the caller one to release. Reload passes the wrapper to the draw manager for
// loading, and setting or releasing the root frame moves the loaded flag.
bool g_available = true;
}
namespace {

class StandInPalette : public ISkinnedModelWorkingPalette, public CCoreRefCount {
public:
    bool QueryInterface(REFIID, void** out) override { if (out) *out = nullptr; return false; }
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }
    uint32_t GetSize() override { return capacity; }
    HRESULT SetSize(uint32_t count) override { capacity = count; return S_OK; }
    D3DXMATRIX* GetMatrix(uint32_t) override { return nullptr; }
    D3DXMATRIX* GetMatrices() override { return nullptr; }
    uint32_t GetCapacity() override { return capacity; }
    HRESULT Resize(uint32_t count) override { capacity = count; return S_OK; }
    uint32_t capacity = 0;
};

} // namespace

namespace bxtest {

void SetSceneStandInsAvailable(bool available) { g_available = available; }

StandInHierarchy::~StandInHierarchy()
{
    StandInHierarchy::ReleaseObject();
    // ReleaseObject leaves the palette alone, so it survives a release and reload and has to be
    // dropped here.
    if (palette) palette->Release();
}

HRESULT StandInHierarchy::ReleaseObject()
{
    if (root) root->Release();
    if (controller) controller->Release();
    // Clearing the pointers lets ReleaseObject run twice, as it does when the destructor follows
    // an explicit call, without releasing anything a second time.
    root = nullptr;
    controller = nullptr;
    SetLoaded(0);
    return S_OK;
}

HRESULT StandInHierarchy::Reload()
{
    CDrawManager* manager = GetDrawManager();
    return manager ? manager->LoadFrameHierarchy(this) : E_FAIL;
}

void StandInHierarchy::SetWorkingPalette(ISkinnedModelWorkingPalette* p)
{
    // The new reference is taken before the old one is dropped, so setting the palette already
    // held cannot destroy it in between.
    if (p) p->AddRef();
    if (palette) palette->Release();
    palette = p;
}

ISkinnedModelWorkingPalette* StandInHierarchy::GetWorkingPalette()
{
    if (palette) palette->AddRef();
    return palette;
}

void StandInHierarchy::SetRootFrame(IGFXTransformFrame* r)
{
    if (r) r->AddRef();
    if (root) root->Release();
    root = r;
    SetLoaded(r ? 1 : 0);
}

IGFXTransformFrame* StandInHierarchy::GetRootFrame()
{
    if (root) root->AddRef();
    return root;
}

void StandInHierarchy::SetAnimationController(IGFXAnimationController* c)
{
    if (c) c->AddRef();
    if (controller) controller->Release();
    controller = c;
}

IGFXAnimationController* StandInHierarchy::GetAnimationController()
{
    if (controller) controller->AddRef();
    return controller;
}

} // namespace bxtest

CFrameHierarchyWrapper* CreateFrameHierarchyWrapper()
{
    if (!bxtest::g_available) return nullptr;
    auto* wrapper = new bxtest::StandInHierarchy;
    // This reference belongs to the caller, who must release it.
    wrapper->AddRef();
    return wrapper;
}

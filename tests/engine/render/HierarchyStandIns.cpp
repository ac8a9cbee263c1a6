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
bool g_available = true;
}
namespace {

class StandInPalette : public ISkinnedModelWorkingPalette, public CCoreRefCount {
public:
    bool QueryInterface(REFIID, void** out) override { if (out) *out = nullptr; return false; }
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }
    uint32_t GetCapacity() override { return capacity; }
    HRESULT Resize(uint32_t count) override { capacity = count; return S_OK; }
    uint32_t capacity = 0;
};

class StandInAnimationManager : public IAnimationManager, public CCoreRefCount {
public:
    ~StandInAnimationManager() override { if (palette) palette->Release(); }
    bool QueryInterface(REFIID, void** out) override { if (out) *out = nullptr; return false; }
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }
    HRESULT Initialize() override
    {
        if (!palette) {
            palette = new StandInPalette;
            palette->AddRef();
        }
        return S_OK;
    }
    bool IsInitialized() override { return palette != nullptr; }
    void Shutdown() override {}
    ISkinnedModelWorkingPalette* GetWorkingPalette() override
    {
        if (palette) palette->AddRef();
        return palette;
    }
    StandInPalette* palette = nullptr;
};
} // namespace

namespace bxtest {

void SetSceneStandInsAvailable(bool available) { g_available = available; }

StandInHierarchy::~StandInHierarchy()
{
    StandInHierarchy::ReleaseObject();
    if (palette) palette->Release();
}

HRESULT StandInHierarchy::ReleaseObject()
{
    if (root) root->Release();
    if (controller) controller->Release();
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
    wrapper->AddRef();
    return wrapper;
}

HRESULT CreateAnimationManager(IAnimationManager** out)
{
    *out = nullptr;
    if (!bxtest::g_available) return E_OUTOFMEMORY;
    auto* manager = new StandInAnimationManager;
    manager->AddRef();
    *out = manager;
    return S_OK;
}

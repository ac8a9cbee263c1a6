// An effect of the resource manager; across a device loss it keeps the managed textures bound
// to its parameters and binds them again after the reset.
#pragma once

#include <utility>
#include <vector>

#include "engine/render/CGraphicWrapper.h"

class IGFXEffect;
class IGFXEffectParameter;
class IGFXTexture;

class CEffectWrapper : public CGraphicWrapper {
public:
    CEffectWrapper() = default;
    ~CEffectWrapper() override;

    void Unload() override;
    HRESULT Restore() override;          // reset-device call, then the saved bindings again
    HRESULT Invalidate() override;       // saves managed bindings, then the lost-device call
    HRESULT ReleaseObject() override;
    HRESULT Reload() override;           // loads; when loaded, runs the draw manager's reset hook

    // Keeps a reference to the effect (null unloads) and clears the reset flag.
    void SetLoadedEffect(IGFXEffect* effect);
    IGFXEffect* GetEffect(bool addRef);
    int32_t GetResetFlag() const { return m_resetFlag; }
    size_t GetSavedBindingCount() const { return m_bindings.size(); }

private:
    void ReleaseBindings();

    IGFXEffect* m_effect = nullptr;      // one reference while loaded
    int32_t m_resetFlag = 1;
    std::vector<std::pair<IGFXEffectParameter*, IGFXTexture*>> m_bindings;   // one reference each member
};

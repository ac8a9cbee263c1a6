// The scene node of one map object: finds the shared main and outline batches of its look and
// adds its copies to them when the scene draws it; a changed look keeps drawing the old batches
// until the new ones are ready.
#pragma once

#include <mutex>
#include <string>

#include "engine/scene/CSceneNode.h"
#include "engine/scene/IGameObjectGraphic.h"
#include "platform/d3d9/D3DXMath.h"

class CModelBatch;

class CGameObjectGraphic : public IGameObjectGraphic, public CSceneNode {
public:
    static constexpr int32_t kSlots = 9;
    static constexpr const char* kMainEffect = "gfx/fx/GameObject.fx";
    static constexpr const char* kOutlineEffect = "gfx/fx/GameObjectOutline.fx";

    explicit CGameObjectGraphic(int32_t kind);

    // Answers only the game-object-graphic id, for the interface and for the node alike.
    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    void SetColor(int32_t index, float r, float g, float b, float a) override;
    void SetTexture(int32_t index, CTextureWrapper* texture) override;
    void SetLightPosition0(float x, float y, float z) override;
    void SetLightPosition1(float x, float y, float z) override;
    void SetLightDiffuse0(float r, float g, float b) override;
    void SetLightDiffuse1(float r, float g, float b) override;
    void SetAmbientColor(float r, float g, float b, float a) override;
    void SetDiffuseColor(float r, float g, float b, float a) override;
    void SetOutlineWidths(float nearWidth, float farWidth) override;
    bool IsReady() override;
    void SetModelName(const char* name) override { m_modelName = name ? name : ""; }
    const char* GetModelName() override { return m_modelName.c_str(); }
    int32_t GetKind() override { return m_kind; }
    ISkinnedModel* GetModel() override;
    bool SetModelValue(const char* name, float value) override;

    HRESULT Initialize(CScene* scene) override;
    HRESULT Update(float seconds) override;
    HRESULT Render(CScene* scene) override;
    // Only the world-matrix stack moves: the batches take the matrix as an instance.
    HRESULT PushTransform(CScene* scene) override { return PushTransformToStack(scene); }
    HRESULT PopTransform(CScene* scene) override { return PopTransformFromStack(scene); }

    // The game's thread's view (the thread that updates the graphic); no reference added.
    CModelBatch* GetMainBatch() const { return m_main; }
    CModelBatch* GetOutlineBatch() const { return m_outline; }
    CModelBatch* GetPendingMainBatch() const { return m_pendingMain; }

protected:
    ~CGameObjectGraphic() override;

private:
    void ReleaseBatches(CModelBatch*& main, CModelBatch*& outline);

    CScene* m_scene = nullptr;   // not held
    int32_t m_kind;
    // The drawn pair and the outline widths: the game's thread swaps and sets them while the
    // render thread draws; Render takes its own references under the lock, so a swapped-out
    // batch lives until that draw is done with it.
    std::mutex m_drawLock;
    CModelBatch* m_main = nullptr;            // one reference each
    CModelBatch* m_outline = nullptr;
    CModelBatch* m_pendingMain = nullptr;
    CModelBatch* m_pendingOutline = nullptr;
    bool m_changed = true;
    std::string m_modelName;
    D3DXVECTOR4 m_colours[kSlots];
    CTextureWrapper* m_textures[kSlots] = {};   // one reference each
    D3DXVECTOR3 m_lightPosition0{0, -1, 0};
    D3DXVECTOR3 m_lightPosition1{1, -1, 1};
    D3DXVECTOR4 m_lightDiffuse0{1, 1, 1, 1};
    D3DXVECTOR4 m_lightDiffuse1{1, 1, 1, 1};
    D3DXVECTOR4 m_ambient{0.25f, 0.25f, 0.25f, 1};
    D3DXVECTOR4 m_diffuse{1, 1, 1, 1};
    bool m_boundsPending = true;
    float m_outlineNear = 0.2f;
    float m_outlineFar = 0.2f;
};

// A graphic of the kind for the model, coloured (colour 1) and with the texture file (texture 2,
// when given), initialised with the scene and registered; one reference, or null.
CGameObjectGraphic* CreateGameObjectGraphic(CScene* scene, int32_t kind, const char* modelName, const D3DXVECTOR4* colour,
                                            const char* textureFile);
// The process-wide switch of the outline copies (the shell's "DrawOutlines" display setting).
void SetGameObjectOutlinesEnabled(bool on);
bool GetGameObjectOutlinesEnabled();

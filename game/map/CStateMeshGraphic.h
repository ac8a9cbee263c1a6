// A state's slab: the scene node that holds where the state's tops, border and walls lie in the
// strip batches, its colours and extension switches, and draws each part on request.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/scene/CBoundBox.h"
#include "engine/scene/CSceneNode.h"
#include "game/map/IStateMeshGraphic.h"
#include "game/map/StateMeshRanges.h"

namespace BX {
class CStripEngine;
}
class CStateOutline;

class CStateMeshGraphic : public CSceneNode, public IStateMeshGraphic {
public:
    explicit CStateMeshGraphic(const char* name);
    ~CStateMeshGraphic() override;

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CSceneNode::AddRef(); }
    LONG Release() override { return CSceneNode::Release(); }
    LONG GetRefCount() override { return CSceneNode::GetRefCount(); }

    // Queues the mesh task for the outline into the given batches (shared) or batches of its own.
    HRESULT CreateMesh(CStateOutline* outline, BX::CStripEngine* lit, BX::CStripEngine* unlit, int32_t shared);

    uint32_t GetNameHash() override { return m_nameHash; }
    void SetStateIndex(int32_t index) override { m_stateIndex = index; }
    int32_t GetStateIndex() override { return m_stateIndex; }
    // The colours are set on the game thread and read by whichever thread draws.
    void SetBorderColor(const StateColor& color) override;
    void SetBorderColor(uint32_t argb) override;
    StateColor GetBorderColor() override;
    void SetFillColor(const StateColor& color) override;
    void SetFillColor(uint32_t argb) override;
    StateColor GetFillColor() override;
    void SetFitTexture(int32_t on) override { m_fitTexture = on; }
    int32_t GetFitTexture() override { return m_fitTexture; }
    void SetFlags(int32_t hasExtension) override { m_hasExtension = hasExtension; }
    int32_t HasExtension() override { return m_hasExtension; }
    void SetShowExtension(int32_t on) override { m_showExtension = on; }
    int32_t GetShowExtension() override { return m_showExtension; }
    void SetBoundBox(const CBoundBox* box) override;
    void GetBoundBox(CBoundBox* out) override;
    void SetExtensionBoundBox(const CBoundBox* box) override;
    void GetExtensionBoundBox(CBoundBox* out) override;
    int32_t Reserved() override { return 0; }
    HRESULT BeginDraw(CScene* scene) override;
    HRESULT Render(CScene* scene) override { return CSceneNode::Render(scene); }
    HRESULT EndDraw(CScene* scene) override;
    HRESULT RenderAgain(CScene* scene) override { return Render(scene); }
    HRESULT DrawTop(CScene* scene, int32_t setColour) override;
    HRESULT DrawBorder(CScene* scene, int32_t setColour) override;
    HRESULT DrawWalls(CScene* scene, int32_t setColour, int32_t lit) override;
    // Set by the mesh task on the render thread, asked from any thread.
    void SetReady(int32_t ready) override { m_ready.store(ready, std::memory_order_release); }
    int32_t IsReady() override { return m_ready.load(std::memory_order_acquire); }
    void SetUnlitVertexBuffer(CVertexBufferWrapper* buffer) override;
    void SetLitVertexBuffer(CVertexBufferWrapper* buffer) override;
    void SetShared(int32_t shared) override { m_shared = shared; }
    int32_t IsShared() override { return m_shared; }
    uint32_t GetUnlitVertexTotal() override { return m_main.unlitTotal + m_extension.unlitTotal; }
    uint32_t GetLitVertexTotal() override { return m_main.litTotal + m_extension.litTotal; }

    const StateMeshRanges& GetMainRanges() const { return m_main; }
    const StateMeshRanges& GetExtensionRanges() const { return m_extension; }

private:
    // E_FAIL when the graphic draws from buffers of its own that are not there yet.
    bool OwnBuffersMissing() const;
    // The part's range of the main and (when shown) the extension pieces.
    HRESULT DrawRanges(uint32_t mainStart, uint32_t mainCount, uint32_t extensionStart, uint32_t extensionCount);

    int32_t m_stateIndex = -1;
    uint32_t m_nameHash = 0;
    int32_t m_shared = 0;
    CVertexBufferWrapper* m_unlitBuffer = nullptr;   // one reference
    CVertexBufferWrapper* m_litBuffer = nullptr;     // one reference
    StateMeshRanges m_main;
    int32_t m_fitTexture = 0;
    StateMeshRanges m_extension;
    int32_t m_hasExtension = 0;
    int32_t m_showExtension = 0;
    CBoundBox m_mainBox;
    CBoundBox m_extensionBox;
    std::mutex m_colorLock;
    StateColor m_borderColor{64.0f / 255.0f, 64.0f / 255.0f, 64.0f / 255.0f, 1.0f};
    StateColor m_fillColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::atomic<int32_t> m_ready{0};
};

// A new graphic (one reference for the caller) initialised with the scene, whose mesh task is
// queued; null, with a log line, when it cannot be made.
CStateMeshGraphic* CreateStateMeshGraphic(CScene* scene, const char* name, BX::CStripEngine* lit,
                                          BX::CStripEngine* unlit, CStateOutline* outline, int32_t shared);

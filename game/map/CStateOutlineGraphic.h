// A state's outline as coloured lines (the map editor's): one strip for a single piece, a list
// of segments for several, drawn piece by piece in each piece's colour.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/scene/CSceneNode.h"
#include "game/map/IStateOutlineGraphic.h"

class CStateOutline;
class CVertexBufferWrapper;

class CStateOutlineGraphic : public CSceneNode, public IStateOutlineGraphic {
public:
    static constexpr uint32_t kMaxPieces = 10;
    struct PieceDraw {
        uint32_t start = 0;
        uint32_t count = 0;
        StateColor colour;
    };

    explicit CStateOutlineGraphic(const char* name);
    ~CStateOutlineGraphic() override;

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CSceneNode::AddRef(); }
    LONG Release() override { return CSceneNode::Release(); }
    LONG GetRefCount() override { return CSceneNode::GetRefCount(); }

    // Queues the outline task and sets the piece count at once.
    HRESULT CreateOutline(CStateOutline* outline);

    uint32_t GetNameHash() override { return m_nameHash; }
    void SetStateIndex(int32_t index) override { m_stateIndex = index; }
    int32_t GetStateIndex() override { return m_stateIndex; }
    void SetPieceColor(uint32_t piece, const StateColor& color) override;
    void SetPieceColor(uint32_t piece, uint32_t argb) override;
    StateColor GetPieceColor(uint32_t piece) override;

    HRESULT Render(CScene* scene) override;

    // The task's output slots.
    void SetVertexBuffer(CVertexBufferWrapper* buffer);   // takes over the reference
    CVertexBufferWrapper* GetVertexBuffer() const { return m_buffer; }
    void SetPrimitiveMode(int32_t mode) { m_mode = mode; }
    int32_t GetPrimitiveMode() const { return m_mode; }
    void SetVertexKind(int32_t kind) { m_kind = kind; }
    // A piece's vertex range; a piece the caller has not coloured yet turns white with it.
    void SetPieceRange(uint32_t piece, uint32_t start, uint32_t count);
    PieceDraw GetPieceDraw(uint32_t piece);
    uint32_t GetPieceCount() const { return m_pieceCount; }

private:
    int32_t m_stateIndex = -1;
    uint32_t m_nameHash = 0;
    CVertexBufferWrapper* m_buffer = nullptr;   // one reference
    int32_t m_mode = 1;
    int32_t m_kind = 1;
    // The editor colours pieces on the main thread while the render thread fills and draws them.
    std::mutex m_pieceLock;
    PieceDraw m_pieces[kMaxPieces];
    bool m_coloured[kMaxPieces] = {};
    uint32_t m_pieceCount = 0;
};

CStateOutlineGraphic* CreateStateOutlineGraphic(CScene* scene, const char* name, CStateOutline* outline);

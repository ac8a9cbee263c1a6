// A state's mesh record: its mesh graphic and the vertex counts it adds to the map's shared
// unlit and lit batches.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/foundation/CCoreRefCount.h"
#include "game/map/IStateMeshGraphic.h"

class CStateOutline;

class CStateMesh : public CCoreRefCount {
public:
    CStateMesh() = default;
    ~CStateMesh() override;

    // Takes over the caller's reference; releases the one held before. The render thread's mesh
    // task hands graphics over here while the game thread colours the state: the graphic is
    // swapped under the record's lock, takes the colours recorded so far, and the old one is let
    // go only once no colour call can reach it any more.
    void SetMeshGraphic(IStateMeshGraphic* graphic);
    // The graphic (with a reference for the caller when asked), or null.
    IStateMeshGraphic* GetMeshGraphic(bool addRef = false) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_graphic && addRef) m_graphic->AddRef();
        return m_graphic;
    }
    // Records the colour and passes it to the graphic when there is one; a graphic handed over
    // later starts in the recorded colours.
    void SetFillColor(const StateColor& color);
    void SetBorderColor(const StateColor& color);
    // The graphic's extension switches; 0 (and nothing set) without a graphic.
    int32_t HasExtension() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_graphic ? m_graphic->HasExtension() : 0;
    }
    int32_t GetShowExtension() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_graphic ? m_graphic->GetShowExtension() : 0;
    }
    void SetShowExtension(int32_t on)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_graphic) m_graphic->SetShowExtension(on);
    }

    uint32_t GetUnlitCount() const { return m_unlitCount; }
    uint32_t GetLitCount() const { return m_litCount; }
    void SetCounts(uint32_t unlit, uint32_t lit)
    {
        m_unlitCount = unlit;
        m_litCount = lit;
    }
    // Sets the counts to upper bounds of what the state's mesh task appends for the outline,
    // so the shared batches are never sized too small.
    void ComputeCounts(const CStateOutline* outline);
    static void MeshVertexBounds(const CStateOutline* outline, uint32_t* unlit, uint32_t* lit);

private:
    mutable std::mutex m_lock;   // guards the graphic pointer and the recorded colours
    IStateMeshGraphic* m_graphic = nullptr;
    StateColor m_fillColor{};
    StateColor m_borderColor{};
    bool m_hasFill = false;
    bool m_hasBorder = false;
    uint32_t m_unlitCount = 0;
    uint32_t m_litCount = 0;
};

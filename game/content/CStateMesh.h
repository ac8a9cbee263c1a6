// A state's mesh record: its mesh graphic and the vertex counts it adds to the map's shared
// unlit and lit batches.
#pragma once

#include <cstdint>

#include "engine/foundation/CCoreRefCount.h"
#include "game/map/IStateMeshGraphic.h"

class CStateOutline;

class CStateMesh : public CCoreRefCount {
public:
    CStateMesh() = default;
    ~CStateMesh() override;

    // Takes over the caller's reference; releases the one held before.
    void SetMeshGraphic(IStateMeshGraphic* graphic);
    // The graphic (with a reference for the caller when asked), or null.
    IStateMeshGraphic* GetMeshGraphic(bool addRef = false) const
    {
        if (m_graphic && addRef) m_graphic->AddRef();
        return m_graphic;
    }
    // The graphic's extension switches; 0 (and nothing set) without a graphic.
    int32_t HasExtension() const { return m_graphic ? m_graphic->HasExtension() : 0; }
    int32_t GetShowExtension() const { return m_graphic ? m_graphic->GetShowExtension() : 0; }
    void SetShowExtension(int32_t on)
    {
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
    IStateMeshGraphic* m_graphic = nullptr;
    uint32_t m_unlitCount = 0;
    uint32_t m_litCount = 0;
};

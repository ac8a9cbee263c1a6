// A state's mesh record: its mesh graphic and the vertex counts it adds to the map's shared
// unlit and lit batches.
#pragma once

#include <cstdint>

#include "engine/foundation/CCoreRefCount.h"

class CStateOutline;

class CStateMesh : public CCoreRefCount {
public:
    CStateMesh() = default;
    ~CStateMesh() override;

    // Takes over the caller's reference; releases the one held before.
    void SetMeshGraphic(CCoreRefCount* graphic);
    CCoreRefCount* GetMeshGraphic() const { return m_graphic; }

    uint32_t GetUnlitCount() const { return m_unlitCount; }
    uint32_t GetLitCount() const { return m_litCount; }
    void SetCounts(uint32_t unlit, uint32_t lit)
    {
        m_unlitCount = unlit;
        m_litCount = lit;
    }
    // Sets the counts to what the state's mesh task appends for the outline, found by a dry
    // run of the same triangulation, so the shared batches are never sized too small.
    void ComputeCounts(const CStateOutline* outline);

private:
    CCoreRefCount* m_graphic = nullptr;
    uint32_t m_unlitCount = 0;
    uint32_t m_litCount = 0;
};

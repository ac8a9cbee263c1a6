// A state's shape: up to ten closed, clockwise pieces in map coordinates sharing a pool of 200
// points, each with the placement of the terrain texture laid over it.
#pragma once

#include <array>
#include <cstdint>

#include "engine/foundation/CCoreRefCount.h"
#include "game/content/PolygonRoutines.h"
#include "game/map/IStateOutlineGraphic.h"

// A 4x4 matrix in the row-vector convention (point times matrix).
struct OutlineMatrix {
    float m[4][4] = {};
};

class CStateOutline : public CCoreRefCount {
public:
    static constexpr uint32_t kMaxPoints = 200;
    static constexpr uint32_t kMaxPieces = 10;

    CStateOutline();
    ~CStateOutline() override;

    void Clear();
    // Takes the other outline's pieces, points and terrain placements; keeps this one's graphic.
    void CopyShapeFrom(const CStateOutline& other);
    // Stores a closed ring (its last point repeats the first), clockwise; 1, or 0 with a log line
    // when the pool or the piece table is full.
    int AddPiece(const OutlinePoint* points, uint32_t count);
    void RemovePiece(uint32_t index);
    uint32_t GetPieceCount() const { return m_pieceCount; }
    uint32_t GetUsedPointCount() const { return m_usedPoints; }
    uint32_t GetPiecePointCount(uint32_t index) const;
    void GetPiecePoints(uint32_t index, OutlinePoint* out, uint32_t maxCount) const;
    // The piece's first stored point index (for tests and the editor); -1 out of range.
    int32_t GetPieceFirstIndex(uint32_t index) const;

    void SetTerrainWidth(uint32_t index, float value);
    float GetTerrainWidth(uint32_t index) const;
    void SetTerrainHeight(uint32_t index, float value);
    float GetTerrainHeight(uint32_t index) const;
    void SetTerrainPosition(uint32_t index, OutlinePoint value);
    void GetTerrainPosition(uint32_t index, OutlinePoint* out) const;
    void SetTerrainRotation(uint32_t index, float value);
    float GetTerrainRotation(uint32_t index) const;
    void SetExtension(uint32_t index, int32_t value);
    int32_t GetExtension(uint32_t index) const;

    void GetTerrainTextureMatrix(uint32_t index, OutlineMatrix* out) const;
    void GetFitTextureMatrix(uint32_t index, OutlineMatrix* out) const;
    // 1 and the first piece containing the map point, else 0.
    int HitTest(OutlinePoint point, uint32_t* outPiece) const;

    // The outline's render object (the map editor's); the outline holds one reference.
    void SetOutlineGraphic(IStateOutlineGraphic* graphic);
    IStateOutlineGraphic* GetOutlineGraphic() const;   // one reference added

private:
    struct Piece {
        int32_t first;
        int32_t last;
        float posX, posY;
        float width;
        float height;
        float rotation;
        int32_t extension;
    };
    const Piece* PieceAt(uint32_t index) const { return index < m_pieceCount ? &m_pieces[index] : nullptr; }
    Piece* PieceAt(uint32_t index) { return index < m_pieceCount ? &m_pieces[index] : nullptr; }

    std::array<OutlinePoint, kMaxPoints> m_points;
    uint32_t m_usedPoints = 0;
    std::array<Piece, kMaxPieces> m_pieces;
    uint32_t m_pieceCount = 0;
    IStateOutlineGraphic* m_graphic = nullptr;
};

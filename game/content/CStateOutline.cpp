// A state's outline pieces, their terrain placement, texture matrices and picking.
#include "game/content/CStateOutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/DebugLog.h"

// Keeps an outline as pieces that share one fixed point array, each piece covering an inclusive
// range from first to last. AddPiece appends a range behind the previous one with a default
// placement, which the terrain setters change and GetTerrainTextureMatrix turns into texture
// coordinates; GetFitTextureMatrix ignores the placement and uses the bounding box of the points.
// HitTest walks the same ranges to find the piece under a point. Accessors that find no piece
// return a default or do nothing. The outline also holds one reference to its graphic, which Clear
// releases.
CStateOutline::CStateOutline() { Clear(); }

CStateOutline::~CStateOutline() { Clear(); }

void CStateOutline::Clear()
{
    m_usedPoints = 0;
    m_pieceCount = 0;
    // The tables end up holding a fill pattern, not zeros, so nothing in them is meaningful until
    // AddPiece writes it.
    std::memset(static_cast<void*>(m_points.data()), 0xAB, sizeof(m_points));
    std::memset(static_cast<void*>(m_pieces.data()), 0xAB, sizeof(m_pieces));
    if (m_graphic) m_graphic->Release();
    m_graphic = nullptr;
}

void CStateOutline::CopyShapeFrom(const CStateOutline& other)
{
    // The graphic is left out on purpose of the copy: each outline keeps its own, and no reference
    // changes hands.
    if (&other == this) return;
    m_points = other.m_points;
    m_usedPoints = other.m_usedPoints;
    m_pieces = other.m_pieces;
    m_pieceCount = other.m_pieceCount;
}

int CStateOutline::AddPiece(const OutlinePoint* points, uint32_t count)
{
    if (!points || count == 0) return 0;
    // The count is checked alone first, because a huge one could wrap the unsigned sum round to a
    // small value and pass the second test.
    if (count > kMaxPoints || count + m_usedPoints > kMaxPoints) {
        EchoDebugMessage("ERROR : CStateOutline - Too many points.");
        return 0;
    }
    if (m_pieceCount + 1 > kMaxPieces) {
        EchoDebugMessage("ERROR : CStateOutline - Too many pieces.");
        return 0;
    }
    Piece& piece = m_pieces[m_pieceCount];
    // Ranges are contiguous and last is inclusive: a first piece of 5 points takes 0 to 4, and a
    // second of 4 points takes 5 to 8.
    piece.first = m_pieceCount == 0 ? 0 : m_pieces[m_pieceCount - 1].last + 1;
    piece.last = piece.first + static_cast<int32_t>(count) - 1;
    piece.posX = piece.posY = 0.0f;
    piece.width = piece.height = 1.0f;
    piece.rotation = 0.0f;
    piece.extension = 0;
    m_usedPoints += count;
    OutlinePoint* dest = &m_points[static_cast<size_t>(piece.first)];
    // Points that fail IsClockwise are stored in reverse, so all pieces share one winding. Indexes
    // into a stored piece may therefore run opposite to the caller's array.
    if (IsClockwise(points, static_cast<int32_t>(count))) std::copy(points, points + count, dest);
    else std::reverse_copy(points, points + count, dest);
    ++m_pieceCount;
    return 1;
}

void CStateOutline::RemovePiece(uint32_t index)
{
    if (m_pieceCount == 0) return;
    // Only the last piece can go without leaving a gap in the table.
    if (index != m_pieceCount - 1) index = m_pieceCount - 1;
    m_pieces[index].first = -1;
    m_pieces[index].last = -1;
    --m_pieceCount;
}

uint32_t CStateOutline::GetPiecePointCount(uint32_t index) const
{
    const Piece* p = PieceAt(index);
    return p ? static_cast<uint32_t>(p->last - p->first + 1) : 0;
}

int32_t CStateOutline::GetPieceFirstIndex(uint32_t index) const
{
    const Piece* p = PieceAt(index);
    return p ? p->first : -1;
}

void CStateOutline::GetPiecePoints(uint32_t index, OutlinePoint* out, uint32_t maxCount) const
{
    const Piece* p = PieceAt(index);
    if (!p || !out) return;
    // Copies at most maxCount points and does not report how many, so the caller should size its
    // buffer from GetPiecePointCount.
    const uint32_t n = std::min(GetPiecePointCount(index), maxCount);
    std::copy_n(&m_points[static_cast<size_t>(p->first)], n, out);
}

void CStateOutline::SetTerrainWidth(uint32_t index, float value)
{
    if (Piece* p = PieceAt(index)) p->width = value;
}
float CStateOutline::GetTerrainWidth(uint32_t index) const
{
    const Piece* p = PieceAt(index);
    return p ? p->width : 1.0f;
}
void CStateOutline::SetTerrainHeight(uint32_t index, float value)
{
    if (Piece* p = PieceAt(index)) p->height = value;
}
float CStateOutline::GetTerrainHeight(uint32_t index) const
{
    const Piece* p = PieceAt(index);
    return p ? p->height : 1.0f;
}
void CStateOutline::SetTerrainPosition(uint32_t index, OutlinePoint value)
{
    if (Piece* p = PieceAt(index)) p->posX = value.x, p->posY = value.y;
}
void CStateOutline::GetTerrainPosition(uint32_t index, OutlinePoint* out) const
{
    const Piece* p = PieceAt(index);
    if (p && out) *out = {p->posX, p->posY};
}
void CStateOutline::SetTerrainRotation(uint32_t index, float value)
{
    if (Piece* p = PieceAt(index)) p->rotation = value;
}
float CStateOutline::GetTerrainRotation(uint32_t index) const
{
    const Piece* p = PieceAt(index);
    return p ? p->rotation : 0.0f;
}
void CStateOutline::SetExtension(uint32_t index, int32_t value)
{
    if (Piece* p = PieceAt(index)) p->extension = value;
}
int32_t CStateOutline::GetExtension(uint32_t index) const
{
    const Piece* p = PieceAt(index);
    return p ? p->extension : 0;
}

// Maps a map position to texture coordinates for row vectors, with the translation in row 3: the
// placement's centre lands on 0.5, 0.5. With rotation 0, position 10, 20, width 4 and height 2,
// the point 12, 20 gives u = 0.5 + 2 / 4 = 1 and v = 0.5, while 10, 21 gives v = 0.5 - 1 / 2 = 0.
// Width and height are divisors and must not be zero.
void CStateOutline::GetTerrainTextureMatrix(uint32_t index, OutlineMatrix* out) const
{
    const Piece* p = PieceAt(index);
    if (!p || !out) return;
    const float c = std::cos(p->rotation), s = std::sin(p->rotation);
    const float w = p->width, h = p->height;
    *out = OutlineMatrix{};
    out->m[0][0] = c / w;
    out->m[1][0] = s / w;
    out->m[3][0] = 0.5f - (p->posX * c + p->posY * s) / w;
    out->m[0][1] = s / h;
    out->m[1][1] = -c / h;
    out->m[3][1] = 0.5f + (-p->posX * s + p->posY * c) / h;
    out->m[3][3] = 1.0f;
}

void CStateOutline::GetFitTextureMatrix(uint32_t index, OutlineMatrix* out) const
{
    const Piece* p = PieceAt(index);
    if (!p || !out) return;
    // These start values work as infinities only while the coordinates stay within 100000 either
    // side of zero.
    float minx = 100000.0f, miny = 100000.0f, maxx = -100000.0f, maxy = -100000.0f;
    const uint32_t n = std::min(GetPiecePointCount(index), kMaxPoints);
    for (uint32_t i = 0; i < n; ++i) {
        const OutlinePoint& q = m_points[static_cast<size_t>(p->first) + i];
        minx = std::min(minx, q.x), maxx = std::max(maxx, q.x);
        miny = std::min(miny, q.y), maxy = std::max(maxy, q.y);
    }
    // A piece without width or height would divide by zero: treat the extent as one unit.
    const float dx = maxx > minx ? maxx - minx : 1.0f;
    const float dy = maxy > miny ? maxy - miny : 1.0f;
    *out = OutlineMatrix{};
    // The smallest x maps to u = 0 and the largest to 1, while v runs against y: for y from 1 to
    // 3, y = 3 gives -1.5 + 1.5 = 0 and y = 1 gives -0.5 + 1.5 = 1.
    out->m[0][0] = 1.0f / dx;
    out->m[3][0] = -minx / dx;
    out->m[1][1] = -1.0f / dy;
    out->m[3][1] = maxy / dy;
    out->m[3][3] = 1.0f;
}

int CStateOutline::HitTest(OutlinePoint point, uint32_t* outPiece) const
{
    // Where pieces overlap, the one added first wins. On a miss outPiece is left untouched, so
    // only the return value tells whether it is valid.
    for (uint32_t i = 0; i < m_pieceCount; ++i) {
        const Piece& p = m_pieces[i];
        if (PointInPolygonScaled(point, &m_points[static_cast<size_t>(p.first)], static_cast<int32_t>(GetPiecePointCount(i)), 100.0f)) {
            if (outPiece) *outPiece = i;
            return 1;
        }
    }
    return 0;
}

void CStateOutline::SetOutlineGraphic(IStateOutlineGraphic* graphic)
{
    // Takes over the caller's reference without adding one, and drops the one held before.
    if (m_graphic) m_graphic->Release();
    m_graphic = graphic;
}

IStateOutlineGraphic* CStateOutline::GetOutlineGraphic() const
{
    // Adds a reference on every call that returns a graphic, so the caller must release it each
    // time.
    if (m_graphic) m_graphic->AddRef();
    return m_graphic;
}

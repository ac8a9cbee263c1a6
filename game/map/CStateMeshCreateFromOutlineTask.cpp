// Building a state's slab from its outline.
#include "game/map/CStateMeshCreateFromOutlineTask.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CStripEngine.h"
#include "game/content/CStateMesh.h"
#include "game/content/PolygonRoutines.h"
#include "game/map/CStateMeshGraphic.h"
#include "game/map/StripSink.h"

namespace {

// The top surface, border band and upper wall edge share this height, so they meet without a gap;
// AddWallColumn runs down from here to 0.
constexpr float kTopZ = -1.5f;
// Measured at right angles to an edge. Along a corner's bisector the distance is longer, which is
// what the miter in AddBorder works out.
constexpr float kBorderWidth = 0.4f;
// Miter length above which AddBorder tries to cut a corner. A miter of 0.8 is 0.4 / sin(30°), so
// this concerns corners whose two sides enclose less than 60°.
constexpr float kMiterClip = 0.8f;
// Upper bound for the miter length, which would otherwise grow without limit as a corner folds
// back on itself.
constexpr float kMiterLimit = 10.0f;
constexpr float kPi = 3.14159265358979f;

struct Vec2 {
    float x, y;
};

// A zero-length vector stays zero (no NaN from a repeated point).
Vec2 Normalize(float x, float y)
{
    // The test is written negated so that a NaN length fails it too, and the finite check catches
    // squares that overflow. Example: (3, 4) has length 5 and gives (0.6, 0.8).
    const float length = std::sqrt(x * x + y * y);
    if (!(length > 1e-12f) || !std::isfinite(length)) return {0.0f, 0.0f};
    return {x / length, y / length};
}

OutlinePoint ToPoint(float x, float y) { return {x, y}; }

// Per-corner result of AddBorder's first loop. All corners must be worked out before any band
// vertex is made, because cutting a reflex corner needs the inner points of both neighbours. The
// inner point is the outline point plus bisector times miter.
struct BorderCorner {
    float innerX, innerY;
    float bisectorX, bisectorY;
    float miter;
    int32_t reflex;
};

} // namespace

// Runs on the caller's thread and only takes copies and references; filling the batches is left to
// Execute. The two range pointers are kept as given and written later, so they must outlive the
// task. CreateMesh passes members of the graphic, which the reference taken here keeps alive.
CStateMeshCreateFromOutlineTask::CStateMeshCreateFromOutlineTask(CStateOutline* outline, CStateMeshGraphic* graphic,
                                                                 BX::CStripEngine* lit, BX::CStripEngine* unlit,
                                                                 StateMeshRanges* mainRanges,
                                                                 StateMeshRanges* extensionRanges, int32_t shared)
    : m_graphic(graphic), m_shared(shared), m_lit(lit), m_unlit(unlit), m_mainRanges(mainRanges),
      m_extensionRanges(extensionRanges), m_outline(nullptr),
      m_pointCapacity(outline ? outline->GetUsedPointCount() : 0)
{
    // The map editor keeps moving and turning pieces while the render thread builds the mesh, so
    // the task builds from the shape as it was when the mesh was asked for.
    if (outline) {
        // If this allocation fails the outline stays null, and Execute then completes the task
        // without touching the graphic.
        m_outline = new (std::nothrow) CStateOutline;
        if (m_outline) m_outline->CopyShapeFrom(*outline);
    }
    // The render thread drops these references when the task ends while the main thread keeps
    // counting its own, so both counts must be locked from here on.
    if (m_graphic) {
        if (!m_graphic->IsThreadSafe()) m_graphic->SetThreadSafe(1);
        m_graphic->AddRef();
    }
    if (m_outline) m_outline->AddRef();
    // Replaces the pointers passed in. The ownership flag is what lets the destructor delete this
    // pair but leave shared batches alone.
    if (!shared) {
        m_lit = new BX::CStripEngine;
        m_unlit = new BX::CStripEngine;
        m_ownsBatches = true;
    }
    m_points.resize(m_pointCapacity);
}

CStateMeshCreateFromOutlineTask::~CStateMeshCreateFromOutlineTask()
{
    if (m_ownsBatches) {
        delete m_lit;
        delete m_unlit;
    }
    if (m_outline) m_outline->Release();
    if (m_graphic) m_graphic->Release();
}

// Clips ears off the ring: a1 is the tip under test, a0 and a2 its neighbours, and an accepted tip
// is marked removed until two vertices remain. Consecutive ears are chosen on alternating sides so
// that each costs one strip vertex. With a null batch the walk runs without output. Fewer than
// four points count as nothing to draw, not as a failure.
bool CStateMeshCreateFromOutlineTask::TriangulatePiece(StripSink* batch, const OutlinePoint* points, int32_t count,
                                                       const OutlineMatrix& matrix, bool newStrip)
{
    if (!points || count < 4) return true;
    OutlineRing ring = MakeRing(points, count);
    const auto n = static_cast<int32_t>(ring.size());
    int32_t a0 = 0, a1 = 1, a2 = 2;
    int32_t failures = 0;
    bool restart = true, first = true;
    OutlinePointList active, chain;
    // Ear clipping finds an ear of a simple ring within one turn of rejections; a degenerate
    // ring (repeated or collinear points, crossings) may never yield one, so the walk is capped.
    const int64_t cap = static_cast<int64_t>(n) * n + 2 * static_cast<int64_t>(n);
    int64_t steps = 0;
    // Texture coordinates are set before the vertex is added and come from the outline position as
    // a row vector: u = x·m00 + y·m10 + m30. The result is false when the batch takes no more
    // vertices.
    auto emit = [&](int32_t index, bool join) {
        const OutlineVertex& v = ring[static_cast<size_t>(index)];
        batch->SetTexture(v.x * matrix.m[0][0] + v.y * matrix.m[1][0] + matrix.m[3][0],
                          v.x * matrix.m[0][1] + v.y * matrix.m[1][1] + matrix.m[3][1]);
        return join ? batch->AddVertexNewStrip(v.x, v.y, kTopZ) : batch->AddVertex(v.x, v.y, kTopZ);
    };
    while (true) {
        const int32_t activeCount = CollectActiveVertices(active, ring);
        // A step either removes one vertex or moves the trio on by one, so the cap bounds both
        // kinds. For a ring of 4 it is 16 + 8 = 24 steps.
        if (activeCount <= 2 || ++steps > cap) break;
        // The trio gives up its candidate flag while the rest of the ring is examined. Both
        // outcomes below must set it again, except on a tip that gets removed.
        ring[static_cast<size_t>(a0)].flags &= static_cast<uint8_t>(~kVertexCandidate);
        ring[static_cast<size_t>(a2)].flags &= static_cast<uint8_t>(~kVertexCandidate);
        ring[static_cast<size_t>(a1)].flags &= static_cast<uint8_t>(~kVertexCandidate);
        CollectChainAfter(chain, a2, ring);
        const OutlinePoint p0 = ToPoint(ring[static_cast<size_t>(a0)].x, ring[static_cast<size_t>(a0)].y);
        const OutlinePoint p2 = ToPoint(ring[static_cast<size_t>(a2)].x, ring[static_cast<size_t>(a2)].y);
        // The cut from a0 to a2 would replace the tip, so it must not cross the remaining outline.
        bool rejected = chain.size() > 1 && ChainCrossesSegment(p0, p2, chain, nullptr) == 1;
        // A cut that crosses nothing can still run outside the ring, across a notch; its midpoint
        // tells. With three vertices left the cut is an existing edge, so the test is skipped.
        if (!rejected && activeCount >= 4) {
            const OutlinePoint mid{(p0.x + p2.x) * 0.5f, (p0.y + p2.y) * 0.5f};
            if (!PointInPolygonScaled(mid, active, 100.0f)) {
                ++failures;
                // After as many midpoint failures as there are active vertices the cut is accepted
                // anyway, so that a thin or degenerate ring still makes progress. With 5 active
                // vertices, four failures reject and the fifth goes through and resets the
                // counter. Rejections by crossing leave the counter as it is.
                if (failures < activeCount) rejected = true;
                else failures = 0;
            } else {
                failures = 0;
            }
        }
        if (rejected) {
            ring[static_cast<size_t>(a0)].flags |= kVertexCandidate;
            ring[static_cast<size_t>(a2)].flags |= kVertexCandidate;
            ring[static_cast<size_t>(a1)].flags |= kVertexCandidate;
            // The trio moves on by one active vertex, so the next ear no longer shares an edge
            // with the last strip triangle and has to start a new strip.
            a0 = NextActiveVertex(a0, ring);
            a2 = NextActiveVertex(a2, ring);
            a1 = NextActiveVertex(a1, ring);
            restart = true;
            continue;
        }
        bool forward = true;
        if (batch) {
            if (restart) {
                // The tip goes first so that a2 and a0, the ends of the new edge, are the last two
                // strip vertices and the next ear can build on them. Only the piece's very first
                // triangle may skip the join, and only when the caller asked for no new strip.
                if (!emit(a1, !(first && !newStrip)) || !emit(a2, false) || !emit(a0, false)) return false;
                restart = false;
                // Parity decides which end of the cut is new to the strip. In a convex ring of
                // six, with parity 0 after the first triangle and alternating from then on, the
                // strip reads 1, 2, 0, 3, 5, 4: four triangles from six vertices. Taking the wrong
                // end would repeat a vertex already in the strip.
                first = false;
            } else if (batch->GetParity() != 0) {
                if (!emit(a0, false)) return false;
            } else {
                if (!emit(a2, false)) return false;
                forward = false;
            }
        }
        ring[static_cast<size_t>(a1)].flags |= kVertexRemoved;
        ring[static_cast<size_t>(a0)].flags |= kVertexCandidate;
        ring[static_cast<size_t>(a2)].flags |= kVertexCandidate;
        // After a forward step a0 stays and the tip moves on; after a backward step a2 stays and
        // the tip moves back. This is what makes the strip zigzag across the piece.
        if (forward) {
            a2 = NextActiveVertex(a2, ring);
            a1 = NextActiveVertex(a1, ring);
        } else {
            a0 = PrevActiveVertex(a0, ring);
            a1 = PrevActiveVertex(a1, ring);
        }
    }
    return true;
}

// Makes pairs of an inner point and its outline point, strung into one strip. The last point must
// repeat the first, since it is dropped here and the indices wrap instead. A square of five points
// has four corners and gives 4 pairs plus the closing pair, 10 vertices.
bool CStateMeshCreateFromOutlineTask::AddBorder(StripSink& batch, const OutlinePoint* points, int32_t count,
                                                bool newStrip)
{
    // A ring needs two distinct corners for a band.
    if (!points || count < 3) return true;
    const int32_t n = count - 1;
    std::vector<Vec2> normals(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const OutlinePoint& a = points[i];
        const OutlinePoint& b = points[(i + 1) % n];
        // Unit normal on the right-hand side of the edge: (0,0) to (2,0) gives (0,-1). The band
        // lies on that side, so it falls inside only for a ring that runs clockwise with y
        // pointing up. A repeated point gives a zero normal.
        normals[static_cast<size_t>(i)] = Normalize(b.y - a.y, -(b.x - a.x));
    }
    std::vector<BorderCorner> corners(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
        const Vec2 nj = normals[static_cast<size_t>(j)];
        const Vec2 np = normals[static_cast<size_t>(j == 0 ? n - 1 : j - 1)];
        BorderCorner& c = corners[static_cast<size_t>(j)];
        // The sign of the cross product of the two edge normals: positive means the outline turns
        // left here, which is a reflex corner when the inside lies to the right.
        c.reflex = nj.y * np.x - np.y * nj.x > 0.0f ? 1 : 0;
        // Rounding can push the dot product of two unit vectors just past 1, and acos would then
        // return NaN.
        const float angle = std::acos(std::clamp(np.x * nj.x + np.y * nj.y, -1.0f, 1.0f));
        // Distance along the bisector that keeps the band 0.4 wide on both edges. Straight on: 0.4
        // / sin(90°) = 0.4. A right angle: 0.4 / sin(45°) = 0.566, which is 0.4 along each axis.
        float miter = kBorderWidth / std::fabs(std::sin((kPi - angle) * 0.5f));
        if (!(miter <= kMiterLimit)) miter = kMiterLimit;   // larger, infinite or undefined
        // When the outline turns straight back the normals cancel, the bisector is zero and the
        // inner point falls on the corner itself, whatever the miter.
        const Vec2 d = Normalize(np.x + nj.x, np.y + nj.y);
        c.bisectorX = d.x;
        c.bisectorY = d.y;
        c.miter = miter;
        c.innerX = points[j].x + d.x * miter;
        c.innerY = points[j].y + d.y * miter;
    }
    std::vector<OutlinePoint> band;
    // At most two pairs per corner, four points, plus the pair that closes the ring.
    band.reserve(static_cast<size_t>(4 * n + 2));
    OutlinePointList segment(2);
    OutlinePoint crossing;
    for (int32_t j = 0; j < n; ++j) {
        const BorderCorner& c = corners[static_cast<size_t>(j)];
        const OutlinePoint v = points[j];
        const OutlinePoint inner{c.innerX, c.innerY};
        bool appended = false;
        if (c.miter > kMiterClip) {
            if (c.reflex) {
                // Bevels the corner: a line at right angles to the bisector, 0.8 out from the
                // corner and 4 long, is cut with the two inner edges that meet at the inner point.
                // Each hit adds its own pair, so the long tip becomes a short flat side.
                const float qx = c.bisectorY, qy = -c.bisectorX;
                const float cx = v.x + kMiterClip * c.bisectorX, cy = v.y + kMiterClip * c.bisectorY;
                const OutlinePoint a{cx - 2.0f * qx, cy - 2.0f * qy}, b{cx + 2.0f * qx, cy + 2.0f * qy};
                const BorderCorner& prev = corners[static_cast<size_t>(j == 0 ? n - 1 : j - 1)];
                const BorderCorner& next = corners[static_cast<size_t>((j + 1) % n)];
                segment[0] = {prev.innerX, prev.innerY};
                segment[1] = inner;
                if (ChainCrossesSegment(a, b, segment, &crossing) == 1) {
                    band.push_back(crossing);
                    band.push_back(v);
                    appended = true;
                }
                segment[0] = inner;
                segment[1] = {next.innerX, next.innerY};
                if (ChainCrossesSegment(a, b, segment, &crossing) == 1) {
                    band.push_back(crossing);
                    band.push_back(v);
                    appended = true;
                }
            } else {
                // Keeps a sharp inward tip from reaching past the straight line between the two
                // neighbouring outline points. Where it would, the crossing with that line becomes
                // the inner point.
                segment[0] = points[j == 0 ? n - 1 : j - 1];
                segment[1] = points[(j + 1) % n];
                if (ChainCrossesSegment(v, inner, segment, &crossing) == 1) {
                    band.push_back(crossing);
                    band.push_back(v);
                    appended = true;
                }
            }
        }
        // Covers short miters and also long ones for which no crossing was found. Every corner
        // therefore adds at least one pair, which the closing step relies on when it reads the
        // first two entries.
        if (!appended) {
            band.push_back(inner);
            band.push_back(v);
        }
    }
    band.push_back(band[0]);
    band.push_back(band[1]);
    batch.SetTexture(0.0f, 0.0f);
    for (size_t i = 0; i < band.size(); ++i) {
        const bool ok = i == 0 && newStrip ? batch.AddVertexNewStrip(band[i].x, band[i].y, kTopZ)
                                           : batch.AddVertex(band[i].x, band[i].y, kTopZ);
        if (!ok) return false;
    }
    return true;
}

namespace {

// One vertical edge of the wall, top vertex first with v = 0, then bottom with v = 1. Only the top
// vertex can start a new strip.
bool AddWallColumn(StripSink& batch, const OutlinePoint& p, bool newStrip)
{
    batch.SetTexture(0.0f, 0.0f);
    if (!(newStrip ? batch.AddVertexNewStrip(p.x, p.y, kTopZ) : batch.AddVertex(p.x, p.y, kTopZ))) return false;
    batch.SetTexture(0.0f, 1.0f);
    return batch.AddVertex(p.x, p.y, 0.0f) != 0;
}

} // namespace

// Without per-edge normals, neighbouring edges share a column, so 5 points give 10 vertices. With
// them, each edge brings two columns of its own, so 5 points give 4 × 4 = 16. The ring closes only
// because its last point repeats the first.
bool CStateMeshCreateFromOutlineTask::AddWalls(StripSink& batch, const OutlinePoint* points, int32_t count,
                                               bool newStrip, bool perEdgeNormals)
{
    if (!points || count < 1) return true;
    if (!perEdgeNormals) {
        for (int32_t i = 0; i < count; ++i)
            if (!AddWallColumn(batch, points[i], newStrip && i == 0)) return false;
        return true;
    }
    for (int32_t i = 0; i + 1 < count; ++i) {
        const Vec2 d = Normalize(points[i].x - points[i + 1].x, points[i].y - points[i + 1].y);
        // Same direction as the edge normal in AddBorder, held for the four vertices of this edge.
        // The next edge starts at the positions where this one ended, so the triangles between
        // them have no area and the strip can run on without a join.
        batch.SetNormal(-d.y, d.x, 0.0f);
        if (!AddWallColumn(batch, points[i], newStrip && i == 0)) return false;
        batch.SetTexture(0.0f, 0.0f);
        if (!batch.AddVertex(points[i + 1].x, points[i + 1].y, kTopZ)) return false;
        batch.SetTexture(0.0f, 1.0f);
        if (!batch.AddVertex(points[i + 1].x, points[i + 1].y, 0.0f)) return false;
    }
    return true;
}

bool CStateMeshCreateFromOutlineTask::BuildMesh(const CStateOutline& outline, StripSink& unlit, StripSink& lit,
                                                StateMeshRanges* mainRanges, StateMeshRanges* extensionRanges,
                                                CBoundBox* mainBox, CBoundBox* extensionBox, bool* hasExtension)
{
    StateMeshRanges mainOut, extensionOut;
    unlit.SetColour(0xFFFFFFFFu);
    std::vector<uint32_t> mains, extensions;
    // Kept apart so that every part gets one range for the main pieces and another for the
    // extensions, which the graphic can leave out when drawing.
    for (uint32_t i = 0; i < outline.GetPieceCount(); ++i)
        (outline.GetExtension(i) ? extensions : mains).push_back(i);
    std::vector<OutlinePoint> points(CStateOutline::kMaxPoints);

    // One list of pieces into one part of the ranges.
    auto pass = [&](int part, const std::vector<uint32_t>& list, StateMeshRanges& ranges) {
        StripSink& batch = part == 4 ? lit : unlit;
        // TriangulatePiece reads the parity to choose its next vertex, so each range has to begin
        // from the same value.
        batch.SetParity(1);
        // Shared batches may already hold other states, so ranges count from the present fill
        // level.
        const auto start = static_cast<uint32_t>(batch.GetVertexCount());
        for (size_t j = 0; j < list.size(); ++j) {
            const uint32_t piece = list[j];
            const uint32_t count = std::min(outline.GetPiecePointCount(piece), CStateOutline::kMaxPoints);
            outline.GetPiecePoints(piece, points.data(), count);
            const auto c = static_cast<int32_t>(count);
            // The first piece of a range needs no join, because ranges are drawn separately; later
            // pieces must be joined or stray triangles would link them.
            const bool join = j > 0;
            OutlineMatrix matrix;
            bool ok = true;
            switch (part) {
            case 0:
                outline.GetTerrainTextureMatrix(piece, &matrix);
                ok = TriangulatePiece(&batch, points.data(), c, matrix, join);
                break;
            case 1:
                outline.GetFitTextureMatrix(piece, &matrix);
                ok = TriangulatePiece(&batch, points.data(), c, matrix, join);
                break;
            case 2: ok = AddBorder(batch, points.data(), c, join); break;
            case 3: ok = AddWalls(batch, points.data(), c, join, false); break;
            default: ok = AddWalls(batch, points.data(), c, join, true); break;
            }
            if (!ok) return false;
        }
        // Taken from the batch rather than summed per piece, so whatever the joins add is
        // included. A lone square has 10 border vertices: if its border starts at 8, its unlit
        // wall starts at 18.
        const uint32_t count = static_cast<uint32_t>(batch.GetVertexCount()) - start;
        uint32_t* slots[5][2] = {{&ranges.terrainTopStart, &ranges.terrainTopCount},
                                 {&ranges.fitTopStart, &ranges.fitTopCount},
                                 {&ranges.borderStart, &ranges.borderCount},
                                 {&ranges.unlitWallStart, &ranges.unlitWallCount},
                                 {&ranges.litWallStart, &ranges.litWallCount}};
        *slots[part][0] = start;
        *slots[part][1] = count;
        (part == 4 ? ranges.litTotal : ranges.unlitTotal) += count;
        return true;
    };

    bool ok = true;
    for (int part = 0; part < 5 && ok; ++part) {
        ok = pass(part, mains, mainOut);
        if (ok && !extensions.empty()) ok = pass(part, extensions, extensionOut);
    }
    // Vertices already appended stay in the batch, but no range refers to them.
    if (!ok) mainOut = extensionOut = StateMeshRanges{};
    if (mainRanges) *mainRanges = mainOut;
    if (extensionRanges) *extensionRanges = extensionOut;
    if (hasExtension) *hasExtension = !extensions.empty();

    auto box = [&](const std::vector<uint32_t>& list, CBoundBox* out) {
        // Starts inside out so that the first point sets all four limits. A list with no points
        // leaves the box inverted. The boxes are filled even when a batch ran full.
        float minX = 100000.0f, minY = 100000.0f, maxX = -100000.0f, maxY = -100000.0f;
        for (uint32_t piece : list) {
            const uint32_t count = std::min(outline.GetPiecePointCount(piece), CStateOutline::kMaxPoints);
            outline.GetPiecePoints(piece, points.data(), count);
            for (uint32_t k = 0; k < count; ++k) {
                minX = std::min(minX, points[k].x);
                minY = std::min(minY, points[k].y);
                maxX = std::max(maxX, points[k].x);
                maxY = std::max(maxY, points[k].y);
            }
        }
        if (out) out->SetMinMax(D3DXVECTOR3(minX, minY, kTopZ), D3DXVECTOR3(maxX, maxY, 0.0f));
    };
    box(mains, mainBox);
    if (!extensions.empty()) box(extensions, extensionBox);
    return ok;
}

// Ends the task's own batches; shared ones are left to their owner. False means not finished:
// Execute then returns without completing, and its next run calls this again, on both batches even
// if only the lit one was outstanding.
bool CStateMeshCreateFromOutlineTask::Upload()
{
    if (m_shared) return true;
    if (!m_unlit->End(false)) return false;
    return m_lit->End(false) != 0;
}

// The first run fills the batches; later runs only retry the upload. A missing or empty outline
// completes at once, without Finish, so the graphic is never marked ready by this task.
void CStateMeshCreateFromOutlineTask::Execute()
{
    if (m_firstRun) {
        m_firstRun = false;
        if (!m_outline || m_outline->GetPieceCount() == 0) {
            Complete();
            return;
        }
        if (!m_shared) {
            // Sized from the same bounds as the shared batches, so a state never overruns.
            uint32_t unlit = 0, lit = 0;
            CStateMesh::MeshVertexBounds(m_outline, &unlit, &lit);
            // At least room for one triangle, so that a bound of zero does not ask for an empty
            // batch.
            if (!m_unlit->Init(static_cast<int32_t>(std::max(unlit, 3u)), 1, true) ||
                !m_lit->Init(static_cast<int32_t>(std::max(lit, 3u)), 0, true)) {
                EchoDebugMessage("ERROR : CStateMeshCreateFromOutlineTask - Could not create the batches.");
                m_failed = true;
            } else {
                m_unlit->Begin();
                m_lit->Begin();
            }
        }
        // Shared batches come from the caller and may be null.
        if (!m_failed && (!m_unlit || !m_lit)) m_failed = true;
        if (!m_failed) {
            EngineStripSink unlitSink(m_unlit), litSink(m_lit);
            StateMeshRanges mainRanges, extensionRanges;
            if (!BuildMesh(*m_outline, unlitSink, litSink, &mainRanges, &extensionRanges, &m_mainBox, &m_extensionBox,
                           &m_hasExtension)) {
                EchoDebugMessage("ERROR : CStateMeshCreateFromOutlineTask - Too many vertices for the batch; %s "
                                 "is not drawn.",
                                 m_graphic ? m_graphic->GetName() : "the state");
                m_failed = true;
            }
            // Written before Finish marks the graphic ready, so a thread that sees it ready also
            // sees its ranges.
            if (m_mainRanges) *m_mainRanges = mainRanges;
            if (m_extensionRanges) *m_extensionRanges = extensionRanges;
        }
        if (m_failed) {
            // Nothing of this state is drawn; the rest of the map is.
            Finish();
            return;
        }
        // Leaves the task uncompleted so that a later run can try the upload again.
        if (!Upload()) return;
    } else if (!m_failed && !Upload()) {
        return;
    }
    Finish();
}

// Hands the results to the graphic, also after a failure. In that case a graphic with its own
// batches gets no buffers, and its draw calls return E_FAIL.
void CStateMeshCreateFromOutlineTask::Finish()
{
    if (m_graphic) {
        IStateMeshGraphic* target = m_graphic;
        target->SetShared(m_shared);
        if (!m_shared && !m_failed) {
            target->SetUnlitVertexBuffer(m_unlit->GetVertexBuffer());
            target->SetLitVertexBuffer(m_lit->GetVertexBuffer());
        }
        target->SetFlags(m_hasExtension ? 1 : 0);
        target->SetBoundBox(&m_mainBox);
        if (m_hasExtension) target->SetExtensionBoundBox(&m_extensionBox);
        // Has to follow the buffers, flag and boxes: the store releases and IsReady acquires, so
        // these become visible together with it.
        target->SetReady(1);
        CBoundBox bounds = m_mainBox;
        if (m_hasExtension) bounds.Merge(m_extensionBox);
        m_graphic->SetLocalBounds(&bounds);
    }
    Complete();
}

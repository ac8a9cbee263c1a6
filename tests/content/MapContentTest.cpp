// The shipped "USA" map, loaded from the installation folder through the game's own readers:
// the map list, the map and its 51 states, their figures, neighbours, outlines and anchors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "game/content/CMapInfo.h"
#include "game/content/CState.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/content/MapFileXML.h"
#include "game/content/PolygonRoutines.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr float kViewX = -4.52f;
constexpr float kViewY = -34.56f;

struct Edge {
    double ax, ay, bx, by;
    int state, piece, index, count;   // count: edges of its ring
    double minX() const { return std::min(ax, bx); }
    double maxX() const { return std::max(ax, bx); }
    double minY() const { return std::min(ay, by); }
    double maxY() const { return std::max(ay, by); }
};

// Exact for float inputs: their differences and products fit a double's mantissa.
double Orient(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool OnSegment(double ax, double ay, double bx, double by, double px, double py)
{
    return Orient(ax, ay, bx, by, px, py) == 0.0 && std::min(ax, bx) <= px && px <= std::max(ax, bx) &&
           std::min(ay, by) <= py && py <= std::max(ay, by);
}

// Any contact at all, touching included.
bool SegmentsMeet(const Edge& e, const Edge& f)
{
    const double o1 = Orient(e.ax, e.ay, e.bx, e.by, f.ax, f.ay), o2 = Orient(e.ax, e.ay, e.bx, e.by, f.bx, f.by);
    const double o3 = Orient(f.ax, f.ay, f.bx, f.by, e.ax, e.ay), o4 = Orient(f.ax, f.ay, f.bx, f.by, e.bx, e.by);
    if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) return true;
    return OnSegment(e.ax, e.ay, e.bx, e.by, f.ax, f.ay) || OnSegment(e.ax, e.ay, e.bx, e.by, f.bx, f.by) ||
           OnSegment(f.ax, f.ay, f.bx, f.by, e.ax, e.ay) || OnSegment(f.ax, f.ay, f.bx, f.by, e.bx, e.by);
}

// Why two edges of the map may not stand together, or an empty text. A border shared by two
// states is the same edge in both; edges may meet at a common vertex (ring neighbours, or
// corners where states meet) without overlapping; nothing else may touch.
std::string EdgeConflict(const Edge& e, const Edge& f)
{
    const bool sameRing = e.state == f.state && e.piece == f.piece;
    if (sameRing && (std::abs(e.index - f.index) == 1 || std::abs(e.index - f.index) == e.count - 1)) {
        // Ring neighbours share one vertex; they must not run back over each other.
        const bool eEndsAtF = e.bx == f.ax && e.by == f.ay;
        const Edge& first = eEndsAtF ? e : f;
        const Edge& second = eEndsAtF ? f : e;
        const double cross = Orient(first.ax, first.ay, first.bx, first.by, second.bx, second.by);
        const double dot = (first.bx - first.ax) * (second.bx - second.ax) + (first.by - first.ay) * (second.by - second.ay);
        return cross == 0.0 && dot < 0.0 ? "folds back" : "";
    }
    const bool aa = e.ax == f.ax && e.ay == f.ay, ab = e.ax == f.bx && e.ay == f.by;
    const bool ba = e.bx == f.ax && e.by == f.ay, bb = e.bx == f.bx && e.by == f.by;
    const int shared = (aa || ab) + (ba || bb);
    if (shared == 2) return sameRing || e.state == f.state ? "repeats an edge" : "";
    if (shared == 1) {
        if (sameRing) return "touches itself";
        const double cx = (aa || ab) ? e.ax : e.bx, cy = (aa || ab) ? e.ay : e.by;
        const double ex = (aa || ab) ? e.bx : e.ax, ey = (aa || ab) ? e.by : e.ay;
        const double fx = (aa || ba) ? f.bx : f.ax, fy = (aa || ba) ? f.by : f.ay;
        const double dot = (ex - cx) * (fx - cx) + (ey - cy) * (fy - cy);
        return Orient(cx, cy, ex, ey, fx, fy) == 0.0 && dot > 0.0 ? "overlaps another edge" : "";
    }
    return SegmentsMeet(e, f) ? "meets another edge" : "";
}

class MapContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The installation folder is the shipped content, read-only: no Mods folder, the user
        // folder a private one.
        contenttest::ShellFolders& f = contenttest::Folders();
        f = {};
        f.current = bxtest::contentDir().string();
        f.languageData = f.current + "/Data/English/";
        f.user = user.str();
        SetDebugLogPath((log.path() / "debug.err").string().c_str());
    }
    void TearDown() override
    {
        if (map) map->Release();
        SetDebugLogPath(static_cast<const char*>(nullptr));
        contenttest::Folders() = {};
    }
    // Every debug log line except those that report success or an empty user folder.
    std::vector<std::string> LogProblems() const
    {
        const std::string emptyUserFolder = "No files found matching mask " + user.str();
        std::vector<std::string> out;
        std::istringstream in(bxtest::readFile(log.path() / "debug.err"));
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line.find("Map list file loaded successfully!") == std::string::npos &&
                line.find(emptyUserFolder) == std::string::npos)
                out.push_back(line);
        return out;
    }
    CStateMap* LoadUsa()
    {
        map = LoadMap("USA", true);
        return map;
    }

    bxtest::TempDir user, log;
    CStateMap* map = nullptr;
};

} // namespace

TEST_F(MapContent, MapListOffersTheUsaMap)
{
    std::vector<CMapListEntryXML*> list;
    ASSERT_TRUE(LoadMapList(&list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->mapName, "USA");
    EXPECT_EQ(list[0]->mapFilename, "Map.xml");
    EXPECT_FALSE(list[0]->displayName.empty());
    for (CMapListEntryXML* e : list) e->Release();
    EXPECT_TRUE(LogProblems().empty()) << LogProblems().front();
}

TEST_F(MapContent, MapInfoAndStateFigures)
{
    ASSERT_TRUE(LoadUsa());
    const CMapInfo* info = map->GetMapInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->shortName, "USA");
    EXPECT_FALSE(info->name.empty());
    EXPECT_FALSE(info->terrainFile.empty());
    EXPECT_FALSE(info->traceMapFile.empty());
    EXPECT_EQ(info->issuesFile, "USAIssues.BX2issuesXML");
    EXPECT_EQ(info->traitsFile, "Traits.BX2issuesXML");
    EXPECT_FLOAT_EQ(map->GetViewCentreX(), kViewX);
    EXPECT_FLOAT_EQ(map->GetViewCentreY(), kViewY);

    ASSERT_EQ(map->GetStateFileCount(), 51);
    ASSERT_EQ(map->GetStateCount(), 51);
    uint32_t votes = 0, leftVotes = 0, rightVotes = 0;
    std::set<std::string> shortNames;
    for (int32_t i = 0; i < map->GetStateCount(); ++i) {
        const CState* s = map->GetState(i);
        ASSERT_TRUE(s && s->GetStateInfo()) << map->GetStateFile(i) << " did not load";
        const CStateInfo& info = *s->GetStateInfo();
        SCOPED_TRACE(info.name);
        // The UID is the state's index: issue files and candidates' home states rely on both.
        EXPECT_EQ(info.uid, i);
        EXPECT_EQ(map->FindStateByUID(info.uid), i);
        EXPECT_EQ(info.shortName.size(), 2u);
        EXPECT_TRUE(shortNames.insert(info.shortName).second);
        EXPECT_GE(info.elecVotes, 3u);
        EXPECT_GE(info.votingPop, 250u);
        EXPECT_LE(info.votingPop, 25000u);
        EXPECT_GE(info.wealth, 15000u);
        EXPECT_LE(info.wealth, 2000000u);
        for (int32_t c = 0; c < kCatCount; ++c) {
            int32_t sum = 0;
            for (int32_t k = 0; k < CStateInfo::CategoryCount(c); ++k) {
                EXPECT_GE(info.GetShare(c, k), 0);
                sum += info.GetShare(c, k);
            }
            EXPECT_EQ(sum, 100) << "category " << c;
        }
        // Exactly one allegiance flag, the one of the party the state leans to.
        const bool left = s->GetAllegianceFlag(0), right = s->GetAllegianceFlag(1);
        EXPECT_NE(left, right);
        EXPECT_EQ(left, info.GetParty(0) > info.GetParty(1));
        votes += info.elecVotes;
        (left ? leftVotes : rightVotes) += info.elecVotes;
    }
    EXPECT_EQ(votes, 538u);
    // The 2012 result the flags come from.
    EXPECT_EQ(leftVotes, 332u);
    EXPECT_EQ(rightVotes, 206u);
    EXPECT_TRUE(LogProblems().empty()) << LogProblems().front();
}

TEST_F(MapContent, NeighboursAreSymmetric)
{
    ASSERT_TRUE(LoadUsa());
    std::map<std::string, int32_t> byShort;
    for (int32_t i = 0; i < map->GetStateCount(); ++i) byShort[map->GetState(i)->GetShortName()] = i;
    for (int32_t i = 0; i < map->GetStateCount(); ++i) {
        const CState* s = map->GetState(i);
        SCOPED_TRACE(s->GetName());
        std::vector<int32_t> adjacent;
        s->GetAdjacentStates(adjacent);
        EXPECT_EQ(std::set<int32_t>(adjacent.begin(), adjacent.end()).size(), adjacent.size());
        for (int32_t uid : adjacent) {
            EXPECT_NE(uid, s->GetUID());
            const int32_t j = map->FindStateByUID(uid);
            ASSERT_GE(j, 0);
            EXPECT_TRUE(map->GetState(j)->IsAdjacent(s->GetUID())) << map->GetState(j)->GetName();
        }
        const std::string abbr = s->GetShortName();
        const bool island = abbr == "AK" || abbr == "HI";
        EXPECT_EQ(adjacent.empty(), island);
    }
    // A few borders everyone knows, and water that is not one.
    auto adjacent = [&](const char* a, const char* b) { return map->GetState(byShort.at(a))->IsAdjacent(map->GetStateUID(byShort.at(b))); };
    EXPECT_TRUE(adjacent("DC", "MD"));
    EXPECT_TRUE(adjacent("DC", "VA"));
    EXPECT_TRUE(adjacent("TX", "OK"));
    EXPECT_TRUE(adjacent("WA", "OR"));
    EXPECT_TRUE(adjacent("ME", "NH"));
    EXPECT_EQ(map->GetState(byShort.at("ME"))->GetAdjacentCount(), 1);
    EXPECT_EQ(map->GetState(byShort.at("MO"))->GetAdjacentCount(), 8);
    EXPECT_EQ(map->GetState(byShort.at("TN"))->GetAdjacentCount(), 8);
    EXPECT_FALSE(adjacent("CA", "TX"));
    EXPECT_TRUE(LogProblems().empty()) << LogProblems().front();
}

TEST_F(MapContent, OutlinesAreClosedSimpleAndWithinTheLimits)
{
    ASSERT_TRUE(LoadUsa());
    MapBounds bounds;
    map->GetBounds(&bounds);
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    std::vector<Edge> edges;
    for (int32_t i = 0; i < map->GetStateCount(); ++i) {
        const CState* s = map->GetState(i);
        SCOPED_TRACE(s->GetName());
        const CStateOutline* outline = s->GetStateOutline();
        ASSERT_TRUE(outline);
        ASSERT_GE(outline->GetPieceCount(), 1u);
        EXPECT_LE(outline->GetPieceCount(), CStateOutline::kMaxPieces);
        EXPECT_LE(outline->GetUsedPointCount(), CStateOutline::kMaxPoints);
        uint32_t points = 0;
        for (uint32_t p = 0; p < outline->GetPieceCount(); ++p) {
            const uint32_t n = outline->GetPiecePointCount(p);
            points += n;
            ASSERT_GE(n, 4u);
            std::vector<OutlinePoint> ring(n);
            outline->GetPiecePoints(p, ring.data(), n);
            EXPECT_EQ(ring.front().x, ring.back().x);
            EXPECT_EQ(ring.front().y, ring.back().y);
            // Stored clockwise: the reader's orientation test agreed with the real one.
            EXPECT_LT(SignedArea2(ring.data(), static_cast<int32_t>(n - 1)), 0.0) << "piece " << p;
            // A simple ring of m vertices triangulates into m - 2 triangles.
            EXPECT_EQ(TriangulatePiece(ring.data(), static_cast<int32_t>(n), nullptr), static_cast<int32_t>(n) - 3) << "piece " << p;
            for (uint32_t k = 0; k + 1 < n; ++k) {
                const OutlinePoint a = ring[k], b = ring[k + 1];
                EXPECT_TRUE(a.x >= bounds.min[0] && a.x <= bounds.max[0] && a.y >= bounds.min[1] && a.y <= bounds.max[1]);
                minX = std::min(minX, double(a.x)), maxX = std::max(maxX, double(a.x));
                minY = std::min(minY, double(a.y)), maxY = std::max(maxY, double(a.y));
                edges.push_back({a.x, a.y, b.x, b.y, i, static_cast<int>(p), static_cast<int>(k), static_cast<int>(n - 1)});
            }
        }
        EXPECT_LE(points, CStateOutline::kMaxPoints);
        // The mesh batches are sized from the outline.
        const CStateMesh* mesh = s->GetStateMesh();
        ASSERT_TRUE(mesh);
        CStateMesh computed;
        computed.ComputeCounts(outline);
        // (at least what the mesh task can append; a file's own larger counts are kept).
        EXPECT_GE(mesh->GetUnlitCount(), computed.GetUnlitCount());
        EXPECT_GE(mesh->GetLitCount(), computed.GetLitCount());
    }
    // The map sits around the view centre.
    EXPECT_NEAR((minX + maxX) / 2, kViewX, 0.01);
    EXPECT_NEAR((minY + maxY) / 2, kViewY, 0.01);

    // No edge anywhere crosses, touches or overlaps another, except along shared borders.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.minX() < b.minX(); });
    int conflicts = 0;
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size() && edges[j].minX() <= edges[i].maxX(); ++j) {
            const Edge& e = edges[i];
            const Edge& f = edges[j];
            if (f.minY() > e.maxY() || e.minY() > f.maxY()) continue;
            const std::string why = EdgeConflict(e, f);
            if (why.empty()) continue;
            if (++conflicts <= 10)
                ADD_FAILURE() << map->GetStateName(e.state) << " piece " << e.piece << " edge " << e.index << " " << why << ": "
                              << map->GetStateName(f.state) << " piece " << f.piece << " edge " << f.index;
        }
    EXPECT_EQ(conflicts, 0);
    EXPECT_TRUE(LogProblems().empty()) << LogProblems().front();
}

TEST_F(MapContent, AnchorPointsLieInsideTheirState)
{
    ASSERT_TRUE(LoadUsa());
    for (int32_t i = 0; i < map->GetStateCount(); ++i) {
        const CState* s = map->GetState(i);
        SCOPED_TRACE(s->GetName());
        ASSERT_GE(s->GetAnchorPointCount(), 1);
        for (const AnchorPoint& a : s->GetAnchorPoints()) {
            EXPECT_FLOAT_EQ(a.z, CState::kAnchorHeight);
            uint32_t piece = 99;
            EXPECT_TRUE(s->GetStateOutline()->HitTest({a.x, a.y}, &piece)) << a.x << "," << a.y;
            // Never inside a neighbour (the outlines do not overlap, so this checks the data).
            for (int32_t j = 0; j < map->GetStateCount(); ++j) {
                if (j == i) continue;
                EXPECT_FALSE(map->GetState(j)->GetStateOutline()->HitTest({a.x, a.y}, nullptr)) << map->GetStateName(j);
            }
        }
    }
    EXPECT_TRUE(LogProblems().empty()) << LogProblems().front();
}

// The map's camera moves without a device (the wheel at both ends of the zoom, zoom to cursor,
// a pan drag holding the map point under the cursor, rotation, the clamp, the yaw snap-back and
// the reset animation), the edge-scroll strips, and state picking over the shipped map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/scene/CCamera.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateOutline.h"
#include "game/content/MapFileXML.h"
#include "game/map/CEdgeScroll.h"
#include "game/map/MapCameraControl.h"
#include "game/map/MapPicking.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace mapcamera;

class MapCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera_ = new CBXCamera;
        camera_->SetViewport(D3DVIEWPORT9{0, 0, 1280, 720, kNearPlane, kFarPlane});
        ConfigureMapCamera(camera_, false);
        camera_->Update(0.0f);
    }
    void TearDown() override { delete camera_; }
    D3DXVECTOR2 Ground(POINT p)
    {
        D3DXVECTOR2 out{0, 0};
        EXPECT_EQ(camera_->PickPointOnPlane(p, &out, kMapPlane), S_OK);
        return out;
    }
    CBXCamera* camera_ = nullptr;
};

TEST_F(MapCamera, SetUpGivesTheDefaultViewAndIconOnlyModeLooksStraightDown)
{
    EXPECT_FLOAT_EQ(camera_->GetDistance(), kDistance);
    EXPECT_FLOAT_EQ(camera_->GetFocusX(), kTargetX);
    EXPECT_FLOAT_EQ(camera_->GetFocusY(), kTargetY);
    EXPECT_FLOAT_EQ(camera_->GetPitch(), kPitch);
    EXPECT_FLOAT_EQ(camera_->GetYaw(), kYaw);
    EXPECT_FLOAT_EQ(camera_->GetMaxDistance(), kMaxDistance);
    CBXCamera iconOnly;
    ConfigureMapCamera(&iconOnly, true);
    EXPECT_FLOAT_EQ(iconOnly.GetDistance(), kIconOnlyDistance);
    EXPECT_FLOAT_EQ(iconOnly.GetMaxDistance(), kIconOnlyMaxDistance);
    ApplyMapPitchLimits(&iconOnly, true);
    iconOnly.AddRotation(-1.0f, 0.0f, false);
    iconOnly.SetSmoothing(false, 0.25f);
    iconOnly.Update(0.0f);
    EXPECT_FLOAT_EQ(iconOnly.GetPitch(), kMaxPitch);
}

TEST_F(MapCamera, WheelStepsAtBothEndsOfTheZoom)
{
    // Fully in (fraction 1): a notch away moves out by 2^0.5 x 3 x 2.5.
    EXPECT_FLOAT_EQ(MapWheelZoomChange(1.0f, -120), std::pow(2.0f, 0.5f) * 3.0f * 2.5f);
    // Fully out (fraction 0): a notch in moves by 2^3 x 3 x -1.25 = -30.
    EXPECT_FLOAT_EQ(MapWheelZoomChange(0.0f, 120), -30.0f);
    camera_->SetDistance(kMaxDistance, true);
    MapWheelZoom(camera_, 120, false, POINT{640, 360});
    EXPECT_FLOAT_EQ(camera_->GetDistance(), kMaxDistance - 30.0f);
    // The largest deltas stay within the limits.
    for (int i = 0; i < 20; ++i) MapWheelZoom(camera_, 32767, false, POINT{640, 360});
    EXPECT_GE(camera_->GetDistance(), kMinDistance);
    for (int i = 0; i < 20; ++i) MapWheelZoom(camera_, -32767, false, POINT{640, 360});
    EXPECT_LE(camera_->GetDistance(), kMaxDistance);
}

TEST_F(MapCamera, ZoomToCursorMovesTheTargetUnlessTheZoomWouldPassTheMinimum)
{
    camera_->SetSmoothing(false, kSmoothing);
    const POINT corner{1100, 200};
    const D3DXVECTOR2 under = Ground(corner);
    MapWheelZoom(camera_, 120, true, corner);
    camera_->Update(0.0f);
    EXPECT_NEAR(camera_->GetFocusX(), kTargetX + (under.x - kTargetX) * 0.2f, 1e-3f);
    EXPECT_NEAR(camera_->GetFocusY(), kTargetY + (under.y - kTargetY) * 0.2f, 1e-3f);
    // At the minimum distance the change would pass it: the target stays.
    camera_->SetDistance(kMinDistance + 0.5f, true);
    const float x = camera_->GetFocusX();
    MapWheelZoom(camera_, 120, true, corner);
    camera_->Update(0.0f);
    EXPECT_FLOAT_EQ(camera_->GetFocusX(), x);
}

TEST_F(MapCamera, APanDragKeepsTheMapPointUnderTheCursorAndRotationFollowsTheMouse)
{
    const POINT from{400, 300}, to{700, 450};
    const D3DXVECTOR2 grabbed = Ground(from);
    ASSERT_TRUE(MapPanDrag(camera_, from, to));
    D3DXVECTOR2 screen;
    camera_->ProjectToScreen(&screen, D3DXVECTOR3(grabbed.x, grabbed.y, kMapPlane));
    EXPECT_NEAR(screen.x, 700.0f, 1.0f);
    EXPECT_NEAR(screen.y, 450.0f, 1.0f);

    camera_->SetSmoothing(false, kSmoothing);
    const float pitch = camera_->GetPitch(), yaw = camera_->GetYaw();
    MapRotateDrag(camera_, POINT{100, 100}, POINT{60, 80});
    camera_->Update(0.0f);
    EXPECT_NEAR(camera_->GetPitch(), pitch - 20 * kDragRadiansPerPixel, 1e-5f);
    EXPECT_NEAR(camera_->GetYaw(), yaw + 40 * kDragRadiansPerPixel, 1e-5f);
}

TEST_F(MapCamera, ClampSnapBackAndTheResetAnimationEndInTheirWindows)
{
    MapPanNow(camera_, 500.0f, -500.0f);
    ClampCameraTarget(camera_, -60.0f, -50.0f, 60.0f, 40.0f);
    EXPECT_FLOAT_EQ(camera_->GetFocusX(), 60.0f);
    EXPECT_FLOAT_EQ(camera_->GetFocusY(), -50.0f);

    camera_->SetRotation(0.8f, 3.0f);
    EaseYawToDefault(camera_);
    EXPECT_FLOAT_EQ(camera_->GetYaw(), 3.0f + (kYaw - 3.0f) * 0.1f);
    EXPECT_FLOAT_EQ(camera_->GetPitch(), 0.8f);

    camera_->SetDistance(60.0f, true);
    int steps = 0;
    while (!StepResetView(camera_) && steps < 1000) {
        camera_->Update(1.0f / 60.0f);
        ++steps;
    }
    EXPECT_LT(steps, 1000);
    EXPECT_NEAR(camera_->GetFocusX(), kTargetX, 0.1f);
    EXPECT_NEAR(camera_->GetFocusY(), kTargetY, 0.1f);
    EXPECT_NEAR(camera_->GetPitch(), kPitch, 0.1f);
    EXPECT_NEAR(camera_->GetYaw(), kYaw, 0.1f);
    EXPECT_NEAR(camera_->GetDistance(), kDistance, 0.1f);
    EXPECT_TRUE(StepResetView(camera_));
}

// The lens between two side panels (a 1000x500 view at 20,10; panels in the rows 10-310): points
// clear of the panels, however close, keep the plain picture; a point under one panel alone is
// shifted clear; points under both are zoomed out no further than needed; points below the
// panels' rows, or beside a panel that is not there, ask for nothing. Once the lens moves the
// picture, every point in a panel's rows ends kMapLensClearance clear of it, and the camera's
// field of view then draws what the lens says.
TEST_F(MapCamera, TheLensFitsPointsBetweenTheSidePanels)
{
    const D3DVIEWPORT9 view{20, 10, 1000, 500, 0.0f, 1.0f};
    const RECT left{20, 10, 220, 310}, right{820, 10, 1020, 310}, none{};
    const struct {
        const char* name;
        std::vector<D3DXVECTOR2> points;
        bool rightPanel;
        float zoom, shift;   // expected (zoom within one step)
    } cases[] = {
        {"clear", {{300, 100}, {700, 290}}, true, 1.0f, 0.0f},
        {"close to both but clear", {{225, 100}, {810, 300}}, true, 1.0f, 0.0f},
        {"under the right", {{870, 100}, {400, 100}}, true, 1.0f, -0.164f},
        {"under the left", {{100, 200}, {500, 100}}, true, 1.0f, 0.304f},
        {"under both", {{170, 100}, {870, 100}}, true, 0.7657f, 0.0f},
        {"under both, off centre", {{170, 100}, {900, 100}, {600, 300}}, true, 0.7342f, -0.0205f},
        {"below the panels' rows", {{100, 480}, {990, 470}, {500, 100}}, true, 1.0f, 0.0f},
        {"no right panel", {{900, 100}, {400, 100}}, false, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RECT& other = c.rightPanel ? right : none;
        const MapLens lens = FitMapLens(c.points, view, left, other);
        EXPECT_NEAR(lens.zoom, c.zoom, 0.0051f);
        EXPECT_LE(lens.zoom, c.zoom + 1e-4f);
        EXPECT_NEAR(lens.shift, c.shift, 0.004f);
        for (const D3DXVECTOR2& p : c.points) {
            const float x = 520.0f + lens.zoom * (p.x - 520.0f) + lens.shift * 500.0f;
            const float y = 260.0f + lens.zoom * (p.y - 260.0f);
            if (y >= 10.0f && y < 310.0f && (lens.zoom != 1.0f || lens.shift != 0.0f)) {
                EXPECT_GE(x, left.right + kMapLensClearance - 0.01f) << p.x << "," << p.y;
                if (c.rightPanel) EXPECT_LE(x, right.left - kMapLensClearance + 0.01f) << p.x << "," << p.y;
            }
        }
        // Drawn through a map camera with the lens's field of view and shift, a ground point
        // moves as the lens moves the plain picture's pixel.
        CBXCamera plain, lensed;
        for (CBXCamera* camera : {&plain, &lensed}) {
            camera->SetViewport(D3DVIEWPORT9{20, 10, 1000, 500, kNearPlane, kFarPlane});
            ConfigureMapCamera(camera, false);
        }
        lensed.SetFieldOfView(MapLensFieldOfView(lensed.GetFieldOfView(), lens.zoom));
        lensed.SetLensShift(lens.shift);
        plain.Update(0.0f);
        lensed.Update(0.0f);
        D3DXVECTOR2 before, after;
        plain.ProjectToScreen(&before, D3DXVECTOR3(40.0f, -10.0f, kMapPlane));
        lensed.ProjectToScreen(&after, D3DXVECTOR3(40.0f, -10.0f, kMapPlane));
        EXPECT_NEAR(after.x, 520.0f + lens.zoom * (before.x - 520.0f) + lens.shift * 500.0f, 0.01f);
        EXPECT_NEAR(after.y, 260.0f + lens.zoom * (before.y - 260.0f), 0.01f);
        EXPECT_FLOAT_EQ(lensed.GetDistance(), kDistance);
    }
    // Nothing to fit into: the plain picture.
    const MapLens empty = FitMapLens({{100, 100}}, D3DVIEWPORT9{0, 0, 0, 0, 0.0f, 1.0f}, left, right);
    EXPECT_EQ(empty.zoom, 1.0f);
    EXPECT_EQ(empty.shift, 0.0f);
}

TEST(EdgeScroll, StripsTakeTheirDirectionAndScrollOnlyWhileTheMouseRestsOnThem)
{
    MWin root(nullptr);
    root.SetSize(1280, 720);
    struct Case {
        int16_t x, y, w, h;
        D3DXVECTOR3 direction;
    } cases[] = {
        {0, 0, 1280, 8, {0, 1, 0}},     {0, 712, 1280, 8, {0, -1, 0}}, {0, 8, 8, 700, {-1, 0, 0}},
        {1272, 8, 8, 700, {1, 0, 0}},   {0, 0, 8, 8, {-1, 1, 0}},      {1272, 712, 8, 8, {1, -1, 0}},
    };
    SetEdgeScrollSpeed(4.0f);
    for (const Case& c : cases) {
        auto* strip = static_cast<CEdgeScroll*>(CreateEdgeScroll(&root, nullptr, 77));
        strip->SetPosition(c.x, c.y);
        strip->SetSize(c.w, c.h);
        strip->Initialize();
        EXPECT_EQ(strip->GetId(), 77);
        EXPECT_EQ(strip->GetDirection(), c.direction) << c.x << "," << c.y;
        EXPECT_EQ(CEdgeScroll::HandleEvent(strip, MWinMsg::Word(MWinMsg::MouseMove), 0, 0), 1);
        EXPECT_EQ(strip->GetVelocity(), c.direction * 40.0f);
        EXPECT_EQ(CEdgeScroll::HandleEvent(strip, MWinMsg::Word(MWinMsg::Leave), 0, 0), 1);
        EXPECT_EQ(strip->GetVelocity(), D3DXVECTOR3(0, 0, 0));
        CEdgeScroll::HandleEvent(strip, MWinMsg::Word(MWinMsg::MouseMove), 0, 0);
        EXPECT_EQ(CEdgeScroll::HandleEvent(strip, MWinMsg::Word(MWinMsg::LeftClick), 0, 0), 0);
        EXPECT_EQ(strip->GetVelocity(), D3DXVECTOR3(0, 0, 0));
    }
    // A direction given explicitly survives the set-up; indexes past 7 are ignored.
    auto* strip = static_cast<CEdgeScroll*>(CreateEdgeScroll(&root, nullptr, 78));
    strip->SetPosition(0, 0);
    strip->SetSize(1280, 8);
    strip->SetDirectionByIndex(3);
    strip->Initialize();
    EXPECT_EQ(strip->GetDirection(), EdgeScrollDirections[3]);
    strip->SetDirectionByIndex(8);
    EXPECT_EQ(strip->GetDirection(), EdgeScrollDirections[3]);
    SetEdgeScrollSpeed(10.0f);
    root.DeleteAllChildren();
}

class MapPicking : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    bxtest::TempDir user, log;
    CStateMap* map = nullptr;
};

TEST_F(MapPicking, EveryAnchorPicksItsStateAndTheSeaNone)
{
    map = LoadMap("USA", true);
    ASSERT_TRUE(map);
    for (int32_t i = 0; i < map->GetStateCount(); ++i) {
        const auto& anchors = map->GetState(i)->GetAnchorPoints();
        ASSERT_FALSE(anchors.empty()) << i;
        int own = 0;
        for (const AnchorPoint& a : anchors) own += PickMapState(map, a.x, a.y, nullptr) == i ? 1 : 0;
        EXPECT_GT(own, 0) << map->GetStateName(i);
    }
    bool extension = true;
    EXPECT_EQ(PickMapState(map, 0.0f, -90.0f, &extension), -1);   // the sea south of the map
    EXPECT_FALSE(extension);
    EXPECT_EQ(PickMapState(nullptr, 0.0f, 0.0f, &extension), -1);
    EXPECT_EQ(PickMapState(map, 1e30f, -1e30f, nullptr), -1);
}

// The default view at each common display size: the same place, distance and angles (nothing the
// campaign reads depends on the display), and displays narrower than 16:10 see the width 1280x800
// sees: every state's outline stands at the same fraction of the display's width.
TEST_F(MapPicking, NarrowDisplaysSeeTheWidthOfSixteenByTen)
{
    map = LoadMap("USA", true);
    ASSERT_TRUE(map);
    // Each state's leftmost and rightmost outline point as fractions of the display's width.
    auto spans = [&](int width, int height) {
        CBXCamera camera;
        camera.SetViewport(D3DVIEWPORT9{0, 0, DWORD(width), DWORD(height), kNearPlane, kFarPlane});
        ConfigureMapCamera(&camera, false);
        camera.Update(0.0f);
        EXPECT_FLOAT_EQ(camera.GetDistance(), kDistance) << width;
        EXPECT_FLOAT_EQ(camera.GetFocusX(), kTargetX) << width;
        EXPECT_FLOAT_EQ(camera.GetFocusY(), kTargetY) << width;
        EXPECT_FLOAT_EQ(camera.GetPitch(), kPitch) << width;
        EXPECT_FLOAT_EQ(camera.GetYaw(), kYaw) << width;
        std::vector<std::pair<float, float>> out;
        for (int32_t i = 0; i < map->GetStateCount(); ++i) {
            float left = 1e9f, right = -1e9f;
            CStateOutline* outline = map->GetStateOutline(i);
            for (uint32_t piece = 0; outline && piece < outline->GetPieceCount(); ++piece) {
                std::vector<OutlinePoint> points(outline->GetPiecePointCount(piece));
                outline->GetPiecePoints(piece, points.data(), uint32_t(points.size()));
                for (const OutlinePoint& p : points) {
                    D3DXVECTOR2 screen;
                    camera.ProjectToScreen(&screen, D3DXVECTOR3(p.x, p.y, kMapPlane));
                    left = std::min(left, screen.x), right = std::max(right, screen.x);
                }
            }
            out.emplace_back(left / float(width), right / float(width));
        }
        return out;
    };
    const auto reference = spans(1280, 800);
    ASSERT_FALSE(reference.empty());
    const struct {
        int width, height;
        bool sameWidth;   // sees the reference's width (else it sees more)
    } sizes[] = {{1024, 768, true}, {800, 600, true}, {1280, 1024, true}, {1280, 720, false}, {1920, 1080, false}};
    for (const auto& size : sizes) {
        const auto seen = spans(size.width, size.height);
        ASSERT_EQ(seen.size(), reference.size());
        float left = 1.0f, right = 0.0f;
        for (size_t i = 0; i < seen.size(); ++i) {
            left = std::min(left, seen[i].first), right = std::max(right, seen[i].second);
            if (size.sameWidth) {
                EXPECT_NEAR(seen[i].first, reference[i].first, 0.002f) << size.width << "x" << size.height << " "
                                                                       << map->GetStateName(int32_t(i));
                EXPECT_NEAR(seen[i].second, reference[i].second, 0.002f) << size.width << "x" << size.height << " "
                                                                         << map->GetStateName(int32_t(i));
            } else {
                EXPECT_LE(seen[i].second - seen[i].first, reference[i].second - reference[i].first + 1e-4f)
                    << size.width << "x" << size.height << " " << map->GetStateName(int32_t(i));
            }
        }
        // Every state on the display, from coast to coast.
        EXPECT_TRUE(left > 0.0f && right < 1.0f) << size.width << "x" << size.height << ": " << left << "-" << right;
    }
}

TEST_F(MapPicking, EmptyStateEntriesAreSkipped)
{
    map = new CStateMap;
    map->AddRef();
    map->AddState(nullptr);
    EXPECT_EQ(PickMapState(map, 0.0f, 0.0f, nullptr), -1);
}

} // namespace

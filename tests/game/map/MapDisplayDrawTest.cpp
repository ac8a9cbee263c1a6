// The map display window over the USA map drawn offscreen at 1280x720 through its window node,
// its map draw nodes and the post effect "MapGlow", with and without the render thread: state
// tops in their colours where their anchors lie, and while a popup shows the first frame sets
// the glow on, and a halo lights the sea beside the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/render/CDrawManagerNode.h"
#include "engine/scene/CCamera.h"
#include "engine/render/IGFXEffect.h"
#include "engine/scene/CDXSASEffect.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CScene.h"
#include "game/campaign/classWorld.h"
#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/MapFileXML.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapIconManager.h"
#include "game/shell/MapIconTarget.h"
#include "game/map/CMapDisplayDrawManagerNode.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CStateMeshGraphic.h"
#include "game/map/MapPicking.h"
#include "game/content/CScenario.h"
#include "game/map/MapIconKinds.h"
#include "engine/render/CResourceManager.h"
#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CParticleEffectManager.h"
#include "game/campaign/classGame.h"
#include "game/shell/CMoveCharacterProcess.h"
#include "engine/scene/CXFileMaterial.h"
#include "game/scene/CBXGameObjectManager.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/StateDetailsPopup.h"
#include "game/shell/CBXShell.h"
#include "platform/d3d9/D3DXTexture.h"
#include "tests/game/map/MapDrawFixture.h"

int32_t CBXShell::GetMapIconOnlyMode() { return 0; }
CMainWnd* FindMainWnd() { return nullptr; }
bool CMainWnd::IsShown() const { return false; }
int32_t CMainWnd::SetMapMode(uint32_t) { return 0; }
void CMainWnd::SetMapViewButton(uint32_t) {}
int32_t CMainWnd::GetSelectedState() const { return -1; }
void CMainWnd::ToggleChatBox(int32_t) {}
void QueueStateDetailsPopup(int32_t, classPlayer*) {}
void QueueScreenError(const char*, const char*) {}
CBXMessageData::CBXMessageData() : playerIndex(-1), stateIndex(-1) {}
CBXMessageData::~CBXMessageData() = default;
void CBXMessageData::SetObject(int32_t player) { playerIndex = player; }
void CBXMessageData::SetId(int32_t state) { stateIndex = state; }
// The popup manager's screens: none here.
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }

namespace maptest {
namespace {

bool g_popup = false;
bool PopupShowing() { return g_popup; }

uint32_t Packed(const MapColor& c)
{
    auto b = [](float f) { return static_cast<uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return b(c[0]) << 16 | b(c[1]) << 8 | b(c[2]);
}

class MapDisplayDrawTest : public MapDrawFixture {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(bxtest::contentDir());
        map_ = LoadMap("USA", true);
        ASSERT_TRUE(map_);
        InitializeWorld();
        GetWorld()->SetStateMap(map_);
        StartDevice(1280, 720);
        ASSERT_EQ(CBXEffectManager::CreateInstance(), 1);
        ASSERT_TRUE(WaitFor([] { return CBXEffectManager::GetInstance()->IsReady(); }));
        g_popup = false;
        CMapDisplay::SetPopupQuery(&PopupShowing);

        root_ = new MWin(nullptr);
        root_->SetSize(1280, 720);
        display_ = static_cast<CMapDisplay*>(CreateMapDisplay(root_, nullptr, 40));
        display_->SetSize(1280, 720);
        display_->Show();
        display_->UpdateDrawCoordinates();
        display_->BuildScene();
        display_->LoadMap();
        graphic_ = display_->GetMapGraphic();
        ASSERT_TRUE(graphic_);
        graphic_->SetTerrainTexture(bxtest::fixture("game/map/fixtures/WhiteTerrain.png").string().c_str());
        // The mesh task fills the graphic on the device's thread: ask there.
        ASSERT_TRUE(WaitFor([&] {
            bool made = false;
            OnDevice([&] { made = graphic_->GetStateGraphicCount() == 51 && !graphic_->GetUnlitBatch(); });
            return made;
        }));
        for (int32_t i = 0; i < map_->GetStateCount(); ++i) {
            const MapColor c{0.2f + 0.6f * static_cast<float>(i % 5) / 4.0f, 0.35f, 0.9f - 0.01f * static_cast<float>(i), 1.0f};
            display_->SetStateColor(i, c.data());
        }
        camera_ = display_->GetMapCamera();
        camera_->SetSmoothing(false, 0.25f);
        camera_->Update(0.0f);
    }
    void TearDown() override
    {
        CMapDisplay::SetPopupQuery(nullptr);
        if (graphic_) graphic_->Release();
        if (root_) {
            display_->ReleaseScene();
            display_->UnloadMap();
            Pump();
            root_->DeleteAllChildren();
            delete root_;
            MWin::SetDeletionDelay(0);
            MWin::FlushPendingDeletions();
            MWin::SetDeletionDelay(5);
        }
        Pump();
        DeleteWorld();
        if (map_) map_->Release();
        MapDrawFixture::TearDown();
        std::filesystem::current_path(previous_);
    }

    // One frame of the window tree: built here, drawn and read on the device's thread.
    void Frame(const std::function<void()>& check)
    {
        Pump();
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        ASSERT_NE(top, nullptr);
        top->AddRef();
        root_->BuildDrawTree(top);
        Pump();
        camera_->CopyToRenderCopy();
        OnDevice([&] {
            IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
            device->BeginScene();
            Clear(0xFF000000u);
            GetDrawManager()->UpdateRegisteredScenes();   // as the frame does: the batches start empty
            top->Draw(nullptr);
            device->EndScene();
            check();
            top->Release();
        });
    }
    POINT Screen(float x, float y)
    {
        D3DXVECTOR2 s;
        camera_->ProjectToScreen(&s, D3DXVECTOR3(x, y, -1.5f));
        return POINT{static_cast<LONG>(std::lround(s.x)), static_cast<LONG>(std::lround(s.y))};
    }
    // Effects the map's engine runs (MapGlow while a popup shows), -1 without an engine.
    int32_t Enabled()
    {
        int32_t value = -1;
        CDXSASEngine* engine = display_->GetDXSASEngine();
        if (!engine) return -1;
        OnDevice([&] { value = engine->GetEnabledEffectCount(); });
        engine->Release();
        return value;
    }

    // The glow's "ActiveTechnique" as its effect holds it, -1 without an engine or that value.
    int32_t GlowTechnique()
    {
        int32_t value = -1;
        CDXSASEngine* engine = display_->GetDXSASEngine();
        if (!engine) return -1;
        OnDevice([&] {
            CDXSASEffect* effect = engine->FindEffect("MapGlow");
            if (!effect) return;
            for (uint32_t i = 0; i < effect->GetParamInfoCount(); ++i) {
                CDXSASParamInfo* info = effect->GetParamInfo(i);
                INT read = 0;
                if (info->uiName == "ActiveTechnique" && info->GetParameter() && SUCCEEDED(info->GetParameter()->GetInt(&read)))
                    value = read;
                info->Release();
            }
            effect->Release();
        });
        engine->Release();
        return value;
    }

    // The whole back buffer, 0xRRGGBB by row (device thread only).
    static std::vector<uint32_t> WholeFrame()
    {
        std::vector<uint32_t> pixels;
        IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
        IDirect3DSurface9* target = nullptr;
        if (!device || device->GetRenderTarget(0, &target) != D3D_OK) return pixels;
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) ==
                D3D_OK &&
            device->GetRenderTargetData(target, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
                for (UINT y = 0; y < desc.Height; ++y)
                    std::memcpy(&pixels[y * desc.Width], static_cast<const char*>(locked.pBits) + y * locked.Pitch,
                                desc.Width * 4);
                copy->UnlockRect();
            }
        }
        if (copy) copy->Release();
        target->Release();
        for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFFu;
        return pixels;
    }
    // Pixels further apart than a step of rounding in some channel (all of them when the sizes differ).
    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        if (a.empty() || a.size() != b.size()) return static_cast<int>(std::max(a.size(), b.size()) + 1);
        int count = 0;
        for (size_t i = 0; i < a.size(); ++i) count += Near(a[i], b[i], 1) ? 0 : 1;
        return count;
    }

    std::filesystem::path previous_;
    CStateMap* map_ = nullptr;
    MWin* root_ = nullptr;
    CMapDisplay* display_ = nullptr;
    CMapGraphic* graphic_ = nullptr;
    CBXCamera* camera_ = nullptr;
};

TEST_P(MapDisplayDrawTest, StatesShowTheirColoursAndAPopupLightsAHaloBesideTheMap)
{
    // Anchors whose pixel picks their own state: the state's top is drawn there.
    std::vector<std::pair<POINT, uint32_t>> tops;
    for (int32_t i = 0; i < map_->GetStateCount(); ++i)
        for (const AnchorPoint& a : map_->GetState(i)->GetAnchorPoints()) {
            const POINT p = Screen(a.x, a.y);
            if (p.x < 2 || p.y < 2 || p.x > 1277 || p.y > 717) continue;
            if (display_->PickState(p.x, p.y, nullptr) == i) tops.push_back({p, Packed(map_->GetState(i)->GetMeshColor())});
        }
    ASSERT_GT(tops.size(), 100u);
    // Sea points a little south of the map's southern coast.
    std::vector<POINT> sea;
    for (int x = 200; x < 1080; x += 20) {
        for (int y = 700; y > 100; y -= 2) {
            if (display_->PickState(x, y, nullptr) >= 0) {
                if (y + 12 < 718) sea.push_back(POINT{x, y + 12});
                break;
            }
        }
    }
    ASSERT_GT(sea.size(), 5u);

    int matched = 0, litSea = 0;
    std::vector<POINT> dark;   // the sea points the plain frame leaves black (clear of the walls)
    Frame([&] {
        for (const auto& [p, tint] : tops) matched += Near(PixelAt(p.x, p.y), tint, 3) ? 1 : 0;
        for (const POINT& p : sea)
            if (PixelAt(p.x, p.y) == 0) dark.push_back(p);
    });
    EXPECT_GT(matched, static_cast<int>(tops.size() * 9 / 10)) << matched << " of " << tops.size();
    ASSERT_GT(dark.size(), 5u);
    EXPECT_EQ(Enabled(), 0);

    g_popup = true;
    Frame([] {});
    EXPECT_TRUE(display_->IsPopupGlowStarting());
    EXPECT_EQ(Enabled(), 1);
    EXPECT_EQ(GlowTechnique(), 1) << "the popup's first frame";
    Frame([&] {
        for (const POINT& p : dark) litSea += PixelAt(p.x, p.y) != 0 ? 1 : 0;
        IDirect3DSurface9* target = nullptr;
        GetDrawManager()->GetNativeDevice()->GetRenderTarget(0, &target);
        D3DXSaveSurfaceToFileA((previous_ / (Threaded() ? "map_display_glow_threaded.png" : "map_display_glow.png")).string().c_str(),
                               D3DXIFF_PNG, target, nullptr, nullptr);
        target->Release();
    });
    EXPECT_FALSE(display_->IsPopupGlowStarting());
    EXPECT_EQ(Enabled(), 1);
    EXPECT_EQ(GlowTechnique(), 2) << "the frames after it";
    EXPECT_GT(litSea, static_cast<int>(dark.size() / 2)) << litSea << " of " << dark.size();

    // The frames after the first add the halo they made while nothing under it moved, and make it
    // again once the camera moves: each shows what a frame that made its halo anew shows there.
    std::vector<uint32_t> made, kept, moved, anew;
    Frame([&] { made = WholeFrame(); });
    Frame([&] { kept = WholeFrame(); });
    std::vector<uint32_t> remade;
    if (CDXSASEngine* engine = display_->GetDXSASEngine()) {
        OnDevice([&] { engine->UpdateScreenSize(); });   // as a reset device does: the targets are made again
        engine->Release();
    }
    Frame([&] { remade = WholeFrame(); });
    camera_->AddZoom(-0.15f * camera_->GetDistance(), true);
    camera_->Update(0.0f);
    Frame([&] { moved = WholeFrame(); });
    g_popup = false;
    Frame([] {});
    g_popup = true;
    Frame([] {});
    Frame([&] { anew = WholeFrame(); });
    EXPECT_EQ(GlowTechnique(), 2);
    EXPECT_EQ(Differing(made, kept), 0) << "the halo kept over a still map";
    EXPECT_EQ(Differing(made, remade), 0) << "the halo made again in the targets made again";
    EXPECT_GT(Differing(made, moved), 1000) << "the camera moved";
    EXPECT_EQ(Differing(moved, anew), 0) << "the halo made again where the camera moved";

    g_popup = false;
    Frame([] {});
    EXPECT_EQ(Enabled(), 0);
    EXPECT_EQ(GlowTechnique(), 0);
}

// ---- Icons on the drawn map ----

TEST_P(MapDisplayDrawTest, AFlatIconShowsItsPictureAtItsAnchorUntilHidden)
{
    CMapIconManager* icons = GetMapIconManager();
    ASSERT_NE(icons, nullptr);
    AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png");
    // A state whose anchor is on screen and picks the state itself.
    int32_t state = -1;
    POINT p{0, 0};
    float anchor[3] = {0, 0, 0};
    for (int32_t i = 0; i < map_->GetStateCount() && state < 0; ++i)
        for (const AnchorPoint& a : map_->GetState(i)->GetAnchorPoints()) {
            const POINT q = Screen(a.x, a.y);
            if (q.x < 100 || q.y < 100 || q.x > 1180 || q.y > 620 || display_->PickState(q.x, q.y, nullptr) != i) continue;
            state = i, p = q, anchor[0] = a.x, anchor[1] = a.y, anchor[2] = -1.5f;
            break;
        }
    ASSERT_GE(state, 0);
    uint32_t bare = 0;
    Frame([&] { bare = PixelAt(p.x, p.y); });

    // A headquarters picture (a dark building on a pale disc) tinted green.
    MAP_ICON_DATA icon;
    icon.flags = MAP_ICON_DATA::kShown;   // lying on the map
    icon.iconType = 13;
    icon.stateIndex = state;
    icon.iconId = 0x7700 | state;
    icon.SetUniformScale(0.35f);
    icon.color[0] = 0.0f, icon.color[2] = 0.0f;
    for (int i = 0; i < 3; ++i) icon.position[i] = anchor[i];
    ASSERT_TRUE(icons->AddIcon(icon));
    // The picture loads on a later frame: a bounded number of frames until it shows.
    uint32_t shown = bare;
    uint32_t ring = 0;
    const int edge = 14;   // inside the disc (some 20 pixels across), clear of the building in its middle
    for (int frame = 0; frame < 40 && shown == bare; ++frame)
        Frame([&] {
            shown = PixelAt(p.x, p.y);
            ring = PixelAt(p.x + edge, p.y);
        });
    EXPECT_NE(shown, bare) << maptest::Hex(shown);
    // The pale disc comes out green: the tint multiplies the picture.
    const int r = (ring >> 16) & 0xFF, g = (ring >> 8) & 0xFF, b = ring & 0xFF;
    EXPECT_GT(g, 120) << maptest::Hex(ring);
    EXPECT_LT(r, 40) << maptest::Hex(ring);
    EXPECT_LT(b, 40) << maptest::Hex(ring);

    // Selected, its colour pulses from 0.8 of its value down to 0.25 (the pulser's limits).
    icons->SelectIcon(icon.iconId);
    icons->Update(0.0f);
    uint32_t bright = 0, dim = 0;
    Frame([&] { bright = PixelAt(p.x + edge, p.y); });
    icons->Update(0.62f);   // 0.9 a second: from 0.8 to the bottom
    EXPECT_NEAR(icons->GetPulse(), 0.25f, 0.01f);
    Frame([&] { dim = PixelAt(p.x + edge, p.y); });
    EXPECT_GT(static_cast<int>((bright >> 8) & 0xFF), static_cast<int>((dim >> 8) & 0xFF) + 40)
        << maptest::Hex(bright) << " " << maptest::Hex(dim);
    EXPECT_LT((bright >> 8) & 0xFF, (ring >> 8) & 0xFF);   // 0.8 of the unselected value
    icons->SelectIcon(-1);

    // Hidden with the map objects, and hidden by its own flag.
    display_->SetMapObjectsHidden(true);
    Frame([&] { EXPECT_TRUE(Near(PixelAt(p.x, p.y), bare, 3)) << maptest::Hex(PixelAt(p.x, p.y)); });
    display_->SetMapObjectsHidden(false);
    icon.flags = 0;
    ASSERT_TRUE(icons->AddIcon(icon));
    Frame([&] { EXPECT_TRUE(Near(PixelAt(p.x, p.y), bare, 3)) << maptest::Hex(PixelAt(p.x, p.y)); });

    // Upright, the picture stands on its anchor facing the camera: it covers the screen above
    // the anchor and nothing below it.
    icon.flags = MAP_ICON_DATA::kShown | MAP_ICON_DATA::kUpright;
    ASSERT_TRUE(icons->AddIcon(icon));
    uint32_t above = 0, bareAbove = 0, below = 0, bareBelow = 0;
    display_->SetMapObjectsHidden(true);
    Frame([&] {
        bareAbove = PixelAt(p.x, p.y - 20);
        bareBelow = PixelAt(p.x, p.y + 2 * edge);
    });
    display_->SetMapObjectsHidden(false);
    icons->Update(0.0f);   // the frame's update turns the picture to the camera
    Frame([&] {
        above = PixelAt(p.x, p.y - 20);
        below = PixelAt(p.x, p.y + 2 * edge);
    });
    EXPECT_FALSE(Near(above, bareAbove, 3)) << maptest::Hex(above);
    EXPECT_TRUE(Near(below, bareBelow, 3)) << maptest::Hex(below);
}

INSTANTIATE_TEST_SUITE_P(RenderThread, MapDisplayDrawTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Threaded" : "Direct"; });

// The anchor nearest the screen's middle whose pixel picks its own state: state, pixel, position.
struct Anchor {
    int32_t state = -1;
    POINT pixel{0, 0};
    float at[3] = {0, 0, -1.5f};
};

// Pixels of a box that differ from the same box of another frame, by more than a few steps.
struct Box {
    LONG left, top, right, bottom;
    // The box's pixels as 0xRRGGBB from one read-back (device thread only); outside the target, 0.
    std::vector<uint32_t> Read() const
    {
        std::vector<uint32_t> out(static_cast<size_t>((right - left) * (bottom - top)), 0u);
        IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
        IDirect3DSurface9* target = nullptr;
        if (!device || device->GetRenderTarget(0, &target) != D3D_OK) return out;
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        D3DLOCKED_RECT locked{};
        if (device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr) == D3D_OK &&
            device->GetRenderTargetData(target, copy) == D3D_OK && copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            size_t i = 0;
            for (LONG y = top; y < bottom; ++y)
                for (LONG x = left; x < right; ++x, ++i) {
                    if (x < 0 || y < 0 || x >= static_cast<LONG>(desc.Width) || y >= static_cast<LONG>(desc.Height)) continue;
                    uint32_t pixel = 0;
                    std::memcpy(&pixel, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                    out[i] = pixel & 0x00FFFFFFu;
                }
            copy->UnlockRect();
        }
        if (copy) copy->Release();
        target->Release();
        return out;
    }
};
std::vector<uint32_t> Changed(const std::vector<uint32_t>& bare, const std::vector<uint32_t>& now)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < bare.size() && i < now.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((now[i] >> shift) & 0xFF) - static_cast<int>((bare[i] >> shift) & 0xFF)) > 12) {
                out.push_back(now[i]);
                break;
            }
    return out;
}

class MapIconDrawTest : public MapDisplayDrawTest {
protected:
    Anchor Middle()
    {
        Anchor best;
        long bestDistance = 0;
        for (int32_t i = 0; i < map_->GetStateCount(); ++i)
            for (const AnchorPoint& a : map_->GetState(i)->GetAnchorPoints()) {
                const POINT q = Screen(a.x, a.y);
                if (q.x < 100 || q.y < 100 || q.x > 1180 || q.y > 620 || display_->PickState(q.x, q.y, nullptr) != i) continue;
                const long d = (q.x - 640) * (q.x - 640) + (q.y - 360) * (q.y - 360);
                if (best.state >= 0 && d >= bestDistance) continue;
                best.state = i, best.pixel = q, best.at[0] = a.x, best.at[1] = a.y, bestDistance = d;
            }
        return best;
    }
};

// The 3-D objects of the map as the game sets them up: the models, the animation manager, the
// material names, the object list and a scenario whose Rep party is red and Dem party blue.
class MapObjectDrawTest : public MapIconDrawTest {
protected:
    void SetUpObjects()
    {
        AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.x");
        ASSERT_EQ(InitializeAnimationManager(), S_OK);
        RegisterMaterialName("DEFAULT", 0);
        RegisterMaterialName("PARTY_COLOR", 1);
        InstallGameObjectManager();
        GetWorld()->CreateObjectList();
        scenario_ = new CScenario;
        scenario_->AddRef();
        scenario_->SetPartyColor(0, {0.0f, 0.0f, 1.0f, 1.0f});
        scenario_->SetPartyColor(1, {1.0f, 0.0f, 0.0f, 1.0f});
        GetWorld()->SetScenario(scenario_);
        GetWorld()->SetupMapObjectTypes();
    }
    void TearDownObjects()
    {
        if (CMapIconManager* icons = GetMapIconManager()) icons->ClearIcons();
        Pump();
        if (classWorld* world = GetWorld()) {
            world->DestroyObjectList();
            world->SetScenario(nullptr);
        }
        SetGameObjectManagerFactory(nullptr);
        if (scenario_) scenario_->Release();
        scenario_ = nullptr;
        ClearRegisteredMaterials();
    }
    void TearDown() override
    {
        if (scenario_) TearDownObjects();
        MapIconDrawTest::TearDown();
    }

    struct Ad { const char* side; int32_t kind, object; bool red; };
    static constexpr Ad kRepAd{"Rep", IT_REP_AD_TV, 47, true};
    static constexpr Ad kDemAd{"Dem", IT_DEM_AD_TV, 44, false};

    // The ad's icon at the anchor; the pixels of the box its object changes, once it shows (the
    // model loads on a later frame: a bounded number of frames).
    std::vector<uint32_t> ShowAd(const Ad& ad, const Anchor& a, const Box& box, const std::vector<uint32_t>& bare,
                                 MAP_ICON_DATA* out)
    {
        MAP_ICON_DATA icon;
        icon.flags = MAP_ICON_DATA::kShown;
        icon.iconType = ad.kind;
        icon.stateIndex = a.state;
        icon.iconId = MakeMapIconId(3, a.state, ad.kind);
        icon.objectKind = ad.object;
        icon.objectOption = 1;
        icon.SetScale(0.175f, 0.2f);
        for (int i = 0; i < 3; ++i) icon.position[i] = a.at[i];
        EXPECT_TRUE(GetMapIconManager()->AddIcon(icon));
        *out = icon;
        std::vector<uint32_t> lit;
        for (int frame = 0; frame < 40 && lit.size() < 20; ++frame) {
            GetMapIconManager()->Update(0.0f);
            Frame([&] { lit = Changed(bare, box.Read()); });
        }
        return lit;
    }
    static void ExpectColour(const Ad& ad, const std::vector<uint32_t>& lit)
    {
        long red = 0, blue = 0;
        for (uint32_t p : lit) red += (p >> 16) & 0xFF, blue += p & 0xFF;
        if (ad.red) EXPECT_GT(red, 2 * blue) << lit.size() << " pixels";
        else EXPECT_GT(blue, 2 * red) << lit.size() << " pixels";
    }

    CScenario* scenario_ = nullptr;
};

// A 3-D ad stands at its icon in its party's colour, is hidden with the map objects and goes
// with its icon.
TEST_P(MapObjectDrawTest, AnAdsObjectStandsAtItsIconInItsPartysColour)
{
    CMapIconManager* icons = GetMapIconManager();
    ASSERT_NE(icons, nullptr);
    SetUpObjects();
    const Anchor a = Middle();
    ASSERT_GE(a.state, 0);
    const Box box{a.pixel.x - 40, a.pixel.y - 60, a.pixel.x + 40, a.pixel.y + 20};
    std::vector<uint32_t> bare;
    Frame([&] { bare = box.Read(); });

    // A television ad of each side; the objects' graphics are the ones the world's set-up gave
    // their kinds.
    for (const Ad& ad : {kRepAd, kDemAd}) {
        SCOPED_TRACE(ad.side);
        MAP_ICON_DATA icon;
        const std::vector<uint32_t> lit = ShowAd(ad, a, box, bare, &icon);
        ASSERT_GE(lit.size(), 20u);
        ExpectColour(ad, lit);

        display_->SetMapObjectsHidden(true);
        Frame([&] { EXPECT_LT(Changed(bare, box.Read()).size(), 5u) << "hidden with the map objects"; });
        display_->SetMapObjectsHidden(false);
        icons->RemoveIcon(icon.iconId);
        Pump();
        icons->Update(0.0f);
        Frame([&] { EXPECT_LT(Changed(bare, box.Read()).size(), 5u) << "gone with its icon"; });
    }
}

// The objects' shared batches belong to the device that made them: after the device is shut down
// and a new one started in the same process, the same ad draws again in its colour.
TEST_P(MapObjectDrawTest, AnAdDrawsAgainOnTheNextDevice)
{
    for (int device = 0; device < 2; ++device) {
        SCOPED_TRACE(device);
        if (device) {
            TearDownObjects();
            MapIconDrawTest::TearDown();
            graphic_ = nullptr, root_ = nullptr, display_ = nullptr, map_ = nullptr;
            window_ = nullptr, started_ = false;
            SetUp();
            if (HasFatalFailure()) return;
        }
        SetUpObjects();
        const Anchor a = Middle();
        ASSERT_GE(a.state, 0);
        const Box box{a.pixel.x - 40, a.pixel.y - 60, a.pixel.x + 40, a.pixel.y + 20};
        std::vector<uint32_t> bare;
        Frame([&] { bare = box.Read(); });
        MAP_ICON_DATA icon;
        const std::vector<uint32_t> lit = ShowAd(kRepAd, a, box, bare, &icon);
        ASSERT_GE(lit.size(), 20u);
        ExpectColour(kRepAd, lit);
    }
}

// A travelling candidate rides in the scenario's vehicle: the path's point is the vehicle's
// "Candidate" frame, and the two dust trails leave from its "Emitter1" and "Emitter2" frames, as
// the model is drawn (placed, turned and sized by the map).
TEST_P(MapObjectDrawTest, ATravellingCandidateRidesItsVehicleAndTheDustLeavesItsExhausts)
{
    CMapIconManager* icons = GetMapIconManager();
    ASSERT_NE(icons, nullptr);
    SetUpObjects();
    ASSERT_TRUE(CreateGame());
    struct Ends {
        ~Ends()
        {
            DestroyParticleEffectManager();
            DestroyGame();
        }
    } ends;
    ASSERT_EQ(CreateParticleEffectManager(), 1);
    CParticleEffectManager* particles = GetParticleEffectManager();
    GetGame()->SetGameState(5);
    const Anchor a = Middle();
    ASSERT_GE(a.state, 0);

    MAP_ICON_DATA token;
    token.flags = MAP_ICON_DATA::kShown;
    token.iconType = 1;
    token.stateIndex = a.state;
    token.iconId = MakeMapIconId(1, a.state, token.iconType);
    token.SetScale(0.35f, 0.35f);
    for (int i = 0; i < 2; ++i) token.position[i] = a.at[i];
    ASSERT_TRUE(icons->AddIcon(token));
    Pump();

    MoveCharacterRecord record;
    record.iconId = token.iconId;
    record.target[0] = a.at[0] + 30.0f;
    record.target[1] = a.at[1] - 20.0f;
    record.targetState = a.state;
    record.startTick = 5;
    CMoveCharacterProcess move(record);
    move.OnUpdate(0);
    ASSERT_FALSE(move.IsDead());
    // The vehicle's record as the move sends it (no message route here): it comes back as an icon
    // of the vehicle's object kind.
    MAP_ICON_DATA vehicle = token;
    vehicle.iconId = move.GetTravellingIconId();
    vehicle.iconType = 85;
    vehicle.objectKind = 40;
    vehicle.stateIndex = -1;
    vehicle.SetScale(0.125f, 0.125f);
    ASSERT_TRUE(icons->AddIcon(vehicle));

    // The model loads on a later frame; until then the dust trails under the path, one trail.
    int32_t hidden = 1;
    for (int frame = 0; frame < 60 && hidden; ++frame) {
        move.OnUpdate(1);
        icons->Update(0.0f);
        Frame([] {});
        ASSERT_TRUE(particles->GetEffectPlace(move.GetEffectId(1), nullptr, &hidden));
    }
    ASSERT_EQ(hidden, 0) << "the second trail shows once the vehicle's frames are known";
    move.OnUpdate(100);
    Pump();
    icons->Update(0.0f);
    ASSERT_FALSE(move.HasArrived());

    ASSERT_TRUE(icons->FindIconData(vehicle.iconId, vehicle));
    ASSERT_NE(vehicle.objectHandle, -1);
    CBXGameObject* object = GetWorld()->GetObject(vehicle.objectHandle);
    ASSERT_NE(object, nullptr);
    D3DXMATRIX scaling, rx, ry, rz, translation, placed;
    D3DXMatrixScaling(&scaling, object->scale[0], object->scale[1], object->scale[2]);
    D3DXMatrixRotationX(&rx, object->rotation[0]);
    D3DXMatrixRotationY(&ry, object->rotation[1]);
    D3DXMatrixRotationZ(&rz, object->rotation[2]);
    D3DXMatrixTranslation(&translation, object->position[0], object->position[1], object->position[2]);
    placed = scaling * rx * ry * rz * translation;
    object->Release();
    const auto onTheMap = [&](float x, float y, float z) {
        D3DXVECTOR3 out, in(x, y, z);
        D3DXVec3TransformCoord(&out, &in, &placed);
        return out;
    };
    const auto expectNear = [](const D3DXVECTOR3& got, const D3DXVECTOR3& want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1e-3) << what;
        EXPECT_NEAR(got.y, want.y, 1e-3) << what;
        EXPECT_NEAR(got.z, want.z, 1e-3) << what;
    };
    // The shipped jet's frames.
    float path[3];
    move.GetPosition(path);
    expectNear(D3DXVECTOR3(path[0], path[1], path[2]), onTheMap(0, 5, -4), "Candidate");
    const float emitters[2][3] = {{-5, 2, 5}, {5, 2, 5}};
    for (int i = 0; i < 2; ++i) {
        D3DXVECTOR3 at;
        ASSERT_TRUE(particles->GetEffectPlace(move.GetEffectId(i), &at, &hidden));
        EXPECT_EQ(hidden, 0) << i;
        expectNear(at, onTheMap(emitters[i][0], emitters[i][1], emitters[i][2]), i ? "Emitter2" : "Emitter1");
    }

    icons->RemoveIcon(vehicle.iconId);
    icons->RemoveIcon(token.iconId);
    Pump();
}

INSTANTIATE_TEST_SUITE_P(RenderThread, MapObjectDrawTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Threaded" : "Direct"; });

TEST_P(MapIconDrawTest, AnUprightIconKeepsFacingTheCameraWhileItOrbits)
{
    CMapIconManager* icons = GetMapIconManager();
    ASSERT_NE(icons, nullptr);
    AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png");
    const Anchor a = Middle();
    ASSERT_GE(a.state, 0);
    MAP_ICON_DATA icon;
    icon.flags = MAP_ICON_DATA::kShown | MAP_ICON_DATA::kUpright;
    icon.iconType = 13;
    icon.stateIndex = a.state;
    icon.iconId = 0x7700 | a.state;
    icon.SetUniformScale(0.35f);
    for (int i = 0; i < 3; ++i) icon.position[i] = a.at[i];
    ASSERT_TRUE(icons->AddIcon(icon));

    // At the default heading and a quarter turn round the picture turns against the camera's
    // view and shows above its anchor both times.
    CMapDisplay::SetSnapBackWhenRotating(0);   // the camera holds its heading between frames
    const float pitch = camera_->GetPitch(), yaw = camera_->GetYaw();
    size_t covered[2] = {0, 0};
    D3DXVECTOR3 faced[2];
    for (int turn = 0; turn < 2; ++turn) {
        camera_->SetRotation(pitch, yaw + (turn ? 1.5707964f : 0.0f));
        camera_->Update(0.0f);
        const POINT p = Screen(a.at[0], a.at[1]);
        const Box box{p.x - 40, p.y - 60, p.x + 40, p.y + 5};
        std::vector<uint32_t> bare;
        display_->SetMapObjectsHidden(true);
        Frame([&] { bare = box.Read(); });
        display_->SetMapObjectsHidden(false);
        // The picture loads on a later frame; the count is taken on the frame after it shows.
        for (int frame = 0; frame < 40 && covered[turn] < 40; ++frame) {
            icons->Update(0.0f);   // the frame's update turns the picture to the camera
            Frame([&] { covered[turn] = Changed(bare, box.Read()).size(); });
        }
        icons->Update(0.0f);
        Frame([&] { covered[turn] = Changed(bare, box.Read()).size(); });
        D3DXVECTOR3 view;
        camera_->GetViewDirection(&view);
        const float* face = icons->GetFaceVector();
        faced[turn] = D3DXVECTOR3(face[0], face[1], face[2]);
        SCOPED_TRACE(turn);
        EXPECT_NEAR(face[0], -view.x, 1e-3f);
        EXPECT_NEAR(face[1], -view.y, 1e-3f);
        EXPECT_NEAR(face[2], -view.z, 1e-3f);
        EXPECT_GE(covered[turn], 40u) << "shown above its anchor";
    }
    // The quarter turn is seen in the facing itself: its ground direction turned with the camera.
    const float dot = faced[0].x * faced[1].x + faced[0].y * faced[1].y;
    EXPECT_LT(std::fabs(dot), 0.05f) << dot;
    CMapDisplay::SetSnapBackWhenRotating(1);
    icons->ClearIcons();
}

INSTANTIATE_TEST_SUITE_P(RenderThread, MapIconDrawTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Threaded" : "Direct"; });

} // namespace
} // namespace maptest

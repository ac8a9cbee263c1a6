// The icon manager with and without the render thread: changes made on the main thread reach the
// records through the draw manager's tasks while the main thread keeps reading them, and the
// per-frame update, which places the icons' objects on the main thread, runs beside it.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/scene/CBXGameObject.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapIconManager.h"
#include "game/map/MapIconKinds.h"
#include "game/shell/MapIconTarget.h"
#include "tests/game/map/MapDrawFixture.h"

namespace {

using maptest::MapDrawFixture;

class MapIconThreadTest : public MapDrawFixture {
protected:
    void SetUp() override
    {
        StartDevice(64, 64);
        icons_ = new CMapIconManager;
        icons_->AddRef();
        InstallMapIconManager(icons_);
    }
    void TearDown() override
    {
        if (icons_) {
            Pump();   // the queued changes hold the manager: let them run first
            InstallMapIconManager(nullptr);
            icons_->Release();
        }
        MapDrawFixture::TearDown();
    }
    CMapIconManager* icons_ = nullptr;
};

MAP_ICON_DATA Icon(int32_t n)
{
    MAP_ICON_DATA icon;
    icon.iconType = IT_DEM_ACTIVIST + n % 23;
    icon.stateIndex = n % 50;
    icon.ownerId = 1000 + n;
    icon.position[0] = static_cast<float>(n % 10) * 3.0f;
    icon.position[1] = static_cast<float>(n / 10) * 3.0f;
    icon.iconId = MakeMapIconId(n, icon.stateIndex, icon.iconType);
    return icon;
}

TEST_P(MapIconThreadTest, ChangesReachTheRecordsWhileTheMainThreadReads)
{
    constexpr int kIcons = 120;
    int64_t seen = 0;
    for (int n = 0; n < kIcons; ++n) {
        ASSERT_TRUE(icons_->AddIcon(Icon(n)));
        // The main thread reads while the render thread may be applying earlier changes.
        MAP_ICON_DATA record;
        if (icons_->FindIconData(Icon(n / 2).iconId, record)) ++seen;
        seen += icons_->FindNearestIcon(1000 + n / 2, -1, (n / 2) % 50) != -1;
        const float origin[3] = {0.0f, 0.0f, -50.0f}, down[3] = {0.0f, 0.0f, 1.0f};
        float hit[3];
        icons_->PickIcon(origin, down, hit);
        icons_->Update(0.016f);
    }
    Pump();
    EXPECT_EQ(icons_->GetIconCount(), kIcons);
    for (int n = 0; n < kIcons; ++n) {
        MAP_ICON_DATA record;
        ASSERT_TRUE(icons_->FindIconData(Icon(n).iconId, record)) << n;
        EXPECT_EQ(record, Icon(n));
    }
    // Selection and its marker go through the same tasks.
    icons_->SelectIcon(Icon(7).iconId);
    Pump();
    EXPECT_NE(icons_->FindSelectionMarker(), -1);
    for (int n = 0; n < kIcons; n += 2) icons_->RemoveIcon(Icon(n).iconId);
    Pump();
    EXPECT_EQ(icons_->GetIconCount(), kIcons / 2 + 1);   // the odd ones and the marker
    EXPECT_EQ(icons_->GetSelectedIcon(), Icon(7).iconId);
    icons_->RemoveIcon(Icon(7).iconId);
    Pump();
    EXPECT_EQ(icons_->GetSelectedIcon(), -1);
    icons_->ClearIcons();
    Pump();
    EXPECT_EQ(icons_->GetIconCount(), 0);
    EXPECT_GE(seen, 0);
}

TEST_P(MapIconThreadTest, AHideAndATurnRightAfterTheAddLandAfterIt)
{
    for (int n = 0; n < 20; ++n) {
        ASSERT_TRUE(icons_->AddIcon(Icon(n)));
        // Asked before the drawing thread has taken the add: they queue behind it.
        EXPECT_TRUE(icons_->SetIconShown(Icon(n).iconId, false));
        EXPECT_TRUE(icons_->SetIconRotation(Icon(n).iconId, 0.5f + static_cast<float>(n)));
    }
    Pump();
    for (int n = 0; n < 20; ++n) {
        MAP_ICON_DATA record;
        ASSERT_TRUE(icons_->FindIconData(Icon(n).iconId, record)) << n;
        EXPECT_FALSE(record.HasFlag0()) << n;
        EXPECT_EQ(record.rotation, 0.5f + static_cast<float>(n)) << n;
    }
    icons_->ClearIcons();
    Pump();
}

TEST_P(MapIconThreadTest, TheFrameUpdatePlacesTheObjectsOnTheGameThread)
{
    MAP_ICON_DATA icon = Icon(23);   // at (9, 6)
    icon.SetUniformScale(0.5f);
    ASSERT_TRUE(icons_->AddIcon(icon));
    Pump();
    auto* object = new CBXGameObject(0, nullptr);
    object->AddRef();   // the test's
    object->AddRef();   // handed to the manager
    icons_->AttachObjectNow(icon.iconId, 1, object);
    // The scene's update on this thread reads the placement right after the manager's update:
    // with the render thread running, it must not be writing the object meanwhile.
    for (int frame = 0; frame < 40; ++frame) {
        icons_->Update(0.016f);
        ASSERT_EQ(object->GetParent(), static_cast<ISceneNode*>(icons_)) << frame;
        EXPECT_FLOAT_EQ(object->position[0], 9.0f) << frame;
        EXPECT_FLOAT_EQ(object->position[1], 6.0f) << frame;
        EXPECT_FLOAT_EQ(object->scale[0], 0.5f * CMapDisplay::GetIconScaleFactor()) << frame;
        object->Update(0.016f);
        D3DXMATRIX local;
        object->GetLocalTransform(&local);
        EXPECT_FLOAT_EQ(local._41, 9.0f) << frame;
    }
    icons_->ClearIcons();
    Pump();
    EXPECT_EQ(object->GetParent(), nullptr);
    object->Release();
}

INSTANTIATE_TEST_SUITE_P(RenderThread, MapIconThreadTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Threaded" : "Direct"; });

}  // namespace

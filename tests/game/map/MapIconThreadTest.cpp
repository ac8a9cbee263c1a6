// The icon manager with and without the render thread: changes made on the main thread reach the
// records through the draw manager's tasks while the main thread keeps reading them, and the
// per-frame update runs beside it.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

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

INSTANTIATE_TEST_SUITE_P(RenderThread, MapIconThreadTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Threaded" : "Direct"; });

}  // namespace

// A saved campaign loaded again shows the icons it had: its ads, its activists (the question mark
// of one nobody owns, the own figure of a hired one) and its running mate's and operative's
// tokens, each with an id of its own; written and read through the saved-game bytes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/CWaitProcess.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/map/CMapIconManager.h"
#include "game/map/MapIconKinds.h"
#include "game/scene/IAnim.h"
#include "game/scene/MapEffectServices.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"
#include "game/shell/MapIconTarget.h"
#include "platform/win32/Windows.h"
#include "tests/game/saves/SaveTestWorld.h"
#include "tests/game/shell/TestMainWindow.h"

namespace {

// A single-player game's route: its records are posted to the main window.
struct PostingRoute : IGameMessageRoute {
    bool IsMultiplayer() const override { return false; }
    bool IsHost() const override { return false; }
    CMultiplayerEngine* GetMultiplayerEngine() const override { return nullptr; }
    HWND GetMainWindowHandle() const override { return window; }
    HWND window = nullptr;
};

struct LoadedIcons : ::testing::Test {
    CMapIconManager* icons = nullptr;
    PostingRoute route;
    void SetUp() override
    {
        savetest::BuildCampaign();
        route.window = bxtest::CreateTestMainWindow("BxLoadedIcons", DefWindowProcA);
        SetGameMessageRoute(&route);
    }
    void TearDown() override
    {
        SentIcons();   // frees what is still posted
        SetGameMessageRoute(nullptr);
        DestroyWindow(route.window);
        InstallMapIconManager(nullptr);
        if (icons) icons->Release();
        savetest::ClearCampaign();
    }
    // Loads the bytes into the world and finishes the loaded campaign on a map.
    void LoadOnMap(const std::string& bytes)
    {
        classWorld* world = GetWorld();
        ASSERT_TRUE(world->LoadSaveGameBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        ASSERT_TRUE(GetGame()->IsRestored());
        icons = new CMapIconManager;
        icons->AddRef();
        InstallMapIconManager(icons);
        const std::vector<uint8_t> setup(world->GetWorldSetup(), world->GetWorldSetup() + classWorld::kWorldSetupSize);
        world->StartNewGame(setup);
    }
    // The icons sent to every machine since the last call.
    std::vector<MAP_ICON_DATA> SentIcons()
    {
        std::vector<MAP_ICON_DATA> out;
        MSG msg;
        while (PeekMessageA(&msg, route.window, kGameMessageWindowMessage, kGameMessageWindowMessage, PM_REMOVE)) {
            auto* bytes = reinterpret_cast<uint8_t*>(msg.lParam);
            GameMessage message;
            if (ReadGameMessage(bytes, GameMessageDefaultSize(GAMEMSG_ADDICON), message) &&
                message.identifier == GAMEMSG_ADDICON)
                out.push_back(std::get<AddIconPayload>(message.payload).icon);
            FreeGameMessage(bytes);
        }
        return out;
    }
};

TEST_F(LoadedIcons, AdsActivistsAndTokensComeBackWithTheirOwnIds)
{
    // What the campaign holds: ads 0, 2 and 4, an unowned kook (100), a fixer hired by side 0
    // (101), side 0's running mate and side 1's operative.
    const std::string bytes = savetest::SaveToBytes();
    savetest::ClearCampaign();
    savetest::BuildCampaign();
    LoadOnMap(bytes);
    classWorld* world = GetWorld();

    std::set<int32_t> ids;
    for (int32_t adId : {0, 2, 4}) {
        const classAd* ad = world->FindAd(adId);
        ASSERT_NE(ad, nullptr) << adId;
        const int32_t id = FindOwnedMapIcon(adId, &IsAdIconType);
        ASSERT_NE(id, -1) << "ad " << adId;
        MAP_ICON_DATA icon;
        ASSERT_TRUE(icons->FindIconData(id, icon));
        EXPECT_EQ(icon.stateIndex, ad->GetState()) << adId;
        ids.insert(id);
    }
    struct Activist { int32_t id; bool owned; };
    const bool side0Rep = world->GetPlayer(0)->GetParty() == 1;
    for (const Activist& a : {Activist{100, false}, {101, true}}) {
        const int32_t id = icons->FindIconIdByOwner(a.id);
        ASSERT_NE(id, -1) << "activist " << a.id;
        MAP_ICON_DATA icon;
        ASSERT_TRUE(icons->FindIconData(id, icon));
        if (!a.owned) {
            EXPECT_TRUE(IsQuestionMarkIconType(icon.iconType)) << icon.iconType;
        } else {
            // Its own figure in its owner's party.
            EXPECT_TRUE(IsActivistIconType(icon.iconType)) << icon.iconType;
            EXPECT_EQ(IsRepIconType(icon.iconType), side0Rep) << icon.iconType;
        }
        EXPECT_EQ(icon.stateIndex, world->FindActivist(a.id)->GetState());
        ids.insert(id);
    }
    // The tokens leave as add-icon records, as at their hiring.
    int32_t mates = 0, operatives = 0;
    for (const MAP_ICON_DATA& icon : SentIcons()) {
        if (!IsAgentIconType(icon.iconType)) continue;
        (IsRunningMateIconType(icon.iconType) ? mates : operatives) += 1;
        ids.insert(icon.iconId);
    }
    EXPECT_EQ(mates, 1);
    EXPECT_EQ(operatives, 1);
    EXPECT_EQ(ids.size(), 7u) << "every icon has an id of its own";
}

// Stands for the shell's animation processes: each flash is a wait of 100 ms.
struct CountingFlashes : IMapEffectProcessFactory {
    SmartPtr<CProcess> CreateAnimationProcess(IAnim* animation) override
    {
        ++made;
        if (animation) animation->Destroy();
        return SmartPtr<CProcess>(new CWaitProcess(100));
    }
    SmartPtr<CProcess> CreateProjectileProcess(IAnim* animation, const D3DXVECTOR3&, const D3DXVECTOR3&, float, float,
                                               uint32_t) override
    {
        if (animation) animation->Destroy();
        return SmartPtr<CProcess>();
    }
    int made = 0;
};

// The marker of a street activist nobody owns comes back as a new one appears: hidden while the
// flash of its colour plays, then shown. The hired activist's own figure has none.
TEST_F(LoadedIcons, AStreetActivistsMarkerComesBackWithItsFlash)
{
    CountingFlashes flashes;
    SetMapEffectProcessFactory(&flashes);
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    const std::string bytes = savetest::SaveToBytes();
    savetest::ClearCampaign();
    savetest::BuildCampaign();
    LoadOnMap(bytes);
    const auto shown = [&](int32_t activist) {
        MAP_ICON_DATA record;
        return icons->FindIconData(icons->FindIconIdByOwner(activist), record) && record.HasFlag0();
    };
    ASSERT_EQ(processes.GetProcessCount(), 1u) << "one flash, for the one marker";
    const bool fixerShown = shown(101);   // hidden while it waits for its drop
    processes.UpdateProcesses(16);
    processes.UpdateProcesses(16);
    EXPECT_FALSE(shown(100));
    EXPECT_EQ(shown(101), fixerShown);
    EXPECT_EQ(flashes.made, 1);
    int frames = 0;
    while (!shown(100) && frames < 20) {
        processes.UpdateProcesses(16);
        ++frames;
    }
    EXPECT_TRUE(shown(100));
    EXPECT_GE(frames, 3);   // not before the flash has played
    SetHandOverProcessManager(nullptr);
    SetMapEffectProcessFactory(nullptr);
}

TEST_F(LoadedIcons, WithoutAMapNothingIsPlacedOrSent)
{
    const std::string bytes = savetest::SaveToBytes();
    classWorld* world = GetWorld();
    ASSERT_TRUE(world->LoadSaveGameBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    world->RestoreLoadedIcons(true);
    EXPECT_TRUE(SentIcons().empty());
}

}  // namespace

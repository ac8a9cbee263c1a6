// One drawn frame of the game room, offscreen at 1024x768 from its shipped pack, fonts and tables
// (llvmpipe where no GPU is present): both players' candidates and settings, with and without
// chat lines, as the host and as the guest sees it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/GameSetupData.h"
#include "game/online/CGameSetupWnd.h"
#include "game/shell/GameStrings.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// Gives the windows a still mouse at the origin with no wheel or keys, so input cannot change the
// picture between frames. Posted messages are dropped.
struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// The device, the room's resources and the room with two players, made once for the run.
struct DrawnRoom {
    DrawnRoom()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        MWin::SetWindowHost(&host);
        window = bx::d3d9::CreateSdlWindow("game-room", kWidth, kHeight, false);
        manager = new CDrawManager;
        SetDrawManager(manager);
        int32_t windowed = 1, multisample = 0;
        // A missing window or device ends the setup here with ready still false, which the
        // benchmark reports as a skip.
        if (!window || manager->InitializeDevice(window, kWidth, kHeight, &windowed, &multisample) != S_OK) return;
        IRenderer* renderer = manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        // The effect must be handed to the manager before anything is drawn in screen space. The
        // local references to the effect and the renderer are released straight afterwards.
        const std::string fx = (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        if (renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0) != S_OK) return;
        manager->InitializeScreenSpaceEffect(effect);
        effect->Release();
        renderer->Release();
        manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf");
        CreateResourceManager();
        IKVPackManager* packs = nullptr;
        CreatePackManager(&packs, true);
        SetGlobalPackManager(packs);
        ClearLayoutCache();
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"GameSetupWnd.str", "Errors.str", "StatDescriptionText.str"})
            strings.LoadFile((english / table).string().c_str());
        // The global points at a member, so the strings last exactly as long as this object.
        standins::g_strings = &strings;

        root = new MWin(nullptr);
        root->SetSize(kWidth, kHeight);
        root->CreateDrawRoot();
        // Reads the side's block, changes four fields and writes it back, so the other fields keep
        // what the zeroed record gave them.
        auto block = [&](int32_t side, const char* player, const char* candidate, const char* party) {
            CandidateSetupBlock b = ReadCandidateSetupBlock(record, side);
            b.playerName = player;
            b.candidateName = candidate;
            b.partyName = party;
            b.homeState = 3;
            WriteCandidateSetupBlock(record, side, b);
        };
        block(0, "Host Player", "Host Candidate", "Democrat");
        block(1, "Guest Player", "Guest Candidate", "Republican");
        const char scenario[] = "Campaign 2012";
        // sizeof counts the closing zero, so "Campaign 2012" copies 14 bytes and the name ends
        // properly in the record.
        std::memcpy(record + WorldSetupLayout::kScenarioName, scenario, sizeof scenario);
        // Each value is a plain int copied byte by byte to its offset, which needs no alignment of
        // the record.
        for (const auto& [offset, value] : {std::pair{WorldSetupLayout::kCampaignLength, 2}, {WorldSetupLayout::kGameSpeed, 3},
                                            {WorldSetupLayout::kStartingFunds, 1}, {WorldSetupLayout::kDifficulty, 4}})
            std::memcpy(record + offset, &value, sizeof value);
        GameRoomServices services;
        // The room gets a pointer to this object's record, not a copy, so it works on the blocks
        // written above.
        services.worldSetup = [this]() -> uint8_t* { return record; };
        services.networkMode = [] { return 3; };
        services.multiplayer = [] { return true; };
        services.gameWindowsCreated = [] { return true; };
        services.candidateSetupExists = [] { return true; };
        // Accepts any id and uses it as both the name and the party, so the room needs no
        // candidate data and every lookup succeeds.
        services.findCandidate = [](const std::string& id, GameRoomCandidate& found) {
            found.fullName = id;
            found.portrait = "Gfx\\Candidate_Images\\UnknownPort.png";
            found.party = id;
            return true;
        };
        room = new CGameSetupWnd(root, services);
        const std::string pack = (bxtest::contentDir() / "Screens" / "GameSetupWnd.kvpack").string();
        room->SetLayoutName(pack.c_str());
        room->LoadLayout();
        room->CreateControls();
        // A layout that gave no records means the pack was not usable. Returning here keeps ready
        // false.
        if (!room->HasRecords()) return;
        room->Initialize();
        // The qualified name calls the classEditFieldWin version directly, past any override in
        // the room's own class. Show then follows on a window that has been hidden.
        room->classEditFieldWin::Hide(0);
        room->Show();
        ready = true;
    }
    // The frame as the game draws it: the tree built, the target cleared, the frame rendered.
    bool Frame()
    {
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        // This reference keeps the node alive while the tree is built. It is given up only after
        // SetRootNode has received the node.
        top->AddRef();
        root->BuildDrawTree(top);
        manager->SetRootNode(top);
        top->Release();
        manager->ClearTarget(0);
        return manager->RenderFrame() == S_OK;
    }

    Host host;
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    StringTableManager strings;
    MWin* root = nullptr;
    CGameSetupWnd* room = nullptr;
    uint8_t record[WorldSetupLayout::kSize] = {};
    bool ready = false;
};

DrawnRoom& TheRoom()
{
    static DrawnRoom* room = new DrawnRoom;   // kept to the end: the device outlives the run
    return *room;
}

// Arguments: whether the room is the host's, how many chat lines it holds.
void BM_DrawnFrame(benchmark::State& state)
{
    DrawnRoom& r = TheRoom();
    if (!r.ready) {
        state.SkipWithError("the offscreen device or the room's pack is not available");
        return;
    }
    const bool host = state.range(0) != 0;
    // The room is shared by all argument sets, and the library may call this function several
    // times for one set, so the whole state is set again here.
    r.room->Open(host);
    r.room->SetHostReady(1);
    r.room->SetGuestReady(1);
    const int lines = static_cast<int>(state.range(1));
    // Without clearing the text, lines from an earlier run would add to this one and the chat
    // count would be wrong.
    r.room->SetChatText("");
    // Even lines are speech from the guest and odd lines are an action by the host, so 20 lines
    // hold ten of each.
    for (int i = 0; i < lines; ++i)
        r.room->AppendChat(i % 2 ? "*Host Player waves" : "[Guest Player]: ready when you are");
    r.room->UpdateButtons();
    // These frames are not timed, which keeps first-use costs out of the result.
    for (int i = 0; i < 4; ++i) r.Frame();   // pictures loaded, lines placed
    for (auto _ : state)
        if (!r.Frame()) state.SkipWithError("a frame failed");
    // Catches a run that would pass as a chat measurement while the room held no text.
    if (lines > 0 && r.room->GetChatText().empty()) state.SkipWithError("the chat lines were not kept");
}
// The three sets are the host without chat, the host with 20 lines and the guest with 20 lines.
// The first two differ only in chat, the last two only in the role.
BENCHMARK(BM_DrawnFrame)
    ->Args({1, 0})
    ->Args({1, 20})
    ->Args({0, 20})
    ->ArgNames({"host", "chat"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}   // namespace

BENCHMARK_MAIN();

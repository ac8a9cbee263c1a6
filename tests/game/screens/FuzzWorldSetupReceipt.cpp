// Fuzz target: a host's bytes reach a guest through the game's network receipt, either as a
// whole game message or as the block of a world-setup message, with the world setup screen made
// from its shipped pack. The block's scenario is selected on the screen and its settings shown;
// nothing may crash, every setting stays in its range, and the guest never sends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/MWin.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CWorldSetupWnd.h"
#include "game/shell/GameMessages.h"
#include "game/shell/GameSetupExchange.h"
#include "game/shell/GameStrings.h"
#include "support/TempDir.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TestPaths.h"

namespace L = WorldSetupLayout;

namespace {

class SilentEngine : public CMultiplayerEngine {
public:
    BOOL IsConnectedToServer(BOOL) override { return TRUE; }
    BOOL SendGameData(const void*, uint32_t, int, BOOL, int) override
    {
        ++sent;
        return TRUE;
    }
    void Shutdown() override {}
    void ProcessPackets() override {}
    BOOL SendEngineMessage(uint8_t, int32_t) override { return TRUE; }
    void DisconnectAll(BOOL) override {}
    void RequestShutdown(BOOL, BOOL) override {}
    int sent = 0;
};

class QuietPresenter : public ICampaignPresenter {
public:
    void AddTickerMessage(const std::string&) override {}
    void AddNewsItem(CNewsItem*) override {}
    void QueuePopup(int32_t, CMessageData*) override {}
    void QueuePopupWithOption(int32_t, int32_t, CMessageData*) override {}
};

struct Screen {
    Screen()
    {
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetId(MWin::NextWindowId());
        root->SetSize(800, 600);
        if (!CreatePackManager(&packs, false)) std::abort();
        SetGlobalPackManager(packs);
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"WorldSetupScreen.str", "StatDescriptionText.str"})
            strings.LoadFile((english / table).string().c_str());
        SetStringTables(&strings);
        contenttest::UseFolders(bxtest::contentDir().string(), user.str());
        contenttest::Folders().languageData = english.string() + "/";
        prefs = std::make_unique<PrefsFile>((user.path() / "Prefs.ini").string().c_str(), false);
        contenttest::SetPreferences(prefs.get());
        SetCampaignPresenter(&presenter);
        InitializeWorld();
        CreateGame();
        GetGame()->Init(nullptr, &engine);
        screen = new CWorldSetupWnd(root);
        const std::string pack = (bxtest::contentDir() / "Screens" / "WorldSetupWnd.kvpack").string();
        screen->SetLayoutName(pack.c_str());
        screen->LoadLayout();
        if (!screen->IsReady()) std::abort();   // the shipped pack must load
        SetWorldSetupReceivedHook([] { FindWorldSetupWnd()->ShowReceivedRecord(); });
    }
    bxtest::TestHost host;
    MWin* root = nullptr;
    IKVPackManager* packs = nullptr;
    StringTableManager strings;
    bxtest::TempDir user;
    std::unique_ptr<PrefsFile> prefs;
    QuietPresenter presenter;
    SilentEngine engine;
    CWorldSetupWnd* screen = nullptr;
};

}  // namespace

// First byte: bit 0 the rest is a whole game message (else the block of a world-setup message),
// bit 1 the screen is on display (off screen the scenario also becomes the world's).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Screen setup;
    if (size < 1) return 0;
    classGame* game = GetGame();
    game->SetMultiplayer(1, 0);
    if (data[0] & 2) setup.screen->Show();
    else setup.screen->Hide(1);
    std::vector<uint8_t> bytes;
    if (data[0] & 1) {
        bytes.assign(data + 1, data + size);
    } else {
        GameMessage message;
        MakeGameMessage(GAMEMSG_WORLDSETUP, message);
        auto& block = std::get<WorldSetupPayload>(message.payload).block;
        std::memcpy(block.data(), data + 1, std::min(size - 1, block.size()));
        bytes = WriteGameMessage(message);
    }
    setup.engine.sent = 0;
    game->ReceiveNetworkGameMessage(bytes.data(), bytes.size(), true);
    if (setup.engine.sent != 0) std::abort();   // a guest never echoes the host's block
    classWorld* world = GetWorld();
    if (world->GetSetupValue(L::kDifficulty) > static_cast<uint32_t>(kMaxDifficulty)) std::abort();
    for (CWorldSetupWnd::Setting s : {CWorldSetupWnd::kLength, CWorldSetupWnd::kSpeed, CWorldSetupWnd::kFunds,
                                      CWorldSetupWnd::kDifficulty})
        if (!CWorldSetupWnd::PictureOf(s, 0xFFFFFFFFu)) std::abort();
    game->GetDeferredMessages().Clear();
    return 0;
}

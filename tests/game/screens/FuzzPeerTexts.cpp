// Fuzz target: a peer's bytes as a chat line in the other side's balloon, and as the winning
// candidate's names in the endorsement announcement. Nothing may crash, every text stays within
// its buffer, and a name is never read as a format.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <tuple>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/MWin.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/InterestGroup.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CAnnounceActivistWnd.h"
#include "game/screens/CChatBalloonWnd.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/screens/ScreenLayouts.h"

namespace {

struct Screens {
    Screens()
    {
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetSize(800, 600);
        balloon = new CChatBalloonWnd(root, "DemChatBalloon");
        // A backdrop and the text control that shows the line, as the shipped balloon has.
        auto records = std::make_shared<UiObjectRecordList>();
        for (const auto& [name, type, tag] : {std::tuple<const char*, uint8_t, const char*>{"Back", 0, "Plain"},
                                              {"Text", 13, "StaticString"}}) {
            UiObjectRecord record;
            record.type = type;
            record.tag = tag;
            record.objId = name;
            record.width = 240;
            record.height = 40;
            records->push_back(record);
        }
        balloon->SetLayoutRecords(records);
        balloon->SetUsesLayout(1);
        balloon->IsReady();
        SetChatBalloon(0, balloon);
        announce = new CAnnounceActivistWnd(root);
        screentest::GiveLayout(*announce, {"ActivistPopupTitle", "ActivistDiscription", "DoneBtn"});
        announce->IsReady();
        strings.AddString("AnnounceActivistWnd", "EndorsementAnnouncement", "%s %s won %s");
        standins::g_strings = &strings;
        InitializeWorld();
        auto* scenario = new CScenario();
        scenario->AddRef();
        auto* unions = new CSpecialInterest();
        unions->AddRef();
        unions->SetTag("Unions");
        unions->SetTitle("Unions");
        scenario->Endorsements()["Unions"] = unions;
        GetWorld()->SetScenario(scenario);
        scenario->Release();
        def.SetKey("Peer");
        GetWorld()->CreatePlayer(0, &def, nullptr, nullptr, nullptr, 0);
    }
    bxtest::TestHost host;
    MWin* root;
    CChatBalloonWnd* balloon;
    CAnnounceActivistWnd* announce;
    StringTableManager strings;
    classCandidateFromFile def;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Screens screens;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ShowReceivedChat(0, bytes.c_str());
    if (screens.balloon->GetBalloonText().size() > CChatBalloonWnd::kMaxText) __builtin_trap();
    // The shown copy is the kept line, as plain text.
    MWin* shown = screens.balloon->FindByName("Text");
    if (!shown || screens.balloon->GetBalloonText() != shown->GetText()) __builtin_trap();

    const size_t half = bytes.size() / 2;
    classCandidate* candidate = GetWorld()->GetPlayer(0)->GetCandidate();
    candidate->SetFirstName(bytes.substr(0, half).c_str());
    candidate->SetLastName(bytes.substr(half).c_str());
    screens.announce->ShowEndorsement(0, "Unions");
    if (screens.announce->GetBody().size() > CAnnounceActivistWnd::kMaxBody) __builtin_trap();
    return 0;
}

// The program's window services the popup table reaches.
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }

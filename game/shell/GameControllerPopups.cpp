// The game controller's popup openers: the front end's set-up screens, the lobby and game room,
// the print shop and the loading screen, each queued with the popup manager.
#include <cstring>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/DebugLog.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/online/CGameSetupWnd.h"
#include "game/shell/ShellWindowLink.h"

namespace {

// Popup kinds as PresentPopup takes them. The quit handling repeats the lobby's 4 and the message
// dispatcher the loading window's 39 as constants of their own, so a changed number must change
// there too.
constexpr int32_t kPopupWorldSetup = 1;
constexpr int32_t kPopupCandidateSetup = 2;
constexpr int32_t kPopupLadder = 3;
constexpr int32_t kPopupLobby = 4;
constexpr int32_t kPopupGameRoom = 6;
constexpr int32_t kPopupCandidateSetupWithData = 11;
constexpr int32_t kPopupPrintShop = 15;
constexpr int32_t kPopupLoading = 39;
constexpr const char* kLadderScenario = "Campaign 2012";

// Makes the named scenario current (else the first of the list); false when there is none.
bool MakeScenarioCurrent(classWorld& world, const char* preferred)
{
    ScenarioList list;
    LoadScenarioList(&list);
    CScenario* chosen = nullptr;
    for (CScenario* s : list) {
        // The name must match exactly; the first match ends the search, so a later duplicate is
        // not reached.
        if (s->scenarioName == preferred) {
            chosen = s;
            break;
        }
    }
    if (!chosen && !list.empty()) chosen = list.front();
    if (chosen) world.SetScenario(chosen);   // the world keeps its own reference
    // Released only after SetScenario has run, since chosen comes from this list; from here on it
    // is tested for null but no longer read through.
    ReleaseScenarioList(&list);
    if (!chosen) DebugMessage("No scenario could be loaded for the candidate set-up.");
    return chosen != nullptr;
}

}  // namespace

void classGame::PumpNetwork()
{
    if (m_engine) m_engine->ProcessPackets();
}

bool classGame::KickPlayer(int32_t side)
{
    // Only the host of a network game may kick, and only side 0 or 1; a refusal sends nothing.
    if (!m_engine || !m_multiplayer || !m_host || side < 0 || side >= 2) return false;
    return m_engine->SendEngineMessage(kPacketPlayerKicked, side) != FALSE;
}

bool classGame::OpenWorldSetup()
{
    PresentPopup(kPopupWorldSetup, nullptr);
    return true;
}

bool classGame::OpenCandidateSetup()
{
    const ShellWindowLink& links = GetShellWindowLink();
    if (links.ladderSetupExists && links.ladderSetupExists()) {
        // A ladder run always plays the ladder's own scenario.
        if (classWorld* world = GetWorld()) {
            CScenario* current = world->GetScenario();
            // A ladder scenario that is already current stays, which spares loading the list
            // again.
            if (!current || current->scenarioName != kLadderScenario) MakeScenarioCurrent(*world, kLadderScenario);
        }
        if (links.refreshLadder) links.refreshLadder();
    }
    PresentPopup(kPopupCandidateSetup, nullptr);
    return true;
}

bool classGame::OpenPopup3()
{
    PresentPopup(kPopupLadder, nullptr);
    return true;
}

bool classGame::ReturnToLobby()
{
    // OnPlayerQuit ignores this result: without a lobby nothing is queued here, and its room is
    // hidden all the same.
    if (!HasLobby()) return false;
    PresentPopup(kPopupLobby, nullptr);
    return true;
}

bool classGame::OpenGameSetup()
{
    if (!FindGameSetupWnd()) return false;
    PresentPopupWithOption(kPopupGameRoom, m_networkMode, nullptr);
    return true;
}

bool classGame::OpenCandidateSetupWithData()
{
    PresentPopup(kPopupCandidateSetupWithData, new CCandidateSetupMessageData(1, nullptr));
    return true;
}

bool classGame::OpenCandidateSetupForScenario(bool ensureScenario)
{
    if (ensureScenario) {
        classWorld* world = GetWorld();
        // Unlike OpenCandidateSetup, this keeps whatever scenario is current and loads one only
        // when there is none.
        if (world && !world->GetScenario()) MakeScenarioCurrent(*world, kLadderScenario);
    }
    // The payload's first value tells the openings apart: 5 with ensureScenario, 0 without, while
    // OpenCandidateSetupWithData passes 1.
    PresentPopup(kPopupCandidateSetupWithData, new CCandidateSetupMessageData(ensureScenario ? 5 : 0, nullptr));
    return true;
}

bool classGame::OpenPopup15()
{
    PresentPopup(kPopupPrintShop, nullptr);
    return true;
}

bool classGame::ShowLoadingScreen(classCandidateFromFile* candidate, classCandidateFromFile* opponent)
{
    // The start-game message builds the same payload itself, with null for a side whose candidate
    // file is not found.
    PresentPopup(kPopupLoading, new CLoadingWndMsg(candidate, opponent));
    return true;
}

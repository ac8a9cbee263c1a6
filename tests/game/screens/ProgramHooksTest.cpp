// The program's hooks, service tables and links as its own start-up leaves them at the title menu:
// every function-pointer and std::function field of the structures through which one part of the
// game reaches another is either installed (the table) or named with the reason it is empty there;
// and the behaviours behind the hooks the program installs last, each through the program itself.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/SoundManager.h"
#include "engine/scene/CGameObjectGraphic.h"
#include "engine/ui/MWin.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/SaveGameHooks.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateGraphic.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapIconManager.h"
#include "game/online/CBXTidewellReactor.h"
#include "game/online/CGameSetupWnd.h"
#include "game/online/CLobbyWnd.h"
#include "game/online/CLoginWnd.h"
#include "game/scene/CandidateWindowKeys.h"
#include "game/screens/CInterviewWnd.h"
#include "game/screens/CMainMenu.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CScreensPresenter.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/screens/OptionsServices.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CElectionTintProcess.h"
#include "game/shell/CEndElectionProcess.h"
#include "game/shell/CTurnIncrementProcess.h"
#include "game/shell/MapIconTarget.h"
#include "game/shell/ShellWindowLink.h"
#include "game/shell/SteamPlatform.h"
#include "platform/steam/SteamApi.h"
#include "platform/steam/SteamStatsStore.h"
#include "platform/win32/WinUser.h"
#include "tests/game/screens/ProgramDriver.h"
#include "tests/support/TestPaths.h"

namespace {

using roads::ProgramDriver;

// One program for the whole suite: the program is one per process.
class ProgramHooks : public testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite, so the tests share one
    // running program instead of paying for a start each. It cannot stop the suite by itself, so
    // the outcome is kept in started_ and judged in SetUp.
    static void SetUpTestSuite()
    {
        // Made here rather than in the static's initialiser, so that no installation copy is
        // prepared before the suite actually runs.
        driver_ = new ProgramDriver;
        // The && matters: when Start answers false there is no main loop to pump, so the wait for
        // the menu is skipped. The limit of 3000 frames is five times WaitForScreen's default of
        // 600, which leaves room for the first load.
        started_ = driver_->Start("-W") && driver_->WaitForScreen(GameScreen::MainMenu, 3000);
    }
    // Runs once, after the last test of the suite; the driver has to outlive every test because
    // they all reach the program's global objects through it or beside it.
    static void TearDownTestSuite()
    {
        delete driver_;
        // Cleared so that no later code can use the deleted driver through the static pointer.
        driver_ = nullptr;
    }
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test touches the
    // program's globals when the start-up failed. Each test then reports the program's own log as
    // the reason.
    void SetUp() override { ASSERT_TRUE(started_) << driver_->Log(); }

    // Shared by all tests of the suite, and so is the state of the program behind it: what one
    // test changes in the world, the options or the windows is still there for the next. A test
    // that alters something therefore puts it back before it ends.
    static ProgramDriver* driver_;
    static bool started_;
};

// Static data members declared in the class need one definition outside it; null and false are the
// state before SetUpTestSuite has run.
ProgramDriver* ProgramHooks::driver_ = nullptr;
bool ProgramHooks::started_ = false;

// ---- The listing: the fields the headers declare -------------------------------------------------

// The headers that declare the structures through which the game's parts reach each other.
const char* const kHookHeaders[] = {
    "game/campaign/SaveGameHooks.h",   "game/shell/CEndElectionProcess.h", "game/shell/CElectionTintProcess.h",
    "game/shell/CBasicGameShell.h",    "game/online/CLobbyWnd.h",          "game/online/CBXTidewellReactor.h",
    "game/online/CGameSetupWnd.h",     "game/online/LoginServices.h",      "game/screens/SetupSceneLink.h",
    "game/screens/CandidateSetupLink.h", "game/screens/OptionsServices.h", "game/screens/CScreensPresenter.h",
    "game/scene/CandidateWindowKeys.h", "game/shell/ShellWindowLink.h",
};

// Every "Structure.field" that is a function pointer or a std::function, in every structure named
// *Hooks, *Link, *Services or *Targets of the headers.
std::set<std::string> DeclaredHookFields()
{
    // A set, so a field that both patterns or two headers yield counts once, and the size checked
    // by the test is the number of distinct names.
    std::set<std::string> fields;
    // The name is captured whole, suffix included, and the part before the suffix may be empty, so
    // a struct called plainly "Hooks" matches too. The brace must follow the name directly: a
    // forward declaration does not match, nor does a struct with a base class.
    const std::regex structure(R"(struct (\w*(?:Hooks|Link|Services|Targets))\s*\{)");
    // Finds the declarator "(*name)(" and captures the name: "void (*refresh)(int)" gives
    // "refresh". A field whose pointer type is hidden behind an alias has no such declarator, so
    // new fields should be written out in this form to be listed.
    const std::regex pointer(R"(\(\s*\*\s*(\w+)\s*\)\s*\()");
    // Captures the name after the closing angle bracket, with or without an "= value" before the
    // semicolon: "std::function<bool(int)> ready = nullptr;" gives "ready". Excluding semicolons
    // inside the brackets keeps one match from running on into the next declaration.
    const std::regex function(R"(std::function<[^;]*>\s+(\w+)\s*(?:=[^;]*)?;)");
    // Matches a line comment up to the end of its line. Comments are removed from a structure's
    // body so that a declaration quoted in prose is not taken for a field, and so that words
    // between two fields cannot disturb the patterns.
    const std::regex comment(R"(//[^\n]*)");
    for (const char* header : kHookHeaders) {
        // The headers are read as text from the source tree at run time, because C++ gives the
        // test no way to list a structure's fields. The source folder must therefore be present
        // where the test runs.
        std::ifstream in(bxtest::sourceDir() / header);
        // The extra parentheses around the first iterator keep the line from being parsed as the
        // declaration of a function.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A header that was moved or cannot be opened reads as empty text and is reported by name
        // here. EXPECT is used because ASSERT returns without a value and so cannot stand in a
        // function that returns the set; the other headers are still scanned.
        EXPECT_FALSE(text.empty()) << header;
        // The iterator keeps references to the text and the pattern rather than copies, which is
        // why both are named objects that live through the loop. A default-constructed iterator
        // marks the end.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), structure); it != std::sregex_iterator(); ++it) {
            // The match ends with the structure's opening brace, so this is the first character of
            // the body, and the count below starts at depth 1 for that brace.
            size_t end = static_cast<size_t>(it->position(0) + it->length(0));
            // Walks to the brace that closes the structure, passing over nested pairs: in "int a;
            // struct { int b; } c; }" the depth goes 1, 2, 1, 0 and the walk stops just after the
            // last brace. The size check ends it at the end of the text if a brace is left open.
            // Comments are still in the text at this point, so braces written in them count as
            // well.
            for (int depth = 1; end < text.size() && depth > 0; ++end) depth += text[end] == '{' ? 1 : text[end] == '}' ? -1 : 0;
            const size_t begin = static_cast<size_t>(it->position(0) + it->length(0));
            // The cut includes the structure's closing brace, which neither field pattern can
            // match, so it does no harm.
            const std::string body = std::regex_replace(text.substr(begin, end - begin), comment, "");
            // The shell base's own table is named after its class.
            const std::string name = (*it)[1] == "Hooks" ? "CBasicGameShell::Hooks" : std::string((*it)[1]);
            // Each body is searched once per pattern, since a structure may mix raw pointers and
            // std::function fields. The "Structure.field" spelling must equal the one the HOOK
            // macro builds, because the test compares the two as strings.
            for (const std::regex* field : {&pointer, &function})
                for (auto f = std::sregex_iterator(body.begin(), body.end(), *field); f != std::sregex_iterator(); ++f)
                    fields.insert(name + "." + std::string((*f)[1]));
        }
    }
    return fields;
}

// ---- The table: what the program installs by the title menu -----------------------------------

struct Installed {
    // Written "Structure.field", the same spelling DeclaredHookFields produces.
    std::string field;
    // Asks the live table when called, not when the row is made, so a row reports the state at the
    // moment of the check.
    std::function<bool()> installed;
};

// Makes one row from the code itself: HOOK(LobbyServices, GetLobbyServices(), joinHost) gives the
// text "LobbyServices.joinHost" and a lambda that tests GetLobbyServices().joinHost. A field that
// does not exist in the source fails to compile. The explicit cast is needed because std::function
// converts to bool only explicitly; it serves raw pointers equally.
#define HOOK(Structure, source, field) Installed{#Structure "." #field, [] { return static_cast<bool>((source).field); }}

// The game room's table belongs to its window, so the window is looked up afresh at each call.
// Without a window the default table is answered, so a row can still be evaluated without going
// through a null pointer.
const GameRoomServices& Room()
{
    // Static, so the reference returned for a missing window stays valid after the function
    // returns.
    static const GameRoomServices none;
    const CGameSetupWnd* room = FindGameSetupWnd();
    return room ? room->GetServices() : none;
}
// The login window's counterpart of Room(), with the same fallback when the window does not exist.
const LoginServices& Login()
{
    static const LoginServices none;
    const CLoginWnd* login = FindLoginWnd();
    return login ? login->GetServices() : none;
}
// Reaches straight through the shell without a null check, so it may be called only while the
// program runs; SetUp guarantees that for the tests. Its rows use the name
// "CBasicGameShell::Hooks", which is why the scan renames the plain "Hooks" structure.
const CBasicGameShell::Hooks& ShellHooks() { return GetBXShell()->m_hooks; }

// One row for each field the start-up is expected to fill. A field added to a scanned structure
// needs a row here or an entry in kExceptions, or the listing test fails on it. The order of rows
// carries no meaning, since they are compared by name; they are grouped by structure for reading.
std::vector<Installed> InstalledTable()
{
    return {
        HOOK(LoadedGameHooks, GetLoadedGameHooks(), candidateSetup),
        HOOK(LoadedGameHooks, GetLoadedGameHooks(), ensureMapIcons),
        HOOK(LoadedGameHooks, GetLoadedGameHooks(), loaded),
        HOOK(ElectionMapHooks, GetElectionMapHooks(), selectState),
        HOOK(ElectionMapHooks, GetElectionMapHooks(), setStateColor),
        HOOK(ElectionMapHooks, GetElectionMapHooks(), clearSelection),
        HOOK(CBasicGameShell::Hooks, ShellHooks(), computeDataHash),
        HOOK(CBasicGameShell::Hooks, ShellHooks(), onActivateApp),
        HOOK(CBasicGameShell::Hooks, ShellHooks(), gameUninitialize),
        HOOK(CBasicGameShell::Hooks, ShellHooks(), shutdownGraphics),
        HOOK(LobbyServices, GetLobbyServices(), resumeReactor),
        HOOK(LobbyServices, GetLobbyServices(), pauseReactor),
        HOOK(LobbyServices, GetLobbyServices(), refreshOnline),
        HOOK(LobbyServices, GetLobbyServices(), prepareOnline),
        HOOK(LobbyServices, GetLobbyServices(), sendOnlineChat),
        HOOK(LobbyServices, GetLobbyServices(), preparePrivateJoin),
        HOOK(LobbyServices, GetLobbyServices(), joinOnline),
        HOOK(LobbyServices, GetLobbyServices(), reachesUnaddressedHosts),
        HOOK(LobbyServices, GetLobbyServices(), versionText),
        HOOK(LobbyServices, GetLobbyServices(), dataVersionText),
        HOOK(LobbyServices, GetLobbyServices(), dataUnmodified),
        HOOK(LobbyServices, GetLobbyServices(), joinHost),
        HOOK(LobbyServices, GetLobbyServices(), preferences),
        HOOK(TidewellShellServices, CBXTidewellReactor::Services(), showLoginWindow),
        HOOK(TidewellShellServices, CBXTidewellReactor::Services(), deliverGameRows),
        HOOK(TidewellShellServices, CBXTidewellReactor::Services(), postWorldSetup),
        HOOK(TidewellShellServices, CBXTidewellReactor::Services(), joinHost),
        HOOK(TidewellShellServices, CBXTidewellReactor::Services(), messageBox),
        HOOK(TidewellShellServices, CBXTidewellReactor::Services(), runOnMainThread),
        HOOK(TidewellShellServices, CBXTidewellReactor::Services(), onlineFlag),
        HOOK(TidewellShellServices, CBXTidewellReactor::Services(), dataVersion),
        HOOK(TidewellShellServices, CBXTidewellReactor::Services(), textBox),
        HOOK(TidewellShellServices, CBXTidewellReactor::Services(), connectPeer),
        HOOK(TidewellShellServices, CBXTidewellReactor::Services(), leaveGameRoom),
        HOOK(GameRoomServices, Room(), worldSetup),
        HOOK(GameRoomServices, Room(), online),
        HOOK(GameRoomServices, Room(), networkMode),
        HOOK(GameRoomServices, Room(), multiplayer),
        HOOK(GameRoomServices, Room(), makeMultiplayerHost),
        HOOK(GameRoomServices, Room(), recreateOnlineGame),
        HOOK(GameRoomServices, Room(), requestReadyStatus),
        HOOK(GameRoomServices, Room(), sendOpponentInfo),
        HOOK(GameRoomServices, Room(), sendCandidateInfo),
        HOOK(GameRoomServices, Room(), findCandidate),
        HOOK(GameRoomServices, Room(), resolvePortrait),
        HOOK(GameRoomServices, Room(), stateCount),
        HOOK(GameRoomServices, Room(), randomBelow),
        HOOK(GameRoomServices, Room(), gameWindowsCreated),
        HOOK(GameRoomServices, Room(), candidateSetupExists),
        HOOK(GameRoomServices, Room(), checkValidCandidates),
        HOOK(GameRoomServices, Room(), broadcastLocalCandidate),
        HOOK(GameRoomServices, Room(), loadSetupOptions),
        HOOK(GameRoomServices, Room(), moveSceneCamera),
        HOOK(GameRoomServices, Room(), engineExists),
        HOOK(GameRoomServices, Room(), sendLobbyChat),
        HOOK(GameRoomServices, Room(), playSound),
        HOOK(GameRoomServices, Room(), guitarPluck),
        HOOK(GameRoomServices, Room(), queuePopup),
        HOOK(GameRoomServices, Room(), messageBox),
        HOOK(GameRoomServices, Room(), kickOpponent),
        HOOK(GameRoomServices, Room(), openCandidateSetupForScenario),
        HOOK(GameRoomServices, Room(), openCandidateSetupWithData),
        HOOK(GameRoomServices, Room(), openWorldSetup),
        HOOK(GameRoomServices, Room(), returnToLobby),
        HOOK(GameRoomServices, Room(), ownPlayerQuits),
        HOOK(GameRoomServices, Room(), markSoloRestart),
        HOOK(GameRoomServices, Room(), soloRestartMarked),
        HOOK(GameRoomServices, Room(), clearSoloRestart),
        HOOK(GameRoomServices, Room(), campaignRunning),
        HOOK(GameRoomServices, Room(), endNetworkGame),
        HOOK(GameRoomServices, Room(), startGame),
        HOOK(GameRoomServices, Room(), setWorldSetupData),
        HOOK(GameRoomServices, Room(), buildGameSpecificData),
        HOOK(GameRoomServices, Room(), databaseClient),
        HOOK(GameRoomServices, Room(), writeLanRow),
        HOOK(GameRoomServices, Room(), hasGamePassword),
        HOOK(GameRoomServices, Room(), guardHostedGame),
        HOOK(GameRoomServices, Room(), localAddress),
        HOOK(GameRoomServices, Room(), versionText),
        HOOK(GameRoomServices, Room(), dataVersionText),
        HOOK(GameRoomBridgeHooks, GetGameRoomBridgeHooks(), buildGameDocument),
        HOOK(GameRoomBridgeHooks, GetGameRoomBridgeHooks(), relistGame),
        HOOK(LoginServices, Login(), launchCredentials),
        HOOK(LoginServices, Login(), storeLaunchCredentials),
        HOOK(LoginServices, Login(), rememberedLogin),
        HOOK(LoginServices, Login(), updateRequired),
        HOOK(LoginServices, Login(), hasBridge),
        HOOK(LoginServices, Login(), bridgeLogin),
        HOOK(LoginServices, Login(), bridgePlayerName),
        HOOK(LoginServices, Login(), playerName),
        HOOK(LoginServices, Login(), setPlayerName),
        HOOK(LoginServices, Login(), messageBox),
        HOOK(LoginServices, Login(), iconOnlyMode),
        HOOK(LoginServices, Login(), localNetworkOffered),
        HOOK(LoginServices, Login(), queuePopup),
        HOOK(LoginServices, Login(), hideGameWindows),
        HOOK(LoginServices, Login(), online),
        HOOK(LoginServices, Login(), setOnline),
        HOOK(LoginServices, Login(), setSetupPlayerName),
        HOOK(LoginServices, Login(), returnToLobby),
        HOOK(LoginServices, Login(), canJoinOnline),
        HOOK(LoginServices, Login(), joinOnline),
        HOOK(LoginServices, Login(), joinLocal),
        HOOK(LoginServices, Login(), setupGameName),
        HOOK(LoginServices, Login(), gamePassword),
        HOOK(LoginServices, Login(), setGamePassword),
        HOOK(LoginServices, Login(), bridgeHosting),
        HOOK(LoginServices, Login(), cancelHostedGame),
        HOOK(LoginServices, Login(), applyHostOverride),
        HOOK(LoginServices, Login(), networkMode),
        HOOK(LoginServices, Login(), hostOnlineGame),
        HOOK(LoginServices, Login(), clearGameRoom),
        HOOK(LoginServices, Login(), openGameRoom),
        HOOK(LoginServices, Login(), createAccountUrl),
        HOOK(LoginServices, Login(), openUrl),
        HOOK(SetupSceneLink, GetSetupSceneLink(), getScene),
        HOOK(SetupSceneLink, GetSetupSceneLink(), setCandidate),
        HOOK(SetupSceneLink, GetSetupSceneLink(), setVersus),
        HOOK(SetupSceneLink, GetSetupSceneLink(), setCamera),
        HOOK(SetupSceneLink, GetSetupSceneLink(), refreshTitle),
        HOOK(SetupSceneLink, GetSetupSceneLink(), viewSwitches),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), editorReady),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), loadAppearance),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), saveAppearance),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), forgetAppearance),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), setupViewSwitches),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), newPageSetParty),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), newPageNameRefusal),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), newPageWriteCandidate),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), showEditor),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), ladderAttach),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), ladderShow),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), ladderTake),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), ladderReset),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), printShopSetCandidate),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), localPlayerReady),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), runningMateTimer),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), bridgeInOnlineGame),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), snapshot),
        HOOK(CandidateSetupLink, GetCandidateSetupLink(), deleteUserFile),
        HOOK(OptionsServices, GetOptionsServices(), displayModes),
        HOOK(OptionsServices, GetOptionsServices(), maxMultisample),
        HOOK(OptionsServices, GetOptionsServices(), drawsOwnCursor),
        HOOK(OptionsServices, GetOptionsServices(), setDrawsOwnCursor),
        HOOK(OptionsServices, GetOptionsServices(), drawOutlines),
        HOOK(OptionsServices, GetOptionsServices(), setDrawOutlines),
        HOOK(OptionsServices, GetOptionsServices(), iconScaleRate),
        HOOK(OptionsServices, GetOptionsServices(), setIconScaleRate),
        HOOK(OptionsServices, GetOptionsServices(), snapBack),
        HOOK(OptionsServices, GetOptionsServices(), setSnapBack),
        HOOK(OptionsServices, GetOptionsServices(), bobbling),
        HOOK(OptionsServices, GetOptionsServices(), setBobbling),
        HOOK(OptionsServices, GetOptionsServices(), moveCamera),
        HOOK(OptionsServices, GetOptionsServices(), cameraMoving),
        HOOK(MainScreenHooks, CScreensPresenter::GetMainScreenHooks(), refresh),
        HOOK(MainScreenHooks, CScreensPresenter::GetMainScreenHooks(), rebuildCards),
        HOOK(MainScreenHooks, CScreensPresenter::GetMainScreenHooks(), blocked),
        HOOK(MainScreenHooks, CScreensPresenter::GetMainScreenHooks(), stateSortKey),
        HOOK(MainScreenHooks, CScreensPresenter::GetMainScreenHooks(), clearMapIcons),
        HOOK(MainScreenHooks, CScreensPresenter::GetMainScreenHooks(), resultsPresentation),
        HOOK(MainScreenHooks, CScreensPresenter::GetMainScreenHooks(), cameraMove),
        HOOK(MainScreenHooks, CScreensPresenter::GetMainScreenHooks(), mapMode),
        HOOK(ActionWindowHooks, CScreensPresenter::GetActionWindowHooks(), closeOutsideMode),
        HOOK(ElectionNightHooks, CScreensPresenter::GetElectionNightHooks(), points),
        HOOK(ElectionNightHooks, CScreensPresenter::GetElectionNightHooks(), begin),
        HOOK(NewsHooks, CScreensPresenter::GetNewsHooks(), add),
        HOOK(NewsHooks, CScreensPresenter::GetNewsHooks(), clear),
        HOOK(EndElectionScreenHooks, GetEndElectionScreenHooks(), putAwayCampaignPanels),
        HOOK(EndElectionScreenHooks, GetEndElectionScreenHooks(), resetTurnButton),
        HOOK(EndElectionSummaryHooks, GetEndElectionSummaryHooks(), armHighScore),
        HOOK(EndElectionSummaryHooks, GetEndElectionSummaryHooks(), winner),
        HOOK(EndElectionSummaryHooks, GetEndElectionSummaryHooks(), showResultPaper),
        HOOK(CandidateWindowKeyTargets, GetCandidateWindowKeyTargets(), candidateWindowShown),
        HOOK(CandidateWindowKeyTargets, GetCandidateWindowKeyTargets(), candidateSnapshotControlShown),
        HOOK(CandidateWindowKeyTargets, GetCandidateWindowKeyTargets(), candidateWindow),
        HOOK(CandidateWindowKeyTargets, GetCandidateWindowKeyTargets(), mainScreenShown),
        HOOK(CandidateWindowKeyTargets, GetCandidateWindowKeyTargets(), mapDisplayShown),
        HOOK(CandidateWindowKeyTargets, GetCandidateWindowKeyTargets(), refreshMapDisplayKeys),
        HOOK(CandidateWindowKeyTargets, GetCandidateWindowKeyTargets(), mapEditorShown),
        HOOK(CandidateWindowKeyTargets, GetCandidateWindowKeyTargets(), refreshMapEditorKeys),
        HOOK(ShellWindowLink, GetShellWindowLink(), mainScreenExists),
        HOOK(ShellWindowLink, GetShellWindowLink(), mainScreenShown),
        HOOK(ShellWindowLink, GetShellWindowLink(), mainChatEntryHasFocus),
        HOOK(ShellWindowLink, GetShellWindowLink(), mainChatBoxHidden),
        HOOK(ShellWindowLink, GetShellWindowLink(), toggleMainChatBox),
        HOOK(ShellWindowLink, GetShellWindowLink(), sendToMainScreen),
        HOOK(ShellWindowLink, GetShellWindowLink(), showStatePanel),
        HOOK(ShellWindowLink, GetShellWindowLink(), showMainMapMode),
        HOOK(ShellWindowLink, GetShellWindowLink(), mainSelectedState),
        HOOK(ShellWindowLink, GetShellWindowLink(), lobbyExists),
        HOOK(ShellWindowLink, GetShellWindowLink(), lobbyShown),
        HOOK(ShellWindowLink, GetShellWindowLink(), lobbyHostsLANServer),
        HOOK(ShellWindowLink, GetShellWindowLink(), promptLANServerShutdown),
        HOOK(ShellWindowLink, GetShellWindowLink(), lobbyConnected),
        HOOK(ShellWindowLink, GetShellWindowLink(), updateLobbyPing),
        HOOK(ShellWindowLink, GetShellWindowLink(), rememberLobbyServer),
        HOOK(ShellWindowLink, GetShellWindowLink(), refreshLobbyRows),
        HOOK(ShellWindowLink, GetShellWindowLink(), selectMapState),
        HOOK(ShellWindowLink, GetShellWindowLink(), showReceivedChat),
        HOOK(ShellWindowLink, GetShellWindowLink(), queueMessageBox),
        HOOK(ShellWindowLink, GetShellWindowLink(), checkCandidateSetup),
        HOOK(ShellWindowLink, GetShellWindowLink(), ladderSetupExists),
        HOOK(ShellWindowLink, GetShellWindowLink(), refreshLadder),
    };
}

// Fields that are empty in the running program on purpose, each with its reason.
struct Exception {
    // Must be spelled exactly as the scan spells it, structure name, dot and field name, since it
    // is matched as a string.
    const char* field;
    // For the reader: the test compares the field names and does not print or check the reason.
    const char* why;
};
// A field may stand here or in InstalledTable, not in both. When the start-up begins to install
// one of these, its entry moves to the table.
const Exception kExceptions[] = {
    {"CandidateWindowKeyTargets.snapshotPopupShown",
     "installed by the creator's snapshot popup, which the candidate window makes as its layout first loads"},
    {"CandidateSetupLink.achievementUnlocked",
     "empty in the program: the answer is Steam's user statistics; tests put their own list in its place"},
    {"CandidateSetupLink.awardAchievement",
     "empty in the program: the award goes to the Steam platform; tests record the awards instead"},
};

// Compares the names found in the headers with the table and the exceptions in both directions,
// then asks each row whether its field is filled. The checks inside the loops are EXPECTs, so one
// run reports every field that disagrees instead of stopping at the first.
TEST_F(ProgramHooks, EveryHookFieldIsInstalledByTheStartUpOrNamedWithItsReason)
{
    const std::set<std::string> declared = DeclaredHookFields();
    // Guards against an empty success: if the patterns stopped matching, the loop over the
    // declared fields would have little or nothing to check. The bound is a floor, not the exact
    // count, so adding fields does not disturb it.
    ASSERT_GT(declared.size(), 150u) << "the listing found too few fields: the scan no longer reads the headers";
    // Holds pointers into rows, which is const and so does not reallocate while the map is in use.
    std::map<std::string, const Installed*> table;
    const std::vector<Installed> rows = InstalledTable();
    // emplace answers false when the name is already there, so a row pasted twice is reported
    // rather than silently merged.
    for (const Installed& row : rows) EXPECT_TRUE(table.emplace(row.field, &row).second) << row.field << " twice";
    std::set<std::string> excepted;
    for (const Exception& exception : kExceptions) excepted.insert(exception.field);

    // First direction, from the headers to the lists: a field somebody adds to a structure cannot
    // pass unnoticed.
    for (const std::string& field : declared) {
        const bool listed = table.count(field) != 0, named = excepted.count(field) != 0;
        EXPECT_TRUE(listed || named) << field << ": neither in the table of installed hooks nor a named exception";
        EXPECT_FALSE(listed && named) << field << ": both installed and excepted";
    }
    // Second direction, from the table back to the headers: it catches a row whose structure lies
    // in a header missing from kHookHeaders, or whose field is declared in a form the patterns do
    // not read. The compiler alone would accept both.
    for (const Installed& row : rows) {
        EXPECT_TRUE(declared.count(row.field)) << row.field << ": in the table but no header declares it";
        EXPECT_TRUE(row.installed()) << row.field << ": not installed by the program's start-up";
    }
    // This query is held by the map display itself and not by one of the scanned structures, so
    // neither the listing nor the table covers it.
    EXPECT_NE(CMapDisplay::GetPopupQuery(), nullptr) << "the map's popup query";
}

// ---- The behaviours behind the hooks -------------------------------------------------------------

TEST_F(ProgramHooks, TheMapAsksThePopupManagerWhetherAPopupShows)
{
    // The test drives the popup manager and reads the answer through the map's own query,
    // comparing the two before, during and after a popup.
    auto* query = CMapDisplay::GetPopupQuery();
    ASSERT_NE(query, nullptr);
    CBXPopupManager* popups = GetPopupManager();
    ASSERT_NE(popups, nullptr);
    // The title menu shows itself; the login dialog opens as the manager's popup and goes.
    ASSERT_TRUE(driver_->WaitFor([&] { return !popups->IsShowing(); }, 100));
    // Taken only after the wait has shown that no popup is up, so a true answer here would come
    // from the query itself and not from a leftover dialog.
    EXPECT_FALSE(query());
    // This only queues the request; the popup appears during a later pass of the main loop, so the
    // test has to run frames before it may ask again.
    popups->QueueRequestWithOption(CBXPopupManager::kLogin, 4, nullptr, 0);
    ASSERT_TRUE(driver_->WaitFor([&] { return popups->IsShowing() != 0; }, 100)) << driver_->Log();
    EXPECT_TRUE(query());
    // The current popup may be used here because the wait above has just confirmed that one is
    // showing. Hiding it also leaves the menu free for the tests that follow.
    popups->GetCurrent()->Hide(1);
    ASSERT_TRUE(driver_->WaitFor([&] { return !popups->IsShowing(); }, 100));
    EXPECT_FALSE(query());
}

// Looks at the achievement in the statistics file before and after a randomised map, so the whole
// way from the world's code to the stored record is covered.
TEST_F(ProgramHooks, ARandomGameAwardsItsAchievement)
{
    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    // Callbacks run first, so that pending work of the platform is handled before the file is
    // read. A fresh store is loaded at each call, so the answer comes from what is on disk and not
    // from an object kept in memory. A key that is missing counts as not achieved.
    auto achieved = [] {
        SteamPlatform::Instance()->RunCallbacks();
        bx::steam::SteamStatsStore store;
        store.Load(bx::steam::GetStatsFilePath(), nullptr);
        auto it = store.achievements.find(SteamPlatform::GetAchievementKey(18));
        return it != store.achievements.end() && it->second.achieved;
    };
    // The precondition that gives the final check its meaning; it holds on the first run because
    // the driver gives the program a private home.
    ASSERT_FALSE(achieved());
    // All four randomise options are switched on together before the map is randomised.
    for (size_t offset : {WorldSetupLayout::kRandomizePopulation, WorldSetupLayout::kRandomizeDemographics,
                          WorldSetupLayout::kRandomizeWealth, WorldSetupLayout::kRandomizeIssues})
        world->SetSetupValue(offset, 1);
    world->RandomizeMap();
    // The world is shared by the suite, so the options go back to 0, and this happens before the
    // verdict so that it is done whatever the result.
    for (size_t offset : {WorldSetupLayout::kRandomizePopulation, WorldSetupLayout::kRandomizeDemographics,
                          WorldSetupLayout::kRandomizeWealth, WorldSetupLayout::kRandomizeIssues})
        world->SetSetupValue(offset, 0);
    EXPECT_TRUE(achieved()) << SteamPlatform::GetAchievementKey(18);
}

TEST_F(ProgramHooks, MusicPausesWhenTheWindowLosesTheFocusAndResumesWhenItComesBack)
{
    SoundManager* sound = GetSoundManager();
    ASSERT_NE(sound, nullptr);
    // The music has to be heard first: if it had not started yet, the check for silence after the
    // focus loss would pass without proving anything.
    ASSERT_TRUE(driver_->WaitFor([&] { return sound->IsMusicPlaying(); }, 600)) << "the title menu's music never played";
    // Builds the window event by hand, since the offscreen window gets no focus changes from a
    // desktop. The event names the program's own window by its id, the remaining fields are zero,
    // and SDL copies the event into its queue, so the local variable may go out of scope.
    auto focus = [](Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(bx::win32::GetDisplayWindow(GetBXShell()->GetWindowHandle()));
        SDL_PushEvent(&e);
    };
    focus(SDL_WINDOWEVENT_FOCUS_LOST);
    // The event is handled in a later frame, so a bounded wait of 30 frames takes the place of an
    // immediate check.
    EXPECT_TRUE(driver_->WaitFor([&] { return !sound->IsMusicPlaying(); }, 30)) << "the music plays on without the focus";
    // Tells a held track from one that has merely ended or been stopped, which would also be
    // silent.
    EXPECT_TRUE(sound->IsMusicHeld());
    focus(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_TRUE(driver_->WaitFor([&] { return sound->IsMusicPlaying(); }, 30)) << "the music did not come back with the focus";
}

TEST_F(ProgramHooks, TheReadyButtonOfAMatchFollowsTheWeekRequestAndTheCampaignClock)
{
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    CTurnIncrementProcess* clock = GetTurnIncrementProcess();
    ASSERT_TRUE(game && world && clock);
    const CandidateSetupLink& link = GetCandidateSetupLink();
    // Both are tested before use, because calling an empty link would end the whole process and
    // with it the rest of the suite.
    ASSERT_TRUE(link.localPlayerReady && link.runningMateTimer);
    // Both start at -1, which differs from the values expected later, so the comparisons below
    // prove that the call wrote them.
    float progress = -1.0f, duration = -1.0f;
    EXPECT_FALSE(link.localPlayerReady());
    EXPECT_FALSE(link.runningMateTimer(&progress, &duration)) << "no campaign runs";

    // A match in real time, a quarter into a 60-second week: 45 seconds are left.
    game->SetMultiplayer(1, 1);
    // The timer needs a multiplayer game, a running campaign and an active real-time clock
    // together, so the test sets all of them before asking.
    game->SetCampaignRunning(1);
    clock->SetTurnBased(0);
    // The length is in milliseconds: 60000 is the 60-second week.
    clock->SetWeekLength(60000);
    clock->SetActive(true);
    world->SetWeekFraction(0.25f);
    // The link hands back the elapsed share and the full length of the week, not the time left.
    // Here that is 0.25 and 60000, from which a caller gets (1 - 0.25) * 60000 = 45000 ms.
    EXPECT_TRUE(link.runningMateTimer(&progress, &duration));
    EXPECT_FLOAT_EQ(progress, 0.25f);
    EXPECT_FLOAT_EQ(duration, 60000.0f);
    // Turn by turn, the week waits for the players: no timer.
    clock->SetTurnBased(1);
    EXPECT_FALSE(link.runningMateTimer(&progress, &duration));
    // Clock, campaign, multiplayer mode and week fraction are all global, so they are returned to
    // their idle values for the tests that follow.
    clock->SetActive(false);
    game->SetCampaignRunning(0);
    game->SetMultiplayer(0, 0);
    world->SetWeekFraction(0.0f);
}

TEST_F(ProgramHooks, AnOnlineHostWithoutABridgeGameIsNotInAnOnlineGame)
{
    const CandidateSetupLink& link = GetCandidateSetupLink();
    // Checked first, since the next line calls through the pointer.
    ASSERT_NE(link.bridgeInOnlineGame, nullptr);
    EXPECT_FALSE(link.bridgeInOnlineGame());
}

TEST_F(ProgramHooks, OpeningTheGameRoomMovesTheSetupSceneCamera)
{
    // The scene's camera move is watched in place of the scene's own (it names no camera back).
    SetupSceneLink& scene = GetSetupSceneLink();
    // Keeps the program's own function so that it can be put back; the scene link is a global
    // table, and later tests use the same one.
    auto* const program = scene.setCamera;
    ASSERT_NE(program, nullptr);
    // Static because the replacement is assigned to a plain function pointer: a lambda converts to
    // one only without captures, and a static local can be used without capturing it.
    static std::vector<std::pair<std::string, float>> moves;
    // The list outlives the test body, so it is emptied in case the test is run again in the same
    // process.
    moves.clear();
    // Records the name and the duration instead of moving anything, so the arguments the room
    // passes can be read afterwards.
    scene.setCamera = [](const char* name, float seconds) { moves.emplace_back(name, seconds); };
    const GameRoomServices& room = Room();
    ASSERT_TRUE(room.moveSceneCamera);
    room.moveSceneCamera();
    // Put back before the results are checked, so a failing comparison below cannot leave the
    // recorder installed.
    scene.setCamera = program;
    // Exactly one move is expected; this is fatal because the next lines index the first entry.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, "Cam_Options");
    EXPECT_FLOAT_EQ(moves[0].second, 0.75f);
}

TEST_F(ProgramHooks, ALoadMakesTheMapIconManagerWhenThereIsNone)
{
    // The hook's interesting case is the one with no manager, so the test insists on it. The
    // manager made below stays for the rest of the process, which means a test that needs it
    // absent has to run earlier.
    ASSERT_EQ(GetMapIconManager(), nullptr) << "the title menu has no map yet";
    // A copy of the table is enough here, as the hook is only called and not replaced.
    const LoadedGameHooks hooks = GetLoadedGameHooks();
    ASSERT_TRUE(hooks.ensureMapIcons);
    hooks.ensureMapIcons();
    EXPECT_NE(GetMapIconManager(), nullptr);
}

TEST_F(ProgramHooks, TheKeyRefreshFindsTheMainScreenAndTheEditorOnlyWhenShown)
{
    // At the title menu none of these three windows is shown, so each query must answer false;
    // that the windows may already have been made must not count.
    const CandidateWindowKeyTargets& keys = GetCandidateWindowKeyTargets();
    ASSERT_TRUE(keys.mainScreenShown && keys.mapDisplayShown && keys.mapEditorShown);
    EXPECT_FALSE(keys.mainScreenShown());
    EXPECT_FALSE(keys.mapDisplayShown());
    EXPECT_FALSE(keys.mapEditorShown());
}

TEST_F(ProgramHooks, TheInterviewBlocksTheMainScreenWhileItShows)
{
    // The cast answers null both when the screen was not made and when it is of another type, so
    // the single check below covers both.
    auto* interview = dynamic_cast<CInterviewWnd*>(GetGameScreen(GameScreen::Interview));
    ASSERT_NE(interview, nullptr);
    EXPECT_FALSE(CMainWnd::IsBlocked());
    // The handlers are called directly, without running a frame, so the block has to follow the
    // window's own show and hide at once. The call to OnHide also clears it again for the later
    // tests.
    interview->OnShow();
    EXPECT_TRUE(CMainWnd::IsBlocked());
    interview->OnHide();
    EXPECT_FALSE(CMainWnd::IsBlocked());
}

// The campaign's action modes close their windows through the presenter the start-up installs:
// the title menu stays in its own mode and goes in the map's; the world's way back to the title
// brings it up again.
TEST_F(ProgramHooks, TheInstalledPresenterClosesTheWindowsOfTheOtherActionModes)
{
    // Read through the interface the campaign code uses, so the test exercises whichever presenter
    // the start-up installed.
    ICampaignPresenter* presenter = GetCampaignPresenter();
    ASSERT_NE(presenter, nullptr);
    CMainMenu* menu = FindMainMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(driver_->WaitFor([&] { return !menu->IsHiddenInTree(); }, 100)) << driver_->Log();
    // Mode 14 is the title menu's own, so closing the windows of the other modes must leave the
    // menu standing.
    presenter->CloseActionWindows(14);
    EXPECT_FALSE(menu->IsHiddenInTree());
    // With the map's mode the menu counts as a foreign window and must be hidden by the time the
    // call returns; no frame is run in between.
    presenter->CloseActionWindows(0);
    EXPECT_TRUE(menu->IsHiddenInTree());
    // Unlike the hiding, the return is given up to 100 frames. It also leaves the menu shown, as
    // the tests after this one expect to find it.
    GetWorld()->SetActionMode(14);
    EXPECT_TRUE(driver_->WaitFor([&] { return !menu->IsHiddenInTree(); }, 100)) << driver_->Log();
}

// The options screen's outline and icon-scale switches reach the shell's settings, the map, its
// objects and the figures alike, each way and back.
TEST_F(ProgramHooks, TheOptionsSwitchReachesTheShellTheMapAndTheFigures)
{
    const OptionsServices& options = GetOptionsServices();
    ASSERT_TRUE(options.setDrawOutlines && options.drawOutlines && options.setIconScaleRate && options.iconScaleRate);
    CBXShell* shell = GetBXShell();
    ASSERT_NE(shell, nullptr);
    // The player's values are remembered here and written back at the end, since the settings
    // outlive the test.
    const int32_t outlines = options.drawOutlines();
    const int32_t rate = options.iconScaleRate();
    // The starting value is unknown, so the first 0 sets a known base; 0 to 1 and 1 to 0 then show
    // the switch working in both directions. After each step, the shell, the options screen's own
    // reading, the map objects and the figures must agree.
    for (int32_t on : {0, 1, 0}) {
        options.setDrawOutlines(on);
        EXPECT_EQ(shell->GetDrawOutlines(), on);
        EXPECT_EQ(options.drawOutlines(), on);
        EXPECT_EQ(GetGameObjectOutlinesEnabled(), on != 0) << on;
        EXPECT_EQ(IsCandidateOutlinesOn(), on != 0) << on;
    }
    const struct {
        // The stored setting is a whole number and the map works with a factor derived from it,
        // with 5 as the neutral value: 3 gives 1 - 2/25 = 0.92, and 10 gives 1 + 5/25 = 1.2.
        int32_t rate;
        float factor;   // 1 - (5 - rate) / 25
    } cases[] = {{0, 0.8f}, {3, 0.92f}, {5, 1.0f}, {10, 1.2f}};
    // Each rate is checked twice as the plain number, in the shell and through the options, and
    // once as the factor the map display draws with. A setter that stored the number without
    // passing it on would fail at the last check.
    for (const auto& c : cases) {
        options.setIconScaleRate(c.rate);
        EXPECT_EQ(shell->GetMapIconScaleRate(), c.rate);
        EXPECT_EQ(options.iconScaleRate(), c.rate);
        EXPECT_FLOAT_EQ(CMapDisplay::GetIconScaleSettings().rate, c.factor) << c.rate;
    }
    // Restored through the same setters, so the shell, the map and the figures all return together
    // and not just the stored numbers.
    options.setDrawOutlines(outlines);
    options.setIconScaleRate(rate);
}

}  // namespace

// The end-of-game summary.
#include "game/screens/CEndGameSummaryWnd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "engine/foundation/BxChar.h"
#include "engine/foundation/SoundManager.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/ui/CSceneViewWindow.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateStageScene.h"
#include "game/content/CScenario.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/ScreenConventions.h"
#include "game/screens/TextTags.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameScreens.h"

namespace {

constexpr const char* kTable = "EndGameSummary";
// Compared with the upper 16 bits of the code word in HandleEvent; the lower 16 bits carry the
// control id.
constexpr uint32_t kButtonPressed = 0x8020;
constexpr int32_t kTitleMenuPopup = 0;
constexpr int32_t kCreditsPopup = 8;
// The ladder's runs are started in this network mode; its last challenger is in slot 1.
constexpr int32_t kLadderNetworkMode = 1;
constexpr int32_t kLadderFinalSlot = 1;
constexpr uint32_t kMusicCategory = 2;
constexpr uint32_t kEventMusicCategory = 4;

CEndGameSummaryWnd* g_summary = nullptr;
// Shared by all summary windows and replaced as a whole by SetLinks. A link left empty is tested
// before use: the candidate setup then does not open, and a high score counts as not entered.
EndGameSummaryLinks g_links;

// Gives null for a side other than 0 or 1 as well as for a missing world, so a side number can be
// passed on without checking it first.
classPlayer* PlayerOf(int32_t side)
{
    classWorld* world = GetWorld();
    return world && (side == 0 || side == 1) ? world->GetPlayer(side) : nullptr;
}

classCandidate* CandidateOf(int32_t side)
{
    classPlayer* player = PlayerOf(side);
    return player ? player->GetCandidate() : nullptr;
}

// A missing candidate gives an empty string, so the stories are still formatted, with a blank
// where the name would be.
std::string LastName(int32_t side)
{
    const classCandidate* candidate = CandidateOf(side);
    return candidate ? candidate->GetLastName() : std::string();
}

// The formatter's callback for tags found in the table text. It reports success whatever the
// lookup gave, so the looked-up value is what goes in.
bool TagValue(const BXString& name, BXString& value)
{
    value = GetTextTagValue(name.c_str());
    return true;
}

// The table text as a checked format whose tags are replaced: names (typed by players or sent by
// a peer) go in as they stand, never read as a conversion or a tag.
std::string Story(const char* table, const char* key, std::initializer_list<FormatArg> args)
{
    std::string out;
    TextFormatter::Format(ScreenText(table, key), args, out, TagValue);
    return out;
}

// The appearance file the candidate was made from.
const char* FileConfig(const classCandidate* candidate)
{
    // The cast is not checked at run time: the candidate must be non-null and really be a
    // classCandidateFromFile.
    return static_cast<const classCandidateFromFile*>(candidate)->GetConfig().c_str();
}

std::string Number(int64_t value) { return FormatLargeNumber(value, false); }

// Decides both the menu button's caption in Fill and the way out in Leave, so the two agree.
// Without a game it is false.
bool IsLadderRun()
{
    const classGame* game = GetGame();
    return game && game->GetNetworkMode() == kLadderNetworkMode;
}

bool IsMultiplayerGame()
{
    const classGame* game = GetGame();
    return game && game->IsMultiplayer();
}

// Falls back to 0 without a world. Callers take the opponent as 1 minus this value and use it as
// an array index, so it has to be 0 or 1.
int32_t LocalPlayer()
{
    const classWorld* world = GetWorld();
    return world ? static_cast<int32_t>(world->GetActivePlayer()) : 0;
}

// Every value shown is set again at each showing: a summary without a campaign shows nothing old.
constexpr std::array<int32_t, 9> kValueControls = {
    CEndGameSummaryWnd::kHeadline,         CEndGameSummaryWnd::kDescription,      CEndGameSummaryWnd::kPartyTicket,
    CEndGameSummaryWnd::kWinnerLine,       CEndGameSummaryWnd::kWinnerLineShadow, CEndGameSummaryWnd::kElectoralVotesValue,
    CEndGameSummaryWnd::kPopularVoteValue, CEndGameSummaryWnd::kDifficultyValue,  CEndGameSummaryWnd::kScoreValue};

}  // namespace

// Initialize gives name i to control id i, so the entries must stay in the order of the Control
// enum, and the strings must keep their exact spelling.
const char* const CEndGameSummaryWnd::kControlNames[kControlCount] = {
    "ResultBackground", "HeadlineTitle", "DescriptionTitle", "PartyTicketTitle", "CandidateRunningmateTitle",
    "CandidateRunningmateTitle_Shadow", "ResultsTitle", "ElectoralVotesTitle", "ElectoralVotesValue", "PopularVoteTitle",
    "PopularVoteValue", "DifficultyTitle", "DifficultyValue", "ScoreTitle", "ScoreValue", "PollsBtn", "MapBtn", "MenuBtn",
    "Results_Scene_Back", "Candidate_Logo_Left", "Candidate_Logo_Right",
};

CEndGameSummaryWnd* FindEndGameSummaryWnd() { return g_summary; }

void CEndGameSummaryWnd::SetLinks(EndGameSummaryLinks links) { g_links = std::move(links); }

CEndGameSummaryWnd::CEndGameSummaryWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("EndGameSummaryWnd");
    SetLayoutName("screens\\EndGameSummaryWnd.kvpack");
    SetUsesLayout(1);
    if (!g_summary) g_summary = this;
}

CEndGameSummaryWnd::~CEndGameSummaryWnd()
{
    // Only the window that claimed the global pointer clears it; a second window's destruction
    // leaves the first one findable.
    if (g_summary == this) g_summary = nullptr;
    // The registration is withdrawn only while it still names this window, so the popup manager is
    // not left with a dead pointer and a replacement is not removed.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
    // The view (a control) may be gone already: only the scene's reference is let go.
    if (m_stage) m_stage->Release();
}

void CEndGameSummaryWnd::Hide() { classEditFieldWin::Hide(1); }

void CEndGameSummaryWnd::Initialize()
{
    if (IsInitialized()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    // These are the captions that do not depend on the outcome. Fill sets the difficulty caption
    // again, as it becomes the speed caption between two players, and it alone sets the menu
    // button's text.
    const std::pair<int32_t, const char*> labels[] = {
        {kResultsTitle, "ResultsTitle"}, {kElectoralVotesTitle, "ElectoralVotesTitle"},
        {kPopularVoteTitle, "PopularVoteTitle"}, {kDifficultyTitle, "DifficultyTitle"}, {kScoreTitle, "ScoreTitle"},
        {kPollsButton, "PollsBtn"}, {kMapButton, "MapBtn"},
    };
    for (const auto& [control, key] : labels) SetControlText(control, ScreenText(kTable, key));
    classEditFieldWin::Initialize();
}

// The view lets go of the scene before the reference is released, so it does not go on drawing a
// scene that may be gone. Clearing m_stage makes a second call harmless and keeps the destructor
// from releasing twice.
void CEndGameSummaryWnd::ReleaseStage()
{
    if (!m_stage) return;
    if (auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kView))) view->ClearScene();
    m_stage->Release();
    m_stage = nullptr;
}

// The scene arrives with a reference that the caller owns. If it is of another type, that
// reference is released here and null returned; otherwise it passes to m_stage, to be released by
// ReleaseStage or the destructor.
CCandidateStageScene* CEndGameSummaryWnd::TakeStageScene()
{
    CCandidateScene* shared = GetCandidateScene(CCandidateScene::kStage);
    auto* stage = dynamic_cast<CCandidateStageScene*>(shared);
    if (!stage && shared) shared->Release();
    return stage;
}

// Does nothing while the window is already visible, so the scene is not attached twice. The stage
// is taken before the base class shows the window, because Fill, run from OnShow, skips the 3-D
// part when m_stage is null.
void CEndGameSummaryWnd::Show()
{
    if (!(GetFlags() & MWinFlag::Hidden)) return;
    ReleaseStage();
    m_stage = TakeStageScene();
    auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kView));
    if (m_stage && view) {
        // CreateScene comes before GetScene, whose result is what the view attaches. The automatic
        // rotation is set to zero, so the view does not turn around the candidates by itself.
        m_stage->CreateScene();
        view->AttachScene(m_stage->GetScene(), nullptr, nullptr);
        view->Show();
        view->SetupCamera();
        view->SetAutoRotateSpeed(0.0f);
        const float direction[3] = {1.0f, -1.0f, 1.0f};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        view->SetLight(direction, white);
    }
    classEditFieldWin::Show();
}

void CEndGameSummaryWnd::OnShow() { Fill(); }

// Gives "Last / Last" with a running mate, the candidate's full name without one, and an empty
// string when the side has no candidate.
std::string CEndGameSummaryWnd::TicketText(int32_t side)
{
    classPlayer* player = PlayerOf(side);
    classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    if (!candidate) return std::string();
    const classCandidate* mate = player->GetRunningMate();
    if (!mate) return candidate->GetFullName();
    return candidate->GetLastName() + " / " + mate->GetLastName();
}

// Clears the old values, computes the outcome, then fills in the figures, the music, the story,
// the high score, the stage and the logos. m_won has to be known before the music, the story and
// the stage, which all choose by it.
void CEndGameSummaryWnd::Fill()
{
    for (int32_t control : kValueControls) SetControlText(control, "");
    SetControlImage(kLogoLeft, "", 0);
    SetControlImage(kLogoRight, "", 0);
    m_matchup.clear();
    m_won = false;
    const bool multiplayer = IsMultiplayerGame();
    SetControlText(kDifficultyTitle, ScreenText(kTable, multiplayer ? "SpeedTitle" : "DifficultyTitle"));
    SetControlText(kMenuButton, ScreenText(kTable, IsLadderRun() ? "CampaignBtn" : "MenuBtn"));

    classWorld* world = GetWorld();
    // The validity test below guards the later uses of the world, which are not tested again. An
    // invalid outcome leaves the values blank and also skips the music, the high score and the
    // staging.
    m_outcome = CampaignOutcome::Compute(world, false);
    if (!m_outcome.valid) return;   // no campaign: nothing to tell, nothing entered
    const int32_t local = LocalPlayer();
    const int32_t opponent = 1 - local;
    classPlayer* me = world->GetPlayer(local);
    const int32_t party = PartyOfPlayer(me);
    const size_t l = static_cast<size_t>(local);
    const auto winner = static_cast<size_t>(m_outcome.winner);
    const auto loser = static_cast<size_t>(m_outcome.loser);
    m_won = m_outcome.winner == local;

    // The ticket, the local party's votes, the score and the difficulty (the game speed between
    // two players, whose difficulty nobody chose).
    const std::string partyName = party >= 0 ? world->GetPartyName(party) : std::string();
    SetControlText(kPartyTicket, (partyName + " " + ScreenText(kTable, "PartyTicket")).c_str());
    // The votes are a floating-point number. Negative values are raised to 0 first, because
    // converting a negative float to an unsigned integer is undefined; a fraction is cut off.
    const auto electoral = static_cast<unsigned long>(std::max(0.0f, m_outcome.electoral[l]));
    SetControlText(kElectoralVotesValue, std::to_string(electoral).c_str());
    // The tally is multiplied by 1000 for display, so 61,500 is shown as 61,500,000. Converting to
    // 64 bits first keeps the product from overflowing 32 bits.
    const auto popular = static_cast<int64_t>(m_outcome.popular[l]);
    SetControlText(kPopularVoteValue, Number(popular * 1000).c_str());
    const int32_t score = world->ComputeFinalScore(local, false, false);
    SetControlText(kScoreValue, Number(score).c_str());
    const unsigned long setting =
        multiplayer ? world->GetSetupValue(WorldSetupLayout::kGameSpeed) : world->GetDifficulty();
    // The number becomes part of the text key: setting 2 looks up "GameSpeed2" in a multiplayer
    // game and "Difficulty2" otherwise.
    const std::string settingKey = (multiplayer ? "GameSpeed" : "Difficulty") + std::to_string(setting);
    SetControlText(kDifficultyValue, ScreenText("StatDescriptionText", settingKey.c_str()));

    // Music, the story and the winner line.
    PlayMusic(m_won ? "Winner" : "Loser", m_won ? 0 : 1);
    const std::string mine = LastName(local), theirs = LastName(opponent);
    const std::string line = Story(kTable, m_won ? "PlayerWins" : "PlayerConcedes", {FormatArg(mine)});
    SetControlText(kWinnerLine, line.c_str());
    SetControlText(kWinnerLineShadow, line.c_str());

    const classPlayer* won = world->GetPlayer(m_outcome.winner);
    const classPlayer* lost = world->GetPlayer(m_outcome.loser);
    // Three table keys are chosen, one for each paragraph of the story: the popular vote, the
    // political capital and the money. Both branches compare the winner with the loser but word
    // the result from the local player's point of view.
    const char* first;
    const char* capital;
    const char* money;
    if (m_won) {
        // The winner may still have fewer popular votes: 60,000 against 62,000 selects
        // "WinELoseP". Equal popular votes select "WinEWinP".
        first = m_outcome.popular[loser] > m_outcome.popular[winner] ? "WinELoseP" : "WinEWinP";
        // The test is strictly less, so equal spending counts as more: 40 against 40 gives
        // "WinnerMoreCapital". The money line works the same way.
        capital = won->GetPoliticalCapitalSpent() < lost->GetPoliticalCapitalSpent() ? "WinnerLessCapital" : "WinnerMoreCapital";
        money = won->GetFundsSpent() < lost->GetFundsSpent() ? "WinnerLessMoney" : "WinnerMoreMoney";
    } else {
        // The local player lost here, so l is the loser's index. More popular votes than the
        // winner's select "LoseEWinP"; a tie selects "LoseELoseP".
        first = m_outcome.popular[l] > m_outcome.popular[winner] ? "LoseEWinP" : "LoseELoseP";
        // Mirrors the winning branch: if the winner spent 30 and the local player 50, the key is
        // "LoserMoreCapital". Equal spending gives "LoserLessCapital", and the money line follows
        // the same rule.
        capital = won->GetPoliticalCapitalSpent() < me->GetPoliticalCapitalSpent() ? "LoserMoreCapital" : "LoserLessCapital";
        money = won->GetFundsSpent() < me->GetFundsSpent() ? "LoserMoreMoney" : "LoserLessMoney";
    }
    const std::string description = Story(kTable, first, {FormatArg(mine)}) + "\n\n" +
                                    Story(kTable, capital, {FormatArg(mine), FormatArg(theirs)}) + "\n\n" +
                                    Story(kTable, money, {FormatArg(mine), FormatArg(theirs)});
    SetControlText(kDescription, description.c_str());
    const std::string headline =
        Story("NewspaperWnd", m_won ? "Story_Election_Win" : "Story_Election_Lose", {FormatArg(mine)});
    SetControlText(kHeadline, headline.c_str());

    // The winner's ticket comes first whichever side the local player is on. The same string is
    // handed to the high score entry.
    m_matchup = TicketText(m_outcome.winner) + " vs. " + TicketText(m_outcome.loser);
    // The tests run from left to right, so the entry is attempted only when armed and outside
    // multiplayer. A successful entry disarms it, so showing the summary again does not enter the
    // same score twice; a refused one stays armed.
    if (IsHighScoreArmed() && !multiplayer &&
        EnterHighScore(score, world->GetPlayerName(), m_matchup, world->GetDifficulty(), world->GetName()))
        ArmHighScore(0);

    StageLocalCandidate();

    // The logos and the winner line's party colour.
    if (const CScenario* scenario = world->GetScenario()) {
        SetControlImage(kLogoRight, ("Gfx\\Logos\\" + scenario->scenarioImage).c_str(), 0);
        // The left logo needs a known party and a candidate; otherwise it keeps the empty image
        // set at the start of Fill.
        const char* image = party >= 0 && me->GetCandidate() ? scenario->GetPartyImage(party) : nullptr;
        if (image) SetControlImage(kLogoLeft, (std::string("Gfx\\Logos\\") + image).c_str(), 0);
    }
    // The colour is applied only when the lookup succeeds, so the zeros in this array are not used
    // as a text colour. The shadow line keeps its own colour.
    std::array<float, 4> colour{};
    if (party >= 0 && me->GetCandidate() && world->GetPartyColor(party, colour))
        if (MWin* winnerLine = GetControl(kWinnerLine))
            winnerLine->SetTextColor(PackColorFractions(colour[0], colour[1], colour[2], colour[3]));
}

// Puts the local candidate and running mate on the stage, whoever won. It relies on m_won from
// Fill and does nothing without a stage or a candidate.
void CEndGameSummaryWnd::StageLocalCandidate()
{
    const int32_t local = LocalPlayer();
    classPlayer* me = PlayerOf(local);
    classCandidate* candidate = me ? me->GetCandidate() : nullptr;
    if (!m_stage || !candidate) return;
    m_stage->SetStageMode(CCandidateStageScene::kEndGameMode);
    m_stage->SetCamera("Cam_Endgame", 0.0f);
    // The lookup hands over a reference that is dropped as soon as the scene has been given the
    // config. A failed lookup passes null on to the scene.
    CCandidateConfig* config = GetCandidateConfigFromFile(FileConfig(candidate));
    m_stage->SetCandidateConfig(config);
    if (config) config->Release();
    // Stays null without a running mate and is still passed on, so the scene is told that there is
    // none.
    CCandidateConfig* mate = nullptr;
    if (const classCandidate* runningMate = me->GetRunningMate())
        mate = GetCandidateConfigFromFile(FileConfig(runningMate));
    m_stage->SetRunningMateConfig(mate);
    if (mate) mate->Release();
    m_stage->SetPartyLogoBackground(candidate->GetPoliticalParty());
    // Placing comes after both configs and the logo background are set, and the animation is
    // requested for the candidates once placed.
    m_stage->PlaceCandidates();
    m_stage->RequestAnimation(m_won ? CCandidateStageScene::kVictory : CCandidateStageScene::kSpeechSway);
    if (auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kView))) view->SetupCamera();
}

// The outcome is computed afresh instead of taken from m_outcome. Unlocks come first, then the
// next screen is requested, and after that the stage, the music and the running flag are dealt
// with.
void CEndGameSummaryWnd::Leave()
{
    classWorld* world = GetWorld();
    classGame* game = GetGame();
    const CampaignOutcome outcome = CampaignOutcome::Compute(world, false);
    const int32_t local = LocalPlayer();
    const bool won = outcome.valid && outcome.winner == local;
    const bool ladder = IsLadderRun();
    if (won && world && world->GetScenario()) {
        // A win outside the ladder unlocks the scenario's quick play tags; a ladder win unlocks
        // what the beaten opponent carries. A loss unlocks nothing.
        if (!ladder) {
            world->GetScenario()->UnlockQuickPlayTags();
        } else if (classCandidate* opponent = CandidateOf(1 - local)) {
            opponent->UnlockLadderUnlocks();
        }
    }
    if (ladder) {
        // Beating the challenger in the final slot leads to the credits. A ladder loss or a win
        // over an earlier challenger goes back to the candidate setup.
        if (won && game && game->GetOpponentLadderSlot() == kLadderFinalSlot)
            QueuePopup(kCreditsPopup);
        else
            OpenCandidateSetup();
        // Only the ladder path hides the window here; the title menu path relies on the Hide that
        // HandleEvent calls after Leave.
        Hide();
    } else {
        QueuePopup(kTitleMenuPopup);
    }
    // The stage scene is obtained from GetCandidateScene and may live on after this window lets go
    // of it, so its end-of-game mode and confetti are cleared before leaving.
    if (m_stage) {
        m_stage->SetStageMode(CCandidateStageScene::kNoMode);
        m_stage->RemoveConfetti(1);
    }
    // The campaign's music is stopped before the title track starts; in the reverse order the stop
    // could silence the new track as well.
    StopCampaignMusic();
    PlayMusic("Title_Temp", 0);
    // Election night and this summary read the running flag while they show; only leaving the
    // summary ends the decided campaign, so the title menu's Resume loads a saved game instead.
    // A network game keeps its flags: the title menu still has to quit or cancel it online.
    if (game && !game->IsMultiplayer()) game->SetCampaignRunning(0);
}

int32_t CEndGameSummaryWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    (void)sender, (void)first, (void)second;
    // Other messages are reported as unhandled. A button press returns 1 even when its id is not
    // one of the three below.
    if ((codeWord >> 16) != kButtonPressed) return 0;
    switch (static_cast<int32_t>(codeWord & 0xFFFF)) {
    case kPollsButton:
        // The world's action mode is switched before the window hides; the map button follows the
        // same order.
        SetActionMode(kExitPollMode);
        Hide();
        break;
    case kMapButton:
        SetActionMode(kMapMode);
        if (m_stage) m_stage->RemoveConfetti(1);
        Hide();
        break;
    case kMenuButton:
        // Leave runs while the window is still showing, and the Hide after it closes the window on
        // the paths where Leave did not.
        Leave();
        Hide();
        break;
    default: break;
    }
    return 1;
}

void CEndGameSummaryWnd::SetActionMode(int32_t mode) { GetGameFlowServices().SetWorldActionMode(mode); }

void CEndGameSummaryWnd::QueuePopup(int32_t kind) { PresentPopup(kind, nullptr); }

void CEndGameSummaryWnd::OpenCandidateSetup()
{
    if (g_links.openCandidateSetup) g_links.openCandidateSetup();
}

// The temporary BXString lives until the end of the call, so its pointer is valid for the duration
// of Play.
void CEndGameSummaryWnd::PlayMusic(const char* name, int loops)
{
    if (SoundManager* sound = GetSoundManager()) sound->Play(BXString(name).c_str(), loops, 1);
}

void CEndGameSummaryWnd::StopCampaignMusic()
{
    if (SoundManager* sound = GetSoundManager()) {
        sound->StopCategory(kEventMusicCategory);
        sound->StopCategory(kMusicCategory);
    }
}

bool CEndGameSummaryWnd::EnterHighScore(int32_t score, const std::string& player, const std::string& matchup,
                                        uint32_t difficulty, const std::string& gameKey)
{
    // Without a link the result is false, which Fill treats like a refused entry: the high score
    // stays armed.
    return g_links.enterHighScore && g_links.enterHighScore(score, player, matchup, difficulty, gameKey);
}

void RegisterEndGameSummary(CBXPopupManager* popups, CEndGameSummaryWnd* window)
{
    if (!popups || !window) return;
    // No request callback is given, as the popup needs no payload: OnShow runs Fill, which reads
    // everything from the current world.
    popups->SetKindWindow(CEndGameSummaryWnd::kPopupKind, window);
}

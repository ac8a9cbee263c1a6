// The whole-campaign tests' player.
#include "tests/game/screens/PlaythroughPlayer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/foundation/StringTableManager.h"
#include "engine/scene/CCamera.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/MWin.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/map/CMapDisplay.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CInterviewWnd.h"
#include "game/screens/CSaveLoadEntryWnd.h"
#include "game/screens/CSaveLoadWnd.h"
#include "game/shell/GameStrings.h"
#include "game/shell/CBXPopupManager.h"
#include "platform/win32/WinUser.h"

namespace playthrough {

namespace {

// How each popup the campaign may raise is answered: its screen and the buttons to try, in order.
struct PopupAnswer {
    GameScreen screen;
    // Becomes part of the picture's name (help_pad gives popup_help_pad) and is the entry added to
    // seenKinds_ when the popup is answered.
    const char* name;
    // The first reachable button that takes the click wins, so the order is the decision: a show's
    // invitation is accepted through YesBtn, and NoBtn is tried when that fails.
    std::vector<const char*> buttons;
};
// The order of the entries is also a priority: when several of these screens are shown, the first
// one with a reachable button is answered. The table is built on the first call and handed out by
// reference.
const std::vector<PopupAnswer>& PopupAnswers()
{
    static const std::vector<PopupAnswer> answers = {
        {GameScreen::HelpPad, "help_pad", {"HelpPad_Next_Done_Button"}},
        {GameScreen::MessageBox, "message_box", {"YesBtn", "CloseBtn"}},
        {GameScreen::TVShowPopup, "tv_show", {"YesBtn", "NoBtn"}},
        {GameScreen::Newspaper, "newspaper", {"DoneBtn"}},
        {GameScreen::AnnounceActivist, "activist", {"DoneBtn"}},
        {GameScreen::News, "news", {"DoneBtn", "DoneButton"}},
        // Mid-campaign the party asks for a running mate: the one offered first is taken.
        {GameScreen::CandidateSetup, "running_mate", {"ReadyBtn"}},
    };
    return answers;
}

// Finds the window a click at the point would hit. While a window holds the focus lock and the
// point lies inside it, the search starts there; otherwise it starts at the root, and without a
// root the result is null.
MWin* HitAt(POINT point)
{
    MWin* from = MWin::GetFocusLock();
    if (!from || !from->HitTest(point.x, point.y)) from = MWin::GetRootWindow();
    return from ? from->FindWindowAt(point) : nullptr;
}

// Climbs from the window hit through its parents, so a hit on a child of the control counts as a
// hit on the control. A window lying over the control has another chain of parents and gives
// false.
bool Reaches(POINT point, const MWin* control)
{
    for (MWin* hit = HitAt(point); hit; hit = hit->GetParent())
        if (hit == control) return true;
    return false;
}

}  // namespace

std::string ScreenText(GameScreen screen, const char* name)
{
    MWin* control = roads::ProgramDriver::Control(screen, name);
    return control ? control->GetText() : "<none>";
}

// Joins the digits wherever they stand, so "$1,234,000" gives 1234000, but "2/40" would give 240:
// meant for readouts holding a single number.
int Number(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    // Nine digits at most, since 999999999 still fits a 32-bit int while ten digits could make
    // std::stoi throw. An empty or longer string gives -1.
    return digits.empty() || digits.size() > 9 ? -1 : std::stoi(digits);
}

std::string FundsText(int64_t thousands)
{
    std::string digits = std::to_string(thousands * 1000);
    // Commas go in from the right, so the positions still to come do not shift. For 1234 the
    // digits are "1234000": i = 4 gives "1234,000", i = 1 gives "1,234,000". For 123 the loop
    // stops at i = 0, which keeps a comma from standing in front.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(size_t(i), ",");
    return "$" + digits;
}

std::string FrameTimeSummary(const std::vector<float>& milliseconds)
{
    if (milliseconds.empty()) return "no frames";
    // Sorted in a copy, because the caller's list is const and in the order the frames came.
    std::vector<float> sorted = milliseconds;
    std::sort(sorted.begin(), sorted.end());
    // Picks an existing sample rather than interpolating: with 10 frames, 0.5 takes index 5 and
    // 0.95 takes index 9 (9.5 cut down). The cap keeps the index inside the list even for a share
    // of 1.
    auto at = [&](double share) { return sorted[std::min(sorted.size() - 1, size_t(share * double(sorted.size())))]; };
    char text[160];
    std::snprintf(text, sizeof text, "%zu frames: median %.1f ms, 95th percentile %.1f ms, longest %.1f ms",
                  sorted.size(), at(0.5), at(0.95), sorted.back());
    return text;
}

// Null counts as unreachable, so the result of a control lookup can be passed in directly. Just
// the centre is tested: a control covered there is unreachable even if its edges are free.
bool Reachable(MWin* control)
{
    if (!control || control->IsHiddenInTree() || control->IsDisabled()) return false;
    const RECT r = control->GetScreenRect();
    return Reaches(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, control);
}

// Read-only, for failure messages. Each part is left out when its object does not exist, so it can
// be called at any stage, and the text opens with its own space or comma so that callers can
// append it straight after a colon.
std::string CampaignState()
{
    std::string out;
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    if (world) out += " week " + std::to_string(world->GetCurrentWeek()) + ", mode " + std::to_string(world->GetActionMode());
    if (game) {
        out += ", week asked " + std::to_string(game->IsWeekRequested(0)) + "/" + std::to_string(game->IsWeekRequested(1));
        if (CAIThread* opponent = game->GetAIThread()) out += ", opponent suspended " + std::to_string(opponent->IsSuspended());
        out += ", computer move " + std::to_string(game->IsComputerMoveUnderWay()) + ", local move " +
               std::to_string(game->IsLocalMoveUnderWay());
    }
    if (CBXPopupManager* popups = GetPopupManager()) {
        out += ", popups current " + std::to_string(popups->GetCurrentKind()) + " queued";
        for (size_t i = 0; i < popups->GetQueueLength(); ++i) out += " " + std::to_string(popups->GetRequest(int32_t(i)).kind);
    }
    // Screens are listed by their GameScreen value; several can be shown at once.
    for (int i = 0; i < int(GameScreen::Count); ++i)
        if (roads::ProgramDriver::Shown(GameScreen(i))) out += ", screen " + std::to_string(i);
    if (MWin* button = roads::ProgramDriver::Control(GameScreen::Main, "Turn_Button")) {
        const RECT r = button->GetScreenRect();
        const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        out += ", End Week reachable " + std::to_string(Reachable(button)) + " disabled " + std::to_string(button->IsDisabled());
        MWin* lock = MWin::GetFocusLock();
        out += std::string(", lock ") + (lock ? lock->GetName() : "none");
        out += std::string(", capture ") + (MWin::GetCapture() ? MWin::GetCapture()->GetName() : "none");
        // The windows under the button's centre, innermost first, up to the root. This search
        // starts at the root whatever holds the lock, so it can differ from the one behind
        // Reachable; the lock printed before it explains such a difference.
        std::string chain;
        for (MWin* hit = MWin::GetRootWindow() ? MWin::GetRootWindow()->FindWindowAt(centre) : nullptr; hit; hit = hit->GetParent())
            chain += std::string(" < ") + hit->GetName();
        out += ", at its centre" + chain;
    }
    return out;
}

// Falls back to the key itself when there are no string tables or the lookup gives null, so the
// result can always be used as a name.
std::string SaveGameText(const char* key)
{
    StringTableManager* strings = GetStringTables();
    const char* text = strings ? strings->GetString("SaveGame", key, true) : nullptr;
    return text ? text : key;
}

// Asks each direct child of the screen in turn and takes the first match that is not hidden. When
// no match is shown, the plain lookup by name decides, so a non-null result does not prove that
// the control is visible.
MWin* ShownControl(GameScreen screen, const char* name)
{
    MWin* window = GetGameScreen(screen);
    for (unsigned i = 0; window && i < window->GetChildCount(); ++i)
        if (MWin* found = window->GetChild(i)->FindByName(name); found && !found->IsHiddenInTree()) return found;
    return roads::ProgramDriver::Control(screen, name);
}

int Player::AnswerPopups(int maxAnswers)
{
    int answered = 0;
    // Each round answers at most one popup and then starts again from the top, since a click may
    // close one screen and bring up another. The first round that answers nothing ends the loop;
    // maxAnswers bounds a campaign that keeps raising popups.
    for (bool any = true; any && answered < maxAnswers;) {
        any = false;
        // The condition is never true, so the wait runs its full length and gives a popup raised
        // by the last click time to appear.
        driver_.WaitFor([] { return false; }, 4);
        // An accepted invitation opens the studio, which covers the main screen until it ends.
        if (roads::ProgramDriver::Shown(GameScreen::Interview)) {
            Shot("popup_interview", /*once=*/true);
            const int questions = PlayInterview();
            EXPECT_GE(questions, 0) << "the interview never ended:" << CampaignState();
            // An interview that does not end would be met again in the next round, so the
            // answering stops here. It is not counted as answered.
            if (questions < 0) return answered;
            any = true;
            ++answered;
            seenKinds_.push_back("interview");
            continue;
        }
        // The popup in front is answered first: one under another waits until it is uncovered.
        for (const PopupAnswer& popup : PopupAnswers()) {
            if (!roads::ProgramDriver::Shown(popup.screen)) continue;
            for (const char* button : popup.buttons)
                if (Reachable(roads::ProgramDriver::Control(popup.screen, button))) {
                    // The picture is taken before the click, which may close the popup.
                    Shot(std::string("popup_") + popup.name, /*once=*/true);
                    // A failed click moves on to the popup's next button; if none works, the next
                    // popup in the table gets its turn.
                    if (!driver_.Click(popup.screen, button)) continue;
                    any = true;
                    ++answered;
                    seenKinds_.push_back(popup.name);
                    break;
                }
            // The break above leaves the loop over the buttons; this one ends the walk through the
            // table, so that the next round looks at the screens afresh.
            if (any) break;
        }
    }
    return answered;
}

// Each step does one thing according to the phase: answers a question, presses Stop, or waits. The
// loop ends when the screen closes or after 400 steps; the screen still being shown then gives -1,
// as does a missing window.
int Player::PlayInterview()
{
    CInterviewWnd* interview = FindInterviewWnd();
    if (!interview) return -1;
    int answered = 0;
    bool shotAnswer = false;
    for (int step = 0; step < 400 && roads::ProgramDriver::Shown(GameScreen::Interview); ++step) {
        const classWorld* world = GetWorld();
        // The buttons are pressed when the viewer is the active player; in any other interview the
        // steps just wait for it to run on.
        const bool own = world && interview->GetViewer() == static_cast<int32_t>(world->GetActivePlayer());
        if (own && interview->GetPhase() == CInterviewWnd::kAnswer &&
            Reachable(roads::ProgramDriver::Control(GameScreen::Interview, "AnswerBtn1"))) {
            // The flag saves asking again within this interview, while once covers the later
            // interviews of the same player.
            if (!shotAnswer) Shot("interview_question", /*once=*/true), shotAnswer = true;
            // Read before the clicks so that Respond can be shown to add exactly one answer.
            const int before = interview->GetAnswerCount();
            // A failed click here or on Respond uses up a step, and the next step looks at the
            // phase again before it tries anything.
            if (!driver_.Click(GameScreen::Interview, "AnswerBtn1")) continue;
            EXPECT_EQ(interview->GetSelected(), 0);
            // The key is read before Respond, while the question is still open, and recorded once
            // Respond has been clicked.
            const std::string response = interview->GetResponseKey(0);
            if (!driver_.Click(GameScreen::Interview, "RespondBtn")) continue;
            EXPECT_EQ(interview->GetAnswerCount(), before + 1) << "the response was not taken";
            responses_.push_back(response);
            ++answered;
        } else if (own && interview->GetPhase() != CInterviewWnd::kAnswer &&
                   Reachable(roads::ProgramDriver::Control(GameScreen::Interview, "StopBtn"))) {
            driver_.Click(GameScreen::Interview, "StopBtn");
        } else {
            driver_.WaitFor([] { return false; }, 10);
        }
    }
    return roads::ProgramDriver::Shown(GameScreen::Interview) ? -1 : answered;
}

void Player::Shot(const std::string& step, bool once)
{
    for (const std::string& taken : shots_)
        if (once && taken == step) return;
    // Added before the file is named, so numbering starts at 1 and follows the order of the
    // pictures: the first one, candidate_setup, is saved as 1_candidate_setup. Without once, a
    // repeated name gets a new number.
    shots_.push_back(step);
    driver_.Shot(road_, std::to_string(shots_.size()) + "_" + step);
    EXPECT_GT(driver_.ShotWidth(), 0) << step << ": no screenshot";
    // A frame with 16 colours or fewer is taken as one on which nothing was drawn.
    EXPECT_GT(driver_.ShotColours(), 16) << step << ": the frame is blank";
}

bool Player::StartCampaign(unsigned seed, std::string& why, const std::vector<const char*>& worldSetupClicks)
{
    // The comma expression stores the reason in why and returns false; the other steps of this
    // class that take a why report failure in the same way.
    if (!driver_.WaitForScreen(GameScreen::MainMenu, 3000)) return why = "no title menu", false;
    if (!driver_.Click(GameScreen::MainMenu, "Title_Button_1") || !driver_.WaitForScreen(GameScreen::WorldSetup))
        return why = "no world set-up", false;
    for (const char* control : worldSetupClicks)
        if (!driver_.Click(GameScreen::WorldSetup, control)) return why = std::string("no ") + control + " on the world set-up", false;
    if (!driver_.Click(GameScreen::WorldSetup, "Create") || !driver_.WaitForScreen(GameScreen::CandidateSetup, 1200))
        return why = "no candidate set-up", false;
    return ChooseCandidates(seed, why);
}

bool Player::StartQuickCampaign(unsigned seed, std::string& why)
{
    if (!driver_.WaitForScreen(GameScreen::CandidateSetup, 3000)) return why = "no candidate set-up at the start", false;
    if (roads::ProgramDriver::Shown(GameScreen::MainMenu)) return why = "the title menu came with the quick start", false;
    // The campaign's own set-up (the player's candidate first), on the world the world set-up offers.
    auto* setup = dynamic_cast<CCandidateSetupWnd*>(GetGameScreen(GameScreen::CandidateSetup));
    // Mode 0 is the player's own choice and mode 1 the opponent's, which ChooseCandidates relies
    // on. The message shows -1 when the screen is not of the expected class.
    if (!setup || setup->GetMode() != 0)
        return why = "the quick start's candidate set-up is in mode " + std::to_string(setup ? setup->GetMode() : -1), false;
    if (!GetWorld() || !GetWorld()->GetScenario()) return why = "the quick start chose no scenario", false;
    return ChooseCandidates(seed, why);
}

bool Player::ChooseCandidates(unsigned seed, std::string& why)
{
    // The campaign's seed is the world set-up's (the generators are seeded from it at the start).
    if (classWorld* world = GetWorld()) world->SetSetupValue(WorldSetupLayout::kSeed, seed);
    // By now the seed is set; it has to be in place before the second Ready below, which starts
    // the campaign.
    Shot("candidate_setup");
    auto* setup = dynamic_cast<CCandidateSetupWnd*>(GetGameScreen(GameScreen::CandidateSetup));
    if (!setup) return why = "no candidate set-up window", false;
    // The first candidate of each list: the player's, then the opponent's.
    if (!driver_.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36) ||
        !driver_.Click(GameScreen::CandidateSetup, "ReadyBtn") || !driver_.WaitFor([&] { return setup->GetMode() == 1; }, 300))
        return why = "the player's candidate not taken", false;
    // The same list and button serve both choices. The wait for mode 1 above keeps these clicks
    // from falling on the player's list again; this Ready leads to the main screen.
    if (!driver_.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36) ||
        !driver_.Click(GameScreen::CandidateSetup, "ReadyBtn") || !driver_.WaitForScreen(GameScreen::Main, 3000))
        return why = "no campaign after Start", false;
    return true;
}

bool Player::EndWeek(std::string& why)
{
    classWorld* world = GetWorld();
    if (!world) return why = "no world", false;
    // Kept from before the click: the week counts as ended once the world's number is greater than
    // this one.
    const uint32_t week = world->GetCurrentWeek();
    // An open popup can cover the End Week button, which would then not count as reachable.
    AnswerPopups();
    if (!driver_.WaitFor([] { return Reachable(roads::ProgramDriver::Control(GameScreen::Main, "Turn_Button")); }, 600))
        return why = "no End Week button in week " + std::to_string(week) + ":" + CampaignState(), false;
    const std::string before = CampaignState();
    if (!driver_.Click(GameScreen::Main, "Turn_Button")) return why = "End Week not clicked", false;
    // Either sign will do: if both sides finish quickly, the week may already have moved on by the
    // time the request is looked at.
    if (!driver_.WaitFor([&] { return GetGame()->IsWeekRequested(0) || world->GetCurrentWeek() > week; }, 600))
        return why = "End Week not taken in week " + std::to_string(week) + "; before:" + before + "\nafter:" + CampaignState(),
               false;
    // While the opponent plays its part, its interviews and news come up: they are answered too.
    // The opponent thinks on its own thread, on its own clock: while it has not asked for the
    // week's end the wait goes on (a frame may last a few milliseconds with the render thread).
    auto weekOver = [&] { return world->GetCurrentWeek() > week || world->IsCampaignOver(); };
    // A round waits up to 200 and then answers popups. It counts as idle when the opponent has
    // already asked for the week's end and no popup came, and an answered popup sets the count
    // back to 0. So 12 idle rounds in a row give up, while a slow opponent has up to 40 rounds.
    for (int idle = 0, round = 0; idle < 12 && round < 40 && !weekOver(); ++round) {
        driver_.WaitFor(weekOver, 200);
        if (weekOver()) break;
        if (GetGame()->IsWeekRequested(1)) ++idle;
        if (AnswerPopups() > 0) idle = 0;
    }
    // Tested again because the last popups answered may have ended the week. A campaign that is
    // over also counts, since the final week need not be followed by another.
    if (!weekOver()) return why = "week " + std::to_string(week) + " never ended:" + CampaignState(), false;
    return true;
}

bool Player::OpenGameMenu()
{
    // A popup may come up after those answered (the computer's announcement, a week's news) and
    // cover the menu button or take the click: answer it and try again.
    for (int round = 0; round < 8; ++round) {
        // Checked at the start of each round, as the menu may have opened after the previous round
        // stopped waiting for it.
        if (roads::ProgramDriver::Shown(GameScreen::Options)) return true;
        AnswerPopups();
        if (!driver_.WaitFor([] { return Reachable(roads::ProgramDriver::Control(GameScreen::Main, "Menu_Button")); }, 600))
            continue;
        if (driver_.Click(GameScreen::Main, "Menu_Button") && driver_.WaitForScreen(GameScreen::Options)) return true;
    }
    return false;
}

bool Player::OpenSaveScreen()
{
    // A menu already open is used as it is; the way through the main screen is taken when it is
    // not.
    const bool menu = roads::ProgramDriver::Shown(GameScreen::Options) || OpenGameMenu();
    return menu && driver_.ClickWindow(ShownControl(GameScreen::Options, "Options_SaveLoad_Button")) &&
           driver_.WaitForScreen(GameScreen::SaveLoad);
}

bool Player::QuickSave(std::string& why, const std::function<void()>& beforeClick)
{
    if (!OpenGameMenu()) return why = "no game menu:" + CampaignState(), false;
    if (!driver_.WaitFor([] { return CSaveLoadWnd::OpponentWaits(*GetGame()); }, 3000))
        return why = "the opponent never waits:" + CampaignState(), false;
    // Run after the opponent has come to rest and right before the click, so what the caller
    // records here matches the campaign that is about to be saved.
    if (beforeClick) beforeClick();
    if (!driver_.ClickWindow(ShownControl(GameScreen::Options, "Options_QuickSave_Button"))) return why = "no quick save button", false;
    // True means that the button was clicked; the outcome of the save is left to the caller to
    // check.
    return true;
}

bool Player::WaitForLoadedCampaign(uint32_t week, std::string& why)
{
    classGame* game = GetGame();
    if (!driver_.WaitFor([&] {
            // Fetched anew on every check and allowed to be null, because the world may be
            // replaced during the load.
            classWorld* world = GetWorld();
            return game->IsCampaignRunning() && world && world->GetCurrentWeek() == week &&
                   roads::ProgramDriver::Shown(GameScreen::Main) && !roads::ProgramDriver::Shown(GameScreen::SaveLoad) &&
                   !roads::ProgramDriver::Shown(GameScreen::Loading);
        }, 3000))
        return why = "the loaded campaign did not run:" + CampaignState(), false;
    // A few frames for the map's icons to come back; the tips a started campaign opens with are
    // closed.
    driver_.WaitFor([] { return false; }, 90);
    AnswerPopups();
    return true;
}

bool Player::LoadFromSaveScreen(const std::string& name, uint32_t week, std::string& why)
{
    if (!OpenSaveScreen()) return why = "no save screen", false;
    CSaveLoadWnd* screen = FindSaveLoadWnd();
    CCustomListBox* list = screen ? screen->GetList() : nullptr;
    if (!list) return why = "no list of saves", false;
    // The loop below has no early exit, so of several saves with the same name the last one listed
    // is taken.
    MWin* row = nullptr;
    for (CCustomListBoxEntry* entry : list->GetEntries())
        if (auto* save = dynamic_cast<CSaveLoadEntryWnd*>(entry); save && save->GetSaveName() == name) row = save;
    if (!row) return why = "no save named " + name + " listed", false;
    // The selection is read back by name, so a click that landed on another row stops here instead
    // of loading the wrong campaign.
    if (!driver_.ClickWindow(row) || !screen->GetSelectedRow() || screen->GetSelectedRow()->GetSaveName() != name)
        return why = "the row of " + name + " not selected", false;
    MWin* load = roads::ProgramDriver::Control(GameScreen::SaveLoad, "LoadSave_Button_2");
    // A missing button also runs out this wait and is reported with an empty text in the brackets.
    if (!driver_.WaitFor([&] { return load && !load->IsDisabled(); }, 3000))
        return why = "Load stays disabled (" + std::string(load ? load->GetText() : "") + "):" + CampaignState(), false;
    if (!driver_.Click(GameScreen::SaveLoad, "LoadSave_Button_2")) return why = "Load not clicked", false;
    // The loading screen stands while the saved campaign replaces the running one.
    if (!driver_.WaitFor([] { return roads::ProgramDriver::Shown(GameScreen::Loading); }, 120))
        return why = "no loading screen after Load:" + CampaignState(), false;
    // Reached after the loading screen has been seen. Without that step, the campaign that was
    // running before, if in the same week, could pass for the loaded one.
    return WaitForLoadedCampaign(week, why);
}

// Leaves x and y untouched when it returns false.
bool Player::StatePoint(int32_t state, int& x, int& y)
{
    CMapDisplay* display = FindMapDisplay();
    CBXCamera* camera = display ? display->GetMapCamera() : nullptr;
    if (!camera || display->IsHiddenInTree()) return false;
    const RECT r = display->GetScreenRect();
    // A point fits when it lies more than 8 pixels inside the display, the map picks this very
    // state there, and no other window would take the click.
    auto fits = [&](int px, int py) {
        return px > r.left + 8 && px < r.right - 8 && py > r.top + 8 && py < r.bottom - 8 &&
               display->PickState(px, py, nullptr) == state && Reaches(POINT{px, py}, display);
    };
    float anchor[3];
    display->GetStateAnchor(state, anchor);
    D3DXVECTOR2 projected;
    camera->ProjectToScreen(&projected, D3DXVECTOR3(anchor[0], anchor[1], anchor[2]));
    // The search goes outwards in square rings 4 pixels apart: radius 0 tests the anchor itself,
    // radius 4 the eight points around it, and so on up to 40. Testing just the border of each
    // square avoids trying inner points twice.
    const int ax = static_cast<int>(projected.x), ay = static_cast<int>(projected.y);
    // Near the anchor first, then anywhere on the map (an anchor may lie under a panel).
    for (int radius = 0; radius <= 40; radius += 4)
        for (int dy = -radius; dy <= radius; dy += 4)
            for (int dx = -radius; dx <= radius; dx += 4)
                if ((std::abs(dx) == radius || std::abs(dy) == radius) && fits(ax + dx, ay + dy)) {
                    x = ax + dx, y = ay + dy;
                    return true;
                }
    // The fallback scans rows from the top left in steps of 6 pixels, so a visible patch smaller
    // than that can slip through.
    for (int py = r.top + 10; py < r.bottom - 10; py += 6)
        for (int px = r.left + 10; px < r.right - 10; px += 6)
            if (fits(px, py)) {
                x = px, y = py;
                return true;
            }
    return false;
}

void Player::PushMouse(uint32_t type, uint8_t button, int x, int y)
{
    SDL_Window* window = nullptr;
    if (classGame* game = GetGame()) window = bx::win32::GetDisplayWindow(game->GetMainWindowHandle());
    // Zeroed first, so that the fields not set below hold no stray values.
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = window ? SDL_GetWindowID(window) : 0;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.windowID = window ? SDL_GetWindowID(window) : 0;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    // SDL copies the event into its queue, so the local one may go. The frame run after each event
    // keeps a press and its release in separate frames.
    SDL_PushEvent(&event);
    driver_.Frame();
}

bool Player::RightClickState(int32_t state)
{
    int x = 0, y = 0;
    if (!StatePoint(state, x, y)) return false;
    // This first move can itself make the map scroll, which is why the state is looked up a second
    // time before the button goes down.
    PushMouse(SDL_MOUSEMOTION, 0, x, y);
    // The point again: the map may have moved under the pointer.
    if (!StatePoint(state, x, y)) return false;
    PushMouse(SDL_MOUSEMOTION, 0, x, y);
    PushMouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, x, y);
    PushMouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, x, y);
    // The pointer rests in the middle of the screen, away from the map's scrolling edges.
    if (MWin* root = MWin::GetRootWindow()) {
        const RECT r = root->GetScreenRect();
        PushMouse(SDL_MOUSEMOTION, 0, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // True says that the click was sent to the state; whether a token moved there is for the
    // caller to check.
    return true;
}

}  // namespace playthrough

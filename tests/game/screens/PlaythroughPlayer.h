// What the whole-campaign tests share: the player that answers whatever popup comes up by its kind
// and saves a picture of each screen, the way from the title menu into week 1, readouts of the
// shown screens, and the mouse on the campaign map (a state found by projecting its anchor
// through the map camera and right-clicked there).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/shell/GameScreens.h"
#include "tests/game/screens/ProgramDriver.h"

class MWin;

namespace playthrough {

// A control's text on one of the screens ("<none>" when it has no such control).
std::string ScreenText(GameScreen screen, const char* name);
// The number a readout shows, its thousands separators ignored (-1 when it shows none).
int Number(const std::string& text);
// Thousands of dollars as the panels show them: "$1,234,000".
std::string FundsText(int64_t thousands);

// Frame count, median, 95th percentile and longest frame of a run, for the report.
std::string FrameTimeSummary(const std::vector<float>& milliseconds);
// Whether a click at the control's centre reaches it: shown, enabled and not under another window.
bool Reachable(MWin* control);
// What the campaign waits for, for a week that does not end.
std::string CampaignState();
// A text of the "SaveGame" string table (the save names: "QuickSave", "AutoSave").
std::string SaveGameText(const char* key);
// The shown control of that name on the screen (the game menu holds the same names in more than
// one of its panels).
MWin* ShownControl(GameScreen screen, const char* name);

class Player {
public:
    Player(roads::ProgramDriver& driver, const char* road) : driver_(driver), road_(road) {}

    // Answers every popup shown until none is left (each kind's first picture kept); how many.
    // A show's invitation is taken and the interview it opens is played.
    int AnswerPopups(int maxAnswers = 40);
    // The interview shown, played to its end: the host's lines skipped with Stop, each question
    // answered with the first response and Respond; an interview only watched runs on by itself.
    // How many questions were answered (-1 when the interview did not end).
    int PlayInterview();
    // One PNG per screen (a name already saved is skipped when once is set).
    void Shot(const std::string& step, bool once = false);
    const std::vector<std::string>& SeenKinds() const { return seenKinds_; }
    // The responses the player gave in its interviews, by name, in order.
    const std::vector<std::string>& GivenResponses() const { return responses_; }

    // From the title menu through the world and both candidates' set-up to week 1 of a new
    // single-player campaign with the given seed; false with the reason added. The named controls
    // of the world set-up (its check boxes) are clicked before Create.
    bool StartCampaign(unsigned seed, std::string& why, const std::vector<const char*>& worldSetupClicks = {});
    // The same from the candidate set-up a -QUICKSTART program opens on (no title menu).
    bool StartQuickCampaign(unsigned seed, std::string& why);
    // End Week, and the popups of the opponent's part answered, until the week changes.
    bool EndWeek(std::string& why);

    // The game menu of the running campaign opened from the main screen, and the save screen
    // opened from it (from the menu already open: a save or a load leads back to it).
    bool OpenGameMenu();
    bool OpenSaveScreen();
    // The game menu's Quick Save once the save screen would save (the opponent waits for the
    // player's week), what is given run just before the click; false with the reason added.
    bool QuickSave(std::string& why, const std::function<void()>& beforeClick = {});
    // The save of that name loaded from the save screen of the running game, and the loaded
    // campaign running again in its week, on the main screen; false with the reason added.
    bool LoadFromSaveScreen(const std::string& name, uint32_t week, std::string& why);
    // The loaded campaign running in that week on the main screen (the save screen gone), its
    // popups answered.
    bool WaitForLoadedCampaign(uint32_t week, std::string& why);

    // The screen point where a click reaches the campaign map over the state (false when the
    // state is not on screen or covered).
    static bool StatePoint(int32_t state, int& x, int& y);
    // A right click there (the map moves the selected token to the state).
    bool RightClickState(int32_t state);

private:
    // Both candidates taken on the shown candidate set-up, up to week 1.
    bool ChooseCandidates(unsigned seed, std::string& why);
    void PushMouse(uint32_t type, uint8_t button, int x, int y);

    roads::ProgramDriver& driver_;
    std::string road_;
    std::vector<std::string> shots_;
    std::vector<std::string> seenKinds_;
    std::vector<std::string> responses_;
};

}  // namespace playthrough

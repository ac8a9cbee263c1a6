/*
 * Drives one side of a two-sided game test: m_driver runs and clicks the game while m_pipe trades
 * named steps and values with the other side. Waits are counted in frames and end early once the
 * other side is gone, so a failure there does not use up the whole limit here. Failed waits and
 * blank shots are recorded as non-fatal test failures, so callers must check the result if they
 * need to stop.
 */
#include "tests/game/online/match/MatchPlayer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "engine/ui/MWin.h"
#include "tests/game/screens/PlaythroughPlayer.h"

namespace match {

std::string MatchPlayer::Role()
{
    const char* role = std::getenv("BX_MATCH_ROLE");
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    return role ? role : "";
}

MatchPlayer::MatchPlayer() = default;

MatchPlayer::~MatchPlayer()
{
    if (::testing::Test::HasFailure()) m_driver.KeepLog(Role());
    m_driver.Stop();
}

void MatchPlayer::Tell(const std::string& step) { m_pipe.Tell(step); }

bool MatchPlayer::Heard(const std::string& step)
{
    m_pipe.Read();
    return m_pipe.Heard(step);
}

bool MatchPlayer::Await(const std::string& step, int maxFrames)
{
    // The wait also ends when the other side goes, so the step is checked again; that last read
    // still finds a step told just before the end.
    const bool heard = m_driver.WaitFor([&] { return Heard(step) || m_pipe.OtherGone(); }, maxFrames) && Heard(step);
    if (!heard)
        ADD_FAILURE() << Role() << " never heard \"" << step << "\"" << (m_pipe.OtherGone() ? " (the other ended)" : "");
    return heard;
}

std::string MatchPlayer::AwaitValue(const std::string& key, int maxFrames)
{
    auto told = [&] {
        m_pipe.Read();
        return m_pipe.HasValue(key);
    };
    if (!m_driver.WaitFor([&] { return told() || m_pipe.OtherGone(); }, maxFrames) || !told()) {
        ADD_FAILURE() << Role() << " never heard the value of \"" << key << "\""
                      << (m_pipe.OtherGone() ? " (the other ended)" : "");
        return "";
    }
    return m_pipe.Value(key);
}

int MatchPlayer::AnswerPopups(int maxAnswers)
{
    struct Answer {
        GameScreen screen;
        const char* name;
        std::vector<const char*> buttons;
    };
    static const std::vector<Answer> answers = {
        {GameScreen::HelpPad, "help_pad", {"HelpPad_Next_Done_Button"}},
        {GameScreen::MessageBox, "message_box", {"YesBtn", "CloseBtn"}},
        {GameScreen::TVShowPopup, "tv_show", {"YesBtn", "NoBtn"}},
        {GameScreen::Newspaper, "newspaper", {"DoneBtn"}},
        {GameScreen::AnnounceActivist, "activist", {"DoneBtn"}},
        {GameScreen::News, "news", {"DoneBtn", "DoneButton"}},
    };
    int answered = 0;
    for (bool any = true; any && answered < maxAnswers;) {
        any = false;
        // The condition never holds, so this simply lets 4 frames pass for a click to take effect
        // or a popup to appear.
        m_driver.WaitFor([] { return false; }, 4);
        for (const Answer& popup : answers) {
            if (!roads::ProgramDriver::Shown(popup.screen)) continue;
            // insert reports true only for a new name, so a popup that returns is answered again
            // but not shot again.
            if (m_popupShots.insert(popup.name).second) Shot(std::string("popup_") + popup.name);
            // A popup under another one waits for it, as for a player: only a button the
            // pointer reaches is clicked.
            for (const char* button : popup.buttons)
                if (MWin* control = roads::ProgramDriver::Control(popup.screen, button);
                    playthrough::Reachable(control) && m_driver.ClickWindow(control)) {
                    any = true;
                    ++answered;
                    break;
                }
            // One click may change what is shown, so the search restarts from the top of the table
            // after more frames.
            if (any) break;
        }
    }
    return answered;
}

bool MatchPlayer::Shot(const std::string& step)
{
    char number[8];
    // Counting up first makes the third shot, of step "lobby", "03_lobby".
    std::snprintf(number, sizeof(number), "%02d", ++m_shots);
    m_driver.Shot(Role(), std::string(number) + "_" + step);
    const bool drawn = m_driver.ShotWidth() > 0 && m_driver.ShotColours() > 16;
    EXPECT_TRUE(drawn) << Role() << ": the shot of " << step << " is blank";
    return drawn;
}

bool MatchPlayer::Retype(GameScreen screen, const char* name, const std::string& text)
{
    MWin* field = roads::ProgramDriver::Control(screen, name);
    if (!field || !m_driver.Click(screen, name)) return false;
    // Backspace deletes leftwards, so the caret goes to the end first; the loop then clears up to
    // 24 characters.
    m_driver.Key(SDLK_END);
    for (int i = 0; i < 24; ++i) m_driver.Key(SDLK_BACKSPACE);
    m_driver.TypeText(text);
    return true;
}

}  // namespace match

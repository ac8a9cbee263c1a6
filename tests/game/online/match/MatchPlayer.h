// One player of a two-process match: the game program run in this process by the road driver,
// and the pipe to the referee that carries this player's steps out and the other's in. Each
// screen reached is saved as "<role>_<nn>_<step>.png"; the program's log is kept beside the
// screenshots when the player's part failed.
#pragma once

#include <SDL.h>

#include <map>
#include <set>
#include <string>

#include "tests/game/online/match/StepPipe.h"
#include "tests/game/screens/ProgramDriver.h"

namespace match {

class MatchPlayer {
public:
    // The role this process plays ("" in the referee's run).
    static std::string Role();

    MatchPlayer();
    ~MatchPlayer();
    MatchPlayer(const MatchPlayer&) = delete;
    MatchPlayer& operator=(const MatchPlayer&) = delete;

    roads::ProgramDriver& Driver() { return m_driver; }

    // Tells the other player a step ("hosting", "ready", ...).
    void Tell(const std::string& step);
    // Runs the program's frames until the other player told the step; false when the other ended
    // (its pipe closed) or the frames ran out.
    bool Await(const std::string& step, int maxFrames = 6000);
    // Whether the other player told the step already (reads what arrived, runs no frame).
    bool Heard(const std::string& step);
    // A value told as the step "<key>=<value>": runs frames until the other told it; empty (and a
    // failure) when it never came.
    std::string AwaitValue(const std::string& key, int maxFrames = 6000);

    // Answers the popups of a campaign's start and week (help, tips, message boxes, news) until
    // none is shown; how many were answered.
    int AnswerPopups(int maxAnswers = 40);

    // A screenshot of the screen reached, numbered in order; false when the frame is blank.
    bool Shot(const std::string& step);

    // Replaces the text of the named edit control of the screen by the text (clicked, emptied
    // with the end key and backspaces, typed).
    bool Retype(GameScreen screen, const char* name, const std::string& text);

private:
    roads::ProgramDriver m_driver;
    StepPipe m_pipe;
    int m_shots = 0;
    std::set<std::string> m_popupShots;
};

}  // namespace match

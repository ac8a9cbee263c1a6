// What the game controller's test stand-ins recorded (see ControllerStandIns.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class classPlayer;

namespace controllerstandins {

struct ScheduledActivist {
    int32_t week, state, kind;
    bool operator==(const ScheduledActivist&) const = default;
};
struct ScheduledInterview {
    int32_t week, state, side;
    std::string secondText, forumName;
};
struct MainScreen {
    bool exists = false;
    bool shown = false;
    int32_t selectedState = -1;
    std::vector<int32_t> mapModes, viewButtons, chatBalloons;
    std::vector<std::pair<int32_t, classPlayer*>> stateDetails;
};
struct Lobby {
    bool exists = false;
    bool shown = false;
    bool hostingLAN = false;
    int connections = 0;
    int prompts = 0;
};

extern std::vector<ScheduledActivist> g_activists;
extern std::vector<ScheduledInterview> g_interviews;
extern MainScreen g_main;
extern Lobby g_lobby;
void Reset();

}  // namespace controllerstandins

// What the lobby stand-in of the online processes' test recorded.
#pragma once

#include <string>
#include <vector>

namespace onlineprocessstandins {

struct Lobby {
    bool exists = false;
    std::vector<std::vector<std::string>> refreshes;   // game names per handed listing
};
extern Lobby g_lobby;

}  // namespace onlineprocessstandins

// Stand-ins for the shell program's tests: a private home for the user folder and the registry,
// the window toolkit's root window recording the events it receives (RootWindowStandIns.cpp,
// left out where the real toolkit is used), and a launch data record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace shellstandins {

struct Event {
    uint32_t word;
    uint32_t first;
    uint32_t second;
};

// Every routed mouse event / every event delivered to the root callback, in order.
std::vector<Event>& Routed();
std::vector<Event>& Delivered();
// Whether the root window answers ready (default true).
void SetRootReady(bool ready);
bool IsRootReady();
// The folder that HOME, XDG_DOCUMENTS_DIR, XDG_CONFIG_HOME and XDG_DATA_HOME point into (set
// before anything of the test runs).
const std::filesystem::path& Home();
// The user folder the shell makes there.
std::filesystem::path UserFolder();

// What the stand-in HTTP poster was given and answers.
struct PosterRecord {
    std::string name, address, request, reply;
    uint32_t result = 0;
};
PosterRecord& Poster();

} // namespace shellstandins

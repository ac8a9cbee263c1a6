// Stand-in for the saved-game worker until it is built, and for the overlay's message window:
// the worker's hooks as the save needs them, the texts it would show recorded.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace clienttest {

struct OverlayTexts {
    std::mutex lock;
    std::vector<std::string> shown;
    std::vector<std::string> Take()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::string> out;
        out.swap(shown);
        return out;
    }
};
OverlayTexts& Overlay();

} // namespace clienttest

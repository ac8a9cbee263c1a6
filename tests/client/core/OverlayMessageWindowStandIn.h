// Stand-in for the overlay's message window: the texts it was asked to show, recorded.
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

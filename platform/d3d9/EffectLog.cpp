// The effect layer's log callback.
#include "platform/d3d9/EffectLog.h"

#include <atomic>

namespace bxfx {

namespace {
// Holds the installed callback; effectLog loads it once, so the null test and the call use the
// same pointer.
std::atomic<EffectLogCallback> g_callback{nullptr};
}

void setEffectLogCallback(EffectLogCallback callback)
{
    g_callback.store(callback);
}

void effectLog(const std::string& line)
{
    if (EffectLogCallback cb = g_callback.load())
        cb(line.c_str());
}

} // namespace bxfx

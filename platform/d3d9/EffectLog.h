// The effect layer's log: a callback the engine installs; without one, nothing is written.
#pragma once

#include <string>

namespace bxfx {

using EffectLogCallback = void (*)(const char* line);

void setEffectLogCallback(EffectLogCallback callback);
void effectLog(const std::string& line);

} // namespace bxfx

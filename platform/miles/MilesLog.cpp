// The sound layer's log line sink: the engine's callback, else standard error.
#include "platform/miles/MilesLog.h"

#include "platform/miles/MilesMixing.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<MilesLogCallback> g_callback{nullptr};
}

void MilesSetLogCallback(MilesLogCallback callback)
{
    g_callback = callback;
}

namespace miles {

void Log(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (MilesLogCallback callback = g_callback.load())
        callback(line);
    else
        std::fprintf(stderr, "miles: %s\n", line);
}

} // namespace miles

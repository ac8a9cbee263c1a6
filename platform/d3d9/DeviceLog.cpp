// The device layer's log line sink.
#include "platform/d3d9/DeviceLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace bx::d3d9 {
namespace {
// Formats each message into a stack buffer and passes it to the installed callback, or to stderr
// without one.
std::atomic<DeviceLogCallback> g_callback{nullptr};
}

void SetDeviceLogCallback(DeviceLogCallback callback)
{
    g_callback = callback;
}

void DeviceLog(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut at 1023 characters.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // A single load keeps the tested and the called pointer the same.
    if (DeviceLogCallback callback = g_callback.load()) callback(line);
    else std::fprintf(stderr, "d3d9: %s\n", line);
}

} // namespace bx::d3d9

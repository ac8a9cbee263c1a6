// The device layer's log: a callback the engine installs; without one, lines go to stderr.
#pragma once

namespace bx::d3d9 {

using DeviceLogCallback = void (*)(const char* line);

// Installs the callback (null restores the default); callable from any thread.
void SetDeviceLogCallback(DeviceLogCallback callback);
// Formats and logs one line (printf conventions, no trailing newline needed).
void DeviceLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace bx::d3d9

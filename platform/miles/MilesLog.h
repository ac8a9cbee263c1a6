// The sound layer's log line sink.
#pragma once

namespace miles {

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace miles

// Points the debug log at a private file for one test and reads back what was written.
#pragma once

#include "engine/foundation/DebugLog.h"
#include "tests/support/TempDir.h"

#include <string>

namespace bxtest {

class LogCapture {
public:
    LogCapture() : path_((dir_ / "debug.err").string()) { SetDebugLogPath(path_.c_str()); }
    ~LogCapture() { SetDebugLogPath(static_cast<const char*>(nullptr)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Read() const { return readFile(path_); }
    const std::string& path() const { return path_; }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::string path_;
};

// Number of times needle occurs in text.
inline size_t CountOf(const std::string& text, const std::string& needle)
{
    size_t n = 0;
    for (size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + needle.size())) ++n;
    return n;
}

// True when text has the shape of pattern, where '#' stands for any digit.
inline bool MatchesDigitPattern(const std::string& text, const std::string& pattern)
{
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (pattern[i] == '#' ? (text[i] < '0' || text[i] > '9') : text[i] != pattern[i]) return false;
    }
    return true;
}

} // namespace bxtest

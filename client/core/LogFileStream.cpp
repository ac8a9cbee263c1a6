// The library-wide log file stream behind the debug log's console echo.
#include "client/core/LogFileStream.h"

#include <fstream>
#include <mutex>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/PathResolver.h"

namespace {

struct LogFile {
    std::mutex lock;
    std::ofstream stream;
    std::u16string path;

    ~LogFile() { Close(); }

    void Close()
    {
        // Detach first: the debug log must never write into a closed or destroyed stream.
        SetConsoleEchoStream(nullptr);
        if (stream.is_open()) stream.close();
    }
};

LogFile& TheLogFile()
{
    static LogFile file;
    return file;
}

} // namespace

int OpenLogFileStream(const char16_t* path)
{
    LogFile& f = TheLogFile();
    std::lock_guard<std::mutex> guard(f.lock);
    f.Close();
    f.path = path ? path : u"";
    if (f.path.empty()) return 0;
    f.stream.open(bx::path::Resolve(ToUtf8(f.path.c_str())), std::ios::out | std::ios::app);
    if (!f.stream.is_open()) return 0;
    f.stream.clear();
    SetConsoleEchoStream(&f.stream);
    return 1;
}

void CloseLogFileStream()
{
    LogFile& f = TheLogFile();
    std::lock_guard<std::mutex> guard(f.lock);
    f.Close();
}

const char16_t* GetLogFileStreamPath()
{
    return TheLogFile().path.c_str();
}

// A packet logger that writes its lines to a CSV file, flushed line by line.
#pragma once

#include <cstdio>
#include <string>

#include "platform/raknet/PacketLogger.h"

namespace RakNet {

class PacketFileLogger : public PacketLogger {
public:
    PacketFileLogger() = default;
    PacketFileLogger(const PacketFileLogger&) = delete;
    PacketFileLogger& operator=(const PacketFileLogger&) = delete;
    ~PacketFileLogger() override;

    // Creates "<prefix>_<ms>.csv" (the peer's clock when attached, else GetTime()), writes the
    // header line and keeps the file until the next StartLog or the logger's end. False, and
    // no file, when it cannot be created; an earlier log is closed either way.
    bool StartLog(const char* filenamePrefix);
    const std::string& GetFileName() const { return m_fileName; }

    void WriteLog(const char* line) override;

private:
    std::FILE* m_file = nullptr;
    std::string m_fileName;
};

} // namespace RakNet

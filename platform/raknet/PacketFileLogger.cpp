// A packet logger writing to a CSV file.
#include "platform/raknet/PacketFileLogger.h"

#include "platform/raknet/RakClock.h"
#include "platform/raknet/RakPeer.h"

namespace RakNet {

// Opens a new CSV file for each StartLog and appends the lines that the base class's Write hands
// to WriteLog under m_mutex. StartLog swaps the file under that same mutex, so no line is being
// written while the old file closes.
PacketFileLogger::~PacketFileLogger()
{
    if (m_file) std::fclose(m_file);
}

bool PacketFileLogger::StartLog(const char* filenamePrefix)
{
    std::FILE* file = nullptr;
    std::string name;
    if (filenamePrefix) {
        const Time now = GetPeer() ? GetPeer()->GetTime() : RakNet::GetTime();
        name = std::string(filenamePrefix) + "_" + std::to_string(static_cast<int>(now)) + ".csv";
        file = std::fopen(name.c_str(), "w");
    }
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_file) std::fclose(m_file);
        m_file = file;
        m_fileName = file ? name : std::string();
    }
    if (!file) return false;
    // Write locks m_mutex itself and that mutex is not recursive, so the header waits until the
    // block above has released it.
    LogHeader();
    return true;
}

void PacketFileLogger::WriteLog(const char* line)
{
    if (!m_file) return;
    std::fputs(line, m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

} // namespace RakNet

// A plugin that writes one comma-separated line per message of the peer's reliability layer,
// sent or received. Subclasses choose where the lines go (WriteLog), how identifiers of 103 and
// above are named (UserIDTOString), and may replace the per-message hook while writing their
// own lines through the same formatter (FormatLine).
//
// Columns: direction ("Snd"/"Rcv"), type ("Msg", or "Tms" for a time-stamped message, named by
// the identifier after the time), message number, datagram number, name, bits, time (the
// peer's clock, ms), local address, remote address, split id, split index, split count,
// ordering index.
#pragma once

#include <mutex>
#include <string>

#include "platform/raknet/PluginInterface.h"

namespace RakNet {

class PacketLogger : public PluginInterface {
public:
    PacketLogger() = default;
    ~PacketLogger() override = default;

    void OnReliabilityMessage(const ReliabilityMessage& message, bool sent) override;

    // The header line (no line end).
    static const char* GetHeader();
    // Writes the header line through WriteLog.
    virtual void LogHeader();
    // Per message: by default one line of type "Msg" (or "Tms") named by IDTOString.
    virtual void OnReliabilityLayerPacket(const ReliabilityMessage& message, bool sent);
    // Identifiers 0-102 by their names; 103 and above through UserIDTOString.
    virtual const char* IDTOString(unsigned char id);
    // "ID_USER_%u" unless a subclass knows better. The text lives until the next call.
    virtual const char* UserIDTOString(unsigned char id);
    // One line: every column from the message, with the direction, type and name given. Commas
    // and line ends in the name become spaces, so that every line keeps its columns.
    std::string FormatLine(const char* direction, const char* type, const ReliabilityMessage& message,
                           const char* name) const;
    // A line of other news (the NAT punchthrough's debug lines): direction "Lcl", the type, and
    // the text in the name column; the other columns are empty.
    void WriteMiscellaneous(const char* type, const char* text);
    // Where lines go: standard output by default. 'line' has no line end. Called with the
    // logger's lock held: lines from several threads never interleave.
    virtual void WriteLog(const char* line);
    // Lines written so far through this logger.
    unsigned long GetLineCount() const;

protected:
    void Write(const std::string& line);
    mutable std::mutex m_mutex;                 // held around WriteLog

private:
    unsigned long m_lines = 0;
    std::string m_userName;
};

} // namespace RakNet

// A private ngircd on a free loopback port for the chat tests, and a raw IRC client over a
// plain socket to talk to it beside the library.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace irctest {

class IrcTestServer {
public:
    // Writes a configuration into 'folder' and starts the server; Port() is 0 when it failed.
    explicit IrcTestServer(const std::filesystem::path& folder);
    // Stops it by its pid (SIGTERM, then SIGKILL after 5 s) and waits.
    ~IrcTestServer();
    IrcTestServer(const IrcTestServer&) = delete;
    IrcTestServer& operator=(const IrcTestServer&) = delete;

    uint16_t Port() const { return m_port; }
    static const char* Name() { return "irc.test.local"; }
    // Ends the server at once (SIGKILL), as a crash would.
    void Kill();
    // Starts it again on the same port.
    bool Restart();

private:
    bool Launch();
    std::filesystem::path m_folder;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
};

// A raw client: registers with USER/NICK, reads lines.
class RawIrcClient {
public:
    RawIrcClient() = default;
    ~RawIrcClient();
    RawIrcClient(const RawIrcClient&) = delete;
    RawIrcClient& operator=(const RawIrcClient&) = delete;

    // Connects and registers; true once the end of the message of the day arrived.
    bool Connect(uint16_t port, const std::string& nick);
    void Send(const std::string& line);          // CR LF appended
    // Reads until a line containing 'text' arrives (returned), or "" after the time-out. Lines
    // read on the way are kept in Seen().
    std::string WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    const std::vector<std::string>& Seen() const { return m_seen; }
    void Close();

private:
    bool ReadLine(std::string& line, std::chrono::steady_clock::time_point until);
    int m_fd = -1;
    std::string m_buffer;
    std::vector<std::string> m_seen;
};

} // namespace irctest

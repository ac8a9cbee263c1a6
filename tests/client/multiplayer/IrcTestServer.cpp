// The private ngircd and the raw client of the chat tests.
#include "tests/client/multiplayer/IrcTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

// Runs an ngircd process for the tests and talks to it over loopback TCP. The constructor picks a
// port, and Launch writes the configuration, spawns the server and waits until the port accepts;
// Kill and Restart end it and launch it again. A negative m_pid means that no server is held, so
// there is nothing to signal or reap. The raw client consumes replies in order through one buffer,
// so its waits must follow the order in which the lines arrive.
extern char** environ;

namespace irctest {

namespace {

// Binding to port 0 lets the kernel choose a free port, which getsockname reads back. The port is
// released before the server takes it, so another process can get in between; the constructor
// therefore makes up to five attempts.
uint16_t FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t size = sizeof at;
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
    close(fd);
    return ntohs(at.sin_port);
}

int ConnectLoopback(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

IrcTestServer::IrcTestServer(const std::filesystem::path& folder) : m_folder(folder)
{
    std::filesystem::create_directories(m_folder / "include");
    for (int attempt = 0; attempt < 5 && m_pid < 0; ++attempt) {
        m_port = FreeLoopbackPort();
        if (!Launch())
            m_port = 0;
    }
}

bool IrcTestServer::Launch()
{
    const std::filesystem::path conf = m_folder / "ngircd.conf";
    {
        // The inner block closes the stream, so the file is fully written before the server reads
        // it.
        std::ofstream out(conf);
        // Some settings carry the tests: MotdPhrase provides the message of the day whose end
        // Connect waits for, PingTimeout brings a PING after 2 s of silence, and MaxConnectionsIP
        // = 0 lifts the limit for clients that share one address.
        out << "[Global]\n"
            << "Name = " << Name() << "\n"
            << "Info = chat test server\n"
            << "Listen = 127.0.0.1\n"
            << "Ports = " << m_port << "\n"
            << "MotdPhrase = Welcome to the chat test server\n"
            << "[Limits]\n"
            << "MaxConnectionsIP = 0\n"
            << "MaxPenaltyTime = 0\n"
            << "MaxNickLength = 30\n"
            << "PingTimeout = 2\n"
            << "[Options]\n"
            << "DNS = no\n"
            << "Ident = no\n"
            << "PAM = no\n"
            << "IncludeDir = " << (m_folder / "include").string() << "\n";
    }
    const std::string confText = conf.string();
    const std::string logPath = (m_folder / "ngircd.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in the order added, so standard error follows standard output into the log
    // only when this comes after the open.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // With -n the server stays in the foreground, so the spawned pid is the server itself and can
    // be signalled and waited for.
    const char* argv[] = {"/usr/sbin/ngircd", "-n", "-f", confText.c_str(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    // Ready when its port accepts.
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        // A server that exits early, for instance because it can't bind its port, is reaped here
        // and ends the wait at once.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return false;
        const int fd = ConnectLoopback(m_port);
        if (fd >= 0) {
            close(fd);
            m_pid = pid;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

void IrcTestServer::Kill()
{
    if (m_pid < 0)
        return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

bool IrcTestServer::Restart()
{
    Kill();
    // m_port is left alone, so clients find the server where it was. A failed launch is repeated
    // after 50 ms, up to 100 times.
    for (int i = 0; i < 100; ++i) {
        if (Launch())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

IrcTestServer::~IrcTestServer()
{
    if (m_pid < 0)
        return;
    kill(m_pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        // WNOHANG returns 0 while the server still runs; 500 rounds of 10 ms make the 5 s of
        // grace.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Kill();
}

RawIrcClient::~RawIrcClient()
{
    Close();
}

void RawIrcClient::Close()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

bool RawIrcClient::Connect(uint16_t port, const std::string& nick)
{
    m_fd = ConnectLoopback(port);
    if (m_fd < 0)
        return false;
    Send("NICK " + nick);
    Send("USER " + nick + " 0 * :" + nick);
    return !WaitFor(" 376 ").empty();
}

void RawIrcClient::Send(const std::string& line)
{
    const std::string bytes = line + "\r\n";
    size_t at = 0;
    while (m_fd >= 0 && at < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error instead of a SIGPIPE that would end the test program.
        const ssize_t n = send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        at += static_cast<size_t>(n);
    }
}

bool RawIrcClient::ReadLine(std::string& line, std::chrono::steady_clock::time_point until)
{
    for (;;) {
        // Buffered lines come first, even after the deadline. From "A\r\nB" the caller gets "A",
        // and "B" stays in the buffer until its line feed arrives.
        const size_t lf = m_buffer.find('\n');
        if (lf != std::string::npos) {
            line = m_buffer.substr(0, lf);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            m_buffer.erase(0, lf + 1);
            return true;
        }
        // Computed anew in each round, so data that trickles in can't extend the wait past the
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (m_fd < 0 || left.count() <= 0)
            return false;
        pollfd wait{m_fd, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) != 1)
            return false;
        char chunk[4096];
        const ssize_t n = recv(m_fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        m_buffer.append(chunk, static_cast<size_t>(n));
    }
}

std::string RawIrcClient::WaitFor(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    std::string line;
    while (ReadLine(line, until)) {
        m_seen.push_back(line);
        // PINGs are answered only while a wait is reading: "PING :abc" gives "PONG :abc". This
        // precedes the match, so a PING that is itself the awaited line is answered too.
        if (line.compare(0, 5, "PING ") == 0)
            Send("PONG " + line.substr(5));
        if (line.find(text) != std::string::npos)
            return line;
    }
    return "";
}

} // namespace irctest

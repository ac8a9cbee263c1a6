// The tests' CONNECT proxy: one thread accepts, one thread per tunnel relays both ways with poll.
#include "support/ConnectProxy.h"

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bxtest {

namespace {

// Connects to host:port; -1 on failure.
int connectTo(const std::string& host, const std::string& port)
{
    addrinfo hints{};
    // Without a socket type the lookup would list each address once per type. The family stays
    // open, so IPv4 and IPv6 both qualify.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    // Tries the addresses in turn and stops at the first that connects; a failed one is closed and
    // fd goes back to -1 so the loop carries on.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(found);
    return fd;
}

// send may take only part of the data, so this repeats with the rest. MSG_NOSIGNAL turns a
// vanished peer into a false result instead of a SIGPIPE that would end the test process.
bool sendAll(int fd, const char* data, size_t n)
{
    while (n) {
        ssize_t w = send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

} // namespace

// Any failure returns early with m_port still 0, which is what running() reports. The port in the
// address is left at 0 so the system chooses one, and getsockname reads it back. The thread starts
// last, once the fields it uses are set.
ConnectProxy::ConnectProxy()
{
    if (pipe2(m_wake, O_CLOEXEC) != 0)
        return;
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_listen, 16) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

ConnectProxy::~ConnectProxy()
{
    // The byte is never read from the pipe, so its read end stays ready and the single write wakes
    // the acceptor and every tunnel.
    m_stopping = true;
    if (m_wake[1] >= 0) {
        char c = 1;
        ssize_t ignored = write(m_wake[1], &c, 1);
        static_cast<void>(ignored);
    }
    // The acceptor goes first because it alone adds to m_threads; after that the list can be
    // walked without m_lock. Holding the lock here could deadlock with a tunnel that is recording
    // its target.
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread& t : m_threads)
        t.join();
    if (m_listen >= 0)
        close(m_listen);
    // Closed only after the joins, as the threads poll this pipe until they end.
    for (int fd : m_wake)
        if (fd >= 0)
            close(fd);
}

std::vector<std::string> ConnectProxy::targets() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_targets;
}

void ConnectProxy::acceptLoop()
{
    while (!m_stopping) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        std::lock_guard<std::mutex> hold(m_lock);
        // Finished tunnels stay in the list until the destructor joins them.
        m_threads.emplace_back([this, client] { serve(client); });
    }
}

// Owns the client socket and closes it on each way out.
void ConnectProxy::serve(int client)
{
    // The request head, up to the blank line.
    std::string head;
    char buffer[16384];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
        pollfd fds[2] = {{client, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // Ten seconds without data, or the wake byte, drops the client.
        if (poll(fds, 2, 10000) <= 0 || fds[1].revents) {
            close(client);
            return;
        }
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) {
            close(client);
            return;
        }
        head.append(buffer, static_cast<size_t>(n));
    }
    std::string line = head.substr(0, head.find("\r\n"));
    std::string target;
    if (line.rfind("CONNECT ", 0) == 0)
        target = line.substr(8, line.find(' ', 8) - 8);
    size_t colon = target.rfind(':');
    int server = -1;
    if (colon != std::string::npos) {
        {
            // Recorded before connecting, so targets that turn out unreachable are listed too. The
            // inner block frees the lock before the slow connect, which would otherwise hold up
            // targets() and the acceptor.
            std::lock_guard<std::mutex> hold(m_lock);
            m_targets.push_back(target);
        }
        server = connectTo(target.substr(0, colon), target.substr(colon + 1));
    }
    if (server < 0) {
        const char* refusal = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        sendAll(client, refusal, std::strlen(refusal));
        close(client);
        return;
    }
    const char* ok = "HTTP/1.1 200 Connection established\r\n\r\n";
    sendAll(client, ok, std::strlen(ok));
    // Bytes that arrived together with the head, such as the start of a TLS handshake, already
    // left the socket and would be lost if not passed on here.
    std::string early = head.substr(head.find("\r\n\r\n") + 4);
    if (!early.empty())
        sendAll(server, early.data(), early.size());
    for (;;) {
        pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (poll(fds, 3, -1) < 0)
            continue;
        if (fds[2].revents)
            break;
        // Handles one side per pass, the client first; data waiting on the other is picked up by
        // the next poll. A hang-up also sets revents, and recv then returns 0 or an error, which
        // ends both directions.
        int from = fds[0].revents ? client : server;
        int to = from == client ? server : client;
        ssize_t n = recv(from, buffer, sizeof buffer, 0);
        if (n <= 0 || !sendAll(to, buffer, static_cast<size_t>(n)))
            break;
    }
    close(server);
    close(client);
}

} // namespace bxtest

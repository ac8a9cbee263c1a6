// The peer's receive wait, as callers see it: which descriptor the network thread waits on for
// each socket. A caller that takes over reading a socket (the socket fork) moves the wait for
// that socket to another descriptor, and can move it back.
#pragma once

#include <functional>
#include <map>
#include <mutex>

namespace RakNet {

class ReceiveEvent {
public:
    // 'changed' runs after every change, so that the network thread looks again at once.
    explicit ReceiveEvent(std::function<void()> changed) : m_changed(std::move(changed)) {}
    ReceiveEvent(const ReceiveEvent&) = delete;
    ReceiveEvent& operator=(const ReceiveEvent&) = delete;

    // The wait for 'socket' watches 'descriptor' from now on; when it is readable the socket's
    // layer is asked to receive for the socket (and may read 'descriptor' in its place).
    // False for a negative socket or descriptor.
    bool WaitOn(int socket, int descriptor);
    // The wait for 'socket' watches the socket's own descriptor again.
    void Restore(int socket);
    // The descriptor the wait for 'socket' watches instead of its own; -1 when none.
    int GetRedirect(int socket) const;
    // Forgets every redirection (the peer's shut-down).
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::map<int, int> m_redirects;     // socket -> descriptor watched for it
    std::function<void()> m_changed;
};

} // namespace RakNet

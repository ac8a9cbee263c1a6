// A small HTTP CONNECT proxy on loopback for tests: tunnels to the target each client names and
// records the targets in order.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bxtest {

class ConnectProxy {
public:
    ConnectProxy();        // listens on 127.0.0.1, a port the system chooses
    ~ConnectProxy();       // closes every tunnel and joins its threads
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    bool running() const { return m_port > 0; }
    int port() const { return m_port; }
    // "host:port" of every CONNECT received, in order.
    std::vector<std::string> targets() const;

private:
    void acceptLoop();
    void serve(int client);

    int m_listen = -1;
    int m_wake[2] = {-1, -1};     // written once to stop every loop
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_lock;
    std::vector<std::string> m_targets;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

} // namespace bxtest

// A relay-host process of a test: started (perhaps inside a network namespace) with its
// standard output read line by line, stopped with SIGTERM.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace relay_test {

class RelayHostProcess {
public:
    // argv[0] is the program; 'netns' runs it through "ip netns exec".
    explicit RelayHostProcess(std::vector<std::string> args, const std::string& netns = std::string())
    {
        if (!netns.empty()) args.insert(args.begin(), {"ip", "netns", "exec", netns});
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int failed = netns.empty() ? posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ)
                                         : posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (failed != 0) {
            m_pid = -1;
            close(out[0]);
            return;
        }
        m_reader = std::thread([this, fd = out[0]] {
            FILE* in = fdopen(fd, "r");
            char buffer[4096];
            while (in && std::fgets(buffer, sizeof buffer, in)) {
                std::lock_guard lock(m_mutex);
                m_lines.emplace_back(buffer);
                m_changed.notify_all();
            }
            if (in) std::fclose(in);
        });
    }
    ~RelayHostProcess()
    {
        Stop();
        if (m_reader.joinable()) m_reader.join();
    }
    RelayHostProcess(const RelayHostProcess&) = delete;
    RelayHostProcess& operator=(const RelayHostProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    // The first line holding 'part' within the wait; empty when none came.
    std::string WaitLine(const std::string& part, int ms = 10000)
    {
        std::unique_lock lock(m_mutex);
        std::string found;
        m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (const std::string& line : m_lines)
                if (line.find(part) != std::string::npos) {
                    found = line;
                    return true;
                }
            return false;
        });
        return found;
    }
    size_t CountLines(const std::string& part)
    {
        std::lock_guard lock(m_mutex);
        size_t n = 0;
        for (const std::string& line : m_lines) n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    // The port and GUID of the READY line.
    bool Ready(unsigned& port, std::string& guid, int ms = 10000)
    {
        const std::string line = WaitLine("READY port=", ms);
        char text[128] = {};
        if (line.empty() || std::sscanf(line.c_str(), "READY port=%u guid=%127s", &port, text) != 2) return false;
        guid = text;
        return true;
    }
    // SIGTERM and the exit status (-1 when it did not end within the wait).
    int Stop(int ms = 10000) { return End(true, ms); }
    // SIGKILL: the program goes without a word to its peers.
    int Kill(int ms = 10000)
    {
        if (m_pid > 0) kill(m_pid, SIGKILL);
        return End(false, ms);
    }
    // The exit status of a program that ends by itself.
    int Wait(int ms = 10000) { return End(false, ms); }

private:
    int End(bool terminate, int ms)
    {
        if (m_pid <= 0) return m_status;
        if (terminate) kill(m_pid, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int status = 0;
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                m_pid = -1;
                return m_status = -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
        return m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t m_pid = -1;
    int m_status = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

} // namespace relay_test

// Library clients of the connection tests: a driver program per player (standard input and output
// piped to the test) and the nat-facilitator program, each stopped when its object goes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/relay-host/RelayHostProcess.h"

extern char** environ;

namespace mp_test {

// A child with its standard input and output piped to the test.
class Child {
public:
    Child(std::vector<std::string> args, const std::vector<std::string>& extraEnvironment)
    {
        // A program that died must not take the test with it when told something more.
        static const bool ignored = [] {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            return sigaction(SIGPIPE, &ignore, nullptr) == 0;
        }();
        (void)ignored;
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> environment;
        // The extra values replace the test's own (the first of two equal names would win).
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            bool replaced = false;
            for (const std::string& extra : extraEnvironment)
                replaced = replaced || entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
            if (!replaced) environment.push_back(entry);
        }
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        if (failed) {
            m_pid = -1;
            close(in[1]);
            close(out[0]);
            return;
        }
        m_in = in[1];
        m_reader = std::thread([this, fd = out[0]] {
            FILE* file = fdopen(fd, "r");
            char buffer[4096];
            while (file && std::fgets(buffer, sizeof buffer, file)) {
                std::lock_guard lock(m_mutex);
                std::string line(buffer);
                while (!line.empty() && line.back() == '\n') line.pop_back();
                m_lines.push_back(line);
                m_changed.notify_all();
            }
            if (file) std::fclose(file);
        });
    }
    ~Child() { Finish(); }
    // Asks the program to quit and waits (10 s, then it is killed); its exit status, -1 when it
    // was killed or did not exit normally.
    int Finish()
    {
        Send("quit");
        if (m_in >= 0) close(m_in);
        m_in = -1;
        if (m_pid > 0) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            int status = 0;
            m_status = -1;
            while (waitpid(m_pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > end) {
                    kill(m_pid, SIGKILL);
                    waitpid(m_pid, &status, 0);
                    status = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (status != -1 && WIFEXITED(status)) m_status = WEXITSTATUS(status);
            m_pid = -1;
        }
        if (m_reader.joinable()) m_reader.join();
        return m_status;
    }
    void Send(const std::string& command)
    {
        if (m_in < 0) return;
        const std::string line = command + "\n";
        if (write(m_in, line.data(), line.size()) < 0) {}
    }
    // The next line (after those already taken) starting with 'prefix'; empty on time-out.
    std::string Next(const std::string& prefix, int ms = 15000)
    {
        std::unique_lock lock(m_mutex);
        std::string found;
        m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (size_t i = m_taken; i < m_lines.size(); ++i)
                if (m_lines[i].rfind(prefix, 0) == 0) {
                    found = m_lines[i];
                    m_lines.erase(m_lines.begin() + static_cast<long>(i));
                    return true;
                }
            return false;
        });
        return found;
    }
    std::string Ask(const std::string& command, const std::string& answer, int ms = 15000)
    {
        Send(command);
        return Next(answer, ms);
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    size_t m_taken = 0;
    int m_status = -1;
};

inline std::vector<std::string> Isolated(const bxtest::TempDir& dir)
{
    return {"XDG_CONFIG_HOME=" + dir.str(), "XDG_DATA_HOME=" + dir.str()};
}

// The nat-facilitator, on a port the system chooses unless one is given, in this network
// namespace or the one named; 'extra' arguments follow.
struct FacilitatorProcess {
    explicit FacilitatorProcess(const std::vector<std::string>& extra = {}, const std::string& netns = std::string(),
                                unsigned wantedPort = 0)
    {
        std::vector<std::string> args{BX_NAT_FACILITATOR, "--port", std::to_string(wantedPort)};
        args.insert(args.end(), extra.begin(), extra.end());
        process = std::make_unique<relay_test::RelayHostProcess>(args, netns);
        std::string guid;
        ready = process->Started() && process->Ready(port, guid);
    }
    std::unique_ptr<relay_test::RelayHostProcess> process;
    unsigned port = 0;
    bool ready = false;
};

} // namespace mp_test

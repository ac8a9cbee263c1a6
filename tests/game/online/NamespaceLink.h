// Two machines on one link for the online screens' network tests: two network namespaces joined
// by a veth pair, one IPv4 address each on a /24. The test program runs itself once in each
// namespace, each run picking its part by a test filter, and waits for both. Needs root and
// iproute2; ok() is false (and the test skips) where the namespaces cannot be made.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bxtest {

class NamespaceLink {
public:
    NamespaceLink(const std::string& prefix, const std::string& addressA, const std::string& addressB)
    {
        const std::string id = std::to_string(getpid());
        m_names[0] = prefix + id + "a";
        m_names[1] = prefix + id + "b";
        if (geteuid() != 0 || !Run("command -v ip >/dev/null 2>&1")) {
            m_why = "two network namespaces need root and iproute2";
            return;
        }
        // Device names of their own, so that two such tests may run at once.
        const std::string deviceA = "v" + id + "a", deviceB = "v" + id + "b";
        m_ok = Run("ip netns add " + m_names[0]) && Run("ip netns add " + m_names[1]) &&
               Run("ip link add " + deviceA + " netns " + m_names[0] + " type veth peer name " + deviceB + " netns " +
                   m_names[1]) &&
               Run("ip -n " + m_names[0] + " addr add " + addressA + "/24 dev " + deviceA) &&
               Run("ip -n " + m_names[1] + " addr add " + addressB + "/24 dev " + deviceB) &&
               Run("ip -n " + m_names[0] + " link set " + deviceA + " up") &&
               Run("ip -n " + m_names[1] + " link set " + deviceB + " up") &&
               Run("ip -n " + m_names[0] + " link set lo up") && Run("ip -n " + m_names[1] + " link set lo up");
        if (!m_ok) m_why = "the network namespaces could not be made here";
    }
    ~NamespaceLink()
    {
        for (const std::string& name : m_names) Run("ip netns del " + name + " 2>/dev/null");
    }
    NamespaceLink(const NamespaceLink&) = delete;
    NamespaceLink& operator=(const NamespaceLink&) = delete;

    bool ok() const { return m_ok; }
    // The namespace of machine 0 (A) or 1 (B), for starting programs in it.
    const std::string& name(int machine) const { return m_names[machine]; }
    const std::string& why() const { return m_why; }

    // This program in namespace 0 (A) or 1 (B), with the environment entries and the filter.
    pid_t Start(int machine, const std::vector<std::pair<std::string, std::string>>& environment,
                const std::string& filter) const
    {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string option = "--gtest_filter=" + filter;
        const pid_t pid = fork();
        if (pid == 0) {
            for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
            execlp("ip", "ip", "netns", "exec", m_names[machine].c_str(), self.c_str(), option.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

    // Waits for a started part; one still running after the bound is killed. A part that fails
    // or hangs fails the test.
    static void Finish(pid_t pid, const std::string& name, std::chrono::seconds bound)
    {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + bound;
        pid_t ended = 0;
        while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (ended == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << name << " did not finish";
            return;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << "'s part failed";
    }

private:
    static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

    std::string m_names[2];
    bool m_ok = false;
    std::string m_why;
};

}  // namespace bxtest

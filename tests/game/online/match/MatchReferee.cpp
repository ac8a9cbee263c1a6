/*
 * Forks and execs one copy of the running test program per slot, joins each to the parent by two
 * pipes, and passes the newline-ended steps one copy writes on to the others until all have ended
 * or time is up. Start fills a slot's record, Run then loops over poll, Relay and Reap, and Stop
 * ends and closes what remains. That record is the shared state: an fd of -1 means the direction
 * is closed, a pid of -1 that nothing was started, and the ended flag that the child was already
 * waited for. Players have to be started before Run, which passes over slots without a pid.
 */
#include "tests/game/online/match/MatchReferee.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace match {

namespace {

// The fds a player reads the other's steps from and writes its own to (high, so that nothing the
// program opens early takes them).
constexpr int kPlayerIn = 200;
constexpr int kPlayerOut = 201;

}  // namespace

fs::path MatchArtefactFolder(const std::string& name)
{
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("BX_ARTEFACT_DIR"); dir && *dir) return fs::path(dir) / name;
    return fs::current_path() / "artefacts" / name;
}

MatchReferee::MatchReferee(std::string name) : m_folder(MatchArtefactFolder(name))
{
    // With the signal ignored, a write to a closed pipe returns an error instead, and Relay closes
    // that end on it.
    std::signal(SIGPIPE, SIG_IGN);   // a player gone must not end the referee
    fs::create_directories(m_folder);
}

MatchReferee::~MatchReferee()
{
    // Covers a test that leaves between Start and Run; for a player already ended this only closes
    // fds.
    for (int slot = 0; slot < kSlots; ++slot) Stop(slot);
}

std::string MatchReferee::Output(int slot) const
{
    // A file that cannot be opened gives an empty text. After a passed Run the logs are removed,
    // so read them before that or from a failed match.
    std::ifstream in(m_folder / (m_players[slot].role + ".out"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool MatchReferee::Start(int slot, const std::string& role, const std::string& filter,
                         const std::string& networkNamespace,
                         const std::vector<std::pair<std::string, std::string>>& environment)
{
    Player& player = m_players[slot];
    // Wipes the whole slot, the killedAfter step included, so MayBeKilledAfter has to be called
    // after Start.
    player = Player();
    player.role = role;
    int toPlayer[2], fromPlayer[2];
    // Close-on-exec keeps these ends out of players started later. A write end inherited by
    // another player would hold the pipe open, and its reader would never see the end of file that
    // means the match is over.
    if (pipe2(toPlayer, O_CLOEXEC) != 0) return false;
    if (pipe2(fromPlayer, O_CLOEXEC) != 0) {
        close(toPlayer[0]);
        close(toPlayer[1]);
        return false;
    }
    // Resolved before the exec: run by "ip", the link itself would name ip and not this program.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string option = "--gtest_filter=" + filter;
    const std::string output = (m_folder / (role + ".out")).string();
    // The player's temporary folders (its home and installation copy) go beside its log: a player
    // killed on purpose, or stopped while it removes them, cannot remove them itself.
    const fs::path temporary = m_folder / (role + ".tmp");
    std::error_code failed;
    fs::create_directories(temporary, failed);
    if (failed) {
        close(toPlayer[0]);
        close(toPlayer[1]);
        close(fromPlayer[0]);
        close(fromPlayer[1]);
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The player ends with the referee, whatever ends the referee.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal is not sent for a parent that died before prctl was called; a changed
        // parent id shows that case.
        if (getppid() != parent) _exit(126);
        // dup2 clears close-on-exec on the copy, so 200 and 201 survive the exec while the
        // original ends close.
        dup2(toPlayer[0], kPlayerIn);
        dup2(fromPlayer[1], kPlayerOut);
        const int log = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        // Set first, so that the variables below win over entries of the same name.
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        setenv("BX_MATCH_ROLE", role.c_str(), 1);
        setenv("BX_MATCH_PIPE", (std::to_string(kPlayerIn) + "," + std::to_string(kPlayerOut)).c_str(), 1);
        setenv("BX_ARTEFACT_DIR", m_folder.c_str(), 1);   // the players' screenshots and logs
        setenv("TMPDIR", temporary.c_str(), 1);
        if (networkNamespace.empty())
            execl(self.c_str(), self.c_str(), option.c_str(), static_cast<char*>(nullptr));
        else
            execlp("ip", "ip", "netns", "exec", networkNamespace.c_str(), self.c_str(), option.c_str(),
                   static_cast<char*>(nullptr));
        // Reached only when the exec failed; Reap sees the non-zero exit and the player counts as
        // failed.
        _exit(127);
    }
    // The parent must drop the child's ends: holding the write end of fromPlayer itself, it would
    // never read an end of file.
    close(toPlayer[0]);
    close(fromPlayer[1]);
    if (pid < 0) {
        close(toPlayer[1]);
        close(fromPlayer[0]);
        return false;
    }
    player.pid = pid;
    player.toPlayer = toPlayer[1];
    player.fromPlayer = fromPlayer[0];
    // Relay reads until nothing is left, which would block here without O_NONBLOCK.
    fcntl(player.fromPlayer, F_SETFL, fcntl(player.fromPlayer, F_GETFL) | O_NONBLOCK);
    return true;
}

void MatchReferee::Relay(int slot)
{
    Player& player = m_players[slot];
    if (player.fromPlayer < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(player.fromPlayer, buffer, sizeof(buffer));
        if (n > 0) {
            player.pending.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // Only an end of file closes the pipe; an error such as "nothing there yet" leaves it open
        // for the next call. Lines already read are still relayed below.
        if (n == 0) {
            close(player.fromPlayer);
            player.fromPlayer = -1;
        }
        break;
    }
    size_t end;
    // An unfinished line stays in pending until a later read brings its newline.
    while ((end = player.pending.find('\n')) != std::string::npos) {
        const std::string line = player.pending.substr(0, end + 1);
        player.pending.erase(0, end + 1);
        player.steps.push_back(line.substr(0, end));
        const std::string answer = m_onStep ? m_onStep(slot, player.steps.back()) : std::string();
        for (int to = 0; to < kSlots; ++to) {
            Player& other = m_players[to];
            if (other.toPlayer < 0) continue;
            // The teller does not get its own line back, but does get the hook's answer. If slot 0
            // tells "ready" and the hook answers "go", slot 0 receives "go" and the others "ready"
            // and then "go".
            std::string out = to == slot ? std::string() : line;
            if (!answer.empty()) out += answer + "\n";
            if (out.empty()) continue;
            if (write(other.toPlayer, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
                close(other.toPlayer);
                other.toPlayer = -1;
            }
        }
    }
}

void MatchReferee::Reap(int slot, bool block)
{
    Player& player = m_players[slot];
    // A child can be waited for only once, and its pid may be reused afterwards, so ended guards
    // every later wait and kill.
    if (player.pid <= 0 || player.ended) return;
    int status = 0;
    const pid_t ended = waitpid(player.pid, &status, block ? 0 : WNOHANG);
    if (ended != player.pid) return;
    player.ended = true;
    player.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The expected kill passes only when the signal was SIGKILL and the agreed step is among those
    // told.
    if (!player.killedAfter.empty() && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
        Relay(slot);   // the step it told just before
        for (const std::string& step : player.steps) player.passed = player.passed || step == player.killedAfter;
    }
}

void MatchReferee::Stop(int slot)
{
    Player& player = m_players[slot];
    if (player.pid > 0 && !player.ended) {
        kill(player.pid, SIGTERM);
        // Up to 40 waits of 50 ms, so 2 seconds to end on SIGTERM before SIGKILL, after which the
        // blocking wait is short.
        for (int i = 0; i < 40 && !player.ended; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Reap(slot, false);
        }
        if (!player.ended) {
            kill(player.pid, SIGKILL);
            Reap(slot, true);
        }
    }
    for (int* fd : {&player.toPlayer, &player.fromPlayer})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

bool MatchReferee::Run(std::chrono::seconds bound)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + bound;
    // The maximum means that no player has failed yet and the deadline alone counts.
    auto giveUp = Clock::time_point::max();
    auto allEnded = [this] {
        for (const Player& player : m_players)
            if (player.pid > 0 && !player.ended) return false;
        return true;
    };
    while (!allEnded() && Clock::now() < std::min(deadline, giveUp)) {
        pollfd fds[kSlots];
        int count = 0;
        for (const Player& player : m_players)
            if (player.fromPlayer >= 0) fds[count++] = pollfd{player.fromPlayer, POLLIN, 0};
        // The 100 ms limit lets Reap notice an exit and the loop check its time even when no step
        // arrives.
        if (count > 0)
            poll(fds, static_cast<nfds_t>(count), 100);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (int slot = 0; slot < kSlots; ++slot) {
            Relay(slot);
            Reap(slot, false);
        }
        // A player that failed ends the match: the others hear no more steps and end soon.
        for (int slot = 0; slot < kSlots; ++slot) {
            if (!m_players[slot].ended || m_players[slot].passed) continue;
            for (Player& other : m_players)
                if (other.toPlayer >= 0) {
                    close(other.toPlayer);
                    other.toPlayer = -1;
                    // Set when pipes are really closed, so later passes do not push it back. A
                    // failure 30 s into a bound of 300 s ends the loop at 50 s at the latest.
                    giveUp = std::min(giveUp, Clock::now() + std::chrono::seconds(20));
                }
        }
    }
    bool passed = true;
    for (int slot = 0; slot < kSlots; ++slot) {
        // Picks up steps written between the last pass and the exit, before Stop closes the pipe.
        Relay(slot);
        Stop(slot);
        if (m_players[slot].pid > 0) passed = passed && m_players[slot].passed;
    }
    if (passed) {
        // The players' figures of each week (its turnaround and bytes each way) stay in the log.
        for (int slot = 0; slot < kSlots; ++slot) {
            if (m_players[slot].pid <= 0) continue;
            std::istringstream output(Output(slot));
            // The text searched for is the one PlayWeek prints ("<role>: week 1 to 2 in ...");
            // change both together.
            for (std::string line; std::getline(output, line);)
                if (line.find(": week ") != std::string::npos) std::printf("%s\n", line.c_str());
        }
        std::error_code ignored;
        for (const Player& player : m_players)
            if (player.pid > 0) {
                fs::remove(m_folder / (player.role + ".out"), ignored);
                fs::remove_all(m_folder / (player.role + ".tmp"), ignored);
            }
    }
    return passed;
}

}  // namespace match

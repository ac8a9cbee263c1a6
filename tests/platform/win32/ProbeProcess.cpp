// Runs the test probe program as a child process.
#include "ProbeProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the probe program with one pipe as its standard input and another as its standard output,
// and keeps the opposite ends for the parent. If the start fails, pid_ stays -1 and wait() returns
// -1. The destructor closes the input before it waits, so that a child reading to the end of its
// input can finish.
extern char** environ;

namespace bxtest {

ProbeProcess::ProbeProcess(const std::vector<std::string>& arguments)
{
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) return;
    if (pipe(fromChild) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::vector<char*> argv;
    std::string program = BX_WIN32_PROBE;
    argv.push_back(program.data());
    // The argument array needs writable strings, and they must live until posix_spawn returns.
    std::vector<std::string> copy = arguments;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held the write end of the output pipe, readLine would never see the end of
    // the output.
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
}

ProbeProcess::~ProbeProcess()
{
    closeInput();
    wait();
    if (output_ >= 0) close(output_);
}

std::string ProbeProcess::readLine()
{
    std::string line;
    char c;
    while (output_ >= 0 && read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

void ProbeProcess::closeInput()
{
    if (input_ >= 0) close(input_);
    input_ = -1;
}

int ProbeProcess::wait()
{
    if (pid_ <= 0) return -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
    }
    // Forgets the reaped child, so the destructor's wait() returns at once.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace bxtest

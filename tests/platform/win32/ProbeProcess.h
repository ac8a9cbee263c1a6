// Runs the test probe program as a child process with pipes to its standard input and output.
#pragma once

#include <string>
#include <vector>

namespace bxtest {

class ProbeProcess {
public:
    explicit ProbeProcess(const std::vector<std::string>& arguments);
    ~ProbeProcess();
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    bool started() const { return pid_ > 0; }
    std::string readLine();     // one line of the child's output, without the line break
    void closeInput();          // the child sees the end of its input
    int wait();                 // the exit status (-1 when it did not exit normally)

private:
    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

} // namespace bxtest

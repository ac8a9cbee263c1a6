/*
 * Carries the steps of a match between processes as newline-ended text over two descriptors named
 * in the environment. Tell writes one line out, while Read drains the non-blocking input into
 * m_pending and files each finished line, so lookups only change when Read is called. With no
 * usable pipe both descriptors stay -1, Read returns false and Tell reports a test failure.
 */
#include "tests/game/online/match/StepPipe.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace match {

StepPipe::StepPipe()
{
    // Otherwise a write to a pipe whose reader has exited would end the process, and Tell could
    // not report it.
    std::signal(SIGPIPE, SIG_IGN);
    if (const char* pipe = std::getenv("BX_MATCH_PIPE"); pipe && std::sscanf(pipe, "%d,%d", &m_in, &m_out) == 2)
        fcntl(m_in, F_SETFL, fcntl(m_in, F_GETFL) | O_NONBLOCK);
    else
        m_in = m_out = -1;
}

StepPipe::~StepPipe()
{
    if (m_in >= 0) close(m_in);
    if (m_out >= 0) close(m_out);
}

void StepPipe::Tell(const std::string& step)
{
    const std::string line = step + "\n";
    if (m_out < 0 || write(m_out, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        ADD_FAILURE() << "the step \"" << step << "\" could not be told";
}

bool StepPipe::Read()
{
    if (m_in < 0) return false;
    char buffer[1024];
    for (;;) {
        const ssize_t n = read(m_in, buffer, sizeof(buffer));
        if (n > 0) {
            m_pending.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) m_otherGone = true;
        break;
    }
    size_t end;
    // A line may arrive in pieces, so text after the last newline stays in m_pending for the next
    // call.
    while ((end = m_pending.find('\n')) != std::string::npos) {
        const std::string line = m_pending.substr(0, end);
        m_heard.insert(line);
        // Splits at the first '=': "a=b=c" gives key "a" and value "b=c", and a later line with
        // the same key replaces the value.
        if (const size_t eq = line.find('='); eq != std::string::npos) m_values[line.substr(0, eq)] = line.substr(eq + 1);
        m_pending.erase(0, end + 1);
    }
    return !m_otherGone;
}

std::string StepPipe::Value(const std::string& key) const
{
    const auto found = m_values.find(key);
    return found != m_values.end() ? found->second : std::string();
}

}  // namespace match

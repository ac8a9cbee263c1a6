// Stand-ins for the avatar and match-queue operations the session threads call, until those
// operations are built: calls counted, results set by the test.
#pragma once

#include <atomic>

namespace clienttest {

struct SessionOperations {
    std::atomic<int> avatarPaths{0};
    std::atomic<int> avatarDownloads{0};
    std::atomic<int> quickStartPolls{0};
    std::atomic<int> tournamentPolls{0};
    // The results of the next polls: 1 keeps a poller going.
    std::atomic<int> quickStartResult{1};
    std::atomic<int> tournamentResult{1};
    void Reset()
    {
        avatarPaths = avatarDownloads = quickStartPolls = tournamentPolls = 0;
        quickStartResult = tournamentResult = 1;
    }
};

SessionOperations& SessionCalls();

} // namespace clienttest

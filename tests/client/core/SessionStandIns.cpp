// Stand-ins for the avatar and match-queue operations of the session threads.
#include "SessionStandIns.h"

#include "client/core/QPL_CLIENT.h"
#include "platform/win32/Synch.h"

namespace clienttest {

// Counts the client's avatar and match-queue calls in one shared set of atomics and answers each
// poll with the result a test has put there.
SessionOperations& SessionCalls()
{
    static SessionOperations operations;
    return operations;
}

} // namespace clienttest

using clienttest::SessionCalls;

void QPL_CLIENT::PrepareAvatarPaths() { ++SessionCalls().avatarPaths; }

int QPL_CLIENT::DownloadAvatarImage()
{
    ++SessionCalls().avatarDownloads;
    // Nothing is downloaded, yet the event is set so that a wait on it can end.
    SetEvent(AvatarEvent());
    return 0;
}

int QPL_CLIENT::GetQuickStartGame()
{
    ++SessionCalls().quickStartPolls;
    return SessionCalls().quickStartResult.load();
}

int QPL_CLIENT::GetTournamentMatch()
{
    ++SessionCalls().tournamentPolls;
    return SessionCalls().tournamentResult.load();
}

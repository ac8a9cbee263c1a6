// Absent until the avatar and match-queue operations are built: no avatar paths, no avatar
// download (the event is set so that nobody waits for one), and queues the service reports as
// left, which ends their pollers.
#include "client/core/QPL_CLIENT.h"

#include "platform/win32/Synch.h"

void QPL_CLIENT::PrepareAvatarPaths() {}

int QPL_CLIENT::DownloadAvatarImage()
{
    if (m_avatarEvent)
        SetEvent(m_avatarEvent);
    return -1;
}

int QPL_CLIENT::GetQuickStartGame()
{
    return 45;
}

int QPL_CLIENT::GetTournamentMatch()
{
    return 45;
}

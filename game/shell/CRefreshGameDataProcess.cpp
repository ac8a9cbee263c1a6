// The online listing's way to the lobby.
#include "game/shell/CRefreshGameDataProcess.h"

#include <utility>

#include "game/shell/ShellWindowLink.h"

CRefreshGameDataProcess::CRefreshGameDataProcess(std::vector<std::unique_ptr<CJoinGameDataHelper>> rows)
    : CProcess(kProcessType), m_rows(std::move(rows))
{
}

void CRefreshGameDataProcess::OnInitialize()
{
    CProcess::OnInitialize();
    // An empty listing keeps what the lobby shows (a listing that failed looks the same).
    if (!m_rows.empty()) {
        if (auto* refresh = GetShellWindowLink().refreshLobbyRows; refresh && HasLobby()) refresh(std::move(m_rows));
    }
    Kill();
}

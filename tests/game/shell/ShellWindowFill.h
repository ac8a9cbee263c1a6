// The program fills in the shell's table of the windows above it at its start-up; a test program
// that links those windows (real or standing in) fills in the entries it needs the same way, by
// name, so the shell reaches whatever the program links under that name.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "game/online/CLobbyWnd.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/shell/ShellWindowLink.h"

namespace shellwindowfill {

// Fills entries of the one table that GetShellWindowLink() returns with lambdas that capture
// nothing. Each function here covers one group of entries and leaves the others as they were, so a
// program calls just those whose windows it links. The main screen and lobby entries look their
// window up again on each call and hold no pointer, so the table can be filled before the window
// exists and stays usable after it is gone.
inline void MessageBox()
{
    GetShellWindowLink().queueMessageBox = [](const char* text, const char* caption, uint32_t buttons, uint32_t command,
                                               uint32_t value) {
        CMessageBox::QueueMessage(nullptr, text, caption, buttons, command, value, 0);
    };
}

inline void MainScreen()
{
    ShellWindowLink& links = GetShellWindowLink();
    links.mainScreenExists = [] { return FindMainWnd() != nullptr; };
    links.mainScreenShown = [] {
        const CMainWnd* main = FindMainWnd();
        // A missing main screen reads the same as a hidden one; mainScreenExists tells the two
        // apart.
        return main && main->IsShown();
    };
    links.mainChatEntryHasFocus = [] {
        const CMainWnd* main = FindMainWnd();
        return main && main->HasChatEntryFocus();
    };
    links.mainChatBoxHidden = [] {
        const CMainWnd* main = FindMainWnd();
        // False also means that there is no main screen, so it does not prove that a chat box is
        // visible.
        return main && main->IsChatBoxHidden();
    };
    links.toggleMainChatBox = [](int32_t close) {
        if (CMainWnd* main = FindMainWnd()) main->ToggleChatBox(close);
    };
    links.sendToMainScreen = [](uint32_t eventWord, uintptr_t first, intptr_t second) -> intptr_t {
        CMainWnd* main = FindMainWnd();
        // With no main screen the event is dropped and the result is 0, which a caller cannot tell
        // from a SendEvent result of 0.
        return main ? main->SendEvent(eventWord, first, second) : 0;
    };
    links.showStatePanel = [](int32_t state) {
        if (CMainWnd* main = FindMainWnd()) {
            // The panel is chosen before Show(), so the window is not shown with the earlier
            // selection.
            main->UpdateSelectedStatePanel(state);
            main->Show();
        }
    };
    links.showMainMapMode = [](uint32_t mode) {
        if (CMainWnd* main = FindMainWnd()) {
            main->SetMapMode(mode);
            // The map and its button get the same mode, which keeps them in step.
            main->SetMapViewButton(mode);
        }
    };
    links.mainSelectedState = [] {
        const CMainWnd* main = FindMainWnd();
        // -1 stands for no main screen, so state 0 remains a real answer.
        return main ? main->GetSelectedState() : -1;
    };
}

// The main screen's entries a program needs that stands in only for the screen's keys (its
// shown state, map mode, selected state and chat box toggle).
inline void MainScreenKeys()
{
    ShellWindowLink& links = GetShellWindowLink();
    links.mainScreenExists = [] { return FindMainWnd() != nullptr; };
    links.mainScreenShown = [] {
        const CMainWnd* main = FindMainWnd();
        return main && main->IsShown();
    };
    links.toggleMainChatBox = [](int32_t close) {
        if (CMainWnd* main = FindMainWnd()) main->ToggleChatBox(close);
    };
    links.showMainMapMode = [](uint32_t mode) {
        if (CMainWnd* main = FindMainWnd()) {
            main->SetMapMode(mode);
            main->SetMapViewButton(mode);
        }
    };
    links.mainSelectedState = [] {
        const CMainWnd* main = FindMainWnd();
        return main ? main->GetSelectedState() : -1;
    };
}

inline void Lobby()
{
    ShellWindowLink& links = GetShellWindowLink();
    links.lobbyExists = [] { return FindLobbyWnd() != nullptr; };
    links.lobbyShown = [] {
        const CLobbyWnd* lobby = FindLobbyWnd();
        return lobby && lobby->IsShown();
    };
    links.lobbyHostsLANServer = [] {
        const CLobbyWnd* lobby = FindLobbyWnd();
        return lobby && lobby->IsHostingLANServer();
    };
    links.promptLANServerShutdown = [] {
        if (CLobbyWnd* lobby = FindLobbyWnd()) lobby->PromptLANServerShutdown();
    };
    links.lobbyConnected = [] {
        if (CLobbyWnd* lobby = FindLobbyWnd()) lobby->OnConnected();
    };
    links.updateLobbyPing = [](const char* address, uint32_t time) {
        if (CLobbyWnd* lobby = FindLobbyWnd()) lobby->UpdatePing(address, time);
    };
    links.rememberLobbyServer = [](const char* address, uint32_t time) {
        if (CLobbyWnd* lobby = FindLobbyWnd()) lobby->RememberServer(address, time);
    };
    links.refreshLobbyRows = [](std::vector<std::unique_ptr<CJoinGameDataHelper>> rows) {
        // The rows arrive by value and are moved on, since a vector of unique_ptr cannot be
        // copied. With no lobby they are destroyed when the call ends, so the caller gives them up
        // either way.
        if (CLobbyWnd* lobby = FindLobbyWnd()) lobby->RefreshRows(std::move(rows));
    };
}

}  // namespace shellwindowfill

// The six status windows the overlay module draws over the game: connection, connection list,
// notice, message, matchmaking and player data. Every operation skips the module functions that
// are not bound, so without the module nothing is shown and nothing fails.
//
// Handles: each is an atomic value that any thread reads once per operation; a window is made
// by whoever finds its handle 0 (a loser of a race destroys its surplus window) and taken away
// by the destroyer swapping in 0. No lock of the library is held while the module is called, so
// the module may call back (on its own thread) while another thread drives a window. A call
// that read a handle just before it was destroyed reaches the module with a stale handle, which
// the module must ignore.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AchievementRecord;

enum class OverlayWindow { Connection, ConnectionList, Notice, Message, Matchmaking, PlayerData, Count };

void CreateConnectionWindow();
void CreateConnectionListWindow();
void CreateNoticeWindow();
void CreateMessageWindow();
void CreateMatchmakingWindow();
void CreatePlayerDataWindow();
// The six in the order above (the client start-up's; also declared in client/api/OverlayBinding.h).
void CreateOverlayStatusWindows();
// Destroys every window that exists (in creation order); a later start-up makes them anew.
void DestroyOverlayWindows();

// The window's handle, 0 when it does not exist.
uint32_t OverlayWindowHandle(OverlayWindow window);
// The screen's size from the module (0 and 0 without it).
void GetOverlayScreenSize(int32_t& width, int32_t& height);
// Centres a 400-wide window whose text is h pixels high; nothing for handle 0.
void CenterOverlayWindow(uint32_t window, int32_t textHeight);

// A null text is the empty text.
void ShowOverlayNotice(const char16_t* text);
void ShowOverlayMessageWindow(const char16_t* text);
void SetMatchmakingText(const char16_t* text);
void ShowMatchmakingWindow(bool show);
// Shows or hides the window when it exists.
void ShowOverlayWindow(OverlayWindow window, bool show);
// Empties the connection-list window's rows when it exists.
void ClearConnectionListData();
// The queue text for n waiting players, localized (0 and 1 share the single-player text).
std::u16string MatchmakingQueueText(uint32_t players);
// Creates the matchmaking window when needed, puts the queue text in it and shows it.
void ShowMatchmakingQueueMessage(uint32_t players);
// Fills and shows the player data window for a player of the current game.
void ShowPlayerDataWindow(uint32_t playerID);
// One achievement display per record, in order, with the caller's value.
void ShowPostedAchievements(const std::vector<AchievementRecord>& achievements, int32_t value);

// The windows' callbacks as the module raises them.
void OnConnectionWindowClicked(uint32_t value);
void OnConnectionListRowChosen(uint32_t playerID);

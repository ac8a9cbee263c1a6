// A registered client with no reachable service, the tests' overlay module bound, and helpers to
// read what the module was asked to do.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client/core/QPL_CLIENT.h"
#include "client/core/ServiceEndpoints.h"
#include "client/multiplayer/OverlayModule.h"
#include "client/multiplayer/OverlayStatusWindows.h"
#include "client/multiplayer/PlayerInfoRequests.h"
#include "engine/foundation/StringUtils.h"
#include "overlay/RecordingOverlay.h"
#include "support/TempDir.h"

namespace overlaytest {

// Gives the overlay tests a common start and end, and reads the recording module's log as lines.
// The log, the windows, the registered client and the request worker outlive a single test, so
// SetUp and TearDown both bring them back to a known state. A test calls MakeClient before
// AddPlayers, which uses the client without checking it. Rows that the worker writes are settled
// after WaitForPlayerInfo has returned.
inline std::vector<std::string> Calls()
{
    std::vector<std::string> lines;
    std::istringstream in(RecordingOverlayCalls());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The recorded calls that begin with the prefix.
inline std::vector<std::string> CallsStarting(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : Calls())
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

inline std::string Rows()
{
    return RecordingOverlayRows();
}

// Waits (bounded) until the player-information worker is idle.
inline void WaitForPlayerInfo()
{
    // At most 1000 waits of 10 ms, about 10 seconds. A failure below returns from this helper
    // alone, and the calling test goes on.
    for (int i = 0; i < 1000 && PlayerInfoRequestsPending(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(PlayerInfoRequestsPending());
}

inline CQPL_PlayerData Player(int32_t id, const char16_t* name, int32_t wins = 0, int32_t losses = 0)
{
    CQPL_PlayerData p;
    p.PlayerID = id;
    p.PlayerName = name;
    p.TotalWins = wins;
    p.TotalLosses = losses;
    return p;
}

class OverlayFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServiceSettings settings = DefaultServiceSettings();
        settings.host = "127.0.0.1";
        settings.port = 1;   // nothing listens: a request for player information fails at once
        SetServiceSettings(settings);
        ASSERT_TRUE(BindOverlayFunctions());
        // A screen of 1280 by 720 and a text height of 20; the window positions expected in the
        // tests are worked out from these.
        RecordingOverlayConfigure(1280, 720, 20, 0, 0, 900);
        // Destroyed before the log is cleared, so the destruction calls do not show up in the
        // test's own record.
        DestroyOverlayWindows();
        RecordingOverlayClear();
    }
    void TearDown() override
    {
        // The worker goes first because it may still use the client and the list window; the
        // client is unregistered before it is freed.
        StopPlayerInfoRequests();
        DestroyOverlayWindows();
        SetQPLClient(nullptr);
        client.reset();
        RecordingOverlayClear();
    }
    // A registered client, optionally with a message file holding the entries.
    QPL_CLIENT& MakeClient(const std::string& messages = std::string())
    {
        client = std::make_unique<QPL_CLIENT>();
        client->AppData().ApplicationFolder = u"/games/Ballotrix";
        if (!messages.empty()) {
            // The entries go into the file as they are, so they must already be well-formed, as
            // Message builds them.
            dir.write("Messages/Norvask.xml", "<Messages><ErrorMessages Language=\"English\">" + messages +
                                                  "</ErrorMessages></Messages>");
            client->AppData().RegistryKey = u"Software\\BxTest\\OverlayApp";
            client->AppData().MessageFolder = ToUtf16((dir.path() / "Messages").string().c_str());
            client->LoadLocalizedMessages();
        }
        SetQPLClient(client.get());
        return *client;
    }
    // Neither the key nor the text is escaped: callers must avoid characters that are special in
    // XML.
    static std::string Message(const std::string& key, const std::string& text)
    {
        return "<Error ID=\"" + key + "\"><Message>" + text + "</Message></Error>";
    }
    void AddPlayers(const std::vector<CQPL_PlayerData>& players)
    {
        // One lock around the whole loop keeps other threads from seeing a partly filled player
        // list.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        for (const CQPL_PlayerData& p : players)
            client->CurrentGame().AddOrUpdatePlayer(p);
    }

    bxtest::TempDir dir;
    std::unique_ptr<QPL_CLIENT> client;
};

} // namespace overlaytest

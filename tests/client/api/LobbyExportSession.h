// The exports' session for the lobby tests: a logged-in client whose games carry GUIDs, with
// games and other players seeded on the HTTPS test service.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "ExportSession.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"

namespace lobbytest {

using exporttest::ExportSession;

class LobbyExports : public ExportSession {
protected:
    void SetUp() override
    {
        ExportSession::SetUp();
        // Games carry their unique identifier, as the service's do.
        Json::Value seed;
        seed["title_configuration"]["GameGUIDs"] = true;
        service.control("seed", seed);
    }
    int32_t Me() const { return client->GetPlayerID(); }
    // Seeds a game; fields as the service's seed takes them. Its id.
    uint32_t SeedGame(Json::Value game)
    {
        Json::Value seed;
        seed["games"].append(game);
        return service.control("seed", seed)["games"][0].asUInt();
    }
    uint32_t OpenGame(const std::string& name, int32_t host, int maxPlayers = 4)
    {
        Json::Value g;
        g["GameName"] = name;
        g["HostPlayerID"] = host;
        g["GameStateID"] = 1;
        g["MaxPlayers"] = maxPlayers;
        g["PlayerIDs"].append(host);
        g["GameVersion"] = "1.2.3";   // the client's own: the join's version check passes
        return SeedGame(g);
    }
    // Another account with one player; its player id.
    int32_t OtherPlayer(const std::string& login, const std::string& name)
    {
        Json::Value players(Json::arrayValue);
        players.append(clienttest::SessionFixture::Player(name, true));
        return service.seedAccount(login, "pw", players)["players"][0].asInt();
    }
    void ScriptList(const std::string& games, int times)
    {
        Json::Value script;
        script["body"] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QPLGetAvailableGamesResponse><ResponseCode>0"
                         "</ResponseCode><Games>" + games + "</Games></QPLGetAvailableGamesResponse>";
        script["count"] = times;
        service.script("GetAvailableGames", script);
    }
    std::string Element(const std::string& operation, const std::string& name)
    {
        const std::vector<std::string> bodies = clienttest::Bodies(service, operation);
        return bodies.empty() ? "(not sent)" : clienttest::ElementText(bodies.back(), name);
    }
    CQPL_GameData Current()
    {
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        return client->CurrentGame();
    }
};


} // namespace lobbytest

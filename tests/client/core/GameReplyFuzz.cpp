// Fuzz target: the game reply reader alone, on documents of any shape under a few response
// names and settings; the game it leaves goes into the exported structures and back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "client/api/GameStructures.h"
#include "client/core/PlayerStructures.h"
#include "client/core/QPL_CLIENT.h"
#include "engine/foundation/StringUtils.h"

namespace {

QPL_CLIENT& Client()
{
    static QPL_CLIENT* client = [] {
        auto* c = new QPL_CLIENT();
        c->SetPlayerID(502);
        auto character = std::make_unique<CQPL_PlayerData>(502);
        character->PlayerName = u"Osgood";
        c->Characters().push_back(std::move(character));
        return c;
    }();
    return *client;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses the settings and the response name.
    const uint8_t choice = data[0];
    std::u16string reply;
    if (!Utf8ToWideString(std::string(reinterpret_cast<const char*>(data + 1), size - 1), reply))
        return 0;
    QPL_CLIENT& client = Client();
    client.AppData().UseNATFacilitator = choice & 1;
    client.AppData().GameServerMode = choice & 2 ? 1 : 2;
    client.SetCurrentTournamentID(choice & 4 ? 9 : 0);
    static const char16_t* const names[] = {u"QPLGetGameInfoResponse", u"QPLJoinGameResponse", u"QPLCreateGameResponse",
                                            u""};
    CQPL_GameData& game = client.CurrentGame();
    if (choice & 8)
        game.Reset();
    client.ReadGameResponse(names[(choice >> 4) & 3], reply);

    _QPL_GameDataExA exA{};
    exA.Size = (choice & 0x40) ? sizeof exA : offsetof(_QPL_GameDataExA, ServerAddress);
    game.ConvertGameRecordToExA(&exA);
    CQPL_GameData back;
    ConvertGameDataExAToRecord(&exA, back);
    ReleaseGameDataExContents(&exA, 0);
    for (uint32_t i = 0; i < game.GetPlayerCount() && i < 16; ++i) {
        _QPL_PlayerDataA p{};
        ConvertPlayerRecordToA(game.GetPlayerDataByIndex(i), &p);
        CQPL_PlayerData again;
        ConvertPlayerDataAToRecord(&p, again);
        ReleasePlayerDataContents(&p, 0);
    }
    return 0;
}

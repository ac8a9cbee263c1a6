// The player and game-list reply readers, and the game reply reader into a record of its own,
// on any bytes: the first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "client/core/LobbyReplies.h"
#include "client/core/QPL_CLIENT.h"
#include "engine/foundation/StringUtils.h"

// Feeds arbitrary bytes to one of three reply readers and traps where a result breaks its bounds.
// The byte that picks the reader also supplies the wanted player id or the operation name, and the
// rest becomes the reply text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The text ends at the first zero byte, since it is passed as a C string.
    const std::u16string text = ToUtf16(bytes.c_str());
    pug::xml_parser parser;
    switch (data[0] % 3) {
    case 0: {
        if (!ParseReplyDocument(text, parser))
            return 0;
        PlayersReply players;
        ReadPlayersReply(parser.document(), 77, data[0] >> 2, players);
        // SIZE_MAX means the wanted id was not found; any other value must index the players
        // vector.
        if (players.matched != SIZE_MAX && players.matched >= players.players.size())
            __builtin_trap();
        break;
    }
    case 1: {
        if (!ParseReplyDocument(text, parser))
            return 0;
        GameListReply games;
        ReadGameListReply(parser.document(), 77, games);
        if (games.games.size() > kMaxListedGames)
            __builtin_trap();
        break;
    }
    default: {
        // Built once and kept across inputs, so what a reply changes in it carries over to later
        // ones.
        static QPL_CLIENT* client = [] {
            auto* c = new QPL_CLIENT();
            c->AppData().TitleID = 77;
            c->SetPlayerID(12);
            auto me = std::make_unique<CQPL_PlayerData>(12);
            me->PlayerName = u"Me";
            c->Characters().push_back(std::move(me));
            return c;
        }();
        CQPL_GameData game;
        // Of the bytes that land here, 2 reads a game info reply and 8 a join reply.
        client->ReadGameResponse(game, (data[0] & 8) ? u"QPLJoinGameResponse" : u"QPLGetGameInfoResponse", text);
        std::u16string xml;
        game.WriteXML(xml);
        break;
    }
    }
    return 0;
}

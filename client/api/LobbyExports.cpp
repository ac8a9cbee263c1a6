// Lobby exports: the title's games list, the refresh and update frequencies, the current game
// read and changed locally (whole, by property, as XML) and one game fetched by id.
#include "client/api/Norvask.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "client/core/ExportConventions.h"
#include "client/api/GameHandOut.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/QPL_CLIENT.h"

namespace {

// Hands a program the title's games and lets it read and change the client's current game, with
// templates shared by the plain, Ex, narrow and wide exports. Reads turn a CQPL_GameData into a
// struct or text made for the caller; writes merge a struct, an XML text or one named value into
// the client's own object. Work on the current game is done under the client's PlayersLock, while
// listed games and games fetched by id are local copies. Without a client the exports return 0,
// except the two frequency getters, which return the defaults.
constexpr int32_t kDefaultRefreshSeconds = 30;
constexpr int32_t kDefaultUpdateSeconds = 20;

// Fetches the games, copies the client's list and fills one array of structs for the caller. Both
// outputs are emptied before the client is asked, and set again only when the whole array is
// filled, so a failed call never shows a stale pointer or count.
template <class S>
int32_t GamesList(S** array, uint32_t* count, uint32_t filter)
{
    if (!array || !count)
        return 0;
    *array = nullptr;
    *count = 0;
    QPL_CLIENT* client = GetQPLClient();
    if (!client || client->GetAvailableGames(filter) != 0)
        return 0;
    const std::vector<CQPL_GameData> games = client->CopyGameList();
    // No games is a success: the result is 1 with a null array and a count of 0, so callers must
    // go by the count before they read the array.
    if (games.empty())
        return 1;
    auto* data = static_cast<S*>(AllocateArray(games.size(), sizeof(S)));
    if (!data)
        return 0;
    for (size_t i = 0; i < games.size(); ++i)
        gamehandout::Fill(games[i], &data[i]);
    *array = data;
    *count = static_cast<uint32_t>(games.size());
    return 1;
}

// S is deduced from the caller's pointer, which is how one body serves the four struct forms. On
// failure the caller's pointer is left as it was.
template <class S>
int32_t CurrentGame(S** out)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !out)
        return 0;
    // Held until the struct is complete, so its fields all come from one moment of the game.
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    S* data = gamehandout::HandOut<S>(client->CurrentGame());
    if (!data)
        return 0;
    *out = data;
    return 1;
}

// The result is the one Merge gives, not a plain 1 for having run.
template <class S>
int32_t UpdateCurrentGame(const S* in)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !in)
        return 0;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    return gamehandout::Merge(in, client->CurrentGame());
}

template <class S>
int32_t GameInfo(uint32_t gameID, S** out)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || !out)
        return 0;
    // The fetched game lands in a local object, so the client's current game stays as it is and no
    // lock is needed to read the result.
    CQPL_GameData scratch;
    if (client->GetGameInfo(gameID, scratch) != 0)
        return 0;
    S* data = gamehandout::HandOut<S>(scratch);
    if (!data)
        return 0;
    *out = data;
    return 1;
}

// The game's XML text: the current game for id 0 or its own id (only once it is a game of the
// service: GUID, token and id set), any other id fetched without changing the current game.
bool GameXml(uint32_t gameID, std::u16string& text)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return false;
    {
        // The lock's scope ends before the fetch below, so other threads are not kept waiting for
        // it. A request for the current game never gets that far: if the current id is 7 and its
        // token is empty, asking for 0 or 7 fails here and 7 is not fetched.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        const CQPL_GameData& current = client->CurrentGame();
        if (gameID == 0 || gameID == static_cast<uint32_t>(current.GameID)) {
            if (current.GameGUID.empty() || current.GameToken.empty() || current.GameID == 0)
                return false;
            return current.WriteXML(text);
        }
    }
    CQPL_GameData scratch;
    if (client->GetGameInfo(gameID, scratch) != 0)
        return false;
    return scratch.WriteXML(text);
}

// The length goes through a local int32_t because TextResult writes a signed count, while the
// export hands out an unsigned one. A call that yields no text block counts as a failure, and the
// caller's length is written only on success.
template <class Char>
int32_t GameXmlResult(uint32_t gameID, Char** xml, uint32_t* length)
{
    if (!xml || !length)
        return 0;
    std::u16string text;
    if (!GameXml(gameID, text))
        return 0;
    int32_t written = 0;
    if (!TextResult(text, xml, &written) || !*xml)
        return 0;
    *length = static_cast<uint32_t>(written);
    return 1;
}

// An empty document is refused before the game is touched; otherwise the whole update runs under
// one hold of the lock.
int32_t FromXml(const std::u16string& xml)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || xml.empty())
        return 0;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    return client->CurrentGame().UpdateFromXML(xml) ? 1 : 0;
}

// Every property export ends here, the numeric ones after SetFormatted has made a text of their
// value. The result is the one UpdatePropertyTyped gives.
int32_t SetProperty(const std::u16string& name, const std::u16string& value)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || name.empty())
        return 0;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    return client->CurrentGame().UpdatePropertyTyped(name, value);
}

// Writes the number as text and sends it down the same path as a string property: 5 with "%lu"
// arrives as "5", 1.5 with "%lf" as "1.500000". The format must match the type of value exactly,
// since it is a run-time argument here and a mismatch is undefined behaviour.
template <class Char>
int32_t SetFormatted(const Char* name, const char* format, auto value)
{
    if (!GetQPLClient())
        return 0;
    // The largest double has 309 digits before the point; with a sign, the point, six decimals and
    // the closing zero that makes 318 characters.
    char text[400];   // the widest double "%lf" writes fits
    std::snprintf(text, sizeof text, format, value);
    return SetProperty(TextArg(name), TextArg(static_cast<const char*>(text)));
}

} // namespace

QPL_API int32_t QPLGetAvailableGamesListFilteredA(_QPL_GameDataA** array, uint32_t* count, uint32_t filter)
{
    return GamesList(array, count, filter);
}
QPL_API int32_t QPLGetAvailableGamesListFilteredW(_QPL_GameDataW** array, uint32_t* count, uint32_t filter)
{
    return GamesList(array, count, filter);
}
QPL_API int32_t QPLGetAvailableGamesListFilteredExA(_QPL_GameDataExA** array, uint32_t* count, uint32_t filter)
{
    return GamesList(array, count, filter);
}
QPL_API int32_t QPLGetAvailableGamesListFilteredExW(_QPL_GameDataExW** array, uint32_t* count, uint32_t filter)
{
    return GamesList(array, count, filter);
}
// The forms without a filter are the filtered ones with a filter of 0.
QPL_API int32_t QPLGetAvailableGamesListA(_QPL_GameDataA** array, uint32_t* count) { return GamesList(array, count, 0); }
QPL_API int32_t QPLGetAvailableGamesListW(_QPL_GameDataW** array, uint32_t* count) { return GamesList(array, count, 0); }
QPL_API int32_t QPLGetAvailableGamesListExA(_QPL_GameDataExA** array, uint32_t* count)
{
    return GamesList(array, count, 0);
}
QPL_API int32_t QPLGetAvailableGamesListExW(_QPL_GameDataExW** array, uint32_t* count)
{
    return GamesList(array, count, 0);
}

QPL_API int32_t QPLGetRefreshAvailableGamesListFrequency(void)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return kDefaultRefreshSeconds;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    const TitleDataRecord& title = client->OwnTitle();
    // A TitleID of 0 counts as having no title, so the default of 30 is returned just as it is
    // without a client.
    return title.TitleID != 0 ? title.GetAvailableGamesFrequency : kDefaultRefreshSeconds;
}

QPL_API int32_t QPLGetGameDataA(_QPL_GameDataA** data) { return CurrentGame(data); }
QPL_API int32_t QPLGetGameDataW(_QPL_GameDataW** data) { return CurrentGame(data); }
QPL_API int32_t QPLGetGameDataExA(_QPL_GameDataExA** data) { return CurrentGame(data); }
QPL_API int32_t QPLGetGameDataExW(_QPL_GameDataExW** data) { return CurrentGame(data); }

QPL_API int32_t QPLUpdateGameDataA(const _QPL_GameDataA* data) { return UpdateCurrentGame(data); }
QPL_API int32_t QPLUpdateGameDataW(const _QPL_GameDataW* data) { return UpdateCurrentGame(data); }
QPL_API int32_t QPLUpdateGameDataExA(const _QPL_GameDataExA* data) { return UpdateCurrentGame(data); }
QPL_API int32_t QPLUpdateGameDataExW(const _QPL_GameDataExW* data) { return UpdateCurrentGame(data); }

QPL_API int32_t QPLGetGameDataAsXMLA(uint32_t gameID, char** xml, uint32_t* length)
{
    return GameXmlResult(gameID, xml, length);
}
QPL_API int32_t QPLGetGameDataAsXMLW(uint32_t gameID, char16_t** xml, uint32_t* length)
{
    return GameXmlResult(gameID, xml, length);
}
QPL_API int32_t QPLUpdateGameDataFromXMLA(const char* xml) { return FromXml(TextArg(xml)); }
QPL_API int32_t QPLUpdateGameDataFromXMLW(const char16_t* xml) { return FromXml(TextArg(xml)); }

QPL_API int32_t QPLUpdateGameDataStringPropertyA(const char* name, const char* value)
{
    return SetProperty(TextArg(name), TextArg(value));
}
QPL_API int32_t QPLUpdateGameDataStringPropertyW(const char16_t* name, const char16_t* value)
{
    return SetProperty(TextArg(name), TextArg(value));
}
// The Boolean names are the integer forms: the decimal text decides (it begins with "1" or not).
QPL_API int32_t QPLUpdateGameDataIntPropertyA(const char* name, uint32_t value)
{
    // The cast makes the argument fit "%lu" on platforms where unsigned long is wider than
    // uint32_t.
    return SetFormatted(name, "%lu", static_cast<unsigned long>(value));
}
QPL_API int32_t QPLUpdateGameDataIntPropertyW(const char16_t* name, uint32_t value)
{
    return SetFormatted(name, "%lu", static_cast<unsigned long>(value));
}
QPL_API int32_t QPLUpdateGameDataBooleanPropertyA(const char* name, uint32_t value)
{
    // A value of 1 is sent as "1"; 2 is sent as "2", which does not begin with "1" although it is
    // nonzero.
    return QPLUpdateGameDataIntPropertyA(name, value);
}
QPL_API int32_t QPLUpdateGameDataBooleanPropertyW(const char16_t* name, uint32_t value)
{
    return QPLUpdateGameDataIntPropertyW(name, value);
}
QPL_API int32_t QPLUpdateGameDataInt64PropertyA(const char* name, int64_t value)
{
    // PRId64 supplies the length modifier that int64_t needs on the platform at hand.
    return SetFormatted(name, "%" PRId64, value);
}
QPL_API int32_t QPLUpdateGameDataInt64PropertyW(const char16_t* name, int64_t value)
{
    return SetFormatted(name, "%" PRId64, value);
}
// "%lf" keeps six decimals, so 0.0000001 is passed on as "0.000000".
QPL_API int32_t QPLUpdateGameDataFloatPropertyA(const char* name, double value) { return SetFormatted(name, "%lf", value); }
QPL_API int32_t QPLUpdateGameDataFloatPropertyW(const char16_t* name, double value)
{
    return SetFormatted(name, "%lf", value);
}

QPL_API int32_t QPLGetUpdateFrequencyInSeconds(void)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return kDefaultUpdateSeconds;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    // With a client the game's own value is returned as it stands, even 0; the default is only for
    // having no client.
    return client->CurrentGame().UpdateFrequency;
}

QPL_API int32_t QPLGetGameInfoA(uint32_t gameID, _QPL_GameDataA** data) { return GameInfo(gameID, data); }
QPL_API int32_t QPLGetGameInfoW(uint32_t gameID, _QPL_GameDataW** data) { return GameInfo(gameID, data); }
QPL_API int32_t QPLGetGameInfoExA(uint32_t gameID, _QPL_GameDataExA** data) { return GameInfo(gameID, data); }
QPL_API int32_t QPLGetGameInfoExW(uint32_t gameID, _QPL_GameDataExW** data) { return GameInfo(gameID, data); }

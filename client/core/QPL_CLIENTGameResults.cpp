// A game's outcome and its players' achievements on the service: the results posted, the
// achievements a player earned posted, and the title's and a player's achievements fetched.
#include "client/core/QPL_CLIENT.h"

#include <string>
#include <vector>

#include "client/core/AchievementRecord.h"
#include "client/core/ClientErrors.h"
#include "client/core/GameStateReplies.h"
#include "client/core/RequestDocument.h"
#include "client/core/ServiceReplies.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

using SF = QPL_CLIENT::SessionField;

// Each request name goes out under its own number, except that PostCompletedGame and
// PostIncompleteGame share 21. The record and XML forms of a fetch send the same document and so
// use the same number.
constexpr uint32_t kOperationPostGameResults = 21;
constexpr uint32_t kOperationPostPlayerAchievements = 22;
constexpr uint32_t kOperationGetPlayerAchievements = 23;
constexpr uint32_t kOperationGetAchievements = 59;
// Returned before a request is built, so the service never sees an empty achievement post.
constexpr int kEmptyList = 3;
// Exchange also gives this for a reply that does not parse, so the result alone does not tell the
// two cases apart.
constexpr int kNoResponseCode = 15;
// Filled in by PostGameResults only where a player's status is still 0; a status set earlier is
// posted as it stands.
constexpr int32_t kVictoryStatusWon = 3;
constexpr int32_t kVictoryStatusLost = 1;

// Ids held unsigned are written as signed numbers: 7 stays 7, while 4294967295 goes out as -1.
int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

// Sends the document; 0 with the parsed reply in parser when its data may be read. A reply
// without ResponseCode (a proxy's or portal's page) is no answer of the service: 15, never success.
int Exchange(QPL_CLIENT& client, RequestDocument& doc, uint32_t operationID, pug::xml_parser& parser,
             std::u16string* replyText = nullptr)
{
    std::u16string request, reply;
    // -1 here means that nothing was sent.
    if (!doc.Serialize(request))
        return -1;
    client.DumpXml(doc.RequestName(), request);
    const int sent = client.sendRequest(request, reply, doc.ResponseName(), operationID, u"");
    // A failed send ends here with the transport's own result; reply text that came with it is
    // neither dumped nor read. Cancel and quit treat that case differently, through
    // ExchangeMappingAnyReply.
    if (sent != 0)
        return sent;
    // The outcome is kept and tested only after the dump, so text that is not XML still reaches
    // DumpXml before 15 is returned.
    const bool parsed = ParseReplyDocument(reply, parser);
    client.DumpXml(doc.ResponseName(), reply);
    if (!parsed)
        return kNoResponseCode;
    const ReplyHeader header = ReadReplyHeader(parser.document());
    if (!header.hasCode)
        return kNoResponseCode;
    // Callers get the mapped client result, not the service's raw code. The service's message goes
    // to the debug log only and is not returned.
    const int result = MapServerResponseCode(header.code);
    if (result != 0 && !header.message.empty())
        TimeStampedDebugMessage("\n%s\n", ToUtf8(header.message.c_str()).c_str());
    // The text is moved out, so this has to stay after the last use of reply. On any other result
    // the caller's string is left untouched.
    if (result == 0 && replyText)
        *replyText = std::move(reply);
    return result;
}

// Called first on a fresh document by the post and by both fetch builders, which then add the
// fields particular to them. The caller fetches the token and passes it in.
void BeginAchievementRequest(QPL_CLIENT& client, RequestDocument& doc, const std::u16string& token)
{
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    client.AddSessionFields(doc, {SF::Demo, SF::ID, SF::Version, SF::InstalledVersion, SF::Token}, token);
}

} // namespace

// Builds the whole document from the current game under the players lock, then sends it with the
// lock released. The reply yields only a result code; nothing in it is applied to the game.
int QPL_CLIENT::PostGameResults(int completed)
{
    // This is the session's token. The game has its own, written further down as GameToken.
    const std::u16string token = GetToken();
    TimeStampedDebugMessage("QPL: Post End Game Results.");
    // The completed flag changes the request's name and nothing else: the body and the operation
    // number are the same for both.
    RequestDocument doc(completed ? u"PostCompletedGame" : u"PostIncompleteGame");
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    AddSessionFields(doc, {SF::Demo, SF::ID, SF::Version, SF::InstalledVersion, SF::Token}, token);
    {
        // Held for the block that reads the game and its players, so the totals and the player
        // entries describe one state. The block closes before Exchange, which keeps other users of
        // the lock from waiting on the network.
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        CQPL_GameData& game = m_currentGame;
        const pug::xml_node info = doc.Group(u"GameInfo");
        doc.Long(u"CurrentPlayers", game.CurrentPlayers, info);
        doc.Text(u"GameGUID", game.GameGUID, info);
        doc.Long(u"GameID", game.GameID, info);
        doc.Cdata(u"GameName", game.GameName, info);
        doc.Text(u"MapName", game.MapName, info);
        doc.Long(u"HostPlayerID", game.HostPlayerID, info);
        doc.Text(u"HostIP", game.HostIP, info);
        // The element named Port carries HostPort, not the game's Port. ReadGameResponse makes the
        // two equal only when GameServerMode is 1 and the port is above 0.
        doc.Long(u"Port", game.HostPort, info);
        doc.Long(u"TitleID", Signed(m_appData.TitleID), info);
        doc.Bool(u"Ranked", game.Ranked != 0, info);
        doc.Bool(u"IsPrivateGame", game.IsPrivateGame != 0, info);
        doc.Text(u"LastNotificationTime", game.LastNotificationTime, info);
        doc.Text(u"StartTime", game.StartTime, info);
        doc.Cdata(u"Password", game.Password, info);
        doc.Long(u"MinPlayers", game.MinPlayers, info);
        doc.Long(u"MaxPlayers", game.MaxPlayers, info);
        doc.Long(u"TitleTypeID", game.TitleTypeID, info);
        doc.Long(u"TitleMapID", game.TitleMapID, info);
        doc.Text(u"Version", m_appData.Version, info);
        doc.Cdata(u"GameData", game.GameData, info);
        // This takes the state lock while the players lock is held. Code that needs both must take
        // them in that order, or two threads can block each other.
        doc.Long(u"TournamentID", GetCurrentTournamentID(), info);
        doc.Text(u"GameToken", game.GameToken, info);
        const pug::xml_node players = doc.Group(u"Players");
        for (uint32_t i = 0; i < game.GetPlayerCount(); ++i) {
            CQPL_PlayerData& p = game.GetPlayerDataByIndex(i);
            // With WinningTeamID 2, an undecided player of team 2 becomes 3 and one of team 1
            // becomes 1. Without a winning team the 0 is posted. The value is stored in the
            // player's record, so a second post finds it set and does not derive it again.
            if (p.VictoryStatusID == 0 && game.WinningTeamID != 0)
                p.VictoryStatusID = p.TeamID == game.WinningTeamID ? kVictoryStatusWon : kVictoryStatusLost;
            const pug::xml_node player = doc.Group(u"Player", players);
            doc.Bool(u"Default", p.Default != 0, player);
            doc.Long(u"TitleID", p.TitleID, player);
            doc.Long(u"PlayerID", p.PlayerID, player);
            doc.Text(u"PlayerName", p.PlayerName, player);
            doc.Bool(u"IsConnected", p.IsConnected != 0, player);
            // Taken from the game, so every player entry carries the same GameID as GameInfo.
            doc.Long(u"GameID", game.GameID, player);
            doc.Long(u"TeamID", p.TeamID, player);
            doc.Long(u"EntityID", p.EntityID, player);
            doc.Long(u"ChampionID", p.ChampionID, player);
            doc.Long(u"AllyID", p.AllyID, player);
            doc.Text(u"IP", p.IP, player);
            doc.Long(u"VictoryCondition", p.VictoryCondition, player);
            doc.Long(u"VictoryStatusID", p.VictoryStatusID, player);
            doc.Long(u"Score", p.Score, player);
            doc.Long(u"TeamScore", p.TeamScore, player);
            doc.Cdata(u"PlayerData", p.PlayerData, player);
            doc.Long(u"FavorPointsEarnedInGame", p.FavorPointsEarnedInGame, player);
            doc.Long(u"EarnedFavorPoints", p.EarnedFavorPoints, player);
            doc.Long(u"CurrentFavorPoints", p.CurrentFavorPoints, player);
            doc.Long(u"SpentFavorPoints", p.SpentFavorPoints, player);
        }
    }
    doc.Long(u"SendingPlayerID", GetPlayerID());
    pug::xml_parser parser;
    return Exchange(*this, doc, kOperationPostGameResults, parser);
}

// Sends the caller's records in their order, without filtering or merging, so duplicates in the
// list go out as duplicates.
int QPL_CLIENT::PostPlayerAchievements(const std::vector<AchievementRecord>& list)
{
    if (list.empty())
        return kEmptyList;
    const std::u16string token = GetToken();
    RequestDocument doc(u"PostPlayerAchievements");
    BeginAchievementRequest(*this, doc, token);
    {
        // Only the current game needs the lock. The list belongs to the caller, who must keep it
        // unchanged until the call returns.
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        // Outside a game the id is 0 and -1 is sent in its place; a game id of 4711 is sent as
        // 4711.
        doc.Long(u"GameID", m_currentGame.GameID != 0 ? m_currentGame.GameID : -1);
        doc.Long(u"PlayerID", GetPlayerID());
        doc.Long(u"TitleID", Signed(m_appData.TitleID));
        doc.Text(u"GameToken", m_currentGame.GameToken);
    }
    const pug::xml_node achievements = doc.Group(u"Achievements");
    for (const AchievementRecord& r : list) {
        const pug::xml_node a = doc.Group(u"Achievement", achievements);
        doc.Long(u"AchievementID", r.AchievementID, a);
        doc.Text(u"AchievementName", r.AchievementName, a);
        doc.Text(u"AchievementDescription", r.AchievementDescription, a);
        doc.Long(u"AchievementType", r.AchievementType, a);
        doc.Text(u"Value", r.Value, a);
        doc.Long(u"Quantity", r.Quantity, a);
        doc.Bool(u"IsProgressive", r.IsProgressive != 0, a);
        doc.Long(u"EntityID", r.EntityID, a);
        doc.Long(u"TournamentID", r.TournamentID, a);
        // The record keeps the plain text; the writer escapes what the document needs.
        doc.Cdata(u"AchievementData", r.AchievementData, a);
        doc.Long(u"PointsEarned", r.PointsEarned, a);
        doc.Long(u"GoalPoints", r.GoalPoints, a);
        doc.Long(u"FavorPointsEarned", r.FavorPointsEarned, a);
        doc.Bool(u"AchievementEarned", r.AchievementEarned != 0, a);
    }
    pug::xml_parser parser;
    return Exchange(*this, doc, kOperationPostPlayerAchievements, parser);
}

namespace {

// Used by both the record and the XML fetch, so a field added here reaches both. The player id is
// the caller's and is not replaced by the signed-in player's, even when it is 0.
void BuildGetPlayerAchievements(QPL_CLIENT& client, RequestDocument& doc, const std::u16string& token,
                                uint32_t playerID)
{
    BeginAchievementRequest(client, doc, token);
    doc.Long(u"PlayerID", Signed(playerID));
    doc.Long(u"TitleID", Signed(client.AppData().TitleID));
}

// Leaves out the PlayerID element, which is what sets this request's body apart from the one for a
// single player.
void BuildGetAchievements(QPL_CLIENT& client, RequestDocument& doc, const std::u16string& token)
{
    BeginAchievementRequest(client, doc, token);
    doc.Long(u"TitleID", Signed(client.AppData().TitleID));
}

} // namespace

// The list is handed to the record reader only on result 0; after a failure it still holds what
// the caller put in it.
int QPL_CLIENT::GetPlayerAchievements(std::vector<AchievementRecord>& list, uint32_t playerID)
{
    RequestDocument doc(u"GetPlayerAchievements");
    BuildGetPlayerAchievements(*this, doc, GetToken(), playerID);
    pug::xml_parser parser;
    const int result = Exchange(*this, doc, kOperationGetPlayerAchievements, parser);
    // The current tournament id is read after the reply has arrived, so it is the one in force
    // then, not when the request was sent.
    if (result == 0)
        ReadAchievementRecords(parser.document(), GetCurrentTournamentID(), list);
    return result;
}

int QPL_CLIENT::GetPlayerAchievementsAsXML(std::u16string& text, uint32_t playerID)
{
    RequestDocument doc(u"GetPlayerAchievements");
    BuildGetPlayerAchievements(*this, doc, GetToken(), playerID);
    pug::xml_parser parser;
    std::u16string reply;
    // Asks for the reply's text as well, because the slice is cut from the raw text. The parsed
    // document serves only to check the response code.
    const int result = Exchange(*this, doc, kOperationGetPlayerAchievements, parser, &reply);
    if (result == 0)
        SliceAchievementsText(reply, text);
    return result;
}

int QPL_CLIENT::GetAllAchievements(std::vector<AchievementRecord>& list)
{
    RequestDocument doc(u"GetAchievements");
    BuildGetAchievements(*this, doc, GetToken());
    pug::xml_parser parser;
    const int result = Exchange(*this, doc, kOperationGetAchievements, parser);
    if (result == 0)
        ReadAchievementRecords(parser.document(), GetCurrentTournamentID(), list);
    return result;
}

int QPL_CLIENT::GetAllAchievementsAsXML(std::u16string& text)
{
    RequestDocument doc(u"GetAchievements");
    BuildGetAchievements(*this, doc, GetToken());
    pug::xml_parser parser;
    std::u16string reply;
    const int result = Exchange(*this, doc, kOperationGetAchievements, parser, &reply);
    // The caller's text is written only on success, so it must not be taken as a result without
    // checking the return value.
    if (result == 0)
        SliceAchievementsText(reply, text);
    return result;
}

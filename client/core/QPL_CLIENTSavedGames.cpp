// Saved games on the service: the paged list, loading one into the current game, fetching,
// deleting and saving one, and the start of a save's upload.
#include "client/core/QPL_CLIENT.h"

#include "client/core/CQPL_SaveGameThread.h"
#include "client/core/ClientErrors.h"
#include "client/core/RequestDocument.h"
#include "client/core/SavedGameDataRecord.h"
#include "client/core/SavedGameReplies.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "platform/win32/Synch.h"

namespace {

using SF = QPL_CLIENT::SessionField;

constexpr uint32_t kOperationList = 63;
constexpr uint32_t kOperationLoad = 64;
constexpr uint32_t kOperationSave = 65;
constexpr uint32_t kOperationGet = 66;
constexpr uint32_t kOperationDelete = 67;
// The reply names no element of the operation.
constexpr int kNoReplyElement = 6;
// A reply without ResponseCode (a proxy's page, a cut reply) is no success.
constexpr int kNoResponseCode = 15;
// SaveGame's action: store the save (the service's only action of the request).
constexpr int32_t kActionSave = 4;

// Turns a reply's header into the operation's result: 15 without a code, else the mapped code. The
// service's message is logged only for a failure, and only if there is one.
int MapAndLog(const ReplyHeader& header)
{
    if (!header.hasCode)
        return kNoResponseCode;
    const int mapped = MapServerResponseCode(header.code);
    if (mapped != 0 && !header.message.empty())
        DebugMessage("\n%s\n", ToUtf8(header.message.c_str()).c_str());
    return mapped;
}

} // namespace

// Defined where SavedGameDataRecord is a complete type, which destroying the vector's elements
// requires. A null list is allowed, as delete ignores it.
void DeleteSavedGameList(std::vector<SavedGameDataRecord>* list) { delete list; }

// Creates the list on first use, so callers get a valid reference even before any list was
// fetched. It takes no lock itself.
std::vector<SavedGameDataRecord>& QPL_CLIENT::SavedGames()
{
    if (!m_savedGames)
        m_savedGames.reset(new std::vector<SavedGameDataRecord>());
    return *m_savedGames;
}

namespace {

// The request every saved-game operation starts with; the operation's own fields follow.
void StartSavedGameRequest(QPL_CLIENT& client, RequestDocument& doc, const std::u16string& token, bool playerID)
{
    doc.Text(u"TidewellReactorVersion", kTidewellReactorVersion);
    client.AddSessionFields(doc, {SF::Demo, SF::ID, SF::Token, SF::Version, SF::InstalledVersion, SF::TitleID}, token);
    // The list request passes false and writes PlayerID itself after its paging fields; the other
    // operations want it here, ahead of their own.
    if (playerID)
        doc.Long(u"PlayerID", client.GetPlayerID());
}

// Sends the request; 0 with the reply, else the exchange's error (logged).
int Exchange(QPL_CLIENT& client, RequestDocument& doc, uint32_t operationID, std::u16string& reply)
{
    std::u16string request;
    if (!doc.Serialize(request))
        return -1;
    client.DumpXml(doc.RequestName(), request);
    const int result = client.sendRequest(request, reply, doc.ResponseName(), operationID, u"");
    if (result != 0) {
        DebugMessage("%s returned error %d\n", ToUtf8(doc.RequestName().c_str()).c_str(), result);
        return result;
    }
    // Reached only by a successful exchange, so a failed one does not count as recent contact with
    // the service.
    client.ResetTimeSinceLastExchange();
    client.DumpXml(doc.ResponseName(), reply);
    return 0;
}

} // namespace

// Fetches one page and adds it to SavedGames(). Failures return before the list or countAfterPage
// is changed.
int QPL_CLIENT::GetSavedGameList(uint32_t* countAfterPage, SavedGameListQuery& query)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"GetSavedGameList");
    StartSavedGameRequest(*this, doc, token, false);
    doc.Long(u"OrderBy", static_cast<int32_t>(query.OrderBy));
    doc.Long(u"Page", static_cast<int32_t>(query.Page));
    doc.Long(u"PageSize", static_cast<int32_t>(query.PageSize));
    doc.Long(u"SortDirection", static_cast<int32_t>(query.SortDirection));
    doc.Long(u"PlayerID", GetPlayerID());
    std::u16string reply;
    const int result = Exchange(*this, doc, kOperationList, reply);
    if (result != 0)
        return result;
    // The raw reply is handed to the caller before its code is checked, so it is available for a
    // refused request too.
    if (!reply.empty())
        query.Reply = reply;
    SavedGameListReply read;
    ReadSavedGameListReply(reply, read);
    const int mapped = MapAndLog(read.header);
    if (mapped != 0)
        return mapped;
    if (!read.hasResponse)
        return kNoReplyElement;
    // The number of saves that follow this page. With a total of 45 and pages of 20, page 2 gives
    // 45 - 40 = 5; page 3 reaches 60, past the total, and gives 0. Without the comparison the
    // unsigned subtraction would wrap.
    if (countAfterPage) {
        *countAfterPage = 0;
        // Counted in 64 bits: a page number times a page size can pass 32 bits.
        const uint64_t listed = static_cast<uint64_t>(query.Page) * query.PageSize;
        if (read.hasTotal && listed < read.total)
            *countAfterPage = static_cast<uint32_t>(read.total - listed);
    }
    std::vector<SavedGameDataRecord>& list = SavedGames();
    // Page 1 starts the list afresh and later pages are appended without a check for duplicates,
    // so asking for page 2 twice lists its saves twice.
    if (query.Page == 1)
        list.clear();
    for (SavedGameDataRecord& record : read.savedGames) {
        // At the limit the rest of the page is dropped with a log line, and the call still returns
        // 0.
        if (list.size() >= kMaxListedSavedGames) {
            DebugMessage("GetSavedGameList: more than %zu saved games listed, the rest ignored\n", kMaxListedSavedGames);
            break;
        }
        list.push_back(std::move(record));
    }
    return 0;
}

// Fetches a save and makes it the current game. A reply with the response element but no saved
// game returns 0 and leaves out as it was.
int QPL_CLIENT::LoadGame(uint32_t gameID, SavedGameDataRecord& out)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"LoadGame");
    StartSavedGameRequest(*this, doc, token, true);
    doc.Long(u"GameID", static_cast<int32_t>(gameID));
    std::u16string reply;
    const int result = Exchange(*this, doc, kOperationLoad, reply);
    if (result != 0)
        return result;
    SavedGameReply read;
    // The reply is read into a copy, so out keeps its old content on each failing return below.
    // Starting from out also gives the reader the caller's values to begin with.
    SavedGameDataRecord filled = out;
    ReadSavedGameReply(reply, "QPLLoadGameResponse", read, &filled);
    const int mapped = MapAndLog(read.header);
    if (mapped != 0)
        return mapped;
    if (!read.hasResponse)
        return kNoReplyElement;
    if (read.hasSavedGame)
        out = std::move(filled);

    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    if (read.hasSavedGame) {
        m_currentGame.CopyFrom(out.Game);
        const int32_t activePlayerID = GetPlayerID();
        // Counts in 64 bits, starting from the save's MaxPlayers and adding one for each player
        // who is neither the user nor an AI. The sum therefore cannot overflow and is cut to
        // INT32_MAX before it is stored.
        int64_t count = m_currentGame.MaxPlayers;
        for (uint32_t i = 0; i < m_currentGame.GetPlayerCount(); ++i) {
            CQPL_PlayerData& player = m_currentGame.GetPlayerDataByIndex(i);
            // An active ID of 0 means no known user; without this test, records whose PlayerID is
            // 0 would be taken for the user.
            if (activePlayerID != 0 && player.PlayerID == activePlayerID) {
                player.IsConnected = 1;
                // The character takes what the reply says of the user and nothing of the game's
                // record: a whole copy would carry its defaults (port 6112, no connections) over
                // the character's own values.
                CQPL_PlayerData& character = FindCharacterById(activePlayerID);
                if (character.HasIdentity()) {
                    ReadSavedGamePlayer(reply, "QPLLoadGameResponse", m_currentGame.GameID, character);
                    character.IsConnected = 1;
                    character.RefreshXmlSnapshot();
                }
            } else if (!player.AIPlayer) {
                ++count;
            }
        }
        if (count > 0)
            m_currentGame.MaxPlayers = count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
    }
    // Kept apart from the saved game, as a reply can carry a token alone. SaveGame later sends
    // this token with the game's ID.
    if (!read.gameToken.empty())
        m_currentGame.GameToken = read.gameToken;
    return 0;
}

// Reads a save like LoadGame but leaves m_currentGame and the character untouched. Here too out
// changes only when the reply holds a saved game.
int QPL_CLIENT::GetSavedGame(uint32_t gameID, SavedGameDataRecord& out)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"GetSavedGame");
    StartSavedGameRequest(*this, doc, token, true);
    doc.Long(u"GameID", static_cast<int32_t>(gameID));
    std::u16string reply;
    const int result = Exchange(*this, doc, kOperationGet, reply);
    if (result != 0)
        return result;
    SavedGameReply read;
    SavedGameDataRecord filled = out;
    ReadSavedGameReply(reply, "QPLGetSavedGameResponse", read, &filled);
    const int mapped = MapAndLog(read.header);
    if (mapped != 0)
        return mapped;
    if (!read.hasResponse)
        return kNoReplyElement;
    if (read.hasSavedGame)
        out = std::move(filled);
    return 0;
}

// Stores the current game under the given file IDs, with Name and Description taken from record.
// On success record becomes what the service returned, and the local list is brought up to date.
int QPL_CLIENT::SaveGame(uint32_t saveGameFileID, uint32_t imageFileID, bool isUpdated, SavedGameDataRecord& record)
{
    const std::u16string token = GetToken();
    int32_t gameID = 0;
    std::u16string gameToken;
    {
        // ID and token are copied under one lock so that they describe the same game, and the lock
        // is free again during the exchange.
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        gameID = m_currentGame.GameID;
        gameToken = m_currentGame.GameToken;
    }
    RequestDocument doc(u"SaveGame");
    StartSavedGameRequest(*this, doc, token, true);
    doc.Long(u"GameID", gameID);
    doc.Long(u"ActionID", kActionSave);
    doc.Long(u"ImageFileID", static_cast<int32_t>(imageFileID));
    doc.Long(u"SaveGameFileID", static_cast<int32_t>(saveGameFileID));
    doc.Bool(u"IsSaveGameFileUpdated", isUpdated);
    doc.Text(u"Name", record.Name);
    doc.Text(u"Description", record.Description);
    doc.Text(u"GameToken", gameToken);
    std::u16string reply;
    const int result = Exchange(*this, doc, kOperationSave, reply);
    if (result != 0)
        return result;
    SavedGameReply read;
    SavedGameDataRecord filled = record;
    ReadSavedGameReply(reply, "QPLSaveGameResponse", read, &filled);
    const int mapped = MapAndLog(read.header);
    // An accepted save whose reply describes no saved game returns 0 and leaves both record and
    // the list alone.
    if (mapped != 0 || !read.hasSavedGame)
        return mapped;
    record = std::move(filled);
    std::lock_guard<std::recursive_mutex> hold(m_playersLock);
    std::vector<SavedGameDataRecord>& list = SavedGames();
    // An empty list simply receives the save. Otherwise the first entry that holds the save's file
    // is replaced and the search stops there, so the entry keeps its place in the list.
    if (list.empty()) {
        list.push_back(record);
        return 0;
    }
    for (SavedGameDataRecord& entry : list)
        if (entry.FindFileByID(saveGameFileID) >= 0) {
            entry = record;
            break;
        }
    return 0;
}

// Only the service's copy is deleted: SavedGames() is not changed here, so the entry stays listed
// until page 1 is fetched again.
int QPL_CLIENT::DeleteSavedGame(uint32_t gameID)
{
    const std::u16string token = GetToken();
    RequestDocument doc(u"DeleteSavedGame");
    StartSavedGameRequest(*this, doc, token, true);
    doc.Long(u"GameID", static_cast<int32_t>(gameID));
    std::u16string reply;
    const int result = Exchange(*this, doc, kOperationDelete, reply);
    if (result != 0)
        return result;
    SavedGameReply read;
    // No record is passed, because only the header and the presence of the response element matter
    // here.
    ReadSavedGameReply(reply, "QPLDeleteSavedGameResponse", read, nullptr);
    const int mapped = MapAndLog(read.header);
    if (mapped != 0)
        return mapped;
    return read.hasResponse ? 0 : kNoReplyElement;
}

// Returns 1 when a new upload was started and 0 when the previous one is still running.
int QPL_CLIENT::StartSaveGameUpload(const std::u16string& name, const std::u16string& description,
                                    const std::vector<FileDataRecord>& files, int quiet)
{
    // An upload about to finish gets 50 ms to do so. If it is still running after that, it is left
    // in its slot and the new request is turned down.
    if (CThread* running = ThreadInSlot(kSavedGameSlot)) {
        if (running->GetHandle() && WaitForSingleObject(running->GetHandle(), 50) != WAIT_OBJECT_0)
            return 0;
    }
    int32_t gameID = 0;
    {
        // The ID is taken now, so the upload belongs to the game that was current when it was
        // asked for, even if the user changes games meanwhile.
        std::lock_guard<std::recursive_mutex> hold(m_playersLock);
        gameID = m_currentGame.GameID;
    }
    auto* worker = new CQPL_SaveGameThread(name, description, files, quiet, static_cast<uint32_t>(gameID));
    // The worker it replaces is stopped and deleted (an unfinished one is cancelled and reported).
    SetThreadSlot(kSavedGameSlot, worker);
    // Started only after it is in the slot, so that a later call finds it there as soon as it
    // runs.
    worker->Resume();
    return 1;
}

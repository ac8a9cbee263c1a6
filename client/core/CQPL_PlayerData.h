// The client library's record of one player of the online service: profile, per-game values,
// addresses, the game's own text, specialty items, familiarity and notes, the connection list
// and the record's cached XML text.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "client/core/PlayerConnectionData.h"

class CPropertyBucket;
class IPropertyBucket;
class CXMLFileCreator;
struct _QPL_PlayerDataExW;
struct _QPL_PlayerDataExA;
struct _QPL_Player_UpdateDataExW;
struct _QPL_Player_EndGameDataExW;
namespace pug {
class xml_node;
}

// Property identifiers of the name map, the typed update and the XML loader.
enum PlayerPropertyId : int32_t {
    PlayerProp_None = -1,
    PlayerProp_PlayerName = 0, PlayerProp_IP = 1, PlayerProp_Port = 2, PlayerProp_LocalIP = 3,
    PlayerProp_LocalPort = 4, PlayerProp_VictoryConditionName = 5, PlayerProp_PlayerData = 6,
    PlayerProp_GameVersion = 7, PlayerProp_PlayerID = 8, PlayerProp_GameID = 9, PlayerProp_TitleID = 10,
    PlayerProp_TeamID = 11, PlayerProp_ClanID = 12, PlayerProp_VictoryCondition = 13, PlayerProp_Score = 14,
    PlayerProp_TeamScore = 15, PlayerProp_TournamentPlayerID = 16, PlayerProp_TournamentID = 17,
    PlayerProp_EntityID = 18, PlayerProp_EarnedFavorPoints = 19, PlayerProp_SpentFavorPoints = 20,
    PlayerProp_CurrentFavorPoints = 21, PlayerProp_CompletedGames = 22, PlayerProp_Rank = 23,
    PlayerProp_GamesWon = 24, PlayerProp_GamesLost = 25, PlayerProp_MMGroup = 26, PlayerProp_MMStatus = 27,
    PlayerProp_FavorPointsEarnedInGame = 28, PlayerProp_EntityGoalPointsEarnedInGame = 29,
    PlayerProp_CurrentWinningStreak = 30, PlayerProp_CurrentLosingStreak = 31,
    PlayerProp_CurrentDropoutStreak = 32, PlayerProp_LargestWinningStreak = 33,
    PlayerProp_LargestLosingStreak = 34, PlayerProp_LargestDropoutStreak = 35, PlayerProp_TotalWins = 36,
    PlayerProp_TotalLosses = 37, PlayerProp_TotalDropouts = 38, PlayerProp_TotalPlaytime = 39,
    PlayerProp_Default = 40, PlayerProp_IsConnected = 41, PlayerProp_AIPlayer = 42,
    PlayerProp_SpecialtyItemID = 43, PlayerProp_NumSpecialtyItems = 44, PlayerProp_GamesStarted = 45,
    PlayerProp_GamesCompleted = 46, PlayerProp_AllyID = 47, PlayerProp_VictoryStatusID = 48,
    PlayerProp_ChampionID = 49, PlayerProp_MMGroupRank = 50, PlayerProp_ConnectionMode = 51,
    PlayerProp_DirectConnectEnabled = 52,
};

struct PlayerFamiliarity {
    std::u16string PlayerName;
    int32_t PlayerID = 0;
    int32_t FamiliarityPercentage = 0;
};

struct PlayerNote {
    std::u16string Text;
    std::u16string SubmitDate;   // the server's text, not parsed
    int32_t PlayerNoteID = 0;
    int32_t PlayerID = 0;
    int32_t SubmitterAccountID = 0;
    int32_t TitleID = 0;
};

// A plain record without a lock: its owner serialises access. Texts are stored as given
// (PlayerData included); the XML writer escapes them.
class CQPL_PlayerData {
public:
    CQPL_PlayerData();
    explicit CQPL_PlayerData(int32_t playerID);
    // As the default constructor, then CopyFrom(source, true).
    CQPL_PlayerData(const CQPL_PlayerData& source);
    CQPL_PlayerData& operator=(const CQPL_PlayerData&) = delete;
    ~CQPL_PlayerData();

    // Every field back to its constructed value; logs one line per familiarity entry.
    void Reset();
    // TeamScore, TournamentPlayerID, TournamentID, MMStatus and the two in-game point counts to 0.
    void ResetGameFields();

    // --- Queries
    int32_t HasIdentity() const { return !PlayerName.empty() || PlayerID != 0; }
    // Case-blind (A-Z only); -1 for an empty or unknown name. Thread-safe.
    static PlayerPropertyId LookupPropertyId(const std::u16string& name);
    const PlayerFamiliarity* FindFamiliarity(int32_t playerID) const;   // null when none
    uint32_t GetFamiliarityCount() const { return static_cast<uint32_t>(m_familiarity.size()); }
    uint32_t GetNoteCount() const { return static_cast<uint32_t>(m_notes.size()); }
    const std::list<PlayerFamiliarity>& GetFamiliarity() const { return m_familiarity; }
    const std::list<PlayerNote>& GetNotes() const { return m_notes; }
    const std::u16string& GetXmlSnapshot() const { return m_xmlSnapshot; }
    const std::vector<int32_t>& GetSpecialtyItemIDs() const { return m_specialtyItemIDs; }
    uint32_t GetNumSpecialtyItems() const { return static_cast<uint32_t>(m_specialtyItemIDs.size()); }

    // --- Changes
    // Applies the field's update rule to the text; 0 (nothing changed) for an empty or unknown
    // name and the two specialty properties, else 1 (also when the rule kept the old value).
    int32_t UpdatePropertyTyped(const std::u16string& name, const std::u16string& value);
    // PlayerData is stored as given; null is the empty text.
    void SetPlayerDataText(const std::u16string& value) { PlayerData = value; }
    void SetPlayerDataText(const char16_t* value) { PlayerData = value ? value : u""; }
    // An empty list (null, count 0) keeps the old ids.
    void SetSpecialtyItemIDList(const std::vector<int32_t>& ids);
    void SetSpecialtyItemIDs(const int32_t* ids, uint32_t count);
    // Matches by PlayerID; by name only when an id is 0. Null texts are empty.
    void AddOrUpdateFamiliarity(int32_t playerID, const char16_t* name, int32_t percentage);
    // Matches by PlayerNoteID (a note id of 0 matches a note with id 0 about the same player).
    void AddOrUpdateNote(int32_t playerNoteID, int32_t playerID, const char16_t* text, const char16_t* submitDate,
                         int32_t submitterAccountID, int32_t titleID);
    // Every field by its update rule; specialty ids when the source has some; familiarity and
    // notes merged; connections replaced when asked; snapshot rebuilt. Nothing for itself.
    // The avatar file name and attached bytes are not copied.
    void CopyFrom(const CQPL_PlayerData& source, int32_t copyConnections);
    // Addresses, ports and the connection list of the same player (same PlayerID, source with
    // an identity); snapshot rebuilt.
    void CopyConnectionFieldsFrom(const CQPL_PlayerData& source);
    // The peer-exchanged values of incoming that differ from this record's go into the bucket;
    // 1 when the bucket holds anything afterwards.
    int32_t CollectChangedFields(const CQPL_PlayerData& incoming, IPropertyBucket* bucket) const;

    // --- XML form of the record (a "Player" element)
    // asRoot: the fields go under the writer's root; otherwise a new "Player" element is added
    // under the writer's current element.
    void WriteXml(CXMLFileCreator& writer, int32_t asRoot) const;
    // A document with the root "Player" and no declaration; out untouched when none is made.
    // 1 when out is non-empty afterwards.
    int32_t WriteXmlText(std::u16string& out) const;
    void RefreshXmlSnapshot();
    // Stores the text (null: empty) and applies it; text that does not parse changes only the
    // snapshot.
    void SetXmlSnapshot(const char16_t* xml);
    void ParseXmlSnapshot();
    // keepPeerFields leaves the ten values players exchange among themselves alone.
    void LoadFromBucket(const CPropertyBucket& bucket, int32_t defaultTitleID, int32_t defaultGameID,
                        int32_t defaultTournamentID, int32_t keepPeerFields);
    void LoadFromXML(pug::xml_node node, const CPropertyBucket& bucket, int32_t defaultTitleID,
                     int32_t defaultGameID, int32_t defaultTournamentID, int32_t keepPeerFields);
    // Only what the element carries, as LoadFromXML reads it (its bucket built here); a field the
    // element leaves out keeps this record's value, never the reset's. Snapshot rebuilt.
    void LoadCarried(pug::xml_node node, int32_t defaultTitleID, int32_t defaultGameID,
                     int32_t defaultTournamentID = 0);
    // The bucket LoadFromXML expects for a "Player" element: the element texts below it,
    // first occurrence, without the familiarity, note and specialty lists.
    static void BuildPlayerBucket(pug::xml_node node, CPropertyBucket& bucket);

    // --- The exported structures. A field is read or written only when the structure's Size
    // reaches its end (Size 0 counts as the whole structure); a null structure does nothing.
    // Fills the record by the update rules (PlayerName, IP, GameVersion when given; the ids
    // when not 0; VictoryCondition unless 0xFFFFFFFF; the specialty ids when some are given;
    // the rest always), then rebuilds the snapshot. Addresses inside the player's own network,
    // the connection mode and the connection list are left alone.
    void SetFromPlayerDataExW(const _QPL_PlayerDataExW* data);
    // The values a game update carries for one player (its name is the caller's business).
    void SetFromPlayerUpdateDataExW(const _QPL_Player_UpdateDataExW* data);
    // The values a game result carries for one player.
    void SetFromPlayerEndGameDataExW(const _QPL_Player_EndGameDataExW* data);
    // Every field the structure has, as new library blocks (texts never null, "" for an empty
    // one; the specialty array null when there are none). Reserved is not written. The caller
    // releases with QPLFreePlayerDataExW/ExA. In the ExA form a text that does not convert to
    // UTF-8 is left null (an unpaired surrogate becomes U+FFFD).
    void ConvertPlayerRecordsToExW(_QPL_PlayerDataExW* out) const;
    void ConvertPlayerRecordsToExA(_QPL_PlayerDataExA* out) const;

    // --- Connection list
    int32_t IsPlayerConnected(int32_t playerID) const;
    int32_t IsPlayerPending(int32_t playerID) const;
    int32_t HasPlayerNATFailed(int32_t playerID) const;
    uint32_t CountConnectedPlayers() const;
    // The entry, changeable in place, or this thread's empty entry (reset at every failed
    // look-up) when nothing matches.
    PlayerConnectionData& FindConnection(int32_t playerID);
    PlayerConnectionData& FindConnectionByAddress(const char16_t* ip, int32_t port);
    PlayerConnectionData& FindConnectionBySystemGUID(const char16_t* guid);
    PlayerConnectionData& GetConnectionAt(uint32_t index);
    uint32_t GetConnectionCount() const { return static_cast<uint32_t>(m_connections.size()); }
    const std::vector<PlayerConnectionData>& GetConnections() const { return m_connections; }
    void AddOrUpdateConnection(const PlayerConnectionData& entry);
    void RemoveConnection(int32_t playerID);
    void SetConnectionState(int32_t playerID, uint32_t value);
    void RemoveIdleConnections();
    void RemovePendingConnections();
    void RemoveNATFailedConnections();
    void ReplaceConnections(const std::vector<PlayerConnectionData>& source);
    void ClearConnections();
    void MarkSelfInLobby();
    void WriteConnectionDataXml();
    void LoadConnectionDataXml();
    void SetConnectionDataXmlUtf8(const char* text);
    const std::u16string& GetConnectedPlayerIDs() const { return m_connectedPlayerIDs; }
    const std::u16string& GetPendingPlayerIDs() const { return m_pendingPlayerIDs; }
    const std::u16string& GetConnectionDataXml() const { return m_connectionDataXml; }

    // --- Values the client core keeps beside the record (in no XML and no copy)
    void SetAttachedData(const void* bytes, uint32_t length);   // copies; null or 0 frees
    void FreeAttachedData() { m_attachedData.clear(); m_attachedData.shrink_to_fit(); }
    const uint8_t* GetAttachedData() const { return m_attachedData.empty() ? nullptr : m_attachedData.data(); }
    uint32_t GetAttachedDataLength() const { return static_cast<uint32_t>(m_attachedData.size()); }

    // Fields, in declaration order.
    std::u16string PlayerName;
    std::u16string IP;                     // public address
    std::u16string LocalIP;                // address inside the player's own network
    std::u16string VictoryConditionName;
    std::u16string PlayerData;             // game-defined text, stored as given
    std::u16string GameVersion;
    int32_t TitleID = 0, PlayerID = 0, GameID = 0, TeamID = 0, ClanID = 0, AllyID = 0;
    int32_t VictoryCondition = -1;         // -1: unset
    int32_t VictoryStatusID = 0, Score = 0, TeamScore = 0, MMGroupRank = 0;
    int32_t Port = 6112, LocalPort = 6112;
    int32_t ConnectionMode = 0;
    int32_t TournamentPlayerID = 0, TournamentID = 0, EntityID = 0, ChampionID = 0;
    int32_t EarnedFavorPoints = 0, SpentFavorPoints = 0, CurrentFavorPoints = 0, CompletedGames = 0, Rank = 0,
            GamesWon = 0, GamesLost = 0, MMGroup = 0, MMStatus = 0, FavorPointsEarnedInGame = 0,
            EntityGoalPointsEarnedInGame = 0, CurrentWinningStreak = 0, CurrentLosingStreak = 0,
            CurrentDropoutStreak = 0, LargestWinningStreak = 0, LargestLosingStreak = 0,
            LargestDropoutStreak = 0, TotalWins = 0, TotalLosses = 0, TotalDropouts = 0, TotalPlaytime = 0;
    int32_t Default = 1;
    int32_t IsConnected = 1;
    int32_t AIPlayer = 0;
    int32_t DirectConnectEnabled = 0;
    int32_t GamesStarted = 0, GamesCompleted = 0;
    std::u16string AvatarFileName;         // the client core's avatar picture file

private:
    void ApplyRule(PlayerPropertyId id, const std::u16string& value);
    void RebuildConnectionIDLists();
    PlayerConnectionData& FirstConnection(bool (*match)(const PlayerConnectionData&, const void*), const void* key);

    std::vector<int32_t> m_specialtyItemIDs;
    std::u16string m_xmlSnapshot;
    std::vector<PlayerConnectionData> m_connections;
    std::u16string m_connectedPlayerIDs;   // "12,7"
    std::u16string m_pendingPlayerIDs;
    std::u16string m_connectionDataXml;
    std::list<PlayerFamiliarity> m_familiarity;
    std::list<PlayerNote> m_notes;
    std::vector<uint8_t> m_attachedData;
};

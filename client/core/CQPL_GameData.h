// The client library's record of one online game: its fields, the property names that set
// them, copies, the XML form, and the ordered list of its players.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/core/CQPL_PlayerData.h"

class CPropertyBucket;
struct _QPL_GameDataExW;
struct _QPL_GameDataExA;
struct _QPL_PlayerDataExW;
struct _QPL_Player_UpdateDataExW;
struct _QPL_Player_EndGameDataExW;
namespace pug {
class xml_node;
}

// The game's own values, kept apart from the player list so that copies and resets treat
// them as one.
struct QPLGameFields {
    std::u16string GameName;
    std::u16string HostPlayerName;
    std::u16string HostIP;
    std::u16string Password;
    std::u16string MapName;
    std::u16string GameData;          // the plain text, stored as given
    std::u16string EscapedGameData;   // GameData with the five XML characters as entities
    std::u16string GameGUID;
    std::u16string GameToken;
    std::u16string StartTime;
    std::u16string LastNotificationTime;
    std::u16string Version;
    std::u16string Address;           // the game server's address
    std::u16string InstalledVersion;
    std::u16string TidewellVersion;
    int32_t Port = 0;                 // the game server's port
    int32_t HostPlayerID = 0;
    int32_t HostTeamID = 0;
    int32_t HostEntityID = 0;
    int32_t HostPort = 0;
    int32_t MinPlayers = 1;
    int32_t MaxPlayers = 2;
    int32_t TitleTypeID = 0;
    int32_t TitleMapID = 0;
    int32_t CurrentPlayers = 1;
    int32_t GameID = 0;
    int32_t RematchGameID = 0;
    int32_t UpdateFrequency = 20;     // seconds
    int32_t UpdateElapsedMs = 2000;   // the polling loops' accumulator
    int32_t UpdateIntervalMs = 0;     // UpdateFrequency x 1000 once it is set
    int32_t WinningTeamID = 0;
    int32_t QuickStartType = 0;
    int32_t MatchTypeID = 0;
    int32_t GameType = 1;
    int32_t GameStateID = 0;
    int32_t Ranked = 1;
    int32_t IsPrivateGame = 0;
    int32_t InProgress = 0;
    int32_t ReadyToJoin = 0;
    float MinimumGameTime = 5.0f;
};

// A plain record without a lock: its owner serialises access.
class CQPL_GameData : public QPLGameFields {
public:
    CQPL_GameData() = default;
    CQPL_GameData(const CQPL_GameData& source) : QPLGameFields() { CopyFrom(source); }
    CQPL_GameData& operator=(const CQPL_GameData& source)
    {
        CopyFrom(source);
        return *this;
    }
    ~CQPL_GameData() = default;

    // Every field to its default; the player list emptied.
    void Reset();
    // Makes the record equal to the source, players and CurrentPlayers included.
    void CopyFrom(const CQPL_GameData& source);

    // 0-38, or -1 for an empty or unknown name (case-blind). Thread-safe.
    static int32_t GetPropertyIndex(const std::u16string& name);
    // 1 when the name is known (whether or not the value changed anything), else 0.
    int32_t UpdatePropertyTyped(const std::u16string& name, const std::u16string& value);
    // GameData := value as given; EscapedGameData := its escaped form. Null is empty.
    void SetEscapedTextProperty(const std::u16string& value);
    void SetEscapedTextProperty(const char16_t* value) { SetEscapedTextProperty(std::u16string(value ? value : u"")); }
    void SetHostPlayerName(const char16_t* name);   // null or empty: unchanged

    // The "QPLGameData" document; true when out is non-empty.
    bool WriteXML(std::u16string& out) const;
    // Fills the record from a "QPLGameData"-like document. Text that does not parse changes
    // nothing. True when record data was found and GameGUID, GameToken and GameID are set.
    bool UpdateFromXML(const std::u16string& xml);
    // Applies a GameInfo element's property list (ascending names; "GameVersion" and
    // "IsReadyToJoin", the names the writer uses, are read too), then its "Server" child.
    void ApplyGameInfo(pug::xml_node gameInfo, const CPropertyBucket& properties);

    // --- The exported game structures. A field is read or written only when the structure's
    // Size reaches its end (Size 0 counts as the whole structure); null does nothing.
    // Every field but Size, texts as new library blocks ("" for an empty text, never null;
    // GameData in its plain form). The caller releases with QPLFreeGameDataExW/ExA. In the
    // ExA form an unpaired surrogate becomes U+FFFD; a text that cannot be converted is left null.
    void ConvertGameRecordToExW(_QPL_GameDataExW* out) const;
    void ConvertGameRecordToExA(_QPL_GameDataExA* out) const;
    // Takes what the application may set: texts when given (GameToken and Version never),
    // GameData always, numbers when not 0, Ranked, InProgress, MinimumGameTime, ReadyToJoin and
    // GameStateID always; a private game needs a password (the given one, else the one the
    // record holds; with neither it becomes public), a public one holds none. Players are
    // not touched.
    void ConvertGameDataExWToRecord(const _QPL_GameDataExW* data);

    // --- The player list (insertion order). Failed look-ups answer this thread's empty
    // player record, reset every time; pointers stay valid until the player is removed.
    uint32_t GetPlayerCount() const { return static_cast<uint32_t>(m_players.size()); }
    CQPL_PlayerData& GetPlayerDataByIndex(uint32_t index);
    const CQPL_PlayerData& GetPlayerDataByIndex(uint32_t index) const;
    CQPL_PlayerData& GetPlayerDataByID(int32_t playerID, int32_t add);
    CQPL_PlayerData& GetPlayerDataByName(const char16_t* name);
    CQPL_PlayerData& GetPlayerDataByAddress(const char16_t* ip, int32_t port);
    // Index of the appended copy, or -1 for an anonymous player (or a full list).
    int32_t AddPlayer(const CQPL_PlayerData& player);
    int32_t AddOrUpdatePlayer(const CQPL_PlayerData& player);
    int32_t RemovePlayerByID(int32_t playerID, const char* file, uint32_t line);
    int32_t RemovePlayerByName(const char16_t* name, uint32_t line);
    uint32_t RemoveDisconnectedPlayers(int32_t excludedPlayerID);
    // The player with the structure's PlayerID takes its values (SetFromPlayerDataExW), or a
    // new player built from it is added; nothing without a PlayerID and a PlayerName.
    void UpdatePlayerFromStructure(const _QPL_PlayerDataExW* data);
    // The first player whose name equals the structure's PlayerName exactly takes the update
    // or the result; nothing without a name or a match.
    void ApplyPlayerUpdateByName(const _QPL_Player_UpdateDataExW* data);
    void ApplyEndGameDataByName(const _QPL_Player_EndGameDataExW* data);
    uint32_t CountAIPlayers(int32_t invert) const;

    // The empty player record failed look-ups answer (this thread's, reset).
    static CQPL_PlayerData& EmptyPlayer();

private:
    // UpdateFrequency in seconds, and the polling interval in milliseconds with it.
    void SetUpdateFrequency(int32_t seconds);

    std::vector<std::unique_ptr<CQPL_PlayerData>> m_players;
};

// One listed game of the lobby: its name (in the warning colour when its data differ from ours),
// ping, party, starting funds, campaign length, speed and host player. The record comes from
// another machine or the service: its texts are cut at their field's end and its codes clamped
// before they pick a text.
#pragma once

#include <cstdint>
#include <string>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/ui/CCustomListBoxEntry.h"

class CJoinGameEntryWnd : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kGameName, kPing, kParty, kFunds, kTurns, kSpeed, kPlayer, kControlCount };
    static const char* const kControlNames[kControlCount];
    static constexpr const char* kLayout = "screens\\JoinGameEntryWnd.kvpack";
    static constexpr const char* kSizeEntry = "FindGameListEntryWnd";
    // The colour word (ARGB) of a game whose data differ from ours: cyan, opaque (a word without
    // its alpha would draw the name invisibly).
    static constexpr uint32_t kOtherDataColor = 0xFF00FFFF;

    explicit CJoinGameEntryWnd(MWin* list);

    // Fills the row from a listed game (the record is copied and made safe first).
    void Fill(const JoinGameData& record, const std::string& address, const std::string& version,
              const std::string& dataVersion);
    // The row leaves the list (its record stays until it is filled again).
    void Clear();

    bool HasData() const { return m_hasData; }
    bool VersionMatches() const { return m_versionMatch; }
    bool DataMatches() const { return m_dataMatch; }
    bool IsInList() const { return m_inList; }
    void SetInList(bool on) { m_inList = on; }
    uint32_t GetIdentity() const { return m_identity; }
    const std::string& GetAddress() const { return m_address; }
    const JoinGameData& GetData() const { return m_data; }
    uint32_t GetNormalColor() const { return m_normalColor; }
    // The measured ping in milliseconds; -1 until a reply came.
    int32_t GetPing() const { return m_ping; }
    void SetRequestTime(uint32_t time) { m_requestTime = time; }
    // The reply's time: the ping is shown as "<ms> <units>".
    void ShowPing(uint32_t replyTime);

    // Ascending order of two rows by a column (0..6); rows without data last.
    static int32_t Compare(const CJoinGameEntryWnd* a, const CJoinGameEntryWnd* b, int32_t column);
    // Turns for a campaign-length code (0: 21, 2: 81, 3: 121, anything else 41).
    static int32_t TurnsForLength(int32_t code);
    // The speed a record's value stands for (above 4 or below 0: 2).
    static int32_t ClampSpeed(int32_t speed);

private:
    void Refresh();

    std::string m_address;
    bool m_hasData = false;
    bool m_versionMatch = false;
    bool m_dataMatch = false;
    bool m_inList = false;
    uint32_t m_normalColor = 255;
    uint32_t m_identity = 0;
    uint32_t m_requestTime = 0;
    int32_t m_ping = -1;
    JoinGameData m_data;
};

// A text of a stat by value ("%s%lu" in "StatDescriptionText"); the value itself when the table
// has no such entry.
std::string LobbyStatText(const char* name, int32_t value);

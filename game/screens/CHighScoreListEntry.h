// One row of the high-score table: place, player, the candidates of both sides, the difficulty
// and the score with thousands separators.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/CCustomListBoxEntry.h"

struct HighScoreRecord {
    uint32_t place = 0;
    int32_t score = 0;
    uint32_t difficulty = 0;
    std::string playerName;
    std::string candidates;
    std::string gameId;
};

class CHighScoreListEntry : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kListEntry, kPlace, kPlayerName, kCandidates, kDifficulty, kScore, kControlCount };
    static const char* const kControlNames[kControlCount];
    static constexpr const char* kLayout = "screens\\HighScoreListEntry.kvpack";

    // Named "HighScoreListEntryWnd"; its layout is loaded and bound at once.
    explicit CHighScoreListEntry(MWin* list);

    void SetContent(uint32_t place, int32_t score, const char* playerName, const char* candidates,
                    uint32_t difficulty, const char* gameId, bool refresh);
    void SetPlace(uint32_t place, bool refresh);
    const HighScoreRecord& GetRecord() const { return m_record; }

    // The wheel is the list's: the row only keeps it from reaching the screen.
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

private:
    void Refresh();

    HighScoreRecord m_record;
};

// The high-score screen: the ten best finished single-player campaigns, kept in a small INI file
// in the player's folder (ten preset rows the first time it is missing). A finished campaign is
// entered whether or not the screen was ever shown; the rows follow at the next showing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/classEditFieldWin.h"
#include "game/screens/CHighScoreListEntry.h"

class CCustomListBox;

class CHighScoresWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackground, kCloseBtn, kWindowTitle, kListBackground, kDoneBtn, kLeadersTitle, kListEntry, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 9;
    static constexpr size_t kTableSize = 10;

    explicit CHighScoresWnd(MWin* parent);
    ~CHighScoresWnd() override;

    // Enters a finished game: nothing when a kept row has the same game id (letter case
    // ignored); otherwise the row joins, the table is sorted and cut to ten and written back.
    void AddScore(int32_t score, const char* playerName, const char* candidates, uint32_t difficulty,
                  const char* gameId);
    // Reads the table from the file (writing the presets first when there is none) and fills the
    // list when the screen has one.
    void LoadScores();

    // The table file; by default ".\HighScores.BXScoreData" in the shell's user folder.
    void SetScoreFile(const std::string& path) { m_scoreFile = path; }
    std::string GetScoreFile() const;
    const std::vector<HighScoreRecord>& GetScores() const { return m_scores; }
    CCustomListBox* GetList() const { return m_list; }

    void Initialize() override;
    void Show() override;
    int32_t Hide(int32_t notifyParent) override;
    void LoadLayout() override;
    int32_t IsReady() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

private:
    void ReadFile();
    void WriteFile() const;
    void SortScores();
    void FillList();
    void ClearList();

    std::string m_scoreFile;
    std::vector<HighScoreRecord> m_scores;
    CCustomListBox* m_list = nullptr;   // a control of the screen
};

// The high-score screen when it exists (the first one made), else null.
CHighScoresWnd* FindHighScoresWnd();

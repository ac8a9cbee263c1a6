// The high-score rows.
#include "game/screens/CHighScoreListEntry.h"

#include "engine/ui/WindowLayoutLoader.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/ScreenConventions.h"

// Shows one high-score record as a table row. The constructor loads the row's layout and binds its
// controls, SetContent and SetPlace change the stored HighScoreRecord, and Refresh copies that
// record into the controls. A setter called with refresh off changes only the record, so the row
// keeps its old text until a later call refreshes it.
const char* const CHighScoreListEntry::kControlNames[kControlCount] = {
    "ListEntry", "PlaceTitle", "PlayerNameTitle", "CandidatesTitle", "DifficultyTitle", "ScoreValue"};

CHighScoreListEntry::CHighScoreListEntry(MWin* list) : CCustomListBoxEntry(list)
{
    SetName("HighScoreListEntryWnd");
    SetLayoutName(kLayout);
    SetUsesLayout(1);
    // The names must be set before CreateControls runs, and kControlNames must keep the order of
    // the Control enum, since the index is the binding.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    CreateControls();
    if (MWin* back = GetControl(kListEntry)) {
        SetSize(back->GetWidth(), back->GetHeight());
        back->SetPosition(0, 0);
    }
}

void CHighScoreListEntry::SetContent(uint32_t place, int32_t score, const char* playerName, const char* candidates,
                                     uint32_t difficulty, const char* gameId, bool refresh)
{
    m_record.place = place;
    m_record.score = score;
    m_record.difficulty = difficulty;
    // A null text is stored as an empty string, so Refresh can use the record without checks.
    m_record.playerName = playerName ? playerName : "";
    m_record.candidates = candidates ? candidates : "";
    m_record.gameId = gameId ? gameId : "";
    if (refresh) Refresh();
}

void CHighScoreListEntry::SetPlace(uint32_t place, bool refresh)
{
    m_record.place = place;
    if (refresh) Refresh();
}

void CHighScoreListEntry::Refresh()
{
    SetControlText(kPlace, std::to_string(m_record.place).c_str());
    SetControlText(kScore, FormatLargeNumber(m_record.score, false).c_str());
    SetControlText(kPlayerName, m_record.playerName.c_str());
    SetControlText(kCandidates, m_record.candidates.c_str());
    // A level the table has no text for (a hand-edited file) shows as its number.
    const std::string number = std::to_string(m_record.difficulty);
    // Difficulty 9 looks up "Difficulty9"; the answer is compared by content, not by pointer.
    const char* text = ScreenText("StatDescriptionText", ("Difficulty" + number).c_str());
    SetControlText(kDifficulty, std::string(text) == "String Not Found" ? number.c_str() : text);
}

int32_t CHighScoreListEntry::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    if (MWinMsg::CodeOf(codeWord) == MWinMsg::Wheel) return 1;
    return CCustomListBoxEntry::HandleEvent(sender, codeWord, first, second);
}

// The ladder panel: the select page of the candidate set-up in a ladder campaign. The player's
// candidate meets six computer challengers, from place 6 up to place 1; the panel lists the
// candidates, shows for the chosen one the next challenger and how far the run has got, resets a
// run, and on Ready hands the candidate to the game and opens the ladder campaign screen. It
// exists only while a ladder campaign can be set up (the game controller asks for it by name).
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;
class CSelectCandidateEntryWnd;
class classCandidateFromFile;

// The run's progress and the ladder's slots, kept in two settings files: the campaign users file
// is the player's (hand edits happen) and the ladder file comes with content and mods, so every
// value is brought into range here before it picks a place, a marker or a section.
namespace ladder {
constexpr int32_t kPlaces = 6;
constexpr size_t kMaxNameLength = 100;
constexpr size_t kMaxDescriptionLength = 5000;
// "<name>LadderProfile" with the name cut to 100 bytes.
std::string ProfileSection(const std::string& candidateName);
// Whether a candidate's name can name a profile: not empty, no control character, no bracket
// (a name from a candidate file would otherwise write sections of its own into the users file).
bool IsProfileName(const std::string& candidateName);
// The stored place of the next challenger, 0 (all beaten) to 6; a missing profile (7), a value
// outside 0-7 or no users file reads as 6, and a profile that was missing or out of range is
// written back as 6. A name that cannot name a profile reads as 6 and writes nothing.
int32_t ReadProgress(const std::string& candidateName);
void WriteProgress(const std::string& candidateName, int32_t place);
// The ladder file's challenger name for a candidate's party at place 1-6 ("DemSlot" for party
// 1, "RepSlot" for any other), cut to 100 bytes; "" for another place or without the file.
std::string SlotName(int32_t candidateParty, int32_t place);
}   // namespace ladder

class CLadderSetupWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kReady, kBack, kList, kEdit, kNew, kSortName, kSortParty, kProgressTitle, kChallengerName,
        kChallengerPicture, kWhiteDot, kWhiteLine, kPlaceTitle, kPlace1, kPlace2, kPlace3, kPlace4, kPlace5,
        kPlace6, kReset, kDelete, kFromTitle, kManagerTitle, kManagerValue, kListBack, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr const char* kTable = "LadderSetupWnd";
    static constexpr const char* kLayout = "screens\\LadderSetupWnd.kvpack";
    static constexpr const char* kLadderScenario = "Campaign 2012";
    // The message box's numbers: Yes to deleting a custom row (No 1540), Yes to a reset (No 1546).
    static constexpr int32_t kDeleteYes = 1539, kDeleteNo = 1540, kResetYes = 1545, kResetNo = 1546;

    // The one panel: made once, a later call moves it under the sheet at (0, 0).
    static CLadderSetupWnd* Create(MWin* sheet);
    ~CLadderSetupWnd() override;

    void LoadLayout() override;
    void Initialize() override;
    void Show() override;
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    void SetupControls();
    void SetTexts();
    // Takes the candidate (a reference of its own) and selects its row; nothing when current.
    void SetCurrentCandidate(classCandidateFromFile* candidate);
    classCandidateFromFile* GetCurrentCandidate() const { return m_current; }
    // The current (else the selected row's) candidate from the candidate list, with a reference
    // for the caller; null without one.
    classCandidateFromFile* GetSelectedCandidate();
    // The challenger at place 1-6 for the current candidate's party, with a reference; or null.
    classCandidateFromFile* GetSlotCandidate(int32_t place);
    void RebuildList();
    // Rebuilds the ladder side for a new run.
    void RefreshLadder();
    void StoreAndHide();
    void Done();
    void AskResetCampaign();
    void AskDelete();
    void ResetCampaign();
    void SortBy(int32_t key);

    CCustomListBox* GetList() const { return m_list; }
    CSelectCandidateEntryWnd* GetSelectedRow() const;
    int32_t GetLadderIndex() const { return m_ladderIndex; }
    bool RebuildPending() const { return m_rebuild; }
    const std::string& GetPlayerName() const { return m_playerName; }

private:
    explicit CLadderSetupWnd(MWin* sheet);
    void OnRowSelected(CSelectCandidateEntryWnd* row);
    void EnableRowButtons(const CSelectCandidateEntryWnd* row);
    void DeleteSelected();
    void SelectLadderScenario();
    void Notify(uint32_t code, int32_t custom, classCandidateFromFile* candidate);

    CCustomListBox* m_list = nullptr;
    classCandidateFromFile* m_current = nullptr;   // one reference
    int32_t m_sortFlag = 1;
    int32_t m_sortKey = 0;
    int32_t m_partyFilter = 3;
    std::string m_playerName;
    int32_t m_ladderIndex = ladder::kPlaces;
    bool m_rebuild = true;
};

// The ladder panel when it exists, else null.
CLadderSetupWnd* FindLadderSetupWnd();

// The candidate list of the candidate set-up's select page: every candidate the player may use,
// sortable by name, party or custom first, filtered to the parties the set-up's mode allows,
// with Delete, Edit and New. It tells the set-up what the player picked: 1541 new, 1542 edit
// (custom flag, candidate), 1543 chosen (custom flag, candidate).
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;
class CSelectCandidateEntryWnd;
class classCandidateFromFile;

class CSelectCandidateWnd : public classEditFieldWin {
public:
    enum Control : int32_t { kDelete, kEdit, kNew, kSortName, kSortParty, kSortCustom, kList, kControlCount };
    static const char* const kControlNames[kControlCount];
    static constexpr uint32_t kNewCandidate = 1541, kEditCandidate = 1542, kCandidateChosen = 1543;
    static constexpr int32_t kDeleteYes = 1539, kDeleteNo = 1540;

    // The one list: a second call re-parents it to the new sheet at (0, 0).
    static CSelectCandidateWnd* Create(MWin* sheet);
    ~CSelectCandidateWnd() override;

    void LoadLayout() override;
    int32_t IsReady() override;
    void Initialize() override;
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Mode 0-5 of the set-up (others ignored).
    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_mode; }
    // Party 0-2, else every party; the excluded candidate (null: none) leaves the list.
    void SetPartyFilter(int32_t party, classCandidateFromFile* excluded);
    int32_t GetPartyFilter() const { return m_party; }
    // Selects the candidate's row (null: the first row).
    void Select(classCandidateFromFile* candidate);
    // Rebuilds the rows from the candidate list.
    void Refresh();
    // Whether the candidate may be chosen in the set-up's mode (the blocks of the world setup).
    bool IsAllowedForMode(const classCandidateFromFile* candidate) const;

    CCustomListBox* GetList() const { return m_list; }
    classCandidateFromFile* GetSelected() const { return m_selected; }
    CSelectCandidateEntryWnd* GetSelectedRow() const;
    int32_t GetSortKey() const { return m_sortKey; }
    void SortBy(int32_t key);
    // Deletes a custom candidate's files (only those of the user folder) and takes it off the
    // candidate list; false for a core or unknown candidate. The ladder panel deletes the same way.
    static bool DeleteCustomCandidate(const std::string& key);

private:
    explicit CSelectCandidateWnd(MWin* sheet);
    void SetSelected(classCandidateFromFile* candidate);
    void EnableRowButtons(const CSelectCandidateEntryWnd* row);
    void DeleteSelected();
    void MoveButtonRow(bool opponentSide);

    CCustomListBox* m_list = nullptr;
    int32_t m_sortFlag = 1;
    int32_t m_sortKey = 0;
    int32_t m_party = 3;
    int32_t m_mode = 0;
    classCandidateFromFile* m_selected = nullptr;   // one reference
    classCandidateFromFile* m_excluded = nullptr;   // one reference
    bool m_buttonsOnOpponentSide = false;
};

CSelectCandidateWnd* FindSelectCandidateWnd();

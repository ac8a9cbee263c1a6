// One row of the candidate list: the candidate's portrait on its party's colour, its name and
// its party; a locked candidate shows the locked picture, a hidden name and how to unlock it.
#pragma once

#include <cstdint>

#include "engine/ui/CCustomListBoxEntry.h"

class classCandidateFromFile;

class CSelectCandidateEntryWnd : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kPortraitBack, kPortrait, kName, kPartyState, kControlCount };
    static const char* const kControlNames[kControlCount];
    static constexpr const char* kLockedPicture = "gfx/Candidate_Images/LockedCandidate.png";

    // Named "SelectCandidateEntryWnd", built from its layout at once.
    explicit CSelectCandidateEntryWnd(MWin* list);
    ~CSelectCandidateEntryWnd() override;

    // Takes the candidate (a reference of its own; null: none), its list key as entry id and
    // 3 minus its party as filter group, and shows it.
    void SetCandidate(classCandidateFromFile* candidate);
    classCandidateFromFile* GetCandidate() const { return m_candidate; }
    bool IsCustom() const { return m_custom; }
    bool IsLocked() const { return m_locked; }
    // The filter group the row is added under.
    int32_t GetPartyGroup() const;
    void Refresh();
    // A candidate carried by a message (a CCandidateSetupMessageData) replaces the row's.
    void ReceiveMessageData(CMessageData* data) override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // The rows' order for a sort key (0 name, 1 party, 2 custom first): negative, 0, positive.
    static int32_t Compare(const CSelectCandidateEntryWnd* a, const CSelectCandidateEntryWnd* b, int32_t sortKey);

private:
    classCandidateFromFile* m_candidate = nullptr;   // one reference
    bool m_custom = false;
    bool m_locked = true;
};

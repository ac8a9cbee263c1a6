// The new-candidate page of the candidate set-up: the set-up's current candidate named, given
// a gender, party and home state, and a budget of points spent on three core statistics (two
// points a level) and the traits (one point a level). It edits the candidate in place; the
// set-up's save has it write the candidate file.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;
class classCandidateFromFile;

class CNewCandidateWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kNameBullet, kPartyBullet, kHomeBullet, kAppearanceBullet, kStatsBullet, kInfoBullet, kNameTitle,
        kFirstNameTitle, kLastNameTitle, kPartyTitle, kHomeTitle, kAppearanceTitle, kSexTitle, kMaleTitle,
        kFemaleTitle, kStatsTitle, kPointsTitle, kFirstName, kLastName, kInfoTitle, kPointsValue, kInfoValue,
        kMale, kFemale, kCustomize, kPointsReset, kPartyCombo, kHomeCombo, kTraitList, kResetAll, kCoreList,
        kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr const char* kLayout = "screens\\NewCandidateWnd.kvpack";
    // What a name entry takes, in bytes.
    static constexpr int32_t kNameLength = 10;
    static constexpr int32_t kFreeParty = 3;
    // The look of a name entry the page refuses.
    static constexpr uint32_t kInvalidTint = 0xFFFF6A6A;

    // The one page: a second call re-parents it to the new sheet at (0, 0).
    static CNewCandidateWnd* Create(MWin* sheet);
    // The set-up screen's way to the page (its party, its refusal of the name, writing the file):
    // installed with the set-up screen, answering for whichever page exists.
    static void InstallSetupLink();
    ~CNewCandidateWnd() override;

    void LoadLayout() override;
    int32_t IsReady() override;
    void Initialize() override;
    void OnShow() override { Refresh(); }
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Shows the current candidate (brought into range first) and its points.
    void Refresh();
    // 0-2 a fixed party, 3 and above free choice.
    void SetPartyRestriction(int32_t party);
    int32_t GetPartyRestriction() const { return m_partyRestriction; }
    // A current candidate whose name passes the check and is not in use; the refusals show
    // their message boxes.
    bool IsNameValid();
    // First and last name given and not the defaults (letter case ignored).
    bool CheckName(bool withMessages);
    // Another candidate of the list already has the current candidate's internal name.
    bool IsNameInUse(bool withMessages);
    // Why the typed name is refused, without a message: the "Errors" key ("NameInUse",
    // "EnterName" or "DefaultName"), or null when it is accepted (or there is no candidate). A
    // refused name's entries take the refused look.
    const char* NameRefusal();
    // Whether the name entries show the refused look.
    bool NamesMarkedInvalid() const { return m_namesInvalid; }
    // Writes the candidate file of the current candidate into the user's candidates folder.
    void WriteCandidateFile(classCandidateFromFile* candidate);
    // The defaults: traits 5 ("ADVANTAGE" and "LOYALTY" ones 0), core statistics 5, no stances.
    void ResetPoints();

    CCustomListBox* GetTraitList() const { return m_traits; }
    CCustomListBox* GetCoreList() const { return m_cores; }

    // Values a hand-edited file may hold out of range are held within them: traits and core
    // statistics 0-10, names to what the entries take, a party outside 0-2, a home state the
    // map does not have.
    static void BringIntoRange(classCandidateFromFile* candidate);

private:
    explicit CNewCandidateWnd(MWin* sheet);
    void FillTraits();
    void FillCores();
    void FillCombos();
    void ShowPoints();
    void ShowGender();
    void ApplyPartyRestriction();
    void MarkNames(bool invalid);
    void CopyNames();
    void OnCoreChanged(int32_t core, MWin* row);
    void StoreTraits();
    void OnRowSelected(MWin* row);
    void SetGender(int32_t gender);
    void Customize();
    void ResetAll();
    void TrackCandidate();

    CCustomListBox* m_traits = nullptr;
    CCustomListBox* m_cores = nullptr;
    int32_t m_partyRestriction = kFreeParty;
    bool m_namesInvalid = false;
    // The candidate being edited and the internal name it came with (the list entry it edits).
    const classCandidateFromFile* m_editing = nullptr;
    std::string m_originalKey;
};

CNewCandidateWnd* FindNewCandidateWnd();

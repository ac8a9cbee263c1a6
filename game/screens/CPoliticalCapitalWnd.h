// The dialog in which the local player spends the campaign's two soft currencies: political
// capital on hiring an activist (hire view) and PR clout on an interest group's endorsement
// (endorse view). Popup kind 31 opens it with a CPoliticalCapitalMessageData naming the view.
//
// The layout has ten item slots. A scenario may list more interest groups than that (the shipped
// one lists sixteen), so the endorse view pages through the list ten at a time with two arrow
// buttons; no group becomes unreachable.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CBXPopupManager;
class CSpecialInterest;
class classPlayer;

class CPoliticalCapitalWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kWorkarea = 0,
        kHireTitleFrame = 1,
        kHireTitle = 2,
        kEndorseTitleFrame = 3,
        kEndorseTitle = 4,
        kFirstSlot = 5,   // ten slots of seven controls: container, pin, button, name, picture, logo, cost
        kPicture = 75,
        kDetailsTitle = 76,
        kDetailsText = 77,
        kCostLabel = 78,
        kCostValue = 79,
        kCancel = 80,
        kConfirm = 81,
        kEffects = 82,
        kBalanceTitle = 83,
        kBalanceValue = 84,
        kLevelPicture1 = 85,   // then value, week value; three per level
        kTotalTitle = 94,
        kTotalValue = 95,
        kPreviousPage = 96,
        kNextPage = 97,
        kControlCount = 98
    };
    enum SlotPart : int32_t { kContainer, kPin, kButton, kName, kSlotPicture, kPartyLogo, kCost, kSlotParts };
    static constexpr int32_t kSlots = 10;
    static constexpr int32_t kPopupKind = 31;
    static constexpr int32_t kHireView = 0;      // the window's own coding (the payload's is the other way)
    static constexpr int32_t kEndorseView = 1;
    static constexpr int32_t kFirstHireKind = 14;
    static constexpr int32_t kLastHireKind = 22;
    static constexpr uint32_t kDisabledTint = 0xFFE0E0E0u;
    static constexpr uint32_t kOwnedTint = 0xBFBFBFBFu;

    static int32_t SlotControl(int32_t slot, SlotPart part) { return kFirstSlot + slot * kSlotParts + part; }
    static std::string ControlName(int32_t index);

    explicit CPoliticalCapitalWnd(MWin* parent);
    ~CPoliticalCapitalWnd() override;

    using classEditFieldWin::Hide;
    // Closes the dialog (the world's action modes call it when they leave modes 10 and 11).
    void Hide();

    void Initialize() override;
    // Selects the first item, then shows.
    void Show() override;
    // View 0 of the payload builds the endorse view, 1 the hire view, anything else nothing; the
    // reference handed over is released in every case.
    void ReceiveMessageData(CMessageData* data) override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    void ShowHireView();
    // The endorse view at the page holding the list position (the first page for 0).
    void ShowEndorseView(int32_t firstPosition = 0);
    // Checks the item button and shows its details; any other control only moves the check.
    void SelectItem(int32_t button);
    void ShowActivistDetails(int32_t kind);
    void ShowEndorsementDetails(int32_t position);
    // Sends the hire or endorsement request for the selected item; refusals explain themselves.
    void Confirm();
    void ShowPage(int32_t step);

    // The kind of the local player's last confirmed hire, kept for the main screen's quick hire;
    // the one-off kinds (speech writer, fashion consultant, PR consultant) leave it unchanged.
    static void SetLastHiredKind(int32_t kind);
    static int32_t GetLastHiredKind();

    int32_t GetView() const { return m_view; }
    int32_t GetSelectedItem() const { return m_selected; }
    int32_t GetCheckedButton() const { return m_checked; }
    int32_t GetFirstPosition() const { return m_firstPosition; }

protected:
    // The requests through the game controller; false when refused.
    virtual bool SendHireRequest(int32_t side, int32_t state, int32_t kind);
    virtual bool SendEndorsementRequest(int32_t side, const char* tag);
    virtual void SetActionMode(int32_t mode);

private:
    classPlayer* LocalPlayer() const;
    int32_t LocalSide() const;
    int32_t HirePrice(const classPlayer& player, int32_t kind) const;
    CSpecialInterest* EndorsementAt(int32_t position) const;
    int32_t EndorsementCount() const;
    void ShowFooter(const classPlayer& player, bool offices);

    int32_t m_view = kHireView;
    int32_t m_selected = -1;
    int32_t m_checked = -1;
    int32_t m_firstPosition = 0;
    static int32_t s_lastHiredKind;
};

// The political capital dialog when it exists, else null.
CPoliticalCapitalWnd* FindPoliticalCapitalWnd();
// Registers the dialog for popup kind 31 with the manager (null: nothing).
void RegisterPoliticalCapital(CBXPopupManager* popups, CPoliticalCapitalWnd* window);

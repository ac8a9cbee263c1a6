// The political capital dialog: hiring activists and winning endorsements.
#include "game/screens/CPoliticalCapitalWnd.h"

#include <array>
#include <memory>
#include <vector>

#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/campaign/CHeadquarters.h"
#include "game/content/CIssue.h"
#include "game/content/InterestGroup.h"
#include "game/map/MapIconKinds.h"
#include "game/screens/CMainWnd.h"
#include "game/campaign/CPoliticalCapitalMessageData.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/ScreenConventions.h"
#include "game/screens/SpendingDialogHooks.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameScreens.h"

namespace {

// Compared with the upper 16 bits of an event's code word; the lower 16 bits carry the control
// index.
constexpr uint32_t kButtonPressed = 0x8020;
constexpr const char* kTable = "PoliticalCapitalWnd";
// Map icon kinds of the first hireable activist for a party-0 player and for the other party.
constexpr int32_t kFirstIconParty0 = 53;
// The slot number is added to this, so the third slot (slot 2) shows icon 78 here and icon 55 for
// party 0. The icons must therefore stay in the same order as the hire kinds.
constexpr int32_t kFirstIconOther = 76;
// Above this price the one-off kinds are not offered.
constexpr int32_t kOneOffPriceLimit = 5;
// Kinds from here to kLastHireKind are treated apart: their slots use a sample without a state,
// they are withdrawn above the price limit, and they are not remembered as the last hired kind.
constexpr int32_t kFirstOneOffKind = 20;
// Level - 1 is added to reach a structure type, so the offices are types 4 to 6 and the outreach
// centres 7 to 9.
constexpr int32_t kFirstOfficeType = 4;     // consulting offices, levels 1..3
constexpr int32_t kFirstOutreachType = 7;   // outreach centres, levels 1..3
// The footer's pictures: consulting offices then outreach centres, levels 1..3 (the map's icons).
constexpr std::array<const char*, 6> kStructureIcons = {
    "gfx/map_data/icons/buildhq_coiconlv1.png", "gfx/map_data/icons/buildhq_coiconlv2.png",
    "gfx/map_data/icons/buildhq_coiconlv3.png", "gfx/map_data/icons/buildhq_ociconlv1.png",
    "gfx/map_data/icons/buildhq_ociconlv2.png", "gfx/map_data/icons/buildhq_ociconlv3.png",
};

// The first window constructed; later ones do not replace it, and its own destructor clears it.
CPoliticalCapitalWnd* g_capital = nullptr;

// White when there is no world, since the colour array is filled in beforehand and only the world
// overwrites it.
uint32_t PartyTint(int32_t party)
{
    std::array<float, 4> c{1.0f, 1.0f, 1.0f, 1.0f};
    if (classWorld* world = GetWorld()) world->GetPartyColor(party, c);
    return PackColorFractions(c[0], c[1], c[2], c[3]);
}

std::string WithUnit(int64_t value, const char* unitKey)
{
    return std::to_string(value) + " " + ScreenText(kTable, unitKey);
}

struct ActivistDeleter {
    void operator()(CPoliticalActivist* a) const { delete a; }
};
using TemporaryActivist = std::unique_ptr<CPoliticalActivist, ActivistDeleter>;

// A sample activist of the kind owned by the side; the roaming kinds stand in the candidate's state.
TemporaryActivist SampleActivist(int32_t kind, int32_t side, const classPlayer& player, bool withState)
{
    // The caller owns the sample and it is deleted at the end of the caller's scope. It can be
    // null for a kind the factory does not make, so callers test it.
    TemporaryActivist activist(CreatePoliticalActivist(static_cast<uint32_t>(kind)));
    if (!activist) return activist;
    activist->SetOwner(static_cast<uint32_t>(side));
    // Without a candidate, or with a negative current state, the sample keeps the state it was
    // made with; a negative number must not reach the unsigned cast.
    if (withState)
        if (const classCandidate* candidate = player.GetCandidate(); candidate && candidate->GetCurrentState() >= 0)
            activist->SetState(static_cast<uint32_t>(candidate->GetCurrentState()));
    return activist;
}

} // namespace

// Static, so the choice outlives the window; -1 means that no repeatable kind has been reported
// yet.
int32_t CPoliticalCapitalWnd::s_lastHiredKind = -1;

CPoliticalCapitalWnd* FindPoliticalCapitalWnd() { return g_capital; }

// Turns a control index into its name in the layout. The ranges are tested in ascending order,
// each test relying on the earlier ones, so the enum must keep the order fixed controls, slots,
// details, level triples, totals and arrows. An index outside the enum gives an empty string.
std::string CPoliticalCapitalWnd::ControlName(int32_t index)
{
    static const char* const kFixed[] = {"Workarea", "Consultant_Title_Container", "Consultant_Title",
                                         "Endorsment_Title_Container", "Endorsment_Title"};
    static const char* const kDetails[] = {
        "BigEndorsementPictureFrame", "DiscriptionNameTile", "DiscriptionTextBox", "CostTile", "CosValue",
        "CancelBtn", "WinBtn", "EffectsDiscription", "PoliticalCapitalTitle", "PoliticalCapitalValue"};
    if (index < 0 || index >= kControlCount) return {};
    if (index < kFirstSlot) return kFixed[index];
    if (index < kPicture) {
        // Each slot takes kSlotParts consecutive indices. The index kFirstSlot + kSlotParts +
        // kButton gives slot 1 and part kButton, hence "EndorsementBtn2".
        const int32_t slot = (index - kFirstSlot) / kSlotParts, n = slot + 1;
        switch ((index - kFirstSlot) % kSlotParts) {
        case kContainer: return "EndorsementBtn_Container_" + std::to_string(n);
        // The pins are numbered from 4 in the layout, so slot 0 has "Blue_Pin_4" while its other
        // parts end in 1.
        case kPin: return "Blue_Pin_" + std::to_string(slot + 4);
        case kButton: return "EndorsementBtn" + std::to_string(n);
        case kName: return "EndorsementNameTitle" + std::to_string(n);
        case kSlotPicture: return "EndorsementPictureFrame" + std::to_string(n);
        case kPartyLogo: return "Endorsement_Party_Logo_" + std::to_string(n);
        default: return "Endorsement_Cost_Title_" + std::to_string(n);
        }
    }
    if (index < kLevelPicture1) return kDetails[index - kPicture];
    if (index < kTotalTitle) {
        // Three controls per level: kLevelPicture1 + 4 gives level 2 and remainder 1, hence
        // "Point_HQ_Value_2".
        const int32_t level = (index - kLevelPicture1) / 3 + 1;
        static const char* const kLevelStems[] = {"Point_HQ_Picture_", "Point_HQ_Value_", "Point_HQ_Week_Value_"};
        return kLevelStems[(index - kLevelPicture1) % 3] + std::to_string(level);
    }
    static const char* const kRest[] = {"Point_Total_Title", "Point_Total_Value", "EndorsementPrevBtn",
                                        "EndorsementNextBtn"};
    return kRest[index - kTotalTitle];
}

CPoliticalCapitalWnd::CPoliticalCapitalWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("EndorsementsWnd");
    SetLayoutName("screens\\EndorsementsWnd.kvpack");
    SetUsesLayout(1);
    // Only the first window takes the global pointer and the hire hook, through which code
    // elsewhere can report a hired kind without knowing this class.
    if (!g_capital) {
        g_capital = this;
        SpendingHireHook() = &CPoliticalCapitalWnd::SetLastHiredKind;
    }
}

CPoliticalCapitalWnd::~CPoliticalCapitalWnd()
{
    // A second window must not clear what the first one set, and the hook is compared first so
    // that a function installed by someone else stays in place.
    if (g_capital == this) {
        g_capital = nullptr;
        if (SpendingHireHook() == &CPoliticalCapitalWnd::SetLastHiredKind) SpendingHireHook() = nullptr;
    }
    // Without this the popup manager would keep a pointer to a destroyed window; a different
    // window registered for the kind is left alone.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
}

void CPoliticalCapitalWnd::Hide() { classEditFieldWin::Hide(1); }

void CPoliticalCapitalWnd::SetLastHiredKind(int32_t kind)
{
    // One-off kinds leave the remembered kind untouched, so hiring one does not change what the
    // quick hire repeats.
    if (kind >= kFirstOneOffKind && kind <= kLastHireKind) return;
    s_lastHiredKind = kind;
    // The main screen's quick hire repeats this kind.
    CMainWnd::SetChosenActivistKind(kind);
}

int32_t CPoliticalCapitalWnd::GetLastHiredKind() { return s_lastHiredKind; }

void CPoliticalCapitalWnd::Initialize()
{
    // A repeated call does nothing. The names are set before CreateControls, and the texts and
    // button settings come after it because they address the created controls.
    if (IsInitialized()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(ControlName(i).c_str(), i);
    CreateControls();
    SetControlText(kCostLabel, ScreenText(kTable, "COST"));
    SetControlText(kEffects, "");
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (MWin* button = GetControl(SlotControl(slot, kButton))) button->SetColorEnabled(1);
        // The picture lies on its button: a click on it selects the item too.
        if (MWin* picture = GetControl(SlotControl(slot, kSlotPicture))) picture->SetClickThrough(1);
    }
    classEditFieldWin::Initialize();
}

void CPoliticalCapitalWnd::Show()
{
    // Selects the first slot of whichever view was filled last; the slots themselves are not
    // refilled here, that is the work of ShowHireView and ShowEndorseView.
    SelectItem(SlotControl(0, kButton));
    classEditFieldWin::Show();
}

// Picks the view from the payload. Null, another payload type or an unknown view number leaves the
// current view as it is. The data is released in every case, so the sender hands over its
// reference with the call.
void CPoliticalCapitalWnd::ReceiveMessageData(CMessageData* data)
{
    if (const auto* payload = dynamic_cast<const CPoliticalCapitalMessageData*>(data)) {
        if (payload->view == CPoliticalCapitalMessageData::kEndorseView)
            ShowEndorseView();
        else if (payload->view == CPoliticalCapitalMessageData::kHireView)
            ShowHireView();
    }
    if (data) data->Release();
}

// Null when no world exists; the methods that fill the views or send requests stop or skip their
// work then.
classPlayer* CPoliticalCapitalWnd::LocalPlayer() const
{
    classWorld* world = GetWorld();
    return world ? world->GetPlayer(static_cast<int32_t>(world->GetActivePlayer())) : nullptr;
}

// Without a world this returns 0, which is also a valid side, so callers check LocalPlayer first.
int32_t CPoliticalCapitalWnd::LocalSide() const
{
    classWorld* world = GetWorld();
    return world ? static_cast<int32_t>(world->GetActivePlayer()) : 0;
}

// The player's costs are stored by activist index, not by kind, so the kind is converted before
// the lookup.
int32_t CPoliticalCapitalWnd::HirePrice(const classPlayer& player, int32_t kind) const
{
    return player.GetActivistCost(TypeToActivistIndex(kind));
}

int32_t CPoliticalCapitalWnd::EndorsementCount() const
{
    std::vector<CSpecialInterest*> list;
    classWorld* world = GetWorld();
    return world ? world->ListEndorsements(&list) : 0;
}

// Asks the world for a new list on each call, so a position refers to the list's present order.
// Positions outside it give null, including the -1 that marks an empty selection.
CSpecialInterest* CPoliticalCapitalWnd::EndorsementAt(int32_t position) const
{
    std::vector<CSpecialInterest*> list;
    classWorld* world = GetWorld();
    if (!world || position < 0) return nullptr;
    world->ListEndorsements(&list);
    return static_cast<size_t>(position) < list.size() ? list[position] : nullptr;
}

// Fills the balance and the weekly income by structure level: political capital from consulting
// offices in the hire view, PR clout from outreach centres in the endorse view.
void CPoliticalCapitalWnd::ShowFooter(const classPlayer& player, bool offices)
{
    classWorld* world = GetWorld();
    SetControlText(kBalanceTitle, ScreenText(kTable, offices ? "PoliticalCapital" : "PRClout"));
    SetControlText(kBalanceValue, std::to_string(offices ? player.GetPoliticalCapital() : player.GetPRClout()).c_str());
    const char* unit = offices ? "TotalPCWeek" : "TotalSCWeek";
    int64_t total = 0;
    for (int32_t level = 1; level <= 3; ++level) {
        const int32_t type = (offices ? kFirstOfficeType : kFirstOutreachType) + level - 1;
        const int32_t count = player.GetStructureCount(type);
        const CHeadquarters* def = world ? world->GetStructureDef(type) : nullptr;
        // The count is widened first so that the product is formed in 64 bits: 3 structures
        // yielding 4 each show 12 a week. A missing definition adds 0, though the count is still
        // shown.
        const int64_t weekly = def ? int64_t{count} * (offices ? def->GetPoliticalCapital() : def->GetPRClout()) : 0;
        total += weekly;
        // First of the level's three controls: picture, count, weekly yield. Level 2 starts at
        // kLevelPicture1 + 3.
        const int32_t base = kLevelPicture1 + (level - 1) * 3;
        SetControlText(base + 1, std::to_string(count).c_str());
        SetControlText(base + 2, WithUnit(weekly, unit).c_str());
        // Centres start at entry 3 of the icon table, so a level 2 centre takes entry 3 + 2 - 1 =
        // 4.
        SetControlImage(base, kStructureIcons[(offices ? 0 : 3) + level - 1], 0);
    }
    SetControlText(kTotalTitle, ScreenText(kTable, "Total"));
    SetControlText(kTotalValue, WithUnit(total, unit).c_str());
}

// Fills one slot per hireable kind. m_view is set first because SelectItem, called at the end,
// reads it to decide what a slot stands for.
void CPoliticalCapitalWnd::ShowHireView()
{
    m_view = kHireView;
    m_firstPosition = 0;
    SetControlText(kHireTitle, ScreenText(kTable, "HireTitle"));
    SetControlText(kCancel, ScreenText(kTable, "Cancel"));
    SetControlText(kConfirm, ScreenText(kTable, "Hire"));
    // Either view may have left buttons disabled, for a held endorsement or an expensive one-off
    // kind, so all of them are enabled again before the loop disables its own.
    for (int32_t slot = 0; slot < kSlots; ++slot) SetControlDisabled(SlotControl(slot, kButton), 0, 1);
    // In SetControlVisible 1 hides a control and 0 shows it. The hire kinds fit on one page, so
    // both arrows go.
    SetControlVisible(kPreviousPage, 1, 0);
    SetControlVisible(kNextPage, 1, 0);

    classPlayer* player = LocalPlayer();
    if (player) {
        const uint32_t tint = PartyTint(player->GetParty());
        const int32_t firstIcon = player->GetParty() == 0 ? kFirstIconParty0 : kFirstIconOther;
        for (int32_t kind = kFirstHireKind; kind <= kLastHireKind; ++kind) {
            const int32_t slot = kind - kFirstHireKind;
            const int32_t button = SlotControl(slot, kButton);
            const bool oneOff = kind >= kFirstOneOffKind;
            TemporaryActivist activist = SampleActivist(kind, LocalSide(), *player, !oneOff);
            SetControlText(SlotControl(slot, kName), activist ? activist->GetTitle().c_str() : "");
            SetControlImage(SlotControl(slot, kSlotPicture), GetMapIconImagePath(firstIcon + slot, true).c_str(), 0);
            SetControlColor(button, tint);
            SetControlVisible(SlotControl(slot, kContainer), 0, 0);
            SetControlVisible(SlotControl(slot, kPin), 0, 0);
            const int32_t price = HirePrice(*player, kind);
            // At a price of 5 a one-off kind is still offered; at 6 its button is greyed and its
            // cost left blank. The other kinds are offered at whatever price.
            if (!oneOff || price <= kOneOffPriceLimit) {
                SetControlText(SlotControl(slot, kCost), std::to_string(price).c_str());
            } else {
                SetControlDisabled(button, 1, 1);
                SetControlColor(button, kDisabledTint);
                SetControlText(SlotControl(slot, kCost), "");
            }
        }
        ShowFooter(*player, true);
    }
    SetControlVisible(kHireTitleFrame, 0, 0);
    SetControlVisible(kEndorseTitleFrame, 1, 0);
    // Hidden after the loop; the endorse view shows this container again when it has an entry for
    // the last slot.
    SetControlVisible(SlotControl(kSlots - 1, kContainer), 1, 0);
    SelectItem(SlotControl(0, kButton));
}

// Fills one page of endorsements, beginning with the page that contains firstPosition. Called for
// the dialog's opening and again by ShowPage for each turn of the page.
void CPoliticalCapitalWnd::ShowEndorseView(int32_t firstPosition)
{
    m_view = kEndorseView;
    classPlayer* player = LocalPlayer();
    if (!player) return;
    SetControlVisible(kHireTitleFrame, 1, 0);
    SetControlVisible(kEndorseTitleFrame, 0, 0);
    SetControlText(kEndorseTitle, ScreenText(kTable, "EndorseTitle"));
    SetControlText(kCancel, ScreenText(kTable, "Cancel"));
    SetControlText(kConfirm, ScreenText(kTable, "Endorse"));

    std::vector<CSpecialInterest*> list;
    if (classWorld* world = GetWorld()) world->ListEndorsements(&list);
    const int32_t count = static_cast<int32_t>(list.size());
    // Rounded down to the start of a page: kSlots + 2 becomes kSlots. A negative position or one
    // past the end falls back to the first page.
    m_firstPosition = firstPosition > 0 && firstPosition < count ? firstPosition - firstPosition % kSlots : 0;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const int32_t position = m_firstPosition + slot;
        CSpecialInterest* interest = position < count ? list[position] : nullptr;
        const int32_t button = SlotControl(slot, kButton);
        // Slots past the end of the list are hidden, not cleared; their old texts stay until a
        // later fill overwrites them.
        if (!interest) {
            SetControlVisible(SlotControl(slot, kContainer), 1, 0);
            SetControlVisible(SlotControl(slot, kPin), 1, 0);
            continue;
        }
        SetControlVisible(button, 0, 0);
        SetControlVisible(SlotControl(slot, kContainer), 0, 0);
        SetControlVisible(SlotControl(slot, kPin), 0, 0);
        SetControlText(SlotControl(slot, kName), interest->GetTitle().c_str());
        SetControlImage(SlotControl(slot, kSlotPicture), interest->GetIcon().c_str(), 0);
        // The group's cost depends on the player's party and is then adjusted by the player.
        // ShowEndorsementDetails uses the same two steps, so slot and details show the same
        // figure.
        SetControlText(SlotControl(slot, kCost),
                       std::to_string(player->GetExperienceCost(interest->GetCost(player->GetParty()))).c_str());
        // A holder of -1 means nobody has the endorsement: the button is enabled and takes the
        // colour of the group's party. With any other holder it is disabled and takes the owned
        // tint.
        if (interest->GetHolder() == -1) {
            SetControlDisabled(SlotControl(slot, kContainer), 0, 1);
            SetControlDisabled(button, 0, 1);
            SetControlColor(button, PartyTint(interest->GetPolParty()));
        } else {
            SetControlDisabled(button, 1, 1);
            SetControlColor(button, kOwnedTint);
        }
    }
    // The arrows only while there is more than one page.
    const bool paged = count > kSlots;
    SetControlVisible(kPreviousPage, paged ? 0 : 1, 0);
    SetControlVisible(kNextPage, paged ? 0 : 1, 0);
    // Previous is disabled on the first page, and Next when no entry lies beyond this page.
    SetControlDisabled(kPreviousPage, m_firstPosition > 0 ? 0 : 1, 1);
    SetControlDisabled(kNextPage, m_firstPosition + kSlots < count ? 0 : 1, 1);
    ShowFooter(*player, false);
    // Must follow the assignment of m_firstPosition, from which the selected slot's list position
    // is worked out.
    SelectItem(SlotControl(0, kButton));
}

// Turns the page by step, -1 or 1 from the arrows. The range is checked here because
// ShowEndorseView sends a position past the end to page one, which would make Next wrap around.
void CPoliticalCapitalWnd::ShowPage(int32_t step)
{
    if (m_view != kEndorseView) return;
    const int32_t first = m_firstPosition + step * kSlots;
    if (first < 0 || first >= EndorsementCount()) return;
    ShowEndorseView(first);
}

// Keeps one slot button checked and fills the details for it. The old button is cleared before the
// new one is set, so selecting the same button twice leaves it checked.
void CPoliticalCapitalWnd::SelectItem(int32_t button)
{
    if (m_checked >= 0) SetControlChecked(m_checked, 0);
    SetControlChecked(button, 1);
    m_checked = button;
    // Undoes the slot numbering: the button of slot 2 has offset 2 * kSlotParts. An offset that is
    // no multiple of kSlotParts belongs to another part of a slot and has no details.
    const int32_t offset = button - kFirstSlot - kButton;
    if (offset < 0 || offset % kSlotParts != 0 || offset / kSlotParts >= kSlots) return;
    const int32_t slot = offset / kSlotParts;
    if (m_view == kHireView) {
        // The test keeps a slot beyond the last hireable kind from being turned into a kind that
        // does not exist.
        if (slot < kLastHireKind - kFirstHireKind + 1) ShowActivistDetails(kFirstHireKind + slot);
    } else {
        ShowEndorsementDetails(m_firstPosition + slot);
    }
}

void CPoliticalCapitalWnd::ShowActivistDetails(int32_t kind)
{
    classPlayer* player = LocalPlayer();
    if (!player || kind < kFirstHireKind || kind > kLastHireKind) return;
    // m_selected holds an activist kind in the hire view but a list position in the endorse view;
    // Confirm reads it according to m_view.
    m_selected = kind;
    TemporaryActivist activist = SampleActivist(kind, LocalSide(), *player, true);
    if (!activist) return;
    SetControlImage(kPicture, activist->GetEventImage().c_str(), 0);
    SetControlText(kDetailsTitle, activist->GetTitle().c_str());
    SetControlText(kDetailsText, activist->GetDescription().c_str());
    SetControlText(kCostValue, std::to_string(HirePrice(*player, kind)).c_str());
    SetControlText(kEffects, activist->GetShortText().c_str());
}

void CPoliticalCapitalWnd::ShowEndorsementDetails(int32_t position)
{
    classPlayer* player = LocalPlayer();
    CSpecialInterest* interest = EndorsementAt(position);
    if (!player || !interest) {
        // Nothing at that position (a scenario without groups): nothing to select or confirm.
        m_selected = -1;
        SetControlImage(kPicture, "", 0);
        for (int32_t control : {kDetailsTitle, kDetailsText, kCostValue, kEffects}) SetControlText(control, "");
        return;
    }
    m_selected = position;
    SetControlImage(kPicture, interest->GetImage().c_str(), 0);
    SetControlText(kDetailsTitle, interest->GetTitle().c_str());
    SetControlText(kDetailsText, interest->GetDescription().c_str());
    SetControlText(kCostValue, std::to_string(player->GetExperienceCost(interest->GetCost(player->GetParty()))).c_str());
    // Every tag the current map knows, in the group's order (a tag the map lacks is skipped, not
    // the end of the list).
    std::string effects;
    // One pass per issue value of the group; each line of the result is the issue's display name
    // and its signed value.
    const int32_t tags = static_cast<int32_t>(interest->GetIssueValues().size());
    for (int32_t n = 0; n < tags; ++n) {
        const CIssue* issue = interest->GetIssueByIndex(n);
        if (!issue) continue;
        const int32_t value = interest->FindIssueValue(issue->GetName());
        // Only the plus sign has to be added, as to_string writes the minus itself: 3 gives "+3",
        // 0 gives "+0" and -2 gives "-2".
        effects += std::string(issue->GetDisplay()) + ": " + (value >= 0 ? "+" : "") + std::to_string(value) + "\n";
    }
    SetControlText(kEffects, effects.c_str());
}

// Sends the request for the current selection. When it is accepted the action mode goes back to 0;
// when it is refused an error is queued and the mode stays, so the player can choose something
// else.
void CPoliticalCapitalWnd::Confirm()
{
    classPlayer* player = LocalPlayer();
    if (!player) return;
    if (m_view == kEndorseView) {
        CSpecialInterest* interest = EndorsementAt(m_selected);
        if (!interest) return;   // nothing selected: nothing to ask for
        if (SendEndorsementRequest(LocalSide(), interest->GetTag().c_str()))
            SetActionMode(0);
        else
            QueueScreenError("NeedPRClout", "ErrorPRClout");
        return;
    }
    // Rejects a selection that is not a hire kind, such as the -1 left by an empty endorsement
    // list.
    if (m_selected < kFirstHireKind || m_selected > kLastHireKind) return;
    if (player->GetActivistsHiredThisWeek() >= 2) {
        QueueScreenError("OnlyOneActivistPerTurn", "ErrorPoliticalCapital");
        return;
    }
    const classCandidate* candidate = player->GetCandidate();
    // Without a candidate the request carries state -1.
    const int32_t state = candidate ? candidate->GetCurrentState() : -1;
    if (SendHireRequest(LocalSide(), state, m_selected))
        SetActionMode(0);
    else
        QueueScreenError("NeedPoliticalCapital", "ErrorPoliticalCapital");
}

// Splits the code word into event and control: 0x8020000B is a press on control 11. Presses on
// slot buttons select, the rest go to cancel, confirm or paging. The return value is 0 even when
// the press was acted on.
int32_t CPoliticalCapitalWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    (void)sender, (void)first, (void)second;
    if ((codeWord >> 16) != kButtonPressed) return 0;
    const int32_t control = static_cast<int32_t>(codeWord & 0xFFFF);
    // The same arithmetic as in SelectItem, so only a slot's button part selects, not its name or
    // cost.
    const int32_t offset = control - kFirstSlot - kButton;
    if (offset >= 0 && offset % kSlotParts == 0 && offset / kSlotParts < kSlots)
        SelectItem(control);
    else if (control == kCancel)
        SetActionMode(0);
    else if (control == kConfirm)
        Confirm();
    else if (control == kPreviousPage)
        ShowPage(-1);
    else if (control == kNextPage)
        ShowPage(1);
    return 0;
}

// False when the game refuses and also when there is no game; Confirm treats both alike.
bool CPoliticalCapitalWnd::SendHireRequest(int32_t side, int32_t state, int32_t kind)
{
    classGame* game = GetGame();
    return game && game->RequestHireActivist(side, state, kind, nullptr);
}

// The group is named by its tag, so the request does not depend on its position in this dialog's
// list.
bool CPoliticalCapitalWnd::SendEndorsementRequest(int32_t side, const char* tag)
{
    classGame* game = GetGame();
    return game && game->RequestEndorsement(side, tag, nullptr);
}

void CPoliticalCapitalWnd::SetActionMode(int32_t mode) { GetGameFlowServices().SetWorldActionMode(mode); }

// Makes the window the one the popup manager holds for this kind; the destructor takes it out
// again. Does nothing if either pointer is null.
void RegisterPoliticalCapital(CBXPopupManager* popups, CPoliticalCapitalWnd* window)
{
    if (!popups || !window) return;
    popups->SetKindWindow(CPoliticalCapitalWnd::kPopupKind, window);
}

// Builds the window hidden and registers it. Without a popup manager the registration is skipped,
// but the window is still returned.
MWin* CreatePoliticalCapitalWnd(MWin* parent)
{
    auto* window = new CPoliticalCapitalWnd(parent);
    window->Hide(0);
    RegisterPoliticalCapital(GetPopupManager(), window);
    return window;
}

// The candidate details.
#include "game/screens/CCandidateDetailsWnd.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <vector>

#include "engine/foundation/TextFormatter.h"
#include "engine/ui/CCustomListBox.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/PartyTriple.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/CCandidateStatsEntry.h"
#include "game/screens/CSelectIssueListEntry.h"
#include "game/screens/LookUpScreens.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/RowPackPreload.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameScreens.h"

namespace {

constexpr const char* kTable = "CandidateDetailsWnd";
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kListSelection = 0x8405;
constexpr uint32_t kClicked = 0x8036;
// A stance whose size does not exceed this counts as having none and gets no row.
constexpr float kNoStance = 0.0001f;

// The first window constructed stays the one found, even if another is made later.
CCandidateDetailsWnd* g_details = nullptr;

// A row that tells the window when a click selects it (the set-up's lists do not need to know).
template <class Row>
class NotifyingRow : public Row {
public:
    // Works for any row type that can be built from its list alone, so both kinds of row share the
    // click handling below.
    explicit NotifyingRow(MWin* list) : Row(list) {}
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override
    {
        // The click is consumed here even when the row has no owner, so the base row never sees
        // it. Other events pass through unchanged.
        if (MWinMsg::CodeOf(codeWord) == kClicked) {
            if (CCustomListBox* list = this->GetOwner()) list->SelectEntry(this, 1);
            return 1;
        }
        return Row::HandleEvent(sender, codeWord, first, second);
    }
};
using StatsRow = NotifyingRow<CCandidateStatsEntry>;
using IssueRow = NotifyingRow<CSelectIssueListEntry>;

// Toward zero, held within 32 bits (stances of hand-edited files can be anything).
int32_t Truncated(float value)
{
    if (!std::isfinite(value)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(static_cast<double>(value)), -2147483648.0, 2147483647.0));
}

std::string Upper(const std::string& text)
{
    std::string out = text;
    // The cast to unsigned char is required: toupper is undefined for negative values, which bytes
    // above 127 can be where char is signed.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The key serves three times: as the row's key, as the caption's key in "Common" and, with
// "Description" added, as the key of its description. The getters are plain function pointers, so
// the lambdas in the table may capture nothing.
struct CoreRow {
    const char* key;
    const char* icon;
    int32_t (*value)(const classCandidateFromFile&);
};

const CoreRow kCoreRows[] = {
    {"Stamina", "gfx\\icons\\Stat_Stamina.png", [](const classCandidateFromFile& c) { return c.GetStamina(); }},
    {"Money", "gfx\\icons\\Stat_Money.png", [](const classCandidateFromFile& c) { return c.GetMoneyRating(); }},
    {"FundRaising", "gfx\\icons\\Stat_FundRaising.png",
     [](const classCandidateFromFile& c) { return c.GetFundRaisingAbility(); }},
};

// One stance to show: its key and value, the issue it names.
struct Stance {
    std::string key;
    float value;
    CIssue* issue;
};

}   // namespace

// Initialize uses the position as the control number, so the order here must follow the Control
// enum.
const char* const CCandidateDetailsWnd::kControlNames[kControlCount] = {
    "Details_Candidate_Tab", "Details_Opponent_Tab", "Details_Done_Button", "Details_Characteristic_Button",
    "Details_Issues_Button", "Details_Candidate_Picture", "Details_Name_Title", "Details_Party_State_Title",
    "Details_State_Picture", "Details_Party_Picture", "Details_List_Back", "Details_Discription_Value",
    "Details_Standing_Value",
};

CCandidateDetailsWnd* FindCandidateDetailsWnd() { return g_details; }

// The window shows one of two sources: a candidate looked up from the set-up record, or a player
// of the running campaign. SetTab picks the source, OnShow draws the header and calls FillList for
// the rows, and selections then only change the description.
CCandidateDetailsWnd::CCandidateDetailsWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("CandidateDetailsWnd");
    SetLayoutName("screens/CandidateDetailsWnd.kvpack");
    SetUsesLayout(1);
    if (!g_details) g_details = this;
}

CCandidateDetailsWnd::~CCandidateDetailsWnd()
{
    if (g_details == this) g_details = nullptr;
    // Another window may have taken the slot since; it is left alone in that case.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
    ReleaseSetupCandidate();
}

// Clearing the pointer lets this be called repeatedly, as SetTab, OnHide, the message handler and
// the destructor do, without releasing the same reference twice.
void CCandidateDetailsWnd::ReleaseSetupCandidate()
{
    if (m_setupCandidate) m_setupCandidate->Release();
    m_setupCandidate = nullptr;
}

// Queues the packs for the list rows along with the window's own layout, one queued flag per pack
// at the same index. IsReady relies on those flags.
void CCandidateDetailsWnd::LoadLayout()
{
    for (size_t i = 0; i < std::size(kRowLayouts); ++i) PreloadRowPack(kRowLayouts[i], &m_rowPacksQueued[i]);
    classEditFieldWin::LoadLayout();
}

// Reports 0 until every row pack is ready, so FillList does not have to build rows whose layouts
// are still loading.
int32_t CCandidateDetailsWnd::IsReady()
{
    for (size_t i = 0; i < std::size(kRowLayouts); ++i)
        if (!RowPackReady(kRowLayouts[i], m_rowPacksQueued[i])) return 0;
    return classEditFieldWin::IsReady();
}

// Reaches texts by name that have no number in the Control enum. A name missing from the layout is
// skipped and null text becomes empty.
void CCandidateDetailsWnd::SetChildText(const char* name, const char* text)
{
    if (MWin* child = FindDescendant(name)) child->SetText(text ? text : "");
}

void CCandidateDetailsWnd::Initialize()
{
    // Bound once, from the loaded layout only.
    if (IsInitialized() || !HasRecords()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    const std::pair<const char*, const char*> children[] = {
        {"Details_Window_Title", "ScreenTitle"},          {"Details_Candidate_Bullit_Title", "LabelA"},
        {"Details_Candidate_Title", "CandidateTitle"},    {"Details_Opponent_Bullit_Title", "LabelB"},
        {"Details_Opponent_Title", "OpponentTitle"},      {"Details_Discription_Title", "DescriptionTitle"},
        {"Details_Standing_Title", "CampaignStandingTitle"},
    };
    for (const auto& [name, key] : children) SetChildText(name, ScreenText(kTable, key));
    SetControlText(kDoneBtn, ScreenText(kTable, "DoneBtn"));
    SetControlText(kCharacteristicsBtn, ScreenText(kTable, "CharacteristicsBtn"));
    SetControlText(kIssuesBtn, ScreenText(kTable, "IssuesBtn"));
    // These checks match the first tab and first page; OnShow later sets them from m_tab and
    // m_page.
    SetControlChecked(kCandidateTab, 1);
    SetControlChecked(kCharacteristicsBtn, 1);
    SetControlChecked(kOpponentTab, 0);
    SetControlChecked(kIssuesBtn, 0);
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kList));
    classEditFieldWin::Initialize();
}

// Without a game this is false, which sends SetTab to the set-up record.
bool CCandidateDetailsWnd::CampaignRunning() const
{
    const classGame* game = GetGame();
    return game && game->IsCampaignRunning();
}

// Chooses the source but draws nothing, so callers follow it with OnShow. Both sources are cleared
// first, which keeps the old tab's candidate from showing through when a lookup fails. A tab other
// than 0 or 1 changes nothing.
void CCandidateDetailsWnd::SetTab(int32_t tab)
{
    if (tab < 0 || tab > 1) return;
    m_tab = tab;
    // Each change of tab starts again on the characteristics page.
    m_page = 0;
    m_candidate = nullptr;
    m_player = nullptr;
    ReleaseSetupCandidate();
    if (!CampaignRunning()) {
        // The buffer starts zeroed and is parsed only if the record was read; on failure no
        // candidate is set and OnShow takes its empty branch.
        uint8_t record[CandidateSetupBlock::kSize] = {};
        SetControlToolTip(kStanding, "");
        if (!ReadSetupRecord(record, tab == 0)) return;
        CandidateSetupBlock block;
        block.Read(record);
        if (CCandidateFileList* list = CCandidateFileList::Get())
            m_setupCandidate = list->FindCandidate(block.candidateName.c_str());   // its reference is ours
        return;
    }
    classWorld* world = GetWorld();
    if (!world) return;
    const auto current = static_cast<int32_t>(world->GetActivePlayer());
    // Tab 0 is the active player and tab 1 the other one: with player 1 active, tab 1 gives 1 - 1
    // = 0.
    m_player = world->GetPlayer(tab == 0 ? current : 1 - current);
    SetControlToolTip(kStanding, ScreenText(kTable, tab == 0 ? "CampaignStandingTipYou" : "CampaignStandingTipThem"));
    m_candidate = m_player ? m_player->GetCandidate() : nullptr;
}

// Switches between rows already in the list, without rebuilding them. Any value other than 1 means
// page 0.
void CCandidateDetailsWnd::SetPage(int32_t page)
{
    m_page = page == 1 ? 1 : 0;
    if (!m_list) return;
    // Page 0 filters on 1 and page 1 on 2, the groups under which FillList files its rows. The
    // layout has to follow the filter, and the first row is selected from what remains.
    m_list->SetFilter(m_page + 1, 0);
    m_list->Relayout();
    m_list->LayoutEntries();
    // The description shown belongs to a row of the page in view.
    if (!m_list->SelectFirst()) m_list->ClearSelection();
}

// May arrive before the window was initialized, hence the call to Initialize. A payload of another
// type changes no tab or state but is still released.
void CCandidateDetailsWnd::ReceiveMessageData(CMessageData* data)
{
    if (!data) return;
    if (!IsInitialized()) Initialize();
    // The payload's reference is held while the window works and let go after.
    const auto* payload = dynamic_cast<const CBXMessageData*>(data);
    ReleaseSetupCandidate();
    // A payload repeating the last state and player does not rebuild the window.
    if (payload && (payload->stateIndex != m_state || payload->playerIndex != m_payloadPlayer)) {
        m_state = payload->stateIndex;
        m_payloadPlayer = payload->playerIndex;
        const classWorld* world = GetWorld();
        const bool current = world && payload->playerIndex == static_cast<int32_t>(world->GetActivePlayer());
        // Any player who is not the active one, or a missing world, leads to the opponent tab.
        SetTab(current ? 0 : 1);
        OnShow();
    }
    // Released last, because payload points into the same object.
    data->Release();
}

void CCandidateDetailsWnd::OnHide()
{
    // The set-up candidate goes with the window, so the next showing needs SetTab to look it up
    // again. The campaign pointers are kept.
    ReleaseSetupCandidate();
    classEditFieldWin::OnHide();
}

void CCandidateDetailsWnd::OnShow()
{
    SetControlChecked(kCandidateTab, m_tab == 0);
    SetControlChecked(kOpponentTab, m_tab == 1);
    SetControlChecked(kCharacteristicsBtn, m_page == 0);
    SetControlChecked(kIssuesBtn, m_page == 1);

    // The set-up candidate has precedence; a campaign candidate counts only together with its
    // player, whose standing is shown below.
    classCandidateFromFile* shown = m_setupCandidate;
    if (!shown && m_candidate && m_player) shown = m_candidate;
    if (!shown) {
        // Every text and picture is reset and the list emptied, so nothing of the previously shown
        // candidate remains.
        for (int32_t control : {kNameTitle, kPartyStateTitle, kStanding, kDescription}) SetControlText(control, "");
        SetControlImage(kPicture, kUnknownPortrait, 0);
        SetControlImage(kStatePicture, "", 0);
        SetControlImage(kPartyPicture, "", 0);
        if (m_list) m_list->Clear();
        return;
    }

    classWorld* world = GetWorld();
    SetControlText(kNameTitle, shown->GetFullName().c_str());
    SetControlImage(kPicture, shown->GetImagePath().c_str(), 0);
    const int32_t party = shown->GetPoliticalParty();
    // The home state is looked up by map name, since its index belongs to the map in use; it is -1
    // without a world.
    const int32_t home = world ? shown->GetHomeState(world->GetMapName().c_str()) : -1;
    if (m_setupCandidate) m_state = home;
    const std::string partyName = world ? world->GetPartyName(party) : std::string();
    // Without a matching state on this map only the party name is shown, and the state picture is
    // cleared.
    CState* state = world && home >= 0 ? world->GetState(home) : nullptr;
    if (state) {
        // Names from candidate files and maps are arguments only.
        std::string line;
        TextFormatter::Format(ScreenText(kTable, "PartyStateFormat"),
                              {FormatArg(partyName.c_str()), FormatArg(state->GetName() ? state->GetName() : "")}, line);
        SetControlText(kPartyStateTitle, line.c_str());
        const char* picture = state->GetImagePath();
        SetControlImage(kStatePicture, picture ? picture : "", 0);
    } else {
        SetControlImage(kStatePicture, "", 0);
        SetControlText(kPartyStateTitle, partyName.c_str());
    }

    if (m_player && world) {
        // The second argument hides when it is 1: the standing appears for a campaign player and
        // is hidden for a set-up candidate.
        SetControlVisible(kStanding, 0, 1);
        // One state's issue scores, or every state's weighted by its electoral votes.
        const int32_t side = m_player->GetSide();
        // With m_state below 0, or naming no state of this world, the total over the states is
        // used instead.
        const PartyTriple standing = m_state >= 0 && world->GetState(m_state)
                                         ? world->ComputeStrengthComparison(m_state, side)
                                         : world->GetWeightedStateTriple(side, -1);
        // The conversion to a whole number drops any fraction before formatting.
        SetControlText(kStanding, FormatLargeNumber(static_cast<int64_t>(standing.GetAbsoluteTotal(false)), false).c_str());
    } else {
        SetControlVisible(kStanding, 1, 1);
    }

    const char* logo = world ? world->GetPartyLogo(party) : nullptr;
    std::string logoPath;
    TextFormatter::Format("gfx/logos/%s", {FormatArg(logo ? logo : "")}, logoPath);
    // Without a logo the picture is cleared; otherwise the path would be the bare folder
    // "gfx/logos/".
    SetControlImage(kPartyPicture, logo && logo[0] ? logoPath.c_str() : "", 0);

    // The list comes first, because filling it selects the first row, whose description is then
    // shown.
    FillList();
    ShowSelectedDescription();
}

void CCandidateDetailsWnd::FillList()
{
    // Same precedence as in OnShow. Returning before Clear leaves the existing rows when there is
    // nobody to show.
    classCandidateFromFile* shown = m_setupCandidate ? m_setupCandidate : m_candidate;
    if (!m_list || !shown) return;
    m_list->Clear();
    classWorld* world = GetWorld();

    for (const CoreRow& core : kCoreRows) {
        auto* row = new StatsRow(m_list);
        row->SetKeyText(core.key);
        const std::string descriptionKey = std::string(core.key) + "Description";
        row->Set(core.icon, ScreenText("Common", core.key), ScreenText("NewCandidateWnd", descriptionKey.c_str()),
                 core.value(*shown));
        m_list->AddEntry(row, kCharacteristicsGroup, 0);
    }

    // The stances in key order: the player's own table while the campaign runs, otherwise the
    // candidate file's defaults. Keys that are no known issue are left out.
    std::vector<Stance> stances;
    // A set-up candidate rules out the player, so both the stance table and the value displayed
    // come from the candidate file.
    classPlayer* player = m_setupCandidate ? nullptr : m_player;
    if (player && world) {
        const int32_t count = world->GetIssueCount();
        for (int32_t i = 0; i < count; ++i) {
            const CIssue* known = world->GetIssueByIndex(i);
            const char* name = known ? known->GetName() : nullptr;
            // Issues for which the player has no record are left out, which is different from a
            // record holding 0; that one is dropped later by the threshold.
            if (!name || !player->HasStanceRecord(name)) continue;
            const std::string key = Upper(name);
            // Keys are compared in upper case, so two names differing only in case give one row,
            // taken from the first.
            if (std::any_of(stances.begin(), stances.end(), [&](const Stance& s) { return s.key == key; })) continue;
            // Truncation comes before the threshold test: 0.6 would become 0 and get no row, while
            // 0.6 from a candidate file passes the test and is displayed as 0.
            stances.push_back({key, static_cast<float>(Truncated(player->GetTraitValue(name, -1))), nullptr});
        }
        std::sort(stances.begin(), stances.end(), [](const Stance& a, const Stance& b) { return a.key < b.key; });
    } else {
        // Only the first number of each record is used as the stance.
        for (const auto& [label, record] : shown->GetStanceTable()) stances.push_back({label, record[0], nullptr});
    }

    bool anyIssue = false;
    for (Stance& stance : stances) {
        stance.issue = world ? world->FindIssue(stance.key.c_str()) : nullptr;
        // NaN counts as no stance too.
        if (!stance.issue || !(std::fabs(stance.value) > kNoStance)) continue;
        CIssue* issue = stance.issue;
        // Traits join the core rows on the characteristics page. They leave anyIssue alone, so a
        // candidate with only traits still gets the empty row on the other page.
        if (issue->IsTrait()) {
            auto* row = new StatsRow(m_list);
            row->SetKeyText(stance.key.c_str());
            row->Set(issue->GetIcon(), issue->GetDisplay(), issue->GetDescription(), Truncated(stance.value));
            m_list->AddEntry(row, kCharacteristicsGroup, 0);
            continue;
        }
        // For a player the threshold above tested the trait value, but the number displayed is the
        // modifier; a candidate from a file shows the tested value itself.
        const float value = player ? player->GetModifier(stance.key.c_str(), -1) : stance.value;
        auto* row = new IssueRow(m_list);
        row->SetKeyText(stance.key.c_str());
        row->Set(issue->GetIcon(), issue->GetDisplay(), issue->GetDescription(), Truncated(value));
        m_list->AddEntry(row, kIssuesGroup, 0);
        anyIssue = true;
    }
    // Keeps the issues page from being blank: one row without a value stands in for the list.
    if (!anyIssue) {
        auto* row = new IssueRow(m_list);
        row->SetEmpty();
        row->HideValue();
        m_list->AddEntry(row, kIssuesGroup, 0);
    }
    // The rows are new, so the current page's filter is applied again before they are laid out and
    // the first is selected.
    m_list->SetFilter(m_page + 1, 0);
    m_list->Relayout();
    m_list->LayoutEntries();
    m_list->SelectFirst();
}

// Clears the text when nothing is selected or the selected entry is not a stats entry.
void CCandidateDetailsWnd::ShowSelectedDescription()
{
    const auto* row = m_list ? dynamic_cast<const CCandidateStatsEntry*>(m_list->GetSelectedEntry()) : nullptr;
    SetControlText(kDescription, row ? row->GetDescription().c_str() : "");
}

int32_t CCandidateDetailsWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    (void)sender, (void)first, (void)second;
    // The event code is in the upper 16 bits and the control number in the lower 16.
    const uint32_t code = codeWord >> 16;
    const auto control = static_cast<int32_t>(codeWord & 0xFFFF);
    if (code == kListSelection) {
        ShowSelectedDescription();
        return 1;
    }
    // These codes are reported as handled with nothing done; codes other than these, the selection
    // and the button press return 0.
    if (code == 0x8004 || code == 0x8006 || code == 0x800a) return 1;
    if (code != kButtonPressed) return 0;
    switch (control) {
    case kCandidateTab:
    case kOpponentTab: {
        const int32_t tab = control == kCandidateTab ? 0 : 1;
        // Pressing the tab already shown rebuilds nothing, so the page and the selected row are
        // kept.
        if (m_tab != tab) {
            SetTab(tab);
            OnShow();
        }
        break;
    }
    case kDoneBtn: Hide(1); break;
    case kCharacteristicsBtn:
    case kIssuesBtn: {
        const int32_t page = control == kCharacteristicsBtn ? 0 : 1;
        // A page change only refilters the rows, while a tab change above reads the candidate
        // again.
        if (m_page != page) SetPage(page);
        ShowSelectedDescription();
        break;
    }
    default: break;
    }
    // A press on a tab or page already on keeps it on.
    SetControlChecked(kCandidateTab, m_tab == 0);
    SetControlChecked(kOpponentTab, m_tab == 1);
    SetControlChecked(kCharacteristicsBtn, m_page == 0);
    SetControlChecked(kIssuesBtn, m_page == 1);
    return 1;
}

void RegisterCandidateDetails(CBXPopupManager* popups, CCandidateDetailsWnd* window)
{
    if (!popups || !window) return;
    // The slot must hold a CCandidateDetailsWnd, since the handler casts without checking.
    popups->SetKindWindow(CCandidateDetailsWnd::kPopupKind, window,
                          [](const PopupRequest& request, classEditFieldWin& shown) {
                              auto& details = static_cast<CCandidateDetailsWnd&>(shown);
                              // The request's option is the tab number; SetTab ignores anything
                              // but 0 and 1, and the previous tab then stays.
                              details.SetTab(request.option);
                              // Showing a window on screen already does not refill it.
                              if (!details.IsHiddenInTree()) details.OnShow();
                              return 1;
                          });
}

MWin* CreateCandidateDetailsWnd(MWin* parent)
{
    auto* window = new CCandidateDetailsWnd(parent);
    // Stays hidden until a popup request shows it; registering does nothing when there is no popup
    // manager.
    window->Hide(0);
    RegisterCandidateDetails(GetPopupManager(), window);
    return window;
}

// The exit poll.
#include "game/screens/CExitPollWnd.h"

#include <array>
#include <string>
#include <vector>

#include "engine/ui/CCustomListBox.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CExitPollEntryWnd.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/RowPackPreload.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameScreens.h"

namespace {

constexpr const char* kTable = "ExitPollWnd";
// The high word of an event's codeWord for a button press; the low word holds the control number.
constexpr uint32_t kButtonPressed = 0x8020;
// The second side's controls follow the first side's in the same order.
constexpr int32_t kSideStride = CExitPollWnd::kSecondTrim - CExitPollWnd::kFirstTrim;
// Holds the enum to the layout that Initialize and FillSide count on. Inserting or moving a
// control on one side only would send texts and colours of the second side to the wrong controls.
static_assert(CExitPollWnd::kBackButton == 42 && kSideStride == 17);

// Only the first window constructed is kept here, and it is cleared when that window is destroyed.
CExitPollWnd* g_exitPoll = nullptr;

// Spent amounts: "-" for none.
std::string Spent(int32_t amount) { return amount == 0 ? std::string("-") : std::to_string(amount); }

uint32_t PartyColour(const classWorld& world, int32_t party)
{
    std::array<float, 4> colour{};
    world.GetPartyColor(party, colour);
    return PackColorFractions(colour[0], colour[1], colour[2], colour[3]);
}

}  // namespace

// Indexed by Control, so the order must match the enum exactly; Initialize binds name i to control
// number i.
const char* const CExitPollWnd::kControlNames[kControlCount] = {
    "ExitPollBackground", "ScreenTitle", "CandidateBackWinner_Trim", "WinnerNameTitle", "Winner_Name_Title_Back",
    "ElectoralVotesTitle1", "ElectoralValue1", "PopularVoteTitle1", "PopularValue1", "MoneyTitle1", "MoneyValue1",
    "PCTile1", "PCValue1", "Exitpolls_Outreach_Title_1", "Exitpolls_Outreach_Value_1", "WinnerPictureFrame",
    "Winner_LastName_Back", "WinnerLastNameTitle", "Winner_Party_Logo", "LoserPictureFrame_Trim", "LoserNameTitle",
    "Loser_Name_Title_back", "ElectoralVotesTitle2", "ElectoralValue2", "PopularVoteTitle2", "PopularValue2",
    "MoneyTitle2", "MoneyValue2", "PCTile2", "PCValue2", "Exitpolls_Outreach_Title_2", "Exitpolls_Outreach_Value_2",
    "LoserPictureFrame", "Loser_LastName_back", "LoserLastNameTitle", "Winner_Party_Logo2", "IssueListBoxBack",
    "IssueBack", "IssueTitle", "IssueDetailsTitle", "AllTitle", "AllBack", "MainMenuBtn",
};

CExitPollWnd* FindExitPollWnd() { return g_exitPoll; }

CExitPollWnd::CExitPollWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("ExitPollWnd");
    SetLayoutName("screens\\ExitPollWnd.kvpack");
    SetUsesLayout(1);
    if (!g_exitPoll) g_exitPoll = this;
}

// Clears the global pointer and the popup slot only when they still point to this window, so
// destroying a second instance does not unregister the first.
CExitPollWnd::~CExitPollWnd()
{
    if (g_exitPoll == this) g_exitPoll = nullptr;
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
}

void CExitPollWnd::Hide() { classEditFieldWin::Hide(1); }

// Queues the rows' layout pack ahead of the window's own. The flag set here is what IsReady later
// passes on to ask about that pack.
void CExitPollWnd::LoadLayout()
{
    PreloadRowPack(CExitPollEntryWnd::LayoutName(), &m_rowPackQueued);
    classEditFieldWin::LoadLayout();
}

// Holds back readiness until the row pack is ready as well, because each row loads its layout in
// its constructor while Fill is running.
int32_t CExitPollWnd::IsReady()
{
    if (!RowPackReady(CExitPollEntryWnd::LayoutName(), m_rowPackQueued)) return 0;
    return classEditFieldWin::IsReady();
}

void CExitPollWnd::Initialize()
{
    if (IsInitialized()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    // Stays null when the layout has no list box under that name; Fill then still fills the two
    // panels and skips the issue rows.
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kList));
    const std::pair<int32_t, const char*> labels[] = {
        {kTitle, "WindowTitle"},          {kIssueTitle, "IssueTitle"}, {kIssueDetailsTitle, "IssueDetails"},
        {kAllTitle, "AllTitle"},          {kBackButton, "Back"},
    };
    for (const auto& [control, key] : labels) SetControlText(control, ScreenText(kTable, key));
    for (int32_t side = 0; side < 2; ++side) {
        // Titles and values alternate, hence the step of two. For side 1 the base is 5 + 17 = 22
        // (kElectoralTitle2), and row 2 lands on 26 (kMoneyTitle2).
        const int32_t base = kElectoralTitle1 + side * kSideStride;
        const char* const keys[] = {"ElectoralVotes", "PopularVote", "MoneySpent", "PolticalCapitalSpent", "PRCloutSpent"};
        for (int32_t row = 0; row < 5; ++row) SetControlText(base + 2 * row, ScreenText(kTable, keys[row]));
    }
    classEditFieldWin::Initialize();
}

void CExitPollWnd::OnShow() { Fill(); }

// Fills one ticket's panel by offsets from its trim control, so the same code serves both sides:
// base + 13 is 15 (kFirstPortrait) for the first side and 32 (kSecondPortrait) for the second. The
// world and the player are used without a null check, so call it only once Fill has found the
// outcome valid.
void CExitPollWnd::FillSide(int32_t player, int32_t base, const CampaignOutcome& outcome)
{
    classWorld* world = GetWorld();
    const classPlayer* shown = world->GetPlayer(player);
    const int32_t party = PartyOfPlayer(shown);
    const uint32_t colour = PartyColour(*world, party);
    // The trim, the bar behind the full name and the bar behind the last name take the party's
    // colour.
    for (int32_t control : {base, base + 2, base + 14}) {
        if (MWin* tinted = GetControl(control)) tinted->SetColorEnabled(1);
        SetControlColor(control, colour);
    }
    // A negative party has no logo to look up; it ends, like an empty logo name, in an empty image
    // path.
    const char* logo = party >= 0 ? world->GetPartyLogo(party) : nullptr;
    SetControlImage(base + 16, logo && *logo ? (std::string("gfx/Logos/") + logo).c_str() : "", 0);
    const classCandidate* candidate = shown->GetCandidate();
    SetControlText(base + 15, candidate ? candidate->GetLastName().c_str() : "");
    SetControlText(base + 1, candidate ? (candidate->GetFirstName() + " " + candidate->GetLastName()).c_str() : "");
    SetControlImage(base + 13, candidate ? candidate->GetImagePath().c_str() : "", 0);
    const auto index = static_cast<size_t>(player);
    SetControlText(base + 4, std::to_string(static_cast<int32_t>(outcome.electoral[index])).c_str());
    // Votes and money are kept in thousands: 61250 is shown as 61250000. Widening to 64 bits
    // before multiplying matters, since anything above 2147483 thousands would overflow 32 bits.
    SetControlText(base + 6, FormatLargeNumber(static_cast<int64_t>(outcome.popular[index]) * 1000, false).c_str());
    SetControlText(base + 8, ("$" + FormatLargeNumber(static_cast<int64_t>(shown->GetFundsSpent()) * 1000, false)).c_str());
    SetControlText(base + 10, Spent(shown->GetPoliticalCapitalSpent()).c_str());
    // The clout row shows the PR clout spent (its label's own figure), not the capital again.
    SetControlText(base + 12, Spent(shown->GetPRCloutSpent()).c_str());
}

// Rebuilds everything on each showing. The list and both side numbers are reset first, so a fill
// that stops early leaves no rows or sides from the last one.
void CExitPollWnd::Fill()
{
    if (m_list) m_list->Clear();
    m_first = m_second = -1;
    classWorld* world = GetWorld();
    // The last week still counts as running: with a last week of 9, week 9 shows the projection
    // and week 10 the result. HandleEvent tests the opposite condition, so change the two
    // together.
    m_projection = world && world->GetCurrentWeek() <= world->GetLastWeek();
    SetControlText(kTitle, ScreenText(kTable, m_projection ? "QuellhamTitle" : "WindowTitle"));
    const CampaignOutcome outcome = CampaignOutcome::Compute(world, m_projection);
    if (!outcome.valid) return;   // no campaign: the sides and the list stay empty
    const int32_t local = static_cast<int32_t>(world->GetActivePlayer());
    // The sides are players 0 and 1, so 1 - m_first is always the opponent. A local player who
    // lost appears second once the election is over.
    m_first = m_projection ? local : outcome.winner;
    m_second = 1 - m_first;
    FillSide(m_first, kFirstTrim, outcome);
    FillSide(m_second, kSecondTrim, outcome);
    // The issue rows' two candidate columns, headed by their candidates as the panels name them.
    const std::pair<int32_t, const char*> headings[] = {{m_first, "WinnerColumnTitle"}, {m_second, "LoserColumnTitle"}};
    for (const auto& [player, heading] : headings) {
        const classPlayer* owner = world->GetPlayer(player);
        const classCandidate* candidate = owner ? owner->GetCandidate() : nullptr;
        // The column headings have no number in Control, so they are reached by their child names.
        SetChildText(heading, candidate ? candidate->GetLastName().c_str() : "");
    }
    const int32_t localParty = PartyOfPlayer(world->GetPlayer(local));
    if (MWin* back = GetControl(kIssueBack)) back->SetColorEnabled(1);
    // The issue bar takes the local player's party colour, even when the winner shown first is the
    // opponent.
    SetControlColor(kIssueBack, PartyColour(*world, localParty));
    if (MWin* all = GetControl(kAllBack)) {
        all->SetColorEnabled(1);
        all->SetColor(207, 207, 207);
    }

    if (!m_list) return;
    std::vector<classWorld::IssueSummary> issues;
    world->ComputeIssueSummary(issues);
    // The rows are ordered by party while the headings are ordered by player. Passing the first
    // side's party keeps them aligned: if that party is 1, values[1] goes in the first column and
    // values[0] in the second.
    const int32_t firstParty = PartyOfPlayer(world->GetPlayer(m_first));
    for (const classWorld::IssueSummary& record : issues) {
        // The summary pads itself to ten records: a record without a name stands for no issue.
        if (record.issue.empty()) continue;
        auto* row = new CExitPollEntryWnd(m_list);
        row->Show();
        m_list->AddEntry(row, 0, 0);
        // Runs after the row has joined the list, so a record whose issue is not found still takes
        // up an empty row.
        row->Fill(record, firstParty);
    }
    // One layout pass after the last row is enough for the whole list.
    m_list->Relayout();
}

// Only the back button does anything. Every event returns 0, and none is passed to the base class.
int32_t CExitPollWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    (void)sender, (void)first, (void)second;
    if ((codeWord >> 16) == kButtonPressed && static_cast<int32_t>(codeWord & 0xFFFF) == kBackButton) {
        const classWorld* world = GetWorld();
        // Read before the mode changes below, so the choice rests on the campaign as it stood when
        // the button was pressed.
        const bool over = world && world->GetLastWeek() < world->GetCurrentWeek();
        SetActionMode(kMapMode);
        // After the election, back leads to the summary by way of the map mode; during the
        // campaign it stops at the map.
        if (over) SetActionMode(kSummaryMode);
    }
    return 0;
}

// The single way out to the game flow; being virtual, it lets a subclass change modes differently.
void CExitPollWnd::SetActionMode(int32_t mode) { GetGameFlowServices().SetWorldActionMode(mode); }

void RegisterExitPoll(CBXPopupManager* popups, CExitPollWnd* window)
{
    if (!popups || !window) return;
    popups->SetKindWindow(CExitPollWnd::kPopupKind, window);
}

// The election results window.
#include "game/screens/CElectionResultsWnd.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <string>

#include "engine/foundation/TextFormatter.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CState.h"
#include "game/screens/ElectionNightPresentation.h"
#include "game/screens/ElectionNightScreens.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/ScreenConventions.h"
#include "game/screens/TextTags.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameScreens.h"

namespace {

constexpr const char* kTable = "ElectionResultsWnd";

// Set by the first window constructed and cleared by that same window's destructor, so a second
// window neither takes it over nor wipes it. It is null while no such window exists.
CElectionResultsWnd* g_results = nullptr;

// Returns the text by value, so callers may pass c_str() of the result straight to a setter: the
// temporary lives until the end of that statement.
std::string Format(const char* format, std::initializer_list<FormatArg> args)
{
    std::string out;
    TextFormatter::Format(format, args, out);
    return out;
}

// The array starts with four components of 1.0, so without a world the packed colour is white.
uint32_t PartyColorWord(const classWorld* world, int32_t party)
{
    std::array<float, 4> c{1.0f, 1.0f, 1.0f, 1.0f};
    if (world) world->GetPartyColor(party, c);
    // A colour read from a damaged scenario may hold no number: that component stays white.
    for (float& component : c)
        if (!std::isfinite(component)) component = 1.0f;
    return PackColorFractions(c[0], c[1], c[2], c[3]);
}

// Every state's electoral votes: the map's total (the world's running totals start only with
// election night, the strategy view comes before it).
int32_t MapElectoralVotes(const classWorld& world)
{
    // The sum is 64-bit so that large vote counts cannot overflow while adding, and the result is
    // capped at INT32_MAX on return. State slots that hold null are skipped.
    int64_t total = 0;
    for (int32_t i = 0; i < world.GetStateCount(); ++i)
        if (CState* state = world.GetState(i)) total += state->GetElecVotes();
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

// Saturates instead of wrapping: a value of 3,000,000,000 becomes 2,147,483,647 rather than a
// negative number on the scoreboard.
int32_t Clamped(int64_t value) { return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value); }

} // namespace

// The position in this array is the control id, because Initialize binds name i to id i. It must
// therefore keep the order of the Control enum: "LeaderValue" is entry 15, as kLeaderValue is. The
// strings are looked up by their exact spelling, so "RepLableTitle" (kRightName) has to stay as it
// is.
const char* const CElectionResultsWnd::kControlNames[kControlCount] = {
    "ElectionBackground", "ElectionWindowTitle", "DemPictureFrame", "RepPictureFrame", "Election_Left_Party_Logo",
    "Election_Right_Party_Logo", "DemResultsTitle", "IndyResultsTitle", "RepResultsTitle", "IndyTitle",
    "RepLableTitle", "DemLableTitle", "DetailsTitle", "LeaderTitle", "RemainingTitle", "LeaderValue",
    "ElectoralTitle", "Election_Left_Candidate_Frame", "Election_Left_Logo_Frame", "Election_Right_Candidate_Frame",
    "Election_Right_Logo_Frame", "ElectionBackground_Frame",
};

CElectionResultsWnd* FindElectionResultsWnd() { return g_results; }

CElectionResultsWnd::CElectionResultsWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("ElectionResultsWnd");
    SetLayoutName("screens\\ElectionDayWnd.kvpack");
    SetUsesLayout(1);
    if (!g_results) g_results = this;
}

// Frame updates stop first. The popup registration is cleared only if it still points here, so the
// manager keeps no pointer to a dead window and a window registered later keeps its place.
CElectionResultsWnd::~CElectionResultsWnd()
{
    StopFrameUpdates();
    if (g_results == this) g_results = nullptr;
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
}

void CElectionResultsWnd::Hide() { classEditFieldWin::Hide(1); }

// Runs once; later calls return at the first test. The controls are created before their captions
// are set, and the vote tallies are left to the two update methods.
void CElectionResultsWnd::Initialize()
{
    if (IsInitialized()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    SetControlText(kTitle, ScreenText(kTable, "Title"));
    SetControlText(kDetailsTitle, ScreenText(kTable, "Details"));
    SetControlText(kLeaderTitle, ScreenText(kTable, "CurrentLeader"));
    SetControlText(kUnreportedTitle, ScreenText(kTable, "Undecided"));
    // Without a world there is no map to count yet, so the line stays unset here; Refresh writes
    // it again from the current map in both modes.
    if (const classWorld* world = GetWorld())
        SetControlText(kVotesToWinTitle, Format("%s %d", {FormatArg(ScreenText(kTable, "VotesToWin")),
                                                          FormatArg(VotesToWin(MapElectoralVotes(*world)))})
                                             .c_str());
    classEditFieldWin::Initialize();
}

// Integer division plus one gives a strict majority for odd and even totals: 538 gives 270 and 535
// gives 268. A negative total counts as 0 and gives 1.
int32_t CElectionResultsWnd::VotesToWin(int32_t total) { return (total < 0 ? 0 : total) / 2 + 1; }

// With 250 and 288 the result is 1; with 269 each the comparison fails and the result is 0.
int32_t CElectionResultsWnd::NightLeader(int32_t votes0, int32_t votes1) { return votes1 > votes0 ? 1 : 0; }

// Only player 0's party is examined. If it is 1, player 0 goes on the right; otherwise, also
// without a world or a player 0, player 1 does. Callers take the left side as 1 minus this result,
// so it must stay 0 or 1.
int32_t CElectionResultsWnd::RightSide()
{
    const classWorld* world = GetWorld();
    const classPlayer* first = world ? world->GetPlayer(0) : nullptr;
    return first && first->GetParty() == 1 ? 0 : 1;
}

// Colouring is switched on for the control before the colour is set.
void CElectionResultsWnd::SetTint(int32_t control, uint32_t argb)
{
    if (MWin* window = GetControl(control)) window->SetColorEnabled(1);
    SetControlColor(control, argb);
}

// Sets m_leader before Refresh, which reads it for the ticket line, and m_mode before TallyStamp,
// which chooses its tallies by mode. Without a world the previous leader, mode and stamp are kept.
void CElectionResultsWnd::UpdateElectionNight()
{
    if (!IsInitialized()) Initialize();
    const classWorld* world = GetWorld();
    if (!world) return;
    const int32_t right = RightSide(), left = 1 - right;
    const classPlayer* players[2] = {world->GetPlayer(0), world->GetPlayer(1)};
    auto votesOf = [&](int32_t side) { return players[side] ? players[side]->GetElectoralVotesWon() : 0; };
    // The leader is judged in player order, while Refresh wants the votes in screen order. If
    // player 0 belongs to party 1 and has 200 votes against 250, right is 0 and left is 1: the
    // leader becomes 1 and Refresh gets 250, 200.
    m_leader = NightLeader(votesOf(0), votesOf(1));
    m_mode = kElectionNight;
    Refresh(true, votesOf(left), votesOf(right));
    m_stamp = TallyStamp();
}

void CElectionResultsWnd::UpdateStrategy()
{
    if (!IsInitialized()) Initialize();
    const classWorld* world = GetWorld();
    if (!world) return;
    const int32_t right = RightSide(), left = 1 - right;
    const int32_t leftVotes = world->GetAllegianceElectoralVotes(left);
    const int32_t rightVotes = world->GetAllegianceElectoralVotes(right);
    // A tie goes to the side drawn on the right here, unlike NightLeader, where it goes to player
    // 0.
    m_leader = rightVotes >= leftVotes ? right : left;
    m_mode = kStrategy;
    Refresh(false, leftVotes, rightVotes);
    m_stamp = TallyStamp();
}

void CElectionResultsWnd::ShowMode(int32_t mode)
{
    if (mode == kElectionNight) UpdateElectionNight();
    else if (mode == kStrategy) UpdateStrategy();
}

// The caller must have checked that a world exists and have set m_leader, since the world is
// dereferenced here without a test.
void CElectionResultsWnd::Refresh(bool night, int32_t leftVotes, int32_t rightVotes)
{
    const classWorld* world = GetWorld();
    SetControlText(kTitle, ScreenText(kTable, night ? "Title" : "StrategyTitle"));
    const std::string votesToWin =
        Format("%s %d", {FormatArg(ScreenText(kTable, "VotesToWin")), FormatArg(VotesToWin(MapElectoralVotes(*world)))});
    if (night) {
        // The subtraction is done in 64 bits and a negative result is shown as 0. With 51 voting
        // states and 20 decided, the label reads 31.
        const int64_t remaining = int64_t{world->GetVotingStateCount()} - int64_t{world->GetDecidedStateCount()};
        const std::string label = GetTaggedString(kTable, "StatesRemaining");
        SetControlText(kRemainingTitle,
                       Format("%s %d", {FormatArg(label.c_str()), FormatArg(Clamped(remaining < 0 ? 0 : remaining))}).c_str());
        SetControlText(kVotesToWinTitle, votesToWin.c_str());
    }

    const int32_t right = RightSide(), left = 1 - right;
    // The outer frame takes the local player's party colour, falling back to party 0 when that
    // player is missing; the four side frames use fixed parties.
    const classPlayer* local = world->GetPlayer(static_cast<int32_t>(world->GetActivePlayer()));
    SetTint(kBackgroundFrame, PartyColorWord(world, local ? local->GetParty() : 0));
    SetTint(kLeftCandidateFrame, PartyColorWord(world, 0));
    SetTint(kLeftLogoFrame, PartyColorWord(world, 0));
    SetTint(kRightCandidateFrame, PartyColorWord(world, 1));
    SetTint(kRightLogoFrame, PartyColorWord(world, 1));
    for (int32_t party : {0, 1}) {
        const char* logo = world->GetPartyLogo(party);
        SetControlImage(party == 0 ? kLeftLogo : kRightLogo,
                        Format("%s%s", {FormatArg("gfx/Logos/"), FormatArg(logo ? logo : "")}).c_str(), 0);
    }

    // Names come from the candidates' files or a peer: they go in as arguments only.
    if (const classPlayer* leader = world->GetPlayer(m_leader)) {
        const classCandidate* candidate = leader->GetCandidate();
        const classCandidate* mate = leader->GetRunningMate();
        // With a running mate the line is "Last/Last", without one it is "First Last". A leader
        // without a candidate leaves the string empty, which clears the previous ticket.
        std::string ticket;
        if (candidate && mate)
            ticket = Format("%s/%s", {FormatArg(candidate->GetLastName().c_str()), FormatArg(mate->GetLastName().c_str())});
        else if (candidate)
            ticket = Format("%s %s", {FormatArg(candidate->GetFirstName().c_str()), FormatArg(candidate->GetLastName().c_str())});
        SetControlText(kLeaderValue, ticket.c_str());
    }
    // Index 0 is the left side and 1 the right, whichever player sits there. A side without a
    // candidate keeps the name and picture it had.
    const int32_t sides[2] = {left, right};
    for (int32_t i = 0; i < 2; ++i) {
        const classPlayer* player = world->GetPlayer(sides[i]);
        const classCandidate* candidate = player ? player->GetCandidate() : nullptr;
        if (!candidate) continue;
        SetControlText(i == 0 ? kLeftName : kRightName, candidate->GetLastName().c_str());
        SetControlImage(i == 0 ? kLeftPicture : kRightPicture, candidate->GetImagePath().c_str(), 0);
    }
    SetControlText(kLeftVotes, Format("%d", {FormatArg(leftVotes)}).c_str());
    SetControlText(kRightVotes, Format("%d", {FormatArg(rightVotes)}).c_str());
    const int32_t unreported = night ? Clamped(world->GetUndecidedElectoralVotes()) : 0;
    SetControlText(kUnreportedVotes, Format("%d", {FormatArg(unreported)}).c_str());
    if (!night) SetControlText(kVotesToWinTitle, votesToWin.c_str());
}

// Packs the tallies into one number, so a single comparison shows whether something changed. It
// returns -1 without a world or before a mode is chosen, which is also the initial m_stamp.
int64_t CElectionResultsWnd::TallyStamp() const
{
    const classWorld* world = GetWorld();
    if (!world) return -1;
    if (m_mode == kElectionNight) {
        const classPlayer* a = world->GetPlayer(0);
        const classPlayer* b = world->GetPlayer(1);
        // The fields start at bits 40, 20 and 0, so they stay apart while each player's votes are
        // below 1,048,576. Counting decided states as well makes the stamp change when a state is
        // decided without altering either vote total.
        return (int64_t{world->GetDecidedStateCount()} << 40) ^ (int64_t{a ? a->GetElectoralVotesWon() : 0} << 20) ^
               int64_t{b ? b->GetElectoralVotesWon() : 0};
    }
    if (m_mode == kStrategy)
        return (int64_t{world->GetAllegianceElectoralVotes(0)} << 32) ^ int64_t{world->GetAllegianceElectoralVotes(1)};
    return -1;
}

// Ticks run only between OnShow and OnHide. A tally that changed while the window was hidden still
// differs from m_stamp, so the first tick after showing picks it up.
void CElectionResultsWnd::OnShow() { StartFrameUpdates(); }

void CElectionResultsWnd::OnHide() { StopFrameUpdates(); }

// The message code is the upper 16 bits of the code word. A confirmation is consumed with 1, a
// frame tick returns 0, and the rest goes to the base class.
int32_t CElectionResultsWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = codeWord >> 16;
    if (code == kConfirmed) {
        Hide();
        return 1;
    }
    // m_mode is -1 until the first update, so earlier ticks do nothing. ShowMode stores a new
    // stamp, so one change causes one refresh and not one per frame.
    if (code == MWinMsg::FrameUpdate) {
        // The night's reveal and the map's clicks change the tallies under the window: it follows
        // them without being told.
        if (m_mode >= 0 && TallyStamp() != m_stamp) ShowMode(m_mode);
        return 0;
    }
    return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
}

void RegisterElectionResults(CBXPopupManager* popups, CElectionResultsWnd* window)
{
    if (!popups || !window) return;
    // The cast of the window holds because this callback is registered together with a
    // CElectionResultsWnd. The payload is checked with dynamic_cast: a missing one or one of
    // another type leaves the shown mode alone.
    popups->SetKindWindow(CElectionResultsWnd::kPopupKind, window, [](const PopupRequest& request, classEditFieldWin& shown) {
        if (const auto* payload = dynamic_cast<const CElectionResultsMessageData*>(request.data))
            static_cast<CElectionResultsWnd&>(shown).ShowMode(payload->mode);
        return 1;
    });
}

// The window is hidden without notifying the parent and then registered, so it waits for a popup
// request of its kind.
MWin* CreateElectionResultsWnd(MWin* parent)
{
    auto* window = new CElectionResultsWnd(parent);
    window->Hide(0);
    RegisterElectionResults(GetPopupManager(), window);
    InstallElectionNightPresentation();
    return window;
}

// The state details window.
#include "game/screens/CStateDetailsWnd.h"

#include <array>
#include <vector>

#include "engine/foundation/TextFormatter.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CPopupManager.h"
#include "game/campaign/PartyTriple.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/map/MapIconKinds.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/CIssueListEntry.h"
#include "game/screens/CWhyWnd.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/RowPackPreload.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/GameScreens.h"
#include "game/screens/LookUpScreens.h"
#include "game/shell/CBXPopupManager.h"
#include "engine/foundation/SoundManager.h"

namespace {

// Shows one state as one player sees it: statistics, local support, top issues and the two sides'
// candidates, ordered by who leads there. A popup request's payload reaches SetStateAndPlayer,
// which stores the pair and runs OnShow to refill the controls from the world, with
// FillLocalSupport and FillCandidateBlock doing their parts. OnShow also records the leading and
// trailing players, and HandleEvent hands these to OpenDetails and OpenWhy, so the buttons act on
// the last fill. Initialize has to run before the first fill, because it creates the controls and
// finds the issue list.
constexpr const char* kTable = "StateDetailsWnd";
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kListSelection = 0x8405;

// Set by the first window constructed and cleared only by that window's destructor; a second
// window alive at the same time never takes its place.
CStateDetailsWnd* g_stateDetails = nullptr;

std::string Format(const char* format, std::initializer_list<FormatArg> args)
{
    std::string out;
    TextFormatter::Format(format, args, out);
    return out;
}

// Falls back to 1.0 in all four parts when there is no world, so callers get a usable colour
// without checking.
uint32_t PartyColorWord(int32_t party)
{
    std::array<float, 4> c{1.0f, 1.0f, 1.0f, 1.0f};
    if (classWorld* world = GetWorld()) world->GetPartyColor(party, c);
    return PackColorFractions(c[0], c[1], c[2], c[3]);
}

// Both numbers are plain int32_t, so swapping player and state would still compile: the player
// goes through SetObject, the state through SetId. The function holds its own reference to the
// payload from creation until after the request has let go of its data. afterCurrent has to be set
// before QueueRequest, which is handed the request as it then stands.
void QueueKind(CPopupManager* popups, int32_t kind, int32_t player, int32_t state, bool afterCurrent = false)
{
    if (!popups) return;
    auto* payload = new CBXMessageData;
    payload->AddRef();
    payload->SetObject(player);
    payload->SetId(state);
    PopupRequest request = PopupRequest::InitWithKind(kind);
    request.SetData(payload);
    request.afterCurrent = afterCurrent;
    popups->QueueRequest(request, 0);
    request.ReleaseData();
    payload->Release();
}

} // namespace

// A name's position is its control id, because Initialize binds entry i to id i. Insert, remove or
// move a name only together with the matching Control value. In the candidate controls, suffix 1
// is the leading candidate and suffix 2 the trailing one.
const char* const CStateDetailsWnd::kControlNames[kControlCount] = {
    "Background", "CloseBtn", "State_Window_Title", "State_Name_Title", "State_Tab_Title", "IssueTitle",
    "State_State_Picture", "HQStarsPictureBox", "State_Statistics_Title", "State_Wealth_Title", "State_Wealth_Value",
    "State_Population_Title", "State_Population_Value", "State_Electoral_Title", "State_Electoral_Value",
    "State_Voters_Title", "State_Voters_Left", "State_Voters_Center", "State_Voters_Right", "State_List_Back",
    "State_Issue_Discription_Title", "State_Issue_Discription_Value", "IssueHedderTitleIndy", "IssueHedderTitleDem",
    "IssueHedderTitleRep", "State_Done_Button", "State_Candidate_Name_Title_2", "State_Candidate_Name_Title_1",
    "State_Candidate_Picture_1", "State_Candidate_Picture_Frame_1", "State_Candidate_Picture_2",
    "State_Candidate_Picture_Frame_2", "State_Candidate_Title_1", "State_Candidate_Title_2",
    "State_Candidate_Poll_Value_1", "State_Candidate_Poll_Title_1", "State_Candidate_Poll_Value_2",
    "State_Candidate_Poll_Title_2", "State_Candidate_Awarness_Title_2", "State_Candidate_Awarness_Value_2",
    "State_Candidate_Awarness_Value_1", "State_Candidate_Awarness_Title_1", "State_Candidate_Details_Button_1",
    "State_Candidate_Details_Button_2", "State_Party_Images_Container", "State_Left_Party_Icon",
    "State_Left_Party_Frame", "State_Center_Party_Icon", "State_Center_Party_Frame", "State_Right_Party_Icon",
    "State_Right_Party_Frame", "State_Voters_Left_Icon", "State_Voters_Left_Frame", "State_Voters_Center_Icon",
    "State_Voters_Center_Frame", "State_Voters_Right_Icon", "State_Voters_Right_Frame",
    "State_Left_Candidate_Picture", "State_Left_Candidate_Frame", "State_Right_Candidate_Picture",
    "State_Right_Candidate_Frame", "State_Stats_HQ_Container", "State_HQ_Title", "State_HQ_Value",
    "State_State_HQ_Picture", "State_HQ_Star_3", "State_HQ_Star_2", "State_HQ_Star_1",
    "State_Candidate_Why_Button_1", "State_Candidate_Why_Button_2",
};

// Null before the first window is constructed and again after it is destroyed.
CStateDetailsWnd* FindStateDetailsWnd() { return g_stateDetails; }

CStateDetailsWnd::CStateDetailsWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("StateDetailsWnd");
    SetLayoutName("screens\\StateDetailsWnd.kvpack");
    SetUsesLayout(1);
    if (!g_stateDetails) g_stateDetails = this;
}

CStateDetailsWnd::~CStateDetailsWnd()
{
    if (g_stateDetails == this) g_stateDetails = nullptr;
    // Takes the window out of the popup manager so that no kind points at a destroyed window; a
    // different window registered for the kind since then stays.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
}

void CStateDetailsWnd::LoadLayout()
{
    // Queues the issue rows' layout ahead of the window's own; m_rowPackQueued carries the outcome
    // to IsReady, which tests the same pack.
    PreloadRowPack(kRowLayout, &m_rowPackQueued);
    classEditFieldWin::LoadLayout();
    // The why window opens straight from a button here, so its layout is loaded along with this
    // one.
    if (CWhyWnd* why = WhyWindow()) why->LoadLayout();
}

int32_t CStateDetailsWnd::IsReady()
{
    // The rows are built during a fill, so the window is not ready until their layout is.
    if (!RowPackReady(kRowLayout, m_rowPackQueued)) return 0;
    CWhyWnd* why = WhyWindow();
    // A why window that does not exist counts as ready, otherwise this window would wait for ever.
    // It is asked before the && so that its IsReady runs even while this window's own still
    // answers 0.
    const int32_t whyReady = why ? why->IsReady() : 1;
    return classEditFieldWin::IsReady() && whyReady;
}

void CStateDetailsWnd::Initialize()
{
    // A repeated call would create the controls a second time.
    if (IsInitialized()) return;
    // The ids are bound before CreateControls, and the texts and the list lookup come after it
    // because they need the controls to exist.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    const std::pair<int32_t, const char*> texts[] = {
        {kStatisticsTitle, "StatisticsTitle"}, {kVotersTitle, "VotersTitle"}, {kWealthTitle, "WealthTitle"},
        {kPopulationTitle, "PopulationTitle"}, {kElectoralTitle, "ElectoralTitle"},
        {kCandidateTitle1, "LeaderTitle"},
        {kPollTitle1, "LeaderRatingTitle"}, {kCandidateTitle2, "LoserTitle"}, {kPollTitle2, "LoserRatingTitle"},
        {kAwarenessTitle1, "LeaderAwarenessTitle"}, {kAwarenessTitle2, "LoserAwarenessTitle"},
        {kDoneBtn, "DoneBtn"}, {kWhyButton1, "Why"}, {kWhyButton2, "Why"},
        // (the candidates' details buttons are captioned buttons of the layout, not pictures)
        {kDetailsButton1, "DetailsBtn"}, {kDetailsButton2, "DetailsBtn"},
    };
    for (const auto& [control, key] : texts) SetControlText(control, ScreenText(kTable, key));
    SetControlText(kIssueTitle, ScreenText("Common", "StateTopIssues"));
    SetControlText(kWindowTitle, ScreenText("Common", "StateDetailsNoColon"));
    SetControlText(kNameTitle, ScreenText("Common", "State"));
    SetControlText(kTabTitle, "1");
    // The window has a single page, so its page tab's number would stand beside the state's name
    // with nothing to tell: the tab stays hidden.
    SetControlVisible(kTabTitle, 1, 0);
    // Null if the layout's control is not a CCustomListBox; FillLocalSupport and
    // ShowIssueDescription both check for that.
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kListBack));
    classEditFieldWin::Initialize();
}

// Returns a side, 0 or 1, and gives a tie to the viewer: 40 against 40 yields 1 for player 1 and 0
// for anyone else, while 41 against 40 yields 0 whoever looks.
int32_t CStateDetailsWnd::DecideLeader(int32_t leftSupport, int32_t rightSupport, int32_t viewingPlayer)
{
    if (leftSupport > rightSupport) return 0;
    if (rightSupport > leftSupport) return 1;
    return viewingPlayer == 1 ? 1 : 0;
}

// Types come in threes, one group per kind of structure: 5 gives ConsultingOffice, while 0 or 10
// gives NoStructure. The result is a text key for the window's table, not the text itself.
const char* CStateDetailsWnd::StructureKey(int32_t type)
{
    if (type >= 1 && type <= 3) return "CampaignHQ";
    if (type >= 4 && type <= 6) return "ConsultingOffice";
    if (type >= 7 && type <= 9) return "OutreachCenter";
    return "NoStructure";
}

// Stores the indices unchecked; OnShow looks them up and copes with ones that match nothing. The
// refill runs even when the pair has not changed, so a reopened window shows current values.
void CStateDetailsWnd::SetStateAndPlayer(int32_t state, int32_t player)
{
    m_state = state;
    m_player = player;
    OnShow();
}

void CStateDetailsWnd::SetTint(int32_t control, uint32_t argb)
{
    // Colouring has to be switched on for the control, or the colour set next might not be used.
    if (MWin* window = GetControl(control)) window->SetColorEnabled(1);
    SetControlColor(control, argb);
}

void CStateDetailsWnd::OnShow()
{
    classWorld* world = GetWorld();
    classPlayer* viewer = world ? world->GetPlayer(m_player) : nullptr;
    // Party 0 stands on the left, 1 on the right and 2 in the centre, which is why the control
    // arrays below run left, right, centre.
    const uint32_t left = PartyColorWord(0), centre = PartyColorWord(2), right = PartyColorWord(1);
    if (!viewer) return;   // the window keeps what it showed

    // An unknown state skips this block only: the party colours and logos further down are still
    // refreshed.
    if (CState* state = world->GetState(m_state)) {
        SetControlText(kNameTitle, state->GetName() ? state->GetName() : "");
        // Wealth and population are held in thousands. Widening to 64 bits before multiplying
        // matters: 3,000,000 thousands is 3,000,000,000, more than an int32_t can hold.
        SetControlText(kWealthValue,
                       ("$" + FormatLargeNumber(static_cast<int64_t>(state->GetWealth()) * 1000, true)).c_str());
        SetControlText(kPopulationValue, FormatLargeNumber(static_cast<int64_t>(state->GetVotingPop()) * 1000, true).c_str());
        SetControlText(kElectoralValue, std::to_string(state->GetElecVotes()).c_str());
        // Indexed by party, hence right before centre. The cast drops any fraction, so 41.9 shows
        // as 41% and the three figures can add up to less than 100.
        const int32_t shareControls[3] = {kVotersLeft, kVotersRight, kVotersCenter};
        for (int32_t party = 0; party < 3; ++party)
            SetControlText(shareControls[party],
                           (std::to_string(static_cast<int32_t>(state->GetPartyShare(party))) + "%").c_str());

        FillLocalSupport(m_state, m_player);

        // The issue rows' two values are the two candidates' stands: each headed by its party.
        SetControlVisible(kHeaderIndy, 1, 0);
        for (int32_t side = 0; side < 2; ++side) {
            classPlayer* owner = world->GetPlayer(side);
            SetControlText(side == 0 ? kHeaderDem : kHeaderRep, owner ? world->GetPartyName(owner->GetParty()).c_str() : "");
        }

        // The undecided voters are shared out before the shares are copied, so the candidate
        // blocks show percentages with them included.
        PartyTriple poll;
        state->ComputePoll(poll, true);
        poll.DistributeUndecided();
        const float shares[3] = {poll[0], poll[1], poll[2]};
        // The lead is decided by each side's support in the state, not by the poll shares shown in
        // the blocks.
        const int32_t leader = DecideLeader(world->GetStateSupport(m_state, 0), world->GetStateSupport(m_state, 1),
                                            m_player);
        // A second argument of 1 hides the control, as with the page tab, so Why appears only
        // beside the viewer's own candidate. With viewer 1 and leader 0, button 1 is hidden and
        // button 2 shown.
        const bool viewerLeads = leader == m_player;
        SetControlVisible(kWhyButton1, viewerLeads ? 0 : 1, 0);
        SetControlVisible(kWhyButton2, viewerLeads ? 1 : 0, 0);
        // Kept for the Details and Why buttons, which are pressed long after this call. Either may
        // be null, and the methods that receive them check.
        m_leading = world->GetPlayer(leader);
        m_trailing = world->GetPlayer(1 - leader);
        FillCandidateBlock(m_leading, true, shares);
        FillCandidateBlock(m_trailing, false, shares);
    }

    for (int32_t control : {kLeftCandidateFrame, kVotersLeftFrame, kLeftPartyFrame}) SetTint(control, left);
    for (int32_t control : {kRightCandidateFrame, kVotersRightFrame, kRightPartyFrame}) SetTint(control, right);
    for (int32_t control : {kVotersCenterFrame, kCenterPartyFrame}) SetTint(control, centre);
    // Uses world without a check, since a viewer can only have come from one. The file name is
    // passed as an argument, so a percent sign in it is not read as formatting.
    auto logo = [&](int32_t party) {
        const char* file = world->GetPartyLogo(party);
        return Format("%s%s", {FormatArg("gfx/Logos/"), FormatArg(file ? file : "")});
    };
    const std::string logos[3] = {logo(0), logo(1), logo(2)};
    SetControlImage(kLeftPartyIcon, logos[0].c_str(), 0);
    SetControlImage(kVotersLeftIcon, logos[0].c_str(), 0);
    SetControlImage(kCenterPartyIcon, logos[2].c_str(), 0);
    SetControlImage(kVotersCenterIcon, logos[2].c_str(), 0);
    SetControlImage(kRightPartyIcon, logos[1].c_str(), 0);
    SetControlImage(kVotersRightIcon, logos[1].c_str(), 0);
}

// Two separate choices are made here: leader picks the numbered controls, while the candidate's
// party picks the left or right picture and the frame colour. A player without a candidate leaves
// the block as it was.
void CStateDetailsWnd::FillCandidateBlock(classPlayer* player, bool leader, const float poll[3])
{
    classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    if (!candidate) return;
    classWorld* world = GetWorld();
    CState* state = world ? world->GetState(m_state) : nullptr;
    const int32_t picture = leader ? kCandidatePicture1 : kCandidatePicture2;
    const int32_t frame = leader ? kCandidateFrame1 : kCandidateFrame2;
    const std::string portrait = candidate->GetImagePath();
    SetControlImage(picture, portrait.c_str(), 0);
    const int32_t party = candidate->GetPoliticalParty();
    // poll has three entries indexed by party; the range check keeps any other party from reading
    // outside them and shows 0%.
    const float share = party >= 0 && party < 3 ? poll[party] : 0.0f;
    SetControlText(leader ? kPollValue1 : kPollValue2, (std::to_string(static_cast<int32_t>(share)) + "%").c_str());
    // Awareness is looked up by the player's side, unlike the poll share above, which goes by
    // party.
    const float awareness = state ? state->GetPlayerStateValue(player->GetSide()) : 0.0f;
    SetControlText(leader ? kAwarenessValue1 : kAwarenessValue2,
                   (std::to_string(static_cast<int32_t>(awareness)) + "%").c_str());
    if (party != 0) {
        SetControlImage(kRightCandidatePicture, portrait.c_str(), 0);
        SetTint(frame, PartyColorWord(1));
    } else {
        SetControlImage(kLeftCandidatePicture, portrait.c_str(), 0);
        SetTint(frame, PartyColorWord(0));
    }
    // Peer names are arguments only.
    SetControlText(leader ? kCandidateName1 : kCandidateName2,
                   Format("%s %s", {FormatArg(candidate->GetFirstName()), FormatArg(candidate->GetLastName())}).c_str());
}

// Rebuilds the picture, the structure panel and the issue rows for one viewer. All three lookups
// are checked before anything changes, so a failed one leaves the old contents whole instead of an
// emptied list.
void CStateDetailsWnd::FillLocalSupport(int32_t stateIndex, int32_t playerIndex)
{
    classWorld* world = GetWorld();
    CState* state = world ? world->GetState(stateIndex) : nullptr;
    classPlayer* viewer = world ? world->GetPlayer(playerIndex) : nullptr;
    if (!m_list || !state || !viewer) return;
    const char* picture = state->GetImagePath();
    SetControlImage(kStatePicture, picture ? picture : "", 0);
    classPlayer* sidePlayers[2] = {world->GetPlayer(0), world->GetPlayer(1)};
    m_list->Clear();

    const int32_t level = state->GetStructureLevel(playerIndex);
    const int32_t type = state->GetStructureType(playerIndex);
    SetControlText(kHQTitle, ScreenText(kTable, "LocalSupport"));
    SetControlText(kHQValue, ScreenText(kTable, StructureKey(type)));
    // Without a structure kind of its own (a type outside 1-9) the picture is the one of no
    // structure, as its words are.
    const bool known = level > 0 && type >= 1 && type <= 9;
    const std::string icon = known ? GetMapIconImagePath(StructureIconKind(type, playerIndex), true) : kNoStructureIcon;
    SetControlImage(kHQPicture, icon.c_str(), 0);
    // Listed so that the stars light from kHQStar3 onward: level 2 latches kHQStar3 and kHQStar2
    // and leaves kHQStar1 unlatched. At level 0 all three are hidden and their latches left alone.
    const int32_t stars[3] = {kHQStar3, kHQStar2, kHQStar1};
    for (int32_t i = 0; i < 3; ++i) {
        MWin* star = GetControl(stars[i]);
        if (!star) continue;
        SetControlVisible(stars[i], level == 0 ? 1 : 0, 0);
        if (level > 0) star->SetLatched(level > i ? 1 : 0);
    }

    const int32_t issueCount = world->GetIssueCount();
    // A higher structure level reveals more issues: 5 at level 0, 10 at level 1, 15 at level 2,
    // and the full count from level 3.
    const int32_t wanted = level >= 3 ? issueCount : 5 * level + 5;
    // Sized for every issue, as GetTopIssues is told it may write up to issueCount entries. A zero
    // or negative count gives an empty buffer and the call is skipped.
    std::vector<CIssue*> issues(static_cast<size_t>(issueCount > 0 ? issueCount : 0), nullptr);
    const int32_t found = issues.empty() ? 0 : state->GetTopIssues(3, issues.data(), issueCount);
    // The smaller of the two: at level 1, 8 issues found give 8 rows and 12 found give 10.
    const int32_t rows = found < wanted ? found : wanted;
    for (int32_t r = 0; r < rows; ++r) {
        CIssue* issue = issues[static_cast<size_t>(r)];
        if (!issue) continue;
        auto* row = new CIssueListEntry(m_list, issue, stateIndex);
        row->Show();
        row->SetCandidateValues(0, 1, 0);
        row->OnShow();
        const std::string text = issue->GetDisplay();
        for (int32_t party = 0; party < 3; ++party) {
            int16_t position = 0, importance = 0;
            // Returns the product and fills position and importance through the pointers; the
            // tooltip gets all three, plus a rating bucket worked out from the product.
            const int32_t product = IssueVoterProduct(stateIndex, issue, party, &position, &importance);
            row->SetVoterToolTip(text, product, position, importance, RatingBucket(static_cast<float>(product)), party);
        }
        for (int32_t side : {1, 0}) {
            classPlayer* owner = sidePlayers[side];
            // A side without a player or candidate still gets its tooltip, with 0 as the gender
            // flag.
            const classCandidate* candidate = owner ? owner->GetCandidate() : nullptr;
            row->SetCandidateToolTip(text, IssueCandidateValue(side, issue, stateIndex), playerIndex == side, side == 1,
                                     candidate && candidate->GetGender() == 1 ? 1 : 0);
        }
        m_list->AddEntry(row, 0, 0);
    }
    // Fills the description for the newly selected row. With no row to select, the description
    // texts stay as they were.
    if (m_list->SelectFirst()) ShowIssueDescription();
    m_list->Relayout();
    m_list->LayoutEntries();
}

// Returns 1 even when no issue row is selected, because HandleEvent passes the result on as
// "handled".
int32_t CStateDetailsWnd::ShowIssueDescription()
{
    auto* row = m_list ? dynamic_cast<CIssueListEntry*>(m_list->GetSelectedEntry()) : nullptr;
    CIssue* issue = row ? row->GetIssue() : nullptr;
    if (!issue) return 1;
    SetControlText(kIssueDescriptionTitle, issue->GetDisplay());
    const char* description = issue->GetDescription();
    SetControlText(kIssueDescriptionValue, description ? description : "");
    return 1;
}

CPopupManager* CStateDetailsWnd::Popups() { return GetPopupManager(); }

CWhyWnd* CStateDetailsWnd::WhyWindow() { return FindWhyWnd(); }

void CStateDetailsWnd::PlaySound(const char* name)
{
    if (SoundManager* sounds = GetSoundManager()) sounds->Play(name, 1, 0);
}

// The details always open for the player's side. Only when this window is the current popup does
// it also queue its own return and hide; otherwise it stays open as it is.
void CStateDetailsWnd::OpenDetails(classPlayer* player)
{
    CPopupManager* popups = Popups();
    if (!popups || !player) return;
    const int32_t side = player->GetSide();
    // Whether this window is the stacked popup, asked before anything new is queued.
    const bool current = popups->GetCurrentKind() == kPopupKind && popups->GetCurrent() == this;
    QueueKind(popups, kCandidateDetailsKind, side, m_state);
    if (current) {
        // Back once the candidate details close (not over them, as an overlay kind would come),
        // for the same viewer: the details of the other side's candidate leave the view as it was.
        QueueKind(popups, kPopupKind, m_player, m_state, /*afterCurrent=*/true);
        // Hidden last, so both requests are already waiting when this popup closes.
        Hide(1);
    }
}

// The subject is set before Show so that the why window does not appear with the previous one.
// winning is 1 for the leading player and 0 for the trailing one.
void CStateDetailsWnd::OpenWhy(classPlayer* player, int32_t winning)
{
    CWhyWnd* why = WhyWindow();
    if (!why || !player) return;
    why->SetSubject(player->GetSide(), m_state, winning);
    why->Show();
    why->BringToFront(1);
    PlaySound("CreateYourCandidate");
}

// The upper 16 bits of codeWord are the notification and the lower 16 the control id: 0x80200019
// is a press (0x8020) of control 25, State_Done_Button in the name table. Returns 1 for events
// dealt with here and 0 for the rest.
int32_t CStateDetailsWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    (void)sender, (void)first, (void)second;
    const uint32_t code = codeWord >> 16;
    const auto control = static_cast<int32_t>(codeWord & 0xFFFF);
    if (code == kListSelection && control == kListBack) return ShowIssueDescription();
    if (code != kButtonPressed) return 0;
    switch (control) {
    case kCloseBtn:
    case kDoneBtn: Hide(1); return 1;
    case kDetailsButton1: OpenDetails(m_leading); return 1;
    case kDetailsButton2: OpenDetails(m_trailing); return 1;
    case kWhyButton1: OpenWhy(m_leading, 1); return 1;
    case kWhyButton2: OpenWhy(m_trailing, 0); return 1;
    default: return 0;
    }
}

// Ties the popup kind to the window, with a callback that passes the request's state and player to
// it. The static_cast relies on this kind being registered with a CStateDetailsWnd only.
void RegisterStateDetails(CBXPopupManager* popups, CStateDetailsWnd* window)
{
    if (!popups || !window) return;
    popups->SetKindWindow(CStateDetailsWnd::kPopupKind, window,
                          [](const PopupRequest& request, classEditFieldWin& shown) {
                              // A request with no data, or data of another type, leaves the last
                              // state and player in place and still returns 1.
                              if (const auto* payload = dynamic_cast<const CBXMessageData*>(request.data))
                                  static_cast<CStateDetailsWnd&>(shown).SetStateAndPlayer(payload->stateIndex,
                                                                                          payload->playerIndex);
                              return 1;
                          });
}

MWin* CreateStateDetailsWnd(MWin* parent)
{
    auto* window = new CStateDetailsWnd(parent);
    // Starts hidden: the window is created ahead of use and appears when a request of its kind
    // comes up.
    window->Hide(0);
    RegisterStateDetails(GetPopupManager(), window);
    return window;
}

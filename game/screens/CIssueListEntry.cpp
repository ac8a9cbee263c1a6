// The state details window's issue rows.
#include "game/screens/CIssueListEntry.h"

#include <string>

#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/PartyTriple.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/screens/IssueRowTexts.h"

namespace {
constexpr int32_t kTrendWeeks = 8;
} // namespace

// Entry i is bound to Control value i in the constructor, so the two orders must stay in step.
// Note that the right party comes before the left one in both, while the candidates run left then
// right.
const char* const CIssueListEntry::kControlNames[kControlCount] = {
    "State_Entry_Back",          "State_Entry_Title",          "State_Entry_Icon",
    "State_Entry_Trend_Icon",    "State_Icons_Container",      "State_Party_Right_Icon",
    "State_Party_Left_Icon",     "State_Party_Center_Icon",    "State_Left_Candidate_Icon",
    "State_Right_Candidate_Icon", "State_Left_Candidate_Value", "State_Right_Candidate_Value",
};

const char* CIssueListEntry::WindowName()
{
    static const std::string name = "IssueListEntry";
    return name.c_str();
}

// Multiplies whole numbers, not the raw ratings: a position of 3.9 and an importance of 2.7 become
// 3 and 2 and give 6. On the early return of 0 the two optional outputs are left untouched, so a
// caller that passes them must set them beforehand.
int32_t IssueVoterProduct(int32_t state, const CIssue* issue, int32_t party, int16_t* position, int16_t* importance)
{
    classWorld* world = GetWorld();
    classState* voters = world && issue ? world->GetClassState(state) : nullptr;
    // The party is checked before it indexes the triples; a null world or issue has already made
    // voters null.
    if (!voters || party < 0 || party > 2) return 0;
    PartyTriple positions, importances;
    voters->GetStatePosition(issue, positions, true);
    voters->GetStateImportance(issue, importances, true);
    const auto p = static_cast<int16_t>(static_cast<int32_t>(positions[party]));
    const auto i = static_cast<int16_t>(static_cast<int32_t>(importances[party]));
    if (position) *position = p;
    if (importance) *importance = i;
    // Widened to 32 bits before multiplying, so even two extreme 16-bit values fit.
    return static_cast<int32_t>(p) * static_cast<int32_t>(i);
}

int32_t IssueCandidateValue(int32_t player, const CIssue* issue, int32_t state)
{
    classWorld* world = GetWorld();
    classPlayer* owner = world && issue ? world->GetPlayer(player) : nullptr;
    // A missing player gives 0, which a caller cannot tell from a real value that truncates to 0.
    return owner ? static_cast<int32_t>(owner->GetModifier(issue->GetName(), state)) : 0;
}

CIssueListEntry::CIssueListEntry(MWin* list, CIssue* issue, int32_t state)
    : CCustomListBoxEntry(list), m_issue(issue), m_state(state), m_list(list)
{
    SetName(WindowName());
    SetLayoutName("screens\\StateDetailsEntryWnd.kvpack");
    SetUsesLayout(1);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    // Names are given before the controls are created. When the load has already left the row with
    // controls, the naming, the sizing and this first showing are all skipped.
    if (GetControlCount() == 0) {
        for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
        CreateControls();
        if (MWin* back = GetControl(kBack)) SetSize(back->GetWidth(), back->GetHeight());
        OnShow();
    }
}

// Fills the issue's own controls and the three voter smileys but not the candidates' part, which
// SetCandidateValues owns. Without a world, the state or the issue, the controls keep what they
// had.
void CIssueListEntry::OnShow()
{
    classWorld* world = GetWorld();
    if (!world || !world->GetClassState(m_state) || !m_issue) return;
    SetControlText(kTitle, m_issue->GetDisplay());
    const std::string picture = std::string("gfx\\Ad_Images\\Ad_") + m_issue->GetImage() + "_G.png";
    SetControlImage(kIcon, picture.c_str(), 0);
    // Party 0 is the left icon, 1 the right and 2 the center; each product is turned into a rating
    // bucket, and the bucket into a picture.
    SetControlImage(kPartyLeft, IssueRows::SmileyImagePath(RatingBucket(static_cast<float>(IssueVoterProduct(m_state, m_issue, 0)))), 0);
    SetControlImage(kPartyRight, IssueRows::SmileyImagePath(RatingBucket(static_cast<float>(IssueVoterProduct(m_state, m_issue, 1)))), 0);
    SetControlImage(kPartyCenter, IssueRows::SmileyImagePath(RatingBucket(static_cast<float>(IssueVoterProduct(m_state, m_issue, 2)))), 0);
    SetControlImage(kTrend, IssueRows::TrendImagePath(m_issue->GetRankTrend(m_state, kTrendWeeks)), 0);
}

// The candidate smileys come from the modifier alone, without the importance factor that the voter
// smileys have. An unknown player shows as 0.
void CIssueListEntry::SetCandidateValues(int32_t leftPlayer, int32_t rightPlayer, int32_t refresh)
{
    const int32_t left = IssueCandidateValue(leftPlayer, m_issue, m_state);
    const int32_t right = IssueCandidateValue(rightPlayer, m_issue, m_state);
    SetControlImage(kLeftCandidate, IssueRows::SmileyImagePath(RatingBucket(static_cast<float>(left))), 0);
    SetControlImage(kRightCandidate, IssueRows::SmileyImagePath(RatingBucket(static_cast<float>(right))), 0);
    SetControlText(kLeftValue, std::to_string(left).c_str());
    SetControlText(kRightValue, std::to_string(right).c_str());
    if (refresh) OnShow();
}

// The fifth argument, the bucket, is ignored. A party outside 0..2 puts the text on the right
// candidate's icon.
void CIssueListEntry::SetVoterToolTip(const std::string& issueText, int32_t product, int16_t position,
                                      int16_t importance, int32_t, int32_t party)
{
    int32_t control = kRightCandidate;
    if (party == 0) control = kPartyLeft;
    else if (party == 1) control = kPartyRight;
    else if (party == 2) control = kPartyCenter;
    SetControlToolTip(control, IssueRows::VoterToolTip(issueText, product, position, importance, party).c_str());
}

void CIssueListEntry::SetCandidateToolTip(const std::string& issueText, int32_t value, bool own, bool right,
                                          int32_t genderCode)
{
    SetControlToolTip(right ? kRightCandidate : kLeftCandidate,
                      IssueRows::CandidateToolTip(issueText, value, own, genderCode).c_str());
}

int32_t CIssueListEntry::HandleEvent(MWin*, uint32_t, WPARAM, LPARAM) { return 0; }

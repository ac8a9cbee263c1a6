// The why window.
#include "game/screens/CWhyWnd.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "game/campaign/classCandidate.h"
#include "game/campaign/classWorld.h"
#include "game/content/CState.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/GameScreens.h"

namespace {

// Turns a state's polling figures into a text that says why one candidate leads or trails there.
// SetSubject has to come before the window shows: it stores the player, the state and the winning
// flag, and keeps a reference to the candidate. OnShow then derives the mode, which picks the
// title and the first or third person, and BuildExplanation reads that mode with the stored
// subject to compose the text. Done hides the window, while the candidate stays held until the
// next subject or the destructor.
constexpr const char* kTable = "WhyWnd";
constexpr uint32_t kButtonPressed = 0x8020;

// Set by the first window constructed and cleared only when that same window dies. A second window
// alive at that moment does not take its place.
CWhyWnd* g_why = nullptr;

// printf-style text of any length (the table's texts only ever go in as %s arguments).
std::string Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs a copy of its own.
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (size > 0) {
        // One byte more for the terminator vsnprintf writes; assign leaves it out of the result.
        std::vector<char> buffer(static_cast<size_t>(size) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        out.assign(buffer.data(), static_cast<size_t>(size));
    }
    va_end(again);
    return out;
}

// The conversions must match the arguments in BuildExplanation in number, order and type, since
// Printf cannot check them. "%0.f%%" prints a double without decimals, so 62.6 appears as 63%.
constexpr const char* kSentence =
    "%s %d %s %d. \n \n%s %0.f%% %s %0.f%% %s %d %s %d. \n \n%s %d%% %s %d%%\n \n%s.";

} // namespace

const char* const CWhyWnd::kControlNames[kControlCount] = {"Why_Done_Button", "Why_Title", "Why_Discription_Value"};

CWhyWnd* FindWhyWnd() { return g_why; }

CWhyWnd::CWhyWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("WhyWnd");
    SetLayoutName("WhyWnd.kvpack");
    SetUsesLayout(1);
    if (!g_why) g_why = this;
}

CWhyWnd::~CWhyWnd()
{
    if (g_why == this) g_why = nullptr;
    ReleaseCandidate();
}

void CWhyWnd::ReleaseCandidate()
{
    if (m_candidate) m_candidate->Release();
    m_candidate = nullptr;
}

void CWhyWnd::Initialize()
{
    if (IsInitialized()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    SetControlText(kDone, ScreenText(kTable, "DoneBtn"));
    SetControlText(kTitle, "");
    SetControlText(kDescription, "");
    classEditFieldWin::Initialize();
}

void CWhyWnd::SetSubject(int32_t player, int32_t state, int32_t winning)
{
    m_player = player;
    ReleaseCandidate();
    classWorld* world = GetWorld();
    m_candidate = world ? world->GetPlayerCandidate(player) : nullptr;
    // The pointer outlives this call, so it takes a reference that ReleaseCandidate gives back.
    if (m_candidate) m_candidate->AddRef();
    m_state = state;
    m_winning = winning;
}

PartyTriple CWhyWnd::IssueScores(int32_t state, int32_t player)
{
    classWorld* world = GetWorld();
    return world ? world->ComputeStrengthComparison(state, player) : PartyTriple();
}

// Reads m_mode, so OnShow must have set it for the current subject. Without a world, state or
// candidate the result is an empty string.
std::string CWhyWnd::BuildExplanation()
{
    classWorld* world = GetWorld();
    CState* state = world ? world->GetState(m_state) : nullptr;
    if (!state || !m_candidate) return std::string();
    const int32_t p = m_candidate->GetSide();
    // Holds only for sides 0 and 1.
    const int32_t q = 1 - p;   // the player the candidate runs against
    const bool own = m_mode == kIWin || m_mode == kILose;
    const std::string suffix = own ? "" : "They";
    // For the other player's candidate, "Why_Quick" becomes "Why_QuickThey", so each key used here
    // needs both forms in the table.
    auto text = [&](const char* key) { return std::string(ScreenText(kTable, (key + suffix).c_str())); };

    const PartyTriple a = IssueScores(m_state, p);
    const PartyTriple b = IssueScores(m_state, q);
    // The three parts are summed, scaled down and cut, not rounded: 2500 + 3000 + 1999 gives
    // 74.99, shown as 74.
    const auto scoreA = static_cast<int32_t>((a[0] + a[1] + a[2]) / 100.0f);
    const auto scoreB = static_cast<int32_t>((b[0] + b[1] + b[2]) / 100.0f);
    const float awA = state->GetPlayerStateValue(p);
    const float awB = state->GetPlayerStateValue(q);
    // Works from the cut score, so the text's figures agree with each other: a score of 74 at 45%
    // awareness gives 33.3, shown as 33.
    const auto effA = static_cast<int32_t>(static_cast<float>(scoreA) * awA / 100.0f);
    const auto effB = static_cast<int32_t>(static_cast<float>(scoreB) * awB / 100.0f);
    // The world's party shares are whole percentages of the state's voters.
    const int32_t party = m_candidate->GetPoliticalParty();
    const auto mine = static_cast<int32_t>(state->GetPartyShare(party));
    const auto theirs = static_cast<int32_t>(state->GetPartyShare(party == 0 ? 1 : 0));

    const bool winning = m_mode == kIWin || m_mode == kTheyWin;
    const std::string opening = text(winning ? "Why_Sentence_Winning" : "Why_Sentence_Losing");
    const std::string body = Printf(kSentence, opening.c_str(), scoreA, text("Why_Sentence_Score").c_str(), scoreB,
                                    text("Why_Awareness1").c_str(), static_cast<double>(awA),
                                    text("Why_Awareness2").c_str(), static_cast<double>(awB),
                                    text("Why_Quick").c_str(), effA, text("Why_And").c_str(), effB,
                                    text("Why_Sentence3").c_str(), mine, text("Why_Sentence4").c_str(), theirs,
                                    text("Why_Summary").c_str());
    // A trailing candidate whose party is also the smaller one gets an extra opening sentence.
    // Whole percentages are compared, so 40.2 against 40.9 counts as equal and adds nothing.
    if (!winning && mine < theirs) return text("Why_Opponent") + ".\n \n" + body;
    return body;
}

void CWhyWnd::OnShow()
{
    classWorld* world = GetWorld();
    const bool own = world && m_player == static_cast<int32_t>(world->GetActivePlayer());
    m_mode = own ? (m_winning ? kIWin : kILose) : (m_winning ? kTheyWin : kTheyLose);
    // Indexed by m_mode, so the order must follow the Mode enum.
    static const char* const kTitles[] = {"WhyIWin", "WhyILose", "WhyTheyWin", "WhyTheyLose"};
    SetControlText(kTitle, ScreenText(kTable, kTitles[m_mode]));
    m_explanation = BuildExplanation();
    SetControlText(kDescription, m_explanation.c_str());
}

int32_t CWhyWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    (void)sender, (void)first, (void)second;
    // The high half is the event code and the low half the control: 0x80200000 is a press of
    // control 0, kDone.
    const uint32_t code = codeWord >> 16;
    if (code == kButtonPressed) {
        if (static_cast<int32_t>(codeWord & 0xFFFF) == kDone) Hide(1);
        return 1;
    }
    return code == 0x8004 || code == 0x8006 || code == 0x800a ? 1 : 0;
}

MWin* CreateWhyWnd(MWin* parent)
{
    auto* window = new CWhyWnd(parent);
    window->ClearFlags(CWhyWnd::kParentFlag);
    window->Hide(0);
    return window;
}

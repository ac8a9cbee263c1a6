// CHelpPadWnd: a tip's pictures may belong to other kinds (kind 8 pages through 9 and 10), so the
// label and the setting follow the picture shown, not the tip asked for.
#include "game/screens/CHelpPadWnd.h"
#include "game/screens/MainScreenBlocked.h"

#include "engine/foundation/PrefsFile.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/Preferences.h"

namespace {

// Shows tutorial tips as a queue of pictures to page through. ShowTutorialTip only fills the
// queue, so it has to run before Show, which displays the picture at m_position unless the game's
// state forbids it. The next button advances that position and closes the pad after the last
// picture. A negative m_currentKind means that no tip is pending; Close restores it along with an
// empty queue. The hide box writes its preference as soon as it is clicked.
CHelpPadWnd* g_helpPad = nullptr;
// Optional: while it is null, Show relies on IsMainScreenBlocked alone.
CHelpPadWnd::BlockedQuery g_blocked = nullptr;
constexpr const char* kTable = "HelpPadWnd";
constexpr const char* kFolder = "gfx\\Tutorials\\";

struct TipKind {
    const char* label;
    const char* setting;
    bool oncePerRun;
};
// Indexed by tip kind, so the row order must match the cases in ShowTutorialTip. Rows 8, 9 and 10
// share one setting, so hiding any of them switches off the same preference.
const TipKind kKinds[CHelpPadWnd::kTipKinds] = {
    {"HideTutStart", "ShowHelpOnStartGame", false},
    {"HideTutSpeech", "ShowSpeechTutorial", false},
    {"HideTutAds", "ShowAdTutorial", false},
    {"HideTutFundraising", "ShowFundraiseTutorial", false},
    {"HideTutBuild", "ShowBuildTutorial", false},
    {"HideTutSpecialInterest", "ShowSpecialInterestTutorial", false},
    {"HideTutBattleground", "ShowBattlegroundStateTutorial", true},
    {"DontShow", "ShowEndorsementTutorial", true},
    {"HideTutPoliticalCapital", "ShowPRCandPCTutorial", true},
    {"HideTutPoliticalCapital", "ShowPRCandPCTutorial", true},
    {"HideTutPRClout", "ShowPRCandPCTutorial", true},
    {"HideTutVP", "ShowRunningMateTutorial", false},
    {"HideTutStrongLead", "ShowStrongLeadStateTutorial", true},
};

bool ValidKind(int32_t kind) { return kind >= 0 && kind < CHelpPadWnd::kTipKinds; }

// The local player's party: the side a person plays on this machine.
int32_t LocalParty()
{
    const classWorld* world = GetWorld();
    if (!world) return -1;
    // Side 0 is tried first and wins if both sides have controller 0. With no match the result is
    // -1, which the opening tip treats like any party other than 0.
    for (int32_t side = 0; side < 2; ++side)
        if (const classPlayer* player = world->GetPlayer(side); player && player->GetController() == 0)
            return player->GetParty();
    return -1;
}

} // namespace

const char* const CHelpPadWnd::kControlNames[kControlCount] = {
    "HelpPad_Title", "HelpPad_Back_Button", "HelpPad_Next_Done_Button", "HelpPad_Hide_Checkbox",
    "HelpPad_Hide_Title", "HelpPad_Image", "HelpPad_Text"};

CHelpPadWnd::CHelpPadWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("HelpPadWnd");
    SetLayoutName("screens\\HelpPadWnd.kvpack");
    SetUsesLayout(1);
    if (!g_helpPad) g_helpPad = this;
}

CHelpPadWnd::~CHelpPadWnd()
{
    if (g_helpPad == this) g_helpPad = nullptr;
}

CHelpPadWnd* FindHelpPadWnd() { return g_helpPad; }

void CHelpPadWnd::SetMainScreenBlockedQuery(BlockedQuery query) { g_blocked = query; }

const char* CHelpPadWnd::HideLabelOf(int32_t kind) { return ValidKind(kind) ? kKinds[kind].label : "DontShow"; }

// Null for an unknown kind tells the checkbox handler that there is no preference to write.
const char* CHelpPadWnd::SettingOf(int32_t kind) { return ValidKind(kind) ? kKinds[kind].setting : nullptr; }

// Drops the folder and the extension: "gfx\Tutorials\PopTut_Move.png" gives "Tip_PopTut_Move". The
// folder goes first, so a dot in a folder name cannot be mistaken for the start of the extension.
std::string CHelpPadWnd::TipTextKeyOf(const std::string& pictureFile)
{
    const size_t slash = pictureFile.find_last_of("\\/");
    std::string stem = slash == std::string::npos ? pictureFile : pictureFile.substr(slash + 1);
    if (const size_t dot = stem.rfind('.'); dot != std::string::npos) stem.erase(dot);
    return "Tip_" + stem;
}

void CHelpPadWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    // Without layout records no controls are made and the base Initialize is not reached.
    if (!HasRecords()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    SetControlText(kTitle, ScreenText(kTable, "Title"));
    SetControlText(kBackBtn, ScreenText(kTable, "Done"));
    m_shownMarks.fill(false);
    classEditFieldWin::Initialize();
}

// Queues the pictures of one tip without opening the window. A kind marked oncePerRun is ignored
// once its mark is set, and an unknown kind adds no pictures.
void CHelpPadWnd::ShowTutorialTip(int32_t kind)
{
    if (ValidKind(kind) && kKinds[kind].oncePerRun && m_shownMarks[static_cast<size_t>(kind)]) return;
    // A fresh queue starts only when no tip is pending; otherwise the new pictures join the end.
    // Kind 8 arriving during kind 1 leaves pictures of kinds 1, 9 and 10 in that order.
    if (m_currentKind < 0) {
        m_queue.clear();
        m_position = 0;
    }
    m_currentKind = kind;
    // Marks the kind asked for, not the kinds of its pictures: after kind 8, kinds 9 and 10 can
    // still be queued by themselves. The mark is set on queueing, even if Show then declines to
    // open.
    if (ValidKind(kind)) m_shownMarks[static_cast<size_t>(kind)] = true;
    auto add = [this](const char* file, int32_t of) { m_queue.push_back({std::string(kFolder) + file, of}); };
    switch (kind) {
    case 0:
        add(LocalParty() == 0 ? "PopTut_Goal_dem.png" : "PopTut_Goal.png", 0);
        add("PopTut_Move.png", 0);
        add("PopTut_TakeAction.png", 0);
        break;
    case 1: add("PopTut_Speech.png", 1); break;
    case 2: add("PopTut_Ads.png", 2); break;
    case 3: add("PopTut_Fundraising.png", 3); break;
    case 4: add("PopTut_Build.png", 4); break;
    case 5: add("PopTut_SpecialInterest.png", 5); break;
    case 6: add("PopTut_Battleground.png", 6); break;
    case 7: add("PopTut_Endorsements.png", 7); break;
    case 8:
        add("PopTut_YouCanBuyOperatives.png", 9);
        add("PopTut_YouCanBuyEndorsements.png", 10);
        break;
    case 9: add("PopTut_YouCanBuyOperatives.png", 9); break;
    case 10: add("PopTut_YouCanBuyEndorsements.png", 10); break;
    case 11: add("PopTut_VP.png", 11); break;
    case 12: add("PopTut_StrongLead.png", 12); break;
    default: break;
    }
    // Pictures added behind the last one on display turn its button from "Done" to "Next".
    UpdateNextLabel();
}

void CHelpPadWnd::UpdateNextLabel()
{
    // Of three pictures, positions 0 and 1 give "Next" and position 2 gives "Done". Adding to the
    // position, rather than subtracting from the size, avoids unsigned wraparound when the queue
    // is empty.
    const bool more = m_position + 1 < m_queue.size();
    SetControlText(kNextDoneBtn, ScreenText(kTable, more ? "Next" : "Done"));
}

// Keeps the flag and the control in step without touching the stored preference.
void CHelpPadWnd::SetHideBox(bool on)
{
    m_hideChecked = on;
    SetControlChecked(kHideCheckbox, on ? 1 : 0);
}

void CHelpPadWnd::ShowPicture()
{
    if (m_position >= m_queue.size()) return;
    const QueuedPicture& picture = m_queue[m_position];
    SetControlImage(kImage, picture.file.c_str(), 0);
    // The pictures carry no words of their own: the tip says what it shows beneath it.
    SetControlText(kTipText, ScreenText(kTable, TipTextKeyOf(picture.file).c_str()));
    SetControlText(kHideTitle, ScreenText(kTable, HideLabelOf(picture.kind)));
}

void CHelpPadWnd::Show()
{
    if ((g_blocked && g_blocked()) || IsMainScreenBlocked()) return;
    // No tips after the last week: with a last week of 10, week 10 still shows them and week 11
    // does not. A last week of 0 or less turns this check off.
    if (const classWorld* world = GetWorld(); world && world->GetLastWeek() > 0 && world->GetCurrentWeek() > world->GetLastWeek())
        return;
    // Also returns when the pad is already visible, so a second Show does not reset the hide box
    // under the player's hand.
    if (m_currentKind < 0 || m_queue.empty() || !IsHiddenInTree()) return;
    if (!IsReady()) {
        LoadLayout();   // a screen opened before its layout was asked for loads it now
        if (!IsReady()) return;
    }
    if (m_position >= m_queue.size()) m_position = 0;
    ShowPicture();
    SetHideBox(false);
    UpdateNextLabel();
    classEditFieldWin::Show();
}

void CHelpPadWnd::Close()
{
    // Makes the next ShowTutorialTip start a new queue. Pictures not yet seen are dropped.
    m_currentKind = -1;
    m_queue.clear();
    m_position = 0;
    Hide(1);
}

int32_t CHelpPadWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM)
{
    if (MWinMsg::CodeOf(codeWord) != MWinMsg::ButtonClicked) return 0;
    switch (static_cast<int32_t>(codeWord & 0xFFFF)) {
    case kBackBtn:
        Close();
        break;
    case kNextDoneBtn: {
        // Taken before the position moves, to be compared with the next picture's kind below.
        const int32_t before = m_position < m_queue.size() ? m_queue[m_position].kind : -1;
        ++m_position;
        UpdateNextLabel();
        // Must come before the picture is shown and m_queue is indexed, because the position may
        // now be one past the end.
        if (m_position >= m_queue.size()) {
            Close();
            break;
        }
        ShowPicture();
        RerunOnShow();
        // The tick survives between pictures of one kind, such as the three of kind 0, but is
        // cleared when the kind changes, as from 9 to 10.
        if (m_queue[m_position].kind != before) SetHideBox(false);
        break;
    }
    case kHideCheckbox: {
        SetHideBox(!m_hideChecked);
        const int32_t kind = m_position < m_queue.size() ? m_queue[m_position].kind : m_currentKind;
        // A ticked box stores 0 and clearing it again stores 1, so a second click undoes the
        // first.
        if (const char* setting = SettingOf(kind); setting)
            if (PrefsFile* prefs = GetPreferences()) prefs->WriteInt("GameOptions", setting, m_hideChecked ? 0 : 1);
        break;
    }
    default:
        break;
    }
    return 0;
}

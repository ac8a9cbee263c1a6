// CGameSetupWnd: every service comes through its hooks, so the same room runs against the game
// controller and the bridge in the program and against recording hooks in the tests.
#include "game/online/CGameSetupWnd.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/ui/FormattedTextWin.h"
#include "game/campaign/GameSetupData.h"
#include "game/online/LayoutControlsOnce.h"
#include "game/shell/GameStrings.h"

namespace {

namespace L = WorldSetupLayout;

// These are the upper 16 bits of an event's code word. HandleEvent shifts them down before
// comparing, so a control index never belongs in these constants.
constexpr uint32_t kButton = 0x8020;
constexpr uint32_t kEnter = 0x802C;
constexpr uint32_t kTick = 0x8042;
constexpr uint32_t kSliderMoved = 0x8301;

// Not owned. The constructor fills it only while it is null and the destructor clears it only for
// the room it names, so a second room built during the first one's life is never found, nor does
// it take over when the first goes.
CGameSetupWnd* g_room = nullptr;

// Every service goes through here, so an empty hook answers with the value-initialised result:
// false, 0, null or an empty object. Callers read that as "no" and need no null test of their own.
// The result type must be void or default-constructible for R() to compile.
template <class F, class... A>
auto Call(const F& hook, A&&... args)
{
    using R = decltype(hook(std::forward<A>(args)...));
    if (!hook) return R();
    return hook(std::forward<A>(args)...);
}

// The four settings: where each keeps its code, its range and its controls.
struct SettingInfo {
    // Byte position of the setting's 32-bit code inside the world setup record.
    size_t offset;
    // Highest valid code, inclusive, counted from 0. It is also the last index read from pictures,
    // so that array needs max + 1 entries: speed has max 4 and five pictures.
    int32_t max;
    // Prefix of the setting's key in the description table; the code is appended to it.
    const char* statName;
    int32_t text, picture, slider, down, up;
    const char* const* pictures;
};
const char* const kLengthPictures[] = {"gfx/screens/GameLength_Short.png", "gfx/screens/GameLength_Medium.png",
                                       "gfx/screens/GameLength_Long.png", "gfx/screens/GameLength_Epic.png"};
const char* const kSpeedPictures[] = {"gfx/screens/Speed0.png", "gfx/screens/Speed1.png", "gfx/screens/Speed2.png",
                                      "gfx/screens/Speed3.png", "gfx/screens/Speed4.png"};
const char* const kFundsPictures[] = {"gfx/screens/StartingFunds0.png", "gfx/screens/StartingFunds1.png",
                                      "gfx/screens/StartingFunds2.png", "gfx/screens/StartingFunds3.png"};
const char* const kDifficultyPictures[] = {
    "gfx/screens/Difficulty_1.png", "gfx/screens/Difficulty_2.png", "gfx/screens/Difficulty_3.png",
    "gfx/screens/Difficulty_4.png", "gfx/screens/Difficulty_5.png", "gfx/screens/Difficulty_6.png",
    "gfx/screens/Difficulty_7.png", "gfx/screens/Difficulty_8.png", "gfx/screens/Difficulty_9.png",
    "gfx/screens/Difficulty_10.png"};
enum Which { kLength, kSpeed, kFunds, kDifficulty, kSettingCount };
using W = CGameSetupWnd;
// Rows are picked by the Which enumerators, as in kSettings[kSpeed], so their order must match the
// enum. Raising a max also means adding a picture, because RefreshSetting indexes the picture
// array with the clamped code.
const SettingInfo kSettings[kSettingCount] = {
    {L::kCampaignLength, 3, "CampaignLength", W::kLengthText, W::kLengthPicture, W::kLengthSlider, W::kLengthDown,
     W::kLengthUp, kLengthPictures},
    {L::kGameSpeed, 4, "GameSpeed", W::kSpeedText, W::kSpeedPicture, W::kSpeedSlider, W::kSpeedDown, W::kSpeedUp,
     kSpeedPictures},
    {L::kStartingFunds, 3, "StartingFunds", W::kFundsText, W::kFundsPicture, W::kFundsSlider, W::kFundsDown,
     W::kFundsUp, kFundsPictures},
    {L::kDifficulty, 9, "Difficulty", W::kDifficultyText, W::kDifficultyPicture, W::kDifficultySlider,
     W::kDifficultyDown, W::kDifficultyUp, kDifficultyPictures},
};
// Codes start at 0 while the picture names start at 1, so code 4 shows Difficulty_5.png.
constexpr int32_t kDefaultDifficulty = 4;

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

// A text field of the record: up to its first zero, never past its size.
std::string RecordText(const uint8_t* record, size_t offset, size_t size)
{
    // A field filled to its last byte has no terminating zero. Bounding the length by the field
    // size keeps the read from running into the next field of the record.
    const char* p = reinterpret_cast<const char*>(record + offset);
    return std::string(p, strnlen(p, size));
}

std::string Format(const std::string& format, std::initializer_list<FormatArg> args)
{
    std::string out;
    // A format that fails gives an empty string, not a partial one; SendChat relies on this to
    // drop such a line.
    if (!TextFormatter::Format(format.c_str(), args, out)) return std::string();
    return out;
}

// Never returns null or nothing by accident: with no tables loaded, or no such entry, the key
// itself becomes the text, so a label or message still shows something recognisable.
std::string TableText(const char* table, const char* key)
{
    StringTableManager* tables = GetStringTables();
    const char* text = tables ? tables->GetString(table, key, true) : nullptr;
    return text ? text : key;
}

// The description of a setting's code, else the code itself.
std::string StatText(const char* name, int32_t code)
{
    StringTableManager* tables = GetStringTables();
    // The key is the prefix followed by the decimal code: "GameSpeed" with code 2 looks up
    // "GameSpeed2", and shows plain "2" when there is no such entry.
    const std::string key = name + std::to_string(code);
    const char* text = tables ? tables->GetString("StatDescriptionText", key.c_str(), true) : nullptr;
    return text ? text : std::to_string(code);
}

// A portrait named by the other player: only a bare file name can name one, never a folder.
std::string PortraitFileName(const std::string& path)
{
    // Both slash kinds count as separators whatever the platform, since the name comes from
    // another machine. "a/b\face.png" gives "face.png", and "folder/" gives an empty name, which
    // the next test rejects.
    const size_t cut = path.find_last_of("/\\");
    std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (name.empty() || name == "." || name == ".." || name.size() > 100) return std::string();
    for (const char c : name) {
        // Where char is signed, bytes above 0x7F would be negative and fall under the 0x20 test.
        // The cast lets names with accented or multi-byte letters pass while control characters
        // and the drive or stream colon are refused.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ':') return std::string();
    }
    return name;
}

} // namespace

// The constructor registers entry i under control index i, so this order must match the control
// constants exactly. The numbers in the names are no guide: the fourth setting's picture is
// Game_Setting_Image_5, while Game_Setting_Image_4 is a separate control further down.
const char* const CGameSetupWnd::kControlNames[kControlCount] = {
    "Game_Chat_Box_Text", "Game_Chat_Box_Value", "Game_Player_Ready_Checkbox_1", "Game_Manager_Value_1",
    "Game_Candidate_Value_1", "Game_Player_Portrait_1", "Game_Player_Party_Title_1", "Game_Player_Details_Button_1",
    "Game_Edit_Button_1", "Game_Player_Type_Title_1", "Game_Player_Ready_Checkbox_2", "Game_Manager_Value_2",
    "Game_Candidate_Value_2", "Game_Player_Portrait_2", "Game_Player_Party_Title_2", "Game_Player_Details_Button_2",
    "Game_Edit_Button_2", "Game_Player_Type_Title_2",
    "Game_Setting_Value_1", "Game_Setting_Image_1", "Game_Setting_Slider_1", "Game_Setting_Slider_Down_1",
    "Game_Setting_Slider_Up_1",
    "Game_Setting_Value_2", "Game_Setting_Image_2", "Game_Setting_Slider_2", "Game_Setting_Slider_Down_2",
    "Game_Setting_Slider_Up_2",
    "Game_Setting_Value_3", "Game_Setting_Image_3", "Game_Setting_Slider_3", "Game_Setting_Slider_Down_3",
    "Game_Setting_Slider_Up_3",
    "Game_Setting_Value_4", "Game_Setting_Image_5", "Game_Setting_Slider_4", "Game_Setting_Slider_Down_4",
    "Game_Setting_Slider_Up_4",
    "Game_Setting_Name_Title_4", "Game_Setting_Image_4", "Game_Back_Button", "Game_Send_Button", "Game_Start_Button",
    "Game_Settings_More_Button", "Game_ESRB_Title", "Game_Use_AI_Checkbox", "Game_Use_AI_Checkbox_Title"};

CGameSetupWnd* FindGameSetupWnd() { return g_room; }

// The hooks are built on first use and shared by all callers through the reference, so whoever
// fills them needs no start-up order with this file.
GameRoomBridgeHooks& GetGameRoomBridgeHooks()
{
    static GameRoomBridgeHooks hooks;
    return hooks;
}

CGameSetupWnd::CGameSetupWnd(MWin* parent, GameRoomServices services)
    : classEditFieldWin(parent), m_services(std::move(services))
{
    SetName("GameSetupWnd");
    SetLayoutName(kLayout);
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    SetUsesLayout(1);
    if (!g_room) g_room = this;
}

CGameSetupWnd::~CGameSetupWnd()
{
    if (g_room == this) g_room = nullptr;
}

std::string CGameSetupWnd::Text(const char* key) const { return TableText(kTable, key); }

// Labels that have no control index are reached by their layout name, the others by index. The
// guest's edit button gets no text here because it depends on the mode: SetHostMode writes "Edit"
// for a guest, and OpponentSetup writes "Kick" for a host.
void CGameSetupWnd::BindTexts()
{
    static const struct {
        const char* name;
        const char* key;
    } kTitles[] = {
        {"Game_Setup_Bullite_Title", "Label1"}, {"Game_Screen_Title", "ScreenTitle"},
        {"Game_Setup_Title", "GameSetupTitle"}, {"Game_Player_Type_Title_3", "VersusTitle"},
        {"Game_World_Title", "WorldTitle"}, {"Game_Setting_Name_Title_1", "TurnsTitle"},
        {"Game_Setting_Name_Title_2", "SpeedTitle"}, {"Game_Setting_Name_Title_3", "StartingFundsTitle"},
        {"Game_Setting_Name_Title_5", "DifficultyTitle"}, {"Game_Player_Ready_Title_1", "PlayerReadyTitle"},
        {"Game_Player_Ready_Title_2", "PlayerReadyTitle"}, {"Game_Manager_Title_1", "PlayerManagerTitle"},
        {"Game_Manager_Title_2", "PlayerManagerTitle"}, {"Game_Candidate_Title_1", "PlayerCandidateTitle"},
        {"Game_Candidate_Title_2", "PlayerCandidateTitle"}, {"Game_Party_Title_1", "PlayerPartyTitle"},
        {"Game_Party_Title_2", "PlayerPartyTitle"}, {"Game_Chat_Ttile", "ChatTitle"},
    };
    for (const auto& t : kTitles) SetChildText(t.name, Text(t.key).c_str());
    SetControlText(kHostEdit, Text("Edit").c_str());
    SetControlText(kHostTitle, Text("HostTitle").c_str());
    SetControlText(kGuestTitle, Text("GuestTitle").c_str());
    SetControlText(kBackBtn, Text("BackBtn").c_str());
    SetControlText(kSendBtn, Text("SendBtn").c_str());
    SetControlText(kStartBtn, Text("ContinueBtn").c_str());
    SetControlText(kMoreBtn, Text("MoreBtn").c_str());
    SetControlText(kRating, Text("RatingNotice").c_str());
    SetControlText(kHostDetails, Text("DetailsBtn").c_str());
    SetControlText(kGuestDetails, Text("DetailsBtn").c_str());
}

void CGameSetupWnd::Initialize()
{
    if (IsInitialized()) return;
    // All later calls address controls made by this step, so a failure leaves before the base
    // class is initialised and before any text or range is set.
    if (!MakeLayoutControlsOnce(*this, kControlCount)) return;
    classEditFieldWin::Initialize();
    SetControlVisible(kDifficultyPicture, 1, 0);
    if (MWin* container = FindDescendant("Game_Setting_Container_5")) container->Hide(0);
    BindTexts();
    SetControlVisible(kUseAi, 1, 0);
    SetControlVisible(kUseAiTitle, 1, 0);
    m_ready[0] = m_ready[1] = false;
    SetControlChecked(kHostReady, 0);
    SetControlChecked(kGuestReady, 0);
    SetControlVisible(kGuestPlayer, 1, 0);
    // The ranges come from the settings table, so each slider ends at the highest code its
    // pictures cover.
    for (const SettingInfo& s : kSettings) SetControlRange(s.slider, s.max, s.max);
    SetChatText(nullptr);
    SetEntryText(kChatEntry, "", static_cast<int32_t>(kChatEntryLimit));
}

bool CGameSetupWnd::IsShown() const { return !IsHiddenInTree(); }

void CGameSetupWnd::Hide() { classEditFieldWin::Hide(1); }

void CGameSetupWnd::CloseWindow() { classEditFieldWin::Hide(1); }

// A difficulty outside 0 to 9, say 12 or -1, is replaced by 4 in the record. The value is stored
// directly, without redrawing the slider or publishing.
void CGameSetupWnd::Show()
{
    classEditFieldWin::Show();
    const int32_t difficulty = Setting(L::kDifficulty);
    if (difficulty > kSettings[kDifficulty].max || difficulty < 0) StoreSetting(L::kDifficulty, kDefaultDifficulty);
    Call(m_services.moveSceneCamera);
}

void CGameSetupWnd::OnShow()
{
    // The setters take what the record holds, bring it into range, write it back and redraw the
    // controls, so merely showing the room can change the record. Nothing is published from here;
    // callers such as ClearGameRoom do that afterwards.
    SetCampaignLength(Setting(L::kCampaignLength));
    SetStartingFunds(Setting(L::kStartingFunds));
    SetGameSpeed(Setting(L::kGameSpeed));
    SetDifficulty(Setting(L::kDifficulty));
    if (const uint8_t* record = Call(m_services.worldSetup)) {
        SetControlText(kScenarioName, RecordText(record, L::kScenarioName, L::kScenarioNameField).c_str());
        const std::string logo = RecordText(record, L::kScenarioLogo, L::kScenarioLogoSize);
        // The logo is a name inside the game's logo folder; anything else shows nothing.
        if (logo.find("..") == std::string::npos && !logo.empty()) SetControlImage(kScenarioPicture, logo.c_str(), 0);
        SetControlText(kHostPlayer, ReadCandidateSetupBlock(record, 0).playerName.c_str());
        SetControlText(kGuestPlayer, ReadCandidateSetupBlock(record, 1).playerName.c_str());
    }
    UpdateButtons();
}

// The chat history ends with each hiding of the window, including a trip to the candidate or world
// setup screens.
void CGameSetupWnd::OnHide() { SetChatText(nullptr); }

// --- Settings ---------------------------------------------------------------------------------
int32_t CGameSetupWnd::Setting(size_t offset) const
{
    // The record is a plain byte block, so the code is copied out with memcpy and no alignment of
    // the offset is assumed. Without a record the answer is 0, which is a valid code for each of
    // the four settings.
    const uint8_t* record = Call(m_services.worldSetup);
    if (!record) return 0;
    int32_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

void CGameSetupWnd::StoreSetting(size_t offset, int32_t value)
{
    if (uint8_t* record = Call(m_services.worldSetup)) std::memcpy(record + offset, &value, sizeof value);
}

void CGameSetupWnd::RefreshSetting(int32_t which)
{
    const SettingInfo& s = kSettings[which];
    const int32_t value = Clamp(Setting(s.offset), 0, s.max);
    // Moving a slider from code can raise the same event as a drag. While the flag is set
    // SlidersMoved returns at once; without it a refresh could start another refresh and a publish
    // from inside itself.
    m_refreshing = true;
    SetControlRange(s.slider, s.max, s.max);
    SetControlPosition(s.slider, value);
    m_refreshing = false;
    // Only the display uses the clamped value. A record holding speed 7 shows text and picture 4
    // but keeps 7 until a setter, a step or a slider writes it.
    SetControlText(s.text, StatText(s.statName, value).c_str());
    SetControlImage(s.picture, s.pictures[value], 0);
}

void CGameSetupWnd::SetCampaignLength(int32_t code)
{
    // Unlike the other three settings, a campaign length out of range is dropped rather than
    // clamped: record and controls keep what they had.
    if (code < 0 || code > kSettings[kLength].max) {
        DebugMessage("Game room: campaign length %d ignored.", code);
        return;
    }
    StoreSetting(L::kCampaignLength, code);
    RefreshSetting(kLength);
}

void CGameSetupWnd::SetGameSpeed(int32_t code)
{
    if (code < 0 || code > kSettings[kSpeed].max) DebugMessage("Game room: speed %d clamped.", code);
    StoreSetting(L::kGameSpeed, Clamp(code, 0, kSettings[kSpeed].max));
    RefreshSetting(kSpeed);
}

void CGameSetupWnd::SetStartingFunds(int32_t code)
{
    if (code < 0 || code > kSettings[kFunds].max) DebugMessage("Game room: starting funds %d clamped.", code);
    StoreSetting(L::kStartingFunds, Clamp(code, 0, kSettings[kFunds].max));
    RefreshSetting(kFunds);
}

void CGameSetupWnd::SetDifficulty(int32_t code)
{
    int32_t value = code;
    // The two ends are treated differently: a code above 9 falls back to the default, one below 0
    // becomes the lowest. So 12 becomes 4, -3 becomes 0, and 9 stays 9.
    if (code > kSettings[kDifficulty].max) value = kDefaultDifficulty;
    if (code < 0) value = 0;
    if (value != code) DebugMessage("Game room: difficulty %d becomes %d.", code, value);
    StoreSetting(L::kDifficulty, value);
    RefreshSetting(kDifficulty);
}

void CGameSetupWnd::StepSetting(int32_t which, int32_t delta)
{
    const SettingInfo& s = kSettings[which];
    const int32_t now = Clamp(Setting(s.offset), 0, s.max);
    const int32_t next = now + delta;
    // At either end of the range a step does nothing and publishes nothing: speed 4 plus 1 gives
    // 5, which is past the max of 4. The start value is clamped first, so a step from a bad code
    // begins at the nearest valid one.
    if (next < 0 || next > s.max) return;
    StoreSetting(s.offset, next);
    RefreshSetting(which);
    PublishGameSettings();
}

void CGameSetupWnd::SlidersMoved()
{
    if (m_refreshing) return;
    // All four sliders are read whichever one moved, then published once after the loop. A setting
    // whose slider control is absent keeps its stored code and is still redrawn.
    for (int32_t i = 0; i < kSettingCount; ++i) {
        const SettingInfo& s = kSettings[i];
        if (GetControl(s.slider)) StoreSetting(s.offset, Clamp(GetControlPosition(s.slider), 0, s.max));
        RefreshSetting(i);
    }
    PublishGameSettings();
}

// --- Modes ------------------------------------------------------------------------------------
void CGameSetupWnd::Open(bool host)
{
    // The candidates are checked before they are drawn and broadcast, so both use the checked
    // record. The first-opening flag is cleared only after SetHostMode, which needs it to set up
    // the controls even when the requested mode equals the initial one.
    Call(m_services.checkValidCandidates);
    ShowHostCandidate();
    ShowGuestCandidate();
    Call(m_services.broadcastLocalCandidate);
    SetHostMode(host);
    m_firstOpening = false;
    // The password is the host's to check (the listed row never carries it).
    Call(m_services.guardHostedGame, host && !Call(m_services.online) && Call(m_services.hasGamePassword));
}

void CGameSetupWnd::OpenForNetworkMode(int32_t networkMode)
{
    // A guest whose host left runs the room from its side, with no network game behind it: the
    // world and candidates it chooses from here lead to a single player's campaign, not back to
    // a room waiting for a guest that cannot come.
    const bool alone = networkMode != 3 && Call(m_services.soloRestartMarked);
    // Example: mode 3 opens as host and is never alone; another mode opens as guest, unless the
    // solo restart mark is set, in which case the network game is ended first and the room opens
    // as host. The result is kept in m_alone because Leave takes another path for it.
    if (alone) Call(m_services.endNetworkGame);
    m_alone = alone;
    Open(networkMode == 3 || alone);
}

void CGameSetupWnd::SetHostMode(bool host)
{
    // Reopening in the same mode must stop here: the host branch goes through OpponentSetup to
    // ClearGameRoom, so running it again would wipe a guest who is already in the room, along with
    // his ready mark.
    if (host == m_host && !m_firstOpening) return;
    // Must be set before the branches below, because ClearGameRoom publishes the settings and
    // PublishGameSettings does nothing while this is false.
    m_host = host;
    if (host) {
        SetControlVisible(kStartBtn, 0, 0);
        SetControlChecked(kHostReady, 0);
        SetControlDisabled(kHostEdit, 0, 0);
        SetControlChecked(kGuestReady, 0);
        for (int32_t c : {kGuestReady, kGuestPlayer, kGuestParty, kGuestCandidate}) SetControlDisabled(c, 1, 1);
        OpponentSetup();
        if (const uint8_t* record = Call(m_services.worldSetup))
            SetControlText(kGuestPlayer, ReadCandidateSetupBlock(record, 1).playerName.c_str());
        for (const SettingInfo& s : kSettings) {
            SetControlDisabled(s.slider, 0, 0);
            SetControlDisabled(s.down, 0, 0);
            SetControlDisabled(s.up, 0, 0);
        }
        SetControlVisible(kMoreBtn, 0, 0);
    } else {
        SetControlChecked(kHostReady, 0);
        // Each player may only tick his own box. The guest also loses the setting controls here,
        // which is why the step and slider handlers do not test the mode themselves.
        SetControlDisabled(kHostReady, 1, 1);
        SetControlChecked(kGuestReady, 0);
        SetControlDisabled(kGuestReady, 0, 0);
        for (int32_t c : {kHostPlayer, kHostParty, kHostCandidate, kHostEdit}) SetControlDisabled(c, 1, 1);
        SetControlVisible(kStartBtn, 1, 0);
        SetControlText(kGuestEdit, Text("Edit").c_str());
        for (const SettingInfo& s : kSettings) {
            SetControlDisabled(s.slider, 1, 0);
            SetControlDisabled(s.down, 1, 1);
            SetControlDisabled(s.up, 1, 1);
        }
        SetControlVisible(kMoreBtn, 1, 0);
    }
    // Both modes begin with the start button disabled; only a host with both ready marks gets it
    // enabled again.
    SetControlDisabled(kStartBtn, 1, 1);
    SetControlVisible(kGuestPlayer, 0, 0);
    SetControlDisabled(kMoreBtn, 0, 0);
}

void CGameSetupWnd::OpponentSetup()
{
    SetControlVisible(kHostReady, 0, 0);
    SetControlVisible(kGuestReady, 0, 0);
    if (MWin* difficulty = FindDescendant("Game_Setting_Container_5")) difficulty->Hide(0);
    SetControlVisible(kDifficultyPicture, 1, 0);
    if (MWin* speed = FindDescendant("Game_Setting_Container_2")) speed->Show();
    SetControlVisible(kSpeedPicture, 0, 0);
    SetControlText(kGuestEdit, Text("Kick").c_str());
    // Becoming the multiplayer host, and recreating the online game when signed in, comes before
    // ClearGameRoom so that the publish at its end follows the new role and game. A room that is
    // multiplayer already skips this.
    if (Call(m_services.networkMode) == 3 && !Call(m_services.multiplayer)) {
        Call(m_services.makeMultiplayerHost);
        if (Call(m_services.online)) Call(m_services.recreateOnlineGame);
    }
    ClearGameRoom();
    m_ready[1] = false;
    Call(m_services.requestReadyStatus, 1, 0);
}

void CGameSetupWnd::ClearGameRoom()
{
    if (uint8_t* record = Call(m_services.worldSetup)) {
        // The block is read, changed and written back whole, so fields not named here keep their
        // values. The home state of -1 is more than a blank: SetGuestReady takes it as the sign to
        // draw one at random.
        CandidateSetupBlock guest = ReadCandidateSetupBlock(record, 1);
        guest.playerName.clear();
        guest.candidateName.clear();
        guest.runningMateName.clear();
        guest.partyName.clear();
        guest.homeState = -1;
        guest.runningMateState = -1;
        guest.setupValue = 0;
        guest.party = 0;
        guest.computerFlag = 0;
        WriteCandidateSetupBlock(record, 1, guest);
    }
    // Cleared before OnShow, whose last step is UpdateButtons: it then sees a missing mark and
    // puts the host's start button back to waiting. Publishing comes last so that others get the
    // emptied guest side.
    m_ready[1] = false;
    SetControlChecked(kGuestReady, 0);
    ShowGuestCandidate();
    OnShow();
    PublishGameSettings();
}

void CGameSetupWnd::ResetOnPlayerQuit(int32_t side)
{
    // The host is side 0 and the guest side 1, so this is true when the other player quit. The
    // mark is set ahead of the early return below, so it also counts when someone leaves during a
    // running campaign; OpenForNetworkMode reads it later.
    if (side != (m_host ? 0 : 1)) Call(m_services.markSoloRestart);
    // Behind a running campaign the record is the campaign's, which goes on against the computer
    // and is saved from it: cleared or reloaded here, the saved game lost the other side.
    if (!IsShown() && Call(m_services.campaignRunning)) return;
    if (side == 1) {
        ClearGameRoom();
        return;
    }
    // When side 0 left, the record is reloaded from the setup options rather than blanked. The
    // candidate check must follow the reload and precede the send, so that what goes out and what
    // is drawn is the checked block. The final publish has an effect only in host mode.
    Call(m_services.loadSetupOptions);
    Call(m_services.checkValidCandidates);
    if (const uint8_t* record = Call(m_services.worldSetup))
        Call(m_services.sendCandidateInfo, ReadCandidateSetupBlock(record, 0));
    ShowHostCandidate();
    OnShow();
    PublishGameSettings();
}

// --- Candidates -------------------------------------------------------------------------------
void CGameSetupWnd::ShowHostCandidate() { ShowCandidate(0); }
void CGameSetupWnd::ShowGuestCandidate() { ShowCandidate(1); }

void CGameSetupWnd::ShowCandidate(int32_t side)
{
    const int32_t player = side == 0 ? kHostPlayer : kGuestPlayer;
    const int32_t candidate = side == 0 ? kHostCandidate : kGuestCandidate;
    const int32_t portrait = side == 0 ? kHostPortrait : kGuestPortrait;
    const int32_t party = side == 0 ? kHostParty : kGuestParty;
    const uint8_t* record = Call(m_services.worldSetup);
    if (!record) return;
    const CandidateSetupBlock block = ReadCandidateSetupBlock(record, side);
    GameRoomCandidate found;
    // A candidate known to this installation is shown with its own full name and portrait; only
    // the player name and party text come from the block. An empty or unknown name falls through
    // to the reduced display below, where offline even the player name stays blank.
    if (!block.candidateName.empty() && Call(m_services.findCandidate, block.candidateName, found)) {
        SetControlText(candidate, found.fullName.c_str());
        SetControlText(player, block.playerName.c_str());
        SetControlText(party, block.partyName.c_str());
        SetControlImage(portrait, found.portrait.empty() ? kUnknownPortrait : found.portrait.c_str(), 0);
        return;
    }
    const bool online = Call(m_services.online);
    SetControlText(candidate, "");
    SetControlText(party, "");
    SetControlText(player, online ? block.playerName.c_str() : "");
    // A portrait the other player names is looked up by its file name inside our own folders.
    std::string picture;
    if (online) {
        const std::string name = PortraitFileName(block.candidateFile);
        if (!name.empty()) picture = Call(m_services.resolvePortrait, name);
    }
    SetControlImage(portrait, picture.empty() ? kUnknownPortrait : picture.c_str(), 0);
}

// True only when both candidates are found here and their parties differ; no record counts as
// failure. The host side is examined first, so with both missing the message names only the host's
// candidate.
bool CGameSetupWnd::CheckCandidates(bool showError)
{
    const uint8_t* record = Call(m_services.worldSetup);
    if (!record) return false;
    const CandidateSetupBlock host = ReadCandidateSetupBlock(record, 0);
    const CandidateSetupBlock guest = ReadCandidateSetupBlock(record, 1);
    GameRoomCandidate hostFound, guestFound;
    std::string text;
    const bool hostOk = !host.candidateName.empty() && Call(m_services.findCandidate, host.candidateName, hostFound);
    const bool guestOk = !guest.candidateName.empty() && Call(m_services.findCandidate, guest.candidateName, guestFound);
    if (!hostOk) {
        text = Format(TableText("Errors", "MissingCandidate"), {FormatArg(host.candidateName.c_str())});
    } else if (guestOk) {
        // The candidates' own parties count, not the party texts the other side sent.
        if (hostFound.party != guestFound.party) return true;
        text = TableText("Errors", "SameParties");
    } else {
        text = Format(TableText("Errors", "MissingCandidate"), {FormatArg(guest.candidateName.c_str())});
    }
    if (showError) Call(m_services.messageBox, TableText("Errors", "Error"), text);
    return false;
}

// --- Ready marks ------------------------------------------------------------------------------
void CGameSetupWnd::SetHostReady(int32_t flag)
{
    // Changes only this machine's mark and controls; telling the other side is left to the caller.
    // While the host is ready he cannot edit his candidate or open the further settings. The
    // button is enabled here at once, whereas taking a mark back reaches it through UpdateButtons.
    m_ready[0] = flag != 0;
    SetControlChecked(kHostReady, m_ready[0] ? 1 : 0);
    if (m_host) {
        SetControlDisabled(kHostEdit, m_ready[0] ? 1 : 0, 1);
        SetControlDisabled(kMoreBtn, m_ready[0] ? 1 : 0, 1);
        if (m_ready[0] && m_ready[1]) SetControlDisabled(kStartBtn, 0, 0);
    }
}

void CGameSetupWnd::SetGuestReady(int32_t flag)
{
    m_ready[1] = flag != 0;
    SetControlChecked(kGuestReady, m_ready[1] ? 1 : 0);
    // The lock is for a guest on his own machine, where the button edits his candidate. On the
    // host's machine the same control kicks the guest and must stay usable after the guest is
    // ready.
    SetControlDisabled(kGuestEdit, (m_ready[1] && !m_host) ? 1 : 0, 1);
    if (m_host && m_ready[0] && m_ready[1]) SetControlDisabled(kStartBtn, 0, 0);
    if (!m_ready[1]) return;
    uint8_t* record = Call(m_services.worldSetup);
    if (!record) return;
    CandidateSetupBlock guest = ReadCandidateSetupBlock(record, 1);
    // From here a ready guest without a home state gets one. With 50 states the draw is clamped to
    // 0 to 49, and a count of 0 or less leaves -1 in place. A state already chosen is never
    // replaced, so ticking the box repeatedly does not draw again.
    if (guest.homeState != -1) return;
    const int32_t states = Call(m_services.stateCount);
    if (states <= 0) return;
    guest.homeState = Clamp(Call(m_services.randomBelow, states), 0, states - 1);
    WriteCandidateSetupBlock(record, 1, guest);
    // Both sides can run the draw, but only the guest sends the block, since it is his own.
    if (!m_host && Call(m_services.multiplayer)) Call(m_services.sendOpponentInfo, guest);
}

// Runs on every tick as well as on showing, so it brings the buttons in line with marks or loading
// states that changed without an event. Direct changes to these buttons elsewhere last only if
// they agree with the rules here.
void CGameSetupWnd::UpdateButtons()
{
    const bool setup = Call(m_services.candidateSetupExists);
    if (setup) {
        SetControlDisabled(kGuestEdit, (m_ready[1] && !m_host) ? 1 : 0, 1);
        SetControlDisabled(kHostDetails, 0, 0);
        SetControlDisabled(kGuestDetails, 0, 0);
    } else {
        for (int32_t c : {kGuestEdit, kHostEdit, kHostDetails, kGuestDetails}) SetControlDisabled(c, 1, 1);
    }
    const bool windows = Call(m_services.gameWindowsCreated);
    // A host with one mark missing sees "Waiting" on a disabled button, and with both marks an
    // enabled "ContinueBtn" text. If the game windows are not created yet the text is "Loading",
    // for host and guest alike, and the button stays disabled.
    if (m_host && windows) {
        const bool both = m_ready[0] && m_ready[1];
        SetControlText(kStartBtn, Text(both ? "ContinueBtn" : "Waiting").c_str());
        SetControlDisabled(kStartBtn, both ? 0 : 1, 1);
    } else {
        SetControlText(kStartBtn, Text(windows ? "ContinueBtn" : "Loading").c_str());
        SetControlDisabled(kStartBtn, (windows && m_host) ? 0 : 1, 1);
    }
    SetControlDisabled(kHostReady, m_host ? 0 : 1, 1);
    SetControlDisabled(kGuestReady, m_host ? 1 : 0, 1);
}

// --- Publishing -------------------------------------------------------------------------------
void CGameSetupWnd::PublishGameSettings()
{
    // The host's record is the one that counts, so callers may publish freely after a change: on a
    // guest the call ends here.
    if (!m_host) return;
    const uint8_t* record = Call(m_services.worldSetup);
    if (!record) return;
    // Online, the world setup is handed over before the game document is built from the same
    // record, and no local network row is written. The other paths end in the same handover,
    // preceded by the row when there is a database client.
    if (Call(m_services.online)) {
        Call(m_services.setWorldSetupData, record);
        Call(m_services.buildGameSpecificData, record);
        return;
    }
    if (Call(m_services.databaseClient)) {
        const CandidateSetupBlock host = ReadCandidateSetupBlock(record, 0);
        GameRoomRow row;
        row.playerName = host.playerName;
        row.candidateName = host.candidateName;
        row.gameName = RecordText(record, L::kGameName, L::kGameNameSize);
        row.scenario = RecordText(record, L::kScenarioName, L::kScenarioNameField);
        row.scenarioImage = RecordText(record, L::kScenarioLogo, L::kScenarioLogoSize);
        row.party = host.partyName;
        row.address = Call(m_services.localAddress);
        // The settings are clamped again because the record may hold codes no setter has touched.
        // The row carries only whether a password exists, not the password.
        row.gameSpeed = Clamp(Setting(L::kGameSpeed), 0, kSettings[kSpeed].max);
        row.numTurns = Clamp(Setting(L::kCampaignLength), 0, kSettings[kLength].max);
        row.startingFunds = Clamp(Setting(L::kStartingFunds), 0, kSettings[kFunds].max);
        row.version = Call(m_services.versionText);
        row.dataVersion = Call(m_services.dataVersionText);
        row.isPrivate = Call(m_services.hasGamePassword);
        Call(m_services.writeLanRow, row);
    }
    Call(m_services.setWorldSetupData, record);
}

// --- Chat -------------------------------------------------------------------------------------
std::string CGameSetupWnd::FormatChat(const std::string& playerName, const std::string& text)
{
    // The prefix is matched in any letter case. For player Ann, "/me waves" gives "*Ann waves" and
    // "hello" gives "[Ann]: hello". The typed text is passed as an argument and never as the
    // format.
    if (text.size() >= 3 && strncasecmp(text.c_str(), "/me", 3) == 0) {
        // The space typed after "/me" is the one the line puts after the name.
        const size_t rest = text.size() > 3 && text[3] == ' ' ? 4 : 3;
        return Format("*%s %s", {FormatArg(playerName.c_str()), FormatArg(text.c_str() + rest)});
    }
    return Format("[%s]: %s", {FormatArg(playerName.c_str()), FormatArg(text.c_str())});
}

void CGameSetupWnd::AppendChat(const char* text)
{
    if (!text) {
        SetChatText(nullptr);
        return;
    }
    std::string line(text, strnlen(text, kChatKeep));
    // Each stored line ends in exactly one added or existing newline; the trimming below depends
    // on it to find where a line stops.
    if (line.empty() || line.back() != '\n') line += '\n';
    m_chat += line;
    if (m_chat.size() > kChatKeep) {
        // Whole lines leave the top.
        size_t cut = m_chat.size() - kChatKeep;
        // With a limit of 100 and 130 characters stored, cut starts at 30; if the next newline is
        // at 41, the first 42 characters go and 88 remain. Cutting at 30 itself would leave half a
        // line on top.
        const size_t nl = m_chat.find('\n', cut);
        cut = nl == std::string::npos ? m_chat.size() : nl + 1;
        m_chat.erase(0, cut);
    }
    MWin* box = GetControl(kChatBox);
    if (!box) return;
    box->SetText(m_chat.c_str());
    if (auto* formatted = dynamic_cast<FormattedTextWin*>(box)) {
        formatted->Format();
        formatted->SetFirstLine(std::max(0, formatted->GetLineCount() - std::max(1, formatted->GetLinesPerPage())));
    }
}

void CGameSetupWnd::SetChatText(const char* text)
{
    // m_chat is the history and the box only shows a copy, so both are emptied. AppendChat with
    // null comes here with null, and the test at the end keeps the two from calling each other
    // again.
    m_chat.clear();
    if (MWin* box = GetControl(kChatBox)) box->SetText("");
    if (text) AppendChat(text);
}

void CGameSetupWnd::SendChat()
{
    const char* typed = GetEntryText(kChatEntry);
    if (!typed || !*typed) return;
    // Copied before the entry field is emptied below, as the pointer belongs to the control. The
    // entry is cleared and the sound played even when there is no engine to send through.
    const std::string text(typed, strnlen(typed, kChatEntryLimit));
    if (Call(m_services.engineExists)) {
        std::string name;
        // The sender's name comes from his own side of the record: block 0 for the host, 1 for the
        // guest.
        if (const uint8_t* record = Call(m_services.worldSetup))
            name = ReadCandidateSetupBlock(record, m_host ? 0 : 1).playerName;
        const std::string line = FormatChat(name, text);
        if (!line.empty()) Call(m_services.sendLobbyChat, line);
    }
    SetEntryText(kChatEntry, "", static_cast<int32_t>(kChatEntryLimit));
    Call(m_services.playSound, IsShown() ? "IncomingChatMsg_Hi" : "IncomingChatMsg_Lo");
}

// --- Start and leave --------------------------------------------------------------------------
void CGameSetupWnd::StartGame()
{
    // The loading test comes first, so no candidate error pops up while the game windows are still
    // being created. Any failure leaves the room open with its chat; the window closes before the
    // game is started.
    if (!Call(m_services.gameWindowsCreated) || !CheckCandidates(true)) return;
    SetChatText(nullptr);
    CloseWindow();
    Call(m_services.startGame);
}

void CGameSetupWnd::Leave()
{
    if (m_alone) {
        // Nobody is left to tell and the service's game was left on going alone: back to the
        // lobby this player came from (still signed in when online), the next game not marked.
        Call(m_services.clearSoloRestart);
        Call(m_services.returnToLobby);
        CloseWindow();
        return;
    }
    if (Call(m_services.online)) {
        // Online, quitting is handed to the service with the player's own side, and the window is
        // not closed here. Offline, the lobby is called up and the room closed directly.
        Call(m_services.ownPlayerQuits, m_host ? 0 : 1);
        return;
    }
    Call(m_services.returnToLobby);
    CloseWindow();
}

// --- Events -----------------------------------------------------------------------------------
int32_t CGameSetupWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    // The code word packs two values: 0x80200003 is a button event (0x8020) from control index 3.
    const uint32_t code = codeWord >> 16;
    const auto control = static_cast<int32_t>(codeWord & 0xFFFF);
    switch (code) {
    case kButton:
        Call(m_services.guitarPluck);
        switch (control) {
        case kHostReady: {
            // The new state is worked out once, before either call, so the request and the local
            // mark cannot disagree.
            const bool next = !m_ready[0];
            Call(m_services.requestReadyStatus, 0, next ? 1 : 0);
            SetHostReady(next ? 1 : 0);
            return 1;
        }
        case kGuestReady: {
            // Until the game windows exist the click is consumed without effect.
            if (!Call(m_services.gameWindowsCreated)) return 1;
            // The candidate is checked only when turning the mark on; taking it back is always
            // allowed. If the candidate is empty or unknown here, the box is unticked again so it
            // matches m_ready, and nothing is sent.
            if (!m_ready[1]) {
                const uint8_t* record = Call(m_services.worldSetup);
                GameRoomCandidate found;
                const std::string id = record ? ReadCandidateSetupBlock(record, 1).candidateName : std::string();
                if (id.empty() || !Call(m_services.findCandidate, id, found)) {
                    SetControlChecked(kGuestReady, 0);
                    return 1;
                }
            }
            // The mark shows first: a guest without a home state draws one and sends his block,
            // so the host never sees him ready without it.
            const bool next = !m_ready[1];
            SetGuestReady(next ? 1 : 0);
            Call(m_services.requestReadyStatus, 1, next ? 1 : 0);
            return 1;
        }
        case kHostDetails: Call(m_services.queuePopup, kCandidateDetailsKind, 0); return 1;
        case kGuestDetails: Call(m_services.queuePopup, kCandidateDetailsKind, 1); return 1;
        case kHostEdit:
            Call(m_services.openCandidateSetupForScenario);
            CloseWindow();
            return 1;
        case kGuestEdit:
            if (m_host) {
                Call(m_services.kickOpponent);
            } else {
                Call(m_services.openCandidateSetupWithData);
                CloseWindow();
            }
            return 1;
        case kLengthDown: StepSetting(kLength, -1); return 1;
        case kLengthUp: StepSetting(kLength, 1); return 1;
        case kSpeedDown: StepSetting(kSpeed, -1); return 1;
        case kSpeedUp: StepSetting(kSpeed, 1); return 1;
        case kFundsDown: StepSetting(kFunds, -1); return 1;
        case kFundsUp: StepSetting(kFunds, 1); return 1;
        case kDifficultyDown: StepSetting(kDifficulty, -1); return 1;
        case kDifficultyUp: StepSetting(kDifficulty, 1); return 1;
        case kBackBtn: Leave(); return 1;
        case kSendBtn: SendChat(); return 1;
        case kStartBtn: StartGame(); return 1;
        case kMoreBtn:
            CloseWindow();
            Call(m_services.openWorldSetup);
            return 1;
        default: return 0;
        }
    case kEnter:
        if (control == kChatEntry) {
            SendChat();
            return 1;
        }
        return 0;
    case kSliderMoved:
        if (control == kLengthSlider || control == kSpeedSlider || control == kFundsSlider ||
            control == kDifficultySlider) {
            SlidersMoved();
            return 1;
        }
        return 0;
    case kTick:
        // The tick is also passed on, because the edit field base class gets its events through
        // the same method.
        UpdateButtons();
        return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
    default: break;
    }
    return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
}

// CWorldSetupWnd: the record is the world's world-setup block; values from a hand-edited
// preferences file or a peer's record are brought into range before anything indexes by them.
#include "game/screens/CWorldSetupWnd.h"

#include <array>
#include <cstring>

#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/CSimpleComboBox.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/online/CGameSetupWnd.h"
#include "game/online/CTidewellReactor.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/CampaignUsers.h"
#include "game/shell/GameStrings.h"
#include "game/shell/Preferences.h"

namespace {

namespace L = WorldSetupLayout;

// Edits the world's setup block in place and keeps the controls in step with it. The block is the
// shared state: settings are 4-byte values at fixed offsets and names are fixed-size text fields,
// while kSettings ties each setting to its range, controls and pictures. Initialize needs the
// layout's records first, then creates the controls, loads the scenarios and selects one, normally
// through the combo's notification, which ends in ChooseScenario. Arrows and sliders write a
// value, refresh the display and send the block. Create and TakeUnseen finish the setup, with
// Create either opening a hosted game's setup or giving the world its scenario.
CWorldSetupWnd* g_worldSetup = nullptr;
constexpr const char* kTable = "WorldSetupScreen";
constexpr const char* kSection = "SetupOptions";
constexpr int32_t kTitleMenuKind = 0;

// One setting's row: where its value sits in the record, its highest value (the lowest is 0), its
// controls and its texts. The pictures are indexed by the value, so a row needs max + 1 of them;
// the entries after that stay null and must not be reached.
struct SettingInfo {
    size_t offset;
    uint32_t max;
    int32_t slider, picture, value, left;
    std::array<const char*, 10> pictures;
    const char* name;
    const char* infoTitle;
    const char* infoBody;
};

// Indexed by Setting, so the rows must keep that enum's order: length, speed, funds, difficulty.
// Raising a max also means adding a picture: difficulty has max 9 and ten pictures for the values
// 0 to 9.
const SettingInfo kSettings[CWorldSetupWnd::kSettingCount] = {
    {L::kCampaignLength, 3, CWorldSetupWnd::kDomesticSlider, CWorldSetupWnd::kDomesticPicture,
     CWorldSetupWnd::kDomesticValue, CWorldSetupWnd::kDomesticLeft,
     {"gfx/screens/GameLength_Short.png", "gfx/screens/GameLength_Medium.png", "gfx/screens/GameLength_Long.png",
      "gfx/screens/GameLength_Epic.png"},
     "CampaignLength", "GameLengthTitle", "GameLengthDescriptionGeneral"},
    {L::kGameSpeed, 4, CWorldSetupWnd::kSpeedSlider, CWorldSetupWnd::kSpeedPicture, CWorldSetupWnd::kSpeedValue,
     CWorldSetupWnd::kSpeedLeft,
     {"gfx/screens/Speed0.png", "gfx/screens/Speed1.png", "gfx/screens/Speed2.png", "gfx/screens/Speed3.png",
      "gfx/screens/Speed4.png"},
     "GameSpeed", "SpeedTitle", "GameSpeedDescriptionGeneral"},
    {L::kStartingFunds, 3, CWorldSetupWnd::kEconomySlider, CWorldSetupWnd::kEconomyPicture,
     CWorldSetupWnd::kEconomyValue, CWorldSetupWnd::kEconomyLeft,
     {"gfx/screens/StartingFunds0.png", "gfx/screens/StartingFunds1.png", "gfx/screens/StartingFunds2.png",
      "gfx/screens/StartingFunds3.png"},
     "StartingFunds", "StartingFundsTitle", "StartingFundsDescriptionGeneral"},
    {L::kDifficulty, 9, CWorldSetupWnd::kDifficultySlider, CWorldSetupWnd::kDifficultyPicture,
     CWorldSetupWnd::kDifficultyValue, CWorldSetupWnd::kDifficultyLeft,
     {"gfx/screens/Difficulty_1.png", "gfx/screens/Difficulty_2.png", "gfx/screens/Difficulty_3.png",
      "gfx/screens/Difficulty_4.png", "gfx/screens/Difficulty_5.png", "gfx/screens/Difficulty_6.png",
      "gfx/screens/Difficulty_7.png", "gfx/screens/Difficulty_8.png", "gfx/screens/Difficulty_9.png",
      "gfx/screens/Difficulty_10.png"},
     "Difficulty", "DifficultyTitle", "DifficultyDescriptionGeneral"},
};

// A name's position is its control index, so the order must match the class's control enum: entry
// 33, "Create", is kCreate. A name inserted in the middle would shift each later control to the
// wrong index.
const char* const kControlNames[CWorldSetupWnd::kControlCount] = {
    "ScreenBackground", "Setup_Model_View", "SpeedPicture", "DomesticPicture", "DifficultyPicture",
    "EcconomyPicture", "ScreenTitle", "Game_Setup_Title", "PlayerNameTitle", "GameNameTitle", "WorldTitle",
    "DomesticTitle", "SpeedTitle", "EconomyTitle", "DifficultyTitle", "InformationTitle", "InformationContentTitle",
    "PlayerNameValue", "GameNameValue", "DomesticValue", "SpeedValue", "EconomyValue", "DifficultyValue",
    "InfromationValue", "Game_Setup_Bullite_Title", "Player_Name_Bullite_Title", "Game_Name_Bullite_Title",
    "World_Setup_Bullite_Title", "Setup_Domestic_Bullite_Title", "Setup_Speed_Bullite_Title",
    "Setup_Economy_Bullite_Title", "Setup_Difficulty_Bullite_Title", "Setup_Help_Bullite_Title", "Create", "Back",
    "DomesticSliderLeft", "DomesticSliderRight", "SpeedSliderLeft", "SpeedSliderRight", "EconomySliderLeft",
    "EconomySliderRight", "DifficultySliderLeft", "DifficultySliderRight", "DomesticSlider", "SpeedSlider",
    "EconomySlider", "DifficultySlider", "Game_Senerio_Bullite_Title", "Game_Senerio_Spinner_Title",
    "Game_Senerio_Combo_Back", "Senerio_Discriptions_Back", "Senerio_Discriptions_Title", "Senerio_Image",
    "Senerio_Randomize_Title", "Senerio_Randomize_Pop_Title", "Senerio_Randomize_Demo_Title",
    "Senerio_Randomize_Wealth_Title", "Senerio_Randomize_Issue_Title", "Senerio_Randomize_Pop_Checkbox",
    "Senerio_Randomize_Demo_Checkbox", "Senerio_Randomize_Wealth_Checkbox", "Senerio_Randomize_Issue_Checkbox",
};

// Controls with a fixed text of the table, by index.
const std::pair<int32_t, const char*> kFixedTexts[] = {
    {CWorldSetupWnd::kScreenTitle, "ScreenTitle"},
    {CWorldSetupWnd::kGameSetupTitle, "GameSetupTitle"},
    {CWorldSetupWnd::kPlayerNameTitle, "PlayerNameTitle"},
    {CWorldSetupWnd::kGameNameTitle, "GameNameTitle"},
    {CWorldSetupWnd::kWorldTitle, "WorldSetupTitle"},
    {CWorldSetupWnd::kDomesticTitle, "GameLengthTitle"},
    {CWorldSetupWnd::kSpeedTitle, "SpeedTitle"},
    {CWorldSetupWnd::kEconomyTitle, "StartingFundsTitle"},
    {CWorldSetupWnd::kDifficultyTitle, "DifficultyTitle"},
    {CWorldSetupWnd::kInformationTitle, "InformationTitle"},
    {24, "Label1"}, {25, "Label1A"}, {26, "Label1B"}, {27, "Label2"}, {28, "Label2A"}, {29, "Label2B"},
    {30, "Label2B"}, {31, "Label2C"}, {32, "LabelInfo"},
    {CWorldSetupWnd::kCreate, "DoneBtn"},
    {CWorldSetupWnd::kBack, "BackBtn"},
    {CWorldSetupWnd::kRandomTitle, "RandomTitle"},
    {CWorldSetupWnd::kRandomPopulationTitle, "RandomPopulation"},
    {CWorldSetupWnd::kRandomDemographicsTitle, "RandomDemographics"},
    {CWorldSetupWnd::kRandomWealthTitle, "RandomWealth"},
    {CWorldSetupWnd::kRandomIssuesTitle, "RandomImportance"},
};

// In the order of the checkboxes kRandomPopulation to kRandomIssues, so a checkbox index less
// kRandomPopulation picks its field: 59 - 58 = 1 is the demographics.
constexpr size_t kRandomFields[4] = {L::kRandomizePopulation, L::kRandomizeDemographics, L::kRandomizeWealth,
                                     L::kRandomizeIssues};

// Without string tables the key itself is returned, so a control shows its key instead of staying
// blank.
const char* Text(const char* key)
{
    StringTableManager* tables = GetStringTables();
    return tables ? tables->GetString(kTable, key) : key;
}

// Asks the world each time instead of keeping a pointer, so callers follow the current block. Null
// without a world, which the helpers below take as "read 0" or "write nothing".
uint8_t* Record()
{
    classWorld* world = GetWorld();
    return world ? world->GetWorldSetup() : nullptr;
}

// Copies the bytes, so the offset needs no alignment. The value comes back as stored, and whoever
// indexes by it must pass it through InRange first.
uint32_t Value(size_t offset)
{
    const uint8_t* record = Record();
    if (!record) return 0;
    uint32_t value = 0;
    std::memcpy(&value, record + offset, sizeof value);   // the block is little-endian, as this machine
    return value;
}

void SetValue(size_t offset, uint32_t value)
{
    if (uint8_t* record = Record()) std::memcpy(record + offset, &value, sizeof value);
}

void SendRecord()
{
    classGame* game = GetGame();
    if (game && Record()) game->SetWorldSetupData(Record());
}

std::string LogoPath(const CScenario* scenario) { return "gfx/Logos/" + scenario->scenarioImage; }

// With a null scenario the previous name and logo stay in the record.
void RecordScenario(const CScenario* scenario)
{
    uint8_t* record = Record();
    if (!record || !scenario) return;
    WriteRecordText(record, L::kScenarioName, L::kScenarioNameField, scenario->scenarioName.c_str());
    WriteRecordText(record, L::kScenarioLogo, L::kScenarioLogoSize, LogoPath(scenario).c_str());
}

// The fallback also serves when there are no preferences at all, and must not be null because a
// string is built from it.
std::string Preference(const char* key, const char* fallback)
{
    PrefsFile* prefs = GetPreferences();
    return prefs ? prefs->ReadString(kSection, key, fallback) : fallback;
}

} // namespace

std::string ReadRecordText(const uint8_t* record, size_t offset, size_t size)
{
    if (!record || size == 0) return {};
    const auto* text = reinterpret_cast<const char*>(record + offset);
    return std::string(text, strnlen(text, size));
}

// Clears the rest of the field, so nothing of a longer earlier name remains. In a field of 8,
// "Ann" copies 3 bytes and zeroes 5, while a text of 9 characters is cut to 7 and followed by one
// zero. A null text empties the field.
void WriteRecordText(uint8_t* record, size_t offset, size_t size, const char* text)
{
    if (!record || size == 0) return;
    const size_t length = text ? strnlen(text, size - 1) : 0;
    if (length) std::memcpy(record + offset, text, length);
    std::memset(record + offset + length, 0, size - length);
}

CWorldSetupWnd::CWorldSetupWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("WorldSetup");
    SetLayoutName("screens\\WorldSetupWnd.kvpack");
    SetUsesLayout(1);
    if (!g_worldSetup) g_worldSetup = this;
}

CWorldSetupWnd::~CWorldSetupWnd()
{
    // The chosen scenario carries a reference besides the list's own, so both are given back.
    if (m_chosen) m_chosen->Release();
    ReleaseScenarioList(&m_scenarios);
    if (g_worldSetup == this) g_worldSetup = nullptr;
}

CWorldSetupWnd* FindWorldSetupWnd() { return g_worldSetup; }

// The sign is tested first because a negative number stored in the record reads as a huge unsigned
// one: 0xFFFFFFFF becomes 0 instead of the maximum. A difficulty of 12 becomes 9.
uint32_t CWorldSetupWnd::InRange(Setting setting, uint32_t value)
{
    const auto signedValue = static_cast<int32_t>(value);
    if (signedValue < 0) return 0;
    return value > kSettings[setting].max ? kSettings[setting].max : value;
}

const char* CWorldSetupWnd::PictureOf(Setting setting, uint32_t value)
{
    return kSettings[setting].pictures[InRange(setting, value)];
}

// May be called more than once: it returns early when the work is done or while the layout has no
// records, and only a run that gets past both checks creates controls and loads scenarios.
void CWorldSetupWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;   // no layout yet: initialised once it loads
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();

    const SetupSceneLink& scene = GetSetupSceneLink();
    auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kModelView));
    // The model view is optional: without the link's function, a shared scene or the control, the
    // screen is set up without it.
    if (CScene* shared = scene.getScene ? scene.getScene(0) : nullptr; view && shared) {
        view->AttachScene(shared, nullptr, nullptr);
        view->Show();
        view->SetupCamera();
        view->SetAutoRotateSpeed(0.0f);
        const float direction[3] = {1.0f, -1.0f, 1.0f};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        view->SetLight(direction, white);
    }
    // Either container may be missing from the layout; Show skips a null one.
    m_difficultyContainer = FindDescendant("Setup_Difficulty_Container");
    m_speedContainer = FindDescendant("Setup_Speed_Container");
    for (const auto& [index, key] : kFixedTexts) SetControlText(index, Text(key));
    for (const SettingInfo& s : kSettings) SetControlRange(s.slider, static_cast<int32_t>(s.max), static_cast<int32_t>(s.max));
    FillPlayerName();
    for (int32_t index : {kScenarioBullet, kScenarioTitle, kScenarioCombo}) SetControlVisible(index, 1, 0);
    // From here the world has no scenario until Create, TakeUnseen or an off-screen SelectScenario
    // gives it one.
    if (classWorld* world = GetWorld()) world->SetScenario(nullptr);
    ReleaseScenarioList(&m_scenarios);
    LoadScenarioList(&m_scenarios);
    classEditFieldWin::Initialize();   // before the combo's notification reaches HandleEvent
    FillScenarios();
    ShowNamesFromRecord();
}

// Picks the source of the name. With a return window it comes from the reactor, and if there is
// none the record keeps what it had; otherwise the preference is used, empty when never stored.
void CWorldSetupWnd::FillPlayerName()
{
    uint8_t* record = Record();
    classGame* game = GetGame();
    if (!record || (game && game->IsMultiplayer() && !game->IsHost())) return;   // a guest keeps the host's record
    if (game && game->HasReturnWindow()) {
        if (CTidewellReactor* bridge = GetTidewellReactor())
            WriteRecordText(record, L::kPlayerName, L::kPlayerNameSize, bridge->GetPlayerName().c_str());
        return;
    }
    WriteRecordText(record, L::kPlayerName, L::kPlayerNameSize, Preference("PlayerName", "").c_str());
}

// Fills the combo and selects the scenario played last. Each item's value is its index in
// m_scenarios, which is what the combo's event later hands to ChooseScenario, so the list must not
// be reordered while the combo holds these items.
void CWorldSetupWnd::FillScenarios()
{
    auto* combo = dynamic_cast<CSimpleComboBox*>(GetControl(kScenarioCombo));
    const std::string last = Preference("LastScenario", "Campaign 2012");
    if (combo) combo->ClearItems();
    // -1 means no scenario. When several share the remembered name, the first one found is kept.
    int32_t chosen = -1;
    for (size_t i = 0; i < m_scenarios.size(); ++i) {
        if (combo) combo->AddItem(m_scenarios[i]->scenarioName.c_str(), static_cast<int32_t>(i), 0);
        if (chosen < 0 && m_scenarios[i]->scenarioName == last) chosen = static_cast<int32_t>(i);
    }
    if (chosen < 0 && !m_scenarios.empty()) chosen = 0;   // "LastScenario" names none of them
    // The combo's own notification chooses; without the combo (or with an empty list) directly.
    if (combo && chosen >= 0)
        combo->SelectValue(chosen, 1);
    else
        ChooseScenario(chosen);
}

// Makes a list entry the current choice and writes it to the record. An index outside the list,
// such as -1 for an empty one, only drops the choice: the scenario controls and the record's
// scenario fields stay as they were. Names and settings are shown again in both cases.
void CWorldSetupWnd::ChooseScenario(int32_t index)
{
    if (m_chosen) {
        // Choosing the same scenario again is fine, because the list's own reference keeps it
        // alive between this Release and the AddRef below.
        m_chosen->Release();
        m_chosen = nullptr;
    }
    if (index >= 0 && static_cast<size_t>(index) < m_scenarios.size()) {
        m_chosen = m_scenarios[static_cast<size_t>(index)];
        m_chosen->AddRef();
        SetControlText(kScenarioName, m_chosen->scenarioName.c_str());
        SetControlText(kScenarioDescription, m_chosen->description.c_str());
        SetControlImage(kScenarioImage, LogoPath(m_chosen).c_str(), 0);
        RecordScenario(m_chosen);
    }
    ShowNamesFromRecord();
    RefreshSettings();
}

void CWorldSetupWnd::ShowNamesFromRecord()
{
    const uint8_t* record = Record();
    if (!record) return;
    SetEntryText(kGameNameValue, ReadRecordText(record, L::kGameName, L::kGameNameSize).c_str(), kNameLimit);
    SetEntryText(kPlayerNameValue, ReadRecordText(record, L::kPlayerName, L::kPlayerNameSize).c_str(), kNameLimit);
}

// Passes the value from the record through the slider and back, so record, slider, picture and
// text end up agreeing. A record holding difficulty 12 is cut to 9, shown as 9 and stored as 9.
void CWorldSetupWnd::RefreshSetting(Setting setting)
{
    const SettingInfo& s = kSettings[setting];
    uint32_t value = InRange(setting, Value(s.offset));
    // Moving the slider from code can raise the same event as a drag. The flag makes HandleEvent
    // ignore it, which would otherwise call back into this method and send the record.
    m_refreshing = true;
    if (GetControl(s.slider)) {
        SetControlPosition(s.slider, static_cast<int32_t>(value));
        // The position is read back because the slider has the last word on what it accepted. It
        // is brought into range again, since it indexes the pictures below.
        value = InRange(setting, static_cast<uint32_t>(GetControlPosition(s.slider)));
    }
    m_refreshing = false;
    SetValue(s.offset, value);
    SetControlImage(s.picture, s.pictures[value], 0);
    char text[256];
    GetStatDescriptionText(s.name, value, text, sizeof text, false);
    SetControlText(s.value, text);
}

void CWorldSetupWnd::RefreshSettings()
{
    for (int32_t s = 0; s < kSettingCount; ++s) RefreshSetting(static_cast<Setting>(s));
}

void CWorldSetupWnd::OnShow()
{
    RefreshSettings();
    classGame* game = GetGame();
    // Describes the setting whose container Show leaves visible: speed in online mode, difficulty
    // otherwise.
    ShowInformation(game && game->IsOnlineMode() ? kSpeed : kDifficulty);
}

void CWorldSetupWnd::ShowInformation(Setting setting)
{
    SetControlText(kInformationContentTitle, Text(kSettings[setting].infoTitle));
    SetControlText(kInformationValue, Text(kSettings[setting].infoBody));
}

void CWorldSetupWnd::Show()
{
    classEditFieldWin::Show();
    if (uint8_t* record = Record()) {
        WriteRecordText(record, L::kPlayerName, L::kPlayerNameSize, Preference("PlayerName", "").c_str());
        SetEntryText(kPlayerNameValue, ReadRecordText(record, L::kPlayerName, L::kPlayerNameSize).c_str(), kNameLimit);
        // Writes the kept choice into the record again, so that the record names the scenario on
        // display.
        if (m_chosen) RecordScenario(m_chosen);
        // RefreshSettings does not cover the four checkboxes, so they are set from the record
        // here. A nonzero field counts as checked.
        for (int32_t i = 0; i < 4; ++i) SetControlChecked(kRandomPopulation + i, Value(kRandomFields[i]) != 0 ? 1 : 0);
    }
    if (const SetupSceneLink& scene = GetSetupSceneLink(); scene.setCamera) scene.setCamera("Cam_WorldSetup", 0.5f);
    classGame* game = GetGame();
    const bool online = game && game->IsOnlineMode();
    for (MWin* container : {m_difficultyContainer, m_speedContainer}) {
        if (!container) continue;
        // True when the container suits the mode. Online, the speed container matches (true ==
        // true) and difficulty does not (false == true); offline it is the reverse, so just one of
        // the two is shown.
        if ((container == m_speedContainer) == online)
            container->Show();
        else
            container->Hide(0);
    }
}

// Moves a setting one place for an arrow button. At either end the step is refused without
// wrapping: difficulty 9 + 1 = 10 exceeds 9, so nothing is stored, shown or sent.
void CWorldSetupWnd::Step(Setting setting, int32_t delta)
{
    const SettingInfo& s = kSettings[setting];
    const uint32_t next = Value(s.offset) + static_cast<uint32_t>(delta);
    if (next > s.max) return;   // unsigned: 0 - 1 is refused as well
    SetValue(s.offset, next);
    // Comes before SendRecord, so the record goes out with its settings already brought into
    // range.
    RefreshSettings();
    ShowInformation(setting);
    SendRecord();
}

void CWorldSetupWnd::SelectScenario(const char* name)
{
    if (!name) return;
    // A caller may ask before the window was ever shown, so the layout is loaded on demand. If the
    // window still isn't ready, the request is dropped.
    if (!IsReady()) {
        LoadLayout();
        if (!IsReady()) return;
    }
    // The default for an unknown name: the first scenario, or -1 with an empty list, which makes
    // ChooseScenario drop the choice.
    int32_t index = m_scenarios.empty() ? -1 : 0;
    for (size_t i = 0; i < m_scenarios.size(); ++i) {
        if (m_scenarios[i]->scenarioName == name) {
            index = static_cast<int32_t>(i);
            break;
        }
    }
    if (auto* combo = dynamic_cast<CSimpleComboBox*>(GetControl(kScenarioCombo)); combo && index >= 0)
        combo->SelectValue(index, 1);
    else
        ChooseScenario(index);
    // Uses m_chosen straight after SelectValue, so it counts on the combo's notification having
    // run ChooseScenario by then. With the window on display, the world gets its scenario from
    // Create instead.
    if (m_chosen && IsHiddenInTree())
        if (classWorld* world = GetWorld()) world->SetScenario(m_chosen);
}

// A scenario name that isn't in the local list selects the first scenario, and ChooseScenario then
// writes that one's name and logo over the received ones.
void CWorldSetupWnd::ShowReceivedRecord()
{
    const uint8_t* record = Record();
    if (!record) return;
    // The host's name may fill its field without a terminator.
    SelectScenario(ReadRecordText(record, L::kScenarioName, L::kScenarioNameField).c_str());
}

void CWorldSetupWnd::StoreNameAndHide()
{
    // The entry counts only while the window is on display; hidden, the name in the record and the
    // preferences is left alone.
    if (!IsHiddenInTree()) {
        const char* entry = GetEntryText(kPlayerNameValue);
        WriteRecordText(Record(), L::kPlayerName, L::kPlayerNameSize, entry ? entry : "");
        // Read back from the record, so the preference holds the name as cut to its field.
        if (PrefsFile* prefs = GetPreferences())
            prefs->WriteString(kSection, "PlayerName", ReadRecordText(Record(), L::kPlayerName, L::kPlayerNameSize).c_str());
    }
    Hide(1);
}

// Takes over both names, stores them as preferences, sends the record and only then opens the next
// screen, so the record is complete by the time that screen opens. The window is hidden last.
void CWorldSetupWnd::Create()
{
    uint8_t* record = Record();
    const char* gameName = GetEntryText(kGameNameValue);
    const char* playerName = GetEntryText(kPlayerNameValue);
    // kNameLimit + 1 is 100 bytes: 99 characters and the terminator.
    WriteRecordText(record, L::kGameName, kNameLimit + 1, gameName ? gameName : "");
    WriteRecordText(record, L::kPlayerName, kNameLimit + 1, playerName ? playerName : "");
    if (PrefsFile* prefs = GetPreferences()) {
        prefs->WriteString(kSection, "GameName", ReadRecordText(record, L::kGameName, L::kGameNameSize).c_str());
        prefs->WriteString(kSection, "PlayerName", ReadRecordText(record, L::kPlayerName, L::kPlayerNameSize).c_str());
    }
    SendRecord();
    classGame* game = GetGame();
    CMultiplayerEngine* engine = game ? game->GetMultiplayerEngine() : nullptr;
    // Only a host with a live server connection goes on to the network game's setup, after its
    // room, if there is one, has published the settings. All other cases take the local path
    // below.
    if (game && game->IsMultiplayer() && game->IsHost() && engine && engine->IsConnectedToServer(FALSE)) {
        if (CGameSetupWnd* room = FindGameSetupWnd()) room->PublishGameSettings();
        game->OpenGameSetup();
    } else {
        if (classWorld* world = GetWorld()) {
            // Player and scenario are set before candidate setup opens for that scenario.
            world->SetActivePlayer(0);
            world->SetScenario(m_chosen);
        }
        if (game) game->OpenCandidateSetupForScenario(false);
    }
    StoreNameAndHide();
}

// Does the local part of Create without the screen: the preferences are not written and no other
// screen is opened. On failure it returns before the world is touched or the record sent.
bool CWorldSetupWnd::TakeUnseen()
{
    LoadLayout();
    // IsReady is called for its effect, not its answer; the next line checks whether it worked.
    if (!IsInitialized()) IsReady();   // its controls and scenario list, once the layout's records are in
    if (!IsInitialized() || !m_chosen) return false;
    RefreshSettings();   // the record's values brought into their ranges, as shown
    if (classWorld* world = GetWorld()) {
        world->SetActivePlayer(0);
        world->SetScenario(m_chosen);
    }
    SendRecord();
    return true;
}

// Only the player name is put away in the preferences. Settings already changed stay in the
// record, since each change was written at once.
void CWorldSetupWnd::Back()
{
    StoreNameAndHide();
    classGame* game = GetGame();
    if (game && game->IsMultiplayer())
        game->ReturnToLobby();
    else
        PresentPopup(kTitleMenuKind, nullptr);
}

// Returns 1 for an event it has dealt with and 0 for one it leaves. The low half of the code word
// is the index of the control concerned.
int32_t CWorldSetupWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    switch (code) {
    case 0x8045:   // the scenario combo
        // The event's first parameter is the item's value, which FillScenarios made the index in
        // m_scenarios.
        ChooseScenario(static_cast<int32_t>(first));
        return 1;
    case 0x8301:   // a slider moved
        if (m_refreshing) return 1;
        for (int32_t s = 0; s < kSettingCount; ++s) {
            const SettingInfo& info = kSettings[s];
            if (info.slider != index) continue;
            // The new position must reach the record before RefreshSetting runs, because that
            // method starts from the record and would otherwise push the slider back to the old
            // value.
            SetValue(info.offset, InRange(static_cast<Setting>(s), static_cast<uint32_t>(GetControlPosition(index))));
            RefreshSetting(static_cast<Setting>(s));
            ShowInformation(static_cast<Setting>(s));
            SendRecord();
        }
        return 1;
    case 0x8036: {   // a title or value text clicked
        static const std::pair<int32_t, Setting> texts[] = {
            {kDomesticTitle, kLength}, {kDomesticValue, kLength}, {kSpeedTitle, kSpeed},
            {kSpeedValue, kSpeed},     {kEconomyTitle, kFunds},   {kEconomyValue, kFunds},
            {kDifficultyTitle, kDifficulty}, {kDifficultyValue, kDifficulty}};
        for (const auto& [control, setting] : texts) {
            if (control == index) {
                ShowInformation(setting);
                return 1;
            }
        }
        return 0;
    }
    case MWinMsg::LeftClick:
        // The domestic controls stand for the campaign length and the economy controls for the
        // starting funds.
        if (index == kDomesticPicture || index == kEconomyPicture) {
            ShowInformation(index == kDomesticPicture ? kLength : kFunds);
            return 1;
        }
        if (index == kSpeedPicture || index == kDifficultyPicture) {
            ShowInformation(index == kSpeedPicture ? kSpeed : kDifficulty);
            RefreshSettings();
            return 1;
        }
        return 0;
    case MWinMsg::ButtonClicked: {
        classGame* game = GetGame();
        if (index == kCreate) {
            if (game) game->PlayGuitarPluck(4);
            Create();
        } else if (index == kBack) {
            if (game) game->PlayGuitarPluck(1);
            Back();
        } else if (index >= kDomesticLeft && index <= kDifficultyRight) {
            // The arrows come in left and right pairs in the order of the settings, so half the
            // offset gives the setting and its parity the direction. kSpeedRight is 38: offset 3,
            // order[1] is kSpeed, and odd means +1. kDifficultyLeft is 41: offset 6, order[3], and
            // even means -1.
            const int32_t offset = index - kDomesticLeft;
            static const Setting order[4] = {kLength, kSpeed, kFunds, kDifficulty};
            Step(order[offset / 2], offset % 2 == 0 ? -1 : 1);
        } else if (index >= kRandomPopulation && index <= kRandomIssues) {
            const size_t field = kRandomFields[index - kRandomPopulation];
            // The record decides the new state and the checkbox follows it, so a stored 7 turns to
            // 0 and the next click makes it 1. Nothing is sent here; the switch travels with the
            // next SendRecord, at the latest the one in Create.
            const uint32_t now = Value(field) != 0 ? 0 : 1;
            SetValue(field, now);
            SetControlChecked(index, static_cast<int32_t>(now));
        }
        // Every button click is consumed, even one on a button not handled above.
        return 1;
    }
    default:
        return 0;
    }
}

// COptionsWnd: rows are built once, at the first Initialize, from the values of that moment;
// each change is applied and written at once.
#include "game/screens/COptionsWnd.h"
#include "game/screens/ShowNewsMirror.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/SoundManager.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/ResourceTasks.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/WidenedFieldOfView.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/online/OnlineGameLeave.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/COptionsSectionEntry.h"
#include "game/screens/COptionsSliderEntryWnd.h"
#include "game/screens/COptionsSpinnerEntryWnd.h"
#include "game/screens/COptionsYesNoEntryWnd.h"
#include "game/screens/CSaveLoadWnd.h"
#include "game/screens/OptionsServices.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameScreens.h"
#include "game/shell/GameStrings.h"
#include "game/shell/Preferences.h"
#include "game/shell/SaveGameManager.h"
#include "game/shell/ShellSaveGames.h"

namespace {

// Builds the options screen's rows into three list columns and carries each change to the running
// game and the settings file. Initialize binds the controls and builds the rows; a row later
// reports a change to HandleEvent, which passes the option id to OptionChanged. The rows hold the
// values shown, and m_rows finds them by option id. Services that are not set are skipped, with
// the settings or fixed defaults in their place. Show also fits the shared scene's camera to the
// view, and OnHide gives the camera its old angle back.
COptionsWnd* g_options = nullptr;
// Shared by the whole program rather than kept in the window, so a new options window does not
// repeat the notice.
bool g_restartNoticeShown = false;

constexpr const char* kTable = "OptionsWnd";
constexpr int32_t kTitleMenuKind = 0;
constexpr int32_t kSaveLoadKind = 10;
constexpr int32_t kMainScreenKind = 19;

// Entry i names control i; BindControls relies on this order.
const char* const kNames[COptionsWnd::kControlCount] = {
    "Options_QuickSave_Button", "Options_SaveLoad_Button", "Options_Menu_Button", "Options_Done_Button", "Back",
    "Options_Bottom_Right",     "Options_ListBox_Back_1",  "Options_ListBox_Back_2", "Options_ListBox_Back_3",
    "Option_Model_View",        "Options_Background_Sheet"};

// The tutorial switches that "ShowHelpOnStartGame" turns on and off together.
const char* const kTutorialKeys[] = {"ShowHelpOnStartGame",        "ShowAdTutorial",
                                     "ShowSpeechTutorial",         "ShowFundraiseTutorial",
                                     "ShowBuildTutorial",          "ShowSpecialInterestTutorial",
                                     "ShowBattlegroundStateTutorial", "ShowStrongLeadStateTutorial",
                                     "ShowEndorsementTutorial",    "ShowPRCandPCTutorial",
                                     "ShowRunningMateTutorial"};

const char* Text(const char* key)
{
    StringTableManager* tables = GetStringTables();
    // Without string tables the key itself is shown as the text.
    return tables ? tables->GetString(kTable, key) : key;
}

void WriteInt(const char* section, const char* key, int32_t value)
{
    if (PrefsFile* prefs = GetPreferences()) prefs->WriteInt(section, key, value);
}

int32_t ReadInt(const char* section, const char* key, int32_t fallback)
{
    PrefsFile* prefs = GetPreferences();
    return prefs ? prefs->ReadInt(section, key, fallback) : fallback;
}

// A volume of the sound manager as a whole per cent; a hand-edited value outside 0..1 (or not a
// number) is brought into range.
int32_t Percent(float volume)
{
    // Rounding has no usable result for NaN or infinity, so they count as 0. Otherwise 0.5 gives
    // 50, and 1.7 gives 170, which is cut to 100.
    if (!std::isfinite(volume)) return 0;
    return std::clamp(static_cast<int32_t>(std::lround(volume * 100.0f)), 0, 100);
}

}   // namespace

// The section, slider and spinner paths are the ones those rows' constructors pass to Build; they
// have to change together, or LoadLayout prepares a layout that no row uses.
const char* const COptionsWnd::kRowLayouts[4] = {"screens/OptionsSectionEntry.kvpack", "screens/OptionsSliderEntry.kvpack",
                                                 "screens/OptionsSpinnerEntry.kvpack",
                                                 "screens/OptionsYesNoEntry.kvpack"};

COptionsWnd::COptionsWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("OptionsWnd");
    SetLayoutName("screens\\OptionsWnd.kvpack");
    SetUsesLayout(1);
    if (!g_options) {
        g_options = this;
        // Lets other code bring the ShowNews row up to date. The row is set without notifying, so
        // OptionChanged does not run and the setting is not written a second time.
        ShowNewsMirrorHook() = [](int32_t on) {
            if (g_options) g_options->SetYesNoValue(kShowNews, on, 0);
        };
    }
}

COptionsWnd::~COptionsWnd()
{
    StopFrameUpdates();
    if (g_options == this) {
        g_options = nullptr;
        // The hook goes together with the window it serves; a window that is not the registered
        // one leaves both alone.
        ShowNewsMirrorHook() = nullptr;
    }
}

COptionsWnd* FindOptionsWnd() { return g_options; }

bool COptionsWnd::WasRestartNoticeShown() { return g_restartNoticeShown; }
void COptionsWnd::ResetRestartNotice() { g_restartNoticeShown = false; }

void COptionsWnd::LoadLayout()
{
    if (m_layoutRequested) return;
    // The rows are made in one go at the first Initialize: their layouts first, and their
    // pictures queued. The screen does not wait for the pictures: a row pack that fails to load
    // would otherwise keep the options from ever opening (its load is retried, never finished).
    CDrawManager* draw = GetDrawManager();
    for (const char* layout : kRowLayouts) {
        // The records are fetched even without a draw manager; only the queueing of the pictures
        // needs one.
        AcquireLayoutRecords(layout);
        if (!draw) continue;
        // If there is no memory for the task, only this layout's early picture loading is dropped.
        auto* task = new (std::nothrow) CLoadTexturePack(layout, nullptr);
        if (!task) continue;
        // A reference is held across the check and the queueing and given back afterwards, so a
        // task that is not queued is let go here as well.
        task->AddRef();
        if (!task->RefusesFollowUp()) draw->QueueTask(task);
        task->Release();
    }
    classEditFieldWin::LoadLayout();
}

int32_t COptionsWnd::IsReady() { return classEditFieldWin::IsReady(); }

void COptionsWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;   // no layout yet: initialised once it loads
    // The rows are built before the base class finishes initialising. OptionChanged tests
    // IsInitialized, so the multisample setting written back during the build does not raise the
    // restart notice.
    BindControls();
    classEditFieldWin::Initialize();
    StartFrameUpdates();
}

void COptionsWnd::BindControls()
{
    // The names must be bound before CreateControls, since everything below looks the controls up
    // by id.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kNames[i], i);
    CreateControls();
    SetControlText(kQuickSave, Text("QuickSaveBtn"));
    SetControlText(kSaveLoad, Text("SaveLoadBtn"));
    SetControlText(kMainMenu, Text("MainMenuBtn"));
    SetControlText(kDone, Text("DoneBtn"));
    SetControlText(kBack, Text("DoneBtn"));
    SetChildText("Options_Title", Text("ScreenTitle"));
    for (int32_t c = 0; c < kColumnCount; ++c) {
        Column& column = m_columns[c];
        // The column lists must have consecutive control ids starting at kColumn1.
        column.list = dynamic_cast<CCustomListBox*>(GetControl(kColumn1 + c));
        column.used = 0;
        column.capacity = column.list ? column.list->GetHeight() : 0;
        // A missing list counts as full from the start, so Place passes over it.
        column.full = column.list == nullptr;
    }
    PrepareView();
    BuildRows();
}

void COptionsWnd::PrepareView()
{
    auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kModelView));
    const SetupSceneLink& scene = GetSetupSceneLink();
    CScene* shared = view && scene.getScene ? scene.getScene(0) : nullptr;
    // Without the view or the shared scene the screen simply has no picture; the rows are built
    // all the same.
    if (!shared) return;
    if (scene.setCandidate) scene.setCandidate(nullptr);
    view->AttachScene(shared, nullptr, nullptr);
    view->Show();
    view->SetupCamera();
    view->SetAutoRotateSpeed(0.0f);
    const float direction[3] = {1.0f, -1.0f, 1.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    view->SetLight(direction, white);
    if (OptionsServices& services = GetOptionsServices(); services.moveCamera) services.moveCamera(kCamera, 0.0f);
}

std::string COptionsWnd::NextBullet()
{
    char text[4];
    std::snprintf(text, sizeof text, "%c", m_bulletLetter);
    // The letter stops at Z, so any further rows repeat it.
    if (m_bulletLetter < 'Z') ++m_bulletLetter;
    return text;
}

void COptionsWnd::Register(COptionsEntryWnd* row)
{
    row->SetMessageTarget(this);
    const int32_t id = row->GetOptionId();
    // Headings have the id -1 and get no slot. An id outside the slots is not stored either, so
    // GetRow finds no row for it.
    if (id >= 0 && id < kOptionSlots) m_rows[id] = row;
}

template <class Make>
bool COptionsWnd::Place(Make make)
{
    // First fit: the row is made anew for each open column, because its list is a constructor
    // argument and its height is known only once it is built. With 260 of 300 used, a row of
    // height 50 is deleted and the next column tried; one of height 40 fills the column exactly
    // and is taken. If no column has room the option gets no row, and GetRow returns null for it.
    for (Column& column : m_columns) {
        if (column.full || !column.list) continue;
        COptionsEntryWnd* row = make(column.list);
        if (column.used + row->GetHeight() > column.capacity) {
            delete row;
            continue;
        }
        column.list->AddEntry(row, 0, 0);
        column.used += row->GetHeight();
        Register(row);
        return true;
    }
    return false;
}

void COptionsWnd::AddSection(const char* key)
{
    Place([&](CCustomListBox* list) {
        auto* row = new COptionsSectionEntry(list);
        row->SetLabel(Text(key));
        return row;
    });
}

void COptionsWnd::AddSlider(int32_t id, const char* label, const char* description, int32_t value, int32_t maximum,
                            int32_t notches)
{
    // The letter is drawn outside the maker, which Place may run several times for one row; drawn
    // inside, it would skip letters.
    const std::string bullet = NextBullet();
    Place([&](CCustomListBox* list) {
        auto* row = new COptionsSliderEntryWnd(list, id);
        row->SetBullet(bullet.c_str());
        row->SetLabel(Text(label));
        if (description) row->SetDescription(Text(description));
        // The range comes before the value, because SetValue refuses anything above the current
        // maximum. The clamp keeps an out-of-range setting from being refused and leaving the row
        // at its initial value.
        row->SetRange(maximum, notches);
        row->SetValue(std::clamp(value, 0, maximum), false);
        return row;
    });
}

void COptionsWnd::AddYesNo(int32_t id, const char* label, const char* description, int32_t value)
{
    const std::string bullet = NextBullet();
    Place([&](CCustomListBox* list) {
        auto* row = new COptionsYesNoEntryWnd(list, id);
        row->SetBullet(bullet.c_str());
        row->SetLabel(Text(label));
        if (description) row->SetDescription(Text(description));
        row->SetAnswerTexts(Text("YesLabel"), Text("NoLabel"));
        // Set without notifying: this is the value already in force, not a change.
        row->SetValue(value, false);
        return row;
    });
}

void COptionsWnd::AddSpinner(int32_t id, const char* label, const char* description,
                             const std::vector<std::string>& items, int32_t selection)
{
    const std::string bullet = NextBullet();
    Place([&](CCustomListBox* list) {
        auto* row = new COptionsSpinnerEntryWnd(list, id);
        row->SetBullet(bullet.c_str());
        row->SetLabel(Text(label));
        if (description) row->SetDescription(Text(description));
        row->SetItems(items, selection);
        return row;
    });
}

void COptionsWnd::BuildResolutionList(std::vector<std::string>& items, int32_t& selection)
{
    OptionsServices& services = GetOptionsServices();
    const std::vector<GFXResolution> modes = services.displayModes ? services.displayModes() : std::vector<GFXResolution>{};
    // m_resolutionModes maps a spinner item to its place in the device's list. The two differ once
    // modes are skipped: 800 x 600, 800 x 600, 1024 x 768 gives two items and the positions 0 and
    // 2.
    m_resolutionModes.clear();
    items.clear();
    selection = 0;
    const int32_t width = ReadInt("Video", "DisplayWidth", 0);
    const int32_t height = ReadInt("Video", "DisplayHeight", 0);
    for (size_t i = 0; i < modes.size(); ++i) {
        const GFXResolution& mode = modes[i];
        // A mode without a width or height is left out.
        if (mode.width == 0 || mode.height == 0) continue;
        bool seen = false;
        // The device can list one size several times; the first entry stands for all of them.
        for (size_t j = 0; j < i && !seen; ++j) seen = modes[j].width == mode.width && modes[j].height == mode.height;
        if (seen) continue;
        char text[48];
        std::snprintf(text, sizeof text, "%lu x %lu", static_cast<unsigned long>(mode.width),
                      static_cast<unsigned long>(mode.height));
        // Compared as 64-bit numbers, so a large unsigned size cannot wrap round to match a
        // negative setting. If nothing matches, the first item stays selected.
        if (static_cast<int64_t>(mode.width) == width && static_cast<int64_t>(mode.height) == height)
            selection = static_cast<int32_t>(items.size());
        items.emplace_back(text);
        m_resolutionModes.push_back(i);
    }
    m_currentResolution = selection;
}

void COptionsWnd::AddMultisampleRow()
{
    OptionsServices& services = GetOptionsServices();
    const int32_t maximum = services.maxMultisample ? services.maxMultisample() : 0;
    // Without a stored setting the highest count counts as the current one.
    const int32_t current = ReadInt("Video", "Multisample", maximum);
    std::vector<std::string> items;
    char text[128];
    // Item 0 is Off and item n stands for 2 to the power n samples, which OptionChanged relies on
    // to turn the index back into a count. With a maximum of 8 the items are Off, 2, 4 and 8; a
    // setting of 4 selects item 2, and 1 << 2 writes 4 again.
    std::snprintf(text, sizeof text, "%s %s", Text("Multisample"), Text("MultisampleOff"));
    items.emplace_back(text);
    int32_t selection = 0;
    // Counts above 16 are no device's; a hand-edited maximum does not make the list endless.
    for (int32_t count = 2; count <= std::min(maximum, 16); count *= 2) {
        std::snprintf(text, sizeof text, "%s %d%s", Text("Multisample"), count, Text("MultisampleX"));
        if (count == current) selection = static_cast<int32_t>(items.size());
        items.emplace_back(text);
    }
    AddSpinner(kMultisample, "Multisample", "MultisampleDesc", items, selection);
    // The setting is written back at once: a count with no item becomes Off.
    OptionChanged(kMultisample);
}

void COptionsWnd::BuildRows()
{
    // The rows are built once; a second call would add them all to the columns again.
    if (m_rowsBuilt) return;
    m_rowsBuilt = true;
    OptionsServices& services = GetOptionsServices();
    SoundManager* sound = GetSoundManager();
    SaveGameManager* saves = GetSaveGameManager();

    AddSection("Video");
    std::vector<std::string> resolutions;
    int32_t selection = 0;
    BuildResolutionList(resolutions, selection);
    AddSpinner(kResolution, "Resolution", "ResolutionDesc", resolutions, selection);
    AddMultisampleRow();
    // Without the running game's services the rows show what the settings say.
    AddYesNo(kHardwareCursor, "HardwareMouseCursor", "HardwareMouseCursorDesc",
             services.drawsOwnCursor ? (services.drawsOwnCursor() ? 0 : 1) : ReadInt("Video", "HardwareMouseCursor", 0));
    AddYesNo(kDrawOutlines, "DrawOutlines", "DrawOutlinesDesc",
             services.drawOutlines ? services.drawOutlines() : ReadInt("Display", "DrawOutlines", 1));
    // The rate lies in 1 to 5, so a setting of 9 shows as 5. The slider itself starts at 0, which
    // is why OptionChanged clamps again.
    AddSlider(kIconScaleRate, "MapIconScalingRate", "MapIconScalingRatedDesc",
              std::clamp(services.iconScaleRate ? services.iconScaleRate() : ReadInt("Display", "MapIconScaleRate", 5), 1, 5),
              5, 5);
    // Closing the column makes the next heading start in the following one, even if there is room
    // left here.
    m_columns[0].full = true;

    AddSection("Audio");
    // Without a sound manager the volume rows show 100.
    AddSlider(kMusicVolume, "MusicVolume", "MusicVolumeDesc", sound ? Percent(sound->GetMusicVolume()) : 100, 100, 100);
    AddSlider(kEventMusicVolume, "EventMusicVolume", "EventMusicVolumeDesc",
              sound ? Percent(sound->GetEventMusicVolume()) : 100, 100, 100);
    AddSlider(kSfxVolume, "SfxVolume", "SfxVolumeDesc", sound ? Percent(sound->GetSfxVolume()) : 100, 100, 100);
    m_columns[1].full = true;

    AddSection("GameOptions");
    AddYesNo(kAutoSave, "AutoSave", "AutoSaveDesc", saves ? (saves->IsAutoSaveEnabled() ? 1 : 0) : 1);
    // The slider covers 0 to 10, but OptionChanged stores at least 1.
    AddSlider(kAutoSaveInterval, "TurnsBeforeAutoSaving", "TurnsBeforeAutoSavingDesc",
              saves ? static_cast<int32_t>(saves->GetAutoSaveInterval()) : 3, 10, 10);
    AddYesNo(kShowHelp, "ShowHelpOnStartGame", nullptr, ReadInt("GameOptions", "ShowHelpOnStartGame", 0));
    // One default for the key wherever it is read: the shipped settings' 1.
    AddYesNo(kShowNews, "ShowNews", nullptr, ReadInt("GameOptions", "ShowNews", 1));
    AddYesNo(kSnapBack, "SnapBackWhenRotating", nullptr,
             services.snapBack ? services.snapBack() : ReadInt("GameOptions", "SnapBackWhenRotating", 1));
    AddYesNo(kBobbling, "AnimatedBobbling", nullptr,
             services.bobbling ? services.bobbling() : ReadInt("GameOptions", "AnimatedBobbling", 1));

    // The lists are laid out once, after all their rows have been added.
    for (Column& column : m_columns)
        if (column.list) column.list->Relayout();
    m_restartList = {0, 1, 3, 4, 2};
}

COptionsEntryWnd* COptionsWnd::GetRow(int32_t optionId) const
{
    return optionId >= 0 && optionId < kOptionSlots ? m_rows[optionId] : nullptr;
}

CCustomListBox* COptionsWnd::GetColumn(int32_t column) const
{
    return column >= 0 && column < kColumnCount ? m_columns[column].list : nullptr;
}

int32_t COptionsWnd::GetSliderValue(int32_t optionId) const
{
    const COptionsEntryWnd* row = GetRow(optionId);
    // -1 means there is no such slider, which no real value can be, since sliders start at 0.
    return row && row->GetKind() == COptionsEntryWnd::kSlider ? row->GetValue() : -1;
}

int32_t COptionsWnd::GetSpinnerValue(int32_t optionId) const
{
    const COptionsEntryWnd* row = GetRow(optionId);
    return row && row->GetKind() == COptionsEntryWnd::kSpinner ? row->GetValue() : -1;
}

int32_t COptionsWnd::GetYesNoValue(int32_t optionId) const
{
    const COptionsEntryWnd* row = GetRow(optionId);
    // 0 means No and also that there is no such row; a caller that must tell them apart has to ask
    // GetRow.
    return row && row->GetKind() == COptionsEntryWnd::kYesNo ? row->GetValue() : 0;
}

void COptionsWnd::SetYesNoValue(int32_t optionId, int32_t value, int32_t notify)
{
    COptionsEntryWnd* row = GetRow(optionId);
    // The kind is checked before the cast, so an id that belongs to a slider or a spinner is
    // ignored.
    if (row && row->GetKind() == COptionsEntryWnd::kYesNo)
        static_cast<COptionsYesNoEntryWnd*>(row)->SetValue(value, notify != 0);
}

bool COptionsWnd::InRestartList(int32_t optionId) const
{
    return std::find(m_restartList.begin(), m_restartList.end(), optionId) != m_restartList.end();
}

void COptionsWnd::OptionChanged(int32_t optionId)
{
    COptionsEntryWnd* row = GetRow(optionId);
    // An option whose row found no place in the columns is neither applied nor written.
    if (!row) return;
    const int32_t value = row->GetValue();
    OptionsServices& services = GetOptionsServices();
    SoundManager* sound = GetSoundManager();
    SaveGameManager* saves = GetSaveGameManager();
    switch (optionId) {
    case kResolution: {
        if (value < 0 || static_cast<size_t>(value) >= m_resolutionModes.size()) return;
        // The device's list is fetched afresh, so the position stored when the rows were built is
        // checked against its present length before use.
        const std::vector<GFXResolution> modes = services.displayModes ? services.displayModes() : std::vector<GFXResolution>{};
        const size_t position = m_resolutionModes[static_cast<size_t>(value)];
        if (position >= modes.size()) return;
        const GFXResolution mode = modes[position];
        // The settings hold signed 32-bit numbers; a size that does not fit is dropped before
        // either value is written, so width and height stay a pair.
        if (mode.width < 1 || mode.height < 1 || mode.width > INT32_MAX || mode.height > INT32_MAX) return;
        WriteInt("Video", "DisplayWidth", static_cast<int32_t>(mode.width));
        WriteInt("Video", "DisplayHeight", static_cast<int32_t>(mode.height));
        break;
    }
    case kMultisample:
        // Turns the item index back into a count: 0 is Off and 3 gives 1 << 3 = 8. The limit of 30
        // keeps the shift within a signed 32-bit number.
        WriteInt("Video", "Multisample", value <= 0 ? 0 : (1 << std::min(value, 30)));
        break;
    case kHardwareCursor:
        // The service asks the opposite question: Yes to the hardware cursor means that the game
        // does not draw its own.
        if (services.setDrawsOwnCursor) services.setDrawsOwnCursor(value ? 0 : 1);
        WriteInt("Video", "HardwareMouseCursor", value);
        break;
    case kDrawOutlines:
        if (services.setDrawOutlines) services.setDrawOutlines(value);
        WriteInt("Display", "DrawOutlines", value);
        break;
    case kIconScaleRate: {
        if (services.setIconScaleRate) services.setIconScaleRate(value);
        // The rate is read back after it is set, so the file gets the one the game really uses.
        const int32_t rate = services.iconScaleRate ? services.iconScaleRate() : value;
        WriteInt("Display", "MapIconScaleRate", std::clamp(rate, 1, 5));
        break;
    }
    case kMusicVolume:
        if (sound) sound->SetMusicVolumePercent(value);
        // The volume is read back from the sound manager, so the file gets the level in force;
        // without a manager the slider's value is written.
        WriteInt("Sound", "MusicVolume", sound ? Percent(sound->GetMusicVolume()) : value);
        break;
    case kEventMusicVolume:
        if (sound) sound->SetEventMusicVolumePercent(value);
        WriteInt("Sound", "EventMusicVolume", sound ? Percent(sound->GetEventMusicVolume()) : value);
        break;
    case kSfxVolume:
        if (sound) sound->SetSfxVolumePercent(value);
        WriteInt("Sound", "SfxVolume", sound ? Percent(sound->GetSfxVolume()) : value);
        break;
    case kAutoSave:
        if (saves) saves->SetAutoSaveEnabled(value != 0);
        WriteInt("GameOptions", "AutoSave", value);
        break;
    case kAutoSaveInterval: {
        // A slider at 0 counts as 1.
        const int32_t weeks = std::clamp(value, 1, 10);
        if (saves) saves->SetAutoSaveInterval(weeks);
        WriteInt("GameOptions", "TurnsBeforeAutoSaving", weeks);
        break;
    }
    case kShowHelp:
        // One answer sets all the tutorial switches, overwriting any that were set singly,
        // although the row shows only "ShowHelpOnStartGame".
        for (const char* key : kTutorialKeys) WriteInt("GameOptions", key, value ? 1 : 0);
        break;
    case kShowNews:
        WriteInt("GameOptions", "ShowNews", value);
        break;
    case kSnapBack:
        if (services.setSnapBack) services.setSnapBack(value);
        WriteInt("GameOptions", "SnapBackWhenRotating", value);
        break;
    case kBobbling:
        if (services.setBobbling) services.setBobbling(value);
        WriteInt("GameOptions", "AnimatedBobbling", value);
        break;
    default:
        break;
    }
    // Changes made while the rows are being built come before the window is initialised and raise
    // no notice.
    if (IsInitialized() && InRestartList(optionId)) ShowRestartNotice();
}

void COptionsWnd::ShowRestartNotice()
{
    // The notice appears at most once until ResetRestartNotice, however many such options are
    // changed.
    if (g_restartNoticeShown) return;
    g_restartNoticeShown = true;
    if (CMessageBox* box = FindMessageBox())
        box->Ask(nullptr, Text("OptionRequiresRestartText"), Text("OptionRequiresRestartTitle"), CMessageBox::kOk, 1, 0,
                 0);
}

bool COptionsWnd::IsFromTitleMenu() const
{
    // The title menu marks itself before it opens the options; the running game marks nothing.
    // Any other window to return to is not the title menu.
    MWin* back = GetOptionsReturnWindow();
    // The null test is needed: with no return window and no menu screen, both sides would be null
    // and compare equal.
    return back && back == GetGameScreen(GameScreen::MainMenu);
}

void COptionsWnd::FitViewWidth()
{
    auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kModelView));
    CCamera* camera = view ? view->GetCamera() : nullptr;
    if (!camera || view->GetHeight() <= 0) return;
    view->SetupCamera();
    // The camera's own angle is taken once per showing. A second call before OnHide would
    // otherwise start from an angle this method had already changed.
    if (m_framedFieldOfView <= 0.0f) m_framedFieldOfView = camera->GetFieldOfView();
    const float width = static_cast<float>(view->GetWidth()), height = static_cast<float>(view->GetHeight());
    const float widened = WidenedFieldOfView(m_framedFieldOfView, width / height, 16.0f / 10.0f);
    // Where the sheet's edge reaches the title line-up's pedestal figure, the edge goes into the
    // gap between that figure and the pair right of it: the pedestal stands wholly behind the
    // sheet and the pair beside it, made smaller where the display is too narrow for them there.
    // (Fractions of the 16:10 frame's width, from its left.)
    constexpr float kPedestalLeft = 0.525f, kGap = 0.645f;
    MWin* sheet = GetControl(kBackgroundSheet);
    // The sheet's right edge, measured in pixels from the view's left side.
    const float edge = sheet ? static_cast<float>(sheet->GetScreenRect().right - view->GetScreenRect().left) : 0.0f;
    // A 16:10 frame is 1.6 times as wide as high, so half of it is 0.8 times the height: 800
    // pixels at a height of 1000. The ratio of tangents shrinks this when the angle has been
    // widened.
    const float halfFrame = 0.8f * height * std::tan(0.5f * m_framedFieldOfView) / std::tan(0.5f * widened);
    // Turns a fraction of the frame's width into a pixel of the view, with 0.5 at its centre. At
    // width 1600 and scale 800, 0.525 lies at 800 + 800 * 0.05 = 840.
    const auto at = [&](float fraction, float scale) { return 0.5f * width + scale * (2.0f * fraction - 1.0f); };
    float scale = halfFrame;   // pixels from the view's centre to the frame's right edge
    float shift = 0.0f;
    if (at(kPedestalLeft, scale) < edge) {
        // The part of the frame right of the gap is 0.71 of the scale and must fit between the
        // edge and the view's right side. With the edge at 900 of 1600, 700 / 0.71 is about 986,
        // so a scale of 800 stays. The gap then lies at 1032, and the shift is 900 - 1032 = -132.
        scale = std::min(scale, (width - edge) / (2.0f * (1.0f - kGap)));
        shift = edge - at(kGap, scale);
    }
    // A smaller scale needs a wider angle, and the tangents keep the relation exact; with the
    // scale unchanged this gives the widened angle again.
    camera->SetFieldOfView(2.0f * std::atan(std::tan(0.5f * widened) * halfFrame / scale));
    // The shift is given in half view widths: -132 pixels of 1600 become -0.165.
    camera->SetLensShift(2.0f * shift / width);
}

void COptionsWnd::OnHide()
{
    auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kModelView));
    CCamera* camera = view ? view->GetCamera() : nullptr;
    if (camera && m_framedFieldOfView > 0.0f) {
        // The scene is shared, so its camera gets back the angle and the centred lens it had
        // before this screen changed them.
        camera->SetFieldOfView(m_framedFieldOfView);
        camera->SetLensShift(0.0f);
    }
    // Zero makes the next FitViewWidth take the camera's angle afresh.
    m_framedFieldOfView = 0.0f;
    classEditFieldWin::OnHide();
}

void COptionsWnd::OnShow()
{
    classGame* game = GetGame();
    // This only disables the button and never enables it.
    if (!game || !game->IsCampaignRunning()) SetControlDisabled(kQuickSave, 1, 1);
}

void COptionsWnd::Show()
{
    classEditFieldWin::Show();
    classGame* game = GetGame();
    const bool multiplayer = game && game->IsMultiplayer();
    if (OptionsServices& services = GetOptionsServices(); services.moveCamera)
        services.moveCamera(kCamera, multiplayer ? 0.0f : 1.5f);
    FitViewWidth();
    SetControlVisible(kBackgroundSheet, 1, 0);
    const bool fromTitle = IsFromTitleMenu();
    for (int32_t i = kQuickSave; i <= kDone; ++i) SetControlVisible(i, fromTitle ? 1 : 0, 0);
    SetControlVisible(kBack, fromTitle ? 0 : 1, 0);
    SetControlVisible(kBottomRight, fromTitle ? 0 : 1, 0);
    if (fromTitle) return;
    // Nothing to quick-save without a running campaign, and no saving at all in a multiplayer game.
    const bool running = game && game->IsCampaignRunning();
    SetControlDisabled(kQuickSave, multiplayer || !running ? 1 : 0, multiplayer || !running ? 1 : 0);
    SetControlDisabled(kSaveLoad, multiplayer ? 1 : 0, multiplayer ? 1 : 0);
}

void COptionsWnd::LeaveMultiplayerGame()
{
    classGame* game = GetGame();
    // A single-player campaign is left untouched. The flags cleared below also make a second call
    // return here.
    if (!game || !game->IsCampaignRunning() || !game->IsMultiplayer()) return;
    // Only a bridge that exists can be in a game (asking must not start the online services), and
    // only one that hosts or has joined is: a game id alone may come from a lookup in the lobby.
    CTidewellReactor* bridge = FindTidewellReactor();
    if (bridge && (bridge->IsHosting() || bridge->HasJoined())) {
        // A started or online game is quit through the online services; one that is still
        // gathering players is cancelled instead.
        if (bridge->IsStarted() || game->IsOnlineGame())
            QuitOnlineGame(*bridge);
        else
            bridge->CancelGame();
    }
    // The flags are cleared only after the bridge has been dealt with, because the choice above
    // still asks the game about its state.
    game->SetCampaignRunning(0);
    game->SetMultiplayer(0, 0);
    if (CMultiplayerEngine* engine = game->GetMultiplayerEngine()) engine->RequestShutdown(TRUE, TRUE);
}

int32_t COptionsWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    if (code == COptionsEntryWnd::kChangedCode) {
        // The row sends its option id as the first value; the new value is read from the row
        // itself.
        OptionChanged(static_cast<int32_t>(first));
        return 0;
    }
    if (code == MWinMsg::FrameUpdate) {
        OptionsServices& services = GetOptionsServices();
        const bool moving = services.cameraMoving && services.cameraMoving();
        SetControlVisible(kBackgroundSheet, moving ? 1 : 0, 0);
        return 1;
    }
    if (code != MWinMsg::ButtonClicked) return 0;
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    switch (index) {
    case kQuickSave:
        // The game is saved before this screen gives way to the main screen.
        QuickSave();
        Hide(1);
        PresentPopup(kMainScreenKind, nullptr);
        break;
    case kSaveLoad:
        Hide(1);
        // Back from the save screen leads where this screen came from: the title menu, or this
        // menu of the running game.
        if (CSaveLoadWnd* saves = FindSaveLoadWnd())
            saves->SetReturnWindow(IsFromTitleMenu() ? GetOptionsReturnWindow() : this);
        PresentPopup(kSaveLoadKind, nullptr);
        break;
    case kMainMenu:
        // All game windows are closed and both kinds of music stopped before the title menu comes
        // up, so nothing of the campaign stays on show or audible behind it. The multiplayer game,
        // if there is one, is left last.
        HideAllGameWindows();
        if (SoundManager* sound = GetSoundManager()) {
            sound->StopCategory(SoundManager::SOUND_MUSIC);
            sound->StopCategory(SoundManager::SOUND_EVENT_MUSIC);
        }
        PresentPopup(kTitleMenuKind, nullptr);
        LeaveMultiplayerGame();
        break;
    case kDone:
        Hide(1);
        // Done leads back to where the screen was opened from: the title menu, or the running
        // game, whose world gets action mode 0.
        if (IsFromTitleMenu()) {
            PresentPopup(kTitleMenuKind, nullptr);
        } else if (classWorld* world = GetWorld()) {
            world->SetActionMode(0);
        }
        break;
    case kBack:
        if (classGame* game = GetGame()) game->PlayGuitarPluck(1);
        Hide(1);
        PresentPopup(kTitleMenuKind, nullptr);
        break;
    default:
        break;
    }
    return 1;
}

// CCandidateWnd: the editor works on one configuration object. Without keep-identity loading it
// is the configuration cache's own object, so Back and Reset drop the cached file to discard the
// player's changes; Save writes it through a temporary file so the old look survives a failure.
#include "game/candidate/CCandidateWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>
#include <system_error>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/foundation/SoundManager.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/ui/IWindowHost.h"
#include "game/shell/GameStrings.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/GFXTypes.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/ResourceTasks.h"
#include "engine/scene/SceneNodeUtility.h"
#include "engine/ui/CDial.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/PushButton.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateEditorViewWindow.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateGenerateAvatarTask.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateMaterial.h"
#include "game/candidate/CCandidateMaterialPalette.h"
#include "game/candidate/CCandidateSetupScene.h"
#include "game/candidate/CColorSelectWnd.h"
#include "game/candidate/CSaveLoadConfigsWnd.h"
#include "game/candidate/CSnapshotPopupTask.h"
#include "game/candidate/CSnapshotPopupWnd.h"
#include "game/candidate/CandidatePackage.h"
#include "game/content/classCandidateFromFile.h"
#include "game/candidate/CandidateGraphics.h"
#include "game/scene/CandidateWindowKeys.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/shell/CBXShell.h"
#include "platform/d3d9/D3D9Types.h"
#include "platform/win32/PathResolver.h"

namespace {

// Lets the player edit one candidate look and keeps the configuration, the panel's controls and
// the figure in the scene in step. Loading ends in SetWorkingConfig, which hands the configuration
// to the pages and the scene. Player input arrives through HandleEvent or OnKeyAction, is written
// to m_config first, and the scene is then told which slot to apply. m_part and m_mirror name the
// slot or pair being adjusted. The pages are reached through a table of functions that may be
// unset, and Initialize has to bind controls and create children before they can be used.
CCandidateWnd* g_editor = nullptr;

constexpr float kPi = 3.14159265358979323846f;
// Multiplying radians by this gives degrees and dividing goes back: 1.5708 radians is 90 degrees.
constexpr float kDegrees = 180.0f / kPi;
// SaveConfigUnpacked uses this size both to drop the old cached portrait and to make the new one,
// so the two calls must keep using the same pair.
constexpr int32_t kPortraitWidth = 211;
constexpr int32_t kPortraitHeight = 256;

// Without string tables the key itself is shown, so a control still gets some text.
const char* Text(const char* key)
{
    StringTableManager* tables = GetStringTables();
    return tables ? tables->GetString(CCandidateWnd::kTable, key) : key;
}

// Replaces a counted pointer. The new value gains its reference before the old one loses its own,
// so storing the same object again is harmless, and passing null just lets go.
template <class T>
void Hold(T*& slot, T* value)
{
    if (value) value->AddRef();
    if (slot) slot->Release();
    slot = value;
}

// These three are free functions because CandidateWindowKeyTargets is given plain function
// pointers. They cope with there being no editor.
bool EditorShown() { return g_editor && !g_editor->IsHiddenInTree(); }
bool SnapshotFrameShown() { return g_editor && g_editor->IsSnapshotFrameShown(); }
MWin* EditorWindow() { return g_editor; }

// The panel title's key of each body-part slot.
const char* const kPartKeys[CCandidateConfig::kPartCount] = {
    "BodyStyle", "HeadShape", "Nose", "Ears", "Ears", "Eyes", "Eyes", "Mouth", "Glasses", "HairStyle", "EyeBrows",
    "EyeBrows", "FacialHair", "Hat", "Props"};

// The panel's controls that a part hides (the rest of the panel is shown).
bool HiddenForPart(int32_t part, int32_t control)
{
    using W = CCandidateWnd;
    // The body keeps size, girth, height, flip and the yaw dial. Its position controls, the other
    // two dials and the dial titles are hidden.
    if (part == CCandidateConfig::kBody) {
        switch (control) {
        case W::kUpDownTitle: case W::kLeftRightTitle: case W::kInOutTitle: case W::kLeftRightSlider:
        case W::kUpDownSlider: case W::kInOutSlider: case W::kUpDownImage: case W::kLeftRightImage:
        case W::kInOutImage: case W::kPitchDial: case W::kRollDial: case W::kYawTitle: case W::kPitchTitle:
        case W::kRollTitle:
            return true;
        default: return false;
        }
    }
    if (part == CCandidateConfig::kEyeLeft || part == CCandidateConfig::kEyeRight || part == CCandidateConfig::kMouth) {
        if (control == W::kInOutTitle || control == W::kInOutSlider || control == W::kInOutImage) return true;
        // Relies on the three dials and their three titles being numbered one after another, so
        // inserting a control between them would hide it for eyes and mouth too.
        return control >= W::kYawDial && control <= W::kRollTitle;
    }
    return false;
}

// The adjustment panel's controls that SelectPart shows or hides.
constexpr int32_t kPanelControls[] = {
    CCandidateWnd::kSizeTitle,     CCandidateWnd::kUpDownTitle,     CCandidateWnd::kGirthTitle,
    CCandidateWnd::kLeftRightTitle, CCandidateWnd::kHeightTitle,    CCandidateWnd::kInOutTitle,
    CCandidateWnd::kSizeSlider,    CCandidateWnd::kGirthSlider,     CCandidateWnd::kHeightSlider,
    CCandidateWnd::kLeftRightSlider, CCandidateWnd::kUpDownSlider,  CCandidateWnd::kInOutSlider,
    CCandidateWnd::kFlip,          CCandidateWnd::kSizeImage,       CCandidateWnd::kGirthImage,
    CCandidateWnd::kHeightImage,   CCandidateWnd::kUpDownImage,     CCandidateWnd::kLeftRightImage,
    CCandidateWnd::kInOutImage,    CCandidateWnd::kAdjustReset,     CCandidateWnd::kYawDial,
    CCandidateWnd::kPitchDial,     CCandidateWnd::kRollDial,        CCandidateWnd::kYawTitle,
    CCandidateWnd::kPitchTitle,    CCandidateWnd::kRollTitle};

// GetValue, SetValue, ApplyValue and Limits must map sliders alike. The in-out slider has no case
// of its own in any of them and falls to default, so a new slider needs a case in all four.
float GetValue(const CCandidateConfig& c, int32_t slider, int32_t part)
{
    switch (slider) {
    case CCandidateWnd::kSizeSlider: return c.GetPartSize(part);
    case CCandidateWnd::kGirthSlider: return c.GetPartGirth(part);
    case CCandidateWnd::kHeightSlider: return c.GetPartHeight(part);
    case CCandidateWnd::kLeftRightSlider: return c.GetPartLeftRight(part);
    case CCandidateWnd::kUpDownSlider: return c.GetPartUpDown(part);
    default: return c.GetPartInOut(part);
    }
}

void SetValue(CCandidateConfig& c, int32_t slider, int32_t part, float v)
{
    switch (slider) {
    case CCandidateWnd::kSizeSlider: c.SetPartSize(part, v); break;
    case CCandidateWnd::kGirthSlider: c.SetPartGirth(part, v); break;
    case CCandidateWnd::kHeightSlider: c.SetPartHeight(part, v); break;
    case CCandidateWnd::kLeftRightSlider: c.SetPartLeftRight(part, v); break;
    case CCandidateWnd::kUpDownSlider: c.SetPartUpDown(part, v); break;
    default: c.SetPartInOut(part, v); break;
    }
}

// The scene receives just the slot and takes the number from the shared configuration, so SetValue
// has to come first.
void ApplyValue(CCandidateSetupScene* scene, int32_t slider, int32_t part)
{
    if (!scene) return;
    switch (slider) {
    case CCandidateWnd::kSizeSlider: scene->ApplyPartSize(part); break;
    case CCandidateWnd::kGirthSlider: scene->ApplyPartGirth(part); break;
    case CCandidateWnd::kHeightSlider: scene->ApplyPartHeight(part); break;
    case CCandidateWnd::kLeftRightSlider: scene->ApplyPartLeftRight(part); break;
    case CCandidateWnd::kUpDownSlider: scene->ApplyPartUpDown(part); break;
    default: scene->ApplyPartInOut(part); break;
    }
}

// Gives the name a look is cached and indexed under: "looks\Ann.candidatecfgxml" becomes "Ann".
// Both kinds of slash are accepted, one extension is cut, and a name whose sole dot comes first is
// kept whole.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// A file name of the folder that no "*.candidatecfgxml" listing matches and no other save takes.
std::string UniqueTemporaryName(const std::string& folder)
{
    // The generator is seeded once and shared by later calls. After 16 names that are already
    // taken the result is empty, which the caller treats as a failed save.
    static std::mt19937_64 generator{std::random_device{}()};
    for (int attempt = 0; attempt < 16; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof(name), "\\.~config-%016llx.tmp",
                      static_cast<unsigned long long>(generator()));
        std::string path = folder + name;
        std::error_code error;
        if (!std::filesystem::exists(bx::path::Resolve(path), error)) return path;
    }
    return {};
}

}   // namespace

// A name's position is its control number: BindControls registers them by index, and HandleEvent
// receives that index back. The order must therefore follow the control enum, and the odd
// spellings must stay as they are because they identify the controls in the layout.
const char* const CCandidateWnd::kControlNames[kControlCount] = {
    "Candidate_Title", "Candidate_Load_Button", "Candidate_Save_Button", "Candidate_Back_Button",
    "Candidate_Done_Button", "Candidate_Reset_Button_Image", "Candidate_Adjust_Size_Title",
    "Candidate_Adjust_Updown_Title", "Candidate_Adjust_Girth_Title", "Candidate_Adjust_LeftRight_Title",
    "Candidate_Adjust_Height_Title", "Candidate_Adjust_InOut_Title", "Candidate_Adjust_Height_Back_Button",
    "Candidate_Adjust_Close_Button", "Candidate_Tab_Body_Title", "Candidate_Tab_Head_Title",
    "Candidate_Tab_Hair_Title", "Candidate_Tab_Face_Title", "Candidate_Tab_Number_Title_1",
    "Candidate_Tab_Number_Title_2", "Candidate_Tab_Number_Title_3", "Candidate_Tab_Number_Title_4",
    "Candidate_Tab_Body", "Candidate_Tab_Head", "Candidate_Tab_Hair", "Candidate_Tab_Face",
    "Candidate_Options_Sheet", "Candidate_Modle_View", "Candidate_Adjust_Title", "Candidate_Adjust_Size_Scroll",
    "Candidate_Adjust_Girth_Scroll", "Candidate_Adjust_Height_Scroll", "Candidate_Adjust_LeftRight_Scroll",
    "Candidate_Adjust_UpDown_Scroll", "Candidate_Adjust_InOut_Scroll", "Candidate_Adjust_Flip_Button",
    "Candidate_Adjust_Size_Image", "Candidate_Adjust_Girth_Image", "Candidate_Adjust_Height_Image",
    "Candidate_Adjust_Updown_Image", "Candidate_Adjust_LeftRight_Image", "Candidate_Adjust_InOut_Image",
    "Candidate_Adjust_Reset_Button", "Candidate_Rotate_Right_Button", "Candidate_Rotate_Left_Button",
    "Candidate_Profile_Right_Button", "Candidate_Profile_Left_Button", "Candidate_Profile_Front_Button",
    "Candidate_Adjust_Yaw_Dile", "Candidate_Adjust_Pitch_Dile", "Candidate_Adjust_Roll_Image",
    "Candidate_Adjust_Yaw_Title", "Candidate_Adjust_Pitch_Title", "Candidate_Adjust_Roll_Title",
    "Candidate_Adjust_Watermark", "Candidate_Snapshot_Window", "Candidate_Snapshot_Closed_Button",
    "Candidate_Snapshot_Photo_Button", "Candidate_Snapshot_Larger_Button", "Candidate_Snapshot_Smaller_Button",
    "Candidate_Snapshot_Guide", "Candiadte_Snapshot_Toolbar_Back", "Candidate_Snapshot_Guide_Frame",
    "Candidate_Snapshot_Button", "Candidate_Snapshot_Title", "Facebook_Back", "Facebook_Title",
    "Facebook_Title_Font", "Facebook_Button"};

// Layout packs of the child windows and list entries, whose pictures LoadLayout requests ahead of
// time so they can load while the editor opens.
const char* const CCandidateWnd::kPacks[9] = {
    "screens\\CandidateBodyWnd.kvpack",   "screens\\CandidateHeadWnd.kvpack",     "screens\\CandidateHairWnd.kvpack",
    "screens\\CandidateFaceWnd.kvpack",   "screens\\CandidateGridEntry.kvpack",   "screens\\ColorSelectWnd.kvpack",
    "screens\\ColorSelectEntryWnd.kvpack", "screens\\CandidateMouthEntryWnd.kvpack",
    "screens\\SnapshotPopupWnd.kvpack"};

// Keys 1-4 choose the pages as their tab numbers say.
const IMKey CandidateWndKeyTable[] = {
    {'1', 0, 0, 1, 0}, {'2', 0, 1, 1, 0}, {'3', 0, 2, 1, 0}, {'4', 0, 3, 1, 0}, {0, 0, 0, -1, 0},
};

// The third field is the action number that OnKeyAction switches on: 0 to 3 choose pages, 4 to 7
// move the frame, 8 and 9 resize it and 10 takes the picture. Keys 1 to 4 repeat the plain table
// so that pages can still be chosen while the frame is shown.
const IMKey CandidateWndSnapshotKeyTable[] = {
    {'1', 0, 0, 1, 0},
    {'2', 0, 1, 1, 0},
    {'3', 0, 2, 1, 0},
    {'4', 0, 3, 1, 0},
    {static_cast<int32_t>(MWinKey::Up), 0, 4, 1, 0},
    {static_cast<int32_t>(MWinKey::Down), 0, 5, 1, 0},
    {static_cast<int32_t>(MWinKey::Left), 0, 6, 1, 0},
    {static_cast<int32_t>(MWinKey::Right), 0, 7, 1, 0},
    {107, 0, 8, 1, 0},   // keypad +
    {187, 0, 8, 1, 0},   // = and + of the main keys
    {109, 0, 9, 1, 0},   // keypad -
    {189, 0, 9, 1, 0},   // - of the main keys
    // Enter takes the picture. Not Space: the edit fields' own map, active before this one, has
    // it first (and does nothing with it).
    {static_cast<int32_t>(MWinKey::Enter), 0, 10, 1, 0},
    {0, 0, 0, -1, 0},
};

// One table for the whole program, created on first use and so independent of the order in which
// globals are set up. Its entries can be null, which is why callers test each function before
// using it.
CandidateEditorPages& GetCandidateEditorPages()
{
    static CandidateEditorPages pages;
    return pages;
}

CCandidateWnd* FindCandidateWnd() { return g_editor; }
// Changes the pointer alone. The key targets are filled in by the constructor and not here.
void SetCandidateWnd(CCandidateWnd* editor) { g_editor = editor; }

CCandidateWnd::CCandidateWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("CandidateWnd");
    SetLayoutName(kLayout);
    SetUsesLayout(1);
    // The first editor registers itself and its key tables. Another one created while it exists
    // leaves both alone, and OnKeyAction keeps acting on the registered editor.
    if (!g_editor) {
        g_editor = this;
        CandidateWindowKeyTargets& keys = GetCandidateWindowKeyTargets();
        keys.candidateWindowShown = &EditorShown;
        keys.candidateSnapshotControlShown = &SnapshotFrameShown;
        keys.candidateWindow = &EditorWindow;
        keys.candidateKeys = CandidateWndKeyTable;
        keys.candidateSnapshotKeys = CandidateWndSnapshotKeyTable;
        keys.candidateKeyCallback = &CCandidateWnd::OnKeyAction;
    }
}

CCandidateWnd::~CCandidateWnd()
{
    StopFrameUpdates();
    // Just the registered editor clears the key targets, so destroying a second one does not
    // disable the keys of the first.
    if (g_editor == this) {
        g_editor = nullptr;
        CandidateWindowKeyTargets& keys = GetCandidateWindowKeyTargets();
        keys.candidateWindowShown = nullptr;
        keys.candidateSnapshotControlShown = nullptr;
        keys.candidateWindow = nullptr;
        keys.candidateKeys = nullptr;
        keys.candidateSnapshotKeys = nullptr;
        keys.candidateKeyCallback = nullptr;
    }
    // A tree torn down from its root deletes the picker (a child) before this window: only a
    // picker still among the children is told to forget this window.
    if (m_colorSelect && IndexOfChild(m_colorSelect) >= 0) {
        // These callbacks capture this editor, so they are emptied to keep the picker from calling
        // into a destroyed window.
        m_colorSelect->SetAcceptCallback(CColorSelectWnd::Action{});
        m_colorSelect->SetCancelCallback(CColorSelectWnd::Action{});
        m_colorSelect->SetTexturePreviewCallback(CColorSelectWnd::TexturePreview{});
        m_colorSelect->SetColorPreviewCallback(CColorSelectWnd::ColorPreview{});
    }
    Hold(m_config, static_cast<CCandidateConfig*>(nullptr));
    Hold(m_candidate, static_cast<classCandidateFromFile*>(nullptr));
    Hold(m_scene, static_cast<CCandidateSetupScene*>(nullptr));
}

// Overrides the shell's folders. Null or empty text means no override, and a configurations folder
// given here is also added to the index again after a save.
void CCandidateWnd::SetFolders(const char* configsFolder, const char* userDataFolder)
{
    m_configsFolder = configsFolder ? configsFolder : "";
    m_userDataFolder = userDataFolder ? userDataFolder : "";
}

// Returns the folder without a closing slash, since callers add "\\" themselves. The result is
// empty when neither an override nor the shell provides one.
std::string CCandidateWnd::ConfigsFolder() const
{
    if (!m_configsFolder.empty()) return m_configsFolder;
    CBXShell* shell = GetBXShell();
    return shell && shell->GetCandidateConfigsFolder() ? shell->GetCandidateConfigsFolder() : "";
}

std::string CCandidateWnd::UserDataFolder() const
{
    if (!m_userDataFolder.empty()) return m_userDataFolder;
    CBXShell* shell = GetBXShell();
    const char* user = shell ? shell->GetUserDataFolder() : nullptr;
    return user ? user : "";
}

// ---- Layout and showing --------------------------------------------------------------------

void CCandidateWnd::LoadLayout()
{
    // Records mark the layout as loaded, so calls from both IsReady and Initialize do not request
    // the packs twice.
    if (HasRecords()) return;
    CDrawManager* draw = GetDrawManager();
    for (const char* pack : kPacks) {
        // The records are acquired even without a draw manager; in that case just the loading of
        // their pictures is skipped.
        UiObjectRecordListPtr records = AcquireLayoutRecords(pack);
        if (!draw || !records || records->empty()) continue;
        if (auto* task = new (std::nothrow) CLoadTexturePack(pack, nullptr)) {
            // The reference is held across the queue call and released whether or not the task was
            // queued, so a refused task is freed here.
            task->AddRef();
            if (!task->RefusesFollowUp()) draw->QueueTask(task);
            task->Release();
        }
    }
    classEditFieldWin::LoadLayout();
}

int32_t CCandidateWnd::IsReady()
{
    // The packs' pictures load on the drawing thread and appear when they are in, as every other
    // screen's do: waiting for them here could hold the candidate set-up screen (which waits for
    // the editor) for good where a pack's pictures never report loaded.
    if (!HasRecords()) LoadLayout();
    return classEditFieldWin::IsReady();
}

void CCandidateWnd::BindControls()
{
    // Names are registered before CreateControls so that the layout's controls come out under the
    // enum's numbers, which the text calls below and HandleEvent depend on.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    static const struct {
        int32_t control;
        const char* key;
    } kTexts[] = {{kTitle, "Title"},          {kLoad, "LoadBtn"},       {kSave, "SaveBtn"},
                  {kBack, "BackBtn"},         {kDone, "DoneBtn"},       {kSizeTitle, "Size"},
                  {kUpDownTitle, "MoveUpDown"}, {kGirthTitle, "Girth"}, {kLeftRightTitle, "MoveLeftRight"},
                  {kHeightTitle, "Height"},   {kInOutTitle, "MoveInOut"}, {kFlip, "FlipBtn"},
                  {kBodyTabTitle, "BodyTab"}, {kHeadTabTitle, "HeadTab"}, {kHairTabTitle, "HairTab"},
                  {kFaceTabTitle, "FaceTab"}, {kYawTitle, "Yaw"},       {kPitchTitle, "Pitch"},
                  {kRollTitle, "Roll"},       {kSnapshotTitle, "SnapshotHelp"}, {kFacebookTitle, "FacebookButtonText"},
                  {kReset, "ResetAllBtn"},    {kAdjustReset, "ResetBtn"}, {kSnapshotButton, "SnapshotBtn"},
                  {kFacebookButton, "PostBtn"}, {kProfileLeft, "ProfileLeftBtn"}, {kProfileFront, "ProfileFrontBtn"},
                  {kProfileRight, "ProfileRightBtn"}};
    for (const auto& t : kTexts) SetControlText(t.control, Text(t.key));
    // Plain digits rather than translated text, since they name the keys 1 to 4 that choose the
    // pages.
    SetControlText(kTabNumber1, "1");
    SetControlText(kTabNumber2, "2");
    SetControlText(kTabNumber3, "3");
    SetControlText(kTabNumber4, "4");
}

// Needs the controls to exist, because the pages are children of the options sheet. Without the
// sheet or a create function the page pointers stay null, and code that uses m_pages tests for
// that.
void CCandidateWnd::CreateChildren()
{
    MWin* sheet = GetControl(kOptionsSheet);
    CandidateEditorPages& pages = GetCandidateEditorPages();
    for (int32_t page = 0; page < kPageCount; ++page) {
        m_pages[page] = sheet && pages.create ? pages.create(page, sheet) : nullptr;
        if (!m_pages[page]) continue;
        // Pages start hidden; ShowPage reveals one of them.
        m_pages[page]->Hide(0);
        m_pages[page]->SetPosition(0, 0);
        m_pages[page]->SetSize(sheet->GetWidth(), sheet->GetHeight());
    }
    // A snapshot popup that already exists is reused, so m_snapshotPopup is set just when this
    // editor made it.
    if (!FindSnapshotPopupWnd()) {
        if (auto* popup = new (std::nothrow) CSnapshotPopupWnd(this)) {
            popup->Hide(0);
            popup->SetPosition(0, 0);
            popup->SetSize(GetWidth(), GetHeight());
            m_snapshotPopup = popup;
        }
    }
    if ((m_colorSelect = new (std::nothrow) CColorSelectWnd(this)) != nullptr) {
        m_colorSelect->Hide(0);
        // With the picker at the editor's origin, the panel position worked out in OpenColorSelect
        // in editor coordinates can be used unchanged.
        m_colorSelect->SetPosition(0, 0);
    }
}

// The order matters: layout records, then controls, then the pages inside them, then the first
// page. Without records it returns before the base class is initialised, so a later call can try
// again.
void CCandidateWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;
    BindControls();
    CreateChildren();
    ShowPage(0);
    // Sliders run from 0 to 100. UpdateAdjustControls and OnSliderMoved convert to and from an
    // element's limits on that assumption.
    for (int32_t slider = kSizeSlider; slider <= kInOutSlider; ++slider) SetControlRange(slider, 100, 0);
    for (int32_t index : {kYawDial, kPitchDial, kRollDial}) {
        if (auto* dial = dynamic_cast<CDial*>(GetControl(index))) {
            dial->SetSnapStep(5.0f);
            dial->SetPointerColor(0xFF000000u);
            dial->SetRightClickMirror(1);
        }
        // A second argument of 0 shows a control and 1 hides it, so the dials are made visible
        // here and the snapshot frame below is hidden.
        SetControlVisible(index, 0, 0);
    }
    for (int32_t index : {kRotateRight, kRotateLeft})
        if (auto* button = dynamic_cast<PushButton*>(GetControl(index))) button->SetOption(1);
    OpenAdjustPanel(CCandidateConfig::kBody, kNoPart);
    for (int32_t index : {kSnapshotToolbarBack, kSnapshotGuideFrame})
        if (MWin* control = GetControl(index)) control->SetClickThrough(0);
    if (auto* view = dynamic_cast<CCandidateEditorViewWindow*>(GetControl(kModelView))) {
        view->SetPicking(1);
        view->SetRightKnocking(1);
        view->SetWheelZoom(1);
    }
    SetControlVisible(kSnapshotFrame, 1, 0);
    classEditFieldWin::Initialize();
    SetKeyMap("CandidateWndKeys", CandidateWndKeyTable, &CCandidateWnd::OnKeyAction);
    EnableKeyMap(1);
    // The old scene is released first because the pointer from GetCandidateScene already carries a
    // reference and is stored without adding another.
    Hold(m_scene, static_cast<CCandidateSetupScene*>(nullptr));
    CCandidateScene* scene = GetCandidateScene(0);   // one reference, kept by m_scene
    m_scene = dynamic_cast<CCandidateSetupScene*>(scene);
    // A scene of another type cannot be used here, so its reference is given back and m_scene
    // stays null; later code checks for that.
    if (!m_scene && scene) scene->Release();
}

void CCandidateWnd::Show()
{
    // Each opening starts on the body page with the snapshot frame hidden, whatever was shown last
    // time.
    SetControlVisible(kSnapshotFrame, 1, 0);
    ShowPage(0);
    if (m_scene) m_scene->SetCamera("Cam_Candidate", 0.25f, 0);
    classEditFieldWin::Show();
}

void CCandidateWnd::OnShow()
{
    RefreshKeys();
    // The current page is told separately, and just if it is an edit-field window that has such a
    // handler.
    if (m_page >= 0 && m_page < kPageCount && m_pages[m_page])
        if (auto* page = dynamic_cast<classEditFieldWin*>(m_pages[m_page])) page->OnShow();
    // The scene gets the configuration before it is attached to the view, and the figure is
    // rebuilt at the end once the panel is set.
    if (m_scene) m_scene->SetConfig(m_config, 0);
    if (auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kModelView))) {
        view->AttachScene(m_scene ? m_scene->GetScene() : nullptr, nullptr, nullptr);
        view->Show();
        view->SetupCamera();
        view->SetAutoRotateSpeed(0.0f);
        const float direction[3] = {1.0f, -1.0f, 1.0f};
        const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        view->SetLight(direction, colour);
    }
    if (m_scene) m_scene->NudgeCandidate(0.0f, -0.25f);
    // RefreshMaterialSwatch works on m_materialSlot, so the loop borrows that member and puts it
    // back afterwards. Passing 0 avoids rebuilding the figure for each slot; the single rebuild at
    // the end does.
    const int32_t current = m_materialSlot;
    for (int32_t slot = 0; slot < CCandidateConfig::kMaterialCount; ++slot) {
        m_materialSlot = slot;
        RefreshMaterialSwatch(0);
    }
    m_materialSlot = current;
    OpenAdjustPanel(CCandidateConfig::kBody, kNoPart);
    if (m_scene) m_scene->RebuildCandidate();
}

void CCandidateWnd::RefreshKeys() { RefreshCandidateWindowKeys(); }

// ---- Loading and saving --------------------------------------------------------------------

void CCandidateWnd::LoadCandidateConfigForCandidate(classCandidateFromFile* candidate)
{
    // Stored before loading because LoadConfig reads the candidate's gender and name from
    // m_candidate when it has to fall back. A null candidate clears the pointer and leaves the
    // working configuration alone.
    Hold(m_candidate, candidate);
    if (!candidate) return;
    std::string path = candidate->GetConfig();
    if (path.empty()) {
        // With folder "D:\Looks" and name "Ann" the path becomes "D:\Looks\Ann.candidatecfgxml".
        // It is also stored in the candidate, so later loads start from it.
        path = ConfigsFolder() + "\\" + candidate->GetName() + ".candidatecfgxml";
        candidate->SetConfig(path.c_str());
    }
    LoadConfig(path.c_str(), 0);
    m_party = candidate->GetPoliticalParty();
    // Done after loading, so the party and logo reach the scene once the new configuration is in
    // place.
    if (m_scene) {
        m_scene->SetParty(m_party);
        classWorld* world = GetWorld();
        m_scene->SetPartyLogoFile(world ? world->GetPartyLogo(m_party) : nullptr);
    }
    // The candidate's gender is applied last because the loaded look may have been made for the
    // other one. SetGender does not mark a change, so a freshly loaded look still counts as
    // unmodified.
    SetGender(candidate->GetGender(), 0);
}

// Tries the index, then a file path, then the generic look for the gender and finally a random
// one. It returns 0 just when no configuration could be created. With keepIdentity an existing
// m_config takes over the loaded values instead of being replaced.
int32_t CCandidateWnd::LoadConfig(const char* nameOrPath, int32_t keepIdentity)
{
    const std::string asked = nameOrPath ? nameOrPath : "";
    std::string key = asked;
    const char* found = FindCandidateDataFile(asked.c_str());
    // Only text with a slash in it is tried as a path; a plain name that the index lacks goes
    // straight to the stock look.
    if (!found && !asked.empty() && asked.find_first_of("\\/") != std::string::npos) {
        // A file path the index does not know yet (a configuration saved elsewhere): indexed
        // under its own name, as the configurations folder's files are.
        std::error_code error;
        if (std::filesystem::is_regular_file(bx::path::Resolve(asked), error)) {
            RegisterCandidateDataFile(asked.c_str());
            // From here on the file is asked for by its base name, the name it has just been
            // registered under, while asked keeps the full path.
            key = BaseName(asked);
            found = FindCandidateDataFile(key.c_str());
        }
    }
    bool stock = false;
    if (!found) {
        // Gender 1 gets the female stock look; other values, or no candidate at all, get the male
        // one. If the index lacks that too, found stays null and a random look is made.
        key = m_candidate && m_candidate->GetGender() == 1 ? "GenericFemale" : "GenericMale";
        found = FindCandidateDataFile(key.c_str());
        stock = found != nullptr;
    }
    CCandidateConfig* loaded = found ? GetCandidateConfigFromFile(key.c_str()) : nullptr;
    if (loaded && stock && !keepIdentity) {
        // The stock look is shared through the cache: the candidate edits a copy named after it,
        // or its edits would reach every later use of the stock look.
        const std::string own = m_candidate ? m_candidate->GetName() : "";
        CCandidateConfig* copy = CreateCandidateConfig(own.c_str());
        if (copy) {
            copy->CopyFrom(*loaded);
            copy->SetName(own.c_str(), true);
        }
        loaded->Release();
        // If no copy could be made, loaded is now null and the random look below takes over.
        loaded = copy;
    }
    if (!loaded) {
        // Named after the candidate, or left without a name when there is none.
        CCandidateConfig* made = CreateCandidateConfig(m_candidate ? m_candidate->GetName().c_str() : "");
        if (!made) return 0;
        DebugMessage("Config file '%s' not found. Randomizing candidate config.", asked.c_str());
        made->Randomize();
        SetWorkingConfig(made);
        // SetWorkingConfig has taken its own reference, so the one from creation is given back.
        // The same holds for loaded in the other branch.
        made->Release();
    } else {
        // Here the object stays the same and its contents change, so others that hold m_config see
        // the new look. The display name is saved first and put back because the copy may replace
        // it, while the internal name follows the loaded configuration.
        if (keepIdentity && m_config && m_config != loaded) {
            const std::string displayName = m_config->GetDisplayName();
            m_config->CopyFrom(*loaded);
            m_config->SetName(loaded->GetName().c_str(), true);
            m_config->SetDisplayName(displayName.c_str());
            SetWorkingConfig(m_config);
        } else {
            SetWorkingConfig(loaded);
        }
        loaded->Release();
        if (m_scene) m_scene->RebuildCandidate();
        // Puts the new values into the sliders and dials for the part that is selected after
        // ShowPage has run.
        SelectPart(m_part, m_mirror);
    }
    // Keeps what was asked for rather than the fallback's name, since Back and Reset work out from
    // it which cached file to forget. A new load also starts out unmodified.
    m_configFile = asked;
    m_modified = 0;
    return 1;
}

// The one place where m_config changes while the editor lives, apart from its release. It tells
// the pages about gender and beard, then shows the current page again, which also resets the
// selection to that page's first part, and lastly informs the scene.
void CCandidateWnd::SetWorkingConfig(CCandidateConfig* config)
{
    Hold(m_config, config);
    const int32_t gender = m_config ? m_config->GetGender() : 0;
    CandidateEditorPages& pages = GetCandidateEditorPages();
    for (MWin* page : m_pages) {
        if (!page) continue;
        if (pages.showGender) pages.showGender(page, gender);
        if (pages.showBeard && m_config) pages.showBeard(page, m_config->GetBearded());
    }
    if (m_page >= 0 && m_page < kPageCount) ShowPage(m_page);
    if (m_scene) m_scene->SetConfig(m_config, 0);
}

// Writes the configuration and then exports the candidate's package. The result speaks for the
// configuration file alone.
int32_t CCandidateWnd::SaveConfig(const char* path)
{
    if (!CanSaveConfig()) return 0;
    const int32_t written = SaveConfigUnpacked(path);
    ExportCandidatePackage(m_candidate);
    return written;
}

// Saving needs a working look and a custom candidate with a name, because the name becomes the
// file name. For other candidates the save calls return 0 and write nothing.
int32_t CCandidateWnd::CanSaveConfig() const
{
    return m_config && m_candidate && m_candidate->IsCustom() && !m_candidate->GetName().empty() ? 1 : 0;
}

// A null or empty path means the candidate's own file in the configurations folder. The cache,
// index and portrait are touched only after the file is in its final place, so a failed save
// leaves them matching the old file.
int32_t CCandidateWnd::SaveConfigUnpacked(const char* path)
{
    if (!CanSaveConfig()) return 0;
    const std::string folder = ConfigsFolder();
    const std::string target =
        path && *path ? std::string(path) : folder + "\\" + m_candidate->GetName() + ".candidatecfgxml";
    // Written beside the target under a name of its own, then renamed over it in one step: a
    // failed write or rename leaves the old configuration as it was.
    const std::string temporary = UniqueTemporaryName(folder);
    int32_t written = 0;
    if (!temporary.empty() && m_config->SaveToFile(temporary.c_str())) {
        std::error_code error;
        // The rename replaces an existing target, so no separate delete is needed and there is no
        // moment without a file.
        std::filesystem::rename(bx::path::Resolve(temporary), bx::path::Resolve(target), error);
        if (error) {
            // Logged before the clean-up, because remove writes its own outcome into the same
            // error object.
            DebugMessage("CandidateWnd: could not replace '%s': %s", target.c_str(), error.message().c_str());
            std::filesystem::remove(bx::path::Resolve(temporary), error);
        } else {
            written = 1;
        }
    } else if (!temporary.empty()) {
        std::error_code error;
        // A failed save may have left part of a file behind, so the temporary name is cleared
        // away.
        std::filesystem::remove(bx::path::Resolve(temporary), error);
        DebugMessage("CandidateWnd: could not write the configuration for '%s'", target.c_str());
    }
    if (written) {
        m_candidate->SetConfig(target.c_str());
        // The cache holds the look under its file's name: the next request reads what was saved.
        const std::string name = BaseName(target);
        // Only a name the index knows can be cached (a first save's is not indexed yet).
        if (m_config && FindCandidateDataFile(name.c_str())) {
            CCandidateConfig* cached = GetCandidateConfigFromFile(name.c_str());
            // If the cache already holds the object being edited, its contents are what was just
            // saved and it can stay. A different object would still carry the old look, so it is
            // forgotten.
            const bool same = cached == m_config;
            if (cached) cached->Release();
            if (!same) ForgetCandidateConfigFile(name.c_str());
        }
        // The override folder and the target are added after the refresh, so both are indexed
        // whatever the refresh itself found.
        RefreshCandidateConfigIndex();
        if (!m_configsFolder.empty()) AddCandidateConfigFolder(m_configsFolder.c_str());
        RegisterCandidateDataFile(target.c_str());
        const std::string portrait = UserDataFolder() + "\\Gfx\\Candidates\\" + name + ".png";
        // The old portrait exists as a loaded texture, as a file and as a generated picture. All
        // three are removed before a new one is made, or the old face could be served again.
        if (CResourceManager* resources = GetResourceManager()) resources->RemoveTexture(portrait.c_str(), false);
        std::error_code error;
        std::filesystem::remove(bx::path::Resolve(portrait), error);
        RemoveCandidatePicture(name.c_str(), kPortraitWidth, kPortraitHeight, CandidatePoseText(0));
        if (CTextureWrapper* picture =
                CreateCandidateImage(name.c_str(), kPortraitWidth, kPortraitHeight, m_config, 0, portrait.c_str()))
            picture->Release();
        // The candidate now points to the portrait's path, and the look counts as saved.
        m_candidate->SetImage(portrait.c_str());
        m_modified = 0;
    }
    return written;
}

// ---- Pages and parts -----------------------------------------------------------------------

void CCandidateWnd::ShowPage(int32_t page)
{
    // Pages are numbered 0 body, 1 head, 2 hair and 3 face. A number outside that range is ignored
    // and the current page stays.
    if (page < 0 || page >= kPageCount) return;
    m_page = page;
    for (int32_t i = 0; i < kPageCount; ++i) {
        // Relies on the four tab controls being numbered in page order. The active tab stays
        // pressed and does not light up under the mouse.
        if (MWin* tab = GetControl(kBodyTab + i)) {
            tab->SetLatched(i == page ? 1 : 0);
            tab->SetHoverHighlight(i == page ? 0 : 1);
        }
        if (!m_pages[i]) continue;
        if (i == page)
            m_pages[i]->Show();
        else
            m_pages[i]->Hide(0);
    }
    CandidateEditorPages& pages = GetCandidateEditorPages();
    if (m_pages[page]) {
        // The page first takes in the configuration and then redraws its swatches from it; both
        // functions are optional and are called for the shown page alone.
        if (pages.enter) pages.enter(m_pages[page], m_config);
        if (pages.refreshSwatches) pages.refreshSwatches(m_pages[page], m_config);
    }
    switch (page) {
    case 0: SelectPart(CCandidateConfig::kBody, kNoPart); break;
    case 1: SelectPart(CCandidateConfig::kHead, kNoPart); break;
    case 2: SelectPart(CCandidateConfig::kHairStyle, kNoPart); break;
    default: {
        // The face page remembers which eye is edited: 1 is left, 2 is right and other values mean
        // both, with the right eye as the mirror. Without a sideMode function both eyes are
        // selected.
        const int32_t mode = pages.sideMode && m_pages[3] ? pages.sideMode(m_pages[3], CCandidateConfig::kEyeLeft) : 0;
        if (mode == 1)
            SelectPart(CCandidateConfig::kEyeLeft, kNoPart);
        else if (mode == 2)
            SelectPart(CCandidateConfig::kEyeRight, kNoPart);
        else
            SelectPart(CCandidateConfig::kEyeLeft, CCandidateConfig::kEyeRight);
        break;
    }
    }
}

void CCandidateWnd::ShowPageForPart(int32_t part)
{
    if (part < 0 || part >= CCandidateConfig::kPartCount) return;
    // Body and props (slots 0 and 14) stay on page 0. Head shape, nose and ears (1 to 4) go to
    // page 1, eyes, mouth and glasses (5 to 8) to page 3, and hair, brows, facial hair and hat (9
    // to 13) to page 2.
    int32_t page = 0;
    if (part >= 1 && part <= 4) page = 1;
    else if (part >= 5 && part <= 8) page = 3;
    else if (part >= 9 && part <= 13) page = 2;
    // ShowPage selects the page's default part, so the requested one has to be selected after it.
    ShowPage(page);
    CandidateEditorPages& pages = GetCandidateEditorPages();
    if (pages.highlightPart && m_pages[page]) pages.highlightPart(m_pages[page], part);
    // A paired part follows its page's side mode.
    int32_t left = -1, right = -1;
    // Ears are slots 3 and 4, brows 10 and 11, eyes 5 and 6. Asking for slot 4 in the both-sides
    // mode selects 3 with 4 as its mirror, while mode 1 selects 3 alone.
    if (part == 3 || part == 4) left = 3, right = 4;
    if (part == 10 || part == 11) left = 10, right = 11;
    if (part == 5 || part == 6) left = 5, right = 6;
    if (left < 0) {
        SelectPart(part, kNoPart);
        return;
    }
    const int32_t mode = pages.sideMode && m_pages[page] ? pages.sideMode(m_pages[page], part) : 0;
    if (mode == 1)
        SelectPart(left, kNoPart);
    else if (mode == 2)
        SelectPart(right, kNoPart);
    else
        SelectPart(left, right);
}

void CCandidateWnd::SelectPart(int32_t part, int32_t mirror)
{
    // A part outside the range leaves the title and the visible controls alone but is still
    // stored; the editing methods check the range again before they use it.
    if (part >= 0 && part < CCandidateConfig::kPartCount) {
        char title[256];
        std::snprintf(title, sizeof(title), "%s %s", Text("Adjust"), Text(kPartKeys[part]));
        SetControlText(kAdjustTitle, title);
        // The second argument is 1 to hide, which is why HiddenForPart is passed on without being
        // inverted.
        for (int32_t control : kPanelControls) SetControlVisible(control, HiddenForPart(part, control) ? 1 : 0, 0);
    }
    m_part = part;
    // With kNoPart as the mirror, edits touch one slot; with a real slot the same edit is written
    // to both.
    m_mirror = mirror;
    // GetPartElement hands over a reference. It is held until the watermark and the controls have
    // been filled from the element and is then released.
    CCandidateElement* element = m_config ? m_config->GetPartElement(part) : nullptr;
    if (element) {
        const std::string icon = std::string("gfx\\CandidateElements\\Thumbnails\\") + element->GetIconFileName();
        SetControlImage(kWatermark, icon.c_str(), 0);
        UpdateAdjustControls(element);
        element->Release();
    } else {
        SetControlImage(kWatermark, nullptr, 0);
    }
}

void CCandidateWnd::Limits(const CCandidateElement* e, int32_t slider, float* low, float* high)
{
    switch (slider) {
    case kSizeSlider: *low = e->GetMinSize(), *high = e->GetMaxSize(); break;
    case kGirthSlider: *low = e->GetMinGirth(), *high = e->GetMaxGirth(); break;
    case kHeightSlider: *low = e->GetMinHeight(), *high = e->GetMaxHeight(); break;
    case kLeftRightSlider: *low = e->GetMinLeftRight(), *high = e->GetMaxLeftRight(); break;
    case kUpDownSlider: *low = e->GetMinUpDown(), *high = e->GetMaxUpDown(); break;
    default: *low = e->GetMinInOut(), *high = e->GetMaxInOut(); break;
    }
}

// Moves the sliders and dials to the stored values without changing the configuration. With limits
// 0.5 and 1.5, a value of 0.75 puts the slider at 25.
void CCandidateWnd::UpdateAdjustControls(CCandidateElement* element)
{
    if (!element || !m_config) return;
    for (int32_t slider = kSizeSlider; slider <= kInOutSlider; ++slider) {
        float low = 0, high = 0;
        Limits(element, slider, &low, &high);
        const float value = GetValue(*m_config, slider, m_part);
        // A value the element does not allow moving (its limits are equal) shows where it
        // stands and cannot be dragged; a value beyond the limits puts the slider at its end.
        const bool fixed = !(std::fabs(high - low) > 1e-6f) || !std::isfinite(high - low);
        double position = 0;
        if (fixed)
            position = value > high ? 100 : value < low ? 0 : 50;
        else
            position = (static_cast<double>(value) - low) * 100.0 / (static_cast<double>(high) - low);
        // A stored value that is not finite shows as 0, since rounding it to an integer would have
        // no defined result. Then the ends are applied: with limits 0.5 and 1.5, a value of 2
        // works out as 150 and shows as 100.
        if (!std::isfinite(position)) position = 0;
        position = position < 0 ? 0 : position > 100 ? 100 : position;
        SetControlPosition(slider, static_cast<int32_t>(std::lround(position)));
        SetControlDisabled(slider, fixed ? 1 : 0, fixed ? 1 : 0);
    }
    // Angles are stored in radians and shown in degrees. The loop relies on the yaw, pitch and
    // roll dials being numbered in that order.
    const float angles[3] = {m_config->GetPartYaw(m_part), m_config->GetPartPitch(m_part), m_config->GetPartRoll(m_part)};
    for (int32_t i = 0; i < 3; ++i)
        if (auto* dial = dynamic_cast<CDial*>(GetControl(kYawDial + i))) dial->SetAngleDegrees(angles[i] * kDegrees);
}

// The reverse of UpdateAdjustControls: with limits 0.5 and 1.5, position 25 gives 0.5 + 1.0 / 100
// * 25 = 0.75. The slider moves in whole steps, so a value changes by at least a hundredth of its
// range.
void CCandidateWnd::OnSliderMoved(int32_t slider)
{
    if (!m_config || m_part < 0 || m_part >= CCandidateConfig::kPartCount) return;
    CCandidateElement* element = m_config->GetPartElement(m_part);
    if (!element) return;
    float low = 0, high = 0;
    Limits(element, slider, &low, &high);
    // The limits have been copied out, so the element is no longer needed on either path below.
    // They come from m_part's element and are used for the mirror slot too.
    element->Release();
    if (!(std::fabs(high - low) > 1e-6f)) return;   // a fixed value is never dragged
    const float value = low + (high - low) / 100.0f * static_cast<float>(GetControlPosition(slider));
    for (int32_t slot : {m_part, m_mirror}) {
        if (slot < 0 || slot >= CCandidateConfig::kPartCount) continue;
        SetValue(*m_config, slider, slot, value);
        ApplyValue(m_scene, slider, slot);
    }
    SetModified();
}

// Reads the three dials together, whichever one was turned, and gives the mirror slot the same
// angles. A missing dial counts as 0, and 90 degrees is stored as about 1.571 radians.
void CCandidateWnd::OnDialMoved()
{
    if (!m_config || m_part < 0 || m_part >= CCandidateConfig::kPartCount) return;
    float radians[3] = {};
    for (int32_t i = 0; i < 3; ++i) {
        auto* dial = dynamic_cast<CDial*>(GetControl(kYawDial + i));
        radians[i] = dial ? dial->GetAngleDegrees() / kDegrees : 0.0f;
    }
    for (int32_t slot : {m_part, m_mirror}) {
        if (slot < 0 || slot >= CCandidateConfig::kPartCount) continue;
        m_config->SetPartYaw(slot, radians[0]);
        m_config->SetPartPitch(slot, radians[1]);
        m_config->SetPartRoll(slot, radians[2]);
        if (m_scene) m_scene->ApplyPartRotation(slot);
    }
    SetModified();
}

// Pushes one slot's stored adjustments to the figure, but not the element itself, so after an
// element change ApplyPartElement has to run first, as in CopyPartSettings.
void CCandidateWnd::ApplyAll(int32_t slot)
{
    if (!m_scene) return;
    m_scene->ApplyPartFlipped(slot);
    m_scene->ApplyPartGirth(slot);
    m_scene->ApplyPartHeight(slot);
    m_scene->ApplyPartSize(slot);
    m_scene->ApplyPartInOut(slot);
    m_scene->ApplyPartUpDown(slot);
    m_scene->ApplyPartLeftRight(slot);
    m_scene->ApplyPartRotation(slot);
}

void CCandidateWnd::Flip()
{
    if (!m_config || m_part < 0 || m_part >= CCandidateConfig::kPartCount) return;
    // The new state comes from m_part alone and is written to both slots. A pair that differed,
    // say 0 and 1, therefore ends up equal, here both 1.
    const int32_t flipped = m_config->GetPartFlipped(m_part) ? 0 : 1;
    for (int32_t slot : {m_part, m_mirror}) {
        if (slot < 0 || slot >= CCandidateConfig::kPartCount) continue;
        m_config->SetPartFlipped(slot, flipped);
        if (m_scene) m_scene->ApplyPartFlipped(slot);
    }
    SetModified();
}

// Size and position go back to the defaults of each slot's own element, so a pair with different
// elements can end up with different values. Flip and the three angles go to 0.
void CCandidateWnd::ResetAdjustments()
{
    if (!m_config || m_part < 0 || m_part >= CCandidateConfig::kPartCount) return;
    for (int32_t slot : {m_part, m_mirror}) {
        if (slot < 0 || slot >= CCandidateConfig::kPartCount) continue;
        CCandidateElement* e = m_config->GetPartElement(slot);
        // A slot without an element has no defaults to return to and is left as it is.
        if (!e) continue;
        m_config->SetPartFlipped(slot, 0);
        m_config->SetPartGirth(slot, e->GetDefaultGirth());
        m_config->SetPartHeight(slot, e->GetDefaultHeight());
        m_config->SetPartSize(slot, e->GetDefaultSize());
        m_config->SetPartInOut(slot, e->GetDefaultInOut());
        m_config->SetPartUpDown(slot, e->GetDefaultUpDown());
        m_config->SetPartLeftRight(slot, e->GetDefaultLeftRight());
        m_config->SetPartYaw(slot, 0);
        m_config->SetPartPitch(slot, 0);
        m_config->SetPartRoll(slot, 0);
        e->Release();
        ApplyAll(slot);
        SetModified();
    }
    // Selecting the same parts again makes the sliders and dials show the restored values.
    SelectPart(m_part, m_mirror);
}

// Selects the part, shows the panel and switches off the adjust buttons on the pages, which
// CloseAdjustPanel switches on again.
void CCandidateWnd::OpenAdjustPanel(int32_t part, int32_t mirror)
{
    SelectPart(part, mirror);
    SetControlVisible(kAdjustBack, 0, 0);
    CandidateEditorPages& pages = GetCandidateEditorPages();
    if (pages.showAdjustButtons)
        for (MWin* page : m_pages)
            if (page) pages.showAdjustButtons(page, 0);
}

// The selection stays as it is, so m_part and m_mirror still name the same slots when the panel is
// closed.
void CCandidateWnd::CloseAdjustPanel()
{
    SetControlVisible(kAdjustBack, 1, 0);
    CandidateEditorPages& pages = GetCandidateEditorPages();
    if (pages.showAdjustButtons)
        for (MWin* page : m_pages)
            if (page) pages.showAdjustButtons(page, 1);
}

void CCandidateWnd::SetPartElements(int32_t part, CCandidateElement* element, int32_t secondPart,
                                    CCandidateElement* secondElement)
{
    // The configuration changes first, then the panel takes its limits and watermark from the new
    // element, and the figure follows. When secondPart is kNoPart the second element is ignored;
    // otherwise that slot also becomes the mirror.
    if (!m_config) return;
    m_config->SetPartElement(part, element);
    if (secondPart != kNoPart) m_config->SetPartElement(secondPart, secondElement);
    SelectPart(part, secondPart);
    if (m_scene) {
        m_scene->ApplyPartElement(part);
        if (secondPart != kNoPart) m_scene->ApplyPartElement(secondPart);
    }
    SetModified();
}

void CCandidateWnd::CopyPartSettings(int32_t from, int32_t to)
{
    // Copying a slot onto itself or using one out of range does nothing.
    if (!m_config || from == to || from < 0 || to < 0 || from >= CCandidateConfig::kPartCount ||
        to >= CCandidateConfig::kPartCount)
        return;
    CCandidateConfig& c = *m_config;
    CCandidateElement* element = c.GetPartElement(from);
    // The element comes first, followed by its adjustments. Values are copied as they are, so a
    // left-right offset of 0.2 is 0.2 on the other side too, without a change of sign. The
    // reference from GetPartElement is given back afterwards.
    c.SetPartElement(to, element);
    if (element) element->Release();
    c.SetPartFlipped(to, c.GetPartFlipped(from));
    c.SetPartGirth(to, c.GetPartGirth(from));
    c.SetPartHeight(to, c.GetPartHeight(from));
    c.SetPartInOut(to, c.GetPartInOut(from));
    c.SetPartLeftRight(to, c.GetPartLeftRight(from));
    c.SetPartSize(to, c.GetPartSize(from));
    c.SetPartUpDown(to, c.GetPartUpDown(from));
    c.SetPartYaw(to, c.GetPartYaw(from));
    c.SetPartPitch(to, c.GetPartPitch(from));
    c.SetPartRoll(to, c.GetPartRoll(from));
    if (m_scene) {
        m_scene->ApplyPartElement(to);
        ApplyAll(to);
    }
}

// Changes the gender in the configuration, rebuilds the whole figure and lets the pages show the
// matching choices. How parts are refitted is left to ChangeGender through refit; loading a
// candidate passes 0.
void CCandidateWnd::SetGender(int32_t gender, int32_t refit)
{
    if (!m_config) return;
    m_config->ChangeGender(gender, refit);
    if (m_scene) m_scene->RebuildCandidate();
    CandidateEditorPages& pages = GetCandidateEditorPages();
    if (pages.showGender)
        for (MWin* page : m_pages)
            if (page) pages.showGender(page, gender);
}

// A beard is applied on its own, without the full rebuild that a change of gender or colour needs.
void CCandidateWnd::SetBeard(int32_t bearded)
{
    if (!m_config) return;
    m_config->SetBearded(bearded);
    if (m_scene) m_scene->ApplyBeard();
    SetModified();
}

// ---- Colours -------------------------------------------------------------------------------

void CCandidateWnd::OpenColorSelect(MWin* anchor, int32_t materialSlot)
{
    CColorSelectWnd* picker = m_colorSelect;
    if (!picker || !m_config) return;
    // A second click on the same swatch closes the picker. A click on another swatch moves it to
    // the new slot.
    if (!picker->IsHiddenInTree() && materialSlot == m_materialSlot) {
        picker->Hide(1);
        return;
    }
    // Set before the callbacks are installed, because they read the slot from this member when
    // they run instead of capturing it.
    m_materialSlot = materialSlot;
    picker->SetAcceptCallback([this] { ApplyColorSelection(1); });
    // Cancelling stores a selection as well: previews have already written to m_config, so the
    // configuration must be brought back to what the picker then reports.
    picker->SetCancelCallback([this] { ApplyColorSelection(1); });
    // Previews show on the figure without counting as a change.
    picker->SetTexturePreviewCallback([this](const char* file) {
        if (!m_config) return;
        m_config->SetMaterialTexturePath(m_materialSlot, file);
        if (m_scene) m_scene->RebuildCandidate();
    });
    picker->SetColorPreviewCallback([this](uint32_t argb) {
        if (!m_config) return;
        m_config->SetMaterialColor(m_materialSlot, argb);
        if (m_scene) m_scene->RebuildCandidate();
    });
    const std::string& texture = m_config->GetMaterialTexturePath(materialSlot);
    // The picker opens on the slot's present material. A texture material without a path is
    // treated as a colour.
    if (m_config->GetMaterialKind(materialSlot) == CCandidateMaterial::kTexture && !texture.empty())
        picker->SelectTexture(texture.c_str(), 1);
    else
        picker->SelectColor(m_config->GetMaterialColor(materialSlot), 1);
    // Above the swatch, the panel's right edge at or left of the picker's middle; but never over
    // the title bar or the tabs, and on the display: below the swatch when there is no room above.
    int32_t x = 0, y = 0;
    // Adds up the offsets of the swatch and its parents until the editor is reached, which gives
    // the swatch's place in editor coordinates.
    for (MWin* w = anchor; w && w != this; w = w->GetParent()) {
        x += w->GetX();
        y += w->GetY();
    }
    const int32_t width = picker->GetPanelWidth(), height = picker->GetPanelHeight();
    const int32_t half = picker->GetWidth() / 2;
    // With a panel 200 wide and a picker 1024 wide, half is 512; a swatch at 400 would end at 600,
    // so the panel moves to 312. A negative result becomes 0.
    if (x + width > half) x = half - width;
    if (x < 0) x = 0;
    const POINT origin = LocalToScreen(0, 0);
    int32_t top = 0;
    // The title's text sits on its bar: the bar is what the panel keeps clear of.
    MWin* titleBar = FindDescendant("Candidate_Title_Back");
    for (MWin* control : {titleBar ? titleBar : GetControl(kTitle), GetControl(kBodyTab), GetControl(kHeadTab),
                          GetControl(kHairTab), GetControl(kFaceTab)}) {
        // Hidden controls cannot be covered, and the test below counts just those that overlap the
        // panel sideways. The lowest of their bottom edges becomes the upper limit, converted from
        // screen to editor coordinates.
        if (!control || control->IsHiddenInTree()) continue;
        const RECT r = control->GetScreenRect();
        if (r.right - origin.x > x && r.left - origin.x < x + width) top = std::max<int32_t>(top, r.bottom - origin.y);
    }
    int32_t bottom = GetHeight();
    // The panel may not run past the display even where the editor does; without a window host the
    // editor's own height is the limit.
    if (IWindowHost* host = MWin::GetWindowHost()) bottom = std::min<int32_t>(bottom, host->GetScreenHeight() - origin.y);
    // For a swatch at 300 that is 20 high and a panel of 250, the panel would start at 50. If top
    // is 80 that is too high, so it goes below the swatch at 320. The upper limit is tested last
    // and wins when the panel fits neither way.
    int32_t py = y - height;
    if (py < top) py = y + (anchor ? anchor->GetHeight() : 0);
    if (py + height > bottom) py = bottom - height;
    if (py < top) py = top;
    picker->SetPanelPosition(x, py);
    // Entries of the slot opened before are cleared first. Without a palette for this slot the
    // list stays empty, and the picker still opens on the current material.
    picker->ClearEntries();
    if (CCandidateMaterialPalette* palette = FindPaletteForSlot(materialSlot)) {
        for (int32_t i = 0; i < palette->GetMaterialCount(); ++i) {
            // Materials and the palette arrive with a reference and are released once their entry
            // is added; empty places in the palette are skipped.
            CCandidateMaterial* material = palette->GetMaterial(i);
            if (!material) continue;
            if (material->GetKind() == CCandidateMaterial::kTexture)
                picker->AddTextureEntry(material->GetTexturePath().c_str());
            else
                picker->AddColorEntry(material->GetColor());
            material->Release();
        }
        palette->Release();
    }
    picker->BringToFront(1);
    picker->Show();
}

// A texture name in the picker means that a texture was chosen, and an empty one means a colour.
// Unlike the previews, this marks the look as modified.
void CCandidateWnd::ApplyColorSelection(int32_t rebuild)
{
    if (!m_colorSelect || !m_config) return;
    const std::string& texture = m_colorSelect->GetTextureName();
    if (!texture.empty())
        m_config->SetMaterialTexturePath(m_materialSlot, texture.c_str());
    else
        m_config->SetMaterialColor(m_materialSlot, m_colorSelect->GetColor());
    SetModified();
    RefreshMaterialSwatch(rebuild);
}

// Redraws the page that shows the current material slot: slots 0 and 1 are on the hair page, 2 on
// the head page and 3 to 7 on the body page. Other slots have no swatch. The figure is rebuilt
// just when asked, so OnShow can go through the slots cheaply.
void CCandidateWnd::RefreshMaterialSwatch(int32_t rebuild)
{
    int32_t page = -1;
    if (m_materialSlot == 0 || m_materialSlot == 1) page = 2;
    else if (m_materialSlot == 2) page = 1;
    else if (m_materialSlot >= 3 && m_materialSlot <= 7) page = 0;
    CandidateEditorPages& pages = GetCandidateEditorPages();
    if (page >= 0 && m_pages[page] && pages.refreshSwatches) pages.refreshSwatches(m_pages[page], m_config);
    if (rebuild && m_scene) m_scene->RebuildCandidate();
}

// ---- Snapshots -----------------------------------------------------------------------------

bool CCandidateWnd::IsSnapshotFrameShown()
{
    // Looks at the frame's own hidden flag and not at its parents; a missing frame counts as not
    // shown.
    MWin* frame = GetControl(kSnapshotFrame);
    return frame && !(frame->GetFlags() & MWinFlag::Hidden);
}

void CCandidateWnd::PlaceSnapshotFrame(int32_t x, int32_t y)
{
    if (MWin* frame = GetControl(kSnapshotFrame))
        frame->SetPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

// Moves by whole steps and keeps the frame inside the editor. Steps of 0 and 0 just pull it back
// in, which GrowSnapshotFrame and ShrinkSnapshotFrame use after a change of size.
void CCandidateWnd::MoveSnapshotFrame(int32_t xSteps, int32_t ySteps)
{
    MWin* frame = GetControl(kSnapshotFrame);
    if (!frame) return;
    // The frame measures its base size plus m_growth each way, so the furthest allowed position
    // shrinks as it grows. If the editor is smaller than the frame this goes negative, and the
    // test for 0 at the end puts the frame at the edge.
    const int32_t maxX = GetWidth() - (m_growth + kFrameWidth), maxY = GetHeight() - (m_growth + kFrameHeight);
    int32_t x = frame->GetX() + kFrameStep * xSteps, y = frame->GetY() + kFrameStep * ySteps;
    x = x > maxX ? maxX : x;
    y = y > maxY ? maxY : y;
    PlaceSnapshotFrame(x < 0 ? 0 : x, y < 0 ? 0 : y);
}

void CCandidateWnd::GrowSnapshotFrame()
{
    MWin* frame = GetControl(kSnapshotFrame);
    // The step is taken first and taken back if the editor is too narrow or too low for it. Width
    // and height share m_growth, so one tight direction stops both from growing.
    m_growth += kFrameStep;
    int32_t x = frame ? frame->GetX() : 0, y = frame ? frame->GetY() : 0;
    if (GetWidth() < m_growth + kFrameWidth) {
        m_growth -= kFrameStep;
        x = 0;
    }
    if (GetHeight() < m_growth + kFrameHeight) {
        m_growth -= kFrameStep;
        y = 0;
    }
    if (m_growth < 0) m_growth = 0;
    if (frame) {
        frame->SetPosition(static_cast<int16_t>(x), static_cast<int16_t>(y));
        frame->SetSize(static_cast<int16_t>(kFrameWidth + m_growth), static_cast<int16_t>(kFrameHeight + m_growth));
        frame->UpdateDrawCoordinates();
    }
    // A larger frame may now stick out on the right or at the bottom, so its position is limited
    // again.
    MoveSnapshotFrame(0, 0);
}

void CCandidateWnd::ShrinkSnapshotFrame()
{
    // Growth stops at 0, so the frame cannot become smaller than its base size.
    m_growth = m_growth - kFrameStep < 0 ? 0 : m_growth - kFrameStep;
    if (MWin* frame = GetControl(kSnapshotFrame)) {
        frame->SetSize(static_cast<int16_t>(kFrameWidth + m_growth), static_cast<int16_t>(kFrameHeight + m_growth));
        frame->UpdateDrawCoordinates();
    }
    MoveSnapshotFrame(0, 0);
}

// Prepares four textures and a surface for the drawing thread and queues the task that fills them,
// with the popup to follow. If a resource is missing no picture is taken, but the sound has played
// and the frame is still closed.
void CCandidateWnd::TakeSnapshot()
{
    if (SoundManager* sound = GetSoundManager()) {
        char name[32];
        // Picks one of Camera1 to Camera3; the random number itself runs from 0 to 2.
        std::snprintf(name, sizeof(name), "Camera%ld", static_cast<long>(CosmeticMersenneTwister().RandomBelow(3) + 1));
        sound->Play(name, 0, 0);
    }
    RECT guide{0, 0, 0, 0};
    if (MWin* control = GetControl(kSnapshotGuide)) guide = control->GetScreenRect();
    CDrawManager* manager = GetDrawManager();
    CResourceManager* resources = GetResourceManager();
    // Used when the back buffer cannot be described. Otherwise the surface takes on its size and
    // multisampling, so that the guide's screen rectangle marks the same area in both.
    int32_t width = 1024, height = 768, multiSample = 0;
    if (manager) {
        IGFXSurface* back = nullptr;
        if (SUCCEEDED(manager->GetBackBuffer(&back)) && back) {
            GFXSurfaceDesc desc{};
            if (SUCCEEDED(back->GetDesc(&desc)) && desc.width && desc.height) {
                width = static_cast<int32_t>(desc.width);
                height = static_cast<int32_t>(desc.height);
                multiSample = desc.multiSampleType;
            }
            back->Release();
        }
    }
    struct Shape {
        const char* name;
        int32_t size;
    };
    // The resource manager's own usage number for render-target textures (not the device's flag,
    // which it takes for a plain texture that no copy may target).
    constexpr int32_t kRenderTargetTexture = 3;
    static const Shape kShapes[4] = {{"CandidateWnd_Avatar_Texture_Min", 64},
                                     {"CandidateWnd_Avatar_Texture_Mid", 128},
                                     {"CandidateWnd_Avatar_Texture_Max", 256},
                                     {"CandidateWnd_Avatar_Texture_Icon", 50}};
    CTextureWrapper* textures[4] = {};
    // Stays true only when there is a resource manager and all four textures were obtained; the
    // surface is not requested otherwise.
    bool all = resources != nullptr;
    for (int i = 0; i < 4 && resources; ++i) {
        textures[i] = resources->GetUnmanagedTexture(kShapes[i].name, kShapes[i].size, kShapes[i].size, 1,
                                                     D3DFMT_A8R8G8B8, kRenderTargetTexture, true, false);
        all = all && textures[i];
    }
    CRenderTargetSurfaceWrapper* surface =
        all ? resources->GetRenderTargetSurface("CandidateWnd_Avatar_Surface", width, height, D3DFMT_A8R8G8B8,
                                                multiSample, 0, true)
            : nullptr;
    auto* view = dynamic_cast<CModelViewWindow*>(GetControl(kModelView));
    if (surface && manager) {
        auto* avatar = new CCandidateGenerateAvatarTask(textures[0], textures[1], textures[2], textures[3], surface,
                                                        view ? view->GetScene() : nullptr, guide.left, guide.top,
                                                        guide.right, guide.bottom);
        auto* popup = new CSnapshotPopupTask(textures[0], textures[1], textures[2], textures[3]);
        avatar->AddRef();
        popup->AddRef();
        // The popup is a follow-up task so that it runs after the avatar task, when its textures
        // have been drawn. Its own reference can go once it has been attached.
        avatar->AddFollowUpTask(popup);
        popup->Release();
        manager->QueueTask(avatar);
        avatar->Release();
    }
    // These are the references this method was given, so they are released whether or not a task
    // was queued.
    if (surface) surface->Release();
    for (CTextureWrapper* texture : textures)
        if (texture) texture->Release();
    SetControlVisible(kSnapshotFrame, 1, 0);
    RefreshKeys();
}

// ---- Events --------------------------------------------------------------------------------

int32_t CCandidateWnd::OnKeyAction(MWin* window, int32_t action, intptr_t state)
{
    // The callback is static and acts on the registered editor. Calls with another state, for
    // another window or without an editor return 0, which leaves the key unhandled.
    CCandidateWnd* editor = g_editor;
    if (state != 1 || !editor || (window && window != editor)) return 0;
    switch (action) {
    // The page keys go through ShowPageForPart, so the part is highlighted on its page and a pair
    // follows the page's side mode. The keys for actions 4 to 10 are in the snapshot table alone.
    case 0: editor->ShowPageForPart(CCandidateConfig::kBody); break;
    case 1: editor->ShowPageForPart(CCandidateConfig::kHead); break;
    case 2: editor->ShowPageForPart(CCandidateConfig::kHairStyle); break;
    case 3: editor->ShowPageForPart(CCandidateConfig::kEyeLeft); break;
    case 4: editor->MoveSnapshotFrame(0, -1); break;
    case 5: editor->MoveSnapshotFrame(0, 1); break;
    case 6: editor->MoveSnapshotFrame(-1, 0); break;
    case 7: editor->MoveSnapshotFrame(1, 0); break;
    case 8: editor->GrowSnapshotFrame(); break;
    case 9: editor->ShrinkSnapshotFrame(); break;
    case 10: editor->TakeSnapshot(); break;
    default: return 0;
    }
    return 1;
}

int32_t CCandidateWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    // The code word carries both the kind of event and, in its low 16 bits, the number of the
    // control it came from.
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const int32_t index = static_cast<int32_t>(codeWord & 0xFFFF);
    switch (code) {
    case 0x8023:
    case 0x8301:
        // Both codes lead here for the six adjustment sliders. The same codes from another control
        // are left to the base class.
        if (index >= kSizeSlider && index <= kInOutSlider) {
            OnSliderMoved(index);
            return 1;
        }
        return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
    case 0x8056:
        OnDialMoved();
        return 1;
    case 0x8570:
        if (index == kRotateRight || index == kRotateLeft) {
            // Sets a turning speed of a quarter turn per second, with the sign giving the
            // direction. The turning itself happens at frame updates, which run until one of the
            // two codes below stops them.
            m_rotationSpeed = index == kRotateRight ? kPi / 2 : -kPi / 2;
            StartFrameUpdates();
        }
        return 1;
    case 0x8571:
    case 0x8572:
        if (index == kRotateRight || index == kRotateLeft) {
            m_rotationSpeed = 0.0f;
            StopFrameUpdates();
        }
        return 1;
    case MWinMsg::FrameUpdate:
        if (std::fabs(m_rotationSpeed) > 0.0001f && m_scene) {
            // Elapsed milliseconds become seconds with a cap of 0.05, so a slow frame turns the
            // figure by at most about 0.079 radians or 4.5 degrees instead of making it jump.
            const float seconds = static_cast<float>(first) / 1000.0f;
            m_scene->RotateCandidate(m_rotationSpeed * (seconds < 0.05f ? seconds : 0.05f));
        }
        return 1;
    case MWinMsg::MouseMove:
    case MWinMsg::LeftClick:
    case MWinMsg::RightClick:
        // Mouse moves and clicks on the editor itself count as handled and are not passed to the
        // base class.
        return 1;
    case MWinMsg::ButtonClicked:
        break;
    default:
        return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
    }
    switch (index) {
    case kLoad:
    case kSave:
        // Loading and saving share one window, and the mode has to be set before it is shown.
        if (CSaveLoadConfigsWnd* configs = FindSaveLoadConfigsWnd()) {
            configs->SetMode(index == kLoad ? CSaveLoadConfigsWnd::kLoadMode : CSaveLoadConfigsWnd::kSaveMode);
            configs->Show();
            configs->BringToFront(1);
        }
        break;
    case kBack:
        // The cache finds looks by base name, so the path or name stored by LoadConfig is reduced
        // to that first.
        ForgetCandidateConfigFile(BaseName(m_configFile).c_str());
        Hide(1);
        if (auto* show = GetCandidateEditorPages().returnToSetup) show();
        break;
    case kDone:
        Hide(1);
        // A null path saves to the candidate's own file. This comes before returnToSetup, so the
        // set-up screen comes back with the saved look and portrait in place.
        SaveConfig(nullptr);
        if (auto* show = GetCandidateEditorPages().returnToSetup) show();
        break;
    case kReset:
        // The edited object is dropped from the cache first; otherwise the load below could find
        // it there again, changes included.
        ForgetCandidateConfigFile(BaseName(m_configFile).c_str());
        if (classCandidateFromFile* candidate = m_candidate) {
            // Keeps the candidate alive during the call, which takes a plain pointer and stores it
            // in the member that it came from.
            candidate->AddRef();
            LoadCandidateConfigForCandidate(candidate);
            candidate->Release();
        }
        break;
    case kAdjustClose: CloseAdjustPanel(); break;
    // Subtracting the first tab's number gives the page, so the tabs must stay numbered in page
    // order.
    case kBodyTab: case kHeadTab: case kHairTab: case kFaceTab: ShowPage(index - kBodyTab); break;
    case kFlip: Flip(); break;
    case kAdjustReset: ResetAdjustments(); break;
    case kProfileRight: if (m_scene) m_scene->FaceCameraRight(); break;
    case kProfileLeft: if (m_scene) m_scene->FaceCameraLeft(); break;
    case kProfileFront: if (m_scene) m_scene->FaceCameraFront(); break;
    case kSnapshotClose:
    case kSnapshotButton:
        SetControlVisible(kSnapshotFrame, index == kSnapshotClose ? 1 : 0, 0);
        // Refreshed after the frame has changed, because the choice of key table depends on
        // SnapshotFrameShown.
        RefreshKeys();
        break;
    case kSnapshotPhoto: TakeSnapshot(); break;
    case kSnapshotLarger: GrowSnapshotFrame(); break;
    case kSnapshotSmaller: ShrinkSnapshotFrame(); break;
    case kFacebookButton:
        // The shell's social snapshot, through the link the shell fills.
        if (auto* snapshot = GetCandidateSetupLink().snapshot) snapshot(GetControl(kModelView), 0, 0, 1024, 768);
        break;
    default: break;
    }
    return 1;
}

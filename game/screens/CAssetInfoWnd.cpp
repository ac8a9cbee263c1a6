// The assets window.
#include "game/screens/CAssetInfoWnd.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/foundation/PathUtils.h"
#include "engine/foundation/TextFormatter.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CGameObjectGraphic.h"
#include "engine/ui/CBackgroundNode.h"
#include "engine/ui/LayoutExpressions.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CSceneViewWindow.h"
#include "game/campaign/CHeadquarters.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/content/CScenario.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CMapIconManager.h"
#include "game/map/CStateRenderNode.h"
#include "game/candidate/CandidateGraphics.h"
#include "game/scene/MapIconData.h"
#include "game/screens/CAssetInfoEntry.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/LookUpScreens.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/ScreenConventions.h"
#include "game/screens/TextTags.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameScreens.h"
#include "game/shell/MapIconTarget.h"

namespace {

// Builds and runs the window that lists one side's assets and lets the side at the controls stop
// or demolish them. SetPlayer is the hub: it stores the side, writes headings and totals and calls
// Refill, which rebuilds the rows and passes one to SelectAsset; that fills in the details and
// hands the row to ShowAssetGraphic. The picture is swapped in ReplaceGraphic and framed by
// FrameView, which HandleEvent repeats until the models have loaded. Initialize has to run before
// the rest, since it creates the controls and the view.
constexpr const char* kTable = "AssetInfoWnd";
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kListSelection = 0x8405;
// How far the assets stand below the view's centre, and the state's top with them.
constexpr float kDrop = 10.0f;

// Returns the text by value so a result can be assigned or nested directly, where
// TextFormatter::Format needs an output string.
std::string Format(const char* format, std::initializer_list<FormatArg> args)
{
    std::string out;
    TextFormatter::Format(format, args, out);
    return out;
}

// Falls back to opaque white without a world or such a player, because c keeps its starting values
// unless GetPartyColor fills it. The four fractions are then packed into the one value the rows
// take.
uint32_t SideColour(int32_t side)
{
    std::array<float, 4> c{1.0f, 1.0f, 1.0f, 1.0f};
    classWorld* world = GetWorld();
    classPlayer* player = world ? world->GetPlayer(side) : nullptr;
    if (player) world->GetPartyColor(player->GetParty(), c);
    return PackColorFractions(c[0], c[1], c[2], c[3]);
}

// False covers both a missing icon manager and an id without a record, so callers must test it
// before they read the record.
bool FindIcon(int32_t iconId, GameMessageIcon& out)
{
    CMapIconManager* manager = GetMapIconManager();
    return manager && FindMapIconRecord(*manager, iconId, out);
}

// Gives -1 without an icon manager, which is why Refill asks for a non-negative id before it picks
// a row by it.
int32_t SelectedMapIcon()
{
    CMapIconManager* manager = GetMapIconManager();
    return manager ? manager->GetSelectedIcon() : -1;
}

// "First Last" and the list heading of the side's candidate; empty without one.
std::string ListHeading(classPlayer* player)
{
    classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    if (!candidate) return {};
    // No space stands between the last name and the title text, so the ListboxTitle text has to
    // bring its own separator.
    return Format("%s %s%s", {FormatArg(candidate->GetFirstName()), FormatArg(candidate->GetLastName()),
                              FormatArg(ScreenText(kTable, "ListboxTitle"))});
}

// Structure icon types 10..27 in groups of three: headquarters, offices, outreach centres, each
// first for one party and then the other; the level is the place in the three.
int32_t StructureLevel(int32_t iconType) { return (iconType - 10) % 3 + 1; }
// Folds the icon types of both parties into one structure type from 1 to 9. Icon type 17 gives 7 /
// 6 * 3 = 3 plus level 2, and icon type 20 gives 10 / 6 * 3 = 3 plus level 2, so both are type 5.
// The integer division must come before the multiplication.
int32_t StructureType(int32_t iconType) { return (iconType - 10) / 6 * 3 + StructureLevel(iconType); }

// Takes the text by value, which gives ReplaceTextTags a named copy to work on and leaves the
// caller's string unchanged.
std::string Tagged(std::string text) { return ReplaceTextTags(text); }

// Set by the first window constructed and cleared by that same window's destructor; it is a plain
// pointer and owns nothing.
CAssetInfoWnd* g_assetInfo = nullptr;

} // namespace

CAssetInfoWnd* FindAssetInfoWnd() { return g_assetInfo; }

// The order must follow the Control enum, because Initialize binds entry i to control id i: entry
// 8 is kList, entry 20 is kView. A name added on one side only shifts every id after it.
const char* const CAssetInfoWnd::kControlNames[kControlCount] = {
    "AssetInfoBackground", "AssetInfo_Folder_Tab", "WindowTitle", "AssetInfo_Bullit_Title",
    "AssetInfo_Folder_Tab_2", "WindowTitle_2", "AssetInfo_Bullit_Title_2", "WindowTitle2",
    "AssetListBackgound", "AssetInfo_Filter_Button_1", "AssetInfo_Filter_Button_2", "AssetInfo_Filter_Button_3",
    "AdTagTitle", "AdCopyTitle", "AdCopyTitle_Shadow", "DetailsTitle", "SelectionInfoTitle",
    "SelectionInfoDetails", "ActionBtn", "DoneButton", "AssetPicturFrame", "WeaklyTotalsWorkArea",
    "WeaklyTotalsTitle", "ExpenseTitle", "ExpenseValue", "ContributionsTitle", "ContributionsValue",
    "AssetInfo_PC_Title", "AssetInfo_PC_Value", "AssetInfo_PRC_Title", "AssetInfo_PRC_Value",
};

CAssetInfoWnd::CAssetInfoWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("AssetInfoWnd");
    SetLayoutName("screens\\AssetsInfoWnd.kvpack");
    SetUsesLayout(1);
    if (!g_assetInfo) g_assetInfo = this;
}

CAssetInfoWnd::~CAssetInfoWnd()
{
    if (g_assetInfo == this) g_assetInfo = nullptr;
    // The popup manager was handed a plain pointer to this window, so its entry is cleared here,
    // but only while it still names this window and not another one registered for the same kind.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
    // The controls (the list and the view with its scene) are gone with the window's children;
    // only the window's own references are let go here.
    if (m_graphic) m_graphic->Release();
    // SetUpView took one reference on each of these two nodes; they are still null if it found no
    // view.
    if (m_stateNode) m_stateNode->Release();
    if (m_backgroundNode) m_backgroundNode->Release();
}

void CAssetInfoWnd::Hide() { classEditFieldWin::Hide(1); }

void CAssetInfoWnd::LoadLayout()
{
    // The rows' layout is read with the window's, so the first row waits for nothing.
    LoadWindowLayout(CAssetInfoEntry::LayoutName(), nullptr);
    classEditFieldWin::LoadLayout();
}

int32_t CAssetInfoWnd::IsReady() { return classEditFieldWin::IsReady(); }

void CAssetInfoWnd::Initialize()
{
    // Running twice would create the controls again and overwrite the node pointers without
    // releasing the references they hold.
    if (IsInitialized()) return;
    // The ids are bound to names before CreateControls, so that GetControl and the SetControl
    // calls below can address the controls by enum value.
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    const std::pair<int32_t, const char*> texts[] = {
        {kTitle, "Title"}, {kTitle2, "OpTitle"}, {kTotalsTitle, "WeeklyTotals"}, {kExpenseTitle, "Expense"},
        {kIncomeTitle, "Income"}, {kCapitalTitle, "PoliticalCapital"}, {kCloutTitle, "PRClout"},
        {kDetailsTitle, "Details"}, {kDoneButton, "Done"}, {kActionButton, "Stop"},
        {kFilterStructures, "ListboxHeadquartersFilter"}, {kFilterAds, "ListboxAdFilter"},
        {kFilterOperatives, "ListboxOperativesFilter"},
    };
    // The action button's text is only a starting value; SelectAsset writes the label that suits
    // the asset.
    for (const auto& [control, key] : texts) SetControlText(control, ScreenText(kTable, key));
    // Null if the control is absent or of another class, in which case Refill leaves without
    // building rows.
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kList));
    // Here and in the rest of the window a second argument of 1 hides the control and 0 shows it,
    // whatever the method's name suggests. The button stays hidden until SelectAsset meets an
    // asset the active player may act on.
    SetControlVisible(kActionButton, 1, 0);
    SetUpView();
    classEditFieldWin::Initialize();
}

void CAssetInfoWnd::SetUpView()
{
    m_view = dynamic_cast<CSceneViewWindow*>(GetControl(kView));
    // Without a view the scene node pointers stay null, so the other methods test m_view and
    // m_stateNode before using them.
    if (!m_view) return;
    // A view window is made hidden, as every window of a layout's kind.
    m_view->Show();
    m_view->SetupCamera();
    m_view->SetAutoRotateSpeed(0.0f);
    // A model loads on the render thread: the frames bring the view's framing once it has, with
    // or without the player's input.
    StartFrameUpdates();
    if (CCamera* camera = m_view->GetCamera()) {
        camera->SetEye(-56.0f, 25.0f, -75.0f);
        camera->SetLookAt(0.0f, 0.0f, 0.0f);
        // The eye given above lies about 97 units from the look-at point, so the distance is set
        // last to bring the camera to 72.
        camera->SetDistance(72.0f, true);
    }
    // FrameView begins each search from this value, so it has to agree with the distance just
    // given to the camera.
    m_cameraRange = 72.0f;
    const float direction[3] = {1.0f, -1.0f, 1.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_view->SetLight(direction, white);

    classWorld* world = GetWorld();
    const CScenario* scenario = world ? world->GetScenario() : nullptr;
    m_backgroundNode = new CBackgroundNode;
    // This is the window's own reference, let go in the destructor, so the pointer stays valid
    // whatever the scene does with the node.
    m_backgroundNode->AddRef();
    // The default picture is used both without a scenario and when the scenario names no
    // background.
    const std::string picture =
        std::string("gfx/Map_Data/") + (scenario && !scenario->bgImage.empty() ? scenario->bgImage : "MainScreenBackgroundFlag.png");
    // The node's rectangle is in back-buffer pixels, which the view's viewport then maps onto the
    // view: the whole screen's rectangle fills the view.
    const SIZE screen = GetLayoutScreenSize();
    m_backgroundNode->SetTexture(RECT{0, 0, screen.cx, screen.cy}, picture.c_str());
    if (m_view->GetScene()) m_backgroundNode->Initialize(m_view->GetScene());
    m_view->AddSceneNode(m_backgroundNode, nullptr);

    m_stateNode = new CStateRenderNode;
    m_stateNode->AddRef();
    // Lowered as far as the assets are dropped: a building stands on the state's top, not inside it.
    m_stateNode->SetPosition(0.0f, 0.0f, kDrop);
    if (CMapDisplay* display = FindMapDisplay()) {
        if (CMapGraphic* graphic = display->GetMapGraphic()) {
            m_stateNode->SetMapGraphic(graphic);
            // GetMapGraphic hands out a reference, which is let go once the state node has been
            // given the graphic.
            graphic->Release();
        }
    }
    m_view->AddSceneNode(m_stateNode, nullptr);
}

void CAssetInfoWnd::Show()
{
    classEditFieldWin::Show();
    // The filters are switched on before SetPlayer, because the Refill it leads to reads them. The
    // side is not reset: the window reopens on the one stored last.
    m_structures = m_ads = m_operatives = true;
    for (int32_t control : {kFilterStructures, kFilterAds, kFilterOperatives}) SetControlChecked(control, 1);
    SetPlayer(m_player);
    // The view's viewport is taken from where the view stands on the screen: the dialog stands
    // where it is shown, not where its layout was loaded.
    if (m_view) m_view->SetupCamera();
}

bool CAssetInfoWnd::GetFilter(int32_t control) const
{
    switch (control) {
    case kFilterStructures: return m_structures;
    case kFilterAds: return m_ads;
    case kFilterOperatives: return m_operatives;
    default: return false;
    }
}

void CAssetInfoWnd::SetFilter(int32_t control, bool on)
{
    switch (control) {
    case kFilterStructures: m_structures = on; break;
    case kFilterAds: m_ads = on; break;
    case kFilterOperatives: m_operatives = on; break;
    default: return;
    }
    SetControlChecked(control, on ? 1 : 0);
    // Goes through SetPlayer and not straight to Refill, so headings and totals are brought up to
    // date too. An unknown control has already returned and rebuilds nothing.
    SetPlayer(m_player);
}

bool CAssetInfoWnd::CampaignRunning() const
{
    const classWorld* world = GetWorld();
    // The last week still counts as running: if it is week 9, week 9 passes and week 10 does not.
    // Without a world the answer is false, which also keeps the action button hidden.
    return world && world->GetCurrentWeek() <= world->GetLastWeek();
}

bool CAssetInfoWnd::Admits(const MAP_ICON_DATA& icon, bool structures, bool ads, bool operatives)
{
    const int32_t type = icon.iconType;
    // The exclusions come before the category tests, so no filter can bring these icons back: type
    // 36 is refused even with all three filters on.
    if (type == 0 || type > 88 || icon.IsCandidate()) return false;
    if ((type >= 34 && type <= 38) || (type >= 85 && type <= 87)) return false;
    // The first category that matches decides, and its filter is the result. Agents and activists
    // share the operatives filter.
    if (icon.IsStructure()) return structures;
    if (icon.IsAd()) return ads;
    if (icon.IsAgent() || icon.IsActivist()) return operatives;
    return false;
}

void CAssetInfoWnd::SetPlayer(int32_t player)
{
    // Stored before the world is looked up, so a later Show or filter change works on this side
    // even if nothing can be shown now.
    m_player = player;
    classWorld* world = GetWorld();
    // Decides whether the totals are computed and their area shown. Without a world it is false,
    // which is what allows the branch below to use world untested.
    const bool own = world && static_cast<int32_t>(world->GetActivePlayer()) == player;
    SetControlVisible(kTotalsArea, own ? 0 : 1, 0);
    SetControlChecked(kTab1, player == 0 ? 1 : 0);
    SetControlChecked(kTab2, player == 1 ? 1 : 0);
    // Each tab says whose assets it shows.
    const int32_t local = world ? static_cast<int32_t>(world->GetActivePlayer()) : 0;
    // The labels depend on who is at the controls, not on the tab shown: with local side 1, the
    // first tab reads OpTitle and the second Title.
    SetControlText(kTab1, ScreenText(kTable, local == 0 ? "Title" : "OpTitle"));
    SetControlText(kTab2, ScreenText(kTable, local == 1 ? "Title" : "OpTitle"));
    classPlayer* shown = world ? world->GetPlayer(player) : nullptr;
    if (own) {
        SetControlText(kTitle, ScreenText(kTable, "Title"));
        // Both sums are kept in thousands and multiplied by 1000 for display, so a sum of 25 is
        // formatted from 25000.
        int64_t expense = 0, income = 0;
        for (const classAd* ad = world->GetFirstAd(); ad; ad = ad->GetNextAd())
            if (ad->GetOwnerSide() == player) expense += AdMaintenance(ad->GetType(), ad->GetState(), ad->GetOwnerSide());
        for (int32_t s = 0; s < world->GetStateCount(); ++s)
            if (const classState* state = world->GetClassState(s)) income += state->GetStructureUpkeep(player, -1);
        SetControlText(kExpenseValue, ("$" + FormatLargeNumber(expense * 1000, true)).c_str());
        SetControlText(kIncomeValue, ("$" + FormatLargeNumber(income * 1000, true)).c_str());
        SetControlText(kListTitle, ListHeading(shown).c_str());
        int64_t capital = 0, clout = 0;
        if (shown) {
            // Types 4 to 6 add to the capital and types 7 to 9 to the clout, each as count times
            // the definition's value: two structures worth 3 add 6. The count is widened first so
            // the product is computed in 64 bits.
            for (int32_t type : {6, 5, 4})
                if (CHeadquarters* def = world->GetStructureDef(type))
                    capital += int64_t{shown->GetStructureCount(type)} * def->GetPoliticalCapital();
            for (int32_t type : {9, 8, 7})
                if (CHeadquarters* def = world->GetStructureDef(type))
                    clout += int64_t{shown->GetStructureCount(type)} * def->GetPRClout();
        }
        SetControlText(kCapitalValue, std::to_string(capital).c_str());
        SetControlText(kCloutValue, std::to_string(clout).c_str());
    } else {
        SetControlText(kListTitle, ListHeading(shown).c_str());
    }
    // Without a player object the rows already in the list are left as they are.
    if (!shown) return;
    Refill();
}

void CAssetInfoWnd::Refill()
{
    classWorld* world = GetWorld();
    if (!m_list || !world) return;
    m_list->Clear();
    // Points at one of the rows just cleared, so it must not outlive them.
    m_selected = nullptr;
    const int32_t selectedIcon = SelectedMapIcon();
    const uint32_t colour = SideColour(m_player);
    CAssetInfoEntry* first = nullptr;
    CAssetInfoEntry* chosen = nullptr;
    for (const CAsset& asset : world->GetAssets()) {
        if (asset.GetOwnerSide() != m_player) continue;
        GameMessageIcon icon;
        // An asset without an icon record gets no row, since the icon's type decides the filter,
        // the description and the picture alike.
        if (!FindIcon(asset.GetIconId(), icon) || !Admits(icon, m_structures, m_ads, m_operatives)) continue;
        auto* row = new CAssetInfoEntry(m_list);
        row->Show();
        m_list->AddEntry(row, 0, 0);
        row->SetAsset(asset, colour);
        if (!first) first = row;
        // A row whose icon is selected on the map is preferred to the first one. The test for a
        // non-negative id keeps -1, meaning no selection, from matching an asset.
        if (asset.GetIconId() == selectedIcon && selectedIcon >= 0) chosen = row;
    }
    m_list->LayoutEntries();
    if (!first) {
        SetControlText(kSelectionTitle, "");
        SetControlText(kSelectionDetails, "");
        SetControlVisible(kActionButton, 1, 0);
        // With no row the picture falls back to the shown side's candidate.
        ShowAssetGraphic(nullptr);
        return;
    }
    CAssetInfoEntry* row = chosen ? chosen : first;
    m_list->SelectEntry(row, 0);
    // Called directly, so details and picture are filled in without waiting for a selection event
    // from the list.
    SelectAsset(row);
}

const char* CAssetInfoWnd::StructureDescriptionKey(int32_t iconType, int32_t* number)
{
    static const char* const keys[9] = {"HQDescription1", "HQDescription2", "HQDescription3",
                                        "CODescription1", "CODescription2", "CODescription3",
                                        "OCDescription1", "OCDescription2", "OCDescription3"};
    if (number) *number = 0;
    if (iconType < 10 || iconType > 27) return nullptr;
    const int32_t type = StructureType(iconType);
    // Types 1 to 3 take no number. The others give 1, 2 or 4 by level: icon type 17 is type 5 and
    // gives 2, icon type 27 is type 9 and gives 4 with the key OCDescription3.
    if (number && type >= 4) *number = (type - 1) % 3 == 2 ? 4 : (type - 1) % 3 + 1;
    return keys[type - 1];
}

void CAssetInfoWnd::SelectAsset(CAssetInfoEntry* row)
{
    m_selected = row;
    GameMessageIcon icon;
    // A null row, or one whose icon record is gone, changes only m_selected; texts and picture
    // stay as they were.
    if (!row || !FindIcon(row->GetAsset().GetIconId(), icon)) return;
    // Whatever the previous asset showed is hidden first, and each branch below brings back just
    // what its kind of asset needs.
    for (int32_t control : {kActionButton, kAdTag, kAdCopy, kAdCopyShadow}) SetControlVisible(control, 1, 0);
    classWorld* world = GetWorld();
    // StopOrDestroy repeats these tests when the button is pressed, as the week or the active
    // player may have changed since the selection.
    const bool mayAct = CampaignRunning() && world && static_cast<int32_t>(world->GetActivePlayer()) == m_player;
    std::string title, details;
    if (icon.IsStructure()) {
        title = row->GetAsset().GetTitle();
        int32_t number = 0;
        // A number of 0 means the text has no place to fill in, so it is used as it stands and not
        // passed through Format.
        if (const char* key = StructureDescriptionKey(icon.iconType, &number))
            details = number ? Format(ScreenText("HeadquartersWnd", key), {FormatArg(number)})
                             : std::string(ScreenText("HeadquartersWnd", key));
        if (mayAct) {
            SetControlVisible(kActionButton, 0, 0);
            SetControlText(kActionButton, ScreenText("MainWnd", "DestroyBtn"));
        }
    } else if (icon.IsAd()) {
        for (int32_t control : {kAdTag, kAdCopy, kAdCopyShadow}) SetControlVisible(control, 0, 0);
        // For an ad icon ownerId is the ad's id, the same id StopOrDestroy sends with its request.
        const classAd* ad = world ? world->FindAd(icon.ownerId) : nullptr;
        if (ad) {
            std::string first, second;
            classAd::GetHeadline(ad->GetIssue(), ad->GetOwnerSide(), ad->GetKind(), first, second);
            SetControlText(kAdCopy, first.c_str());
            SetControlText(kAdCopyShadow, first.c_str());
            SetControlText(kAdTag, second.c_str());
            if (mayAct) {
                SetControlVisible(kActionButton, 0, 0);
                SetControlText(kActionButton, ScreenText(kTable, "Stop"));
            }
            std::string age;
            // An ad in its first week has no age, and the second line of the details is then
            // empty.
            if (ad->GetWeeksRunning() != 0)
                age = Format("%s %d", {FormatArg(Tagged(ScreenText(kTable, "Age"))),
                                       FormatArg(static_cast<int32_t>(ad->GetWeeksRunning()))});
            const int32_t type = ad->GetType();
            if (type >= 0 && type <= 2) {
                const char* name = world->GetAdName(type);
                title = name ? name : "";
                const bool promotes = ad->GetKind() == 0 || ad->GetKind() == 1;
                // Kinds 0 and 1 use one family of texts and the other kinds the second: type 2 of
                // kind 3 reads Neg_Ad_Level_2.
                const std::string key = std::string(promotes ? "Ad_Level_" : "Neg_Ad_Level_") + std::to_string(type);
                details = Format("%s\n%s", {FormatArg(Tagged(ScreenText("ADTypeDesc", key.c_str()))), FormatArg(age)});
            }
        }
    } else if (icon.IsActivist()) {
        if (const CPoliticalActivist* activist = world ? world->FindActivist(icon.ownerId) : nullptr) {
            title = Tagged(activist->GetTitle());
            details = Tagged(activist->GetDescription());
        }
    } else {
        title = row->GetAsset().GetTitle();
        details = row->GetAsset().GetEffectText();
    }
    SetControlText(kSelectionTitle, title.c_str());
    SetControlText(kSelectionDetails, Tagged(details).c_str());
    ShowAssetGraphic(row);
}

void CAssetInfoWnd::ReplaceGraphic(ISceneNode* node, const std::string& name, float range)
{
    // The old graphic leaves the view before its reference is released, so the view is never asked
    // to remove a node that may be gone.
    if (m_view && m_graphic) m_view->RemoveSceneNode(m_graphic);
    if (m_graphic) m_graphic->Release();
    m_graphic = node;   // the caller's reference
    // A null node clears the name too, so GetGraphicName is empty exactly when this method was
    // last given no graphic.
    m_graphicName = node ? name : std::string();
    m_cameraRange = range;
    if (!m_view) return;
    if (node) m_view->AddSceneNode(node, nullptr);
    if (CCamera* camera = m_view->GetCamera()) camera->SetDistance(range, true);
    // Raised again for each new graphic, because its model may still be loading. The call below
    // makes a first attempt, and HandleEvent makes the later ones.
    m_framePending = true;
    FrameView();
}

void CAssetInfoWnd::FrameView()
{
    // Costs next to nothing once framing is done, which matters because HandleEvent calls this for
    // every event.
    CCamera* camera = m_view && m_framePending ? m_view->GetCamera() : nullptr;
    if (!camera) return;
    CBoundBox whole, part;
    // Stays true only if each part that is present has bounds. While one is still loading, the
    // camera is fitted to the other and the flag stays up for another pass.
    bool complete = true;
    if (m_stateNode && m_stateNode->GetStateIndex() >= 0) {
        if (m_stateNode->GetPlacedBounds(&part)) whole.Merge(part);
        else complete = false;
    }
    if (m_graphic) {
        // Models load on the render thread: an empty box is one still loading.
        if (m_graphic->GetBounds(&part) && !part.IsEmpty()) {
            D3DXMATRIX local;
            m_graphic->GetLocalTransform(&local);
            // The box is in the graphic's own space, so the local transform with its lowering is
            // applied before it is merged with the state's box.
            part.Transform(&local);
            whole.Merge(part);
        } else {
            complete = false;
        }
    }
    if (complete) m_framePending = false;
    if (whole.IsEmpty()) return;
    D3DVIEWPORT9 port{};
    camera->GetViewport(&port);
    if (port.Width == 0 || port.Height == 0) return;
    // Leaves 4 percent free on each side: in a view 500 pixels wide, corners must fall between 20
    // and 480 from its left edge.
    const float marginX = port.Width * 0.04f, marginY = port.Height * 0.04f;
    D3DXVECTOR3 corners[8];
    whole.GetCorners(corners);
    const auto fits = [&] {
        D3DXMATRIX view;
        camera->GetViewMatrix(&view);
        for (const D3DXVECTOR3& c : corners) {
            D3DXVECTOR3 eye;
            D3DXVec3TransformCoord(&eye, &c, &view);
            // Tested before projecting, because a point behind the near plane has no meaningful
            // place on the screen and could pass as fitting.
            if (eye.z <= camera->GetNearPlane()) return false;
            D3DXVECTOR2 p;
            camera->ProjectToScreen(&p, c);
            if (p.x < port.X + marginX || p.x > port.X + port.Width - marginX || p.y < port.Y + marginY ||
                p.y > port.Y + port.Height - marginY)
                return false;
        }
        return true;
    };
    // Each pass starts from the asset's own range and not from the last distance, so repeated
    // passes do not push the camera further and further away.
    float distance = m_cameraRange;
    camera->SetDistance(distance, true);
    // Steps back by 8 percent at a time, 72 to 77.76 to 83.98 and so on, until all eight corners
    // fit. The limit of 60 steps, about 101 times the range, ends the loop if they never do.
    for (int step = 0; step < 60 && !fits(); ++step) {
        distance *= 1.08f;
        camera->SetDistance(distance, true);
    }
}

void CAssetInfoWnd::ShowAssetGraphic(CAssetInfoEntry* row)
{
    classWorld* world = GetWorld();
    CScene* scene = m_view ? m_view->GetScene() : nullptr;
    const CScenario* scenario = world ? world->GetScenario() : nullptr;
    GameMessageIcon icon;
    const bool found = row && FindIcon(row->GetAsset().GetIconId(), icon);
    // Without a found icon the state node keeps the state it showed before.
    if (m_stateNode && found) m_stateNode->SetStateIndex(icon.stateIndex);
    const D3DXMATRIX down = [] {
        D3DXMATRIX m;
        D3DXMatrixTranslation(&m, 0.0f, -kDrop, 0.0f);
        return m;
    }();

    auto candidateGraphic = [&](classPlayer* player, const char* name, float range) {
        classCandidate* candidate = player ? player->GetCandidate() : nullptr;
        CCandidateConfig* config = candidate ? candidate->GetConfig() : nullptr;
        ISceneNode* node = config && scene ? CreateCandidateGraphicFromConfig(scene, config, false) : nullptr;
        // GetConfig hands out a reference, which is released whether or not a graphic was made
        // from it.
        if (config) config->Release();
        if (node) {
            node->SetName(name);
            // Only a graphic shown for a row is lowered to the state's top; the candidate shown
            // without a row keeps its own transform.
            if (row) node->SetLocalTransform(&down);
        }
        ReplaceGraphic(node, name, range);
    };
    auto objectGraphic = [&](int32_t kind, const std::string& model, std::string name, float range) {
        std::array<float, 4> c{1.0f, 1.0f, 1.0f, 1.0f};
        classPlayer* owner = world ? world->GetPlayer(m_player) : nullptr;
        if (owner) world->GetPartyColor(owner->GetParty(), c);
        const D3DXVECTOR4 tint(c[0], c[1], c[2], c[3]);
        // Without a scene or a model name the graphic stays null, and ReplaceGraphic then empties
        // the picture.
        CGameObjectGraphic* graphic = scene && !model.empty()
            ? ::CreateGameObjectGraphic(scene, kind, ("gfx/Map_Data/icons/" + model).c_str(), &tint, nullptr) : nullptr;
        // Changes the lambda's own copy of the name, which is why name is taken by value; graphic
        // and m_graphicName then carry the same suffixed name.
        AppendUniqueSuffix(name);
        if (graphic) {
            graphic->SetName(name.c_str());
            graphic->SetLocalTransform(&down);
            graphic->SetLightDiffuse0(0.8f, 0.8f, 0.8f);
            graphic->SetLightDiffuse1(0.8f, 0.8f, 0.8f);
        }
        ReplaceGraphic(graphic, name, range);
    };

    if (!found) {
        candidateGraphic(world ? world->GetPlayer(m_player) : nullptr, "AssetWindow_CandidateGraphic", 72.0f);
        return;
    }
    if (icon.IsAd()) {
        const classAd* ad = world ? world->FindAd(icon.ownerId) : nullptr;
        const int32_t type = ad ? ad->GetType() : 0;
        const char* model = scenario ? scenario->GetAdModel(type) : nullptr;
        // Larger ad types start from further away, 35, 45 or 55, and FrameView only ever adds to
        // that.
        objectGraphic(icon.iconType, model ? model : "", "AssetWnd_GameObjGraphic",
                      type == 2 ? 55.0f : type == 1 ? 45.0f : 35.0f);
    } else if (icon.IsStructure()) {
        const int32_t type = StructureType(icon.iconType);
        const char* model = scenario ? scenario->GetStructureModel(type) : nullptr;
        const int32_t level = StructureLevel(icon.iconType);
        objectGraphic(icon.iconType, model ? model : "", "AssetWnd_HQGraphic",
                      level == 3 ? 92.0f : level == 2 ? 82.0f : 72.0f);
    } else if (icon.IsRunningMate()) {
        candidateGraphic(world ? world->GetPlayer(m_player) : nullptr, "AssetWnd_RunningMateGraphic", m_cameraRange);
    } else {
        // The remaining operatives have no model of their own, so the state stands alone and the
        // camera range is kept.
        ReplaceGraphic(nullptr, {}, m_cameraRange);
    }
}

void CAssetInfoWnd::StopOrDestroy()
{
    GameMessageIcon icon;
    classWorld* world = GetWorld();
    classGame* game = GetGame();
    if (!m_selected || !world || !game || !FindIcon(m_selected->GetAsset().GetIconId(), icon)) return;
    if (!CampaignRunning() || static_cast<int32_t>(world->GetActivePlayer()) != m_player) return;
    // Only the requests: the world changes when the game's confirmed records are applied, on
    // every machine alike.
    if (icon.IsAd()) {
        if (world->FindAd(icon.ownerId)) game->RequestDeleteAd(icon.ownerId);
    } else if (icon.IsStructure()) {
        game->RequestDeleteHeadquarters(icon.iconId, m_player, icon.stateIndex);
    }
    // Rebuilds from the world as it is now, so an asset whose removal is not yet confirmed is
    // still listed.
    SetPlayer(m_player);
}

int32_t CAssetInfoWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    // Every event, the frame's timer among them: a model that finished loading gets framed.
    FrameView();
    // The high half is the event and the low half the control id: 0x80200009 is a press on control
    // 9, kFilterStructures.
    const uint32_t code = codeWord >> 16;
    const auto control = static_cast<int32_t>(codeWord & 0xFFFF);
    // The list's rows report a new selection under their own ids; the window has one list.
    if (code == kListSelection) {
        SelectAsset(m_list ? dynamic_cast<CAssetInfoEntry*>(m_list->GetSelectedEntry()) : nullptr);
        return 1;
    }
    if (code != kButtonPressed) return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
    switch (control) {
    case kTab1: SetPlayer(0); return 1;
    case kTab2: SetPlayer(1); return 1;
    case kFilterStructures:
    case kFilterAds:
    case kFilterOperatives: SetFilter(control, !GetFilter(control)); return 1;
    case kActionButton: StopOrDestroy(); return 1;
    case kDoneButton:
        // Does not hide the window itself; the world's action modes do so when they leave the
        // assets mode.
        if (classWorld* world = GetWorld()) world->SetActionMode(0);
        return 1;
    default: return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
    }
}

void RegisterAssetInfo(CBXPopupManager* popups, CAssetInfoWnd* window)
{
    if (!popups || !window) return;
    popups->SetKindWindow(CAssetInfoWnd::kPopupKind, window,
                          [](const PopupRequest& request, classEditFieldWin& shown) {
                              // A request without this payload is still answered with 1 and leaves
                              // the window on the side it last showed.
                              if (const auto* payload = dynamic_cast<const CBXMessageData*>(request.data))
                                  static_cast<CAssetInfoWnd&>(shown).SetPlayer(payload->playerIndex);
                              return 1;
                          });
}

MWin* CreateAssetInfoWnd(MWin* parent)
{
    auto* window = new CAssetInfoWnd(parent);
    // Starts hidden and is shown on request. Without a popup manager the registration is skipped
    // and the window is returned all the same.
    window->Hide(0);
    RegisterAssetInfo(GetPopupManager(), window);
    return window;
}

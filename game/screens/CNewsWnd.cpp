// The news window.
#include "game/screens/CNewsWnd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/foundation/TextFormatter.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CGameObjectGraphic.h"
#include "engine/ui/CBackgroundNode.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/LayoutExpressions.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateScene.h"
#include "game/candidate/CCandidateStageScene.h"
#include "game/content/CIssue.h"
#include "game/content/CScenario.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CStateRenderNode.h"
#include "game/candidate/CandidateGraphics.h"
#include "game/screens/CNewsItemEntry.h"
#include "game/screens/CScreensPresenter.h"
#include "game/screens/ShowNewsMirror.h"
#include "game/screens/NumberFormat.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameFlowServices.h"
#include "game/shell/GameScreens.h"
#include "game/shell/Preferences.h"
#include "engine/foundation/PrefsFile.h"

namespace {

// Shows the campaign's news as a list of rows beside a picture, a turning 3D view or a speech
// stage, and owns the archive behind it. Items arrive through the presenter's hooks and wait in
// the archive until the popup manager calls Fill with a week. Fill builds the rows and selects the
// first; a selection goes through SelectRow to ShowItem, which chooses the panel and its content.
// Models may load late, so FrameView runs again on frame updates until the camera distance is
// settled. Rows and the shown item point into the archive, so ForgetRows must run before items are
// freed.
constexpr const char* kTable = "NewsWnd";
// Compared with the upper half of an event's code word; the lower half is the control's id.
// 0x80200015 is this code from control 21, the last name in kControlNames.
constexpr uint32_t kButtonPressed = 0x8020;
constexpr uint32_t kListSelection = 0x8405;

// The first window constructed, until it is destroyed; the hooks find the window through it.
CNewsWnd* g_news = nullptr;

std::string WeekTitle(int32_t week)
{
    // The popup lists every week at once (week -1): no week number fits that.
    if (week < 0) return ScreenText(kTable, "EveryWeekTitle");
    std::string out;
    TextFormatter::Format(ScreenText(kTable, "WeekTitle"), {FormatArg(week)}, out);
    return out;
}

std::string ScenarioLogo()
{
    const classWorld* world = GetWorld();
    const CScenario* scenario = world ? world->GetScenario() : nullptr;
    return std::string("Gfx\\Logos\\") + (scenario ? scenario->scenarioImage : std::string());
}

// White when there is no world or no such player; RowColour makes its own test first because it
// wants grey in that case.
std::array<float, 4> PartyColour(int32_t player)
{
    std::array<float, 4> c{1.0f, 1.0f, 1.0f, 1.0f};
    classWorld* world = GetWorld();
    classPlayer* owner = world && player >= 0 && player < 3 ? world->GetPlayer(player) : nullptr;
    if (owner) world->GetPartyColor(owner->GetParty(), c);
    return c;
}

// The material slots painted in the owner's colour, ended by -1. With three places a figure can
// have at most two slots, since the loop that reads them stops at nothing but the end mark.
struct Figure {
    int32_t kind;
    const char* file;
    int32_t slots[3];
};

// Searched by kind, so the order is free. A kind without a row here, such as 2 or 10, has no
// figure, and the view then shows the state alone.
const Figure kFigures[] = {
    {11, "Agent_Cheerleader.candidatecfgxml", {5, 7, -1}},   {15, "Agent_Consultant.candidatecfgxml", {4, -1}},
    {12, "Agent_Definer.candidatecfgxml", {5, -1}},          {14, "Agent_Fixer.candidatecfgxml", {5, -1}},
    {5, "Agent_Heckler.candidatecfgxml", {5, -1}},           {1, "Agent_HollywoodFriend.candidatecfgxml", {5, -1}},
    {9, "Agent_JadedConsultant.candidatecfgxml", {5, -1}},   {6, "Agent_Kook.candidatecfgxml", {5, -1}},
    {8, "Agent_MediaDarling.candidatecfgxml", {4, 7, -1}},   {7, "Agent_MoneyMan.candidatecfgxml", {5, -1}},
    {13, "Agent_MovieDirector.candidatecfgxml", {6, 7, -1}}, {23, "Agent_Operative.candidatecfgxml", {5, -1}},
    {19, "Agent_Intimidator.candidatecfgxml", {0, -1}},      {0, "Agent_ScandalMonger.candidatecfgxml", {5, -1}},
    {16, "Agent_SmearMerchant.candidatecfgxml", {3, -1}},    {17, "Agent_SpinDoctor.candidatecfgxml", {5, -1}},
    {3, "Agent_Storyteller.candidatecfgxml", {6, -1}},       {18, "Agent_WebMaster.candidatecfgxml", {5, -1}},
};

// How far the figures and buildings stand below the view's centre; the state's slab is lowered
// with them (as the assets window does) so that a building stands on the state's top.
constexpr float kDrop = 10.0f;
// The share of the view's width and height kept clear at each edge.
constexpr float kMargin = 0.04f;

D3DXMATRIX Lowered()
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, 0.0f, -kDrop, 0.0f);
    return m;
}

// The largest distance of the box's corners from the origin (the point the view turns about).
float Reach(const CBoundBox& box)
{
    D3DXVECTOR3 corners[8];
    box.GetCorners(corners);
    float reach = 0.0f;
    for (const D3DXVECTOR3& c : corners) reach = std::max(reach, D3DXVec3Length(&c));
    return reach;
}

} // namespace

// A name's position is its control id, as Initialize binds them by index; a name moved here must
// move in the Control enum too.
const char* const CNewsWnd::kControlNames[kControlCount] = {
    "AssetInfoBackground", "WindowTitle", "AdCopyTitle", "AdCopyTitle_Shadow", "AssetInfo_Name_Title",
    "AssetPicturFrame", "Speech_SceneView", "AssetInfo_Details_Picture_Container", "AssetInfo_Details_Picture",
    "Weeks_Spinner_Title", "Weeks_Spinner_Down_Button", "Weeks_Spinner_Up_Button", "AssetListBackgound",
    "ShowNewsBack", "NewWrap_Show_Checkbox", "NewWrap_Show_Title", "InfoBackground", "AssetInfo_List_Container",
    "NewWrap_List_Title", "SelectionInfoTitle", "SelectionInfoDetails", "DoneButton",
};

CNewsWnd* FindNewsWnd() { return g_news; }

CNewsWnd::CNewsWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("NewsWnd");
    SetLayoutName("screens\\NewsWnd.kvpack");
    SetUsesLayout(1);
    // Rows and the shown item are dropped first, then the presenter is told, both while the items
    // still exist. The observer captures this window, so the destructor takes it away before
    // anything else.
    m_archive.SetReplacingObserver([this] {
        ForgetRows();
        if (g_news == this) CScreensPresenter::NewsReleasing();
    });
    // A second window leaves the hooks and the save handler with the first; its own archive then
    // takes no part in saved games.
    if (!g_news) {
        g_news = this;
        // The one window's archive is the running game's: saved and restored with it.
        m_archive.InstallSaveHandler();
        // The hook owns the item it is given: the archive takes it over, or it is deleted here
        // when no window exists.
        CScreensPresenter::SetNewsHooks({[](CNewsItem* item) {
                                             if (g_news) g_news->AddNewsItem(item);
                                             else delete item;
                                         },
                                         [] {
                                             if (g_news) g_news->ClearNews();
                                         }});
    }
}

CNewsWnd::~CNewsWnd()
{
    m_archive.SetReplacingObserver(nullptr);
    if (g_news == this) {
        // The archive's items go with the window.
        CScreensPresenter::NewsReleasing();
        g_news = nullptr;
        CScreensPresenter::SetNewsHooks({});
    }
    // Another window may have been registered for this kind since; its entry is left alone.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
    // The controls (the list and its rows, the view with its scene) are gone with the window's
    // children; the rows never read their items on the way out.
    if (m_graphic) m_graphic->Release();
    if (m_stage) m_stage->Release();
    if (m_stateNode) m_stateNode->Release();
    if (m_backgroundNode) m_backgroundNode->Release();
}

void CNewsWnd::Hide()
{
    // The stage is given up while the window is closed; the next Fill that selects a speech
    // fetches it again.
    ReleaseStage();
    classEditFieldWin::Hide(1);
}

void CNewsWnd::LoadLayout()
{
    // The rows' layout is read with the window's, so the first row waits for nothing.
    LoadWindowLayout(CNewsItemEntry::LayoutName(), nullptr);
    classEditFieldWin::LoadLayout();
}

void CNewsWnd::Initialize()
{
    if (IsInitialized()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    SetControlText(kDoneButton, ScreenText(kTable, "DoneBtn"));
    SetControlText(kTitle, ScreenText(kTable, "WindowTitle"));
    SetControlText(kShowNewsTitle, ScreenText(kTable, "ShowNews"));
    SetControlText(kWeekTitle, WeekTitle(m_week).c_str());
    // The second argument hides: 0 shows a control and 1 hides it. These are starting values;
    // ShowItem(nullptr) below hides the view again and shows the picture with the scenario's logo.
    SetControlVisible(kView, 0, 0);
    SetControlVisible(kSpeechView, 1, 0);
    SetControlVisible(kPictureContainer, 1, 0);
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kList));
    SetUpView();
    // Comes after SetUpView, since it clears the state node and the graphic that the view draws.
    ShowItem(nullptr);
    classEditFieldWin::Initialize();
}

// Without a scene view in the layout this stops early and the nodes stay null, which the other
// methods test for. The background and state nodes get a reference of this window's own, dropped
// in the destructor.
void CNewsWnd::SetUpView()
{
    m_view = dynamic_cast<CSceneViewWindow*>(GetControl(kView));
    if (!m_view) return;
    m_view->SetupCamera();
    m_view->SetAutoRotateSpeed(0.00025f);
    // A model loads on the render thread: the frames bring the view's framing once it has.
    StartFrameUpdates();
    if (CCamera* camera = m_view->GetCamera()) {
        camera->SetEye(-56.0f, 25.0f, -75.0f);
        camera->SetLookAt(0.0f, 0.0f, 0.0f);
        camera->SetDistance(kNearRange, true);
    }
    const float direction[3] = {0.0f, 0.596f, 0.792f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_view->SetLight(direction, white);

    classWorld* world = GetWorld();
    const CScenario* scenario = world ? world->GetScenario() : nullptr;
    m_backgroundNode = new CBackgroundNode;
    m_backgroundNode->AddRef();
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
    m_stateNode->SetPosition(0.0f, 0.0f, kDrop);
    m_view->AddSceneNode(m_stateNode, nullptr);
}

// The current week is still running: in week 5 the newest full week is 4. Without a world the
// result is 0, which leaves NextWeek nowhere to go from week 0 on.
int32_t CNewsWnd::LastFinishedWeek() const
{
    const classWorld* world = GetWorld();
    return world ? static_cast<int32_t>(world->GetCurrentWeek()) - 1 : 0;
}

void CNewsWnd::Show()
{
    classEditFieldWin::Show();
    // Sets the week number alone; the rows and the week's title change when Fill runs.
    m_week = LastFinishedWeek();
    PrefsFile* prefs = Preferences();
    // The news is shown unless the player has switched it off: a missing preference counts as 1.
    m_showNews = prefs ? prefs->ReadInt("GameOptions", "ShowNews", 1) : 1;
    SetControlChecked(kShowNewsCheck, m_showNews);
}

void CNewsWnd::AddNewsItem(CNewsItem* item) { m_archive.Add(item); }

void CNewsWnd::ClearNews() { m_archive.Clear(); }

void CNewsWnd::ForgetRows()
{
    // The rows and the shown item point into the archive.
    if (m_list) m_list->Clear();
    // With no item shown, clearing the list has already removed the last pointers into the
    // archive.
    if (!m_shown) return;
    ShowItem(nullptr);
    for (int32_t control : {kHeadline, kStory, kItemTitle, kAdCopy, kAdCopyShadow}) SetControlText(control, "");
}

uint32_t CNewsWnd::RowColour(int32_t player)
{
    // News of no player (or of a player who is not in this campaign) is grey.
    classWorld* world = GetWorld();
    // Tested here and not left to PartyColour, which answers white for a missing player.
    if (!world || player < 0 || player >= 3 || !world->GetPlayer(player)) return PackColorFractions(0.75f, 0.75f, 0.75f, 1.0f);
    const std::array<float, 4> c = PartyColour(player);
    return PackColorFractions(c[0], c[1], c[2], c[3]);
}

// Rebuilds the list for a week, -1 meaning the whole archive, and shows its first item. The old
// rows go before new ones are made, and m_week is set here so that the week buttons step from what
// is listed.
void CNewsWnd::Fill(int32_t week)
{
    SetControlText(kListTitle, ScreenText(kTable, "ListboxTitle"));
    if (m_list) m_list->Clear();
    if (m_list) {
        for (const CNewsItem* item : m_archive.GetWeek(week)) {
            auto* row = new CNewsItemEntry(m_list);
            row->Show();
            m_list->AddEntry(row, 0, 0);
            row->Fill(item, RowColour(item->GetPlayer()));
        }
    }
    m_week = week;
    SetControlText(kWeekTitle, WeekTitle(week).c_str());
    // A week without news has no first row: the texts are blanked and ShowItem(nullptr) brings up
    // the scenario's logo.
    if (!m_list || !m_list->SelectFirst()) {
        ShowItem(nullptr);
        for (int32_t control : {kHeadline, kStory, kItemTitle}) SetControlText(control, "");
    } else {
        // The first row is shown directly, without waiting for the list to report the selection.
        SelectRow(dynamic_cast<CNewsItemEntry*>(m_list->GetSelectedEntry()));
    }
    if (m_list) m_list->LayoutEntries();
}

// Writes the item's texts and hands it to ShowItem for the picture. A missing row, or a row
// without an item, leaves the window as it is.
void CNewsWnd::SelectRow(CNewsItemEntry* row)
{
    const CNewsItem* item = row ? row->GetItem() : nullptr;
    if (!item) return;
    SetControlText(kHeadline, item->GetSubject().c_str());
    SetControlText(kStory, item->GetStory().c_str());
    SetControlText(kItemTitle, "");
    // The advertisement's text lies over its picture, written twice for the shadow. For other
    // kinds both controls are emptied and hidden, so that no text of an earlier advertisement
    // remains.
    const auto* ad = item->GetType() == CNewsItem::kAd ? dynamic_cast<const CAdNewsItem*>(item) : nullptr;
    SetControlText(kAdCopy, ad ? ad->GetAdText().c_str() : "");
    SetControlText(kAdCopyShadow, ad ? ad->GetAdText().c_str() : "");
    SetControlVisible(kAdCopy, ad ? 0 : 1, 0);
    SetControlVisible(kAdCopyShadow, ad ? 0 : 1, 0);
    ShowItem(item);
}

void CNewsWnd::ShowPicture(const std::string& picture)
{
    m_picture = picture;
    SetControlImage(kPicture, picture.c_str(), 0);
}

// Replaces the model in the view and takes over the caller's reference; null just removes the old
// one. The old node leaves the view before its reference is dropped, so it is still alive when the
// view lets go of it. The range is the nearest distance FrameView may choose, not a fixed one.
void CNewsWnd::SetGraphic(ISceneNode* node, const std::string& name, float range)
{
    if (m_view && m_graphic) m_view->RemoveSceneNode(m_graphic);
    if (m_graphic) m_graphic->Release();
    m_graphic = node;   // the caller's reference
    m_graphicName = node ? name : std::string();
    m_range = range;
    if (!m_view) return;
    if (node) m_view->AddSceneNode(node, nullptr);
    if (CCamera* camera = m_view->GetCamera()) camera->SetDistance(range, true);
    // Tries at once, which is enough for a loaded model; otherwise the flag stays set and later
    // frame updates try again.
    m_framePending = true;
    FrameView();
}

// Sets the camera distance so that the state and the model stay whole while the view turns. It is
// called on each frame update but returns at once unless a framing is pending, so a settled view
// costs nothing.
void CNewsWnd::FrameView()
{
    CCamera* camera = m_view && m_framePending ? m_view->GetCamera() : nullptr;
    if (!camera) return;
    // The view turns about the vertical through the point it looks at. A ball about that point
    // holding the state and the model looks the same from every side of the turn: a distance at
    // which the ball fits the picture keeps both whole at every angle.
    float reach = 0.0f;
    // Falls to false while a box is not ready. The camera is still placed for what is known, but
    // the framing stays pending so that the late part is counted too.
    bool complete = true;
    CBoundBox box;
    if (m_stateNode && m_stateNode->GetStateIndex() >= 0) {
        if (m_stateNode->GetPlacedBounds(&box)) reach = Reach(box);
        else complete = false;
    }
    if (m_graphic) {
        // An empty box is a model still loading.
        if (m_graphic->GetBounds(&box) && !box.IsEmpty()) {
            // The model's box is in its own space; its transform, which lowers it by kDrop, has to
            // be applied before measuring from the point looked at.
            D3DXMATRIX local;
            m_graphic->GetLocalTransform(&local);
            box.Transform(&local);
            reach = std::max(reach, Reach(box));
        } else {
            complete = false;
        }
    }
    if (complete) m_framePending = false;
    D3DVIEWPORT9 port{};
    camera->GetViewport(&port);
    // Nothing to measure or no picture size yet: the distance set by SetGraphic stands, and a
    // division by a zero height is avoided.
    if (reach <= 0.0f || port.Width == 0 || port.Height == 0) return;
    // The narrower of the picture's two half-angles, less the margin.
    const float up = std::tan(0.5f * camera->GetFieldOfView()) * (1.0f - 2.0f * kMargin);
    const float across = up * static_cast<float>(port.Width) / static_cast<float>(port.Height);
    const float half = std::atan(std::min(up, across));
    // Never so close that the near plane cuts the ball.
    const float fits = std::max(reach / std::sin(half), reach + camera->GetNearPlane());
    // A small model is not brought closer than its range; a large one pushes the camera further
    // back.
    camera->SetDistance(std::max(m_range, fits), true);
}

// Finds the figure's file for an activist kind, null when there is none. The slots are set just
// when a file is returned and point into the static table, so the caller does not free them.
const char* CNewsWnd::ActivistFigure(int32_t kind, const int32_t** slots)
{
    for (const Figure& figure : kFigures)
        if (figure.kind == kind) {
            if (slots) *slots = figure.slots;
            return figure.file;
        }
    return nullptr;
}

// Chooses one of three panels for an item: the 3D view, the speech stage or the picture. What the
// last item left is cleared first, so each branch sets up just its own content. An item with an
// extra value of 0 or more is handled before the switch, whatever its kind; null shows the
// scenario's logo.
void CNewsWnd::ShowItem(const CNewsItem* item)
{
    m_shown = item;
    m_backdrop.clear();
    // Any earlier stage goes here; the campaign case below builds a new one.
    ReleaseStage();
    // The map's graphic is fetched afresh: the map may have been loaded again since.
    if (m_stateNode) {
        CMapDisplay* display = FindMapDisplay();
        CMapGraphic* graphic = display ? display->GetMapGraphic() : nullptr;
        m_stateNode->SetMapGraphic(graphic);
        // Gives back the reference got from GetMapGraphic once the node has been handed the
        // graphic.
        if (graphic) graphic->Release();
    }
    if (!item) {
        if (m_stateNode) m_stateNode->SetStateIndex(-1);
        SetGraphic(nullptr, {}, m_range);
        SetControlVisible(kView, 1, 0);
        SetControlVisible(kPictureContainer, 0, 0);
        ShowPicture(ScenarioLogo());
        return;
    }
    SetControlText(kItemTitle, item->GetCaption().c_str());
    classWorld* world = GetWorld();
    const int32_t state = item->GetState();
    // An item without a usable state gives the node -1, which FrameView takes as no state to
    // measure.
    const bool validState = world && state >= 0 && state < world->GetStateCount();
    if (m_stateNode) m_stateNode->SetStateIndex(validState ? state : -1);
    // Removes the last model even for kinds that show a picture, so that it cannot reappear with
    // the next item that uses the view.
    SetGraphic(nullptr, {}, kNearRange);
    if (CCamera* camera = m_view ? m_view->GetCamera() : nullptr) {
        // The view has been turning since the last item; this brings it back to the starting
        // angle. The distance is set again by the SetGraphic call of the branches that show the
        // view.
        camera->SetEye(-56.0f, 25.0f, -75.0f);
        camera->SetLookAt(0.0f, 0.0f, 0.0f);
    }
    CScene* scene = m_view ? m_view->GetScene() : nullptr;
    const std::array<float, 4> colour = PartyColour(item->GetPlayer());
    const D3DXMATRIX down = Lowered();
    const uint32_t kind = item->GetType();
    // Takes which panels to show and turns that into the hiding flags of SetControlVisible. The
    // calls below name one panel each.
    auto views = [this](bool view, bool speech, bool picture) {
        SetControlVisible(kView, view ? 0 : 1, 0);
        SetControlVisible(kSpeechView, speech ? 0 : 1, 0);
        SetControlVisible(kPictureContainer, picture ? 0 : 1, 0);
    };

    // Here the extra value is the activist's kind and looks up the figure, except for an instant
    // item, which has a picture of its own.
    if (item->GetExtra() >= 0) {
        if (kind == CNewsItem::kInstant) {
            views(false, false, true);
            ShowPicture(item->GetImage());
            return;
        }
        views(true, false, false);
        const int32_t* slots = nullptr;
        const char* file = ActivistFigure(item->GetExtra(), &slots);
        CCandidateConfig* config = file ? GetCandidateConfigFromFile((std::string("Data/Configs/") + file).c_str()) : nullptr;
        ISceneNode* node = nullptr;
        if (config) {
            const uint32_t argb = PackColorFractions(colour[0], colour[1], colour[2], colour[3]);
            // The slots were set along with the file name, so they are valid whenever a config was
            // loaded. The Cheerleader, for instance, has slots 5 and 7 painted and the loop stops
            // at -1.
            for (const int32_t* slot = slots; *slot >= 0; ++slot) config->SetMaterialColor(*slot, argb);
            node = scene ? CreateCandidateGraphicFromConfig(scene, config, false) : nullptr;
            // The config has served once the node is made, or could not be made without a scene.
            config->Release();
        }
        if (node) {
            node->SetName("NewsWnd_CandidateGraphic");
            node->SetLocalTransform(&down);
        }
        // A null node is fine: the view then shows the state without a figure.
        SetGraphic(node, "NewsWnd_CandidateGraphic", kNearRange);
        return;
    }
    switch (kind) {
    case CNewsItem::kAd:
        views(false, false, true);
        // Replaces the caption written above.
        SetControlText(kItemTitle, "Advertisement");
        ShowPicture(item->GetImage());
        return;
    case CNewsItem::kCampaign: {
        views(false, true, false);
        // The stage's backdrop: the speech's issue's ad picture.
        const auto* speech = dynamic_cast<const CCampaignNewsItem*>(item);
        const CIssue* issue = speech && world && !speech->GetIssueName().empty() ? world->FindIssue(speech->GetIssueName().c_str()) : nullptr;
        // An issue whose image is Economy gives gfx\Ad_Images\Ad_Economy_G.png; a speech without a
        // known issue leaves the backdrop name empty.
        m_backdrop = issue ? std::string("gfx\\Ad_Images\\Ad_") + issue->GetImage() + "_G.png" : std::string();
        ShowSpeechStage(item);
        return;
    }
    case CNewsItem::kHQUpgrade: {
        views(true, false, false);
        const auto* upgrade = dynamic_cast<const CHQUpgradeNewsItem*>(item);
        const int32_t slot = upgrade ? upgrade->GetStructureType() : 0;
        const CScenario* scenario = world ? world->GetScenario() : nullptr;
        // Structure types 1 to 9 have models. An item that is not an upgrade gets slot 0 and so
        // shows the state alone.
        const char* model = scenario && slot >= 1 && slot <= 9 ? scenario->GetStructureModel(slot) : nullptr;
        // The nearest distance follows the place within each group of three: types 1, 4 and 7 stay
        // at 72, types 2, 5 and 8 at 82, types 3, 6 and 9 at 92.
        const float range = slot == 3 || slot == 6 || slot == 9 ? 92.0f : slot == 2 || slot == 5 || slot == 8 ? 82.0f : 72.0f;
        const D3DXVECTOR4 tint(colour[0], colour[1], colour[2], colour[3]);
        CGameObjectGraphic* graphic = scene && model && *model
            ? ::CreateGameObjectGraphic(scene, 70, (std::string("gfx/Map_Data/icons/") + model).c_str(), &tint, nullptr)
            : nullptr;
        if (graphic) {
            graphic->SetName("NewsWnd_HQGraphic");
            graphic->SetLocalTransform(&down);
        }
        SetGraphic(graphic, "NewsWnd_HQGraphic", range);
        return;
    }
    case CNewsItem::kInterview:
        views(false, false, true);
        ShowPicture(item->GetImage());
        return;
    case CNewsItem::kFundraiser:
        views(true, false, false);
        // No model stands on the state, so it is seen alone from at least 175 away.
        SetGraphic(nullptr, {}, 175.0f);
        return;
    default:
        views(false, false, true);
        // An item without an image falls back to the scenario's logo, so the picture is not left
        // empty.
        ShowPicture(item->GetImage().empty() ? ScenarioLogo() : item->GetImage());
        return;
    }
}

// Puts the stage scene into the speech view with the issue's backdrop and the party's logo. The
// scene must be created before it is attached, and ShowItem must have set m_backdrop before the
// call. The reference in m_stage is kept until ReleaseStage or the destructor.
void CNewsWnd::ShowSpeechStage(const CNewsItem* item)
{
    auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kSpeechView));
    CCandidateScene* shared = view ? GetCandidateScene(CCandidateScene::kStage) : nullptr;
    m_stage = dynamic_cast<CCandidateStageScene*>(shared);
    if (!m_stage) {
        // A scene of another type is of no use here, but its reference still has to be given back.
        if (shared) shared->Release();
        return;
    }
    m_stage->CreateScene();
    view->AttachScene(m_stage->GetScene(), nullptr, nullptr);
    view->SetupCamera();
    view->SetAutoRotateSpeed(0.0f);
    const float direction[3] = {1.0f, -1.0f, 1.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    view->SetLight(direction, white);
    m_stage->SetStageMode(CCandidateStageScene::kSpeechMode);
    m_stage->SetStageImage(m_backdrop.c_str());
    // Both places on the stage are emptied, so the speech is shown without a candidate or running
    // mate set by this window.
    m_stage->SetCandidateConfig(nullptr);
    m_stage->SetRunningMateConfig(nullptr);
    classWorld* world = GetWorld();
    const int32_t player = item->GetPlayer();
    const classPlayer* owner = world && player >= 0 && player < 3 ? world->GetPlayer(player) : nullptr;
    m_stage->SetPartyLogoBackground(owner ? owner->GetParty() : 0);
    m_stage->SetCamera("Cam_Speech", 0.0f);
    m_stage->PlaceCandidates();
    view->SetupCamera();
}

// Detaches the scene from the view before dropping the reference, so that the view does not keep
// drawing a scene that may be gone. Calling it without a stage does nothing, which lets Hide and
// ShowItem call it freely.
void CNewsWnd::ReleaseStage()
{
    if (!m_stage) return;
    if (auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kSpeechView))) view->ClearScene();
    m_stage->Release();
    m_stage = nullptr;
}

void CNewsWnd::PreviousWeek()
{
    // Stops at week 1. While the whole archive is listed the week is -1, so the button does
    // nothing.
    if (m_week > 1) Fill(m_week - 1);
}

void CNewsWnd::NextWeek()
{
    // Stops at the last finished week: in week 5 it steps from 3 to 4 and no further.
    if (m_week < LastFinishedWeek()) Fill(m_week + 1);
}

// Brings the stored preference, the checkbox and the mirror to the same value; any nonzero input
// becomes 1. Show reads the same preference key when the window opens again.
void CNewsWnd::SetShowNews(int32_t on)
{
    m_showNews = on ? 1 : 0;
    if (PrefsFile* prefs = Preferences()) prefs->WriteInt("GameOptions", "ShowNews", m_showNews);
    SetControlChecked(kShowNewsCheck, m_showNews);
    MirrorShowNews(m_showNews);
}

void CNewsWnd::SetActionMode(int32_t mode) { GetGameFlowServices().SetWorldActionMode(mode); }

PrefsFile* CNewsWnd::Preferences() { return GetPreferences(); }

int32_t CNewsWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    // Frame updates still go on to the base class below; FrameView just takes its turn first.
    if (MWinMsg::CodeOf(codeWord) == MWinMsg::FrameUpdate) FrameView();
    const uint32_t code = codeWord >> 16;
    const auto control = static_cast<int32_t>(codeWord & 0xFFFF);
    // The list's rows report a new selection under their own ids; the window has one list.
    if (code == kListSelection) {
        // A list without a selected row gives null, which SelectRow ignores.
        SelectRow(m_list ? dynamic_cast<CNewsItemEntry*>(m_list->GetSelectedEntry()) : nullptr);
        return 1;
    }
    // Buttons are handled here and then passed on to the base class as well, unlike a list
    // selection, which ends above.
    if (code == kButtonPressed) {
        switch (control) {
        case kWeekDown: PreviousWeek(); break;
        case kWeekUp: NextWeek(); break;
        case kShowNewsCheck: SetShowNews(m_showNews ? 0 : 1); break;
        case kDoneButton: SetActionMode(0); break;
        default: break;
        }
    }
    return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
}

// Makes the popup manager open this window for news requests. The callback's cast relies on the
// window registered with it being a CNewsWnd, which the parameter's type ensures here.
void RegisterNews(CBXPopupManager* popups, CNewsWnd* window)
{
    if (!popups || !window) return;
    popups->SetKindWindow(CNewsWnd::kPopupKind, window, [](const PopupRequest& request, classEditFieldWin& shown) {
        const auto* message = dynamic_cast<const CNewsMsg*>(request.data);
        // A request without a news message lists the whole archive.
        static_cast<CNewsWnd&>(shown).Fill(message ? message->week : -1);
        return 1;
    });
}

// The window starts hidden and waits for a popup request. Without a popup manager it is still
// returned but not registered; the destructor removes the registration if it is still this
// window's.
MWin* CreateNewsWnd(MWin* parent)
{
    auto* window = new CNewsWnd(parent);
    window->Hide(0);
    RegisterNews(GetPopupManager(), window);
    return window;
}

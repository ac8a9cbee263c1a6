// CLoadingWnd: which banner a candidate takes follows the own candidate's party, so the right
// party's colour is always on banner 1 and its figure on the right.
#include "game/screens/CLoadingWnd.h"

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CSceneViewWindow.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateManager.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/GameStrings.h"

namespace {

// Shows the two opponents while a campaign loads and holds a reference to each of them. ShowFor
// gets the layout ready, stores the pair from the message and shows the window; OnShow then runs
// Refresh, which fills the banners, the colours and the shared scene from the stored pair. The
// candidates must therefore be set before the window is shown, and a later change stays unseen
// until Refresh runs again. The first window made registers itself here, and FindLoadingWnd hands
// it out.
CLoadingWnd* g_loading = nullptr;
constexpr const char* kCamera = "Cam_Options";

void Hold(classCandidateFromFile*& slot, classCandidateFromFile* candidate)
{
    // The new reference is taken before the old one is dropped: when both are the same candidate,
    // releasing first could destroy it while it is still being stored. A null candidate just
    // empties the slot, which is how the destructor uses it.
    if (candidate) candidate->AddRef();
    if (slot) slot->Release();
    slot = candidate;
}

// The candidate's appearance with a reference of ours, or null.
CCandidateConfig* ConfigOf(const classCandidateFromFile* candidate)
{
    if (!candidate || candidate->GetConfig().empty()) return nullptr;
    return GetCandidateConfigFromFile(candidate->GetConfig().c_str());
}

} // namespace

uint32_t ColorComponentByte(float component)
{
    // Both ends are settled before the cast, since converting a negative or too large float to an
    // unsigned type is undefined. Adding 0.5 makes the truncating cast round: 0.5 gives 127.5 +
    // 0.5 = 128, and 0.25 gives 63.75 + 0.5 = 64.25, so 64.
    if (component >= 1.0f) return 255;
    if (!(component > 0.0f)) return 0;   // also a NaN from a hand-edited scenario
    return static_cast<uint32_t>(component * 255.0f + 0.5f);
}

CLoadingWnd::CLoadingWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("LoadingWnd");
    SetLayoutName("LoadingWnd.kvpack");
    SetUsesLayout(1);
    if (!g_loading) g_loading = this;
}

CLoadingWnd::~CLoadingWnd()
{
    Hold(m_first, nullptr);
    Hold(m_second, nullptr);
    // A second window never took the slot, so its end must not clear the pointer to the first.
    if (g_loading == this) g_loading = nullptr;
}

CLoadingWnd* FindLoadingWnd() { return g_loading; }

void CLoadingWnd::SetFirstCandidate(classCandidateFromFile* candidate) { Hold(m_first, candidate); }
void CLoadingWnd::SetSecondCandidate(classCandidateFromFile* candidate) { Hold(m_second, candidate); }

void CLoadingWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;   // no layout yet: initialised once it loads
    SetupControls();
    classEditFieldWin::Initialize();
}

void CLoadingWnd::SetupControls()
{
    // The names tie layout records to control indices and have to be set before CreateControls;
    // GetControl(kModelView) below relies on both.
    SetControlName("Loading_Model_View", kModelView);
    SetControlName("Loading_Banner_Title_1", kBannerTitle1);
    SetControlName("Loading_Banner_Title_2", kBannerTitle2);
    SetControlName("Loading_Title", kTitle);
    SetControlName("Loading_VS_Graphic", kVersusGraphic);
    SetControlName("Loading_Banner_Back_1", kBannerBack1);
    SetControlName("Loading_Banner_Back_2", kBannerBack2);
    CreateControls();

    const SetupSceneLink& scene = GetSetupSceneLink();
    auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kModelView));
    CScene* shared = scene.getScene ? scene.getScene(0) : nullptr;
    if (!view || !shared) return;   // an empty view
    // The scene is shared with other setup screens, so the single candidate and both versus
    // figures are cleared before the view attaches to it; otherwise figures left by an earlier
    // screen could show up here.
    if (scene.setCandidate) scene.setCandidate(nullptr);
    if (scene.setVersus) {
        scene.setVersus(true, nullptr, nullptr);
        scene.setVersus(false, nullptr, nullptr);
    }
    view->AttachScene(shared, nullptr, nullptr);
    view->Show();
    view->SetupCamera();
    view->SetAutoRotateSpeed(0.0f);
    const float direction[3] = {1.0f, -1.0f, 1.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    view->SetLight(direction, white);
    if (scene.setCamera) scene.setCamera(kCamera, 0.0f);
}

bool CLoadingWnd::ShowFor(CMessageData* data)
{
    // The layout is loaded on demand and readiness is asked again at once. On false nothing has
    // been taken from the message, so the same request can be repeated later.
    if (!IsReady()) {
        LoadLayout();
        if (!IsReady()) return false;
    }
    if (auto* message = dynamic_cast<CLoadingWndMsg*>(data)) {
        classCandidateFromFile* first = message->GetFirstCandidate();
        classCandidateFromFile* second = message->GetSecondCandidate();
        SetFirstCandidate(first);
        SetSecondCandidate(second);
        // The setters hold references of their own, so the ones that came with the message's
        // getters are given back here. Releasing before the setters ran could leave them a dead
        // candidate.
        if (first) first->Release();
        if (second) second->Release();
    }
    Show();
    BringToFront(1);
    return true;
}

void CLoadingWnd::OnShow() { Refresh(); }

void CLoadingWnd::Refresh()
{
    CCandidateConfig* firstConfig = ConfigOf(m_first);
    CCandidateConfig* secondConfig = ConfigOf(m_second);
    // Without a first candidate the party counts as 1, so banner 1 stays empty and the second
    // candidate goes to banner 2.
    const int32_t party = m_first ? m_first->GetPoliticalParty() : 1;

    // Candidate and appearance are swapped together. If the first candidate's party is 1 he takes
    // banner 1; with any other party he takes banner 2 and the opponent moves to banner 1. The
    // opponent's own party is not looked at.
    const bool ownOnOne = party == 1;
    classCandidateFromFile* banner1 = ownOnOne ? m_first : m_second;
    classCandidateFromFile* banner2 = ownOnOne ? m_second : m_first;
    CCandidateConfig* config1 = ownOnOne ? firstConfig : secondConfig;
    CCandidateConfig* config2 = ownOnOne ? secondConfig : firstConfig;

    SetControlVisible(kBannerBack1, banner1 ? 0 : 1, 0);
    SetControlText(kBannerTitle1, banner1 ? banner1->GetLastName().c_str() : "");
    SetControlVisible(kBannerBack2, banner2 ? 0 : 1, 0);
    SetControlText(kBannerTitle2, banner2 ? banner2->GetLastName().c_str() : "");
    SetControlVisible(kVersusGraphic, banner1 ? 0 : 1, 0);

    classWorld* world = GetWorld();
    if (CScenario* scenario = world ? world->GetScenario() : nullptr) {
        // Banner 1 takes the colour of party slot 1 and banner 2 that of slot 0, matching the swap
        // above. White is set first as the starting value for each; without a world or scenario
        // the text colours are left as they were.
        for (const auto& [control, slot] : {std::pair{kBannerTitle1, 1}, std::pair{kBannerTitle2, 0}}) {
            MapColor colour{1.0f, 1.0f, 1.0f, 1.0f};
            scenario->GetPartyColor(colour, slot);
            SetControlTextColorRGBA(control, ColorComponentByte(colour[0]), ColorComponentByte(colour[1]),
                                    ColorComponentByte(colour[2]), ColorComponentByte(colour[3]));
        }
    }

    StringTableManager* tables = GetStringTables();
    SetControlText(kTitle, tables ? tables->GetString("GameSetupWnd", "Loading") : "Loading");

    const SetupSceneLink& scene = GetSetupSceneLink();
    if (scene.setVersus) {
        scene.setVersus(true, config1, banner1);
        scene.setVersus(false, config2, banner2);
    }
    if (scene.setCamera) scene.setCamera(kCamera, 0.75f);

    // ConfigOf gave a reference for each appearance; they are returned only now, after the scene
    // has been handed both.
    if (firstConfig) firstConfig->Release();
    if (secondConfig) secondConfig->Release();
}

int32_t CLoadingWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM, LPARAM)
{
    // Answering 1 marks mouse input as handled, so a click on this screen does nothing; other
    // events get 0.
    switch (MWinMsg::CodeOf(codeWord)) {
    case MWinMsg::MouseMove:
    case MWinMsg::LeftClick:
    case MWinMsg::RightClick:
    case MWinMsg::ButtonClicked:
        return 1;
    default:
        return 0;
    }
}

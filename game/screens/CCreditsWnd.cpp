// CCreditsWnd: the credits file is never read whole; one byte past the kept length is enough to
// know it was cut.
#include "game/screens/CCreditsWnd.h"

#include <cstdio>
#include <vector>

#include "engine/foundation/BxChar.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SoundManager.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/FormattedTextWin.h"
#include "game/screens/ScreenConventions.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/CBXPopupManager.h"
#include "platform/win32/PathResolver.h"

namespace {
CCreditsWnd* g_credits = nullptr;
constexpr const char* kTable = "CreditsWnd";
constexpr int32_t kTitleMenuKind = 0;
} // namespace

const char* const CCreditsWnd::kControlNames[kControlCount] = {
    "Background", "CreditText", "CandidatePicture", "AssetPicture", "VelmoraTitle", "WebsiteTitle",
    "BackBtn", "WinnerFrame", "WinnerPortrait", "BXLogo", "BXLogo2"};

CCreditsWnd::CCreditsWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("CreditsWnd");
    SetLayoutName("screens\\CreditWnd.kvpack");
    SetUsesLayout(1);
    if (!g_credits) g_credits = this;
}

CCreditsWnd::~CCreditsWnd()
{
    if (g_credits == this) g_credits = nullptr;
}

CCreditsWnd* FindCreditsWnd() { return g_credits; }

void CCreditsWnd::LoadCredits()
{
    FILE* file = bx_fopen(m_creditsFile.c_str(), "rb");
    if (!file) {
        // The screen still opens, without its rolling text: the log says why it is empty.
        DebugMessage("Could not open the credits file %s", m_creditsFile.c_str());
        return;
    }
    std::vector<char> bytes(kMaxCredits + 1);
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (read > kMaxCredits) EchoDebugMessage("Credits are longer than storage TString. Truncating.");
    m_credits.assign(bytes.data(), std::min(read, kMaxCredits));
}

void CCreditsWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    SetControlText(kWebsiteTitle, ScreenText(kTable, "WebsiteTitle"));
    SetControlText(kBackBtn, ScreenText(kTable, "DoneBtn"));
    m_title = ScreenText(kTable, "VelmoraTitle");
    SetControlText(kVelmoraTitle, m_title.c_str());
    m_text = dynamic_cast<FormattedTextWin*>(GetControl(kCreditText));
    if (m_text) m_text->StartRolling(kRollSpeed, nullptr);
    LoadCredits();

    const SetupSceneLink& scene = GetSetupSceneLink();
    auto* view = dynamic_cast<CSceneViewWindow*>(FindDescendant("Setup_Model_View"));
    if (CScene* shared = view && scene.getScene ? scene.getScene(0) : nullptr) {
        if (scene.setCandidate) scene.setCandidate(nullptr);
        view->AttachScene(shared, nullptr, nullptr);
        view->Show();
        view->SetupCamera();
        view->SetAutoRotateSpeed(0.0f);
        const float direction[3] = {1.0f, -1.0f, 1.0f};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        view->SetLight(direction, white);
    }
    FillText();
    // The frame ticks roll the text (only while the screen shows).
    StartFrameUpdates();
    classEditFieldWin::Initialize();
}

void CCreditsWnd::FillText()
{
    LoadCredits();
    m_shown = m_credits;
    if (m_text) {
        m_text->SetText(m_shown.c_str());   // shown as it stands: no format codes
        m_text->StartRolling(kRollSpeed, nullptr);
    }
    SetControlVisible(kWinnerFrame, 1, 0);
    SetControlVisible(kWinnerPortrait, 1, 0);
    SetControlVisible(kLogo, 0, 0);
}

void CCreditsWnd::Show()
{
    if (!IsReady()) {
        LoadLayout();   // a screen opened before its layout was asked for loads it now
        if (!IsReady()) return;
    }
    classEditFieldWin::Show();
    if (m_text) {
        m_text->StopRolling();
        m_text->SetFirstLine(0);
    }
    FillText();
    // Keys go to the focus window only: without the focus no key could close the credits.
    MWin::SetFocus(this);
    if (SoundManager* sound = GetSoundManager()) {
        sound->SetMusicVolume(sound->GetMusicVolume());
        sound->Play(BXTEXT("Credits"), 0, 1);
    }
}

void CCreditsWnd::OnShow()
{
    const SetupSceneLink& scene = GetSetupSceneLink();
    if (scene.setCandidate) scene.setCandidate(nullptr);
    if (scene.setCamera) scene.setCamera("Cam_OpponentSetup", 0.5f);
}

void CCreditsWnd::CloseToTitleMenu()
{
    Hide(1);
    if (CBXPopupManager* popups = GetPopupManager()) popups->QueueRequest(kTitleMenuKind, nullptr, 0);
}

int32_t CCreditsWnd::Hide(int32_t notifyParent)
{
    if (SoundManager* sound = GetSoundManager()) sound->SetEventMusicVolume(sound->GetEventMusicVolume());
    return classEditFieldWin::Hide(notifyParent);
}

int32_t CCreditsWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    switch (code) {
    case MWinMsg::ButtonClicked:
        if (index == kBackBtn) CloseToTitleMenu();
        return 1;
    case MWinMsg::Character:
    case MWinMsg::KeyDown:
        // The title menu hid itself to open the credits: closing without it would leave the
        // player no screen at all.
        CloseToTitleMenu();
        return 1;
    case MWinMsg::FrameUpdate:
        if (m_text) {
            // Lines measured before the fonts were ready never roll: measure them again.
            if (!m_shown.empty() && m_text->GetRollingRects().empty()) m_text->StartRolling(kRollSpeed, nullptr);
            FormattedTextWinCallback(m_text, codeWord, first, second);
        }
        return 1;
    default:
        return 0;
    }
}

// CPrintShopWnd: the rows hold their templates, so the list is the one place that says which
// template is chosen; the poster windows stay with their templates once made.
#include "game/screens/CPrintShopWnd.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/CWaitProcess.h"
#include "engine/foundation/XmlText.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/IDrawManagerHost.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXSurface.h"
#include "engine/render/IRenderer.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/EntryField.h"
#include "engine/ui/LayoutPacks.h"
#include "game/campaign/classGame.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CPrintJob.h"
#include "game/screens/CPrintJobPage.h"
#include "game/screens/CPrintShopEntryWnd.h"
#include "game/screens/CPrinter.h"
#include "game/screens/CPrinterManager.h"
#include "game/screens/CPrintShopTemplate.h"
#include "game/screens/CPrintShopTemplateWnd.h"
#include "game/screens/CPrintShopWndUpdateControlsProcess.h"
#include "game/screens/CPrintingWnd.h"
#include "game/screens/CStartPrintProcess.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/screens/OffscreenNodeDraw.h"
#include "game/screens/PrintDeviceWork.h"
#include "game/screens/ScreenConventions.h"
#include "game/screens/SetupSceneLink.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/CBasicGameShell.h"
#include "game/shell/Preferences.h"
#include "game/shell/GameScreens.h"

namespace {

// Read by the device-lost notice on whichever thread lost the device.
std::atomic<CPrintShopWnd*> g_printShop{nullptr};
constexpr const char* kTable = "PrintShopWnd";
constexpr int32_t kFormatA8R8G8B8 = 21, kFormatD24S8 = 75;
constexpr int32_t kUsageRenderTarget = 3;   // the resource manager's render-target textures
constexpr uint32_t kFilterPoint = 1;

// How many events in a row may draw the preview again while the poster's pictures load (a
// picture that never loads must not cost a preview at every mouse move).
constexpr int32_t kArtRetries = 240;

// Whether a picture of the window tree still waits for its tiles, which the render thread makes
// once the picture is in: a drawing taken now would lack it.
bool PicturesPending(MWin* window)
{
    if (CTexturePainter* painter = window->GetPainter(); painter && painter->IsTileCreationPending()) return true;
    for (unsigned i = 0; i < window->GetChildCount(); ++i)
        if (MWin* child = window->GetChild(i); child && PicturesPending(child)) return true;
    return false;
}

}   // namespace

const char* const CPrintShopWnd::kControlNames[kControlCount] = {
    "PrintShop_Slogan_Title", "PrintShop_Slogan_Value", "PrintShop_Slogan_Dot_Title", "PrintShop_Folder_Title",
    "PrintShop_Folder_Dot_Title", "PrintShop_Title", "PrintShop_Back_Button", "PrintShop_Print_Button",
    "PrintShop_List_Back", "PrintShop_Modle_View", "PrintShop_Preview_Container", "PrintShop_Preview_PictureFrame"};

CPrintShopWnd::CPrintShopWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("PrintShopWnd");
    SetLayoutName(kLayout);
    SetUsesLayout(1);
    CPrintShopWnd* none = nullptr;
    g_printShop.compare_exchange_strong(none, this);
}

CPrintShopWnd::~CPrintShopWnd()
{
    if (m_candidate) m_candidate->Release();
    m_candidate = nullptr;
    CPrintShopWnd* self = this;
    if (g_printShop.compare_exchange_strong(self, nullptr)) SetDeviceLostNotice(nullptr);
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
}

CPrintShopWnd* FindPrintShopWnd() { return g_printShop.load(); }

void CPrintShopWnd::Initialize()
{
    if (IsInitialized()) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    SetControlText(kBack, ScreenText(kTable, "Back"));
    SetControlText(kPrint, ScreenText(kTable, "Print"));
    SetControlText(kFolderDot, "1");
    SetControlText(kSloganDot, "2");
    SetControlText(kTitle, ScreenText(kTable, "Title"));
    SetControlText(kFolderTitle, ScreenText(kTable, "SelectTemplate"));
    SetControlText(kSloganTitle, ScreenText(kTable, "Slogan"));

    const SetupSceneLink& scene = GetSetupSceneLink();
    auto* view = dynamic_cast<CSceneViewWindow*>(GetControl(kModelView));
    if (CScene* shared = scene.getScene ? scene.getScene(0) : nullptr; view && shared) {
        view->AttachScene(shared, nullptr, nullptr);
        view->Show();
        view->SetupCamera();
        view->SetAutoRotateSpeed(0.0f);
        const float direction[3] = {1.0f, -1.0f, 1.0f};
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        view->SetLight(direction, white);
    }
    m_list = dynamic_cast<CCustomListBox*>(GetControl(kList));
    if (m_list) m_list->Clear();
    SetEntryText(kSlogan, "", kSloganLength);
    UpdatePrintButton();

    classEditFieldWin::Initialize();
    if (!m_notice) {
        m_notice = new CPrintingWnd(this);
        m_notice->Initialize();
        static_cast<classEditFieldWin*>(m_notice)->Hide(0);
        m_notice->SetPosition(0, 0);
        m_notice->SetSize(static_cast<int16_t>(GetWidth()), static_cast<int16_t>(GetHeight()));
    }
}

void CPrintShopWnd::SetCandidate(classCandidateFromFile* candidate)
{
    if (candidate) candidate->AddRef();
    if (m_candidate) m_candidate->Release();
    m_candidate = candidate;
}

void CPrintShopWnd::SetPrintVideoMode(bool leaving)
{
    CDrawManager* manager = GetDrawManager();
    IDrawManagerHost* host = manager ? manager->GetHost() : nullptr;
    if (!host || !host->IsFullScreen()) return;
    PrefsFile* prefs = GetPreferences();
    const int32_t multisample = prefs ? prefs->ReadInt("Video", "Multisample", 0) : 0;
    if (multisample == 0) return;
    // A size or mode missing from the settings keeps what the shell runs with: a reset to 0 by 0,
    // or into a window, is not what the player chose.
    int32_t width = prefs->ReadInt("Video", "DisplayWidth", host->GetDisplayWidth());
    int32_t height = prefs->ReadInt("Video", "DisplayHeight", host->GetDisplayHeight());
    if (width <= 0 || height <= 0) {
        width = host->GetDisplayWidth();
        height = host->GetDisplayHeight();
    }
    const int32_t fullscreen = prefs->ReadInt("Video", "Fullscreen", 1);
    const int32_t samples = leaving ? multisample : 0;
    // Lost, reset with the new settings and restored on the thread that holds the device; a full
    // screen device takes its window with it, so the main window needs no other placing.
    const HRESULT hr = RunPrintDeviceWork("Print shop video mode", [&]() -> HRESULT {
        host->OnDeviceLost();
        HRESULT result = E_FAIL;
        if (IRenderer* renderer = manager->GetRenderer()) {
            renderer->SetMultisampleType(samples);
            int32_t windowed = fullscreen ? 0 : 1;
            result = manager->ApplyRendererSettings(width, height, &windowed, nullptr);
            renderer->Release();
        }
        host->OnDeviceReset();
        return result;
    });
    if (FAILED(hr)) DebugMessage("SetPrintVideoMode FAILED to reset the device (0x%08lx)", static_cast<unsigned long>(hr));
    host->SetScreenSize(width, height);
}

void CPrintShopWnd::OnShow()
{
    SetPrintVideoMode(false);
    // The list is filled on the next update, after the popup handling that showed the screen.
    CBasicGameShell* shell = GetGameShell();
    if (CProcessManager* processes = shell ? shell->GetProcessManager() : nullptr)
        processes->Attach(SmartPtr<CProcess>(new CPrintShopWndUpdateControlsProcess()));
    else
        UpdateControls();
}

void CPrintShopWnd::UpdateControls()
{
    if (!IsInitialized()) Initialize();
    SetEntryText(kSlogan, "", kSloganLength);
    const SetupSceneLink& scene = GetSetupSceneLink();
    if (scene.getScene && scene.getScene(0)) {
        if (scene.setCamera) scene.setCamera("Cam_Options", 0.25f);
        if (scene.setVersus) {
            scene.setVersus(false, nullptr, nullptr);
            scene.setVersus(true, nullptr, nullptr);
        }
    }
    if (!m_list) return;
    m_list->Clear();
    const uint32_t count = GetPrintShopTemplateCount();
    for (uint32_t i = 0; i < count; ++i) {
        CPrintShopTemplate* item = GetPrintShopTemplate(i);
        if (!item) continue;
        auto* row = new CPrintShopEntryWnd(m_list);
        row->SetContent(item->GetImage().c_str(), item->GetDisplayName().c_str(), item->GetDescription().c_str(), item);
        row->SetEntryId(static_cast<int32_t>(i));
        m_list->AddEntry(row, 0, 0);
        item->Release();
    }
    m_list->Relayout();
    // Selecting the first row tells this screen, which selects and previews its template.
    if (!m_list->SelectFirst()) UpdatePrintButton();
}

void CPrintShopWnd::SelectTemplate(CPrintShopTemplate* item)
{
    m_artRetries = 0;
    m_artSteady = 0;
    if (item) item->InitializeWindow(this);
    UpdatePrintButton();
    UpdatePrintPreview();
}

CPrintShopTemplate* CPrintShopWnd::GetSelectedTemplate() const
{
    auto* row = m_list ? dynamic_cast<CPrintShopEntryWnd*>(m_list->GetSelectedEntry()) : nullptr;
    return row ? row->GetTemplate() : nullptr;
}

void CPrintShopWnd::UpdatePrintButton()
{
    // Nothing to print without a template: a blank page would only waste paper.
    CPrintShopTemplate* item = GetSelectedTemplate();
    SetControlDisabled(kPrint, item ? 0 : 1, 1);
    if (item) item->Release();
}

RECT CPrintShopWnd::FitPreview(int32_t w, int32_t h, int32_t cw, int32_t ch)
{
    RECT r{0, 0, cw, ch};
    if (w <= 0 || h <= 0) return r;
    // Whichever side runs out first decides: a tall poster in a narrow frame is fitted to the
    // frame's width rather than overflowing it.
    int32_t fw = cw, fh = ch;
    if (int64_t(cw) * h <= int64_t(ch) * w)
        fh = static_cast<int32_t>(int64_t(cw) * h / w);
    else
        fw = static_cast<int32_t>(int64_t(ch) * w / h);
    r.left = (cw - fw) / 2;
    r.top = (ch - fh) / 2;
    r.right = r.left + fw;
    r.bottom = r.top + fh;
    return r;
}

HRESULT CPrintShopWnd::UpdatePrintPreview()
{
    m_previewBusy = true;
    CPrintShopTemplate* item = GetSelectedTemplate();
    CPrintShopTemplateWnd* poster = item ? item->GetWindow() : nullptr;
    if (!poster) {
        if (item) item->Release();
        m_previewBusy = false;
        return E_FAIL;
    }
    poster->FillFromCandidate(m_candidate);
    const char* slogan = GetEntryText(kSlogan);
    poster->SetSlogan(slogan ? slogan : "");

    // With the render thread the poster's pictures may still be loading when its drawing is taken,
    // and a drawing taken just after they came in may still lack one that the drawing itself laid
    // out: until two drawings in a row found everything loaded, the next event draws it again, or
    // the preview would stay without its art until the next keystroke.
    // A drawing that failed, or that the render thread did not take in time (its frames or tasks
    // ran long), drew nothing: it does not count, and the next event asks for the preview again.
    const bool loaded = IsTexturePackLoaded(item->GetKVPack().c_str()) && !PicturesPending(poster);
    const HRESULT drawn = DrawPreview(poster);
    if (drawn == S_OK) m_artSteady = loaded ? std::min(m_artSteady + 1, 2) : 0;
    if ((FAILED(drawn) || (drawn == S_OK && m_artSteady < 2)) && m_artRetries < kArtRetries) {
        ++m_artRetries;
        RequestPreviewRefresh();
    }

    MWin* container = GetControl(kPreviewContainer);
    MWin* preview = GetControl(kPreview);
    if (container && preview) {
        const RECT inside = FitPreview(poster->GetWidth(), poster->GetHeight(), container->GetWidth(), container->GetHeight());
        preview->SetPosition(static_cast<int16_t>(container->GetX() + inside.left),
                             static_cast<int16_t>(container->GetY() + inside.top));
        preview->SetSize(static_cast<int16_t>(inside.right - inside.left), static_cast<int16_t>(inside.bottom - inside.top));
    }
    item->Release();
    m_previewBusy = false;
    return S_OK;
}

HRESULT CPrintShopWnd::DrawPreview(CPrintShopTemplateWnd* poster)
{
    CDrawManager* manager = GetDrawManager();
    CResourceManager* resources = GetResourceManager();
    IRenderer* probe = manager ? manager->GetRenderer() : nullptr;
    if (!resources || !probe) return S_FALSE;   // no device: nothing to draw into
    probe->Release();

    const int32_t w = poster->GetWidth(), h = poster->GetHeight();
    // The poster's drawing is attached here, on the thread that owns the window tree.
    CDrawManagerNode* node = CreateDrawManagerNode(nullptr);
    if (!node) return E_OUTOFMEMORY;
    node->AddRef();
    node->SetName("PrintJobPageRoot");
    const bool wasHidden = (poster->GetFlags() & MWinFlag::Hidden) != 0;
    poster->Show();
    poster->BuildDrawTree(node);
    if (wasHidden) poster->Hide(0);

    // One target, depth surface and picture per poster size, reused by every refresh: a name made
    // new for each keystroke would keep device memory growing while the player types.
    CTextureWrapper* picture = nullptr;
    const HRESULT hr = RunPrintDeviceWork("Print shop preview", [&]() -> HRESULT {
        char name[96];
        std::snprintf(name, sizeof(name), "PrintShopPreviewTarget_%d_%d", int(w), int(h));
        CRenderTargetSurfaceWrapper* target = resources->GetRenderTargetSurface(name, w, h, kFormatA8R8G8B8, 0, 0, true);
        if (target && !target->IsLoaded()) target->Reload();
        if (!target) {
            DebugMessage("UpdatePrintPreview FAILED to get render target of size: %ld x %ld", long(w), long(h));
            return E_FAIL;
        }
        std::snprintf(name, sizeof(name), "PrintShopPreviewDepthStencil_%d_%d", int(w), int(h));
        CDepthStencilSurfaceWrapper* depth =
            resources->GetDepthStencilSurface(name, float(w), float(h), kFormatD24S8, 0, 0, false, true);
        if (depth && !depth->IsLoaded()) depth->Reload();
        if (!depth) {
            DebugMessage("UpdatePrintPreview FAILED to get depth stencil target of size: %ld x %ld", long(w), long(h));
            target->Release();
            return E_FAIL;
        }
        IRenderer* renderer = manager->GetRenderer();
        HRESULT result = renderer ? DrawNodeOffscreen(renderer, manager, node, target, depth, w, h, "UpdatePrintPreview")
                                  : E_FAIL;
        if (SUCCEEDED(result)) {
            std::snprintf(name, sizeof(name), "PrintShopPreview_%d_%d", int(w), int(h));
            CTextureWrapper* texture =
                resources->GetUnmanagedTexture(name, w, h, 1, kFormatA8R8G8B8, kUsageRenderTarget, true, false);
            if (texture && !texture->IsLoaded()) texture->Reload();
            IGFXSurface* from = target->GetSurface(true);
            IGFXSurface* to = nullptr;
            if (!texture || !from || FAILED(texture->GetSurfaceLevel(0, &to)) || !to ||
                FAILED(renderer->StretchRect(from, nullptr, to, nullptr, kFilterPoint)))
                DebugMessage("UpdatePrintPreview FAILED to stretch rect");
            if (to) to->Release();
            if (from) from->Release();
            picture = texture;
        }
        if (renderer) renderer->Release();
        depth->Release();
        target->Release();
        return result;
    });
    node->Release();
    // A failed draw leaves the previous picture in place.
    if (picture) {
        if (SUCCEEDED(hr)) SetControlGraphic(kPreview, picture, 0);
        picture->Release();
    }
    return hr;
}

bool CPrintShopWnd::StartPrint()
{
    CPrintShopTemplate* item = GetSelectedTemplate();
    if (!item) {
        DebugMessage("FAILED to print because no template is selected");
        return false;
    }
    item->Release();
    if (m_notice) {
        static_cast<classEditFieldWin*>(m_notice)->Show();
        m_notice->BringToFront(1);
    }
    // The short wait lets the notice be drawn in at least one frame before printing holds the
    // main thread.
    CBasicGameShell* shell = GetGameShell();
    CProcessManager* processes = shell ? shell->GetProcessManager() : nullptr;
    if (!processes) {
        Print();
        return true;
    }
    SmartPtr<CProcess> wait(new (std::nothrow) CWaitProcess(100));
    SmartPtr<CProcess> print(new (std::nothrow) CStartPrintProcess());
    if (!wait || !print) {
        if (m_notice) m_notice->Hide(0);
        return false;
    }
    wait->AppendNext(print);
    processes->Attach(wait);
    return true;
}

void CPrintShopWnd::Print()
{
    if (!m_list) return;
    DebugMessage("Printing Started");
    auto hideNotice = [this]() {
        if (m_notice) m_notice->Hide(0);
    };
    CPrintShopTemplate* item = GetSelectedTemplate();
    // A job without a template would print a blank page.
    if (!item) {
        DebugMessage("FAILED to print because no template is selected");
        hideNotice();
        return;
    }
    auto* printers = new (std::nothrow) CPrinterManager;
    if (!printers) {
        DebugMessage("FAILED to print because printer manager is NULL");
        item->Release();
        hideNotice();
        return;
    }
    printers->AddRef();
    printers->FindPrinters();
    CPrinter* printer = printers->GetDefaultPrinter();
    if (!printer) {
        DebugMessage("FAILED to print because there is no default printer");
        printers->Release();
        item->Release();
        hideNotice();
        // The player is told why nothing comes out, not only the log.
        if (CMessageBox* box = FindMessageBox())
            box->Ask(nullptr, ScreenText(kTable, "NoPrinter"), ScreenText(kTable, "NoPrinterCaption"), CMessageBox::kOk, 1, 0, 0);
        return;
    }
    auto releasePrinters = [&]() {
        printer->Release();
        printers->Release();
        item->Release();
    };
    if (FAILED(printer->PrepareToPrint())) {
        DebugMessage("FAILED to print because PrepareToPrint failed");
        releasePrinters();
        hideNotice();
        return;
    }
    printer->LogInfo();
    CPrintJob* job = printer->CreatePrintJob("Candidate Print Shop");
    CPrintJobPage* page = nullptr;
    if (job) {
        job->SetCopies(1);
        page = job->AddPage();
    }
    if (!page) {
        DebugMessage("FAILED to create new print job");
        if (job) job->Release();
        releasePrinters();
        hideNotice();
        return;
    }
    page->SetMargins(0.5f, 0.5f, 0.5f, 0.5f);
    page->SetBlankToWhite(false);

    DebugMessage("Printing Template: %s", XmlTextFrom(item->GetName()).c_str());
    DebugMessage("Page Size: %ld x %ld", long(item->GetKVPackWidth()), long(item->GetKVPackHeight()));
    DebugMessage("KV Pack File: %s", item->GetKVPack().c_str());
    DebugMessage("File Name: %s", XmlTextFrom(item->GetSourceFile()).c_str());
    DebugMessage(item->IsLandscape() ? "Page Orientation: Landscape" : "Page Orientation: Portrait");
    CPrintShopTemplateWnd* poster = item->GetWindow();
    if (!poster) {
        DebugMessage("FAILED to process page because template window is null");
        page->Release();
        job->Release();
        releasePrinters();
        hideNotice();
        return;
    }
    poster->FillFromCandidate(m_candidate);
    const char* slogan = GetEntryText(kSlogan);
    poster->SetSlogan(slogan ? slogan : "");
    page->SetLandscape(item->IsLandscape());
    page->CopyMWinToPage(poster, 3, true);

    page->Release();
    job->Release();
    printer->ProcessPrintJobs();
    printer->FinishPrinting();
    releasePrinters();
    DebugMessage("Printing Finished");
    hideNotice();
    // Printing used the renderer's targets.
    UpdatePrintPreview();
}

void CPrintShopWnd::ReleaseTemplatePictures()
{
    const uint32_t count = GetPrintShopTemplateCount();
    for (uint32_t i = 0; i < count; ++i) {
        CPrintShopTemplate* item = GetPrintShopTemplate(i);
        if (!item) continue;
        if (CPrintShopTemplateWnd* poster = item->GetWindow()) poster->ClearPictures();
        item->Release();
    }
}

int32_t CPrintShopWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM)
{
    if (!m_previewBusy && m_refreshPending.exchange(false)) UpdatePrintPreview();
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const auto index = static_cast<int32_t>(codeWord & 0xFFFF);
    switch (code) {
    case EntryFieldMsg::TextChanged:
        UpdatePrintPreview();
        return 0;
    case CustomListMsg::Selected: {
        CCustomListBoxEntry* entry = m_list ? m_list->FindEntryById(static_cast<int32_t>(first)) : nullptr;
        if (auto* row = dynamic_cast<CPrintShopEntryWnd*>(entry)) {
            CPrintShopTemplate* item = row->GetTemplate();
            SelectTemplate(item);
            if (item) item->Release();
        }
        return 1;
    }
    case MWinMsg::MouseMove:
    case MWinMsg::LeftClick:
    case MWinMsg::RightClick:
        return 1;
    case MWinMsg::ButtonClicked:
        if (index == kBack) {
            ReleaseTemplatePictures();
            SetPrintVideoMode(true);
            Hide(1);
            if (classGame* game = GetGame()) game->OpenCandidateSetupForScenario(true);
        } else if (index == kPrint) {
            StartPrint();
        }
        return 1;
    default:
        return 0;
    }
}

MWin* CreatePrintShopWnd(MWin* parent)
{
    if (CPrintShopWnd* existing = FindPrintShopWnd()) return existing;
    auto* shop = new CPrintShopWnd(parent);
    static_cast<classEditFieldWin*>(shop)->Hide(0);
    // Without its kind's window a request for the shop (Ready on the set-up's print-shop page)
    // would wait in the queue for ever, the set-up gone and nothing shown in its place.
    if (CBXPopupManager* popups = GetPopupManager()) popups->SetKindWindow(CPrintShopWnd::kPopupKind, shop);
    SetDeviceLostNotice([]() {
        if (CPrintShopWnd* shop = FindPrintShopWnd()) shop->RequestPreviewRefresh();
    });
    CandidateSetupLink& link = GetCandidateSetupLink();
    if (!link.printShopSetCandidate)
        link.printShopSetCandidate = [](classCandidateFromFile* candidate) {
            if (CPrintShopWnd* shop = FindPrintShopWnd()) shop->SetCandidate(candidate);
        };
    return shop;
}

// The main window and its display: window class, monitors, the main window's placement for full
// screen or a window, Direct3D set-up with one fall-back, device loss and shut-down.
#include "game/shell/CBXShell.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "engine/foundation/CThread.h"
#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/ui/CTexturePainter.h"
#include "engine/render/DXSASManager.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/scene/SceneNodeUtility.h"
#include "engine/ui/MWin.h"
#include "engine/ui/classEFFrame.h"
#include "engine/ui/CKVPackManager.h"
#include "game/shell/CBXDrawManager.h"
#include "game/shell/CBXShellDrawManagerHost.h"
#include "game/shell/CBXShellWindowHost.h"
#include "game/shell/GameScreens.h"
#include "game/shell/ShellRootWindow.h"
#include "platform/win32/Windows.h"

namespace {

struct MonitorRecord {
    HMONITOR monitor;
    LONG left, top, right, bottom;
};

std::vector<MonitorRecord>& MonitorList()
{
    static std::vector<MonitorRecord> monitors;
    return monitors;
}

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT rect, LPARAM)
{
    MonitorList().push_back(MonitorRecord{monitor, rect->left, rect->top, rect->right, rect->bottom});
    return TRUE;
}

// The start point: the chosen monitor's top-left corner, or (0, 0) for -1 or an index beyond
// the last monitor.
POINT StartPoint(int32_t adapter)
{
    const auto& monitors = MonitorList();
    if (adapter >= 0 && static_cast<size_t>(adapter) < monitors.size())
        return POINT{monitors[static_cast<size_t>(adapter)].left, monitors[static_cast<size_t>(adapter)].top};
    return POINT{0, 0};
}

} // namespace

HRESULT CBXShell::InitializeShellWindow(HINSTANCE instance, int showCommand)
{
    m_instance = instance;
    m_arrowCursor = LoadCursorA(nullptr, IDC_ARROW);
    m_currentCursor = m_arrowCursor;
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    windowClass.lpfnWndProc = ShellWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(m_iconResource));
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.hCursor = m_arrowCursor;
    windowClass.lpszMenuName = m_title.c_str();
    windowClass.lpszClassName = m_title.c_str();
    if (!RegisterClassExA(&windowClass)) return E_FAIL;

    MonitorList().clear();
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, 0);
    POINT start = StartPoint(m_adapterIndex);
    HMONITOR monitor = MonitorFromPoint(start, MONITOR_DEFAULTTONULL);
    if (!monitor) return E_FAIL;
    if (!m_fullscreen) {
        MONITORINFO info{sizeof(info), {}, {}, 0};
        if (GetMonitorInfoA(monitor, &info)) {
            start = POINT{info.rcWork.left, info.rcWork.top};
            // A size saved on a larger display would run off this one: the window fits the
            // display, and the preferences keep the saved size for the larger one. A display
            // without a screen (offscreen or dummy video) reports a made-up size: nothing runs
            // off it, and the window keeps the size asked for.
            const int32_t displayWidth = info.rcMonitor.right - info.rcMonitor.left;
            const int32_t displayHeight = info.rcMonitor.bottom - info.rcMonitor.top;
            if (bx::win32::HasVisibleDisplay() && displayWidth > 0 && displayHeight > 0 &&
                (m_width > displayWidth || m_height > displayHeight)) {
                DebugMessage("The window size %dx%d is larger than the display (%dx%d): the window fits the display.",
                             static_cast<int>(m_width), static_cast<int>(m_height), static_cast<int>(displayWidth),
                             static_cast<int>(displayHeight));
                m_width = std::min(m_width, displayWidth);
                m_height = std::min(m_height, displayHeight);
            }
        }
    }
    if (m_useScreenSize) {
        m_width = GetSystemMetrics(SM_CXSCREEN);
        m_height = GetSystemMetrics(SM_CYSCREEN);
    }
    HWND window = CreateWindowExA(0, m_title.c_str(), GetWindowTitle(), WS_POPUP | WS_VISIBLE | WS_SYSMENU, start.x,
                                  start.y, m_width, m_height, nullptr, nullptr, instance, nullptr);
    if (!window) {
        DebugMessage("Failed to create window");
        return E_FAIL;
    }
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    if (SUCCEEDED(InitializeDirect3D(1))) {
        DebugMessage("Shell initialization complete");
        return 0;
    }
    MessageBoxA(m_mainWindow, "Failed to initialize display", m_title.c_str(), MB_ICONEXCLAMATION);
    return E_FAIL;
}

HRESULT CBXShell::SetUpDrawManager(HWND window, int32_t width, int32_t height, int32_t* windowed, int32_t* multisample)
{
    InstallShellDrawManagerHost(this);
    const HRESULT hr = CreateDrawManager(window, width, height, windowed, multisample, m_renderThread,
                                         m_softwareVertexProcessing, m_adapterIndex < 0 ? 0 : m_adapterIndex);
    // The render thread waits, paused, with the device made; from now on it draws.
    if (SUCCEEDED(hr) && m_renderThread)
        if (CThread* thread = GetGfxThread()) thread->Resume();
    return hr;
}

HRESULT CBXShell::InitializeD3DDrawManager()
{
    int32_t windowed = m_fullscreen ? 0 : 1;
    const HRESULT result = SetUpDrawManager(m_createWindow, m_width, m_height, &windowed, &m_multisample);
    if (result < 0) EchoDebugMessage("InitializeD3DDrawManager FAILED");
    m_multisampleEnabled = m_multisample > 0 ? 1 : 0;
    m_fullscreen = windowed ? 0 : 1;
    if (result >= 0) SetResolution(m_width, m_height);
    return result;
}

HRESULT CBXShell::InitializeDirect3D(int createDevice)
{
    if (createDevice && FAILED(InitializeD3DDrawManager())) {
        if (!m_fullscreen) {
            DebugMessage("InitializeDirect3D Failed. Aborting.");
            return E_FAIL;
        }
        DebugMessage("InitializeDirect3D Failed. Attempting to change to safe resolution.");
        m_width = m_minWidth;
        m_height = m_minHeight;
        m_fullscreen = 0;
        if (FAILED(InitializeD3DDrawManager())) {
            DebugMessage("InitializeDirect3D Failed. Aborting.");
            return E_FAIL;
        }
    }
    HMONITOR monitor = MonitorFromPoint(StartPoint(m_adapterIndex), MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{sizeof(info), {}, {}, 0};
    if (!monitor || !GetMonitorInfoA(monitor, &info)) return E_FAIL;
    const LONG monitorWidth = std::labs(info.rcMonitor.right - info.rcMonitor.left);
    const LONG monitorHeight = std::labs(info.rcMonitor.bottom - info.rcMonitor.top);
    const LONG left = info.rcWork.left, top = info.rcWork.top;
    HWND window = m_mainWindow;
    // The rectangle's far corner is the work area's corner plus the size, so a monitor that
    // does not start at (0, 0) gets the right rectangle.
    m_clientRect = RECT{left, top, left + m_width, top + m_height};
    LONG style = GetWindowLongA(window, GWL_STYLE);
    if (m_fullscreen) {
        style = (style & ~static_cast<LONG>(WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX)) | static_cast<LONG>(WS_POPUP);
        SetWindowLongA(window, GWL_STYLE, style);
        SetWindowPos(window, HWND_TOPMOST, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        style = (style & ~static_cast<LONG>(WS_POPUP)) | static_cast<LONG>(WS_CAPTION | WS_MINIMIZEBOX);
        RECT outer{left, top, left + m_width, top + m_height};
        AdjustWindowRectEx(&outer, static_cast<DWORD>(style), FALSE, 0);
        DebugMessage("Border size reported as %d by %d", static_cast<int>(outer.right - outer.left - m_width),
                     static_cast<int>(outer.bottom - outer.top - m_height));
        if (m_width == monitorWidth || m_height == monitorHeight) {
            // A window as large as the monitor has no frame to show.
            style &= ~static_cast<LONG>(WS_CAPTION | WS_MINIMIZEBOX);
            SetWindowLongA(window, GWL_STYLE, style);
            SetWindowPos(window, HWND_NOTOPMOST, left, top, m_width, m_height, SWP_NOACTIVATE);
        } else {
            SetWindowLongA(window, GWL_STYLE, style);
            SetWindowPos(window, nullptr, m_windowX, m_windowY, outer.right - outer.left, outer.bottom - outer.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        UpdateClientRect();
        ClipCursor(nullptr);
    }
    return 0;
}

void CBXShell::SetResolution(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
    // The full-screen resolution list belongs to the draw manager; until it offers one no size
    // is listed.
    m_resolutionIndex = -1;
}

HRESULT CBXShell::OnDeviceReset()
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) return E_FAIL;
    // With the render thread the game's frame resets the device on that thread.
    if (!manager->IsDeviceThread()) return CDrawManager::kDeviceStillLost;
    const HRESULT hr = manager->ValidateDevice();
    if (hr != S_OK) return hr;
    QueueFrameRateSprite();
    RestoreResources();
    manager->OnDeviceReset();
    CDXSASOnDeviceReset();
    return S_OK;
}

void CBXShell::OnDeviceLost()
{
    CDXSASOnDeviceLost();
    if (CDrawManager* manager = GetDrawManager()) manager->OnDeviceLost();
    ReleaseFrameRateSprite();
    InvalidateResources();
    if (DeviceLostNotice notice = GetDeviceLostNotice()) notice();
}

HRESULT CBXShell::CreatePackManager()
{
    const CDrawManager* draw = GetDrawManager();
    IKVPackManager* manager = nullptr;
    // With the render thread the packs are also opened from there.
    if (!::CreatePackManager(&manager, draw && draw->IsThreaded()) || !manager) return E_FAIL;
    SetGlobalPackManager(manager);
    return S_OK;
}

void CBXShell::ShutdownGraphics()
{
    // The sprite belongs to the device that goes with the draw manager.
    ReleaseFrameRateSprite();
    if (CDrawManager* manager = GetDrawManager()) {
        if (auto* game = dynamic_cast<CBXDrawManager*>(manager)) {
            game->ReleaseInputLayouts();
            game->StopRenderThread();
        }
        // The registries of the factories' graphics keep the last references of the figures and
        // sets the screens made (their models, buffers, effects and pictures): they let go once
        // nothing draws any more and no queued task holds one, while the device and the resource
        // caches still exist.
        manager->ReleaseRootNodes();
        manager->ReleaseAllTasks();
        ShutdownSceneNodeUtility();
        delete manager;
        SetDrawManager(nullptr);
    }
    // After the render thread has stopped: its texture-pack tasks read through the packs.
    SetGlobalPackManager(nullptr);
    RemoveShellDrawManagerHost();
}

HRESULT CBXShell::CreateRootWindow()
{
    // The toolkit and its root window exist from here on (the game's start-up finds them made).
    StartWindowToolkit();
    MWin* root = MWin::GetRootWindow();
    if (!root) return E_FAIL;
    for (unsigned i = 0; i < root->GetChildCount(); ++i)
        if (MWin* child = root->GetChild(i); child && std::string_view(child->GetName()) == kSplashWindowName) return E_FAIL;

    auto* splash = new (std::nothrow) classEFFrame(root);
    if (!splash) return E_FAIL;
    splash->SetName(kSplashWindowName);
    splash->SetId(MWin::NextWindowId());
    splash->SetFrameAlpha(255);
    splash->SetType(30);
    splash->SetPosition(0, 0);
    splash->SetSize(static_cast<int16_t>(m_width), static_cast<int16_t>(m_height));
    // No input: a click, the hover and the focus find the windows above it or the root.
    splash->SetFlags(MWinFlag::PassThrough | MWinFlag::Transparent | MWinFlag::RefusesFocus);
    auto* painter = new (std::nothrow) CTexturePainter;
    if (!painter) {
        splash->Close();
        return E_FAIL;
    }
    painter->AddRef();
    splash->SetPainter(painter);
    painter->Release();
    splash->SetStateMask(0x10);
    // (the painter looks the picture up in the resource index, else takes the path as it is)
    splash->SetPictureFrame(m_splashImage.c_str());
    splash->Show();
    return 0;
}

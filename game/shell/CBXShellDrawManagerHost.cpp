// The shell's side of the draw manager: the values it reads of the shell, and the shell's
// device handlers that run when the game's frame finds the device lost.
#include "game/shell/CBXShellDrawManagerHost.h"

#include <memory>

#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/IDrawManagerHost.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CBXShellWindowHost.h"

namespace {

// Answers the draw manager's questions by reading the shell's fields at the moment of each call,
// so a changed size or mode shows up at the next question without being copied here. The shell
// pointer is borrowed: the shell has to outlive this host or remove it first.
class ShellHost : public IDrawManagerHost {
public:
    explicit ShellHost(CBXShell* shell) : m_shell(shell) {}

    int32_t GetDefaultDisplayWidth() override { return m_shell->m_minWidth; }
    int32_t GetDefaultDisplayHeight() override { return m_shell->m_minHeight; }
    int32_t GetDisplayWidth() override { return m_shell->m_width; }
    int32_t GetDisplayHeight() override { return m_shell->m_height; }
    bool IsFullScreen() override { return m_shell->m_fullscreen != 0; }
    HWND GetWindow() override { return m_shell->GetWindowHandle(); }
    int32_t GetFilteringSetting() override { return m_shell->m_linearFilter; }
    // Reduces the shell's setting to a switch: 4 gives 1, while 0 or a negative value gives 0.
    int32_t GetMultisampleSwitch() override { return m_shell->m_multisample > 0 ? 1 : 0; }
    int32_t GetWireframeSwitch() override { return 0; }
    int32_t RequiresVertexFormatCaps() override { return m_shell->m_requireFvfCaps; }
    int32_t RequiresVertexShader11() override { return m_shell->m_requireVertexShader11; }
    int32_t RequiresPixelShader20() override { return m_shell->m_requirePixelShader20; }
    void GetMousePosition(int16_t* x, int16_t* y) override { m_shell->GetMousePosition(x, y); }
    bool UsesDrawnCursor() override { return m_shell->UsesDrawnCursor() != 0; }
    // Writes the two size fields directly, not through SetResolution, so m_resolutionIndex keeps
    // its value.
    void SetScreenSize(int32_t width, int32_t height) override
    {
        m_shell->m_width = width;
        m_shell->m_height = height;
    }
    void OnDeviceLost() override { m_shell->OnDeviceLost(); }
    void OnDeviceReset() override { m_shell->OnDeviceReset(); }
    void DrawFrameRate() override { m_shell->DrawFrameRate(); }

private:
    CBXShell* m_shell;
};

// Owns the host; SetDrawManagerHost is handed a plain pointer to it.
std::unique_ptr<ShellHost> g_host;

} // namespace

void InstallShellDrawManagerHost(CBXShell* shell)
{
    // The old host is unregistered before its replacement exists; with a null shell this leaves
    // none installed.
    RemoveShellDrawManagerHost();
    if (!shell) return;
    g_host = std::make_unique<ShellHost>(shell);
    SetDrawManagerHost(g_host.get());
}

void RemoveShellDrawManagerHost()
{
    // Unregisters before the object is destroyed, or the registered pointer would dangle. A
    // different host registered since then stays.
    if (g_host && GetDrawManagerHost() == g_host.get()) SetDrawManagerHost(nullptr);
    g_host.reset();
}

void SetGameRootNode()
{
    CDrawManager* manager = GetDrawManager();
    if (!manager) return;
    CDrawManagerNode* root = CreateDrawManagerNode(nullptr);
    if (!root) return;
    // Holds the node through naming, attaching and handing over; the final Release gives this
    // reference back.
    root->AddRef();
    root->SetName("DrawManagerRoot");
    AttachWindowDrawTree(root);
    manager->SetRootNode(root);
    root->Release();
}

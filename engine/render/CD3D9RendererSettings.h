// The Direct3D 9 renderer settings: adapter, device and combination enumeration through the
// driver's Direct3D object, and the choice of the best windowed and full-screen settings.
#pragma once

#include "engine/render/IRendererDriver.h"
#include "engine/render/IRendererSettings.h"

// Holds the choices a Direct3D 9 device is made from, in two parallel sets, one for windowed and
// one for full-screen use; m_windowed decides which of them the plain getters read. The inline
// setters for depth-stencil format, unchecked multisample type, quality, vertex processing and
// present interval write both sets, so a switch of mode keeps those values. Enumeration fills the
// adapter list the sets point into, and the two best-mode searches choose from it under the stored
// preferences and minimums. Until a choice is made, the adapter, device and combination pointers
// are null.
class CD3D9RendererSettings : public IRendererSettings, public ID3D9RendererSettings {
public:
    CD3D9RendererSettings() = default;
    ~CD3D9RendererSettings() override;
    // A memberwise copy could not work: the setting sets point into this object's own adapter
    // list, and m_driver stands for one counted reference that a copy would share without counting
    // it.
    CD3D9RendererSettings(const CD3D9RendererSettings&) = delete;
    CD3D9RendererSettings& operator=(const CD3D9RendererSettings&) = delete;

    bool QueryInterface(REFIID id, void** out) override;
    // Null until an adapter has been chosen for the active mode. The object belongs to m_adapters,
    // so the pointer must not be kept across another enumeration, which empties that list. The
    // same holds for the device and the combination.
    GFXAdapterInfo* GetCurrentAdapter() override { return Current().adapter; }
    GFXDeviceInfo* GetCurrentDevice() override { return Current().device; }
    GFXVideoInfo* GetCurrentCombination() override { return Current().combination; }
    // Starts from empty lists each time, so a second enumeration replaces the first.
    HRESULT EnumerateDevices(GFXConfirmDeviceCallback confirm) override;
    bool FindBestFullscreenMode() override;
    bool FindBestWindowedMode() override;
    GFXPresentParameters* GetPresentationParameters(GFXPresentParameters* out) override;
    void ClearWindowedResolutions() override { m_windowedResolutions.clear(); }
    void ClearFullscreenResolutions() override { m_fullscreenResolutions.clear(); }
    void BuildWindowedResolutions() override;
    void BuildFullscreenResolutions() override;
    // Hands out a copy of the list as last built and replaces whatever the caller's vector held.
    // It builds nothing itself, so the list is empty before the first build and after a clear.
    void GetWindowedResolutions(std::vector<GFXResolution>& out) override { out = m_windowedResolutions; }
    void GetFullscreenResolutions(std::vector<GFXResolution>& out) override { out = m_fullscreenResolutions; }
    void SetDriver(IRendererDriver* driver) override;
    void SetBackBufferCount(uint32_t count) override { m_backBufferCount = count; }
    uint32_t GetBackBufferCount() override { return m_backBufferCount; }
    void SetSwapEffect(int32_t swapEffect) override { m_swapEffect = swapEffect; }
    int32_t GetSwapEffect() override { return m_swapEffect; }
    bool IsWindowed() override { return m_windowed; }
    uint32_t GetAdapterOrdinal() override;
    int32_t GetDeviceType() override;
    int32_t GetBackBufferFormat() override;
    void SetDisplayMode(uint32_t width, uint32_t height, uint32_t refreshRate, int32_t format) override;
    void GetDisplayMode(GFXDisplayMode* out) override;
    void SetDepthStencilFormat(int32_t format) override { m_win.depthStencilFormat = m_full.depthStencilFormat = format; }
    int32_t GetDepthStencilFormat() override { return Current().depthStencilFormat; }
    void SetMultisampleType(int32_t type) override;
    // Stores the type in both sets exactly as given, without comparing it with
    // m_maxMultisampleType or with what the chosen combination supports.
    void SetMultisampleTypeUnchecked(int32_t type) override { m_win.multisampleType = m_full.multisampleType = type; }
    int32_t GetMultisampleType() override { return Current().multisampleType; }
    void SetMultisampleQuality(uint32_t q) override { m_win.multisampleQuality = m_full.multisampleQuality = q; }
    uint32_t GetMultisampleQuality() override { return Current().multisampleQuality; }
    void SetVertexProcessing(int32_t kind) override { m_win.vertexProcessing = m_full.vertexProcessing = kind; }
    int32_t GetVertexProcessing() override { return Current().vertexProcessing; }
    void SetPresentInterval(uint32_t i) override { m_win.presentInterval = m_full.presentInterval = i; }
    uint32_t GetPresentInterval() override { return Current().presentInterval; }
    // Direct3D 9 wants a refresh rate of 0 for a windowed device, so the stored rate is hidden
    // while windowed: with 60 stored, the result is 0 in a window and 60 in full screen.
    uint32_t GetFullscreenRefreshRate() override { return m_windowed ? 0 : m_fullscreenRefreshRate; }
    void SetDeviceClip(bool clip) override { m_deviceClip = clip; }
    bool GetDeviceClip() override { return m_deviceClip; }
    void SetPreferredResolution(uint32_t width, uint32_t height) override;
    void GetPreferredResolution(uint32_t* width, uint32_t* height) override;
    void SetPreferredAdapterFormat(int32_t format) override { m_preferredAdapterFormat = format; }
    // Returns the preferred adapter format, the value given to SetPreferredAdapterFormat, and not
    // a display mode or its index.
    int32_t GetModeValue() override { return m_preferredAdapterFormat; }
    void SetPreferredDepthStencilFormat(int32_t format) override { m_preferredDepthStencilFormat = format; }
    int32_t GetPreferredDepthStencilFormat() override { return m_preferredDepthStencilFormat; }
    void SetPreferredVertexProcessing(int32_t kind) override { m_preferredVertexProcessing = kind; }
    int32_t GetPreferredVertexProcessing() override { return m_preferredVertexProcessing; }
    void SetPreferredMultisampleType(int32_t type) override { m_preferredMultisampleType = type; }
    int32_t GetPreferredMultisampleType() override { return m_preferredMultisampleType; }
    void SetPreferredAdapter(uint32_t adapter) override { m_preferredAdapter = adapter; }
    uint32_t GetPreferredAdapter() override { return m_preferredAdapter; }
    int32_t GetMaxMultisampleType() override { return m_maxMultisampleType; }
    void SetMinimumFullscreenSize(uint32_t width, uint32_t height) override;
    void GetMinimumFullscreenSize(uint32_t* width, uint32_t* height) override;
    void SetMinimumColorBits(uint32_t colorBits, uint32_t second) override;
    void GetMinimumColorBits(uint32_t* colorBits, uint32_t* second) override;
    void SetMinimumDepthBits(uint32_t bits) override { m_minDepthBits = bits; }
    uint32_t GetMinimumDepthBits() override { return m_minDepthBits; }
    void SetMinimumStencilBits(uint32_t bits) override { m_minStencilBits = bits; }
    uint32_t GetMinimumStencilBits() override { return m_minStencilBits; }
    void SetUsesDepthBuffer(bool uses) override { m_usesDepthBuffer = uses; }
    bool UsesDepthBuffer() override { return m_usesDepthBuffer; }
    void SetUsesMixedVertexProcessing(bool uses) override { m_usesMixed = uses; }
    bool UsesMixedVertexProcessing() override { return m_usesMixed; }
    void SetRequiresWindowed(bool required) override { m_requiresWindowed = required; }
    bool RequiresWindowed() override { return m_requiresWindowed; }
    void SetRequiresFullscreen(bool required) override { m_requiresFullscreen = required; }
    bool RequiresFullscreen() override { return m_requiresFullscreen; }
    void SetFullscreenDeviceRequirements(bool hardware, bool reference) override;
    void SetWindowedDeviceRequirements(bool hardware, bool reference) override;
    void SetCapsReportCopy(bool fullReport) override { m_capsReportCopy = fullReport; }
    void SetWindowed(bool windowed) override;

    // ID3D9RendererSettings
    void SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void SetBehaviorFlags(bool pureDevice, bool multithreaded, bool noWindowChanges, bool adapterGroupDevice,
                          bool disableDriverManagement, bool disableDriverManagementEx, bool fpuPreserve) override;
    void GetBehaviorFlags(bool* pureDevice, bool* multithreaded, bool* noWindowChanges, bool* adapterGroupDevice,
                          bool* disableDriverManagement, bool* disableDriverManagementEx,
                          bool* fpuPreserve) override;
    // The shorter overloads take the leading parameters of the full list in the same order, so
    // only the number of pointers passed, seven, four or two, selects the overload.
    void GetBehaviorFlags(bool* pureDevice, bool* multithreaded, bool* noWindowChanges,
                          bool* adapterGroupDevice) override;
    void GetBehaviorFlags(bool* pureDevice, bool* multithreaded) override;
    uint32_t GetBehaviorFlagBits() override { return m_behaviorFlags; }
    void SetPresentFlags(bool deviceClip, bool discardDepthStencil, bool lockableBackBuffer, bool video) override;
    void GetPresentFlags(bool* deviceClip, bool* discardDepthStencil, bool* lockableBackBuffer, bool* video) override;
    void GetPresentFlags(bool* deviceClip, bool* discardDepthStencil) override;
    uint32_t GetPresentFlagBits() override { return m_presentFlags; }

    // The windowed client size recorded by the last windowed choice.
    uint32_t GetWindowClientWidth() const { return m_clientWidth; }
    uint32_t GetWindowClientHeight() const { return m_clientHeight; }

private:
    // One mode's complete choice. The three pointers own nothing, so a set has to be chosen again,
    // or its pointers dropped, once the adapter list is rebuilt.
    struct SettingSet {
        GFXAdapterInfo* adapter = nullptr;       // into m_adapters
        GFXDeviceInfo* device = nullptr;
        GFXVideoInfo* combination = nullptr;
        GFXDisplayMode mode{};
        int32_t depthStencilFormat = 0;
        // Starts at the same marker as m_preferredMultisampleType, so a set that nothing has
        // filled in reads as having no preference.
        int32_t multisampleType = GFX_NO_PREFERENCE;
        uint32_t multisampleQuality = 0;
        // The draw manager's device filters test this kind of value: 0 is software vertex
        // processing and 3 is pure hardware processing. The starting value 2 is neither.
        int32_t vertexProcessing = 2;
        uint32_t presentInterval = 0;
    };
    // Returns a reference, so a write through it reaches the active mode's set only. The mode is
    // tested on each call: the same getter can answer differently as soon as m_windowed changes,
    // and a reference kept across that change still names the old set.
    SettingSet& Current() { return m_windowed ? m_win : m_full; }

    // The Direct3D object through the driver (one reference), or null.
    IDirect3D9* Direct3D();
    HRESULT EnumerateAdapterDevices(IDirect3D9* d3d, GFXAdapterInfo& adapter,
                                    const std::vector<int32_t>& adapterFormats);
    HRESULT EnumerateCombinations(IDirect3D9* d3d, GFXAdapterInfo& adapter, GFXDeviceInfo& device,
                                  const std::vector<int32_t>& adapterFormats);
    void BuildResolutions(IDirect3D9* d3d, GFXAdapterInfo* adapter, bool limitToDesktop,
                          std::vector<GFXResolution>& out);
    // Steps shared by both choices: depth-stencil format, vertex processing, quality, interval
    // and multisample type from the combination and the preferences.
    void ApplyCombinationPreferences(SettingSet& set);
    bool IsAllowedAdapterFormat(int32_t format) const;

    IRendererDriver* m_driver = nullptr;   // one reference
    // One back buffer gives plain double buffering: one surface on show and one to draw into.
    uint32_t m_backBufferCount = 1;
    int32_t m_swapEffect = 0;
    // Starts as full screen, so Current() yields m_full until the mode is set.
    bool m_windowed = false;
    bool m_capsReportCopy = false;
    // Each adapter is allocated on its own, so its address stays the same when the vector grows.
    // The raw adapter pointers in the setting sets depend on that.
    std::vector<std::unique_ptr<GFXAdapterInfo>> m_adapters;
    GFXConfirmDeviceCallback m_confirm = nullptr;
    SettingSet m_win;
    uint32_t m_clientWidth = 0;
    uint32_t m_clientHeight = 0;
    bool m_deviceClip = false;
    std::vector<GFXResolution> m_windowedResolutions;
    SettingSet m_full;
    // Kept beside m_full and not inside SettingSet, since only full-screen use has a rate of its
    // own to report.
    uint32_t m_fullscreenRefreshRate = 0;
    std::vector<GFXResolution> m_fullscreenResolutions;
    // Signed, unlike the parameters of SetPreferredResolution, so that -1 can mark a size nobody
    // has asked for yet.
    int32_t m_preferredWidth = -1;
    int32_t m_preferredHeight = -1;
    int32_t m_preferredAdapterFormat = 0;
    int32_t m_preferredDepthStencilFormat = 0;
    // Preferences are input and the two setting sets are results. Keeping them apart lets a new
    // choice start from the same wishes even when the last one had to settle for something else.
    int32_t m_preferredVertexProcessing = GFX_NO_PREFERENCE;
    int32_t m_preferredMultisampleType = GFX_NO_PREFERENCE;
    int32_t m_maxMultisampleType = 0;
    uint32_t m_preferredAdapter = 0;
    // The minimums start at 0. No unsigned value is below that, so they exclude nothing until a
    // caller raises them.
    uint32_t m_minFullscreenWidth = 0;
    uint32_t m_minFullscreenHeight = 0;
    uint32_t m_minColorBits = 0;
    uint32_t m_minColorSecond = 0;   // stored, never read
    uint32_t m_minDepthBits = 0;
    uint32_t m_minStencilBits = 0;
    bool m_usesDepthBuffer = false;
    bool m_usesMixed = false;
    // The two requirements are independent flags: setting one leaves the other as it was.
    bool m_requiresWindowed = false;
    bool m_requiresFullscreen = false;
    bool m_windowedRequiresHardware = false;
    bool m_windowedRequiresReference = false;
    bool m_fullscreenRequiresHardware = false;
    bool m_fullscreenRequiresReference = false;
    std::vector<int32_t> m_allowedAdapterFormats;

    uint32_t m_behaviorFlags = 0;
    uint32_t m_presentFlags = 0;
    int32_t m_windowRect[4] = {0, 0, 0, 0};
};

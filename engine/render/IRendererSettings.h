// What the renderer needs to create and reset its device: the adapters with their modes,
// device types and usable format combinations, the chosen setting for windowed and for
// full-screen use, the application's preferences and requirements, and the resolution lists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/GFXTypes.h"
#include "engine/render/IRenderer.h"

// A usable pairing of formats for one device (engine codes throughout).
struct GFXVideoInfo {
    uint32_t adapterOrdinal = 0;
    int32_t deviceType = 0;          // 1 hardware, 2 reference, 3 software
    // Kept apart from the back-buffer format because Direct3D 9 can present a window whose back
    // buffer differs in format from the desktop; full-screen presentation allows no more than a
    // difference in alpha.
    int32_t adapterFormat = 0;
    int32_t backBufferFormat = 0;
    // Direct3D 9 answers the two uses separately for the same formats, so a pairing holds for this
    // one use and says nothing about the other.
    bool windowed = false;
    std::vector<int32_t> depthStencilFormats;
    std::vector<int32_t> multisampleTypes;
    // Entry i belongs to multisampleTypes[i], so the two lists must grow and shrink together. In
    // Direct3D 9 a count of 4 means that quality levels 0 to 3 may be chosen.
    std::vector<uint32_t> multisampleQualities;   // one per type: its quality count
    std::vector<int32_t> conflicts;               // stays empty
    std::vector<int32_t> vertexProcessing;        // 0 software, 1 mixed, 2 hardware, 3 pure hardware
    std::vector<uint32_t> presentIntervals;
};

// Owns its combinations through unique_ptr, so the struct can be moved but not copied, and the
// address of a combination stays the same when the vector grows.
struct GFXDeviceInfo {
    uint32_t adapterOrdinal = 0;
    int32_t deviceType = 0;
    GFXCaps caps{};
    std::vector<std::unique_ptr<GFXVideoInfo>> combinations;
};

// Root of a tree of adapter, devices and combinations. Destroying an adapter frees everything
// below it, so a plain pointer to one of its devices or combinations must not be kept longer than
// the adapter.
struct GFXAdapterInfo {
    uint32_t adapterOrdinal = 0;
    GFXAdapterIdentifier identifier{};
    std::vector<GFXDisplayMode> displayModes;   // by width, then height (stable)
    std::vector<std::unique_ptr<GFXDeviceInfo>> devices;
};

// Has no default values: a local GFXResolution declared without braces holds indeterminate
// numbers, unlike the structs above, whose plain fields start at 0.
struct GFXResolution {
    uint32_t width;
    uint32_t height;
    // Both members must match, so 1024x768 and 1024x600 count as different.
    bool operator==(const GFXResolution&) const = default;
};

// The largest int32_t rather than 0, because 0 is a real choice for some preferences: as a
// vertex-processing kind it means software.
inline constexpr int32_t GFX_NO_PREFERENCE = 0x7FFFFFFF;

// Owned by the renderer (not reference-counted). Setters of a per-set value write both the
// windowed and the full-screen value; getters read the current set (the windowed flag).
class IRendererSettings {
public:
    // Lets the owner destroy the settings through this interface, which matters as there is no
    // reference count to end their life.
    virtual ~IRendererSettings() = default;

    // Answers its Direct3D 9 part without adding a reference; false and *out cleared otherwise.
    virtual bool QueryInterface(REFIID id, void** out) = 0;
    // This and the next two getters hand out plain pointers into structures held by unique_ptr;
    // the caller must not delete what it receives.
    virtual GFXAdapterInfo* GetCurrentAdapter() = 0;
    virtual GFXDeviceInfo* GetCurrentDevice() = 0;
    virtual GFXVideoInfo* GetCurrentCombination() = 0;
    virtual HRESULT EnumerateDevices(GFXConfirmDeviceCallback confirm) = 0;
    virtual bool FindBestFullscreenMode() = 0;
    virtual bool FindBestWindowedMode() = 0;
    virtual GFXPresentParameters* GetPresentationParameters(GFXPresentParameters* out) = 0;
    virtual void ClearWindowedResolutions() = 0;
    virtual void ClearFullscreenResolutions() = 0;
    virtual void BuildWindowedResolutions() = 0;
    virtual void BuildFullscreenResolutions() = 0;
    virtual void GetWindowedResolutions(std::vector<GFXResolution>& out) = 0;
    virtual void GetFullscreenResolutions(std::vector<GFXResolution>& out) = 0;
    virtual void SetDriver(IRendererDriver* driver) = 0;
    virtual void SetBackBufferCount(uint32_t count) = 0;
    virtual uint32_t GetBackBufferCount() = 0;
    virtual void SetSwapEffect(int32_t swapEffect) = 0;
    virtual int32_t GetSwapEffect() = 0;
    virtual bool IsWindowed() = 0;
    virtual uint32_t GetAdapterOrdinal() = 0;
    virtual int32_t GetDeviceType() = 0;
    virtual int32_t GetBackBufferFormat() = 0;
    virtual void SetDisplayMode(uint32_t width, uint32_t height, uint32_t refreshRate, int32_t format) = 0;
    virtual void GetDisplayMode(GFXDisplayMode* out) = 0;
    virtual void SetDepthStencilFormat(int32_t format) = 0;
    virtual int32_t GetDepthStencilFormat() = 0;
    // A type of 4 is kept, while 1 and 17 both turn into 0.
    virtual void SetMultisampleType(int32_t type) = 0;           // 2..16 kept, else 0
    virtual void SetMultisampleTypeUnchecked(int32_t type) = 0;
    virtual int32_t GetMultisampleType() = 0;
    virtual void SetMultisampleQuality(uint32_t quality) = 0;
    virtual uint32_t GetMultisampleQuality() = 0;
    virtual void SetVertexProcessing(int32_t kind) = 0;
    virtual int32_t GetVertexProcessing() = 0;
    virtual void SetPresentInterval(uint32_t interval) = 0;
    virtual uint32_t GetPresentInterval() = 0;
    virtual uint32_t GetFullscreenRefreshRate() = 0;
    virtual void SetDeviceClip(bool clip) = 0;
    virtual bool GetDeviceClip() = 0;
    virtual void SetPreferredResolution(uint32_t width, uint32_t height) = 0;
    virtual void GetPreferredResolution(uint32_t* width, uint32_t* height) = 0;
    virtual void SetPreferredAdapterFormat(int32_t format) = 0;
    virtual int32_t GetModeValue() = 0;   // the preferred adapter format
    virtual void SetPreferredDepthStencilFormat(int32_t format) = 0;
    virtual int32_t GetPreferredDepthStencilFormat() = 0;
    virtual void SetPreferredVertexProcessing(int32_t kind) = 0;
    virtual int32_t GetPreferredVertexProcessing() = 0;
    virtual void SetPreferredMultisampleType(int32_t type) = 0;   // stored unchanged
    virtual int32_t GetPreferredMultisampleType() = 0;
    virtual void SetPreferredAdapter(uint32_t adapter) = 0;
    virtual uint32_t GetPreferredAdapter() = 0;
    virtual int32_t GetMaxMultisampleType() = 0;
    virtual void SetMinimumFullscreenSize(uint32_t width, uint32_t height) = 0;
    virtual void GetMinimumFullscreenSize(uint32_t* width, uint32_t* height) = 0;
    virtual void SetMinimumColorBits(uint32_t colorBits, uint32_t second) = 0;
    virtual void GetMinimumColorBits(uint32_t* colorBits, uint32_t* second) = 0;
    virtual void SetMinimumDepthBits(uint32_t bits) = 0;
    virtual uint32_t GetMinimumDepthBits() = 0;
    virtual void SetMinimumStencilBits(uint32_t bits) = 0;
    virtual uint32_t GetMinimumStencilBits() = 0;
    virtual void SetUsesDepthBuffer(bool uses) = 0;
    virtual bool UsesDepthBuffer() = 0;
    virtual void SetUsesMixedVertexProcessing(bool uses) = 0;
    virtual bool UsesMixedVertexProcessing() = 0;
    virtual void SetRequiresWindowed(bool required) = 0;
    virtual bool RequiresWindowed() = 0;
    virtual void SetRequiresFullscreen(bool required) = 0;
    virtual bool RequiresFullscreen() = 0;
    virtual void SetFullscreenDeviceRequirements(bool hardware, bool reference) = 0;
    virtual void SetWindowedDeviceRequirements(bool hardware, bool reference) = 0;
    virtual void SetCapsReportCopy(bool fullReport) = 0;
    // Chooses which of the two sets the getters answer from. A per-set value written through its
    // setter reads the same after the switch, because the setter wrote both sets; values chosen
    // separately for each use can differ.
    virtual void SetWindowed(bool windowed) = 0;
};

// {1234C612-3C5E-4085-8446-68614F39283A}
inline constexpr GUID IID_ID3D9RendererSettings = {0x1234c612, 0x3c5e, 0x4085, {0x84, 0x46, 0x68, 0x61, 0x4f, 0x39, 0x28, 0x3a}};

// The Direct3D 9 part of the settings: creation behaviour flags, presentation flags and the
// window rectangle.
class ID3D9RendererSettings {
public:
    // This interface is not derived from IRendererSettings; it is reached through that class's
    // QueryInterface, which adds no reference. The pointer lasts as long as the settings object
    // and must not be released or deleted by whoever asked for it.
    virtual ~ID3D9RendererSettings() = default;
    virtual void SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // Seven bools in a row look alike to the compiler, so two swapped arguments go unnoticed; the
    // order has to be checked at the call.
    virtual void SetBehaviorFlags(bool pureDevice, bool multithreaded, bool noWindowChanges, bool adapterGroupDevice,
                                  bool disableDriverManagement, bool disableDriverManagementEx,
                                  bool fpuPreserve) = 0;
    virtual void GetBehaviorFlags(bool* pureDevice, bool* multithreaded, bool* noWindowChanges,
                                  bool* adapterGroupDevice, bool* disableDriverManagement,
                                  bool* disableDriverManagementEx, bool* fpuPreserve) = 0;
    // The shorter overloads take the leading pointers of the full list, in the same order, and are
    // told apart by the number of arguments alone.
    virtual void GetBehaviorFlags(bool* pureDevice, bool* multithreaded, bool* noWindowChanges,
                                  bool* adapterGroupDevice) = 0;
    virtual void GetBehaviorFlags(bool* pureDevice, bool* multithreaded) = 0;
    virtual uint32_t GetBehaviorFlagBits() = 0;
    virtual void SetPresentFlags(bool deviceClip, bool discardDepthStencil, bool lockableBackBuffer, bool video) = 0;
    virtual void GetPresentFlags(bool* deviceClip, bool* discardDepthStencil, bool* lockableBackBuffer,
                                 bool* video) = 0;
    virtual void GetPresentFlags(bool* deviceClip, bool* discardDepthStencil) = 0;
    virtual uint32_t GetPresentFlagBits() = 0;
};

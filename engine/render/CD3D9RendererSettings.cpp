// Adapter, device and combination enumeration and the choice of the device settings.
#include "engine/render/CD3D9RendererSettings.h"

#include <algorithm>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CGFXObject9.h"
#include "engine/render/D3D9RendererUtility.h"

namespace U = D3D9RendererUtility;

namespace {

// Engine capability bits the choice reads.
constexpr uint32_t kEngineHardwareTnL = 0x1000;
constexpr uint32_t kEnginePureDevice = 0x8000;

// The capability bit of an engine presentation interval (0 for the default, always allowed).
uint32_t IntervalCapBit(uint32_t interval)
{
    // For the values 1, 2, 4 and 8 the capability bit sits one place higher than the interval: 4
    // gives 0x8 and 8 gives 0x10. The top bit cannot move up and maps to itself.
    switch (interval) {
    case 1: return 0x2;
    case 2: return 0x4;
    case 4: return 0x8;
    case 8: return 0x10;
    case 0x80000000u: return 0x80000000u;
    // A result of 0 fails the mask test in EnumerateCombinations, so an unknown interval counts as
    // unsupported. That is why interval 0 needs its own check there.
    default: return 0;
    }
}

// Linear search by operator==, used for format numbers as well as whole GFXResolution pairs. An
// empty list gives false.
template <class T>
bool Contains(const std::vector<T>& list, T value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Gives back the reference that SetDriver took. The adapter records need no code here because
// unique_ptrs own them.
CD3D9RendererSettings::~CD3D9RendererSettings()
{
    SafeRelease(m_driver);
}

bool CD3D9RendererSettings::QueryInterface(REFIID id, void** out)
{
    // The output is cleared before the id is compared, so a failed query leaves the caller with
    // null and not a stale pointer.
    if (!out) return false;
    *out = nullptr;
    if (id != IID_ID3D9RendererSettings) return false;
    *out = static_cast<ID3D9RendererSettings*>(this);
    return true;
}

void CD3D9RendererSettings::SetDriver(IRendererDriver* driver)
{
    // The new driver is referenced before the old one is released. If both are the same object and
    // this class holds the last reference, the other order would destroy it before it is stored
    // again.
    if (driver) driver->AddRef();
    SafeRelease(m_driver);
    m_driver = driver;
}

// Returns null when the driver does not offer the D3D9 interface. The driver interface is released
// again before returning, while the returned IDirect3D9 must be released by the caller, as the
// enumeration, resolution and search methods do.
IDirect3D9* CD3D9RendererSettings::Direct3D()
{
    auto* d3d9 = QueryAccess<ID3D9RendererDriver>(m_driver, IID_ID3D9RendererDriver);
    if (!d3d9) return nullptr;
    IDirect3D9* d3d = d3d9->GetDirect3D();
    d3d9->Release();
    return d3d;
}

bool CD3D9RendererSettings::IsAllowedAdapterFormat(int32_t format) const
{
    return Contains(m_allowedAdapterFormats, format);
}

// Rebuilds the whole tree of adapters, devices and combinations that the two FindBest methods
// search, so it has to run before them. Without a driver or a Direct3D object it returns E_FAIL
// before anything is cleared, so the earlier records stay; the new callback is stored even then.
HRESULT CD3D9RendererSettings::EnumerateDevices(GFXConfirmDeviceCallback confirm)
{
    m_confirm = confirm;
    IDirect3D9* d3d = m_driver ? Direct3D() : nullptr;
    if (!d3d) return E_FAIL;

    // The chosen sets point into the adapter records: they go with them.
    m_win.adapter = m_full.adapter = nullptr;
    // These are raw pointers to objects owned by m_adapters and would dangle after the clear
    // below. A FindBest method has to run again before a combination is available.
    m_win.device = m_full.device = nullptr;
    m_win.combination = m_full.combination = nullptr;
    m_adapters.clear();
    // Engine format numbers, turned into native ones by U::GetD3DFormat. Their order carries
    // through adapterFormats into the combination list, where an earlier entry wins a tie in the
    // searches.
    m_allowedAdapterFormats = {22, 24, 23};

    HRESULT result = S_OK;
    const UINT adapterCount = d3d->GetAdapterCount();
    for (UINT ordinal = 0; ordinal < adapterCount && SUCCEEDED(result); ++ordinal) {
        // The nothrow form turns a failed allocation into a null pointer, which is reported as
        // E_OUTOFMEMORY. Leaving with break and not return matters, since d3d is still to be
        // released after the loop.
        std::unique_ptr<GFXAdapterInfo> adapter(new (std::nothrow) GFXAdapterInfo());
        if (!adapter) {
            DebugError("(CD3D9RendererSettings) Failed to allocate memory for a GFXAdapterInfo instance.");
            result = E_OUTOFMEMORY;
            break;
        }
        adapter->adapterOrdinal = ordinal;
        D3DADAPTER_IDENTIFIER9 identifier{};
        // A failed identifier query is not fatal: the adapter is still enumerated, with its
        // identifier as constructed.
        if (d3d->GetAdapterIdentifier(ordinal, 0, &identifier) == D3D_OK)
            U::GetGFXAdapterIdentifier(identifier, adapter->identifier);

        std::vector<int32_t> adapterFormats;
        for (int32_t format : m_allowedAdapterFormats) {
            const D3DFORMAT native = static_cast<D3DFORMAT>(U::GetD3DFormat(format));
            const UINT modes = d3d->GetAdapterModeCount(ordinal, native);
            for (UINT m = 0; m < modes; ++m) {
                D3DDISPLAYMODE mode{};
                if (d3d->EnumAdapterModes(ordinal, native, m, &mode) != D3D_OK) continue;
                const int32_t engineFormat = U::GetGFXFormat(mode.Format);
                // Modes below the minimum size or colour depth are dropped here for good. Both
                // resolution lists are built from what is kept, so the fullscreen minimum also
                // limits the sizes found for windowed use.
                if (mode.Width < m_minFullscreenWidth || mode.Height < m_minFullscreenHeight ||
                    U::GetColorChannelBits(engineFormat) < m_minColorBits)
                    continue;
                GFXDisplayMode kept{};
                U::GetGFXDisplayMode(mode, kept);
                adapter->displayModes.push_back(kept);
                // Many modes share one format, so each format is recorded once; otherwise the same
                // combinations would be built repeatedly.
                if (!Contains(adapterFormats, engineFormat)) adapterFormats.push_back(engineFormat);
            }
        }
        // Orders by width, then height, so 800x600 comes before 1024x768. Being stable, the sort
        // keeps modes of equal size but different format or refresh rate in the order they were
        // read. FindBestFullscreenMode relies on the ascending order for its fallback.
        std::stable_sort(adapter->displayModes.begin(), adapter->displayModes.end(),
                         [](const GFXDisplayMode& a, const GFXDisplayMode& b) {
                             return a.width != b.width ? a.width < b.width : a.height < b.height;
                         });
        result = EnumerateAdapterDevices(d3d, *adapter, adapterFormats);
        // An adapter without a usable device is freed at the end of the iteration and gets no
        // record. List positions can therefore differ from adapter ordinals, and code should use
        // adapterOrdinal. Moving the unique_ptr leaves the record's address unchanged, so raw
        // pointers to it survive growth of the vector.
        if (SUCCEEDED(result) && !adapter->devices.empty()) m_adapters.push_back(std::move(adapter));
    }
    d3d->Release();
    return FAILED(result) ? result : S_OK;
}

HRESULT CD3D9RendererSettings::EnumerateAdapterDevices(IDirect3D9* d3d, GFXAdapterInfo& adapter,
                                                       const std::vector<int32_t>& adapterFormats)
{
    // The order matters when no hardware device fits: the searches keep the first candidate until
    // a hardware one replaces it, so software is preferred to reference.
    static constexpr int32_t kTypes[] = {1, 3, 2};   // hardware, software, reference
    for (int32_t type : kTypes) {
        std::unique_ptr<GFXDeviceInfo> device(new (std::nothrow) GFXDeviceInfo());
        if (!device) {
            DebugError("(CD3D9RendererSettings) Failed to allocate memory during the device enumeration routine.");
            return E_OUTOFMEMORY;
        }
        device->adapterOrdinal = adapter.adapterOrdinal;
        device->deviceType = type;
        D3DCAPS9 caps{};
        // A device type whose capabilities cannot be read is skipped and does not fail the
        // enumeration; only running out of memory does that.
        if (d3d->GetDeviceCaps(adapter.adapterOrdinal, static_cast<D3DDEVTYPE>(U::GetD3DDeviceType(type)), &caps) !=
            D3D_OK)
            continue;
        U::GetGFXCaps(caps, device->caps);
        const HRESULT hr = EnumerateCombinations(d3d, adapter, *device, adapterFormats);
        if (FAILED(hr)) return hr;
        if (!device->combinations.empty()) adapter.devices.push_back(std::move(device));
    }
    return S_OK;
}

// Builds one record per supported triple of adapter format, back buffer format and window mode.
// Two adapter formats with three back buffer formats and both window modes give at most 2 * 3 * 2
// = 12 records. A record is stored only if it has at least one multisample type, one accepted
// vertex processing kind and, when a depth buffer is used, one depth format.
HRESULT CD3D9RendererSettings::EnumerateCombinations(IDirect3D9* d3d, GFXAdapterInfo& adapter, GFXDeviceInfo& device,
                                                     const std::vector<int32_t>& adapterFormats)
{
    static constexpr int32_t kBackBufferFormats[] = {22, 23, 24};
    // The order is one of preference: with no preferred format set, ApplyCombinationPreferences
    // takes the first entry that passed the tests.
    static constexpr int32_t kDepthFormats[] = {75, 80, 73, 77, 79, 71};
    static constexpr uint32_t kIntervals[] = {0x80000000u, 0, 1, 2, 4, 8};
    const UINT ordinal = adapter.adapterOrdinal;
    const auto type = static_cast<D3DDEVTYPE>(U::GetD3DDeviceType(device.deviceType));
    for (int32_t adapterFormat : adapterFormats) {
        const auto nativeAdapter = static_cast<D3DFORMAT>(U::GetD3DFormat(adapterFormat));
        for (int32_t backBuffer : kBackBufferFormats) {
            if (U::GetAlphaChannelBits(backBuffer) < m_minDepthBits) continue;
            const auto nativeBack = static_cast<D3DFORMAT>(U::GetD3DFormat(backBuffer));
            for (bool windowed : {false, true}) {
                // The two requirements exclude each other's mode, so with both set no combination
                // is produced for any device.
                if (!windowed && m_requiresWindowed) continue;
                if (windowed && m_requiresFullscreen) continue;
                if (d3d->CheckDeviceType(ordinal, type, nativeAdapter, nativeBack, windowed) != D3D_OK) continue;
                std::unique_ptr<GFXVideoInfo> combo(new (std::nothrow) GFXVideoInfo());
                if (!combo) {
                    DebugError("(CD3D9RendererSettings) Unable to allocate memory for a GFXVideoInfo instance. Exiting.");
                    return E_OUTOFMEMORY;
                }
                combo->adapterOrdinal = ordinal;
                combo->deviceType = device.deviceType;
                combo->adapterFormat = adapterFormat;
                combo->backBufferFormat = backBuffer;
                combo->windowed = windowed;

                if (m_usesDepthBuffer) {
                    for (int32_t depth : kDepthFormats) {
                        const auto nativeDepth = static_cast<D3DFORMAT>(U::GetD3DFormat(depth));
                        if (U::GetDepthBits(depth) < m_minDepthBits || U::GetStencilBits(depth) < m_minStencilBits)
                            continue;
                        // Two separate questions are asked: whether the format can serve as a
                        // depth surface under this adapter format, and whether it can be paired
                        // with this back buffer format. A format can pass the first and fail the
                        // second.
                        if (d3d->CheckDeviceFormat(ordinal, type, nativeAdapter, D3DUSAGE_DEPTHSTENCIL,
                                                   D3DRTYPE_SURFACE, nativeDepth) != D3D_OK)
                            continue;
                        if (d3d->CheckDepthStencilMatch(ordinal, type, nativeAdapter, nativeBack, nativeDepth) !=
                            D3D_OK)
                            continue;
                        combo->depthStencilFormats.push_back(depth);
                    }
                    if (combo->depthStencilFormats.empty()) continue;
                }

                // Types are tried in ascending order, so the last entry is the highest one
                // supported; ApplyCombinationPreferences depends on that. The quality list runs in
                // parallel, with the entry at an index belonging to the type at the same index.
                for (int32_t samples = 0; samples <= 16; ++samples) {
                    DWORD qualities = 0;
                    if (d3d->CheckDeviceMultiSampleType(ordinal, type, nativeBack, windowed,
                                                        static_cast<D3DMULTISAMPLE_TYPE>(samples),
                                                        &qualities) == D3D_OK) {
                        combo->multisampleTypes.push_back(samples);
                        combo->multisampleQualities.push_back(qualities);
                    }
                }
                if (combo->multisampleTypes.empty()) continue;

                const bool tnl = (device.caps.devCaps & kEngineHardwareTnL) != 0;
                const bool pure = (device.caps.devCaps & kEnginePureDevice) != 0;
                // Without a callback each kind is accepted. With one, the application can veto a
                // kind for this pair of formats, and a vetoed kind is simply left out.
                auto offer = [&](int32_t kind) {
                    if (!m_confirm || m_confirm(&device.caps, kind, adapterFormat, backBuffer))
                        combo->vertexProcessing.push_back(kind);
                };
                // Kinds are offered from most to least demanding, because the first accepted one
                // becomes the default. A device with hardware transform but no pure support gives
                // 2, 1, 0 when mixed processing is in use and 2, 0 when it is not. Kind 0 needs no
                // capability.
                if (tnl && pure) offer(3);
                if (tnl) offer(2);
                if (tnl && m_usesMixed) offer(1);
                offer(0);
                // Reached when the callback refused every kind offered; the combination is then
                // dropped.
                if (combo->vertexProcessing.empty()) continue;

                for (uint32_t interval : kIntervals) {
                    // A windowed combination can hold just 0x80000000, 0 and 1. As 0 is added
                    // without a capability test, the list is never empty. Its first entry is
                    // 0x80000000 if the device reports that bit, otherwise 0.
                    if (windowed && (interval == 2 || interval == 4 || interval == 8)) continue;
                    if (interval == 0 || (device.caps.presentationIntervals & IntervalCapBit(interval)))
                        combo->presentIntervals.push_back(interval);
                }
                device.combinations.push_back(std::move(combo));
            }
        }
    }
    return S_OK;
}

// Copies the sizes of the adapter's modes into the output, leaving out those wider or taller than
// the desktop when limited. Sizes are not merged, so one that exists in several formats or refresh
// rates appears several times. If there is no Direct3D object or the desktop cannot be read, the
// list ends up empty.
void CD3D9RendererSettings::BuildResolutions(IDirect3D9* d3d, GFXAdapterInfo* adapter, bool limitToDesktop,
                                             std::vector<GFXResolution>& out)
{
    out.clear();
    if (!d3d) return;
    D3DDISPLAYMODE desktop{};
    if (limitToDesktop && d3d->GetAdapterDisplayMode(0, &desktop) != D3D_OK) return;
    for (const GFXDisplayMode& mode : adapter->displayModes) {
        if (limitToDesktop && (mode.width > desktop.Width || mode.height > desktop.Height)) continue;
        out.push_back({mode.width, mode.height});
    }
    std::stable_sort(out.begin(), out.end(), [](const GFXResolution& a, const GFXResolution& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    // Added after the sort so that it closes the list instead of leading it. A preferred size of 0
    // by 0 matches this entry in the FindBest methods.
    out.push_back({0, 0});
}

// Needs m_win.adapter to be set; without it the old list stays untouched. The null check on d3d
// comes after the call because BuildResolutions must still clear the list in that case.
void CD3D9RendererSettings::BuildWindowedResolutions()
{
    if (!m_win.adapter) return;
    IDirect3D9* d3d = Direct3D();
    BuildResolutions(d3d, m_win.adapter, true, m_windowedResolutions);
    if (d3d) d3d->Release();
}

void CD3D9RendererSettings::BuildFullscreenResolutions()
{
    if (!m_full.adapter) return;
    IDirect3D9* d3d = Direct3D();
    BuildResolutions(d3d, m_full.adapter, false, m_fullscreenResolutions);
    if (d3d) d3d->Release();
}

// Fills the set from its combination, which must not be null. A preference is honoured only if the
// combination lists it; otherwise the depth format, vertex processing or multisample field keeps
// the value it had before the call.
void CD3D9RendererSettings::ApplyCombinationPreferences(SettingSet& set)
{
    const GFXVideoInfo& combo = *set.combination;
    if (m_usesDepthBuffer && !combo.depthStencilFormats.empty()) {
        if (m_preferredDepthStencilFormat == 0)
            set.depthStencilFormat = combo.depthStencilFormats.front();
        else if (Contains(combo.depthStencilFormats, m_preferredDepthStencilFormat))
            set.depthStencilFormat = m_preferredDepthStencilFormat;
    }
    if (m_preferredVertexProcessing == GFX_NO_PREFERENCE) {
        if (!combo.vertexProcessing.empty()) set.vertexProcessing = combo.vertexProcessing.front();
    } else if (Contains(combo.vertexProcessing, m_preferredVertexProcessing)) {
        set.vertexProcessing = m_preferredVertexProcessing;
    }
    // The quality goes back to 0 whatever type is chosen below, so a level set for an earlier type
    // is not carried over.
    set.multisampleQuality = 0;
    set.presentInterval = combo.presentIntervals.empty() ? 0 : combo.presentIntervals.front();
    if (m_preferredMultisampleType == GFX_NO_PREFERENCE) {
        // With no preference the highest supported type is chosen: a list of 0, 2, 4 gives 4.
        if (!combo.multisampleTypes.empty()) set.multisampleType = combo.multisampleTypes.back();
    } else if (Contains(combo.multisampleTypes, m_preferredMultisampleType)) {
        set.multisampleType = m_preferredMultisampleType;
    }
    // Shared by both sets, so it describes the combination of whichever search ran last.
    m_maxMultisampleType = combo.multisampleTypes.empty() ? 0 : combo.multisampleTypes.back();
}

// Picks a windowed combination whose adapter format equals that of the desktop, then fills m_win
// from it. It returns false, leaving m_win as it was, if the desktop cannot be read or nothing
// fits.
bool CD3D9RendererSettings::FindBestWindowedMode()
{
    IDirect3D9* d3d = m_driver ? Direct3D() : nullptr;
    if (!d3d) return false;
    D3DDISPLAYMODE desktop{};
    const bool haveDesktop = d3d->GetAdapterDisplayMode(0, &desktop) == D3D_OK;
    // The desktop mode has been copied by now, so releasing here spares the later returns any
    // cleanup.
    d3d->Release();
    if (!haveDesktop) return false;
    const int32_t desktopFormat = U::GetGFXFormat(desktop.Format);

    GFXAdapterInfo* bestAdapter = nullptr;
    GFXDeviceInfo* bestDevice = nullptr;
    GFXVideoInfo* best = nullptr;
    for (auto& adapter : m_adapters) {
        for (auto& device : adapter->devices) {
            if (m_windowedRequiresHardware && device->deviceType != 1) continue;
            if (m_windowedRequiresReference && device->deviceType != 2) continue;
            for (auto& combo : device->combinations) {
                if (!combo->windowed || combo->adapterFormat != desktopFormat) continue;
                const bool hardware = device->deviceType == 1;
                const bool formatMatch = combo->adapterFormat == combo->backBufferFormat;
                // The first candidate is taken, a hardware device replaces a non-hardware one, and
                // hardware with equal formats beats both and ends the search. With a desktop of
                // format 23, the pair 23/22 is taken first, then 23/23 replaces it. Testing best
                // first also keeps bestDevice from being read while null.
                if (!best || (bestDevice->deviceType != 1 && hardware) || (hardware && formatMatch)) {
                    bestAdapter = adapter.get();
                    bestDevice = device.get();
                    best = combo.get();
                    if (hardware && formatMatch) goto found;
                }
            }
        }
    }
found:
    if (!best) return false;
    // The adapter must be stored before BuildWindowedResolutions runs, and that list must exist
    // before the preferred size is looked up in it.
    m_win.adapter = bestAdapter;
    m_win.device = bestDevice;
    m_win.combination = best;
    BuildWindowedResolutions();

    U::GetGFXDisplayMode(desktop, m_win.mode);
    // A value of -1 in either field means no preference. A size missing from the list is ignored
    // and the desktop size stays; a listed one replaces width and height but keeps the desktop's
    // refresh rate.
    if (m_preferredWidth != -1 && m_preferredHeight != -1) {
        const GFXResolution preferred{static_cast<uint32_t>(m_preferredWidth), static_cast<uint32_t>(m_preferredHeight)};
        if (Contains(m_windowedResolutions, preferred)) {
            m_win.mode.width = preferred.width;
            m_win.mode.height = preferred.height;
        }
    }
    // Zero means no preference. This changes the format in the mode and does not select another
    // combination.
    if (m_preferredAdapterFormat != 0 && IsAllowedAdapterFormat(m_preferredAdapterFormat))
        m_win.mode.format = m_preferredAdapterFormat;
    ApplyCombinationPreferences(m_win);
    // The rectangle holds left, top, right, bottom: 100, 50, 900, 650 gives a client size of 800
    // by 600.
    m_clientWidth = static_cast<uint32_t>(m_windowRect[2] - m_windowRect[0]);
    m_clientHeight = static_cast<uint32_t>(m_windowRect[3] - m_windowRect[1]);
    return true;
}

// Searches the fullscreen combinations, comparing each adapter with its own desktop format, then
// picks a display mode close to that desktop and fills m_full. On false, m_full and m_windowed are
// unchanged.
bool CD3D9RendererSettings::FindBestFullscreenMode()
{
    IDirect3D9* d3d = m_driver ? Direct3D() : nullptr;
    if (!d3d) return false;

    GFXAdapterInfo* bestAdapter = nullptr;
    GFXDeviceInfo* bestDevice = nullptr;
    GFXVideoInfo* best = nullptr;
    D3DDISPLAYMODE bestDesktop{};
    for (auto& adapter : m_adapters) {
        D3DDISPLAYMODE desktop{};
        d3d->GetAdapterDisplayMode(adapter->adapterOrdinal, &desktop);
        const int32_t desktopFormat = U::GetGFXFormat(desktop.Format);
        for (auto& device : adapter->devices) {
            if (m_fullscreenRequiresHardware && device->deviceType != 1) continue;
            if (m_fullscreenRequiresReference && device->deviceType != 2) continue;
            const bool hardware = device->deviceType == 1;
            for (auto& combo : device->combinations) {
                if (combo->windowed) continue;
                const bool desktopMatch = combo->adapterFormat == desktopFormat;
                const bool formatMatch = combo->adapterFormat == combo->backBufferFormat;
                // Among hardware candidates, one in the desktop format replaces one that is not.
                // Say the desktop is 23 and the device lists 22/22, 23/22 and 23/23: the first is
                // taken, the second replaces it for matching the desktop, and the third is taken
                // only on m_preferredAdapter, since the current best already matches the desktop.
                const bool take =
                    !best || (bestDevice->deviceType != 1 && hardware) ||
                    (hardware && ((best->adapterFormat != desktopFormat && desktopMatch) ||
                                  (desktopMatch && formatMatch && adapter->adapterOrdinal == m_preferredAdapter)));
                if (take) {
                    bestAdapter = adapter.get();
                    bestDevice = device.get();
                    best = combo.get();
                    // Kept with the winner because the mode choice below must compare against the
                    // desktop of the chosen adapter, not of the last one visited.
                    bestDesktop = desktop;
                    if (hardware && desktopMatch && formatMatch) goto found;
                }
            }
        }
    }
found:
    // Both the jump and the normal end of the loops pass here, so the object is released once on
    // each path, before the failure return.
    d3d->Release();
    if (!best) return false;

    GFXDisplayMode chosen{};
    bool taken = false;
    for (const GFXDisplayMode& mode : bestAdapter->displayModes) {
        if (mode.format != best->adapterFormat) continue;
        // The first mode of the right format is a fallback, and any mode of desktop width
        // overrides it. With a 1280x1024 desktop at 60 Hz, 640x480 is held first, 1280x720
        // replaces it, and 1280x1024 at 60 ends the loop. Without an exact match the last mode of
        // desktop width stays, which is the tallest because the modes are sorted.
        if (mode.width != bestDesktop.Width) {
            if (!taken) {
                chosen = mode;
                taken = true;
            }
            continue;
        }
        chosen = mode;
        taken = true;
        if (mode.height == bestDesktop.Height && mode.refreshRate == bestDesktop.RefreshRate) break;
    }

    m_full.adapter = bestAdapter;
    m_full.device = bestDevice;
    m_full.combination = best;
    BuildFullscreenResolutions();
    m_full.mode = chosen;
    if (m_preferredWidth != -1 && m_preferredHeight != -1) {
        const GFXResolution preferred{static_cast<uint32_t>(m_preferredWidth), static_cast<uint32_t>(m_preferredHeight)};
        if (Contains(m_fullscreenResolutions, preferred)) {
            m_full.mode.width = preferred.width;
            m_full.mode.height = preferred.height;
        }
    }
    if (m_preferredAdapterFormat != 0 && IsAllowedAdapterFormat(m_preferredAdapterFormat))
        m_full.mode.format = m_preferredAdapterFormat;
    ApplyCombinationPreferences(m_full);
    // GetPresentationParameters derives fullScreen from this flag. FindBestWindowedMode does not
    // touch it.
    m_windowed = false;
    return true;
}

// Translates the current set into engine presentation parameters and returns the pointer it was
// given, null included. Clearing the structure first matters because the flags are added with |=;
// a depth buffer together with device clipping gives 2 | 4 = 6.
GFXPresentParameters* CD3D9RendererSettings::GetPresentationParameters(GFXPresentParameters* out)
{
    if (!out) return out;
    *out = {};
    const SettingSet& set = Current();
    out->width = set.mode.width;
    out->height = set.mode.height;
    out->backBufferCount = 1;
    out->fullScreen = m_windowed ? 0 : 1;
    out->swapEffect = m_swapEffect;
    out->multiSampleType = set.multisampleType;
    out->multiSampleQuality = set.multisampleQuality;
    out->autoDepthStencil = m_usesDepthBuffer ? 1 : 0;
    if (m_usesDepthBuffer) {
        out->depthStencilFormat = set.depthStencilFormat;
        out->flags |= 2;
    }
    if (m_deviceClip) out->flags |= 4;
    out->fullScreenRefreshRate = GetFullscreenRefreshRate();
    out->presentInterval = set.presentInterval;
    return out;
}

// Returns 0 when no combination is chosen, which is also the ordinal of the first adapter, so the
// result alone cannot tell the two apart.
uint32_t CD3D9RendererSettings::GetAdapterOrdinal()
{
    return Current().combination ? Current().combination->adapterOrdinal : 0;
}

// Here 0 does mean that nothing is chosen, as enumerated devices have type 1, 2 or 3.
int32_t CD3D9RendererSettings::GetDeviceType()
{
    return Current().combination ? Current().combination->deviceType : 0;
}

int32_t CD3D9RendererSettings::GetBackBufferFormat()
{
    return Current().combination ? Current().combination->backBufferFormat : 0;
}

// Writes both sets, so the mode holds whether windowed or fullscreen is current. The values are
// not compared with the enumerated modes, and a later successful FindBest call overwrites the mode
// of its set.
void CD3D9RendererSettings::SetDisplayMode(uint32_t width, uint32_t height, uint32_t refreshRate, int32_t format)
{
    m_win.mode = m_full.mode = {width, height, refreshRate, format};
}

void CD3D9RendererSettings::GetDisplayMode(GFXDisplayMode* out)
{
    if (out) *out = Current().mode;
}

// The type passes through the utility's validation first, but is not compared here with the types
// the current combination supports.
void CD3D9RendererSettings::SetMultisampleType(int32_t type)
{
    SetMultisampleTypeUnchecked(U::ValidateMultisampleType(type));
}

// The fields are signed so that -1 can mean no preference; passing 0xFFFFFFFF for either value
// therefore switches the preference off. The size is read during a FindBest call, so set it
// beforehand.
void CD3D9RendererSettings::SetPreferredResolution(uint32_t width, uint32_t height)
{
    m_preferredWidth = static_cast<int32_t>(width);
    m_preferredHeight = static_cast<int32_t>(height);
}

void CD3D9RendererSettings::GetPreferredResolution(uint32_t* width, uint32_t* height)
{
    if (width) *width = static_cast<uint32_t>(m_preferredWidth);
    if (height) *height = static_cast<uint32_t>(m_preferredHeight);
}

// Used as a filter while modes are enumerated, so a change has no effect on existing records until
// EnumerateDevices runs again.
void CD3D9RendererSettings::SetMinimumFullscreenSize(uint32_t width, uint32_t height)
{
    m_minFullscreenWidth = width;
    m_minFullscreenHeight = height;
}

void CD3D9RendererSettings::GetMinimumFullscreenSize(uint32_t* width, uint32_t* height)
{
    if (width) *width = m_minFullscreenWidth;
    if (height) *height = m_minFullscreenHeight;
}

// The first value filters display modes during EnumerateDevices and must be set before it.
void CD3D9RendererSettings::SetMinimumColorBits(uint32_t colorBits, uint32_t second)
{
    m_minColorBits = colorBits;
    m_minColorSecond = second;
}

void CD3D9RendererSettings::GetMinimumColorBits(uint32_t* colorBits, uint32_t* second)
{
    if (colorBits) *colorBits = m_minColorBits;
    if (second) *second = m_minColorSecond;
}

// Read at search time, so no new enumeration is needed. Asking for both leaves no device, since a
// type cannot be 1 and 2 at once, and FindBestFullscreenMode then returns false.
void CD3D9RendererSettings::SetFullscreenDeviceRequirements(bool hardware, bool reference)
{
    m_fullscreenRequiresHardware = hardware;
    m_fullscreenRequiresReference = reference;
}

void CD3D9RendererSettings::SetWindowedDeviceRequirements(bool hardware, bool reference)
{
    m_windowedRequiresHardware = hardware;
    m_windowedRequiresReference = reference;
}

// A request is ignored without notice when the opposite mode alone is required: with just
// m_requiresFullscreen set, asking for windowed leaves the flag as it was. With neither or both
// requirements set, either request is accepted.
void CD3D9RendererSettings::SetWindowed(bool windowed)
{
    if (windowed) {
        if (!m_requiresFullscreen || m_requiresWindowed) m_windowed = true;
    } else {
        if (!m_requiresWindowed || m_requiresFullscreen) m_windowed = false;
    }
}

// The client size is not updated here; FindBestWindowedMode computes it, so the rectangle should
// be set before that call.
void CD3D9RendererSettings::SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_windowRect[0] = left;
    m_windowRect[1] = top;
    m_windowRect[2] = right;
    m_windowRect[3] = bottom;
}

// Builds the mask anew, so an argument of false clears a flag set earlier. Pure device with
// multithreaded gives 0x10 | 0x4 = 0x14.
void CD3D9RendererSettings::SetBehaviorFlags(bool pureDevice, bool multithreaded, bool noWindowChanges,
                                             bool adapterGroupDevice, bool disableDriverManagement,
                                             bool disableDriverManagementEx, bool fpuPreserve)
{
    m_behaviorFlags = (pureDevice ? D3DCREATE_PUREDEVICE : 0u) | (multithreaded ? D3DCREATE_MULTITHREADED : 0u) |
                      (noWindowChanges ? D3DCREATE_NOWINDOWCHANGES : 0u) |
                      (adapterGroupDevice ? D3DCREATE_ADAPTERGROUP_DEVICE : 0u) |
                      (disableDriverManagement ? D3DCREATE_DISABLE_DRIVER_MANAGEMENT : 0u) |
                      (disableDriverManagementEx ? D3DCREATE_DISABLE_DRIVER_MANAGEMENT_EX : 0u) |
                      (fpuPreserve ? D3DCREATE_FPU_PRESERVE : 0u);
}

void CD3D9RendererSettings::GetBehaviorFlags(bool* pureDevice, bool* multithreaded, bool* noWindowChanges,
                                             bool* adapterGroupDevice, bool* disableDriverManagement,
                                             bool* disableDriverManagementEx, bool* fpuPreserve)
{
    // The longer overloads pass their leading pointers to the shorter ones, so each flag is
    // decoded in one place. A null pointer skips that flag.
    GetBehaviorFlags(pureDevice, multithreaded, noWindowChanges, adapterGroupDevice);
    if (disableDriverManagement) *disableDriverManagement = (m_behaviorFlags & D3DCREATE_DISABLE_DRIVER_MANAGEMENT) != 0;
    if (disableDriverManagementEx)
        *disableDriverManagementEx = (m_behaviorFlags & D3DCREATE_DISABLE_DRIVER_MANAGEMENT_EX) != 0;
    if (fpuPreserve) *fpuPreserve = (m_behaviorFlags & D3DCREATE_FPU_PRESERVE) != 0;
}

void CD3D9RendererSettings::GetBehaviorFlags(bool* pureDevice, bool* multithreaded, bool* noWindowChanges,
                                             bool* adapterGroupDevice)
{
    GetBehaviorFlags(pureDevice, multithreaded);
    if (noWindowChanges) *noWindowChanges = (m_behaviorFlags & D3DCREATE_NOWINDOWCHANGES) != 0;
    if (adapterGroupDevice) *adapterGroupDevice = (m_behaviorFlags & D3DCREATE_ADAPTERGROUP_DEVICE) != 0;
}

void CD3D9RendererSettings::GetBehaviorFlags(bool* pureDevice, bool* multithreaded)
{
    if (pureDevice) *pureDevice = (m_behaviorFlags & D3DCREATE_PUREDEVICE) != 0;
    if (multithreaded) *multithreaded = (m_behaviorFlags & D3DCREATE_MULTITHREADED) != 0;
}

// Replaces the whole mask: device clip with video gives 4 | 0x10 = 0x14. The bits must stay in
// step with the tests in both GetPresentFlags overloads.
void CD3D9RendererSettings::SetPresentFlags(bool deviceClip, bool discardDepthStencil, bool lockableBackBuffer,
                                            bool video)
{
    m_presentFlags = (deviceClip ? 4u : 0u) | (discardDepthStencil ? 2u : 0u) | (lockableBackBuffer ? 1u : 0u) |
                     (video ? 0x10u : 0u);
}

void CD3D9RendererSettings::GetPresentFlags(bool* deviceClip, bool* discardDepthStencil, bool* lockableBackBuffer,
                                            bool* video)
{
    // The shorter overload decodes the first two flags; as there, null pointers are allowed for
    // values the caller does not want.
    GetPresentFlags(deviceClip, discardDepthStencil);
    if (lockableBackBuffer) *lockableBackBuffer = (m_presentFlags & 1u) != 0;
    if (video) *video = (m_presentFlags & 0x10u) != 0;
}

void CD3D9RendererSettings::GetPresentFlags(bool* deviceClip, bool* discardDepthStencil)
{
    if (deviceClip) *deviceClip = (m_presentFlags & 4u) != 0;
    if (discardDepthStencil) *discardDepthStencil = (m_presentFlags & 2u) != 0;
}

// Renderer settings and the driver on the offscreen device: enumeration of what the layer
// offers, the windowed and full-screen choices, device creation with the multisample retry,
// the device description and the capability report.
#include <algorithm>
#include <cstring>

#include "engine/render/D3D9RendererUtility.h"
#include "tests/engine/render/RendererFixture.h"

namespace {

using bxtest::CountOf;
using bxtest::LogCapture;
using bxtest::RendererTest;

// Follows the renderer from a bare object to a working device: requirements and preferences are
// set, EnumerateDevices collects what the adapter offers, a mode is chosen, and InitializeDriver
// creates the device. The order matters, because requirements shape the enumeration and a new
// enumeration drops the earlier choice. Settings, renderer and driver share this state, so a test
// may set a value through one and read it through another. Device creation is judged largely by
// its log text, and many expected numbers belong to the offscreen device the tests run on.
TEST_F(RendererTest, CreationGivesSettingsDriverAndItsOwnInterface)
{
    EXPECT_EQ(renderer_->GetRefCount(), 1);
    EXPECT_NE(renderer_->GetSettings(), nullptr);
    // Creation makes settings and driver but no device; that waits for InitializeDriver.
    EXPECT_EQ(renderer_->IsInitialized(), 0);
    IRendererDriver* driver = renderer_->GetDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_STREQ(driver->GetDeviceName(), "Direct3D9 Device");
    EXPECT_EQ(driver->GetDriverValue(), 1);
    EXPECT_EQ(driver->GetDriverState(), 0);
    EXPECT_EQ(driver->GetRefCount(), 3);   // renderer, settings, this test
    driver->Release();

    void* view = nullptr;
    ASSERT_TRUE(renderer_->QueryInterface(IID_ID3D9Renderer, &view));
    // The query added a reference to the renderer, which the Release through the returned
    // interface takes back.
    EXPECT_EQ(renderer_->GetRefCount(), 2);
    static_cast<ID3D9Renderer*>(view)->Release();
    EXPECT_FALSE(renderer_->QueryInterface(IID_ICoreUnknown, &view));
    // view still held the earlier pointer, so null here shows that a refused query clears its
    // output.
    EXPECT_EQ(view, nullptr);

    // The settings answer their Direct3D 9 part without counting it.
    EXPECT_TRUE(renderer_->GetSettings()->QueryInterface(IID_ID3D9RendererSettings, &view));
    EXPECT_NE(view, nullptr);
    EXPECT_FALSE(renderer_->GetSettings()->QueryInterface(IID_ID3D9Renderer, &view));

    IRenderer* none = nullptr;
    EXPECT_EQ(CreateD3D9Renderer(nullptr, window_), E_INVALIDARG);
    EXPECT_EQ(none, nullptr);
}

TEST_F(RendererTest, EnumerationOffersTheHardwareDeviceOnTheDesktopFormat)
{
    // Set before enumerating, because each combination found below must come with its
    // depth-stencil formats.
    renderer_->SetUsesDepthBuffer(true);
    ASSERT_EQ(renderer_->EnumerateDevices(nullptr), S_OK);
    ASSERT_TRUE(renderer_->FindBestWindowedMode());
    GFXAdapterInfo* adapter = Settings()->GetCurrentAdapter();
    // The windowed set is not current until SetWindowed: reach it through the choice.
    Settings()->SetWindowed(true);
    adapter = Settings()->GetCurrentAdapter();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->adapterOrdinal, 0u);
    EXPECT_GT(std::strlen(adapter->identifier.description), 0u);
    // Only the hardware device: the layer refuses the capabilities of the others.
    ASSERT_EQ(adapter->devices.size(), 1u);
    EXPECT_EQ(adapter->devices[0]->deviceType, 1);
    // Ordered by width, then by height. Modes of equal size compare as neither smaller, so
    // repeated sizes pass in any order.
    EXPECT_TRUE(std::is_sorted(adapter->displayModes.begin(), adapter->displayModes.end(),
                               [](const GFXDisplayMode& a, const GFXDisplayMode& b) {
                                   return a.width != b.width ? a.width < b.width : a.height < b.height;
                               }));
    bool windowedSeen = false;
    for (const auto& combo : adapter->devices[0]->combinations) {
        ASSERT_FALSE(combo->depthStencilFormats.empty());
        EXPECT_EQ(combo->depthStencilFormats.front(), 75);
        EXPECT_EQ(combo->multisampleTypes.front(), 0);
        // The two lists run in parallel: the quality at an index belongs to the type at the same
        // index.
        EXPECT_EQ(combo->multisampleTypes.size(), combo->multisampleQualities.size());
        // The order counts: with no restriction the windowed choice takes 3, the first entry.
        EXPECT_EQ(combo->vertexProcessing, (std::vector<int32_t>{3, 2, 0}));
        EXPECT_TRUE(combo->conflicts.empty());
        if (combo->windowed) {
            windowedSeen = true;
            // Direct3D 9 allows the intervals two, three and four (values 2, 4 and 8) in full
            // screen only, so a windowed combination must not list them.
            for (uint32_t interval : combo->presentIntervals) EXPECT_TRUE(interval != 2 && interval != 4 && interval != 8);
        }
        // The layer reports immediate and one: immediate comes first, default always.
        EXPECT_EQ(combo->presentIntervals, (std::vector<uint32_t>{0x80000000u, 0, 1}));
    }
    // Without this the interval check above could pass simply because no windowed combination was
    // met.
    EXPECT_TRUE(windowedSeen);
    // The desktop (24-bit here) is X8R8G8B8 and the windowed choice matches it.
    GFXVideoInfo* chosen = Settings()->GetCurrentCombination();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->adapterFormat, 22);
    EXPECT_EQ(chosen->backBufferFormat, 22);
    EXPECT_TRUE(chosen->windowed);
}

// Enumerating again discards the old records and the choice made from them, so pointers from
// before must not be used and a mode has to be found anew.
TEST_F(RendererTest, SecondEnumerationReplacesTheFirst)
{
    ASSERT_EQ(renderer_->EnumerateDevices(nullptr), S_OK);
    ASSERT_TRUE(renderer_->FindBestWindowedMode());
    Settings()->SetWindowed(true);
    const GFXAdapterInfo* first = Settings()->GetCurrentAdapter();
    // The count is copied now because first points into records that the next enumeration removes.
    const size_t modes = first->displayModes.size();
    ASSERT_EQ(renderer_->EnumerateDevices(nullptr), S_OK);
    // The old records are gone with the choice that pointed into them.
    EXPECT_EQ(Settings()->GetCurrentAdapter(), nullptr);
    EXPECT_EQ(Settings()->GetCurrentCombination(), nullptr);
    ASSERT_TRUE(renderer_->FindBestWindowedMode());
    // SetWindowed is not called again: the windowed flag outlives the enumeration, and only the
    // choice itself had to be renewed.
    ASSERT_NE(Settings()->GetCurrentAdapter(), nullptr);
    EXPECT_EQ(Settings()->GetCurrentAdapter()->displayModes.size(), modes);
}

// The callback is asked about a vertex processing kind and its answer decides whether the kind
// stays. Accepting only kind 0 shrinks the usual list 3, 2, 0 to a single 0.
TEST_F(RendererTest, ConfirmCallbackRemovesVertexProcessingKinds)
{
    // Static, so that the lambda can count its calls without a capture.
    static int calls;
    // A static keeps its value when the test is repeated in one process, so it is set to 0 on each
    // run.
    calls = 0;
    auto softwareOnly = [](const GFXCaps* caps, int32_t kind, int32_t adapterFormat, int32_t) {
        ++calls;
        return caps != nullptr && adapterFormat == 22 && kind == 0;
    };
    ASSERT_EQ(renderer_->EnumerateDevices(softwareOnly), S_OK);
    EXPECT_GT(calls, 0);
    ASSERT_TRUE(renderer_->FindBestWindowedMode());
    Settings()->SetWindowed(true);
    EXPECT_EQ(Settings()->GetCurrentCombination()->vertexProcessing, std::vector<int32_t>{0});
    // With the other kinds removed, the choice falls to the one that is left.
    EXPECT_EQ(renderer_->GetVertexProcessing(), 0);
    // Nothing accepted: no combination, no choice.
    ASSERT_EQ(renderer_->EnumerateDevices([](const GFXCaps*, int32_t, int32_t, int32_t) { return false; }), S_OK);
    // The enumeration itself still succeeded; an empty result only shows up once a mode is looked
    // for.
    EXPECT_FALSE(renderer_->FindBestWindowedMode());
    bool windowed = true;
    // Windowed is asked for, but full screen has no combination either, so there is nothing to
    // switch to.
    EXPECT_EQ(renderer_->ChooseInitialSettings(&windowed), E_FAIL);
}

// Without a usable preference the windowed size is the desktop's, and the sizes offered do not
// exceed it. Formats, vertex processing and interval come from the chosen combination.
TEST_F(RendererTest, WindowedChoiceStaysWithinTheDesktop)
{
    renderer_->SetPreferredResolution(64, 48);   // no mode of that size: the desktop size stays
    ASSERT_EQ(Choose(true), S_OK);
    EXPECT_TRUE(renderer_->IsWindowed());
    std::vector<GFXResolution> list;
    Settings()->GetWindowedResolutions(list);
    ASSERT_FALSE(list.empty());
    // The list closes with a 0 x 0 entry, which also passes the upper bounds checked in the loop
    // below.
    EXPECT_EQ(list.back(), (GFXResolution{0, 0}));
    GFXDisplayMode mode{};
    renderer_->GetDisplayMode(&mode);
    for (const GFXResolution& r : list) {
        EXPECT_LE(r.width, mode.width);
        EXPECT_LE(r.height, mode.height);
    }
    EXPECT_EQ(mode.format, 22);
    // A preferred size the list holds replaces the desktop's.
    const GFXResolution smallest = list.front();
    // Skipped when the smallest size is the desktop's own, because a replaced size could not then
    // be told from an unchanged one.
    if (smallest.width != mode.width || smallest.height != mode.height) {
        renderer_->SetPreferredResolution(smallest.width, smallest.height);
        // A changed preference takes effect at the next search; the devices need not be enumerated
        // again.
        ASSERT_TRUE(renderer_->FindBestWindowedMode());
        renderer_->GetDisplayMode(&mode);
        EXPECT_EQ(mode.width, smallest.width);
        EXPECT_EQ(mode.height, smallest.height);
    }
    EXPECT_EQ(renderer_->GetBackBufferFormat(), 22);
    EXPECT_EQ(renderer_->GetDeviceType(), 1);
    EXPECT_EQ(renderer_->GetDepthStencilFormat(), 75);
    EXPECT_EQ(renderer_->GetVertexProcessing(), 3);
    // Immediate, the first entry of the combination's interval list.
    EXPECT_EQ(renderer_->GetPresentInterval(), 0x80000000u);
    // A windowed choice has no refresh rate of its own, so 0 is reported.
    EXPECT_EQ(renderer_->GetFullscreenRefreshRate(), 0u);
}

// The preferred type is weighed against the combination when a mode is searched, while the current
// type is the result. The test moves both through a missing, a supported and an out-of-range
// value.
TEST_F(RendererTest, MultisamplePreferences)
{
    // No preference: the combination's largest type, which is also the maximum.
    ASSERT_EQ(Choose(true, GFX_NO_PREFERENCE), S_OK);
    const std::vector<int32_t> types = Settings()->GetCurrentCombination()->multisampleTypes;
    EXPECT_EQ(renderer_->GetMultisampleType(), types.back());
    EXPECT_EQ(renderer_->GetMaxMultisampleType(), types.back());
    // A preference the combination lacks keeps the previous value.
    renderer_->SetMultisampleTypeUnchecked(GFX_NO_PREFERENCE);
    // The current type was just set to the no-preference value, so the check after the search can
    // tell a kept value from a newly chosen one.
    renderer_->SetPreferredMultisampleTypeUnchecked(16);
    // A precondition of this step: it means nothing on a device that does support 16 samples.
    ASSERT_TRUE(std::find(types.begin(), types.end(), 16) == types.end());
    ASSERT_TRUE(renderer_->FindBestWindowedMode());
    // The search succeeds even though the preferred type is missing; only the type is left alone.
    EXPECT_EQ(renderer_->GetMultisampleType(), GFX_NO_PREFERENCE);
    renderer_->SetPreferredMultisampleTypeUnchecked(0);
    ASSERT_TRUE(renderer_->FindBestWindowedMode());
    // 0 is in the combination's list, where it comes first, so this preference is taken over.
    EXPECT_EQ(renderer_->GetMultisampleType(), 0);

    // The checked setters keep 2..16 only.
    renderer_->SetMultisampleType(1);
    // 1 lies below the accepted range, so the call is ignored and the 0 from the search stays. The
    // unchecked setter takes the same 1.
    EXPECT_EQ(renderer_->GetMultisampleType(), 0);
    renderer_->SetMultisampleTypeUnchecked(1);
    EXPECT_EQ(renderer_->GetMultisampleType(), 1);
    renderer_->SetPreferredMultisampleType(17);
    // 17 is just past the upper end, and the 0 set earlier remains.
    EXPECT_EQ(renderer_->GetPreferredMultisampleType(), 0);
    renderer_->SetPreferredMultisampleType(4);
    EXPECT_EQ(renderer_->GetPreferredMultisampleType(), 4);
}

// The requirement is set before enumerating and leaves no full-screen mode to find. Asking for
// full screen is then no error: the call switches and reports the mode it took through its
// argument.
TEST_F(RendererTest, RequiredWindowedHasNoFullscreenSetting)
{
    renderer_->SetRequiresWindowed(true);
    ASSERT_EQ(renderer_->EnumerateDevices(nullptr), S_OK);
    EXPECT_FALSE(renderer_->FindBestFullscreenMode());
    // A full-screen preference switches to windowed and succeeds.
    bool windowed = false;
    EXPECT_EQ(renderer_->ChooseInitialSettings(&windowed), S_OK);
    EXPECT_TRUE(windowed);
    EXPECT_TRUE(renderer_->IsWindowed());
}

// The mirror case: with full screen required, a windowed request is switched. The mode found must
// be one of the listed resolutions, and its width must reach the presentation parameters.
TEST_F(RendererTest, FullscreenChoiceTakesTheDesktopMode)
{
    renderer_->SetRequiresFullscreen(true);
    ASSERT_EQ(renderer_->EnumerateDevices(nullptr), S_OK);
    EXPECT_FALSE(renderer_->FindBestWindowedMode());
    bool windowed = true;   // switched to full screen, which is found
    ASSERT_EQ(renderer_->ChooseInitialSettings(&windowed), S_OK);
    EXPECT_FALSE(windowed);
    EXPECT_FALSE(renderer_->IsWindowed());
    GFXDisplayMode mode{};
    renderer_->GetDisplayMode(&mode);
    std::vector<GFXResolution> list;
    Settings()->GetFullscreenResolutions(list);
    // At least one real size and the closing 0 x 0 entry.
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list.back(), (GFXResolution{0, 0}));
    EXPECT_NE(std::find(list.begin(), list.end(), GFXResolution{mode.width, mode.height}), list.end());
    GFXPresentParameters p{};
    Settings()->GetPresentationParameters(&p);
    EXPECT_EQ(p.fullScreen, 1);
    EXPECT_EQ(p.width, mode.width);
    EXPECT_EQ(p.backBufferCount, 1u);

    // Neither setting possible: both lists are cleared and the call fails.
    renderer_->SetRequiresWindowed(true);
    ASSERT_EQ(renderer_->EnumerateDevices(nullptr), S_OK);
    // The full-screen requirement from the start of the test is still set, so each requirement
    // rules out the other's modes and neither search finds one.
    EXPECT_EQ(renderer_->ChooseInitialSettings(&windowed), E_FAIL);
    Settings()->GetFullscreenResolutions(list);
    // The vector still held the earlier sizes, so empty shows that the call clears it first, and
    // that without a choice not even the closing entry is added.
    EXPECT_TRUE(list.empty());
}

// A request is refused only when the opposite requirement stands alone. With full screen required,
// a start of false and a request for true stays false; with both requirements set, the request
// goes through as if there were none.
TEST_F(RendererTest, SetWindowedHonoursTheRequirements)
{
    struct Case {
        bool requiresWindowed, requiresFullscreen, start, request, expected;
    };
    const Case cases[] = {
        {false, false, false, true, true},  {false, false, true, false, false}, {false, true, false, true, false},
        {true, false, true, false, true},   {true, true, false, true, true},    {true, true, true, false, false},
    };
    for (const Case& c : cases) {
        CD3D9RendererSettings settings;
        // Both requirements are lifted first so that the start value is applied freely. They are
        // then set for the case, and only the last SetWindowed call is under test.
        settings.SetRequiresWindowed(false);
        settings.SetRequiresFullscreen(false);
        settings.SetWindowed(c.start);
        settings.SetRequiresWindowed(c.requiresWindowed);
        settings.SetRequiresFullscreen(c.requiresFullscreen);
        settings.SetWindowed(c.request);
        // The flags are streamed in so that a failure names its row of the table.
        EXPECT_EQ(settings.IsWindowed(), c.expected) << c.requiresWindowed << c.requiresFullscreen << c.request;
    }
}

// Uses a settings object that was never given a driver: flags can be stored and read back, while
// enumeration and both searches fail.
TEST_F(RendererTest, BehaviourAndPresentationFlags)
{
    CD3D9RendererSettings settings;
    settings.SetBehaviorFlags(true, false, true, false, false, true, true);
    // Four of the seven arguments are true, and exactly four bits come out.
    EXPECT_EQ(settings.GetBehaviorFlagBits(), D3DCREATE_PUREDEVICE | D3DCREATE_NOWINDOWCHANGES |
                                                  D3DCREATE_DISABLE_DRIVER_MANAGEMENT_EX | D3DCREATE_FPU_PRESERVE);
    // Each variable starts as the opposite of what is expected, so an output that is not written
    // makes the check fail.
    bool a = false, b = true, c = false, d = true;
    settings.GetBehaviorFlags(&a, &b, &c, &d);
    EXPECT_TRUE(a && !b && c && !d);
    settings.SetPresentFlags(true, true, false, true);
    // 0x16 is 0x10 + 0x04 + 0x02, one bit for each of the three true arguments.
    EXPECT_EQ(settings.GetPresentFlagBits(), 0x16u);
    settings.GetPresentFlags(&a, &b, &c, &d);
    EXPECT_TRUE(a && b && !c && d);
    // Without driver nothing can be enumerated or chosen.
    EXPECT_EQ(settings.EnumerateDevices(nullptr), E_FAIL);
    EXPECT_FALSE(settings.FindBestWindowedMode());
    EXPECT_FALSE(settings.FindBestFullscreenMode());
}

// Creates a device and compares the log with the settings it was made from, then asks the driver
// for a second device, which it must refuse while keeping the first.
TEST_F(RendererTest, DeviceCreationDescribesTheDevice)
{
    LogCapture log;
    ASSERT_EQ(Choose(true), S_OK);
    // Sets the size directly, after the choice. Passed as a preference, 64 x 48 would match no
    // mode and the desktop size would stay.
    renderer_->SetDisplayMode(64, 48, 0, 22);
    ASSERT_EQ(renderer_->InitializeDriver(false), S_OK);
    EXPECT_EQ(renderer_->IsInitialized(), 1);
    const std::string text = log.Read();
    const GFXAdapterInfo* adapter = Settings()->GetCurrentAdapter();
    EXPECT_EQ(CountOf(text, "DebugMessage:  Using 0 samples for multisampling.\n"), 1u);
    EXPECT_EQ(CountOf(text, "DebugMessage:  Game Resolution: 64 x 48 (windowed mode)\n"), 1u);
    // The adapter's description follows the closing parenthesis with no space between them.
    EXPECT_EQ(CountOf(text, std::string("DebugMessage:  HAL (pure hardware vertex processing)") +
                                adapter->identifier.description + "\n"),
              1u);
    EXPECT_EQ(CountOf(text, "Presentation Interval: Immediate."), 1u);
    // The refresh rate line is left out for a windowed device.
    EXPECT_EQ(CountOf(text, "Refresh Rate:"), 0u);
    EXPECT_EQ(CountOf(text, "Back Buffer Bit Depth: X8R8G8B8."), 1u);
    EXPECT_EQ(CountOf(text, "32-bit z-buffer using 24-bits for the depth channel and 8-bits for the stencil channel."),
              1u);
    // The short report: header, cursor line, bump mapping.
    EXPECT_EQ(CountOf(text, "** Checking Direct3D 9 Device Capabilities"), 1u);
    EXPECT_EQ(CountOf(text, "A full-color cursor is supported in hardware at high resolution modes."), 1u);
    EXPECT_EQ(CountOf(text, "Bump mapping is not supported."), 1u);
    // The closing line belongs to the full report, which this test does not switch on.
    EXPECT_EQ(CountOf(text, "** Done Checking"), 0u);

    // A second creation leaves the first device in place.
    IDirect3DDevice9* before = NativeDevice();
    IRendererDriver* driver = renderer_->GetDriver();
    EXPECT_EQ(driver->CreateDevice(renderer_->GetSettings(), false), E_FAIL);
    EXPECT_EQ(CountOf(log.Read(), "DebugError:  (CD3D9RendererDriver) Pre-existing device upon driver creation. Exiting."),
              1u);
    IDirect3DDevice9* after = NativeDevice();
    // Both references are held during the comparison, so equal addresses mean the same device and
    // not a new one placed at a freed address.
    EXPECT_EQ(before, after);
    before->Release();
    after->Release();
    driver->Release();
}

// The flag turns the short capability report into the full one. Numeric lines are compared with
// the capabilities read from the device, so those checks follow whatever the driver reports.
TEST_F(RendererTest, FullCapabilityReportMatchesTheDevice)
{
    LogCapture log;
    // Must come before MakeDevice, since the report is written while the device is being created.
    renderer_->SetByteFlag(true);
    EXPECT_TRUE(renderer_->GetByteFlag());
    MakeDevice();
    const std::string text = log.Read();
    IDirect3DDevice9* device = NativeDevice();
    D3DCAPS9 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    device->Release();
    EXPECT_EQ(CountOf(text, "** Done Checking Direct3D 9 Device Capabilities ************************************"), 1u);
    // Lines for what llvmpipe's device lacks, none for what it has.
    EXPECT_EQ(CountOf(text, "Device cannot automatically adjust the gamma ramp."), 1u);
    EXPECT_EQ(CountOf(text, "Device cannot auto generate mip maps."), 0u);
    EXPECT_EQ(CountOf(text, "Device does not support N patches."), 1u);
    EXPECT_EQ(CountOf(text, "Device cannot perform z-test operations."), 0u);
    EXPECT_EQ(CountOf(text, "The driver does not perform triangle culling."), 1u);
    EXPECT_EQ(CountOf(text, "Conditionally supports"), 0u);
    EXPECT_EQ(CountOf(text, "Checking Volume Texture address caps."), 1u);
    // Each name is followed by a space, the last one too, which is why the text has a blank before
    // the line break.
    EXPECT_EQ(CountOf(text, "Supported Stencil operations: D3DSTENCILCAPS_KEEP D3DSTENCILCAPS_ZERO "
                            "D3DSTENCILCAPS_REPLACE D3DSTENCILCAPS_INCRSAT D3DSTENCILCAPS_DECRSAT "
                            "D3DSTENCILCAPS_INVERT D3DSTENCILCAPS_INCR D3DSTENCILCAPS_DECR D3DSTENCILCAPS_TWOSIDED \n"),
              1u);
    EXPECT_EQ(CountOf(text, "Max Texture Dimensions: " + std::to_string(caps.MaxTextureWidth) + " x " +
                                std::to_string(caps.MaxTextureHeight) + "\n"),
              1u);
    EXPECT_EQ(CountOf(text, "Num Simultaneous RTs: " + std::to_string(caps.NumSimultaneousRTs) + "\n"), 1u);
    // The version is printed as the raw capability value in decimal, not as major and minor:
    // vertex shader 3.0, 0xFFFE0300, appears as 4294836992.
    EXPECT_EQ(CountOf(text, "Vertex Shader Version: " + std::to_string(caps.VertexShaderVersion) + "\n"), 1u);
    EXPECT_EQ(CountOf(text, "Instruction predication is supported."), 2u);
    EXPECT_EQ(CountOf(text, "Supported filter caps for magnifying vertex textures: Per-stage point-sample "
                            "filtering; Per-stage bilinear interpolation filtering for magnifying mipmaps; \n"),
              1u);
    EXPECT_EQ(CountOf(text, "Device does not support per-stage point-sample filtering for vertex texture mipmaps."), 1u);
    EXPECT_EQ(CountOf(text, "Supported Texture operations: ADD "), 1u);
    EXPECT_EQ(CountOf(text, "BUMPENVMAP "), 0u);
}

// Each failed creation lowers the sample count by one and tries again. With 4 requested and a
// limit of 2, the attempts are 4, 3 and 2, and the last one succeeds.
TEST_F(RendererTest, MultisampleRetryFallsBackOneSampleAtATime)
{
    LogCapture log;
    ASSERT_EQ(Choose(true), S_OK);
    renderer_->SetDisplayMode(64, 48, 0, 22);
    // Set after Choose, because the search there may write the multisample type itself.
    renderer_->SetMultisampleTypeUnchecked(4);
    bx::d3d9::SetDeviceCreationSampleLimit(2);
    ASSERT_EQ(renderer_->InitializeDriver(false), S_OK);
    const std::string text = log.Read();
    EXPECT_EQ(CountOf(text, "Using 4 samples for multisampling."), 1u);
    EXPECT_EQ(CountOf(text, "First attempt at device creation failed; now attempting to use 3 samples for multisampling."),
              1u);
    EXPECT_EQ(CountOf(text, "First attempt at device creation failed; now attempting to use 2 samples for multisampling."),
              1u);
    // Success with 2 samples ends the loop, so no line for 1 may appear.
    EXPECT_EQ(CountOf(text, "now attempting to use 1 samples"), 0u);
    // The settings keep their own value; only the record of the call changed.
    EXPECT_EQ(renderer_->GetMultisampleType(), 4);
}

// When creation cannot succeed, the count runs down to 0 before giving up: 4 samples give retries
// with 3, 2, 1 and 0, hence four lines, and a start at 0 leaves nothing to retry.
TEST_F(RendererTest, DeviceCreationFailsAfterTheLastAttempt)
{
    struct Case {
        int32_t samples;
        size_t retries;
    };
    for (const Case c : {Case{4, 4}, Case{0, 0}}) {
        // Each case builds its own renderer, so a failed start leaves nothing behind for the next
        // one and the final reference count can be checked.
        IRenderer* renderer = nullptr;
        ASSERT_EQ(CreateD3D9Renderer(&renderer, window_), S_OK);
        LogCapture log;
        renderer->SetUsesDepthBuffer(true);
        ASSERT_EQ(renderer->EnumerateDevices(nullptr), S_OK);
        bool windowed = true;
        ASSERT_EQ(renderer->ChooseInitialSettings(&windowed), S_OK);
        renderer->SetMultisampleTypeUnchecked(c.samples);
        // A limit below 0 refuses even a creation without multisampling.
        bx::d3d9::SetDeviceCreationSampleLimit(-1);
        EXPECT_EQ(renderer->InitializeDriver(false), E_FAIL);
        // Put back directly after the call, with only an EXPECT in between, so a failing check
        // cannot leave the limit in force for later tests.
        bx::d3d9::SetDeviceCreationSampleLimit(bx::d3d9::kNoDeviceCreationSampleLimit);
        const std::string text = log.Read();
        EXPECT_EQ(CountOf(text, "First attempt at device creation failed"), c.retries);
        EXPECT_EQ(CountOf(text, "DebugError:  Could not create a Direct3D 9 renderering device.\n"), 1u);
        // The driver and the renderer each log the failure, so one cause leaves two error lines.
        EXPECT_EQ(CountOf(text, "DebugError:  (CD3D9Renderer) Failed to initialize the Direct3D 9 driver.\n"), 1u);
        EXPECT_EQ(renderer->IsInitialized(), 0);
        // The failed initialization must not keep a reference to the renderer.
        EXPECT_EQ(renderer->Release(), 0);
    }
}

// The driver fills the record from the settings alone, with no device created. It must carry the
// size set by hand, not the one from the choice.
TEST_F(RendererTest, DriverPresentationRecord)
{
    ASSERT_EQ(Choose(true), S_OK);
    renderer_->SetDisplayMode(64, 48, 0, 22);
    renderer_->SetDeviceClip(true);
    IRendererDriver* driver = renderer_->GetDriver();
    GFXPresentParameters p{};
    driver->GetPresentationParameters(&p, renderer_->GetSettings());
    EXPECT_EQ(p.width, 64u);
    EXPECT_EQ(p.height, 48u);
    EXPECT_EQ(p.format, 22);
    EXPECT_EQ(p.backBufferCount, 1u);
    EXPECT_EQ(p.fullScreen, 0);
    EXPECT_EQ(p.autoDepthStencil, 1);
    EXPECT_EQ(p.depthStencilFormat, 75);
    EXPECT_EQ(p.flags, 6u);   // device clip and discard depth-stencil
    EXPECT_EQ(p.fullScreenRefreshRate, 0u);
    // The window that was passed in when the renderer was created.
    EXPECT_EQ(p.deviceWindow, window_);
    driver->GetPresentationParameters(&p, nullptr);
    // The record still held 64 from the call before, so 0 shows that null settings clear it.
    EXPECT_EQ(p.width, 0u);
    driver->Release();
    // The renderer's form needs the device.
    renderer_->GetPresentationParameters(&p);
    EXPECT_EQ(p.width, 0u);
}

} // namespace

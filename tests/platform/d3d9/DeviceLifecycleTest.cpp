// The device's life: loss and reset, references, presentation, use from another thread.
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/DeviceLog.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/platform/d3d9/DeviceFixture.h"

namespace bx::d3d9::test {
namespace {

// Checks device behaviour that outlasts a single draw: the states around a loss, who holds
// references, how a multisampled image reaches the screen, what is logged, and which thread may
// call. The fixture tests start from a fresh 32x32 device and must drop every reference they take,
// since TearDown expects the device's count to reach zero. Log tests share one global list, so
// they clear it first and remove the callback before their fatal checks. The last test builds its
// own window and device because creation has to happen on another thread.
TEST_F(DeviceTest, LossAndResetRecreateTheBackBuffer)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
              D3D_OK);
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // The order of the next calls matters: the first query reports DEVICELOST and a later one
    // DEVICENOTRESET, the state in which an application may call Reset. Present reports the loss,
    // while Clear hides it.
    SimulateDeviceLoss(device_);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0), D3D_OK);   // draws still "succeed"
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    // The new size differs from 32x32 in both directions and is not square, so a stale or swapped
    // dimension would show in the checks below.
    D3DPRESENT_PARAMETERS params = params_;
    params.BackBufferWidth = 48;
    params.BackBufferHeight = 40;
    EXPECT_EQ(device_->Reset(&params), D3DERR_INVALIDCALL);   // a D3DPOOL_DEFAULT texture is alive
    // The managed texture stays alive through the Reset that follows, so its success shows that
    // the pool is what blocks a Reset, not just any live texture.
    texture->Release();
    ASSERT_EQ(device_->Reset(&params), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 48u);
    EXPECT_EQ(desc.Height, 40u);
    backBuffer->Release();
    D3DVIEWPORT9 viewport{};
    // Reset also sets the viewport to cover the whole new back buffer; a viewport left at 32 would
    // clip the rectangle drawn below.
    device_->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 48u);

    // Resources are recreated and drawing works at the new size; managed ones survived.
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
              D3D_OK);
    // Pixel uses width_ as its row length. At 48, pixel (47, 39) is index 39 * 48 + 47 = 1919, the
    // last of 1920; at 32 it would be index 1295, which is row 26 of the new image.
    width_ = 48;
    // Reset turned lighting back on. Culling is back too, but DrawRect's clockwise triangles pass
    // it.
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 1.f, 0), D3D_OK);
    // Fills columns 40 to 47 and rows 32 to 39, the bottom right corner, which lies outside the
    // old 32x32 area. Column 39 is the nearest one that must keep the clear colour.
    DrawRect(40, 32, 48, 40, 0xFFFF0000);
    EXPECT_EQ(Pixel(47, 39), 0xFF0000u);
    EXPECT_EQ(Pixel(39, 39), 0x00FF00u);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
    managed->UnlockRect(0);
    managed->Release();
    texture->Release();
}

// Reference counts are compared exactly, so an extra or missing AddRef anywhere in the chain fails
// here or in TearDown.
TEST_F(DeviceTest, ResourcesHoldTheDeviceAndReferencesCount)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    EXPECT_EQ(device_->AddRef(), 3u);   // ours, the buffer's, this one
    EXPECT_EQ(device_->Release(), 2u);
    IDirect3DDevice9* owner = nullptr;
    // GetDevice adds a reference for the caller, which the Release below gives back.
    ASSERT_EQ(vb->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device_);
    owner->Release();
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device_->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    IDirect3DBaseTexture9* base = cube;
    IDirect3DCubeTexture9* asCube = nullptr;
    // A successful query returns the same object with one more reference, hence the Release of
    // asCube. The failed query for a volume texture adds none, so there is nothing to release for
    // it.
    ASSERT_EQ(base->QueryInterface(IID_IDirect3DCubeTexture9, reinterpret_cast<void**>(&asCube)), D3D_OK);
    EXPECT_EQ(asCube, cube);
    asCube->Release();
    IDirect3DVolumeTexture9* notVolume = nullptr;
    EXPECT_EQ(base->QueryInterface(IID_IDirect3DVolumeTexture9, reinterpret_cast<void**>(&notVolume)), E_NOINTERFACE);
    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(device_->CreateVolumeTexture(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr), D3D_OK);
    D3DLOCKED_BOX box{};
    // D3DBOX lists left, top, right, bottom, front, back, so this box reaches slice 5 of a texture
    // that is 4 deep.
    const D3DBOX outside = {0, 0, 4, 4, 0, 5};
    EXPECT_EQ(volume->LockBox(0, &box, &outside, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
    // One slice is 4 rows of 4 texels at 4 bytes each: 4 * 4 * 4 = 64.
    EXPECT_EQ(box.SlicePitch, 64);
    volume->UnlockBox(0);
    volume->Release();
    cube->Release();
    EXPECT_EQ(vb->Release(), 0u);
}

// A multisampled back buffer resolves for Present and through StretchRect.
TEST_F(DeviceTest, MultisampledBackBufferResolves)
{
    DWORD quality = 0;
    if (d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_4_SAMPLES, &quality) !=
        D3D_OK)
        GTEST_SKIP() << "no 4x multisampling";
    // The copied parameters keep D3DSWAPEFFECT_DISCARD, the only swap effect Direct3D 9 allows
    // with multisampling.
    D3DPRESENT_PARAMETERS params = params_;
    params.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    ASSERT_EQ(device_->Reset(&params), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DSURFACE_DESC desc{};
    backBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    // Dialog box mode cannot be combined with a multisampled back buffer.
    EXPECT_EQ(device_->SetDialogBoxMode(TRUE), D3DERR_INVALIDCALL);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.f, 0), D3D_OK);
    // Only the left half, columns 0 to 15, turns red; the rest stays black from the clear.
    DrawRect(0, 0, 16, 32, 0xFFFF0000);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DSurface9* resolved = nullptr;
    // GetRenderTargetData does not take a multisampled source, so StretchRect first resolves into
    // this single-sample target. The sizes match, so each pixel keeps its position.
    ASSERT_EQ(device_->CreateRenderTarget(32, 32, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &resolved, nullptr), D3D_OK);
    ASSERT_EQ(device_->StretchRect(backBuffer, nullptr, resolved, nullptr, D3DTEXF_NONE), D3D_OK);
    const auto pixels = ReadTarget(resolved);
    // Both samples are in row 8: column 8 in the red half and column 24 in the black half, each
    // well away from the edge at 16.
    EXPECT_EQ(pixels[8 * 32 + 8] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[8 * 32 + 24] & 0xFFFFFF, 0u);
    IDirect3DSurface9* front = nullptr;
    // GetFrontBufferData writes only to an A8R8G8B8 surface, unlike the X8R8G8B8 back buffer.
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &front, nullptr), D3D_OK);
    ASSERT_EQ(device_->GetFrontBufferData(0, front), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(front->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch counts bytes, so the row offset is added before the cast to pixels. Alpha is compared
    // too and must be 0xFF.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + 8 * locked.Pitch)[8],
              0xFFFF0000u);
    front->UnlockRect();
    front->Release();
    resolved->Release();
    backBuffer->Release();
}

TEST_F(DeviceTest, CursorAndGammaKeepWhatIsSet)
{
    IDirect3DSurface9* image = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &image, nullptr), D3D_OK);
    EXPECT_EQ(device_->SetCursorProperties(2, 3, image), D3D_OK);
    // The image is 16 pixels wide, so valid hot spot columns are 0 to 15.
    EXPECT_EQ(device_->SetCursorProperties(16, 0, image), D3DERR_INVALIDCALL);   // hot spot outside
    // ShowCursor returns the previous visibility, not the new one: hidden at first, then shown by
    // this very call.
    EXPECT_EQ(device_->ShowCursor(TRUE), FALSE);
    EXPECT_EQ(device_->ShowCursor(FALSE), TRUE);
    device_->SetCursorPosition(10, 12, 0);
    image->Release();
    D3DGAMMARAMP ramp{};
    // The ramp is inverted so that it cannot be mistaken for the default one. Multiplying by 257
    // stretches 8 bits to 16: entry 0 gives 255 * 257 = 0xFFFF and entry 255 gives 0.
    for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>((255 - i) * 257);
    device_->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    D3DGAMMARAMP read{};
    device_->GetGammaRamp(0, &read);
    EXPECT_EQ(read.red[0], 0xFFFF);
    EXPECT_EQ(read.blue[255], 0);
}

// Global because the log callback is a plain function pointer, and a lambda that converts to one
// cannot capture a local list.
std::vector<std::string> g_deviceLog;

// A render state the layer does not apply is logged the first time it is set to a value that
// changes anything; states it applies, and the harmless defaults, are not.
TEST_F(DeviceTest, RenderStatesNotAppliedAreLoggedOnce)
{
    g_deviceLog.clear();
    SetDeviceLogCallback([](const char* line) { g_deviceLog.emplace_back(line); });
    EXPECT_EQ(device_->SetRenderState(D3DRS_WRAP0, 0), D3D_OK);            // the default: nothing to say
    EXPECT_EQ(device_->SetRenderState(D3DRS_WRAP0, D3DWRAP_U), D3D_OK);
    // A second value that also matters must not add another line, and it must still be stored, as
    // the read-back below checks.
    EXPECT_EQ(device_->SetRenderState(D3DRS_WRAP0, D3DWRAP_U | D3DWRAP_V), D3D_OK);
    EXPECT_EQ(device_->SetRenderState(D3DRS_DITHERENABLE, TRUE), D3D_OK);  // applied
    EXPECT_EQ(device_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE), D3D_OK);
    DWORD value = 0;
    EXPECT_EQ(device_->GetRenderState(D3DRS_WRAP0, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DWRAP_U | D3DWRAP_V));
    // Removed before the first ASSERT, since a fatal failure returns at once and would leave the
    // callback installed for later tests.
    SetDeviceLogCallback(nullptr);
    // Fatal because the next lines index both entries.
    ASSERT_EQ(g_deviceLog.size(), 2u);
    EXPECT_NE(g_deviceLog[0].find("D3DRS_WRAP0"), std::string::npos) << g_deviceLog[0];
    EXPECT_NE(g_deviceLog[1].find("D3DRS_POINTSPRITEENABLE"), std::string::npos) << g_deviceLog[1];
    // Dithering and anti-aliased lines are applied and say so in the capability record.
    D3DCAPS9 caps{};
    ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_DITHER);
    EXPECT_TRUE(caps.LineCaps & D3DLINECAPS_ANTIALIAS);
}

// A device any thread may call at any moment cannot be had on one GL context: creation with
// the flag fails and says why, rather than accepting the flag and ignoring it.
TEST_F(DeviceTest, MultithreadedCreationFailsWithAReason)
{
    g_deviceLog.clear();
    SetDeviceLogCallback([](const char* line) { g_deviceLog.emplace_back(line); });
    // Apart from the flag, this is an ordinary windowed request, and the log must name the flag as
    // the reason for the refusal.
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window_;
    IDirect3DDevice9* other = nullptr;
    EXPECT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &params, &other),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(other, nullptr);
    SetDeviceLogCallback(nullptr);
    ASSERT_EQ(g_deviceLog.size(), 1u);
    EXPECT_NE(g_deviceLog[0].find("D3DCREATE_MULTITHREADED"), std::string::npos);
}

// A software GL driver allocates and frees each draw's vertex output; once a device exists, what a
// frame freed stays in the process for the next one instead of being faulted in again, page by
// page, every frame.
TEST_F(DeviceTest, MemoryAFrameFreedIsReusedWithoutPageFaults)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers keep their own allocators";
#else
    // device_ is not used here; what matters is that SetUp has already created a device in this
    // process. Malloc settings from the environment would change the result, so the test steps
    // aside for them.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.")) GTEST_SKIP() << "the C library's settings are the user's";
    constexpr size_t kBlocks = 64, kBlockSize = 256 * 1024;   // 16 MB a frame, as a big scene's draws
    auto frame = [] {
        std::vector<void*> blocks;
        // All blocks are live together before any is freed, so a frame really needs 16 MB at its
        // peak. The memset touches every page; untouched memory would cause no faults to count.
        for (size_t i = 0; i < kBlocks; ++i) {
            void* block = std::malloc(kBlockSize);
            std::memset(block, static_cast<int>(i), kBlockSize);
            blocks.push_back(block);
        }
        for (void* block : blocks) std::free(block);
    };
    auto faults = [] {
        rusage usage{};
        // RUSAGE_THREAD leaves out faults taken by other threads, such as a driver's workers.
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    // The first frame pays for its pages and is not counted; the three after it should find them
    // still mapped.
    frame();
    const long before = faults();
    for (int i = 0; i < 3; ++i) frame();
    // Faulting the frame in again would cost 4096 pages a frame.
    EXPECT_LT(faults() - before, 1024);
#endif
}

// The device may move between threads when no call is in progress: created on one thread,
// drawn with and released on another.
TEST(DeviceThreadTest, DeviceMovesToAnotherThread)
{
    HWND window = CreateSdlWindow("thread test", 16, 16, false);
    ASSERT_NE(window, nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    IDirect3DDevice9* device = nullptr;
    std::thread creator([&] {
        D3DPRESENT_PARAMETERS params{};
        params.Windowed = TRUE;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = window;
        // In windowed mode D3DFMT_UNKNOWN takes the current display format.
        params.BackBufferFormat = D3DFMT_UNKNOWN;
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
                  D3D_OK);
        if (device) {
            EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.f, 0), D3D_OK);
        }
        // The creating thread gives up the device as its last step, before this thread ends and
        // the main one starts calling.
        ReleaseDeviceThread(device);
    });
    // The join ensures that no call is still in progress and makes the creator's write to device
    // visible here.
    creator.join();
    ASSERT_NE(device, nullptr);
    // The creator cleared to blue, so reading red below proves that this thread's clear took
    // effect.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.f, 0), D3D_OK);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits) & 0xFFFFFF, 0xFF0000u);
    target->UnlockRect();
    // The surface goes before the device so that the device's own count can reach zero.
    target->Release();
    EXPECT_EQ(device->Release(), 0u);
    d3d->Release();
    DestroySdlWindow(window);
}

} // namespace
} // namespace bx::d3d9::test

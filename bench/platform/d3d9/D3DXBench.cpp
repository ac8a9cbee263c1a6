// D3DX costs that frames and loading screens pay: 2,000 short strings per frame through
// ID3DXFont with a warm glyph cache (with the font's own sprite and with one shared sprite),
// and loading a 2048x2048 PNG (decode alone, and into a texture with its full mip chain).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/d3d9/D3DX9.h"
#include "platform/d3d9/D3DXImage.h"
#include "platform/d3d9/SdlWindow.h"

namespace {

// Measures text drawing and PNG loading on a real device. The text runs share one frame routine
// that lays out the same labels either through the font's own sprite or inside one sprite batch,
// after an untimed first frame. The PNG runs encode a generated picture in memory once, then
// decode it alone or load it into a texture again and again. A small device holder opens the
// window and device and releases them when a run ends.
constexpr int kStrings = 2000;

struct Device {
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;

    // On failure, whatever was already created stays in the members for the destructor to release.
    bool Init(UINT width, UINT height)
    {
        // The last argument 0 keeps a driver the user has already chosen. It has to come before
        // the window, because SDL picks its video driver when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = bx::d3d9::CreateSdlWindow("bench", static_cast<int>(width), static_cast<int>(height), false);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!window || !d3d) return false;
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = width;
        params.BackBufferHeight = height;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = window;
        params.Windowed = TRUE;
        // Presenting without waiting for the display's refresh keeps the frame time from being
        // rounded up to the refresh interval.
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &params, &device) == D3D_OK;
    }
    // Releases in reverse order of creation; the null checks cover an Init that stopped half way.
    ~Device()
    {
        if (device) device->Release();
        if (d3d) d3d->Release();
        if (window) bx::d3d9::DestroySdlWindow(window);
    }
};

std::vector<std::string> Labels()
{
    static const char* states[] = {"Iowa", "Ohio", "Texas", "Maine", "Utah", "Nevada", "Georgia", "Oregon"};
    std::vector<std::string> labels;
    // Label 13 is "Nevada 13%" (13 % 8 = 5). The pairs repeat every 200 labels, so the text varies
    // while the set of glyphs stays small.
    for (int i = 0; i < kStrings; ++i) labels.push_back(std::string(states[i % 8]) + " " + std::to_string(i % 100) + "%");
    return labels;
}

void DrawFrames(benchmark::State& state, bool sharedSprite)
{
    Device d;
    if (!d.Init(1024, 768)) {
        state.SkipWithError("no device");
        return;
    }
    D3DXFONT_DESCA desc = {-14, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, 0, CLEARTYPE_QUALITY, VARIABLE_PITCH, "DejaVu Sans"};
    ID3DXFont* font = nullptr;
    ID3DXSprite* sprite = nullptr;
    if (D3DXCreateFontIndirect(d.device, &desc, &font) != D3D_OK || D3DXCreateSprite(d.device, &sprite) != D3D_OK) {
        state.SkipWithError("no font");
        return;
    }
    const std::vector<std::string> labels = Labels();
    auto frame = [&] {
        d.device->BeginScene();
        if (sharedSprite) sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE);
        for (int i = 0; i < kStrings; ++i) {
            // Ten columns of 100 pixels by 48 rows of 16 fill 1000x768, and later labels wrap over
            // earlier ones. Label 1234 lands in column 4 and row 123 % 48 = 27, so its corner is
            // at (400, 432).
            RECT r = {(i % 10) * 100, (i / 10) % 48 * 16, (i % 10) * 100 + 100, (i / 10) % 48 * 16 + 16};
            font->DrawTextA(sharedSprite ? sprite : nullptr, labels[static_cast<size_t>(i)].c_str(), -1, &r,
                            DT_LEFT | DT_SINGLELINE, 0xffffffff);
        }
        if (sharedSprite) sprite->End();
        d.device->EndScene();
        d.device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    frame();   // warms the glyph cache
    for (auto _ : state) frame();
    state.counters["strings/s"] = benchmark::Counter(static_cast<double>(kStrings) * state.iterations(),
                                                     benchmark::Counter::kIsRate);
    // Both objects belong to the device, so they are released before d goes out of scope and
    // releases it.
    sprite->Release();
    font->Release();
}

void BM_FontDraw2000StringsOwnSprite(benchmark::State& state) { DrawFrames(state, false); }
void BM_FontDraw2000StringsSharedSprite(benchmark::State& state) { DrawFrames(state, true); }
BENCHMARK(BM_FontDraw2000StringsOwnSprite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FontDraw2000StringsSharedSprite)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<BYTE> LargePng()
{
    d3dx::Image image;
    image.width = image.height = 2048;
    image.format = D3DFMT_A8R8G8B8;
    std::vector<BYTE> px(2048u * 2048u * 4u);
    uint32_t seed = 12345;
    for (size_t i = 0; i < px.size(); i += 4) {
        // Unsigned arithmetic wraps at 32 bits, and the fixed seed gives the same picture, and so
        // the same work, on every run.
        seed = seed * 1664525u + 1013904223u;     // photographic-ish noise over a gradient
        const size_t p = i / 4;
        // The gradient reaches 255 and the noise adds 0 to 15, so the cast can wrap: 255 + 15 =
        // 270 is stored as 14.
        px[i] = static_cast<BYTE>((p % 2048) / 8 + (seed >> 28));
        px[i + 1] = static_cast<BYTE>((p / 2048) / 8 + (seed >> 29));
        // The noise here is 0 to 31, so this channel stays within 128 to 159 and doesn't wrap.
        px[i + 2] = static_cast<BYTE>(128 + (seed >> 27));
        px[i + 3] = 0xff;
    }
    image.surfaces.push_back(std::move(px));
    std::vector<BYTE> file;
    d3dx::encodeImage(image, D3DXIFF_PNG, file);
    return file;
}

void BM_DecodePng2048(benchmark::State& state)
{
    const std::vector<BYTE> file = LargePng();
    for (auto _ : state) {
        // A new image each time makes every decode pay for its own pixel storage.
        d3dx::Image image;
        benchmark::DoNotOptimize(d3dx::decodeImage(file.data(), file.size(), image));
    }
    state.counters["file MB"] = static_cast<double>(file.size()) / 1e6;
}
BENCHMARK(BM_DecodePng2048)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadPng2048Texture(benchmark::State& state)
{
    Device d;
    if (!d.Init(64, 64)) {
        state.SkipWithError("no device");
        return;
    }
    const std::vector<BYTE> file = LargePng();
    for (auto _ : state) {
        IDirect3DTexture9* texture = nullptr;
        if (D3DXCreateTextureFromFileInMemoryEx(d.device, file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT_NONPOW2,
                                                D3DX_DEFAULT_NONPOW2, static_cast<UINT>(state.range(0)), 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                &texture) != D3D_OK) {
            state.SkipWithError("load failed");
            return;
        }
        // Released within the iteration, so each load creates a new texture and memory doesn't
        // grow with the iteration count.
        texture->Release();
    }
}
// One level loads the top image only; 0 asks for the full chain, which for 2048 is 12 levels down
// to 1x1.
BENCHMARK(BM_LoadPng2048Texture)->Arg(1)->Arg(0)->ArgName("levels")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The cost of the renderer's conversions: 10,000 state changes and draws through IRenderer
// against the same calls on the device, in one run; and the enumeration of devices with the
// initial choice of settings.
#include <benchmark/benchmark.h>

#include "engine/render/CD3D9Renderer.h"
#include "engine/render/CGFXObject9.h"
#include "engine/render/D3D9RendererUtility.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXInputLayout.h"
#include "engine/render/IRendererDriver.h"
#include "platform/d3d9/SdlWindow.h"

namespace {

// Sends the same cull, address and colour-operation changes, with or without a triangle draw, once
// through IRenderer and once straight to the device beneath it, so that the gap between paired
// results is what the renderer's translation costs. Both sides share one rig, built on first use,
// and the draws rely on the layout, buffer and topology it leaves bound. A last benchmark repeats
// the enumeration and the choice of settings on the same renderer. Each timed iteration of the
// paired benchmarks is a batch of kCalls, which the item count divides back into a rate per call.
constexpr int kCalls = 10000;

// The colour starts after four floats, at byte 16, and kLayout states that offset by hand, so a
// change to these fields must be made there too.
struct Vertex {
    float x, y, z, rhw;
    uint32_t color;
};

// A windowed 64 x 64 device behind a renderer, a layout and a three-vertex buffer bound.
struct RendererRig {
    HWND window = nullptr;
    IRenderer* renderer = nullptr;
    IDirect3DDevice9* device = nullptr;
    IGFXInputLayout* layout = nullptr;
    IGFXBuffer* buffer = nullptr;

    RendererRig()
    {
        window = bx::d3d9::CreateSdlWindow("bench", 64, 64, false);
        CreateD3D9Renderer(&renderer, window);
        renderer->SetUsesDepthBuffer(true);
        renderer->SetRequiresWindowed(true);
        renderer->SetPreferredMultisampleTypeUnchecked(0);
        renderer->EnumerateDevices(nullptr);
        bool windowed = true;
        renderer->ChooseInitialSettings(&windowed);
        renderer->SetDisplayMode(64, 64, 0, 22);
        renderer->InitializeDriver(false);
        IRendererDriver* driver = renderer->GetDriver();
        // Both driver interfaces are given back as soon as the device is fetched. The device
        // pointer is kept and released in the destructor, so the rig treats it as a reference it
        // owns.
        auto* d3d9 = QueryAccess<ID3D9RendererDriver>(driver, IID_ID3D9RendererDriver);
        device = d3d9->GetNativeDevice();
        d3d9->Release();
        driver->Release();
        static const GFXInputElement kLayout[] = {{GFXDU_POSITIONT, 0, GFXEF_FLOAT4, 0, 0, 0, 0, 0},
                                                  {GFXDU_COLOR, 0, GFXEF_COLOR, 0, 16, 0, 0, 0},
                                                  GFX_INPUT_ELEMENT_END};
        renderer->CreateInputLayout(&layout, kLayout, 2);
        renderer->CreateVertexBuffer(&buffer, 3 * sizeof(Vertex), 0, 0);
        Vertex* v = nullptr;
        buffer->Map(GFXMAP_WRITE, reinterpret_cast<void**>(&v), true);
        // A right triangle with legs of two pixels, already in screen space: it covers so little
        // that filling pixels adds next to nothing to the cost of the calls.
        v[0] = {0, 0, 0.5f, 1, 0xFFFFFFFFu};
        v[1] = {2, 0, 0.5f, 1, 0xFFFFFFFFu};
        v[2] = {0, 2, 0.5f, 1, 0xFFFFFFFFu};
        buffer->Unmap();
        renderer->SetInputLayout(layout);
        renderer->SetVertexBuffer(0, buffer, 0, sizeof(Vertex));
        renderer->SetPrimitiveTopology(GFXPT_TRIANGLELIST);
        // Every state combination drawn once, so that no run pays for compiling its pipelines.
        renderer->BeginScene();
        // Bit 0 of i picks the cull mode, bit 1 the address mode and bit 2 the colour operation: i
        // = 5 gives 25, 0 and 4. The timed loops flip all three together, so they use only the
        // combinations of i = 0 and i = 7.
        for (int i = 0; i < 8; ++i) {
            renderer->SetRenderState(8, 24 + (i & 1));
            renderer->SetSamplerState(0, 0, (i >> 1) & 1);
            renderer->SetTextureStageState(0, 0, 3 + ((i >> 2) & 1));
            renderer->Draw(3, 0);
        }
        renderer->EndScene();
    }
    ~RendererRig()
    {
        // The buffer and layout go before the device and renderer that made them, and the window
        // goes last because the device was created on it.
        buffer->Release();
        layout->Release();
        device->Release();
        renderer->Release();
        bx::d3d9::DestroySdlWindow(window);
    }
};

RendererRig& Rig()
{
    // Callers fetch the rig before their timing loop, so its construction is not measured. It
    // lives until the program exits, and each benchmark starts with the states the one before left
    // set.
    static RendererRig rig;
    return rig;
}

void BM_StatesAndDrawsThroughRenderer(benchmark::State& state)
{
    IRenderer* renderer = Rig().renderer;
    renderer->BeginScene();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            // Alternating on i & 1 makes each call change the value. This holds across iterations
            // too, since kCalls is even: the last i is 9999, which sets the odd values, and the
            // next batch starts at 0.
            renderer->SetRenderState(8, 24 + (i & 1));        // cull mode
            renderer->SetSamplerState(0, 0, i & 1);           // address u
            renderer->SetTextureStageState(0, 0, 3 + (i & 1)); // colour operation
            renderer->Draw(3, 0);
        }
    }
    renderer->EndScene();
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_StatesAndDrawsThroughRenderer)->Unit(benchmark::kMillisecond);

void BM_StatesAndDrawsOnTheDevice(benchmark::State& state)
{
    IDirect3DDevice9* device = Rig().device;
    device->BeginScene();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            // D3DCULL_NONE and D3DCULL_CW are neighbouring values, as are D3DTADDRESS_WRAP and
            // D3DTADDRESS_MIRROR, so adding i & 1 switches between two valid settings.
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE + (i & 1));
            device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP + (i & 1));
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3D9RendererUtility::GetD3DTextureOp(3 + (i & 1)));
            // The last argument counts primitives, where the renderer's Draw is given three
            // vertices: both submit one triangle.
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
        }
    }
    device->EndScene();
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_StatesAndDrawsOnTheDevice)->Unit(benchmark::kMillisecond);

// With no draw to use the states, work that a driver puts off until the next draw is not counted
// here. Direct3D 9 accepts state changes outside a scene, so none is opened.
void BM_StateChangesThroughRenderer(benchmark::State& state)
{
    IRenderer* renderer = Rig().renderer;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            renderer->SetRenderState(8, 24 + (i & 1));
            renderer->SetSamplerState(0, 0, i & 1);
            renderer->SetTextureStageState(0, 0, 3 + (i & 1));
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_StateChangesThroughRenderer)->Unit(benchmark::kMicrosecond);

void BM_StateChangesOnTheDevice(benchmark::State& state)
{
    IDirect3DDevice9* device = Rig().device;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE + (i & 1));
            device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP + (i & 1));
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3D9RendererUtility::GetD3DTextureOp(3 + (i & 1)));
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_StateChangesOnTheDevice)->Unit(benchmark::kMicrosecond);

void BM_EnumerateDevicesAndChoose(benchmark::State& state)
{
    IRenderer* renderer = Rig().renderer;
    for (auto _ : state) {
        renderer->EnumerateDevices(nullptr);
        // Set again on each pass because the call gets its address and may overwrite it; every
        // choice then starts from the same request.
        bool windowed = true;
        benchmark::DoNotOptimize(renderer->ChooseInitialSettings(&windowed));
    }
}
BENCHMARK(BM_EnumerateDevicesAndChoose)->Unit(benchmark::kMicrosecond);

} // namespace

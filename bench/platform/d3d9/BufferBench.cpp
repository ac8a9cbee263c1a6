// Dynamic vertex buffers: 1,000 small updates of a 4 MB buffer per frame, each drawn at once,
// locked with DISCARD every time or with DISCARD once and NOOVERWRITE after (the two ways
// renderers stream geometry). What reaches GL per update is what the layer must keep small.
#include <benchmark/benchmark.h>

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/SdlWindow.h"

namespace {

constexpr UINT kBufferBytes = 4u << 20;
constexpr int kUpdatesPerFrame = 1000;
constexpr UINT kVerticesPerUpdate = 48;   // 768 bytes

struct Vertex {
    float x, y, z;
    D3DCOLOR color;
};

struct Rig {
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexBuffer9* vb = nullptr;

    bool init()
    {
        window = bx::d3d9::CreateSdlWindow("bench", 64, 64, false);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!window || !d3d)
            return false;
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window;
        pp.Windowed = TRUE;
        if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) != D3D_OK)
            return false;
        if (device->CreateVertexBuffer(kBufferBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &vb,
                                       nullptr) != D3D_OK)
            return false;
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device->SetStreamSource(0, vb, 0, sizeof(Vertex));
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        return true;
    }
    ~Rig()
    {
        if (device) {
            device->SetStreamSource(0, nullptr, 0, 0);
            if (vb)
                vb->Release();
            device->Release();
        }
        if (d3d)
            d3d->Release();
        if (window)
            bx::d3d9::DestroySdlWindow(window);
    }

    // One frame; the triangles are degenerate so that the cost measured is the upload's.
    void frame(bool discardEach)
    {
        const UINT bytes = kVerticesPerUpdate * sizeof(Vertex);
        device->BeginScene();
        for (int u = 0; u < kUpdatesPerFrame; ++u) {
            const UINT offset = discardEach ? 0 : static_cast<UINT>(u) * bytes;
            const DWORD flags = discardEach || u == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
            void* data = nullptr;
            if (vb->Lock(offset, bytes, &data, flags) != D3D_OK)
                return;
            auto* v = static_cast<Vertex*>(data);
            for (UINT i = 0; i < kVerticesPerUpdate; ++i)
                v[i] = {0.f, 0.f, .5f, 0xFFFFFFFFu - static_cast<D3DCOLOR>(u)};
            vb->Unlock();
            device->DrawPrimitive(D3DPT_TRIANGLELIST, offset / sizeof(Vertex), kVerticesPerUpdate / 3);
        }
        device->EndScene();
    }
};

void run(benchmark::State& state, bool discardEach)
{
    Rig rig;
    if (!rig.init()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    rig.frame(discardEach);  // warm-up: the program and the first upload
    for (auto _ : state)
        rig.frame(discardEach);
    state.counters["updates_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kUpdatesPerFrame, benchmark::Counter::kIsRate);
}

void BM_DynamicBufferDiscardEachUpdate(benchmark::State& state) { run(state, true); }
void BM_DynamicBufferDiscardThenNoOverwrite(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_DynamicBufferDiscardEachUpdate)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DynamicBufferDiscardThenNoOverwrite)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

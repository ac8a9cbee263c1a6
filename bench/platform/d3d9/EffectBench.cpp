// Effect costs: creating an effect cold and from the caches, and BeginPass/CommitChanges/draw
// for a ten-parameter effect against the same shaders driven through the device directly.
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/EffectCache.h"
#include "platform/d3d9/ShaderContract.h"
#include "platform/d3d9/SdlWindow.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

// Measures effect loading under different cache states and the per-draw cost of an effect against
// a hand-written program. All benchmarks share one Rig, made on first use by rig(), with its
// window, device, vertex declaration and cache root. The loading benchmarks choose a folder under
// that root, clear the memory cache or leave it, and then time load() together with the release.
// The two drawing benchmarks submit the same triangle, so they differ in how shaders and constants
// reach the device. The cache folder and memory cache are process-wide state, so what one
// benchmark leaves there can affect the next.
struct Rig {
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexDeclaration9* decl = nullptr;
    std::string fx;
    std::string cacheRoot;

    Rig()
    {
        fx = std::string(BX_BENCH_DIR) + "/fixtures/bench10.fx";
        // The process id keeps runs going on at the same time out of each other's cache folders,
        // which the destructor deletes.
        cacheRoot = std::filesystem::temp_directory_path() / ("bxfx-bench-" + std::to_string(::getpid()));
        window = bx::d3d9::CreateSdlWindow("bench", 64, 64, false);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window;
        pp.Windowed = TRUE;
        if (d3d)
            d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
        // One float4 position per vertex, 16 bytes: the row size of kTriangle and the type of
        // a_POSITION0 in the plain program.
        const D3DVERTEXELEMENT9 e[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                       D3DDECL_END()};
        if (device) {
            device->CreateVertexDeclaration(e, &decl);
            device->SetVertexDeclaration(decl);
        }
    }
    // Runs at process exit, as rig() holds a static. The declaration is unbound before its
    // release, and the device goes before the IDirect3D9 and the window it was created from.
    ~Rig()
    {
        if (device)
            device->SetVertexDeclaration(nullptr);
        if (decl)
            decl->Release();
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (window)
            bx::d3d9::DestroySdlWindow(window);
        // The error_code overload reports failure without throwing, which matters in a destructor;
        // a folder that was never made is no error.
        std::error_code ec;
        std::filesystem::remove_all(cacheRoot, ec);
    }
    // The caller owns the returned effect and must Release it. It is null when creation sets no
    // effect, and the callers turn that into a skipped benchmark.
    ID3DXEffect* load()
    {
        ID3DXEffect* e = nullptr;
        D3DXCreateEffectFromFileA(device, fx.c_str(), nullptr, nullptr, 0, nullptr, &e, nullptr);
        return e;
    }
};

// The first caller pays for creating the device before its timed loop starts; later calls get the
// same instance.
Rig& rig()
{
    static Rig r;
    return r;
}

// Clip-space corners with w = 1, which an identity matrix leaves unchanged. The triangle covers
// half the target.
const float kTriangle[3][4] = {{-1, -1, 0.5f, 1}, {0, 1, 0.5f, 1}, {1, -1, 0.5f, 1}};

void BM_CreateEffectCold(benchmark::State& state)
{
    Rig& r = rig();
    int n = 0;
    for (auto _ : state) {
        // Changing the folder and clearing the memory cache stay outside the timing; the load and
        // the release are inside it.
        state.PauseTiming();
        D3DXEffectSetShaderCacheFolder((r.cacheRoot + "/cold" + std::to_string(n++)).c_str());
        bxfx::clearShaderMemoryCache();
        state.ResumeTiming();
        ID3DXEffect* e = r.load();
        if (!e)
            state.SkipWithError("effect did not load");
        else
            e->Release();
    }
}
BENCHMARK(BM_CreateEffectCold)->Unit(benchmark::kMillisecond);

void BM_CreateEffectFromDiskCache(benchmark::State& state)
{
    Rig& r = rig();
    D3DXEffectSetShaderCacheFolder((r.cacheRoot + "/warm").c_str());
    // An untimed load comes first, to keep the filling of this folder out of the measurement.
    if (ID3DXEffect* e = r.load())
        e->Release();
    for (auto _ : state) {
        state.PauseTiming();
        bxfx::clearShaderMemoryCache();  // as at a new start
        state.ResumeTiming();
        ID3DXEffect* e = r.load();
        if (!e)
            state.SkipWithError("effect did not load");
        else
            e->Release();
    }
}
BENCHMARK(BM_CreateEffectFromDiskCache)->Unit(benchmark::kMillisecond);

// Unlike the two benchmarks above, this one never clears the memory cache between loads, so loads
// after the first can be served from it.
void BM_CreateEffectFromMemoryCache(benchmark::State& state)
{
    Rig& r = rig();
    D3DXEffectSetShaderCacheFolder((r.cacheRoot + "/warm").c_str());
    for (auto _ : state) {
        ID3DXEffect* e = r.load();
        if (!e)
            state.SkipWithError("effect did not load");
        else
            e->Release();
    }
}
BENCHMARK(BM_CreateEffectFromMemoryCache)->Unit(benchmark::kMillisecond);

void BM_EffectPassCommitDraw(benchmark::State& state)
{
    Rig& r = rig();
    ID3DXEffect* e = r.load();
    if (!e) {
        state.SkipWithError("effect did not load");
        return;
    }
    D3DXHANDLE handles[10];
    const char* names[10] = {"mWVP", "c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "fScale"};
    // Handles are looked up once here, so the loop does not pay for finding parameters by name.
    for (int i = 0; i < 10; ++i)
        handles[i] = e->GetParameterByName(nullptr, names[i]);
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    UINT passes = 0;
    // Begin and End stay outside the loop, which therefore times only the work of a pass. Flags of
    // 0 ask D3DX to save the device state and restore it at End.
    e->Begin(&passes, 0);
    float f = 0;
    for (auto _ : state) {
        e->BeginPass(0);
        // Moves the value on each round, so that the sets carry new data rather than repeat the
        // last.
        f += 0.001f;
        D3DXVECTOR4 v(f, f, f, 1);
        e->SetMatrix(handles[0], &m);
        // Handles 1 to 8 are the vectors; with the matrix at 0 and the float at 9 that makes ten
        // parameters.
        for (int i = 1; i < 9; ++i)
            e->SetVector(handles[i], &v);
        e->SetFloat(handles[9], f);
        // In D3DX, parameters set after BeginPass do not reach the device until CommitChanges, so
        // the draw needs this call before it.
        e->CommitChanges();
        r.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, sizeof kTriangle[0]);
        e->EndPass();
    }
    e->End();
    e->Release();
}
BENCHMARK(BM_EffectPassCommitDraw);

// The same program and the same constants set through the device, with no effect in between.
void BM_PlainProgramDraw(benchmark::State& state)
{
    Rig& r = rig();
    bx::d3d9::ShaderSource vs, ps;
    // The 13 registers are 4 for the matrix, 8 for the vectors c0 to c7 and 1 for the scale. With
    // the position on the left, each output component is its dot product with one register, so
    // registers 0 to 3 hold the columns of a row-vector matrix.
    vs.glsl = "#version 330\nlayout(location = 0) in vec4 a_POSITION0;\nuniform vec4 bx_vs_c[13];\nout vec4 v_COLOR0;\n"
              "void main()\n{\n    gl_Position = a_POSITION0 * mat4(bx_vs_c[0], bx_vs_c[1], bx_vs_c[2], bx_vs_c[3]);\n"
              "    v_COLOR0 = (bx_vs_c[4] + bx_vs_c[5] + bx_vs_c[6] + bx_vs_c[7] + bx_vs_c[8] + bx_vs_c[9] + "
              "bx_vs_c[10] + bx_vs_c[11]) * bx_vs_c[12].x;\n}\n";
    ps.glsl = "#version 330\nin vec4 v_COLOR0;\nlayout(location = 0) out vec4 bx_Color0;\nvoid main()\n{\n"
              "    bx_Color0 = v_COLOR0;\n}\n";
    IDirect3DVertexShader9* v = nullptr;
    IDirect3DPixelShader9* p = nullptr;
    std::string err;
    if (FAILED(bx::d3d9::CreateVertexShaderFromGlsl(r.device, vs, &v, &err)) ||
        FAILED(bx::d3d9::CreatePixelShaderFromGlsl(r.device, ps, &p, &err))) {
        state.SkipWithError(err.c_str());
        return;
    }
    // The first 16 floats are the identity matrix; the others start at zero and are filled in the
    // loop.
    float regs[13 * 4] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float f = 0;
    for (auto _ : state) {
        // Set every round as the counterpart of BeginPass in the effect loop.
        r.device->SetVertexShader(v);
        r.device->SetPixelShader(p);
        f += 0.001f;
        // Floats 16 to 51 are registers 4 to 12: 16 / 4 = 4 and 51 / 4 = 12, rounded down.
        for (int i = 16; i < 52; ++i)
            regs[i] = f;
        // One call uploads all 52 floats, where the effect version takes ten separate sets and a
        // commit.
        r.device->SetVertexShaderConstantF(0, regs, 13);
        r.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, sizeof kTriangle[0]);
    }
    v->Release();
    p->Release();
}
BENCHMARK(BM_PlainProgramDraw);

} // namespace

// The engine's graphics objects against the native D3DX objects they wrap, in one run: ten
// effect parameters set, CommitChanges and a draw through CGFXEffect9 and through ID3DXEffect;
// AdvanceTime through CGFXAnimationController9 and through ID3DXAnimationController.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/render/CGFXAnimationController9.h"
#include "engine/render/CGFXEffect9.h"
#include "engine/render/CGFXKeyFramedAnimationSet9.h"
#include "engine/render/CGFXTransformFrame9.h"
#include "platform/d3d9/D3DX9.h"
#include "platform/d3d9/SdlWindow.h"

namespace {

// Runs the same work through the engine's wrappers and through the bare D3DX objects, so the
// difference between two results is what a wrapper costs. The effect benchmarks share one
// EffectRig, built and warmed up on first use, in which both effects come from the same file but
// keep their own parameters. The animation benchmarks build an AnimationRig for each run, with
// both controllers registered on the same three frames. Lookups, passes and registrations are set
// up before the timed loops, which hold just the calls under comparison.
struct Vertex {
    float x, y, z, w;
    float u, v;
};
// The four corners of clip space in strip order: top left, top right, bottom left, bottom right,
// with v running downwards.
constexpr Vertex kQuad[4] = {{-1, 1, 0.5f, 1, 0, 0}, {1, 1, 0.5f, 1, 1, 0}, {-1, -1, 0.5f, 1, 0, 1}, {1, -1, 0.5f, 1, 1, 1}};
const char* const kTerms[10] = {"vTerm0", "vTerm1", "vTerm2", "vTerm3", "vTerm4",
                                "vTerm5", "vTerm6", "vTerm7", "vTerm8", "vTerm9"};

// A device, the effect file of the effect tests (twice: one native, one wrapped) and the pass
// that reads the ten terms.
struct EffectRig {
    // Null until made, since the constructor may return early and the destructor then tests each
    // pointer.
    HWND window = nullptr;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexDeclaration9* decl = nullptr;
    ID3DXEffect* native = nullptr;
    CGFXEffect9* engine = nullptr;
    std::string cache;

    EffectRig()
    {
        // The process id gives each run its own cache folder, which the destructor deletes.
        cache = (std::filesystem::temp_directory_path() / ("bx-render-bench-" + std::to_string(::getpid()))).string();
        D3DXEffectSetShaderCacheFolder(cache.c_str());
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
        // An early return leaves native and engine null, which is how the benchmarks learn that
        // they must skip.
        if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) != D3D_OK)
            return;
        // Must match Vertex: four position floats fill bytes 0 to 15, so the texture coordinates
        // start at 16.
        const D3DVERTEXELEMENT9 e[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                       {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                       D3DDECL_END()};
        device->CreateVertexDeclaration(e, &decl);
        device->SetVertexDeclaration(decl);
        const std::string fx = std::string(BX_SOURCE_TREE) + "/tests/engine/render/fixtures/objects.fx";
        ID3DXEffect* wrapped = nullptr;
        // Two loads give two separate effects. If just the second fails, native is set and engine
        // stays null, so each benchmark tests the pointer it uses.
        if (D3DXCreateEffectFromFileA(device, fx.c_str(), nullptr, nullptr, 0, nullptr, &native, nullptr) != D3D_OK ||
            D3DXCreateEffectFromFileA(device, fx.c_str(), nullptr, nullptr, 0, nullptr, &wrapped, nullptr) != D3D_OK)
            return;
        engine = new CGFXEffect9();
        engine->SetNativeEffect(wrapped);
        engine->AddRef();
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        native->SetMatrix("mWVP", &identity);
        wrapped->SetMatrix("mWVP", &identity);
        // Both effects link their programs and fill the caches before anything is timed.
        for (ID3DXEffect* effect : {native, wrapped}) {
            UINT passes = 0;
            effect->SetTechnique("Textured");
            device->BeginScene();
            effect->Begin(&passes, 0);
            for (UINT p = 0; p < passes; ++p) {
                effect->BeginPass(p);
                for (int i = 0; i < 50; ++i) device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(Vertex));
                effect->EndPass();
            }
            effect->End();
            device->EndScene();
        }
        IDirect3DSurface9* target = nullptr;
        if (device->GetRenderTarget(0, &target) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            IDirect3DSurface9* copy = nullptr;
            // GetRenderTargetData needs a system-memory surface of the target's size and format,
            // here the 64 by 64 back buffer's.
            device->CreateOffscreenPlainSurface(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
            if (copy && device->GetRenderTargetData(target, copy) == D3D_OK && copy->LockRect(&locked, nullptr, 0) == D3D_OK)
                copy->UnlockRect();   // waits for the warm-up draws to finish
            if (copy) copy->Release();
            target->Release();
        }
    }
    ~EffectRig()
    {
        if (engine) {
            engine->ReleaseComponents();
            engine->Release();
        }
        if (native) native->Release();
        if (device) {
            // The device holds references to what is bound; unbinding lets the declaration and
            // shaders go before the device is released.
            device->SetVertexDeclaration(nullptr);
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
        }
        if (decl) decl->Release();
        if (device) device->Release();
        if (d3d) d3d->Release();
        if (window) bx::d3d9::DestroySdlWindow(window);
        D3DXEffectSetShaderCacheFolder(nullptr);
        std::error_code ec;
        // With an error code the removal reports failure instead of throwing, which a destructor
        // must not do.
        std::filesystem::remove_all(cache, ec);
    }
};

EffectRig& Rig()
{
    static EffectRig rig;
    return rig;
}

// draw: whether each iteration draws (the wrapper's own cost shows best without).
void BM_EffectParamsNative(benchmark::State& state)
{
    const bool draw = state.range(0) != 0;
    EffectRig& rig = Rig();
    if (!rig.native) return state.SkipWithError("no device or effect");
    D3DXHANDLE terms[10];
    // Names are resolved once, so the loop times setting by handle and not the search.
    for (int i = 0; i < 10; ++i) terms[i] = rig.native->GetParameterByName(nullptr, kTerms[i]);
    rig.native->SetTechnique("Textured");
    UINT passes = 0;
    rig.device->BeginScene();
    rig.native->Begin(&passes, 0);
    // Index 1 is the second pass, so the technique needs at least two.
    rig.native->BeginPass(1);
    D3DXVECTOR4 value(0.01f, 0.02f, 0.03f, 0.1f);
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            // A small step before each call, so the effect isn't given the same vector over and
            // over.
            value.x += 1e-6f;
            rig.native->SetVector(terms[i], &value);
        }
        // Inside an open pass, D3DX sends changed parameters to the device only on CommitChanges;
        // without it the draw would use the old values.
        rig.native->CommitChanges();
        if (draw) rig.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(Vertex));
    }
    rig.native->EndPass();
    rig.native->End();
    rig.device->EndScene();
}
BENCHMARK(BM_EffectParamsNative)->Arg(1)->Arg(0);

void BM_EffectParamsEngine(benchmark::State& state)
{
    const bool draw = state.range(0) != 0;
    EffectRig& rig = Rig();
    if (!rig.engine) return state.SkipWithError("no device or effect");
    IGFXEffectParameter* terms[10];
    for (int i = 0; i < 10; ++i) terms[i] = rig.engine->GetParameterByName(kTerms[i]);
    IGFXEffectTechnique* technique = rig.engine->GetTechniqueByName("Textured");
    IGFXEffectPass* pass = technique->GetPass(1, false);
    rig.device->BeginScene();
    technique->Begin(0);
    pass->BeginPass();
    D3DXVECTOR4 value(0.01f, 0.02f, 0.03f, 0.1f);
    for (auto _ : state) {
        for (IGFXEffectParameter* term : terms) {
            value.x += 1e-6f;
            term->SetVector(&value);
        }
        rig.engine->CommitChanges();
        if (draw) rig.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kQuad, sizeof(Vertex));
    }
    pass->EndPass();
    technique->End();
    rig.device->EndScene();
    // The lookups above handed out references, dropped only after the pass and technique are
    // closed.
    for (IGFXEffectParameter* term : terms) term->Release();
    technique->Release();
}
BENCHMARK(BM_EffectParamsEngine)->Arg(1)->Arg(0);

// A two-bone arm hierarchy (three named frames) driven by one key-framed set.
struct AnimationRig {
    ID3DXAnimationController* native = nullptr;
    CGFXAnimationController9* engine = nullptr;
    CGFXTransformFrame9* frames[3] = {};
    ID3DXKeyframedAnimationSet* set = nullptr;

    AnimationRig()
    {
        const char* names[3] = {"Root", "Upper", "Fore"};
        for (int i = 0; i < 3; ++i) {
            frames[i] = new CGFXTransformFrame9();
            frames[i]->AddRef();
            frames[i]->SetName(names[i]);
        }
        // Root carries Upper, which carries Fore, so one registration from frames[0] reaches all
        // three.
        frames[0]->AddChild(frames[1]);
        frames[1]->AddChild(frames[2]);
        // 30 ticks per second with room for two animations, the Fore and Upper keys registered
        // below.
        D3DXCreateKeyframedAnimationSet("Bend", 30.0, D3DXPLAY_LOOP, 2, 0, nullptr, &set);
        D3DXKEY_QUATERNION rotations[31];
        D3DXKEY_VECTOR3 translations[2] = {{0.0f, D3DXVECTOR3(1, 0, 0)}, {30.0f, D3DXVECTOR3(1, 0, 0)}};
        const D3DXVECTOR3 axis(0, 0, 1);
        // 31 keys, both ends included, turn from 0 to 90 degrees about z in one second; k = 15
        // gives 45.
        for (int k = 0; k <= 30; ++k) {
            rotations[k].Time = static_cast<float>(k);
            D3DXQuaternionRotationAxis(&rotations[k].Value, &axis, D3DX_PI / 2 * k / 30.0f);
        }
        DWORD index = 0;
        // No scale keys here; the two equal translation keys hold Fore one unit along x for the
        // whole second.
        set->RegisterAnimationSRTKeys("Fore", 0, 31, 2, nullptr, rotations, translations, &index);
        set->RegisterAnimationSRTKeys("Upper", 0, 31, 0, nullptr, rotations, nullptr, &index);

        D3DXCreateAnimationController(3, 1, 1, 4, &native);
        // Binds the controller to the frames' own matrices by name, so the frames have to be named
        // and linked before this.
        D3DXFrameRegisterNamedMatrices(frames[0]->GetNativeFrame(), native);
        native->RegisterAnimationSet(set);
        native->SetTrackAnimationSet(0, set);

        // The engine controller starts small and grows through its own registrations.
        ID3DXAnimationController* small = nullptr;
        D3DXCreateAnimationController(1, 1, 1, 4, &small);
        engine = new CGFXAnimationController9();
        engine->SetNativeController(small);
        engine->AddRef();
        engine->RegisterNamedMatrices(frames[0]);
        auto* wrapped = new CGFXKeyFramedAnimationSet9();
        // One reference more for the wrapper, because the rig's own is released separately in the
        // destructor.
        set->AddRef();
        wrapped->SetNativeKeyFramedSet(set);
        wrapped->AddRef();
        engine->RegisterAnimationSet(static_cast<IGFXAnimationSet*>(wrapped));
        wrapped->Release();
    }
    ~AnimationRig()
    {
        // Controllers go first, because they hold pointers to the matrices inside the frames.
        if (engine) engine->Release();
        if (native) native->Release();
        if (set) set->Release();
        for (CGFXTransformFrame9* frame : frames)
            if (frame) frame->Release();
    }
};

void BM_AdvanceTimeNative(benchmark::State& state)
{
    AnimationRig rig;
    // A sixtieth of a second is half a tick, so the one-second set loops after 60 calls.
    for (auto _ : state) rig.native->AdvanceTime(1.0 / 60.0, nullptr);
    benchmark::DoNotOptimize(rig.frames[2]->GetNativeFrame()->TransformationMatrix._11);
}
BENCHMARK(BM_AdvanceTimeNative);

void BM_AdvanceTimeEngine(benchmark::State& state)
{
    // A fresh rig, so the time advanced by other runs doesn't carry over.
    AnimationRig rig;
    for (auto _ : state) rig.engine->AdvanceTime(1.0 / 60.0);
    benchmark::DoNotOptimize(rig.frames[2]->GetNativeFrame()->TransformationMatrix._11);
}
BENCHMARK(BM_AdvanceTimeEngine);

} // namespace

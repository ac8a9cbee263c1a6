// 10,000 small batches (a state change and a draw each) through the device layer and through
// raw OpenGL in one run; reports both rates and their ratio (layer / raw).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"

namespace {

// Draws one workload through two rivals, LayerPath and RawPath, which share Quads() for geometry
// and Translation() for the per-batch matrix, so only the route to the driver differs. Each class
// is used in the order Init, Run as often as wanted, Shutdown. A thread has one current GL context
// at a time, so each Run ends by letting go of the thread before the other path takes it. The
// benchmark function runs both once untimed, then times them in pairs and reports counters from
// the collected times.
constexpr int kBatches = 10000;
constexpr int kSize = 256;

// Both paths read this exact layout: 12 bytes of position, then the colour at offset 12, with
// sizeof(Vertex) as the stride. A changed field must also change the FVF in LayerPath::Init and
// the attribute pointers in RawPath::Init.
struct Vertex {
    float x, y, z;
    D3DCOLOR color;
};

// The same geometry for both paths: a 4x4-pixel quad per batch, moved by a per-batch transform.
std::vector<Vertex> Quads()
{
    std::vector<Vertex> vertices;
    // Clip space is 2 units wide across kSize pixels, so 8 / 256 = 0.03125 units is 4 pixels.
    const float w = 8.f / kSize;
    for (int i = 0; i < 64; ++i) {
        // Lays the quads out on an 8x8 grid from the top left corner: i = 10 is column 2, row 1,
        // so x = -0.5 and y = 0.75.
        const float x = -1.f + (i % 8) * 0.25f, y = 1.f - (i / 8) * 0.25f;
        // Red is i * 4, at most 252, so it stays within its byte; i = 10 gives 0xFF288040.
        const D3DCOLOR color = 0xFF000000u | (static_cast<D3DCOLOR>(i * 4) << 16) | 0x8040u;
        // Strip order: top left, top right, bottom left, bottom right. Four vertices make the two
        // triangles, and quad q begins at vertex q * 4, which both Run methods count on.
        vertices.push_back({x, y, .5f, color});
        vertices.push_back({x + w, y, .5f, color});
        vertices.push_back({x, y - w, .5f, color});
        vertices.push_back({x + w, y - w, .5f, color});
    }
    return vertices;
}

// Shifts repeat every 35 batches, and neighbours always differ, so no batch sets the matrix its
// predecessor set. Batch 9 moves by x = 2 * 0.02 = 0.04 and y = -4 * 0.02 = -0.08. The offsets sit
// in the fourth row, as Direct3D's row vectors need.
D3DMATRIX Translation(int batch)
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.f;
    m._41 = (batch % 7) * 0.02f;
    m._42 = -(batch % 5) * 0.02f;
    return m;
}

class LayerPath {
public:
    bool Init()
    {
        window_ = bx::d3d9::CreateSdlWindow("bench", kSize, kSize, false);
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        if (!window_ || !d3d_) return false;
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = params.BackBufferHeight = kSize;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.hDeviceWindow = window_;
        params.Windowed = TRUE;
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device_) != D3D_OK)
            return false;
        const auto vertices = Quads();
        const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
        device_->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb_, nullptr);
        void* data = nullptr;
        // Offset 0 with size 0 locks the whole buffer.
        vb_->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices.data(), bytes);
        vb_->Unlock();
        device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device_->SetStreamSource(0, vb_, 0, sizeof(Vertex));
        // Direct3D lights vertices by default, and these have no normals; with lighting off the
        // diffuse colour is used as it is.
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Matches the raw path, where GL's face culling is left at its default, off.
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        return true;
    }
    void Run()
    {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0);
        for (int i = 0; i < kBatches; ++i) {
            const D3DMATRIX world = Translation(i);
            // View and projection are never set and stay identity, so this matrix alone places the
            // quad, like the single uniform in RawPath.
            device_->SetTransform(D3DTS_WORLD, &world);
            // Two strip triangles use four vertices, the count the raw path passes. Batch 70 draws
            // quad 6, from vertex 24.
            device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, static_cast<UINT>((i % 64) * 4), 2);
        }
        // Waits until the GL work is complete, so the time covers the drawing and not just its
        // queueing. It acts on the current context, hence its place before the release below.
        glFinish();
        bx::d3d9::ReleaseDeviceThread(device_);
    }
    void Shutdown()
    {
        if (device_) {
            // Unbinds the buffer before releasing it; then the device goes before the object that
            // created it, and the window goes last.
            device_->SetStreamSource(0, nullptr, 0, 0);
            vb_->Release();
            device_->Release();
        }
        if (d3d_) d3d_->Release();
        bx::d3d9::DestroySdlWindow(window_);
    }

private:
    HWND window_ = nullptr;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DVertexBuffer9* vb_ = nullptr;
};

// The same batches written directly against GL: one program, one buffer, a uniform per batch.
class RawPath {
public:
    bool Init()
    {
        // The hidden window only supplies a context; drawing goes to the texture framebuffer set
        // up below.
        window_ = SDL_CreateWindow("raw", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) return false;
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) return false;
        const char* vs = "#version 330 core\nlayout(location=0) in vec3 p; layout(location=4) in vec4 c;\n"
                         "uniform mat4 m; out vec4 v; void main(){ gl_Position = m * vec4(p,1); v = c; }\n";
        const char* fs = "#version 330 core\nin vec4 v; out vec4 o; void main(){ o = v; }\n";
        program_ = glCreateProgram();
        for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program_, shader);
            // An attached shader is only marked for deletion here and lives on as long as the
            // program holds it.
            glDeleteShader(shader);
        }
        glLinkProgram(program_);
        matrix_ = glGetUniformLocation(program_, "m");
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &buffer_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        const auto vertices = Quads();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        // D3DCOLOR is 0xAARRGGBB, which little-endian memory holds as B, G, R, A. GL_BGRA puts the
        // channels back in order, and GL_TRUE scales each byte to 0..1.
        glVertexAttribPointer(4, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(4);
        glGenTextures(1, &target_);
        glBindTexture(GL_TEXTURE_2D, target_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
        glViewport(0, 0, kSize, kSize);
        glUseProgram(program_);
        // The bindings made above belong to the context and survive this, so Run needs only to
        // make it current again.
        SDL_GL_MakeCurrent(nullptr, nullptr);
        return true;
    }
    void Run()
    {
        SDL_GL_MakeCurrent(window_, context_);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < kBatches; ++i) {
            const D3DMATRIX world = Translation(i);
            // No transpose: row-major storage with row vectors has the same memory order as GL's
            // column-major storage with column vectors, with the translation in elements 12 to 14.
            glUniformMatrix4fv(matrix_, 1, GL_FALSE, &world._11);
            glDrawArrays(GL_TRIANGLE_STRIP, (i % 64) * 4, 4);
        }
        glFinish();
        SDL_GL_MakeCurrent(nullptr, nullptr);
    }
    void Shutdown()
    {
        // Deleting the context also frees the GL objects made in it, so they are not deleted one
        // by one.
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint program_ = 0, vao_ = 0, buffer_ = 0, target_ = 0, fbo_ = 0;
    GLint matrix_ = -1;
};

void BM_SmallBatchesLayerVsRawGl(benchmark::State& state)
{
    LayerPath layer;
    RawPath raw;
    if (!layer.Init() || !raw.Init()) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    layer.Run();   // warm-up: shader generation and first uploads
    raw.Run();
    // The two paths alternate, so both see the same machine load; the median of the
    // per-round ratios resists the noise of a shared machine.
    double layerSeconds = 0, rawSeconds = 0;
    std::vector<double> ratios;
    bool layerFirst = true;
    for (auto _ : state) {
        double layerTime, rawTime;
        auto t0 = std::chrono::steady_clock::now();
        if (layerFirst) layer.Run(); else raw.Run();
        auto t1 = std::chrono::steady_clock::now();
        if (layerFirst) raw.Run(); else layer.Run();
        auto t2 = std::chrono::steady_clock::now();
        const double first = std::chrono::duration<double>(t1 - t0).count();
        const double second = std::chrono::duration<double>(t2 - t1).count();
        // Maps first and second back to the paths, since the order swaps every round.
        layerTime = layerFirst ? first : second;
        rawTime = layerFirst ? second : first;
        layerFirst = !layerFirst;
        layerSeconds += layerTime;
        rawSeconds += rawTime;
        // Both times cover kBatches batches, so the inverted time ratio equals the ratio of rates:
        // raw 8 ms against layer 10 ms gives 0.8.
        ratios.push_back(rawTime / layerTime);
    }
    std::sort(ratios.begin(), ratios.end());
    const double batches = static_cast<double>(state.iterations()) * kBatches;
    state.counters["layer_batches_per_s"] = batches / layerSeconds;
    state.counters["raw_batches_per_s"] = batches / rawSeconds;
    // Takes the upper middle element for an even count, index 2 of 4; the check covers a loop that
    // never ran.
    state.counters["layer_vs_raw_median"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];   // 1.0 = raw GL
    layer.Shutdown();
    raw.Shutdown();
}
// The time the framework itself prints spans both paths of a round; the comparison is in the
// counters.
BENCHMARK(BM_SmallBatchesLayerVsRawGl)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

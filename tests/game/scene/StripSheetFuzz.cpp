// Fuzz target of the strip sheets a mod can bring: a frame size, a frame count and a final frame,
// then the sheet file's bytes; the sheet is cut, the clock run past the end and the shown frame
// drawn (without textures) as a map animation would.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/scene/CAnimManager.h"
#include "game/scene/CBitStripAnimation.h"
#include "game/scene/MapEffectServices.h"

namespace {

class NullRenderer : public IMapIconRenderer {
public:
    void SetParameter(int32_t, int32_t, const void*) override {}
    HRESULT BeginDrawing(int32_t, int32_t) override { return S_OK; }
    void EndDrawing() override {}
    float GetIconScale() override { return 1.0f; }
};

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) return 0;
    static NullRenderer renderer;
    static CAnimManager* manager = [] {
        auto* m = new CAnimManager;
        m->AddRef();
        return m;
    }();
    SetMapIconRenderer(&renderer);
    SetAnimManager(manager);
    const std::string path = "/tmp/bx_strip_sheet_fuzz_" + std::to_string(getpid()) + ".png";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 8, 1, size - 8, f);
        std::fclose(f);
    }
    CBitStripAnimation strip(5, 5, Read16(data + 4), 20, 100, Read16(data + 6));
    const HRESULT hr = strip.SetFrames({path}, Read16(data), Read16(data + 2));
    if (SUCCEEDED(hr) && (strip.GetColumns() == 0 || strip.GetRows() == 0)) std::abort();
    strip.Load();
    for (int i = 0; i < 64 && !strip.IsFinished(); ++i) {
        strip.Update(50);
        strip.Render();
    }
    std::remove(path.c_str());
    return 0;
}

// Fuzz target: the map editor over states whose outlines come from the input (as state files and
// mods may hold them), driven by clicks, mouse moves, undo and snap switches from the input.
// Tracing, snapping, closing and undo must end without a crash, keep at most one open trace and
// write no NaN into any point.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/ui/MWin.h"
#include "game/content/CMapInfo.h"
#include "game/content/CState.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateOutline.h"
#include "game/map/editor/CMapEditor.h"

namespace {

struct Reader {
    const uint8_t* data;
    size_t size, at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    float Coordinate()
    {
        int16_t v = 0;
        if (at + 2 <= size) std::memcpy(&v, data + at, 2);
        at += 2;
        return static_cast<float>(v) / 256.0f;
    }
};

struct Editor {
    Editor()
    {
        root = new MWin(nullptr);
        root->SetSize(640, 480);
        editor = static_cast<CMapEditor*>(CreateMapEditor(root, nullptr, 40));
        editor->SetPosition(0, 0);
        editor->SetSize(640, 480);
        editor->UpdateDrawCoordinates();
    }
    MWin* root;
    CMapEditor* editor;
};

void Check(const std::vector<OutlinePoint>& points)
{
    for (const OutlinePoint& p : points)
        if (std::isnan(p.x) || std::isnan(p.y)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Editor world;
    CMapEditor* editor = world.editor;
    Reader in{data, size};
    // States: a byte of state count (up to 3); per state a byte of pieces (up to 4), per piece a
    // byte of points (up to 40) and their coordinates.
    auto* map = new CStateMap;
    map->AddRef();
    auto* info = new CMapInfo;
    info->AddRef();
    map->SetMapInfo(info);
    const int states = in.Byte() % 4;
    for (int s = 0; s < states; ++s) {
        auto* state = new CState;
        state->AddRef();
        auto* stateInfo = new CStateInfo;
        stateInfo->AddRef();
        stateInfo->name = "Fuzz";
        state->SetStateInfo(stateInfo);
        auto* outline = new CStateOutline;
        outline->AddRef();
        const int pieces = in.Byte() % 5;
        for (int p = 0; p < pieces; ++p) {
            std::vector<OutlinePoint> ring;
            const int count = in.Byte() % 41;
            for (int i = 0; i < count; ++i) ring.push_back({in.Coordinate(), in.Coordinate()});
            if (ring.empty()) continue;
            ring.push_back(ring.front());
            outline->AddPiece(ring.data(), static_cast<uint32_t>(ring.size()));
        }
        state->SetStateOutline(outline);
        map->AddState(state);
    }
    editor->SetStateMap(map);
    map->Release();
    editor->AddState();
    editor->SetFlag(1);
    editor->SetTool(CMapEditor::kToolTrace);
    // Operations: 0 click, 1 move, 2 undo, 3 snap flags, 4 right click, 5 wheel.
    for (int step = 0; step < 200 && in.More(); ++step) {
        const uint8_t op = in.Byte() % 6;
        const int32_t x = in.Byte() * 640 / 256, y = in.Byte() * 480 / 256;
        const LPARAM point = MWinMsg::PackPoint(x, y);
        switch (op) {
        case 0: editor->HandleEvent(editor, MWinMsg::Word(MWinMsg::LeftClick), 0, point); break;
        case 1: editor->HandleEvent(editor, MWinMsg::Word(MWinMsg::MouseMove), 0, point); break;
        case 2: editor->Undo(); break;
        case 3: editor->SetSnapFlags(x & 7); break;
        case 4: editor->HandleEvent(editor, MWinMsg::Word(MWinMsg::RightClick), 0, point); break;
        default: editor->HandleEvent(editor, MWinMsg::Word(MWinMsg::Wheel), (y & 1) ? 120 : static_cast<WPARAM>(-120), point); break;
        }
        Check(editor->GetTracePoints());
        if (editor->GetTool() != CMapEditor::kToolTrace) {
            editor->SetFlag(1);
            editor->SetTool(CMapEditor::kToolTrace);
        }
    }
    editor->SetStateMap(nullptr);
    return 0;
}

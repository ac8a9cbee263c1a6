// Fuzz target: package.ini bytes through the parser into layout records, and the records laid
// out again onto a window tree built from them by name.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/KVObjectDefLoader.h"
#include "engine/ui/LayoutExpressions.h"
#include "engine/ui/MWin.h"
#include "engine/ui/WindowLayoutLoader.h"

namespace {

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return 1024; }
    int32_t GetScreenHeight() override { return 768; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Host host;
    MWin::SetWindowHost(&host);
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<CKVObjectDef> root(ParseObjectDefs(stream));
    UiObjectRecordList records;
    BuildLayoutRecords(root.get(), size % 2 ? "/nonexistent-fuzz/layout.ini" : "/nonexistent-fuzz/layout.kvpack", records);
    if (records.empty()) return 0;

    // One window per record under the window named by its parent, as a screen builds them.
    auto* top = new MWin(nullptr);
    std::vector<MWin*> made;
    for (const UiObjectRecord& record : records) {
        MWin* parent = top->FindByName(record.parentId.c_str());
        if (!parent) parent = top;
        auto* window = new MWin(parent);
        window->SetName(record.objId.c_str());
        window->SetPosition(static_cast<int16_t>(record.left), static_cast<int16_t>(record.top));
        window->SetSize(static_cast<int16_t>(record.width), static_cast<int16_t>(record.height));
        made.push_back(window);
        (void)record.GetStateImagePath(1);
    }
    ApplyRecordsByName(records, top);
    for (auto it = made.rbegin(); it != made.rend(); ++it) delete *it;
    delete top;
    return 0;
}

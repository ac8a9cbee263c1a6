// Fuzz target: the bytes as a print-shop template file (as mods ship them), read into the
// template list; each template's poster window is then asked for. Nothing may crash, a window
// exists exactly when the page size lies within the bound, and it then has the page's size.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/ui/CKVPackManager.h"
#include "game/content/ContentFactories.h"
#include "game/screens/CPrintShopTemplate.h"
#include "game/screens/CPrintShopTemplateWnd.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

struct Harness {
    Harness()
    {
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetSize(800, 600);
        CreatePackManager(&packs, false);
        SetGlobalPackManager(packs);
        InstallContentFactories();
        file = (temp / "PrintShopTemplates.xml").string();
        pack = (bxtest::contentDir() / "Screens" / "PrintShop_Button.kvpack").string();
    }
    bxtest::TestHost host;
    bxtest::TempDir temp;   // removed when the run ends
    MWin* root = nullptr;
    IKVPackManager* packs = nullptr;
    std::string file;
    std::string pack;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    CreatePrintShopTemplateList();
    if (FILE* f = std::fopen(h.file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    LoadGenericXMLFile(h.file.c_str(), nullptr, 0, nullptr);
    const uint32_t count = GetPrintShopTemplateCount();
    if (GetPrintShopTemplate(count)) std::abort();
    for (uint32_t i = 0; i < count && i < 8; ++i) {
        CPrintShopTemplate* t = GetPrintShopTemplate(i);
        if (!t) std::abort();
        const int32_t w = t->GetKVPackWidth(), hgt = t->GetKVPackHeight();
        const bool inBound = w > 0 && hgt > 0 && w <= CPrintShopTemplate::kMaxPageSide && hgt <= CPrintShopTemplate::kMaxPageSide;
        if (t->HasUsablePageSize() != inBound) std::abort();
        // Whatever pack the bytes name, the window is built from a shipped one.
        t->ReadAttribute("KVPack", h.pack.c_str());
        const bool made = t->InitializeWindow(h.root);
        if (made != inBound || (t->GetWindow() != nullptr) != inBound) std::abort();
        if (made) {
            const RECT r = t->GetWindow()->GetRect();
            if (r.right - r.left != w || r.bottom - r.top != hgt) std::abort();
            t->GetWindow()->SetSlogan("%s%n<b>");
        }
        t->DestroyWindow();
        t->Release();
    }
    DestroyPrintShopTemplateList();
    MWin::FlushPendingDeletions();
    return 0;
}

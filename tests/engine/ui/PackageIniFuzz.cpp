// Fuzz target: package.ini text through the parser and every lookup of every object.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/KVObjectDefLoader.h"

// Parses the input as object definitions, then visits the whole tree and calls the lookups on each
// object, ignoring their results. The root owns the tree; pending only borrows pointers into it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<CKVObjectDef> root(ParseObjectDefs(stream));
    if (!root) return 0;
    CKVObjectDef::SetImagesFromPack(false);
    // A list of pending objects replaces recursion, so deeply nested input cannot exhaust the call
    // stack here.
    std::vector<CKVObjectDef*> pending{root.get()};
    while (!pending.empty()) {
        CKVObjectDef* object = pending.back();
        pending.pop_back();
        for (unsigned i = 0; i < object->GetNumChildren(); ++i) pending.push_back(object->GetChild(i));
        // Searches from the root, so the id is looked for across the tree.
        if (const char* id = object->GetObjId()) (void)root->FindById(id);
        (void)object->IsTag("Button");
        for (const char* name : {"Default", "Mouse away", "Mouse over", "Mouse down", "Hide", "Image01"}) {
            (void)object->GetEventImage(name, true);
            (void)object->GetEventInt(name, "ALPHAVALUE1", 100, 0);
            (void)object->EventHasKey(name, "HUESHIFT");
            (void)object->GetFont(name);
        }
        // The + 1 also asks for one index past the last event, or index 0 when there are none.
        for (unsigned k = 0; k < object->GetCustomEventCount() + 1; ++k) (void)object->GetCustomEventImage(k);
        (void)object->GetTiling();
        (void)object->GetFont(nullptr);
        object->SetSource("/nonexistent-fuzz-folder/");
        (void)object->GetLayoutRect();
    }
    return 0;
}

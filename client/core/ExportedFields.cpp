// New library blocks for the texts and id arrays the records put into exported structures.
#include "client/core/ExportedFields.h"

#include <cstring>

#include "client/core/BlockRegistry.h"
#include "client/core/ExportConventions.h"
#include "client/core/TextConversion.h"

namespace exported {

char16_t* NewTextW(const std::u16string& text) { return ::NewTextW(text); }

char* NewTextA(const std::u16string& text)
{
    std::string narrow;
    if (!WStringToUtf8String(text, narrow)) return nullptr;
    return ::NewTextA(narrow.c_str());
}

uint32_t* NewWordArray(const std::vector<int32_t>& ids)
{
    if (ids.empty()) return nullptr;
    auto* block = static_cast<uint32_t*>(AllocateArray(ids.size(), sizeof(uint32_t)));
    if (block) std::memcpy(block, ids.data(), ids.size() * sizeof(uint32_t));
    return block;
}

} // namespace exported

// Fuzz target: one string-table document loaded into a store of its own and looked up.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/core/StringTableStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StringTableStore store;
    store.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)store.Find(u"IRCMsgs", u"JOIN");
    (void)store.Find(u"Edge", u"Inner");
    return 0;
}

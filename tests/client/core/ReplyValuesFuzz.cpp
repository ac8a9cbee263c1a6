// Fuzz target: single values read out of a reply document of any shape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/XmlNodeText.h"
#include "platform/pugxml/XmlParser.h"

// Parses the input and looks up a few names as text and as number, then writes the tree back. The
// parse result is ignored, so the readers also meet whatever tree a failed parse leaves.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pug::xml_parser reply;
    reply.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    std::u16string text;
    int32_t value = 0;
    for (const char16_t* name : {u"ResponseCode", u"ResponseMessage", u"Token", u"PlayerID", u"a"}) {
        GetChildElementText(reply.document(), name, text);
        GetChildElementInt(reply.document(), name, value);
    }
    text.clear();
    WriteNodeToString(text, reply.document());
    return 0;
}

// Fuzz target: the small XML document parser on router answers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/foundation/XMLNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);   // stops at the first NUL, as answers do
    XMLResults results;
    XMLNode root = XMLNode::parseString(text.c_str(), "root", &results);
    // Walk what was found the way the UPnP client does.
    for (XMLNode n = root; !n.isEmpty();) {
        int position = 0;
        for (int i = 0; i < n.nText(); ++i) (void)n.getText(i);
        (void)n.nChildNode("device");
        XMLNode next = n.getChildNode("device", &position);
        if (next.isEmpty()) next = n.getChildNode(0);
        n = next;
    }
    return 0;
}

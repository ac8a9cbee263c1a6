// Fuzz target: property buckets read from XML (the lobby's game data) and from memory buffers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/foundation/CXMLPropertyBucketParser.h"
#include "engine/foundation/MemBuffer.h"
#include "platform/pugxml/XmlParser.h"

// Feeds the same bytes to two readers of property buckets, first as XML text and then as a binary
// buffer whose result is written out again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pug::xml_parser parser;
    parser.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    pug::xml_node element = parser.document_element();
    if (pug::xml_node inner = element.first_element_by_name("GameSpecificData")) element = inner;
    CXMLPropertyBucketParser reader;
    // The input's length picks the mode, so both are reached without spending a byte: 6 bytes turn
    // it on, 7 turn it off.
    reader.QualifyAttributeNames = size % 2 == 0;
    element.traverse(reader);
    IXMLPropertyBucket bucket(reader.GetBucket());
    (void)bucket.GetColor(BXTEXT("Color"), 0);
    (void)bucket.GetInt64(BXTEXT("Seed"), 0);

    CPropertyBucket fromBuffer;
    MemBuffer buffer(1, 1);
    buffer.AttachForReading(data, static_cast<uint32_t>(size));
    fromBuffer.ReadFromBuffer(&buffer);
    MemBuffer out(64, 64);
    fromBuffer.WriteToBuffer(&out);
    return 0;
}

// The library's record of one item of a title's additional content.
#pragma once

#include <cstdint>
#include <string>

#include "client/api/Norvask.h"

class IXMLPropertyBucket;
namespace pug {
class xml_node;
}

struct AdditionalContentRecord {
    std::u16string Name;
    std::u16string Description;
    std::u16string ReservedText1;   // exported, always empty
    std::u16string ReservedText2;   // exported, always empty
    int32_t ID = 0;
    int32_t TitleID = 0;
    int32_t ContentID = 0;
    int32_t ContentTypeID = 0;
    int32_t AvailabilityType = 0;
    int32_t Authorized = 0;   // 0 or 1

    // A "Content" element (nothing for an empty node). A field whose value is absent, 0 or
    // empty keeps its earlier value; "TitleID" defaults to defaultTitleID (the client's own
    // title); "Authorized" is stored whenever present.
    void Read(pug::xml_node element, const IXMLPropertyBucket& bucket, int32_t defaultTitleID);
    void Read(pug::xml_node element, int32_t defaultTitleID);
    void ToEx(_QPL_AdditionalContentExA* out) const;
    void ToEx(_QPL_AdditionalContentExW* out) const;
};

// Library records handed out as exported structures: one element in each form (the extended
// forms directly, the plain forms through the 16-bit extended form) and whole list results.
#pragma once

#include <cstdint>
#include <vector>

#include "client/core/ExportConventions.h"
#include "client/core/StructDesc.h"
#include "client/core/StructRelease.h"

namespace recordlist {

// A record with ToEx for both extended forms into an element of the export's form. The plain
// forms go through a temporary ExW structure whose blocks are released afterwards.
template <class Record, class Ex>
void FillExtended(const Record& record, Ex& out)
{
    out.Size = sizeof out;
    record.ToEx(&out);
}
template <class Record, class ExW, class Plain>
void FillPlain(const Record& record, Plain& out, const StructDesc& exWDesc, const StructDesc& plainDesc)
{
    ExW wide{};
    FillExtended(record, wide);
    OutputFromExW(exWDesc, &wide, plainDesc, &out);
    ReleaseContents(exWDesc, &wide, sizeof wide, plainDesc.name);
}

// *array and *count null and 0 first; then a library array of one element per record, filled
// in list order by fill(record, element). 0 for null outputs or a failed allocation, else 1
// (a null array for no records).
template <class S, class Record, class Fill>
int32_t HandOut(const std::vector<Record>& records, const StructDesc& desc, S** array, uint32_t* count, Fill fill)
{
    void* list = nullptr;
    if (!BeginListResult(desc, records.size(), &list, count))
        return 0;
    *array = static_cast<S*>(list);
    for (uint32_t i = 0; i < *count; ++i)
        fill(records[i], (*array)[i]);
    return 1;
}

} // namespace recordlist

// The last-response table and its lock.
#include "client/core/LastResponseTable.h"

#include "client/core/LibraryGlobals.h"

// Holds one record per operation id behind a single mutex, merging each new reply into its slot
// and handing readers a copy, so no caller of these methods sees a half-merged record.
bool LastResponseTable::Record(uint32_t operationID, const ResponseDataRecord& record)
{
    // Id 1 has a slot but is refused here, while Copy(1) still succeeds; kNoOperationID (69) fails
    // the range test.
    if (operationID == 1 || operationID >= kLastResponseSlots)
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    m_slots[operationID].MergeFrom(record);
    return true;
}

bool LastResponseTable::Copy(uint32_t operationID, ResponseDataRecord& out) const
{
    if (operationID >= kLastResponseSlots)
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    out = m_slots[operationID];
    return true;
}

void LastResponseTable::ClearAll()
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (ResponseDataRecord& slot : m_slots)
        slot.Clear();
}

LastResponseTable& GetLastResponseTable()
{
    return GetLibraryGlobals().lastResponses;
}

bool RecordLastResponse(uint32_t operationID, const ResponseDataRecord& record)
{
    return GetLastResponseTable().Record(operationID, record);
}

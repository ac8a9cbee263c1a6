// The library-wide table of last responses: one record per operation id 0 to 68, alive from
// load to unload, under its own lock. Slot 1 is never written.
#pragma once

#include <cstdint>
#include <mutex>

#include "client/core/ResponseDataRecord.h"

constexpr uint32_t kLastResponseSlots = 69;
// The operation id that stands for "none": never recorded.
constexpr uint32_t kNoOperationID = 69;

class LastResponseTable {
public:
    // Merges the record into the slot of the id under the table's lock; ids 1 and 69 or more
    // are ignored (false).
    bool Record(uint32_t operationID, const ResponseDataRecord& record);
    // A copy of the slot under the lock; false for an id of 69 or more.
    bool Copy(uint32_t operationID, ResponseDataRecord& out) const;
    // Runs fn on the slot's record under the lock; false for an id of 69 or more.
    template <class Fn>
    bool With(uint32_t operationID, Fn&& fn)
    {
        if (operationID >= kLastResponseSlots)
            return false;
        std::lock_guard<std::mutex> hold(m_lock);
        fn(m_slots[operationID]);
        return true;
    }
    // Every slot back to empty (tests).
    void ClearAll();

private:
    mutable std::mutex m_lock;
    ResponseDataRecord m_slots[kLastResponseSlots];
};

// The library's table, made on first use and destroyed at unload.
LastResponseTable& GetLastResponseTable();

// Merges the record into the table (see LastResponseTable::Record).
bool RecordLastResponse(uint32_t operationID, const ResponseDataRecord& record);

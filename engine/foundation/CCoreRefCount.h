// Intrusive reference count with an optional lock: the base of nearly every engine object.
#pragma once

#include "platform/win32/WinTypes.h"

// A new object starts at 0: whoever keeps the first reference calls AddRef. The release that
// takes the count from 1 to 0 deletes the object. With SetThreadSafe(1) the three counting
// operations exclude each other through the object's own critical section.
class CCoreRefCount {
public:
    CCoreRefCount();
    virtual ~CCoreRefCount();

    virtual LONG AddRef();          // the count after the increment
    virtual LONG Release();         // 0 when the object was deleted, else the count after the decrement
    virtual LONG GetRefCount();
    virtual void SetThreadSafe(int on);

    int IsThreadSafe() const { return m_threadSafe; }

    CCoreRefCount(const CCoreRefCount&) = delete;
    CCoreRefCount& operator=(const CCoreRefCount&) = delete;

private:
    void EnterLock();
    void LeaveLock();

    LONG m_count = 0;
    void* m_lock = nullptr;         // CRITICAL_SECTION*, present only in thread-safe mode
    BOOL m_threadSafe = FALSE;
};
